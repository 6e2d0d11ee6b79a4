// Dot masks of the segmented engine: the dot-depth tables that map a mask to its whole and its two
// halves, the mask a pass takes from its segment's pattern, and the overlap flags of a pass.
#include "seg_steps.h"
#include "weave_rev.h"

namespace plugin_c {

namespace {

// Rows of (first half, whole, second half) of one mask.
const uint16_t kDepth2[4][3] = {
    {0x2222, 0xAAAA, 0x8888}, {0x1111, 0x5555, 0x4444}, {0x0C0C, 0xCCCC, 0xC0C0}, {0x0303, 0x3333, 0x3030}};
// Uses the same column order as kDepth2. For example, the whole mask 0x8888 in row 0 splits into
// 0x0808 and 0x8080.
const uint16_t kDepth4[8][3] = {
    {0x0808, 0x8888, 0x8080}, {0x0404, 0x4444, 0x4040}, {0x0202, 0x2222, 0x2020}, {0x0101, 0x1111, 0x1010},
    {0x00C0, 0xC0C0, 0xC000}, {0x0030, 0x3030, 0x3000}, {0x000C, 0x0C0C, 0x0C00}, {0x0003, 0x0303, 0x0300}};
// These are single masks with no halves, so the eight-pass conversion only checks that a mask is
// listed here.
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

// The flag and column are ignored: a listed mask is copied through unchanged.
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
    // Depths other than 2, 4 and 8 pass the mask through and report success.
    default: *out = in; return 1;
  }
}

// The mask is chosen in this order: the segment's own pattern, then the middle's pattern, then one
// of the two default masks. The defaults are used only for an overlap count of 1 or 2. Patterns
// repeat by pass % count, so with four values pass 6 takes values[2]. A negative pass is refused
// before the modulo could produce a negative index.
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

void ZBTSetBlankPass(UNI_ZB_GLOBAL* g, HEAD_REC* head, uint16_t mask) {
  bool linked = false;
  // Every nozzle gets the mask and the idle flag, and its rec is cleared. Only the first nozzle
  // whose raster ZB_IndexSearch finds is linked, and after that the search stops. With no
  // indexRecs, no nozzle is linked.
  for (int32_t i = 0; i < head->count; ++i) {
    NOZZLE_REC& nz = head->nozzles[i];
    nz.rec = nullptr;
    if (!linked && g->core.indexRecs) {
      nz.rec = ZB_IndexSearch(&g->core, nz.raster);
      linked = nz.rec != nullptr;
    }
    nz.mask = mask;
    nz.flags = SEG_NZ_IDLE;
  }
}

uint8_t ZbTGetOLFlag(const UNI_ZB_GLOBAL* g, uint8_t flags, int32_t passIndex) {
  // The overlap count comes from the mode of the current phase. A phase outside the segment range
  // counts as 1, which marks every pass as the last.
  const int32_t segment = g->core.status.phase;
  const int32_t ol = segment >= 0 && segment < SEG_COUNT ? g->modes[segment].olCount : 1;
  // Only the top three bits of the incoming flags survive; the first and last bits are rebuilt
  // below.
  uint8_t f = static_cast<uint8_t>(flags & 0xE0);
  if (ol <= 1) return static_cast<uint8_t>(f | ZB_OL_LAST);
  if (g->core.setting.continuous == 1) {
    if (passIndex == 0) f |= ZB_OL_FIRST;
    // In continuous mode, with ol 2, passes 1, 3, 5 and so on carry the last flag.
    if ((passIndex + 1) % ol == 0) f |= ZB_OL_LAST;
    return f;
  }
  const int32_t I = g->core.init.interval;
  // For example, with interval 2 and a footer of 8 passes, pass indexes 0 and 1 are first and
  // indexes 6 and 7 are last.
  if (passIndex < I) f |= ZB_OL_FIRST;
  if (passIndex >= g->segs[SEG_FOOTER].passCount - I) f |= ZB_OL_LAST;
  return f;
}

}  // namespace plugin_c

namespace plugin_c {

namespace {

// The set and pass of a two-pass mask (first of each pair the whole, then the half masks).
bool TwoPassTables(uint16_t mask, int* set, int* pass) {
  switch (mask) {
    // Each case pairs a one-bit-per-dot mask with its two-bit form, so 0x5555 and 0x3333 both give
    // set 0, pass 0. Set 0 holds the whole masks of kDepth2, set 1 its second halves and set 2 its
    // first halves.
    case 0x5555: case 0x3333: *set = 0; *pass = 0; return true;
    case 0xAAAA: case 0xCCCC: *set = 0; *pass = 1; return true;
    case 0x4444: case 0x3030: *set = 1; *pass = 0; return true;
    case 0x8888: case 0xC0C0: *set = 1; *pass = 1; return true;
    case 0x1111: case 0x0303: *set = 2; *pass = 0; return true;
    case 0x2222: case 0x0C0C: *set = 2; *pass = 1; return true;
    default: return false;
  }
}

bool FourPassTables(uint16_t mask, int* set, int* pass) {
  // Set 0 holds the whole masks, set 1 the high-byte halves and set 2 the low-byte halves. The
  // pass is the position in the row, so 0x0C00 gives set 1, pass 1.
  static const uint16_t masks[3][4][2] = {
      {{0x1111, 0x0303}, {0x2222, 0x0C0C}, {0x4444, 0x3030}, {0x8888, 0xC0C0}},
      {{0x1010, 0x0300}, {0x2020, 0x0C00}, {0x4040, 0x3000}, {0x8080, 0xC000}},
      {{0x0101, 0x0003}, {0x0202, 0x000C}, {0x0404, 0x0030}, {0x0808, 0x00C0}},
  };
  for (int s = 0; s < 3; ++s)
    for (int p = 0; p < 4; ++p)
      if (masks[s][p][0] == mask || masks[s][p][1] == mask) {
        *set = s;
        *pass = p;
        return true;
      }
  return false;
}

// The tables of one pass of one set, all that `ways` needs present.
bool TablesOf(const ZB_SEGMODE_REC& e, int set, int pass, int ways, const unsigned char* T[4]) {
  // Only the first `ways` entries are filled. The fill stops at the first null table, and later
  // entries keep what they held.
  for (int j = 0; j < ways; ++j) {
    T[j] = e.table[set][pass][j];
    if (!T[j]) return false;
  }
  return true;
}

}  // namespace

int ZBBitMask(const unsigned char* src, unsigned char* dst, uint16_t mask, uint32_t* len, const ZB_SEGMODE_REC& e,
              int bitsPerDot) {
  // The mask picks the table set and pass. The ratio of the overlap count n to the mask count c
  // picks the packing; then PackRow writes dst and *len.
  if (bitsPerDot != 1 && bitsPerDot != 2) return 0;
  const int32_t n = e.olCount;
  const int32_t c = e.maskCount;
  if (n <= 0 || c <= 0 || c > n) return 0;
  const unsigned char* T[4] = {};
  int set = 0;
  int pass = 0;
  plugin_b::RowPacking k{1, 1, 0, 1};
  if (n == 1 || n == 2) {
    if (!TwoPassTables(mask, &set, &pass)) return 0;
    // For one or two passes, a single mask or a ratio of 2 packs one table. For n = 2 with c = 2,
    // the ratio is 1 and two tables are packed.
    if (c == 1 || n / c == 2) {
      k = {1, 1, 0, 1};
    } else if (n / c == 1) {
      k = {2, 2, 0, 1};
    } else {
      return 0;
    }
  } else if (n == 4) {
    if (!FourPassTables(mask, &set, &pass)) return 0;
    // A mask count that does not divide four is refused. For example, n 4 with c 2 has ratio 2 and
    // gives {2, 2, 0, 1}, while c 3 fails.
    switch (n % c == 0 ? n / c : 0) {
      case 4: k = {1, 1, 0, 1}; break;
      case 2: k = {2, 2, 0, 1}; break;
      case 1: k = {4, 4, 0, 1}; break;
      default: return 0;
    }
  } else if (n == 8) {
    // Eight passes: one group of bit pairs of every other byte, eight bytes to one.
    switch (mask) {
      case 0x0003: case 0x0300: pass = 0; break;
      case 0x000C: case 0x0C00: pass = 1; break;
      case 0x0030: case 0x3000: pass = 2; break;
      case 0x00C0: case 0xC000: pass = 3; break;
      default: return 0;
    }
    // The set stays 0. The third field is 1 when the mask lies in the low byte, so 0x0030 gives
    // pass 2 with a third field of 1.
    k = {8, 4, (mask & 0xFF00) ? 0u : 1u, 2};
  } else {
    return 0;
  }
  // This fails when any of the tables the packing needs is absent.
  if (!TablesOf(e, set, pass, k.ways, T)) return 0;
  plugin_b::PackRow(src, dst, len, T, k);
  return 1;
}

}  // namespace plugin_c
