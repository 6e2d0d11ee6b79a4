// plugin_i's page set-up through its job object: pages open in each colour mode and orientation and end
// empty, on a stand-in weave engine; a failed engine open fails the page.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../command/test_support.h"
#include "ht3_engine.h"
#include "intent.h"
#include "page_setup.h"
#include "page_support.h"
#include "tarn.h"

namespace {
using cmdtest::Capture;
using itest::Job;
using itest::Page;
using itest::Record;
using itest::weave;
using plugin_i::CTarn;

tagOPTION Options(Capture* cap) { return tagOPTION{{0, 0, 0, 0}, Capture::Callback, cap}; }

// ---- Kernels behind plugin_i's dispatcher that keep what they are called with and print nothing.
struct Line {
  int kernel;
  unsigned y, width;
};
std::vector<Line> lines;
template <int K>
int Keep(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned width, unsigned, unsigned,
         unsigned y, int, const void*) {
  lines.push_back({K, y, width});
  return 0;
}
template <int... K>
constexpr plugin_i::HT3_KERNEL_TABLE Kernels(std::integer_sequence<int, K...>) {
  return {{Keep<K>...}};
}
constexpr plugin_i::HT3_KERNEL_TABLE kKernels = Kernels(std::make_integer_sequence<int, plugin_i::HT3_KERNEL_COUNT>{});
int Dispatch(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
             unsigned width, unsigned x0, unsigned n, unsigned y, int reserved, const void* extra) {
  return plugin_i::halftone_line(handle, kKernels, src, dst, planeStride, firstDot, width, x0, n, y, reserved, extra);
}
HT_ENGINE_TABLE WithKernels() {
  HT_ENGINE_TABLE e = plugin_i::halftone_engine;
  e.halftone = Dispatch;
  return e;
}
const HT_ENGINE_TABLE kEngine = WithKernels();

// Handle pairs whose parameter blocks the profile's hook saw.
int handlePairs = 0;

ModelProfile StandIns() {
  ModelProfile p = itest::StandInProfile();
  p.traceHandles = [](const HT_INFO*, const CMM_INFO*) { ++handlePairs; };
  p.halftoneEngine = &kEngine;
  return p;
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
        handlePairs = 0;
        CTarn t(&p);
        ASSERT_EQ(t.InitJob(&rec, &o), 0);
        tagHTSTRUCT3 page = Page(mode, orientation);
        for (int n = 0; n < 2; ++n) {
          ASSERT_EQ(t.InitPage(&page), 0);
          EXPECT_EQ(t.TerminatePage(), 0);
          EXPECT_EQ(weave.alive, 0);
        }
        EXPECT_EQ(weave.opens, 2);
        EXPECT_EQ(handlePairs, mode == 10 ? 4 : 2);  // AUTO's two pairs on each page
        EXPECT_EQ(t.DestroyJob(), 0);
      }
  }
}

// Bands reach the kernel the dispatcher names, each line once, raster lines counted from 0 on every page.
TEST(PluginIPage, BandsThroughTheDispatcher) {
  const ModelProfile p = StandIns();
  Capture cap;
  const tagOPTION o = Options(&cap);
  const struct {
    Job job;
    int kernel;
  } cases[] = {{{"360", "STD"}, plugin_i::HT3_edcolor_360}, {{"720", "FINE", "SFINE"}, plugin_i::HT3_edcolor_360x720}};
  constexpr int kWidth = 64, kLines = 10;
  std::vector<unsigned char> px(kWidth * 3 * kLines, 0x80);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.job.resolution << " " << c.job.level);
    const plugin_i::tagPRTSTRUCT3 rec = Record(c.job);
    weave = {};
    CTarn t(&p);
    ASSERT_EQ(t.InitJob(&rec, &o), 0);
    for (int n = 0; n < 2; ++n) {
      tagHTSTRUCT3 page = Page(0, 0);
      ASSERT_EQ(t.InitPage(&page), 0);
      lines.clear();
      tagRECT r{0, 0, kWidth, kLines};
      tagBANDBMP bmp{kWidth * 3, px.data()};
      ASSERT_EQ(t.BandOut(&r, &bmp, nullptr, &r, nullptr), 0);
      ASSERT_FALSE(lines.empty());
      for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].kernel, c.kernel);
        EXPECT_EQ(lines[i].y, i);
      }
      EXPECT_EQ(t.TerminatePage(), 0);
    }
    EXPECT_EQ(t.DestroyJob(), 0);
  }
  lines.clear();
}

// A page whose colour handle cannot be made (no index text) names its halftone set-up in the message.
TEST(PluginIPage, FailedHandlesThrowHtException) {
  ModelProfile p = itest::StandInProfile();
  p.luts = {};
  Capture cap;
  const tagOPTION o = Options(&cap);
  const plugin_i::tagPRTSTRUCT3 rec = Record({"360", "STD"});
  CTarn t(&p);
  ASSERT_EQ(t.InitJob(&rec, &o), 0);
  tagHTSTRUCT3 page = Page(0, 0);
  HT_PAGE_SETUP setup{};
  plugin_i::tagHTINITSTRUCT init{};
  init.buffer = t.Buffer();
  init.output = t.Output();
  init.page = &page;
  init.prtFormat = 1;
  init.halftoneParam[0] = 1;
  const ::tagHTINITSTRUCT fw = plugin_i::HalftonePageInit(init, &setup);
  EXPECT_EQ(itest::Thrown([&] { delete plugin_i::NewPageIntent(&fw, &p); }), "HT Exception");
  EXPECT_EQ(t.InitPage(&page), -10);
  EXPECT_EQ(t.DestroyJob(), -10);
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
