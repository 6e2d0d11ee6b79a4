// The segmented engine's stream read back by the project's printer-stream decoder: for every print-index
// row of plugin_c's generated tables and of the generator's test set, random rasters written through the
// engine decode to exactly the planes given, over [top skip, printable length).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

// Random rasters with stretches of blank rasters and of rasters with black alone.
Rasters MixedRasters(const PageSpec& s, uint32_t seed) {
  Rasters r = RandomRasters(s, seed);
  const size_t black = s.colorDef == ZB_COLOR_CMY ? 99 : s.colorDef == ZB_COLOR_MONO ? 0 : 3;
  for (size_t y = 0; y < r.size(); ++y) {
    const size_t phase = (y + seed) % 97;
    if (phase < 17) {
      for (auto& plane : r[y]) std::fill(plane.begin(), plane.end(), 0);
    } else if (phase < 45) {
      for (size_t p = 0; p < r[y].size(); ++p)
        if (p != black) std::fill(r[y][p].begin(), r[y][p].end(), 0);
    }
  }
  return r;
}

// Opens the row's mode for the page, prints it and closes; a refused set-up is a failure.
Printed RoundTrip(const RowCase& c, const PageSpec& s, const Rasters& r) {
  TestHost th(nullptr);
  SegState* g = OpenSeg(Tables(c.testSet), JobOf(s), &th);
  if (!g) return Printed{{"set-up refused"}, {}, {}};
  Printed p = PrintPage(g, th, s, r);
  ZbEnd(g);
  return p;
}

// The band mono commands agree with the inks printed: no ink but black while one reads mono, and none
// at all where the mode has no selector or the job one plane.
void ExpectMonoCommands(const RowCase& c, const PageSpec& s, const Printed& p, const std::string& what) {
  const bool sends = c.mono != -1 && s.colorDef != ZB_COLOR_MONO;
  if (!sends) EXPECT_TRUE(p.report.monoCommands.empty()) << what;
  for (const prtdecode::MonoCommand& m : p.report.monoCommands) {
    EXPECT_EQ(m.value, static_cast<unsigned>(c.mono & 0xFF)) << what;
    if (m.flag == 1) EXPECT_EQ(m.inks & ~(1u << prtdecode::kBlack), 0u) << what << ": mono band at " << m.offset;
  }
}

class EveryRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(EveryRow, PagesRoundTrip) {
  const RowCase c = GetParam();
  struct Variant {
    const char* name;
    TAG_COLOR_DEF colorDef;  // ZB_COLOR_SIX: the row's own
    uint32_t rowBytes, leftOffset;
    bool mirrored;
  };
  const Variant variants[] = {
      {"full page", ZB_COLOR_SIX, 24, 0, false},
      {"three inks", ZB_COLOR_CMY, 16, 3, false},
      {"mirrored", ZB_COLOR_SIX, 21, 5, true},
  };
  uint32_t seed = 11;
  for (const Variant& v : variants) {
    PageSpec s = SpecOf(c);
    if (v.colorDef == ZB_COLOR_CMY && s.colorDef == ZB_COLOR_MONO) continue;
    if (v.colorDef != ZB_COLOR_SIX) s.colorDef = v.colorDef;
    s.rowBytes = v.rowBytes;
    s.leftOffset = v.leftOffset;
    if (v.mirrored) s.option |= ZB_OPT_MIRROR;
    const Printed p = RoundTrip(c, s, MixedRasters(s, seed++));
    ExpectPrinted(p, Name(c) + " " + v.name);
    ExpectMonoCommands(c, s, p, Name(c) + " " + v.name);
  }
}

// Two pages on one state print alike: the flush puts back every bound the page moved.
TEST_P(EveryRow, TwoPagesOnOneState) {
  const RowCase c = GetParam();
  // Continuous paper has no page end: its rasters go on counting.
  if (c.continuous == 1) return;
  PageSpec s = SpecOf(c);
  s.rowBytes = 16;
  TestHost th(nullptr);
  SegState* g = OpenSeg(Tables(c.testSet), JobOf(s), &th);
  ASSERT_NE(g, nullptr) << Name(c);
  const Rasters r = MixedRasters(s, 5);
  const Printed first = PrintPage(g, th, s, r);
  const Printed second = PrintPage(g, th, s, r);
  ExpectPrinted(first, Name(c) + " page 1");
  ExpectPrinted(second, Name(c) + " page 2");
  EXPECT_EQ(first.bytes, second.bytes) << Name(c);
  ZbEnd(g);
}

// Left margins of every dot of the alignment period: the odd dots travel in the rows.
TEST_P(EveryRow, LeftMarginsOfAWholePeriod) {
  const RowCase c = GetParam();
  PageSpec s = SpecOf(c);
  s.rowBytes = 8;
  s.pageLength = 200;
  TestHost probe(nullptr);
  SegState* g = OpenSeg(Tables(c.testSet), JobOf(s), &probe);
  ASSERT_NE(g, nullptr) << Name(c);
  const uint32_t period = 8u * static_cast<uint32_t>(g->core.init.bitsPerDot * g->modes[SEG_MIDDLE].maskCount);
  ZbEnd(g);
  for (uint32_t left = 1; left < period; ++left) {
    s.leftOffset = left;
    ExpectPrinted(RoundTrip(c, s, RandomRasters(s, left)), Name(c) + " left " + std::to_string(left));
  }
}

// Page lengths: a page too short for its weave is refused or fails, never prints wrong; from the
// shortest page the mode prints on, every longer page prints, up to A4.
TEST_P(EveryRow, PageLengthsFromTheShortestUpToA4) {
  const RowCase c = GetParam();
  PageSpec s = SpecOf(c);
  s.rowBytes = 8;
  int32_t shortest = -1;
  int32_t lastRefused = -1;
  std::vector<int32_t> lengths;
  for (int32_t n = 1; n <= 260; ++n) lengths.push_back(n);
  for (int32_t n = 300; n < 2000; n += 173) lengths.push_back(n);
  lengths.push_back(static_cast<int32_t>(11.69 * c.vRes));  // A4
  for (int32_t n : lengths) {
    s.pageLength = n;
    s.printable = c.ext >= 0 ? n + 200 : -1;
    TestHost th(nullptr);
    SegState* g = OpenSeg(Tables(c.testSet), JobOf(s), &th);
    const Printed p = g ? PrintPage(g, th, s, RandomRasters(s, static_cast<uint32_t>(n))) : Printed{};
    if (g) ZbEnd(g);
    const bool refused = !g || (!p.failures.empty() && p.failures[0].find("failed with status") != std::string::npos);
    if (refused) {
      lastRefused = n;
      shortest = -1;
      continue;
    }
    ExpectPrinted(p, Name(c) + " page of " + std::to_string(n));
    if (shortest == -1) shortest = n;
  }
  // Every page from a length the generated modes print on.
  EXPECT_LT(lastRefused, 200) << Name(c);
  EXPECT_NE(shortest, -1) << Name(c);
  if (getenv("SEG_SHORTEST")) std::printf("%s shortest %d (last refused %d)\n", Name(c).c_str(), shortest, lastRefused);
}

INSTANTIATE_TEST_SUITE_P(Seg, EveryRow, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<RowCase>& i) { return Name(i.param); });

}  // namespace
