// plugin_i's mono kernels on hand-built states: worked cases, the call frame (first dot, width, scale
// codes, calls split along a line), guards around the error line, and a literal per-dot model of the
// rules on random tables and lines.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ht3_engine.h"
#include "ht_kernels.h"

namespace pi = plugin_i;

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

}  // namespace
