// Edge enhancement of one colour line.
#include <gtest/gtest.h>

#include <vector>

#include "fault_hook.h"
#include "halftone.h"

namespace {

using Line = std::vector<unsigned char>;

// A line of grey RGB pixels.
Line Grey(std::initializer_list<int> levels) {
  Line l;
  for (int v : levels)
    for (int c = 0; c < 3; ++c) l.push_back(static_cast<unsigned char>(v));
  return l;
}

// Bytes first .. first + 2 of a line: one pixel.
Line Pixel(const Line& l, size_t first) { return Line(l.begin() + first, l.begin() + first + 3); }

Line Enhance(const Line& src, int strength, int type = 1) {
  Line dst(src.size(), 0xEE);
  const ENH_INFO info{strength};
  const unsigned bytes = type == 3 ? 4 : 3;
  EXPECT_EQ(PreEnhance(static_cast<unsigned>(src.size() / bytes), src.data(), dst.data(), 0, type, &info), 0);
  return dst;
}

}  // namespace

TEST(PreEnhance, SharpensAnIsolatedPeak) {
  // A peak 40 above its neighbours gains twice itself minus the neighbours; the neighbours, 40 below
  // the peak, lose as much as they stand out.
  const Line flat = Grey({100, 100, 100, 140, 100, 100, 100});
  EXPECT_EQ(Enhance(flat, 1), Grey({100, 100, 60, 220, 60, 100, 100}));
  EXPECT_EQ(Enhance(Grey({180, 180, 180, 240, 180, 180, 180}), 1), Grey({180, 180, 120, 255, 120, 180, 180}));
  EXPECT_EQ(Enhance(Grey({100, 100, 100, 60, 100, 100, 100}), 1), Grey({100, 100, 140, 0, 140, 100, 100}));
  // Strength 2 looks two pixels out, strength 3 at both distances.
  EXPECT_EQ(Enhance(Grey({80, 100, 100, 140, 100, 100, 80}), 2), Grey({80, 100, 120, 220, 120, 100, 80}));
  EXPECT_EQ(Enhance(flat, 3), Grey({100, 100, 60, 255, 60, 100, 100}));
  EXPECT_EQ(Enhance(flat, 0), flat);
}

TEST(PreEnhance, LeavesEdgesAndShortLinesAlone) {
  // A neighbour whose red differs by 96 marks a colour edge: the peak keeps its value.
  Line edge = Grey({100, 100, 100, 140, 100, 100, 100});
  edge[4 * 3] = 140 - 96;
  EXPECT_EQ(Pixel(Enhance(edge, 1), 9), (Line{140, 140, 140}));
  edge[4 * 3] = 140 - 95;
  EXPECT_NE(Pixel(Enhance(edge, 1), 9), (Line{140, 140, 140}));
  // A luminance step of 20 to both sides is not enough; 21 is.
  EXPECT_EQ(Enhance(Grey({100, 100, 100, 120, 100, 100, 100}), 1), Grey({100, 100, 100, 120, 100, 100, 100}));
  EXPECT_EQ(Enhance(Grey({100, 100, 100, 121, 100, 100, 100}), 1), Grey({100, 100, 79, 163, 79, 100, 100}));
  // The first two and last two pixels keep their values, peaks or not.
  EXPECT_EQ(Enhance(Grey({100, 140, 100, 100, 100, 140, 100}), 1), Grey({100, 140, 60, 100, 60, 140, 100}));
  const Line shortLines[] = {Line{}, Grey({10}), Grey({10, 200}), Grey({10, 200, 10})};
  for (const Line& l : shortLines) EXPECT_EQ(Enhance(l, 3), l);
}

TEST(PreEnhance, PixelLayouts) {
  // BGR: red is the third byte.
  const Line bgr = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 40, 100, 100, 100, 100, 100, 100};
  Line out = Enhance(bgr, 1, 2);
  // Red 40 lowers the luminance by 18 (not enough); no change.
  EXPECT_EQ(out, bgr);
  // XRGB: byte 0 is neither read nor written.
  Line xrgb;
  for (int v : {100, 100, 140, 100, 100}) {
    xrgb.push_back(7);
    for (int c = 0; c < 3; ++c) xrgb.push_back(static_cast<unsigned char>(v));
  }
  out = Enhance(xrgb, 1, 3);
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_EQ(out[8], 0xEE);
  EXPECT_EQ(Pixel(out, 9), (Line{220, 220, 220}));
}

TEST(PreEnhance, RefusedCallsWriteNothing) {
  PrtFaultScope faults;
  const Line src = Grey({100, 100, 100, 140, 100, 100, 100});
  Line dst(src.size(), 0xEE);
  const Line untouched = dst;
  const ENH_INFO ok{1}, bad{4}, negative{-1};
  EXPECT_EQ(PreEnhance(7, src.data(), dst.data(), 0, 4, &ok), 517);
  EXPECT_EQ(PreEnhance(7, src.data(), dst.data(), 0, 0, &bad), 517);  // the type is tested first
  EXPECT_EQ(PreEnhance(7, src.data(), dst.data(), 0, 1, &bad), 518);
  EXPECT_EQ(PreEnhance(7, src.data(), dst.data(), 0, 1, &negative), 518);
  EXPECT_EQ(PreEnhance(7, src.data(), dst.data(), 0, 1, nullptr), 518);
  PrtFaultFailNextAllocation(1);
  EXPECT_EQ(PreEnhance(7, src.data(), dst.data(), 0, 1, &ok), HT_ERR_ALLOC);
  PrtFaultFailNextLock(1);
  EXPECT_EQ(PreEnhance(7, src.data(), dst.data(), 0, 1, &ok), HT_ERR_LOCK);
  EXPECT_EQ(dst, untouched);
  PrtFaultFailNextUnlock(1);
  EXPECT_EQ(PreEnhance(7, src.data(), dst.data(), 0, 1, &ok), HT_ERR_UNLOCK);
  PrtFaultFailNextFree(1);
  EXPECT_EQ(PreEnhance(7, src.data(), dst.data(), 0, 1, &ok), HT_ERR_FREE);
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);  // the temporary line goes whatever the release reports
}
