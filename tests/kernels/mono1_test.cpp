// One-bit mono kernels: worked runs with their exact output bytes and error lines, and the single-dot
// rules (white level, threshold equality, two-pixel and shared-pixel sources, the filter after no dot).
#include <gtest/gtest.h>

#include <vector>

#include "kernel_state.h"

namespace {

constexpr int kPlane = 16;

// A state on raster line 2 after line 1 ran to the end of the plane, so the sixteen-line policy clears
// nothing and the error left in the line is read back. Matrix row 0: modulation +24 even, +20 odd,
// -20 odd, -24 even.
KernelState worked() {
  KernelState st(kPlane, 0, 1);
  st.setMatrix(4, 2, {0x00, 0x81, 0x83, 0xF8, 0x10, 0x11, 0x90, 0x91});
  st.s().last_y = 1;
  st.s().last_x_end = kPlane;
  for (int x = -HT_ERROR_MARGIN; x < kPlane + HT_ERROR_MARGIN; ++x) st.err(1, x) = (x - 5) * 37;
  auto& thr = st.thr();
  thr[40] = 200;
  thr[20] = -100;
  thr[10] = -100;
  thr[55] = -200;
  thr[255] = 60;
  for (int L = 0; L < 256; ++L)
    if (L != 40 && L != 20 && L != 10 && L != 55) thr[static_cast<size_t>(L)] = 60;
  st.gain()[55] = static_cast<int16_t>(-256);  // 0xFF00: the general kernel reads it as 65280
  return st;
}

// Levels 100, 20, 40, 10, 0, 55, 255, 15 from x = 3 on, the first dot at bit 3 of the first byte.
const std::vector<uint8_t> kGreys = {155, 235, 215, 245, 255, 200, 0, 240};

TEST(MonoOneBit, GeneralKernelWorkedRun) {
  KernelState st = worked();
  std::vector<uint8_t> dst = {0xFF, 0xFF, 0xFF};
  ASSERT_EQ(KHalftoneMono1x1(st.ht(), kGreys.data(), dst.data(), 0, 3, 8, 3, 1, 2, 0, nullptr), HT_OK);
  EXPECT_EQ(dst, (std::vector<uint8_t>{0xFA, 0x80, 0xFF}));
  EXPECT_EQ(st.errRange(1, -12, 22),
            (std::vector<int32_t>{-629,    -592,    -555,    -518,    -481,    -444,    -407,   -370,   -333,
                                  -296,    -259,    -505,    -1020,   -1898,   -1861,   -2994,  -2362,  -2073,
                                  -261973, -326317, -635220, -487248, -161780, -161841, -48712, 13,     333,
                                  370,     407,     444,     481,     518,     555,     592}));
  EXPECT_EQ(st.s().last_y, 2);
  EXPECT_EQ(st.s().last_x_end, 11);
}

TEST(MonoOneBit, Kernel360x120WorkedRun) {
  KernelState st = worked();
  std::vector<uint8_t> dst = {0xFF, 0xFF, 0xFF};
  ASSERT_EQ(KHalftoneMono3x1(st.ht(), kGreys.data(), dst.data(), 0, 3, 8, 3, 1, 2, 0, nullptr), HT_OK);
  EXPECT_EQ(dst, (std::vector<uint8_t>{0xFA, 0xC0, 0xFF}));
  EXPECT_EQ(st.errRange(1, -12, 22),
            (std::vector<int32_t>{-629,  -592, -555, -518, -755, -718, -932, -895, -1016, -979, -1100, -1314,
                                  -1435, -1117, -1079, -493, -140, 369,  572,  572,  665,   202,  200,   643,
                                  399,   435,  91,   378,  134,  170,  207,  244,  281,   592}));
}

// Another engine's state: error line with a margin of 30 and its own storage; same run, same result.
TEST(MonoOneBit, RunsOnAStateWithAnotherLayout) {
  KernelState st = worked();
  std::vector<int32_t> line(kPlane + 60);
  for (int x = -30; x < kPlane + 30; ++x) line[static_cast<size_t>(x + 30)] = (x - 5) * 37;
  int32_t lastY = 1, lastEnd = kPlane;
  MONO1_VIEW v{};
  v.levels = st.levels().data();
  v.err = line.data() + 30;
  v.matrix = static_cast<const uint16_t*>(st.s().work_slots[HT_SLOT_MATRIX].ptr);
  v.mat_w = 4;
  v.mat_h = 2;
  v.gain = st.gain().data();
  v.thr = st.thr().data();
  v.t1 = 32;
  v.t2 = 11;
  v.hconv = 0;
  v.plane_width = kPlane;
  v.last_y = &lastY;
  v.last_x_end = &lastEnd;
  std::vector<uint8_t> dst = {0xFF, 0xFF, 0xFF};
  ASSERT_EQ(halftone_mono_1bit(v, kGreys.data(), dst.data(), 3, 8, 3, 2, 0, nullptr), HT_OK);
  EXPECT_EQ(dst, (std::vector<uint8_t>{0xFA, 0x80, 0xFF}));
  ASSERT_EQ(KHalftoneMono1x1(st.ht(), kGreys.data(), dst.data(), 0, 3, 8, 3, 1, 2, 0, nullptr), HT_OK);
  EXPECT_EQ(std::vector<int32_t>(line.begin() + 18, line.begin() + 52), st.errRange(1, -12, 22));
  EXPECT_EQ(lastY, 2);
  EXPECT_EQ(lastEnd, 11);
  EXPECT_EQ(halftone_mono_1bit(v, kGreys.data(), dst.data(), 3, 8, 10, 2, 0, nullptr), HT_ERR_RANGE);
}

// Single dots on a zero error line at x = 0 of line 1 (matrix value 0: modulation +24, even).
struct DotCase {
  const char* what;
  HalftoneKernel kernel;
  int hconv;
  std::vector<uint8_t> src;  // exactly the bytes the run may read
  unsigned width;
  int16_t thr;                   // threshold of every level
  int32_t e0;                    // error at x = 0 before the run
  uint8_t dst;                   // first output byte
  std::vector<int32_t> entries;  // error entries -2 .. 3 after the run
};

TEST(MonoOneBit, SingleDotRules) {
  const DotCase cases[] = {
      // Level 40 > T1 without a dot: filter with a carry of 4/32 (e = 40, into x + 1 by the next dot's store;
      // the run ends, so the carry is dropped).
      {"no dot above T1 spreads with a carry", KHalftoneMono1x1, 0, {215}, 1, 100, 0, 0x00,
       {160, 160, 320, 320, 160, 0}},
      {"no dot at or below T1 leans back", KHalftoneMono1x1, 0, {235}, 1, 100, 0, 0x00, {80, 160, 160, 160, 80, 0}},
      // v = 20 equals thr + 24: the dot fires; e = 20 - 255 = -235, spread for T2 < L <= T1 (plain form).
      {"v equal to the threshold fires", KHalftoneMono1x1, 0, {235}, 1, -4, 0, 0x80,
       {-470, -940, -940, -940, -940, -470}},
      {"level 0 drops the error that reached it", KHalftoneMono1x1, 0, {255}, 1, -100, 64000, 0x00,
       {0, 0, 0, 0, 0, 0}},
      {"two pixels a dot take the darker", KHalftoneMono1x1, -1, {200, 30}, 1, 300, 0, 0x00,
       {900, 900, 1800, 1800, 900, 0}},
      {"one pixel for two dots", KHalftoneMono1x1, 1, {235, 255}, 3, 300, 0, 0x00,
       {80, 260, 360, 200, 0, 100}},
      {"360x120: two pixels a dot take the darker", KHalftoneMono3x1, -1, {200, 40}, 1, 300, 0, 0x00,
       {860, 860, 1720, 1720, 860, 0}},
  };
  for (const DotCase& c : cases) {
    SCOPED_TRACE(c.what);
    KernelState st(kPlane, 0, 1);
    st.s().ht_info.hconv = c.hconv;
    st.thr().assign(256, c.thr);
    st.err(1, 0) = c.e0;
    auto src = std::make_unique<uint8_t[]>(c.src.size());
    std::copy(c.src.begin(), c.src.end(), src.get());
    std::vector<uint8_t> dst = {0xFF};
    // Line 1 of a fresh state: the sixteen-line policy clears nothing, so e0 is read back.
    ASSERT_EQ(c.kernel(st.ht(), src.get(), dst.data(), 0, 0, c.width, 0, 1, 1, 0, nullptr), HT_OK);
    EXPECT_EQ(dst[0], c.dst);
    EXPECT_EQ(st.errRange(1, -2, 4), c.entries);
  }
}

}  // namespace
