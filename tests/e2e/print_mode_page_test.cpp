// Every row of every model's colour and mono print-mode tables prints a test page through the dlopen'd
// plug-in, and the printer stream is read back with the project's printer-stream decoder, which shares
// no code with the plug-ins. A model is a row of kModels: its plug-in, its profile (keywords, print-mode
// tables, printer-mode data, and the weave tables that give the head's nozzle rows), and how its modes
// print full ink. A model with a job front end of its own (plugin_i) gives its ten-column print-mode
// tables, the printer parameters its command tables derive for a job, and its head geometry; it takes
// the weave request, and each row prints with every weave keyword that selects it. Rows that no keyword
// selects (a twin of the same keys comes first) print through the model's C-level job entry points with
// a settings record of the row's values. What every page must show:
// - the stream decodes without error on the mode's dot grid, no dot is printed twice, no dot lies off
//   the page;
// - the page lands where the job asked: its first raster at the top margin, measured from the paper's
//   top edge (the page format the stream sets, plus the raster the head prints it at), and its first
//   column at the left margin; the page format's top is the margin less the top adjust of the mode's
//   printer-mode data;
// - white prints no dot in any ink;
// - full black prints the largest black dot at every position (colour pages add colour ink under it,
//   but for the text and graphics tables that print pure black with black ink alone), and full
//   primaries their ink likewise; modes whose kernels count a fired dot as two fire full ink at
//   about every other position, evenly (a dot in every 4 x 4 tile);
// - a grey ramp prints no less black, and no less ink in all, where it is darker; on mono pages black is
//   the only ink, so that is monotone ink per plane;
// - colour pages: the grey ramp is neutral (cyan, magenta and yellow alike); a ramp of each colour ink
//   prints that ink, monotone, and nothing else; secondaries print their two inks and nothing else;
// - mono jobs in a mode that prints with colour inks print the grey ramp neutral, with every colour ink;
// - where a mode's black plane holds two one-bit dots in each two-bit position (the left one in the high
//   bit, at twice the horizontal resolution), black is read and counted as those dots;
// - the page printed again in bands of other heights prints the same dots;
// - models that take an attribute plane print colour pages on AUTO through libprt_out_at as well, with a
//   plane that makes each area of the page photo or graphics, and with one attribute a band (stride 0),
//   the bands alternating: each page must show all of the above.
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
// The decoder is told the nozzle rows of each ink, from the nozzle spec of the job's print-index row (the
// rows the weave engine assumed), and reads a window of the sheet around where the page must land, with
// room on every side: it measures where the page lands rather than being told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "exports.h"
#include "host_calls.h"
#include "plugin.h"
#include "plugin_a.h"
#include "plugin_b.h"
#include "plugin_c.h"
#include "plugin_d.h"
#include "time_stamps.h"
#include "plugin_e.h"
#include "plugin_f.h"
#include "plugin_g.h"
#include "plugin_h.h"
#include "plugin_i.h"
#include "print_record.h"
#include "printer_param.h"
#include "prtdecode/decode.h"
#include "service.h"

namespace {

using prtdecode::kBlack;
using prtdecode::kCyan;
using prtdecode::kInkCount;
using prtdecode::kMagenta;
using prtdecode::kYellow;

// ---- Models.

struct Resolution {
  int x, y;
  int mediaType = -1;  // -1: every media
};

// Rows whose halftone kernels are not built yet: the plug-in refuses their first band (status 4). Their
// test checks exactly that, so a row that starts printing fails until it leaves this column.
struct KernelWait {
  bool colour;
  int bitsPerDot;
  const char* kernels;  // what the rows wait for
};

// Print-mode tables of ten columns, which the model's own job front end reads (plugin_i): the family's
// nine columns, then whether a mono job prints with colour inks.
struct TenColumnTables {
  const plugin_i::PRINT_MODE_TABLE_I* colour;
  const plugin_i::PRINT_MODE_TABLE_I* mono;
};
const TenColumnTables kPluginITables = {&plugin_i::colour_print_modes, &plugin_i::mono_print_modes};

struct Model {
  const char* plugin;           // the shared library, loaded as a host loads it
  const ModelProfile* profile;  // the same model's data, linked into the test
  // Printer resolutions whose kernels count a fired dot as two (the alternate dot curve): full ink
  // fires large dots at about half the positions and medium ones at some of the rest (the dot-size
  // table's last mix, the most ink those kernels lay). Every other mode prints the largest dot at every
  // position.
  std::vector<Resolution> halfCover;
  std::vector<KernelWait> pending;
  // Printer resolutions whose colour kernels carry error back across an area's edge (the 1440 x 720
  // kernel of a clear alternate-curve flag spreads a neighbour's error four dots wide): a primary's full
  // ink is checked inside the border where error diffusion settles.
  std::vector<Resolution> settleInside = {};
  bool attributePlane = false;  // exports libprt_out_at: colour rows print AUTO pages through it
  // Media some of whose colour tables are made by inverting the reference printer model (coated media's
  // BASE tables at 720 x 720, glossy media at 1440 x 720): their greys are neutral as measured, so cyan,
  // magenta and yellow differ (real inks need more cyan than the others).
  std::vector<std::string> measuredGrey = {};
  // Colour modes whose black plane holds two one-bit dots side by side in each two-bit position, at twice
  // the horizontal resolution, the left one in the high bit.
  std::vector<Resolution> splitBlack = {};
  // Null: the profile's print-mode tables, and no weave request.
  const TenColumnTables* tenColumns = nullptr;
  // Media whose colour pages other than NONE are matched as photo with the contrast lowered: the tone
  // curve pulls full channels in from 0 and 255, so full primaries print short of solid and each colour
  // ink tints the others' ramps and patches lightly. There a primary's own ink must still print a dot at
  // nine positions in ten and its largest dot at half, and a tint stay under an eighth of the positions;
  // NONE pages, not adjusted, keep the strict checks.
  std::vector<std::string> lowContrast = {};
  // Known faults of the model's data, each a narrow exception until the data is mended. Modes printing
  // with colour inks whose ramps fall back near the top: the monotone checks pass over steps 13 and 14
  // (step 15, full, still counts against step 12).
  std::vector<Resolution> rampTopFalls = {};
  // Colour modes whose dot-size table gives the top black level no share the black decision reads:
  // full black prints no black. The full-black checks and the grey ramp's last step are passed over.
  std::vector<Resolution> fullBlackBlank = {};
  // Rows (resolution and colour-module media) that print measured greys on media not listed above. On
  // plain paper the black ink is warm, so where black carries a grey the colour inks under it are mostly
  // cyan: magenta and yellow are compared with cyan only where black covers less than a quarter.
  std::vector<Resolution> measuredGreyRows = {};
  // Text and graphics tables print pure black with black ink alone, lighter and with less ink in all than
  // the rich black of the step before: the grey ramp's last step prints full black and no colour ink there.
  bool baseBlackAlone = false;
  // Measured-grey rows whose black dots are wider than their positions (the one-bit pairs of a split black
  // plane, read as dot sizes; at 1440 x 720 plain paper's dots on the fine grid): a tenth of the positions
  // with black already covers about a quarter of the paper, and each black dot, warm on plain paper, takes
  // cyan under it. Where black prints there, magenta and yellow are compared with cyan within a factor of four.
  std::vector<Resolution> wideWarmBlack = {};
};

const std::vector<std::string> kCoatedMedia = {"SFINE", "RZMATT", "GPAPER", "GFILM"};
// Plain paper (media 0) at 720 x 720, 360 x 720, and 360 x 360 with the 360 x 120 rows its tables serve.
const std::vector<Resolution> kPlain = {{720, 720, 0}, {360, 720, 0}, {360, 360, 0}, {360, 120, 0}};
// The same and fine paper (media 1) at 360 x 360, where plugin_a's, plugin_e's and plugin_f's tables are
// inverted too.
const std::vector<Resolution> kPlainAndFine = {{720, 720, 0}, {360, 720, 0}, {360, 360, 0}, {360, 120, 0}, {360, 360, 1}};
// plugin_h prints fine paper at 360 x 720, through inverted tables too.
const std::vector<Resolution> kPlainAndFine360x720 = {{720, 720, 0}, {360, 720, 0}, {360, 360, 0}, {360, 120, 0}, {360, 720, 1}};
// plugin_i's plain and inkjet paper (print-mode media 1 and 302) on the grids its inverted tables serve.
const std::vector<Resolution> kPluginIPlain = {{360, 180, 1},   {360, 360, 1},   {360, 720, 1},
                                               {720, 720, 1},   {1440, 720, 1},  {360, 180, 302},
                                               {360, 360, 302}, {360, 720, 302}, {720, 720, 302},
                                               {1440, 720, 302}};

const Model kModels[] = {
    {"plugin_a", &plugin_a::profile, {}, {}, {}, false, kCoatedMedia, {}, nullptr, {}, {}, {}, kPlainAndFine},
    {"plugin_h", &plugin_h::profile, {{1440, 720}}, {}, {}, false, kCoatedMedia, {}, nullptr, {}, {}, {}, kPlainAndFine360x720},
    {"plugin_e", &plugin_e::profile, {}, {}, {}, false, kCoatedMedia, {}, nullptr, {}, {}, {}, kPlainAndFine},
    {"plugin_f", &plugin_f::profile, {{1440, 720}}, {}, {}, false, kCoatedMedia, {}, nullptr, {}, {}, {}, kPlainAndFine},
    {"plugin_b",
     &plugin_b::profile,
     {{2880, 720}},
     {}},
    {"plugin_g", &plugin_g::profile, {}, {}, {{1440, 720}}},
    {"plugin_d", &plugin_d::profile, {}, {}, {{1440, 720}}},
    // plugin_c: glossy film and paper at 1440 x 720 print with the alternate dot curve.
    {"plugin_c", &plugin_c::profile, {{1440, 720, 4}, {1440, 720, 5}}, {}, {{1440, 720}}, true},
    // plugin_i: plain and inkjet paper (media 1 and 302) at 360 x 720 and 720 x 720 split black in colour;
    // at 1440 x 720 its black dots are far wider than the grid's positions.
    {"plugin_i",
     &plugin_i::profile,
     {{2880, 720}},
     {},
     {},
     true,
     // Its glossy (photo paper and glossy film) and matte PHOTO and BASE tables at 720 x 720.
     {"RZPHOTO", "PSGLOS", "RZMATT", "DBSMATT", "ARCMATT"},
     {{360, 720, 1}, {360, 720, 302}, {720, 720, 1}, {720, 720, 302}},
     &kPluginITables,
     {"PLAIN", "BWIP"},
     {},
     {},
     kPluginIPlain,
     true,
     {{720, 720, 1}, {720, 720, 302}, {360, 720, 1}, {360, 720, 302}, {1440, 720, 1}, {1440, 720, 302}}},
};

// A row printed with a weave keyword, or (no keyword selecting it) through the C-level entry points. A
// row's first keyword prints every page of the test; the further ones print the first page alone, which
// takes every check of a page at a fraction of the time.
struct RowCase {
  const Model* model;
  bool colour;
  int row;
  const char* weave = "OFF";
  bool cLevel = false;
  bool firstPageOnly = false;
};

const PRINT_MODE_TABLE& TableOf(const ModelProfile& p, bool colour) { return colour ? *p.colourModes : *p.monoModes; }

int RowCount(const Model& m, bool colour) {
  if (m.tenColumns) return (colour ? m.tenColumns->colour : m.tenColumns->mono)->count;
  return TableOf(*m.profile, colour).count;
}

const plugin_i::PRINT_MODE_ROW_I* TenColumnRow(const RowCase& c) {
  const TenColumnTables* t = c.model->tenColumns;
  return t ? &(c.colour ? t->colour : t->mono)->rows[c.row] : nullptr;
}

const PRINT_MODE_ROW& RowOf(const RowCase& c) {
  if (const plugin_i::PRINT_MODE_ROW_I* r = TenColumnRow(c)) return r->base;
  return TableOf(*c.model->profile, c.colour).rows[c.row];
}

// A mono job that prints with colour inks.
bool ColourForced(const RowCase& c) {
  const plugin_i::PRINT_MODE_ROW_I* r = TenColumnRow(c);
  return !c.colour && r && r->colourForce == 1;
}

// What a row waits for (its kernels), or null when it prints.
const char* Pending(const RowCase& c) {
  for (const KernelWait& w : c.model->pending)
    if (w.colour == c.colour && w.bitsPerDot == RowOf(c).bitsPerPixel) return w.kernels;
  return nullptr;
}

bool Listed(const std::vector<Resolution>& list, const RowCase& c) {
  const PRINT_MODE_ROW& m = RowOf(c);
  for (const Resolution& r : list)
    if (r.x == m.prtResX && r.y == m.prtResY && (r.mediaType == -1 || r.mediaType == m.mediaType)) return true;
  return false;
}

bool HalfCover(const RowCase& c) { return Listed(c.model->halfCover, c); }
bool SplitBlack(const RowCase& c) { return c.colour && Listed(c.model->splitBlack, c); }
bool FullBlackBlank(const RowCase& c) { return c.colour && Listed(c.model->fullBlackBlank, c); }
bool RampTopFalls(const RowCase& c) {
  return (c.colour || ColourForced(c)) && Listed(c.model->rampTopFalls, c);
}

const char* Keyword(const ModelProfile& p, int list, int value) {
  for (const CONV_ENTRY* e = p.keywordLists[list]; e && e->name; ++e)
    if (e->value == value) return e->name;
  return "?";
}

const PRINT_MODE_ROW* SelectedRow(const RowCase& c);

// Every row of both tables of every model; rows of ten-column tables once for each weave keyword that
// selects them, or once through the C-level entry points when none does.
std::vector<RowCase> AllRows() {
  std::vector<RowCase> out;
  for (const Model& model : kModels)
    for (bool colour : {true, false})
      for (int r = 0; r < RowCount(model, colour); ++r) {
        if (!model.tenColumns) {
          out.push_back({&model, colour, r});
          continue;
        }
        const size_t before = out.size();
        for (const CONV_ENTRY* e = model.profile->keywordLists[plugin_i::LIST_WEAVE]; e->name; ++e) {
          const RowCase c{&model, colour, r, e->name, false, out.size() > before};
          if (SelectedRow(c) == &RowOf(c)) out.push_back(c);
        }
        if (out.size() == before) out.push_back({&model, colour, r, "OFF", true});
      }
  return out;
}

std::string Name(const RowCase& c) {
  const ModelProfile& p = *c.model->profile;
  const PRINT_MODE_ROW& m = RowOf(c);
  std::ostringstream o;
  o << c.model->plugin << "_" << (c.colour ? "colour" : "mono") << "_row" << c.row << "_"
    << Keyword(p, LIST_MEDIA_TYPE, m.mediaType) << "_" << m.srcRes << "_" << Keyword(p, LIST_LEVEL, m.level) << "_"
    << m.prtResX << "x" << m.prtResY << (Pending(c) ? "_waits_for_kernels" : "");
  if (c.cLevel) {
    o << "_C_entry_points";
  } else if (c.model->tenColumns) {
    o << "_weave_" << c.weave;
  }
  return o.str();
}

// ---- What the model's data says of a job: the mode's top adjust and the head's nozzle rows.

// The speed bits of a job in the row's mode: bit 0 weave requested, bit 2 high speed.
int SpeedFlags(const PRINT_MODE_ROW& m) { return (m.speedGate == 1 ? 4 : 0) + m.speedAdd; }

const int16_t* Table(const RESOURCE_DIR& dir, int id, size_t* words) {
  const RESOURCE_ENTRY* e = FindResource(dir, id);
  *words = e ? e->size / 2 : 0;
  return e ? static_cast<const int16_t*>(e->data) : nullptr;
}

// A word of the job's printer-mode row (3 mode flags 2, 4 top adjust): the row named by the first entry of
// the wildcard index (10007 mono, 10008 colour) that matches the job and names one, else by pair of 10003
// and cell of 10001; a row of 10002. -1: no row.
int ModeWord(const ModelProfile& p, const PRINT_MODE_ROW& row, bool colour, int word) {
  size_t n1, n2, n3, nx;
  const int16_t* rows = Table(p.modeData, 10002, &n2);
  if (!rows) return -1;
  const auto at = [&](int r) { return rows[3 + ((colour ? 1 : 0) * rows[1] + r - 1) * rows[2] + word]; };
  if (const int16_t* ex = Table(p.modeData, colour ? 10008 : 10007, &nx)) {
    const int speed = SpeedFlags(row);
    const int job[6] = {row.mediaType, row.prtResX, row.prtResY, speed & 1, (speed >> 1) & 1, row.bitsPerPixel};
    for (int i = 0; i < ex[0]; ++i) {
      const int16_t* e = ex + 2 + i * ex[1];
      bool match = true;
      for (int f = 0; f < 6; ++f) match = match && (e[f] == -1 || e[f] == job[f]);
      if (match && e[6] > 0) return at(e[6]);
    }
  }
  const int16_t* index = Table(p.modeData, 10001, &n1);
  const int16_t* pairs = Table(p.modeData, 10003, &n3);
  if (!index || !pairs) return -1;
  int pair = -1;
  for (int i = 0; i < pairs[0]; ++i)
    if (pairs[1 + 2 * i] == row.prtResX && pairs[2 + 2 * i] == row.prtResY) pair = i;
  if (pair < 0) return -1;
  const int speedFlags = SpeedFlags(row);
  const int block = !(speedFlags & 1) ? 0 : !(speedFlags & 2) ? 1 : 2;
  const int r = index[3 + (block * index[1] + pair) * index[2] + row.mediaType];
  if (r <= 0) return -1;
  return at(r);
}

int TopAdjust(const ModelProfile& p, const PRINT_MODE_ROW& row, bool colour) { return ModeWord(p, row, colour, 4); }

// Media type to the weave's paper type, as the output module maps it.
const std::map<int, int> kPaperOfMedia = {{0, 0}, {1, 2}, {2, 3}, {3, 1}, {4, 4}, {5, 5}, {18, 17}, {23, 16}};

// Nozzle-row offsets of the inks from the nozzle spec of the job's print-index row (none: every ink's
// first nozzle on row 0). False when the weave tables have no row for the job.
bool NozzleOffsets(const ModelProfile& p, const PRINT_MODE_ROW& row, bool colour, int (&offset)[kInkCount]) {
  size_t words;
  const int16_t* index = Table(p.weaveTables, colour ? 1102 : 1101, &words);
  if (!index) return false;
  const int paper = kPaperOfMedia.at(row.mediaType);
  const int weave = SpeedFlags(row) & 1;
  for (int r = 0; r < index[0]; ++r) {
    const int16_t* x = index + 1 + 13 * r;
    if (x[0] != paper || x[1] != row.prtResX || x[2] != row.prtResY || x[3] != weave) continue;
    if (x[7] > 0 && x[7] != row.bitsPerPixel) continue;
    const int nozzleSpec = (x[11] >> 2) & 63;
    if (nozzleSpec == 63) return true;
    size_t n;
    const int16_t* nozzleSpecs = Table(p.weaveTables, 1017, &n);
    for (size_t at = 1; nozzleSpecs && at + 2 < n; at += 3 + 2 * static_cast<size_t>(nozzleSpecs[at + 1])) {
      if (nozzleSpecs[at] != nozzleSpec) continue;
      const int inks[] = {kBlack, kCyan, kMagenta, kYellow};
      for (int j = 0; j < nozzleSpecs[at + 1] && j < 4; ++j)
        offset[inks[j]] = nozzleSpecs[at + 3 + 2 * j] + nozzleSpecs[at + 4 + 2 * j];
      return true;
    }
    return false;
  }
  return false;
}

// ---- The test page, in printer dots (x) and rasters (y), so that every mode prints the same picture.
// Ramp steps are multiples of 12 dots wide and areas multiples of 2 rasters high: every step starts on a
// whole source pixel at every source resolution (a source pixel is 3 dots at 120 dpi, 4 dots at 180 dpi
// across 720 dpi, at 360 across 1440 and at 720 across 2880, half a dot at 720 dpi across 360 dpi), and
// pairs of source pixels that share a dot never straddle two areas. Where an area's edge is no whole
// source pixel, full ink is checked over the whole pixels inside it.

struct Area {  // half-open
  long x0, y0, x1, y1;
  long Dots() const { return (x1 - x0) * (y1 - y0); }
  long Rows() const { return y1 - y0; }
  Area Inner() const { return {x0 + kBorder, y0 + kBorder, x1 - kBorder, y1 - kBorder}; }
  bool Has(long x, long y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  // The columns that whole source pixels of the area paint at every source resolution.
  Area WholePixels() const { return {(x0 + 11) / 12 * 12, y0, x1 / 12 * 12, y1}; }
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

// How a page's bands reach the plug-in: through libprt_out, or through libprt_out_at with an attribute
// plane that gives each area of the page its class, or with one attribute a band (stride 0).
enum class Attributes { None, ByArea, ByBand };

constexpr unsigned char kPhoto = 3, kGraphics = 1;  // any other non-zero attribute is graphics too

// The class of a page position on AUTO pages with a plane: the grey ramp graphics, the black bar, the
// ink ramps and the patches photo, white 0 (no class given).
unsigned char AttributeAt(long x, long y) {
  if (kGreyRamp.Has(x, y)) return kGraphics;
  if (kBlackBar.Has(x, y) || kInkRamps[0].Has(x, y) || kInkRamps[1].Has(x, y) || kInkRamps[2].Has(x, y) ||
      kPatchBar.Has(x, y))
    return kPhoto;
  return 0;
}

// The pages of one job: a colour mode each, the band heights the host cycles through, and the way of the
// attributes.
struct PageRun {
  const char* colourMode;
  std::vector<long> bandLines;
  Attributes attributes = Attributes::None;
};
const std::vector<PageRun> kPages = {
    {"PHOTO", {37}},
    {"GRAPH", {37}},
    {"NONE", {37}},
    {"PHOTO", {1, 2, 64, 3, 5}},  // the first page again, cut otherwise; always last
};
const std::vector<PageRun> kAutoPages = {
    {"AUTO", {37}, Attributes::ByArea},
    {"AUTO", {37, 5, 16}, Attributes::ByBand},
};

// A job in one print mode, with margins above the least the plug-ins allow (42/360 inch) and unlike on
// the two axes. The page must land at them: its first raster at expectTop rasters below the paper's top
// edge, its first column at expectLeft columns right of the printer's horizontal origin, which lies the
// 42/360 inch the plug-in takes off the left margin in from the paper's edge.
struct Job {
  bool colour;
  PRINT_MODE_ROW mode;
  long srcWidth, srcHeight;    // source pixels
  int leftMargin, topMargin;   // source pixels, as the host gives them: 57/360 (56/360) and 72/360 inch
  long expectLeft, expectTop;  // printer dots: 15/360 (14/360) and 72/360 inch
  const char* weave;           // the weave request
  std::string resolution;      // the source resolution's keyword
};

Job JobOf(const PRINT_MODE_ROW& m, bool colour, const char* weave = "OFF") {
  Job j{colour, m, kWidth * m.srcRes / m.prtResX, kHeight * m.srcRes / m.prtResY, 0, 0, 0, 0, weave,
        std::to_string(m.srcRes)};
  j.leftMargin = 42 * m.srcRes / 360 + 5 * m.srcRes / 120;
  j.topMargin = 42 * m.srcRes / 360 + 10 * m.srcRes / 120;
  // The margin in whole source pixels: 57/360 inch, or 56/360 where a pixel is 2/360 inch (180 dpi).
  j.expectLeft = (j.leftMargin * 360L / m.srcRes - 42) * m.prtResX / 360;
  j.expectTop = 72L * m.prtResY / 360;
  return j;
}

Job JobOf(const RowCase& c) { return JobOf(RowOf(c), c.colour, c.weave); }

// The host's job record for the job's keywords, its stream `stream`.
LIBPRT_JOB_PARAM JobParam(const Job& j, const ModelProfile& profile, FILE* stream) {
  const PRINT_MODE_ROW& m = j.mode;
  LIBPRT_JOB_PARAM job = DefaultJob(stream);
  job.colorFormat = j.colour ? "COLOR" : "MONO";
  job.resolution = j.resolution.c_str();
  job.mediaType = Keyword(profile, LIST_MEDIA_TYPE, m.mediaType);
  job.level = Keyword(profile, LIST_LEVEL, m.level);
  job.highSpeed = m.speedGate == 1 ? "ON" : "OFF";
  job.leftMargin = j.leftMargin;
  job.topMargin = j.topMargin;
  job.printAreaWidth = static_cast<int32_t>(j.srcWidth);
  job.printAreaLength = static_cast<int32_t>(j.srcHeight);
  job.weave = j.weave;
  return job;
}

// ---- plugin_i's job front end.

// The settings record plugin_i's libprt_init hands its job object for the host's record, upgraded as its
// job entry upgrades it; with `own`, the record of that row's values instead: the keywords' settings
// (their row is its twin, of the same keys), with the row's weave, grid and depth in place of the twin's.
// False when the keywords select no row; `selected` is the row they select.
bool PluginISettings(const LIBPRT_JOB_PARAM& p, const plugin_i::PRINT_MODE_ROW_I* own, plugin_i::tagPRTSTRUCT3& out,
                     const PRINT_MODE_ROW** selected = nullptr) {
  ::tagPRTSTRUCT3 s{};
  const PRINT_MODE_ROW* row = nullptr;
  if (plugin_i::resolve_job(&plugin_i::profile, &p, &s, &row) != LIBPRT_OK) return false;
  if (selected) *selected = row;
  if (own) {
    s.speedFlags &= SPEED_HIGH;
    plugin_i::apply_mode_row(*own, &s);
  }
  return plugin_i::upgrade_print_record(&s, &out) == 1;
}

const PRINT_MODE_ROW* SelectedRow(const RowCase& c) {
  const Job j = JobOf(c);
  plugin_i::tagPRTSTRUCT3 ignored{};
  const PRINT_MODE_ROW* row = nullptr;
  return PluginISettings(JobParam(j, *c.model->profile, nullptr), nullptr, ignored, &row) ? row : nullptr;
}

// plugin_i's head geometry for the decoder, written with its weave tables.
const prtdecode::Geometry& PluginIHead() {
  static const prtdecode::Geometry head = [] {
    prtdecode::Geometry g;
    std::ifstream in(PLUGIN_I_HEAD_GEOMETRY);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !prtdecode::parseGeometry(text.str(), g, error)) g.grids.clear();
    return g;
  }();
  return head;
}

// ---- What the model's data says of a job: the top adjust of its printer-mode data, its mode flags 2
// (bit 5: the job ends with its end-of-job command), and the nozzle rows of the inks.
struct JobFacts {
  int topAdjust = -1;    // -1: no printer-mode row
  int modeFlags2 = 0;
  bool nozzles = false;  // false: the weave tables have no row for the job
  int nozzleOffset[kInkCount] = {};
};

JobFacts FactsOf(const ModelProfile& p, const PRINT_MODE_ROW& m, bool colour) {
  JobFacts f;
  f.topAdjust = TopAdjust(p, m, colour);
  f.modeFlags2 = ModeWord(p, m, colour, 3);
  f.nozzles = NozzleOffsets(p, m, colour, f.nozzleOffset);
  return f;
}

// plugin_i's from the printer parameters its command tables derive for the job's settings record, and
// from its head geometry.
JobFacts PluginIFacts(const plugin_i::tagPRTSTRUCT3& record) {
  JobFacts f;
  try {
    const plugin_i::CPrinterParam param(&record);
    f.topAdjust = param.Param().topAdjust;
    f.modeFlags2 = param.Param().modeFlags2;
  } catch (const char*) {
    return f;
  }
  const ::tagPRTSTRUCT3& s = record.common;
  for (const prtdecode::GridGeometry& g : PluginIHead().grids)
    if (g.hRes == static_cast<unsigned>(s.prtRes.x) && g.vRes == static_cast<unsigned>(s.prtRes.y) &&
        g.mono == (s.prtFormat == 0)) {
      f.nozzles = true;
      std::copy_n(g.nozzleOffset, kInkCount, f.nozzleOffset);
    }
  return f;
}

JobFacts FactsOf(const RowCase& c) {
  if (!c.model->tenColumns) return FactsOf(*c.model->profile, RowOf(c), c.colour);
  const Job j = JobOf(c);
  plugin_i::tagPRTSTRUCT3 record{};
  if (!PluginISettings(JobParam(j, *c.model->profile, nullptr), c.cLevel ? TenColumnRow(c) : nullptr, record))
    return {};
  return PluginIFacts(record);
}

Calls CallsOf(const RowCase& c, const Plugin& plugin) {
  if (!c.cLevel) return Calls(plugin.entryPoints());
  const plugin_i::PRINT_MODE_ROW_I* row = TenColumnRow(c);
  return PluginICEntryPoints(
      [row](const LIBPRT_JOB_PARAM& p, plugin_i::tagPRTSTRUCT3& record) { return PluginISettings(p, row, record); });
}

// Prints `pages` in one job with the mode's keywords; the stream, or what failed. With `pastThePage` the
// host sends that many lines more than the page's length after each page, white then black.
// AUTO pages go through `outAt`.
std::string PrintJob(const Calls& plugin, const ModelProfile& profile, const Job& j,
                     const std::vector<PageRun>& pages, std::vector<uint8_t>& bytes, long pastThePage = 0,
                     int (*outAt)(LIBPRT_HANDLE*, const LIBPRT_ATTR_BAND*) = nullptr) {
  const PRINT_MODE_ROW& m = j.mode;
  if (!plugin.init) return "no entry points";
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  if (!stream) return "no memory stream";
  LIBPRT_JOB_PARAM job = JobParam(j, profile, stream);

  std::string failure;
  LIBPRT_HANDLE* h = nullptr;
  int rc = plugin.init(&h, &job);
  if (rc != 0) failure = "init returned " + std::to_string(rc);
  // The source image, every page the same.
  const int bytesPerPixel = j.colour ? 3 : 1;
  const long lineBytes = j.srcWidth * bytesPerPixel;
  const long sent = j.srcHeight + pastThePage;
  std::vector<unsigned char> image(static_cast<size_t>(lineBytes * sent));
  for (long y = 0; y < sent; ++y) {
    unsigned char* p = &image[static_cast<size_t>(y * lineBytes)];
    for (long x = 0; x < j.srcWidth; ++x) {
      const Rgb c = y < j.srcHeight ? ColourAt(x * m.prtResX / m.srcRes, y * m.prtResY / m.srcRes, j.colour)
                    : y < j.srcHeight + pastThePage / 2 ? Rgb{{255, 255, 255}}
                                                        : Rgb{{0, 0, 0}};
      for (int k = 0; k < bytesPerPixel; ++k) *p++ = c.v[k];
    }
  }
  const long stride = lineBytes + 5;  // lines padded, as a host may pad them
  // The attribute plane of the page, one byte a source pixel, its lines padded otherwise.
  const long attrStride = j.srcWidth + 3;
  std::vector<unsigned char> attributes(static_cast<size_t>(attrStride * sent), kPhoto);
  for (long y = 0; y < j.srcHeight; ++y)
    for (long x = 0; x < j.srcWidth; ++x)
      attributes[static_cast<size_t>(y * attrStride + x)] =
          AttributeAt(x * m.prtResX / m.srcRes, y * m.prtResY / m.srcRes);
  std::vector<unsigned char> band;
  for (const PageRun& run : pages) {
    if (!failure.empty()) break;
    const std::string what = run.colourMode;
    const LIBPRT_PAGE_PARAM page{run.colourMode, "ED", {0, 0, 0, 0, 0, 0}};
    if ((rc = plugin.page_init(h, &page)) != 0) {
      failure = what + ": page_init returned " + std::to_string(rc);
      break;
    }
    if (run.attributes != Attributes::None && !outAt) {
      failure = what + ": the plug-in takes no attribute plane";
      break;
    }
    size_t cut = 0;
    for (long y0 = 0; y0 < sent && failure.empty();) {
      const long lines = std::min(run.bandLines[cut++ % run.bandLines.size()], sent - y0);
      // The plug-in rewrites the band in place, so it is made afresh for every call.
      band.assign(static_cast<size_t>(stride * lines), 0xA5);
      for (long l = 0; l < lines; ++l)
        std::copy_n(&image[static_cast<size_t>((y0 + l) * lineBytes)], lineBytes,
                    &band[static_cast<size_t>(l * stride)]);
      const LIBPRT_BAND b{static_cast<int32_t>(j.srcWidth), static_cast<int32_t>(stride), static_cast<int32_t>(lines),
                          band.data()};
      unsigned char bandClass = cut % 2 ? kPhoto : kGraphics;
      const LIBPRT_ATTR_BITMAP plane =
          run.attributes == Attributes::ByArea
              ? LIBPRT_ATTR_BITMAP{static_cast<int32_t>(attrStride), &attributes[static_cast<size_t>(y0 * attrStride)]}
              : LIBPRT_ATTR_BITMAP{0, &bandClass};
      const LIBPRT_ATTR_BAND ab{b.width, b.stride, b.lines, b.pixels, &plane};
      if ((rc = run.attributes == Attributes::None ? plugin.out(h, &b) : outAt(h, &ab)) != 0)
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

// How the decoder reads a job's stream: with the nozzle rows of the job's mode, on a window of the sheet
// around where the page must land (the mode's top adjust below the head's start, and the left margin),
// with room on every side for a page that lands elsewhere to be measured. False when the weave tables
// have no row for the job.
constexpr long kRoom = 48;  // rasters and columns

bool ReadingGeometry(const Job& j, const JobFacts& facts, prtdecode::Geometry& geo) {
  geo.topOffset = facts.topAdjust - kRoom;
  geo.leftOffset = j.expectLeft - kRoom;
  geo.pageWidth = kWidth + 2 * kRoom;
  geo.pageHeight = kHeight + 2 * kRoom;
  std::copy_n(facts.nozzleOffset, kInkCount, geo.nozzleOffset);
  return facts.nozzles;
}

// A job printed in one mode and read back.
struct ReadBack {
  Job job{};
  int topAdjust = -1;  // of the job's printer-mode row
  prtdecode::Geometry geo;
  prtdecode::Result result;
};

// Prints `pages` through `plugin` as job `j` and decodes the stream; what failed, or "".
std::string PrintAndRead(const Calls& plugin, const ModelProfile& profile, const Job& j, const JobFacts& facts,
                         const std::vector<PageRun>& pages, ReadBack& out,
                         int (*outAt)(LIBPRT_HANDLE*, const LIBPRT_ATTR_BAND*) = nullptr) {
  out.job = j;
  out.topAdjust = facts.topAdjust;
  if (out.topAdjust < 0) return "no printer-mode row";
  if (!ReadingGeometry(out.job, facts, out.geo)) return "no print-index row";
  std::vector<uint8_t> bytes;
  const std::string failure = PrintJob(plugin, profile, out.job, pages, bytes, 0, outAt);
  if (!failure.empty()) return failure;
  out.result = prtdecode::decode(bytes.data(), bytes.size(), out.geo);
  if (!out.result.ok())
    return out.result.errors.front().message + " at byte " + std::to_string(out.result.errors.front().offset);
  if (out.result.pages.size() != pages.size()) return std::to_string(out.result.pages.size()) + " pages decoded";
  return "";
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

// The rows and columns a page prints any ink in (half-open); empty when it prints nothing.
struct Extent {
  long x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  bool Empty() const { return y0 < 0; }
};

Extent DotExtent(const prtdecode::Page& page) {
  Extent e;
  for (const prtdecode::Plane& p : page.planes)
    for (long y = 0; y < p.height; ++y) {
      const uint8_t* row = p.data.data() + static_cast<size_t>(y * p.stride);
      const uint8_t* first = row;
      const uint8_t* last = row + p.stride;
      while (first < last && !*first) ++first;
      if (first == last) continue;
      while (!last[-1]) --last;
      long x0 = (first - row) * 4, x1 = (last - row) * 4;
      while (!p.at(x0, y)) ++x0;
      while (!p.at(x1 - 1, y)) --x1;
      e = e.Empty() ? Extent{x0, y, x1, y + 1}
                    : Extent{std::min(e.x0, x0), std::min(e.y0, y), std::max(e.x1, x1), std::max(e.y1, y + 1)};
    }
  return e;
}

// A decoded page read from where the test page's corner must be: (left, top) in the decoder's columns
// and rasters, counted from the head's horizontal origin and from its start on the sheet.
struct PlacedPage {
  const prtdecode::Page& page;
  long left, top;
  Extent dots;              // in the decoder's coordinates
  bool splitBlack = false;  // black's two-bit positions hold two one-bit dots (high bit first)
};

// Where a page lands. The stream sets the page format, whose top is measured from the paper's top edge;
// the head's positions are measured from that top. The first raster of the page, at format top + its
// raster, must be the top margin the job asked for, and its first column the left margin. The page
// format's own top must be that margin less the mode's top adjust (the printer-mode data), which is
// where the weave must start the page. Returns the corner in the decoder's coordinates.
PlacedPage CheckPlacement(const prtdecode::Page& page, const ReadBack& r, Findings& f) {
  const Job& j = r.job;
  const prtdecode::Geometry& read = r.geo;
  const int topAdjust = r.topAdjust;
  const prtdecode::PageFormat& format = page.format;
  PlacedPage placed{page, j.expectLeft - read.leftOffset,
                    static_cast<long>(j.expectTop - format.top - read.topOffset), DotExtent(page)};
  const Extent& e = placed.dots;
  if (!format.set) {
    f.Add("no page format");
    return placed;
  }
  if (format.unitDpi != page.vRes)
    f.Add("page format in 1/" + std::to_string(format.unitDpi) + " inch on a " + std::to_string(page.vRes) +
          "-dpi grid");
  if (format.top != j.expectTop - topAdjust)
    f.Add("page format top " + std::to_string(format.top) + ", not the top margin " + std::to_string(j.expectTop) +
          " less the top adjust " + std::to_string(topAdjust));
  if (e.Empty()) {
    f.Add("nothing printed");
    return placed;
  }
  const long top = format.top + read.topOffset + e.y0, left = read.leftOffset + e.x0;
  if (top != j.expectTop)
    f.Add("first raster " + std::to_string(top) + " rasters below the paper's top edge, not at the top margin " +
          std::to_string(j.expectTop));
  if (left != j.expectLeft)
    f.Add("first column " + std::to_string(left) + ", not at the left margin " + std::to_string(j.expectLeft));
  return placed;
}

// Dots of one ink in an area: how many have at least size 1, 2 and 3 (index 1..3), and the sum of the
// sizes.
struct Count {
  long atLeast[4] = {};
  long left = 0, right = 0;  // a split black plane's one-bit dots, by the half of the position they print in
  long Ink() const { return atLeast[1] + atLeast[2] + atLeast[3]; }
};

bool Split(const PlacedPage& page, int ink) { return ink == kBlack && page.splitBlack; }

// Dots an ink can print at each position of the page's grid, and the bits of each.
long DotsAPosition(const PlacedPage& page, int ink) { return Split(page, ink) ? 2 : 1; }
int BitsADot(const PlacedPage& page, int ink, int bits) { return Split(page, ink) ? 1 : bits; }

Count CountDots(const PlacedPage& page, int ink, const Area& a) {
  Count c;
  const prtdecode::Plane& p = page.page.planes[ink];
  // The area on the plane's storage: two bits a dot, leftmost in the high bits.
  const long x0 = std::max(0L, page.left + a.x0), x1 = std::min(p.width, page.left + a.x1);
  const long y0 = std::max(0L, page.top + a.y0), y1 = std::min(p.height, page.top + a.y1);
  if (p.data.empty() || x0 >= x1) return c;
  long bySize[4] = {};
  for (long y = y0; y < y1; ++y) {
    const uint8_t* row = p.data.data() + static_cast<size_t>(y * p.stride);
    for (long x = x0; x < x1; ++x) ++bySize[(row[x >> 2] >> (6 - 2 * (x & 3))) & 3];
  }
  if (Split(page, ink)) {
    // One-bit dots: one in each of the values 1 (right) and 2 (left), two in 3.
    c.left = bySize[2] + bySize[3];
    c.right = bySize[1] + bySize[3];
    c.atLeast[1] = c.left + c.right;
    return c;
  }
  for (int s = 3; s >= 1; --s) c.atLeast[s] = bySize[s] + (s < 3 ? c.atLeast[s + 1] : 0);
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

std::string At(const Area& a) { return "at x " + std::to_string(a.x0) + " y " + std::to_string(a.y0); }

// Full ink in an area: the largest dot at every position, or with `halfCover` a dot at between 40 and 85
// in a hundred positions, large ones at about half, and a dot in every 4 x 4 tile. A split black plane
// has two one-bit dots a position.
void ExpectFull(const PlacedPage& page, int ink, const Area& a, unsigned full, bool halfCover, const std::string& what,
                Findings& f) {
  const Count n = CountDots(page, ink, a);
  const long positions = a.Dots() * DotsAPosition(page, ink);
  if (Split(page, ink)) full = 1;
  if (!halfCover) {
    if (n.atLeast[full] != positions)
      f.Add(what + " not solid: " + std::to_string(n.atLeast[full]) + " of " + std::to_string(positions) +
            " positions have the largest dot");
    return;
  }
  const double cover = static_cast<double>(n.atLeast[1]) / positions;
  const double large = static_cast<double>(n.atLeast[full]) / positions;
  if (cover < 0.4 || cover > 0.85 || large < 0.3 || large > 0.6)
    f.Add(what + " covered " + std::to_string(cover) + ", large " + std::to_string(large) + ", not a full mix");
  long empty = 0;
  for (long y = a.y0; y + 4 <= a.y1; y += 4)
    for (long x = a.x0; x + 4 <= a.x1; x += 4)
      if (!CountDots(page, ink, {x, y, x + 4, y + 4}).atLeast[1]) ++empty;
  if (empty) f.Add(what + ": " + std::to_string(empty) + " 4 x 4 tiles without a dot");
}

// A ramp never loses ink from one step to the next darker one by more than the tolerance, in any share
// (any dot, medium or large, large). Under the alternate dot curve full ink is a large dot at about every
// other position: less ink than the darkest steps below it print with all three sizes, whose small dots
// give way to larger ones as they darken. There the large dots rise throughout, and the ink in all (the
// sum of the sizes) up to the step before full.
// Steps in `exempt` are left out: the next step is compared with the last one checked.
void ExpectMonotone(const std::vector<Count>& steps, long tolerance, int bits, bool halfCover, const std::string& what,
                    Findings& f, const std::set<size_t>& exempt = {}) {
  const int largest = bits == 2 ? 3 : 1;
  auto rises = [&](auto share, size_t end, long tol) {
    size_t before = 0;
    for (size_t i = 1; i < end; ++i) {
      if (exempt.count(i)) continue;
      if (share(steps[i]) + tol < share(steps[before])) {
        f.Add(what + ": less ink at step " + std::to_string(i) + " than at step " + std::to_string(before) + ":" +
              Counts(steps, bits));
        return false;
      }
      before = i;
    }
    return true;
  };
  if (halfCover) {
    if (rises([largest](const Count& n) { return n.atLeast[largest]; }, steps.size(), tolerance))
      rises([](const Count& n) { return n.Ink(); }, steps.size() - 1, largest * tolerance);
    return;
  }
  for (int s = 1; s <= largest; ++s)
    if (!rises([s](const Count& n) { return n.atLeast[s]; }, steps.size(), tolerance)) return;
}

std::vector<Count> RampCounts(const PlacedPage& page, int ink, const Area& ramp) {
  std::vector<Count> out;
  for (long s = 0; s < kSteps; ++s) out.push_back(CountDots(page, ink, Step(ramp, s).Inner()));
  return out;
}

// The test page's content, read from the corner where the job asked it to land; `colourMode` the page's.
void CheckPage(const PlacedPage& at, const RowCase& c, const std::string& colourMode, Findings& f) {
  PlacedPage placed = at;
  placed.splitBlack = SplitBlack(c);
  const PRINT_MODE_ROW& m = RowOf(c);
  const prtdecode::Page& page = placed.page;
  const int bits = m.bitsPerPixel;
  const unsigned full = (1u << bits) - 1;
  const bool halfCover = HalfCover(c);
  const bool colourInks = c.colour || ColourForced(c);
  const int lastInk = colourInks ? kYellow : kBlack;  // the job's inks are 0..lastInk
  auto name = [](int ink) { return std::string(prtdecode::inkName(ink)); };
  const std::string media = Keyword(*c.model->profile, LIST_MEDIA_TYPE, m.mediaType);
  const std::vector<std::string>& low = c.model->lowContrast;
  const bool lowContrast = c.colour && colourMode != "NONE" && std::find(low.begin(), low.end(), media) != low.end();
  const bool fullBlackBlank = FullBlackBlank(c);
  // Steps the monotone checks pass over, by the model's known faults: of every ramp, and of the grey
  // ramp alone. Under lowered contrast full ink falls among the top levels too.
  std::set<size_t> exempt;
  const bool topFalls = RampTopFalls(c);
  if (topFalls) exempt.insert({13, 14});
  if (topFalls && lowContrast) exempt.insert(kSteps - 1);
  std::set<size_t> greyExempt = exempt;
  if (fullBlackBlank) greyExempt.insert(kSteps - 1);
  // Pages whose grey ramp a text and graphics table prints (media matched as photo excepted), wholly or in
  // some bands.
  const bool blackAlone = c.model->baseBlackAlone && colourInks && colourMode != "PHOTO" && !lowContrast;

  if (!page.endedByFormFeed) f.Add("no form feed");
  if (page.hRes != static_cast<unsigned>(m.prtResX) || page.vRes != static_cast<unsigned>(m.prtResY))
    f.Add("printed on a " + std::to_string(page.hRes) + " x " + std::to_string(page.vRes) + " dpi grid");
  // Off the page: outside what the decoder was given (it counts those), or beyond the page's far corner.
  const Extent& e = placed.dots;
  if (!e.Empty() && (e.x1 > placed.left + kWidth || e.y1 > placed.top + kHeight))
    f.Add("dots off the page: they reach column " + std::to_string(e.x1 - 1) + " and raster " +
          std::to_string(e.y1 - 1) + ", the page ends before " + std::to_string(placed.left + kWidth) + " and " +
          std::to_string(placed.top + kHeight));
  for (int ink = 0; ink < kInkCount; ++ink) {
    const prtdecode::InkStats& st = page.ink[ink];
    if (st.overprinted) f.Add(name(ink) + ": " + std::to_string(st.overprinted) + " dots printed twice");
    if (st.outside) f.Add(name(ink) + ": " + std::to_string(st.outside) + " dots off the page");
    if (ink > lastInk && st.dots) f.Add(name(ink) + ": " + std::to_string(st.dots) + " dots of an ink the job lacks");
    if (page.planes[ink].bitsPerDot && page.planes[ink].bitsPerDot != bits)
      f.Add(name(ink) + " printed with " + std::to_string(page.planes[ink].bitsPerDot) + " bits a dot");
  }

  // Full black, in the bar and in the ramp's last step.
  for (const Area& black : {kBlackBar.WholePixels(), Step(kGreyRamp, kSteps - 1).Inner()})
    if (!fullBlackBlank) ExpectFull(placed, kBlack, black, full, halfCover, "black " + At(black), f);

  // White: no dot of any ink, edges included.
  std::vector<Area> white = {kWhiteBar, kWhiteGap, kWhiteFoot, kWhiteRight, Step(kGreyRamp, 0)};
  if (c.colour) {
    for (const Area& r : kInkRamps) white.push_back(Step(r, 0));
  } else {
    white.insert(white.end(), {kInkRamps[0], kInkRamps[1], kInkRamps[2], kPatchBar});
  }
  for (const Area& a : white)
    for (int ink = 0; ink < kInkCount; ++ink)
      if (const long n = CountDots(placed, ink, a).atLeast[1])
        f.Add(name(ink) + ": " + std::to_string(n) + " dots in white " + At(a));

  // Grey ramp: black monotone; the ink of all planes rising at every step (short of full under the
  // alternate dot curve); colour inks alike.
  const long tolerance = Step(kGreyRamp, 0).Inner().Rows();
  const std::vector<std::string>& measured = c.model->measuredGrey;
  const bool warmBlack = (c.colour || ColourForced(c)) && Listed(c.model->measuredGreyRows, c);
  const bool wideWarmBlack = warmBlack && Listed(c.model->wideWarmBlack, c);
  const bool measuredGrey = warmBlack || ((c.colour || ColourForced(c)) &&
                                          std::find(measured.begin(), measured.end(),
                                                    Keyword(*c.model->profile, LIST_MEDIA_TYPE, RowOf(c).mediaType)) !=
                                              measured.end());
  std::vector<Count> grey[kInkCount];
  for (int ink = 0; ink <= lastInk; ++ink) grey[ink] = RampCounts(placed, ink, kGreyRamp);
  const int bitsK = BitsADot(placed, kBlack, bits);
  ExpectMonotone(grey[kBlack], tolerance, bitsK, halfCover, "grey ramp, K", f, greyExempt);
  // A split black plane prints both halves of its positions: where a step prints black, each half holds
  // a tenth of its dots at least (a sample lost, or both written to one half, leaves one empty). The
  // first sample takes the carried error first, so light steps lean to the left, up to about four to one.
  if (placed.splitBlack)
    for (long s = 0; s < kSteps; ++s) {
      const Count& n = grey[kBlack][s];
      if (n.left + n.right > 2 * tolerance && 10 * std::min(n.left, n.right) < n.left + n.right)
        f.Add("grey ramp, K, step " + std::to_string(s) + ": " + std::to_string(n.left) + " left and " +
              std::to_string(n.right) + " right one-bit dots");
    }
  // Once black prints its largest dot at every position, a darker step can add no black, and the few
  // colour dots of a rich black may give way under the total-ink limit: the ink in all rises until then.
  const long blackFull = Step(kGreyRamp, 0).Inner().Dots() * DotsAPosition(placed, kBlack);
  for (size_t s = 1, last = 0; s < static_cast<size_t>(halfCover ? kSteps - 1 : kSteps); ++s) {
    if (greyExempt.count(s) || (blackAlone && s == kSteps - 1)) continue;
    long before = 0, now = 0;
    for (int ink = 0; ink <= lastInk; ++ink) {
      before += grey[ink][last].Ink();
      now += grey[ink][s].Ink();
    }
    const bool blackDone = grey[kBlack][last].atLeast[bitsK == 2 ? 3 : 1] == blackFull;
    // Measured greys trade colour ink for less black, which lays fewer dots for the same shade.
    if (now <= before && !measuredGrey && !blackDone)
      f.Add("grey ramp: no more ink at step " + std::to_string(s) + " (" + std::to_string(now) + ") than at step " +
            std::to_string(last) + " (" + std::to_string(before) + ")");
    last = s;
  }
  if (blackAlone && (colourMode == "GRAPH" || colourMode == "NONE"))
    for (int ink : {kCyan, kMagenta, kYellow})
      if (const long n = grey[ink][kSteps - 1].atLeast[1])
        f.Add(name(ink) + ": " + std::to_string(n) + " dots under the black of the grey ramp's last step");
  if (!colourInks) return;
  for (int ink : {kMagenta, kYellow}) {
    bool neutral = true;
    for (long s = 0; s < kSteps; ++s) {
      if (measuredGrey) {
        if (warmBlack && 4 * grey[kBlack][s].atLeast[1] > Step(kGreyRamp, s).Inner().Dots()) continue;
        // Dots of each colour ink wherever there are cyan dots, within a factor of two of cyan's.
        const long cyan = grey[kCyan][s].atLeast[1], other = grey[ink][s].atLeast[1];
        const long factor = wideWarmBlack && grey[kBlack][s].atLeast[1] > tolerance ? 4 : 2;
        neutral = neutral && other <= 2 * cyan + tolerance && factor * other + tolerance >= cyan;
        continue;
      }
      for (int k = 1; k <= static_cast<int>(full); ++k)
        neutral = neutral && std::labs(grey[ink][s].atLeast[k] - grey[kCyan][s].atLeast[k]) <= tolerance;
    }
    if (!neutral)
      f.Add("grey ramp not neutral: C" + Counts(grey[kCyan], bits) + ", " + name(ink) + Counts(grey[ink], bits));
  }
  if (!c.colour) {
    // A mono job printed with colour inks: its grey takes every one of them.
    for (int ink : {kCyan, kMagenta, kYellow}) {
      long dots = 0;
      for (const Count& n : grey[ink]) dots += n.atLeast[1];
      if (!dots) f.Add("grey ramp: no " + name(ink) + " dots in a mode that prints with colour inks");
    }
    return;
  }

  // Colour ink ramps: their own ink monotone, no other ink (a light tint under lowered contrast).
  const auto tint = [lowContrast](const Area& a) { return lowContrast ? a.Dots() / 8 : 0; };
  for (int r = 0; r < 3; ++r) {
    const int own = kInkOfRamp[r];
    const long tol = Step(kInkRamps[r], 0).Inner().Rows();
    ExpectMonotone(RampCounts(placed, own, kInkRamps[r]), tol, bits, halfCover, name(own) + " ramp", f, exempt);
    for (int ink = 0; ink <= lastInk; ++ink)
      if (ink != own)
        for (long s = 0; s < kSteps; ++s) {
          const Area step = Step(kInkRamps[r], s).Inner();
          if (const long n = CountDots(placed, ink, step).atLeast[1]; n > tint(step))
            f.Add(name(ink) + ": " + std::to_string(n) + " dots on the " + name(own) + " ramp, step " +
                  std::to_string(s));
        }
  }

  // Primaries in full, to their edges where whole source pixels paint them; secondaries with both their
  // inks, nothing else. A secondary's two inks share the total-ink limit: on plain paper at one bit a dot
  // each covers about half the positions, and less again where GRAPH pages shift the inks; a quarter is
  // the floor.
  for (long p = 0; p < kPatches; ++p) {
    const Area a = PatchArea(p).Inner();
    const Patch& patch = kPatchList[p];
    const bool secondary = patch.inks[1] >= 0;
    for (int ink = 0; ink <= lastInk; ++ink) {
      const bool own = ink == patch.inks[0] || ink == patch.inks[1];
      const std::string where = name(ink) + " in patch " + std::to_string(p);
      if (own && !secondary) {
        const Area whole = Listed(c.model->settleInside, c) ? a : PatchArea(p).WholePixels();
        if (!lowContrast) {
          ExpectFull(placed, ink, whole, full, halfCover, where, f);
          continue;
        }
        const Count n = CountDots(placed, ink, whole);
        if (10 * n.atLeast[1] < (topFalls ? 5 : 9) * whole.Dots() || 2 * n.atLeast[full] < whole.Dots())
          f.Add(where + " under lowered contrast: a dot at " + std::to_string(n.atLeast[1]) + " and the largest at " +
                std::to_string(n.atLeast[full]) + " of " + std::to_string(whole.Dots()) + " positions");
        continue;
      }
      const Count n = CountDots(placed, ink, a);
      if (!own && n.atLeast[1] > tint(a))
        f.Add(where + ": " + std::to_string(n.atLeast[1]) + " dots of an ink it must not print");
      if (own && 4 * n.atLeast[1] < a.Dots())
        f.Add(where + ": only " + std::to_string(n.atLeast[1]) + " of " + std::to_string(a.Dots()) + " positions");
    }
  }
}

// Whether two pages of a job print the same dots of every ink inside an area.
bool SameDots(const PlacedPage& a, const PlacedPage& b, const Area& area) {
  for (int ink = 0; ink < kInkCount; ++ink) {
    const prtdecode::Plane& pa = a.page.planes[ink];
    const prtdecode::Plane& pb = b.page.planes[ink];
    for (long y = area.y0; y < area.y1; ++y)
      for (long x = area.x0; x < area.x1; ++x)
        if (pa.at(a.left + x, a.top + y) != pb.at(b.left + x, b.top + y)) return false;
  }
  return true;
}

// The pages a row prints: AUTO pages too where the model takes an attribute plane, before the last page.
std::vector<PageRun> PagesOf(const RowCase& c) {
  if (c.firstPageOnly) return {kPages.front()};
  std::vector<PageRun> pages = kPages;
  if (c.colour && c.model->attributePlane) pages.insert(pages.end() - 1, kAutoPages.begin(), kAutoPages.end());
  return pages;
}

// A row with every weave keyword that selects it, in one process: the row's cases share its start-up.
std::vector<std::vector<RowCase>> AllRowGroups() {
  std::vector<std::vector<RowCase>> out;
  for (const RowCase& c : AllRows()) {
    const RowCase* last = out.empty() ? nullptr : &out.back().back();
    if (last && last->model == c.model && last->colour == c.colour && last->row == c.row) {
      out.back().push_back(c);
    } else {
      out.push_back({c});
    }
  }
  return out;
}

std::string GroupName(const std::vector<RowCase>& g) {
  std::string name = Name(g.front());
  for (size_t i = 1; i < g.size(); ++i) name += std::string("_") + g[i].weave;
  return name;
}

class EveryPrintMode : public testing::TestWithParam<std::vector<RowCase>> {};

void PrintsTheTestPageWhereTheJobAsked(const RowCase& c) {
  Plugin plugin(c.model->plugin);
  ASSERT_TRUE(plugin.ok()) << plugin.error();
  const Calls calls = CallsOf(c, plugin);
  const Job job = JobOf(c);
  const JobFacts facts = FactsOf(c);
  ReadBack r;
  if (const char* kernels = Pending(c)) {
    EXPECT_EQ(PrintAndRead(calls, *c.model->profile, job, facts, {kPages.front()}, r),
              "PHOTO: out returned 4 at line 0")
        << "the row waits for the " << kernels << "; once it prints, take it out of the model's pending rows";
    return;
  }
  const std::vector<PageRun> pages = PagesOf(c);
  ASSERT_EQ(PrintAndRead(calls, *c.model->profile, job, facts, pages, r, plugin.out_at), "");
  const prtdecode::Result& res = r.result;
  EXPECT_EQ(res.report.reverseMoves, 0u) << "the paper fed backwards";
  // The job ends with its end-of-job command where the mode data ask for one (mode flags 2, bit 5).
  EXPECT_EQ(res.report.jobEnd, (facts.modeFlags2 & 0x20) != 0) << "end of job";
  for (size_t p = 0; p < pages.size(); ++p) {
    Findings f;
    CheckPage(CheckPlacement(res.pages[p], r, f), c, pages[p].colourMode, f);
    for (const std::string& s : f.List())
      ADD_FAILURE() << "page " << p + 1 << " (" << pages[p].colourMode << "): " << s;
  }
  // The AUTO page with an attribute plane prints each area in its class: the grey ramp as the GRAPH page
  // does, the patches as the PHOTO page (inside the border where error diffusion settles).
  for (size_t p = 0; p < pages.size(); ++p) {
    if (pages[p].attributes != Attributes::ByArea) continue;
    Findings ignored;
    const PlacedPage autoPage = CheckPlacement(res.pages[p], r, ignored);
    const PlacedPage photo = CheckPlacement(res.pages[0], r, ignored), graph = CheckPlacement(res.pages[1], r, ignored);
    for (long s = 0; s < kSteps; ++s)
      EXPECT_TRUE(SameDots(autoPage, graph, Step(kGreyRamp, s).Inner())) << "grey ramp step " << s << " not GRAPH";
    for (long q = 0; q < kPatches; ++q)
      EXPECT_TRUE(SameDots(autoPage, photo, PatchArea(q).Inner())) << "patch " << q << " not PHOTO";
  }
  // The last page is the first one cut into other bands.
  for (int ink = 0; ink < kInkCount; ++ink)
    EXPECT_TRUE(res.pages.back().planes[ink].data == res.pages.front().planes[ink].data)
        << prtdecode::inkName(ink) << ": the page cut into other bands prints other dots";
}

}  // namespace

TEST_P(EveryPrintMode, PrintsTheTestPageWhereTheJobAsked) {
  for (const RowCase& c : GetParam()) {
    SCOPED_TRACE(Name(c));
    PrintsTheTestPageWhereTheJobAsked(c);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, EveryPrintMode, testing::ValuesIn(AllRowGroups()),
                         [](const testing::TestParamInfo<std::vector<RowCase>>& i) { return GroupName(i.param); });

namespace {

// plugin_a with every top adjust of its printer-mode data one raster larger than the top offset its weave
// starts the page at: the page format's top is one raster less, and the page lands one raster high.
struct ShiftedTopModel {
  std::vector<int16_t> modeRows;
  std::vector<RESOURCE_ENTRY> modeData;
  ModelProfile profile;

  ShiftedTopModel() : profile(plugin_a::profile) {
    const RESOURCE_DIR& dir = plugin_a::profile.modeData;
    modeData.assign(dir.entries, dir.entries + dir.count);
    for (RESOURCE_ENTRY& e : modeData) {
      if (e.id != 10002) continue;
      const int16_t* rows = static_cast<const int16_t*>(e.data);
      modeRows.assign(rows, rows + e.size / 2);
      for (size_t at = 3 + 4; at < modeRows.size(); at += static_cast<size_t>(modeRows[2])) ++modeRows[at];
      e.data = modeRows.data();
    }
    profile.modeData = {modeData.data(), static_cast<int>(modeData.size())};
  }
};

const ModelProfile& ShiftedTop() {
  static const ShiftedTopModel model;
  return model.profile;
}

const EntryPoints kShiftedTopEntryPoints = {
    [](LIBPRT_HANDLE** h, const LIBPRT_JOB_PARAM* j) { return prt_init(&ShiftedTop(), h, j); },
    [](LIBPRT_HANDLE* h, const LIBPRT_PAGE_PARAM* p) { return prt_page_init(&ShiftedTop(), h, p); },
    prt_out,
    prt_page_end,
    prt_end,
};

}  // namespace

// The placement check measures rather than trusts: a top adjust one raster off the weave's start is
// found at the first page of a mode of every printer resolution of both tables.
TEST(Placement, FindsAPageThatLandsOneRasterHigh) {
  const ModelProfile& profile = ShiftedTop();
  for (bool colour : {true, false}) {
    const PRINT_MODE_TABLE& table = TableOf(profile, colour);
    for (int r = 0; r < table.count; ++r) {
      const PRINT_MODE_ROW& m = table.rows[r];
      bool first = true;
      for (int q = 0; q < r; ++q)
        first = first && (table.rows[q].prtResX != m.prtResX || table.rows[q].prtResY != m.prtResY);
      if (!first) continue;
      SCOPED_TRACE(std::string(colour ? "colour" : "mono") + " row " + std::to_string(r));
      ReadBack back;
      ASSERT_EQ(PrintAndRead(kShiftedTopEntryPoints, profile, JobOf(m, colour), FactsOf(profile, m, colour),
                             {kPages.front()}, back),
                "");
      Findings f;
      CheckPlacement(back.result.pages[0], back, f);
      const Job& j = back.job;
      EXPECT_EQ(f.List(), std::vector<std::string>{"first raster " + std::to_string(j.expectTop - 1) +
                                                   " rasters below the paper's top edge, not at the top margin " +
                                                   std::to_string(j.expectTop)});
    }
  }
}

namespace {
class PastThePage : public testing::TestWithParam<const Model*> {};

std::vector<const Model*> AllModels() {
  std::vector<const Model*> out;
  for (const Model& m : kModels) out.push_back(&m);
  return out;
}
}  // namespace

// On a cut sheet, lines the host sends past the page change nothing: white and then black lines after
// each page leave the stream as the page alone writes it. The first printing row (with its first weave
// keyword) of each printer resolution of the model, colour and mono.
TEST_P(PastThePage, LinesAfterTheEndOfACutSheetLeaveItsBytes) {
  std::set<std::tuple<bool, int, int>> done;
  for (const RowCase& c : AllRows()) {
    const PRINT_MODE_ROW& m = RowOf(c);
    if (c.model != GetParam() || Pending(c) || !done.insert({c.colour, m.prtResX, m.prtResY}).second) continue;
    SCOPED_TRACE(Name(c));
    Plugin plugin(c.model->plugin);
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    const Calls calls = CallsOf(c, plugin);
    const Job j = JobOf(c);
    std::vector<uint8_t> alone, more;
    ASSERT_EQ(PrintJob(calls, *c.model->profile, j, {kPages.front(), kPages[1]}, alone), "");
    ASSERT_EQ(PrintJob(calls, *c.model->profile, j, {kPages.front(), kPages[1]}, more, 40), "");
    // Models that stamp the time read the clock: two runs may fall in different seconds.
    const std::string aloneBytes = MaskTimeStamps(std::string(alone.begin(), alone.end()));
    const std::string moreBytes = MaskTimeStamps(std::string(more.begin(), more.end()));
    EXPECT_TRUE(aloneBytes == moreBytes) << "the stream differs: " << alone.size() << " bytes alone, "
                                         << more.size() << " with the lines past the page";
  }
}

INSTANTIATE_TEST_SUITE_P(Models, PastThePage, testing::ValuesIn(AllModels()),
                         [](const testing::TestParamInfo<const Model*>& i) { return std::string(i.param->plugin); });

// plugin_i's rows that no weave keyword selects, which print through its C-level entry points, are
// exactly the six mono rows without the weave that follow their woven twin: PLAIN and inkjet paper at
// 360 x 360 and 720 x 720 (from 360 and 720 dpi sources). Every other row prints through libprt_init.
TEST(PluginIRows, OnlyTheUnwovenMonoTwinsNeedTheCLevelEntryPoints) {
  std::vector<std::string> cLevel;
  for (const RowCase& c : AllRows()) {
    if (!c.cLevel) continue;
    const PRINT_MODE_ROW& m = RowOf(c);
    const PRINT_MODE_ROW& twin = (c.colour ? kPluginITables.colour : kPluginITables.mono)->rows[c.row - 1].base;
    EXPECT_TRUE(twin.speedAdd == 1 && twin.mediaType == m.mediaType && twin.srcRes == m.srcRes &&
                twin.prtResX == m.prtResX && twin.prtResY == m.prtResY && twin.level == m.level &&
                twin.bitsPerPixel == m.bitsPerPixel)
        << Name(c) << ": the row before it is no woven twin";
    cLevel.push_back(Name(c));
  }
  EXPECT_EQ(cLevel, (std::vector<std::string>{
                        "plugin_i_mono_row2_PLAIN_360_STD_360x360_C_entry_points",
                        "plugin_i_mono_row4_PLAIN_360_FINE_720x720_C_entry_points",
                        "plugin_i_mono_row6_PLAIN_720_FINE_720x720_C_entry_points",
                        "plugin_i_mono_row10_BWIP_360_STD_360x360_C_entry_points",
                        "plugin_i_mono_row12_BWIP_360_FINE_720x720_C_entry_points",
                        "plugin_i_mono_row14_BWIP_720_FINE_720x720_C_entry_points",
                    }));
}
