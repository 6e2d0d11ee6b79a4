// plugin_i's weave tables: the family's weaves on parameter sets, every colour weave naming a second set
// for black-only runs, and print-index rows for every grid, dot depth and weave selection its two
// print-mode tables reach. Its head has no per-ink nozzle offsets, so every ink's first nozzle prints on
// the same raster; the decoder geometry written beside the tables says so. The tables are made from
// plugin_i's description (PluginIDescription), which the weave fuzzing changes within its rules.
#include "plugin_i_modes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <set>

namespace modegen {
namespace {

constexpr int kModeRowWords = 16;   // resource 1: thirteen read, three not
constexpr int kExtRowWords = 10;    // resource 105: seven read, three not
constexpr int kIndexRowWords = 13;  // resources 1101, 1102
constexpr int kMaxInterval = 8;     // block starts and band counters the engine keeps
constexpr int kNoSpec = 63;
constexpr int kNoExt = -1002;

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

// Mono rows that print with colour inks (photo and film media) reach the colour rows, which hold the
// same classes.
const PluginIClass kColourPlain[] = {
    {1, 360, 180, 2, false},   {1, 360, 360, 2, false},   {1, 360, 360, 2, true},    {1, 360, 720, 2, false},
    {1, 360, 720, 2, true},    {1, 720, 720, 2, true},    {1, 1440, 720, 2, true},   {302, 360, 360, 2, false},
    {302, 360, 360, 2, true},  {302, 360, 720, 2, false}, {302, 360, 720, 2, true},  {302, 720, 720, 2, true},
    {302, 1440, 720, 2, true},
};
const PluginIClass kMonoPlain[] = {
    {1, 360, 180, 2, false},   {1, 360, 360, 2, true},    {1, 360, 360, 2, false},   {1, 720, 720, 1, true},
    {1, 720, 720, 1, false},   {1, 1440, 720, 1, true},   {1, 1440, 720, 2, true},   {302, 360, 360, 2, true},
    {302, 360, 360, 2, false}, {302, 720, 720, 1, true},  {302, 720, 720, 1, false}, {302, 1440, 720, 1, true},
    {302, 1440, 720, 2, true},
};
const PluginIClass kCoated[] = {
    {260, 360, 720, 2, true},  {260, 720, 720, 2, true},  {260, 1440, 720, 2, true}, {271, 360, 720, 2, true},
    {271, 720, 720, 2, true},  {271, 1440, 720, 2, true}, {271, 2880, 720, 2, true}, {303, 360, 720, 2, true},
    {303, 720, 720, 2, true},  {303, 1440, 720, 2, true}, {303, 2880, 720, 2, true}, {274, 360, 720, 2, true},
    {274, 720, 720, 2, true},  {274, 1440, 720, 2, true}, {275, 720, 720, 2, true},  {275, 1440, 720, 2, true},
    {275, 2880, 720, 2, true}, {272, 720, 720, 2, true},  {272, 1440, 720, 2, true}, {272, 2880, 720, 2, true},
    {2, 360, 720, 2, true},
};

// The family's rows as plugin_i's set-0 rows, each colour weave followed in the table by a second set:
// the same weave with the black head alone. A split band sends a third of its rows, so its extra
// nozzles make the rows a multiple of three. Empty when the family lacks a row.
std::vector<Row> DescribedRows() {
  std::vector<Row> rows;
  int16_t next = kFirstSecondSet;
  for (const Weave& w : kWeaves) {
    const Row* family = FindRow(FamilyModeRows(), w.family);
    if (!family || family->words.size() != 12) return {};
    Row set0{w.index, family->words};
    set0.words.push_back(-1);
    if (w.second) {
      Row set1 = set0;
      set1.index = next++;
      const int rows3 = set1.words[N] + set1.words[O] + set1.words[F] + set1.words[E];
      set1.words[E] = static_cast<int16_t>(set1.words[E] + (3 - rows3 % 3) % 3);
      set0.words[SECOND_SET] = set1.index;
      rows.push_back(set1);
    }
    rows.push_back(set0);
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.index < b.index; });
  return rows;
}

// The set-0 row a woven class prints with.
int16_t WovenMode(const PluginIClass& c, bool colour) {
  if (colour) {
    if (c.hRes == 360) return c.vRes == 360 ? kColour360 : kColour360x720;
    return c.hRes >= 1440 ? kColourFourPass : kColourTwoPass;
  }
  // One bit a dot never prints four passes: the four-pass one-bit masks are read by no mode.
  return c.hRes >= 1440 && c.bits == 2 ? kMonoFourPass : kMonoTwoPass;
}

class PluginIBuilder {
 public:
  PluginIBuilder(const PluginIModes& m, std::string& error) : m_(m), fail_{error} {}

  bool Run(std::vector<Table>& out) {
    if (!modeRows()) return false;
    if (m_.intervalDivisor <= 0) return fail_("interval divisor must be positive");
    Table mono{1101, "print_index_mono", {0}, {0}}, colour{1102, "print_index_colour", {0}, {0}};
    for (const PluginIClass& c : m_.monoPlain)
      if (!addIndexRows(mono, c, false)) return false;
    for (const PluginIClass& c : m_.colourPlain)
      if (!addIndexRows(colour, c, true)) return false;
    for (const PluginIClass& c : m_.coated)
      if (!addIndexRows(mono, c, false) || !addIndexRows(colour, c, true)) return false;
    out = {rowTable(1, "print_modes", m_.modeRows, kModeRowWords),
           PatternTable(101, "move_patterns", m_.movePatterns),
           PatternTable(102, "mask_patterns", m_.maskPatterns),
           rowTable(105, "ext_modes", m_.extRows, kExtRowWords),
           Table{1001, "drv_dep", m_.drvDep, {0}},
           Table{1014, "cmd_switches", m_.cmdSwitches, {0}},
           Table{1017, "nozzle_specs", {0}, {0}},
           mono,
           colour};
    return true;
  }

 private:
  bool modeRows() {
    for (size_t i = 0; i < m_.modeRows.size(); ++i) {
      const Row& r = m_.modeRows[i];
      if (r.index != static_cast<int>(i)) return fail_("print-mode rows not numbered in order");
      if (r.words.size() != 13) return fail_("print-mode row " + std::to_string(r.index) + " not 13 words");
    }
    if (m_.modeRows.size() < static_cast<size_t>(kFirstSecondSet))
      return fail_("fewer print-mode rows than the index rows name");
    return true;
  }

  int16_t paperOf(int16_t media) const {
    for (const auto& p : m_.paperOfMedia)
      if (p.first == media) return p.second;
    return -1;
  }

  // Top offset in rasters: colour pages and woven and unwoven mono pages each start their own distance
  // down.
  bool topOf(const PluginIClass& c, bool colour, bool woven, int16_t& top) {
    const int16_t t = colour ? m_.colourTop : woven ? m_.wovenMonoTop : m_.unwovenTop;
    if (t < 0) return fail_("a top offset above the page");
    const int rasters = t * c.vRes / 360;
    if (rasters > INT16_MAX) return fail_("a top offset past a table word");
    top = static_cast<int16_t>(rasters);
    return true;
  }

  // Set-0 row `mode` of an index row, and the second set it names, each a weave the engine prints at the
  // class's grid by the family's rules (a one-class description through the family's generator).
  bool checkSets(const PluginIClass& c, int16_t mode, bool woven, bool colour, int16_t divisor) {
    const std::vector<int16_t>& set0 = m_.modeRows[static_cast<size_t>(mode)].words;
    const int16_t second = set0[SECOND_SET];
    if (!checkWeave(c, mode, woven, divisor)) return false;
    if (second == -1) return true;
    const std::string at = "print mode " + std::to_string(mode) + ": second set " + std::to_string(second) + ": ";
    if (second < 0 || second >= static_cast<int>(m_.modeRows.size())) return fail_(at + "missing");
    // A split band sends a third of the second set's rows: a remainder would drop its dots.
    const std::vector<int16_t>& set1 = m_.modeRows[static_cast<size_t>(second)].words;
    const bool split = m_.cmdSwitches.size() > 4 && m_.cmdSwitches[0] >= 4 && m_.cmdSwitches[4] == 2;
    if (colour && split && (set1[N] + set1[O] + set1[F] + set1[E]) % 3 != 0)
      return fail_(at + "its rows are not a multiple of three for split bands");
    return checkWeave(c, second, woven, divisor);
  }

  bool checkWeave(const PluginIClass& c, int16_t mode, bool woven, int16_t divisor) {
    const std::vector<int> key = {mode, c.hRes, c.vRes, c.bits, woven, divisor};
    if (checked_.count(key)) return true;
    ModelModes one{};
    one.model = one.nameSpace = "plugin_i";
    one.mediaColumns = 1;
    PrintClass k{};
    k.hRes = c.hRes;
    k.vRes = c.vRes;
    k.bitsPerDot = c.bits;
    k.weave = woven;
    k.media = {0};
    k.mono.printMode = mode;
    one.classes = {k};
    one.paperOfMedia = {{0, 0}};
    one.intervalDivisor = divisor;
    one.drvDep = m_.drvDep;
    one.cmdSwitches = m_.cmdSwitches;
    const std::vector<int16_t>& w = m_.modeRows[static_cast<size_t>(mode)].words;
    one.modeRows = {Row{mode, std::vector<int16_t>(w.begin(), w.begin() + 12)}};
    one.movePatterns = m_.movePatterns;
    one.maskPatterns = m_.maskPatterns;
    Output out;
    std::string error;
    if (!Build(one, out, error)) return fail_(error);
    checked_.insert(key);
    return true;
  }

  bool addIndexRows(Table& t, const PluginIClass& c, bool colour) {
    const int16_t paper = paperOf(c.media);
    if (paper < 0) return fail_("media " + std::to_string(c.media) + " has no paper type");
    // Weave off, or asked for on a grid the printer weaves itself, prints a raster a pass; the weave on a
    // woven grid prints the grid's weave, with mode select 0 or 1 alike.
    std::vector<int16_t> selections = {kWeaveOff, kWeavePrinter};
    if (c.woven) selections.push_back(kWeaveOn);
    for (int16_t sel : selections) {
      const bool woven = sel == kWeaveOn;
      const int16_t mode = woven ? WovenMode(c, colour) : int16_t{kNoWeave};
      const int16_t divisor = woven ? m_.intervalDivisor : c.vRes;
      if (c.vRes % divisor != 0 || c.vRes / divisor < 1 || c.vRes / divisor > kMaxInterval)
        return fail_("interval outside 1 to 8 at " + std::to_string(c.hRes) + "x" + std::to_string(c.vRes));
      int16_t top = 0;
      if (!topOf(c, colour, woven, top) || !checkSets(c, mode, woven, colour, divisor)) return false;
      const std::vector<int16_t> row = {paper, c.hRes, c.vRes, sel, -1, mode, -1, c.bits, divisor, kNoExt, -1,
                                        static_cast<int16_t>(kNoSpec << 2 | 3), top};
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

  const PluginIModes& m_;
  Fault fail_;
  std::set<std::vector<int>> checked_;
};

}  // namespace

const PluginIModes& PluginIDescription() {
  static const PluginIModes d = [] {
    PluginIModes m{};
    m.modeRows = DescribedRows();
    m.movePatterns = FamilyMovePatterns();
    m.maskPatterns = FamilyMaskPatterns();
    m.intervalDivisor = 120;  // 1/120-inch nozzle pitch
    // Threshold 0xFD, no top or bottom offsets of its own (the index rows give the top), one-plane jobs
    // without the weave print from block start to block start.
    m.drvDep = {5, -3, 0, 0, 0, 1};
    // The revision's raster header: two heads, split bands in the second set.
    m.cmdSwitches = {10, 11, 1, 0, 2, 1, 1, 1, 0, 0, 0};
    // Media of the print-mode tables and the weave paper type table 20001 gives each.
    m.paperOfMedia = {{1, 0}, {302, 46}, {260, 3}, {271, 16}, {303, 47}, {274, 19}, {275, 25}, {272, 17}, {2, 1}};
    m.colourPlain.assign(std::begin(kColourPlain), std::end(kColourPlain));
    m.monoPlain.assign(std::begin(kMonoPlain), std::end(kMonoPlain));
    m.coated.assign(std::begin(kCoated), std::end(kCoated));
    // The top adjust of the modes' printer-mode data: colour pages start an inch down, woven mono pages
    // a band of the two-pass head (42/360 inch), unwoven mono pages at once.
    m.colourTop = 360;
    m.wovenMonoTop = 42;
    m.unwovenTop = 0;
    return m;
  }();
  return d;
}

bool BuildPluginI(const PluginIModes& description, std::vector<Table>& weave, std::string& error) {
  error.clear();
  return PluginIBuilder(description, error).Run(weave);
}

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
