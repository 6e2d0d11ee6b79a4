// plugin_i's weave-table generator: descriptions whose weaves its engine cannot print are refused.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "plugin_i_modes.h"

namespace {

// Column indices into a mode row's words: the first four name words 0 to 3, and SECOND_SET is word
// 12, where a row names its second set.
enum { N, O, F, E, SECOND_SET = 12 };

// Finds a row by its `index` field rather than its position, so it still works after rows are
// reordered. It returns a reference, so edits change the description in place; a missing index
// throws, failing the case instead of editing some other row.
std::vector<int16_t>& RowOf(std::vector<modegen::Row>& rows, int index) {
  for (modegen::Row& r : rows)
    if (r.index == index) return r.words;
  throw std::runtime_error("no row " + std::to_string(index));
}

// Each case breaks one rule; set-0 rows 0-6 (no weave, mono two and four passes, colour 360,
// 360 x 720, two and four passes), their second sets 7-10.
TEST(PluginIWeaveDescription, RefusesWeavesTheEngineCannotPrint) {
  std::vector<modegen::Table> out;
  std::string error;
  // The untouched description must build first, so each refusal below comes from its own edit
  // alone.
  ASSERT_TRUE(modegen::BuildPluginI(modegen::PluginIDescription(), out, error)) << error;
  // Each case pairs one edit of the description with a substring that the refusal's error message
  // must contain.
  const struct Case {
    const char* what;
    void (*edit)(modegen::PluginIModes&);
    const char* error;
  } cases[] = {
      {"a second set whose rows a split band cannot divide in three",
       [](modegen::PluginIModes& m) { ++RowOf(m.modeRows, 9)[E]; }, "multiple of three"},
      {"a second set the table lacks", [](modegen::PluginIModes& m) { RowOf(m.modeRows, 5)[SECOND_SET] = 11; },
       "second set 11: missing"},
      {"a second set whose overlap reaches a raster a third time",
       [](modegen::PluginIModes& m) {
         std::vector<int16_t>& set1 = RowOf(m.modeRows, 9);
         // With word 3 cleared, the twelve rows pass the multiple-of-three rule, leaving only the
         // overlap rule to fail.
         set1[N] = 5;
         set1[E] = 0;  // twelve rows: split bands divide them
       },
       "print some too often"},
      {"a set-0 row whose overlap reaches a raster a third time",
       [](modegen::PluginIModes& m) { RowOf(m.modeRows, 1)[N] = 5; }, "print some too often"},
      {"more than one nozzle without the weave", [](modegen::PluginIModes& m) { RowOf(m.modeRows, 0)[N] = 7; },
       "without the weave"},
      {"a header mask the middle does not print",
       [](modegen::PluginIModes& m) { RowOf(m.maskPatterns, 23)[15] = 0x88; }, "other than the middle's"},
      {"header feeds that fall on every other residue",
       [](modegen::PluginIModes& m) { RowOf(m.modeRows, 5)[4] = -2; }, "do not interleave"},
      {"an interval of 9", [](modegen::PluginIModes& m) { m.intervalDivisor = 80; }, "outside 1 to 8"},
      {"an interval divisor of 0", [](modegen::PluginIModes& m) { m.intervalDivisor = 0; }, "must be positive"},
      {"a page starting above the sheet", [](modegen::PluginIModes& m) { m.wovenMonoTop = -1; }, "above the page"},
      {"rows out of order", [](modegen::PluginIModes& m) { std::swap(m.modeRows[2], m.modeRows[3]); },
       "numbered in order"},
      {"a media without a paper type", [](modegen::PluginIModes& m) { m.paperOfMedia.pop_back(); }, "no paper type"},
  };
  // Every case edits a fresh description, so no two edits ever combine into one refusal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    modegen::PluginIModes m = modegen::PluginIDescription();
    c.edit(m);
    EXPECT_FALSE(modegen::BuildPluginI(m, out, error));
    // Matches by substring, so the test ties only to the key phrase of each message, not to its
    // full text.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
