// Halftoning of a whole A4 page (5953 x 8419 source pixels at 720 dpi) through CIntentX_Portrait into the
// line buffer, with an output module that takes every raster and does nothing: plugin_a's engine and
// kernels against plugin_b's engine and kernels, on one machine in one run. Both engines read plugin_a's
// colour tables and halftone resources here (plugin_b's model data is not part of the tree yet), so the
// figures compare the engines alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ht2_engine.h"
#include "intent.h"
#include "libprt.h"
#include "page_image.h"
#include "plugin_a.h"
#include "tarn_buffer.h"

extern "C" void GetLocalTime(LIBPRT_LOCALTIME* time) { *time = LIBPRT_LOCALTIME{}; }

namespace {

constexpr int kBandLines = 64;

struct TakeAll : COutModule {
  long n = 0;
  int RasterOut() override {
    ++n;
    return 1;
  }
  int EmptyRasterOut(unsigned long) override { return 1; }
};

std::vector<unsigned char> RenderPage() {
  std::vector<unsigned char> px(size_t(page_image::kWidth) * page_image::kHeight * 3);
  const page_image::Page page;
  std::vector<page_image::Rgb> rgb(page_image::kWidth);
  unsigned char* p = px.data();
  for (int y = 0; y < page_image::kHeight; ++y) {
    page.line(y, rgb.data());
    for (const page_image::Rgb& c : rgb) *p++ = c.r, *p++ = c.g, *p++ = c.b;
  }
  return px;
}

// Arguments: printer x and y resolution. Two bits a dot, colour, source 720 dpi.
void HalftonePage(benchmark::State& state, const std::vector<unsigned char>& page, const ModelProfile* profile) {
  const tagPOINT prt{int(state.range(0)), int(state.range(1))};
  const int width = page_image::kWidth;
  const size_t lineBytes = size_t(width) * 3;
  CTarnBuffer buffer(4, 2, 0, static_cast<unsigned long>(width), {720, 720}, prt);
  TakeAll output;
  tagHTSTRUCT3 pageRec{};
  pageRec.version = 1;
  pageRec.halftone = 1;
  tagHTINITSTRUCT init{};
  init.srcFormat = init.prtFormat = 1;
  init.pageWidth = width;
  init.pageLength = page_image::kHeight;
  init.buffer = &buffer;
  init.page = &pageRec;
  init.output = &output;
  std::vector<unsigned char> band(lineBytes * kBandLines);
  for (auto _ : state) {
    CIntentX* intent = nullptr;
    try {
      intent = CreateIntent(&init, profile);
    } catch (const char* what) {
      state.SkipWithError(what);
      break;
    }
    bool ok = true;
    for (int y = 0; ok && y < page_image::kHeight; y += kBandLines) {
      const int lines = std::min(kBandLines, page_image::kHeight - y);
      state.PauseTiming();
      std::memcpy(band.data(), &page[size_t(y) * lineBytes], size_t(lines) * lineBytes);
      state.ResumeTiming();
      tagRECT rect{0, 0, width, lines};
      tagBANDBMP bmp{int(lineBytes), band.data()};
      ok = intent->BandOut(&rect, &bmp, nullptr, &rect, nullptr) != 0;
    }
    delete intent;
    if (!ok) {
      state.SkipWithError("a band failed");
      break;
    }
  }
  const double dots = double(width) * page_image::kHeight * prt.x / 720 * prt.y / 720;
  state.counters["dots/s"] = benchmark::Counter(dots * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["rasters"] = double(output.n) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// plugin_a's colour resources with one more row in the index text: plain paper at 1440x720 takes the
// colour table of 720x720, so that plugin_b's engine can halftone that mode on plugin_a's data.
struct Luts1440 {
  Luts1440() {
    const RESOURCE_DIR& dir = plugin_a::profile.luts;
    entries.assign(dir.entries, dir.entries + dir.count);
    for (RESOURCE_ENTRY& e : entries) {
      if (e.id != 0) continue;
      text.assign(static_cast<const char*>(e.data), e.size);
      const size_t header = text.find("\r\n", text.find("CMM-ID")) + 2;
      const size_t row = text.find("\t720\t720\tPHOTO", text.find("\n12\t200\tED\tPLAIN"));
      const size_t start = text.rfind("\n", row) + 1, end = text.find("\r\n", row) + 2;
      std::string line = text.substr(start, end - start);
      line.replace(line.find("\t720\t720\t"), 9, "\t1440\t720\t");
      text.insert(header, line);
      e.data = text.data();
      e.size = static_cast<uint32_t>(text.size());
    }
  }
  std::vector<RESOURCE_ENTRY> entries;
  std::string text;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::vector<unsigned char> page = RenderPage();
  static const Luts1440 luts;
  static ModelProfile pluginB = plugin_a::profile;
  pluginB.halftoneEngine = &plugin_b::halftone_engine;
  pluginB.luts = {luts.entries.data(), static_cast<int>(luts.entries.size())};
  auto minimum = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  const struct {
    const char* name;
    const ModelProfile* profile;
    int h, v;
  } runs[] = {{"A4_halftone/plugin_a_720x720_2bit", &plugin_a::profile, 720, 720},
              {"A4_halftone/plugin_b_720x720_2bit", &pluginB, 720, 720},
              {"A4_halftone/plugin_b_1440x720_2bit", &pluginB, 1440, 720}};
  for (const auto& r : runs)
    benchmark::RegisterBenchmark(r.name, [&page, &r](benchmark::State& s) { HalftonePage(s, page, r.profile); })
        ->Args({r.h, r.v})
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", minimum);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
