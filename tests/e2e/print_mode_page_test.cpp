// Every row of plugin_a's colour and mono print-mode tables prints a test page through the dlopen'd
// plug-in, and the printer stream is read back with the project's printer-stream decoder, which shares
// no code with the plug-in. What every page must show:
// - the stream decodes without error, no dot is printed twice, no dot lies off the page;
// - white prints no dot in any ink;
// - full black prints the largest black dot at every position (colour pages add colour ink under it);
// - a grey ramp prints no less black, and no less ink in all, where it is darker; on mono pages black is
//   the only ink, so that is monotone ink per plane;
// - colour pages: the grey ramp is neutral (cyan, magenta and yellow alike); a ramp of each colour ink
//   prints that ink, monotone, and nothing else; pure primaries print their ink in full and secondaries
//   their two inks, and nothing else;
// - the page printed again in bands of other heights prints the same dots.
//
// Along the grey ramp of a colour page the colour inks are not monotone, by the colour tables' design:
// they rise through the light half and fall again towards black, where black takes over and the
// total-ink limit leaves room only for the few colour dots of a rich black. Each colour ink's
// monotonicity is therefore checked on its own ramp, where the tables promise it.
//
// Tolerance of the monotone checks: error diffusion keeps ink but moves it; across the side of a ramp
// step it carries at most about one dot's worth of error per raster row. Counts are taken on each step's
// interior (6 dots and rasters in from its edges), and a step may show up to one dot per interior row
// fewer than the lighter step before it. A real inversion (a dot size printed with the wrong code, a
// level table running backwards, planes swapped) loses hundreds of dots a step.
//
// Where the page lies in the decoded stream: the head starts at a top offset that depends on the mode
// (weave tables), and the stream does not say which nozzle-row offset the engine assumed for the black
// nozzles of a mono job. Neither is pinned here; the page starts with a full-width black bar, and the
// first black raster and column decoded are taken as the page's corner. Every other area, every ink and
// every other page of the job is then checked against that corner, so inks printed out of register, or
// pages that move, fail. The corner's column must still be the left margin the job asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "plugin.h"
#include "plugin_a.h"
#include "prtdecode/decode.h"

namespace {

using prtdecode::kBlack;
using prtdecode::kCyan;
using prtdecode::kInkCount;
using prtdecode::kMagenta;
using prtdecode::kYellow;

const char* Keyword(int list, int value) {
  for (const CONV_ENTRY* e = plugin_a::master_param_list[list]; e && e->name; ++e)
    if (e->value == value) return e->name;
  return nullptr;
}

struct RowCase {
  bool colour;
  int row;
};

const PRINT_MODE_TABLE& TableOf(bool colour) {
  return colour ? *plugin_a::profile.colourModes : *plugin_a::profile.monoModes;
}

const PRINT_MODE_ROW& RowOf(const RowCase& c) { return TableOf(c.colour).rows[c.row]; }

std::vector<RowCase> AllRows() {
  std::vector<RowCase> out;
  for (bool colour : {true, false})
    for (int r = 0; r < TableOf(colour).count; ++r) out.push_back({colour, r});
  return out;
}

std::string Name(const RowCase& c) {
  const PRINT_MODE_ROW& m = RowOf(c);
  std::ostringstream o;
  o << (c.colour ? "colour" : "mono") << "_row" << c.row << "_" << Keyword(LIST_MEDIA_TYPE, m.mediaType) << "_"
    << m.srcRes << "_" << Keyword(LIST_LEVEL, m.level) << "_" << m.prtResX << "x" << m.prtResY;
  return o.str();
}

// ---- The test page, in printer dots (x) and rasters (y), so that every mode prints the same picture.
// Widths are multiples of 6 dots and heights of 2 rasters: every area starts on a whole source pixel at
// every source resolution (a source pixel is 3 dots at 120 dpi, half a dot at 720 dpi across 360 dpi),
// and pairs of source pixels that share a dot never straddle two areas.

struct Area {  // half-open
  long x0, y0, x1, y1;
  long Dots() const { return (x1 - x0) * (y1 - y0); }
  long Rows() const { return y1 - y0; }
  Area Inner() const { return {x0 + kBorder, y0 + kBorder, x1 - kBorder, y1 - kBorder}; }
  bool Has(long x, long y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  static constexpr long kBorder = 6;  // where error diffusion settles after an edge
};

// The page is no whole number of bytes of dots wide, and the left margin (below) no whole byte either.
constexpr long kWidth = 774;
constexpr long kRampWidth = 768;  // ramps and patches; white to their right
constexpr long kSteps = 16;       // levels 255, 238, ..., 0
constexpr long kStepWidth = kRampWidth / kSteps;
constexpr long kPatches = 6;
constexpr long kPatchWidth = kRampWidth / kPatches;
// Long enough for every weave's header, middle and footer phases: the mono weaves fail a page shorter
// than 330 rasters at 360 x 720 (188 at 360 x 360, 142 at 480 x 240).
constexpr long kHeight = 472;

const Area kBlackBar{0, 0, kWidth, 24};
const Area kWhiteBar{0, 24, kWidth, 48};
const Area kGreyRamp{0, 48, kRampWidth, 144};
// Colour pages: a ramp of each colour ink, then the primaries and secondaries; white on mono pages.
const Area kInkRamps[3] = {{0, 144, kRampWidth, 216}, {0, 216, kRampWidth, 288}, {0, 288, kRampWidth, 360}};
const int kInkOfRamp[3] = {kCyan, kMagenta, kYellow};
const Area kWhiteGap{0, 360, kWidth, 376};
const Area kPatchBar{0, 376, kRampWidth, 448};
const Area kWhiteFoot{0, 448, kWidth, kHeight};
const Area kWhiteRight{kRampWidth, 48, kWidth, 448};

struct Rgb {
  unsigned char v[3];
};

// Primaries and secondaries, and the inks each prints: a primary its own ink, a secondary its two.
struct Patch {
  Rgb rgb;
  int inks[2];  // -1: none
};
const Patch kPatchList[kPatches] = {
    {{{0, 255, 255}}, {kCyan, -1}},       {{{255, 0, 255}}, {kMagenta, -1}}, {{{255, 255, 0}}, {kYellow, -1}},
    {{{255, 0, 0}}, {kMagenta, kYellow}}, {{{0, 255, 0}}, {kCyan, kYellow}}, {{{0, 0, 255}}, {kCyan, kMagenta}},
};

unsigned char StepLevel(long step) { return static_cast<unsigned char>(255 - 17 * step); }
Area Step(const Area& ramp, long s) {
  return {ramp.x0 + s * kStepWidth, ramp.y0, ramp.x0 + (s + 1) * kStepWidth, ramp.y1};
}
Area PatchArea(long p) { return {p * kPatchWidth, kPatchBar.y0, (p + 1) * kPatchWidth, kPatchBar.y1}; }

Rgb ColourAt(long x, long y, bool colour) {
  if (kBlackBar.Has(x, y)) return {{0, 0, 0}};
  if (kGreyRamp.Has(x, y)) {
    const unsigned char v = StepLevel(x / kStepWidth);
    return {{v, v, v}};
  }
  if (colour) {
    for (int r = 0; r < 3; ++r)
      if (kInkRamps[r].Has(x, y)) {
        Rgb c{{255, 255, 255}};
        c.v[r] = StepLevel(x / kStepWidth);  // cyan takes red away, magenta green, yellow blue
        return c;
      }
    if (kPatchBar.Has(x, y)) return kPatchList[x / kPatchWidth].rgb;
  }
  return {{255, 255, 255}};
}

// ---- Printing.

// The pages of one job: a colour mode each, and the band heights the host cycles through.
struct PageRun {
  const char* colourMode;
  std::vector<long> bandLines;
};
const PageRun kPages[] = {
    {"PHOTO", {37}},
    {"GRAPH", {37}},
    {"NONE", {37}},
    {"PHOTO", {1, 2, 64, 3, 5}},  // the first page again, cut otherwise
};
constexpr size_t kPageCount = sizeof kPages / sizeof kPages[0];

struct Job {
  RowCase c;
  long srcWidth, srcHeight;  // source pixels
  int leftMargin;            // source pixels, as the host gives it
  long expectLeft;           // dots: the margin less what the plug-in takes off (42/360 inch): 15/360 inch
};

Job JobOf(const RowCase& c) {
  const PRINT_MODE_ROW& m = RowOf(c);
  Job j{c, kWidth * m.srcRes / m.prtResX, kHeight * m.srcRes / m.prtResY, 0, 0};
  j.leftMargin = 42 * m.srcRes / 360 + 5 * m.srcRes / 120;
  j.expectLeft = 15L * m.prtResX / 360;
  return j;
}

// Prints every page of kPages in one job with the row's keywords; the stream, or what failed.
std::string PrintJob(Plugin& plugin, const Job& j, std::vector<uint8_t>& bytes) {
  const PRINT_MODE_ROW& m = RowOf(j.c);
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  if (!stream) return "no memory stream";
  LIBPRT_JOB_PARAM job = DefaultJob(stream);
  const std::string resolution = std::to_string(m.srcRes);
  job.colorFormat = j.c.colour ? "COLOR" : "MONO";
  job.resolution = resolution.c_str();
  job.mediaType = Keyword(LIST_MEDIA_TYPE, m.mediaType);
  job.level = Keyword(LIST_LEVEL, m.level);
  job.highSpeed = m.speedGate == 1 ? "ON" : "OFF";
  job.leftMargin = j.leftMargin;
  job.topMargin = 0;
  job.printAreaWidth = static_cast<int32_t>(j.srcWidth);
  job.printAreaLength = static_cast<int32_t>(j.srcHeight);

  std::string failure;
  LIBPRT_HANDLE* h = nullptr;
  int rc = plugin.init(&h, &job);
  if (rc != 0) failure = "init returned " + std::to_string(rc);
  const int bytesPerPixel = j.c.colour ? 3 : 1;
  const long stride = j.srcWidth * bytesPerPixel + 5;  // lines padded, as a host may pad them
  std::vector<unsigned char> band;
  for (const PageRun& run : kPages) {
    if (!failure.empty()) break;
    const std::string what = run.colourMode;
    const LIBPRT_PAGE_PARAM page{run.colourMode, "ED", {0, 0, 0, 0, 0, 0}};
    if ((rc = plugin.page_init(h, &page)) != 0) {
      failure = what + ": page_init returned " + std::to_string(rc);
      break;
    }
    size_t cut = 0;
    for (long y0 = 0; y0 < j.srcHeight && failure.empty();) {
      const long lines = std::min(run.bandLines[cut++ % run.bandLines.size()], j.srcHeight - y0);
      // The plug-in rewrites the band in place, so it is made afresh for every call.
      band.assign(static_cast<size_t>(stride * lines), 0xA5);
      for (long l = 0; l < lines; ++l) {
        unsigned char* p = &band[static_cast<size_t>(l * stride)];
        const long yd = (y0 + l) * m.prtResY / m.srcRes;
        for (long x = 0; x < j.srcWidth; ++x) {
          const Rgb c = ColourAt(x * m.prtResX / m.srcRes, yd, j.c.colour);
          for (int k = 0; k < bytesPerPixel; ++k) *p++ = c.v[k];
        }
      }
      const LIBPRT_BAND b{static_cast<int32_t>(j.srcWidth), static_cast<int32_t>(stride), static_cast<int32_t>(lines),
                          band.data()};
      if ((rc = plugin.out(h, &b)) != 0)
        failure = what + ": out returned " + std::to_string(rc) + " at line " + std::to_string(y0);
      y0 += lines;
    }
    if (failure.empty() && (rc = plugin.page_end(h, 0)) != 0)
      failure = what + ": page_end returned " + std::to_string(rc);
  }
  if (h && (rc = plugin.end(h)) != 0 && failure.empty()) failure = "end returned " + std::to_string(rc);
  std::fclose(stream);
  bytes.assign(buffer, buffer + size);
  std::free(buffer);
  return failure;
}

// ---- Reading the page back.

prtdecode::Geometry HeadGeometry() {
  // plugin_a's head: nozzle-row offsets of the inks (as models/plugin_a/plugin_a.geom gives them).
  prtdecode::Geometry g;
  g.nozzleOffset[kBlack] = 16;
  g.nozzleOffset[kCyan] = 0;
  g.nozzleOffset[kMagenta] = 16;
  g.nozzleOffset[kYellow] = 32;
  return g;
}

// Dots of one ink in an area: how many have at least size 1, 2 and 3 (index 1..3), and the sum of the
// sizes.
struct Count {
  long atLeast[4] = {};
  long Ink() const { return atLeast[1] + atLeast[2] + atLeast[3]; }
};

Count CountDots(const prtdecode::Plane& p, const Area& a) {
  Count c;
  for (long y = a.y0; y < a.y1; ++y)
    for (long x = a.x0; x < a.x1; ++x) {
      const unsigned v = p.at(x, y);
      for (unsigned s = 1; s <= v; ++s) ++c.atLeast[s];
    }
  return c;
}

std::string Counts(const std::vector<Count>& steps, int bits) {
  std::ostringstream o;
  for (const Count& n : steps) {
    o << " " << n.atLeast[1];
    for (int s = 2; s <= (bits == 2 ? 3 : 1); ++s) o << "/" << n.atLeast[s];
  }
  return o.str();
}

// Failures of one page, in words; the first forty are kept.
class Findings {
 public:
  void Add(const std::string& what) {
    if (list_.size() < 40) list_.push_back(what);
  }
  const std::vector<std::string>& List() const { return list_; }

 private:
  std::vector<std::string> list_;
};

// Each share (any dot, medium or large, large) never falls by more than the tolerance from one step to
// the next darker one.
void ExpectMonotone(const std::vector<Count>& steps, long tolerance, int bits, const std::string& what, Findings& f) {
  for (int s = 1; s <= (bits == 2 ? 3 : 1); ++s)
    for (size_t i = 1; i < steps.size(); ++i)
      if (steps[i].atLeast[s] + tolerance < steps[i - 1].atLeast[s]) {
        f.Add(what + ": less ink at step " + std::to_string(i) + " than at step " + std::to_string(i - 1) + ":" +
              Counts(steps, bits));
        return;
      }
}

std::vector<Count> RampCounts(const prtdecode::Plane& p, const Area& ramp) {
  std::vector<Count> out;
  for (long s = 0; s < kSteps; ++s) out.push_back(CountDots(p, Step(ramp, s).Inner()));
  return out;
}

void CheckPage(const prtdecode::Page& page, const RowCase& c, Findings& f) {
  const PRINT_MODE_ROW& m = RowOf(c);
  const int bits = m.bitsPerPixel;
  const unsigned full = (1u << bits) - 1;
  const prtdecode::Plane* planes = page.planes;
  const int lastInk = c.colour ? kYellow : kBlack;  // the job's inks are 0..lastInk
  auto name = [](int ink) { return std::string(prtdecode::inkName(ink)); };

  if (!page.endedByFormFeed) f.Add("no form feed");
  for (int ink = 0; ink < kInkCount; ++ink) {
    const prtdecode::InkStats& st = page.ink[ink];
    if (st.overprinted) f.Add(name(ink) + ": " + std::to_string(st.overprinted) + " dots printed twice");
    if (st.outside) f.Add(name(ink) + ": " + std::to_string(st.outside) + " dots off the page");
    if (ink > lastInk && st.dots) f.Add(name(ink) + ": " + std::to_string(st.dots) + " dots of an ink the job lacks");
    if (planes[ink].bitsPerDot && planes[ink].bitsPerDot != bits)
      f.Add(name(ink) + " printed with " + std::to_string(planes[ink].bitsPerDot) + " bits a dot");
  }

  // Full black: the largest black dot everywhere, in the bar and in the ramp's last step.
  for (const Area& black : {kBlackBar, Step(kGreyRamp, kSteps - 1).Inner()}) {
    const long n = CountDots(planes[kBlack], black).atLeast[full];
    if (n != black.Dots())
      f.Add("black at y " + std::to_string(black.y0) + " not solid: " + std::to_string(n) + " of " +
            std::to_string(black.Dots()) + " positions have the largest dot");
  }

  // White: no dot of any ink, edges included.
  std::vector<Area> white = {kWhiteBar, kWhiteGap, kWhiteFoot, kWhiteRight, Step(kGreyRamp, 0)};
  if (c.colour) {
    for (const Area& r : kInkRamps) white.push_back(Step(r, 0));
  } else {
    white.insert(white.end(), {kInkRamps[0], kInkRamps[1], kInkRamps[2], kPatchBar});
  }
  for (const Area& a : white)
    for (int ink = 0; ink < kInkCount; ++ink)
      if (const long n = CountDots(planes[ink], a).atLeast[1])
        f.Add(name(ink) + ": " + std::to_string(n) + " dots in white at x " + std::to_string(a.x0) + " y " +
              std::to_string(a.y0));

  // Grey ramp: black monotone; the ink of all planes rising at every step; colour inks alike.
  const long tolerance = Step(kGreyRamp, 0).Inner().Rows();
  std::vector<Count> grey[kInkCount];
  for (int ink = 0; ink <= lastInk; ++ink) grey[ink] = RampCounts(planes[ink], kGreyRamp);
  ExpectMonotone(grey[kBlack], tolerance, bits, "grey ramp, K", f);
  for (long s = 1; s < kSteps; ++s) {
    long before = 0, now = 0;
    for (int ink = 0; ink <= lastInk; ++ink) {
      before += grey[ink][s - 1].Ink();
      now += grey[ink][s].Ink();
    }
    if (now <= before)
      f.Add("grey ramp: no more ink at step " + std::to_string(s) + " (" + std::to_string(now) + ") than before (" +
            std::to_string(before) + ")");
  }
  if (!c.colour) return;
  for (int ink : {kMagenta, kYellow}) {
    bool neutral = true;
    for (long s = 0; s < kSteps; ++s)
      for (int k = 1; k <= static_cast<int>(full); ++k)
        neutral = neutral && std::labs(grey[ink][s].atLeast[k] - grey[kCyan][s].atLeast[k]) <= tolerance;
    if (!neutral)
      f.Add("grey ramp not neutral: C" + Counts(grey[kCyan], bits) + ", " + name(ink) + Counts(grey[ink], bits));
  }

  // Colour ink ramps: their own ink monotone, no other ink.
  for (int r = 0; r < 3; ++r) {
    const int own = kInkOfRamp[r];
    const long tol = Step(kInkRamps[r], 0).Inner().Rows();
    ExpectMonotone(RampCounts(planes[own], kInkRamps[r]), tol, bits, name(own) + " ramp", f);
    for (int ink = 0; ink <= lastInk; ++ink)
      if (ink != own)
        for (long s = 0; s < kSteps; ++s)
          if (const long n = CountDots(planes[ink], Step(kInkRamps[r], s).Inner()).atLeast[1])
            f.Add(name(ink) + ": " + std::to_string(n) + " dots on the " + name(own) + " ramp, step " +
                  std::to_string(s));
  }

  // Primaries in full; secondaries with both their inks, nothing else. A secondary's two inks share the
  // total-ink limit: on plain paper at one bit a dot each covers about half the positions, and less
  // again where GRAPH pages shift the inks; a quarter is the floor.
  for (long p = 0; p < kPatches; ++p) {
    const Area a = PatchArea(p).Inner();
    const Patch& patch = kPatchList[p];
    const bool secondary = patch.inks[1] >= 0;
    for (int ink = 0; ink <= lastInk; ++ink) {
      const bool own = ink == patch.inks[0] || ink == patch.inks[1];
      const Count n = CountDots(planes[ink], a);
      const std::string where = name(ink) + " in patch " + std::to_string(p) + ": ";
      if (!own && n.atLeast[1]) f.Add(where + std::to_string(n.atLeast[1]) + " dots of an ink it must not print");
      if (own && !secondary && n.atLeast[full] != a.Dots())
        f.Add(where + std::to_string(n.atLeast[full]) + " of " + std::to_string(a.Dots()) +
              " positions with the largest dot");
      if (own && secondary && 4 * n.atLeast[1] < a.Dots())
        f.Add(where + "only " + std::to_string(n.atLeast[1]) + " of " + std::to_string(a.Dots()) + " positions");
    }
  }
}

class EveryPrintMode : public testing::TestWithParam<RowCase> {};

}  // namespace

TEST_P(EveryPrintMode, PrintsTheTestPage) {
  const RowCase c = GetParam();
  Plugin plugin("plugin_a");
  ASSERT_TRUE(plugin.ok()) << plugin.error();
  const Job j = JobOf(c);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(PrintJob(plugin, j, bytes), "");

  // First reading: where the black bar starts on each page.
  const prtdecode::Result first = prtdecode::decode(bytes.data(), bytes.size(), HeadGeometry());
  ASSERT_TRUE(first.ok()) << first.errors.front().message << " at byte " << first.errors.front().offset;
  ASSERT_EQ(first.pages.size(), kPageCount);
  long left = -1, top = -1;
  for (size_t p = 0; p < kPageCount; ++p) {
    const prtdecode::Plane& k = first.pages[p].planes[kBlack];
    long x0 = k.width, y0 = k.height;
    for (long y = 0; y < k.height; ++y)
      for (long x = 0; x < k.width; ++x)
        if (k.at(x, y)) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
        }
    ASSERT_LT(y0, k.height) << "page " << p + 1 << ": no black printed";
    if (p == 0) {
      left = x0;
      top = y0;
    }
    EXPECT_EQ(x0, left) << "page " << p + 1 << " moved sideways";
    EXPECT_EQ(y0, top) << "page " << p + 1 << " moved down";
  }
  EXPECT_EQ(left, j.expectLeft) << "left margin";

  // Second reading: the page placed at that corner with its size, so that dots off it count as outside.
  prtdecode::Geometry geo = HeadGeometry();
  geo.leftOffset = left;
  geo.topOffset = top;
  geo.pageWidth = kWidth;
  geo.pageHeight = kHeight;
  const prtdecode::Result res = prtdecode::decode(bytes.data(), bytes.size(), geo);
  ASSERT_TRUE(res.ok()) << res.errors.front().message << " at byte " << res.errors.front().offset;
  ASSERT_EQ(res.pages.size(), kPageCount);
  EXPECT_EQ(res.report.reverseMoves, 0u) << "the paper fed backwards";
  EXPECT_TRUE(res.report.jobEnd) << "no end of job";
  for (size_t p = 0; p < kPageCount; ++p) {
    Findings f;
    CheckPage(res.pages[p], c, f);
    for (const std::string& s : f.List())
      ADD_FAILURE() << "page " << p + 1 << " (" << kPages[p].colourMode << "): " << s;
  }
  // The last page is the first one cut into other bands.
  for (int ink = 0; ink < kInkCount; ++ink)
    EXPECT_TRUE(res.pages[kPageCount - 1].planes[ink].data == res.pages[0].planes[ink].data)
        << prtdecode::inkName(ink) << ": the page cut into other bands prints other dots";
}

INSTANTIATE_TEST_SUITE_P(PluginA, EveryPrintMode, testing::ValuesIn(AllRows()),
                         [](const testing::TestParamInfo<RowCase>& i) { return Name(i.param); });
