// Dots per second of plugin_b's colour error-diffusion kernels on lines of a synthetic photographic
// image, each on a state its engine set up from plugin_b's matrices and dot-size tables, run line after
// line as a page would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernels/ht2_colour.h"
#include "plugin_b_halftone_tables.h"
#include "service.h"

namespace b = plugin_b;

namespace {

constexpr int kWidth = 5952;  // an A4 line at 720 dpi, rounded to a multiple of 8
constexpr int kLines = 64;    // lines of source cycled through

uint32_t noise(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  return x ^ (x >> 16);
}

// One channel of the picture at (x, y): a slow gradient, a soft-edged disc, a sine ripple and grain.
uint8_t picture(int x, int y, int channel) {
  const double fx = x / double(kWidth), fy = y / double(kLines);
  double v = 40 + 170 * fx + 30 * std::sin(6.0 * fx + 2.0 * channel + fy);
  const double dx = fx - 0.6, dy = fy - 0.5, r = std::sqrt(dx * dx + dy * dy);
  v -= 90 * std::max(0.0, 1 - r * 5) * (channel == 1 ? 1 : 0.4);
  v += int(noise(uint32_t(x * 131 + y * 7919 + channel * 31)) % 17) - 8;
  return uint8_t(std::clamp(v, 0.0, 255.0));
}

void put16(std::vector<uint8_t>& v, int x) {
  v.push_back(uint8_t(x & 0xFF));
  v.push_back(uint8_t((x >> 8) & 0xFF));
}

// A state of plugin_b's engine on a colour table of its eight corners (CMY from the missing RGB, black
// under the colour) with plugin_b's halftone resources.
class Ht2BenchState {
 public:
  Ht2BenchState(int bits, int h, int v, int kind, int hconv) {
    lut_.ink_set = 1;
    lut_.channels = 4;
    lut_.dot_gain[0] = bits == 2 ? 300 : 250;
    lut_.dot_gain[1] = 100;
    for (int a = 0; a < 3; ++a) {
      lut_.grid[a] = 2;
      lut_.nodes[a][0] = 0;
      lut_.nodes[a][1] = 255;
    }
    lut_.grid[3] = 1;
    lut_.table_handle = MemAlloc(32, 0);
    lut_.table = static_cast<uint8_t*>(MemLock(lut_.table_handle));
    for (int i = 0; i < 8; ++i) {
      const int c = i & 4 ? 0 : 255, m = i & 2 ? 0 : 255, y = i & 1 ? 0 : 255, k = std::min({c, m, y});
      uint8_t* e = lut_.table + 4 * i;
      e[0] = uint8_t(c - k), e[1] = uint8_t(m - k), e[2] = uint8_t(y - k), e[3] = uint8_t(k);
    }
    const uint8_t trailer[8] = {4, 0, 0, 0, 1, 0, uint8_t(h == 1440 ? 230 : 223), 0};
    lut_.trailer_handle = MemAlloc(sizeof trailer, 0);
    lut_.trailer = static_cast<uint8_t*>(MemLock(lut_.trailer_handle));
    std::memcpy(lut_.trailer, trailer, sizeof trailer);
    lut_.ht_id = 200;

    HT_INFO info{};
    info.method = 1;
    info.input_kind = kind;
    info.colour = 1;
    info.h_res = h;
    info.v_res = v;
    info.bits_per_dot = bits;
    info.hconv = hconv;
    info.plane_width = kWidth;
    int id = 0;
    ok_ = b::HalftoneNew(&info, &lut_, 0, &id, &handle_) == 0;
    for (int step = 0; ok_ && id >= 0 && step < 5; ++step) ok_ = b::HalftoneSetResource(handle_, resource(id), &id) == 0;

    const int bpp = kind == 4 ? 4 : 3, perDot = hconv == -1 ? 2 : 1;
    bytesPerLine_ = size_t(kWidth) * size_t(bpp * perDot);
    src_.resize(bytesPerLine_ * kLines);
    for (int y = 0; y < kLines; ++y)
      for (int x = 0; x < kWidth * perDot; ++x)
        for (int c = 0; c < bpp; ++c)
          src_[size_t(y) * bytesPerLine_ + size_t(x * bpp + c)] = picture(x / perDot, y, c);
    planeStride_ = size_t(kWidth) * size_t(bits) / 8;
    dst_.assign(planeStride_ * 4, 0);
  }
  ~Ht2BenchState() {
    b::HalftoneDelete(handle_);
    MemFree(lut_.table_handle);
    MemFree(lut_.trailer_handle);
  }

  void run(benchmark::State& state, HalftoneKernel kernel) {
    if (!ok_) {
      state.SkipWithError("set-up failed");
      return;
    }
    unsigned y = 1;
    for (auto _ : state) {
      const uint8_t* line = &src_[(y % kLines) * bytesPerLine_];
      benchmark::DoNotOptimize(kernel(handle_, line, dst_.data(), planeStride_, 0, kWidth, 0, 1, y, 0, nullptr));
      benchmark::ClobberMemory();
      ++y;
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
    state.counters["dots/s"] = benchmark::Counter(double(state.iterations()) * kWidth, benchmark::Counter::kIsRate);
  }

 private:
  const uint8_t* resource(int id) {
    if (id == 200) {
      list_.clear();
      for (int r : {201, 202, 203, 204, 205, 206, -1}) put16(list_, r);
      return list_.data();
    }
    if (id == 201) {
      static const uint8_t nodes[32] = {0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,
                                        98,  107, 116, 125, 134, 143, 152, 161, 170, 179, 188,
                                        197, 206, 215, 224, 233, 239, 244, 248, 252, 255};
      grid_.clear();
      put16(grid_, 32);
      grid_.insert(grid_.end(), nodes, nodes + 32);
      return grid_.data();
    }
    for (const RESOURCE_ENTRY& e : b::halftone_table_entries)
      if (e.id == id) return static_cast<const uint8_t*>(e.data);
    return nullptr;
  }

  LUT_STRUCT lut_{};
  void* handle_ = nullptr;
  bool ok_ = false;
  std::vector<uint8_t> list_, grid_, src_, dst_;
  size_t bytesPerLine_ = 0, planeStride_ = 0;
};

// Arguments: bits, h, v, input kind, hconv.
template <HalftoneKernel K>
void Kernel(benchmark::State& state) {
  Ht2BenchState s(int(state.range(0)), int(state.range(1)), int(state.range(2)), int(state.range(3)),
                  int(state.range(4)));
  s.run(state, K);
}

}  // namespace

#define HT2_BENCH(k, ...) BENCHMARK_TEMPLATE(Kernel, b::k)->Name(#k)->Args({__VA_ARGS__})

HT2_BENCH(K32Ed1x1c_VD, 2, 720, 720, 1, 0);
HT2_BENCH(K32Ed1x1cCmyk_VD, 2, 720, 720, 4, 0);
HT2_BENCH(K32Ed2x1c_VD, 2, 1440, 720, 1, 0);
HT2_BENCH(K32Ed2x1cCmyk_VD, 2, 1440, 720, 4, 0);
HT2_BENCH(K32Ed1x2c_VD, 2, 360, 720, 1, 0);
HT2_BENCH(K32Ed1x2cCmyk_VD, 2, 360, 720, 4, 0);
HT2_BENCH(K32Ed1x2cHalf_VD, 2, 360, 720, 1, -1);
HT2_BENCH(K32Ed1x1c, 1, 360, 360, 1, 0);
HT2_BENCH(K32Ed2x1c, 1, 1440, 720, 1, 0);
HT2_BENCH(K32Ed1x1cEx, 1, 360, 360, 1, -1);
HT2_BENCH(K32Ed2x1cEx, 1, 1440, 720, 4, 0);
HT2_BENCH(K32Ed1x2c, 1, 360, 720, 1, 0);

BENCHMARK_MAIN();
