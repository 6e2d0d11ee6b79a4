// What the kernel benchmarks share: the source lines, a synthetic photographic image of smooth gradients,
// soft edges and grain, and the grid colour table with its pre-table.
#pragma once
#include <algorithm>
#include <cmath>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ht_struct.h"

namespace benchphoto {

// The shipped grid nodes, a linear colour table on them (three inks the complements, black half their
// least) and the pre-table of the nodes.
inline constexpr uint8_t kGridNodes[32] = {0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,
                                           98,  107, 116, 125, 134, 143, 152, 161, 170, 179, 188,
                                           197, 206, 215, 224, 233, 239, 244, 248, 252, 255};

inline void fillGrid(uint8_t* grid) {
  for (int r = 0; r < 32; ++r)
    for (int g = 0; g < 32; ++g)
      for (int b = 0; b < 32; ++b) {
        uint8_t* n = &grid[((r * 32 + g) * 32 + b) * 4];
        n[0] = uint8_t(255 - kGridNodes[r]);
        n[1] = uint8_t(255 - kGridNodes[g]);
        n[2] = uint8_t(255 - kGridNodes[b]);
        n[3] = uint8_t(std::min({n[0], n[1], n[2]}) / 2);
      }
}

inline void fillPreTable(PRE_TBL_TYPE* pre) {
  for (int i = 0, c = 0; i < 256; ++i) {
    if (i == kGridNodes[c]) {
      pre[i] = {uint8_t(c), 255};
      ++c;
    } else {
      pre[i] = {uint8_t(c - 1), uint8_t((kGridNodes[c] - i) * 255 / (kGridNodes[c] - kGridNodes[c - 1]))};
    }
  }
}

inline constexpr int kWidth = 5952;  // an A4 line at 720 dpi, rounded to a multiple of 8
inline constexpr int kLines = 64;    // lines of source cycled through

inline uint32_t noise(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  return x ^ (x >> 16);
}

// One channel of the picture at (x, y): a slow gradient, a soft-edged disc, a sine ripple and grain.
inline uint8_t picture(int x, int y, int channel) {
  const double fx = x / double(kWidth), fy = y / double(kLines);
  double v = 40 + 170 * fx + 30 * std::sin(6.0 * fx + 2.0 * channel + fy);
  const double dx = fx - 0.6, dy = fy - 0.5, r = std::sqrt(dx * dx + dy * dy);
  v -= 90 * std::max(0.0, 1 - r * 5) * (channel == 1 ? 1 : 0.4);
  v += int(noise(uint32_t(x * 131 + y * 7919 + channel * 31)) % 17) - 8;
  return uint8_t(std::clamp(v, 0.0, 255.0));
}

// Points work slot n of a state at a table.
template <class State, class V>
void setSlot(State& s, int n, V& v) {
  s.work_slots[n].ptr = v.data();
  s.work_slots[n].size = uint32_t(v.size() * sizeof(v[0]));
}

// Runs a kernel over the source lines in turn, one whole line a call, and reports dots per second.
inline void runLines(benchmark::State& state, HalftoneKernel kernel, void* ht, const std::vector<uint8_t>& src,
                     size_t bytesPerLine, std::vector<uint8_t>& dst, size_t planeStride) {
  unsigned y = 1;
  for (auto _ : state) {
    const uint8_t* line = &src[(y % kLines) * bytesPerLine];
    benchmark::DoNotOptimize(kernel(ht, line, dst.data(), planeStride, 0, kWidth, 0, 1, y, 0, nullptr));
    benchmark::ClobberMemory();
    ++y;
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
  state.counters["dots/s"] = benchmark::Counter(double(state.iterations()) * kWidth, benchmark::Counter::kIsRate);
}

}  // namespace benchphoto
