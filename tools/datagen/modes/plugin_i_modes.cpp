// plugin_i's weave tables: the family's weaves on parameter sets, every colour weave naming a second set
// for black-only runs, and print-index rows for every grid, dot depth and weave selection its two
// print-mode tables reach. Its head has no per-ink nozzle offsets, so every ink's first nozzle prints on
// the same raster; the decoder geometry written beside the tables says so.
#include "plugin_i_modes.h"

#include <algorithm>
#include <cstdio>

namespace modegen {
namespace {

constexpr int kModeRowWords = 16;   // resource 1: thirteen read, three not
constexpr int kExtRowWords = 10;    // resource 105: seven read, three not
constexpr int kIndexRowWords = 13;  // resources 1101, 1102
constexpr int kMaxInterval = 8;     // block starts and band counters the engine keeps
constexpr int kNoSpec = 63;
constexpr int kNoExt = -1002;
constexpr int kWovenDivisor = 120;  // 1/120-inch nozzle pitch

enum { N, O, F, E, SECOND_SET = 12 };
enum : int16_t { kWeaveOff = 0, kWeaveOn = 1, kWeavePrinter = 2 };  // weave selection of an index row

// plugin_i's print-mode rows: set 0 rows, then the second sets of the colour weaves.
enum : int16_t {
  kNoWeave = 0,
  kMonoTwoPass = 1,
  kMonoFourPass = 2,
  kColour360 = 3,
  kColour360x720 = 4,
  kColourTwoPass = 5,
  kColourFourPass = 6,
  kFirstSecondSet = 7,
};

// A set-0 row of the family with the second set it names.
struct Weave {
  int16_t index;   // row of plugin_i's resource 1
  int family;      // row of the family's resource 1 it prints
  bool second;     // black-only runs print with a second set
};
const Weave kWeaves[] = {
    {kNoWeave, 0, false},         {kMonoTwoPass, 74, false},   {kMonoFourPass, 76, false},
    {kColour360, 71, true},       {kColour360x720, 72, true},  {kColourTwoPass, 74, true},
    {kColourFourPass, 76, true},
};

// Media of the print-mode tables and the weave paper type table 20001 gives each.
struct Media {
  int16_t code, paper;
};
const Media kMedia[] = {{1, 0},   {302, 46}, {260, 3},  {271, 16}, {303, 47},
                        {274, 19}, {275, 25}, {272, 17}, {2, 1}};

// A grid and dot depth a print-mode table prints a media at, and whether with the weave.
struct Class {
  int16_t media, hRes, vRes, bits;
  bool woven;
};
// The rows of both print-mode tables, one entry for each media, grid, dot depth and weave: plain and
// inkjet paper, which the tables print apart, then the media both print alike. Mono rows that print with
// colour inks (photo and film media) reach the colour rows, which hold the same classes.
const Class kColourPlain[] = {
    {1, 360, 180, 2, false},   {1, 360, 360, 2, false},   {1, 360, 360, 2, true},    {1, 360, 720, 2, false},
    {1, 360, 720, 2, true},    {1, 720, 720, 2, true},    {1, 1440, 720, 2, true},   {302, 360, 360, 2, false},
    {302, 360, 360, 2, true},  {302, 360, 720, 2, false}, {302, 360, 720, 2, true},  {302, 720, 720, 2, true},
    {302, 1440, 720, 2, true},
};
const Class kMonoPlain[] = {
    {1, 360, 180, 2, false},   {1, 360, 360, 2, true},    {1, 360, 360, 2, false},   {1, 720, 720, 1, true},
    {1, 720, 720, 1, false},   {1, 1440, 720, 1, true},   {1, 1440, 720, 2, true},   {302, 360, 360, 2, true},
    {302, 360, 360, 2, false}, {302, 720, 720, 1, true},  {302, 720, 720, 1, false}, {302, 1440, 720, 1, true},
    {302, 1440, 720, 2, true},
};
const Class kCoated[] = {
    {260, 360, 720, 2, true},  {260, 720, 720, 2, true},  {260, 1440, 720, 2, true}, {271, 360, 720, 2, true},
    {271, 720, 720, 2, true},  {271, 1440, 720, 2, true}, {271, 2880, 720, 2, true}, {303, 360, 720, 2, true},
    {303, 720, 720, 2, true},  {303, 1440, 720, 2, true}, {303, 2880, 720, 2, true}, {274, 360, 720, 2, true},
    {274, 720, 720, 2, true},  {274, 1440, 720, 2, true}, {275, 720, 720, 2, true},  {275, 1440, 720, 2, true},
    {275, 2880, 720, 2, true}, {272, 720, 720, 2, true},  {272, 1440, 720, 2, true}, {272, 2880, 720, 2, true},
    {2, 360, 720, 2, true},
};

int16_t PaperOf(int16_t media) {
  for (const Media& m : kMedia)
    if (m.code == media) return m.paper;
  return -1;
}

// The set-0 row a woven class prints with.
int16_t WovenMode(const Class& c, bool colour) {
  if (colour) {
    if (c.hRes == 360) return c.vRes == 360 ? kColour360 : kColour360x720;
    return c.hRes >= 1440 ? kColourFourPass : kColourTwoPass;
  }
  // One bit a dot never prints four passes: the four-pass one-bit masks are read by no mode.
  return c.hRes >= 1440 && c.bits == 2 ? kMonoFourPass : kMonoTwoPass;
}

// Top offset in rasters, the top adjust of the mode's printer-mode data: colour pages start an inch
// down, woven mono pages a band of the two-pass head (42/360 inch), unwoven mono pages at once.
int16_t TopOf(const Class& c, bool colour, bool woven) {
  if (colour) return c.vRes;
  return woven ? static_cast<int16_t>(42 * c.vRes / 360) : 0;
}

class PluginIBuilder {
 public:
  explicit PluginIBuilder(std::string& error) : fail_{error} {}

  bool Run(std::vector<Table>& out) {
    if (!modeRows()) return false;
    Table mono{1101, "print_index_mono", {0}, {0}}, colour{1102, "print_index_colour", {0}, {0}};
    for (const Class& c : kMonoPlain)
      if (!addIndexRows(mono, c, false)) return false;
    for (const Class& c : kColourPlain)
      if (!addIndexRows(colour, c, true)) return false;
    for (const Class& c : kCoated)
      if (!addIndexRows(mono, c, false) || !addIndexRows(colour, c, true)) return false;
    out = {rowTable(1, "print_modes", rows_, kModeRowWords),
           PatternTable(101, "move_patterns", FamilyMovePatterns()),
           PatternTable(102, "mask_patterns", FamilyMaskPatterns()),
           rowTable(105, "ext_modes", {}, kExtRowWords),
           // Threshold 0xFD, no top or bottom offsets of its own (the index rows give the top), one-plane
           // jobs without the weave print from block start to block start.
           Table{1001, "drv_dep", {5, -3, 0, 0, 0, 1}, {0}},
           // The revision's raster header: two heads, split bands in the second set.
           Table{1014, "cmd_switches", {10, 11, 1, 0, 2, 1, 1, 1, 0, 0, 0}, {0}},
           Table{1017, "nozzle_specs", {0}, {0}},
           mono,
           colour};
    return true;
  }

 private:
  bool modeRows() {
    int16_t next = kFirstSecondSet;
    for (const Weave& w : kWeaves) {
      const Row* family = FindRow(FamilyModeRows(), w.family);
      if (!family || family->words.size() != 12) return fail_("family row " + std::to_string(w.family) + " missing");
      Row set0{w.index, family->words};
      set0.words.push_back(-1);
      if (w.second) {
        // The second set prints the same weave with the black head alone; a split band sends a third of
        // its rows, so its extra nozzles make the rows a multiple of three.
        Row set1 = set0;
        set1.index = next++;
        const int rows = set1.words[N] + set1.words[O] + set1.words[F] + set1.words[E];
        set1.words[E] = static_cast<int16_t>(set1.words[E] + (3 - rows % 3) % 3);
        set0.words[SECOND_SET] = set1.index;
        rows_.push_back(set1);
      }
      rows_.push_back(set0);
    }
    std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.index < b.index; });
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].index != static_cast<int>(i)) return fail_("print-mode rows not numbered in order");
    return true;
  }

  bool addIndexRows(Table& t, const Class& c, bool colour) {
    const int16_t paper = PaperOf(c.media);
    if (paper < 0) return fail_("media " + std::to_string(c.media) + " has no paper type");
    // Weave off, or asked for on a grid the printer weaves itself, prints a raster a pass; the weave on a
    // woven grid prints the grid's weave, with mode select 0 or 1 alike.
    std::vector<int16_t> selections = {kWeaveOff, kWeavePrinter};
    if (c.woven) selections.push_back(kWeaveOn);
    for (int16_t sel : selections) {
      const bool woven = sel == kWeaveOn;
      const int16_t mode = woven ? WovenMode(c, colour) : int16_t{kNoWeave};
      const int16_t divisor = woven ? kWovenDivisor : c.vRes;
      if (c.vRes % divisor != 0 || c.vRes / divisor < 1 || c.vRes / divisor > kMaxInterval)
        return fail_("interval outside 1 to 8 at " + std::to_string(c.hRes) + "x" + std::to_string(c.vRes));
      const std::vector<int16_t> row = {paper, c.hRes, c.vRes, sel, -1, mode, -1, c.bits, divisor, kNoExt, -1,
                                        static_cast<int16_t>(kNoSpec << 2 | 3), TopOf(c, colour, woven)};
      // The engine takes the first matching row: the same keys again are the same row or never read.
      bool same = false;
      for (size_t at = 1; at + kIndexRowWords <= t.words.size(); at += kIndexRowWords) {
        const auto w = t.words.begin() + static_cast<long>(at);
        if (!std::equal(row.begin(), row.begin() + 4, w) || w[7] != row[7]) continue;
        if (!std::equal(row.begin(), row.end(), w))
          return fail_("two print-index rows for paper " + std::to_string(paper) + " at " + std::to_string(c.hRes) +
                       "x" + std::to_string(c.vRes));
        same = true;
      }
      if (same) continue;
      t.lineStarts.push_back(t.words.size());
      t.words.insert(t.words.end(), row.begin(), row.end());
      ++t.words[0];
    }
    return true;
  }

  static Table rowTable(int id, const char* name, const std::vector<Row>& rows, int width) {
    Table t{id, name, {static_cast<int16_t>(width)}, {0}};
    for (const Row& r : rows) {
      t.lineStarts.push_back(t.words.size());
      for (int k = 0; k < width; ++k)
        t.words.push_back(k < static_cast<int>(r.words.size()) ? r.words[static_cast<size_t>(k)] : -1);
    }
    return t;
  }

  std::vector<Row> rows_;
  Fault fail_;
};

}  // namespace

bool BuildPluginI(std::vector<Table>& weave, std::string& error) { return PluginIBuilder(error).Run(weave); }

std::string PluginIGeometry() {
  std::string g =
      "# Head geometry of plugin_i for the stream decoder, written with its weave tables: what its stream\n"
      "# does not say about where the head puts the dots on the sheet.\n"
      "#\n"
      "# Nozzle rows of the inks: its weave tables name no per-ink offsets, so every ink's first nozzle\n"
      "# prints on the same raster.\n"
      "offset K 0\noffset C 0\noffset M 0\noffset Y 0\n\n"
      "# Per dot grid and ink set. left: the sheet's left edge lies 42/360 inch left of horizontal position 0.\n";
  const int grids[][2] = {{360, 180}, {360, 360}, {360, 720}, {720, 720}, {1440, 720}, {2880, 720}};
  for (const char* set : {"colour", "mono"})
    for (const auto& grid : grids) {
      char line[64];
      std::snprintf(line, sizeof line, "grid %dx%d %s\nleft %d\n", grid[0], grid[1], set, -42 * grid[0] / 360);
      g += line;
    }
  return g;
}

}  // namespace modegen
