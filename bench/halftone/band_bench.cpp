// Host lines per second through CIntentX_Portrait (conversion, dispatch, replication, raster hand-over)
// with a stand-in kernel that writes its output bytes and an output module that takes every raster.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "halftone.h"
#include "intent.h"
#include "libprt.h"
#include "plugin_a.h"
#include "tarn_buffer.h"

extern "C" void GetLocalTime(LIBPRT_LOCALTIME* time) { *time = LIBPRT_LOCALTIME{}; }

namespace {

int WriteBytes(void* h, const unsigned char*, unsigned char* dst, unsigned long, int, unsigned width, unsigned,
               unsigned, unsigned, int, const void*) {
  const auto* ht = static_cast<const HT_STRUCT*>(h);
  std::memset(dst, 0x55, (width * static_cast<unsigned>(ht->ht_info.bits_per_dot) + 7) / 8);
  return 0;
}

const HT_KERNEL_TABLE kWriteBytes = {{WriteBytes, WriteBytes, WriteBytes, WriteBytes, WriteBytes, WriteBytes,
                                      WriteBytes, WriteBytes, WriteBytes, WriteBytes, WriteBytes, WriteBytes,
                                      WriteBytes, WriteBytes}, false};

struct TakeAll : COutModule {
  long n = 0;
  int RasterOut() override {
    ++n;
    return 1;
  }
  int EmptyRasterOut(unsigned long) override { return 1; }
};

// Arguments: source resolution, printer x and y resolution, bits per dot, colour (1) or grey (0).
void BandOut(benchmark::State& state) {
  const int src = static_cast<int>(state.range(0));
  const tagPOINT prt{static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
  const int bits = static_cast<int>(state.range(3));
  const int colour = static_cast<int>(state.range(4));
  const int width = src * 8, lines = 64, bytes = colour ? 3 : 1;
  ModelProfile profile = plugin_a::profile;
  profile.kernelTable = &kWriteBytes;
  CTarnBuffer buffer(colour ? 4 : 1, bits, 0, static_cast<unsigned long>(width), {src, src}, prt);
  TakeAll output;
  tagHTSTRUCT3 page{};
  page.version = 1;
  page.halftone = 1;
  tagHTINITSTRUCT init{};
  init.srcFormat = init.prtFormat = colour;
  init.pageWidth = width;
  init.pageLength = 1 << 30;
  init.buffer = &buffer;
  init.page = &page;
  init.output = &output;
  CIntentX* intent = CreateIntent(&init, &profile);
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * lines * bytes, 128);
  tagRECT rect{0, 0, width, lines};
  tagBANDBMP bmp{width * bytes, pixels.data()};
  for (auto _ : state) {
    if (!intent->BandOut(&rect, &bmp, nullptr, &rect, nullptr)) state.SkipWithError("band failed");
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["rasters"] = static_cast<double>(output.n) / static_cast<double>(state.iterations());
  delete intent;
}

}  // namespace

BENCHMARK(BandOut)
    ->ArgNames({"src", "h", "v", "bits", "colour"})
    ->Args({360, 720, 720, 2, 1})
    ->Args({720, 360, 720, 2, 1})
    ->Args({120, 360, 120, 1, 1})
    ->Args({240, 480, 240, 2, 0});

BENCHMARK_MAIN();
