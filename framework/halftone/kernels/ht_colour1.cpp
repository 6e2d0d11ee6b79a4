// One-bit colour error diffusion with the colour look-up built in: each RGB pixel is rounded onto the
// 32-node grid with matrix dither, its four ink levels are smoothed against the previous dot, and each ink
// is diffused on its own error line.
#include <algorithm>
#include <cstdlib>

#include "ht_kernel_util.h"

namespace {
using namespace htk;

// Channels in processing order, with their error-line slot, the output plane, whether the switch bit is
// the inverted matrix parity, and the sign of the modulation in their dot test.
struct Channel {
  int plane;
  int slot;
  bool switchInverted;
  int modSign;
};
constexpr Channel kChannels[4] = {
    {2, 4, true, +1},
    {0, 1, false, +1},
    {1, 2, false, -1},
    {3, 3, false, +1},
};

// Filters of the general kernel. s is the channel's switch bit; a filter's switched form is the one taken
// for s = 0.
struct General {
  static void spread(const int32_t* T, int L, bool dot, ErrCursor& E, int32_t e, int s) {
    const bool sw = s == 0;
    if (L == 0) {
      if (dot) {
        apply<Reach15Lossy>(E, e, sw);
      } else {
        apply<Reach2Back>(E, e, sw);
      }
    } else if (!dot) {
      if (L > T[0]) {
        apply<Reach2Carry4>(E, e, sw);
      } else {
        apply<Reach2Back>(E, e, sw);
      }
    } else if (L > T[0]) {
      apply<Reach2Carry4>(E, e, sw);
    } else if (L > T[1]) {
      apply<Reach5Switched>(E, e, sw);
    } else if (L > T[2]) {
      apply<Reach7Carry3>(E, e, sw);
    } else if (L > T[3] - s) {
      apply<Reach10Switched>(E, e, sw);
    } else {
      apply<Reach15Lossy>(E, e, sw);
    }
  }
};

// Filters of the 360x120 kernel: one no-dot filter, three dot filters by T1 and T2.
struct Colour360x120 {
  static void spread(const int32_t* T, int L, bool dot, ErrCursor& E, int32_t e, int s) {
    const bool sw = s == 0;
    if (!dot) {
      apply<Reach3Switched>(E, e, sw);
    } else if (L == 0) {
      apply<Reach14Carry1>(E, e, sw);
    } else if (L > T[0]) {
      apply<Reach7>(E, e, sw);
    } else if (L > T[1]) {
      apply<Reach10>(E, e, sw);
    } else {
      apply<Reach14Carry1>(E, e, sw);
    }
  }
};

template <class Variant>
int runColour1(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
               unsigned width, unsigned x0, unsigned y) {
  HT_STRUCT* s = state(ht);
  if (s->mat_w > 256) return HT_ERR_RESOURCE;
  const unsigned planeWidth = static_cast<unsigned>(s->ht_info.plane_width);
  const PrevCall prev = recordCall(&s->last_y, &s->last_x_end, y, x0, width);
  int32_t* lines[4];
  for (int k = 0; k < 4; ++k) {
    int32_t* line = errLine(s, HT_SLOT_ERR_FIRST + k);
    clear_err_line(prev.y, static_cast<int>(y), prev.end, x0, planeWidth, line);
    lines[k] = line + x0;
  }
  ErrCursor E[4] = {ErrCursor(lines[kChannels[0].slot - HT_SLOT_ERR_FIRST]),  // by channel
                    ErrCursor(lines[kChannels[1].slot - HT_SLOT_ERR_FIRST]),
                    ErrCursor(lines[kChannels[2].slot - HT_SLOT_ERR_FIRST]),
                    ErrCursor(lines[kChannels[3].slot - HT_SLOT_ERR_FIRST])};

  // Three inks: the fourth plane's bytes go to a scratch byte.
  unsigned char scratch = 0;
  const bool fourInks = s->ht_info.colour != 2;
  Packer<1> out[4] = {Packer<1>(dst, firstDot), Packer<1>(dst + planeStride, firstDot),
                      Packer<1>(dst + 2 * planeStride, firstDot),
                      fourInks ? Packer<1>(dst + 3 * planeStride, firstDot) : Packer<1>(&scratch, firstDot, false)};

  const uint16_t* row = matrixRow(s, y);
  const unsigned colMask = static_cast<unsigned>(s->mat_w) - 1;
  const uint8_t* table = slot<const uint8_t>(s, HT_SLOT_TABLE);
  const PRE_TBL_TYPE* pre = slot<const PRE_TBL_TYPE>(s, HT_SLOT_PRE_TABLE);
  const int16_t* gain = slot<const int16_t>(s, HT_SLOT_DOT_GAIN);
  const int16_t* thr = slot<const int16_t>(s, HT_SLOT_ED_THRESH);
  const int32_t T[4] = {s->band_thr[0], s->band_thr[1], s->band_thr[2], s->band_thr[3]};
  const unsigned srcStep[2] = {s->ht_info.hconv == 1 ? 0u : 3u, 3u};

  unsigned history[4] = {0, 0, 0, 0};  // by channel: five bits, newest in bit 4
  int prevNode[3] = {-2, -2, -2};
  int prevLevel[4] = {0, 0, 0, 0};
  for (unsigned i = 0; i < width; ++i) {
    const unsigned p0 = src[0], p1 = src[1], p2 = src[2];
    src += srcStep[i & 1];
    if (p0 + p1 + p2 == 765) {
      for (auto& e : E) e.drop();
    } else {
      const unsigned M = row[(x0 + i) & colMask];
      const unsigned m = M & 0xFE;
      const int b = static_cast<int>(M & 1);
      const int node[3] = {std::min(pre[p0].index + (pre[p0].weight <= m ? 1 : 0), 31),
                           std::min(pre[p1].index + (pre[p1].weight <= m ? 1 : 0), 31),
                           std::min(pre[p2].index + (pre[p2].weight <= m ? 1 : 0), 31)};
      const uint8_t* entry = table + ((static_cast<size_t>(node[0]) * 32 + node[1]) * 32 + node[2]) * 4;
      int level[4] = {entry[0], entry[1], entry[2], entry[3]};
      const int mod = modFull(m);
      const bool near = std::abs(node[0] - prevNode[0]) <= 1 && std::abs(node[1] - prevNode[1]) <= 1 &&
                        std::abs(node[2] - prevNode[2]) <= 1;
      for (int k = 0; k < 4; ++k) {
        if (near) level[k] = (prevLevel[k] + level[k] + 1 - b) >> 1;
        prevLevel[k] = level[k];
      }
      for (int k = 0; k < 3; ++k) prevNode[k] = node[k];
      for (int k = 0; k < 4; ++k) {
        const Channel& ch = kChannels[k];
        const int L = level[ch.plane];
        history[k] >>= 1;
        if (L == 0 && history[k] == 0) {
          E[k].drop();
          continue;
        }
        if (L != 0) history[k] |= 0x10;
        int32_t e = L + levelTruncated(E[k].cur);
        const bool dot = e >= thr[L] + ch.modSign * mod;
        if (dot) e -= gain[L];
        Variant::spread(T, L, dot, E[k], e, ch.switchInverted ? 1 - b : b);
        if (dot) out[ch.plane].put(0xFF);
      }
    }
    for (auto& p : out) p.next();
  }
  for (auto& p : out) p.finish();
  for (auto& e : E) e.flush();
  return HT_OK;
}

}  // namespace

int K32Ht1x1c(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
              unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  return runColour1<General>(ht, src, dst, planeStride, firstDot, width, x0, y);
}

int K32Ht3x1c(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
              unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  return runColour1<Colour360x120>(ht, src, dst, planeStride, firstDot, width, x0, y);
}
