// plugin_i's mono kernels on hand-built states: worked cases, the call frame (first dot, width, scale
// codes, calls split along a line), guards around the error line, and a literal per-dot model of the
// rules on random tables and lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ht3_engine.h"
#include "ht3_ref_filters.h"
#include "ht_kernels.h"

namespace pi = plugin_i;
using namespace ht3ref;

namespace {

constexpr int kMargin = 32;
constexpr int kGuard = 16;
constexpr int32_t kSentinel = 0x5A5A5A5A;

using Kernel = int (*)(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned,
                       unsigned, int, const void*);

// A mono state whose tables the test fills: one error line with its margins, and guard entries beyond
// them that no kernel may touch.
struct Mono {
  pi::HT3_STRUCT s{};
  std::vector<int32_t> block;
  std::vector<uint16_t> matrix;
  std::vector<int16_t> levels;           // dithered level table
  std::vector<pi::HT3_MONO_LEVEL> recs;  // amount records

  Mono(int width, int matW, int matH, int hconv = 0) {
    s.ht_info.base.plane_width = width;
    s.ht_info.base.hconv = hconv;
    s.mat_w = matW;
    s.mat_h = matH;
    s.mat_size = matW * matH;
    s.last_y = -5;  // a fresh line: the whole error line is cleared on the first call
    block.assign(static_cast<size_t>(2 * kGuard + 2 * kMargin + width), 0);
    std::fill(block.begin(), block.begin() + kGuard, kSentinel);
    std::fill(block.end() - kGuard, block.end(), kSentinel);
    matrix.assign(static_cast<size_t>(matW * matH), 0);
    levels.assign(2 + 256 + 64, 0);
    levels[0] = 2;
    recs.assign(256, pi::HT3_MONO_LEVEL{0, 0});
    for (auto& t : s.ed_thresh) t = 128;
    bind();
  }
  Mono(const Mono& o) : s(o.s), block(o.block), matrix(o.matrix), levels(o.levels), recs(o.recs) { bind(); }
  Mono& operator=(const Mono&) = delete;

  void bind() {
    s.work_slots[pi::HT3_SLOT_ERR_FIRST].ptr = block.data() + kGuard;
    s.work_slots[pi::HT3_SLOT_MATRIX].ptr = matrix.data();
  }
  // The dithered table of R rows over per-grey levels k: R / 2 copies of k[0], k, then k[255].
  void setLevels(int rows, const std::vector<int>& k) {
    levels.assign(static_cast<size_t>(rows + 256 + 1), 0);
    levels[0] = static_cast<int16_t>(rows);
    for (int i = 0; i < rows / 2; ++i) levels[static_cast<size_t>(1 + i)] = static_cast<int16_t>(k[0]);
    for (int i = 0; i < 256; ++i) levels[static_cast<size_t>(rows / 2 + 1 + i)] = static_cast<int16_t>(k[static_cast<size_t>(i)]);
    for (size_t i = static_cast<size_t>(rows / 2 + 257); i < levels.size(); ++i) levels[i] = static_cast<int16_t>(k[255]);
    s.level_format = pi::HT3_LEVELS_DITHERED;
    s.work_slots[pi::HT3_SLOT_TABLE].ptr = levels.data();
  }
  void useRecords() {
    s.level_format = pi::HT3_LEVELS_V2;
    s.work_slots[pi::HT3_SLOT_TABLE].ptr = recs.data();
  }
  int32_t* line() { return block.data() + kGuard + kMargin; }
  int32_t& e(int x) { return line()[x]; }
  bool guardsIntact() const {
    for (int i = 0; i < kGuard; ++i)
      if (block[static_cast<size_t>(i)] != kSentinel || block[block.size() - 1 - static_cast<size_t>(i)] != kSentinel)
        return false;
    return true;
  }
  int run(Kernel k, const unsigned char* src, unsigned char* dst, int firstDot, unsigned width, unsigned x0,
          unsigned y) {
    return k(&s, src, dst, 0, firstDot, width, x0, 1, y, 0, nullptr);
  }
};

std::string hex(const unsigned char* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) (s += d[p[i] >> 4]) += d[p[i] & 15];
  return s;
}

// ---- Worked cases (tables built so the outcome can be followed by hand).

// Dithered kernels: grey 100 maps to level 7 whatever the dither row; level 7's bounds and sums as the case
// sets them. Matrix 8 x 1 holds 0, 1, ..., 7 times 2 (all even) unless the case says otherwise.
TEST(Ht3MonoKernels, DitheredWorkedCases) {
  struct Case {
    const char* name;
    Kernel kernel;
    uint32_t edSum, lo, hi;
    int grey;
    int32_t preset;  // every entry of the line before the call, on the same raster line (not cleared)
    const char* out;   // 8 dots, 2 bytes
    std::vector<int32_t> err;  // entries 0..8 after the call
  } cases[] = {
      // White: each entry takes the carry (0 here) and the error that reached it is dropped.
      {"white", pi::edmono_1byte_1x1, 20, 0, 0, 255, 64, "0000", {0, 0, 0, 0, 0, 0, 0, 0, 64}},
      // No small-dot part: the matrix alone, large below 4 (values 0, 2), medium below 8 (4, 6); the line
      // stays as it was.
      {"matrix only", pi::edmono_1byte_1x1, 0, 4, 8, 100, 64, "fa00", {64, 64, 64, 64, 64, 64, 64, 64, 64}},
      {"matrix only 1x2", pi::edmono_1byte_1x2, 0, 4, 8, 100, 64, "fa00", {64, 64, 64, 64, 64, 64, 64, 64, 64}},
  };
  for (const Case& c : cases) {
    Mono m(16, 8, 1);
    for (int i = 0; i < 8; ++i) m.matrix[static_cast<size_t>(i)] = static_cast<uint16_t>(2 * i);
    std::vector<int> k(256, 0);
    for (int g = 98; g <= 102; ++g) k[static_cast<size_t>(g)] = 7;
    m.setLevels(2, k);
    m.s.level_pair[7].ed_sum = c.edSum;
    m.s.mat_bounds[7] = c.lo | (c.hi << 16);
    for (int x = 0; x < 16; ++x) m.e(x) = c.preset;
    m.s.last_y = 3;
    m.s.last_x_end = 16;
    const std::vector<unsigned char> src(8, static_cast<unsigned char>(c.grey));
    unsigned char dst[2] = {0xEE, 0xEE};
    ASSERT_EQ(m.run(c.kernel, src.data(), dst, 0, 8, 0, 3), 0);
    EXPECT_EQ(hex(dst, 2), c.out) << c.name;
    for (size_t x = 0; x < c.err.size(); ++x) EXPECT_EQ(m.e(static_cast<int>(x)), c.err[x]) << c.name << " x " << x;
  }
}

// One dot of the dithered 1x1 kernel with a small-dot level, worked through: s = 5, entry -3 levels
// (-96) read rounded as -3, E = 2; no dot below the threshold 128 - 20, so Z spreads F = 2: +1: 16, +2: 8
// this line; -2: 8, -1: 16, 0: 16 below; no carry. A threshold of -30 instead gives a small dot with
// F = 2 - 255 = -253 through S16 (even matrix value: +5 taken, 4 at x), carry 4 x F waiting for x + 1.
TEST(Ht3MonoKernels, DitheredSmallDotFilterByBand) {
  for (bool dot : {false, true}) {
    Mono m(16, 8, 1);
    m.matrix.assign(8, 200);  // beyond any bound; modulation of 200 is -20
    std::vector<int> k(256, 0);
    for (int g = 8; g <= 12; ++g) k[static_cast<size_t>(g)] = 9;
    m.setLevels(2, k);
    m.s.level_pair[9].ed_sum = 5;
    m.s.ed_thresh[5] = dot ? -30 : 128;
    m.s.last_y = 0;
    m.s.last_x_end = 16;
    m.e(4) = -96;
    const unsigned char src[2] = {10, 255};  // the white dot after stores the carry
    unsigned char dst[1] = {0};
    ASSERT_EQ(m.run(pi::edmono_1byte_1x1, src, dst, 0, 2, 4, 0), 0);
    const int32_t F = dot ? -253 : 2;
    EXPECT_EQ(dst[0], dot ? 0x40 : 0x00);
    if (!dot) {
      EXPECT_EQ(m.e(2), 4 * F);
      EXPECT_EQ(m.e(3), 8 * F);
      EXPECT_EQ(m.e(4), 8 * F);
      EXPECT_EQ(m.e(5), 0);   // white: the carry (0); the 8 x F sent ahead is dropped
      EXPECT_EQ(m.e(6), 4 * F);
    } else {
      EXPECT_EQ(m.e(0), 2 * F);
      EXPECT_EQ(m.e(3), 4 * F);
      EXPECT_EQ(m.e(4), 4 * F);
      EXPECT_EQ(m.e(5), 4 * F);  // white stores the carry
      EXPECT_EQ(m.e(6), 4 * F);
      EXPECT_EQ(m.e(9), 2 * F);  // the tap that even matrix values take
    }
  }
}

// Amount records, first dot of a call: h starts at 0 and entry x0 is not read. b = 65522 with a dot gives
// T = -13, split by D1 (n = 3) into q = -2 and remainder 3: x0 - 2, x0 - 1 and x0 + 2 get -2, x0 gets
// -4 added, x0 + 1 is set to -2, and the next h is old e[x0 + 1] + 3 - 4 = 999. The next dot has record
// 0: no dot, h and the line untouched, so the third dot (b = 0x1900, no dot) takes T = 999 + 0x1900.
TEST(Ht3MonoKernels, AmountSplitOfMinus13AndRecordZero) {
  Mono m(32, 8, 1);
  m.matrix.assign(8, 0);  // modulation +24: a dot needs h + o >= 6144
  m.useRecords();
  m.recs[1].packed = 65522u | (static_cast<uint32_t>(8000) << 16);  // o = 8000: a dot
  m.recs[2] = {0, 0};
  m.recs[3].packed = 0x1900u | (static_cast<uint32_t>(100) << 16);  // o = 100: no dot
  m.s.last_y = 0;
  m.s.last_x_end = 32;
  for (int x = 0; x < 32; ++x) m.e(x) = 1000;
  const unsigned char src[3] = {1, 2, 3};
  unsigned char dst[2] = {0, 0};
  ASSERT_EQ(m.run(pi::edmono_2byte_1bit, src, dst, 0, 3, 10, 0), 0);
  EXPECT_EQ(dst[0], 0x80);
  EXPECT_EQ(m.e(8), 1000 - 2);
  EXPECT_EQ(m.e(9), 1000 - 2);
  // Third dot, x = 12: T = 999 + 0x1900 = 7399 through N1: q = 924, remainder 7.
  const int32_t q = (999 + 0x1900) >> 3;
  EXPECT_EQ(m.e(10), 1000 - 4 + q);      // never read: the first dot's -4 and this dot's -2 tap
  EXPECT_EQ(m.e(11), -2 + q);            // the first dot's share, kept through record 0, plus the -1 tap
  EXPECT_EQ(m.e(12), 1000 - 2 + 2 * q);  // the first dot's +2 tap, then this dot's tap at x
  EXPECT_EQ(m.e(13), 0);                 // set to N1's next-line share
  EXPECT_EQ(m.e(14), 1000 + q);
}

// The output byte: bits before the first dot kept, bits after the last dot cleared, nothing after the
// last byte touched; a call of width 0 at a first dot other than 0 still stores its first byte. Every dot
// is large (two bits) or set (one bit).
TEST(Ht3MonoKernels, OutputBytesAtFirstDotAndWidthEdges) {
  struct Case { Kernel kernel; bool amounts; int firstDot; unsigned width; const char* out; } cases[] = {
      {pi::edmono_1byte_1x1, false, 3, 1, "abee"},
      {pi::edmono_1byte_1x1, false, 0, 3, "fcee"},
      {pi::edmono_1byte_1x1, false, 1, 5, "bff0ee"},
      {pi::edmono_1byte_1x1, false, 2, 0, "a0ee"},
      {pi::edmono_1byte_1x2, false, 0, 0, "aaee"},
      {pi::edmono_2byte_2x1, true, 3, 1, "abee"},
      {pi::edmono_2byte_1bit, true, 5, 2, "aeee"},
      {pi::edmono_2byte_1bit_2x1, true, 7, 9, "abffee"},
      {pi::edmono_2byte_4x1, true, 1, 0, "80ee"},
  };
  for (const Case& c : cases) {
    Mono m(64, 8, 1);
    m.setLevels(2, std::vector<int>(256, 0));
    m.s.mat_bounds[0] = 0xFFFF | (0xFFFFu << 16);  // level 0: large dots by the matrix
    if (c.amounts) {
      m.useRecords();
      m.recs[0] = {65535u | (0x7FFFu << 16), 100000};  // large by the matrix; a dot in the one-bit kernels
    }
    const std::vector<unsigned char> src(16, 0);
    unsigned char dst[3] = {0xAA, 0xEE, 0xEE};
    ASSERT_EQ(m.run(c.kernel, src.data(), dst, c.firstDot, c.width, 0, 0), 0);
    EXPECT_EQ(hex(dst, std::strlen(c.out) / 2), c.out) << c.firstDot << " " << c.width;
  }
}

// The widest filters at both ends of the plane reach into the margins (26 entries for M4) and no further.
TEST(Ht3MonoKernels, WidestFiltersStayInTheMargins) {
  struct Case { Kernel kernel; int behind, ahead; uint16_t j; } cases[] = {
      {pi::edmono_2byte_4x1, 26, 26, 0},  // M4
      {pi::edmono_2byte_1bit, 12, 14, 0},  // D3
      {pi::edmono_1byte_1x1, 10, 11, 1},   // S2, switched by the odd matrix value
      {pi::edmono_1byte_1x2, 9, 11, 0}};   // S2
  for (const Case& c : cases) {
    Mono m(8, 8, 1);
    m.matrix.assign(8, c.j);
    m.useRecords();
    m.recs[0].packed = 0x100u | (0x7FFFu << 16);  // a dot (medium in the 4x1 kernel)
    if (c.kernel == pi::edmono_1byte_1x1 || c.kernel == pi::edmono_1byte_1x2) {
      m.setLevels(2, std::vector<int>(256, 0));
      m.s.level_pair[0].ed_sum = 1;  // small dots, lowest band
      m.s.ed_thresh[1] = -1000;
    }
    const unsigned char src[8] = {};
    unsigned char dst[2];
    ASSERT_EQ(m.run(c.kernel, src, dst, 0, 1, 0, 0), 0);  // the first dot and the last, each a call
    ASSERT_EQ(m.run(c.kernel, src, dst, 0, 1, 7, 0), 0);
    EXPECT_NE(m.e(-c.behind), 0) << c.behind;
    EXPECT_NE(m.e(7 + c.ahead), 0) << c.ahead;
    EXPECT_EQ(m.e(-c.behind - 1), 0) << c.behind;
    EXPECT_EQ(m.e(8 + c.ahead), 0) << c.ahead;
    EXPECT_TRUE(m.guardsIntact());
  }
}

// At 2880x720 a dot counts two levels' worth (131070): a full-ink level of 65535 per position fires about
// half the positions of a page, spread evenly.
TEST(Ht3MonoKernels, FullInkAt4x1FiresHalfThePositions) {
  Mono m(256, 8, 1);
  for (int i = 0; i < 8; ++i) m.matrix[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 37 % 256);
  m.useRecords();
  m.recs[0].packed = 65535u | (static_cast<uint32_t>(65535 - 128 * 256) << 16);
  const std::vector<unsigned char> src(256, 0);
  std::vector<unsigned char> dst(64);
  int dots = 0, longestGap = 0;
  for (unsigned y = 0; y < 64; ++y) {
    ASSERT_EQ(m.run(pi::edmono_2byte_4x1, src.data(), dst.data(), 0, 256, 0, y), 0);
    int gap = 0;
    for (int x = 0; x < 256; ++x) {
      const int code = dst[static_cast<size_t>(x / 4)] >> (6 - 2 * (x % 4)) & 3;
      ASSERT_NE(code, 3);
      if (code == 2) ++dots, gap = 0;
      else longestGap = std::max(longestGap, ++gap);
    }
  }
  EXPECT_NEAR(dots / 64.0, 128, 4);
  EXPECT_LE(longestGap, 6);
}

// A line in two calls against the same line in one: the dithered kernels give the same dots and error when
// the split follows a white dot (its carry is 0 and nothing reaches past it); the amount kernels restart
// the running error at 0, so the second call's first dot differs from the one-call line.
TEST(Ht3MonoKernels, SeveralCallsAgainstOne) {
  std::vector<unsigned char> src(24, 200);
  src[11] = 255;
  for (bool dithered : {true, false}) {
    Mono one(32, 8, 1);
    for (int i = 0; i < 8; ++i) one.matrix[static_cast<size_t>(i)] = static_cast<uint16_t>(200 + i * 5);
    if (dithered) {
      std::vector<int> k(256, 0);
      for (int g = 190; g <= 210; ++g) k[static_cast<size_t>(g)] = 30;
      one.setLevels(2, k);
      one.s.level_pair[30].ed_sum = 9;
    } else {
      one.useRecords();
      one.recs[200].packed = 0x4000u | (static_cast<uint32_t>(0x4000 - 100 * 256) << 16);
    }
    Mono two(one);
    unsigned char a[6] = {}, b[6] = {};
    ASSERT_EQ(one.run(dithered ? pi::edmono_1byte_1x1 : pi::edmono_2byte_2x1, src.data(), a, 0, 24, 0, 0), 0);
    ASSERT_EQ(two.run(dithered ? pi::edmono_1byte_1x1 : pi::edmono_2byte_2x1, src.data(), b, 0, 12, 0, 0), 0);
    ASSERT_EQ(two.run(dithered ? pi::edmono_1byte_1x1 : pi::edmono_2byte_2x1, src.data() + 12, b + 3, 0, 12, 12, 0), 0);
    if (dithered) {
      EXPECT_EQ(hex(a, 6), hex(b, 6));
      EXPECT_EQ(one.block, two.block);
    } else {
      EXPECT_NE(one.block, two.block);
    }
  }
}

// ---- A literal per-dot model of the rules, on its own copy of the line, against the kernels.

enum class Family { d1x1, d1x2, bit2x1, bitOther, two2x1, two4x1 };

Kernel kernelOf(Family f) {
  switch (f) {
    case Family::d1x1: return pi::edmono_1byte_1x1;
    case Family::d1x2: return pi::edmono_1byte_1x2;
    case Family::bit2x1: return pi::edmono_2byte_1bit_2x1;
    case Family::bitOther: return pi::edmono_2byte_1bit;
    case Family::two2x1: return pi::edmono_2byte_2x1;
    default: return pi::edmono_2byte_4x1;
  }
}

// The model: m's tables, m's own error line, the output as one code per dot.
void refCall(Family fam, Mono& m, const unsigned char* src, unsigned width, unsigned x0, unsigned y,
             std::vector<int>& codes) {
  pi::HT3_STRUCT& s = m.s;
  const int prevY = s.last_y;
  const unsigned prevEnd = static_cast<unsigned>(s.last_x_end);
  s.last_y = static_cast<int32_t>(y);
  s.last_x_end = static_cast<int32_t>(x0 + width);
  int32_t* e = m.line();
  clear_err_line(prevY, static_cast<int>(y), prevEnd, x0, static_cast<unsigned>(s.ht_info.base.plane_width), e);
  const uint16_t* row = m.matrix.data() + (y % static_cast<unsigned>(s.mat_h)) * static_cast<unsigned>(s.mat_w);
  const int scale = s.ht_info.base.hconv;
  const bool dithered = fam == Family::d1x1 || fam == Family::d1x2;
  int count = 0;
  int32_t t = 0, h = 0;
  codes.assign(width, 0);
  for (unsigned i = 0; i < width; ++i) {
    const unsigned x = x0 + i;
    unsigned in;
    if (dithered && scale == -1) {
      in = (src[0] + src[1] + 1u) >> 1;
      src += 2;
    } else {
      in = *src;
      if (++count > scale) count = 0, ++src;
    }
    const unsigned j = row[x & static_cast<unsigned>(s.mat_w - 1)];
    const int mod = ed_mod_tbl[j & 0xFE];
    if (dithered) {
      if (in == 255) {
        e[x] = t;
        t = 0;
        continue;
      }
      const unsigned d = row[(x + 24) & static_cast<unsigned>(s.mat_w - 1)] % static_cast<unsigned>(m.levels[0]);
      const int lvl = m.levels[in + d + 1];
      const int sum = static_cast<int>(s.level_pair[lvl].ed_sum);
      const unsigned lo = s.mat_bounds[lvl] & 0xFFFF, hi = s.mat_bounds[lvl] >> 16;
      if (sum == 0) {
        codes[i] = j < lo ? 3 : j < hi ? 2 : 0;
        continue;
      }
      const int32_t E = sum + ((e[x] + 16) >> 5);
      int32_t F;
      int outcome;
      if (j < lo || j < hi) {
        codes[i] = j < lo ? 3 : 2;
        F = E - 255, outcome = 2;
      } else if (E >= s.ed_thresh[sum] - mod) {
        codes[i] = 1;
        F = E - 255, outcome = 1;
      } else {
        F = E, outcome = 0;
      }
      const char which = pickLevel(fam == Family::d1x1, outcome, sum);
      const RefFilter1 f = fam == Family::d1x1 ? ref1x1(which, j & 1) : ref1x2(which);
      for (const Span& sp : f.taps)
        for (int k = sp.from; k <= sp.to; ++k) e[static_cast<int>(x) + k] += sp.w * F;
      e[x] = t + f.centre * F;
      t = f.carry * F;
      continue;
    }
    const pi::HT3_MONO_LEVEL rec = m.recs[in];
    const bool two = fam == Family::two2x1 || fam == Family::two4x1;
    const int32_t unit = fam == Family::two4x1 ? 131070 : 65535;
    const bool large = two && j < static_cast<uint32_t>(rec.value);
    if (rec.packed == 0) {
      codes[i] = large ? 3 : 0;
      continue;
    }
    const int32_t b = static_cast<int32_t>(rec.packed & 0xFFFF);
    const int32_t o = static_cast<int16_t>(rec.packed >> 16);
    int32_t T = h + b;
    std::string name;
    if (large) {
      codes[i] = 3;
      T -= unit;
      name = fam == Family::two4x1 ? "M1" : "N1";
    } else if (h + o < mod * 256) {
      if (fam == Family::two4x1)
        name = b > 0x800 ? "P1" : b > 0x600 ? "P2" : b > 0x300 ? "P3" : "P4";
      else
        name = pickAmount(fam == Family::bitOther, false, static_cast<unsigned>(b));
    } else {
      codes[i] = two ? 2 : 1;
      T -= unit;
      if (fam == Family::two4x1)
        name = b > 0x800 ? "M1" : b > 0x600 ? "D3" : b > 0x300 ? "M3" : "M4";
      else
        name = pickAmount(fam == Family::bitOther, true, static_cast<unsigned>(b));
    }
    const RefFilter2 f = ref2(name);
    const int32_t q = T >> f.n;
    const int32_t rem = T - q * (1 << f.n);
    h = e[x + 1] + rem + f.c * q;
    e[x + 1] = f.e1 * q;
    for (const Span& sp : f.taps)
      for (int k = sp.from; k <= sp.to; ++k) e[static_cast<int>(x) + k] += sp.w * q;
  }
}

// Packs the model's codes as the kernels do, over a copy of the bytes they start from.
std::vector<unsigned char> pack(const std::vector<int>& codes, int bits, int firstDot, std::vector<unsigned char> out) {
  const int per = 8 / bits;
  for (size_t i = 0; i < codes.size(); ++i) {
    const size_t pos = static_cast<size_t>(firstDot) + i;
    const int shift = 8 - bits * (static_cast<int>(pos % static_cast<size_t>(per)) + 1);
    unsigned char& byte = out[pos / static_cast<size_t>(per)];
    byte = static_cast<unsigned char>((byte & ~(((1 << bits) - 1) << shift)) | ((codes[i] & ((1 << bits) - 1)) << shift));
  }
  // Bits after the last dot, up to the end of its byte, are cleared.
  const size_t end = static_cast<size_t>(firstDot) + codes.size();
  if (end % static_cast<size_t>(per) != 0 || (codes.empty() && firstDot != 0)) {
    const int used = static_cast<int>(end % static_cast<size_t>(per)) * bits;
    out[end / static_cast<size_t>(per)] &= static_cast<unsigned char>(0xFF00 >> used);
  }
  return out;
}

// Random tables for a family: levels spread over every band, thresholds, bounds and records.
Mono randomState(Family fam, std::mt19937& rng, int width, int hconv) {
  std::uniform_int_distribution<int> byte(0, 255);
  const int matW = 16, matH = 3;
  Mono m(width, matW, matH, hconv);
  for (auto& v : m.matrix) v = static_cast<uint16_t>(std::uniform_int_distribution<int>(0, matW * matH * 4 - 1)(rng));
  for (auto& t : m.s.ed_thresh) t = static_cast<int16_t>(std::uniform_int_distribution<int>(25, 298)(rng));
  if (fam == Family::d1x1 || fam == Family::d1x2) {
    std::vector<int> k(256);
    for (int& v : k) v = byte(rng);
    m.setLevels(4, k);
    static const int sums[] = {0, 1, 2, 3, 4, 8, 9, 15, 16, 111, 112, 200};
    for (int l = 0; l < 256; ++l) {
      m.s.level_pair[l].ed_sum = static_cast<uint32_t>(sums[byte(rng) % 12]);
      const uint32_t lo = static_cast<uint32_t>(byte(rng) % 40), hi = lo + static_cast<uint32_t>(byte(rng) % 40);
      m.s.mat_bounds[l] = lo | (hi << 16);
    }
  } else {
    m.useRecords();
    static const uint32_t amounts[] = {0x80, 0x100, 0x101, 0x300, 0x301, 0x500, 0x501, 0x600, 0x601, 0x800,
                                       0x801, 0xA00, 0xA01, 0xC00, 0xC01, 0x1800, 0x1801, 0x8000, 0xFFF0};
    for (auto& r : m.recs) {
      if (byte(rng) < 20) continue;  // record 0
      const uint32_t b = amounts[byte(rng) % 19];
      const int32_t o = static_cast<int32_t>(b) - 256 * std::uniform_int_distribution<int>(25, 140)(rng);
      r.packed = b | (static_cast<uint32_t>(o) << 16);
      r.value = std::uniform_int_distribution<int32_t>(0, 60)(rng);
    }
  }
  return m;
}

std::vector<unsigned char> randomLine(std::mt19937& rng, size_t n) {
  std::vector<unsigned char> v(n);
  std::uniform_int_distribution<int> byte(0, 255);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(byte(rng) < 30 ? 255 : byte(rng));
  return v;
}

// Several lines of 8 to 32 dots per state, with scale codes -1 to 2, first dots and first x anywhere, some
// lines in two or three calls: every output byte, the whole error block (guards included) and the call
// record agree with the model.
TEST(Ht3MonoKernels, AgreeWithTheRulesOnRandomLines) {
  std::mt19937 rng(2027);
  const Family fams[] = {Family::d1x1, Family::d1x2, Family::bit2x1, Family::bitOther, Family::two2x1,
                         Family::two4x1};
  for (Family fam : fams) {
    const int bits = fam == Family::bit2x1 || fam == Family::bitOther ? 1 : 2;
    for (int hconv = -1; hconv <= 2; ++hconv) {
      for (int round = 0; round < 6; ++round) {
        const int width = 40;
        Mono k = randomState(fam, rng, width, hconv);
        Mono r(k);
        unsigned y = 3;
        for (int line = 0; line < 5; ++line) {
          y += line == 3 ? 2u : line == 4 ? 0u : 1u;  // a gap of a line, and the same line again
          const unsigned len = 8 + static_cast<unsigned>(rng() % 25);
          const unsigned x0 = static_cast<unsigned>(rng() % static_cast<unsigned>(width - static_cast<int>(len) + 1));
          const int firstDot = static_cast<int>(rng() % static_cast<unsigned>(8 / bits));
          const std::vector<unsigned char> src = randomLine(rng, 2 * len + 2);
          const unsigned cut[3] = {0, (line & 1) ? len / 3 : len, (line & 1) ? len / 2 + 1 : len};
          for (int part = 0; part < 3; ++part) {
            const unsigned a = part == 0 ? 0 : cut[part], b = part == 2 ? len : cut[part + 1];
            if (part > 0 && a >= b) continue;
            const unsigned w = part == 0 ? cut[1] : b - a;
            const unsigned start = part == 0 ? 0 : a;
            std::vector<unsigned char> dst(12, 0x3C);
            const std::vector<unsigned char> before = dst;
            // The source position a later call starts from: as many pixels as the dots before it used.
            size_t srcAt = 0;
            if (start != 0) srcAt = hconv < 0 ? (fam == Family::d1x1 || fam == Family::d1x2 ? 2u * start : start)
                                              : start / static_cast<unsigned>(hconv + 1);
            const int fd = part == 0 ? firstDot : 0;
            ASSERT_EQ(k.run(kernelOf(fam), src.data() + srcAt, dst.data(), fd, w, x0 + start, y), 0);
            std::vector<int> codes;
            refCall(fam, r, src.data() + srcAt, w, x0 + start, y, codes);
            const auto want = pack(codes, bits, fd, before);
            ASSERT_EQ(hex(dst.data(), dst.size()), hex(want.data(), want.size()))
                << "family " << static_cast<int>(fam) << " scale " << hconv << " round " << round << " line "
                << line << " part " << part;
            ASSERT_EQ(k.block, r.block) << "family " << static_cast<int>(fam) << " scale " << hconv << " line " << line;
            ASSERT_EQ(k.s.last_y, r.s.last_y);
            ASSERT_EQ(k.s.last_x_end, r.s.last_x_end);
          }
          ASSERT_TRUE(k.guardsIntact());
        }
      }
    }
  }
}

}  // namespace
