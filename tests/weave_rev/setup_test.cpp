// Set-up of the revision: its print-index layout and print-mode values, mask counts and their
// override, the option word, the left alignment and the row it makes, the driver items, the reset
// tables, the footer bounds of a footer that moves like the middle, and every allocation refused.
#include <gtest/gtest.h>

#include "rev_fixture.h"

namespace {

using plugin_b::Rev;

PageSpec Colour720(TAG_PAPER_TYPE_DEF paper = 0) {
  PageSpec s;
  s.paper = paper;
  return s;
}

TEST(RevisionSetup, ReadsTheRevisionsIndexRows) {
  RevTables t;
  // A row for continuous printing only, ahead of the others: jobs on cut sheets pass it by.
  t.colour.insert(t.colour.begin(), RevIndexRow{0, 720, 720, 1, -1, 71, 3, 2, 120, -1002, 4, 1});
  t.SetIndexRows();
  TestHost th(&t.profile);
  UNI_ZB_GLOBAL* g = OpenRev(Colour720(), &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->zbData.modeIndex, 74);
  EXPECT_EQ(g->init.printMode, 1);
  EXPECT_EQ(g->init.interval, 6);
  EXPECT_EQ(g->init.nozzleTotal, -1);  // no nozzle specs: the table has none
  EXPECT_EQ(g->init.topOffset, 282);   // 141/360 inch of the driver items; word 12 is not read
  EXPECT_EQ(g->status.lastRaster, -1);
  EXPECT_EQ(g->header.startRaster, -(7 * 11 + 1 - 6));  // no not-nozzle term
  ZbEnd(g);
  PageSpec c = Colour720();
  c.option |= ZB_OPT_CONTINUOUS;
  g = OpenRev(c, &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->zbData.modeIndex, 71);
  EXPECT_EQ(g->init.printMode, 4);
  EXPECT_EQ(g->init.dotSize, 3);
  ZbEnd(g);
}

TEST(RevisionSetup, PrintModeValuesOutsideZeroToFiveFail) {
  for (int16_t value : {-1, 0, 5, 6}) {
    RevTables t;
    for (RevIndexRow& r : t.colour) r.printMode = value;
    t.SetIndexRows();
    TestHost th(&t.profile);
    UNI_ZB_GLOBAL* g = OpenRev(Colour720(), &th.host);
    EXPECT_EQ(g != nullptr, value >= 0 && value <= 5) << value;
    if (g) ZbEnd(g);
  }
}

// Extended rows with a mask-count word; the extended block must end up with the print mode's count.
TEST(RevisionSetup, MaskCountsByPaperAndOverride) {
  struct Case {
    TAG_PAPER_TYPE_DEF paper;
    int16_t override;
    bool opens;
    int32_t mainCount;
  } const cases[] = {
      {0, -1, true, 2}, {1, -1, true, 1}, {0, 1, false, 2}, {1, 2, false, 1}, {1, 1, true, 1}, {0, 2, true, 2},
  };
  for (const Case& c : cases) {
    RevTables t;
    auto ext = t.Copy(105);
    const int16_t row = static_cast<int16_t>((ext.size() - 1) / 10);
    const std::vector<int16_t> twoPass = {7, 7, 0, 0, -1, -1, 0, c.override, -1, -1};
    ext.insert(ext.end(), twoPass.begin(), twoPass.end());
    t.Set(105, ext);
    const int16_t paper = static_cast<int16_t>(c.paper);
    t.mono.insert(t.mono.begin(), RevIndexRow{paper, 720, 720, 1, -1, 74, -1, 2, 120, row, 1, -1});
    t.SetIndexRows();
    TestHost th(&t.profile);
    PageSpec s = Colour720(c.paper);
    s.colorDef = ZB_COLOR_MONO;
    s.printable = s.pageLength + 60;
    UNI_ZB_GLOBAL* g = OpenRev(s, &th.host);
    EXPECT_EQ(g != nullptr, c.opens) << "paper " << c.paper << " override " << c.override;
    if (!g) continue;
    EXPECT_EQ(g->zbData.maskCount, c.mainCount);
    EXPECT_EQ(g->extData.maskCount, c.mainCount);
    EXPECT_EQ(g->extData.olCount, 2);
    EXPECT_EQ(Rev(g)->ext.override, c.override);
    EXPECT_NE(Rev(g)->ext.table[1][0], nullptr);
    ZbEnd(g);
  }
}

TEST(RevisionSetup, OptionWord) {
  struct Case {
    uint32_t option;
    int32_t continuous, formFeed, rollPaper;
  } const cases[] = {
      {0, 0, 1, 0},
      {plugin_b::ZB_OPT_ROLL_PAPER, 0, 0, 1},
      {ZB_OPT_NO_FORM_FEED, 1, 0, 1},
      {ZB_OPT_CONTINUOUS, 1, 1, 1},
  };
  for (const Case& c : cases) {
    TestHost th(&rev_test_profile());
    PageSpec s = Colour720();
    s.option |= c.option;
    UNI_ZB_GLOBAL* g = OpenRev(s, &th.host);
    ASSERT_NE(g, nullptr) << std::hex << c.option;
    EXPECT_EQ(g->setting.continuous, c.continuous) << std::hex << c.option;
    EXPECT_EQ(g->setting.formFeed, c.formFeed) << std::hex << c.option;
    EXPECT_EQ(Rev(g)->rollPaper, c.rollPaper) << std::hex << c.option;
    ZbEnd(g);
  }
}

TEST(LeftAlignment, CutsTheMarginToAPeriodAndCarriesTheRest) {
  struct Case {
    uint32_t left;
    uint16_t h, v;
    int32_t bits, period;
    int scaled;
    uint32_t want, bitsCarried;
  } const cases[] = {
      {115, 720, 720, 2, 16, 1, 112, 6},  // printer dots
      {112, 720, 720, 2, 16, 1, 112, 0},
      {7, 1440, 720, 1, 32, 1, 0, 7},
      {100, 720, 360, 1, 16, 0, 96, 8},   // 360ths: the period counts 720 dots
      {13, 360, 720, 1, 16, 0, 1, 6},     // 720ths of a 360-dot row
      {1003, 2880, 720, 2, 32, 0, 992, 22},  // the resolution counts as 720 at most
      {50, 720, 720, 1, 0, 1, 50, 0},
  };
  for (const Case& c : cases) {
    const plugin_b::LeftAlign a = plugin_b::CalcLeftAlign(c.left, c.h, c.v, c.bits, c.period, c.scaled);
    EXPECT_EQ(a.leftOffset, c.want) << c.left << " at " << c.h << "x" << c.v;
    EXPECT_EQ(a.addedBits, c.bitsCarried) << c.left << " at " << c.h << "x" << c.v;
  }
}

// The row is the caller's, widened by the carried dots and only then rounded to 8 bytes.
TEST(LeftAlignment, TheRowTakesTheCarriedDots) {
  struct Case {
    uint32_t rowBytes, left, rasterBytes, pad;
  } const cases[] = {
      {40, 0, 40, 0}, {40, 16, 40, 0}, {40, 17, 48, 8}, {41, 0, 48, 7}, {36, 31, 40, 4}, {1, 0, 8, 7},
  };
  for (const Case& c : cases) {
    TestHost th(&rev_test_profile());
    PageSpec s = Colour720();
    s.rowBytes = c.rowBytes;
    s.leftOffset = c.left;
    UNI_ZB_GLOBAL* g = OpenRev(s, &th.host);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->init.rasterBytes, c.rasterBytes) << c.rowBytes << " bytes, margin " << c.left;
    EXPECT_EQ(g->init.rasterPad, c.pad) << c.rowBytes << " bytes, margin " << c.left;
    const uint32_t planes = 4 * c.rasterBytes;
    EXPECT_EQ(g->init.planePad, (planes + 255) / 256 * 256 - planes);
    ZbEnd(g);
  }
}

TEST(RevisionSetup, DriverItems) {
  struct Case {
    std::vector<int16_t> items;
    int32_t printable;
    int32_t item4;
    int16_t bottom;
  } const cases[] = {
      {{5, -3, 141, 10, 20, 7}, -1, 7, 10},  // item 2
      {{5, -3, 141, 10, 5, 7}, 360, 7, 5},   // item 3 on a page with an extended area, even when smaller
      {{4, -3, 141, 10, -1}, 360, 1, 0},     // no item 4: 1; item 3 absent: 0
      {{5, -3, 141, 10, 20, -1}, -1, 1, 10},
  };
  for (const Case& c : cases) {
    RevTables t;
    t.Set(1001, c.items);
    TestHost th(&t.profile);
    PageSpec s = Colour720();
    s.colorDef = ZB_COLOR_MONO;
    s.hRes = 480;
    s.vRes = 240;  // extended row 41 on a longer printable length
    s.printable = c.printable;
    UNI_ZB_GLOBAL* g = OpenRev(s, &th.host);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Rev(g)->driverItem4, c.item4);
    EXPECT_EQ(g->init.bottomOffset, c.bottom);  // 1/360 inch divided by 360 / 240 (integer: 1)
    ZbEnd(g);
  }
}

TEST(ResetTables, AnIndexOf1000OrMoreFailsWithoutThem) {
  for (int16_t mode : {1000, 1074, 32767}) {
    RevTables t;
    for (RevIndexRow& r : t.colour) r.mode = mode;
    t.SetIndexRows();
    TestHost th(&t.profile);
    EXPECT_EQ(OpenRev(Colour720(), &th.host), nullptr) << mode;
  }
}

TEST(ResetTables, TheSelectorPicksTheIndex) {
  // Key 1005: kind 3, four indexes; key 1006: kind 12, three indexes.
  // Key 1004 (kind 3: 71, 74) is what the print-index rows name at the end.
  const std::vector<int16_t> table = {3, 1005, 3, 4, 70, 71, 72, 74, 1006, 12, 3, 31, 32, 74, 1004, 3, 2, 71, 74};
  struct Case {
    int32_t item4;
    int16_t key, selector;
    int16_t want, selectorAfter;
  } const cases[] = {
      {1, 1005, -1, 70, 1},  // -1 is 5 with item 4 at 1: 5 AND 3
      {1, 1005, 7, 72, 3},   {1, 1006, 13, 74, 3},  {1, 1006, 2, 31, 1},  // 2 AND 12 is 0: the first
      {2, 1005, -1, 70, 1},  // -1 is 1 otherwise
      {2, 1005, 5, 71, 2},   {2, 1005, 6, 72, 3},   {2, 1006, 7, 74, 3},  {2, 1006, 9, 31, 1},
  };
  RevTables t;
  t.Set(1015, table);
  TestHost th(&t.profile);
  UNI_ZB_GLOBAL* g = OpenRev(Colour720(), &th.host);
  ASSERT_NE(g, nullptr);
  for (const Case& c : cases) {
    Rev(g)->driverItem4 = c.item4;
    int16_t index = c.key;
    int16_t selector = c.selector;
    ASSERT_TRUE(plugin_b::kWeaveOps.resetModeIndex(g, g->host, &index, &selector, 1015)) << c.key;
    EXPECT_EQ(index, c.want) << c.item4 << " " << c.key << " " << c.selector;
    EXPECT_EQ(selector, c.selectorAfter) << c.item4 << " " << c.key << " " << c.selector;
  }
  int16_t index = 1007;
  int16_t selector = 1;
  EXPECT_FALSE(plugin_b::kWeaveOps.resetModeIndex(g, g->host, &index, &selector, 1015)) << "no such key";
  ZbEnd(g);

  // Through the set-up: the print-index rows name key 1004; without a printable-length record the
  // selector is -1, which is 5 with item 4 at 1.
  for (RevIndexRow& r : t.colour) r.mode = 1004;
  t.SetIndexRows();
  g = OpenRev(Colour720(), &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->zbData.modeIndex, 71);
  ZbEnd(g);
}

// A footer that moves like the middle: the middle runs until the head top passes the page.
TEST(RevisionSetup, FooterBoundsOfAMiddleLikeFooter) {
  TestHost th(&rev_test_profile());
  UNI_ZB_GLOBAL* g = OpenRev(Colour720(), &th.host);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->footer.moveType, -4);
  EXPECT_EQ(g->status.footerEnd, 299);
  EXPECT_EQ(g->status.middleEnd, 300 + 6 * 13);
  EXPECT_EQ(g->status.extEnd, 299);
  ZbEnd(g);
}

// The n-th allocation of the set-up fails: the set-up fails and frees everything it took.
namespace counting {
// Test-only allocation budget and count of live blocks: the operations table has no context.
int countdown = -1;
int live = 0;
void* Alloc(long size) {
  if (countdown == 0) return nullptr;
  if (countdown > 0) --countdown;
  void* p = ZB_MemAlloc(size);
  if (p) ++live;
  return p;
}
void* AllocSys(long) { return nullptr; }
int Free(unsigned char* block) {
  if (block) --live;
  return ZB_MemFree(block);
}
}  // namespace counting

TEST(RevisionSetup, EveryRefusedAllocationFailsCleanly) {
  ZB_OPS ops = plugin_b::kWeaveOps;
  ops.memAlloc = counting::Alloc;
  ops.memAllocSys = counting::AllocSys;
  ops.memFree = counting::Free;
  PageSpec s = Colour720();
  s.colorDef = ZB_COLOR_MONO;
  s.hRes = 480;
  s.vRes = 240;
  s.printable = s.pageLength + 100;  // both mask blocks
  TestHost th(&rev_test_profile());
  int opened = 0;
  for (int n = 0; n < 400 && !opened; ++n) {
    counting::countdown = n;
    counting::live = 0;
    UNI_ZB_GLOBAL* g = OpenRev(s, &th.host, &ops);
    if (g) {
      opened = n;
      EXPECT_NE(Rev(g)->ext.storage, nullptr);
      ZbEnd(g);
    }
    EXPECT_EQ(counting::live, 0) << "after refusing allocation " << n;
  }
  counting::countdown = -1;
  EXPECT_GT(opened, 10);
}

}  // namespace
