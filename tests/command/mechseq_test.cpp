/*
 * Drives the mechanism-sequence choices through fixed cases. GetSNParam picks a value from
 * built-in decision tables by feed type, mode flags, paper size, media, resolution and direction;
 * GetSNParam_Gap picks a second value; GetFeedSpeed picks a speed. The other tests build resource
 * tables in a TestModel and read them through GetSNRscTable, the profile overload of GetSNParam
 * and GetSNParamLFP. Malformed or absent tables are checked against the exception message they
 * raise.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mechseq.h"
#include "test_support.h"

using cmdtest::TestModel;
using cmdtest::Thrown;

namespace {

// The feed type and first mode flags go into 16-bit fields, which is why 0xFFFF is a usable test
// value. The defaults give 720 x 720 without bidirectional printing.
tagPRTSNSETSTRUCT Input(int type, int mf1, int size, int media, int x = 720, int y = 720, int bidir = 0) {
  tagPRTSNSETSTRUCT in{};
  in.feedSeqType = static_cast<uint16_t>(type);
  in.modeFlags1 = static_cast<uint16_t>(mf1);
  in.mediaSize = size;
  in.mediaType = media;
  in.prtResX = x;
  in.prtResY = y;
  in.bidirectional = bidir;
  return in;
}

struct SnCase {
  int type, mf1, size, media, x, y, bidir, expected;
};

// Cells of every decision table, chosen to cross each row and column boundary.
const SnCase kSnCases[] = {
    // type 16
    {16, 1, 9, 0, 720, 720, 0, 0},
    {16, 1, 9, 0, 360, 120, 0, 1},
    {16, 1, 9, 23, 720, 720, 0, 2},
    {16, 1, 20, 3, 720, 720, 0, 4},
    {16, 1, 260, 4, 720, 720, 0, 7},
    {16, 1, 263, 0, 720, 720, 0, 3},
    {16, 1, 264, 4, 720, 720, 0, 3},
    {16, 1, 5, 5, 720, 720, 0, 2},
    {16, 1, 266, 0, 360, 120, 0, 0},
    {16, 1, 279, 1, 720, 720, 0, 2},
    {16, 1, 273, 0, 720, 720, 0, 6},
    {16, 1, 276, 2, 720, 720, 0, 5},
    {16, 1, 28, 5, 720, 720, 0, 0},
    {16, 1, 999, 23, 720, 720, 0, 0},
    // type 12 reads bidirectional
    {12, 1, 9, 0, 720, 720, 1, 5},
    {12, 1, 9, 0, 720, 720, 0, 1},
    {12, 1, 1, 0, 360, 180, 0, 5},
    {12, 1, 9, 5, 720, 720, 0, 6},
    {12, 1, 9, 1, 720, 720, 0, 1},
    {12, 1, 269, 5, 720, 720, 0, 7},
    {12, 1, 271, 5, 720, 720, 0, 4},
    {12, 1, 11, 6, 720, 720, 0, 6},
    {12, 1, 11, 7, 720, 720, 0, 0},
    // types 1 to 15
    {1, 1, 267, 3, 720, 720, 0, 3},
    {1, 1, 268, 7, 720, 720, 0, 2},
    {1, 1, 9, 4, 720, 720, 0, 1},
    {1, 1, 9, 0, 720, 720, 0, 1},
    {2, 1, 5, 0, 720, 720, 0, 1},
    {2, 1, 263, 4, 720, 720, 0, 3},
    {2, 1, 264, 1, 720, 720, 0, 2},
    {2, 1, 11, 1, 720, 720, 0, 0},
    {3, 1, 28, 6, 720, 720, 0, 2},
    {3, 1, 31, 6, 720, 720, 0, 0},
    {4, 1, 9, 5, 720, 720, 0, 4},
    {4, 1, 9, 0, 720, 720, 0, 0},
    {4, 1, 267, 0, 720, 720, 0, 4},
    {4, 1, 264, 5, 720, 720, 0, 2},
    {5, 1, 279, 6, 720, 720, 0, 4},
    {5, 1, 278, 1, 720, 720, 0, 2},
    {7, 1, 9, 1, 720, 720, 0, 1},
    {7, 1, 271, 0, 720, 720, 0, 3},
    {6, 1, 31, 3, 720, 720, 0, 2},
    {6, 1, 292, 1, 720, 720, 0, 2},
    {6, 1, 292, 3, 720, 720, 0, 1},
    {6, 1, 9, 6, 720, 720, 0, 2},
    {6, 1, 9, 2, 720, 720, 0, 1},
    {8, 1, 269, 0, 720, 720, 0, 2},
    {8, 1, 268, 0, 720, 720, 0, 0},
    {9, 1, 9, 14, 360, 120, 0, 5},
    {9, 1, 9, 14, 360, 360, 0, 1},
    {9, 1, 1, 23, 720, 720, 0, 3},
    {9, 1, 271, 23, 720, 720, 0, 4},
    {9, 1, 263, 23, 720, 720, 0, 3},
    {9, 1, 275, 0, 720, 720, 0, 4},
    {9, 1, 275, 7, 720, 720, 0, 4},
    {9, 1, 11, 6, 720, 720, 0, 6},
    {11, 1, 276, 2, 720, 720, 0, 4},
    {11, 1, 272, 3, 720, 720, 0, 3},
    {11, 1, 273, 0, 720, 720, 0, 2},
    {11, 1, 9, 14, 720, 720, 0, 1},
    {13, 1, 9, 23, 720, 720, 0, 6},
    {13, 1, 31, 23, 720, 720, 0, 4},
    {13, 1, 278, 23, 720, 720, 0, 2},
    {13, 1, 11, 23, 720, 720, 0, 6},
    {13, 1, 9, 2, 360, 120, 0, 5},
    {14, 1, 260, 0, 720, 720, 0, 0},
    {15, 1, 260, 0, 720, 720, 0, 2},
    {14, 1, 272, 23, 720, 720, 0, 7},
    {15, 1, 274, 14, 720, 720, 0, 4},
    {14, 1, 9, 0, 360, 120, 0, 5},
    // type 17 reads the x resolution
    {17, 1, 1, 0, 360, 720, 0, 5},
    {17, 1, 1, 0, 720, 360, 0, 1},
    {17, 1, 269, 18, 720, 720, 0, 7},
    {17, 1, 11, 18, 720, 720, 0, 6},
    {17, 1, 271, 3, 720, 720, 0, 3},
    // types without a table
    {0, 1, 9, 0, 720, 720, 0, -1},
    {10, 1, 9, 0, 720, 720, 0, -1},
    {18, 1, 9, 0, 720, 720, 0, -1},
    {0xFFFF, 1, 9, 0, 720, 720, 0, -1},
    // no mechanism-sequence commands: the feed-mode choice, else 0
    {16, 0x40, 27, 0, 720, 720, 0, 1},
    {16, 0x40, 9, 0, 720, 720, 0, -1},
    {16, 0x40, 264, 0, 720, 720, 0, 0},
    {16, 0, 20, 0, 720, 720, 0, 0},
};

// The last rows clear bit 0 of the mode flags. With bit 6 set the result follows the paper size: 1
// for size 27, 0 for 264 and -1 for 9. With both bits clear it is 0.
TEST(MechSeq, OneValueByDecisionTable) {
  for (const SnCase& c : kSnCases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " mf1 " << c.mf1 << " size " << c.size << " media "
                                    << c.media << " res " << c.x << "x" << c.y << " bidir " << c.bidir);
    const tagPRTSNSETSTRUCT in = Input(c.type, c.mf1, c.size, c.media, c.x, c.y, c.bidir);
    // Starting from 99, a value no table gives, shows whether GetSNParam wrote its output at all;
    // every row, the -1 ones included, expects a write.
    int v = 99;
    GetSNParam(&in, &v);
    EXPECT_EQ(v, c.expected);
  }
}

// Only feed types 14 and 15 get a gap value here; 13 and 16 give -1. Size 260 on media 0, tested
// with both types, gives 0 for type 14 and 1 for type 15.
TEST(MechSeq, GapValue) {
  struct Case {
    int type, size, media, expected;
  };
  const Case cases[] = {
      {13, 20, 0, -1}, {16, 9, 5, -1}, {14, 20, 0, 2}, {15, 277, 0, 2}, {14, 260, 0, 0}, {15, 260, 0, 1},
      {14, 270, 0, 1}, {15, 279, 3, 1}, {14, 9, 5, 1},  {14, 9, 23, 1}, {15, 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.size << " " << c.media);
    const tagPRTSNSETSTRUCT in = Input(c.type, 1, c.size, c.media);
    int v = 99;
    GetSNParam_Gap(&in, &v);
    EXPECT_EQ(v, c.expected);
  }
}

// The first argument is the feed type and the pair is x then y. With dot size 0, type 100 gives 3
// for 120 across. At 360 x 360 it gives 1 with the weave and 2 without, and at 720 x 720 it gives
// 0.
TEST(MechSeq, FeedSpeed) {
  EXPECT_EQ(GetFeedSpeed(100, {120, 360}, 0, 0), 3);
  EXPECT_EQ(GetFeedSpeed(100, {360, 360}, 0, 1), 1);
  EXPECT_EQ(GetFeedSpeed(100, {360, 360}, 0, 0), 2);
  EXPECT_EQ(GetFeedSpeed(100, {720, 720}, 0, 1), 0);
  // At 1440 x 720 type 101 reads the dot size: 15 gives 1 and 16 gives 2. 2880 across gives 3 and
  // 720 x 720 gives 0.
  EXPECT_EQ(GetFeedSpeed(101, {2880, 720}, 0, 0), 3);
  EXPECT_EQ(GetFeedSpeed(101, {1440, 720}, 15, 0), 1);
  EXPECT_EQ(GetFeedSpeed(101, {1440, 720}, 16, 0), 2);
  EXPECT_EQ(GetFeedSpeed(101, {720, 720}, 16, 0), 0);
  // Type 102: 120 across always 3; 360 x 360 by the weave request, then by the dot size.
  EXPECT_EQ(GetFeedSpeed(102, {120, 120}, 2, 0), 3);
  EXPECT_EQ(GetFeedSpeed(102, {120, 360}, 19, 1), 3);
  EXPECT_EQ(GetFeedSpeed(102, {360, 360}, 19, 1), 1);
  EXPECT_EQ(GetFeedSpeed(102, {360, 360}, 15, 0), 3);
  EXPECT_EQ(GetFeedSpeed(102, {360, 360}, 16, 0), 2);
  EXPECT_EQ(GetFeedSpeed(102, {360, 120}, 2, 0), 0);
  EXPECT_EQ(GetFeedSpeed(102, {720, 720}, 16, 1), 0);
  EXPECT_EQ(GetFeedSpeed(16, {360, 360}, 16, 0), -1);
}

// The first word picks a built-in key list, followed by media x sizes values numbered in order.
// The value read back therefore names the row and column that were chosen.
std::vector<int16_t> BuiltInTable(int selector, int media, int sizes) {
  std::vector<int16_t> t{static_cast<int16_t>(selector)};
  for (int i = 0; i < media * sizes; ++i) t.push_back(static_cast<int16_t>(i));  // value = row x M + column
  return t;
}

TEST(MechSeq, TableValueByMediaSizeAndType) {
  TestModel m;
  // Inline layout: the selector -1, the media-key count and keys (2: 0 and 3), the size-key count
  // and keys (2: 9 and 20), then one row per size. Size 9 holds 11 and 12; size 20 holds 21 and
  // -22.
  m.Set(10005, {-1, 2, 0, 3, 2, 9, 20, 11, 12, 21, -22});
  m.Set(10006, BuiltInTable(0, 8, 27));
  m.Set(10009, BuiltInTable(1, 8, 31));
  m.Set(10010, BuiltInTable(2, 11, 34));
  const ModelProfile* p = m.Profile();
  // Inline keys.
  EXPECT_EQ(GetSNRscTable(p, 10005, 9, 0), 11);
  EXPECT_EQ(GetSNRscTable(p, 10005, 9, 3), 12);
  EXPECT_EQ(GetSNRscTable(p, 10005, 20, 0), 21);
  EXPECT_EQ(GetSNRscTable(p, 10005, 20, 7), -22);  // sign-extended
  // A media type missing from the keys takes the last column, as 7 did above, and a missing size
  // takes the last row.
  EXPECT_EQ(GetSNRscTable(p, 10005, 99, 99), -22); // found nowhere: last value of the last row
  // Built-in key lists.
  EXPECT_EQ(GetSNRscTable(p, 10006, 9, 23), 2 * 8 + 3);
  EXPECT_EQ(GetSNRscTable(p, 10006, 256, 6), 26 * 8 + 7);
  EXPECT_EQ(GetSNRscTable(p, 10006, 258, 0), 26 * 8 + 0);  // not a list 0 size
  EXPECT_EQ(GetSNRscTable(p, 10009, 258, 6), 2 * 8 + 7);
  EXPECT_EQ(GetSNRscTable(p, 10010, 282, 18), 32 * 11 + 10);
  EXPECT_EQ(GetSNRscTable(p, 10010, 5, 15), 0 * 11 + 3);
  EXPECT_EQ(GetSNRscTable(p, 10010, 1000, 1000), 33 * 11 + 10);
}

// Each table is wrong in one way. 10005 names selector 3, and 10006 a negative selector other than
// -1; both are refused as illegal parameters.
TEST(MechSeq, TableFaultsFailClearly) {
  TestModel m;
  m.Set(10005, {3, 0, 0});
  m.Set(10006, {-2, 1, 0, 1, 9, 5});
  m.Set(10009, BuiltInTable(0, 8, 10));        // fewer values than list 0 needs
  m.Set(10010, {-1, 0, 1, 9});                  // no media keys
  m.Set(10011, {-1, 2, 0, 3, 40, 9, 1, 2, 3});  // more size keys than the table holds
  const ModelProfile* p = m.Profile();
  EXPECT_EQ(Thrown([&] { GetSNRscTable(p, 10005, 9, 0); }), "Illegal Parameter Exception");
  EXPECT_EQ(Thrown([&] { GetSNRscTable(p, 10006, 9, 0); }), "Illegal Parameter Exception");
  EXPECT_EQ(Thrown([&] { GetSNRscTable(p, 10009, 256, 6); }), "Illegal Parameter Exception");
  EXPECT_EQ(Thrown([&] { GetSNRscTable(p, 10010, 9, 0); }), "Illegal Parameter Exception");
  EXPECT_EQ(Thrown([&] { GetSNRscTable(p, 10011, 9, 0); }), "Illegal Parameter Exception");
  // An id the model never set raises Load Resource instead.
  EXPECT_EQ(Thrown([&] { GetSNRscTable(p, 10007, 9, 0); }), "Load Resource Exception");
}

TEST(MechSeq, ThreeValuesAndMediaTableValues) {
  TestModel m;
  m.Set(10005, {-1, 1, 0, 1, 9, 4});
  m.Set(10006, {-1, 1, 0, 1, 9, 2});
  // Slots 5, 0, 2 for media types 0 and 3.
  m.Set(10009, {3, 5, 0, 2, 2, 0, 3, 10, 11, 12, 30, 31, 32});
  m.Set(10010, {1, 4, 1, 3, 7});
  const ModelProfile* p = m.Profile();

  tagPRTSNSETSTRUCT in = Input(101, 0x2000, 9, 0, 1440, 720);
  in.dotSize = 16;
  int v[3] = {};
  // 4 and 2 are the size 9, media 0 cells of 10005 and 10006. The third value is GetFeedSpeed's 2
  // for type 101 at 1440 x 720 with dot size 16.
  GetSNParam(p, &in, &v[0], &v[1], &v[2]);
  EXPECT_EQ(v[0], 4);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 2);

  int six[6];
  in.mediaType = 3;
  in.bin = 7;
  // With bin 7 the values come from 10009, and slots the table does not name are -1.
  GetSNParamLFP(p, &in, six);
  EXPECT_EQ(std::vector<int>(six, six + 6), (std::vector<int>{31, -1, 32, -1, -1, 30}));
  in.bin = 4;
  // With bin 4 they come from 10010, whose one slot 4 takes 7; the values left from the bin 7 call
  // are reset to -1.
  GetSNParamLFP(p, &in, six);
  EXPECT_EQ(std::vector<int>(six, six + 6), (std::vector<int>{-1, -1, -1, -1, 7, -1}));
  in.mediaType = 0;
  // Media 0 is absent from 10010, and unlike GetSNRscTable there is no fallback row.
  EXPECT_EQ(Thrown([&] { GetSNParamLFP(p, &in, six); }), "Load Resource Exception");
}

}  // namespace
