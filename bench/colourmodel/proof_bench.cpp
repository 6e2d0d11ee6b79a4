// The reference printer model at work: an A4 page of dots soft-proofed at 180 dpi (as a preview would),
// and the patch a table generator simulates.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "colourmodel/model.h"

namespace {

using namespace colourmodel;

// Every ink of every cell has a dot with the given chance (black a quarter of it), of a random size.
struct Page {
  std::vector<std::uint8_t> planes[kInkCount];
  DotPage dots;
  Page(unsigned hRes, unsigned vRes, long width, long height, int percent) {
    dots.hRes = hRes, dots.vRes = vRes, dots.width = width, dots.height = height;
    const long stride = (width + 3) / 4;
    std::uint32_t s = 1;
    for (int ink = 0; ink < kInkCount; ++ink) {
      planes[ink].assign(std::size_t(stride * height), 0);
      const int chance = ink == kBlack ? percent / 4 : percent;
      for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
          s = s * 1664525u + 1013904223u;
          if (int(s >> 8) % 100 < chance)
            planes[ink][std::size_t(y * stride + x / 4)] |= std::uint8_t((1 + (s >> 20) % 3) << (6 - 2 * (x % 4)));
        }
      }
      dots.ink[ink] = {planes[ink].data(), stride};
    }
  }
};

// Arguments: horizontal resolution (vertical 720), per cent of cells with a dot.
void ProofA4(benchmark::State& state) {
  const unsigned hRes = unsigned(state.range(0));
  const Page page(hRes, 720, long(8.27 * hRes), long(11.69 * 720), int(state.range(1)));
  const Model model(Media::Coated);
  for (auto _ : state) {
    const Proof proof = model.proof(page.dots, 4);
    std::vector<std::uint8_t> rgb(proof.xyz.size() * 3);
    model.srgb(proof.xyz.data(), proof.xyz.size(), rgb.data());
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(ProofA4)->Args({720, 40})->Args({1440, 40})->Args({720, 0})->Unit(benchmark::kMillisecond);

void Patch(benchmark::State& state) {
  const Page page(720, 720, 256, 256, 40);
  const Model model(Media::Coated);
  for (auto _ : state) benchmark::DoNotOptimize(model.patch(page.dots));
}
BENCHMARK(Patch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
