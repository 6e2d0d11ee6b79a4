// Edge enhancement of one colour line before halftoning: a luminance peak or dip that stands out from
// its neighbours, where the colours around it do not jump, gets a second difference of the luminance
// added to all three channels.
#include "halftone.h"
#include "service.h"

namespace {

struct Layout {
  unsigned bytes, red, green, blue;
};

unsigned char Clamp255(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

// A colour jump of 96 or more to either neighbour marks an edge between colours, not within one.
bool ColourJump(const unsigned char* p, const unsigned char* q, const Layout& l) {
  const unsigned at[3] = {l.red, l.green, l.blue};
  for (unsigned c : at) {
    const int d = p[c] - q[c];
    if (d >= 96 || d <= -96) return true;
  }
  return false;
}

}  // namespace

extern "C" int PreEnhance(unsigned count, const unsigned char* src, unsigned char* dst, unsigned, int type,
                          const ENH_INFO* info) {
  Layout l;
  switch (type) {
    case 1: l = {3, 0, 1, 2}; break;
    case 2: l = {3, 2, 1, 0}; break;
    case 3: l = {4, 1, 2, 3}; break;
    default: return 517;
  }
  if (!info || info->strength < 0 || info->strength > 3) return 518;
  if (count == 0) return HT_OK;  // an empty line has nothing to sharpen
  void* handle = MemAlloc(count, 0);
  if (!handle) return HT_ERR_ALLOC;
  auto* lum = static_cast<unsigned char*>(MemLock(handle));
  if (!lum) {
    MemFree(handle);
    return HT_ERR_LOCK;
  }
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char* p = src + i * l.bytes;
    lum[i] = static_cast<unsigned char>((30 * p[l.red] + 59 * p[l.green] + 11 * p[l.blue]) / 100);
  }
  const int strength = info->strength;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char* p = src + i * l.bytes;
    unsigned char* q = dst + i * l.bytes;
    int d = 0;
    // The first two and the last two pixels lack the neighbours the differences need.
    const bool inner = i > 1 && i + 2 < count;
    if (inner && !ColourJump(p, p - l.bytes, l) && !ColourJump(p, p + l.bytes, l)) {
      const int left = lum[i] - lum[i - 1], right = lum[i] - lum[i + 1];
      if (left < -20 || left > 20 || right < -20 || right > 20) {
        switch (strength) {
          case 1: d = 2 * lum[i] - lum[i - 1] - lum[i + 1]; break;
          case 2: d = 2 * lum[i] - lum[i - 2] - lum[i + 2]; break;
          case 3: d = 4 * lum[i] - lum[i - 1] - lum[i + 1] - lum[i - 2] - lum[i + 2]; break;
          default: break;
        }
      }
    }
    q[l.red] = Clamp255(p[l.red] + d);
    q[l.green] = Clamp255(p[l.green] + d);
    q[l.blue] = Clamp255(p[l.blue] + d);
  }
  // The line is freed even when its unlock is refused: it lives for this call only.
  const bool unlocked = MemUnlock(handle) == 0;
  const bool freed = MemFree(handle) == 0;
  if (!unlocked) return HT_ERR_UNLOCK;
  return freed ? HT_OK : HT_ERR_FREE;
}
