// plugin_g's kernel set on the framework's engine: the threshold-only kernel for one-bit mono at
// 360 x 120, its one-bit mono kernel on the level 255 - g, the kernels its dispatch reaches, and the
// threshold curves it keeps at 1440 and 2880 dpi.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "ht_internal.h"
#include "ht_kernels.h"
#include "plugin_g.h"
#include "test_support.h"

using namespace httest;

namespace {

// A hand-built state for the threshold kernel: a matrix, a constant threshold table, and an error line
// filled with a pattern the kernel must leave alone.
struct ThresholdState {
  HT_STRUCT ht{};
  std::vector<uint16_t> matrix;
  std::vector<int16_t> thresholds;
  std::vector<int32_t> errors;

  ThresholdState(int planeWidth, int matW, int matH, std::vector<uint16_t> cells, int16_t threshold, int hconv = 0)
      : matrix(std::move(cells)), thresholds(256, threshold), errors(static_cast<size_t>(planeWidth) + 64) {
    ht.ht_info = TestInfo(0, 1, 360, 120, planeWidth);
    ht.ht_info.hconv = hconv;
    ht.mat_w = matW;
    ht.mat_h = matH;
    ht.work_slots[HT_SLOT_MATRIX].ptr = matrix.data();
    ht.work_slots[HT_SLOT_ED_THRESH].ptr = thresholds.data();
    for (size_t i = 0; i < errors.size(); ++i) errors[i] = static_cast<int32_t>(i * 37 + 5);
    ht.work_slots[HT_SLOT_ERR_FIRST].ptr = errors.data();
    ht.last_y = -7;
    ht.last_x_end = -7;
  }
  int run(const std::vector<unsigned char>& src, unsigned char* dst, int firstDot, unsigned x0, unsigned y,
          int reserved = 0, const void* extra = nullptr) {
    return plugin_g::KThresholdMono3x1(&ht, src.data(), dst, 0, firstDot, static_cast<unsigned>(src.size()), x0, 1,
                                       y, reserved, extra);
  }
};

// A 16 x 16 matrix holding 0 .. 255 once each: the low bytes evenly spread.
std::vector<uint16_t> EvenMatrix() {
  std::vector<uint16_t> m(256);
  for (int i = 0; i < 256; ++i) m[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
  return m;
}

int Bits(const unsigned char* p, size_t bytes) {
  int n = 0;
  for (size_t i = 0; i < bytes; ++i) n += __builtin_popcount(p[i]);
  return n;
}

}  // namespace

TEST(ThresholdMono3x1, RefusesInOrderBeforeWritingAnything) {
  ThresholdState s(16, 16, 16, EvenMatrix(), 100);
  const std::vector<unsigned char> black(16, 0);
  const int extra = 0;
  const std::vector<int32_t> errorsBefore = s.errors;
  const struct {
    unsigned x0;
    int reserved;
    const void* extra;
    int code;
  } cases[] = {
      {1, 1, &extra, HT_ERR_RESERVED_PTR},  // every fault at once: the pointer is tested first
      {1, 1, nullptr, HT_ERR_RANGE},
      {0, 1, nullptr, HT_ERR_RESERVED_INT},
  };
  for (const auto& c : cases) {
    unsigned char out[3] = {0xA5, 0xA5, 0xA5};
    EXPECT_EQ(s.run(black, out, 0, c.x0, 3, c.reserved, c.extra), c.code);
    EXPECT_EQ(out[0] | out[1] << 8 | out[2] << 16, 0xA5A5A5);
    EXPECT_EQ(s.ht.last_y, -7);
    EXPECT_EQ(s.ht.last_x_end, -7);
  }
  EXPECT_EQ(s.errors, errorsBefore);
}

// On the engine's own tables (threshold 128 at level 255), through the dispatch: white prints nothing,
// black every dot, and neither reads, writes nor resets the error line.
TEST(ThresholdMono3x1, WhiteNeverBlackEverywhereOnTheEnginesTables) {
  Engine e(TestInfo(0, 1, 360, 120, 64));
  ASSERT_EQ(e.chain.rc, 0);
  ASSERT_EQ(HalftoneSetKernels(e.handle, &plugin_g::kernels), 0);
  EXPECT_EQ(static_cast<const int16_t*>(e.ht()->work_slots[HT_SLOT_ED_THRESH].ptr)[255], 128);
  auto* err = static_cast<int32_t*>(e.ht()->work_slots[HT_SLOT_ERR_FIRST].ptr);
  const size_t errCount = e.ht()->work_slots[HT_SLOT_ERR_FIRST].size / sizeof(int32_t);
  for (size_t i = 0; i < errCount; ++i) err[i] = static_cast<int32_t>(i) - 40;
  const std::vector<int32_t> errorsBefore(err, err + errCount);
  for (unsigned y = 0; y < 20; ++y) {
    const std::vector<unsigned char> white(64, 255), black(64, 0);
    unsigned char out[8];
    std::memset(out, 0x5A, sizeof out);
    ASSERT_EQ(Halftone(e.handle, white.data(), out, 8, 0, 64, 0, 1, y, 0, nullptr), 0);
    EXPECT_EQ(Bits(out, 8), 0) << y;
    ASSERT_EQ(Halftone(e.handle, black.data(), out, 8, 0, 64, 0, 1, y, 0, nullptr), 0);
    EXPECT_EQ(Bits(out, 8), 64) << y;
  }
  EXPECT_EQ(std::vector<int32_t>(err, err + errCount), errorsBefore);
  EXPECT_EQ(e.ht()->last_y, 19);
  EXPECT_EQ(e.ht()->last_x_end, 64);
}

// With threshold t and evenly spread matrix bytes, the share of a level's positions that print steps
// with the modulation's four values (+24, +20, -20, -24).
TEST(ThresholdMono3x1, ShareOfDotsByLevelBand) {
  constexpr int t = 100;
  const struct {
    int level;
    int of256;
  } cases[] = {
      {t + 30, 256}, {t + 24, 256}, {t + 23, 248}, {t + 20, 248}, {t + 19, 126}, {t, 126},
      {t - 20, 126}, {t - 21, 8},   {t - 24, 8},   {t - 25, 0},   {0, 0},
  };
  for (const auto& c : cases) {
    ThresholdState s(16, 16, 16, EvenMatrix(), t);
    int dots = 0;
    for (unsigned y = 0; y < 16; ++y) {
      unsigned char out[2] = {};
      ASSERT_EQ(s.run(std::vector<unsigned char>(16, static_cast<unsigned char>(255 - c.level)), out, 0, 0, y), 0);
      dots += Bits(out, 2);
    }
    EXPECT_EQ(dots, c.of256) << "level " << c.level;
  }
}

TEST(ThresholdMono3x1, SourcePixelsPerDot) {
  // A matrix of zeros: modulation +24, so with threshold 100 a dot needs level 124.
  {
    SCOPED_TRACE("hconv -1: the darker of each pair");
    ThresholdState s(8, 1, 1, {0}, 100, -1);
    const std::vector<unsigned char> pairs = {200, 40, 40, 200, 200, 200, 255, 0};
    unsigned char out[1] = {};
    ASSERT_EQ(plugin_g::KThresholdMono3x1(&s.ht, pairs.data(), out, 0, 0, 4, 0, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(out[0], 0xD0);  // (200, 40) is grey 40, level 215; (200, 200) level 55 prints nothing
  }
  {
    SCOPED_TRACE("hconv 1: each byte serves two dots");
    ThresholdState s(8, 1, 1, {0}, 100, 1);
    const std::vector<unsigned char> src = {0, 255, 0, 255};
    unsigned char out[1] = {};
    ASSERT_EQ(plugin_g::KThresholdMono3x1(&s.ht, src.data(), out, 0, 0, 8, 0, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(out[0], 0xCC);
  }
}

TEST(ThresholdMono3x1, FirstDotKeepsTheBitsBeforeIt) {
  for (int firstDot : {5, 13}) {  // 13 is taken modulo 8, as the framework kernels' packer takes it
    ThresholdState s(16, 16, 16, EvenMatrix(), 100);
    unsigned char out[2] = {0xAD, 0x77};
    ASSERT_EQ(s.run({0, 0, 0, 0, 255, 0}, out, firstDot, 2, 0), 0);
    EXPECT_EQ(out[0], 0xAF) << firstDot;  // 10101 kept, then three dots
    EXPECT_EQ(out[1], 0xA0) << firstDot;  // black, white, black, then zeros after the last dot
    EXPECT_EQ(s.ht.last_x_end, 8);
  }
}

// plugin_g's one-bit mono kernel takes the level as 255 - g: it prints what the framework kernel prints
// with that level table in slot 0, whatever slot 0 holds.
TEST(PluginGMono1x1, LevelIsTheInverseGreyWhateverSlotZeroHolds) {
  const HT_INFO info = TestInfo(0, 1, 360, 360, 96);
  Engine framework(info), own(info);
  ASSERT_EQ(framework.chain.rc, 0);
  ASSERT_EQ(own.chain.rc, 0);
  auto* levels = static_cast<int16_t*>(framework.ht()->work_slots[HT_SLOT_TABLE].ptr);
  auto* garbage = static_cast<int16_t*>(own.ht()->work_slots[HT_SLOT_TABLE].ptr);
  for (int g = 0; g < 256; ++g) {
    levels[g] = static_cast<int16_t>(255 - g);
    garbage[g] = static_cast<int16_t>(g % 7 == 0 ? 0 : 255);
  }
  ASSERT_EQ(HalftoneSetKernels(own.handle, &plugin_g::kernels), 0);
  for (unsigned y = 0; y < 24; ++y) {
    std::vector<unsigned char> ramp(96);
    for (size_t x = 0; x < ramp.size(); ++x) ramp[x] = static_cast<unsigned char>((x * 255 / 95 + y * 11) & 0xFF);
    unsigned char a[12] = {}, b[12] = {};
    ASSERT_EQ(Halftone(framework.handle, ramp.data(), a, 12, 0, 96, 0, 1, y, 0, nullptr), 0);
    ASSERT_EQ(Halftone(own.handle, ramp.data(), b, 12, 0, 96, 0, 1, y, 0, nullptr), 0);
    EXPECT_EQ(std::vector<unsigned char>(a, a + 12), std::vector<unsigned char>(b, b + 12)) << "line " << y;
  }
}

// What plugin_g's dispatch reaches: the threshold kernel at 360 x 120, its own one-bit mono kernel at
// every other mono resolution, and at 1440 x 720 the kernels of a clear alternate-curve flag even when
// the colour table sets it.
TEST(PluginGDispatch, KernelsItReaches) {
  const struct {
    int colour, bits, h, v, alt;
    HalftoneKernel kernel;
  } cases[] = {
      {0, 1, 360, 120, 0, plugin_g::KThresholdMono3x1},
      {0, 1, 120, 120, 0, plugin_g::KHalftoneMono1x1},
      {0, 1, 360, 360, 0, plugin_g::KHalftoneMono1x1},
      {0, 2, 1440, 720, 1, KHalftoneMono2x1_VD},
      {1, 2, 1440, 720, 1, K32Ht2x1c_VD},
      {1, 2, 1440, 720, 0, K32Ht2x1c_VD},
      {1, 1, 360, 120, 0, K32Ht3x1c},
  };
  for (const auto& c : cases) {
    HT_STRUCT ht{};
    ht.ht_info = TestInfo(c.colour, c.bits, c.h, c.v);
    ht.alt_dot_curve = c.alt;
    EXPECT_EQ(plugin_g::kernels.kernel[ht_select_kernel(&ht)], c.kernel)
        << c.h << "x" << c.v << " bits " << c.bits << " colour " << c.colour << " alt " << c.alt;
  }
}

// Resource step 4 at 1440 and 2880 dpi: with plugin_g's kernel set the threshold table is the curve of a
// clear flag whatever the colour table asks; the framework's own set follows the flag.
TEST(PluginGDispatch, ThresholdCurveOfAClearFlagAt1440And2880) {
  for (int h : {1440, 2880}) {
    for (int alt : {0, 1}) {
      for (const HT_KERNEL_TABLE* set : {&plugin_g::kernels, static_cast<const HT_KERNEL_TABLE*>(nullptr)}) {
        TestLut lut;
        lut.SetTrailer(Kind3Trailer(220, static_cast<int16_t>(alt), 220, static_cast<int16_t>(alt)));
        const HT_INFO info = TestInfo(1, 2, h, 720);
        void* handle = nullptr;
        int id = 0;
        ASSERT_EQ(HalftoneNew(&info, &lut.lut, 0, &id, &handle), 0);
        HalftoneSetKernels(handle, set);
        const ChainResult chain = RunChain(handle, id, StandardResources());
        ASSERT_EQ(chain.rc, 0);
        const auto* ht = static_cast<const HT_STRUCT*>(handle);
        const bool plain = set != nullptr || alt == 0;
        const int curve = h == 2880 ? (plain ? HT_CURVE_2880 : HT_CURVE_2880_ALT) : (plain ? HT_CURVE_1440 : HT_CURVE_1440_ALT);
        const auto* thr = static_cast<const int16_t*>(ht->work_slots[HT_SLOT_ED_THRESH].ptr);
        for (int i = 0; i < 256; ++i)
          ASSERT_EQ(thr[i], ed_thresh_curve.curve[curve][i]) << h << " alt " << alt << " level " << i;
        HalftoneDelete(handle);
      }
    }
  }
}
