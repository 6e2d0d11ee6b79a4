/*
 * Checks the per-line pixel converters and the colour pre-pass they can run. Each converter
 * rewrites a buffer in place for a given pixel count: packing four-byte pixels to one grey byte,
 * swapping or rotating byte order, or leaving bytes as they are. PreConvert works on three-byte
 * pixels from one buffer to another, which may be the same buffer, and returns 0 or an error code.
 * A converter built with mode 1 runs that pre-pass on the red, green and blue bytes of its layout
 * before its own conversion; modes 0 and 2 do not.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bmp_format.h"

using Bytes = std::vector<unsigned char>;

TEST(Converters, RgbxToGrey) {
  // Five four-byte pixels whose fourth byte (9) plays no part in the grey: white, black, mid grey,
  // pure red and near white. The greys are packed one byte a pixel at the front of the buffer.
  Bytes line = {255, 255, 255, 9, 0, 0, 0, 9, 100, 100, 100, 9, 255, 0, 0, 9, 254, 255, 255, 9};
  CRGBXto8BITGRAY().Convert(line.data(), 5);
  // The sixth byte, just past the five greys, reads 255; the zero-pixel call below shows a 255
  // written at the first byte as well.
  EXPECT_EQ(Bytes(line.begin(), line.begin() + 6), (Bytes{255, 0, 100, 76, 254, 255}));
  Bytes empty = {7};
  CRGBXto8BITGRAY().Convert(empty.data(), 0);
  EXPECT_EQ(empty[0], 255);
}

TEST(Converters, ByteOrderSwaps) {
  Bytes bgr = {1, 2, 3, 4, 5, 6};
  // The swap exchanges the first and third byte of each three-byte pixel, so a second call
  // restores the input.
  CBGRtoRGB().Convert(bgr.data(), 2);
  EXPECT_EQ(bgr, (Bytes{3, 2, 1, 6, 5, 4}));
  CBGRtoRGB().Convert(bgr.data(), 2);
  EXPECT_EQ(bgr, (Bytes{1, 2, 3, 4, 5, 6}));

  Bytes rgbx = {1, 2, 3, 4, 5, 6, 7, 8};
  // Each four-byte group is rotated right by one: its fourth byte moves to the front.
  CRGBXtoXRGB().Convert(rgbx.data(), 2);
  EXPECT_EQ(rgbx, (Bytes{4, 1, 2, 3, 8, 5, 6, 7}));

  Bytes same = {1, 2, 3};
  CBMPFormat().Convert(same.data(), 1);
  EXPECT_EQ(same, (Bytes{1, 2, 3}));
}

TEST(Converters, ColourPrePass) {
  // Reds dominant (2R - G - B from 1 to 256) are blended through the green and blue curves; every pixel is
  // then pushed from its mean, more in dark pixels; greys stay.
  const struct {
    Bytes in, out;
  } cases[] = {
      {{200, 100, 50}, {197, 95, 61}},  // blended, mean 117
      {{128, 0, 0}, {122, 2, 2}},       // 2R - G - B = 256 exactly
      {{10, 40, 20}, {11, 38, 20}},     // not blended, mean 23: factor -33
      {{0, 0, 30}, {1, 1, 27}},         // mean 10: factor -48
      {{255, 0, 255}, {252, 7, 252}},
      {{0, 0, 0}, {0, 0, 0}},
      {{77, 77, 77}, {77, 77, 77}},
      {{255, 255, 255}, {255, 255, 255}},
  };
  for (const auto& c : cases) {
    Bytes out(3);
    // A separate output buffer; the two-pixel case below shows the pre-pass also works in place.
    EXPECT_EQ(PreConvert(c.in.data(), out.data(), 1), 0);
    EXPECT_EQ(out, c.out) << int(c.in[0]) << " " << int(c.in[1]) << " " << int(c.in[2]);
  }
  Bytes two = {200, 100, 50, 77, 77, 77};
  EXPECT_EQ(PreConvert(two.data(), two.data(), 2), 0);  // in place
  EXPECT_EQ(two, (Bytes{197, 95, 61, 77, 77, 77}));
  Bytes keep = {200, 100, 50};
  // Error codes: 513 for a null source, 514 for a null target, 515 for a zero pixel count, and the
  // target is left untouched.
  EXPECT_EQ(PreConvert(nullptr, keep.data(), 1), 513);
  EXPECT_EQ(PreConvert(keep.data(), nullptr, 1), 514);
  Bytes target = {1, 2, 3};
  EXPECT_EQ(PreConvert(keep.data(), target.data(), 0), 515);
  EXPECT_EQ(target, (Bytes{1, 2, 3}));
}

TEST(Converters, ModeOneRunsThePrePassOnRedGreenBlueOfEveryLayout) {
  Bytes rgb = {200, 100, 50};
  CBMPFormat(1).Convert(rgb.data(), 1);
  EXPECT_EQ(rgb, (Bytes{197, 95, 61}));
  Bytes bgr = {50, 100, 200};
  // The BGR bytes are first put in RGB order, so the pre-pass sees the same red pixel as the
  // CBMPFormat case and gives the same 197, 95, 61.
  CBGRtoRGB(1).Convert(bgr.data(), 1);
  EXPECT_EQ(bgr, (Bytes{197, 95, 61}));
  Bytes rgbx = {200, 100, 50, 9, 77, 77, 77, 8};
  CRGBXtoXRGB(1).Convert(rgbx.data(), 2);
  // The fourth byte still moves to the front; the grey pixel passes the pre-pass unchanged.
  EXPECT_EQ(rgbx, (Bytes{9, 197, 95, 61, 8, 77, 77, 77}));
  Bytes grey = {200, 100, 50, 9, 0};
  CRGBXto8BITGRAY(1).Convert(grey.data(), 1);
  EXPECT_EQ(grey[0], 121);  // of 197, 95, 61
  Bytes plain = {200, 100, 50};
  // Neither mode 0 nor mode 2 runs the pre-pass, so after both calls the pixel still holds its
  // input.
  CBMPFormat(0).Convert(plain.data(), 1);
  CBMPFormat(2).Convert(plain.data(), 1);
  EXPECT_EQ(plain, (Bytes{200, 100, 50}));
}
