// plugin_b's print-mode rows against the rules of the pipeline they run through, and what its keyword
// lists can ask for.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "job_params.h"
#include "plugin_b.h"
#include "records.h"

namespace {

// Every row stays within the pipeline's conversions: lines printed once or twice (never merged), at most
// two source pixels a dot across, never a source of twice the printer's resolution on both axes, no
// 120 dpi source; one bit a dot at 180 x 180 and 360 x 360, two bits at the other resolutions; and no
// row shadowed by an earlier one with the same keywords.
TEST(PluginBPrintModes, RowsKeepToThePipelinesConversionsAndNoneIsShadowed) {
  const ModelProfile& p = plugin_b::profile;
  const std::set<std::pair<int, int>> oneBit = {{180, 180}, {360, 360}};
  const std::set<std::pair<int, int>> twoBit = {{720, 360}, {720, 720}, {1440, 720}, {2880, 720}};
  for (const PRINT_MODE_TABLE* t : {p.colourModes, p.monoModes}) {
    ASSERT_EQ(t->count, 21);
    std::set<std::tuple<int, int, int, bool>> keys;  // media, source, level, high speed
    std::set<int> levels;
    for (int i = 0; i < t->count; ++i) {
      const PRINT_MODE_ROW& m = t->rows[i];
      SCOPED_TRACE(i);
      EXPECT_NE(m.srcRes, 120);
      EXPECT_TRUE(m.prtResY == m.srcRes || m.prtResY == 2 * m.srcRes);
      EXPECT_LE(m.srcRes, 2 * m.prtResX);
      EXPECT_FALSE(m.srcRes == 2 * m.prtResX && m.srcRes == 2 * m.prtResY);
      EXPECT_EQ(m.halftoneMask, 2);
      const std::pair<int, int> res{m.prtResX, m.prtResY};
      EXPECT_EQ(m.bitsPerPixel, oneBit.count(res) ? 1 : 2);
      EXPECT_TRUE(oneBit.count(res) || twoBit.count(res));
      // The weave follows the resolution: off only at 180 x 180.
      EXPECT_EQ(m.speedAdd, m.prtResX == 180 ? 0 : 1);
      levels.insert(m.level);
      for (bool high : {false, true}) {
        if ((m.speedGate == 0 && high) || (m.speedGate == 1 && !high)) continue;
        EXPECT_TRUE(keys.insert({m.mediaType, m.srcRes, m.level, high}).second) << "shadowed";
      }
    }
    EXPECT_TRUE(levels.count(3) && levels.count(5));
  }
}

// No keyword of plugin_b selects continuous paper: its extended bin and media lists hold only 0, so
// its pages are cut sheets, whose blank lines past the page are only numbered.
TEST(PluginBPrintModes, NoKeywordSelectsContinuousPaper) {
  const ModelProfile& p = plugin_b::profile;
  for (int list : {LIST_EX_BIN, LIST_EX_MEDIA_TYPE})
    for (const CONV_ENTRY* e = p.keywordLists[list]; e->name; ++e) EXPECT_EQ(e->value & EX_CONTINUOUS, 0) << e->name;
}

}  // namespace
