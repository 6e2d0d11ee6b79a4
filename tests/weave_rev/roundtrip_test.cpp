// Random rasters through the revision, read back from the printer stream by the project's decoder: for
// every print-index row of the test tables and of plugin_b's generated tables, every dot of the page printed exactly once and in its place,
// every store slot freed and every band counter back at zero; left offsets that are no whole sub-pass
// period land exactly; roll paper grows the page to take rasters past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "page_check.h"
#include "plugin_b.h"
#include "rev_fixture.h"
#include "rev_geometry.h"

namespace {

struct RowCase {
  TAG_COLOR_DEF colorDef;
  int row;
  RevIndexRow r;
  const ModelProfile* profile;  // whose weave tables hold the row
};

std::vector<RowCase> AllIndexRows() {
  std::vector<RowCase> out;
  const RevTables& t = rev_test_tables();
  const ModelProfile* p = &rev_test_profile();
  for (size_t i = 0; i < t.mono.size(); ++i) out.push_back({ZB_COLOR_MONO, static_cast<int>(i), t.mono[i], p});
  for (size_t i = 0; i < t.colour.size(); ++i) {
    out.push_back({ZB_COLOR_CMYK, static_cast<int>(i), t.colour[i], p});
    if (i < 2) out.push_back({ZB_COLOR_CMY, static_cast<int>(i), t.colour[i], p});
  }
  return out;
}

// plugin_b's weave tables as the generator wrote them.
const ModelProfile& PluginBProfile() {
  static const TestTables tables(plugin_b::weave_table_entries, plugin_b::kWeaveTableCount);
  return tables.profile;
}

std::vector<RowCase> PluginBIndexRows() {
  std::vector<RowCase> out;
  for (int id : {1101, 1102}) {
    const std::vector<int16_t> w = TableWords(PluginBProfile(), id);
    for (int i = 0; !w.empty() && i < w[0]; ++i) {
      const int16_t* x = &w[1 + 13 * static_cast<size_t>(i)];
      const RevIndexRow r{x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11]};
      out.push_back({id == 1101 ? ZB_COLOR_MONO : ZB_COLOR_CMYK, i, r, &PluginBProfile()});
    }
  }
  return out;
}

PageSpec SpecOf(const RowCase& c) {
  PageSpec s;
  s.colorDef = c.colorDef;
  s.hRes = static_cast<uint16_t>(c.r.hRes);
  s.vRes = static_cast<uint16_t>(c.r.vRes);
  s.paper = c.r.paper;
  s.option = ZB_OPT_DEFAULT_THRESHOLD | (c.r.weave == 1 ? uint32_t{ZB_OPT_WEAVE} : 0u) |
             (c.r.bits == 2 ? uint32_t{ZB_OPT_TWO_BITS} : 0u);
  return s;
}

std::string Name(const RowCase& c) {
  std::ostringstream o;
  o << (c.colorDef == ZB_COLOR_MONO ? "mono" : c.colorDef == ZB_COLOR_CMY ? "cmy" : "cmyk") << "_row" << c.row << "_p"
    << c.r.paper << "_" << c.r.hRes << "x" << c.r.vRes << "_mode" << c.r.mode;
  return o.str();
}

struct Printed {
  std::vector<std::string> failures;
  std::vector<uint8_t> bytes;
};

// Writes the page through the open engine (opened with the watched operations on `th`) and reads the
// stream back. The engine stays open.
Printed PrintPage(UNI_ZB_GLOBAL* g, TestHost& th, const PageSpec& s, const Rasters& r) {
  Printed out;
  const prtdecode::Geometry geo = RevGeometry(g, s);
  th.capture.bytes.clear();
  th.capture.heldAtPageEnd = th.capture.countedAtPageEnd = -1;
  if (!WritePage(g, s, r)) {
    out.failures.push_back("page failed with status " + std::to_string(g->status.error));
    return out;
  }
  out.bytes = th.capture.bytes;
  out.failures = CheckPage(th.capture.bytes, geo, s, r);
  if (th.capture.heldAtPageEnd != 0)
    out.failures.push_back(th.capture.heldAtPageEnd < 0 ? std::string("the flush never reached the page's end")
                                                        : std::to_string(th.capture.heldAtPageEnd) +
                                                              " store slots still held at the page's end");
  if (th.capture.countedAtPageEnd > 0)
    out.failures.push_back(std::to_string(th.capture.countedAtPageEnd) + " band counters not back at 0");
  return out;
}

Printed RoundTrip(const ModelProfile& profile, const PageSpec& s, const Rasters& r) {
  TestHost th(&profile);
  UNI_ZB_GLOBAL* g = OpenRev(s, &th.host, &WatchedRevOps());
  if (!g) return Printed{{"set-up refused"}, {}};
  Printed p = PrintPage(g, th, s, r);
  ZbEnd(g);
  return p;
}

void ExpectPrinted(const Printed& p, const std::string& what) {
  EXPECT_TRUE(p.failures.empty()) << what << ": " << p.failures.size() << " failures, first: "
                                  << (p.failures.empty() ? std::string() : p.failures.front());
  for (size_t i = 1; i < p.failures.size() && i < 5; ++i) ADD_FAILURE() << what << ": " << p.failures[i];
}

class EveryIndexRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(EveryIndexRow, PagesRoundTrip) {
  const RowCase c = GetParam();
  struct Variant {
    const char* name;
    int32_t page, printable, written;
    uint32_t rowBytes, leftOffset;
    bool mirrored;
  };
  const Variant variants[] = {
      {"full page", 420, -1, -1, 40, 0, false},
      {"printable below the page", 420, 600, 600, 24, 0, false},
      {"host stops early", 420, -1, 150, 48, 21, false},
      {"host lines past the page", 520, -1, 600, 16, 0, false},
      {"narrow row", 555, -1, -1, 3, 13, false},
      {"mirrored", 420, -1, -1, 21, 5, true},
  };
  uint32_t seed = 7;
  for (const Variant& v : variants) {
    PageSpec s = SpecOf(c);
    s.pageLength = v.page;
    s.printable = v.printable;
    s.rastersWritten = v.written;
    s.rowBytes = v.rowBytes;
    s.leftOffset = v.leftOffset;
    if (v.mirrored) s.option |= ZB_OPT_MIRROR;
    ExpectPrinted(RoundTrip(*c.profile, s, RandomRasters(s, seed++)), v.name);
  }
}

INSTANTIATE_TEST_SUITE_P(Revision, EveryIndexRow, ::testing::ValuesIn(AllIndexRows()),
                         [](const ::testing::TestParamInfo<RowCase>& i) { return Name(i.param); });
INSTANTIATE_TEST_SUITE_P(PluginB, EveryIndexRow, ::testing::ValuesIn(PluginBIndexRows()),
                         [](const ::testing::TestParamInfo<RowCase>& i) { return Name(i.param); });

// A margin of any number of dots: the odd dots travel in the rows and every band still starts on a
// column of 8 x sub-passes.
TEST(LeftOffsets, EveryDotOfAPeriodLandsExactly) {
  std::vector<RowCase> rows = AllIndexRows();
  for (const RowCase& c : PluginBIndexRows()) rows.push_back(c);
  for (const RowCase& c : rows) {
    if (c.colorDef != ZB_COLOR_CMYK) continue;
    PageSpec s = SpecOf(c);
    s.pageLength = 160;
    s.rowBytes = 24;
    TestHost probe(c.profile);
    UNI_ZB_GLOBAL* g = OpenRev(s, &probe.host);
    ASSERT_NE(g, nullptr) << Name(c);
    const uint32_t period = 8u * static_cast<uint32_t>(g->zbData.maskCount);
    ZbEnd(g);
    for (uint32_t base : {0u, 1000u}) {
      for (uint32_t left = 0; left < period; ++left) {
        s.leftOffset = base + left;
        ExpectPrinted(RoundTrip(*c.profile, s, RandomRasters(s, left)),
                      Name(c) + " left " + std::to_string(s.leftOffset));
      }
    }
  }
}

// The page after a restart prints like the first: the flush puts back every bound the page moved.
TEST(Restart, TheNextPagePrintsLikeTheFirst) {
  for (const RowCase& c : AllIndexRows()) {
    if (c.colorDef == ZB_COLOR_CMY) continue;
    TestHost th(&rev_test_profile());
    PageSpec s = SpecOf(c);
    s.pageLength = 350;
    s.printable = 380;
    s.rastersWritten = 380;
    UNI_ZB_GLOBAL* g = OpenRev(s, &th.host, &WatchedRevOps());
    ASSERT_NE(g, nullptr) << Name(c);
    for (uint32_t page = 0; page < 3; ++page)
      ExpectPrinted(PrintPage(g, th, s, RandomRasters(s, 60 + page)), Name(c) + " page " + std::to_string(page + 1));
    ZbEnd(g);
  }
}

// Roll paper: the page window grows by its step to take rasters past it, whether the blank rasters
// between come one by one or the engine fills the gap; each dot prints once, in its place.
TEST(RollPaper, ThePageGrowsToTakeRastersPastIt) {
  for (const RowCase& c : AllIndexRows()) {
    if (c.colorDef == ZB_COLOR_CMY) continue;
    PageSpec s = SpecOf(c);
    s.option |= plugin_b::ZB_OPT_ROLL_PAPER;
    s.pageLength = 300;
    s.printable = 300;
    s.rowBytes = 24;
    // Dots on the first page, a long blank stretch, dots on the third.
    s.rastersWritten = 800;
    Rasters r = RandomRasters(s, 31);
    for (size_t y = 150; y < 650; ++y)
      for (auto& plane : r[y]) std::fill(plane.begin(), plane.end(), 0);
    auto print = [&](bool oneByOne) {
      TestHost th(&rev_test_profile());
      UNI_ZB_GLOBAL* g = OpenRev(s, &th.host, &WatchedRevOps());
      Printed out;
      if (!g) return Printed{{"set-up refused"}, {}};
      PageSpec whole = s;  // the page as it ends: three windows
      whole.pageLength = 900;
      whole.printable = -1;
      const prtdecode::Geometry geo = RevGeometry(g, s);
      const int planes = PlanesOf(s.colorDef);
      for (size_t y = 0; y < r.size(); ++y) {
        if (!oneByOne && y >= 150 && y < 650) continue;
        tagInputRaster in{};
        in.rasterBytes = s.rowBytes;
        in.raster = static_cast<int32_t>(y);
        in.count = 1;
        const bool blank = y >= 150 && y < 650;
        for (int p = 0; p < planes && !blank; ++p) in.plane[p] = r[y][p].data();
        if (!ZbWrite(g, &in, 0, 1, blank ? 1 : 0)) {
          out.failures.push_back("raster " + std::to_string(y) + " failed with status " +
                                 std::to_string(g->status.error));
          ZbEnd(g);
          return out;
        }
      }
      EXPECT_EQ(g->init.pageLength, 900);
      tagInputRaster end{};
      if (!ZbWrite(g, &end, 1, 1, 1))
        out.failures.push_back("flush failed with status " + std::to_string(g->status.error));
      out.bytes = th.capture.bytes;
      if (out.failures.empty()) out.failures = CheckPage(out.bytes, geo, whole, r);
      if (th.capture.heldAtPageEnd != 0) out.failures.push_back("store slots held at the page's end");
      if (th.capture.countedAtPageEnd > 0) out.failures.push_back("band counters not back at 0");
      ZbEnd(g);
      return out;
    };
    const Printed each = print(true);
    ExpectPrinted(each, Name(c) + ", blank rasters one by one");
    const Printed gap = print(false);
    ExpectPrinted(gap, Name(c) + ", blank rasters filled in");
    EXPECT_EQ(each.bytes, gap.bytes) << Name(c);
  }
}

// A store larger than the memory limit keeps records in a raster file, read back pass by pass.
TEST(FileBackedStore, PrintsTheSamePage) {
  ZB_OPS ops = WatchedRevOps();
  UseMemoryFile(&ops);
  int filed = 0;
  for (const RowCase& c : AllIndexRows()) {
    if (c.colorDef == ZB_COLOR_CMY) continue;
    TestHost th(&rev_test_profile());
    PageSpec s = SpecOf(c);
    s.rowBytes = 32;
    s.leftOffset = 5;
    s.pageLength = 400;
    UNI_ZB_GLOBAL* g = OpenRev(s, &th.host, &ops);
    ASSERT_NE(g, nullptr) << Name(c);
    if (g->indexFile) ++filed;  // the one-nozzle head of the weave-off rows fits in memory
    ExpectPrinted(PrintPage(g, th, s, RandomRasters(s, 21)), Name(c));
    ZbEnd(g);
  }
  EXPECT_GT(filed, 30);
}

}  // namespace
