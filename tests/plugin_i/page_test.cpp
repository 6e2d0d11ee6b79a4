// plugin_i's page set-up through its job object: pages open in each colour mode and orientation and end
// empty, on a stand-in weave engine; a failed engine open fails the page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../command/test_support.h"
#include "job_support.h"
#include "plugin_a.h"
#include "service.h"
#include "tarn.h"

namespace {
using cmdtest::Capture;
using itest::Job;
using itest::Record;
using plugin_i::CTarn;

tagOPTION Options(Capture* cap) { return tagOPTION{{0, 0, 0, 0}, Capture::Callback, cap}; }

// ---- A weave engine that keeps its pages open and prints nothing; open fails when asked to.
struct Weave {
  int opens = 0, ends = 0, alive = 0;
  bool refuse = false;
};
Weave weave;
int Open(void** state, const WEAVE_OPEN_REC*, const ModelProfile*) {
  if (weave.refuse) return *state = nullptr, 0;
  ++weave.opens;
  ++weave.alive;
  *state = std::malloc(1);
  return 1;
}
int Write(void*, tagInputRaster*, int, int, int) { return 1; }
int End(void* state) {
  ++weave.ends;
  --weave.alive;
  std::free(state);
  return 1;
}
int32_t Clip(const void*) { return INT32_MAX; }
int Value(void*, int, void*, int) { return 1; }
const WEAVE_ENGINE_TABLE kWeave = {Open, Write, End, Clip, Value};

// plugin_i's resources, with plugin_a's index text and colour tables (and the dot-size tables they name
// that plugin_i has not) standing in for its own colour data.
std::vector<RESOURCE_ENTRY> StandInLuts() {
  std::vector<RESOURCE_ENTRY> all;
  const RESOURCE_DIR& own = plugin_i::profile.luts;
  all.assign(own.entries, own.entries + own.count);
  const RESOURCE_DIR& a = plugin_a::profile.luts;
  for (int i = 0; i < a.count; ++i)
    if (!FindResource(own, a.entries[i].id)) all.push_back(a.entries[i]);
  return all;
}

ModelProfile StandIns() {
  static const std::vector<RESOURCE_ENTRY> luts = StandInLuts();
  ModelProfile p = plugin_i::profile;
  p.luts = {luts.data(), static_cast<int>(luts.size())};
  p.weaveEngine = &kWeave;
  return p;
}

tagHTSTRUCT3 Page(int colourMode, int orientation) {
  tagHTSTRUCT3 page{};
  page.version = 1;
  page.colorMode = colourMode;
  page.orientation = orientation;
  page.halftone = 1;
  page.gamma = 180;
  return page;
}

// Jobs on rows the stand-in colour data serves, colour and mono, in every colour mode and orientation:
// two empty pages each, every page with an intent object of its own, leaving nothing held.
TEST(PluginIPage, EmptyPagesInEveryColourMode) {
  const ModelProfile p = StandIns();
  Capture cap;
  const tagOPTION o = Options(&cap);
  const Job jobs[] = {{"360", "STD"},          {"360", "STD", "PLAIN", "MONO"}, {"720", "FINE", "SFINE"},
                      {"720", "SFINE", "SFINE", "MONO"}, {"360", "SFINE", "SFINE"}};
  for (const Job& j : jobs) {
    const plugin_i::tagPRTSTRUCT3 rec = Record(j);
    for (int mode : {0, 2, 4, 10})
      for (int orientation : {0, 1}) {
        SCOPED_TRACE(testing::Message() << j.resolution << " " << j.level << " " << j.media << " " << j.format
                                        << " mode " << mode << " orientation " << orientation);
        weave = {};
        CTarn t(&p);
        ASSERT_EQ(t.InitJob(&rec, &o), 0);
        tagHTSTRUCT3 page = Page(mode, orientation);
        for (int n = 0; n < 2; ++n) {
          ASSERT_EQ(t.InitPage(&page), 0);
          EXPECT_EQ(t.TerminatePage(), 0);
          EXPECT_EQ(weave.alive, 0);
        }
        EXPECT_EQ(weave.opens, 2);
        EXPECT_EQ(t.DestroyJob(), 0);
      }
  }
}

TEST(PluginIPage, AFailedEngineOpenFailsThePage) {
  const ModelProfile p = StandIns();
  Capture cap;
  const tagOPTION o = Options(&cap);
  const plugin_i::tagPRTSTRUCT3 rec = Record({"720", "SFINE", "PLAIN"});
  CTarn t(&p);
  ASSERT_EQ(t.InitJob(&rec, &o), 0);
  weave = {};
  weave.refuse = true;
  tagHTSTRUCT3 page = Page(0, 0);
  EXPECT_EQ(t.InitPage(&page), -10);
  EXPECT_FALSE(t.PageOpen());
  EXPECT_EQ(t.DestroyJob(), -10);
  EXPECT_EQ(weave.alive, 0);
  weave = {};
}

}  // namespace
