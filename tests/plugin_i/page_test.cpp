// plugin_i's page set-up through its job object: pages open in each colour mode and orientation and end
// empty, on a stand-in weave engine; a failed engine open fails the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../command/test_support.h"
#include "ht3_engine.h"
#include "intent.h"
#include "page_setup.h"
#include "page_support.h"
#include "tarn.h"
#include "zebrin.h"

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

// Colour, mono and colour-forced jobs in every colour mode and orientation: two empty pages each, every
// page with an intent object of its own, leaving nothing held.
TEST(PluginIPage, EmptyPagesInEveryColourMode) {
  const ModelProfile p = StandIns();
  Capture cap;
  const tagOPTION o = Options(&cap);
  const Job jobs[] = {{"360", "STD"},          {"360", "STD", "PLAIN", "MONO"}, {"720", "FINE", "SFINE"},
                      {"720", "SFINE", "SFINE", "MONO"}, {"720", "SFINE", "PSGLOS", "MONO"}};
  for (const Job& j : jobs) {
    const plugin_i::tagPRTSTRUCT3 rec = Record(j);
    const bool forced = (rec.common.exFlags & plugin_i::EX_COLOUR_FORCED) != 0;
    for (int mode : {0, 2, 4, 10}) {
      if (forced && mode == 10) continue;  // refused: EveryRowsHandlesOnARealPageAsTabled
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
}

// Bands reach the kernel the dispatcher names, each line once, raster lines counted from 0 on every page.
TEST(PluginIPage, BandsThroughTheDispatcher) {
  const ModelProfile p = StandIns();
  Capture cap;
  const tagOPTION o = Options(&cap);
  const struct {
    Job job;
    int kernel;
  } cases[] = {{{"360", "STD"}, plugin_i::HT3_edcolor_360},
               {{"720", "FINE", "SFINE"}, plugin_i::HT3_edcolor_360x720},
               {{"720", "SFINE", "PSGLOS", "MONO"}, plugin_i::HT3_edcolor_2bit}};  // grey widened to colour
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

// ---- What each handle's set-up ended with: its parameters, level format and the dot-size table's form.
struct HandleSetUp {
  int colour, bits, h, v;
  uint32_t levelFormat;
  int dotVersion;  // -1 no header, 0 or 2
  int kernel;      // the dispatcher's choice
};
std::vector<HandleSetUp> setups;
int KeepSetUp(void* handle, const unsigned char* data, int* next) {
  const int rc = plugin_i::HalftoneSetResource(handle, data, next);
  if (rc == 0 && *next < 0) {
    const auto* ht = static_cast<const plugin_i::HT3_STRUCT*>(handle);
    const HT_INFO& i = ht->ht_info.base;
    setups.push_back({i.colour, i.bits_per_dot, i.h_res, i.v_res, ht->level_format,
                      plugin_i::parse_dot_table_header(data), plugin_i::ht3_select_kernel(*ht)});
  }
  return rc;
}

// The job of every row of both tables: the host's keywords of its media, resolution and level (high
// speed on the rows that need it), with the row itself applied, so that rows an earlier row shadows
// are set up too.
struct RowJob {
  plugin_i::tagPRTSTRUCT3 rec;
  const plugin_i::PRINT_MODE_ROW_I* row;
  const char* table;
  int index;
};
const char* Keyword(int list, int value) {
  for (const CONV_ENTRY* e = plugin_i::master_param_list[list]; e->name; ++e)
    if (e->value == value) return e->name;
  return nullptr;
}
std::vector<RowJob> EveryRow() {
  std::vector<RowJob> out;
  for (const auto* table : {&plugin_i::colour_print_modes, &plugin_i::mono_print_modes})
    for (int i = 0; i < table->count; ++i) {
      const plugin_i::PRINT_MODE_ROW_I& row = table->rows[i];
      const PRINT_MODE_ROW& r = row.base;
      char res[8];
      std::snprintf(res, sizeof res, "%d", r.srcRes);
      plugin_i::tagPRTSTRUCT3 rec = Record({res, Keyword(LIST_LEVEL, r.level), Keyword(LIST_MEDIA_TYPE, r.mediaType),
                                            table == &plugin_i::colour_print_modes ? "COLOR" : "MONO", "OFF",
                                            r.speedGate == 1 ? "ON" : "OFF"});
      rec.common.speedFlags &= SPEED_HIGH;
      rec.common.exFlags &= ~plugin_i::EX_COLOUR_FORCED;
      rec.common.prtFormat = table == &plugin_i::colour_print_modes ? 1 : 0;
      plugin_i::apply_mode_row(row, &rec.common);
      rec.colourKey = rec.common.prtFormat;
      out.push_back({rec, &row, table == &plugin_i::colour_print_modes ? "colour" : "mono", i});
    }
  return out;
}

// Which form of dot-size table a set-up must read: 2 the versioned one, 1 triples, 0 either.
int WantedForm(const HandleSetUp& s) {
  const bool r2880 = s.h == 2880 && s.v == 720, r1440 = s.h == 1440 && s.v == 720;
  if (s.colour == 0) {
    if (s.bits == 1 || r2880) return 2;
    if ((s.h == 360 && (s.v == 360 || s.v == 720)) || (s.h == 720 && s.v == 720)) return 1;
    return 0;
  }
  return r1440 || r2880 || s.bits == 18 ? 2 : 0;
}

// ---- The level format and kernel each row's handles must end with, in the order of the print-mode
// tables (plugin_i/print_modes.cpp); colour handles keep no level format. On mono pages 2-bit 360x360,
// 360x720 and 720x720 read triples, 1-bit and 2880x720 the amount pairs; colour-forced rows print colour.
struct RowKernel {
  uint32_t levelFormat;
  int kernel;
};
namespace k = plugin_i;
constexpr RowKernel kColourRowKernels[48] = {
    // PLAIN: 360x180, 360x360 (2), 360x720 (4, plain-paper black), 720x720 (plain-paper black), 1440x720
    {0, k::HT3_edcolor_360}, {0, k::HT3_edcolor_360}, {0, k::HT3_edcolor_360},
    {0, k::HT3_mcdr_12}, {0, k::HT3_mcdr_12}, {0, k::HT3_mcdr_12}, {0, k::HT3_mcdr_12},
    {0, k::HT3_mcdr_11}, {0, k::HT3_edcolor_1440x720},
    // BWIP as PLAIN without 360x180
    {0, k::HT3_edcolor_360}, {0, k::HT3_edcolor_360},
    {0, k::HT3_mcdr_12}, {0, k::HT3_mcdr_12}, {0, k::HT3_mcdr_12}, {0, k::HT3_mcdr_12},
    {0, k::HT3_mcdr_11}, {0, k::HT3_edcolor_1440x720},
    // SFINE: 360x720 (2), 720x720 (2), 1440x720
    {0, k::HT3_edcolor_360x720}, {0, k::HT3_edcolor_360x720}, {0, k::HT3_edcolor_2bit}, {0, k::HT3_edcolor_2bit},
    {0, k::HT3_edcolor_1440x720},
    // RZMATT and DBSMATT: as SFINE, and 2880x720
    {0, k::HT3_edcolor_360x720}, {0, k::HT3_edcolor_360x720}, {0, k::HT3_edcolor_2bit}, {0, k::HT3_edcolor_2bit},
    {0, k::HT3_edcolor_1440x720}, {0, k::HT3_edcolor_2880x720},
    {0, k::HT3_edcolor_360x720}, {0, k::HT3_edcolor_360x720}, {0, k::HT3_edcolor_2bit}, {0, k::HT3_edcolor_2bit},
    {0, k::HT3_edcolor_1440x720}, {0, k::HT3_edcolor_2880x720},
    // ARCMATT: as SFINE
    {0, k::HT3_edcolor_360x720}, {0, k::HT3_edcolor_360x720}, {0, k::HT3_edcolor_2bit}, {0, k::HT3_edcolor_2bit},
    {0, k::HT3_edcolor_1440x720},
    // PSGLOS and RZPHOTO: 720x720 (2), 1440x720, 2880x720
    {0, k::HT3_edcolor_2bit}, {0, k::HT3_edcolor_2bit}, {0, k::HT3_edcolor_1440x720}, {0, k::HT3_edcolor_2880x720},
    {0, k::HT3_edcolor_2bit}, {0, k::HT3_edcolor_2bit}, {0, k::HT3_edcolor_1440x720}, {0, k::HT3_edcolor_2880x720},
    // OHP: 360x720
    {0, k::HT3_edcolor_360x720},
};
constexpr RowKernel kMonoRowKernels[48] = {
    // PLAIN: 360x180, 360x360 (2), 720x720 one bit (4), 1440x720 one bit, 1440x720 super weave
    {1, k::HT3_edmono_1byte_1x1}, {1, k::HT3_edmono_1byte_1x1}, {1, k::HT3_edmono_1byte_1x1},
    {2, k::HT3_edmono_2byte_1bit}, {2, k::HT3_edmono_2byte_1bit}, {2, k::HT3_edmono_2byte_1bit},
    {2, k::HT3_edmono_2byte_1bit}, {2, k::HT3_edmono_2byte_1bit_2x1}, {2, k::HT3_edmono_2byte_2x1},
    // BWIP as PLAIN without 360x180
    {1, k::HT3_edmono_1byte_1x1}, {1, k::HT3_edmono_1byte_1x1},
    {2, k::HT3_edmono_2byte_1bit}, {2, k::HT3_edmono_2byte_1bit}, {2, k::HT3_edmono_2byte_1bit},
    {2, k::HT3_edmono_2byte_1bit}, {2, k::HT3_edmono_2byte_1bit_2x1}, {2, k::HT3_edmono_2byte_2x1},
    // SFINE: 360x720 (2), 720x720 (2), 1440x720
    {1, k::HT3_edmono_1byte_1x2}, {1, k::HT3_edmono_1byte_1x2}, {1, k::HT3_edmono_1byte_1x1},
    {1, k::HT3_edmono_1byte_1x1}, {2, k::HT3_edmono_2byte_2x1},
    // RZMATT and DBSMATT: as SFINE, and 2880x720
    {1, k::HT3_edmono_1byte_1x2}, {1, k::HT3_edmono_1byte_1x2}, {1, k::HT3_edmono_1byte_1x1},
    {1, k::HT3_edmono_1byte_1x1}, {2, k::HT3_edmono_2byte_2x1}, {2, k::HT3_edmono_2byte_4x1},
    {1, k::HT3_edmono_1byte_1x2}, {1, k::HT3_edmono_1byte_1x2}, {1, k::HT3_edmono_1byte_1x1},
    {1, k::HT3_edmono_1byte_1x1}, {2, k::HT3_edmono_2byte_2x1}, {2, k::HT3_edmono_2byte_4x1},
    // ARCMATT: as SFINE
    {1, k::HT3_edmono_1byte_1x2}, {1, k::HT3_edmono_1byte_1x2}, {1, k::HT3_edmono_1byte_1x1},
    {1, k::HT3_edmono_1byte_1x1}, {2, k::HT3_edmono_2byte_2x1},
    // PSGLOS, RZPHOTO and OHP: colour-forced, as their colour rows
    {0, k::HT3_edcolor_2bit}, {0, k::HT3_edcolor_2bit}, {0, k::HT3_edcolor_1440x720}, {0, k::HT3_edcolor_2880x720},
    {0, k::HT3_edcolor_2bit}, {0, k::HT3_edcolor_2bit}, {0, k::HT3_edcolor_1440x720}, {0, k::HT3_edcolor_2880x720},
    {0, k::HT3_edcolor_360x720},
};

// Handles the page's halftone calls went to.
std::vector<const void*> handlesUsed;
int KeepHandle(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
               unsigned width, unsigned x0, unsigned n, unsigned y, int reserved, const void* extra) {
  if (std::find(handlesUsed.begin(), handlesUsed.end(), handle) == handlesUsed.end()) handlesUsed.push_back(handle);
  return plugin_i::halftone_engine.halftone(handle, src, dst, planeStride, firstDot, width, x0, n, y, reserved, extra);
}

// The weave engine plugin_i's pages print through, counting the pages it holds open.
const WEAVE_ENGINE_TABLE& RealWeave() {
  return plugin_i::profile.weaveEngine ? *plugin_i::profile.weaveEngine : zb_framework_engine;
}
int weavePagesOpen = 0;
int OpenCounted(void** state, const WEAVE_OPEN_REC* rec, const ModelProfile* profile) {
  const int rc = RealWeave().open(state, rec, profile);
  if (*state) ++weavePagesOpen;
  return rc;
}
int EndCounted(void* state) {
  if (state) --weavePagesOpen;
  return RealWeave().end(state);
}
WEAVE_ENGINE_TABLE CountedWeave() {
  WEAVE_ENGINE_TABLE w = RealWeave();
  w.open = OpenCounted;
  w.end = EndCounted;
  return w;
}

// Every row of both tables on a real page in PHOTO, GRAPH, NONE and AUTO, on plugin_i's own colour,
// halftone and weave data: the page builds each colour and halftone handle from plugin_i's own resources
// (both pairs on AUTO pages), each handle reads the dot-size table form its grid and depth need and ends
// its set-up with the level format and kernel the row's entry above names, and a band of grey ramps
// (AUTO: photo on the left half, graphics on the right) halftones through every handle into the printer
// stream; the job ends with no weave page held. A colour-forced job refuses AUTO pages.
TEST(PluginIPage, EveryRowsHandlesOnARealPageAsTabled) {
  ModelProfile p = plugin_i::profile;
  const WEAVE_ENGINE_TABLE counted = CountedWeave();
  p.weaveEngine = &counted;
  HT_ENGINE_TABLE engine = plugin_i::halftone_engine;
  engine.setResource = KeepSetUp;
  engine.halftone = KeepHandle;
  p.halftoneEngine = &engine;
  constexpr int kWidth = 96, kLines = 16;
  std::vector<unsigned char> px(kWidth * 3 * kLines);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i / 3 % kWidth * 255 / (kWidth - 1));
  std::vector<unsigned char> attributes(kWidth * kLines, 1);
  for (int y = 0; y < kLines; ++y) std::fill_n(&attributes[y * kWidth], kWidth / 2, 3);
  for (const RowJob& job : EveryRow()) {
    const bool colourTable = job.table == std::string("colour");
    const RowKernel want = (colourTable ? kColourRowKernels : kMonoRowKernels)[job.index];
    for (int mode : {0, 2, 4, 10}) {
      SCOPED_TRACE(testing::Message() << job.table << " row " << job.index << " mode " << mode);
      setups.clear();
      handlesUsed.clear();
      weavePagesOpen = 0;
      Capture cap;
      const tagOPTION o = Options(&cap);
      CTarn t(&p);
      ASSERT_EQ(t.InitJob(&job.rec, &o), 0);
      tagHTSTRUCT3 page = Page(mode, 0);
      if (job.row->colourForce == 1 && mode == 10) {
        EXPECT_EQ(t.InitPage(&page), -1);
        EXPECT_EQ(t.DestroyJob(), -1);
        EXPECT_EQ(weavePagesOpen, 0);
        continue;
      }
      ASSERT_EQ(t.InitPage(&page), 0);
      ASSERT_EQ(setups.size(), mode == 10 ? 2u : 1u);
      for (const HandleSetUp& s : setups) {
        EXPECT_EQ(s.levelFormat, want.levelFormat);
        EXPECT_EQ(s.kernel, want.kernel);
        const int form = WantedForm(s);
        if (form == 2) {
          EXPECT_EQ(s.dotVersion, 2) << s.h << "x" << s.v << " bits " << s.bits;
        }
        if (form == 1) {
          EXPECT_NE(s.dotVersion, 2) << s.h << "x" << s.v << " bits " << s.bits;
        }
        if (s.colour == 0) {
          EXPECT_EQ(s.levelFormat, s.dotVersion == 2 ? 2u : 1u);
        }
      }
      // A grey job's AUTO page opens with both pairs, but its bands are refused: nothing to print.
      const bool prints = colourTable || job.row->colourForce == 1 || mode != 10;
      if (prints) {
        tagRECT rect{0, 0, kWidth, kLines};
        tagBANDBMP bmp{kWidth * 3, px.data()};
        tagBANDBMP attr{kWidth, attributes.data()};
        EXPECT_EQ(t.BandOut(&rect, &bmp, mode == 10 ? &attr : nullptr, &rect, nullptr), 0);
        EXPECT_EQ(handlesUsed.size(), setups.size());
      }
      const size_t before = cap.All().size();
      EXPECT_EQ(t.TerminatePage(), 0);
      if (prints) {
        EXPECT_GT(cap.All().size(), before);
      }
      EXPECT_EQ(t.DestroyJob(), 0);
      EXPECT_EQ(weavePagesOpen, 0);
    }
  }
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

// Every row of both print-mode tables, chosen by its keywords with the weave keyword its weave column
// asks for, prints a grey band through the whole pipeline on plugin_i's own weave tables: the page opens
// its weave engine, the band halftones and weaves, and the page ends with the engine flushed.
TEST(PluginIPage, EveryRowPrintsOnItsWeaveTables) {
  const char* const media[][2] = {{"1", "PLAIN"},     {"260", "SFINE"},   {"2", "OHP"},
                                  {"271", "RZMATT"},  {"272", "RZPHOTO"}, {"302", "BWIP"},
                                  {"303", "DBSMATT"}, {"274", "ARCMATT"}, {"275", "PSGLOS"}};
  const char* const levels[] = {"DRAFT", "STD", "FINE", "SFINE", "PHOTO", "SPHOTO"};
  const char* const weaves[] = {"OFF", "ON", "SUPER"};
  constexpr int kWidth = 64, kLines = 24;
  std::vector<unsigned char> px(kWidth * 3 * kLines, 0x80);
  for (const plugin_i::PRINT_MODE_TABLE_I* table : {&plugin_i::colour_print_modes, &plugin_i::mono_print_modes}) {
    for (int r = 0; r < table->count; ++r) {
      const PRINT_MODE_ROW& row = table->rows[r].base;
      const std::string res = std::to_string(row.srcRes);
      const char* mediaName = nullptr;
      for (const auto& m : media)
        if (std::to_string(row.mediaType) == m[0]) mediaName = m[1];
      ASSERT_NE(mediaName, nullptr);
      Job job{res.c_str(), levels[row.level], mediaName, table == &plugin_i::mono_print_modes ? "MONO" : "COLOR",
              weaves[row.speedAdd], row.speedGate == 1 ? "ON" : "OFF"};
      SCOPED_TRACE(testing::Message() << job.format << " row " << r);
      Capture cap;
      const tagOPTION o = Options(&cap);
      const plugin_i::tagPRTSTRUCT3 rec = Record(job);
      CTarn t(&plugin_i::profile);
      ASSERT_EQ(t.InitJob(&rec, &o), 0);
      tagHTSTRUCT3 page = Page(0, 0);
      ASSERT_EQ(t.InitPage(&page), 0);
      tagRECT rect{0, 0, kWidth, kLines};
      tagBANDBMP bmp{kWidth * 3, px.data()};
      EXPECT_EQ(t.BandOut(&rect, &bmp, nullptr, &rect, nullptr), 0);
      const size_t before = cap.All().size();
      EXPECT_EQ(t.TerminatePage(), 0);
      EXPECT_GT(cap.All().size(), before);
      EXPECT_EQ(t.DestroyJob(), 0);
    }
  }
}
