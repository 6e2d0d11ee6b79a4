// Dots per second of plugin_i's colour kernels with three dot sizes on lines of a synthetic photographic
// image, on a hand-made state of plausible tables (a 128x128 matrix, a dot-size curve with all three dot
// sizes, 16-bit black records), run line after line as a page would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "ht3_colour.h"
#include "photo_line.h"

namespace pi = plugin_i;
using namespace benchphoto;

namespace {

class ColourState {
 public:
  explicit ColourState(int hRes, int scale) : grid_(32 * 32 * 32 * 4), pre_(256), matrix_(128 * 128) {
    s_.ht_info.base.colour = 1;
    s_.ht_info.base.bits_per_dot = 2;
    s_.ht_info.base.h_res = hRes;
    s_.ht_info.base.hconv = scale;
    s_.ht_info.base.plane_width = kWidth;
    s_.last_y = -10;
    fillGrid(grid_.data());
    fillPreTable(pre_.data());
    std::iota(matrix_.begin(), matrix_.end(), uint16_t{0});
    std::shuffle(matrix_.begin(), matrix_.end(), std::mt19937(17));
    s_.mat_w = s_.mat_h = 128;
    s_.mat_size = 128 * 128;
    err_.assign(5 * (kWidth + 2 * pi::HT3_ERROR_MARGIN), 0);
    setSlot(s_, pi::HT3_SLOT_TABLE, grid_);
    setSlot(s_, pi::HT3_SLOT_PRE_TABLE, pre_);
    setSlot(s_, pi::HT3_SLOT_MATRIX, matrix_);
    for (int k = 0; k < 5; ++k) s_.work_slots[pi::HT3_SLOT_ERR_FIRST + k].ptr = &err_[k * (kWidth + 64)];
    pi::select_ed_thresh_tbl(s_.ed_thresh, hRes, 0);
    // Small dots up to level 96, medium from 64, large from 160; amounts add up to the level.
    const uint32_t n = hRes == 2880 ? 8192 : 16384;
    for (int v = 0; v < 256; ++v) {
      const int l = std::max(0, v - 160), m = std::clamp(v - 64, 0, 96) - l / 2, sm = v - l - m;
      s_.level_pair[v].ed_sum = sm != 0 ? uint32_t(v) : 0;
      const uint32_t tl = n * uint32_t(l) / 255, tm = tl + n * uint32_t(std::max(m, 0)) / 255;
      s_.mat_bounds[v] = std::min(tl, 65535u) | std::min(tm, 65535u) << 16;
      s_.level_pair[v].scaled_sum = n * uint32_t(v) / 255;
      const uint32_t b = uint32_t(v) * 257 - std::min(uint32_t(v) * 257, n ? uint32_t(l) * 257 : 0);
      const uint32_t k = std::max(1u, b >> 8);
      s_.v2_ed_rec[v] = b == 0 ? 0 : (b | uint32_t(int32_t(b) - 256 * s_.ed_thresh[std::min(k, 255u)]) << 16);
      s_.v2_large_scaled[v] = n * uint32_t(l) / 255;
    }
  }
  pi::HT3_STRUCT* get() { return &s_; }

 private:
  pi::HT3_STRUCT s_{};
  std::vector<uint8_t> grid_;
  std::vector<PRE_TBL_TYPE> pre_;
  std::vector<uint16_t> matrix_;
  std::vector<int32_t> err_;
};

const std::vector<uint8_t>& Source() {
  static const std::vector<uint8_t> src = [] {
    std::vector<uint8_t> v(size_t(kLines) * kWidth * 3);
    for (int y = 0; y < kLines; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) v[(size_t(y) * kWidth + x) * 3 + c] = picture(x, y, c);
    return v;
  }();
  return src;
}

template <HalftoneKernel K>
void Kernel(benchmark::State& state) {
  ColourState s(int(state.range(0)), 0);
  std::vector<uint8_t> dst(4 * (kWidth / 4 + 1));
  runLines(state, K, s.get(), Source(), size_t(kWidth) * 3, dst, kWidth / 4 + 1);
}

BENCHMARK_TEMPLATE(Kernel, pi::edcolor_2bit)->Name("edcolor_2bit")->Arg(720);
BENCHMARK_TEMPLATE(Kernel, pi::edcolor_360)->Name("edcolor_360")->Arg(360);
BENCHMARK_TEMPLATE(Kernel, pi::edcolor_360x720)->Name("edcolor_360x720")->Arg(360);
BENCHMARK_TEMPLATE(Kernel, pi::edcolor_1440x720)->Name("edcolor_1440x720")->Arg(1440);
BENCHMARK_TEMPLATE(Kernel, pi::edcolor_2880x720)->Name("edcolor_2880x720")->Arg(2880);
BENCHMARK_TEMPLATE(Kernel, pi::mcdr_11)->Name("mcdr_11")->Arg(720);
BENCHMARK_TEMPLATE(Kernel, pi::mcdr_12)->Name("mcdr_12")->Arg(360);

}  // namespace

BENCHMARK_MAIN();
