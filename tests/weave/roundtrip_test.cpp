// Random rasters through the engine's interface, read back from the printer stream by the project's
// printer-stream decoder: every dot of the page printed exactly once, in its place, and every store slot
// freed, for every print-index row of plugin_a and of plugin_h (whose tables are generated); the same for
// the command forms that plugin_a's switches leave off, for the file-backed store and for the page after
// a restart; and every coded row read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>

#include "page_check.h"

namespace {

struct RowCase {
  const char* model;
  const ModelProfile* profile;
  TAG_COLOR_DEF colorDef;
  int row;
  int paper, h, v, weave, bits;
  bool nozzleSpec;  // the row names per-plane nozzle offsets
};

std::vector<RowCase> AllIndexRows(const char* model = "plugin_a", const ModelProfile& profile = plugin_a_test_profile()) {
  std::vector<RowCase> out;
  for (int id : {1101, 1102}) {
    const auto w = TableWords(profile, id);
    for (int r = 0; r < w[0]; ++r) {
      const int16_t* x = &w[1 + 13 * r];
      const int bits = x[7] == 2 ? 2 : 1;
      const bool nozzleSpec = ((x[11] >> 2) & 63) != 63;
      out.push_back({model, &profile, id == 1101 ? ZB_COLOR_MONO : ZB_COLOR_CMYK, r, x[0], x[1], x[2], x[3], bits, nozzleSpec});
      if (id == 1102 && r < 2) out.push_back({model, &profile, ZB_COLOR_CMY, r, x[0], x[1], x[2], x[3], bits, nozzleSpec});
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

// A page printed through an open engine and read back: its failures and the raster blocks it took.
struct Printed {
  std::vector<std::string> failures;
  uint64_t blocks = 0;
};

// Writes the rasters of the page `s` through the open engine, which must have been opened with the
// watched operations on `th`, and reads the stream back. The engine stays open.
Printed PrintPage(UNI_ZB_GLOBAL* g, TestHost& th, const PageSpec& s, const Rasters& r) {
  Printed out;
  const prtdecode::Geometry geo = GeometryOf(g);
  th.capture.bytes.clear();
  th.capture.heldAtPageEnd = -1;
  if (!WritePage(g, s, r)) {
    out.failures.push_back("page failed with status " + std::to_string(g->status.error));
    return out;
  }
  prtdecode::Report report;
  out.failures = CheckPage(th.capture.bytes, geo, s, r, &report);
  if (th.capture.heldAtPageEnd != 0)
    out.failures.push_back(th.capture.heldAtPageEnd < 0
                               ? std::string("the flush never reached the page's end")
                               : std::to_string(th.capture.heldAtPageEnd) + " store slots still held at the page's end");
  for (const char* kind : {"ESC i", "ESC ."}) {
    const auto it = report.byKind.find(kind);
    if (it != report.byKind.end()) out.blocks += it->second.count;
  }
  return out;
}

Printed RoundTrip(const ModelProfile& profile, const PageSpec& s, const Rasters& r) {
  TestHost th(&profile);
  UNI_ZB_GLOBAL* g = Open(s, &th.host, &WatchedOps());
  if (!g) return Printed{{"set-up refused"}, 0};
  Printed p = PrintPage(g, th, s, r);
  ZbEnd(g);
  return p;
}

Printed RoundTrip(const ModelProfile& profile, const PageSpec& s, uint32_t seed) {
  return RoundTrip(profile, s, RandomRasters(s, seed));
}

void ExpectPrinted(const Printed& p, const std::string& what) {
  EXPECT_TRUE(p.failures.empty()) << what << ": " << p.failures.size() << " failures, first: "
                                  << (p.failures.empty() ? std::string() : p.failures.front());
  for (size_t i = 1; i < p.failures.size() && i < 5; ++i) ADD_FAILURE() << what << ": " << p.failures[i];
  EXPECT_GT(p.blocks, 0u) << what << ": no raster block";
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
      {"host stops early", 420, -1, 150, 48, 16, false},
      {"host lines past the page", 520, -1, 600, 16, 0, false},
      {"narrow row", 555, -1, -1, 3, 8, false},
      {"mirrored", 420, -1, -1, 21, 8, true},
      // The footer search moves the page's end down within an extended area; lines past it stay off.
      {"host lines past an extended area", 377, 378, 512, 5, 0, true},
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
    ExpectPrinted(RoundTrip(*c.profile, s, seed++), v.name);
  }
}

INSTANTIATE_TEST_SUITE_P(PluginA, EveryIndexRow, ::testing::ValuesIn(AllIndexRows()),
                         [](const ::testing::TestParamInfo<RowCase>& i) { return Name(i.param); });
INSTANTIATE_TEST_SUITE_P(PluginH, EveryIndexRow, ::testing::ValuesIn(AllIndexRows("plugin_h", plugin_h_test_profile())),
                         [](const ::testing::TestParamInfo<RowCase>& i) { return Name(i.param); });

// The command forms that plugin_a's switches leave off and other models switch on: the short raster
// header after a colour command, and 16-bit moves and horizontal positions. The short header carries
// no bits per dot (the decoder is told them) and its width counts the bits of one sub-pass row.
TEST(CommandForms, PagesRoundTrip) {
  struct Form {
    const char* name;
    int16_t rasterExt, positionsLong;
  } const forms[] = {
      {"short raster header", 0, 1},
      {"16-bit positions", 1, 0},
      {"short raster header and 16-bit positions", 0, 0},
  };
  uint32_t seed = 40;
  for (const Form& f : forms) {
    TestTables t;
    auto sw = t.Copy(1014);
    ASSERT_EQ(sw[0], ZB_CMDRES_COUNT);
    sw[1 + ZB_CMDRES_RASTER_EXT] = f.rasterExt;
    sw[1 + ZB_CMDRES_HPOS_LONG] = f.positionsLong;
    sw[1 + ZB_CMDRES_VPOS_LONG] = f.positionsLong;
    t.Set(1014, sw);
    for (const RowCase& c : AllIndexRows()) {
      // The short header gives the dot pitch in 1/3600 inch, which is no whole unit at 480 dpi.
      if (!f.rasterExt && 3600 % c.h != 0) continue;
      PageSpec s = SpecOf(c);
      s.pageLength = 400;
      s.leftOffset = 24;
      ExpectPrinted(RoundTrip(t.profile, s, seed++), std::string(f.name) + ", " + Name(c));
    }
  }
}

// Pages shorter than a weave's header and footer span, alone or with an extended area written to its
// end, print exactly. Among the lengths: pages the header's passes print alone, pages whose first middle
// pass already reaches past the last raster (the footer is laid from that pass, or the page ends there
// when it is printed), and pages where the footer's search would open above the head: on mono pages the
// edges of the 480 x 240, 360 x 360 and 360 x 720 windows (49-141, 50-189 and 53-333 rasters).
TEST(ShortPages, PrintedExactly) {
  uint32_t seed = 120;
  for (const auto& rows : {AllIndexRows(), AllIndexRows("plugin_h", plugin_h_test_profile())}) {
    for (const RowCase& c : rows) {
      for (const int32_t extended : {0, 220}) {
        const std::vector<int32_t> lengths = c.colorDef == ZB_COLOR_MONO
                                                 ? std::vector<int32_t>{1, 30, 49, 50, 53, 97, 141, 142, 188, 189, 190, 329, 333, 334}
                                                 : std::vector<int32_t>{1, 30, 64, 150, 300};
        for (const int32_t length : lengths) {
          PageSpec s = SpecOf(c);
          s.pageLength = length;
          if (extended) s.printable = s.rastersWritten = length + extended;
          s.rowBytes = 8;
          const std::string what = std::string(c.model) + " " + Name(c) + " page " + std::to_string(length) +
                                   " printable " + std::to_string(s.printable);
          const Printed p = RoundTrip(*c.profile, s, seed++);
          EXPECT_TRUE(p.failures.empty()) << what << ": " << (p.failures.empty() ? std::string() : p.failures.front());
        }
      }
    }
  }
}

// Continuous (roll) printing, which the output module never asks for: a woven page starts with the head
// at raster 0. Woven rows with per-plane nozzle offsets cannot print that way (a plane offset reaches
// rasters below the first pass that a store sized for the nozzle total cannot hold while that pass waits
// for them); such a page must fail rather than drop dots.
TEST(Continuous, PagesRoundTrip) {
  uint32_t seed = 80;
  for (const RowCase& c : AllIndexRows()) {
    PageSpec s = SpecOf(c);
    s.option |= ZB_OPT_CONTINUOUS;
    s.pageLength = 400;
    if (!c.nozzleSpec || c.weave != 1) {
      ExpectPrinted(RoundTrip(plugin_a_test_profile(), s, seed++), Name(c));
      continue;
    }
    TestHost th(&plugin_a_test_profile());
    UNI_ZB_GLOBAL* g = Open(s, &th.host);
    ASSERT_NE(g, nullptr) << Name(c);
    EXPECT_FALSE(WritePage(g, s, RandomRasters(s, seed++))) << Name(c);
    EXPECT_EQ(g->status.error, ZB_ERR_HEAD_DATA) << Name(c);
    ZbEnd(g);
  }
}

// A blank stretch longer than one 16-bit move reaches: the head moves there in pieces, long form or not.
TEST(CommandForms, LongBlankStretchesMoveInPieces) {
  for (int16_t positionsLong : {1, 0}) {
    TestTables t;
    auto sw = t.Copy(1014);
    sw[1 + ZB_CMDRES_HPOS_LONG] = positionsLong;
    sw[1 + ZB_CMDRES_VPOS_LONG] = positionsLong;
    t.Set(1014, sw);
    PageSpec s;  // colour, 720 x 720, two passes a raster
    s.pageLength = 40000;
    s.rowBytes = 16;
    Rasters r = RandomRasters(s, 90);
    for (size_t y = 200; y < 39800; ++y)
      for (auto& plane : r[y]) std::fill(plane.begin(), plane.end(), 0);
    ExpectPrinted(RoundTrip(t.profile, s, r), positionsLong ? "32-bit moves" : "16-bit moves");
  }
}

// The page after a restart (the flush readies the engine for the next page) prints like the first.
TEST(Restart, TheNextPagePrintsLikeTheFirst) {
  std::vector<RowCase> rows = AllIndexRows();
  for (const RowCase& c : AllIndexRows("plugin_h", plugin_h_test_profile())) rows.push_back(c);
  for (const RowCase& c : rows) {
    TestHost th(c.profile);
    PageSpec s = SpecOf(c);
    s.pageLength = 350;
    UNI_ZB_GLOBAL* g = Open(s, &th.host, &WatchedOps());
    ASSERT_NE(g, nullptr) << Name(c);
    for (uint32_t page = 0; page < 3; ++page)
      ExpectPrinted(PrintPage(g, th, s, RandomRasters(s, 60 + page)),
                    std::string(c.model) + " " + Name(c) + " page " + std::to_string(page + 1));
    ZbEnd(g);
  }
}

// A store larger than the memory limit keeps records in a raster file and reads each pass back.
TEST(FileBackedStore, PrintsTheSamePage) {
  ZB_OPS ops = WatchedOps();
  UseMemoryFile(&ops);
  for (TAG_COLOR_DEF c : {ZB_COLOR_MONO, ZB_COLOR_CMYK}) {
    TestHost th(&plugin_a_test_profile());
    PageSpec s;
    s.colorDef = c;
    s.hRes = s.vRes = 360;
    s.rowBytes = 32;
    s.pageLength = 500;
    UNI_ZB_GLOBAL* g = Open(s, &th.host, &ops);
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->fileArea, nullptr);
    EXPECT_NE(g->indexFile, 0);
    ExpectPrinted(PrintPage(g, th, s, RandomRasters(s, 21)), c == ZB_COLOR_MONO ? "mono" : "colour");
    ZbEnd(g);
  }
}

// Every coded row read back as the printer reads it: one row of a compressed raster block, which must
// take exactly the coded bytes.
TEST(RunLength, ThePrinterReadsEveryCodedRowBack) {
  std::mt19937 rng(5);
  for (int mode : {0xFD, 0x03, 0x01, 0x00, 0xFF, 0x80, 0x7F, 0x10, 0xF0}) {
    for (int trial = 0; trial < 200; ++trial) {
      const std::vector<uint8_t> in = RandomRuns(rng, 1 + rng() % 700);
      const uint32_t n = static_cast<uint32_t>(in.size());
      std::vector<uint8_t> coded(n + n / 8 + 64);
      coded.resize(ZB_Compress(in.data(), coded.data(), n, 1, static_cast<uint8_t>(mode)));
      std::vector<uint8_t> stream = {
          0x1B, 0x28, 0x44, 0x04, 0x00, 0x40, 0x38, 20, 20,  // raster unit: 1/720 inch both ways
          0x1B, 0x69, 0x00, 0x01, 0x01, static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8), 0x01, 0x00};
      stream.insert(stream.end(), coded.begin(), coded.end());
      prtdecode::Geometry geo;
      geo.hRes = geo.vRes = 720;
      geo.pageWidth = n * 8;
      geo.pageHeight = 1;
      const prtdecode::Result res = prtdecode::decode(stream.data(), stream.size(), geo);
      ASSERT_TRUE(res.ok()) << "mode " << mode << ": " << res.errors.front().message;
      const auto rows = res.report.byKind.find("raster rows (run-length)");
      ASSERT_NE(rows, res.report.byKind.end());
      EXPECT_EQ(rows->second.bytes, coded.size()) << "mode " << mode;
      ASSERT_EQ(res.pages.size(), 1u);
      const prtdecode::Plane& k = res.pages[0].planes[prtdecode::kBlack];
      std::vector<uint8_t> back(n);
      for (uint32_t x = 0; x < n * 8; ++x) back[x / 8] = static_cast<uint8_t>(back[x / 8] | k.at(x, 0) << (7 - x % 8));
      EXPECT_EQ(back, in) << "mode " << mode;
    }
  }
}

}  // namespace
