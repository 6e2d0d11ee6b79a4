// Random rasters through the engine's interface, decoded back from the printer stream: every dot of
// the page printed exactly once, in its place, for every print-index row of plugin_a.
#include <gtest/gtest.h>

#include <sstream>

#include "weave_fixture.h"

namespace {

struct RowCase {
  TAG_COLOR_DEF colorDef;
  int row;
  int paper, h, v, weave, bits;
};

std::vector<RowCase> AllIndexRows() {
  std::vector<RowCase> out;
  TestTables t;
  for (int id : {1101, 1102}) {
    const auto w = t.Copy(id);
    for (int r = 0; r < w[0]; ++r) {
      const int16_t* x = &w[1 + 13 * r];
      const int bits = x[7] == 2 ? 2 : 1;
      out.push_back({id == 1101 ? ZB_COLOR_MONO : ZB_COLOR_CMYK, r, x[0], x[1], x[2], x[3], bits});
      if (id == 1102 && r < 2) out.push_back({ZB_COLOR_CMY, r, x[0], x[1], x[2], x[3], bits});
    }
  }
  return out;
}

PageSpec SpecOf(const RowCase& c) {
  PageSpec s;
  s.colorDef = c.colorDef;
  s.hRes = static_cast<uint16_t>(c.h);
  s.vRes = static_cast<uint16_t>(c.v);
  s.paper = c.paper;
  s.option = ZB_OPT_DEFAULT_THRESHOLD | (c.weave == 1 ? uint32_t{ZB_OPT_WEAVE} : 0u) |
             (c.bits == 2 ? uint32_t{ZB_OPT_TWO_BITS} : 0u);
  return s;
}

std::string Name(const RowCase& c) {
  std::ostringstream o;
  o << (c.colorDef == ZB_COLOR_MONO ? "mono" : c.colorDef == ZB_COLOR_CMY ? "cmy" : "cmyk") << "_row" << c.row << "_p"
    << c.paper << "_" << c.h << "x" << c.v;
  return o.str();
}

// Prints one page and checks it; returns the failures.
std::vector<std::string> RoundTrip(const PageSpec& s, uint32_t seed, int* bandsOut = nullptr) {
  TestTables tables;
  TestHost th(&tables.profile);
  UNI_ZB_GLOBAL* g = Open(s, &th.host);
  if (!g) return {"set-up refused"};
  Rasters r = RandomRasters(s, seed);
  const bool ok = WritePage(g, s, r);
  const int err = g->status.error;
  const DecodeGeometry geo = GeometryOf(s, g);
  ZbEnd(g);
  if (!ok) return {"page failed with status " + std::to_string(err)};
  // Rasters past the printable length are clipped: they are not expected back.
  const size_t keep = static_cast<size_t>(geo.rasters);
  if (r.size() > keep) r.resize(keep);
  const DecodedPage page = DecodeStream(th.capture.bytes, geo);
  if (bandsOut) *bandsOut = page.bands;
  auto diffs = ComparePage(s, r, page);
  if (page.bands > 0 && !page.rasterUnitFirst) diffs.push_back("raster unit missing before the first band");
  return diffs;
}

class EveryIndexRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(EveryIndexRow, PagesRoundTrip) {
  const RowCase c = GetParam();
  struct Variant {
    const char* name;
    int32_t page, printable, written;
    uint32_t rowBytes, leftOffset;
  };
  const Variant variants[] = {
      {"full page", 420, -1, -1, 40, 0},
      {"printable below the page", 420, 600, 600, 24, 0},
      {"host stops early", 420, -1, 150, 48, 16},
      {"host lines past the page", 520, -1, 600, 16, 0},
      {"narrow row", 555, -1, -1, 3, 8},
  };
  uint32_t seed = 7;
  for (const Variant& v : variants) {
    PageSpec s = SpecOf(c);
    s.pageLength = v.page;
    s.printable = v.printable;
    s.rastersWritten = v.written;
    s.rowBytes = v.rowBytes;
    s.leftOffset = v.leftOffset;
    int bands = 0;
    const auto diffs = RoundTrip(s, seed++, &bands);
    EXPECT_TRUE(diffs.empty()) << v.name << ": " << diffs.size() << " failures, first: " << diffs.front();
    for (size_t i = 1; i < diffs.size() && i < 5; ++i) ADD_FAILURE() << v.name << ": " << diffs[i];
    EXPECT_GT(bands, 0) << v.name;
  }
}

INSTANTIATE_TEST_SUITE_P(PluginA, EveryIndexRow, ::testing::ValuesIn(AllIndexRows()),
                         [](const ::testing::TestParamInfo<RowCase>& i) { return Name(i.param); });

}  // namespace
