// Dots per second of each halftone kernel on lines of a synthetic photographic image: smooth gradients,
// soft edges and grain, run line after line on one state as a page would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ht_kernels.h"
#include "photo_line.h"

namespace {
using namespace benchphoto;

// A halftone state with tables like the engine builds: 128 x 128 matrix, the shipped grid nodes, a
// linear colour table, a level table, dot amounts, thresholds and gains.
class BenchState {
 public:
  BenchState(bool colour, int bits) : ht_(std::make_unique<HT_STRUCT>()) {
    HT_STRUCT& s = *ht_;
    std::memset(&s, 0, sizeof s);
    s.ht_info.method = 1;
    s.ht_info.input_kind = colour ? 1 : 0;
    s.ht_info.colour = colour ? 4 : 0;
    s.ht_info.bits_per_dot = bits;
    s.ht_info.plane_width = kWidth;
    s.line_buf_count = colour ? 12 : 4;
    s.repl_factor = 1;
    s.wide_lanes = ht_wide_lanes_available();  // as the engine sets it
    const int32_t bands[4] = {bits == 1 ? 32 : 15, bits == 1 ? 11 : 3, bits == 1 ? 0 : 1, 0};
    std::copy(bands, bands + 4, s.band_thr);
    for (int k = 0; k < s.line_buf_count; ++k) {
      lines_[k].assign(kWidth + 2 * HT_ERROR_MARGIN, 0);
      setSlot(*ht_, HT_SLOT_ERR_FIRST + k, lines_[k]);
    }
    matrix_.resize(128 * 128);
    for (size_t i = 0; i < matrix_.size(); ++i) matrix_[i] = uint16_t((i * 7919) % matrix_.size());
    s.mat_w = 128;
    s.mat_h = 128;
    s.mat_size = 16384;
    setSlot(*ht_, HT_SLOT_MATRIX, matrix_);
    gain_.resize(256);
    thr_.resize(256);
    for (int i = 0; i < 256; ++i) {
      gain_[size_t(i)] = int16_t(bits == 2 ? 255 : 255 + (255 - i) * (255 - i) / 255);
      thr_[size_t(i)] = int16_t(i == 0 || i == 255 ? 128 : (2 * i + 128) / 3);
    }
    setSlot(*ht_, HT_SLOT_DOT_GAIN, gain_);
    setSlot(*ht_, HT_SLOT_ED_THRESH, thr_);
    for (int L = 0; L < 256; ++L) {
      s.dot_ratio[L][2] = uint8_t(L >= 160 ? (L - 160) * 2 : 0);
      s.dot_ratio[L][1] = uint8_t(L >= 60 ? std::min(255, (L - 60) * 2) : 0);
      s.dot_ratio[L][0] = uint8_t(std::min(255, L * 3));
    }
    if (colour) {
      grid_.resize(32 * 32 * 32 * 4);
      fillGrid(grid_.data());
      setSlot(*ht_, HT_SLOT_TABLE, grid_);
      pre_.resize(256);
      fillPreTable(pre_.data());
      setSlot(*ht_, HT_SLOT_PRE_TABLE, pre_);
    } else if (bits == 1) {
      levels_.resize(256);
      for (int g = 0; g < 256; ++g) levels_[size_t(g)] = int16_t(255 - g);
      setSlot(*ht_, HT_SLOT_TABLE, levels_);
    } else {
      levels_ = {2, 255};
      for (int g = 0; g < 256; ++g) levels_.push_back(int16_t(255 - g));
      levels_.push_back(0);
      setSlot(*ht_, HT_SLOT_TABLE, levels_);
    }
    const int bytes = colour ? 3 : 1;
    src_.resize(size_t(kLines) * kWidth * bytes);
    for (int y = 0; y < kLines; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < bytes; ++c)
          src_[(size_t(y) * kWidth + size_t(x)) * size_t(bytes) + size_t(c)] = picture(x, y, colour ? c : 1);
    bytesPerLine_ = size_t(kWidth) * size_t(bytes);
    planeStride_ = size_t(kWidth) * size_t(bits) / 8;
    dst_.assign(planeStride_ * 4, 0);
  }

  BenchState& fourLanes() {
    ht_->wide_lanes = 0;
    return *this;
  }
  // The 256-bit lanes as built for AVX2 alone, on a processor that also has AVX-512VL.
  BenchState& avx2Lanes() {
    ht_->wide_lanes = std::min(ht_->wide_lanes, 1);
    return *this;
  }

  void run(benchmark::State& state, HalftoneKernel kernel) {
    runLines(state, kernel, ht_.get(), src_, bytesPerLine_, dst_, planeStride_);
  }

 private:
  std::unique_ptr<HT_STRUCT> ht_;
  std::vector<int32_t> lines_[12];
  std::vector<uint16_t> matrix_;
  std::vector<int16_t> levels_, gain_, thr_;
  std::vector<uint8_t> grid_, src_, dst_;
  std::vector<PRE_TBL_TYPE> pre_;
  size_t bytesPerLine_ = 0, planeStride_ = 0;
};

void mono1(benchmark::State& state, HalftoneKernel kernel) { BenchState(false, 1).run(state, kernel); }
void mono2(benchmark::State& state, HalftoneKernel kernel) { BenchState(false, 2).run(state, kernel); }
void colour1(benchmark::State& state, HalftoneKernel kernel) { BenchState(true, 1).run(state, kernel); }
void colour2(benchmark::State& state, HalftoneKernel kernel) { BenchState(true, 2).run(state, kernel); }
// The same with the 256-bit lanes off, for the kernels that have them.
void colour2FourLanes(benchmark::State& state, HalftoneKernel kernel) {
  BenchState(true, 2).fourLanes().run(state, kernel);
}
void colour2Avx2(benchmark::State& state, HalftoneKernel kernel) { BenchState(true, 2).avx2Lanes().run(state, kernel); }

}  // namespace

BENCHMARK_CAPTURE(mono1, KHalftoneMono1x1, KHalftoneMono1x1);
BENCHMARK_CAPTURE(mono1, KHalftoneMono3x1, KHalftoneMono3x1);
BENCHMARK_CAPTURE(mono2, KHalftoneMono1x1_VD, KHalftoneMono1x1_VD);
BENCHMARK_CAPTURE(mono2, KHalftoneMono2x1_VD, KHalftoneMono2x1_VD);
BENCHMARK_CAPTURE(mono2, KHalftoneMono2x1_VD2, KHalftoneMono2x1_VD2);
BENCHMARK_CAPTURE(mono2, KHalftoneMono4x1_VD, KHalftoneMono4x1_VD);
BENCHMARK_CAPTURE(mono2, KHalftoneMono1x2_VD, KHalftoneMono1x2_VD);
BENCHMARK_CAPTURE(colour1, K32Ht1x1c, K32Ht1x1c);
BENCHMARK_CAPTURE(colour1, K32Ht3x1c, K32Ht3x1c);
BENCHMARK_CAPTURE(colour2, K32Ht1x1c_VD, K32Ht1x1c_VD);
BENCHMARK_CAPTURE(colour2Avx2, K32Ht1x1c_VD, K32Ht1x1c_VD);
BENCHMARK_CAPTURE(colour2FourLanes, K32Ht1x1c_VD, K32Ht1x1c_VD);
BENCHMARK_CAPTURE(colour2, K32Ht2x1c_VD, K32Ht2x1c_VD);
BENCHMARK_CAPTURE(colour2, K32Ht2x1c_VD2, K32Ht2x1c_VD2);
BENCHMARK_CAPTURE(colour2, K32Ht4x1c_VD, K32Ht4x1c_VD);
BENCHMARK_CAPTURE(colour2Avx2, K32Ht4x1c_VD, K32Ht4x1c_VD);
BENCHMARK_CAPTURE(colour2FourLanes, K32Ht4x1c_VD, K32Ht4x1c_VD);
BENCHMARK_CAPTURE(colour2, K32Ht1x2c_VD, K32Ht1x2c_VD);

BENCHMARK_MAIN();
