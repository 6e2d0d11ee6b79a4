#include <gtest/gtest.h>

#include <vector>

#include "bmp_format.h"

using Bytes = std::vector<unsigned char>;

TEST(Converters, RgbxToGrey) {
  Bytes line = {255, 255, 255, 9, 0, 0, 0, 9, 100, 100, 100, 9, 255, 0, 0, 9, 254, 255, 255, 9};
  CRGBXto8BITGRAY().Convert(line.data(), 5);
  EXPECT_EQ(Bytes(line.begin(), line.begin() + 6), (Bytes{255, 0, 100, 76, 254, 255}));
  Bytes empty = {7};
  CRGBXto8BITGRAY().Convert(empty.data(), 0);
  EXPECT_EQ(empty[0], 255);
}

TEST(Converters, ByteOrderSwaps) {
  Bytes bgr = {1, 2, 3, 4, 5, 6};
  CBGRtoRGB().Convert(bgr.data(), 2);
  EXPECT_EQ(bgr, (Bytes{3, 2, 1, 6, 5, 4}));
  CBGRtoRGB().Convert(bgr.data(), 2);
  EXPECT_EQ(bgr, (Bytes{1, 2, 3, 4, 5, 6}));

  Bytes rgbx = {1, 2, 3, 4, 5, 6, 7, 8};
  CRGBXtoXRGB().Convert(rgbx.data(), 2);
  EXPECT_EQ(rgbx, (Bytes{4, 1, 2, 3, 8, 5, 6, 7}));

  Bytes same = {1, 2, 3};
  CBMPFormat().Convert(same.data(), 1);
  EXPECT_EQ(same, (Bytes{1, 2, 3}));
}
