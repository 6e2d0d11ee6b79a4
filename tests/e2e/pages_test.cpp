// A test page through the dlopen'd plug-in for every row of both print-mode tables, read back from the
// printer stream by the project's decoder: every dot printed once, none off the page, and the page's
// content where it belongs. The page is white with solid blocks of full inks, so that each ink must
// fill its blocks to the edge and print nothing elsewhere; a page of each document type (PHOTO takes
// the PHOTO colour tables, GRAPH the BASE ones) goes through one job. At 1440 x 720 the tables ask for
// the alternate dot curve, whose kernels count a fired dot as two, so full ink fires about every other
// dot: there a full block must be half covered, evenly (a dot in every 4 x 4 tile).
//
// The decoder is told the head geometry from the plug-in's own data: the top offset is the top adjust
// of the job's printer-mode row (what the start of the document subtracts from the page's top), so a
// weave whose first pass stands elsewhere misplaces the page; the nozzle rows of each ink come from the
// nozzle spec of the job's print-index row.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plugin.h"
#include "plugin_h.h"
#include "prtdecode/decode.h"
#include "service.h"

namespace {

struct Model {
  const char* name;
  const ModelProfile* profile;
};

struct RowCase {
  Model model;
  bool colour;
  int row;
};

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.model.name << (c.colour ? " colour" : " mono") << " row " << c.row;
}

const PRINT_MODE_TABLE& TableOf(const RowCase& c) {
  return c.colour ? *c.model.profile->colourModes : *c.model.profile->monoModes;
}

const char* Keyword(const ModelProfile& p, int list, int value) {
  for (const CONV_ENTRY* e = p.keywordLists[list]; e && e->name; ++e)
    if (e->value == value) return e->name;
  return nullptr;
}

// Media type to the weave's paper type, as the output module maps it.
const std::map<int, int> kPaperOfMedia = {{0, 0}, {1, 2}, {2, 3}, {3, 1}, {4, 4}, {5, 5}, {23, 16}};

const int16_t* Table(const ModelProfile& p, int id, bool weave, size_t* words) {
  const RESOURCE_ENTRY* e = FindResource(weave ? p.weaveTables : p.modeData, id);
  *words = e ? e->size / 2 : 0;
  return e ? static_cast<const int16_t*>(e->data) : nullptr;
}

// The top adjust of the job's printer-mode row: pair of 10003, cell of 10001, row of 10002.
int TopAdjust(const ModelProfile& p, const PRINT_MODE_ROW& row, bool colour, int speedFlags) {
  size_t n1, n2, n3;
  const int16_t* index = Table(p, 10001, false, &n1);
  const int16_t* rows = Table(p, 10002, false, &n2);
  const int16_t* pairs = Table(p, 10003, false, &n3);
  if (!index || !rows || !pairs) return -1;
  int pair = -1;
  for (int i = 0; i < pairs[0]; ++i)
    if (pairs[1 + 2 * i] == row.prtResX && pairs[2 + 2 * i] == row.prtResY) pair = i;
  if (pair < 0) return -1;
  const int block = !(speedFlags & 1) ? 0 : !(speedFlags & 2) ? 1 : 2;
  const int r = index[3 + (block * index[1] + pair) * index[2] + row.mediaType];
  if (r <= 0) return -1;
  return rows[3 + ((colour ? 1 : 0) * rows[1] + r - 1) * rows[2] + 4];
}

// Nozzle-row offsets of the inks from the nozzle spec of the job's print-index row.
bool NozzleOffsets(const ModelProfile& p, const PRINT_MODE_ROW& row, bool colour, bool weave,
                   prtdecode::Geometry& geo) {
  size_t words;
  const int16_t* index = Table(p, colour ? 1102 : 1101, true, &words);
  if (!index) return false;
  const int paper = kPaperOfMedia.at(row.mediaType);
  for (int r = 0; r < index[0]; ++r) {
    const int16_t* x = index + 1 + 13 * r;
    if (x[0] != paper || x[1] != row.prtResX || x[2] != row.prtResY || x[3] != (weave ? 1 : 0)) continue;
    if (x[7] > 0 && x[7] != row.bitsPerPixel) continue;
    const int nozzleSpec = (x[11] >> 2) & 63;
    if (nozzleSpec == 63) return true;
    size_t n;
    const int16_t* nozzleSpecs = Table(p, 1017, true, &n);
    for (size_t at = 1; nozzleSpecs && at + 2 < n; at += 3 + 2 * static_cast<size_t>(nozzleSpecs[at + 1])) {
      if (nozzleSpecs[at] != nozzleSpec) continue;
      const int inks[] = {prtdecode::kBlack, prtdecode::kCyan, prtdecode::kMagenta, prtdecode::kYellow};
      for (int j = 0; j < nozzleSpecs[at + 1] && j < 4; ++j)
        geo.nozzleOffset[inks[j]] = nozzleSpecs[at + 3 + 2 * j] + nozzleSpecs[at + 4 + 2 * j];
      return true;
    }
    return false;
  }
  return false;
}

// Blocks of the test page in source pixels: a colour and the inks it prints in full.
struct Block {
  int x0, y0, x1, y1;
  unsigned char rgb[3];
  bool full[prtdecode::kInkCount];
  bool some[prtdecode::kInkCount];  // prints some of this ink (rich black under black)
};

constexpr int kWidth = 200;   // source pixels
constexpr int kLength = 400;  // source lines: long enough for every weave's header and footer

std::vector<Block> Blocks(bool colour) {
  using namespace prtdecode;
  if (!colour)
    return {{8, 12, 60, 88, {0, 0, 0}, {true}, {true}},
            {96, 140, 172, 268, {0, 0, 0}, {true}, {true}},
            {20, 320, 180, 388, {0, 0, 0}, {true}, {true}}};
  std::vector<Block> b(5);
  b[0] = {8, 12, 60, 88, {0, 255, 255}, {}, {}};
  b[0].full[kCyan] = true;
  b[1] = {72, 40, 128, 120, {255, 0, 255}, {}, {}};
  b[1].full[kMagenta] = true;
  b[2] = {140, 8, 192, 100, {255, 255, 0}, {}, {}};
  b[2].full[kYellow] = true;
  b[3] = {24, 160, 112, 292, {0, 0, 0}, {}, {}};
  b[3].full[kBlack] = true;
  for (int ink : {kCyan, kMagenta, kYellow}) b[3].some[ink] = true;
  b[4] = {128, 300, 196, 392, {0, 255, 255}, {}, {}};
  b[4].full[kCyan] = true;
  for (Block& x : b)
    for (int i = 0; i < kInkCount; ++i) x.some[i] = x.some[i] || x.full[i];
  return b;
}

// One page: the blocks on white, handed over in bands of 16 lines (the plug-in rewrites the band).
bool PrintPage(Plugin& plugin, LIBPRT_HANDLE* h, bool colour, const char* colourMode, std::string& error) {
  const LIBPRT_PAGE_PARAM page{colourMode, "ED", {0, 0, 0, 0, 0, 0}};
  int rc = plugin.page_init(h, &page);
  if (rc != 0) {
    error = "libprt_page_init returned " + std::to_string(rc);
    return false;
  }
  const int bytes = colour ? 3 : 1;
  const std::vector<Block> blocks = Blocks(colour);
  for (int top = 0; top < kLength; top += 16) {
    std::vector<unsigned char> px(static_cast<size_t>(kWidth) * 16 * bytes, 255);
    for (int y = top; y < top + 16; ++y)
      for (const Block& b : blocks)
        if (y >= b.y0 && y < b.y1)
          for (int x = b.x0; x < b.x1; ++x)
            for (int k = 0; k < bytes; ++k)
              px[(static_cast<size_t>(y - top) * kWidth + x) * bytes + k] = colour ? b.rgb[k] : 0;
    const LIBPRT_BAND band{kWidth, kWidth * bytes, 16, px.data()};
    rc = plugin.out(h, &band);
    if (rc != 0) {
      error = "libprt_out returned " + std::to_string(rc) + " at line " + std::to_string(top);
      return false;
    }
  }
  rc = plugin.page_end(h, 0);
  if (rc != 0) error = "libprt_page_end returned " + std::to_string(rc);
  return rc == 0;
}

// Where the page's dots must be: each ink prints only inside blocks that have some of it, and fills its
// full blocks: every dot, or with `halfCover` half the dots and one in every 4 x 4 tile. Returns the
// faults.
std::vector<std::string> CheckContent(const prtdecode::Page& page, bool colour, int sx, int sy, int srcRes,
                                      bool halfCover) {
  std::vector<std::string> out;
  const std::vector<Block> blocks = Blocks(colour);
  // Printer dots of a source coordinate.
  auto X = [&](int x) { return static_cast<long>(x) * sx / srcRes; };
  auto Y = [&](int y) { return static_cast<long>(y) * sy / srcRes; };
  for (int ink = 0; ink < prtdecode::kInkCount; ++ink) {
    const prtdecode::Plane& plane = page.planes[ink];
    long missing = 0, stray = 0;
    std::string firstMissing, firstStray;
    for (long y = 0; y < page.height; ++y)
      for (long x = 0; x < page.width; ++x) {
        bool some = false;
        for (const Block& b : blocks)
          some = some || (b.some[ink] && x >= X(b.x0) && x < X(b.x1) && y >= Y(b.y0) && y < Y(b.y1));
        if (!some && plane.at(x, y) != 0 && stray++ == 0) firstStray = std::to_string(x) + "," + std::to_string(y);
      }
    for (const Block& b : blocks) {
      if (!b.full[ink]) continue;
      const int tile = halfCover ? 4 : 1;
      long dots = 0;
      for (long y = Y(b.y0); y + tile <= Y(b.y1); y += tile)
        for (long x = X(b.x0); x + tile <= X(b.x1); x += tile) {
          int n = 0;
          for (long v = y; v < y + tile; ++v)
            for (long u = x; u < x + tile; ++u) n += plane.at(u, v) != 0;
          dots += n;
          if (n == 0 && missing++ == 0) firstMissing = std::to_string(x) + "," + std::to_string(y);
        }
      const double cover = static_cast<double>(dots) / ((X(b.x1) - X(b.x0)) * (Y(b.y1) - Y(b.y0)));
      if (halfCover && (cover < 0.4 || cover > 0.6))
        out.push_back(std::string(prtdecode::inkName(ink)) + ": a full block covered " + std::to_string(cover));
    }
    if (missing)
      out.push_back(std::string(prtdecode::inkName(ink)) + ": " + std::to_string(missing) + " dots missing, first at " +
                    firstMissing);
    if (stray)
      out.push_back(std::string(prtdecode::inkName(ink)) + ": " + std::to_string(stray) +
                    " dots outside its blocks, first at " + firstStray);
  }
  return out;
}

class EveryRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(EveryRow, PrintsATestPageThatDecodesInPlace) {
  const RowCase& c = GetParam();
  const ModelProfile& profile = *c.model.profile;
  const PRINT_MODE_ROW& row = TableOf(c).rows[c.row];
  Plugin plugin(c.model.name);
  ASSERT_TRUE(plugin.ok()) << plugin.error();

  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  ASSERT_NE(stream, nullptr);
  const std::string resolution = std::to_string(row.srcRes);
  const int highSpeed = row.speedGate == 1 ? 4 : 0;
  LIBPRT_JOB_PARAM job{stream,
                       "A4",
                       c.colour ? "COLOR" : "MONO",
                       resolution.c_str(),
                       highSpeed ? "ON" : "OFF",
                       "AUTO",
                       Keyword(profile, LIST_MEDIA_TYPE, row.mediaType),
                       Keyword(profile, LIST_LEVEL, row.level),
                       0,
                       0,
                       kWidth + 40,
                       kLength + 60,
                       kWidth,
                       kLength};
  LIBPRT_HANDLE* h = nullptr;
  ASSERT_EQ(plugin.init(&h, &job), 0);
  std::string error;
  bool printed = true;
  for (const char* mode : {"PHOTO", "GRAPH"})
    if (printed && !PrintPage(plugin, h, c.colour, mode, error)) {
      printed = false;
      ADD_FAILURE() << mode << " page: " << error;
    }
  EXPECT_EQ(plugin.end(h), 0);
  std::fclose(stream);
  const std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  if (!printed) return;

  prtdecode::Geometry geo;
  const int speedFlags = highSpeed + row.speedAdd;
  geo.topOffset = TopAdjust(profile, row, c.colour, speedFlags);
  ASSERT_GE(geo.topOffset, 0) << "no printer-mode row";
  ASSERT_TRUE(NozzleOffsets(profile, row, c.colour, speedFlags & 1, geo)) << "no print-index row";
  geo.pageWidth = static_cast<long>(kWidth) * row.prtResX / row.srcRes;
  geo.pageHeight = static_cast<long>(kLength) * row.prtResY / row.srcRes;
  const prtdecode::Result res = prtdecode::decode(bytes.data(), bytes.size(), geo);
  ASSERT_TRUE(res.ok()) << res.errors.front().message << " at byte " << res.errors.front().offset;
  ASSERT_EQ(res.pages.size(), 2u);
  EXPECT_EQ(res.report.overprinted, 0u);
  EXPECT_EQ(res.report.outside, 0u);
  EXPECT_EQ(res.report.reverseMoves, 0u);
  EXPECT_TRUE(res.report.jobEnd);
  for (size_t p = 0; p < res.pages.size(); ++p) {
    const prtdecode::Page& page = res.pages[p];
    SCOPED_TRACE(p == 0 ? "PHOTO page" : "GRAPH page");
    EXPECT_EQ(page.hRes, static_cast<unsigned>(row.prtResX));
    EXPECT_EQ(page.vRes, static_cast<unsigned>(row.prtResY));
    EXPECT_TRUE(page.endedByFormFeed);
    for (int ink = 0; ink < prtdecode::kInkCount; ++ink) {
      if (page.planes[ink].bitsPerDot) {
        EXPECT_EQ(page.planes[ink].bitsPerDot, row.bitsPerPixel) << prtdecode::inkName(ink);
      }
    }
    const bool halfCover = row.prtResX == 1440 && row.prtResY == 720;
    for (const std::string& f : CheckContent(page, c.colour, row.prtResX, row.prtResY, row.srcRes, halfCover))
      ADD_FAILURE() << f;
  }
}

std::vector<RowCase> RowsOf(const Model& m) {
  std::vector<RowCase> out;
  for (bool colour : {true, false}) {
    const PRINT_MODE_TABLE& t = colour ? *m.profile->colourModes : *m.profile->monoModes;
    for (int r = 0; r < t.count; ++r) out.push_back({m, colour, r});
  }
  return out;
}

std::string Name(const ::testing::TestParamInfo<RowCase>& i) {
  const PRINT_MODE_ROW& r = TableOf(i.param).rows[i.param.row];
  std::ostringstream o;
  o << (i.param.colour ? "colour" : "mono") << "_row" << i.param.row << "_media" << r.mediaType << "_" << r.srcRes
    << "_" << r.prtResX << "x" << r.prtResY;
  return o.str();
}

INSTANTIATE_TEST_SUITE_P(PluginH, EveryRow, ::testing::ValuesIn(RowsOf({"plugin_h", &plugin_h::profile})), Name);

}  // namespace
