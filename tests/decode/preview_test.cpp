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

TEST(Preview, APageWithLightInksIsDrawnByCoverageAsFilters) {
  const Page page = samplePage();
  ASSERT_EQ(page.width, 2);
  ASSERT_EQ(page.height, 3);
  Image im;
  std::string error;
  bool proofed = true;
  ASSERT_TRUE(renderPreview(page, PreviewScale(), MediaClass::Coated, im, error, std::size_t(1) << 27, &proofed)) << error;
  EXPECT_FALSE(proofed) << "the printer model has no light inks";
  ASSERT_EQ(im.width, 2);
  ASSERT_EQ(im.height, 3);
  EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0, 255, 255}));
  EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{255, 0, 255}));
  EXPECT_EQ(pixel(im, 0, 1), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(pixel(im, 1, 1), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(pixel(im, 0, 2), (std::vector<int>{170, 255, 255}));  // light cyan, medium of three sizes
  EXPECT_EQ(pixel(im, 1, 2), (std::vector<int>{255, 255, 255}));

  ASSERT_TRUE(renderPreview(page, PreviewScale{3, 1}, MediaClass::Coated, im, error)) << error;
  EXPECT_EQ(im.width, 6);
  EXPECT_EQ(im.height, 9);
  EXPECT_EQ(pixel(im, 2, 2), (std::vector<int>{0, 255, 255}));
  EXPECT_EQ(pixel(im, 3, 0), (std::vector<int>{255, 0, 255}));
  EXPECT_EQ(pixel(im, 5, 5), (std::vector<int>{0, 0, 0}));

  // Reduced by 2: the four dots of the top left block average to C 1/2, M, Y and K 1/4 each; the
  // bottom block holds two dots, one of them blank.
  ASSERT_TRUE(renderPreview(page, PreviewScale{1, 2}, MediaClass::Coated, im, error)) << error;
  EXPECT_EQ(im.width, 1);
  EXPECT_EQ(im.height, 2);
  EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{96, 143, 143}));
  EXPECT_EQ(pixel(im, 0, 1), (std::vector<int>{213, 255, 255}));

  EXPECT_FALSE(renderPreview(page, PreviewScale{4, 1}, MediaClass::Coated, im, error, 50));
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
  ASSERT_TRUE(renderPreview(page, PreviewScale{1, 2}, MediaClass::Coated, im, error)) << error;
  EXPECT_EQ(im.width, 2);
  EXPECT_EQ(im.height, 2);
  page.hRes = 720;
  page.vRes = 1440;
  ASSERT_TRUE(renderPreview(page, PreviewScale{1, 2}, MediaClass::Coated, im, error)) << error;
  EXPECT_EQ(im.width, 4);
  EXPECT_EQ(im.height, 1);
}

// A page of the printer model's inks: `rows` rasters of `cols` cells, each ink filled with `pattern`
// (a byte of four two-bit cells) where its mask bit (1 K, 2 C, 4 M, 8 Y) is set.
Page modelPage(unsigned hRes, unsigned vRes, long cols, long rows, unsigned inks, std::uint8_t pattern, int bits = 2) {
  Page page;
  page.width = cols;
  page.height = rows;
  page.hRes = hRes;
  page.vRes = vRes;
  for (int k : {kBlack, kCyan, kMagenta, kYellow}) {
    if (!(inks & (1u << k))) continue;
    Plane& p = page.planes[k];
    p.bitsPerDot = bits;
    p.width = cols;
    p.height = rows;
    p.stride = (cols + 3) / 4;
    p.data.assign(std::size_t(p.stride * rows), pattern);
  }
  return page;
}

std::vector<int> proofOf(const Page& page, const PreviewScale& scale, MediaClass media, long x = 0, long y = 0) {
  Image im;
  std::string error;
  bool proofed = false;
  EXPECT_TRUE(renderPreview(page, scale, media, im, error, std::size_t(1) << 27, &proofed)) << error;
  EXPECT_TRUE(proofed);
  return im.width > x && im.height > y ? pixel(im, x, y) : std::vector<int>{};
}

TEST(SoftProof, SolidInksTakeTheModelsMeasuredColours) {
  // Large dots in every cell cover the paper: each pixel is the measured overprint of its inks, as
  // sRGB relative to the paper white. Pinned values of the reference data sets.
  struct Case {
    unsigned inks;
    MediaClass media;
    std::vector<int> rgb;
  } cases[] = {
      {0, MediaClass::Coated, {255, 255, 255}},
      {1 << kCyan, MediaClass::Coated, {0, 160, 228}},
      {1 << kMagenta, MediaClass::Coated, {230, 12, 128}},
      {1 << kYellow, MediaClass::Coated, {255, 238, 0}},
      {1 << kBlack, MediaClass::Coated, {43, 43, 42}},
      {(1 << kMagenta) | (1 << kYellow), MediaClass::Coated, {228, 31, 37}},
      {1 << kCyan, MediaClass::Uncoated, {0, 166, 224}},
      {1 << kBlack, MediaClass::Uncoated, {84, 78, 74}},
      {1 << kCyan, MediaClass::Unknown, {0, 160, 228}},  // coated when not said
  };
  for (const Case& c : cases) {
    const Page page = modelPage(720, 720, 16, 16, c.inks, 0xFF);
    EXPECT_EQ(proofOf(page, PreviewScale{1, 4}, c.media, 1, 1), c.rgb) << "inks " << c.inks << " media " << int(c.media);
  }
}

TEST(SoftProof, OneInkLooksTheSameOnEveryGrid) {
  // Solid black: large dots in every cell at 720 x 720; at 1440 x 720 on every other column (the
  // alternate curve's fill); one-bit planes fire the largest dot. Half the cells at medium size.
  const std::vector<int> solid = proofOf(modelPage(720, 720, 64, 64, 1 << kBlack, 0xFF), PreviewScale{1, 4}, MediaClass::Coated, 2, 2);
  EXPECT_EQ(proofOf(modelPage(1440, 720, 128, 64, 1 << kBlack, 0xCC), PreviewScale{1, 4}, MediaClass::Coated, 2, 2), solid);
  EXPECT_EQ(proofOf(modelPage(360, 360, 32, 32, 1 << kBlack, 0x55, 1), PreviewScale{1, 2}, MediaClass::Coated, 2, 2), solid);
  const std::vector<int> half = proofOf(modelPage(720, 720, 64, 64, 1 << kBlack, 0x88), PreviewScale{1, 4}, MediaClass::Coated, 2, 2);
  EXPECT_GT(half[0], solid[0] + 40) << "half the cells with medium dots leave paper showing";
  EXPECT_EQ(half[0], half[1]);
  EXPECT_EQ(half[1], half[2]);
}

TEST(SoftProof, EnlargedEveryPixelOfAUnitIsItsColour) {
  // A proof pixel is a 720th of an inch at least; enlarged, it is drawn as a block.
  Page page = modelPage(720, 720, 4, 4, 0, 0);
  page.planes[kCyan] = modelPage(720, 720, 4, 4, 1 << kCyan, 0xC0).planes[kCyan];  // column 0 only
  Image im;
  std::string error;
  ASSERT_TRUE(renderPreview(page, PreviewScale{3, 1}, MediaClass::Coated, im, error)) << error;
  ASSERT_EQ(im.width, 12);
  ASSERT_EQ(im.height, 12);
  for (long x = 0; x < 3; ++x) EXPECT_EQ(pixel(im, x, 5), pixel(im, 0, 0));
  EXPECT_LT(pixel(im, 0, 0)[0], 100) << "the cyan column";
  EXPECT_GT(pixel(im, 11, 11)[0], 200) << "paper beside it, a little of the disc reaching over";
}

TEST(Preview, PngFileHoldsThePreviewAndPlaneDumpsHoldTheDotValues) {
  const Page page = samplePage();
  Image im;
  std::string error;
  ASSERT_TRUE(renderPreview(page, PreviewScale{2, 1}, MediaClass::Coated, im, error)) << error;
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
