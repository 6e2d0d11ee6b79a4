// Page set-up: print-mode selection from plugin_a's tables, the state it leaves, and the refusal of
// table values that would hang or corrupt the engine.
#include <gtest/gtest.h>

#include "weave_fixture.h"

namespace {

PageSpec Colour720() { return PageSpec{}; }

PageSpec Mono(uint16_t h, uint16_t v) {
  PageSpec s;
  s.colorDef = ZB_COLOR_MONO;
  s.hRes = h;
  s.vRes = v;
  return s;
}

TEST(WeaveSetup, SelectsThePrintModeOfTheIndexRow) {
  TestTables t;
  TestHost th(&t.profile);
  PageSpec s = Colour720();
  s.paper = 3;
  UNI_ZB_GLOBAL* g = Open(s, &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->zbData.modeIndex, 74);
  EXPECT_EQ(g->zbData.nozzleBlock, 7);
  EXPECT_EQ(g->zbData.overlapNozzles, 7);
  EXPECT_EQ(g->zbData.olCount, 2);
  EXPECT_EQ(g->init.interval, 6);
  EXPECT_EQ(g->init.nozzleTotal, 47);
  EXPECT_EQ(g->init.topOffset, 282);  // 141/360 inch at 720
  EXPECT_EQ(g->setting.extendedArea, 0);
  EXPECT_EQ(g->setting.compThreshold, -3);
  EXPECT_EQ(g->status.lastRaster, -(32 * 6) - 1);
  EXPECT_EQ(g->indexCount, 47u * 6u);
  ZbEnd(g);

  // Mono 720x720: the index row's top offset wins; nozzle spec 1 puts the header at -168.
  g = Open(Mono(720, 720), &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->init.topOffset, 186);
  EXPECT_EQ(g->header.passCount, 12);
  EXPECT_EQ(g->header.startRaster, -168);
  ZbEnd(g);

  // Mono 360x360: mode 31, three header passes of feed 5 from -8.
  g = Open(Mono(360, 360), &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->zbData.modeIndex, 31);
  EXPECT_EQ(g->header.startRaster, -8);
  ZbEnd(g);

  // Mono 480x240 with an extended area: mode 75, interval 2, top 94, extended row 41.
  PageSpec e = Mono(480, 240);
  e.printable = e.pageLength + 100;
  g = Open(e, &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->zbData.modeIndex, 75);
  EXPECT_EQ(g->init.interval, 2);
  EXPECT_EQ(g->init.topOffset, 94);
  EXPECT_EQ(g->setting.extendedArea, 1);
  EXPECT_EQ(g->extData.modeIndex, 41);
  EXPECT_EQ(g->extData.nozzleBlock, 9);
  EXPECT_EQ(g->extData.followNozzles, 37);
  ZbEnd(g);

  // Extended index -1002: no extended weave, the footer runs like the middle to the printable length.
  PageSpec c = Colour720();
  c.printable = c.pageLength + 100;
  g = Open(c, &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->setting.extendedArea, 0);
  EXPECT_EQ(g->footer.moveType, -4);
  EXPECT_EQ(g->init.pageLength, c.pageLength + 100);
  ZbEnd(g);
}

TEST(WeaveSetup, RowGeometry) {
  TestTables t;
  TestHost th(&t.profile);
  PageSpec s = Mono(360, 360);
  s.rowBytes = 1;
  UNI_ZB_GLOBAL* g = Open(s, &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->init.rasterBytes, 8u);
  EXPECT_EQ(g->init.rasterPad, 7u);
  ZbEnd(g);
  s = Colour720();
  s.rowBytes = 100;
  g = Open(s, &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->init.rasterBytes, 104u);
  EXPECT_EQ(g->init.planePad, 96u);
  ZbEnd(g);
  EXPECT_EQ(ZbEnd(nullptr), 1);
}

TEST(WeaveSetup, RefusesBadRequests) {
  TestTables t;
  TestHost th(&t.profile);
  PageSpec six = Colour720();
  six.colorDef = ZB_COLOR_SIX;  // no table for six planes
  EXPECT_EQ(Open(six, &th.host), nullptr);
  PageSpec weaveOff = Colour720();
  weaveOff.option = ZB_OPT_WEAVE_SECOND | ZB_OPT_TWO_BITS;  // selection 2 matches no row
  EXPECT_EQ(Open(weaveOff, &th.host), nullptr);
  PageSpec shortLimit = Colour720();
  shortLimit.printable = shortLimit.pageLength - 1;
  EXPECT_EQ(Open(shortLimit, &th.host), nullptr);
  PageSpec continuous = Colour720();
  continuous.option |= ZB_OPT_CONTINUOUS;
  continuous.printable = continuous.pageLength + 10;
  EXPECT_EQ(Open(continuous, &th.host), nullptr);
  PageSpec negative = Colour720();
  negative.pageLength = -1;
  EXPECT_EQ(Open(negative, &th.host), nullptr);

  UNI_ZB_GLOBAL* g = reinterpret_cast<UNI_ZB_GLOBAL*>(1);
  ZB_PRNDEP_REC dep{300, -1};
  ZB_INIT_REC refused{1, &dep};
  EXPECT_EQ(ZbInit2(&g, ZB_COLOR_CMYK, 720, 720, 0, ZB_OPT_WEAVE | ZB_OPT_TWO_BITS, 0, 40, 300, &th.host, &refused), 0);
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(ZbInit2(&g, ZB_COLOR_CMYK, 720, 0, 0, ZB_OPT_WEAVE | ZB_OPT_TWO_BITS, 0, 40, 300, &th.host, nullptr), 0);
}

// Tables whose values would hang the scheduler, overrun its arrays or read past their end.
TEST(WeaveSetup, RefusesTablesThatWouldHangOrCorrupt) {
  struct Case {
    const char* what;
    int id;
    void (*edit)(std::vector<int16_t>&);
    PageSpec page;
  };
  const PageSpec c360 = [] {
    PageSpec s;
    s.hRes = s.vRes = 360;
    return s;
  }();
  const PageSpec c720 = PageSpec{};
  PageSpec m480;
  m480.colorDef = ZB_COLOR_MONO;
  m480.hRes = 480;
  m480.vRes = 240;
  m480.printable = m480.pageLength + 100;
  const Case cases[] = {
      {"a move pattern with a zero feed", 101,
       [](std::vector<int16_t>& w) {
         // Pattern 17 (the middle of mode 71): 17 14 14 -> 17 0 14.
         size_t at = 1;
         for (int r = 0; r < w[0]; ++r) {
           if (w[at] == 17) w[at + 3] = 0;
           at += 2 + static_cast<size_t>(w[at + 1]);
         }
       },
       c360},
      {"a nozzle block of 0 where the feed is the block", 1, [](std::vector<int16_t>& w) { w[1 + 16 * 74] = 0; },
       c720},
      {"an overlap setting of 0", 1, [](std::vector<int16_t>& w) { w[1 + 16 * 74 + 11] = 0; }, c720},
      {"an interval above 8", 1102, [](std::vector<int16_t>& w) { w[1 + 13 * 3 + 8] = 60; }, c720},
      {"an interval divisor of 0", 1102, [](std::vector<int16_t>& w) { w[1 + 13 * 3 + 8] = 0; }, c720},
      {"more candidate passes than the searches hold", 1, [](std::vector<int16_t>& w) { w[1 + 16 * 74 + 11] = 8; },
       c720},
      {"more rows than a band holds", 1, [](std::vector<int16_t>& w) { w[1 + 16 * 74 + 3] = 190; }, c720},
      {"an extended head larger than the main head", 105, [](std::vector<int16_t>& w) { w[1 + 10 * 41 + 2] = 50; },
       m480},
      {"a negative nozzle offset", 1017, [](std::vector<int16_t>& w) { w[4] = -16; }, c720},
      {"a nozzle offset past the nozzle total", 1017, [](std::vector<int16_t>& w) { w[4] = 48; }, c720},
      {"a row the table does not carry", 1102, [](std::vector<int16_t>& w) { w[1 + 13 * 3 + 5] = 33; }, c720},
      {"a print-index table cut short", 1102, [](std::vector<int16_t>& w) { w.resize(30); }, c720},
      {"a print-mode table cut short", 1, [](std::vector<int16_t>& w) { w.resize(1 + 16 * 74 + 5); }, c720},
      {"a move table whose count runs past its end", 101, [](std::vector<int16_t>& w) { w[2] = 2000; }, c360},
      {"a mask table cut short", 104, [](std::vector<int16_t>& w) { w.resize(2000); }, c720},
      {"eleven command switches", 1014, [](std::vector<int16_t>& w) { w[0] = 11; w.push_back(0); }, c720},
      {"a missing nozzle spec", 1017, [](std::vector<int16_t>& w) { w[1] = 9; }, c720},
  };
  for (const Case& c : cases) {
    TestTables t;
    auto w = t.Copy(c.id);
    c.edit(w);
    t.Set(c.id, w);
    TestHost th(&t.profile);
    EXPECT_EQ(Open(c.page, &th.host), nullptr) << c.what;
  }
  // Missing tables.
  for (int id : {1, 101, 1001, 1014, 1017, 1102, 103, 104}) {
    TestTables t;
    t.Remove(id);
    TestHost th(&t.profile);
    PageSpec s = id == 101 ? c360 : c720;
    if (id == 103) s.option = ZB_OPT_WEAVE;  // one bit per dot needs resource 103
    if (id == 103) {
      auto idx = t.Copy(1102);
      idx[1 + 13 * 3 + 7] = -1;
      t.Set(1102, idx);
    }
    EXPECT_EQ(Open(s, &th.host), nullptr) << "without table " << id;
  }
}

TEST(WeaveSetup, CommandSwitchesAndThreshold) {
  TestTables t;
  t.Set(1014, {5, 11, 1, 0, 1, 1});
  auto drv = t.Copy(1001);
  drv[1] = -1;
  t.Set(1001, drv);
  TestHost th(&t.profile);
  PageSpec s;
  s.option = ZB_OPT_WEAVE | ZB_OPT_TWO_BITS;  // threshold kept from the table
  UNI_ZB_GLOBAL* g = Open(s, &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->cmdSetting.hPosLong, 1);
  EXPECT_EQ(g->cmdSetting.vPosLong, 0);
  EXPECT_EQ(g->cmdSetting.hPosNoScale, 0);
  EXPECT_EQ(g->setting.compThreshold, -3);
  EXPECT_EQ(g->setting.thresholdSigned, 1);
  ZbEnd(g);
}

// The n-th allocation of the set-up fails: the set-up fails and frees what it took.
namespace failing {
// Test-only allocation budget: the operations table has no context argument to carry it.
int countdown = -1;
void* Alloc(long size) {
  if (countdown == 0) return nullptr;
  if (countdown > 0) --countdown;
  return ZB_MemAlloc(size);
}
}  // namespace failing

TEST(WeaveSetup, EveryFailedAllocationFailsCleanly) {
  ZB_OPS ops = kZbOps;
  ops.memAlloc = failing::Alloc;
  TestTables t;
  TestHost th(&t.profile);
  int opened = 0;
  for (int n = 0; n < 400 && !opened; ++n) {
    failing::countdown = n;
    UNI_ZB_GLOBAL* g = Open(PageSpec{}, &th.host, &ops);
    if (g) {
      opened = n;
      ZbEnd(g);
    }
  }
  failing::countdown = -1;
  EXPECT_GT(opened, 10);
}

TEST(WeaveSetup, HotContinueRestoresThePage) {
  TestTables t;
  TestHost th(&t.profile);
  PageSpec s = Mono(360, 360);
  UNI_ZB_GLOBAL* g = Open(s, &th.host);
  ASSERT_NE(g, nullptr);
  const ZBTPROC_REC footer = g->footer;
  const int32_t footerEnd = g->status.footerEnd;
  const int32_t page = g->init.pageLength;
  s.option |= ZB_OPT_NO_FORM_FEED;  // keeps the engine from restarting itself at the flush
  g->setting.continuous = 1;
  ASSERT_TRUE(WritePage(g, s, RandomRasters(s, 3)));
  ASSERT_TRUE(ZbHotContinue(g));
  EXPECT_EQ(g->footer.startRaster, footer.startRaster);
  EXPECT_EQ(g->footer.passCount, footer.passCount);
  EXPECT_EQ(g->status.footerEnd, footerEnd);
  EXPECT_EQ(g->init.pageLength, page);
  for (uint32_t i = 0; i < g->indexCount; ++i) EXPECT_TRUE(g->indexRecs[i].flags & ZB_REC_FREE);
  ZbEnd(g);  // the next page after a restart is printed and read back in roundtrip_test.cpp
}

}  // namespace
