// Writes the seed corpus of the decoder's fuzz target: small streams built from the command tables,
// sound ones covering every command family and a few malformed ones; and, given the directory of the
// built plug-ins, a small page printed by each plug-in (the commands each one really sends).
// usage: make_decode_corpus DIR [PLUGIN_DIR]
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../include/libprt.h"

#include "../tests/decode/stream_builder.h"

namespace {

bool save(const std::string& dir, const char* name, const StreamBuilder& s) {
  const std::string path = dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(s.b.data(), 1, s.b.size(), f) == s.b.size();
  return std::fclose(f) == 0 && ok;
}

StreamBuilder startOfJob() {
  StreamBuilder s;
  s.preamble().reset().reset();
  s.startRemote().remote("PM", {0, 0}).remote("PN", {0, 1}).remote("SN", {0, 0, 0}).endRemote();
  s.graphicsMode().grid(720, 720).raw({0x1B, 0x55, 0x01, 0x1B, 0x28, 0x69, 0x01, 0x00, 0x00, 0x1B, 0x19, 0x31});
  s.raw({0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x10});
  s.raw({0x1B, 0x28, 0x43, 0x04, 0x00}).u32(8419);
  s.raw({0x1B, 0x28, 0x63, 0x08, 0x00}).u32(0xFFFFFF3A).u32(8308);
  s.raw({0x1B, 0x28, 0x53, 0x08, 0x00}).u32(5953).u32(8419);
  return s;
}

StreamBuilder& endOfJob(StreamBuilder& s) {
  s.reset().startRemote().remote("LD", {}).remote("JE", {0}).endRemote();
  return s;
}

// A small page of a woven colour ramp through a built plug-in, with the host's default keywords and
// the weave asked for (the models without the choice ignore it): the job's commands, a few bands of
// several passes and the page's end, within the decoder target's input limit.
bool savePluginPage(const std::string& dir, const std::string& plugins, const char* name) {
  void* so = dlopen((plugins + "/" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!so) {
    std::fprintf(stderr, "make_decode_corpus: %s\n", dlerror());
    return false;
  }
  using Init = int (*)(LIBPRT_HANDLE**, const LIBPRT_JOB_PARAM*);
  using PageInit = int (*)(LIBPRT_HANDLE*, const LIBPRT_PAGE_PARAM*);
  using Out = int (*)(LIBPRT_HANDLE*, const LIBPRT_BAND*);
  using PageEnd = int (*)(LIBPRT_HANDLE*, int);
  using End = int (*)(LIBPRT_HANDLE*);
  const auto init = reinterpret_cast<Init>(dlsym(so, "libprt_init"));
  const auto pageInit = reinterpret_cast<PageInit>(dlsym(so, "libprt_page_init"));
  const auto out = reinterpret_cast<Out>(dlsym(so, "libprt_out"));
  const auto pageEnd = reinterpret_cast<PageEnd>(dlsym(so, "libprt_page_end"));
  const auto end = reinterpret_cast<End>(dlsym(so, "libprt_end"));
  const std::string path = dir + "/" + name + ".stream";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && init && pageInit && out && pageEnd && end;
  if (ok) {
    constexpr int kWidth = 24, kLines = 6;
    LIBPRT_JOB_PARAM job{f, "A4", "COLOR", "360", "OFF", "AUTO", "PLAIN", "STD", 0, 0, 2976, 4209, kWidth, 3 * kLines, "ON"};
    LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
    LIBPRT_HANDLE* h = nullptr;
    ok = init(&h, &job) == LIBPRT_OK && pageInit(h, &page) == LIBPRT_OK;
    std::vector<unsigned char> pixels(3 * kWidth * kLines);
    for (int band = 0; ok && band < 3; ++band) {
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 37 + band * 91) % 256);
      LIBPRT_BAND b{kWidth, 3 * kWidth, kLines, pixels.data()};
      ok = out(h, &b) == LIBPRT_OK;
    }
    ok = ok && pageEnd(h, 0) == LIBPRT_OK;
    if (h) ok = end(h) == LIBPRT_OK && ok;
  }
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "make_decode_corpus: %s did not print its page\n", name);
  dlclose(so);
  return ok;
}

}  // namespace

// The plug-ins import the host's clock: a fixed time, so that the corpus is the same every time.
extern "C" void GetLocalTime(LIBPRT_LOCALTIME* t) { *t = LIBPRT_LOCALTIME{2026, 12, 1, 14, 9, 30, 0, 0}; }

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_decode_corpus DIR [PLUGIN_DIR]\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;

  {  // A colour page woven with rows six rasters apart, compressed and raw rows.
    StreamBuilder s = startOfJob();
    s.rasterUnit(14400, 120, 20).vmove(18);
    for (int c : {kRasterK, kRasterC, kRasterM, kRasterY})
      s.hpos(40).raster(c, 1, 1, 8, 3).raw({0xFD, 0xAA, 0x03, 1, 2, 3, 4, 0x02, 0x55, 0x00, 0x80, 0x04, 9, 8, 7, 6, 5, 0xFE, 0x00,
                                           0xFC, 0x00}).cr();
    s.vmove(7).hpos(48).raster(kRasterC, 0, 1, 2, 2).raw({0xF0, 0x0F, 0x81, 0x18}).cr();
    s.ff();
    ok &= save(dir, "colour_weave.stream", endOfJob(s));
  }
  {  // Four horizontal sub-passes of two-bit dots.
    StreamBuilder s = startOfJob();
    s.rasterUnit(14400, 20, 80);
    const int bands[4] = {0xE4, 0x1B, 0xFF, 0x55};
    for (int j = 0; j < 4; ++j) s.hpos(std::uint32_t(j)).raster(kRasterC, 1, 2, 2, 1).raw({0x01, bands[j], 0x5A}).cr();
    s.ff();
    ok &= save(dir, "subpass_2bit.stream", endOfJob(s));
  }
  {  // Two pages, light inks, and the 16-bit moves and positions.
    StreamBuilder s = startOfJob();
    s.rasterUnit(14400, 20, 20).vmove16(5);
    s.raster(kRasterLc, 0, 1, 1, 1).raw({0x80}).cr();
    s.raw({0x1B, 0x24, 0x10, 0x00}).raster(kRasterLm, 0, 1, 1, 1).raw({0x40}).cr();
    s.raw({0x1B, 0x5C, 0x08, 0x00}).raster(kRasterM, 0, 1, 1, 1).raw({0x40}).cr();
    s.raw({0x1B, 0x28, 0x5C, 0x04, 0x00, 0xA0, 0x05, 0x10, 0x00}).raster(kRasterY, 0, 1, 1, 1).raw({0x20}).cr();
    s.ff();
    s.raw({0x1B, 0x28, 0x56, 0x02, 0x00, 0x09, 0x00}).raster(kRasterK, 0, 2, 1, 2).raw({0x1B, 0xE4}).cr().ff();
    ok &= save(dir, "two_pages.stream", endOfJob(s));
  }
  {  // Short raster headers with the colour commands.
    StreamBuilder s;
    s.reset().unit(5).colour(1).shortRaster(0, 5, 5, 1, 8).raw({0x81}).cr();
    s.colourLong(0x0201).shortRaster(1, 10, 10, 2, 16).raw({0x01, 0xC0, 0x03, 0xFF, 0x00}).cr();
    s.raw({0x1B, 0x28, 0x65, 0x02, 0x00, 0x06, 0x10}).colour(4).shortRaster(0, 5, 5, 1, 8).raw({0x3C}).cr();
    s.raw({0x1B, 0x28, 0x71, 0x03, 0x00, 1, 2, 3}).raw({0x1B, 0x7C, 0x00, 0x09, 0x00, 0x80, 0x2A, 0x2C, 126, 5, 17, 9, 30, 0});
    s.ff().raw({0x1B, 0x00}).zeros(27);
    ok &= save(dir, "short_headers.stream", s);
  }
  {  // Malformed: a run-length record that overruns its row.
    StreamBuilder s;
    s.grid(720, 720).rasterUnit(14400, 20, 20).raster(kRasterK, 1, 1, 4, 2).raw({0x03, 1, 2, 3, 4, 0xFB, 7});
    ok &= save(dir, "bad_overrun.stream", s);
  }
  {  // Malformed: a command whose length points past the end.
    StreamBuilder s = startOfJob();
    s.raw({0x1B, 0x28, 0x76, 0x04, 0x00, 0x01});
    ok &= save(dir, "bad_truncated.stream", s);
  }
  {  // Malformed: an unknown raster colour.
    StreamBuilder s;
    s.grid(720, 720).rasterUnit(14400, 20, 20).raster(0x07, 0, 1, 1, 1).raw({0x80}).cr().ff();
    ok &= save(dir, "bad_colour.stream", s);
  }
  if (argc == 3)
    for (const char* name : {"plugin_a", "plugin_b", "plugin_c", "plugin_d", "plugin_e", "plugin_f", "plugin_g", "plugin_h",
                             "plugin_i"})
      ok &= savePluginPage(dir, argv[2], name);
  if (!ok) {
    std::fprintf(stderr, "make_decode_corpus: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
