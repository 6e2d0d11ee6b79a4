// Whole pages through the dlopen'd plug-ins, as a host prints them: libprt_init, libprt_page_init, the
// page in 64-line bands through libprt_out, libprt_page_end, libprt_end. The page is an A4 sheet at
// 720 dpi (page_image.h), in colour and in grey: through plugin_a at 720x720 with two-bit dots, and
// through plugin_b and plugin_c at 720x720, 1440x720 and 2880x720, and in colour through plugin_g (the
// framework's 1440x720 and 2880x720 kernels) at 1440x720 and 2880x720, so that their times compare in one
// run; plugin_c's 720x720 page also on colour mode AUTO, its bands through libprt_out_at with an attribute
// plane (each line photo on its left half, graphics on its right); plugin_i (third-generation kernels) at
// 720x720 on a coated medium and on plain paper, 1440x720 and 2880x720. A plug-in whose pages do not open yet
// reports the page as failed. The printer stream
// goes to a stream that only counts its bytes. Refilling a band (the plug-in rewrites it in place) is not
// timed.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "libprt.h"
#include "page_image.h"

extern "C" void GetLocalTime(LIBPRT_LOCALTIME* time) { *time = LIBPRT_LOCALTIME{2000, 1, 6, 1, 12, 0, 0, 0}; }

namespace {

constexpr int kBandLines = 64;

struct Api {
  int (*init)(LIBPRT_HANDLE**, const LIBPRT_JOB_PARAM*) = nullptr;
  int (*pageInit)(LIBPRT_HANDLE*, const LIBPRT_PAGE_PARAM*) = nullptr;
  int (*out)(LIBPRT_HANDLE*, const LIBPRT_BAND*) = nullptr;
  int (*pageEnd)(LIBPRT_HANDLE*, int) = nullptr;
  int (*end)(LIBPRT_HANDLE*) = nullptr;
  int (*outAt)(LIBPRT_HANDLE*, const LIBPRT_ATTR_BAND*) = nullptr;  // null where not exported
};

bool loadPlugin(const std::string& path, Api& api, std::string& error) {
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!lib) {
    error = dlerror();
    return false;
  }
  api.init = reinterpret_cast<decltype(api.init)>(dlsym(lib, "libprt_init"));
  api.pageInit = reinterpret_cast<decltype(api.pageInit)>(dlsym(lib, "libprt_page_init"));
  api.out = reinterpret_cast<decltype(api.out)>(dlsym(lib, "libprt_out"));
  api.pageEnd = reinterpret_cast<decltype(api.pageEnd)>(dlsym(lib, "libprt_page_end"));
  api.end = reinterpret_cast<decltype(api.end)>(dlsym(lib, "libprt_end"));
  api.outAt = reinterpret_cast<decltype(api.outAt)>(dlsym(lib, "libprt_out_at"));
  if (!api.init || !api.pageInit || !api.out || !api.pageEnd || !api.end) {
    error = path + ": missing export";
    return false;
  }
  return true;
}

// The null stream: counts what it is given.
ssize_t countWrite(void* cookie, const char*, size_t n) {
  *static_cast<unsigned long long*>(cookie) += n;
  return static_cast<ssize_t>(n);
}

// Lines of the page, `channels` bytes a pixel, rendered once.
std::vector<unsigned char> renderPage(int channels) {
  std::vector<unsigned char> px(static_cast<size_t>(page_image::kWidth) * page_image::kHeight *
                                static_cast<size_t>(channels));
  const page_image::Page page;
  std::vector<page_image::Rgb> rgb(page_image::kWidth);
  unsigned char* p = px.data();
  for (int y = 0; y < page_image::kHeight; ++y) {
    page.line(y, rgb.data());
    for (const page_image::Rgb& c : rgb) {
      if (channels == 3) {
        *p++ = c.r;
        *p++ = c.g;
        *p++ = c.b;
      } else {
        *p++ = page_image::grey(c);
      }
    }
  }
  return px;
}

// The media type and level that pick a print mode.
struct Mode {
  const char* media;
  const char* level;
  bool autoColour = false;  // colour mode AUTO, bands with an attribute plane
  const char* weave = "OFF";
};

constexpr uint8_t kPhotoAttribute = 3, kGraphicsAttribute = 1;

void printPage(benchmark::State& state, const Api& api, const std::vector<unsigned char>& page, bool colour,
               Mode mode) {
  const int channels = colour ? 3 : 1;
  const size_t lineBytes = static_cast<size_t>(page_image::kWidth) * static_cast<size_t>(channels);
  // One spare white pixel closes every line, as the host program lays out its bands.
  const size_t stride = lineBytes + static_cast<size_t>(channels);
  std::vector<unsigned char> band(stride * kBandLines, 255);
  unsigned long long bytes = 0;
  cookie_io_functions_t io{};
  io.write = countWrite;
  FILE* stream = fopencookie(&bytes, "w", io);
  if (!stream) {
    state.SkipWithError("no stream");
    return;
  }
  LIBPRT_JOB_PARAM job{stream, "A4", colour ? "COLOR" : "MONO", "720", "OFF", "AUTO", mode.media, mode.level,
                       0, 0, page_image::kWidth, page_image::kHeight, page_image::kWidth, page_image::kHeight, mode.weave};
  const LIBPRT_PAGE_PARAM pageParam{mode.autoColour ? "AUTO" : "PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
  if (mode.autoColour && !api.outAt) {
    state.SkipWithError("no libprt_out_at");
    std::fclose(stream);
    return;
  }
  std::vector<unsigned char> attributes(static_cast<size_t>(page_image::kWidth) * kBandLines, kGraphicsAttribute);
  for (int i = 0; i < kBandLines; ++i)
    std::memset(&attributes[static_cast<size_t>(i) * page_image::kWidth], kPhotoAttribute, page_image::kWidth / 2);
  const LIBPRT_ATTR_BITMAP plane{page_image::kWidth, attributes.data()};
  for (auto _ : state) {
    LIBPRT_HANDLE* h = nullptr;
    if (api.init(&h, &job) != LIBPRT_OK) {
      state.SkipWithError("libprt_init failed");
      break;
    }
    bool ok = api.pageInit(h, &pageParam) == LIBPRT_OK;
    for (int y = 0; ok && y < page_image::kHeight; y += kBandLines) {
      const int lines = std::min(kBandLines, page_image::kHeight - y);
      state.PauseTiming();
      for (int i = 0; i < lines; ++i)
        std::memcpy(&band[static_cast<size_t>(i) * stride], &page[static_cast<size_t>(y + i) * lineBytes], lineBytes);
      state.ResumeTiming();
      if (mode.autoColour) {
        const LIBPRT_ATTR_BAND b{page_image::kWidth, static_cast<int32_t>(stride), lines, band.data(), &plane};
        ok = api.outAt(h, &b) == LIBPRT_OK;
      } else {
        const LIBPRT_BAND b{page_image::kWidth, static_cast<int32_t>(stride), lines, band.data()};
        ok = api.out(h, &b) == LIBPRT_OK;
      }
    }
    ok = api.pageEnd(h, ok ? 0 : 1) == LIBPRT_OK && ok;
    ok = api.end(h) == LIBPRT_OK && ok;
    std::fflush(stream);
    if (!ok) {
      state.SkipWithError("the page failed");
      break;
    }
  }
  std::fclose(stream);
  const double dots = double(page_image::kWidth) * page_image::kHeight;
  state.counters["dots/s"] = benchmark::Counter(dots * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["stream_MB"] =
      double(bytes) / 1e6 / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Api a, b, g, c, i;
  std::string error;
  if (!loadPlugin(std::string(LIBPRT_PLUGIN_DIR) + "/plugin_a.so", a, error) ||
      !loadPlugin(std::string(LIBPRT_PLUGIN_DIR) + "/plugin_b.so", b, error) ||
      !loadPlugin(std::string(LIBPRT_PLUGIN_DIR) + "/plugin_g.so", g, error) ||
      !loadPlugin(std::string(LIBPRT_PLUGIN_DIR) + "/plugin_c.so", c, error) ||
      !loadPlugin(std::string(LIBPRT_PLUGIN_DIR) + "/plugin_i.so", i, error)) {
    std::fprintf(stderr, "page_bench: %s\n", error.c_str());
    return 1;
  }
  const std::vector<unsigned char> colourPage = renderPage(3), greyPage = renderPage(1);
  auto minimum = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  struct Case {
    const char* name;
    const Api* api;
    Mode mode;
    bool mono = true;  // a grey page as well
  };
  const Case cases[] = {
      {"A4_720x720_2bit", &a, {"PLAIN", "PHOTO"}},
      {"plugin_b/A4_720x720_2bit", &b, {"PLAIN", "SFINE"}},
      {"plugin_b/A4_1440x720_2bit", &b, {"GPAPER", "PHOTO"}},
      {"plugin_b/A4_2880x720_2bit", &b, {"GPAPER", "SPHOTO"}},
      {"plugin_g/A4_1440x720_2bit", &g, {"GPAPER", "PHOTO"}, false},
      {"plugin_g/A4_2880x720_2bit", &g, {"GPAPER", "SPHOTO"}, false},
      {"plugin_c/A4_720x720_2bit", &c, {"PLAIN", "PHOTO"}},
      {"plugin_c/A4_720x720_2bit_auto", &c, {"PLAIN", "PHOTO", true}, false},  // AUTO is a colour mode
      {"plugin_c/A4_1440x720_2bit", &c, {"GPAPER", "PHOTO"}},
      {"plugin_c/A4_2880x720_2bit", &c, {"GPAPER", "SPHOTO"}},
      // plugin_i's woven rows: a coated medium at 720x720, plain paper at 720x720 (black as two one-bit
      // dots a position: colour only), 1440x720 and 2880x720.
      {"plugin_i/A4_720x720_2bit", &i, {"SFINE", "SFINE", false, "ON"}},
      {"plugin_i/A4_720x720_plain", &i, {"PLAIN", "SFINE", false, "ON"}, false},
      {"plugin_i/A4_1440x720_2bit", &i, {"SFINE", "PHOTO", false, "ON"}},
      {"plugin_i/A4_2880x720_2bit", &i, {"RZMATT", "SPHOTO", false, "ON"}},
  };
  for (const Case& k : cases)
    for (bool colour : {true, false})
      if (colour || k.mono)
        benchmark::RegisterBenchmark((std::string(k.name) + (colour ? "/colour" : "/mono")).c_str(),
                                     [&, k, colour](benchmark::State& s) {
                                       printPage(s, *k.api, colour ? colourPage : greyPage, colour, k.mode);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", minimum);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
