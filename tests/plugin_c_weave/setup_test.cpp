// Set-up of the segmented engine: what the tables and job give the segment records and mode entries,
// and every refusal.
#include <gtest/gtest.h>

#include "seg_fixture.h"

using namespace plugin_c;

namespace {

// plugin_a's print-mode row 74: N 7, O 7, two passes, footer like the middle.
constexpr int16_t kTwoPass = 74;

// Closes the engine when the case ends, including after a failed ASSERT.
struct Opened {
  TestHost host{nullptr};
  SegState* g = nullptr;
  Opened(const SegTables& t, const SegJob& job) { g = OpenSeg(t, job, &host); }
  ~Opened() { ZbEnd(g); }
};

// The same row serves as the only mono and the only colour row, so either plane count finds it.
SegTables TablesWith(SegIndexRow row) {
  SegTables t;
  t.mono = {row};
  t.colour = {row};
  t.SetIndexRows();
  return t;
}

}  // namespace

TEST(SegSetup, PlaneCountByColourDefinition) {
  // Colour definitions 0, 1, 2, 3 and 7 give 1, 4, 3, 6 and 7 planes; 4, 5 and -1 give none.
  const std::pair<int32_t, int> cases[] = {{0, 1}, {1, 4}, {2, 3}, {3, 6}, {7, 7}, {4, 0}, {5, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(PlaneCount(c.first), c.second) << c.first;
}

TEST(SegSetup, NozzleTypeMatchesByModeBitAndGap) {
  struct Case {
    int16_t type;
    int bit0, bit1;        // matches with mode bit 0 and 1, gap 4 (not segment mode)
    int segBit0, segBit1;  // the same in segment mode (gap 8)
  };
  // Types 0 and 1 match their mode bit at either gap. Types 4 and 5 match only outside segment
  // mode, and 8 and 9 only in it. Types -4 and -8 take either bit at their own gap, -1 matches
  // everything, and 2, 3, -2 and 6 match nothing.
  const Case cases[] = {
      {0, 1, 0, 1, 0},  {1, 0, 1, 0, 1},  {4, 1, 0, 0, 0},  {5, 0, 1, 0, 0},  {8, 0, 0, 1, 0},
      {9, 0, 0, 0, 1},  {-4, 1, 1, 0, 0}, {-8, 0, 0, 1, 1}, {-1, 1, 1, 1, 1}, {2, 0, 0, 0, 0},
      {3, 0, 0, 0, 0},  {-2, 0, 0, 0, 0}, {6, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckNozzleType(c.type, 0, 0), c.bit0) << c.type;
    EXPECT_EQ(CheckNozzleType(c.type, 1, 0), c.bit1) << c.type;
    EXPECT_EQ(CheckNozzleType(c.type, 0, 1), c.segBit0) << c.type;
    EXPECT_EQ(CheckNozzleType(c.type, 1, 1), c.segBit1) << c.type;
  }
}

TEST(SegSetup, OpensAPlainTwoPassMode) {
  SegIndexRow row;
  row.mode = kTwoPass;
  const SegTables t = TablesWith(row);
  Opened o(t, SegJob{});
  ASSERT_NE(o.g, nullptr);
  const ZB_SEGMODE_REC& m = o.g->modes[SEG_MIDDLE];
  EXPECT_EQ(m.nozzleBlock, 7);
  EXPECT_EQ(m.overlapNozzles, 7);
  EXPECT_EQ(m.olCount, 2);
  EXPECT_EQ(m.maskCount, 2);
  // Interval 6 is the default 720 vertical dots over divisor 120. Head count 14 is N + O, and the
  // store gets 14 × 6 records.
  EXPECT_EQ(m.interval, 6);
  EXPECT_EQ(o.g->core.head->count, 14);
  EXPECT_EQ(o.g->core.indexCount, 14u * 6u);
}

TEST(SegSetup, PrintIndexSearch) {
  struct Case {
    const char* what;
    std::vector<SegIndexRow> rows;
    uint32_t option;
    int32_t paper;
    int16_t mode;       // -2: the open fails
    int32_t interval;
    int32_t zebrin;
  };
  SegIndexRow plain;
  plain.mode = kTwoPass;
  SegIndexRow other = plain;
  other.mode = 75;
  SegIndexRow paper5 = plain;
  paper5.paper = 5;
  SegIndexRow oneBit = plain;
  oneBit.bits = 1;
  SegIndexRow continuous = plain;
  continuous.continuous = 1;
  SegIndexRow modeZero = plain;
  modeZero.mode = 0;
  modeZero.weave = 0;
  SegIndexRow weaveOffRow = plain;
  weaveOffRow.weave = 0;
  SegIndexRow typeOne = plain;
  typeOne.nozzleType = 5;
  const uint32_t on = ZB_OPT_WEAVE | ZB_OPT_TWO_BITS;
  const uint32_t off = ZB_OPT_TWO_BITS;
  // Mode -2 marks a case whose open must fail. The "off" option lacks ZB_OPT_WEAVE, yet a nonzero
  // divisor still turns weaving on unless the row's mode is 0.
  const Case cases[] = {
      {"first row wins", {plain, other}, on, 0, kTwoPass, 6, 1},
      {"paper -1 is any paper", {plain}, on, 9, kTwoPass, 6, 1},
      {"another paper is skipped", {paper5, other}, on, 0, 75, 6, 1},
      {"any-paper flag", {paper5, other}, on | ZB_OPT_ANY_PAPER, 0, kTwoPass, 6, 1},
      {"bits per dot 0 is any, 1 is not 2", {oneBit, plain}, on, 0, kTwoPass, 6, 1},
      {"continuous selector", {continuous, other}, on, 0, 75, 6, 1},
      {"continuous selector on roll paper", {continuous, other}, on | ZB_OPT_CONTINUOUS, 0, kTwoPass, 6, 1},
      {"nozzle type 5 wants mode bit 1", {typeOne, other}, on | ZB_OPT_MODE_SELECT, 0, kTwoPass, 6, 1},
      {"nozzle type 5 skipped on bit 0", {typeOne, other}, on, 0, 75, 6, 1},
      {"index 0 gives interval 1", {modeZero}, off, 0, 0, 1, 0},
      {"a divisor switches the weave on", {weaveOffRow}, off, 0, kTwoPass, 6, 1},
      {"no row", {paper5}, on, 0, -2, 0, 0},
  };
  for (const Case& c : cases) {
    SegTables t;
    // The chained assignment puts the case's rows in both tables, so the default job finds them.
    t.mono = t.colour = c.rows;
    t.SetIndexRows();
    SegJob job;
    job.option = c.option;
    job.paper = c.paper;
    Opened o(t, job);
    if (c.mode == -2) {
      EXPECT_EQ(o.g, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(o.g, nullptr) << c.what;
    EXPECT_EQ(o.g->modes[SEG_MIDDLE].modeIndex, c.mode) << c.what;
    EXPECT_EQ(o.g->core.init.interval, c.interval) << c.what;
    EXPECT_EQ(o.g->core.init.zebrin, c.zebrin) << c.what;
  }
}

TEST(SegSetup, IndexRowGivesDotSizePrintModeAndMonoSelector) {
  SegIndexRow row;
  row.mode = kTwoPass;
  row.dotSize = 17;
  row.printMode = 3;
  row.mono = 5;
  Opened o(TablesWith(row), SegJob{});
  ASSERT_NE(o.g, nullptr);
  EXPECT_EQ(o.g->core.init.dotSize, 17);
  EXPECT_EQ(o.g->core.init.printMode, 3);
  EXPECT_EQ(o.g->seg.monoSelector, 5);
}

TEST(SegSetup, PassesAndSubPassesFromTheRow) {
  struct Case {
    int16_t N, O, setting, split, override;
    int32_t paper;
    int32_t olCount, maskCount, splitNozzles;
  };
  // Passes per raster follow O/N + 1 in these cases: O 3, 7, 21 and 49 over N 7 give 1, 2, 4 and
  // 8. Setting 1 forces one pass and one sub-pass, and override 1 leaves four passes with one
  // sub-pass. On paper 1, the two-pass row drops to one sub-pass while the four-pass row keeps
  // four.
  const Case cases[] = {
      {7, 7, -1, -1, -1, 0, 2, 2, 0},   {7, 21, -1, -1, -1, 0, 4, 4, 0}, {7, 3, -1, -1, -1, 0, 1, 1, 0},
      {7, 7, 1, -1, -1, 0, 1, 1, 0},    {7, 7, -1, -1, -1, 1, 2, 1, 0},  {7, 21, -1, -1, 1, 0, 4, 1, 0},
      {7, 21, -1, -1, -1, 1, 4, 4, 0},  {7, 7, -1, 2, -1, 0, 2, 2, 2},   {7, 49, -1, -1, -1, 0, 8, 8, 0},
  };
  for (const Case& c : cases) {
    SegTables t;
    SegIndexRow row;
    // The 14 words are N, O, F 0, extra 0, the move and pattern fields, 100, then the setting,
    // split and override words under test.
    row.mode = t.AddModeRow({c.N, c.O, 0, 0, -4, -1, -1, -1, -4, -1, 100, c.setting, c.split, c.override});
    t.mono = t.colour = {row};
    t.SetIndexRows();
    SegJob job;
    job.paper = c.paper;
    Opened o(t, job);
    ASSERT_NE(o.g, nullptr) << c.N << " " << c.O;
    const ZB_SEGMODE_REC& m = o.g->modes[SEG_MIDDLE];
    EXPECT_EQ(m.olCount, c.olCount) << c.N << " " << c.O;
    EXPECT_EQ(m.maskCount, c.maskCount) << c.N << " " << c.O;
    EXPECT_EQ(m.splitNozzles, c.splitNozzles);
    // Header and footer run on copies of the middle's entry.
    EXPECT_EQ(o.g->modes[SEG_HEADER].olCount, c.olCount);
    EXPECT_EQ(o.g->modes[SEG_FOOTER].maskCount, c.maskCount);
    // Split nozzles add to the head, so split 2 on N 7, O 7 gives 16 nozzles.
    EXPECT_EQ(o.g->core.head->count, c.N + c.O + c.splitNozzles);
  }
}

TEST(SegSetup, ExtendedIndexes) {
  struct Case {
    int16_t ext;
    int32_t printable;
    int32_t page, extendedArea, footerMove, extPasses, extN;
  };
  // A one-pass mode (47 nozzles, feed 3) whose extended row 2 (13 nozzles, 31 following) agrees in
  // sub-passes.
  const Case cases[] = {
      {-1002, 500, 500, 0, -4, 0, 0}, {-1001, 500, 500, 0, -2, 0, 0}, {-500, 500, 500, 0, -4, 0, 0},
      {-1, 500, 500, 0, -2, 0, 0},    {2, 500, 400, 1, -2, SEG_PASSES_UNBOUNDED, 13},
      {2, -1, 400, 0, -2, 0, 0},      {-1002, -1, 400, 0, -2, 0, 0},
  };
  for (const Case& c : cases) {
    SegIndexRow row;
    row.mode = 75;
    row.ext = c.ext;
    SegJob job;
    job.printable = c.printable;
    Opened o(TablesWith(row), job);
    ASSERT_NE(o.g, nullptr) << c.ext;
    EXPECT_EQ(o.g->core.init.pageLength, c.page) << c.ext;
    EXPECT_EQ(o.g->core.setting.extendedArea, c.extendedArea) << c.ext;
    EXPECT_EQ(o.g->segs[SEG_FOOTER].moveType, c.footerMove) << c.ext;
    EXPECT_EQ(o.g->segs[SEG_EXTENDED].passCount, c.extPasses) << c.ext;
    EXPECT_EQ(o.g->modes[SEG_EXTENDED].nozzleBlock, c.extN) << c.ext;
    // The last segment is the extended one exactly when an extended area was set up.
    EXPECT_EQ(o.g->seg.lastSegment, c.extendedArea ? SEG_EXTENDED : SEG_FOOTER);
  }
}

TEST(SegSetup, RowLengthsAndPaddings) {
  struct Case {
    uint32_t rowBytes, leftOffset;
    uint32_t option;
    uint32_t bytes, rasterPad, planePad, remainder, left;
  };
  const uint32_t two = ZB_OPT_WEAVE | ZB_OPT_TWO_BITS;
  const uint32_t one = ZB_OPT_WEAVE;
  // The left offset splits into whole periods, kept as leftOffset, and leftover dots carried as
  // bits in the rows. For example, 37 dots at 2 bits are 32 + 5, so 10 bits are carried. Row bytes
  // round up to the period, and rasterPad is what remains: 48 − 40 − 2 bytes of carried bits = 6.
  const Case cases[] = {
      // Two bits, two sub-passes: the period is 32 dots.
      {37, 0, two, 40, 3, 96, 0, 0},
      {40, 5, two, 48, 6, 64, 10, 0},
      {40, 37, two, 48, 6, 64, 10, 32},
      {1, 0, two, 8, 7, 224, 0, 0},
      // One bit: 16 dots.
      {40, 21, one, 48, 7, 64, 5, 16},
  };
  for (const Case& c : cases) {
    SegIndexRow row;
    row.mode = kTwoPass;
    SegJob job;
    job.rowBytes = c.rowBytes;
    job.leftOffset = c.leftOffset;
    job.option = c.option;
    Opened o(TablesWith(row), job);
    ASSERT_NE(o.g, nullptr) << c.rowBytes << " " << c.leftOffset;
    const INIT_REC& in = o.g->core.init;
    EXPECT_EQ(in.rasterBytes, c.bytes) << c.rowBytes << " " << c.leftOffset;
    EXPECT_EQ(in.rasterPad, c.rasterPad) << c.rowBytes << " " << c.leftOffset;
    EXPECT_EQ(in.planePad, c.planePad) << c.rowBytes << " " << c.leftOffset;
    EXPECT_EQ(o.g->x.leftRemainder, c.remainder) << c.rowBytes << " " << c.leftOffset;
    EXPECT_EQ(in.leftOffset, c.left) << c.rowBytes << " " << c.leftOffset;
  }
}

TEST(SegSetup, HeaderStartFollowNozzlesAndWidenedMasks) {
  SegTables t;
  SegIndexRow row;
  // N 7, O 7, F 2; header and middle move by N, mask pattern 2 (55 AA ...) in the middle.
  row.mode = t.AddModeRow({7, 7, 2, 0, -4, -1, -1, 2, -4, -1, 100, -1, -1, -1});
  t.mono = t.colour = {row};
  t.SetIndexRows();
  Opened o(t, SegJob{});
  ASSERT_NE(o.g, nullptr);
  const ZBTSEG_REC& h = o.g->segs[SEG_HEADER];
  EXPECT_EQ(h.passCount, 12);
  // -(feeds of 11 passes + 1 - interval + interval x F)
  EXPECT_EQ(h.start, -(77 + 1 - 6 + 12));
  const ZBTSEG_REC& m = o.g->segs[SEG_MIDDLE];
  // Mask bytes are widened to 16-bit words: a 55 byte becomes 0x5555.
  ASSERT_EQ(m.maskPattern.count, 16);
  EXPECT_EQ(m.maskPattern.values[0], 0x5555);
  EXPECT_EQ(m.maskPattern.values[1], 0xAAAA);
  // The footer prints with the middle's mask pattern.
  EXPECT_EQ(o.g->segs[SEG_FOOTER].maskPattern.id, 2);
  EXPECT_EQ(o.g->segs[SEG_FOOTER].maskPattern.values[0], 0x5555);
  EXPECT_GT(m.start, h.start + 77);
}

TEST(SegSetup, NoBufferFlagKeepsOnlyTheRecordCount) {
  SegIndexRow row;
  row.mode = kTwoPass;
  SegJob job;
  job.option |= ZB_OPT_NO_BUFFER;
  Opened o(TablesWith(row), job);
  ASSERT_NE(o.g, nullptr);
  // With no buffer, the store's records and work row stay unallocated, but the record count is
  // still computed as 14 × 6.
  EXPECT_EQ(o.g->core.indexRecs, nullptr);
  EXPECT_EQ(o.g->core.workRow, nullptr);
  EXPECT_EQ(o.g->core.indexCount, 14u * 6u);
}

TEST(SegSetup, RefusedSetUps) {
  struct Case {
    const char* what;
    SegIndexRow row;
    SegJob job;
  };
  SegIndexRow plain;
  plain.mode = kTwoPass;
  // Copies the plain two-pass row and applies one edit, so each case differs from a valid row in
  // one field.
  auto with = [&](auto edit) {
    SegIndexRow r = plain;
    edit(r);
    return r;
  };
  SegJob six;
  six.colorDef = 3;
  SegJob seven;
  seven.colorDef = 7;
  SegJob oneBitEight;
  oneBitEight.option = ZB_OPT_WEAVE;
  SegJob wide;
  wide.hRes = 1000;
  SegJob v350;
  v350.vRes = 350;
  SegJob v770;
  v770.vRes = 770;
  const Case cases[] = {
      {"six colours: no table 1103", plain, six},
      {"seven colours: no table 1103", plain, seven},
      {"divisor 0", with([](SegIndexRow& r) { r.divisor = 0; }), SegJob{}},
      {"interval 9", with([](SegIndexRow& r) { r.divisor = 80; }), SegJob{}},
      {"raster unit not whole", with([](SegIndexRow& r) { r.hRes = 1000; }), wide},
      {"header density above 255", with([](SegIndexRow& r) { r.vRes = 350; r.divisor = 50; }), v350},
      {"header density not whole", with([](SegIndexRow& r) { r.vRes = 770; r.divisor = 110; }), v770},
      {"missing print-mode row", with([](SegIndexRow& r) { r.mode = 300; }), SegJob{}},
  };
  for (const Case& c : cases) {
    SegTables t;
    t.mono = t.colour = {c.row};
    t.SetIndexRows();
    Opened o(t, c.job);
    EXPECT_EQ(o.g, nullptr) << c.what;
  }
}

TEST(SegSetup, RefusedModeRows) {
  struct Case {
    const char* what;
    std::vector<int16_t> words;
    uint32_t option;
  };
  const uint32_t two = ZB_OPT_WEAVE | ZB_OPT_TWO_BITS;
  // Setting 11 means 11 passes, and 11 × interval 6 = 66 exceeds 64. Word 5 set to 90 and word 7
  // set to 40 name patterns the tables lack.
  const Case cases[] = {
      {"eight passes, four sub-passes", {7, 49, 0, 0, -4, -1, -1, -1, -4, -1, 100, -1, -1, 4}, two},
      {"eight passes, one bit", {7, 49, 0, 0, -4, -1, -1, -1, -4, -1, 100, -1, -1, -1}, ZB_OPT_WEAVE},
      {"more sub-passes than passes", {7, 7, 0, 0, -4, -1, -1, -1, -4, -1, 100, -1, -1, 4}, two},
      {"interval x passes above 64", {7, 7, 0, 0, -4, -1, -1, -1, -4, -1, 100, 11, -1, 1}, two},
      {"missing move pattern", {7, 7, 0, 0, 90, -1, -1, -1, -4, -1, 100, -1, -1, -1}, two},
      {"missing middle pattern", {7, 7, 0, 0, -4, -1, 40, -1, -4, -1, 100, -1, -1, -1}, two},
  };
  for (const Case& c : cases) {
    SegTables t;
    SegIndexRow row;
    row.mode = t.AddModeRow(c.words);
    t.mono = t.colour = {row};
    t.SetIndexRows();
    SegJob job;
    job.option = c.option;
    Opened o(t, job);
    EXPECT_EQ(o.g, nullptr) << c.what;
  }
}

TEST(SegSetup, NarrowTablesAreRefused) {
  SegIndexRow row;
  row.mode = kTwoPass;
  SegTables t = TablesWith(row);
  std::vector<int16_t> modes = t.Copy(1);
  // Rows of 13 words: the engine reads 14.
  std::vector<int16_t> narrow = {13};
  for (size_t r = 0; r + 1 < modes.size(); r += 16)
    narrow.insert(narrow.end(), modes.begin() + 1 + static_cast<long>(r), modes.begin() + 14 + static_cast<long>(r));
  t.Set(1, narrow);
  Opened o(t, SegJob{});
  EXPECT_EQ(o.g, nullptr);
}

namespace {

// A mask resource whose every word is its own index's low byte, so that a table's source is readable
// from its bytes.
std::vector<int16_t> IndexedMaskWords() {
  // Large enough that every source and index offset the cases read lies inside it.
  std::vector<int16_t> w(6657);
  for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<int16_t>(i & 0xFF);
  return w;
}

// Storage returned by BuildMaskTable is freed here and nulled, so the record holds no dangling
// buffers.
void FreeTables(ZB_SEGMODE_REC* e) {
  for (unsigned char*& b : e->storage) {
    if (b) ZB_MemFree(b);
    b = nullptr;
  }
}

}  // namespace

TEST(SegMaskTables, SourcesByPassesAndSubPasses) {
  // Every word is its index's low byte, so that a table's source shows in its bytes.
  const std::vector<int16_t> W = IndexedMaskWords();
  const ZbTable res{W.data(), static_cast<int32_t>(W.size())};
  auto low = [&](int32_t i) { return W[static_cast<size_t>(i)] & 0xFF; };
  struct Case {
    int32_t ol, mc;
    int32_t source;  // first word of the tables
    int32_t index;   // first word of the passes' index tables, 0 when the tables are read directly
    int32_t passes, subPasses;
  };
  // Counts above four are read as four passes and four sub-passes. With one sub-pass, or passes
  // above sub-passes, tables are chosen through per-pass index tables.
  const Case cases[] = {{2, 2, 1, 0, 2, 2},       {4, 4, 1025, 0, 4, 4},    {8, 8, 1025, 0, 4, 4},
                        {1, 1, 5121, 5121, 2, 1}, {2, 1, 5121, 5121, 2, 1}, {4, 1, 5633, 5633, 4, 1},
                        {4, 2, 1, 5633, 4, 2},    {8, 4, 1025, 5633, 4, 4}};
  for (const Case& c : cases) {
    ZB_SEGMODE_REC e{};
    e.olCount = c.ol;
    e.maskCount = c.mc;
    ASSERT_EQ(BuildMaskTable(res, &e, 2), 1) << c.ol << "/" << c.mc;
    for (int32_t p = 0; p < 4; ++p)
      for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(e.table[0][p][k] != nullptr, p < c.passes && k < c.subPasses) << c.ol << "/" << c.mc;
    const int32_t p = c.passes - 1;
    const int32_t k = c.subPasses - 1;
    for (int v : {0, 1, 77, 255}) {
      int expected;
      // Direct read example, two passes and two sub-passes at p 1, k 1: word 1 + 3 × 256 + v.
      if (c.index == 0 || c.passes == c.subPasses) {
        expected = low(c.source + (p * c.subPasses + k) * 256 + v);
      } else {
        // Example, four passes and two sub-passes at p 3, k 1: span 1024, so 1536 mod 1024 = 512.
        // The result is the low byte at 1 + 512 + 256 plus the index byte at 5633 + 768 + v.
        const int32_t span = c.subPasses == 1 ? c.passes * 256 : c.subPasses * c.subPasses * 256;
        expected = low(c.source + (c.subPasses * p * 256) % span + k * 256 + low(c.index + p * 256 + v));
      }
      EXPECT_EQ(e.table[0][p][k][v], expected) << c.ol << "/" << c.mc << " " << v;
    }
    EXPECT_EQ(e.table[1][0][0], nullptr) << "no half tables without split nozzles";
    FreeTables(&e);
  }
}

TEST(SegMaskTables, HalfTablesKeepEvenAndOddDots) {
  const std::vector<int16_t> words = TableWords(plugin_a_test_profile(), 104);
  const ZbTable res{words.data(), static_cast<int32_t>(words.size())};
  for (int bits : {1, 2}) {
    ZB_SEGMODE_REC e{};
    // With split nozzles, tables 1 and 2 split each mask into its even and odd dots. One-bit dots
    // use the mask 0xAA, and two-bit dots use the mask 0xCC for pairs of bits.
    e.olCount = e.maskCount = 2;
    e.splitNozzles = 1;
    ASSERT_EQ(BuildMaskTable(res, &e, bits), 1);
    const unsigned even = bits == 1 ? 0xAA : 0xCC;
    for (int p = 0; p < 2; ++p)
      for (int k = 0; k < 2; ++k)
        for (int v = 0; v < 256; ++v) {
          EXPECT_EQ(e.table[1][p][k][v], e.table[0][p][k][v] & even);
          EXPECT_EQ(e.table[2][p][k][v], e.table[0][p][k][v] & (~even & 0xFF));
        }
    FreeTables(&e);
  }
}

TEST(SegMaskTables, RefusedCounts) {
  const std::vector<int16_t> words = IndexedMaskWords();
  const ZbTable res{words.data(), static_cast<int32_t>(words.size())};
  const ZbTable missing{nullptr, 0};
  // A single pass and sub-pass reads from word 5121, beyond the 5000 words given.
  const ZbTable shortRes{words.data(), 5000};
  struct Case {
    const char* what;
    const ZbTable* res;
    int32_t ol, mc;
  };
  const Case cases[] = {
      {"no resource", &missing, 2, 2}, {"no passes", &res, 0, 1},      {"no sub-passes", &res, 2, 0},
      {"more sub-passes", &res, 2, 4}, {"three sub-passes", &res, 3, 3}, {"one of three passes", &res, 3, 1},
      {"a resource too short", &shortRes, 1, 1},
  };
  for (const Case& c : cases) {
    ZB_SEGMODE_REC e{};
    e.olCount = c.ol;
    e.maskCount = c.mc;
    EXPECT_EQ(BuildMaskTable(*c.res, &e, 2), 0) << c.what;
    // A refusal leaves no storage behind to free.
    EXPECT_EQ(e.storage[0], nullptr) << c.what;
  }
}

TEST(SegSearch, NozzleThatPrintsARaster) {
  ZB_SEGMODE_REC e{};
  e.nozzleBlock = 3;
  e.overlapNozzles = 3;
  e.followNozzles = 1;
  e.splitNozzles = 1;
  e.extraNozzles = 1;
  e.olCount = 2;
  // Interval 2, four candidate passes; printing nozzles 1..8.
  const int32_t B[4] = {0, 3, 6, 9};
  struct Case {
    int32_t raster, n;
    int found, pass, nozzle;
  };
  const Case cases[] = {
      {2, 1, 1, 0, 0},  {12, 1, 1, 0, 5}, {12, 2, 1, 2, 2}, {12, 3, 0, 0, 0}, {0, 1, 0, 0, 0},
      {18, 1, 1, 2, 5}, {20, 1, 1, 2, 6}, {21, 1, 1, 3, 5}, {19, 1, 1, 1, 7}, {26, 1, 0, 0, 0},
      {5, 0, 1, 0, 0},  {5, -3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t pass = -1;
    int32_t nozzle = -1;
    EXPECT_EQ(ZBTIsNzlExist(c.raster, B, &pass, &nozzle, c.n, 2, e), c.found) << c.raster << " " << c.n;
    if (c.found) {
      EXPECT_EQ(pass, c.pass) << c.raster << " " << c.n;
      EXPECT_EQ(nozzle, c.nozzle) << c.raster << " " << c.n;
    }
  }
  e.nozzleBlock = 1025;
  // The size check refuses before any output is written, so null out-pointers are never touched.
  EXPECT_EQ(ZBTIsNzlExist(2, B, nullptr, nullptr, 1, 2, e), 0) << "more than 1024 nozzles";
}

TEST(SegSetup, SixAndSevenPlanesWithTheirIndexTable) {
  SegIndexRow row;
  row.mode = kTwoPass;
  SegTables t = TablesWith(row);
  // The colour index rows serve as the six- and seven-plane table 1103.
  t.Set(1103, t.Copy(1102));
  for (int32_t colorDef : {3, 7}) {
    SegJob job;
    job.colorDef = colorDef;
    Opened o(t, job);
    ASSERT_NE(o.g, nullptr) << colorDef;
    EXPECT_EQ(o.g->core.init.planes, PlaneCount(colorDef));
    // Every plane of a raster has a slot of its own in the store's records.
    EXPECT_LE(o.g->core.init.planes, static_cast<int32_t>(ZB_MAX_PLANE_SLOTS));
    // Each block holds every plane's 40 row bytes plus the plane padding.
    EXPECT_EQ(o.g->core.blockBytes, static_cast<uint32_t>(PlaneCount(colorDef)) * 40u + o.g->core.init.planePad);
  }
}

TEST(SegSetup, SegmentsThatPrintWithOtherSubPassesAreRefused) {
  // The two-pass row (two sub-passes) with extended row 2 (one pass, one sub-pass) on a longer sheet:
  // the raster-unit command goes once a page, so the set-up refuses it; with -1002 the page simply
  // grows and opens.
  for (const int16_t ext : {int16_t{2}, int16_t{-1002}}) {
    SegIndexRow row;
    row.mode = kTwoPass;
    row.ext = ext;
    SegJob job;
    job.printable = 600;
    Opened o(TablesWith(row), job);
    // Row 2 would switch sub-passes mid-page, so it is refused; -1002 only lengthens the page.
    EXPECT_EQ(o.g != nullptr, ext == -1002) << ext;
  }
}
