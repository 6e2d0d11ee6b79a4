/*
 * Exercises the page sources through their only shared path: renderPage asks a LineSource for
 * every row, top to bottom, into one interleaved buffer, and the test reads pixels back from that
 * buffer. An ImagePage is built from an image, a PageFormat (width, height, channels), the page
 * resolution, the image's dpi (0 when it is fitted) and a ScaleFilter. The placement getters are
 * checked against the black pixels that actually land on a white page. ChartPage is checked twice:
 * its one-channel rendering must equal the luminance of its colour rendering, and colourAt is
 * probed for patches, a ramp and fine lines.
 */
#include <gtest/gtest.h>

#include <vector>

#include "chart.h"
#include "page.h"

using host::Image;
using host::ImagePage;
using host::PageFormat;
using host::ScaleFilter;

namespace {

// The tests pass pixels row by row with the channels of each pixel together, as the checkerboard's
// index arithmetic assumes.
Image makeImage(int w, int h, int channels, std::vector<uint8_t> pixels) {
  Image im;
  im.width = w;
  im.height = h;
  im.channels = channels;
  im.pixels = std::move(pixels);
  return im;
}

std::vector<uint8_t> renderPage(host::LineSource& page, const PageFormat& f) {
  // The size is cast before multiplying so that width × height × channels is computed in size_t,
  // not int.
  std::vector<uint8_t> out(static_cast<size_t>(f.width) * f.height * f.channels);
  // Row y starts at y × width × channels bytes, and each renderLine call fills exactly one row.
  for (int y = 0; y < f.height; ++y) page.renderLine(y, out.data() + static_cast<size_t>(y) * f.width * f.channels);
  return out;
}

}  // namespace

TEST(HostPage, PlacesImagesToFitOrAtTheirResolutionCentred) {
  struct Case {
    const char* name;
    int imageW, imageH, pageW, pageH, resolution, dpi;
    int left, top, width, height;
  } cases[] = {
      {"wide image fills the width", 4, 2, 100, 100, 360, 0, 0, 25, 100, 50},
      {"tall image fills the height", 2, 4, 100, 100, 360, 0, 25, 0, 50, 100},
      {"small image is enlarged", 3, 3, 90, 60, 360, 0, 15, 0, 60, 60},
      {"image at half the page resolution doubles", 10, 10, 100, 100, 360, 180, 40, 40, 20, 20},
      {"image at its resolution is cropped, centred", 200, 50, 100, 100, 360, 360, -50, 25, 200, 50},
  };
  // Worked case "wide image fills the width": a 4×2 image scaled by 25 becomes 100×50 and is
  // centred at top (100−50)/2 = 25. At dpi 180 on a 360 page, 10 pixels become 20, placed at
  // (100−20)/2 = 40. At equal resolution, 200 pixels on a 100-pixel page give left (100−200)/2 =
  // −50.
  for (const Case& c : cases) {
    const PageFormat f{c.pageW, c.pageH, 3};
    // The image is one channel of zeros and the page has three channels, so this also passes
    // through the grey-to-colour path.
    ImagePage page(makeImage(c.imageW, c.imageH, 1, std::vector<uint8_t>(c.imageW * c.imageH, 0)), f, c.resolution,
                   c.dpi, ScaleFilter::Box);
    EXPECT_EQ(page.left(), c.left) << c.name;
    EXPECT_EQ(page.top(), c.top) << c.name;
    EXPECT_EQ(page.placedWidth(), c.width) << c.name;
    EXPECT_EQ(page.placedHeight(), c.height) << c.name;
    // The image is black and the page white: count the black pixels to see where it landed.
    const std::vector<uint8_t> px = renderPage(page, f);
    for (int y = 0; y < c.pageH; ++y)
      for (int x = 0; x < c.pageW; ++x) {
        const bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
        // Only the first channel of each page pixel is checked.
        ASSERT_EQ(px[(static_cast<size_t>(y) * c.pageW + x) * 3], inside ? 0 : 255)
            << c.name << " at " << x << "," << y;
      }
  }
}

TEST(HostPage, BoxFilterAveragesAndNearestPicks) {
  // A 4x4 checkerboard shrunk to 2x2: the box filter gives mid grey, nearest keeps one of the squares.
  std::vector<uint8_t> board(16);
  // A pixel is 255 when its row plus column is odd. Each 2×2 block then holds two blacks and two
  // whites, averaging 127.5, which the box result of 128 shows rounded up.
  for (int i = 0; i < 16; ++i) board[i] = ((i % 4) + (i / 4)) % 2 ? 255 : 0;
  const PageFormat f{2, 2, 1};
  ImagePage box(makeImage(4, 4, 1, board), f, 360, 0, ScaleFilter::Box);
  EXPECT_EQ(renderPage(box, f), std::vector<uint8_t>(4, 128));
  ImagePage nearest(makeImage(4, 4, 1, board), f, 360, 0, ScaleFilter::Nearest);
  // Nearest copies a single source pixel, so no mixed value may appear.
  for (uint8_t v : renderPage(nearest, f)) EXPECT_TRUE(v == 0 || v == 255) << int(v);

  // Enlarging repeats each pixel whichever the filter.
  const PageFormat wide{4, 2, 1};
  for (ScaleFilter filter : {ScaleFilter::Box, ScaleFilter::Nearest}) {
    // Two pixels on a 4×2 page scale by 2 both ways, so each value fills a 2×2 block.
    ImagePage page(makeImage(2, 1, 1, {10, 200}), wide, 360, 0, filter);
    EXPECT_EQ(renderPage(page, wide), (std::vector<uint8_t>{10, 10, 200, 200, 10, 10, 200, 200}));
  }
}

TEST(HostPage, ConvertsBetweenColourAndGrey) {
  const PageFormat grey{1, 1, 1}, colour{1, 1, 3};
  ImagePage toGrey(makeImage(1, 1, 3, {255, 0, 0}), grey, 360, 0, ScaleFilter::Box);
  // 255 × 0.30 = 76.5, and the expected 77 shows it rounded up.
  EXPECT_EQ(renderPage(toGrey, grey), (std::vector<uint8_t>{77}));  // 30% of red
  ImagePage toColour(makeImage(1, 1, 1, {90}), colour, 360, 0, ScaleFilter::Box);
  EXPECT_EQ(renderPage(toColour, colour), (std::vector<uint8_t>{90, 90, 90}));
}

TEST(HostChart, HoldsPatchesRampsAndLinesAtAnySize) {
  // The tiny 31×17 and 1×1 sizes check that the chart layout still renders when its parts shrink
  // to nothing.
  for (const PageFormat size : {PageFormat{300, 420, 3}, PageFormat{31, 17, 3}, PageFormat{1, 1, 3}}) {
    host::ChartPage colour(size);
    const std::vector<uint8_t> px = renderPage(colour, size);
    PageFormat monoFormat = size;
    monoFormat.channels = 1;
    host::ChartPage mono(monoFormat);
    const std::vector<uint8_t> grey = renderPage(mono, monoFormat);
    for (size_t i = 0; i < grey.size(); ++i)
      ASSERT_EQ(grey[i], host::luminance(px[3 * i], px[3 * i + 1], px[3 * i + 2])) << i;
  }

  const PageFormat f{400, 560, 3};
  host::ChartPage chart(f);
  // has scans every pixel through colourAt, not through a rendered buffer.
  auto has = [&](uint8_t r, uint8_t g, uint8_t b) {
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const auto c = chart.colourAt(x, y);
        if (c.r == r && c.g == g && c.b == b) return true;
      }
    return false;
  };
  EXPECT_TRUE(has(0, 255, 255) && has(255, 0, 255) && has(255, 255, 0)) << "cyan, magenta, yellow patches";
  EXPECT_TRUE(has(255, 0, 0) && has(0, 255, 0) && has(0, 0, 255)) << "red, green, blue patches";
  EXPECT_TRUE(has(128, 255, 255)) << "half tints";
  // Column 0 is the left edge of the printable area, where the frame must be black.
  EXPECT_EQ(chart.colourAt(0, 100).r, 0) << "frame on the printable edge";

  // A grey ramp runs from black to white without stepping back.
  const int rampY = f.height * 32 / 100;
  int previous = -1, first = -1, last = -1;
  // width / 40 is 10 here, so x runs from 10 to 389.
  for (int x = f.width / 40; x < f.width - f.width / 40; ++x) {  // inside the side margins
    const auto c = chart.colourAt(x, rampY);
    ASSERT_TRUE(c.r == c.g && c.g == c.b) << x;
    // Each step may stay level or rise but never fall, starting from −1 so any first value passes.
    ASSERT_GE(c.r, previous) << x;
    previous = c.r;
    if (first < 0) first = c.r;
    last = c.r;
  }
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 255);

  // Single-pixel lines: somewhere in the line block a black pixel stands between two white ones.
  bool fineLine = false;
  // Row 420 of 560. The scan covers the left half, x from 1 to 198, so both neighbours always
  // exist.
  const int lineY = f.height * 75 / 100;
  for (int x = 1; x + 1 < f.width / 2; ++x) {
    if (chart.colourAt(x, lineY).r == 0 && chart.colourAt(x - 1, lineY).r == 255 &&
        chart.colourAt(x + 1, lineY).r == 255)
      fineLine = true;
  }
  EXPECT_TRUE(fineLine);
}
