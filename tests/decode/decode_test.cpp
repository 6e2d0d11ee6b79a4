// The decoder against streams written here from the command tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "prtdecode/decode.h"
#include "stream_builder.h"

using namespace prtdecode;

namespace {

Result run(const StreamBuilder& s, const Geometry& g = Geometry(), const Options& o = Options()) {
  // Decodes the whole stream in one call, with default geometry and options unless a test passes
  // its own.
  return decode(s.b.data(), s.b.size(), g, o);
}

// A 720 x 720 dpi grid with rows one raster apart and dots one column apart.
StreamBuilder grid720() {
  StreamBuilder s;
  // Ten bytes of grid command and nine of raster unit: the 19-byte prefix from which badCases
  // counts its offsets.
  s.grid(720, 720).rasterUnit(14400, 20, 20);
  return s;
}

// The first n bytes of row y of a one-bit plane, packed as the printer reads them.
std::vector<std::uint8_t> rowBytes(const Plane& p, long y, std::size_t n) {
  // Dot i of the row sets mask 0x80 >> i%8 in byte i/8, so a dot at column 9 gives 0x40 in byte 1;
  // any non-zero value, whatever its size, sets the bit.
  std::vector<std::uint8_t> out(n, 0);
  for (std::size_t i = 0; i < n * 8; ++i)
    if (p.at(long(i), y)) out[i / 8] = std::uint8_t(out[i / 8] | (0x80 >> (i % 8)));
  return out;
}

// Row y as text: '.' for no dot, else the dot value.
std::string rowText(const Plane& p, long y, long width) {
  // A dot of value 3 prints as '3', so two-bit rows show each dot's size.
  std::string s;
  for (long x = 0; x < width; ++x) {
    const unsigned v = p.at(x, y);
    s += v ? char('0' + v) : '.';
  }
  return s;
}

// One printed dot; sorting by ink, row, column and value lets a test list dots in any order and
// still compare them with dotsOf.
struct Dot {
  int ink;
  long x, y;
  unsigned value;
  bool operator<(const Dot& o) const { return std::tie(ink, y, x, value) < std::tie(o.ink, o.y, o.x, o.value); }
  bool operator==(const Dot& o) const { return std::tie(ink, y, x, value) == std::tie(o.ink, o.y, o.x, o.value); }
};

// Found by gtest through argument-dependent lookup, it prints a Dot as ink name, position and
// value in failure messages.
void PrintTo(const Dot& d, std::ostream* os) {
  *os << inkName(d.ink) << "(" << d.x << "," << d.y << ")=" << d.value;
}

// Scans every plane over the page's width and height and returns the non-zero dots sorted, so two
// pages compare dot for dot.
std::vector<Dot> dotsOf(const Page& page) {
  std::vector<Dot> out;
  for (int k = 0; k < kInkCount; ++k)
    for (long y = 0; y < page.height; ++y)
      for (long x = 0; x < page.width; ++x)
        if (unsigned v = page.planes[k].at(x, y)) out.push_back(Dot{k, x, y, v});
  std::sort(out.begin(), out.end());
  return out;
}

std::string errorsOf(const Result& r) {
  std::string s;
  // One line per error, its byte offset first, used as the failure message after
  // ASSERT_TRUE(r.ok()).
  for (const DecodeError& e : r.errors) s += std::to_string(e.offset) + ": " + e.message + "\n";
  return s;
}

// ------------------------------------------------------------------ run-length coding

struct RleCase {
  const char* name;
  // The run-length bytes as sent: a header h below 128 takes the next h + 1 bytes literally, one
  // above 128 repeats the next byte 257 - h times.
  std::vector<std::uint8_t> records;
  std::vector<std::uint8_t> row;  // what the records stand for
};

std::vector<RleCase> rleCases() {
  // Header 0x7F takes 128 literal bytes; i * 37 + 1, cut to eight bits, keeps neighbouring bytes
  // different.
  std::vector<std::uint8_t> longLiteral{0x7F}, literalBytes;
  for (int i = 0; i < 128; ++i) literalBytes.push_back(std::uint8_t(i * 37 + 1));
  longLiteral.insert(longLiteral.end(), literalBytes.begin(), literalBytes.end());
  // The row that 00 01, F7 00, 00 80 stand for: 0x01, ten zeros (257 - 0xF7 = 10), then 0x80.
  std::vector<std::uint8_t> zeroGap{0x01};
  zeroGap.insert(zeroGap.end(), 10, 0x00);
  zeroGap.push_back(0x80);
  // Traced for the mixed case: 01 80 01 is two literal bytes, FD FF four 0xFF, 00 81 one literal
  // 0x81, filling the seven bytes exactly.
  return {
      {"OneByteLiteral", {0x00, 0xA5}, {0xA5}},
      {"LongestLiteral", longLiteral, literalBytes},
      {"ShortestRepeat", {0xFF, 0x3C}, {0x3C, 0x3C}},
      {"LongestRepeat", {0x81, 0x5A}, std::vector<std::uint8_t>(128, 0x5A)},
      {"MixedRecordsEndingOnTheRowEnd", {0x01, 0x80, 0x01, 0xFD, 0xFF, 0x00, 0x81}, {0x80, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x81}},
      {"RepeatedZerosBetweenDots", {0x00, 0x01, 0xF7, 0x00, 0x00, 0x80}, zeroGap},
  };
}

void PrintTo(const RleCase& c, std::ostream* os) { *os << c.name; }

class RunLength : public ::testing::TestWithParam<RleCase> {};

// The same row goes once as run-length records and once raw; both must give the same plane, and
// only the coded stream is checked for its record byte count.
TEST_P(RunLength, RecordsRebuildTheRowAndMatchTheRawRow) {
  const RleCase& c = GetParam();
  const unsigned n = unsigned(c.row.size());
  StreamBuilder coded = grid720();
  // The coded and plain streams differ only in the second argument; vmove(3) puts the single row
  // on raster 3.
  coded.vmove(3).raster(kRasterK, 1, 1, n, 1).bytes(c.records).cr().ff();
  StreamBuilder plain = grid720();
  plain.vmove(3).raster(kRasterK, 0, 1, n, 1).bytes(c.row).cr().ff();
  for (const StreamBuilder* s : {&coded, &plain}) {
    const Result r = run(*s);
    ASSERT_TRUE(r.ok()) << errorsOf(r);
    ASSERT_EQ(r.pages.size(), 1u);
    const Plane& k = r.pages[0].planes[kBlack];
    EXPECT_EQ(k.bitsPerDot, 1);
    EXPECT_EQ(rowBytes(k, 3, n), c.row);
    // Nothing else on the page: the row is its last raster.
    EXPECT_EQ(r.pages[0].height, 4);
    for (long y = 0; y < 3; ++y) EXPECT_EQ(rowBytes(k, y, n), std::vector<std::uint8_t>(n, 0));
  }
  // Only the records are counted under this kind, not the block's header: two bytes for
  // OneByteLiteral.
  EXPECT_EQ(run(coded).report.byKind.at("raster rows (run-length)").bytes, c.records.size());
}

// Each instantiation is named after its case, so a failure names the record kind.
INSTANTIATE_TEST_SUITE_P(EveryKind, RunLength, ::testing::ValuesIn(rleCases()),
                         [](const ::testing::TestParamInfo<RleCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------------ head model

// plugin_a's colour head: nozzle rows of K and M 16 below C, Y 32 below, rows 6 rasters apart.
Geometry colourHead() {
  // Nozzle offsets are in nozzle rows; topOffset and leftOffset are subtracted from the raster and
  // column the stream moves to.
  Geometry g;
  g.topOffset = 186;
  g.leftOffset = 40;
  g.nozzleOffset[kBlack] = 16;
  g.nozzleOffset[kMagenta] = 16;
  g.nozzleOffset[kYellow] = 32;
  return g;
}

TEST(HeadModel, PlacesEveryRowByVerticalUnitRowStepNozzleOffsetsAndTopAndLeftOffsets) {
  StreamBuilder s;
  // A row step of 120/14400 inch is 1/120 inch, six rasters at 720 dpi; the dot step of 20/14400
  // inch is one column.
  s.grid(720, 720).rasterUnit(14400, 120, 20);  // rows 120/14400 inch = 6 rasters apart
  s.vmove(200);                                 // head at raster 200 - 186 = 14
  for (int colour : {kRasterC, kRasterK, kRasterM, kRasterY}) {
    s.hpos(48);  // column 48 - 40 = 8
    // Row 0's 0x80 is column 8 on raster 14; row 1's 0x01 is dot 15, column 23, six rasters lower
    // at 20; K and M add 16 × 6 = 96 rasters, Y 32 × 6 = 192.
    s.raster(colour, 0, 1, 2, 2).raw({0x80, 0x00, 0x00, 0x01}).cr();
  }
  s.vmove(7);  // one raster further down: 21
  // Records 00 40, 00 00, 00 01 are three one-byte rows: column 1 on raster 21 and column 7 on
  // raster 21 + 2 × 6 = 33.
  s.hpos(40).raster(kRasterC, 1, 1, 1, 3).raw({0x00, 0x40, 0x00, 0x00, 0x00, 0x01}).cr();
  s.ff();
  const Result r = run(s, colourHead());
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  ASSERT_EQ(r.pages.size(), 1u);
  const std::vector<Dot> expected = {
      {kBlack, 8, 14 + 16 * 6, 1},       {kBlack, 23, 14 + 17 * 6, 1},
      {kCyan, 8, 14, 1},                 {kCyan, 23, 20, 1},
      {kCyan, 1, 21, 1},                 {kCyan, 7, 33, 1},  // the second band: rows 0 and 2
      {kMagenta, 8, 14 + 16 * 6, 1},     {kMagenta, 23, 14 + 17 * 6, 1},
      {kYellow, 8, 14 + 32 * 6, 1},      {kYellow, 23, 14 + 33 * 6, 1},
  };
  std::vector<Dot> want = expected;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(dotsOf(r.pages[0]), want);
  // Without a fixed page, width and height reach just past the farthest dot: column 23 and
  // yellow's raster 14 + 33 × 6 = 212.
  EXPECT_EQ(r.pages[0].width, 24);
  EXPECT_EQ(r.pages[0].height, 14 + 33 * 6 + 1);
  EXPECT_EQ(r.report.overprinted, 0u);
  EXPECT_EQ(r.report.outside, 0u);
}

// The coarsest and finest grids of the family: 180 x 180 in units of 8/1440 inch, 2880 x 720 in units
// of 1/2880 inch across; positions and rows in the grid's own dots.
TEST(HeadModel, GridsOf180And2880DotsAnInch) {
  const struct {
    unsigned h, v;
    int pageUnit, vUnit, hUnit;
    unsigned base;
    int rowStep, dotStep;  // in 1/14400 inch
  } grids[] = {{180, 180, 8, 8, 8, 1440, 80, 80}, {2880, 720, 4, 4, 1, 2880, 20, 5}};
  for (const auto& g : grids) {
    SCOPED_TRACE(g.h);
    StreamBuilder s;
    s.unitEx(g.pageUnit, g.vUnit, g.hUnit, g.base).rasterUnit(14400, g.rowStep, g.dotStep);
    s.vmove(3).hpos(100).raster(kRasterK, 0, 1, 1, 2).raw({0x81, 0x40}).cr().ff();
    const Result r = run(s);
    ASSERT_TRUE(r.ok()) << errorsOf(r);
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].hRes, g.h);
    EXPECT_EQ(r.pages[0].vRes, g.v);
    // 0x81 sets dots 0 and 7 of row 0, columns 100 and 107 on raster 3; 0x40 is column 101 on
    // raster 4.
    const std::vector<Dot> want = {{kBlack, 100, 3, 1}, {kBlack, 107, 3, 1}, {kBlack, 101, 4, 1}};
    std::vector<Dot> sorted = want;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(dotsOf(r.pages[0]), sorted);
  }
}

TEST(HeadModel, ExtraColourBytesAndTheDotControlPositionComeFromTheGeometryAndTheStream) {
  Geometry g;
  // Colour byte 0x06 prints into the black plane, two nozzle rows below the rows of code K.
  g.extraColours.push_back(ExtraColour{0x06, kBlack, 2});  // a second black nozzle row, 2 rows lower
  StreamBuilder s = grid720();
  s.raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr();
  s.raster(0x06, 0, 1, 1, 1).raw({0x80}).cr();
  s.raw({0x1B, 0x28, 0x65, 0x02, 0x00, 0x06, 0x10});  // dot control: dots start 6/1440 inch right
  s.raster(0x06, 0, 1, 1, 1).raw({0x80}).cr().ff();
  const Result r = run(s, g);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  // The dot-control shift applies only to blocks after it: 6/1440 inch is three columns at 720
  // dpi, so the third dot lands at column 3.
  EXPECT_EQ(dotsOf(r.pages[0]), (std::vector<Dot>{{kBlack, 0, 0, 1}, {kBlack, 0, 2, 1}, {kBlack, 3, 2, 1}}));
}

// A split band sends the black head in thirds: the 06 block's rows are its first third, the 05 block's
// the second and the 00 block after them the last (offsets in the 06 block's row count). A 00 block
// outside a split, after a vertical move too, starts at the head's first row.
TEST(HeadModel, SplitBandsPlaceTheirThirdsDownTheBlackHead) {
  StreamBuilder s = grid720();
  // Two rows: 0x80 is column 0 on row 0, 0x40 column 1 on row 1.
  s.raster(0x06, 0, 1, 1, 2).raw({0x80, 0x40}).cr();
  // The second third starts where the 06 block's two rows ended: columns 2 and 3 on rows 2 and 3.
  s.raster(0x05, 0, 1, 1, 2).raw({0x20, 0x10}).cr();
  // The last third continues from row 4: columns 4 and 5 on rows 4 and 5.
  s.raster(kRasterK, 0, 1, 1, 2).raw({0x08, 0x04}).cr();
  // No longer in a split, so this block starts at row 0: column 6.
  s.raster(kRasterK, 0, 1, 1, 1).raw({0x02}).cr();
  // A new 06 block opens a new split at row 0: column 7.
  s.raster(0x06, 0, 1, 1, 1).raw({0x01}).cr();
  // After a vertical move of 10 the K block again starts at the head's first row: column 0 on row
  // 10.
  s.vmove16(10).raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr().ff();
  const Result r = run(s);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  EXPECT_EQ(dotsOf(r.pages[0]), (std::vector<Dot>{{kBlack, 0, 0, 1},
                                                  {kBlack, 6, 0, 1},
                                                  {kBlack, 7, 0, 1},
                                                  {kBlack, 1, 1, 1},
                                                  {kBlack, 2, 2, 1},
                                                  {kBlack, 3, 3, 1},
                                                  {kBlack, 4, 4, 1},
                                                  {kBlack, 5, 5, 1},
                                                  {kBlack, 0, 10, 1}}));
  StreamBuilder lone = grid720();
  lone.raster(0x05, 0, 1, 1, 1).raw({0x80}).cr().ff();
  EXPECT_FALSE(run(lone).ok());  // a second third without the first
}

TEST(HeadModel, PositionCommandsMoveTheBandAndPrintingMovesPastIt) {
  StreamBuilder s = grid720();
  // Each one-byte block prints eight columns and leaves the head right after them, so the next
  // block without a position command starts at 16 + 8 = 24.
  s.raw({0x1B, 0x24, 0x10, 0x00}).raster(kRasterK, 0, 1, 1, 1).raw({0x80});  // ESC $: column 16
  s.raster(kRasterK, 0, 1, 1, 1).raw({0x80});                               // right after: column 24
  // After the second block the head is at 32; a relative move of -4 gives 28.
  s.raw({0x1B, 0x5C, 0xFC, 0xFF}).raster(kRasterK, 0, 1, 1, 1).raw({0x80}); // ESC \ -4: column 28
  s.cr().raw({0x1B, 0x28, 0x5C, 0x04, 0x00, 0xA0, 0x05, 0x06, 0x00});      // 6/1440 inch: column 3
  s.raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr();
  // ESC ( V with a four-byte value moves to raster 9 absolutely; the next one, with two bytes,
  // goes back up to raster 4, where 0x01 is column 7.
  s.raw({0x1B, 0x28, 0x56, 0x04, 0x00}).u32(9).raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr();  // raster 9
  s.raw({0x1B, 0x28, 0x56, 0x02, 0x00, 0x04, 0x00}).raster(kRasterK, 0, 1, 1, 1).raw({0x01}).cr();  // back to 4
  s.vmove16(-2).raster(kRasterK, 0, 1, 1, 1).raw({0x02}).cr().ff();
  const Result r = run(s);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  EXPECT_EQ(dotsOf(r.pages[0]), (std::vector<Dot>{{kBlack, 3, 0, 1},
                                                  {kBlack, 16, 0, 1},
                                                  {kBlack, 24, 0, 1},
                                                  {kBlack, 28, 0, 1},
                                                  {kBlack, 6, 2, 1},
                                                  {kBlack, 7, 4, 1},
                                                  {kBlack, 0, 9, 1}}));
  // Two moves go upward: back to raster 4 and vmove16(-2) from there to raster 2, where 0x02 is
  // column 6.
  EXPECT_EQ(r.report.reverseMoves, 2u);
}

// ------------------------------------------------------------------ sub-passes and dot sizes

TEST(SubPasses, TwoPassesOfOneBitDotsInterleaveColumns) {
  StreamBuilder s;
  s.grid(720, 720).rasterUnit(14400, 20, 40);  // dots 2 columns apart
  // 0xF1 sets dots 0 to 3 and 7; two columns apart from column 0 they land on columns 0, 2, 4, 6
  // and 14.
  s.hpos(0).raster(kRasterK, 0, 1, 1, 1).raw({0xF1}).cr();
  // Records 00 F8 give the byte 0xF8, dots 0 to 4, from column 1: columns 1, 3, 5, 7 and 9,
  // filling the first pass's gaps.
  s.hpos(1).raster(kRasterK, 1, 1, 1, 1).raw({0x00, 0xF8}).cr();
  s.ff();
  const Result r = run(s);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  EXPECT_EQ(rowText(r.pages[0].planes[kBlack], 0, 16), "11111111.1....1.");
  EXPECT_EQ(r.report.overprinted, 0u);
}

TEST(SubPasses, FourPassesOfTwoBitDotsKeepEachDotSize) {
  StreamBuilder s;
  s.grid(720, 720).rasterUnit(14400, 20, 80);  // dots 4 columns apart
  // Four two-bit dots a byte, the first in the top two bits; pass j starts at column j, so the
  // first byte's 3, 2, 1, 0 land on columns 0, 4, 8 and 12.
  const int bands[4] = {0xE4, 0x1B, 0xFF, 0x55};  // values 3210, 0123, 3333, 1111
  for (int j = 0; j < 4; ++j) s.hpos(std::uint32_t(j)).raster(kRasterC, 0, 2, 1, 1).raw({bands[j]}).cr();
  s.ff();
  const Result r = run(s);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  const Page& p = r.pages[0];
  EXPECT_EQ(p.planes[kCyan].bitsPerDot, 2);
  EXPECT_EQ(rowText(p.planes[kCyan], 0, 16), "3.3121311231.331");
  // Zero values are no dots: columns 1 and 12 stay empty, leaving 14, of sizes 1, 2 and 3 counted
  // 6, 2 and 6.
  EXPECT_EQ(p.ink[kCyan].dots, 14u);
  EXPECT_EQ(p.ink[kCyan].bySize[1], 6u);
  EXPECT_EQ(p.ink[kCyan].bySize[2], 2u);
  EXPECT_EQ(p.ink[kCyan].bySize[3], 6u);
}

// Band mono commands (three bytes): each is reported with its flag, value and the inks printed until
// the next one.
TEST(SubPasses, BandMonoCommandsReportTheInksPrintedUntilTheNext) {
  StreamBuilder s = grid720();
  s.raw({0x1B, 0x28, 0x4B, 0x03, 0x00, 0x00, 0x01, 0x05});
  s.raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr();
  s.raw({0x1B, 0x28, 0x4B, 0x03, 0x00, 0x00, 0x00, 0x05});
  s.raster(kRasterC, 0, 1, 1, 1).raw({0x40}).cr();
  s.raster(kRasterK, 0, 1, 1, 1).raw({0x20}).cr();
  s.raw({0x1B, 0x28, 0x4B, 0x03, 0x00, 0x00, 0x01, 0x07});
  s.ff();
  const Result r = run(s);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  // Each command's ink mask collects the blocks after it: the first saw K, the second C and K, and
  // the last is followed only by the form feed.
  ASSERT_EQ(r.report.monoCommands.size(), 3u);
  const MonoCommand& a = r.report.monoCommands[0];
  const MonoCommand& b = r.report.monoCommands[1];
  const MonoCommand& c = r.report.monoCommands[2];
  EXPECT_EQ(a.flag, 1u);
  EXPECT_EQ(a.value, 5u);
  EXPECT_EQ(a.inks, 1u << kBlack);
  EXPECT_EQ(b.flag, 0u);
  EXPECT_EQ(b.inks, (1u << kBlack) | (1u << kCyan));
  EXPECT_EQ(c.value, 7u);
  EXPECT_EQ(c.inks, 0u);
  // A flag of 1 in these commands does not make the page mono.
  EXPECT_FALSE(r.pages[0].mono);
  EXPECT_NE(formatReport(r).find("flag 0, value 5, inks printed until the next: K C"), std::string::npos)
      << formatReport(r);
}

// ------------------------------------------------------------------ planes and pages

TEST(Pages, EachFormFeedEndsAPageWithItsOwnPlanesAndTheHeadStartsAgain) {
  StreamBuilder s = grid720();
  s.vmove(5);
  s.raster(kRasterC, 0, 1, 1, 1).raw({0x80}).cr();
  s.raster(kRasterM, 0, 1, 1, 1).raw({0x40}).cr();
  s.raster(kRasterLc, 0, 1, 1, 1).raw({0x20}).cr();
  s.raster(kRasterLm, 0, 1, 1, 1).raw({0x10}).cr();
  s.ff();
  // After the form feed the head starts again at raster 0, so vmove(3) on the second page means
  // raster 3, not 8.
  s.vmove(3);
  // The two-bit byte 0x30 holds value 3 in its second dot, column 1.
  s.raster(kRasterY, 0, 2, 1, 1).raw({0x30}).cr();
  s.raster(kRasterK, 0, 1, 1, 1).raw({0x01}).cr();
  s.ff();
  const Result r = run(s);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  ASSERT_EQ(r.pages.size(), 2u);
  EXPECT_EQ(r.report.pages, 2u);
  EXPECT_EQ(dotsOf(r.pages[0]),
            (std::vector<Dot>{{kCyan, 0, 5, 1}, {kMagenta, 1, 5, 1}, {kLightCyan, 2, 5, 1}, {kLightMagenta, 3, 5, 1}}));
  EXPECT_EQ(dotsOf(r.pages[1]), (std::vector<Dot>{{kBlack, 7, 3, 1}, {kYellow, 1, 3, 3}}));
  // An ink that prints nothing on a page has a plane of 0 bits per dot on it.
  for (int ink : {kBlack, kYellow}) EXPECT_EQ(r.pages[0].planes[ink].bitsPerDot, 0);
  for (int ink : {kCyan, kMagenta, kLightCyan, kLightMagenta}) EXPECT_EQ(r.pages[1].planes[ink].bitsPerDot, 0);
  EXPECT_EQ(r.pages[1].planes[kYellow].bitsPerDot, 2);
  EXPECT_TRUE(r.pages[0].endedByFormFeed);
  EXPECT_EQ(r.report.ink[kCyan].dots, 1u);
  EXPECT_EQ(r.report.ink[kBlack].dots, 1u);
}

TEST(Pages, DotsPrintedTwiceAndDotsOffTheSheetAreCountedOnAFixedPage) {
  Geometry g;
  g.pageWidth = 16;
  g.pageHeight = 4;
  g.topOffset = 2;
  StreamBuilder s = grid720();
  // vmove(1) less topOffset 2 puts the band's row 0 at raster -1 and row 1 at raster 0.
  s.vmove(1);  // row 0 at raster -1, row 1 at raster 0
  // Row 0 is wholly above the page: 8 dots outside; row 1 fills columns 12 to 15 and loses 16 to
  // 19 past the width of 16, so 12 outside and 4 inside.
  s.hpos(12).raster(kRasterK, 0, 1, 1, 2).raw({0xFF, 0xFF}).cr();
  // Its 0x80 hits column 12 on raster 0 again: one overprint, which still counts as a dot, giving
  // 5.
  s.hpos(12).raster(kRasterK, 0, 1, 1, 2).raw({0x00, 0x80}).cr();
  s.ff();
  const Result r = run(s, g);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  const Page& p = r.pages[0];
  EXPECT_EQ(p.width, 16);
  EXPECT_EQ(p.height, 4);
  EXPECT_EQ(rowText(p.planes[kBlack], 0, 16), "............1111");
  EXPECT_EQ(p.ink[kBlack].dots, 5u);
  EXPECT_EQ(p.ink[kBlack].overprinted, 1u);
  EXPECT_EQ(p.ink[kBlack].outside, 12u);
  EXPECT_EQ(r.report.overprinted, 1u);
  EXPECT_EQ(r.report.outside, 12u);
}

TEST(Pages, ShortRasterHeadersTakeTheColourCommandAndTheirOwnUnits) {
  StreamBuilder s;
  s.grid(720, 720);
  // Magenta's 0x81 sets its first and eighth dot, columns 0 and 7.
  s.colour(1).shortRaster(0, 5, 5, 1, 8).raw({0x81}).cr();                      // magenta, 1/720 inch units
  // Records 01 C0 03 give the bytes C0 03, dots 0, 1, 14 and 15, which fall two columns apart at
  // 0, 2, 28 and 30; FF 00 makes the second row two zero bytes.
  s.colourLong(0x0201).shortRaster(1, 10, 10, 2, 16).raw({0x01, 0xC0, 0x03, 0xFF, 0x00}).cr();  // light cyan
  s.ff();
  const Result r = run(s);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  EXPECT_EQ(dotsOf(r.pages[0]), (std::vector<Dot>{{kMagenta, 0, 0, 1},
                                                  {kMagenta, 7, 0, 1},
                                                  {kLightCyan, 0, 0, 1},
                                                  {kLightCyan, 2, 0, 1},
                                                  {kLightCyan, 28, 0, 1},
                                                  {kLightCyan, 30, 0, 1}}));
  // The second row is two rasters down and all blank.
  EXPECT_EQ(r.report.byKind.at("raster rows (run-length)").count, 2u);
}

TEST(Pages, EachPageReportsThePageFormatInForceSignedAndInThePageUnit) {
  StreamBuilder s;
  // A page unit of 2/1440 inch is 1/720 inch, hence unitDpi 720.
  s.unitEx(2, 2, 2, 1440);                                                          // page unit 1/720 inch
  // 0xFFFFFF3A read as signed is -198.
  s.raw({0x1B, 0x28, 0x63, 0x08, 0x00}).u32(0xFFFFFF3A).u32(8308);                 // top -198
  s.rasterUnit(14400, 20, 20).raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr().ff();
  // A page with no rasters still counts as a page; its format, two-byte top 0xFFF6 = -10, is the
  // one in force at its form feed.
  s.unit(10).raw({0x1B, 0x28, 0x63, 0x04, 0x00}).u16(0xFFF6).u16(4000).ff();       // 1/360 inch, top -10
  s.raw({0x1B, 0x28, 0x63, 0x04, 0x00}).u16(42).u16(4000);
  // The reset drops the format given just before it, so the third page has none.
  s.reset().grid(720, 720).rasterUnit(14400, 20, 20).raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr().ff();
  // 7/1440 inch is no fraction 1/N of an inch, so the fourth page's unitDpi is 0.
  s.unitEx(7, 2, 2, 1440).raw({0x1B, 0x28, 0x63, 0x04, 0x00}).u16(5).u16(6).ff();  // 7/1440 inch
  const Result r = run(s);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  ASSERT_EQ(r.pages.size(), 4u);
  const PageFormat& first = r.pages[0].format;
  EXPECT_TRUE(first.set);
  EXPECT_EQ(first.top, -198);
  EXPECT_EQ(first.bottom, 8308);
  EXPECT_EQ(first.unitDpi, 720u);
  EXPECT_EQ(r.pages[1].format.top, -10) << "a page without rasters keeps the format in force at its end";
  EXPECT_EQ(r.pages[1].format.unitDpi, 360u);
  EXPECT_FALSE(r.pages[2].format.set) << "the reset command clears the page format";
  EXPECT_TRUE(r.pages[3].format.set);
  EXPECT_EQ(r.pages[3].format.unitDpi, 0u) << "a page unit that is no 1/N inch";
  EXPECT_NE(formatReport(r).find("page 1: 1 x 1 dots at 720 x 720 dpi, ended by a form feed\n"
                                 "  page format: top -198, bottom 8308 (1/720 inch)\n"),
            std::string::npos)
      << formatReport(r);
}

// ------------------------------------------------------------------ a whole job

StreamBuilder wholeJob() {
  StreamBuilder s;
  // Two resets here and one after the form feed make three ESC @ commands.
  s.preamble().reset().reset();
  s.startRemote().remote("PM", {0, 0}).remote("SN", {0, 0, 0}).remote("QQ", {1, 2}).endRemote();
  s.graphicsMode().grid(720, 720).raw({0x1B, 0x55, 0x01}).raw({0x1B, 0x28, 0x69, 0x01, 0x00, 0x00}).raw({0x1B, 0x19, 0x31});
  s.raw({0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x10});
  s.raw({0x1B, 0x28, 0x43, 0x04, 0x00}).u32(8419);
  s.raw({0x1B, 0x28, 0x63, 0x08, 0x00}).u32(0xFFFFFF3A).u32(8308);
  s.raw({0x1B, 0x28, 0x53, 0x08, 0x00}).u32(5953).u32(8419);
  s.raw({0x1B, 0x28, 0x71, 0x03, 0x00, 1, 2, 3});  // not a command of ours: skipped by its length
  s.raw({0x1B, 0x7C, 0x00, 0x09, 0x00, 0x80, 0x2A, 0x2C, 126, 5, 17, 9, 30, 0});
  s.rasterUnit(14400, 20, 20).vmove(10);
  for (int colour : {kRasterK, kRasterC, kRasterM, kRasterY})
    s.hpos(std::uint32_t(colour)).raster(colour, 1, 1, 4, 3).raw({0xFD, 0xFF, 0x00, 0x00, 0x02, 0xAA, 0x55, 0xFF, 0xFD, 0x00}).cr();
  s.ff();
  s.reset().startRemote().remote("LD", {}).remote("JE", {0}).endRemote();
  // These 27 zero bytes and a run of 3 elsewhere make up the zero-fill bytes 3 + 27.
  s.raw({0x1B, 0x00}).zeros(27);
  return s;
}

TEST(WholeJob, ReportCountsEveryKindOfCommandAndAccountsForEveryByte) {
  const StreamBuilder s = wholeJob();
  const Result r = run(s);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  const Report& rep = r.report;
  EXPECT_EQ(rep.streamBytes, s.b.size());
  EXPECT_EQ(rep.pages, 1u);
  EXPECT_TRUE(rep.jobEnd);
  EXPECT_EQ(rep.jobLanguage, (std::vector<std::string>{"@QZR 1284.4", "@QZR     "}));
  EXPECT_EQ(rep.byKind.at("ESC @").count, 3u);
  EXPECT_EQ(rep.byKind.at("remote PM").bytes, 6u);
  EXPECT_EQ(rep.byKind.at("remote QQ (unknown)").count, 1u);
  EXPECT_EQ(rep.byKind.at("ESC ( q (skipped)").bytes, 8u);
  EXPECT_EQ(rep.byKind.at("ESC i").count, 4u);
  EXPECT_EQ(rep.byKind.at("raster rows (run-length)").count, 12u);
  EXPECT_EQ(rep.byKind.at("zero fill").count, 2u);
  EXPECT_EQ(rep.byKind.at("zero fill").bytes, 3u + 27u);
  std::uint64_t bytes = 0;
  // Every byte falls under exactly one kind, so the kinds' byte counts add up to the stream's
  // size.
  for (const auto& kv : rep.byKind) bytes += kv.second.bytes;
  EXPECT_EQ(bytes, s.b.size());
  // Rows: 0xFF 0xFF 0xFF 0xFF / 0x00 0xAA 0x55 0xFF / all zero, each ink shifted by its position.
  for (int colour : {kRasterK, kRasterC, kRasterM, kRasterY}) {
    const int ink = colour == kRasterK ? kBlack : colour == kRasterC ? kCyan : colour == kRasterM ? kMagenta : kYellow;
    // 32 dots from four 0xFF, plus 16 from 00 AA 55 FF (4 + 4 + 8).
    EXPECT_EQ(r.pages[0].ink[ink].dots, 32u + 16u) << inkName(ink);
    EXPECT_EQ(r.pages[0].planes[ink].at(colour, 10), 1u);
    // 0xAA's top bit is dot 8 of row 11; dot 7 lies in its zero first byte.
    EXPECT_EQ(r.pages[0].planes[ink].at(colour + 8, 11), 1u);
    EXPECT_EQ(r.pages[0].planes[ink].at(colour + 7, 11), 0u);
  }
  const std::string text = formatReport(r);
  EXPECT_NE(text.find("pages: 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("errors: none\n"), std::string::npos) << text;
}

TEST(WholeJob, AnyChunkingOfTheInputGivesTheSameResult) {
  StreamBuilder cut = wholeJob();
  // Dropping the last 70 bytes leaves the last block unfinished, so the cut job must end with an
  // error.
  cut.b.resize(cut.b.size() - 70);  // ends inside the last raster block
  for (const StreamBuilder& job : {wholeJob(), cut}) {
    const Result whole = run(job);
    EXPECT_EQ(whole.ok(), job.b.size() != cut.b.size()) << errorsOf(whole);
    for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), std::size_t(64)}) {
      Decoder d{Geometry()};
      // Pieces of 1, 2, 3, 7 and 64 bytes split commands and records across feed calls; the
      // decoder has to carry partial bytes over to reach the same report, errors and planes as one
      // call.
      for (std::size_t i = 0; i < job.b.size(); i += chunk) d.feed(job.b.data() + i, std::min(chunk, job.b.size() - i));
      const Result parts = d.finish();
      EXPECT_EQ(formatReport(parts), formatReport(whole)) << "chunk " << chunk;
      ASSERT_EQ(parts.pages.size(), whole.pages.size());
      for (std::size_t p = 0; p < parts.pages.size(); ++p)
        for (int k = 0; k < kInkCount; ++k) EXPECT_EQ(parts.pages[p].planes[k].data, whole.pages[p].planes[k].data);
    }
  }
}

// ------------------------------------------------------------------ malformed input

struct BadCase {
  // name becomes the test name; offset is where the single error must be reported.
  const char* name;
  StreamBuilder stream;
  std::uint64_t offset;
  const char* message;  // a part of the error message
  bool midStream;       // the fault does not depend on the end: later bytes must not be decoded
};

std::vector<BadCase> badCases() {
  // grid720 is 19 bytes, so a fault right after it is reported at 19.
  auto p = [] { return grid720(); };  // 19 bytes
  // A raster block header is 9 bytes, so records start at 19 + 9 = 28.
  const auto rle4 = [&] { return p().raster(kRasterK, 1, 1, 4, 1); };  // records start at 28
  // RepeatOverrunsItsRow reads 01 7 7, two bytes, then FD 9, four more past a four-byte row, at 28
  // + 3 = 31; startRemote is 13 bytes; BitsPerDotChange's second block starts at 19 + 9 + 1 + 1 =
  // 30 (header, row byte, CR) and GridChanges's at 30 plus a 10-byte grid, 40.
  return {
      {"EscapeCutOff", p().raw({0x1B}), 19, "truncated escape command", false},
      {"FixedLengthCommandCutOff", p().raw({0x1B, 0x69, 0x00, 0x01}), 19, "truncated raster header", false},
      {"LengthPastTheEnd", p().raw({0x1B, 0x28, 0x76, 0x04, 0x00, 0x01, 0x02}), 19, "ESC ( v: length 4 points past the end", false},
      {"UnknownCommandLengthPastTheEnd", p().raw({0x1B, 0x28, 0x71, 0x10, 0x00, 1, 2, 3}), 19, "ESC ( q: length 16 points past", false},
      {"RemoteLengthPastTheEnd", StreamBuilder().startRemote().raw({'P', 'M', 0x00, 0x01, 0x00}), 13, "remote PM: length 256 points past", false},
      {"StreamEndsInRemoteMode", StreamBuilder().startRemote().remote("PM", {0, 0}), 0, "inside the remote-mode block", false},
      {"BadRemoteCommand", StreamBuilder().startRemote().raw({'P', 'm', 0, 0}).endRemote(), 13, "bad command bytes 0x50 0x6D", true},
      {"BadRemoteCommandByte", StreamBuilder().startRemote().raw({0x00, 'M', 0, 0}).endRemote(), 13, "bad command byte 0x00", true},
      {"BadEndOfRemoteMode", StreamBuilder().startRemote().raw({0x1B, 0x40, 0, 0}), 13, "is not its end", true},
      {"NotTheRemoteEntry", StreamBuilder().raw({0x1B, 0x28, 0x52, 0x08, 0x00}).text("XREMOTE1"), 0, "not the remote-mode entry", true},
      {"LiteralOverrunsItsRow", rle4().raw({0x04, 1, 2, 3, 4, 5}), 28, "record of 5 bytes overruns row 1 of 1", true},
      {"RepeatOverrunsItsRow", rle4().raw({0x01, 7, 7, 0xFD, 9}), 31, "record of 4 bytes overruns", true},
      {"RunLengthHeader128", rle4().raw({0x80, 0x00}), 28, "run-length header 128", true},
      {"RunLengthRecordCutOff", rle4().raw({0x03, 1, 2}), 28, "truncated run-length record", false},
      {"RowsMissing", p().raster(kRasterK, 0, 1, 2, 2).raw({1, 2}), 19, "inside a raster block: row 2 of 2", false},
      {"UnknownRasterColour", p().raster(0x03, 0, 1, 1, 1).raw({0xFF}), 19, "unknown raster colour 0x03", true},
      {"UnknownColourCommand", p().colour(3), 19, "unknown colour 0x03", true},
      {"UnknownLongColour", p().colourLong(0x0302), 19, "unknown colour 0x0302", true},
      {"UnknownEscape", p().raw({0x1B, 0x7F}), 19, "unknown escape command ESC 0x7F", true},
      {"StrayByte", p().raw({0x41}), 19, "unexpected byte 0x41", true},
      {"RasterBeforeRasterUnit", StreamBuilder().grid(720, 720).raster(kRasterK, 0, 1, 1, 1).raw({0x80}), 10,
       "before the raster-unit command", true},
      {"RasterBeforeAnyUnit", StreamBuilder().rasterUnit(14400, 20, 20).raster(kRasterK, 0, 1, 1, 1).raw({0x80}), 9,
       "before any unit command", true},
      {"RasterUnitOffTheGrid", StreamBuilder().grid(720, 720).rasterUnit(14400, 7, 20).raster(kRasterK, 0, 1, 1, 1), 19,
       "does not fit the 720 x 720 dpi grid", true},
      {"FineMoveOffTheGrid", p().raw({0x1B, 0x28, 0x5C, 0x04, 0x00, 0xA0, 0x05, 0x03, 0x00}), 19, "no whole column", true},
      {"ThreeBitsPerDot", p().raster(kRasterK, 0, 3, 1, 1), 19, "3 bits per dot", true},
      {"EmptyRasterBlock", p().raster(kRasterK, 0, 1, 0, 1), 19, "empty block", true},
      {"KnownCommandWithAnotherLength", p().raw({0x1B, 0x28, 0x55, 0x02, 0x00, 1, 2}), 19, "ESC ( U: unexpected length 2", true},
      {"JobLanguageLineCutOff", StreamBuilder().raw({0x1B, 0x01}).text("@QZR 12"), 2, "truncated job-language line", false},
      {"BitsPerDotChangeInsideAPage",
       p().raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr().raster(kRasterK, 0, 2, 1, 1).raw({0x80}), 30,
       "ink K changes from 1 to 2 bits per dot", true},
      {"GridChangesInsideAPage",
       p().raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr().grid(1440, 1440).raster(kRasterC, 0, 1, 1, 1).raw({0x80}), 40,
       "dot grid changes inside a page", true},
  };
}

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class Malformed : public ::testing::TestWithParam<BadCase> {};

TEST_P(Malformed, IsReportedAtItsOffsetAndEndsDecoding) {
  const BadCase& c = GetParam();
  StreamBuilder s = c.stream;
  // The form feed and reset appended after a mid-stream fault would be counted as commands if
  // decoding went on; an FF count of 0 shows it stopped.
  if (c.midStream) s.raw({0x0C, 0x1B, 0x40});  // sound bytes after the fault stay undecoded
  Decoder d{Geometry()};
  d.feed(s.b.data(), s.b.size());
  // stopped() is true right after feed for a fault that no later byte can change; a truncation can
  // only be judged once finish() sees the end.
  EXPECT_EQ(d.stopped(), c.midStream);
  const Result r = d.finish();
  ASSERT_EQ(r.errors.size(), 1u) << errorsOf(r);
  EXPECT_EQ(r.errors[0].offset, c.offset) << r.errors[0].message;
  EXPECT_NE(r.errors[0].message.find(c.message), std::string::npos) << r.errors[0].message;
  EXPECT_EQ(r.report.byKind.count("FF"), 0u);
  // Bytes after the fault still count in streamBytes.
  EXPECT_EQ(r.report.streamBytes, s.b.size());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Malformed, ::testing::ValuesIn(badCases()),
                         [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST(MalformedInput, ThePageDecodedBeforeTheFaultIsKept) {
  StreamBuilder s = grid720();
  // Records 01 C0 03 make row 0 C0 03; then FC 11 asks for 257 - 252 = 5 copies in a two-byte row,
  // at 19 + 9 + 3 = 31.
  s.raster(kRasterK, 1, 1, 2, 2).raw({0x01, 0xC0, 0x03}).raw({0xFC, 0x11});
  const Result r = run(s);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].offset, 31u);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_FALSE(r.pages[0].endedByFormFeed);
  // Row 0 is kept: C0 is columns 0 and 1, 03 columns 14 and 15.
  EXPECT_EQ(rowText(r.pages[0].planes[kBlack], 0, 16), "11............11");
}

TEST(MalformedInput, APageWithoutItsFormFeedIsKeptWithoutAnError) {
  // Roll paper may end a job without a form feed.
  StreamBuilder s = grid720();
  s.raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr();
  const Result r = run(s);
  EXPECT_TRUE(r.ok()) << errorsOf(r);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_FALSE(r.pages[0].endedByFormFeed);
  EXPECT_EQ(r.pages[0].ink[kBlack].dots, 1u);
}

TEST(MalformedInput, PagesBeyondTheStorageLimitEndDecodingInsteadOfExhaustingMemory) {
  Options small;
  small.maxPageBytes = 4096;
  StreamBuilder far = grid720();
  // A dot at column 1000 and raster 100 needs more than 4096 bytes of page; the error is at the
  // raster block, after the 19-byte prefix and two 9-byte moves.
  far.vmove(100).hpos(1000).raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr().ff();
  Result r = run(far, Geometry(), small);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].offset, 19u + 9u + 9u);
  EXPECT_NE(r.errors[0].message.find("more than 4096 bytes"), std::string::npos) << r.errors[0].message;

  StreamBuilder beyond = grid720();
  // Column 2^30 lies past the page limit even with default options.
  beyond.hpos(1u << 30).raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr().ff();
  r = run(beyond);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].message.find("beyond the decoder's page limit"), std::string::npos) << r.errors[0].message;

  // A fixed page counts such dots as outside.
  Geometry fixed;
  fixed.pageWidth = 100;
  fixed.pageHeight = 100;
  // On a fixed 100 x 100 page the same dot is counted outside instead of growing the page.
  r = run(beyond, fixed);
  EXPECT_TRUE(r.ok()) << errorsOf(r);
  EXPECT_EQ(r.report.outside, 1u);

  Geometry huge;
  huge.pageWidth = 1L << 30;
  huge.pageHeight = 10;
  // A fixed page 2^30 columns wide is rejected from the geometry alone, at offset 0, before any
  // byte is used.
  r = run(far, huge);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].offset, 0u);
  EXPECT_NE(r.errors[0].message.find("geometry"), std::string::npos);
}

// ------------------------------------------------------------------ the sheet

// A 720 x 360 dpi grid (page unit 1/360 inch) with nozzle rows 2 rasters apart, on a sheet of 100 x 80
// page units, whose page format starts the head 5 units above the sheet's top edge.
StreamBuilder onSheet() {
  StreamBuilder s;
  // A row step of 80/14400 inch is 1/180 inch, two rasters at 360 dpi; 100 x 80 page units of
  // 1/360 inch make 200 columns by 80 rasters; top -5 starts the head 5 rasters above the top
  // edge.
  s.grid(720, 360).rasterUnit(14400, 80, 20).paperSize(100, 80).pageFormat(-5, 70);
  return s;
}

TEST(Sheet, ThePageIsTheWholeSheetAndTheHeadStartsAtThePageFormatsTop) {
  Geometry g;
  g.topOffset = 2;
  g.leftOffset = -10;  // the sheet's left edge lies 10 columns left of position 0
  StreamBuilder s = onSheet();
  // Raster 20 less 5 (page format top) less 2 (topOffset) is 13; column 4 less -10 is column 14.
  s.vmove(20).hpos(4).raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr().ff();
  s.ff();  // a sheet with nothing printed on it
  Options sheet;
  sheet.onSheet = true;
  Result r = run(s, g, sheet);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  ASSERT_EQ(r.pages.size(), 2u);
  for (const Page& p : r.pages) {
    EXPECT_TRUE(p.sheet);
    EXPECT_EQ(p.width, 200) << "100/360 inch across is 200 columns at 720 dpi";
    EXPECT_EQ(p.height, 80);
  }
  EXPECT_EQ(dotsOf(r.pages[0]), (std::vector<Dot>{{kBlack, 14, 20 - 5 - 2, 1}}));
  EXPECT_TRUE(dotsOf(r.pages[1]).empty());
  EXPECT_EQ(r.pages[1].hRes, 720u);
  EXPECT_NE(formatReport(r).find("page 2: 200 x 80 dots at 720 x 360 dpi (the whole sheet), ended by a form feed"),
            std::string::npos)
      << formatReport(r);

  // Off the sheet, the page begins where the head starts and reaches as far as its dots.
  r = run(s, g);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  EXPECT_FALSE(r.pages[0].sheet);
  EXPECT_EQ(dotsOf(r.pages[0]), (std::vector<Dot>{{kBlack, 14, 20 - 2, 1}}));
  // Off the sheet only topOffset applies: raster 18, and the page ends one raster past it.
  EXPECT_EQ(r.pages[0].height, 19);
  // A page with no dots and no sheet has no width.
  EXPECT_EQ(r.pages[1].width, 0);

  // Dots past the sheet's edges are outside it.
  StreamBuilder past = onSheet();
  // Raster 2 - 5 = -3 lies above the sheet.
  past.vmove(2).raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr();  // above the top edge
  // The moves add up to raster 82, which is 77 on the sheet; 0x81 puts dots at columns 195 and
  // 202, the second past 200.
  past.vmove(80).hpos(195).raster(kRasterK, 0, 1, 1, 1).raw({0x81}).cr().ff();  // column 195 in, 202 out
  r = run(past, Geometry(), sheet);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  EXPECT_EQ(dotsOf(r.pages[0]), (std::vector<Dot>{{kBlack, 195, 77, 1}}));
  EXPECT_EQ(r.report.outside, 2u);
}

TEST(Sheet, APageTakesTheGeometryEntryOfItsGridAndInkSet) {
  Geometry g;
  std::string error;
  ASSERT_TRUE(parseGeometry("offset K 16\noffset M 16\n"
                            "grid 720x360 colour\nleft -10\n"
                            "grid 720x360 mono\nleft -10\ntop 8\ndot-width 2\n",
                            g, error))
      << error;
  Options sheet;
  sheet.onSheet = true;
  // Colour: the general nozzle offsets, the entry's left offset.
  StreamBuilder colour = onSheet();
  colour.vmove(10).hpos(0).raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr().ff();
  Result r = run(colour, g, sheet);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  // The entry's left -10 moves column 0 to 10; K's 16 nozzle rows, two rasters apart, add 32: 10 -
  // 5 + 32 = 37.
  EXPECT_EQ(dotsOf(r.pages[0]), (std::vector<Dot>{{kBlack, 10, 10 - 5 + 16 * 2, 1}}));
  EXPECT_EQ(r.pages[0].dotWidth, 1);
  EXPECT_TRUE(r.warnings.empty());
  // Mono mode: the mono entry, which starts the head higher.
  StreamBuilder mono = onSheet();
  mono.monoMode().vmove(10).hpos(0).raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr().ff();
  r = run(mono, g, sheet);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  // The mono entry's top 8 lifts the dot eight rasters, to 29, and its dot-width 2 is reported on
  // the page.
  EXPECT_EQ(dotsOf(r.pages[0]), (std::vector<Dot>{{kBlack, 10, 10 - 5 - 8 + 16 * 2, 1}}));
  EXPECT_TRUE(r.pages[0].mono);
  EXPECT_EQ(r.pages[0].dotWidth, 2);
  // A grid without an entry: the general settings, and a warning.
  StreamBuilder other;
  // No paper size or page format here; a 360 x 360 grid has no entry and takes the general K
  // offset: 16 rows two rasters apart, 10 + 32 = 42.
  other.grid(360, 360).rasterUnit(14400, 80, 40).vmove(10).raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr().ff();
  r = run(other, g, sheet);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  EXPECT_EQ(dotsOf(r.pages[0]), (std::vector<Dot>{{kBlack, 0, 10 + 16 * 2, 1}}));
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0], "page 1: the geometry has no entry for the 360 x 360 dpi grid in colour; placed with its "
                           "general settings");
  EXPECT_NE(formatReport(r).find("warning: page 1: the geometry has no entry"), std::string::npos);
}

// ------------------------------------------------------------------ geometry description

TEST(GeometryText, ReadsEverySettingAndNamesTheBadLine) {
  Geometry g;
  std::string error;
  // Settings come one per line or split by ';', ink letters in either case, and a line starting
  // with # is accepted.
  ASSERT_TRUE(parseGeometry("# plugin_a colour\nhres 720\nvres 720; top 186\nleft 40\n"
                            "offset K 16\noffset m 16\noffset Y 32\ncolour 0x06 K 2\nwidth 5953\nheight 8224\nshort-bpd 2\n",
                            g, error))
      << error;
  EXPECT_EQ(g.hRes, 720u);
  EXPECT_EQ(g.vRes, 720u);
  EXPECT_EQ(g.topOffset, 186);
  EXPECT_EQ(g.leftOffset, 40);
  EXPECT_EQ(g.nozzleOffset[kBlack], 16);
  EXPECT_EQ(g.nozzleOffset[kMagenta], 16);
  EXPECT_EQ(g.nozzleOffset[kYellow], 32);
  EXPECT_EQ(g.nozzleOffset[kCyan], 0);
  ASSERT_EQ(g.extraColours.size(), 1u);
  EXPECT_EQ(g.extraColours[0].code, 0x06);
  EXPECT_EQ(g.extraColours[0].nozzleOffset, 2);
  EXPECT_EQ(g.pageWidth, 5953);
  EXPECT_EQ(g.pageHeight, 8224);
  EXPECT_EQ(g.shortHeaderBitsPerDot, 2);

  // Entries per grid and ink set start from the general settings.
  ASSERT_TRUE(parseGeometry("offset K 16\ngrid 1440x720 colour\nleft -168\ndot-width 2\ngrid 360x360 mono\ntop 48\n"
                            "offset K 0\n",
                            g, error))
      << error;
  ASSERT_EQ(g.grids.size(), 2u);
  EXPECT_EQ(g.grids[0].hRes, 1440u);
  EXPECT_EQ(g.grids[0].vRes, 720u);
  EXPECT_FALSE(g.grids[0].mono);
  EXPECT_EQ(g.grids[0].leftOffset, -168);
  EXPECT_EQ(g.grids[0].topOffset, 186);
  EXPECT_EQ(g.grids[0].nozzleOffset[kBlack], 16);
  EXPECT_EQ(g.grids[0].dotWidth, 2);
  EXPECT_TRUE(g.grids[1].mono);
  EXPECT_EQ(g.grids[1].topOffset, 48);
  EXPECT_EQ(g.grids[1].leftOffset, 40);
  EXPECT_EQ(g.grids[1].nozzleOffset[kBlack], 0);
  EXPECT_EQ(g.grids[1].dotWidth, 1);
  EXPECT_EQ(g.nozzleOffset[kBlack], 16) << "the general settings stay as they were";
  EXPECT_EQ(g.dotWidth, 1);

  const char* bad[][2] = {{"top 1\nfrobnicate 3\n", "line 2: unknown setting"},
                          {"offset Q 1", "unknown ink 'Q'"},
                          {"hres 72x", "bad number"},
                          {"short-bpd 3", "1 or 2"},
                          {"colour 0x100 K 1", "bad colour code"},
                          {"width", "takes one number"},
                          {"dot-width 0", "bad number"},
                          {"grid 720 colour", "grid takes a dot grid and an ink set"},
                          {"grid 720x720 cmyk", "grid takes a dot grid and an ink set"},
                          {"grid 720x720 mono\ngrid 720x720 mono", "line 2: grid 720x720 mono given twice"},
                          {"grid 720x720 mono\nhres 720", "'hres' applies to the whole stream"}};
  // Each bad text goes into a fresh Geometry; the error names the setting and, for texts of
  // several lines, the line.
  for (const auto& b : bad) {
    Geometry h;
    EXPECT_FALSE(parseGeometry(b[0], h, error)) << b[0];
    EXPECT_NE(error.find(b[1]), std::string::npos) << error;
  }
}

TEST(GeometryText, TheResolutionOfTheGeometryServesAStreamWithoutUnitCommand) {
  Geometry g;
  g.hRes = 360;
  g.vRes = 360;
  StreamBuilder s;
  // No unit command: the geometry's 360 x 360 supplies the grid, and 40/14400 inch is one raster
  // and one column of it.
  s.rasterUnit(14400, 40, 40).raster(kRasterK, 0, 1, 1, 1).raw({0x80}).cr().ff();
  const Result r = run(s, g);
  ASSERT_TRUE(r.ok()) << errorsOf(r);
  EXPECT_EQ(r.pages[0].hRes, 360u);
  EXPECT_EQ(r.pages[0].ink[kBlack].dots, 1u);
}

}  // namespace
