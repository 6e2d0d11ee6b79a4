// plugin_i's blank-run switching machine on a hand-made store: set 0 of two nozzles, set 1 of six, both
// feeding one nozzle block a pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "weave_sets.h"

using namespace plugin_i;

namespace {

// A store of one record per raster: 'k' first plane only, 'c' further planes too, '.' not stored.
struct Machine {
  UNI_ZB_GLOBAL g{};
  WeaveSets w{};
  std::vector<RASTERIDX_REC> recs;
  std::vector<NOZZLE_REC> nozzles[2];
  HEAD_REC heads[2]{};
  Machine(const std::string& kinds, int32_t interval) {
    g.ops = &kZbOps;
    recs.resize(kinds.size());
    g.init.interval = interval;
    g.init.planes = 4;
    g.init.zebrin = ZB_SEL_ON;
    g.init.pageLength = g.init.printableLength = static_cast<int32_t>(kinds.size());
    // One record a raster: the store's groups are interleaved by raster number.
    g.indexCount = static_cast<uint32_t>(kinds.size());
    g.indexRecs = recs.data();
    const int32_t per = static_cast<int32_t>(kinds.size()) / interval;
    for (int32_t r = 0; r < static_cast<int32_t>(kinds.size()); ++r) {
      RASTERIDX_REC& rec = recs[(r % interval) * per + r / interval];
      rec.raster = r;
      rec.flags = kinds[r] == '.' ? ZB_REC_FREE : 0;
      for (int p = 0; p < ZB_MAX_PLANE_SLOTS; ++p) rec.empty[p] = 1;
      rec.empty[0] = 0;
      if (kinds[r] == 'c') rec.empty[1] = 0;
    }
    g.zbData = ZB_DATA_REC{2, 0, 0, 0, 1, 1, -1, 0, 0};
    g.middle.moveType = -4;
    w.set[0] = g.zbData;
    w.set[1] = ZB_DATA_REC{6, 0, 0, 0, 1, 1, -1, 1, 0};
    w.middle[0] = w.middle[1] = g.middle;
    w.runStart[0] = w.runStart[1] = g.init.printableLength;
    g.status.passCounter = 5;
    g.status.phaseIndex = 4;
  }
};

// Gives the machine a head of each set's nozzles, on top 0, in the middle phase, with the switching on.
void AddHeads(Machine& m) {
  for (int s = 0; s < 2; ++s) {
    m.nozzles[s].assign(static_cast<size_t>(m.w.set[s].nozzleBlock), NOZZLE_REC{});
    m.heads[s].count = m.w.set[s].nozzleBlock;
    m.heads[s].nozzles = m.nozzles[s].data();
    m.w.head[s] = &m.heads[s];
  }
  m.g.head = m.w.head[0];
  m.g.extension = &m.w;
  m.g.status.phase = ZB_PHASE_MIDDLE;
  m.g.status.middleEnd = m.g.status.footerEnd = 1000;
  m.w.switching = kSwitchJumps;
}

TEST(WeaveSwitch, NoSecondSetKeepsSetZero) {
  Machine m(std::string(10, 'c') + std::string(20, 'k'), 1);
  m.w.set[1].modeIndex = -1;
  for (int32_t top : {0, 5, 10}) {
    m.w.prevTop = top;
    EXPECT_EQ(0, SkipDecide(&m.g, &m.w, 0));
    EXPECT_EQ(0, m.w.skipState);
  }
}

TEST(WeaveSwitch, DecisionsOnlyAtSkipPoints) {
  Machine m(std::string(40, 'k'), 4);
  std::vector<int32_t> decided;
  for (int32_t a = 0; a < 10; ++a) {
    m.w.skipState = 0;
    m.g.status.phaseIndex = a;
    SkipDecide(&m.g, &m.w, 0);
    if (m.w.skipState != 0) decided.push_back(a);
  }
  EXPECT_EQ((std::vector<int32_t>{0, 4, 8}), decided);
}

// The next head position is the previous top plus set 0's feed of 2: 2 with the previous top at 0; the
// look-ahead covers rasters 2..7 and wants a run of 2.
TEST(WeaveSwitch, RunOfOneBandWithinThreeArmsStateOne) {
  struct Case {
    const char* kinds;
    int32_t state, runStart;
  } cases[] = {
      {"cccckkcccccc", 1, 3},    // 4, 5
      {"cccckccccccc", 0, 12},   // a shorter run
      {"ccccccckkccc", 0, 12},   // completed only by the window's last raster, 7
      {"cccck.kccccc", 1, 3},    // 4, 6 across a raster not stored
      {"ckkccccccccc", 0, 12},   // half of it behind the head
  };
  for (const Case& c : cases) {
    Machine m(c.kinds, 1);
    EXPECT_EQ(0, SkipDecide(&m.g, &m.w, 0)) << c.kinds;
    EXPECT_EQ(c.state, m.w.skipState) << c.kinds;
    EXPECT_EQ(c.runStart, m.w.runStart[0]) << c.kinds;
  }
}

TEST(WeaveSwitch, ArmedStateEntersOnceTheHeadPassesTheRunStart) {
  Machine m(std::string(6, 'c') + std::string(40, 'k'), 1);
  m.w.skipState = 1;
  m.w.runStart[0] = 5;
  int32_t head = 5;
  ASSERT_EQ(1, SkipDrive(&m.g, &m.w, &head));  // not below the head yet
  EXPECT_EQ(1, m.w.skipState);
  EXPECT_EQ(0, m.w.active);
  head = 6;
  ASSERT_EQ(1, SkipDrive(&m.g, &m.w, &head));
  EXPECT_EQ(2, m.w.skipState);  // nothing but first-plane data ahead
  EXPECT_EQ(1, m.w.active);
  EXPECT_EQ(6, m.g.zbData.nozzleBlock);
  EXPECT_EQ(6, head);
  EXPECT_EQ(m.g.init.printableLength, m.w.runStart[0]);
  EXPECT_EQ(1, SkipDecide(&m.g, &m.w, 1));  // state 2 finds nothing either
  EXPECT_EQ(2, m.w.skipState);
}

TEST(WeaveSwitch, SetOneFindsFurtherPlaneDataAhead) {
  Machine m(std::string(30, 'k') + "c" + std::string(20, 'k'), 1);
  ActivateSet(&m.g, &m.w, 1);
  m.w.skipState = 2;
  m.w.prevTop = 10;
  // Next head at 16, window 16..33: raster 30 has further-plane data.
  EXPECT_EQ(1, SkipDecide(&m.g, &m.w, 1));
  EXPECT_EQ(3, m.w.skipState);
  EXPECT_EQ(29, m.w.runStart[1]);
}

// State 3 at interval 2: set 0's band is 2 x 2 = 4 rasters, set 1's 12.
TEST(WeaveSwitch, StateThreePlacesTheHeadOnWholeSetZeroBands) {
  struct Case {
    int32_t runStart, head;
    int32_t state, active, newHead;
  } cases[] = {
      {40, 10, 3, 1, 10},  // not within one band: nothing changes
      {19, 10, 4, 1, 11},  // two bands fit: previous top 4 + 8 - 1
      {13, 10, 0, 0, 6},   // no whole band: leave now, previous top + set 0's feed
  };
  for (const Case& c : cases) {
    Machine m(std::string(60, 'c'), 2);
    ActivateSet(&m.g, &m.w, 1);
    m.w.skipState = 3;
    m.w.prevTop = 4;
    m.w.runStart[1] = c.runStart;
    int32_t head = c.head;
    ASSERT_EQ(1, SkipDrive(&m.g, &m.w, &head)) << c.runStart;
    EXPECT_EQ(c.state, m.w.skipState) << c.runStart;
    EXPECT_EQ(c.active, m.w.active) << c.runStart;
    EXPECT_EQ(c.newHead, head) << c.runStart;
    if (c.state != 4) continue;
    // At the next skip point the machine leaves set 1.
    EXPECT_EQ(1, SkipDecide(&m.g, &m.w, 1));
    m.w.prevTop = head;
    ASSERT_EQ(1, SkipDrive(&m.g, &m.w, &head));
    EXPECT_EQ(0, m.w.skipState);
    EXPECT_EQ(0, m.w.active);
    EXPECT_EQ(13, head);
    EXPECT_EQ(2, m.g.zbData.nozzleBlock);
  }
}

TEST(WeaveSwitch, LeavingRestartsAndMayArmAtOnce) {
  Machine m("cccccccckkcccccccccc", 1);
  ActivateSet(&m.g, &m.w, 1);
  m.w.skipState = 4;
  m.w.prevTop = 4;
  int32_t head = 0;
  ASSERT_EQ(1, SkipDrive(&m.g, &m.w, &head));
  EXPECT_EQ(6, head);
  EXPECT_EQ(1, m.w.skipState);  // the run at 8, 9 lies within three bands of the head
  EXPECT_EQ(0, m.w.active);
  EXPECT_EQ(7, m.w.runStart[0]);
}

// The head advance with the switching on: set 0 (feed 2) arms on the run from raster 5, enters set 1
// (feed 6) once its head passes the run start, and both heads keep one top throughout.
TEST(WeaveSwitch, AdvanceSwitchesHeadsAndKeepsOneTop) {
  Machine m("ccccc" + std::string(40, 'k'), 1);
  AddHeads(m);
  const int32_t tops[] = {2, 4, 5, 11, 17};
  const int actives[] = {0, 0, 1, 1, 1};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(1, NextHead(&m.g)) << i;
    EXPECT_EQ(actives[i], m.w.active) << i;
    EXPECT_EQ(m.w.head[m.w.active], m.g.head) << i;
    EXPECT_EQ(tops[i], m.g.head->top) << i;
    EXPECT_EQ(tops[i], m.w.head[1 - m.w.active]->top) << i;
    EXPECT_EQ(tops[i] + 1, m.g.head->nozzles[1].raster) << i;
  }
  EXPECT_EQ(6, m.g.head->count);
  // With the switching off the advance is the framework's on set 0.
  Machine off("ccccc" + std::string(40, 'k'), 1);
  AddHeads(off);
  off.w.switching = kSwitchOff;
  for (int32_t top : {2, 4, 6, 8}) {
    ASSERT_EQ(1, NextHead(&off.g));
    EXPECT_EQ(0, off.w.active);
    EXPECT_EQ(top, off.g.head->top);
  }
}

// Whole-pass switching: set 1 (feed 6, six nozzles) takes the passes from a skip point to the next only
// when every raster they reach is written and first-plane only, and none of them ends the middle phase.
TEST(WeaveSwitch, SetOneTakesAStretchOnlyOverWrittenBlackOnlyRasters) {
  const std::string k(60, 'k');
  struct Case {
    const char* name;
    std::string kinds;
    int32_t interval, prevTop, lastRaster, endOfPage, middleEnd, takes;
  } cases[] = {
      {"black-only reach 10..15", k, 1, 4, 59, 0, 1000, 1},
      {"further planes on its last raster", std::string(15, 'k') + "c" + k, 1, 4, 59, 0, 1000, 0},
      {"further planes just past it", std::string(16, 'k') + "c" + k, 1, 4, 59, 0, 1000, 1},
      {"further planes below its first raster", "ccccccccc" + k, 1, 4, 59, 0, 1000, 1},
      {"its last raster not written", k, 1, 4, 14, 0, 1000, 0},
      {"all written once the page is flushed", k, 1, 4, 14, 1, 1000, 1},
      {"its head within three rasters of the footer", k, 1, 4, 59, 0, 13, 0},
      {"its head just clear of the footer", k, 1, 4, 59, 0, 14, 1},
      // Interval 2: two passes to the next skip point, tops 10 and 16, bands of 12 rasters: 10..27.
      {"interval 2, only the second pass reaches further planes", std::string(25, 'k') + "c" + k, 2, 4, 59, 0, 1000, 0},
      {"interval 2, further planes just past the second pass", std::string(28, 'k') + "c" + k, 2, 4, 59, 0, 1000, 1},
  };
  for (const Case& c : cases) {
    Machine m(c.kinds, c.interval);
    AddHeads(m);
    m.w.switching = kSwitchWholePasses;
    m.w.prevTop = c.prevTop;
    m.g.status.lastRaster = c.lastRaster;
    m.g.setting.endOfPage = c.endOfPage;
    m.g.status.middleEnd = c.middleEnd;
    EXPECT_EQ(c.takes, SetOneTakesStretch(&m.g, &m.w)) << c.name;
    EXPECT_EQ(0, m.w.active) << c.name;  // the look leaves set 0 active
  }
}

// The header and the footer are set 0's: whole-pass switching changes sets only between two middle
// passes, however black the store ahead.
TEST(WeaveSwitch, WholePassesSwitchOnlyWithinTheMiddlePhase) {
  for (int32_t phase : {int32_t{ZB_PHASE_HEADER}, int32_t{ZB_PHASE_MIDDLE}}) {
    Machine m(std::string(80, 'k'), 1);
    AddHeads(m);
    m.w.switching = kSwitchWholePasses;
    m.g.status.phase = phase;
    m.g.status.lastRaster = 79;
    m.g.header.passCount = 20;
    m.g.header.moveType = -4;
    ASSERT_EQ(1, NextHead(&m.g)) << phase;
    EXPECT_EQ(phase == ZB_PHASE_MIDDLE ? 1 : 0, m.w.active) << phase;
    EXPECT_EQ(m.w.head[m.w.active], m.g.head) << phase;
  }
}

// Set 1 stands in for set 0 only where both print one weave; its extra rows do not matter.
TEST(WeaveSwitch, WholePassesNeedTheSameWeave) {
  struct Case {
    const char* name;
    void (*change)(WeaveSets&);
    int same;
  } cases[] = {
      {"same rows", [](WeaveSets&) {}, 1},
      {"extra rows", [](WeaveSets& w) { w.set[1].extraNozzles = 2; }, 1},
      {"no second set", [](WeaveSets& w) { w.set[1].modeIndex = -1; }, 0},
      {"nozzle block", [](WeaveSets& w) { w.set[1].nozzleBlock = 3; }, 0},
      {"overlap", [](WeaveSets& w) { w.set[1].overlapNozzles = 1; }, 0},
      {"passes per raster", [](WeaveSets& w) { w.set[1].olCount = 2; }, 0},
      {"middle start", [](WeaveSets& w) { w.middle[1].startRaster = 1; }, 0},
      {"move type", [](WeaveSets& w) { w.middle[1].moveType = -5; }, 0},
      {"mask pattern", [](WeaveSets& w) { w.middle[1].maskPattern.values[1] = 0x3333; }, 0},
  };
  for (const Case& c : cases) {
    uint16_t masks[2][2] = {{0xAAAA, 0x5555}, {0xAAAA, 0x5555}};
    Machine m("kkkk", 1);
    m.w.set[1] = m.w.set[0];
    m.w.set[1].modeIndex = 1;
    for (int s = 0; s < 2; ++s) m.w.middle[s].maskPattern = ZBTPATTERN_REC{102, 2, masks[s]};
    c.change(m.w);
    EXPECT_EQ(c.same, SameWeave(m.w)) << c.name;
  }
}

TEST(WeaveSwitch, LeavingFailsOnAnInvalidFeed) {
  Machine m(std::string(20, 'c'), 1);
  ActivateSet(&m.g, &m.w, 1);
  m.w.middle[0].moveType = -5;  // a pattern move without a pattern
  m.w.skipState = 4;
  int32_t head = 0;
  EXPECT_EQ(0, SkipDrive(&m.g, &m.w, &head));
}

}  // namespace

namespace {

// A head of three nozzles on records 0..2: last pass, overlap (masked) and idle.
struct Band {
  UNI_ZB_GLOBAL g{};
  WeaveSets w{};
  RASTERIDX_REC recs[3]{};
  NOZZLE_REC nozzles[3]{};
  HEAD_REC head{};
  Band() {
    g.extension = &w;
    g.ops = &kWeaveOps;
    g.init.planes = 4;
    g.init.interval = 1;
    g.init.printableLength = 100;
    g.indexRecs = recs;
    g.indexCount = 3;
    w.set[1].modeIndex = 1;
    w.runStart[0] = w.runStart[1] = 100;
    const uint8_t flags[3] = {ZB_NZ_LAST_PASS, ZB_NZ_MASKED, ZB_NZ_IDLE};
    for (int i = 0; i < 3; ++i) {
      recs[i].raster = 10 + i;
      recs[i].printedMask = 0x000F;
      for (int p = 0; p < ZB_MAX_PLANE_SLOTS; ++p) recs[i].empty[p] = p >= 2;
      nozzles[i].raster = 10 + i;
      nozzles[i].flags = flags[i];
      nozzles[i].rec = &recs[i];
    }
    head.count = 3;
    head.nozzles = nozzles;
    head.mask = 0x00F0;
    g.groupUsed[0] = 10;
  }
};

TEST(WeaveRelease, SteadinessOfEachState) {
  WeaveSets w{};
  w.set[1].modeIndex = -1;
  EXPECT_EQ(1, IsSkipSteady(w));  // no second set
  w.set[1].modeIndex = 1;
  const struct {
    int active, state, steady;
  } cases[] = {{0, 0, 1}, {0, 1, 0}, {1, 2, 1}, {1, 3, 0}, {1, 4, 0}, {0, 4, 0}};
  for (const auto& c : cases) {
    w.active = c.active;
    w.skipState = c.state;
    EXPECT_EQ(c.steady, IsSkipSteady(w)) << c.active << " " << c.state;
  }
}

// After a band: steady, the last-pass record is freed and counted off its group and the overlap record
// takes the pass's mask; set 1 leaving, the last-pass record only loses its first plane; set 0 with a
// run ahead, nothing changes.
TEST(WeaveRelease, ReleaseFollowsTheSwitchingState) {
  const struct {
    int active, state;
  } cases[] = {{0, 0}, {1, 3}, {0, 1}};
  for (const auto& c : cases) {
    Band b;
    b.w.active = c.active;
    b.w.skipState = c.state;
    ReleaseAfterBand(&b.g, b.w, &b.head);
    const bool steady = c.state == 0, leaving = c.state == 3;
    EXPECT_EQ(steady, (b.recs[0].flags & ZB_REC_FREE) != 0) << c.state;
    EXPECT_EQ(steady ? 8 : 10, b.g.groupUsed[0]) << c.state;  // two planes of data
    EXPECT_EQ(steady, b.nozzles[0].rec == nullptr) << c.state;
    EXPECT_EQ(leaving ? 1 : 0, b.recs[0].empty[0]) << c.state;
    EXPECT_EQ(0, b.recs[0].empty[1]) << c.state;
    EXPECT_EQ(steady || leaving ? 0x00FF : 0x000F, b.recs[1].printedMask) << c.state;
    EXPECT_EQ(0x000F, b.recs[2].printedMask) << c.state;  // idle
    EXPECT_EQ(0, b.recs[1].flags & ZB_REC_FREE) << c.state;
  }
}

// Plane 0 of a raster past the active set's stored run start is held back; the other planes print.
TEST(WeaveRelease, FirstPlanePastTheRunStartIsHeldBack) {
  Band b;
  b.nozzles[2].flags = 0;
  b.w.runStart[0] = 11;
  EXPECT_EQ(1, IsPlaneDataValid(&b.g, &b.nozzles[1], &b.recs[1], 0));  // raster 11
  EXPECT_EQ(0, IsPlaneDataValid(&b.g, &b.nozzles[2], &b.recs[2], 0));  // raster 12
  EXPECT_EQ(1, IsPlaneDataValid(&b.g, &b.nozzles[2], &b.recs[2], 1));
  EXPECT_EQ(0, IsPlaneDataValid(&b.g, &b.nozzles[2], &b.recs[2], 2));  // empty plane
  b.w.active = 1;                                                       // set 1's run start: none
  EXPECT_EQ(1, IsPlaneDataValid(&b.g, &b.nozzles[2], &b.recs[2], 0));
  b.recs[2].raster = 120;  // past the printable length on a longer page: no run start holds it
  EXPECT_EQ(1, IsPlaneDataValid(&b.g, &b.nozzles[2], &b.recs[2], 0));
  b.nozzles[2].flags = ZB_NZ_IDLE;
  EXPECT_EQ(0, IsPlaneDataValid(&b.g, &b.nozzles[2], &b.recs[2], 1));
}

TEST(WeaveRelease, FreeIndexBelowFreesLowerRastersOnly) {
  Band b;
  FreeIndexBelow(&b.g, 12);
  EXPECT_NE(0, b.recs[0].flags & ZB_REC_FREE);
  EXPECT_NE(0, b.recs[1].flags & ZB_REC_FREE);
  EXPECT_EQ(0, b.recs[2].flags & ZB_REC_FREE);
  EXPECT_EQ(10, b.g.groupUsed[0]);  // band counters stay
}

}  // namespace
