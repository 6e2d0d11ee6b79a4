// The segmented engine's stream read back by the project's printer-stream decoder: for every print-index
// row of plugin_c's generated tables and of the generator's test set, random rasters written through the
// engine decode to exactly the planes given, over [top skip, printable length).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "page_check.h"
#include "profile.h"
#include "seg_fixture.h"
#include "seg_page.h"
#include "seg_modes.h"

using namespace plugin_c;

namespace {

const SegTables& Tables(bool test) {
  static const SegTables plain = GeneratedSegTables("plugin_c");
  static const SegTables set = GeneratedSegTables("plugin_c_test");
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
  if (!g) return Printed{{"set-up refused"}, {}, {}, 0};
  Printed p = PrintPage(g, th, s, r);
  ZbEnd(g);
  return p;
}

// The band mono commands agree with the inks printed: no ink but black while one reads mono, and none
// at all where the mode has no selector or the job one plane.
void ExpectMonoCommands(const RowCase& c, const PageSpec& s, const Printed& p, const std::string& what) {
  const bool sends = c.mono != -1 && s.colorDef != ZB_COLOR_MONO;
  if (!sends) {
    EXPECT_TRUE(p.report.monoCommands.empty()) << what;
  }
  for (const prtdecode::MonoCommand& m : p.report.monoCommands) {
    EXPECT_EQ(m.value, static_cast<unsigned>(c.mono & 0xFF)) << what;
    if (m.flag == 1) {
      EXPECT_EQ(m.inks & ~(1u << prtdecode::kBlack), 0u) << what << ": mono band at " << m.offset;
    }
  }
}

void PagesRoundTrip(const RowCase& c) {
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
void TwoPagesOnOneState(const RowCase& c) {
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
void LeftMarginsOfAWholePeriod(const RowCase& c) {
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
void PageLengthsFromTheShortestUpToA4(const RowCase& c) {
  // The test set holds every mode of plugin_c's tables; mono rows weave as the colour ones.
  if (!c.testSet || c.table != 1102) return;
  PageSpec s = SpecOf(c);
  s.rowBytes = 8;
  int32_t shortest = -1;
  int32_t lastRefused = -1;
  std::vector<int32_t> lengths;
  for (int32_t n = 1; n <= 200; n += n < 120 ? 1 : 4) lengths.push_back(n);
  for (int32_t n : {230, 401, 809}) lengths.push_back(n);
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

// The rows of one table of one set run in one process: each process generates both sets of tables
// before its first case, which would cost more than most rows' checks.
struct RowGroup {
  bool testSet;
  int table;
  std::vector<RowCase> rows;
};
std::vector<RowGroup> AllRowGroups() {
  std::vector<RowGroup> out;
  for (const RowCase& c : AllRows()) {
    if (out.empty() || out.back().testSet != c.testSet || out.back().table != c.table)
      out.push_back({c.testSet, c.table, {}});
    out.back().rows.push_back(c);
  }
  return out;
}

class EveryRow : public ::testing::TestWithParam<RowGroup> {
 protected:
  void ForEachRow(void (*check)(const RowCase&)) {
    for (const RowCase& c : GetParam().rows) {
      SCOPED_TRACE(Name(c));
      check(c);
    }
  }
};

TEST_P(EveryRow, PagesRoundTrip) { ForEachRow(PagesRoundTrip); }
TEST_P(EveryRow, TwoPagesOnOneState) { ForEachRow(TwoPagesOnOneState); }
TEST_P(EveryRow, LeftMarginsOfAWholePeriod) { ForEachRow(LeftMarginsOfAWholePeriod); }
TEST_P(EveryRow, PageLengthsFromTheShortestUpToA4) { ForEachRow(PageLengthsFromTheShortestUpToA4); }

INSTANTIATE_TEST_SUITE_P(Seg, EveryRow, ::testing::ValuesIn(AllRowGroups()),
                         [](const ::testing::TestParamInfo<RowGroup>& i) {
                           return std::string(i.param.testSet ? "test_" : "plugin_c_") +
                                  (i.param.table == 1101 ? "mono" : "colour");
                         });

}  // namespace

namespace {

// The test set's colour row for a paper type (and print mode).
RowCase TestRow(int16_t paper, int16_t mode = -1) {
  for (const RowCase& c : AllRows())
    if (c.testSet && c.table == 1102 && c.paper == paper && (mode == -1 || c.mode == mode)) return c;
  ADD_FAILURE() << "no row for paper " << paper;
  return {};
}

// A page of black alone through a mode with a mono selector: the bands read mono; random colour reads
// colour; the command goes as 1B 28 4B 03 00 00 f d with the selector's low byte.
TEST(MonoCommand, BlackOnlyBandsReadMonoAndColourBandsDoNot) {
  for (int16_t paper : {17, 1, 15}) {
    const RowCase c = TestRow(paper);
    ASSERT_NE(c.mono, -1) << Name(c);
    PageSpec s = SpecOf(c);
    s.rowBytes = 16;
    Rasters black = RandomRasters(s, 3);
    for (auto& y : black)
      for (size_t p = 0; p < 3; ++p) std::fill(y[p].begin(), y[p].end(), 0);
    const Printed mono = RoundTrip(c, s, black);
    ExpectPrinted(mono, Name(c) + " black only");
    // Rasters not yet stored may hold colour; the bands of the flush know them all.
    int flushed = 0;
    for (const prtdecode::MonoCommand& m : mono.report.monoCommands) {
      if (m.offset < mono.flushStart) continue;
      EXPECT_EQ(m.flag, 1u) << Name(c) << " at " << m.offset;
      ++flushed;
    }
    EXPECT_GT(flushed, 0) << Name(c);
    const uint8_t d = static_cast<uint8_t>(c.mono & 0xFF);
    const std::vector<uint8_t> command = {0x1B, 0x28, 0x4B, 0x03, 0x00, 0x00, 0x01, d};
    EXPECT_NE(std::search(mono.bytes.begin(), mono.bytes.end(), command.begin(), command.end()), mono.bytes.end());

    const Printed colour = RoundTrip(c, s, RandomRasters(s, 4));
    ExpectPrinted(colour, Name(c) + " colour");
    ExpectMonoCommands(c, s, colour, Name(c) + " colour");
    bool anyColour = false;
    for (const prtdecode::MonoCommand& m : colour.report.monoCommands) anyColour = anyColour || m.flag == 0;
    EXPECT_TRUE(anyColour) << Name(c);
  }
}

// One raster of eight bytes with dots in four planes.
struct InkedRaster {
  std::vector<uint8_t> row = std::vector<uint8_t>(8, 0x40);
  tagInputRaster in{};
  InkedRaster() {
    in.rasterBytes = 8;
    in.count = 1;
    for (int p = 0; p < 4; ++p) in.plane[p] = row.data();
  }
};

struct Open {
  TestHost th{nullptr};
  SegState* g = nullptr;
  Open(const RowCase& c, const PageSpec& s) { g = OpenSeg(Tables(c.testSet), JobOf(s), &th); }
  ~Open() { ZbEnd(g); }
};

TEST(WriteRecord, Refusals) {
  const RowCase c = TestRow(0);
  PageSpec s = SpecOf(c);
  s.rowBytes = 8;
  Open o(c, s);
  ASSERT_NE(o.g, nullptr);
  std::vector<uint8_t> row(8, 0x40);
  tagInputRaster2 in{};
  in.rasterBytes = 8;
  in.count = 1;
  for (int p = 0; p < 4; ++p) in.plane[p] = row.data();
  const ZB_INPUT_RECORD v2{2, &in};
  EXPECT_EQ(ZbWriteRecord(o.g, &v2, 0, 1, 0), 0);
  EXPECT_EQ(ZbWriteRecord(o.g, nullptr, 0, 1, 0), 0);
  // A plane the job prints without its pointer, not blank: refused, not read.
  in.plane[2] = nullptr;
  const ZB_INPUT_RECORD v1{1, &in};
  EXPECT_EQ(ZbWriteRecord(o.g, &v1, 0, 1, 0), 0);
  EXPECT_EQ(ZbWriteRecord(o.g, &v1, 0, 1, 1), 1);  // blank: no plane is read
  in.plane[2] = row.data();
  in.raster = 1;
  EXPECT_EQ(ZbWriteRecord(o.g, &v1, 0, 1, 0), 1);
  // Rasters come in increasing order.
  EXPECT_EQ(ZbWriteRecord(o.g, &v1, 0, 1, 0), 0);

  SegJob job = JobOf(s);
  job.option |= ZB_OPT_NO_BUFFER;
  TestHost th(nullptr);
  SegState* g = OpenSeg(Tables(c.testSet), job, &th);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ZbWriteRecord(g, &v1, 0, 1, 0), 0);
  ZbEnd(g);
}

TEST(WriteRecord, GapsAreFilledAndRastersAboveTheTopSkipAreCounted) {
  const RowCase c = TestRow(15);  // segment mode: a top skip of 20 rasters
  PageSpec s = SpecOf(c);
  s.rowBytes = 8;
  Open o(c, s);
  ASSERT_NE(o.g, nullptr);
  ASSERT_EQ(o.g->x.topSkip, 20);
  InkedRaster one;
  tagInputRaster& in = one.in;
  in.raster = 5;
  ASSERT_EQ(ZbWrite(o.g, &in, 0, 1, 0), 1);
  EXPECT_EQ(o.g->core.status.lastRaster, 5);
  for (int32_t r = 0; r <= 5; ++r) EXPECT_EQ(ZB_IndexSearch(&o.g->core, r), nullptr) << r;
  in.raster = 30;
  ASSERT_EQ(ZbWrite(o.g, &in, 0, 1, 0), 1);
  for (int32_t r = 20; r < 30; ++r) {
    const RASTERIDX_REC* rec = ZB_IndexSearch(&o.g->core, r);
    ASSERT_NE(rec, nullptr) << r;
    EXPECT_EQ(rec->empty[0], 1) << r;
  }
  const RASTERIDX_REC* rec = ZB_IndexSearch(&o.g->core, 30);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->empty[0], 0);
}

// Cut sheets drop every raster at or past the page; a band of 2^31 blank lines costs nothing.
TEST(WriteRecord, CutSheetsDropRastersPastThePage) {
  const RowCase c = TestRow(0);
  PageSpec s = SpecOf(c);
  s.rowBytes = 8;
  Open o(c, s);
  ASSERT_NE(o.g, nullptr);
  EXPECT_EQ(ClipLimit(o.g), s.pageLength);
  tagInputRaster in{};
  in.rasterBytes = 8;
  in.count = INT32_MAX;
  ASSERT_EQ(ZbWrite(o.g, &in, 0, 1, 1), 1);
  EXPECT_EQ(o.g->core.status.lastRaster, s.pageLength - 1);
  EXPECT_EQ(o.g->core.init.pageLength, s.pageLength);
  tagInputRaster end{};
  EXPECT_EQ(ZbWrite(o.g, &end, 1, 1, 1), 1);
  EXPECT_EQ(o.g->core.status.error, ZB_ERR_PAGE_END);
}

// Inked rasters past a cut sheet's end leave the page's bytes as without them.
TEST(WriteRecord, InkedRastersPastACutSheetChangeNothing) {
  for (int16_t paper : {0, 15, 13}) {
    const RowCase c = TestRow(paper);
    PageSpec s = SpecOf(c);
    s.rowBytes = 8;
    s.rastersWritten = static_cast<int>(PrintedRasters(s));
    const Rasters first = RandomRasters(s, 2);
    const Printed page = RoundTrip(c, s, first);
    PageSpec longer = s;
    longer.rastersWritten += 60;
    Rasters r = RandomRasters(longer, 2);
    std::copy(first.begin(), first.end(), r.begin());
    const Printed past = RoundTrip(c, longer, r);
    ExpectPrinted(page, Name(c));
    EXPECT_EQ(page.bytes, past.bytes) << Name(c);
  }
}

// Continuous paper: a raster past the page window grows it by the step, with every end the footer
// reads; the page's dots all print.
TEST(WriteRecord, TheWindowGrowsOnContinuousPaper) {
  const RowCase c = TestRow(14);
  PageSpec s = SpecOf(c);
  s.rowBytes = 8;
  s.pageLength = 200;
  s.printable = 200;
  Open o(c, s);
  ASSERT_NE(o.g, nullptr);
  EXPECT_EQ(ClipLimit(o.g), ZB_MAX_PAGE_LENGTH);
  const int32_t footerEnd = o.g->footerEnd;
  const int32_t limit = o.g->segs[SEG_FOOTER].limit;
  InkedRaster one;
  tagInputRaster& in = one.in;
  in.raster = 199;
  ASSERT_EQ(ZbWrite(o.g, &in, 0, 1, 0), 1);
  EXPECT_EQ(o.g->core.init.printableLength, 200);
  in.raster = 200;
  ASSERT_EQ(ZbWrite(o.g, &in, 0, 1, 0), 1);
  EXPECT_EQ(o.g->core.init.printableLength, 400);
  EXPECT_EQ(o.g->core.init.pageLength, 400);
  EXPECT_EQ(o.g->footerEnd, footerEnd + 200);
  EXPECT_EQ(o.g->segs[SEG_FOOTER].limit, limit + 200);

  // A longer page, written through the growth, decodes whole.
  PageSpec whole = s;
  whole.rastersWritten = 700;
  TestHost th(nullptr);
  SegState* g = OpenSeg(Tables(c.testSet), JobOf(s), &th);
  ASSERT_NE(g, nullptr);
  PageSpec expect = whole;
  expect.pageLength = 800;
  expect.printable = -1;
  const Rasters r = RandomRasters(whole, 9);
  Printed p = PrintPage(g, th, expect, r);
  ExpectPrinted(p, "continuous page grown to 800");
  ZbEnd(g);
}

// Idle rows go at the packed length whatever their mask; a printing row of every dot in a band of two
// sub-passes fails the band, never sends more than the header declares.
TEST(SendRasterData, IdleRowsShrinkAndUnpackedRowsAreRefusedUnderSubPasses) {
  const RowCase c = TestRow(0, 74);  // two passes, two sub-passes
  PageSpec s = SpecOf(c);
  s.rowBytes = 16;
  Open o(c, s);
  ASSERT_NE(o.g, nullptr);
  o.g->core.status.phase = SEG_MIDDLE;
  ASSERT_EQ(o.g->modes[SEG_MIDDLE].maskCount, 2);
  o.g->core.setting.compressOn = 0;
  HEAD_REC* head = o.g->core.head;
  NOZZLE_REC& nz = head->nozzles[0];
  for (uint16_t mask : {uint16_t{0xFFFF}, uint16_t{0x3333}}) {
    nz.flags = SEG_NZ_IDLE;
    nz.mask = mask;
    o.th.capture.bytes.clear();
    ASSERT_EQ(SendRasterData(o.g, 0, 0, head, 16), 1);
    EXPECT_EQ(o.th.capture.bytes.size(), 8u) << std::hex << mask;
  }
  RASTERIDX_REC rec{};
  rec.empty[0] = 1;
  nz.rec = &rec;
  nz.flags = 0;
  nz.mask = 0xFFFF;
  EXPECT_EQ(SendRasterData(o.g, 0, 0, head, 16), 0);
  EXPECT_EQ(o.g->core.status.error, ZB_ERR_TABLE);
  nz.mask = 0x3333;
  o.th.capture.bytes.clear();
  EXPECT_EQ(SendRasterData(o.g, 0, 0, head, 16), 1);
  EXPECT_EQ(o.th.capture.bytes.size(), 8u);
  EXPECT_EQ(rec.printedMask, 0x3333);
  nz.rec = nullptr;
}

// A flush that runs past the last segment with dots still stored fails: no page reports success with
// dots unsent.
TEST(Flush, DotsLeftInTheStoreFailThePage) {
  const RowCase c = TestRow(0);
  PageSpec s = SpecOf(c);
  s.rowBytes = 8;
  Open o(c, s);
  ASSERT_NE(o.g, nullptr);
  RASTERIDX_REC* rec = ZB_SpaceSearch(&o.g->core, 1000000);
  ASSERT_NE(rec, nullptr);
  InitBuffIndex(rec, 1000000);
  rec->empty[0] = 0;
  tagInputRaster end{};
  EXPECT_EQ(ZbWrite(o.g, &end, 1, 1, 1), 0);
  EXPECT_EQ(o.g->core.status.error, ZB_ERR_HEAD_DATA);
}

// The engine through the output module's table.
TEST(EngineTable, OpensWritesAndEndsThroughTheTable) {
  const RowCase c = TestRow(0);
  PageSpec s = SpecOf(c);
  s.rowBytes = 8;
  TestHost th(nullptr);
  th.host.profile = &Tables(true).profile;
  WEAVE_OPEN_REC rec{};
  rec.colorDef = s.colorDef;
  rec.hRes = s.hRes;
  rec.vRes = s.vRes;
  rec.paperType = s.paper;
  rec.option = s.option;
  rec.rasterBytes = s.rowBytes;
  rec.pageLength = s.pageLength;
  rec.host = &th.host;
  void* state = nullptr;
  ASSERT_EQ(kSegWeaveEngine.open(&state, &rec, nullptr), 1);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(kSegWeaveEngine.clipLimit(state), s.pageLength);
  int32_t page = 0;
  EXPECT_EQ(kSegWeaveEngine.getValue(state, 2, &page, 4), 1);
  EXPECT_EQ(page, s.pageLength);
  InkedRaster one;
  tagInputRaster& in = one.in;
  EXPECT_EQ(kSegWeaveEngine.write(state, &in, 0, 1, 0), 1);
  tagInputRaster end{};
  EXPECT_EQ(kSegWeaveEngine.write(state, &end, 1, 1, 1), 1);
  EXPECT_FALSE(th.capture.bytes.empty());
  EXPECT_EQ(kSegWeaveEngine.end(state), 1);
}

}  // namespace

namespace {

// Every pass of a page assigned with every raster it reaches stored: per raster, the masks of the passes
// that print it are disjoint and OR to every dot, and the finished bit comes with the pass that
// completes them.
TEST(Assignment, MasksOfARasterAreDisjointAndTheLastPassFinishesIt) {
  for (const RowCase& c : AllRows()) {
    if (c.table != 1102 || !c.weave) continue;
    PageSpec s = SpecOf(c);
    s.rowBytes = 8;
    s.pageLength = 400;
    Open o(c, s);
    ASSERT_NE(o.g, nullptr) << Name(c);
    ::UNI_ZB_GLOBAL& core = o.g->core;
    const int32_t from = o.g->x.topSkip;
    const int32_t to = core.init.printableLength;
    std::vector<uint16_t> printed(static_cast<size_t>(to), 0);
    std::vector<int> finished(static_cast<size_t>(to), 0);
    core.setting.endOfPage = 1;
    core.status.lastRaster = to - 1;
    bool ok = true;
    for (int pass = 0; pass < 100000 && ok; ++pass) {
      if (!ZBSetNextHead2(&core)) {
        EXPECT_EQ(core.status.error, ZB_ERR_PAGE_END) << Name(c) << " pass " << pass;
        break;
      }
      HEAD_REC* head = core.head;
      for (int32_t i = 0; i < head->count; ++i) {
        const int32_t r = head->nozzles[i].raster;
        if (r < from || r >= to || finished[static_cast<size_t>(r)] || ZB_IndexSearch(&core, r)) continue;
        RASTERIDX_REC* rec = ZB_SpaceSearch(&core, r);
        ASSERT_NE(rec, nullptr) << Name(c) << " no room for raster " << r;
        InitBuffIndex(rec, r);
        rec->printedMask = printed[static_cast<size_t>(r)];
        rec->empty[0] = 0;
      }
      if (!ZbTStructureSet(o.g, core.status.phase, core.status.phaseIndex)) {
        ADD_FAILURE() << Name(c) << " pass " << pass << " status " << core.status.error;
        break;
      }
      for (int32_t i = 0; i < head->count; ++i) {
        NOZZLE_REC& nz = head->nozzles[i];
        if (nz.flags & SEG_NZ_IDLE) continue;
        const int32_t r = nz.raster;
        ASSERT_TRUE(r >= from && r < to) << Name(c) << " raster " << r;
        uint16_t& p = printed[static_cast<size_t>(r)];
        if (nz.mask & p) {
          ADD_FAILURE() << Name(c) << " raster " << r << " printed twice: " << std::hex << p << " and " << nz.mask;
          ok = false;
        }
        p = static_cast<uint16_t>(p | nz.mask);
        EXPECT_EQ((nz.flags & SEG_NZ_FINISHED) != 0, p == 0xFFFF) << Name(c) << " raster " << r;
        RASTERIDX_REC* rec = ZB_IndexSearch(&core, r);
        ASSERT_NE(rec, nullptr);
        rec->printedMask = p;
        if (p == 0xFFFF) {
          finished[static_cast<size_t>(r)] = 1;
          rec->flags |= ZB_REC_FREE;
        }
      }
    }
    for (int32_t r = from; r < to && ok; ++r)
      if (printed[static_cast<size_t>(r)] != 0xFFFF) {
        ADD_FAILURE() << Name(c) << " raster " << r << " printed " << std::hex << printed[static_cast<size_t>(r)];
        break;
      }
  }
}

}  // namespace
