// Colour as it prints: the 24-patch colour checker and a 17-step grey wedge printed through the dlopen'd
// plug-in, decoded, soft-proofed as the decoder previews it, and scored with CIEDE2000 in the modes whose
// colour tables are made by inverting the reference printer model: against the chart's own colours
// (sRGB, relative to the paper's white), which mostly measures the gamut, and against where the table
// aims each colour (its shadow knee and gamut mapping, as the generator wrote them), which measures the
// tables.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "aim.h"
#include "driver.h"
#include "local_time.h"
#include "prtdecode/decode.h"
#include "prtdecode/preview.h"

namespace {

// The colour checker's published sRGB values, in its order (six a row).
constexpr std::uint8_t kChecker[24][3] = {
    {115, 82, 68},  {194, 150, 130}, {98, 122, 157},  {87, 108, 67},   {133, 128, 177}, {103, 189, 170},
    {214, 126, 44}, {80, 91, 166},   {193, 90, 99},   {94, 60, 108},   {157, 188, 64},  {224, 163, 46},
    {56, 61, 150},  {70, 148, 73},   {175, 54, 60},   {231, 199, 31},  {187, 86, 149},  {8, 133, 161},
    {243, 243, 242}, {200, 200, 200}, {160, 160, 160}, {122, 122, 121}, {85, 85, 85},   {52, 52, 52}};
constexpr int kWedge = 17;  // greys 0, 16, ..., 240, 255
constexpr int kColumns = kWedge, kRows = 5;
// A patch is 40 dots across and 40 down (1/18 inch square at 720 x 720), 1/18 inch on finer grids: its
// measured middle then holds as many dots at 360 dpi as at 720, as an instrument's aperture would.
constexpr int kPatchDots = 40;

int wedgeGrey(int i) { return std::min(255, 16 * i); }

// The regions of the chart, each printed as a page of its own: the checker, its last row (the greys) alone,
// the wedge.
enum class Region { Checker, Greys, Wedge };

// The chart at the job's resolution: the checker in the first four rows, the wedge below, white after;
// one region on a page (see printChart).
class Chart : public host::LineSource {
 public:
  Chart(const host::PageFormat& f, int patchX, int patchY, Region region)
      : format_(f), patchX_(patchX), patchY_(patchY), region_(region) {}
  // A grey job's lines hold one channel: the wedge prints the same levels there.
  void renderLine(int y, std::uint8_t* out) override {
    const std::size_t channels = std::size_t(format_.channels);
    std::memset(out, 255, std::size_t(format_.width) * channels);
    const int row = y / patchY_;
    for (int x = 0; x < format_.width && x / patchX_ < kColumns; ++x) {
      const int col = x / patchX_;
      std::uint8_t* px = out + std::size_t(x) * channels;
      if ((region_ == Region::Checker || (region_ == Region::Greys && row == 3)) && row < 4 && col < 6) {
        std::memcpy(px, kChecker[row * 6 + col], 3);
      } else if (region_ == Region::Wedge && row == 4) {
        std::memset(px, wedgeGrey(col), channels);
      }
    }
  }

 private:
  host::PageFormat format_;
  int patchX_, patchY_;
  Region region_;
};

class OnePage : public host::PageProvider {
 public:
  OnePage(int patchX, int patchY, Region region) : patchX_(patchX), patchY_(patchY), region_(region) {}
  int pageCount() const override { return 1; }
  std::unique_ptr<host::LineSource> openPage(int, const host::PageFormat& f, std::string&) override {
    return std::unique_ptr<host::LineSource>(new Chart(f, patchX_, patchY_, region_));
  }

 private:
  int patchX_, patchY_;
  Region region_;
};

std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// sRGB (0..1 a channel, encoded) to CIELAB D50 through LittleCMS.
class ToLab {
 public:
  ToLab() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
    xf_ = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
  }
  ~ToLab() { cmsDeleteTransform(xf_); }
  ToLab(const ToLab&) = delete;
  ToLab& operator=(const ToLab&) = delete;
  cmsCIELab operator()(const double rgb[3]) const {
    cmsCIELab out;
    cmsDoTransform(xf_, rgb, &out, 1);
    return out;
  }
  cmsCIELab bytes(const std::uint8_t rgb[3]) const {
    const double v[3] = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
    return (*this)(v);
  }

 private:
  cmsHTRANSFORM xf_;
};

double linear(int v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double encoded(double v) { return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

// The checker scored against the table's aims, dE00: the patches within the gamut against their own
// colours (mean, max), and all 24 against their aims (mean, max).
struct AimScores {
  double inMean, inMax, onMean, onMax;
};
// What a table should reach: coated media, and plain and fine paper. Rows below these hold their figures
// 0.05 to 0.1 above today's (room for rounding between builds), for these reasons:
// - Coated media: every aim lies within the inks' reach (solved with black free, the checker's aims on
//   glossy paper at 720 x 720 print within 0.2 on average), so what the rows miss is the tables', not the
//   inks'. PHOTO tables hold the blues' chroma to the printer's corner (the map's chroma knee): the blend
//   alone aimed them up to 1.4 times beyond it, the checker's dark blue 2.4 past the gamut's edge, and the
//   prints fell 3.6 to 4.9 short of those aims (now 1.4 to 1.7, and 3.2 on super fine paper; the blue no
//   longer counts within the gamut). BASE tables keep the blend: with the knee their blues printed lighter
//   through the BASE rule's black (purplish blue 3.1 -> 4.9 off on plugin_i's glossy paper). The colour
//   inks alone print a neutral as dark as L* 34 on glossy paper, and the black of the lighter greys is the
//   ramp that meets that step; PHOTO tables start a purple's or a blue's ramp as much deeper as their
//   colour inks reach at its hue and chroma (up to 9 L*), and from 720 dpi across such colours give that
//   black up from a lower chroma. The relaxation
//   that keeps the tables smooth draws each node toward its neighbours and, as far as its own solution is
//   trusted (little black, room under the limit, a print on its aim, inks in line with its neighbours'),
//   toward that solution, fading smoothly. In PHOTO tables, as a node's black rises, a regularised
//   inversion takes over: each pass a step toward the aim weighed against the neighbours' mean by how far
//   the colour inks still move the print, so dark colours keep their aims where black does not carry the
//   whole shade (glossy 720 x 720 PHOTO on aim: 3.9 relaxed alone, 1.7 unrelaxed but rough under heavy
//   black, 2.0 screened alone, 1.3 so). What is left lies under heavy black (purple, dark skin: 2.7 to
//   4.2; 6.2 on super fine paper), where many mixes print nearly alike and the nodes follow their
//   neighbours; black never growing as an input lightens (and rising at most 12 levels along a grid line)
//   holds the black there. Purples and blues, which the colour inks print deeper than a neutral, may fall
//   10 levels below the near-grey nodes lighter along their lines (on aim max 5.0 -> 4.5; on super fine
//   paper, where only cool colours fall, 11 levels, and not beside the paper's black, 7.6 -> 6.8), and those
//   near-greys ask no more black than their lightest input's grey node (plugin_i 5.1 -> 4.5; on super fine
//   paper the cool ones, which keep it when the grey pass raises that node: purple 6.5 -> 6.2; glossy
//   360 x 720, where the grey pass leaves the shadow grey nodes near the black they asked for, 5.8 -> 4.7;
//   there the cool near-greys in the shadow fall below that node as well, and a node held above the black
//   it asked for reads its miss under that black, so the regularised step keeps a dark purple's aim rather
//   than its neighbours' yellow: purple 4.23 -> 3.08 off its aim, b* -14.7 -> -16.7 against -22.1; on
//   super fine paper purple's own nodes, 6-14 off under their black, read theirs so: 6.07 -> 5.11, b*
//   -11.4 -> -14.1).
//   A warm node whose colour inks miss its aim under its black takes a little more; on super fine paper,
//   where they reach a dark warm aim only within a narrow band of black, the nearest either way (dark
//   skin 6.8 -> 6.2). On glossy paper at 720 x 720 that band lies at the limit, where the model prints
//   1-2 L* darker than the page: the dark warm nodes there are solved for what their bytes print, held by
//   the regularised step (kept on the limit), and one missing its aim takes the least black under which
//   its print reaches it (dark skin on aim 3.38 -> 1.72). There purple's nodes, held 10 levels below
//   their near-grey's black and above what their aim allows, read their miss under the black they asked
//   for and are held half way to their own solutions, so that they keep less of their neighbours' yellow
//   (purple on aim 2.96 -> 2.51, b* -17.2 -> -17.9 against -22.1; the row's worst patch still). Super
//   fine paper's dark warm nodes are solved for their print too (dark skin 5.82 -> 4.93, purple 5.11 -> 5.05),
//   and its dark browns keep their own cyan-free mix rather than their neighbours' cyan (dark skin 4.95 ->
//   3.59; purple, whose cell moved with them, 5.05 -> 5.16 on aim: the row's worst patch, held by black;
//   its cool near-greys falling 10 levels below their grey node, 4.93 -> 4.69 in gamut, 5.16 -> 4.93 on aim).
//   BASE tables, whose rule lays black early, hand a node to that step as the black it holds above the
//   rule rises (dark colours raised toward the shadow's black), where its solution comes within reach of
//   its aim: glossy 720 x 720 GRAPH checker mean 4.98, max 11.19 screened alone, 4.58 and 10.45
//   so. Super fine paper's tables, under a lower limit, are screened too, but for their dark reds and
//   greens (two colour inks near full), and take the regularised step (on aim 3.0 -> 1.8; relaxed alone
//   their light tones printed greyer than their aims). GRAPH pages also print under the BASE tables' ink
//   shift (on glossy paper cyan -20 %, magenta -36 %, yellow -4 %), which moves their colours off the aims
//   by design.
// - Plain and fine paper: the gamut map moves only colours more than half as chromatic as the sRGB corner
//   of their hue, and plain paper prints far less chroma than that (blue 27 against sRGB's 131), so most
//   of the checker's aims lie outside what the inks print: solved with black free, plugin_a's plain
//   720 x 720 aims print 3.1 away on average and 12.0 at worst (blue). Left unmapped are the lightest
//   greys above the lightness knee (near L* 95), and on plugin_i's plain paper (whose darkest neutral, and
//   so its knee, lies lower) the yellow-green, whose aim is more chromatic than the inks print (5.5 to 7
//   off), and at 360 x 720 the bluish green (printed 7.3 L* darker than its aim, 6.1 off). From 720 dpi
//   across the plain tables' relaxation is screened as on coated media (plugin_i's plain 720 x 720 on aim
//   4.2 -> 3.2), but trusted less far (a teal tongue below cyan otherwise); their PHOTO tables also hold
//   the colourful nodes, whose aims lie outside the gamut and whose solutions sit at the ink limit, whatever
//   their miss and room, lightly and fading under heavy black, over the darker aims and beyond the
//   printer's corners (plugin_a 6.9 -> 6.3, plugin_i 3.2 -> 2.9, and 4.66 -> 4.56 at 1440 x 720, the worst
//   of its patches within the gamut 6.86 -> 6.70: relaxed alone their colour inks drifted
//   toward the near-grey neighbours; plugin_a's worst patch, the purple, is where it was: with the chart's
//   first patch moved -8..+8 levels, 17 dot patterns of the same tables, it reads 18.56-19.23 on the
//   relaxed tables (18.93 on average; this pattern's 18.61 the second lowest) and 18.65-19.15 (18.97) on
//   these: its bound was this pattern's figure, 18.83, plus 0.07). At every resolution plain paper's PHOTO
//   tables' regularised step then holds the colourful nodes below the light tones, those whose aims lie
//   out of reach (half as far) to what their own solutions print: relaxed toward their neighbours, the
//   purples took yellow from the nodes toward grey and red (plugin_i's purple 9.7 off its aim at
//   720 x 720, now 5.0; on aim there 2.9 -> 2.3, at 360 x 720 6.8 -> 2.8, 360 x 360 4.6 -> 2.3,
//   1440 x 720 4.6 -> 2.6; plugin_a's plain 720 x 720 6.3 -> 5.9). Held to the aims themselves, dark blues
//   and magentas reached into the dark band as edged patches in a hue sweep. At 360 across fine paper's
//   tables relax alone, and mid-tones there print darker and greyer than their aims, but for the PHOTO
//   tables' nodes under black whose solutions meet their aims: the regularised step holds those (fine
//   paper 360 x 360 on aim 9.8 -> 9.5). From 720 dpi across plain paper's PHOTO tables then aim their
//   dark out-of-reach colourful nodes at the nearest colour the inks print under the node's black, where
//   that keeps some of the aim's chroma, and the aims file carries the shift, read between the nodes as
//   the table is: the prints barely move (checker means within 0.07, plugin_i's blue 42.3/9.7/-28.2 ->
//   42.2/9.5/-28.3), their aims come to them (plugin_i's blue 7.7 -> 0.8 off its aim, blue-violet 6.1 ->
//   2.3; on aim at 720 x 720 2.28 -> 1.26, max 7.74 -> 3.35; 1440 x 720 2.56 -> 1.86, 7.44 -> 6.02;
//   plugin_a 720 x 720 5.94 -> 3.81, its max, the purple, whose reach is near grey, 18.70 -> 18.12).
//   There the light out-of-reach nodes also keep the nearest landing of their neighbours' mixes, not the
//   one their line carried in: at 1440 x 720 the bluish green's nodes no longer sit beside nodes run to
//   full yellow and relax toward them (6.02 -> 4.86 off its aim, 5.15 -> 3.98 off its colour; on aim
//   1.86 -> 1.84); at 720 x 720, which had no such jumps, it moves 3.35 -> 3.43 (on aim 1.26 -> 1.21,
//   the patches within the gamut 1.13 -> 0.93). So do the 360-across tables, whose relaxation starts from
//   those landings: plugin_i's 360 x 720 bluish green 9.60 -> 7.95 off its aim, 8.87 -> 7.17 off its
//   colour (on aim 2.77 -> 2.65, within the gamut 3.72 -> 3.21, checker 6.18 -> 6.09; plugin_a 5.80 ->
//   5.77; both 360 x 360 rows within 0.01). There, with no aim clipped, the nodes between the clip's
//   bounds keep the leanest of their landings near the nearest, not their line's surplus yellow: the
//   bluish green 7.95 -> 6.08 off its aim, 7.17 -> 5.23 off its colour (on aim 2.65 -> 2.56, within the
//   gamut 3.21 -> 2.67, checker 6.09 -> 6.01, its worst patch, black, 13.19 -> 13.29; plugin_i 360 x 360
//   and plugin_a within 0.04 on the means; plugin_a 360 x 720's purple, out of reach toward grey,
//   16.65 -> 16.87). At 360 dpi across their aims near the blue corner, which holds a quarter of sRGB's
//   chroma, take half the chroma knee: the blue and purplish blue, aimed at chroma 54.7 and 44.4 where the
//   inks print 32, come halfway to their prints, which stay within 0.35 of their figures against sRGB
//   (plugin_i 360 x 360 on aim 2.26 -> 2.06, max 6.76 -> 4.88, the blue 4.34; 360 x 720 2.56 -> 2.33,
//   7.34 -> 5.99, the blue 7.32 -> 4.57 and the max now the bluish green, whose aim it leaves: 6.08 with
//   the knee at a thousandth; checker means within 0.02, 360 x 360's max, black, 13.69 -> 13.80).
constexpr AimScores kCoatedAims = {2.0, 4.0, 2.0, 5.0}, kPlainAims = {3.0, 6.0, 3.0, 6.0};

struct Mode {
  const char* name;
  const char* plugin;
  int resolution;
  const char* mediaType;
  const char* level;
  const char* colorMode;
  unsigned hRes;  // the dot grid across (down: 720)
  int table;      // the colour table the mode prints through (the index text's row for it)
  AimScores aims;
  double checkerMax = 0;  // the worst patch of the checker, dE00
  double checkerMean = 6.0;
  double wedgeCast = 1.5;  // the most |a*| or |b*| of a wedge step above L* 20
  double wedgeMax = 3.5;   // the wedge step farthest from its aim, dE00
  prtdecode::MediaClass media = prtdecode::MediaClass::Coated;
  // The wedge's first step (input 0) prints black ink alone, as text does: lighter than the rich black of
  // the next step (L* 17.5 against 14.7 on plugin_i's glossy paper), still darker than the step after it.
  bool blackAlone = false;
};

// The chart printed in one mode, proofed, each patch's colour averaged over its middle (linear light).
struct Printed {
  cmsCIELab checker[24];
  cmsCIELab greys[6];  // the checker's last row printed alone
  cmsCIELab wedge[kWedge];
};

// Preview pixels are 4/720 inch; the middle 60 % of a patch across and down is measured (6 x 6 of a 1/18
// inch patch's 10 x 10).
constexpr int kShrink = 4;

// `mono`: a grey job (one channel a pixel), which prints black alone; only its wedge is printed.
void printRegion(const Mode& m, const ToLab& toLab, Region region, Printed& out, bool mono = false) {
  host::useFixedLocalTime(true);
  std::string error;
  std::unique_ptr<host::Plugin> plugin =
      host::Plugin::load(std::string(LIBPRT_PLUGIN_DIR) + "/" + m.plugin + ".so", error);
  ASSERT_TRUE(plugin) << error;
  host::Options o;
  o.plugin = m.plugin;
  o.mediaSize = "A6";
  o.colorFormat = mono ? "MONO" : "COLOR";
  o.resolution = m.resolution;
  o.mediaType = m.mediaType;
  o.level = m.level;
  o.colorMode = m.colorMode;
  // The job's pixels are r per inch both ways and its lines are the grid's rows (r <= 720); across, the
  // grid holds hRes dots an inch.
  const int r = m.resolution, patchX = kPatchDots * r / int(std::min(m.hRes, 720u)), patchY = kPatchDots;
  host::PageGeometry g;
  // The chart a quarter inch from the sheet's corner, on a sheet just large enough: the proof is of the
  // whole sheet.
  g.leftMargin = r / 4;
  g.topMargin = r / 4;
  g.printAreaWidth = kColumns * patchX;
  g.printAreaLength = kRows * patchY;
  g.paperWidth = g.printAreaWidth + r / 2;
  g.paperLength = g.printAreaLength + r / 2;
  FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  OnePage page(patchX, patchY, region);
  const host::JobResult job = host::runJob(plugin->api(), o, g, stream, page, nullptr);
  ASSERT_TRUE(job.ok) << job.message;
  std::vector<std::uint8_t> bytes;
  std::rewind(stream);
  for (int ch; (ch = std::fgetc(stream)) != EOF;) bytes.push_back(std::uint8_t(ch));
  std::fclose(stream);

  prtdecode::Geometry geometry;
  // plugin_i's head geometry is written with its weave tables at build time; the others' are committed.
  const std::string geometryPath = std::strcmp(m.plugin, "plugin_i") == 0
                                       ? std::string(PLUGIN_I_GEOMETRY)
                                       : std::string(MODELS_DIR) + "/" + m.plugin + "/" + m.plugin + ".geom";
  ASSERT_TRUE(prtdecode::parseGeometry(readText(geometryPath), geometry, error)) << error;
  prtdecode::Options sheet;
  sheet.onSheet = true;
  const prtdecode::Result result = prtdecode::decode(bytes.data(), bytes.size(), geometry, sheet);
  ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].message);
  ASSERT_EQ(result.pages.size(), 1u);
  const prtdecode::Page& p = result.pages[0];
  ASSERT_EQ(p.hRes, m.hRes);
  prtdecode::Image im;
  bool proofed = false;
  // A preview pixel stands for square units of the dot grid (1/360 inch across a 360 x 720 grid): shrunk
  // by less there, so that every mode's pixels are 4/720 inch.
  const int shrink = m.hRes < 720 ? kShrink * int(m.hRes) / 720 : kShrink;
  ASSERT_TRUE(prtdecode::renderPreview(p, prtdecode::PreviewScale{1, shrink}, m.media, im,
                                       error, std::size_t(1) << 27, &proofed))
      << error;
  ASSERT_TRUE(proofed);

  // The chart's corner from the job's margins, in preview pixels (1/180 inch).
  const double perPixel = 720.0 / kShrink, pixelsX = perPixel * patchX / r, pixelsY = perPixel * patchY / r;
  const double x0 = perPixel / 4, y0 = x0;
  auto measure = [&](int col, int row) {
    const long xs = long(std::lround(x0 + (col + 0.2) * pixelsX));
    const long ys = long(std::lround(y0 + (row + 0.2) * pixelsY));
    const long nx = long(std::lround(0.6 * pixelsX)), ny = long(std::lround(0.6 * pixelsY));
    double sum[3] = {0, 0, 0};
    for (long y = ys; y < ys + ny; ++y)
      for (long x = xs; x < xs + nx; ++x)
        for (int ch = 0; ch < 3; ++ch) sum[ch] += linear(im.rgb[std::size_t(y * im.width + x) * 3 + std::size_t(ch)]);
    double rgb[3];
    for (int ch = 0; ch < 3; ++ch) rgb[ch] = encoded(sum[ch] / double(nx * ny));
    return toLab(rgb);
  };
  if (region == Region::Checker)
    for (int k = 0; k < 24; ++k) out.checker[k] = measure(k % 6, k / 6);
  else if (region == Region::Greys)
    for (int k = 0; k < 6; ++k) out.greys[k] = measure(k, 3);
  else
    for (int k = 0; k < kWedge; ++k) out.wedge[k] = measure(k, 4);
}

// The checker and the wedge print as two jobs. Error diffusion carries a patch's dots along its rows into
// the patches beside and below it, and the pattern of a grey's dots moves its a* and b* by up to about 1
// at the same inks: printed below the checker, the wedge's cast followed the checker's colours (the first
// patch one level redder moved the 1440 x 720 GRAPH wedge's worst cast from 0.86 to 1.24).
void printChart(const Mode& m, const ToLab& toLab, Printed& out) {
  ASSERT_NO_FATAL_FAILURE(printRegion(m, toLab, Region::Checker, out));
  ASSERT_NO_FATAL_FAILURE(printRegion(m, toLab, Region::Wedge, out));
}

struct Score {
  double mean = 0, max = 0;
};

// Where each table of a plug-in made by inversion aims its colours, as its colour-table generator wrote
// them beside its tables.
std::map<int, colourgen::AimFigures> readAims(const std::string& plugin) {
  std::map<int, colourgen::AimFigures> aims;
  std::istringstream text(readText(std::string(MODELS_BUILD_DIR) + "/" + plugin + "/" + plugin + "_colour_aims.txt"));
  for (std::string line; std::getline(text, line);) {
    int table = 0;
    colourgen::AimFigures f;
    EXPECT_TRUE(colourgen::ParseAimLine(line, table, f)) << plugin << ": " << line;
    aims[table] = f;
  }
  return aims;
}

// A patch is within the family's gamut when the table aims it within this of its colorimetric colour
// (dE00): the knee and the mapping leave it (nearly) as it is.
constexpr double kReachable = 1.0;

Score score(const cmsCIELab* got, const cmsCIELab* want, int count) {
  Score s;
  for (int i = 0; i < count; ++i) {
    const double d = cmsCIE2000DeltaE(&got[i], &want[i], 1, 1, 1);
    s.mean += d / count;
    s.max = std::max(s.max, d);
  }
  return s;
}

// Modes printing with inverted tables on glossy paper: PHOTO (the default colour mode) and BASE tables
// (GRAPH) at 720 x 720, and the glossy tables at 1440 x 720 with the alternate dot curve; PHOTO on
// super fine paper, whose lower ink limit brings black in earliest; plugin_i's glossy and matte PHOTO
// and BASE tables at 720 x 720, made for its own engine; glossy paper at 360 x 720. There the kernels'
// error filter changes where black's dot share passes 111 (dot-size table 228's levels 123 and 124), and
// the greys past it took grey node 110's colour inks, set for the other filter: on 1/3-inch patches input
// 112 printed a* 1.4 (the chart's step 112 read 0.4). With the grey nodes set for the page between them it
// prints 0.9, and PHOTO's wedge reads cast 1.58 (2.20 before), b* at step 128 both times, which 1/3-inch
// patches print within 0.5 of the axis: the chart's small patches read where their few large dots fall.
// With the lighter grey nodes set for their pages too (those straying 0.6 to 0.7; grey node 144 an ink a
// level apart) the wedge reads cast 0.97, b* at step 128 still (its page b* 0.16), within the target.
// Super fine and matte paper at 360 x 720 (dot-size table 226) likewise. Under super fine paper's lower
// limit its dark skin and purple print short of their chroma (6.85 and 6.3 off their aims: a* 5.8 against
// 12.8, b* -11.3 against -22.1), as at 720 x 720 to a lesser degree (3.9 and 4.9).
// Plain paper at 720 x 720, PHOTO and GRAPH, proofed as uncoated paper (its checker is scored
// against sRGB here: under its ink limit of 150 % the inks print blue at chroma 27 where sRGB's is 131,
// so the saturated patches lie 20-25 away);
// Plain paper at 360 x 720 and 360 x 360 likewise (at 360 x 720 the checker's worst patch against sRGB, the
// blue, reads 22.3 to 23.8 as the dots diffused into it from the patches before it fall: the same tables
// with the first patch moved up to 4 levels). A grey's a* and b* follow where its few large dots of
// each ink happen to fall in the measured middle, which is why patches are sized in dots: with 12 x 12
// dots there (a 1/18-inch patch at 360 x 360), the same wedge moved by a few dots on the sheet read each
// step with a standard deviation of up to 1.5 about a mean within 0.8 of the axis, and its worst step
// anywhere from 1.4 to 3.9; with 24 x 24, as at 720 x 720, from 0.7 to 1.6 (0.8 where the chart lies;
// 1.5 at 360 x 720, a* at step 144). Patches half an inch wide print every grey from 96 up within 0.8 of
// the axis in both.
// Fine paper at 360 x 360 likewise (plugin_a, and plugin_e with plugin_f's tables), through plain paper's
// dot-size table at that grid. Through the one fitted at 360 x 720, whose levels lay half the dots here,
// the colour inks under the 200-level limit printed no neutral darker than L* 71 and colours paler and
// greyer (checker mean 14.2, max 30.0; on aim 9.5, 20.8); now 8.9 and 21.0, on aim 5.1 and 16.3. What is
// left is out of reach: the saturated and dark aims, which fine paper's tables at 360 across do not clip.
// GRAPH pages' BASE tables print their ink shift (a third patch comes within the gamut there, 6.6 off its
// colour), and plugin_e's wedge reads up to 1.75 b* at its middle steps (plugin_a's, on nearly the same
// tables, 1.11): where a patch's few large dots of each ink fall (above); patches half an inch wide print
// greys 96 to 144 within 0.7 of the axis on both.
// Fine paper at 360 x 720 on plugin_h, through the dot-size table plain paper prints there: under its
// limit of 200 % the same dots reach further than plain paper's, yet the saturated patches still lie far
// outside the inks' reach (checker mean about 8.4, worst about 20), and the few in gamut print within
// about 2.
// plugin_i's plain paper at 1440 x 720, 720 x 720, 360 x 720 and 360 x 360 (its default mode): there GRAPH pages
// print through the PHOTO table too, with the contrast lowered by 10, so the wedge's steps fall between
// the table's grey nodes (input 16 reaches the table as 27). At 360 x 360 the colour module's resampling
// of the table under that tone and the engine's look-up moved light greys by up to a b* from their nodes'
// own print (a slow cast along the wedge, up to about 1.1 on half-inch patches), so the default mode's
// grey nodes are made as the page prints them: its wedge now reads cast 1.18, max 1.23.
const Mode kModes[] = {
    {"plugin_a_720x720_PHOTO", "plugin_a", 720, "GPAPER", "FINE", "PHOTO", 720, 22, {1.0, 2.55, 0.85, 2.6}, 14.0},
    {"plugin_a_720x720_SFINE_PHOTO", "plugin_a", 720, "SFINE", "FINE", "PHOTO", 720, 16, {1.55, 4.75, 1.3, 5.0}, 16.5},
    {"plugin_a_720x720_GRAPH", "plugin_a", 720, "GPAPER", "FINE", "GRAPH", 720, 52, {4.8, 10.55, 4.65, 10.55}, 14.0},
    {"plugin_h_720x720_GRAPH", "plugin_h", 720, "GPAPER", "FINE", "GRAPH", 720, 52, {4.8, 10.55, 4.65, 10.55}, 14.0},
    {"plugin_h_1440x720_GRAPH", "plugin_h", 720, "GPAPER", "PHOTO", "GRAPH", 1440, 56, {4.2, 8.4, 4.25, 8.4}, 14.0},
    {"plugin_h_1440x720_PHOTO", "plugin_h", 720, "GPAPER", "PHOTO", "PHOTO", 1440, 26, {0.75, 1.8, 0.65, 1.8}, 14.0},
    {"plugin_i_720x720_GRAPH", "plugin_i", 720, "RZPHOTO", "SFINE", "GRAPH", 720, 53, {6.05, 15.25, 5.8, 15.25}, 16.0, 6.5, 1.5, 3.5,
     prtdecode::MediaClass::Coated, true},
    {"plugin_i_720x720_PHOTO", "plugin_i", 720, "RZPHOTO", "SFINE", "PHOTO", 720, 23, {1.2, 3.05, 1.05, 2.95}, 16.0, 6.5},
    {"plugin_i_720x720_RZMATT_GRAPH", "plugin_i", 720, "RZMATT", "SFINE", "GRAPH", 720, 49, {5.65, 14.55, 5.45, 14.55}, 16.0, 6.5, 1.5, 3.5,
     prtdecode::MediaClass::Coated, true},
    {"plugin_i_720x720_RZMATT_PHOTO", "plugin_i", 720, "RZMATT", "SFINE", "PHOTO", 720, 19, {1.2, 2.9, 1.1, 2.8}, 16.0, 6.5},
    {"plugin_a_360x720_PHOTO", "plugin_a", 720, "GPAPER", "STD", "PHOTO", 360, 21, {1.2, 3.1, 0.95, 3.15}, 14.0},
    {"plugin_a_360x720_GRAPH", "plugin_a", 720, "GPAPER", "STD", "GRAPH", 360, 51, {4.65, 10.45, 4.6, 10.4}, 14.0},
    {"plugin_a_360x720_SFINE_PHOTO", "plugin_a", 720, "SFINE", "STD", "PHOTO", 360, 15, {1.9, 6.9, 1.7, 6.9}, 14.0},
    {"plugin_a_360x720_RZMATT_PHOTO", "plugin_a", 720, "RZMATT", "STD", "PHOTO", 360, 18, {1.25, 3.05, 1.0, 3.1}, 14.0},
    {"plugin_a_720x720_PLAIN_PHOTO", "plugin_a", 720, "PLAIN", "PHOTO", "PHOTO", 720, 12, {kPlainAims.inMean, kPlainAims.inMax, 3.85, 18.2}, 26.0, 12.0, 1.5, 4.0,
     prtdecode::MediaClass::Uncoated},
    {"plugin_a_720x720_PLAIN_GRAPH", "plugin_a", 720, "PLAIN", "PHOTO", "GRAPH", 720, 42, {kPlainAims.inMean, kPlainAims.inMax, 7.65, 18.2}, 26.0, 12.0, 1.5, 4.0,
     prtdecode::MediaClass::Uncoated},
    {"plugin_a_360x720_PLAIN_PHOTO", "plugin_a", 720, "PLAIN", "FINE", "PHOTO", 360, 11, {kPlainAims.inMean, kPlainAims.inMax, 5.85, 16.9}, 24.0, 11.0, 1.5, 4.0,
     prtdecode::MediaClass::Uncoated},
    {"plugin_a_360x720_PLAIN_GRAPH", "plugin_a", 720, "PLAIN", "FINE", "GRAPH", 360, 41, {kPlainAims.inMean, kPlainAims.inMax, 7.3, 16.2}, 23.3, 11.5, 1.5, 4.0,
     prtdecode::MediaClass::Uncoated},
    {"plugin_a_360x360_PLAIN_PHOTO", "plugin_a", 360, "PLAIN", "STD", "PHOTO", 360, 10, {kPlainAims.inMean, kPlainAims.inMax, 6.45, 18.7}, 25.5, 12.0, 1.5, 4.0,
     prtdecode::MediaClass::Uncoated},
    {"plugin_a_360x360_PLAIN_GRAPH", "plugin_a", 360, "PLAIN", "STD", "GRAPH", 360, 40, {kPlainAims.inMean, kPlainAims.inMax, 7.8, 18.9}, 26.0, 12.0, 1.5, 4.0,
     prtdecode::MediaClass::Uncoated},
    {"plugin_a_360x360_FINE_PHOTO", "plugin_a", 360, "FINE", "STD", "PHOTO", 360, 14, {kPlainAims.inMean, kPlainAims.inMax, 5.1, 16.4}, 21.0, 8.95, 1.5, 4.0,
     prtdecode::MediaClass::Uncoated},
    {"plugin_a_360x360_FINE_GRAPH", "plugin_a", 360, "FINE", "STD", "GRAPH", 360, 44, {2.75, 6.7, 6.3, 16.35}, 21.85, 9.45, 1.5, 3.5,
     prtdecode::MediaClass::Uncoated},
    {"plugin_e_360x360_FINE_PHOTO", "plugin_e", 360, "FINE", "STD", "PHOTO", 360, 14, {kPlainAims.inMean, kPlainAims.inMax, 5.15, 16.85}, 21.5, 9.0, 1.8, 2.6,
     prtdecode::MediaClass::Uncoated},
    {"plugin_e_360x360_FINE_GRAPH", "plugin_e", 360, "FINE", "STD", "GRAPH", 360, 44, {2.6, 6.5, 6.25, 16.15}, 21.5, 9.4, 1.5, 2.0,
     prtdecode::MediaClass::Uncoated},
    {"plugin_h_360x720_FINE_PHOTO", "plugin_h", 360, "FINE", "STD", "PHOTO", 360, 14, {kPlainAims.inMean, kPlainAims.inMax, 4.85, 15.9}, 21.0, 9.0, 1.5, 2.0,
     prtdecode::MediaClass::Uncoated},
    {"plugin_i_720x720_PLAIN_PHOTO", "plugin_i", 720, "PLAIN", "SFINE", "PHOTO", 720, 12, {kPlainAims.inMean, kPlainAims.inMax, 1.25, 3.45}, 17.0, 8.0, 1.5, 4.0,
     prtdecode::MediaClass::Uncoated},
    {"plugin_i_720x720_PLAIN_GRAPH", "plugin_i", 720, "PLAIN", "SFINE", "GRAPH", 720, 12, {kPlainAims.inMean, kPlainAims.inMax, 1.25, 3.45}, 17.0, 8.0, 1.5, 4.0,
     prtdecode::MediaClass::Uncoated},
    {"plugin_i_360x720_PLAIN_PHOTO", "plugin_i", 720, "PLAIN", "FINE", "PHOTO", 360, 11, {2.7, 5.25, 2.4, 6.0}, 17.0, 6.5, 1.5, 4.0,
     prtdecode::MediaClass::Uncoated},
    {"plugin_i_360x360_PLAIN_PHOTO", "plugin_i", 360, "PLAIN", "STD", "PHOTO", 360, 10, {kPlainAims.inMean, kPlainAims.inMax, 2.1, 4.95}, 14.0, 7.0, 1.5, 2.5,
     prtdecode::MediaClass::Uncoated},
    {"plugin_i_1440x720_PLAIN_PHOTO", "plugin_i", 720, "PLAIN", "PHOTO", "PHOTO", 1440, 13, {kPlainAims.inMean, kPlainAims.inMax, 1.9, 4.9}, 14.5, 8.0, 1.5, 2.5,
     prtdecode::MediaClass::Uncoated},
    {"plugin_i_1440x720_PLAIN_GRAPH", "plugin_i", 720, "PLAIN", "PHOTO", "GRAPH", 1440, 13, {kPlainAims.inMean, kPlainAims.inMax, 1.9, 4.9}, 14.5, 8.0, 1.5, 2.5,
     prtdecode::MediaClass::Uncoated},
};

TEST(ChartAccuracy, InvertedTablesPrintTheChartAndANeutralWedge) {
  const ToLab toLab;
  cmsCIELab checker[24], wedge[kWedge];
  for (int k = 0; k < 24; ++k) checker[k] = toLab.bytes(kChecker[k]);
  for (int k = 0; k < kWedge; ++k) {
    const std::uint8_t v = std::uint8_t(wedgeGrey(k)), grey[3] = {v, v, v};
    wedge[k] = toLab.bytes(grey);
  }
  for (const Mode& m : kModes) {
    SCOPED_TRACE(m.name);
    Printed p;
    ASSERT_NO_FATAL_FAILURE(printChart(m, toLab, p));

    // Where the table aims each colour.
    const std::map<int, colourgen::AimFigures> aims = readAims(m.plugin);
    const auto figures = aims.find(m.table);
    ASSERT_NE(figures, aims.end()) << "no aims for table " << m.table;
    const colourgen::Aim aim(figures->second);
    // A colour's aim at its sRGB bytes, which place it between the table's nodes.
    auto aimOf = [&aim](const cmsCIELab& v, const std::uint8_t* rgb) {
      const colourmodel::Lab t = aim({v.L, v.a, v.b}, {double(rgb[0]), double(rgb[1]), double(rgb[2])});
      return cmsCIELab{t.l, t.a, t.b};
    };
    auto wedgeBytes = [](int k) {
      const std::uint8_t v = std::uint8_t(wedgeGrey(k));
      return std::array<std::uint8_t, 3>{v, v, v};
    };

    // Plain paper's darkest neutral lies near L* 32, so the lightness knee (the shadows from sRGB black
    // to the darkest neutral the inks print) reaches up to about L* 95 there: its greys are scored against
    // their aim.
    cmsCIELab checkerAim[24], wedgeAim[kWedge];
    std::copy(checker, checker + 24, checkerAim);
    std::copy(wedge, wedge + kWedge, wedgeAim);
    if (m.media == prtdecode::MediaClass::Uncoated) {
      for (int k = 18; k < 24; ++k) checkerAim[k] = aimOf(checker[k], kChecker[k]);
      for (int k = 0; k < kWedge; ++k) wedgeAim[k] = aimOf(wedge[k], wedgeBytes(k).data());
    }

    // Against the chart's colours as sRGB defines them: the coated gamut is smaller than sRGB's, so the
    // saturated and the darkest patches are mapped in (up to about 13 in the measured glossy modes, 16 on
    // super fine paper; plain paper's gamut is far smaller still); the chart's six greys print close to
    // their aim.
    const Score all = score(p.checker, checker, 24), greys = score(p.checker + 18, checkerAim + 18, 6);
    EXPECT_LE(all.mean, m.checkerMean);
    EXPECT_LE(all.max, m.checkerMax);
    EXPECT_LE(greys.max, 3.5);

    // The wedge: lightness strictly rising, neutral above the darkest steps, and on its aim above the
    // lightness knee that takes sRGB black to the darkest neutral the inks print (steps 0-3).
    for (int k = m.blackAlone ? 2 : 1; k < kWedge; ++k) EXPECT_GT(p.wedge[k].L, p.wedge[k - 1].L) << "wedge step " << k;
    if (m.blackAlone) {
      EXPECT_LT(p.wedge[0].L, p.wedge[2].L);
    }
    for (int k = 0; k < kWedge; ++k)
      if (p.wedge[k].L > 20) {
        EXPECT_LE(std::fabs(p.wedge[k].a), m.wedgeCast) << "wedge step " << k;
        EXPECT_LE(std::fabs(p.wedge[k].b), m.wedgeCast) << "wedge step " << k;
      }
    const Score light = m.media == prtdecode::MediaClass::Uncoated ? score(p.wedge, wedgeAim, kWedge)
                                                                   : score(p.wedge + 4, wedge + 4, kWedge - 4);
    EXPECT_LE(light.mean, m.media == prtdecode::MediaClass::Uncoated ? 2.0 : 1.5);
    EXPECT_LE(light.max, m.wedgeMax);
    double cast = 0;
    for (int k = 0; k < kWedge; ++k)
      if (p.wedge[k].L > 20) cast = std::max({cast, std::fabs(p.wedge[k].a), std::fabs(p.wedge[k].b)});

    // Against the table's aims: the patches within the gamut against their colours, and all 24 against
    // where the table aims them.
    cmsCIELab aimed[24];
    std::vector<cmsCIELab> reachGot, reachWant;
    for (int k = 0; k < 24; ++k) {
      aimed[k] = aimOf(checker[k], kChecker[k]);
      if (cmsCIE2000DeltaE(&aimed[k], &checker[k], 1, 1, 1) <= kReachable) {
        reachGot.push_back(p.checker[k]);
        reachWant.push_back(checker[k]);
      }
    }
    const Score reach = score(reachGot.data(), reachWant.data(), int(reachGot.size())), onAim = score(p.checker, aimed, 24);
    EXPECT_LE(reach.mean, m.aims.inMean);
    EXPECT_LE(reach.max, m.aims.inMax);
    EXPECT_LE(onAim.mean, m.aims.onMean);
    EXPECT_LE(onAim.max, m.aims.onMax);
    std::printf("%s: checker dE00 mean %.2f max %.2f, greys max %.2f; wedge mean %.2f max %.2f, cast %.2f; "
                "in gamut (%zu) mean %.2f max %.2f, on aim mean %.2f max %.2f\n",
                m.name, all.mean, all.max, greys.max, light.mean, light.max, cast, reachGot.size(), reach.mean, reach.max,
                onAim.mean, onAim.max);
  }
}

// Grey jobs print black alone: the wedge printed as a one-channel job, its lightness scored against the
// same target as the colour wedge's, where the colour table that grey input reads (the PHOTO table of the
// media and grid) aims that grey. Grey pages print through that table's black-only grey axis, which only
// they read. On coated media the axis is measured through the mono kernels (see
// InvertedTables::greyAxis): the media's axis, drawn toward linear, printed plugin_a's and plugin_h's
// wedges 14.3 and 14.5 L* lighter than their targets on average (grey 128 at L* 72 against 53.6). What is
// left lies in the deepest steps, where black alone prints no darker than L* 17.5 to 18 against the
// colour inks' 12.9 (the worst step is sRGB black's). plugin_i prints a grey job on glossy paper as a
// colour job, through the table's grey nodes. Plain and fine paper's axes are measured too (but plain paper's
// table 10, whose axis is a given): on the given axis plugin_i's plain wedges printed 3.4 (720 x 720, where
// a FINE grey job prints) and 6.1 L* darker than their targets on average. Its SFINE and PHOTO grey jobs
// print at 1440 x 720 (table 13), through kernels that read the grey nodes' black: measured with each
// level's amounts drawn between full black and level 1, the axis printed PHOTO's wedge 9.05 L* too dark on
// average, its darkest steps alike (and the 720 x 720 wedge 0.71 off, now 0.53). The SFINE job prints the
// same cells one bit a dot, each dot the largest, on an axis measured in two-bit dots: 7.48 / 15.47 L*
// (signed -6.78), its two darkest steps alike, so it has no row here.
TEST(ChartAccuracy, GreyJobsPrintTheWedgeInBlackAlone) {
  const ToLab toLab;
  struct Row {
    Mode mode;
    double meanL, maxL;  // bounds on |L* - target| over the wedge's steps
  };
  const Row rows[] = {
      {{"plugin_a_720x720_MONO", "plugin_a", 720, "GPAPER", "FINE", "PHOTO", 720, 22, kCoatedAims}, 0.95, 4.65},
      {{"plugin_h_1440x720_MONO", "plugin_h", 720, "GPAPER", "PHOTO", "PHOTO", 1440, 26, kCoatedAims}, 1.2, 5.35},
      {{"plugin_i_720x720_MONO", "plugin_i", 720, "RZPHOTO", "SFINE", "PHOTO", 720, 23, kCoatedAims}, 0.55, 1.8},
      // 3.94 / 7.78 and 6.68 / 11.23 on the given axis; measured: 0.53 / 2.57 and 1.06 / 3.10.
      {{"plugin_i_720x720_PLAIN_MONO", "plugin_i", 720, "PLAIN", "FINE", "PHOTO", 720, 12, kPlainAims, 0, 6.0, 1.5, 3.5,
        prtdecode::MediaClass::Uncoated}, 0.6, 2.65},
      {{"plugin_i_360x360_PLAIN_MONO", "plugin_i", 360, "PLAIN", "STD", "PHOTO", 360, 10, kPlainAims, 0, 6.0, 1.5, 3.5,
        prtdecode::MediaClass::Uncoated}, 1.1, 3.15},
      // Measured 1.16 / 3.69 (signed +1.02).
      {{"plugin_i_1440x720_PLAIN_MONO", "plugin_i", 720, "PLAIN", "PHOTO", "PHOTO", 1440, 13, kPlainAims, 0, 6.0, 1.5, 3.5,
        prtdecode::MediaClass::Uncoated}, 1.2, 3.75},
      // Measured 0.29 / 1.16 and 1.51 / 4.47; on the media's axis 11.80 / 20.57 and 21.25 / 36.90 (too light).
      {{"plugin_a_720x720_PLAIN_MONO", "plugin_a", 720, "PLAIN", "PHOTO", "PHOTO", 720, 12, kPlainAims, 0, 6.0, 1.5, 3.5,
        prtdecode::MediaClass::Uncoated}, 0.35, 1.2},
      {{"plugin_a_360x360_FINE_MONO", "plugin_a", 360, "FINE", "STD", "PHOTO", 360, 14, kPlainAims, 0, 6.0, 1.5, 3.5,
        prtdecode::MediaClass::Uncoated}, 1.55, 4.55},
  };
  for (const Row& row : rows) {
    const Mode& m = row.mode;
    SCOPED_TRACE(m.name);
    Printed p;
    ASSERT_NO_FATAL_FAILURE(printRegion(m, toLab, Region::Wedge, p, true));
    const std::map<int, colourgen::AimFigures> aims = readAims(m.plugin);
    const auto figures = aims.find(m.table);
    ASSERT_NE(figures, aims.end()) << "no aims for table " << m.table;
    const colourgen::Aim aim(figures->second);
    cmsCIELab target[kWedge];
    double mean = 0, most = 0, signedMean = 0;
    for (int k = 0; k < kWedge; ++k) {
      const std::uint8_t v = std::uint8_t(wedgeGrey(k)), grey[3] = {v, v, v};
      const cmsCIELab c = toLab.bytes(grey);
      const colourmodel::Lab t = aim({c.L, c.a, c.b}, {double(v), double(v), double(v)});
      target[k] = cmsCIELab{t.l, t.a, t.b};
      const double d = p.wedge[k].L - t.l;
      mean += std::fabs(d) / kWedge;
      signedMean += d / kWedge;
      most = std::max(most, std::fabs(d));
      if (k > 0) {
        EXPECT_GT(p.wedge[k].L, p.wedge[k - 1].L) << "wedge step " << k;
      }
    }
    const Score e = score(p.wedge, target, kWedge);
    EXPECT_LE(mean, row.meanL);
    EXPECT_LE(most, row.maxL);
    std::printf("%s: wedge L* off mean %.2f max %.2f (signed mean %+.2f); dE00 mean %.2f max %.2f\n", m.name, mean,
                most, signedMean, e.mean, e.max);
  }
}

// One paper, one colour mode: the 720 x 720 and 1440 x 720 families print the same chart alike. The wedge
// and the chart's greys, whose grey nodes are printed and corrected onto their aim in each family, agree
// within about 2.5. The greys are read from their row printed alone: below the colour patches the dots
// diffused from those moved them by up to 0.5 (the first patch one level redder: 1.38 -> 1.88), so that
// tables changed only off the grey axis read as greys moving. The colourful patches agree less: each family
// takes its shadow black from its own darkest neutrals, and the 720 x 720 family, whose colour inks print
// shallower shadows, lays more black under dark colours: purple's main node holds 111 under its cool
// near-grey (1440 x 720: 68), where its aim lies beyond the colour inks' reach (to 100), so purple prints
// 4.5 b* short at 720 x 720 (the 1440 x 720 print lands 0.5 off the same aim). Held half way to its own
// solution there it no longer takes its neighbours' yellow (PHOTO max 3.50 -> 2.85, mean 0.76 -> 0.74);
// dark skin, its dark warm nodes solved for their print, 3.97 -> 1.77. Its cool near-greys falling a level
// further below grey 110, 2.85 -> 2.67 (foliage 1.99 -> 1.70). Further the tables' own rules stop it: a
// line's black rises by at most 12 (purple's node no lower than 104 under grey 110's 128), and below 107 it
// steps steeply from (93,62,93), held at 182 by grey 93's 192, which also weighs an eighth of the patch:
// with purple's node at 106 and no yellow the patch printed 1.96 off. GRAPH's max is purple too (3.51: the
// BASE rule's black leaves both families 6-10 off its aim; purple's node holds 194 against the 118 it asks
// for, 1440 x 720 155 against 99, raised by lighter nodes on its lines). The bounds hold today's figures
// until the families share one shadow black and one gamut.
TEST(ChartAccuracy, SamePatchAtBothResolutionsOnOnePaper) {
  const ToLab toLab;
  struct Pair {
    Mode at720, at1440;
    double checkerMean, checkerMax;
  };
  const Pair pairs[] = {
      {{"plugin_h_720x720_GRAPH", "plugin_h", 720, "GPAPER", "FINE", "GRAPH", 720, 52, kCoatedAims},
       {"plugin_h_1440x720_GRAPH", "plugin_h", 720, "GPAPER", "PHOTO", "GRAPH", 1440, 56, kCoatedAims},
       1.25, 3.6},
      {{"plugin_h_720x720_PHOTO", "plugin_h", 720, "GPAPER", "FINE", "PHOTO", 720, 22, kCoatedAims},
       {"plugin_h_1440x720_PHOTO", "plugin_h", 720, "GPAPER", "PHOTO", "PHOTO", 1440, 26, kCoatedAims},
       0.8, 2.75},
  };
  for (const Pair& p : pairs) {
    const Mode pair[2] = {p.at720, p.at1440};
    SCOPED_TRACE(pair[1].name);
    Printed at720, at1440;
    ASSERT_NO_FATAL_FAILURE(printChart(pair[0], toLab, at720));
    ASSERT_NO_FATAL_FAILURE(printChart(pair[1], toLab, at1440));
    ASSERT_NO_FATAL_FAILURE(printRegion(pair[0], toLab, Region::Greys, at720));
    ASSERT_NO_FATAL_FAILURE(printRegion(pair[1], toLab, Region::Greys, at1440));
    const Score checker = score(at1440.checker, at720.checker, 24), greys = score(at1440.greys, at720.greys, 6),
                wedge = score(at1440.wedge, at720.wedge, kWedge);
    EXPECT_LE(checker.mean, p.checkerMean);
    EXPECT_LE(checker.max, p.checkerMax);
    EXPECT_LE(greys.max, 1.35);
    EXPECT_LE(wedge.mean, 1.0);
    EXPECT_LE(wedge.max, 2.75);
    std::printf("%s against 720 x 720: checker dE00 mean %.2f max %.2f, greys max %.2f; wedge mean %.2f max %.2f\n",
                pair[1].name, checker.mean, checker.max, greys.max, wedge.mean, wedge.max);
  }
}

}  // namespace
