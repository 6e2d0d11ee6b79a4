// The profile's engine tables: a model that names its own halftone and weave engines gets every line of
// a page through them, with the arguments the framework's engines would get, and the framework's
// engines are never called; a profile that names none runs the framework's.
//
// The framework's entry points are wrapped at link time (-Wl,--wrap) so that the test sees every call
// the framework libraries make to them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "exports.h"
#include "halftone.h"
#include "plugin_a.h"
#include "zebrin.h"

extern "C" {
int __real_HalftoneNew(const HT_INFO* info, const LUT_STRUCT* lut, int reserved, int* next_id, void** handle);
int __real_Halftone(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                    int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                    const void* extra);
int __real_ZbWrite(UNI_ZB_GLOBAL* g, tagInputRaster* raster, int flush, int wait, int blank);
}

namespace {

// What reached which engine. One recorder for the test that runs; the engines have no other way to
// reach the test than a file-level pointer, since the tables are plain functions.
struct Recorder {
  int frameworkNew = 0, frameworkLines = 0, frameworkWrites = 0;
  // The model's halftone engine.
  int creates = 0, destroys = 0, handlesAlive = 0;
  struct Line {
    std::vector<unsigned char> src;
    int firstDot;
    unsigned width, x0, lines, y;
    unsigned long planeStride;
  };
  std::vector<Line> lines;
  // The model's weave engine.
  int opens = 0, ends = 0, statesAlive = 0, flushes = 0;
  WEAVE_OPEN_REC open{};  // its pointers are gone once the job ends
  tagUZBINITSTRUCT module{};
  const ModelProfile* hostProfile = nullptr;
  struct Raster {
    int32_t number;
    int blank;
    std::vector<unsigned char> plane0;
  };
  std::vector<Raster> rasters;
};
Recorder* rec = nullptr;

constexpr unsigned kMarkBit = 0x80;

// ---- A model's halftone engine: no resources; each line writes the low bits of its number into the
// first byte of its first plane, so that the weave engine shows which line became which raster.
int HtCreate(const HT_INFO*, const LUT_STRUCT*, int, int* nextId, void** handle) {
  ++rec->creates;
  ++rec->handlesAlive;
  *nextId = -1;
  *handle = std::malloc(1);
  return 0;
}
int HtSetResource(void*, const unsigned char*, int* nextId) {
  *nextId = -1;
  return 0;
}
int HtLine(void*, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
           unsigned width, unsigned x0, unsigned lines, unsigned y, int, const void*) {
  rec->lines.push_back({std::vector<unsigned char>(src, src + 3 * width), firstDot, width, x0, lines, y, planeStride});
  dst[0] = static_cast<unsigned char>(kMarkBit | (y & 0x7F));
  return 0;
}
int HtLock(void*) { return 0; }
int HtUnlock(void*) { return 0; }
unsigned long HtWorkSize(void*) { return 0; }
int HtDestroy(void* handle) {
  if (handle) {
    ++rec->destroys;
    --rec->handlesAlive;
    std::free(handle);
  }
  return 0;
}
const HT_ENGINE_TABLE kRecordingHalftone = {HtCreate, HtSetResource, HtLine, HtLock, HtUnlock, HtWorkSize, HtDestroy};

// ---- A model's weave engine: keeps what it is given and prints nothing.
int ZbOpen(void** state, const WEAVE_OPEN_REC* r, const ModelProfile*) {
  ++rec->opens;
  ++rec->statesAlive;
  rec->open = *r;
  rec->module = *r->module;
  rec->hostProfile = r->host ? r->host->profile : nullptr;
  *state = std::malloc(1);
  return 1;
}
int ZbWriteRec(void*, tagInputRaster* in, int flush, int, int blank) {
  if (flush) {
    ++rec->flushes;
    return 1;
  }
  Recorder::Raster r{in->raster, blank, {}};
  if (!blank) r.plane0.assign(in->plane[0], in->plane[0] + in->rasterBytes);
  rec->rasters.push_back(r);
  return 1;
}
int ZbEndRec(void* state) {
  ++rec->ends;
  --rec->statesAlive;
  std::free(state);
  return 1;
}
int32_t ZbClip(const void*) { return INT32_MAX; }
int ZbValue(void*, int, void*, int) { return 1; }
const WEAVE_ENGINE_TABLE kRecordingWeave = {ZbOpen, ZbWriteRec, ZbEndRec, ZbClip, ZbValue};


ModelProfile WithEngines(const HT_ENGINE_TABLE* ht, const WEAVE_ENGINE_TABLE* weave) {
  ModelProfile p = plugin_a::profile;
  p.halftoneEngine = ht;
  p.weaveEngine = weave;
  return p;
}

// A colour page at 360 dpi on plain paper (plugin_a prints it at 360 x 360): no pixel is white, and each
// line differs from every other, so a line handed to the wrong call shows.
constexpr int kWidth = 200, kLines = 150;
unsigned char PixelOf(int x, int y, int k) { return static_cast<unsigned char>((x * (k + 1) + 7 * y + 40 * k) % 200); }

// Prints the page in bands of 37 lines; the printer stream, or an empty one when a call failed.
std::vector<unsigned char> PrintPage(const ModelProfile& profile) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  LIBPRT_JOB_PARAM job{stream, "A4", "COLOR", "360", "OFF", "AUTO", "PLAIN", "STD", 42, 42, 2976, 4209,
                       kWidth, kLines, "OFF"};
  LIBPRT_HANDLE* h = nullptr;
  bool ok = prt_init(&profile, &h, &job) == LIBPRT_OK;
  const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
  ok = ok && prt_page_init(&profile, h, &page) == LIBPRT_OK;
  std::vector<unsigned char> px;
  for (int y0 = 0; ok && y0 < kLines; y0 += 37) {
    const int n = std::min(37, kLines - y0);
    px.resize(static_cast<size_t>(n) * kWidth * 3);
    for (int l = 0; l < n; ++l)
      for (int x = 0; x < kWidth; ++x)
        for (int k = 0; k < 3; ++k) px[(static_cast<size_t>(l) * kWidth + x) * 3 + k] = PixelOf(x, y0 + l, k);
    const LIBPRT_BAND band{kWidth, kWidth * 3, n, px.data()};
    ok = prt_out(h, &band) == LIBPRT_OK;
  }
  ok = ok && prt_page_end(h, 0) == LIBPRT_OK;
  if (h) ok = prt_end(h) == LIBPRT_OK && ok;
  std::fclose(stream);
  std::vector<unsigned char> out(buffer, buffer + size);
  std::free(buffer);
  if (!ok) out.clear();
  return out;
}

class EngineTables : public testing::Test {
 protected:
  void SetUp() override { rec = &r; }
  void TearDown() override { rec = nullptr; }
  Recorder r;
};

}  // namespace

extern "C" {
// plugin_a takes its time stamp from its host.
void GetLocalTime(LIBPRT_LOCALTIME* t) { *t = LIBPRT_LOCALTIME{2026, 12, 1, 14, 9, 30, 0, 0}; }

int __wrap_HalftoneNew(const HT_INFO* info, const LUT_STRUCT* lut, int reserved, int* next_id, void** handle) {
  if (rec) ++rec->frameworkNew;
  return __real_HalftoneNew(info, lut, reserved, next_id, handle);
}
int __wrap_Halftone(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                    int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                    const void* extra) {
  if (rec) ++rec->frameworkLines;
  return __real_Halftone(handle, src, dst, planeStride, firstDot, width, x0, lines, y, reserved, extra);
}
int __wrap_ZbWrite(UNI_ZB_GLOBAL* g, tagInputRaster* raster, int flush, int wait, int blank) {
  if (rec) ++rec->frameworkWrites;
  return __real_ZbWrite(g, raster, flush, wait, blank);
}
}

TEST_F(EngineTables, EveryLineReachesTheModelsEnginesAndNoneTheFrameworks) {
  const ModelProfile profile = WithEngines(&kRecordingHalftone, &kRecordingWeave);
  const std::vector<unsigned char> stream = PrintPage(profile);
  ASSERT_FALSE(stream.empty()) << "the page did not print";

  EXPECT_EQ(r.frameworkNew, 0);
  EXPECT_EQ(r.frameworkLines, 0);
  EXPECT_EQ(r.frameworkWrites, 0);

  // Halftone: one handle for the page, deleted at its end; one call a line, in order, with the host's
  // pixels of that line.
  EXPECT_EQ(r.creates, 1);
  EXPECT_EQ(r.handlesAlive, 0);
  ASSERT_EQ(r.lines.size(), static_cast<size_t>(kLines));
  for (int y = 0; y < kLines; ++y) {
    const Recorder::Line& l = r.lines[y];
    ASSERT_EQ(l.y, r.lines[0].y + y) << "line " << y;
    EXPECT_EQ(l.lines, 1u);
    EXPECT_EQ(l.width, static_cast<unsigned>(kWidth));
    EXPECT_EQ(l.x0, r.lines[0].x0);
    EXPECT_EQ(l.firstDot, r.lines[0].firstDot);
    EXPECT_GT(l.planeStride, 0u);
    bool same = true;
    for (int x = 0; x < kWidth; ++x)
      for (int k = 0; k < 3; ++k) same = same && l.src[static_cast<size_t>(x) * 3 + k] == PixelOf(x, y, k);
    EXPECT_TRUE(same) << "line " << y << " was not the host's line " << y;
  }

  // Weave: opened once with the page's parameters; every halftoned line arrives as the next raster with
  // what the halftone engine wrote; then one flush and one end.
  EXPECT_EQ(r.opens, 1);
  EXPECT_EQ(r.ends, 1);
  EXPECT_EQ(r.statesAlive, 0);
  EXPECT_EQ(r.flushes, 1);
  EXPECT_EQ(r.open.hRes, 360);
  EXPECT_EQ(r.open.vRes, 360);
  EXPECT_EQ(r.open.colorDef, ZB_COLOR_CMYK);
  EXPECT_EQ(r.open.pageLength, kLines);
  EXPECT_EQ(r.open.rasterBytes, r.lines[0].planeStride);
  EXPECT_EQ(r.hostProfile, &profile);
  EXPECT_EQ(r.module.printAreaLength, kLines);
  ASSERT_EQ(r.rasters.size(), static_cast<size_t>(kLines));
  for (int y = 0; y < kLines; ++y) {
    const Recorder::Raster& ras = r.rasters[y];
    ASSERT_EQ(ras.number, y);
    ASSERT_EQ(ras.blank, 0);
    const unsigned mark = kMarkBit | (r.lines[y].y & 0x7F);
    const size_t at = static_cast<size_t>(r.lines[y].x0 / 4);  // two bits a dot
    ASSERT_LT(at, ras.plane0.size());
    EXPECT_EQ(ras.plane0[at], mark) << "raster " << y << " does not hold line " << y;
  }
}

TEST_F(EngineTables, NullTablesRunTheFrameworksEngines) {
  const ModelProfile profile = WithEngines(nullptr, nullptr);
  const std::vector<unsigned char> stream = PrintPage(profile);
  ASSERT_FALSE(stream.empty()) << "the page did not print";
  EXPECT_EQ(r.creates + r.opens, 0);
  EXPECT_EQ(r.frameworkNew, 1);
  EXPECT_EQ(r.frameworkLines, kLines);
  EXPECT_GE(r.frameworkWrites, kLines);
  // The model's engines print nothing; the framework's print the page, so its stream is the longer by
  // the rasters' bytes.
  Recorder other;
  rec = &other;
  const std::vector<unsigned char> recorded = PrintPage(WithEngines(&kRecordingHalftone, &kRecordingWeave));
  rec = &r;
  EXPECT_GT(stream.size(), recorded.size() + static_cast<size_t>(kLines));
}
