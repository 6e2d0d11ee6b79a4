// plugin_c's generated weave tables and the generator's test set, through the engine: every print-index
// row opens its mode and schedules a page that prints every raster as often as the mode says, twice on
// one state; and the descriptions the generator refuses.
#include <gtest/gtest.h>

#include "seg_fixture.h"
#include "seg_modes.h"

using namespace plugin_c;

namespace {

// Every call builds the tables afresh from the named model, so each test gets its own copy and
// edits to one never reach another.
SegTables Generated(const char* model) { return GeneratedSegTables(model); }

// Thirteen words of one print-index row, in table order; RowsOf fills the fields by position, so
// reordering them changes what every test reads.
struct IndexRow {
  int16_t paper, hRes, vRes, weave, type, mode, dotSize, bits, divisor, ext, printMode, continuous, mono;
};

// Word 0 of the table is the row count and each row takes the next thirteen words, so row r starts
// at word 1 + 13r (row 2 at word 27); the table must hold all count rows.
std::vector<IndexRow> RowsOf(const SegTables& t, int id) {
  const std::vector<int16_t> w = t.Copy(id);
  std::vector<IndexRow> rows;
  for (int r = 0; r < w[0]; ++r) {
    const int16_t* x = &w[static_cast<size_t>(1 + 13 * r)];
    rows.push_back({x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11], x[12]});
  }
  return rows;
}

// Table 1101 is opened as colour definition 0 and 1102 as 1, and each of their rows becomes one
// job opened and scheduled on its own host.
void ExpectEveryRowSchedules(const char* model) {
  const SegTables t = Generated(model);
  for (int id : {1101, 1102}) {
    for (const IndexRow& r : RowsOf(t, id)) {
      SegJob job;
      job.colorDef = id == 1101 ? 0 : 1;
      job.hRes = static_cast<uint16_t>(r.hRes);
      job.vRes = static_cast<uint16_t>(r.vRes);
      job.paper = r.paper;
      // The option bits come from the row: a nonzero weave word sets weave, two bits a dot set
      // two-bit output, types 5 and 9 select the mode, and types -8, 8 and 9 select segment mode,
      // so type 9 sets both of the last two.
      job.option = (r.weave ? ZB_OPT_WEAVE : 0u) | (r.bits == 2 ? ZB_OPT_TWO_BITS : 0u);
      if (r.type == 5 || r.type == 9) job.option |= ZB_OPT_MODE_SELECT;
      if (r.type == -8 || r.type == 8 || r.type == 9) job.option |= ZB_OPT_SEGMENT_MODE;
      if (r.continuous == 1) job.option |= ZB_OPT_CONTINUOUS;
      job.pageLength = 400;
      // Only rows with an extended index (ext 0 or more) get a printable length, which gives the
      // extended weave rasters to cover past the page length of 400.
      if (r.ext >= 0) job.printable = 600;
      const std::string what = std::string(model) + " " + std::to_string(id) + " paper " + std::to_string(r.paper) +
                               " " + std::to_string(r.hRes) + "x" + std::to_string(r.vRes) + " mode " +
                               std::to_string(r.mode) + " type " + std::to_string(r.type);
      TestHost host(nullptr);
      SegState* g = OpenSeg(t, job, &host);
      ASSERT_NE(g, nullptr) << what;
      EXPECT_EQ(g->modes[SEG_MIDDLE].modeIndex, r.mode) << what;
      const int32_t printable = g->core.init.printableLength;
      // The first page runs from the opened state's top skip to its printable length and must end
      // on page end, never move the head up and leave no raster uncovered.
      const Schedule first = SchedulePage(g, g->x.topSkip, printable);
      EXPECT_EQ(first.endStatus, ZB_ERR_PAGE_END) << what;
      EXPECT_FALSE(first.headMovedUp) << what;
      // gtest evaluates the streamed message only on failure, so uncovered[0] is read only when
      // the list is not empty.
      EXPECT_TRUE(first.uncovered.empty()) << what << ": raster " << first.uncovered[0];
      // A hot continue on the same state must reproduce the first page's pass tops exactly.
      ZbHotContinue(g);
      const Schedule second = SchedulePage(g, g->x.topSkip, printable);
      EXPECT_EQ(second.tops, first.tops) << what;
      ZbEnd(g);
    }
  }
}

// The words are returned by reference so a case edits the model in place; with no row of that
// index the first row's words are edited instead.
std::vector<int16_t>& RowWords(segmodes::SegModel& m, int index) {
  for (modegen::Row& r : m.modeRows)
    if (r.index == index) return r.words;
  return m.modeRows.front().words;
}

}  // namespace

TEST(SegGenerated, EveryModeOfPluginCSchedulesAPage) { ExpectEveryRowSchedules("plugin_c"); }

TEST(SegGenerated, EveryModeOfTheTestSetSchedulesAPage) { ExpectEveryRowSchedules("plugin_c_test"); }

TEST(SegGenerated, TheTestSetHoldsWhatNoClassUses) {
  const SegTables t = Generated("plugin_c_test");
  bool weaveOff = false, continuous = false, segment = false, extended = false, paperOne = false;
  // Only table 1102 rows are checked, and each flag holds once any row has that property.
  for (const IndexRow& r : RowsOf(t, 1102)) {
    weaveOff |= r.weave == 0;
    continuous |= r.continuous == 1;
    segment |= r.type == -8;
    extended |= r.ext >= 0;
    paperOne |= r.paper == 1;
  }
  EXPECT_TRUE(weaveOff && continuous && segment && extended && paperOne);
  // Footer rules 101-105 and table modes sit in the print-mode rows.
  const std::vector<int16_t> modes = t.Copy(1);
  std::vector<int16_t> rules;
  // The print-mode table has a count word and then fourteen words a row, with the footer rule at
  // word 10 of each; the bound keeps only whole rows, so 29 words give rows 0 and 1.
  for (size_t r = 0; 1 + 14 * (r + 1) <= modes.size(); ++r) rules.push_back(modes[1 + 14 * r + 10]);
  for (int16_t rule : {0, 100, 101, 102, 103, 104, 105})
    EXPECT_NE(std::find(rules.begin(), rules.end(), rule), rules.end()) << rule;
}

TEST(SegGenerated, RefusedDescriptions) {
  const segmodes::SegModel& base = *segmodes::FindSegModel("plugin_c");
  struct Case {
    const char* what;
    void (*edit)(segmodes::SegModel& m);
  };
  // Each case makes one edit to a copy of the plugin_c model; Build must refuse it and leave a
  // nonempty message.
  const Case cases[] = {
      {"weave off with a divisor", [](segmodes::SegModel& m) { m.classes[0].divisor = 40; }},
      {"no interval divisor for the woven classes", [](segmodes::SegModel& m) { m.intervalDivisor = 0; }},
      {"a negative class divisor", [](segmodes::SegModel& m) { m.classes[2].divisor = -120; }},
      {"weave off with more than one nozzle", [](segmodes::SegModel& m) { RowWords(m, 0)[0] = 2; }},
      {"three passes", [](segmodes::SegModel& m) { RowWords(m, 74)[11] = 3; }},
      {"one bit, four passes, two sub-passes", [](segmodes::SegModel& m) {
         m.classes[3].bitsPerDot = 1;
         RowWords(m, 78)[13] = 2;
       }},
      {"an extended row with a move pattern", [](segmodes::SegModel& m) {
         m.extRows = {{2, {13, 0, 31, 0, 14, -1, 1, -1}}};
         m.classes[2].ext = 2;
       }},
      {"an extended index of -1001", [](segmodes::SegModel& m) { m.classes[2].ext = -1001; }},
      {"a zero feed", [](segmodes::SegModel& m) { RowWords(m, 74)[8] = -9; }},
      {"a zero in a move pattern", [](segmodes::SegModel& m) { m.movePatterns[0].words[1] = 0; }},
      {"an overlap setting with O < N", [](segmodes::SegModel& m) { RowWords(m, 71)[11] = 1; }},
      {"an override with O < N", [](segmodes::SegModel& m) { RowWords(m, 71)[13] = 1; }},
      {"move type -7 on segment 5", [](segmodes::SegModel& m) {
         m.blocks = {{9, {}}};
         m.blocks[0].rows[5][6] = -7;
         m.classes[2].mode = 9;
         m.classes[2].segmentMode = true;
       }},
      {"a top skip below 360 dpi", [](segmodes::SegModel& m) {
         m.drvDep[7] = 10;
         m.blocks = {{9, {}}};
         for (auto& r : m.blocks[0].rows) r = {1, 0, 0, 0, 0, -1, -8, -1, -1, -1, 100};
         m.classes[0].mode = 9;
         m.classes[0].segmentMode = true;
       }},
      {"eight passes of one bit", [](segmodes::SegModel& m) { m.classes[4].bitsPerDot = 1; }},
      {"four passes without a middle mask pattern", [](segmodes::SegModel& m) { RowWords(m, 78)[7] = -1; }},
      {"eight passes without a header mask pattern", [](segmodes::SegModel& m) { RowWords(m, 79)[5] = -1; }},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps one case's edit out of the next.
    segmodes::SegModel m = base;
    c.edit(m);
    std::vector<modegen::Table> weave;
    std::string error;
    EXPECT_FALSE(segmodes::Build(m, weave, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  std::vector<modegen::Table> weave;
  std::string error;
  // The unedited model must build, so each refusal above is caused by its own edit alone.
  EXPECT_TRUE(segmodes::Build(base, weave, error)) << error;
}
