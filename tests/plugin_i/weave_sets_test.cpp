// plugin_i's weave parameter sets on hand-made print-mode rows and a hand-made engine state: reading
// the rows into sets, the active set's dot mask, the short footer, and the look-ahead over the store.
#include <gtest/gtest.h>

#include <vector>

#include "weave_fixture.h"
#include "weave_sets.h"

using namespace plugin_i;

namespace {

constexpr int kModeTable = 1;

// Rows of 13 words: N, O, F, extra, header move, header mask, middle move, middle mask, footer move,
// footer mask, footer rule, overlap setting, second set.
std::vector<int16_t> ModeTable(const std::vector<std::vector<int16_t>>& rows) {
  std::vector<int16_t> w{13};
  for (const auto& r : rows) w.insert(w.end(), r.begin(), r.end());
  return w;
}

struct SetsFixture : ::testing::Test {
  TestTables tables;
  UNI_ZB_GLOBAL g{};
  WeaveSets w{};
  INIT_REC init{};
  SETTING_REC setting{};
  void SetUp() override {
    g.ops = &kZbOps;
    init.vRes = 720;
    init.bitsPerDot = 1;
    init.interval = 1;
    init.pageLength = init.printableLength = 1000;
    tables.Set(kModeTable, ModeTable({
                               {30, 0, 0, 0, -4, -1, -1, -1, -4, -1, 91, 1, 1},      // 0: names row 1
                               {90, 0, 6, 0, -1, 7, 5, -1, -2, 8, 27, -1, -1},       // 1: no second set
                               {16, 16, 0, 0, -4, -1, -1, -1, -4, -1, 3, 0, -1},     // 2: no pass
                           }));
  }
  int Open(int16_t mode) {
    TestHost host(&tables.profile);
    return SetPrintModeSets(&g, &w, &host.host, mode, -1, &init, &setting);
  }
};

TEST_F(SetsFixture, SecondRowFillsSetOneAndOverridesHeaderAndFooter) {
  ASSERT_EQ(1, Open(0));
  EXPECT_TRUE(HasSecondSet(w));
  EXPECT_EQ(0, w.active);
  EXPECT_EQ(30, g.zbData.nozzleBlock);
  EXPECT_EQ(0, g.zbData.modeIndex);
  EXPECT_EQ(-4, g.middle.moveType);
  EXPECT_EQ(90, w.set[1].nozzleBlock);
  EXPECT_EQ(6, w.set[1].followNozzles);
  EXPECT_EQ(1, w.set[1].modeIndex);
  EXPECT_EQ(-5, w.middle[1].moveType);
  EXPECT_EQ(5, w.middle[1].movePattern.id);
  // The header and footer are the second row's.
  EXPECT_EQ(-1, g.header.moveType);
  EXPECT_EQ(7, g.header.maskPattern.id);
  EXPECT_EQ(-2, g.footer.moveType);
  EXPECT_EQ(27, g.footer.footerRule);

  ActivateSet(&g, &w, 1);
  EXPECT_EQ(90, g.zbData.nozzleBlock);
  EXPECT_EQ(5, g.middle.movePattern.id);
  ActivateSet(&g, &w, 0);
  EXPECT_EQ(30, g.zbData.nozzleBlock);
  EXPECT_EQ(-1, g.middle.movePattern.id);
}

TEST_F(SetsFixture, RowWithoutSecondSetLeavesOneSetAndNoSkipPoint) {
  ASSERT_EQ(1, Open(1));
  EXPECT_FALSE(HasSecondSet(w));
  EXPECT_EQ(-1, w.set[1].modeIndex);
  EXPECT_EQ(90, g.zbData.nozzleBlock);
  for (int32_t a : {0, 1, 4}) {
    g.status.phaseIndex = a;
    EXPECT_EQ(0, IsSkipPoint(&g, w));
  }
}

TEST_F(SetsFixture, MissingOrPasslessRowsFail) {
  EXPECT_EQ(0, Open(2));
  EXPECT_EQ(0, Open(7));
  tables.Remove(kModeTable);
  EXPECT_EQ(0, Open(0));
}

// A store of one record per raster 0..n-1 holding the given kinds: 'k' first plane only, 'c' further
// planes too, '.' not stored.
struct ScanStore {
  UNI_ZB_GLOBAL g{};
  std::vector<RASTERIDX_REC> recs;
  explicit ScanStore(const char* kinds) {
    const int n = static_cast<int>(std::char_traits<char>::length(kinds));
    recs.resize(n);
    g.init.interval = 1;
    g.init.planes = 4;
    g.indexCount = static_cast<uint32_t>(n);
    g.indexRecs = recs.data();
    for (int r = 0; r < n; ++r) {
      RASTERIDX_REC& rec = recs[r];
      rec.raster = r;
      rec.flags = kinds[r] == '.' ? ZB_REC_FREE : 0;
      for (int p = 0; p < ZB_MAX_PLANE_SLOTS; ++p) rec.empty[p] = 1;
      rec.empty[0] = 0;
      if (kinds[r] == 'c') rec.empty[2] = 0;
    }
  }
};

TEST(WeaveSkip, SkipPointsFallOnMultiplesOfTheInterval) {
  UNI_ZB_GLOBAL g{};
  WeaveSets w{};
  w.set[1].modeIndex = 3;
  g.init.interval = 4;
  std::vector<int> points;
  for (int32_t a = 0; a < 10; ++a) {
    g.status.phaseIndex = a;
    if (IsSkipPoint(&g, w)) points.push_back(a);
  }
  EXPECT_EQ((std::vector<int>{0, 4, 8}), points);
  g.init.interval = 1;
  g.status.phaseIndex = 3;
  EXPECT_EQ(1, IsSkipPoint(&g, w));
}

TEST(WeaveSkip, StatesMapToSets) {
  const int expected[] = {0, 0, 0, 1, 1, 0, 0};
  for (int32_t s = -1; s <= 5; ++s) EXPECT_EQ(expected[s + 1], SkipStateToSet(s)) << s;
}

TEST(WeaveSkip, BandHeightOfEachSet) {
  UNI_ZB_GLOBAL g{};
  WeaveSets w{};
  g.init.interval = 2;
  g.zbData = ZB_DATA_REC{10, 4, 2, 1, 1, 1, -1, 0, 0};
  w.set[1] = ZB_DATA_REC{30, 0, 6, 0, 1, 1, -1, 1, 0};
  EXPECT_EQ(32, BandHeight(&g, w, 0));
  EXPECT_EQ(72, BandHeight(&g, w, 1));
  g.init.nozzleTotal = 50;
  EXPECT_EQ(100, BandHeight(&g, w, 1));
}

TEST(WeaveSkip, ScanBlankFindsRunsAndFurtherPlaneData) {
  //                      0123456789
  ScanStore store(/**/ "cckk.kcckkk");
  UNI_ZB_GLOBAL* g = &store.g;
  struct Case {
    int mode;
    int32_t b, C, n, result;
  } cases[] = {
      {0, 0, 11, 3, 1},   // 2, 3, 5: the unstored raster 4 neither breaks nor extends the run
      {0, 0, 11, 4, 11},  // 6 ends the first run; 8..10 is too short
      {0, 6, 5, 3, 11},   // 8..10 completed only by the window's last raster
      {0, 6, 5, 2, 7},    // 8, 9
      {0, 3, 5, 0, 2},    // n < 1
      {0, 3, 0, 2, 3},    // empty window
      {1, 0, 11, 0, -1},  // raster 0 has further-plane data
      {1, 2, 9, 0, 5},    // 6 is the first
      {1, 8, 3, 0, 11},   // none
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.result, ScanBlank(g, c.mode, c.b, c.C, c.n)) << c.mode << " " << c.b << " " << c.C << " " << c.n;
}

// A middle pass whose first two rasters are not stored: with a second set the nozzles below the first
// stored raster stay idle rather than print as the set's leading nozzles.
TEST(WeaveSets, MiddleNozzlesBelowTheFirstStoredRasterIdleWithASecondSet) {
  for (bool second : {false, true}) {
    ScanStore store("..kkk.....");
    UNI_ZB_GLOBAL& g = store.g;
    g.ops = &kWeaveOps;
    g.init.pageLength = 100;
    g.status.lastRaster = 9;
    g.zbData = ZB_DATA_REC{4, 0, 1, 0, 1, 1, -1, 0, 0};
    NOZZLE_REC nozzles[5]{};
    HEAD_REC head{};
    head.count = 5;
    head.nozzles = nozzles;
    for (int i = 0; i < 5; ++i) nozzles[i].raster = i;
    ASSERT_EQ(1, ZbTCzbFrom(&g, 0, &head, second));
    const int idle = second ? 2 : 1;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(i < idle, (nozzles[i].flags & ZB_NZ_IDLE) != 0) << second << " nozzle " << i;
      EXPECT_EQ(i >= idle, (nozzles[i].flags & ZB_NZ_LAST_PASS) != 0) << second << " nozzle " << i;
    }
  }
}

TEST(WeaveSets, MaskOfTheActiveSet) {
  UNI_ZB_GLOBAL g{};
  g.defaultMask[0] = 0x5555;
  g.defaultMask[1] = 0xAAAA;
  uint16_t pattern[] = {0x1111, 0x2222, 0x4444};
  g.middle.maskPattern = ZBTPATTERN_REC{3, 3, pattern};
  RASTERIDX_REC rec{};
  NOZZLE_REC nz{};
  nz.rec = &rec;
  struct Case {
    int32_t olSetting, olCount, O, phase, a;
    uint16_t printed;
    bool pattern;
    int ok;
    uint16_t mask;
  } cases[] = {
      {4, 4, 0, ZB_PHASE_MIDDLE, 4, 0x0000, true, 1, 0x2222},
      {4, 4, 0, ZB_PHASE_MIDDLE, 4, 0x0000, false, 0, 0},        // depth 4 needs a pattern
      {4, 4, 0, ZB_PHASE_FOOTER, 4, 0x00F0, false, 1, 0xFF0F},   // the footer completes the raster
      {8, 8, 0, ZB_PHASE_FOOTER, 0, 0x0000, false, 1, 0xFFFF},
      {2, 2, 0, ZB_PHASE_MIDDLE, 2, 0x00F0, true, 1, 0x4444},    // a pattern first
      {2, 2, 0, ZB_PHASE_MIDDLE, 2, 0x00F0, false, 1, 0xFF0F},   // else what is left
      {2, 2, 0, ZB_PHASE_MIDDLE, 2, 0x0000, false, 1, 0xAAAA},   // else by parity
      {2, 2, 0, ZB_PHASE_MIDDLE, 1, 0x0000, false, 1, 0x5555},
      {-1, 2, 0, ZB_PHASE_MIDDLE, 1, 0x0000, true, 1, 0xFFFF},   // no overlap nozzles: every dot
      {-1, 2, 8, ZB_PHASE_MIDDLE, 1, 0x0000, true, 1, 0x2222},
      {2, 2, 0, ZB_PHASE_MIDDLE, 1, 0xFFFF, true, 0, 0},         // nothing left to print
  };
  for (const Case& c : cases) {
    g.zbData.olSetting = c.olSetting;
    g.zbData.olCount = c.olCount;
    g.zbData.overlapNozzles = c.O;
    g.middle.maskPattern.count = c.pattern ? 3 : 0;
    g.footer.maskPattern.count = 0;
    rec.printedMask = c.printed;
    uint16_t mask = 0;
    EXPECT_EQ(c.ok, GetMask(&g, &nz, c.phase, c.a, &mask)) << c.olSetting << " " << c.phase << " " << c.a;
    if (c.ok) {
      EXPECT_EQ(c.mask, mask) << c.olSetting << " " << c.phase << " " << c.a;
    }
  }
  nz.rec = nullptr;
  uint16_t mask = 0;
  EXPECT_EQ(0, GetMask(&g, &nz, ZB_PHASE_MIDDLE, 0, &mask));
}

TEST(WeaveSets, ShortFooterAndFooterModes) {
  struct Case {
    int32_t mode, remaining;
    int ok;
    int32_t top, passCount;
    int32_t error;
  } cases[] = {
      {91, 2, 1, 101, 7, 0},    // below the interval: one raster, interval x passes - 1
      {91, 4, 1, 101, 8, 0},    // at the interval: remaining - interval + 1
      {91, 9, 1, 106, 8, 0},
      {91, -1, 0, 0, 0, 0},     // a negative count fails
      {47, 3, 1, 113, 16, 0},   // the framework's modes stay as they were
      {90, 3, 0, 0, 0, ZB_ERR_TABLE},
      {2, 3, 0, 0, 0, ZB_ERR_TABLE},
  };
  for (const Case& c : cases) {
    UNI_ZB_GLOBAL g{};
    g.init.interval = 4;
    g.init.pageLength = 500;
    g.zbData = ZB_DATA_REC{16, 16, 0, 0, 2, 2, -1, c.mode, 0};
    g.middle.moveType = -4;
    g.header.moveType = -4;
    g.footer.moveType = -1;
    g.footer.footerRule = 5;
    g.status.phase = ZB_PHASE_MIDDLE;
    g.status.phaseIndex = 6;
    int32_t top = 0;
    EXPECT_EQ(c.ok, ResetFooter(&g, c.remaining, 100, 16, &top)) << c.mode << " " << c.remaining;
    EXPECT_EQ(c.error, g.status.error) << c.mode;
    if (!c.ok) continue;
    EXPECT_EQ(c.top, top) << c.mode << " " << c.remaining;
    EXPECT_EQ(c.passCount, g.footer.passCount) << c.mode << " " << c.remaining;
    EXPECT_EQ(ZB_PHASE_FOOTER, g.status.phase);
    EXPECT_EQ(top + c.passCount - 1, g.status.footerEnd);  // a feed of one raster a pass
  }
}

}  // namespace

namespace {

// Block mode on a hand-made state of interval 2: the head goes to the lowest block start above the
// previous head top; with none the pass waits for data (3), or the flushed page ends (9).
TEST(WeaveBlocks, HeadGoesToTheNextBlockStartOrStops) {
  UNI_ZB_GLOBAL g{};
  WeaveSets w{};
  std::vector<NOZZLE_REC> nozzles(4);
  HEAD_REC head{};
  head.count = 4;
  head.nozzles = nozzles.data();
  g.ops = &kWeaveOps;
  g.extension = &w;
  g.head = &head;
  g.init.interval = 2;
  g.init.printableLength = 100;
  g.status.passCounter = 0;
  w.blockMode = 1;
  struct Case {
    int32_t prevTop, start0, start1;
    bool flushing;
    int32_t top, status;
  } cases[] = {
      {10, 5, 51, false, 51, 0},    // group 0's block is behind the head
      {10, 31, 51, false, 31, 0},   // the lower of two
      {60, 5, 51, false, -1, 3},    // nothing ahead yet: wait for data
      {60, 5, 51, true, -1, 9},     // nothing ahead on a flushed page: the page is done
      {10, 5, 100, false, -1, 3},   // a block start past the printable length does not count
  };
  for (const Case& c : cases) {
    w.prevTop = c.prevTop;
    w.blockStart[0] = c.start0;
    w.blockStart[1] = c.start1;
    g.setting.endOfPage = c.flushing ? 1 : 0;
    g.status.error = 0;
    int32_t top = -1;
    const bool found = NextBlock(&g, w, &top) != 0;
    EXPECT_EQ(c.top >= 0, found) << c.prevTop << " " << c.start0 << " " << c.start1;
    if (found) {
      EXPECT_EQ(c.top, top);
      continue;
    }
    EXPECT_EQ(nullptr, CurrentHead(&g, &head));
    EXPECT_EQ(c.status, g.status.error);
  }
}

// The write in block mode: once the head has passed a group's block start, the group's next raster
// with data becomes its block start and blank rasters before it are freed at once.
TEST(WeaveBlocks, WriteMovesBlockStartsOfTheRastersOwnGroup) {
  UNI_ZB_GLOBAL g{};
  WeaveSets w{};
  g.extension = &w;
  g.init.interval = 2;
  w.blockMode = 1;
  w.prevTop = 20;
  w.blockStart[0] = 10;  // passed
  w.blockStart[1] = 31;  // ahead of the head
  RASTERIDX_REC rec{};
  rec.raster = 41;  // group 1: stored, start kept
  BlockStored(&g, &rec, 1);
  EXPECT_EQ(31, w.blockStart[1]);
  EXPECT_EQ(0, rec.flags & ZB_REC_FREE);
  rec.raster = 22;  // group 0, blank: freed
  BlockStored(&g, &rec, 0);
  EXPECT_EQ(10, w.blockStart[0]);
  EXPECT_NE(0, rec.flags & ZB_REC_FREE);
  rec.flags = 0;
  rec.raster = 24;  // group 0 with data: its new block start
  BlockStored(&g, &rec, 1);
  EXPECT_EQ(24, w.blockStart[0]);
  EXPECT_EQ(31, w.blockStart[1]);
  w.blockMode = 0;  // outside block mode nothing changes
  rec.raster = 26;
  BlockStored(&g, &rec, 0);
  EXPECT_EQ(24, w.blockStart[0]);
  EXPECT_EQ(0, rec.flags & ZB_REC_FREE);
}

}  // namespace
