// The band pipeline: clipping, line order, conversion, vertical doubling, attribute runs in colour mode
// AUTO, rotation, hostile bands and page set-up failures, with stand-in kernels and a recording output.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fault_hook.h"
#include "intent.h"
#include "test_support.h"

using namespace httest;

namespace {

// A portrait intent whose handle pairs the tests may name.
class Portrait : public CIntentX_Portrait {
 public:
  using CIntentX_Portrait::CIntentX_Portrait;
  const void* Handle(int i) const { return htHandles[i]; }
};

// A host band of exactly its pixels: a read past it shows under the address sanitizer.
struct HostBand {
  HostBand(int width, int lines, int bytes, const std::function<int(int, int)>& grey)
      : px(static_cast<size_t>(width) * lines * bytes) {
    for (int y = 0; y < lines; ++y)
      for (int x = 0; x < width; ++x)
        for (int b = 0; b < bytes; ++b) px[(static_cast<size_t>(y) * width + x) * bytes + b] = static_cast<unsigned char>(grey(x, y));
    bmp = {width * bytes, px.data()};
    rect = {0, 0, width, lines};
  }
  bool Out(CIntentX& in, tagBANDBMP* attributes = nullptr) { return in.BandOut(&rect, &bmp, attributes, &rect, nullptr); }
  bool Out(CIntentX& in, const tagRECT& band, const tagRECT& page) { return in.BandOut(&band, &bmp, nullptr, &page, nullptr); }
  std::vector<unsigned char> px;
  tagBANDBMP bmp;
  tagRECT rect;
};

int Dark(int, int) { return 0; }

std::unique_ptr<CIntentX> Make(PageSetup& p, const ModelProfile& profile) {
  return std::unique_ptr<CIntentX>(CreateIntent(&p.init, &profile));
}

std::string Plane(PageSetup& p, size_t raster, unsigned dots) {
  return Dots(p.output.rasters.at(raster), p.buffer.GetBitPerPixel(), p.buffer.GetBufPlaneLeftOffset(), dots);
}

bool Within(const void* p, const std::vector<unsigned char>& v) {
  const auto* b = static_cast<const unsigned char*>(p);
  return b >= v.data() && b < v.data() + v.size();
}

}  // namespace

TEST(Intent, ClipsToThePrintableWidth) {
  const ModelProfile profile = RecordingProfile();
  PageSetup p(4, 2, {360, 360}, {360, 360}, 80);
  auto in = Make(p, profile);
  KernelRecorder rec;
  HostBand band(100, 2, 3, [](int x, int) { return x < 90 ? 0 : 255; });
  ASSERT_TRUE(band.Out(*in));
  ASSERT_EQ(p.output.rasters.size(), 2u);
  EXPECT_EQ(Plane(p, 0, 80), std::string(80, '3'));
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0].width, 80u);
  EXPECT_EQ(rec.calls[0].x0, 0u);
  EXPECT_EQ(rec.calls[0].slot, HT_KERNEL_COLOUR2_OTHER);
  EXPECT_EQ(rec.calls[1].src, band.px.data() + 300);
}

TEST(Intent, EmptyBandsBecomeBlankRasters) {
  const ModelProfile profile = RecordingProfile();
  PageSetup p(4, 2, {360, 360}, {360, 720}, 80);  // every source line printed twice
  auto in = Make(p, profile);
  KernelRecorder rec;
  HostBand empty(0, 3, 3, Dark);
  ASSERT_TRUE(empty.Out(*in));
  EXPECT_EQ(p.output.blanks, 6u);
  // A band that starts beyond the printable width has nothing to print either.
  HostBand wide(120, 2, 3, Dark);
  const tagRECT band{100, 0, 120, 2};
  ASSERT_TRUE(wide.Out(*in, band, wide.rect));
  EXPECT_EQ(p.output.blanks, 10u);
  EXPECT_TRUE(rec.calls.empty());
}

TEST(Intent, VerticalDoublingHalftonesEachLineTwice) {
  const ModelProfile profile = RecordingProfile();
  PageSetup p(4, 2, {360, 360}, {360, 720}, 8);
  auto in = Make(p, profile);
  KernelRecorder rec;
  HostBand band(8, 2, 3, [](int, int y) { return y == 0 ? 0 : 255; });
  ASSERT_TRUE(band.Out(*in));
  ASSERT_EQ(p.output.rasters.size(), 4u);
  EXPECT_EQ(Plane(p, 0, 8), "33333333");
  EXPECT_EQ(Plane(p, 1, 8), "33333333");
  EXPECT_EQ(Plane(p, 2, 8), "00000000");
  ASSERT_EQ(rec.calls.size(), 4u);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(rec.calls[i].y, i + 1);
  EXPECT_EQ(rec.calls[0].src, rec.calls[1].src);
  EXPECT_EQ(rec.calls[0].pixels, rec.calls[1].pixels);
}

TEST(Intent, BottomUpPrintsTheLastLineFirst) {
  const ModelProfile profile = RecordingProfile();
  PageSetup p(4, 2, {360, 360}, {360, 360}, 8);
  p.init.bottomUp = 1;
  auto in = Make(p, profile);
  HostBand band(8, 3, 3, [](int x, int y) { return x < y + 1 ? 0 : 255; });
  ASSERT_TRUE(band.Out(*in));
  ASSERT_EQ(p.output.rasters.size(), 3u);
  EXPECT_EQ(Plane(p, 0, 8), "33300000");
  EXPECT_EQ(Plane(p, 2, 8), "30000000");
}

TEST(Intent, PixelPairsStartAtAnEvenPixel) {
  const ModelProfile profile = RecordingProfile();
  PageSetup p(4, 2, {720, 720}, {360, 720}, 20);
  auto in = Make(p, profile);
  KernelRecorder rec;
  HostBand band(20, 1, 3, Dark);
  ASSERT_TRUE(band.Out(*in, tagRECT{5, 0, 20, 1}, band.rect));
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].src, band.px.data() + 4 * 3);
  EXPECT_EQ(rec.calls[0].x0, 2u);
  EXPECT_EQ(rec.calls[0].width, 8u);
}

TEST(Intent, PixelAfterAnOddLineStaysInsideTheBand) {
  const ModelProfile profile = RecordingProfile();
  PageSetup p(4, 2, {720, 720}, {360, 720}, 7);
  auto in = Make(p, profile);
  KernelRecorder rec;
  // Seven pixels make four dots; the last dot's pair needs an eighth pixel, which the band lacks.
  HostBand exact(7, 2, 3, Dark);
  ASSERT_TRUE(exact.Out(*in));
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_FALSE(Within(rec.calls[0].src, exact.px));
  ASSERT_EQ(rec.calls[0].pixels.size(), 8u * 3);
  EXPECT_EQ(rec.calls[0].pixels[7 * 3], 255);  // white stands in for the missing pixel
  EXPECT_EQ(Plane(p, 0, 4), "3333");
  // When the page clips the line, the pixel after it is the host's own next pixel.
  HostBand wider(9, 1, 3, Dark);
  ASSERT_TRUE(wider.Out(*in));
  ASSERT_EQ(rec.calls.size(), 3u);
  EXPECT_EQ(rec.calls[2].src, wider.px.data());
  EXPECT_EQ(rec.calls[2].pixels[7 * 3], 0);
}

TEST(Intent, AutoModeHalftonesRunsByAttribute) {
  const ModelProfile profile = RecordingProfile();
  PageSetup p(4, 2, {720, 720}, {720, 720}, 6);
  p.page.colorMode = CIntentX::kColourModeAuto;
  Portrait in(&p.init, &profile);
  ASSERT_NE(in.Handle(0), nullptr);
  ASSERT_NE(in.Handle(1), nullptr);
  KernelRecorder rec;
  HostBand band(6, 1, 3, Dark);
  std::vector<unsigned char> attr = {3, 3, 0, 1, 1, 3};
  tagBANDBMP attributes{6, attr.data()};
  ASSERT_TRUE(band.Out(in, &attributes));
  // {3 3 0} with the PHOTO pair, {1 1} with the GRAPH pair, {3} with the PHOTO pair.
  ASSERT_EQ(rec.calls.size(), 3u);
  const struct {
    int handle;
    unsigned x0, width, pixel;
  } runs[] = {{0, 0, 3, 0}, {1, 3, 2, 3}, {0, 5, 1, 5}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rec.calls[i].ht, in.Handle(runs[i].handle)) << i;
    EXPECT_EQ(rec.calls[i].x0, runs[i].x0) << i;
    EXPECT_EQ(rec.calls[i].width, runs[i].width) << i;
    EXPECT_EQ(rec.calls[i].src, band.px.data() + 3 * runs[i].pixel) << i;
    EXPECT_EQ(rec.calls[i].y, 1u);
  }
  EXPECT_EQ(Plane(p, 0, 6), std::string(6, '3'));
  // A band without attribute bitmap cannot be split.
  EXPECT_FALSE(band.Out(in));
  // One attribute for the whole band: an attribute bitmap of stride 0.
  unsigned char graph = 1;
  tagBANDBMP single{0, &graph};
  rec.calls.clear();
  ASSERT_TRUE(band.Out(in, &single));
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].ht, in.Handle(1));
  EXPECT_EQ(rec.calls[0].width, 6u);
  // From then on the page keeps that pair.
  rec.calls.clear();
  ASSERT_TRUE(band.Out(in, &attributes));
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].ht, in.Handle(1));
}

TEST(Intent, AutoModePixelPairsAndTheLastOddPixel) {
  const ModelProfile profile = RecordingProfile();
  PageSetup p(4, 2, {720, 720}, {360, 720}, 7);
  p.page.colorMode = CIntentX::kColourModeAuto;
  Portrait in(&p.init, &profile);
  KernelRecorder rec;
  // Pixel 1 is the darker of the first pair, so its attribute 3 decides; the last pixel stands alone
  // and its attribute is the last one the line has.
  HostBand band(7, 1, 3, [](int x, int) { return x == 1 ? 10 : 100; });
  std::vector<unsigned char> attr = {1, 3, 3, 3, 1, 1, 2};
  tagBANDBMP attributes{7, attr.data()};
  ASSERT_TRUE(band.Out(in, &attributes));
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0].ht, in.Handle(0));
  EXPECT_EQ(rec.calls[0].width, 2u);
  EXPECT_EQ(rec.calls[1].ht, in.Handle(1));
  EXPECT_EQ(rec.calls[1].x0, 2u);
  EXPECT_EQ(rec.calls[1].width, 2u);
  // The second run reads pixels 4 to 6 and the white pixel after them.
  ASSERT_EQ(rec.calls[1].pixels.size(), 4u * 3);
  EXPECT_EQ(rec.calls[1].pixels[3 * 3], 255);
  // A single pixel line decides by its own attribute.
  HostBand one(1, 1, 3, Dark);
  unsigned char photo = 3;
  tagBANDBMP oneAttr{1, &photo};
  rec.calls.clear();
  ASSERT_TRUE(one.Out(in, &oneAttr));
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].ht, in.Handle(0));
  EXPECT_EQ(rec.calls[0].width, 1u);
}

TEST(Intent, AutoModeWithAttributesInFourBytePixels) {
  const ModelProfile profile = RecordingProfile();
  PageSetup p(4, 2, {360, 360}, {360, 360}, 4, 0, 1);
  p.init.srcFormat = 7;  // R, G, B, X: the attribute is byte 3
  p.page.colorMode = CIntentX::kColourModeAuto;
  Portrait in(&p.init, &profile);
  KernelRecorder rec;
  HostBand band(4, 1, 4, Dark);
  const unsigned char classes[] = {1, 1, 3, 0};
  for (int x = 0; x < 4; ++x) band.px[4 * x + 3] = classes[x];
  ASSERT_TRUE(band.Out(in));
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0].ht, in.Handle(1));
  EXPECT_EQ(rec.calls[0].width, 2u);
  EXPECT_EQ(rec.calls[1].ht, in.Handle(0));
  EXPECT_EQ(rec.calls[1].width, 2u);
}

TEST(Intent, LandscapePrintsColumnsFromTheBottomRow) {
  const ModelProfile profile = RecordingProfile();
  PageSetup p(4, 2, {360, 360}, {360, 360}, 4);
  p.page.orientation = 1;
  auto in = Make(p, profile);
  KernelRecorder rec;
  // Six rows on a printable width of four: the top two rows are lost.
  HostBand band(3, 6, 3, [](int x, int y) { return y == 5 || (x == 1 && (y == 2 || y == 3)) || y == 0 ? 0 : 255; });
  ASSERT_TRUE(band.Out(*in));
  ASSERT_EQ(p.output.rasters.size(), 3u);
  EXPECT_EQ(Plane(p, 0, 4), "3000");
  EXPECT_EQ(Plane(p, 1, 4), "3033");
  EXPECT_EQ(Plane(p, 2, 4), "3000");
  ASSERT_EQ(rec.calls.size(), 3u);
  EXPECT_EQ(rec.calls[0].width, 4u);
  // A band of rows 3 and 4 of the page starts one dot into the rotated line; its third column is blank.
  p.output.rasters.clear();
  rec.calls.clear();
  const tagRECT part{0, 3, 2, 5};
  ASSERT_TRUE(in->BandOut(&part, &band.bmp, nullptr, &band.rect, nullptr));
  ASSERT_EQ(p.output.rasters.size(), 3u);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0].x0, 1u);
  EXPECT_EQ(rec.calls[0].width, 2u);
  EXPECT_EQ(Plane(p, 1, 4), "0030");
  EXPECT_EQ(p.output.rasters[2], "");
}

TEST(Intent, HostileBands) {
  const ModelProfile profile = RecordingProfile();
  PageSetup p(4, 2, {360, 360}, {360, 360}, 8);
  p.init.pageLength = 2;
  auto in = Make(p, profile);
  KernelRecorder rec;
  HostBand band(8, 4, 3, Dark);
  const struct {
    const char* what;
    tagRECT rect;
    int stride;
    bool pixels, ok;
    size_t rasters;
  } cases[] = {
      {"negative width", {0, 0, -5, 4}, 24, true, false, 0},
      {"negative lines", {0, 0, 8, -1}, 24, true, false, 0},
      {"left of the origin", {-2, 0, 8, 4}, 24, true, false, 0},
      {"stride shorter than a line", {0, 0, 8, 4}, 23, true, false, 0},
      {"no pixels", {0, 0, 8, 4}, 24, false, false, 0},
      {"narrower than the stride", {0, 0, 6, 4}, 24, true, true, 4},
      {"more lines than the page", {0, 0, 8, 4}, 24, true, true, 4},
      {"upward stride", {0, 0, 8, 4}, -24, true, true, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p.output.rasters.clear();
    tagBANDBMP bmp{c.stride, c.pixels ? band.px.data() + (c.stride < 0 ? 72 : 0) : nullptr};
    EXPECT_EQ(in->BandOut(&c.rect, &bmp, nullptr, &c.rect, nullptr), c.ok);
    EXPECT_EQ(p.output.rasters.size(), c.rasters);
  }
  EXPECT_FALSE(in->BandOut(&band.rect, nullptr, nullptr, &band.rect, nullptr));
  EXPECT_FALSE(in->BandOut(nullptr, &band.bmp, nullptr, &band.rect, nullptr));
}

TEST(Intent, FailuresStopTheBand) {
  const ModelProfile profile = RecordingProfile();
  PageSetup p(4, 2, {360, 360}, {360, 720}, 8);
  auto in = Make(p, profile);
  HostBand band(8, 3, 3, Dark);
  {
    KernelRecorder rec;
    p.output.failAt = 3;
    EXPECT_FALSE(band.Out(*in));
    EXPECT_EQ(p.output.rasters.size(), 2u);  // those already handed on stay
    EXPECT_EQ(rec.calls.size(), 3u);
  }
  {
    KernelRecorder rec;
    rec.failAt = 2;
    rec.failCode = 523;
    p.output.rasters.clear();
    EXPECT_FALSE(band.Out(*in));
    EXPECT_EQ(p.output.rasters.size(), 1u);
    EXPECT_EQ(in->LastStatus(), 523);
  }
}

TEST(Intent, FailedPageSetUpsKeepNothing) {
  PrtFaultScope faults;
  const ModelProfile profile = RecordingProfile();
  auto thrown = [&profile](PageSetup& p) -> std::string {
    try {
      delete CreateIntent(&p.init, &profile);
    } catch (const char* message) {
      return message;
    }
    return "";
  };
  {
    PageSetup p(4, 2, {360, 360}, {720, 720}, 64);
    const long held = PrtFaultLiveBlocks();
    p.page.colorAdjust[0] = 60;
    EXPECT_EQ(thrown(p), "OLM Exception");
    p.page.colorAdjust[0] = 0;
    p.page.colorMode = CIntentX::kColourModeAuto;
    p.page.colorAdjust[3] = -51;
    EXPECT_EQ(thrown(p), "OLM Exception");
    p.page.colorAdjust[3] = 0;
    p.init.srcFormat = 9;
    EXPECT_EQ(thrown(p), "Illegal Parameter Exception");
    // Grey host pixels cannot feed a colour job's three-byte input.
    p.init.srcFormat = 0;
    EXPECT_EQ(thrown(p), "Illegal Parameter Exception");
    EXPECT_EQ(PrtFaultLiveBlocks(), held);
  }
  // Refuse every allocation of an AUTO landscape page in turn (the intent object, its blocks and the
  // colour and halftone handles): each refusal fails the set-up and leaves nothing behind.
  PageSetup p(4, 2, {360, 360}, {720, 720}, 64);
  p.page.colorMode = CIntentX::kColourModeAuto;
  p.page.orientation = 1;
  const long held = PrtFaultLiveBlocks();
  long allocations = PrtFaultAllocations();
  EXPECT_EQ(thrown(p), "");
  allocations = PrtFaultAllocations() - allocations;
  EXPECT_GT(allocations, 10);
  for (long n = 1; n <= allocations; ++n) {
    PrtFaultFailNextAllocation(n);
    // A block of the intent object itself, or a handle of the colour or halftone engine.
    const std::string message = thrown(p);
    EXPECT_TRUE(message == "Memory Allocation Exception" || message == "OLM Exception") << n << ": " << message;
    PrtFaultFailNextAllocation(0);
    EXPECT_EQ(PrtFaultLiveBlocks(), held) << n;
  }
}
