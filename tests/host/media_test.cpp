#include <gtest/gtest.h>

#include <cmath>

#include "media.h"

using host::computeGeometry;
using host::findMediaSize;

TEST(HostMedia, KnowsEveryMediaSizeKeywordOfPluginA) {
  const char* keywords[] = {"A6",  "A5",     "A4",     "B5",    "LGL",   "LT",    "PHOTO",  "EXE",
                            "HLT", "INDEX5", "INDEX8", "ENV10", "ENVDL", "ENVC6", "ENV5X8", "PANORAM"};
  for (const char* k : keywords) EXPECT_NE(findMediaSize(k), nullptr) << k;
  EXPECT_EQ(findMediaSize("a4"), nullptr);
  EXPECT_EQ(findMediaSize(""), nullptr);
}

// The photo sizes whose names fix them, exact; the keywords whose names fix none stay unknown and are
// told apart from misspellings.
TEST(HostMedia, PhotoSizesTheNamesFix) {
  struct Case {
    const char* media;
    int32_t widthUm, lengthUm;
  } cases[] = {
      {"4X6", 101600, 152400}, {"4X6FULL", 101600, 152400}, {"L", 89000, 127000}, {"2L", 127000, 178000}};
  for (const Case& c : cases) {
    const host::MediaSize* m = findMediaSize(c.media);
    ASSERT_NE(m, nullptr) << c.media;
    EXPECT_EQ(m->widthUm, c.widthUm) << c.media;
    EXPECT_EQ(m->lengthUm, c.lengthUm) << c.media;
    EXPECT_FALSE(host::isUnsizedMediaSize(c.media));
  }
  for (const char* k : {"NC", "LL", "WX100", "WX200"}) {
    EXPECT_EQ(findMediaSize(k), nullptr) << k;
    EXPECT_TRUE(host::isUnsizedMediaSize(k)) << k;
  }
  EXPECT_FALSE(host::isUnsizedMediaSize("nc"));
  EXPECT_FALSE(host::isUnsizedMediaSize("A3"));
}

TEST(HostMedia, WorkedGeometries) {
  struct Case {
    const char* media;
    int res;
    host::PageGeometry expect;  // paper w, l, left, top, area w, l
  } cases[] = {
      // 210 x 297 mm at 360: 2976.4 x 4209.4 px; 3 mm is 42.5 px, 14 mm 198.4 px.
      {"A4", 360, {2976, 4209, 43, 43, 2890, 3967}},
      // Letter is exact at any resolution: 8.5 x 11 in at 720; 3 mm is 85.04 px, 14 mm 396.9 px.
      {"LT", 720, {6120, 7920, 86, 86, 5948, 7437}},
      {"PHOTO", 120, {480, 720, 15, 15, 450, 638}},
      {"PANORAM", 360, {2976, 8418, 43, 43, 2890, 8176}},
      {"ENV10", 360, {1485, 3420, 43, 43, 1399, 3178}},
      // 89 x 127 mm at 720: 2522.8 x 3600 px.
      {"L", 720, {2522, 3600, 86, 86, 2350, 3117}},
  };
  for (const Case& c : cases) {
    const host::PageGeometry g = computeGeometry(*findMediaSize(c.media), c.res);
    EXPECT_EQ(g.paperWidth, c.expect.paperWidth) << c.media;
    EXPECT_EQ(g.paperLength, c.expect.paperLength) << c.media;
    EXPECT_EQ(g.leftMargin, c.expect.leftMargin) << c.media;
    EXPECT_EQ(g.topMargin, c.expect.topMargin) << c.media;
    EXPECT_EQ(g.printAreaWidth, c.expect.printAreaWidth) << c.media;
    EXPECT_EQ(g.printAreaLength, c.expect.printAreaLength) << c.media;
  }
}

TEST(HostMedia, PrintableAreaStaysOnTheSheetForEverySizeAndResolution) {
  for (const host::MediaSize* m = host::mediaSizes(); m->keyword; ++m) {
    for (int res : {120, 180, 240, 360, 720, 1440, 2880}) {
      const host::PageGeometry g = computeGeometry(*m, res);
      const double exactW = m->widthUm * res / 25400.0, exactL = m->lengthUm * res / 25400.0;
      EXPECT_LE(g.paperWidth, exactW) << m->keyword << " " << res;
      EXPECT_GT(g.paperWidth + 1, exactW) << m->keyword << " " << res;
      EXPECT_LE(g.paperLength, exactL) << m->keyword << " " << res;
      EXPECT_GT(g.paperLength + 1, exactL) << m->keyword << " " << res;
      EXPECT_GE(g.leftMargin, host::kMarginLeftUm * res / 25400.0);
      EXPECT_GE(g.topMargin, host::kMarginTopUm * res / 25400.0);
      EXPECT_GT(g.printAreaWidth, 0);
      EXPECT_GT(g.printAreaLength, 0);
      // What is left right of and below the printable area is at least the documented margin.
      EXPECT_GE(g.paperWidth - g.leftMargin - g.printAreaWidth, host::kMarginRightUm * res / 25400.0);
      EXPECT_GE(g.paperLength - g.topMargin - g.printAreaLength, host::kMarginBottomUm * res / 25400.0);
    }
  }
}
