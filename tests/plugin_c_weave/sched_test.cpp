// The segment scheduler: feeds, segment ends, the driver and whole pages scheduled pass by pass.
#include <gtest/gtest.h>

#include "seg_fixture.h"

using namespace plugin_c;

namespace {

// The host is declared before the state pointer, so it exists when OpenSeg receives it, and ZbEnd
// runs in the destructor even after an assertion returns early.
struct Opened {
  TestHost host{nullptr};
  SegState* g = nullptr;
  Opened(const SegTables& t, const SegJob& job) { g = OpenSeg(t, job, &host); }
  ~Opened() { ZbEnd(g); }
};

struct PageCase {
  const char* what;
  int16_t mode;
  uint16_t hRes, vRes;
  int16_t divisor;
  uint32_t option;
  int32_t page;
  int32_t printable;
  // An ext of -1 gives the row no extended weave, and a printable of -1 leaves the job without a
  // printable length.
  int16_t ext;
};

const uint32_t kTwo = ZB_OPT_WEAVE | ZB_OPT_TWO_BITS;
constexpr int16_t kTwoPassIndex = 74;

// The case becomes the only index row for mono and colour in a copy of the tables, so the caller's
// tables stay unchanged; the page is then scheduled twice, and the tops and segment bounds of both
// runs must match.
void ExpectPageScheduled(const SegTables& t, const PageCase& c) {
  SegIndexRow row;
  row.mode = c.mode;
  row.hRes = static_cast<int16_t>(c.hRes);
  row.vRes = static_cast<int16_t>(c.vRes);
  row.divisor = c.divisor;
  row.ext = c.ext;
  row.weave = (c.option & ZB_OPT_WEAVE) ? 1 : 0;
  SegTables tables = t;
  tables.mono = tables.colour = {row};
  tables.SetIndexRows();
  SegJob job;
  job.hRes = c.hRes;
  job.vRes = c.vRes;
  job.option = c.option;
  job.pageLength = c.page;
  job.printable = c.printable;
  Opened o(tables, job);
  ASSERT_NE(o.g, nullptr) << c.what;
  const int32_t printable = o.g->core.init.printableLength;
  const Schedule first = SchedulePage(o.g, o.g->x.topSkip, printable);
  EXPECT_EQ(first.endStatus, ZB_ERR_PAGE_END) << c.what;
  EXPECT_FALSE(first.headMovedUp) << c.what;
  // gtest builds the message only when the check fails, so uncovered[0] is read only when the list
  // is not empty.
  EXPECT_TRUE(first.uncovered.empty()) << c.what << ": raster " << first.uncovered[0] << " of " << printable;
  ZbHotContinue(o.g);
  const Schedule second = SchedulePage(o.g, o.g->x.topSkip, printable);
  EXPECT_EQ(second.tops, first.tops) << c.what;
  EXPECT_EQ(second.segments, first.segments) << c.what;
}

}  // namespace

TEST(SegSchedule, PlainModesCoverEveryRaster) {
  const PageCase cases[] = {
      {"two passes, footer like the middle", 74, 720, 720, 120, kTwo, 400, -1, -1},
      {"one pass, 47 nozzles, footer search", 75, 480, 240, 120, kTwo, 400, -1, -1},
      {"one pass at 360", 31, 360, 360, 120, kTwo, 300, -1, -1},
      {"move patterns, footer like the middle", 71, 360, 360, 120, kTwo, 300, -1, -1},
      {"weave off", 0, 360, 120, 120, ZB_OPT_TWO_BITS, 200, -1, -1},
      {"extended weave", 75, 480, 240, 120, kTwo, 400, 600, 41},
      {"a longer page", 74, 720, 720, 120, kTwo, 400, 600, -1002},
  };
  const SegTables t;
  for (const PageCase& c : cases) ExpectPageScheduled(t, c);
}

namespace {

// A two-pass mode (N 7, O 7, interval 6 at 720 dpi) whose footer moves by 5 with rule `rule`.
struct FooterProbe {
  // Mode row words 0 and 1 give seven nozzles of two passes, word 4 (-4) moves the middle by the
  // nozzle count, word 8 sets the footer's move type and word 10 sets the rule; a footer type of
  // -3 feeds 5.
  SegTables t;
  SegJob job;
  explicit FooterProbe(int16_t rule, int16_t footerMove = -3) {
    SegIndexRow row;
    row.mode = t.AddModeRow({7, 7, 0, 0, -4, -1, -1, -1, footerMove, -1, rule, -1, -1, -1});
    t.mono = t.colour = {row};
    t.SetIndexRows();
  }
};

// Drives the page until the footer's first pass: the head top before it, the last middle feed and the
// remaining rasters. False when the driver stops first.
struct AtFooter {
  int32_t T = 0, m = 0, rest = 0, status = 0;
  bool reached = false;
};
// At most 100000 driver steps are taken; the head top is saved before each step, so when the phase
// turns from middle to footer, T is the top of the last middle pass.
AtFooter DriveToFooter(SegState* g) {
  AtFooter a;
  int32_t before = 0;
  for (int n = 0; n < 100000; ++n) {
    before = g->core.head->top;
    const int32_t seg = g->core.status.phase;
    if (!ZBSetNextHead2(&g->core)) {
      a.status = g->core.status.error;
      return a;
    }
    if (g->core.status.phase == SEG_FOOTER && seg == SEG_MIDDLE) {
      a.T = before;
      a.rest = g->core.init.remainingRasters;
      a.reached = true;
      return a;
    }
  }
  // Running out of steps leaves reached false and status 0, which tells it apart from a driver
  // failure.
  return a;
}

}  // namespace

TEST(SegSchedule, FooterTableModesAndRules) {
  struct Case {
    int32_t mode;   // footer-table mode (entry 3's mode index); 0 with a rule
    int16_t rule;   // row word 10 (< 100 the table)
    int32_t (*adj)(int32_t rest);
    int32_t (*passes)(int32_t rest);
  };
  // Middle feed 7, footer feed 5, interval 6, two passes: the footer has 12 passes unless the mode
  // says otherwise.
  auto same = [](int32_t) { return 12; };
  // The expected start offset and pass count depend on the rasters left at the hand-over: with
  // rest 10, mode 4 gives 3 + 31 = 34 passes, and rule 101 with rest 16 gives 12 + 11 / 5 - 1 =
  // 13.
  const Case cases[] = {
      {3, 0, [](int32_t) { return 1; }, same},
      {74, 0, [](int32_t) { return 1; }, same},
      {4, 0, [](int32_t) { return 5; }, [](int32_t r) { return (r > 6 ? r - 7 : 0) + 31; }},
      {75, 0, [](int32_t) { return 5; }, [](int32_t r) { return (r > 6 ? r - 7 : 0) + 31; }},
      {8, 0, [](int32_t) { return 11; }, [](int32_t) { return 16; }},
      {10, 0, [](int32_t) { return 5; }, [](int32_t r) { return ((r < 1 ? 1 : r) - 1) / 5 + 16; }},
      {70, 0, [](int32_t) { return 5; }, [](int32_t r) { return ((r < 1 ? 1 : r) - 1) / 5 + 11; }},
      {30, 0, [](int32_t) { return 5; }, [](int32_t r) { return (r > 5 ? r - 5 : 0) + 23; }},
      {47, 0, [](int32_t) { return 13; }, [](int32_t) { return 16; }},
      {55, 0, [](int32_t) { return 5; }, [](int32_t r) { return ((r < 6 ? 6 : r) - 1) / 5 + 5; }},
      {86, 0, [](int32_t) { return 7; }, same},
      {27, 0, [](int32_t) { return 7; }, same},
      {62, 0, [](int32_t) { return 45; }, same},
      {81, 0, [](int32_t) { return 1; }, same},
      {0, 101, [](int32_t) { return 5; }, [](int32_t r) { return 12 + (r < 6 ? 0 : r - 5) / 5 - 1; }},
      {0, 102, [](int32_t) { return 5; }, [](int32_t r) { return (r < 6 ? 0 : r - 5) / 5 + 12; }},
      {0, 103, [](int32_t) { return 5; }, same},
      {0, 104, [](int32_t) { return 5; }, same},
      {0, 105, [](int32_t) { return 1; }, same},
  };
  for (const Case& c : cases) {
    FooterProbe p(c.rule);
    Opened o(p.t, p.job);
    ASSERT_NE(o.g, nullptr) << c.mode << " " << c.rule;
    // A mode of 0 leaves the row's rule to set the footer, and any other value replaces the
    // footer's mode index after open.
    if (c.mode) o.g->modes[SEG_FOOTER].modeIndex = c.mode;
    const AtFooter a = DriveToFooter(o.g);
    ASSERT_TRUE(a.reached) << c.mode << " " << c.rule << " status " << a.status;
    EXPECT_EQ(o.g->segs[SEG_FOOTER].start - a.T, c.adj(a.rest)) << c.mode << " " << c.rule;
    EXPECT_EQ(o.g->segs[SEG_FOOTER].passCount, c.passes(a.rest)) << c.mode << " " << c.rule;
    // The state's footer start must equal the footer segment's start.
    EXPECT_EQ(o.g->footerStart, o.g->segs[SEG_FOOTER].start);
  }
}

TEST(SegSchedule, FooterFaultsAreStatus8) {
  struct Case {
    const char* what;
    int32_t mode;
    int16_t rule, footerMove;
  };
  const Case cases[] = {
      {"a mode outside the table", 5, 0, -3},
      {"divided by a zero feed", 10, 0, -9},
      {"rule 101 with a zero feed", 0, 101, -9},
      {"rule 102 with a zero feed", 0, 102, -9},
      {"a rule that moves the head up", 0, 105, -9},
  };
  // Each fault stops the driver before the footer and reports a table error; a footer type of -9
  // feeds 0, which is the zero feed the divided modes and rules 101 and 102 fail on.
  for (const Case& c : cases) {
    FooterProbe p(c.rule, c.footerMove);
    SegJob job;
    Opened o(p.t, job);
    ASSERT_NE(o.g, nullptr) << c.what;
    if (c.mode) o.g->modes[SEG_FOOTER].modeIndex = c.mode;
    // Rule 105 moves by the middle feed less the interval: a feed of 3 would move the head up.
    if (c.rule == 105) o.g->segs[SEG_MIDDLE].moveType = -2;
    const AtFooter a = DriveToFooter(o.g);
    EXPECT_FALSE(a.reached) << c.what;
    EXPECT_EQ(a.status, ZB_ERR_TABLE) << c.what;
  }
}

TEST(SegSchedule, FeedsByMoveTypeAndSegment) {
  FooterProbe p(100);
  Opened o(p.t, p.job);
  ASSERT_NE(o.g, nullptr);
  SegState* g = o.g;
  uint16_t pattern[] = {4, 9, 2};
  struct Case {
    int32_t segment, type;
    int32_t pass;
    int32_t feed;  // -1: invalid (status 8)
  };
  // With seven nozzles and the pattern 4, 9, 2, types -1 to -4 feed 1, 3, 5 and 7, and type -5 at
  // pass 4 reads pattern entry 4 mod 3 = 1, which is 9; type -4 is refused in segments 0 and 5,
  // and so are segment 6, pass -1, type -10 and type 0.
  const Case cases[] = {
      {2, -1, 0, 1},  {2, -2, 5, 3},  {2, -3, 0, 5},  {2, -4, 0, 7},   {4, -4, 0, 0},  {1, -4, 3, 7},
      {3, -4, 1, 7},  {0, -4, 0, -1}, {5, -4, 0, -1}, {1, -5, 4, 9},   {1, -6, 0, 0},  {1, -6, 1, 1},
      {5, -7, 0, 7},  {0, -7, 0, -1}, {3, -8, 0, 7},  {3, -9, 2, 0},   {3, -10, 0, -1}, {3, 0, 0, -1},
      {6, -1, 0, -1}, {1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    // The pattern is swapped in only for one call; afterwards the pointer goes back and the count
    // and type are reset, so no case leaks into the next and ZbEnd sees the original pattern.
    if (c.segment < SEG_COUNT) {
      g->segs[c.segment].moveType = c.type;
      g->segs[c.segment].movePattern.count = 3;
    }
    uint16_t* saved = c.segment < SEG_COUNT ? g->segs[c.segment].movePattern.values : nullptr;
    if (c.segment < SEG_COUNT) g->segs[c.segment].movePattern.values = pattern;
    // The error is cleared first so each refusal's status is that case's own.
    g->core.status.error = 0;
    int32_t f = -5;
    const int ok = ZbTGet1Move(g, c.pass, c.segment, &f);
    if (c.segment < SEG_COUNT) {
      g->segs[c.segment].movePattern.values = saved;
      g->segs[c.segment].movePattern.count = 0;
      g->segs[c.segment].moveType = -4;
    }
    if (c.feed < 0) {
      EXPECT_EQ(ok, 0) << c.segment << " " << c.type;
      EXPECT_EQ(g->core.status.error, ZB_ERR_TABLE) << c.segment << " " << c.type;
    } else {
      EXPECT_EQ(ok, 1) << c.segment << " " << c.type;
      EXPECT_EQ(f, c.feed) << c.segment << " " << c.type;
    }
  }
  // Over an empty range the total is 0, and no failure.
  int32_t total = -1;
  EXPECT_EQ(ZbTGetMove(g, 4, 4, SEG_MIDDLE, &total), 1);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(ZbTGetMove(g, 5, 2, SEG_MIDDLE, &total), 1);
  EXPECT_EQ(total, 0);
  // The total runs over passes from the first bound up to the second, so 4 to 4 and 5 to 2 add
  // nothing, and passes 0 to 2 of the middle at type -4 add 3 × 7 = 21.
  EXPECT_EQ(ZbTGetMove(g, 0, 3, SEG_MIDDLE, &total), 1);
  EXPECT_EQ(total, 21);
}

namespace {

// A segment-mode block for index 74 at 720 x 720: seven nozzles of two passes throughout.
std::array<SegRow, 6> TwoPassSegments(int16_t headerMove, int16_t footerRule, int16_t secondPasses) {
  // Word 6 of a segment row is its move type and word 10 its rule; the empty row gives segment 4
  // no nozzles.
  const SegRow none{0, 0, 0, 0, 0, -1, -1, -1, -1, 0, 0};
  return {SegRow{7, 7, 0, 0, 0, -1, -8, -1, -1, -1, 100},
          SegRow{7, 7, 0, 0, 0, -1, headerMove, -1, -1, 0, 100},
          SegRow{7, 7, 0, 0, 0, -1, -8, -1, -1, -2, 100},
          SegRow{7, 7, 0, 0, 0, -1, -8, -1, -1, -1, footerRule},
          none,
          SegRow{7, 7, 0, 0, 0, -1, -8, -1, -1, secondPasses, -400}};
}

}  // namespace

TEST(SegSchedule, SegmentModePages) {
  struct Case {
    const char* what;
    int16_t headerMove, footerRule, secondPasses;
    int16_t topSkip;  // driver item 6, in 1/360 inch
  };
  const Case cases[] = {
      {"header, middle and footer by search", -8, 100, 0, 0},
      {"a top skip", -8, 100, 0, 10},
      {"second middle after the footer", -8, -200, -2, 0},
  };
  for (const Case& c : cases) {
    SegTables t;
    t.AddSegmentBlock(kTwoPassIndex, TwoPassSegments(c.headerMove, c.footerRule, c.secondPasses));
    // Index 7 of driver table 1001 holds the top skip in 1/360 inch.
    t.Set(1001, {8, -3, 0, 0, 0, 1, 0, c.topSkip, 0});
    PageCase p{c.what, kTwoPassIndex, 720, 720, 120, kTwo | ZB_OPT_SEGMENT_MODE, 400, -1, -1};
    ExpectPageScheduled(t, p);
  }
}

TEST(SegSchedule, SegmentModeHeaderOfNoPasses) {
  SegTables t;
  // Header move type -9 feeds 0, so both header segments get no passes and start at the top skip.
  t.AddSegmentBlock(kTwoPassIndex, TwoPassSegments(-9, 100, 0));
  t.Set(1001, {8, -3, 0, 0, 0, 1, 0, 10, 0});
  SegIndexRow row;
  row.mode = kTwoPassIndex;
  t.mono = t.colour = {row};
  t.SetIndexRows();
  SegJob job;
  job.option |= ZB_OPT_SEGMENT_MODE;
  Opened o(t, job);
  ASSERT_NE(o.g, nullptr);
  // Top skip 10/360 inch at 720 dpi.
  EXPECT_EQ(o.g->x.topSkip, 20);
  for (int32_t s : {SEG_FIRST_HEADER, SEG_HEADER}) {
    EXPECT_EQ(o.g->segs[s].passCount, 0) << s;
    EXPECT_EQ(o.g->segs[s].start, 20) << s;
  }
}

TEST(SegSchedule, ContinuousPages) {
  const PageCase cases[] = {
      {"two passes on roll paper", 74, 720, 720, 120, kTwo | ZB_OPT_CONTINUOUS, 400, -1, -1},
      {"one pass on roll paper", 75, 480, 240, 120, kTwo | ZB_OPT_CONTINUOUS, 400, -1, -1},
  };
  const SegTables t;
  for (const PageCase& c : cases) ExpectPageScheduled(t, c);
}

TEST(SegSchedule, NextSegmentSkipsEmptySegmentsAndEndsWithStatus9) {
  FooterProbe p(100);
  Opened o(p.t, p.job);
  ASSERT_NE(o.g, nullptr);
  SegState* g = o.g;
  for (int32_t s = 0; s < SEG_COUNT; ++s) {
    // Segment s starts at 10 × s, and only segments 2 and 5 have passes.
    g->segs[s].start = 10 * s;
    g->segs[s].end = 1000;
    g->segs[s].passCount = 0;
  }
  g->segs[2].passCount = 3;
  g->segs[5].passCount = 2;
  STATUS_REC& st = g->core.status;
  st.phase = 0;
  st.phaseIndex = 0;
  int32_t head = 0;
  // From phase 0 the empty segments 0 and 1 are skipped, and the head is set to segment 2's start,
  // 20.
  ASSERT_EQ(ZbTNextSegment(g, &head), 1);
  EXPECT_EQ(st.phase, 2);
  EXPECT_EQ(head, 20);
  // With the pass index equal to the pass count, segment 2 is finished, so 3 and 4 are skipped to
  // segment 5, whose index restarts at 0.
  st.phaseIndex = 3;  // used up
  ASSERT_EQ(ZbTNextSegment(g, &head), 1);
  EXPECT_EQ(st.phase, 5);
  EXPECT_EQ(st.phaseIndex, 0);
  EXPECT_EQ(head, 50);
  // A head past the segment's end leaves it too.
  head = 1001;
  EXPECT_EQ(ZbTNextSegment(g, &head), 0);
  EXPECT_EQ(st.error, ZB_ERR_PAGE_END);
}

TEST(SegSchedule, HeadPositionTables) {
  FooterProbe p(100);
  Opened o(p.t, p.job);
  ASSERT_NE(o.g, nullptr);
  SegState* g = o.g;
  // The header's table follows the middle's moves from the middle's start (its parameter segment).
  const ZBTSEG_REC& h = g->segs[SEG_HEADER];
  // The 24 entries fit the product 2 × overlap passes × interval, with two passes at interval 6,
  // which the footer cases below check directly.
  ASSERT_EQ(h.headCount, 24);
  for (int32_t i = 0; i < h.headCount; ++i) EXPECT_EQ(h.headPos[i], g->segs[SEG_MIDDLE].start + 7 * i);
  struct Case {
    int32_t olCount, interval;
    int ok;
  };
  // A product of overlap passes and interval up to 127 is accepted and 128 is refused, so 8 × 8
  // and 127 × 1 build while 16 × 8 and 2 × 64 do not; a count of 0 builds an empty table.
  const Case cases[] = {{8, 8, 1}, {127, 1, 1}, {16, 8, 0}, {2, 64, 0}, {0, 6, 1}};
  for (const Case& c : cases) {
    g->modes[SEG_FOOTER].olCount = c.olCount;
    g->modes[SEG_FOOTER].interval = c.interval;
    EXPECT_EQ(ZbTSetSegPosTable(g, SEG_FOOTER, 1), c.ok) << c.olCount << " x " << c.interval;
    if (c.ok) {
      EXPECT_EQ(g->segs[SEG_FOOTER].headCount, 2 * c.olCount * c.interval);
    }
  }
}

namespace {

// Drives the page to the extended weave's first pass; *before gets the head top of the pass before it.
bool DriveToExtended(SegState* g, int32_t* before) {
  // At most 10000 steps are taken; a driver failure or running out of steps both return false.
  for (int n = 0; n < 10000; ++n) {
    *before = g->core.head->top;
    if (!ZBSetNextHead2(&g->core)) return false;
    if (g->core.status.phase == SEG_EXTENDED) return true;
  }
  return false;
}

}  // namespace

TEST(SegSchedule, ExtendedStartByIndexAndRule) {
  struct Case {
    int32_t index;
    int16_t rule;
    int64_t (*count)(int64_t r);  // null: refused with status 8
  };
  // Each count gives the extra feed of the first extended pass beyond the nozzle block, from the
  // rasters left: index 24 reads 5 at r = 0 and (7 - 1) mod 5 + 6 = 7 at r = 7; a null count means
  // a table error.
  const Case cases[] = {
      {1, -200, [](int64_t r) { return r + 1 < 6 ? r + 1 : int64_t{6}; }},
      {18, -200, [](int64_t r) { return r; }},
      {24, -200, [](int64_t r) { return r == 0 ? int64_t{5} : (r - 1) % 5 + 6; }},
      {48, -200, [](int64_t r) { return r == 0 ? int64_t{5} : (r - 1) % 5 + 6; }},
      {26, -200, [](int64_t r) { return r <= 5 ? r : (r - 1) % 5 + 6; }},
      {39, -200, [](int64_t r) { return r + 2; }},
      {27, -200, nullptr},
      {41, -7, [](int64_t r) { return r < 7 ? r : int64_t{7}; }},
      {41, 3, [](int64_t) { return int64_t{3}; }},
  };
  for (const Case& c : cases) {
    SegTables t;
    SegIndexRow row;
    row.mode = 75;
    row.hRes = 480;
    row.vRes = 240;
    row.ext = 41;
    t.mono = t.colour = {row};
    t.SetIndexRows();
    SegJob job;
    job.hRes = 480;
    job.vRes = 240;
    job.printable = 600;
    Opened o(t, job);
    ASSERT_NE(o.g, nullptr);
    SegState* g = o.g;
    // The extended mode index and rule are replaced after open, before the driver reaches the
    // extended weave.
    g->modes[SEG_EXTENDED].modeIndex = c.index;
    g->segs[SEG_EXTENDED].rule = c.rule;
    int32_t before = 0;
    const bool reached = DriveToExtended(g, &before);
    if (!c.count) {
      EXPECT_FALSE(reached) << c.index;
      EXPECT_EQ(g->core.status.error, ZB_ERR_TABLE) << c.index;
      continue;
    }
    ASSERT_TRUE(reached) << c.index << " " << c.rule;
    const int64_t r = g->core.init.remainingRasters;
    EXPECT_EQ(g->core.head->top - before, g->modes[SEG_EXTENDED].nozzleBlock + c.count(r)) << c.index << " " << c.rule;
  }
}

TEST(SegSchedule, MaskHandOverToTheFooterAndBackAtRestart) {
  // Two passes with the middle's mask pattern 2 (sixteen values), a footer of seven-raster feeds found
  // by search: the footer's copy of the pattern is rewritten from the middle's passes.
  SegTables t;
  SegIndexRow row;
  row.mode = t.AddModeRow({7, 7, 0, 0, -4, -1, -1, 2, -8, -1, 100, -1, -1, -1});
  t.mono = t.colour = {row};
  t.SetIndexRows();
  Opened o(t, SegJob{});
  ASSERT_NE(o.g, nullptr);
  SegState* g = o.g;
  const ZBTPATTERN_REC& from = g->segs[SEG_MIDDLE].maskPattern;
  const ZBTPATTERN_REC& to = g->segs[SEG_FOOTER].maskPattern;
  ASSERT_EQ(to.count, 16);
  const std::vector<uint16_t> before(to.values, to.values + to.count);
  const AtFooter a = DriveToFooter(g);
  ASSERT_TRUE(a.reached) << a.status;
  const int32_t I = g->core.init.interval;
  // k values are checked, one for each footer head position in an interval times the middle's
  // overlap passes.
  const int32_t k = I * g->modes[SEG_MIDDLE].olCount;
  bool changed = false;
  for (int32_t i = 0; i < k; ++i) {
    // Each value comes from a middle pass whose head lies in the same interleave group.
    bool found = to.values[i] == 0;
    for (int32_t u = 0; u < k && !found; ++u)
      found = (g->segs[SEG_MIDDLE].headPos[u] - g->segs[SEG_FOOTER].headPos[i]) % I == 0 && from.values[u] == to.values[i];
    EXPECT_TRUE(found) << i;
    changed |= to.values[i] != before[static_cast<size_t>(i)];
  }
  // At least one value must differ from the copy made at open, so the rewrite really took place.
  EXPECT_TRUE(changed);
  ZbHotContinue(g);
  // A hot continue must restore the footer pattern that was copied at open.
  EXPECT_EQ(std::vector<uint16_t>(to.values, to.values + to.count), before);
}

TEST(SegSchedule, APageShorterThanTheWeaveFailsWithoutMovingUp) {
  // 47 nozzles at interval 3 span 141 rasters: on a page of 125 the footer would start above the
  // header's last pass.
  SegTables t;
  SegIndexRow row;
  row.mode = 31;
  row.hRes = row.vRes = 360;
  t.mono = t.colour = {row};
  t.SetIndexRows();
  SegJob job;
  job.hRes = job.vRes = 360;
  job.pageLength = 125;
  Opened o(t, job);
  ASSERT_NE(o.g, nullptr);
  // The driver must stop with a table error, and the head must never move back up on the way
  // there.
  const Schedule s = SchedulePage(o.g, 0, 125);
  EXPECT_EQ(s.endStatus, ZB_ERR_TABLE);
  EXPECT_FALSE(s.headMovedUp);
}

TEST(SegSchedule, ExtendedStartWithNoRemainingRasters) {
  // A footer that moves like the middle hands over to the extended weave before any footer pass: no
  // rasters remain, and (r - 1) mod 5 + 6 reads 5 there.
  SegTables t;
  SegIndexRow row;
  row.mode = 71;
  row.hRes = row.vRes = 360;
  row.ext = 41;
  t.mono = t.colour = {row};
  t.SetIndexRows();
  SegJob job;
  job.hRes = job.vRes = 360;
  job.printable = 600;
  Opened o(t, job);
  ASSERT_NE(o.g, nullptr);
  SegState* g = o.g;
  g->modes[SEG_EXTENDED].modeIndex = 24;
  g->segs[SEG_EXTENDED].rule = -200;
  int32_t before = 0;
  const bool reached = DriveToExtended(g, &before);
  ASSERT_TRUE(reached) << g->core.status.error;
  EXPECT_EQ(g->core.init.remainingRasters, 0);
  // The expected feed is 14: the 9 stands where the earlier extended test reads the nozzle block,
  // plus 5, the count read at r = 0.
  EXPECT_EQ(g->core.head->top - before, 9 + 5);
}
