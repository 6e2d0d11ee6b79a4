// Dots per second of plugin_b's mono, 2880x720 and matrix-dither kernels on lines of the synthetic
// photographic image, run line after line on one state as a page would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ht2_engine.h"
#include "kernels/dither.h"
#include "kernels/ed_4x1c.h"
#include "kernels/mono_ed.h"
#include "photo_line.h"

namespace {
using namespace benchphoto;
namespace b = plugin_b;

enum Input { kGrey, kRgb, kCmyk };

// A second-generation state with tables like the set-up builds: a 128 x 128 matrix (512 x 128 at 2880
// dpi, with the scale halved), the shipped grid nodes, a level table, dot triples, thresholds and gains.
class Ht2Bench {
 public:
  Ht2Bench(Input input, int bits, int method, bool res2880, std::initializer_list<int32_t> bands)
      : ht_(std::make_unique<b::HT2_STRUCT>()) {
    b::HT2_STRUCT& s = *ht_;
    std::memset(&s, 0, sizeof s);
    s.ht_info.method = method;
    s.ht_info.input_kind = input == kGrey ? 0 : input == kCmyk ? 4 : 1;
    s.ht_info.colour = input == kGrey ? 0 : 4;
    s.ht_info.bits_per_dot = bits;
    s.ht_info.plane_width = kWidth;
    s.repl_factor = 1;
    std::copy(bands.begin(), bands.end(), s.band_thr);
    for (int k = 0; k < 4; ++k) {
      lines_[k].assign(kWidth + 2 * b::HT2_ERROR_MARGIN, 0);
      setSlot(*ht_, b::HT2_SLOT_ERR_FIRST + k, lines_[k]);
    }
    const int w = res2880 ? 512 : 128, h = 128;
    matrix_.resize(size_t(w) * h);
    for (size_t i = 0; i < matrix_.size(); ++i) matrix_[i] = uint16_t((i * 7919) % matrix_.size());
    s.mat_w = w;
    s.mat_h = h;
    s.mat_size = w * h;
    setSlot(*ht_, b::HT2_SLOT_MATRIX, matrix_);
    gain_.resize(256);
    thr_.resize(256);
    scale_.resize(256);
    triples_.resize(768);
    for (int i = 0; i < 256; ++i) {
      gain_[size_t(i)] = int16_t(bits == 2 ? 255 : 255 + (255 - i) * (255 - i) / 255);
      thr_[size_t(i)] = int16_t(i == 0 || i == 255 ? 128 : (2 * i + 128) / 3);
      const unsigned long cells = matrix_.size();
      unsigned long sc = i < 255 ? i * (cells / 256 * 255) / unsigned(gain_[size_t(i)]) : cells;
      if (res2880) sc >>= 1;
      scale_[size_t(i)] = uint16_t(std::min(sc, 65535ul));
      const int L = std::max(0, i - 170), M = std::max(0, (i - 60 - L) / 2);
      triples_[size_t(3 * i)] = uint8_t(i - L - M);
      triples_[size_t(3 * i + 1)] = uint8_t(M);
      triples_[size_t(3 * i + 2)] = uint8_t(L);
    }
    for (int i = 0; i < 256; ++i) {
      const uint32_t S = triples_[size_t(3 * i)], M = triples_[size_t(3 * i + 1)], L = triples_[size_t(3 * i + 2)];
      s.mat_bounds[i] = scale_[L] | uint32_t(scale_[L] + scale_[M]) << 16;
      s.dot_sums[i] = S | (S + M + L) << 16;
      s.mat_sum[i] = uint32_t(scale_[L]) + scale_[M] + scale_[S];
    }
    setSlot(*ht_, b::HT2_SLOT_GAIN, gain_);
    setSlot(*ht_, b::HT2_SLOT_ED_THRESH, thr_);
    setSlot(*ht_, b::HT2_SLOT_LEVEL_SCALE, scale_);
    setSlot(*ht_, b::HT2_SLOT_DOT_TRIPLES, triples_);
    if (input != kGrey) {
      grid_.resize(32 * 32 * 32 * 4);
      fillGrid(grid_.data());
      setSlot(*ht_, b::HT2_SLOT_TABLE, grid_);
      pre_.resize(256);
      fillPreTable(pre_.data());
      setSlot(*ht_, b::HT2_SLOT_PRE_TABLE, pre_);
    } else if (bits == 1) {
      for (int g = 0; g < 256; ++g) levels_.push_back(int16_t(255 - g));
      setSlot(*ht_, b::HT2_SLOT_TABLE, levels_);
    } else {
      levels_ = {2, 255};
      for (int g = 0; g < 256; ++g) levels_.push_back(int16_t(255 - g));
      levels_.push_back(0);
      setSlot(*ht_, b::HT2_SLOT_TABLE, levels_);
    }
    const int bytes = input == kGrey ? 1 : input == kRgb ? 3 : 4;
    src_.resize(size_t(kLines) * kWidth * size_t(bytes));
    for (int y = 0; y < kLines; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = &src_[(size_t(y) * kWidth + size_t(x)) * size_t(bytes)];
        if (input == kGrey) {
          p[0] = picture(x, y, 1);
        } else {
          for (int c = 0; c < 3; ++c) p[c] = picture(x, y, c);
          if (input == kCmyk) {
            const uint8_t k = uint8_t(255 - std::max({p[0], p[1], p[2]}));
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(255 - p[c] - k);
            p[3] = k;
          }
        }
      }
    bytesPerLine_ = size_t(kWidth) * size_t(bytes);
    planeStride_ = size_t(kWidth) * size_t(bits) / 8;
    dst_.assign(planeStride_ * 4, 0);
  }

  void run(benchmark::State& state, HalftoneKernel kernel) {
    runLines(state, kernel, ht_.get(), src_, bytesPerLine_, dst_, planeStride_);
  }

 private:
  std::unique_ptr<b::HT2_STRUCT> ht_;
  std::vector<int32_t> lines_[4];
  std::vector<uint16_t> matrix_, scale_;
  std::vector<int16_t> levels_, gain_, thr_;
  std::vector<uint8_t> grid_, src_, dst_, triples_;
  std::vector<PRE_TBL_TYPE> pre_;
  size_t bytesPerLine_ = 0, planeStride_ = 0;
};

void mono1(benchmark::State& st, HalftoneKernel k, int method, std::initializer_list<int32_t> bands) {
  Ht2Bench(kGrey, 1, method, false, bands).run(st, k);
}
void mono2(benchmark::State& st, HalftoneKernel k, int method, bool res2880, std::initializer_list<int32_t> bands) {
  Ht2Bench(kGrey, 2, method, res2880, bands).run(st, k);
}
void colour(benchmark::State& st, HalftoneKernel k, Input in, int bits, int method, bool res2880) {
  Ht2Bench(in, bits, method, res2880, {32, 9, 4, 2}).run(st, k);
}

}  // namespace

BENCHMARK_CAPTURE(mono1, KHalftoneMono2x1, b::KHalftoneMono2x1, 1, {30, 8, 5, 2});
BENCHMARK_CAPTURE(mono1, KHalftoneMono1x2, b::KHalftoneMono1x2, 1, {40, 23, 6, 1});
BENCHMARK_CAPTURE(mono2, KEdMono1x1_VD, b::KEdMono1x1_VD, 1, false, {15, 3, 1, 0});
BENCHMARK_CAPTURE(mono2, KEdMono2x1_VD, b::KEdMono2x1_VD, 1, false, {14, 3, 0, 0});
BENCHMARK_CAPTURE(mono2, KEdMono1x2_VD, b::KEdMono1x2_VD, 1, false, {111, 8, 2, 0});
BENCHMARK_CAPTURE(mono2, KEdMono4x1_VD, b::KEdMono4x1_VD, 1, true, {0, 0, 0, 0});
BENCHMARK_CAPTURE(colour, K32Ed4x1c_VD, b::K32Ed4x1c_VD, kRgb, 2, 1, true);
BENCHMARK_CAPTURE(colour, K32Ed4x1cCmyk_VD, b::K32Ed4x1cCmyk_VD, kCmyk, 2, 1, true);
BENCHMARK_CAPTURE(mono1, KDisMono, b::KDisMono, 3, {0, 0, 0, 0});
BENCHMARK_CAPTURE(mono2, KDisMono_VD, b::KDisMono_VD, 3, false, {0, 0, 0, 0});
BENCHMARK_CAPTURE(mono2, KDisMono1x2_VD, b::KDisMono1x2_VD, 3, false, {0, 0, 0, 0});
BENCHMARK_CAPTURE(colour, K32Bin1x1c, b::K32Bin1x1c, kRgb, 1, 0, false);
BENCHMARK_CAPTURE(colour, K32Dis1x1c, b::K32Dis1x1c, kRgb, 1, 3, false);
BENCHMARK_CAPTURE(colour, K32Dis1x1cAlt, b::K32Dis1x1cAlt, kRgb, 1, 3, false);
BENCHMARK_CAPTURE(colour, K32Dis1x1c_VD, b::K32Dis1x1c_VD, kRgb, 2, 3, false);
BENCHMARK_CAPTURE(colour, K32Dis1x1cCmyk_VD, b::K32Dis1x1cCmyk_VD, kCmyk, 2, 3, false);

BENCHMARK_MAIN();
