// Scheduler and pass steps of the revision: the first extended pass by extended index, the footer reset
// with its added modes and rules, the weave-off head, the page window on roll paper, the head-data
// check, blank-band release and the band counters, and the band trim's alignment.
#include <gtest/gtest.h>

#include "rev_fixture.h"

namespace {

using plugin_b::kWeaveOps;
using plugin_b::Rev;

PageSpec Mono480() {
  PageSpec s;
  s.colorDef = ZB_COLOR_MONO;
  s.hRes = 480;
  s.vRes = 240;
  s.printable = s.pageLength + 100;  // mode 75 (middle feed 47), extended row 41 (N 9, F 37)
  return s;
}

TEST(ExtendedStart, ByExtendedIndexAndRule) {
  TestHost th(&rev_test_profile());
  UNI_ZB_GLOBAL* g = OpenRev(Mono480(), &th.host);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->extData.nozzleBlock, 9);
  struct Case {
    int32_t index, rule, remaining, middleFeed;
    int64_t count;  // -1: no first pass
  } const cases[] = {
      {1, -200, 3, 47, 4},    {1, -200, 7, 47, 6},    {18, -200, 4, 47, 4},   {24, -200, 0, 47, 5},
      {25, -200, 7, 47, 7},   {44, -200, 11, 47, 6},  {48, -200, 2, 47, 7},   {26, -200, 5, 47, 5},
      {46, -200, 6, 47, 6},   {26, -200, 0, 47, 0},   {29, -200, 3, 47, 5},   {30, -200, 0, 47, 2},
      {39, -200, 1, 47, 3},   {41, -200, 3, 47, 7},   {41, -200, 3, 13, 15},  {41, -200, 0, 13, 12},
      {27, -200, 3, 47, -1},  {2, -200, 3, 47, -1},   {2, 4, 3, 47, 4},       {27, -3, 10, 47, 3},
      {41, -30, 10, 47, 10},
  };
  const int32_t middleBlock = g->zbData.nozzleBlock;
  for (const Case& c : cases) {
    g->extData.modeIndex = c.index;
    g->extended.footerRule = c.rule;
    g->init.remainingRasters = c.remaining;
    g->zbData.nozzleBlock = c.middleFeed;  // the middle moves by its nozzle block
    g->status.phase = ZB_PHASE_MIDDLE;
    int32_t top = 0;
    const int ok = kWeaveOps.setExtFirstPass(g, 100, &top);
    EXPECT_EQ(ok, c.count >= 0 ? 1 : 0) << "index " << c.index << " rule " << c.rule;
    if (ok) {
      EXPECT_EQ(top, 100 + 9 + c.count) << "index " << c.index << " rule " << c.rule << " rest " << c.remaining;
      EXPECT_EQ(g->status.phase, ZB_PHASE_EXTENDED);
      EXPECT_EQ(g->status.phaseIndex, 0);
    }
  }
  g->zbData.nozzleBlock = middleBlock;
  ZbEnd(g);
}

// Footer resets of mode 74's page (interval 6, two passes, middle and footer feed 7), from a head top of
// 200 with 20 rasters left below it.
TEST(FooterReset, AddedModesAndRules) {
  TestHost th(&rev_test_profile());
  UNI_ZB_GLOBAL* g = OpenRev(PageSpec{}, &th.host);
  ASSERT_NE(g, nullptr);
  const ZBTPROC_REC footer = g->footer;
  const STATUS_REC status = g->status;
  const int32_t page = g->init.pageLength;
  struct Case {
    int32_t mode, rule, remaining;
    int32_t step;     // the head's move; -1: the reset fails with status 8
    int32_t passes;   // footer passes after the reset
    bool placed;      // the footer start and end follow the new head top
  } const cases[] = {
      {74, 0, 20, 1, 12, true},  {3, 0, 20, 1, 12, true},    {72, 0, 20, 7, 44, true},  {75, 0, 3, 7, 31, true},
      {28, 0, 20, 7, 44, true},  {76, 0, 20, 11, 16, true},  {70, 0, 20, 7, 13, true},  {29, 0, 20, 7, 13, true},
      {99, 0, 20, -1, 12, false}, {74, 101, 20, 7, 13, true}, {74, 101, 4, 7, 11, true}, {74, 101, 6, 7, 11, true},
      {74, 102, 20, 7, 12, false}, {99, 250, 20, 7, 12, false},
  };
  for (const Case& c : cases) {
    g->footer = footer;
    g->status = status;
    g->status.phase = ZB_PHASE_MIDDLE;
    g->status.phaseIndex = 3;
    g->zbData.modeIndex = c.mode;
    g->footer.footerRule = c.rule;
    int32_t top = 0;
    const int ok = kWeaveOps.resetFooter(g, c.remaining, 200, 7, &top);
    const std::string what = "mode " + std::to_string(c.mode) + " rule " + std::to_string(c.rule);
    if (c.step < 0) {
      EXPECT_FALSE(ok) << what;
      EXPECT_EQ(g->status.error, ZB_ERR_TABLE) << what;
      continue;
    }
    ASSERT_TRUE(ok) << what;
    EXPECT_EQ(top, 200 + c.step) << what;
    EXPECT_EQ(g->status.phase, ZB_PHASE_FOOTER) << what;
    EXPECT_EQ(g->status.phaseIndex, 0) << what;
    EXPECT_EQ(g->footer.passCount, c.passes) << what;
    if (c.placed) {
      EXPECT_EQ(g->footer.startRaster, top - page) << what;
      EXPECT_EQ(g->status.footerEnd, top + 7 * c.passes - 1) << what;
    } else {
      EXPECT_EQ(g->footer.startRaster, footer.startRaster) << what;
      EXPECT_EQ(g->status.footerEnd, status.footerEnd) << what;
    }
  }
  // Rule 101 with a footer feed of 0 at its pass: no adjustment.
  uint16_t still[1] = {0};
  g->footer = footer;
  g->footer.footerRule = 101;
  g->footer.moveType = -5;
  g->footer.movePattern = ZBTPATTERN_REC{99, 1, still};
  int32_t top = 0;
  EXPECT_FALSE(kWeaveOps.resetFooter(g, 20, 200, 7, &top));
  EXPECT_EQ(g->status.error, ZB_ERR_TABLE);
  g->footer = footer;
  g->status = status;
  ZbEnd(g);
}

TEST(WeaveOff, OneRasterAPassToThePrintableLength) {
  TestHost th(&rev_test_profile());
  PageSpec s;
  s.hRes = 360;
  s.vRes = 120;
  s.option = ZB_OPT_DEFAULT_THRESHOLD;  // weave off, one bit a dot: mode 0
  s.printable = 340;
  UNI_ZB_GLOBAL* g = OpenRev(s, &th.host);
  ASSERT_NE(g, nullptr);
  for (int32_t pass : {0, 5, 339, 340}) {
    g->status.passCounter = pass;
    int32_t top = -1;
    const int ok = kWeaveOps.headPosition(g, &top);
    EXPECT_EQ(ok, pass < 340 ? 1 : 0) << pass;
    if (ok) {
      EXPECT_EQ(top, pass);
      EXPECT_EQ(g->status.phase, ZB_PHASE_NONE);
    } else {
      EXPECT_EQ(g->status.error, ZB_ERR_PAGE_END);
    }
  }
  ZbEnd(g);
}

// Roll paper: a raster past the page window grows it by the step, up to the longest page the engine
// takes; every bound it moves comes back at a restart. Cut sheets and pages without a step keep theirs.
TEST(PageWindow, GrowsOnRollPaperOnly) {
  struct Case {
    uint32_t option;
    int32_t printable;
    bool grows;
  } const cases[] = {
      {plugin_b::ZB_OPT_ROLL_PAPER, 300, true},
      {0, 300, false},
      {plugin_b::ZB_OPT_ROLL_PAPER, -1, false},  // no printable-length record: no step
  };
  for (const Case& c : cases) {
    TestHost th(&rev_test_profile());
    PageSpec s;
    s.option |= c.option;
    s.printable = c.printable;
    UNI_ZB_GLOBAL* g = OpenRev(s, &th.host);
    ASSERT_NE(g, nullptr);
    const INIT_REC init = g->init;
    const STATUS_REC status = g->status;
    EXPECT_EQ(ZbClipLimit(g), c.grows ? ZB_MAX_PAGE_LENGTH : 300);
    EXPECT_TRUE(kWeaveOps.admitRaster(g, 299));
    EXPECT_EQ(g->init.pageLength, 300);
    EXPECT_EQ(kWeaveOps.admitRaster(g, 300), c.grows ? 1 : 0);
    if (c.grows) {
      EXPECT_EQ(g->init.pageLength, 600);
      EXPECT_EQ(g->init.printableLength, 600);
      EXPECT_EQ(g->status.middleEnd, status.middleEnd + 300);
      EXPECT_EQ(g->status.footerEnd, status.footerEnd + 300);
      EXPECT_EQ(g->status.extEnd, status.extEnd + 300);
      // Once past its step the window grows once more for a raster, not as far as it reaches.
      EXPECT_FALSE(kWeaveOps.admitRaster(g, 1000));
      EXPECT_EQ(g->init.printableLength, 900);
      kWeaveOps.backUp(g, 0);
      EXPECT_EQ(g->init.pageLength, init.pageLength);
      EXPECT_EQ(g->init.printableLength, init.printableLength);
      EXPECT_EQ(g->status.middleEnd, status.middleEnd);
      EXPECT_EQ(g->status.footerEnd, status.footerEnd);
      EXPECT_EQ(g->status.extEnd, status.extEnd);
      // Up to the engine's page-length limit, past which rasters are dropped.
      g->init.pageLength = g->init.printableLength = ZB_MAX_PAGE_LENGTH - 5;
      EXPECT_TRUE(kWeaveOps.admitRaster(g, ZB_MAX_PAGE_LENGTH - 3));
      EXPECT_EQ(g->init.printableLength, ZB_MAX_PAGE_LENGTH);
      EXPECT_FALSE(kWeaveOps.admitRaster(g, ZB_MAX_PAGE_LENGTH));
      kWeaveOps.backUp(g, 0);
    } else {
      EXPECT_EQ(g->init.pageLength, 300);
    }
    ZbEnd(g);
  }
}

struct Page720 {
  TestHost th{&rev_test_profile()};
  UNI_ZB_GLOBAL* g = nullptr;
  std::vector<uint8_t> row = std::vector<uint8_t>(40, 0);
  Page720() { g = OpenRev(PageSpec{}, &th.host); }
  ~Page720() { ZbEnd(g); }
  // Stores raster n, with data or blank.
  bool Write(int32_t n, bool data) {
    std::fill(row.begin(), row.end(), 0);
    if (data) row[7] = 0x40;
    tagInputRaster in{};
    in.plane[2] = row.data();
    in.rasterBytes = 40;
    in.raster = n;
    in.count = 1;
    return ZbWrite(g, &in, 0, 1, 0) != 0;
  }
  NOZZLE_REC& Nozzle(int i, int32_t raster, uint8_t flags) {
    NOZZLE_REC& nz = g->head->nozzles[i];
    nz.raster = raster;
    nz.flags = flags;
    nz.rec = ZB_IndexSearch(g, raster);
    return nz;
  }
};

// The band counter of a group counts its rasters with data: a released record lowers it only when it
// held data, and a blank band never releases data.
TEST(BandCounters, CountRastersWithData) {
  Page720 p;
  ASSERT_NE(p.g, nullptr);
  ASSERT_TRUE(p.Write(0, true));
  ASSERT_TRUE(p.Write(6, false));
  ASSERT_TRUE(p.Write(12, true));
  EXPECT_EQ(p.g->groupUsed[0], 2);
  HEAD_REC* head = p.g->head;
  for (int i = 0; i < head->count; ++i) p.Nozzle(i, -1000, ZB_NZ_IDLE);
  head->mask = 0x5555;
  p.g->status.bandGroup = 0;
  // A blank band: the last pass of a blank raster frees it; of a raster with data it fails.
  NOZZLE_REC& blank = p.Nozzle(1, 6, ZB_NZ_LAST_PASS);
  RASTERIDX_REC* blankRec = blank.rec;
  ASSERT_NE(blankRec, nullptr);
  EXPECT_TRUE(kWeaveOps.deleteBlankForRaster(p.g, head, 1));
  EXPECT_TRUE(blankRec->flags & ZB_REC_FREE);
  EXPECT_EQ(blank.rec, nullptr);
  EXPECT_EQ(p.g->groupUsed[0], 2);
  p.Nozzle(0, 0, ZB_NZ_LAST_PASS);
  EXPECT_FALSE(kWeaveOps.deleteBlankForRaster(p.g, head, 0));
  // A printing nozzle that is not on its last pass takes the mask as printed; an idle one does not.
  NOZZLE_REC& later = p.Nozzle(2, 12, ZB_NZ_MASKED);
  EXPECT_TRUE(kWeaveOps.deleteBlankForRaster(p.g, head, 2));
  EXPECT_EQ(later.rec->printedMask, 0x5555);
  later.rec->printedMask = 0;
  p.Nozzle(2, 12, ZB_NZ_IDLE);
  EXPECT_TRUE(kWeaveOps.deleteBlankForRaster(p.g, head, 2));
  EXPECT_EQ(ZB_IndexSearch(p.g, 12)->printedMask, 0);
  // After a band, releasing the two rasters with data brings the counter to 0.
  p.Nozzle(0, 0, ZB_NZ_LAST_PASS);
  p.Nozzle(2, 12, ZB_NZ_LAST_PASS);
  DisposeBuffer(p.g, head);
  EXPECT_EQ(p.g->groupUsed[0], 0);
  EXPECT_EQ(ZB_IndexSearch(p.g, 0), nullptr);
}

TEST(HeadData, EveryPrintingNozzleFindsItsRaster) {
  Page720 p;
  ASSERT_NE(p.g, nullptr);
  ASSERT_TRUE(p.Write(0, true));
  ASSERT_TRUE(p.Write(6, false));
  HEAD_REC* head = p.g->head;
  struct Case {
    const char* what;
    uint8_t flagsOfMissing;
    bool complete;
  } const cases[] = {
      {"a printing nozzle whose raster is missing", 0, false},
      {"an idle nozzle", ZB_NZ_IDLE, true},
      {"a nozzle of the flush", ZB_NZ_MAY_MISS, true},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < head->count; ++i) {
      head->nozzles[i].raster = 6 * i;
      head->nozzles[i].flags = i < 2 ? 0 : ZB_NZ_IDLE;
      head->nozzles[i].rec = nullptr;
    }
    head->nozzles[2].flags = c.flagsOfMissing;
    EXPECT_EQ(plugin_b::CheckHeadData(p.g, head, plugin_b::kNozzleBits) != 0, c.complete) << c.what;
    EXPECT_NE(head->nozzles[0].rec, nullptr) << c.what;
    EXPECT_EQ(head->nozzles[1].rec, ZB_IndexSearch(p.g, 6)) << c.what;
  }
}

// The band's left trim moves left, 8 bytes at a time and not past 0, until the band starts on a column
// of 8 x sub-passes (in the vertical unit unless positions are printer dots).
TEST(BandTrim, StartsOnAColumnOfTheSubPasses) {
  struct Case {
    uint16_t h, v;
    int32_t bits, subPasses, noScale;
    int32_t lead, trail;
    uint32_t leftTrim, pos, rightTrim;
  } const cases[] = {
      {1440, 720, 2, 8, 1, 8, 0, 0, 0, 0},      {1440, 720, 2, 8, 1, 24, 0, 16, 64, 0},
      {1440, 720, 2, 8, 1, 21, 13, 16, 64, 8},  {1440, 720, 1, 2, 1, 13, 7, 8, 64, 0},
      {720, 360, 1, 4, 0, 8, 0, 0, 0, 0},       {720, 360, 1, 4, 0, 16, 0, 16, 64, 0},
      {360, 720, 1, 2, 0, 8, 0, 8, 128, 0},     {2880, 720, 2, 4, 1, 40, 9, 40, 160, 8},
  };
  Page720 p;
  ASSERT_NE(p.g, nullptr);
  const INIT_REC init = p.g->init;
  const CMD_SETTING_REC cmd = p.g->cmdSetting;
  const int32_t mask = p.g->zbData.maskCount;
  HEAD_REC* head = p.g->head;
  for (int i = 0; i < head->count; ++i) {
    head->nozzles[i].rec = nullptr;
    head->nozzles[i].flags = 0;
  }
  for (const Case& c : cases) {
    p.g->init.hRes = c.h;
    p.g->init.vRes = c.v;
    p.g->init.bitsPerDot = c.bits;
    p.g->init.rasterBytes = 64;
    p.g->zbData.maskCount = c.subPasses;
    p.g->cmdSetting.hPosNoScale = c.noScale;
    const plugin_b::BandShape shape{head->count, head->count, c.subPasses};
    RASTERIDX_REC rec{};
    rec.leadBlank[0] = c.lead;
    rec.trailBlank[0] = c.trail;
    head->nozzles[3].rec = &rec;
    uint32_t pos = 99;
    uint32_t len = 0;
    plugin_b::BandTrim(p.g, head, 0, ZB_NZ_IDLE, 1, shape, &pos, &len);
    const std::string what = std::to_string(c.h) + "x" + std::to_string(c.v) + " lead " + std::to_string(c.lead);
    EXPECT_EQ(head->leftTrim, c.leftTrim) << what;
    EXPECT_EQ(pos, c.pos) << what;
    EXPECT_EQ(head->rightTrim, c.rightTrim) << what;
    EXPECT_EQ(len, 64 - c.leftTrim - c.rightTrim) << what;
    EXPECT_EQ(head->blank, 0) << what;
    // The same nozzle idle, or its plane empty, or a plane past the slots: a blank plane.
    head->nozzles[3].flags = ZB_NZ_IDLE;
    plugin_b::BandTrim(p.g, head, 0, ZB_NZ_IDLE, 1, shape, &pos, &len);
    EXPECT_EQ(len, 0u) << what;
    EXPECT_EQ(head->blank, 1) << what;
    head->nozzles[3].flags = 0;
    plugin_b::BandTrim(p.g, head, 1, ZB_NZ_IDLE, 1, shape, &pos, &len);
    EXPECT_EQ(len, 0u) << what;
    head->nozzles[3].rec = nullptr;
  }
  p.g->init = init;
  p.g->cmdSetting = cmd;
  p.g->zbData.maskCount = mask;
}

TEST(Positions, BytesAndDotsBetweenResolutions) {
  struct Case {
    uint16_t h, v;
    int32_t bits;
    int scaled;
    uint32_t bytes, dots;
  } const cases[] = {
      {1440, 720, 1, 1, 8, 64}, {1440, 720, 2, 1, 8, 32}, {720, 360, 1, 0, 8, 32},
      {360, 720, 1, 0, 8, 128}, {2880, 720, 2, 0, 16, 64}, {720, 720, 1, 0, 3, 24},
  };
  for (const Case& c : cases) {
    INIT_REC in{};
    in.hRes = c.h;
    in.vRes = c.v;
    in.bitsPerDot = c.bits;
    EXPECT_EQ(plugin_b::CalcDotPosition(c.bytes, in, c.scaled), c.dots) << c.h << "x" << c.v;
    EXPECT_EQ(plugin_b::CalcByteOffset(c.dots, in, c.scaled), c.bytes) << c.h << "x" << c.v;
  }
}

}  // namespace
