// Dot masks of the segmented engine: the dot-depth tables that map a mask to its whole and its two
// halves, the mask a pass takes from its segment's pattern, and the overlap flags of a pass.
#include "seg_steps.h"

namespace plugin_c {

namespace {

// Rows of (first half, whole, second half) of one mask.
const uint16_t kDepth2[4][3] = {
    {0x2222, 0xAAAA, 0x8888}, {0x1111, 0x5555, 0x4444}, {0x0C0C, 0xCCCC, 0xC0C0}, {0x0303, 0x3333, 0x3030}};
const uint16_t kDepth4[8][3] = {
    {0x0808, 0x8888, 0x8080}, {0x0404, 0x4444, 0x4040}, {0x0202, 0x2222, 0x2020}, {0x0101, 0x1111, 0x1010},
    {0x00C0, 0xC0C0, 0xC000}, {0x0030, 0x3030, 0x3000}, {0x000C, 0x0C0C, 0x0C00}, {0x0003, 0x0303, 0x0300}};
const uint16_t kDepth8[16] = {0x8080, 0x4040, 0x2020, 0x1010, 0x0808, 0x0404, 0x0202, 0x0101,
                              0xC000, 0x3000, 0x0C00, 0x0300, 0x00C0, 0x0030, 0x000C, 0x0003};

template <size_t Rows>
int ConvByTable(const uint16_t (&table)[Rows][3], uint16_t in, uint16_t* out, int flag, int column) {
  for (size_t r = 0; r < Rows; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (table[r][c] != in) continue;
      if (flag == 0)
        *out = table[r][1];
      else if (column == 3)
        *out = in;
      else if (column >= 0 && column < 3)
        *out = table[r][column];
      else
        return 0;
      return 1;
    }
  }
  return 0;
}

}  // namespace

int ZbTConvDot2(uint16_t in, uint16_t* out, int flag, int column) { return ConvByTable(kDepth2, in, out, flag, column); }

int ZbTConvDot4(uint16_t in, uint16_t* out, int flag, int column) { return ConvByTable(kDepth4, in, out, flag, column); }

int ZbTConvDot8(uint16_t in, uint16_t* out, int, int) {
  for (uint16_t m : kDepth8) {
    if (m != in) continue;
    *out = in;
    return 1;
  }
  return 0;
}

int ZbTConvDotValue(uint16_t in, uint16_t* out, int flag, int depth, int column) {
  switch (depth) {
    case 2: return ZbTConvDot2(in, out, flag, column);
    case 4: return ZbTConvDot4(in, out, flag, column);
    case 8: return ZbTConvDot8(in, out, flag, column);
    default: *out = in; return 1;
  }
}

int ZbTGetMaskValue(const UNI_ZB_GLOBAL* g, int32_t pass, const ZBTPATTERN_REC& pattern, int32_t olCount,
                    uint16_t* out) {
  if (pass < 0) return 0;
  const ZBTPATTERN_REC& middle = g->segs[SEG_MIDDLE].maskPattern;
  if (pattern.count > 0 && pattern.values) {
    *out = pattern.values[pass % pattern.count];
    return 1;
  }
  if (middle.count > 0 && middle.values) {
    *out = middle.values[pass % middle.count];
    return 1;
  }
  if (olCount != 1 && olCount != 2) return 0;
  // Even passes the second default mask, odd passes the first.
  *out = g->core.defaultMask[pass % 2 == 0 ? 1 : 0];
  return 1;
}

uint8_t ZbTGetOLFlag(const UNI_ZB_GLOBAL* g, uint8_t flags, int32_t passIndex) {
  const int32_t segment = g->core.status.phase;
  const int32_t ol = segment >= 0 && segment < SEG_COUNT ? g->modes[segment].olCount : 1;
  uint8_t f = static_cast<uint8_t>(flags & 0xE0);
  if (ol <= 1) return static_cast<uint8_t>(f | ZB_OL_LAST);
  if (g->core.setting.continuous == 1) {
    if (passIndex == 0) f |= ZB_OL_FIRST;
    if ((passIndex + 1) % ol == 0) f |= ZB_OL_LAST;
    return f;
  }
  const int32_t I = g->core.init.interval;
  if (passIndex < I) f |= ZB_OL_FIRST;
  if (passIndex >= g->segs[SEG_FOOTER].passCount - I) f |= ZB_OL_LAST;
  return f;
}

}  // namespace plugin_c
