#include <gtest/gtest.h>

#include <cstring>

#include "messages.h"
#include "tarn_buffer.h"

namespace {
struct Geometry {
  int planes, bits;
  unsigned margin, width;
  tagPOINT src, prt;
  int hconv;
  unsigned prtMargin, planeOffset, prtWidth, planeWidth, planeBytes, rightPad, total;
  int fdetail;
};

const Geometry kCases[] = {
    // 360 -> 720: each pixel two dots; the margin's odd dots stay in the plane line.
    {1, 1, 13, 100, {360, 360}, {720, 720}, 1, 26, 2, 200, 202, 26, 6, 26, 1},
    // 720 -> 360: two pixels a dot, the width keeps its last half pixel.
    {1, 1, 101, 101, {720, 720}, {360, 720}, -1, 50, 2, 51, 53, 7, 3, 7, 0},
    // Two bits a dot on four planes.
    {4, 2, 13, 100, {360, 360}, {720, 720}, 1, 26, 2, 200, 202, 51, 4, 204, 1},
    // Same resolution, no doubling.
    {3, 2, 0, 9, {720, 720}, {720, 720}, 0, 0, 0, 9, 9, 3, 6, 9, 0},
    // 120 -> 360 horizontally, 120 vertically.
    {1, 1, 5, 10, {120, 120}, {360, 120}, 2, 15, 7, 30, 37, 5, 3, 5, 0},
};
}  // namespace

TEST(LineBuffer, Geometry) {
  for (const Geometry& g : kCases) {
    CTarnBuffer b(g.planes, g.bits, g.margin, g.width, g.src, g.prt);
    SCOPED_TRACE(testing::Message() << "margin " << g.margin << " width " << g.width << " src " << g.src.x
                                    << " prt " << g.prt.x);
    EXPECT_EQ(b.GetHConversion(), g.hconv);
    EXPECT_EQ(b.GetPrtMarginX(), g.prtMargin);
    EXPECT_EQ(b.GetPlaneOffset(), g.planeOffset);
    EXPECT_EQ(b.GetPrtPrintAreaX(), g.prtWidth);
    EXPECT_EQ(b.GetPlaneWidth(), g.planeWidth);
    EXPECT_EQ(b.GetBufPlaneWidth(), g.planeWidth * g.bits);
    EXPECT_EQ(b.GetBufPlaneWidthBytes(), g.planeBytes);
    EXPECT_EQ(b.GetBufPlaneLeftOffset(), g.planeOffset * g.bits);
    EXPECT_EQ(b.GetBufPlaneRightOffset(), g.rightPad);
    EXPECT_EQ(b.GetFDetail(), g.fdetail);
    EXPECT_EQ(b.GetFDetailValue(100), g.fdetail ? 200u : 100u);
    // The whole line is writable and clears to zero.
    std::memset(b.GetBuffer(), 0xFF, g.total);
    b.ClearBuffer();
    for (unsigned i = 0; i < g.total; ++i) ASSERT_EQ(b.GetBuffer()[i], 0);
  }
}

TEST(LineBuffer, RefusesImpossibleGeometry) {
  const tagPOINT r360{360, 360};
  auto make = [](int planes, unsigned long width, tagPOINT src, tagPOINT prt) {
    try {
      CTarnBuffer b(planes, 1, 0, width, src, prt);
      return static_cast<const char*>(nullptr);
    } catch (const char* m) {
      return m;
    }
  };
  EXPECT_EQ(make(0, 100, r360, r360), kIllegalParameterException);
  EXPECT_EQ(make(1, 0, r360, r360), kIllegalParameterException);
  EXPECT_EQ(make(1, 100, {0, 0}, r360), kIllegalParameterException);
  EXPECT_EQ(make(4, 0xFFFFFFFFul, r360, {720, 720}), kIllegalParameterException);
  EXPECT_EQ(make(1, 100, r360, r360), nullptr);
}

TEST(LineBuffer, SeveralLinesOrNoStorage) {
  // Three lines of two planes: plane rows are counted through the whole buffer.
  CTarnBuffer lines(2, 2, 13, 100, {360, 360}, {720, 720}, 3, 1);
  EXPECT_EQ(lines.GetLineNum(), 3);
  EXPECT_EQ(lines.GetLineSize(), 2u * 51);
  EXPECT_EQ(lines.GetTotalSize(), 3u * 2 * 51);
  EXPECT_EQ(lines.GetBuffer(0), lines.GetBuffer());
  EXPECT_EQ(lines.GetBuffer(5), lines.GetBuffer() + 5 * 51);
  lines.GetBuffer(5)[50] = 0xFF;  // the last byte is the buffer's own
  lines.ClearBuffer();
  EXPECT_EQ(lines.GetBuffer(5)[50], 0);
  // Without storage the geometry is still described.
  CTarnBuffer none(4, 2, 13, 100, {360, 360}, {720, 720}, 1, 0);
  EXPECT_EQ(none.GetTotalSize(), 0u);
  EXPECT_EQ(none.GetBuffer(), nullptr);
  EXPECT_EQ(none.GetBuffer(1), nullptr);
  EXPECT_EQ(none.GetBufPlaneWidthBytes(), 51u);
  EXPECT_EQ(none.GetPrtPrintAreaX(), 200u);
  none.ClearBuffer();
  const auto thrown = [](unsigned long width, int lineCount, int allocate) -> const char* {
    try {
      CTarnBuffer b(1, 1, 0, width, {360, 360}, {360, 360}, lineCount, allocate);
    } catch (const char* m) {
      return m;
    }
    return nullptr;
  };
  EXPECT_EQ(thrown(0, 1, 0), kIllegalParameterException);
  EXPECT_EQ(thrown(100, 0, 1), kIllegalParameterException);
}
