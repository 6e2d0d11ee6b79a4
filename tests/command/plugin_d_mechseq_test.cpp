// plugin_d's mechanism-sequence decisions: the main and gap values by paper and media for its feed type,
// what leaves them alone, and what the decisions give for other mode flags and feed types.
#include <gtest/gtest.h>

#include "mechseq.h"
#include "plugin_d.h"

namespace {

enum Size {
  LT = 1, LGL = 5, EXE = 7, A4 = 9, A5 = 11, B5 = 13, ENV10 = 20, ENVDL = 27, ENVC6 = 31, A6 = 260,
  HLT = 266, INDEX5 = 267, INDEX8 = 268, PHOTO = 269, PANORAM = 270, ENV5X8 = 271, WX100 = 278, WX200 = 279,
  F4X6 = 280, L = 281, NC = 282, LL = 283, L2 = 284, F4X6FULL = 285
};
enum Media { PLAIN = 0, FINE = 1, SFINE = 2, OHP = 3, GFILM = 4, GPAPER = 5, RZPHOTO = 18, RZMATT = 23 };
constexpr int kMf1 = 0x1805;

tagPRTSNSETSTRUCT Input(int size, int media, int y = 720, int weave = 0, int type = 19, int mf1 = kMf1) {
  tagPRTSNSETSTRUCT in{};
  in.feedSeqType = static_cast<uint16_t>(type);
  in.modeFlags1 = static_cast<uint16_t>(mf1);
  in.mediaSize = size;
  in.mediaType = media;
  in.prtResX = 720;
  in.prtResY = y;
  in.dotSize = 16;
  in.weave = weave;
  in.bin = 7;
  return in;
}

std::pair<int, int> Values(const tagPRTSNSETSTRUCT& in) {
  int main = 99, gap = 99;
  plugin_d::GetSNParam(&in, &main);
  plugin_d::GetSNParam_Gap(&in, &gap);
  return {main, gap};
}

}  // namespace

TEST(PluginDMechSeq, MainAndGapByPaperAndMedia) {
  const struct Case {
    int size, media, y, weave, main, gap;
  } cases[] = {
      // Plain letter and A4: 6 with the weave or above 360 dpi down the page, else 1.
      {A4, PLAIN, 360, 0, 1, 0},  {A4, PLAIN, 360, 1, 6, 0},  {A4, PLAIN, 720, 0, 6, 0},  {A4, PLAIN, 720, 1, 6, 0},
      {LT, PLAIN, 360, 0, 1, 0},  {LT, PLAIN, 720, 1, 6, 0},  {A4, GPAPER, 720, 1, 2, 1}, {LT, RZPHOTO, 720, 1, 2, 1},
      {A4, RZMATT, 360, 0, 2, 1}, {A4, FINE, 720, 1, 0, 0},   {LT, GFILM, 720, 1, 0, 0},  {A4, OHP, 360, 1, 0, 0},
      {LGL, GPAPER, 720, 1, 2, 1}, {EXE, PLAIN, 720, 1, 0, 0}, {A5, RZPHOTO, 720, 1, 2, 1}, {B5, SFINE, 720, 1, 0, 0},
      {HLT, RZMATT, 720, 1, 2, 1},
      // Envelopes: 4 and 2 on every media.
      {ENV10, PLAIN, 720, 1, 4, 2}, {ENVDL, GPAPER, 720, 1, 4, 2}, {ENVC6, GFILM, 720, 1, 4, 2},
      {ENV5X8, RZPHOTO, 360, 0, 4, 2},
      // A6: 8 on film, else 3; index cards 3.
      {A6, GFILM, 720, 1, 8, 1}, {A6, PLAIN, 720, 1, 3, 1}, {A6, GPAPER, 720, 1, 3, 1}, {INDEX5, GFILM, 720, 1, 3, 1},
      {INDEX5, PLAIN, 720, 1, 3, 1}, {INDEX8, RZPHOTO, 720, 1, 3, 1},
      {PHOTO, PLAIN, 720, 1, 2, 0},  {PHOTO, GPAPER, 720, 1, 2, 1}, {PANORAM, PLAIN, 720, 1, 2, 0},
      {WX100, PLAIN, 720, 1, 2, 1},  {WX200, GFILM, 720, 1, 2, 1},
      // Photo sizes: 0, and the gap 1 only on glossy, photo and matte paper.
      {L, PLAIN, 720, 1, 0, 0}, {L, GPAPER, 720, 1, 0, 1}, {L, RZPHOTO, 720, 1, 0, 1}, {L, RZMATT, 720, 1, 0, 1},
      {L, GFILM, 720, 1, 0, 0}, {F4X6, PLAIN, 720, 1, 0, 0}, {NC, GPAPER, 720, 1, 0, 1}, {LL, FINE, 720, 1, 0, 0},
      {L2, RZPHOTO, 720, 1, 0, 1}, {F4X6FULL, RZMATT, 720, 1, 0, 1}, {1000, PLAIN, 720, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " media " << c.media << " y " << c.y << " weave " << c.weave);
    const tagPRTSNSETSTRUCT in = Input(c.size, c.media, c.y, c.weave);
    EXPECT_EQ(Values(in), std::make_pair(c.main, c.gap));
    // Neither value depends on the horizontal resolution, high speed, dot size or paper source.
    for (int x : {120, 360, 1440, 2880})
      for (int bidir : {0, 1})
        for (int dot : {2, 16, 19})
          for (int bin : {7, 256, 257, 258, 259}) {
            tagPRTSNSETSTRUCT other = in;
            other.prtResX = x;
            other.bidirectional = bidir;
            other.dotSize = static_cast<uint16_t>(dot);
            other.bin = bin;
            ASSERT_EQ(Values(other), std::make_pair(c.main, c.gap)) << x << " " << bidir << " " << dot << " " << bin;
          }
  }
}

// With bit 0 of mode flags 1 clear the main value does not look at the feed type: bit 6 set picks by
// envelope and A6-like sizes, bit 6 clear gives 0. Other feed types (18 among them) have no decisions.
TEST(PluginDMechSeq, OtherModeFlagsAndFeedTypes) {
  const struct Case {
    int type, mf1, size, main, gap;
  } cases[] = {
      {19, 0x40, ENV10, 1, 2}, {19, 0x40, ENVDL, 1, 2}, {19, 0x40, A6, 0, 1}, {19, 0x40, 263, 0, 0},
      {19, 0x40, 264, 0, 0},   {19, 0x40, A4, -1, 0},   {19, 0x40, ENVC6, -1, 2}, {19, 0x1304, ENV10, 0, 2},
      {19, 0, A4, 0, 0},       {18, 0x40, ENV10, 1, -1}, {17, 0x40, LT, -1, -1}, {18, 0, A4, 0, -1},
      {18, kMf1, A4, -1, -1},  {17, kMf1, ENV10, -1, -1}, {20, kMf1, A6, -1, -1}, {0, kMf1, L, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " mf1 " << std::hex << c.mf1 << std::dec << " size " << c.size);
    EXPECT_EQ(Values(Input(c.size, PLAIN, 720, 1, c.type, c.mf1)), std::make_pair(c.main, c.gap));
  }
}
