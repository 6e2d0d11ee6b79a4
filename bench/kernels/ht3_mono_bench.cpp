// Dots per second of plugin_i's mono kernels on lines of a synthetic photographic image, on a hand-made
// state of plausible tables (a 128x128 matrix, a dithered level table over a dot-size curve with all three
// dot sizes, 16-bit amount records), run line after line as a page would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "ht3_engine.h"
#include "photo_line.h"

namespace pi = plugin_i;
using namespace benchphoto;

namespace {

class MonoState {
 public:
  MonoState(int hRes, unsigned format) : matrix_(128 * 128), err_(kWidth + 2 * pi::HT3_ERROR_MARGIN, 0) {
    s_.ht_info.base.h_res = hRes;
    s_.ht_info.base.plane_width = kWidth;
    s_.last_y = -10;
    std::iota(matrix_.begin(), matrix_.end(), uint16_t{0});
    std::shuffle(matrix_.begin(), matrix_.end(), std::mt19937(17));
    s_.mat_w = s_.mat_h = 128;
    s_.mat_size = 128 * 128;
    setSlot(s_, pi::HT3_SLOT_MATRIX, matrix_);
    setSlot(s_, pi::HT3_SLOT_ERR_FIRST, err_);
    pi::select_ed_thresh_tbl(s_.ed_thresh, hRes, 0);
    const uint32_t n = hRes == 2880 ? 8192 : 16384;
    const uint32_t unit = hRes == 2880 ? 131070 : 65535;
    // Level v of ink: small dots up to 96, medium from 64, large from 160; grey g prints ink 255 - g.
    levels_.assign(4 + 256 + 1, 0);
    levels_[0] = 4;
    for (int i = 0; i < 256 + 3; ++i) levels_[size_t(i + 1)] = int16_t(255 - std::clamp(i - 2, 0, 255));
    recs_.resize(256);
    for (int v = 0; v < 256; ++v) {
      const int l = std::max(0, v - 160), m = std::clamp(v - 64, 0, 96) - l / 2, sm = v - l - m;
      s_.level_pair[v].ed_sum = sm != 0 ? uint32_t(v) : 0;
      const uint32_t tl = n * uint32_t(l) / 255, tm = tl + n * uint32_t(std::max(m, 0)) / 255;
      s_.mat_bounds[v] = std::min(tl, 65535u) | std::min(tm, 65535u) << 16;
      const int ink = 255 - v;  // records are indexed by grey
      const uint32_t b = uint32_t(ink) * 257 * (unit / 65535) / 2;
      const uint32_t k = std::max(1u, b >> 8);
      recs_[size_t(v)].packed = b == 0 ? 0 : (b | uint32_t(int32_t(b) - 256 * s_.ed_thresh[std::min(k, 255u)]) << 16);
      recs_[size_t(v)].value = int32_t(n * uint32_t(std::max(0, ink - 160)) / 255);
    }
    s_.level_format = format;
    if (format == pi::HT3_LEVELS_DITHERED) {
      setSlot(s_, pi::HT3_SLOT_TABLE, levels_);
    } else {
      setSlot(s_, pi::HT3_SLOT_TABLE, recs_);
    }
  }
  pi::HT3_STRUCT* get() { return &s_; }

 private:
  pi::HT3_STRUCT s_{};
  std::vector<uint16_t> matrix_;
  std::vector<int32_t> err_;
  std::vector<int16_t> levels_;
  std::vector<pi::HT3_MONO_LEVEL> recs_;
};

const std::vector<uint8_t>& Source() {
  static const std::vector<uint8_t> src = [] {
    std::vector<uint8_t> v(size_t(kLines) * kWidth);
    for (int y = 0; y < kLines; ++y)
      for (int x = 0; x < kWidth; ++x) v[size_t(y) * kWidth + size_t(x)] = picture(x, y, 1);
    return v;
  }();
  return src;
}

template <HalftoneKernel K>
void Kernel(benchmark::State& state) {
  MonoState s(int(state.range(0)), unsigned(state.range(1)));
  std::vector<uint8_t> dst(kWidth / 4 + 1);
  runLines(state, K, s.get(), Source(), size_t(kWidth), dst, 0);
}

BENCHMARK_TEMPLATE(Kernel, pi::edmono_1byte_1x1)->Name("edmono_1byte_1x1")->Args({720, 1});
BENCHMARK_TEMPLATE(Kernel, pi::edmono_1byte_1x2)->Name("edmono_1byte_1x2")->Args({360, 1});
BENCHMARK_TEMPLATE(Kernel, pi::edmono_2byte_1bit_2x1)->Name("edmono_2byte_1bit_2x1")->Args({720, 2});
BENCHMARK_TEMPLATE(Kernel, pi::edmono_2byte_1bit)->Name("edmono_2byte_1bit")->Args({720, 2});
BENCHMARK_TEMPLATE(Kernel, pi::edmono_2byte_2x1)->Name("edmono_2byte_2x1")->Args({1440, 2});
BENCHMARK_TEMPLATE(Kernel, pi::edmono_2byte_4x1)->Name("edmono_2byte_4x1")->Args({2880, 2});

}  // namespace

BENCHMARK_MAIN();
