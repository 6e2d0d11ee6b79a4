// Pictures of decoded pages: the colour preview, its PNG file and the plane dumps.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "prtdecode/decode.h"
#include "prtdecode/preview.h"
#include "stream_builder.h"

using namespace prtdecode;

namespace {

// A 2 x 2 page: cyan | magenta over cyan + yellow | black; and a 2-bit light-cyan dot of value 2
// below it on a third raster.
Page samplePage() {
  StreamBuilder s;
  s.grid(720, 720).rasterUnit(14400, 20, 20);
  s.raster(kRasterC, 0, 1, 1, 2).raw({0x80, 0x80}).cr();
  s.raster(kRasterM, 0, 1, 1, 1).raw({0x40}).cr();
  s.vmove(1).raster(kRasterY, 0, 1, 1, 1).raw({0x80}).cr();
  s.raster(kRasterK, 0, 1, 1, 1).raw({0x40}).cr();
  s.vmove(1).raster(kRasterLc, 0, 2, 1, 1).raw({0x80}).cr().ff();
  Result r = decode(s.b.data(), s.b.size(), Geometry());
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.pages.size(), 1u);
  return r.pages.empty() ? Page() : r.pages[0];
}

std::vector<int> pixel(const Image& im, long x, long y) {
  const std::uint8_t* p = &im.rgb[std::size_t(y * im.width + x) * 3];
  return {p[0], p[1], p[2]};
}

TEST(Preview, CompositesTheInksAsFiltersWithDotSizesAsDensities) {
  const Page page = samplePage();
  ASSERT_EQ(page.width, 2);
  ASSERT_EQ(page.height, 3);
  Image im;
  std::string error;
  ASSERT_TRUE(renderPreview(page, PreviewScale(), im, error)) << error;
  ASSERT_EQ(im.width, 2);
  ASSERT_EQ(im.height, 3);
  EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0, 255, 255}));
  EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{255, 0, 255}));
  EXPECT_EQ(pixel(im, 0, 1), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(pixel(im, 1, 1), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(pixel(im, 0, 2), (std::vector<int>{170, 255, 255}));  // light cyan, medium of three sizes
  EXPECT_EQ(pixel(im, 1, 2), (std::vector<int>{255, 255, 255}));

  ASSERT_TRUE(renderPreview(page, PreviewScale{3, 1}, im, error)) << error;
  EXPECT_EQ(im.width, 6);
  EXPECT_EQ(im.height, 9);
  EXPECT_EQ(pixel(im, 2, 2), (std::vector<int>{0, 255, 255}));
  EXPECT_EQ(pixel(im, 3, 0), (std::vector<int>{255, 0, 255}));
  EXPECT_EQ(pixel(im, 5, 5), (std::vector<int>{0, 0, 0}));

  // Reduced by 2: the four dots of the top left block average to C 1/2, M, Y and K 1/4 each; the
  // bottom block holds two dots, one of them blank.
  ASSERT_TRUE(renderPreview(page, PreviewScale{1, 2}, im, error)) << error;
  EXPECT_EQ(im.width, 1);
  EXPECT_EQ(im.height, 2);
  EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{96, 143, 143}));
  EXPECT_EQ(pixel(im, 0, 1), (std::vector<int>{213, 255, 255}));

  EXPECT_FALSE(renderPreview(page, PreviewScale{4, 1}, im, error, 50));
  EXPECT_NE(error.find("too large"), std::string::npos);
}

TEST(Preview, AReducedPreviewKeepsThePagesProportions) {
  // A page of 8 x 4 dots at 1440 x 720 dpi is a square; reduced by 2 it becomes 2 x 2 pixels.
  Page page = samplePage();
  page.width = 8;
  page.height = 4;
  page.hRes = 1440;
  page.vRes = 720;
  Image im;
  std::string error;
  ASSERT_TRUE(renderPreview(page, PreviewScale{1, 2}, im, error)) << error;
  EXPECT_EQ(im.width, 2);
  EXPECT_EQ(im.height, 2);
  page.hRes = 720;
  page.vRes = 1440;
  ASSERT_TRUE(renderPreview(page, PreviewScale{1, 2}, im, error)) << error;
  EXPECT_EQ(im.width, 4);
  EXPECT_EQ(im.height, 1);
}

TEST(Preview, InkCoversByAreaWhateverTheGrid) {
  // A 1440 x 720 page printed solid: dots sized for 720 dpi on every other column.
  StreamBuilder s;
  s.grid(1440, 720).rasterUnit(14400, 20, 10);
  for (int y = 0; y < 4; ++y) s.raster(kRasterK, 0, 1, 2, 1).raw({0xAA, 0xAA}).cr().vmove(1);
  s.ff();
  Result r = decode(s.b.data(), s.b.size(), Geometry());
  ASSERT_TRUE(r.ok());
  Page page = r.pages[0];
  ASSERT_EQ(page.width, 15);
  Image im;
  std::string error;
  for (int dotWidth : {1, 2}) {
    page.dotWidth = dotWidth;
    // Counted per cell of the grid, the page would be half black: a pixel stands for two columns or more.
    for (const PreviewScale& scale : {PreviewScale{1, 1}, PreviewScale{1, 2}}) {
      ASSERT_TRUE(renderPreview(page, scale, im, error)) << error;
      EXPECT_EQ(pixel(im, 0, 0)[0], dotWidth == 2 ? 0 : 128) << "dot width " << dotWidth << ", 1/" << scale.shrink;
    }
    // Enlarged, column 1 is a pixel of its own, covered by the dot of column 0 when dots are two wide.
    ASSERT_TRUE(renderPreview(page, PreviewScale{2, 1}, im, error)) << error;
    EXPECT_EQ(pixel(im, 2, 0)[0], dotWidth == 2 ? 0 : 255) << "dot width " << dotWidth;
  }
  // Enlarged, a cell keeps the grid's proportions: twice as tall as wide at 1440 x 720.
  ASSERT_TRUE(renderPreview(page, PreviewScale{2, 1}, im, error)) << error;
  EXPECT_EQ(im.width, 30);
  EXPECT_EQ(im.height, 16);
  // A dot two columns wide that starts on an odd column covers half of each of two pixels.
  page = Page();
  page.width = 4;
  page.height = 1;
  page.hRes = 1440;
  page.vRes = 720;
  page.dotWidth = 2;
  page.planes[kBlack].bitsPerDot = 1;
  page.planes[kBlack].width = 4;
  page.planes[kBlack].height = 1;
  page.planes[kBlack].stride = 1;
  page.planes[kBlack].data = {0x10};  // column 1 (two bits a dot)
  ASSERT_TRUE(renderPreview(page, PreviewScale(), im, error)) << error;
  ASSERT_EQ(im.width, 2);
  EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{128, 128, 128}));
  EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{128, 128, 128}));
}

TEST(Preview, PngFileHoldsThePreviewAndPlaneDumpsHoldTheDotValues) {
  const Page page = samplePage();
  Image im;
  std::string error;
  ASSERT_TRUE(renderPreview(page, PreviewScale{2, 1}, im, error)) << error;
  const std::string png = ::testing::TempDir() + "prtdecode_preview.png";
  ASSERT_TRUE(writePng(im, png, error)) << error;

  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, png.c_str()));
  img.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(long(img.width), im.width);
  EXPECT_EQ(long(img.height), im.height);
  EXPECT_EQ(back, im.rgb);
  std::remove(png.c_str());

  const std::string pgm = ::testing::TempDir() + "prtdecode_plane.pgm";
  ASSERT_TRUE(writePlaneDump(page.planes[kLightCyan], pgm, error)) << error;
  std::ifstream f(pgm, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, std::string("P5\n2 3\n3\n\0\0\0\0\x02\0", 15));
  std::remove(pgm.c_str());

  EXPECT_FALSE(writePng(im, "/nonexistent-dir/x.png", error));
  EXPECT_FALSE(writePng(Image(), png, error));
}

TEST(Preview, ScaleTextEnlargesOrReduces) {
  PreviewScale s;
  ASSERT_TRUE(parseScale("4", s));
  EXPECT_EQ(s.zoom, 4);
  EXPECT_EQ(s.shrink, 1);
  ASSERT_TRUE(parseScale("1/8", s));
  EXPECT_EQ(s.zoom, 1);
  EXPECT_EQ(s.shrink, 8);
  for (const char* bad : {"", "0", "65", "2/4", "1/0", "x", "1/", "/4", "-2"}) EXPECT_FALSE(parseScale(bad, s)) << bad;
}

}  // namespace
