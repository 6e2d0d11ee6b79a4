// Machinery every kernel shares: modulation tables, error-line reset policies, input replication and the
// three-dot-size step of the alternate-curve kernels.
#include <cstring>

#include "ht_kernel_util.h"

namespace {

// Each index falls in one of four bands (below 8, up to 128, below 248, the rest) with base 24,
// 20, -20 or -24, then scaled by scale/2 with truncation toward zero; scale 1 gives 12, 10, -10,
// -12.
constexpr std::array<int32_t, 256> modTable(int32_t scale) {
  std::array<int32_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    t[i] = i < 8 ? 24 : i <= 128 ? 20 : i < 248 ? -20 : -24;
    t[i] = t[i] * scale / 2;
  }
  return t;
}

// Zeroes entries [from, to) with `to` clamped to planeWidth; an empty or reversed range writes
// nothing.
void clearRange(int32_t* line, uint64_t from, uint64_t to, uint64_t planeWidth) {
  if (to > planeWidth) to = planeWidth;
  if (from >= to) return;
  std::memset(line + from, 0, static_cast<size_t>(to - from) * sizeof(int32_t));
}

// Bytes per input pixel of an input kind.
unsigned pixelBytes(int32_t kind) {
  switch (kind) {
    case 0: return 1;
    case 3: case 4: case 7: return 4;
    case 6: return 6;
    default: return 3;
  }
}

// n pixels of B bytes out, each source pixel `factor` times (the last perhaps fewer). The pixel is read once
// into a local: the stores may alias the source, so a copy per store would read it again each time.
template <unsigned B>
void replicate(const unsigned char* src, unsigned char* out, uint64_t n, unsigned factor) {
  uint64_t j = 0;
  // Only full groups of `factor` copies run here; the loop below copies the next source pixel for
  // any leftover outputs without advancing. Example: n = 5, factor = 2 gives two full groups, then
  // one copy of the third pixel.
  for (; n - j >= factor; j += factor, src += B) {
    unsigned char px[B];
    std::memcpy(px, src, B);
    for (unsigned k = 0; k < factor; ++k, out += B) std::memcpy(out, px, B);
  }
  for (; j < n; ++j, out += B) std::memcpy(out, src, B);
}

}  // namespace

// ed_mod_tbl holds ±24/±20; the l2x1 table holds half of each, ±12/±10.
const std::array<int32_t, 256> ed_mod_tbl = modTable(2);
const std::array<int32_t, 256> ed_mod_tbl_l2x1 = modTable(1);

int clear_err_line(int lastY, int y, unsigned lastEnd, unsigned x0, unsigned planeWidth, int32_t* line) {
  const uint32_t uy = static_cast<uint32_t>(y);
  const uint32_t uLast = static_cast<uint32_t>(lastY);
  // Comparisons are unsigned, so lastY = -1 makes uLast + 1 wrap to 0 and y = 0 counts as the next
  // line. The same line clears the gap after lastEnd + 1 up to x0. The next line clears before x0
  // and from lastEnd onward. Any other y clears the whole line.
  if (uy == uLast) {
    clearRange(line, uint64_t{lastEnd} + 1, x0, planeWidth);
  } else if (uy == uLast + 1u) {
    clearRange(line, 0, x0, planeWidth);
    clearRange(line, lastEnd, planeWidth, planeWidth);
  } else {
    clearRange(line, 0, planeWidth, planeWidth);
  }
  return 0;
}

void clear_err_line16(int lastY, unsigned y, unsigned lastEnd, unsigned x0, unsigned planeWidth, int32_t* line) {
  const uint32_t uLast = static_cast<uint32_t>(lastY);
  // A previous run that ended at the plane's edge leaves nothing to clear after it.
  if (lastEnd == planeWidth) lastEnd = 0;
  // A skipped line clears everything; otherwise clearing happens only where y % 16 is 15 or 0.
  // Example: y = 16 after lastY = 15 clears from lastEnd to the end.
  if (y > uLast + 1u) {
    clearRange(line, 0, planeWidth, planeWidth);
  } else if (y == uLast + 1u && y % 16 == 15 && x0 != 0) {
    clearRange(line, 0, x0, planeWidth);
  } else if (y == uLast && y % 16 == 15 && lastEnd < x0) {
    clearRange(line, lastEnd, x0, planeWidth);
  } else if (y == uLast + 1u && y % 16 == 0 && lastEnd != 0) {
    clearRange(line, lastEnd, planeWidth, planeWidth);
  }
}

int replicate_input_pixels(const HT_INFO* info, int32_t replFactor, const WORK_STRUCT* replSlot,
                           const unsigned char* src, unsigned count) {
  const WORK_STRUCT& buf = *replSlot;
  unsigned char* out = static_cast<unsigned char*>(buf.ptr);
  if (out == nullptr) return 1;
  const unsigned b = pixelBytes(info->input_kind);
  const unsigned factor = replFactor > 1 ? static_cast<unsigned>(replFactor) : 1u;
  // With hconv 1, half the count rounded up is written: count 7 gives 4 pixels, then capped at
  // what the slot holds.
  uint64_t n = info->hconv == 1 ? (uint64_t{count} + 1) / 2 : count;
  if (n > buf.size / b) n = buf.size / b;
  switch (b) {
    case 3: replicate<3>(src, out, n, factor); break;
    case 4: replicate<4>(src, out, n, factor); break;
    default:
      // One- and six-byte pixels copy straight from src for every output.
      for (uint64_t j = 0; j < n; src += b) {
        for (unsigned k = 0; k < factor && j < n; ++k, ++j, out += b) std::memcpy(out, src, b);
      }
  }
  return 1;
}

void ed_func_l2x1(int32_t* eL, int32_t* eM, int32_t* eS, int K, unsigned aS, unsigned aM, unsigned aL, int32_t& cL,
                  int32_t& cM, int32_t& cS, unsigned& code, const int16_t* thr, int switchMask, unsigned, unsigned,
                  unsigned) {
  // Carries come in from the caller and go back after the flush, so consecutive calls continue one
  // error-diffusion run.
  htk::Lines3 ln{htk::ErrCursor(eL), htk::ErrCursor(eM), htk::ErrCursor(eS)};
  ln.L.carry = cL;
  ln.M.carry = cM;
  ln.S.carry = cS;
  // A zero switchMask selects the switched filter forms.
  code = htk::cascade<510>(htk::ChoiceL2x1{}, ln, aL, aM, aS, K, switchMask == 0, thr);
  ln.flush();
  cL = ln.L.carry;
  cM = ln.M.carry;
  cS = ln.S.carry;
}
