// The segmented engine's stream read back by the project's printer-stream decoder: for every print-index
// row of plugin_c's generated tables and of the generator's test set, random rasters written through the
// engine decode to exactly the planes given, over [top skip, printable length).
#include <gtest/gtest.h>

#include <sstream>

#include "page_check.h"
#include "seg_fixture.h"
#include "seg_modes.h"

using namespace plugin_c;

namespace {

SegTables Generated(const char* model) {
  SegTables t;
  std::vector<modegen::Table> weave;
  std::string error;
  const segmodes::SegModel* m = segmodes::FindSegModel(model);
  EXPECT_TRUE(m && segmodes::Build(*m, weave, error)) << error;
  for (const modegen::Table& w : weave) t.Set(w.id, w.words);
  return t;
}

const SegTables& Tables(bool test) {
  static const SegTables plain = Generated("plugin_c");
  static const SegTables set = Generated("plugin_c_test");
  return test ? set : plain;
}

struct RowCase {
  bool testSet;
  int table;  // 1101 mono, 1102 colour
  int row;
  int16_t paper, hRes, vRes, weave, type, mode, bits, ext, continuous, mono;
};

std::vector<RowCase> AllRows() {
  std::vector<RowCase> out;
  for (bool test : {false, true}) {
    for (int id : {1101, 1102}) {
      const std::vector<int16_t> w = Tables(test).Copy(id);
      for (int r = 0; r < w[0]; ++r) {
        const int16_t* x = &w[static_cast<size_t>(1 + 13 * r)];
        out.push_back({test, id, r, x[0], x[1], x[2], x[3], x[4], x[5], x[7], x[9], x[11], x[12]});
      }
    }
  }
  return out;
}

std::string Name(const RowCase& c) {
  std::ostringstream o;
  o << (c.testSet ? "test_" : "plugin_c_") << (c.table == 1101 ? "mono" : "colour") << c.row << "_p"
    << (c.paper < 0 ? 99 : c.paper) << "_" << c.hRes << "x" << c.vRes << "_mode" << c.mode;
  return o.str();
}

PageSpec SpecOf(const RowCase& c) {
  PageSpec s;
  s.colorDef = c.table == 1101 ? ZB_COLOR_MONO : ZB_COLOR_CMYK;
  s.hRes = static_cast<uint16_t>(c.hRes);
  s.vRes = static_cast<uint16_t>(c.vRes);
  s.paper = c.paper < 0 ? 0 : c.paper;
  s.option = ZB_OPT_DEFAULT_THRESHOLD | (c.weave ? uint32_t{ZB_OPT_WEAVE} : 0u) |
             (c.bits == 2 ? uint32_t{ZB_OPT_TWO_BITS} : 0u);
  if (c.type == 5 || c.type == 9) s.option |= ZB_OPT_MODE_SELECT;
  if (c.type == -8 || c.type == 8 || c.type == 9) s.option |= ZB_OPT_SEGMENT_MODE;
  if (c.continuous == 1) s.option |= ZB_OPT_CONTINUOUS;
  if (c.ext >= 0) s.printable = s.pageLength + 200;
  return s;
}

SegJob JobOf(const PageSpec& s) {
  SegJob j;
  j.colorDef = s.colorDef;
  j.hRes = s.hRes;
  j.vRes = s.vRes;
  j.paper = s.paper;
  j.option = s.option;
  j.leftOffset = s.leftOffset;
  j.rowBytes = s.rowBytes;
  j.pageLength = s.pageLength;
  j.printable = s.printable;
  return j;
}

// Where the decoder must put column 0 of the caller's rows (the engine carries the margin's odd dots in
// its rows; a mirrored row is the stored row reversed).
prtdecode::Geometry SegGeometry(const SegState* g, const PageSpec& s) {
  prtdecode::Geometry geo = GeometryOf(&g->core);
  const long perByte = 8 / g->core.init.bitsPerDot;
  const long carried = static_cast<long>(g->x.leftRemainder / static_cast<uint32_t>(g->core.init.bitsPerDot));
  if (s.option & ZB_OPT_MIRROR)
    geo.leftOffset += static_cast<long>(g->core.init.rasterBytes - s.rowBytes) * perByte - carried;
  else
    geo.leftOffset += carried;
  return geo;
}

struct Printed {
  std::vector<std::string> failures;
  std::vector<uint8_t> bytes;
  prtdecode::Report report;
};

// Writes the page raster by raster and flushes; the engine stays open.
Printed PrintPage(SegState* g, TestHost& th, const PageSpec& s, Rasters r) {
  Printed out;
  // Rasters above the top skip are never printed.
  for (int32_t y = 0; y < g->x.topSkip && y < static_cast<int32_t>(r.size()); ++y)
    for (auto& plane : r[static_cast<size_t>(y)]) std::fill(plane.begin(), plane.end(), 0);
  const prtdecode::Geometry geo = SegGeometry(g, s);
  th.capture.bytes.clear();
  const int planes = PlanesOf(s.colorDef);
  for (size_t y = 0; y < r.size(); ++y) {
    tagInputRaster in{};
    in.rasterBytes = s.rowBytes;
    in.raster = static_cast<int32_t>(y);
    in.count = 1;
    bool blank = true;
    for (int p = 0; p < planes; ++p) {
      in.plane[p] = r[y][static_cast<size_t>(p)].data();
      for (uint8_t v : r[y][static_cast<size_t>(p)]) blank = blank && v == 0;
    }
    if (blank)
      for (auto& p : in.plane) p = nullptr;
    if (!ZbWrite(g, &in, 0, 1, blank ? 1 : 0)) {
      out.failures.push_back("raster " + std::to_string(y) + " failed with status " +
                             std::to_string(g->core.status.error));
      return out;
    }
  }
  tagInputRaster end{};
  const int ok = ZbWrite(g, &end, 1, 1, 1);
  const int32_t status = g->core.status.error;
  if (!ok) {
    out.failures.push_back("flush failed with status " + std::to_string(status));
    return out;
  }
  if (status != ZB_ERR_PAGE_END) out.failures.push_back("flush ended with status " + std::to_string(status));
  for (uint32_t i = 0; i < g->core.indexCount; ++i)
    if (!(g->core.indexRecs[i].flags & ZB_REC_FREE)) {
      out.failures.push_back("a store record still held");
      break;
    }
  out.bytes = th.capture.bytes;
  std::vector<std::string> f = CheckPage(out.bytes, geo, s, r, &out.report);
  out.failures.insert(out.failures.end(), f.begin(), f.end());
  return out;
}

void ExpectPrinted(const Printed& p, const std::string& what) {
  EXPECT_TRUE(p.failures.empty()) << what << ": " << p.failures.size() << " failures, first: "
                                  << (p.failures.empty() ? std::string() : p.failures.front());
  for (size_t i = 1; i < p.failures.size() && i < 4; ++i) ADD_FAILURE() << what << ": " << p.failures[i];
}

class EveryRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(EveryRow, PageRoundTrips) {
  const RowCase c = GetParam();
  PageSpec s = SpecOf(c);
  s.rowBytes = 24;
  TestHost th(nullptr);
  th.host.sendContext = &th.capture;
  SegState* g = OpenSeg(Tables(c.testSet), JobOf(s), &th);
  ASSERT_NE(g, nullptr) << Name(c);
  ExpectPrinted(PrintPage(g, th, s, RandomRasters(s, 11)), Name(c));
  ZbEnd(g);
}

INSTANTIATE_TEST_SUITE_P(Seg, EveryRow, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<RowCase>& i) { return Name(i.param); });

}  // namespace
