#include "seg_modes.h"

#include <algorithm>
#include <cstring>

namespace segmodes {
namespace {

using modegen::Row;
using modegen::Table;
using modegen::Fault;

constexpr int kModeRowWords = 14;   // resource 1: every word read
constexpr int kExtRowWords = 10;    // resource 105: eight read, two not
constexpr int kSegRowWords = 15;    // resource 106: eleven read, four not
constexpr int kIndexRowWords = 13;  // resources 1101, 1102
constexpr int kMaxNozzles = 1024;
constexpr int kMaxPasses = 64;      // interval x passes a raster
constexpr int kMaxInterval = 8;

// Words of a print-mode row.
enum { N, O, F, E, HEADER_MOVE, HEADER_MASK, MIDDLE_MOVE, MIDDLE_MASK, FOOTER_MOVE, FOOTER_MASK, RULE, OL_SETTING,
       SPLIT, OVERRIDE };
// Words of a segment-mode row.
enum { S_N, S_O, S_F, S_E, S_SPLIT, S_OL, S_MOVE, S_MASK, S_OVERRIDE, S_PASSES, S_RULE };
// Words of an extended row.
enum { X_MOVE = 4, X_MASK = 5, X_RULE = 6, X_OVERRIDE = 7 };

// The footer-table modes of the engine (a rule below 100 picks the row by the mode's index).
bool IsFooterTableMode(int mode) {
  static const int modes[] = {3, 74, 4, 28, 72, 75, 8, 76, 10, 29, 52, 53, 70, 30, 47,
                              55, 56, 58, 59, 63, 68, 86, 27, 62, 69, 81, 83};
  return std::find(std::begin(modes), std::end(modes), mode) != std::end(modes);
}

// The nozzle blocks and counts of one segment as the engine derives them.
struct Entry {
  int n, o, f, e, split, olSetting, override;
  int Passes() const { return olSetting != -1 ? olSetting : (n > 0 && o >= n ? o / n + 1 : 1); }
  int SubPasses(int paper) const {
    if (override != -1) return override;
    return paper == 1 && Passes() == 2 ? 1 : Passes();
  }
  int Nozzles() const { return n + o + f + split + e; }
};

class Builder {
 public:
  Builder(const SegModel& m, std::string& error) : m_(m), fault_{error} {}

  bool Check() {
    for (const SegClass& c : m_.classes)
      if (!CheckClass(c)) return false;
    return true;
  }

  void Write(std::vector<Table>& out) const {
    out.clear();
    out.push_back(RowTable(1, "mode_rows", m_.modeRows, kModeRowWords, kModeRowWords));
    out.push_back(modegen::PatternTable(101, "move_patterns", m_.movePatterns));
    out.push_back(modegen::PatternTable(102, "mask_patterns", m_.maskPatterns));
    out.push_back(RowTable(105, "ext_rows", m_.extRows, kExtRowWords, 8));
    out.push_back(SegmentBlocks());
    out.push_back(Table{1001, "driver_items", m_.drvDep, {0}});
    out.push_back(Table{1014, "command_switches", m_.cmdSwitches, {0}});
    out.push_back(IndexRows(1101, "index_mono", false));
    out.push_back(IndexRows(1102, "index_colour", true));
  }

 private:
  std::string Where(const SegClass& c) const {
    return std::to_string(c.hRes) + "x" + std::to_string(c.vRes) + " " + std::to_string(c.bitsPerDot) + " bit";
  }

  int Divisor(const SegClass& c) const { return c.divisor ? c.divisor : c.weave ? m_.intervalDivisor : c.vRes; }

  // Whether a move word makes the head advance: its feed over every pass is positive.
  bool Advances(int word, const Entry& e, int middleWord, const Entry& middle, bool headerOrFooter) const {
    if (word >= 0) {
      const Row* p = modegen::FindRow(m_.movePatterns, word);
      if (!p || p->words.empty()) return false;
      for (int16_t v : p->words)
        if (v <= 0) return false;
      return true;
    }
    switch (word) {
      case -1: case -2: case -3: return true;
      case -4:
        if (!headerOrFooter) return e.n > 0;
        return middleWord == -1 ? middle.n > 0 : Advances(middleWord, middle, -1, middle, false);
      case -6: return true;  // stands still between the passes of one raster by design
      case -8: return e.n > 0;
      default: return false;
    }
  }

  bool MaskPatternPresent(int id) const {
    if (id == -1) return true;
    const Row* p = modegen::FindRow(m_.maskPatterns, id);
    return p && !p->words.empty();
  }

  bool CheckEntry(const SegClass& c, const Entry& e, const std::string& what, int* subPasses) {
    const int passes = e.Passes();
    if (passes != 1 && passes != 2 && passes != 4 && passes != 8)
      return fault_(what + ": passes a raster other than 1, 2, 4, 8");
    if ((e.olSetting != -1 || e.override != -1) && e.o < e.n)
      return fault_(what + ": an explicit overlap setting or sub-pass override with O < N");
    if (Divisor(c) <= 0) return fault_(what + ": interval divisor not positive");
    const int interval = c.vRes / Divisor(c);
    if (interval < 1 || interval > kMaxInterval) return fault_(what + ": interval outside 1..8");
    if (interval * passes > kMaxPasses) return fault_(what + ": interval x passes above 64");
    if (e.Nozzles() < 1 || e.Nozzles() > kMaxNozzles) return fault_(what + ": nozzles outside 1..1024");
    for (int16_t paper : c.papers) {
      const int sub = e.SubPasses(paper);
      if (sub < 1 || sub > passes) return fault_(what + ": sub-passes outside 1..passes");
      if (passes == 8 && (sub != 8 || c.bitsPerDot != 2))
        return fault_(what + ": eight passes need eight sub-passes and two bits a dot");
      if (passes == 4 && c.bitsPerDot == 1 && (sub == 1 || sub == 2))
        return fault_(what + ": one bit, four passes and one or two sub-passes read the quirked table");
      if (*subPasses != -1 && sub != *subPasses) return fault_(what + ": sub-passes differ between segments");
      *subPasses = sub;
    }
    return true;
  }

  bool CheckClass(const SegClass& c) {
    const std::string where = Where(c);
    if (c.papers.empty()) return fault_(where + ": no paper type");
    if (!c.weave && Divisor(c) != c.vRes) return fault_(where + ": weave off with a divisor other than the resolution");
    if (c.segmentMode) {
      if (drvDepItem(6) > 0 && c.vRes < 360) return fault_(where + ": a top skip below 360 dpi");
      return CheckBlock(c, c.mode, where);
    }
    if (!CheckModeRow(c, c.mode, where)) return false;
    if (c.secondMode != -1 && !CheckModeRow(c, c.secondMode, where + " second mode")) return false;
    return true;
  }

  int drvDepItem(int item) const {
    const std::vector<int16_t>& d = m_.drvDep;
    return !d.empty() && item < d[0] && item + 1 < static_cast<int>(d.size()) ? d[1 + item] : -1;
  }

  bool CheckModeRow(const SegClass& c, int index, const std::string& where) {
    const Row* r = modegen::FindRow(m_.modeRows, index);
    const std::string what = where + " row " + std::to_string(index);
    if (!r || r->words.size() != kModeRowWords) return fault_(what + ": no print-mode row of 14 words");
    const std::vector<int16_t>& w = r->words;
    const Entry e{w[N], w[O], w[F], w[E], w[SPLIT] == -1 ? 0 : w[SPLIT], w[OL_SETTING], w[OVERRIDE]};
    int sub = -1;
    if (!CheckEntry(c, e, what, &sub)) return false;
    if (!c.weave) {
      if (e.n + e.o + e.f + e.split > 1) return fault_(what + ": weave off with more than one nozzle");
      return true;
    }
    if (!Advances(w[HEADER_MOVE], e, w[MIDDLE_MOVE], e, true) || !Advances(w[MIDDLE_MOVE] == -1 ? -4 : w[MIDDLE_MOVE], e, -1, e, false) ||
        !Advances(w[FOOTER_MOVE], e, w[MIDDLE_MOVE], e, true))
      return fault_(what + ": a zero feed where the head must advance");
    if (!MaskPatternPresent(w[HEADER_MASK]) || !MaskPatternPresent(w[MIDDLE_MASK]) || !MaskPatternPresent(w[FOOTER_MASK]))
      return fault_(what + ": a mask pattern it names is missing");
    // Four and eight passes take their masks from patterns only (header and middle; the footer the
    // middle's); one and two passes have the default masks.
    if (e.Passes() >= 4 && e.o > 0 && (w[HEADER_MASK] == -1 || w[MIDDLE_MASK] == -1))
      return fault_(what + ": four or eight passes without header and middle mask patterns");
    const int rule = w[RULE];
    if (rule != 100 && !(rule >= 101 && rule <= 105) && !(rule < 100 && IsFooterTableMode(index)))
      return fault_(what + ": a footer rule the engine has no placement for");
    if (c.ext == -1002) return true;
    if (c.ext < 0) return fault_(what + ": an extended index other than -1002 and a row");
    const Row* x = modegen::FindRow(m_.extRows, c.ext);
    if (!x || x->words.size() != 8) return fault_(what + ": no extended row of eight words");
    if (x->words[X_MOVE] != -1) return fault_(what + ": an extended row with a move pattern");
    const Entry xe{x->words[N], x->words[O], x->words[F], x->words[E], 0, -1, x->words[X_OVERRIDE]};
    return CheckEntry(c, xe, what + " extended row " + std::to_string(c.ext), &sub);
  }

  bool CheckBlock(const SegClass& c, int index, const std::string& where) {
    const SegBlock* b = nullptr;
    for (const SegBlock& x : m_.blocks)
      if (x.index == index) b = &x;
    const std::string what = where + " block " + std::to_string(index);
    if (!b) return fault_(what + ": no segment-mode block");
    int sub = -1;
    for (int s = 0; s < 6; ++s) {
      const auto& w = b->rows[static_cast<size_t>(s)];
      const std::string seg = what + " segment " + std::to_string(s);
      if (w[S_MOVE] == -7 && s == 5) return fault_(seg + ": segment 5 moving like an earlier segment");
      if (w[S_PASSES] == 0) continue;
      const Entry e{w[S_N], w[S_O], w[S_F], w[S_E], w[S_SPLIT] == -1 ? 0 : w[S_SPLIT], w[S_OL], w[S_OVERRIDE]};
      if (!CheckEntry(c, e, seg, &sub)) return false;
      const bool constantNozzles = w[S_MOVE] == -4 && (s == 0 || s == 5);
      if (constantNozzles || !(w[S_MOVE] == -4 || Advances(w[S_MOVE], e, -1, e, false)))
        return fault_(seg + ": a zero feed where the head must advance");
      if (!MaskPatternPresent(w[S_MASK])) return fault_(seg + ": a mask pattern it names is missing");
    }
    return true;
  }

  // Rows at their indexes after the row width; rows no class names stay zero, unread words -1.
  static Table RowTable(int id, const char* name, const std::vector<Row>& rows, int width, size_t read) {
    Table t{id, name, {static_cast<int16_t>(width)}, {0}};
    int last = -1;
    for (const Row& r : rows) last = std::max(last, r.index);
    for (int i = 0; i <= last; ++i) {
      t.lineStarts.push_back(t.words.size());
      const Row* r = modegen::FindRow(rows, i);
      std::vector<int16_t> w = r ? r->words : std::vector<int16_t>(read, 0);
      w.resize(static_cast<size_t>(width), -1);
      t.words.insert(t.words.end(), w.begin(), w.end());
    }
    return t;
  }

  Table SegmentBlocks() const {
    Table t{106, "segment_blocks", {}, {}};
    for (const SegBlock& b : m_.blocks) {
      t.lineStarts.push_back(t.words.size());
      t.words.insert(t.words.end(), {b.index, 6, kSegRowWords});
      for (const auto& row : b.rows) {
        t.lineStarts.push_back(t.words.size());
        t.words.insert(t.words.end(), row.begin(), row.end());
        t.words.insert(t.words.end(), {-1, -1, -1, -1});
      }
    }
    t.lineStarts.push_back(t.words.size());
    t.words.push_back(-1);
    return t;
  }

  Table IndexRows(int id, const char* name, bool colour) const {
    Table t{id, name, {0}, {0}};
    int16_t rows = 0;
    for (const SegClass& c : m_.classes) {
      // Nozzle types: the weave off in every mode; a segment-mode class only in segment mode; the others
      // only outside it; a colour class with a second mode by the mode bit.
      const int16_t any = !c.weave ? -1 : c.segmentMode ? -8 : -4;
      std::vector<std::pair<int16_t, int16_t>> modes = {{any, c.mode}};
      if (colour && c.secondMode != -1) {
        const int16_t gap = c.segmentMode ? 8 : 4;
        modes = {{gap, c.mode}, {static_cast<int16_t>(gap + 1), c.secondMode}};
      }
      for (int16_t paper : c.papers) {
        for (const auto& m : modes) {
          t.lineStarts.push_back(t.words.size());
          const int16_t w[kIndexRowWords] = {paper,      c.hRes,     c.vRes,
                                             static_cast<int16_t>(c.weave ? 1 : 0),
                                             m.first,    m.second,   c.dotSize,
                                             c.bitsPerDot, static_cast<int16_t>(Divisor(c)),
                                             c.ext,      c.printMode, c.continuous,
                                             c.monoSelector};
          t.words.insert(t.words.end(), std::begin(w), std::end(w));
          ++rows;
        }
      }
    }
    t.words[0] = rows;
    return t;
  }

  const SegModel& m_;
  Fault fault_;
};

// Move patterns of 15-nozzle one-pass rows at 360 dpi.
const std::vector<Row> kMovePatterns = {{14, {14, 14, 17}}, {17, {17, 14, 14}}};

// Pass masks of the four- and eight-pass rows: a raster is printed by passes six apart (interval 6,
// feeds coprime to it), so six passes in a row share a mask and the next six take the next one. Four
// passes store one byte (the engine doubles it); eight passes store the whole mask.
std::vector<int16_t> MaskCycle(const std::vector<int16_t>& masks, int interval) {
  std::vector<int16_t> v;
  for (int16_t m : masks)
    for (int i = 0; i < interval; ++i) v.push_back(m);
  return v;
}

const std::vector<Row> kMaskPatterns = {
    {1, MaskCycle({0x03, 0x0C, 0x30, 0xC0}, 6)},
    {2, MaskCycle({0x0003, 0x000C, 0x0030, 0x00C0, 0x0300, 0x0C00, 0x3000, static_cast<int16_t>(0xC000)}, 6)},
    {3, MaskCycle({0x11, 0x22, 0x44, 0x88}, 6)},
};

// plugin_c's weave rows: a one-raster pass without weave, one pass of 15 nozzles with patterned
// feeds, and seven nozzles overlapped twice, four and eight times (one row with a split nozzle at
// each end).
const std::vector<Row> kPluginCRows = {
    //     N   O  F  E  header    middle    footer   rule ol  split over
    {0, {1, 0, 0, 0, -1, -1, -1, -1, -1, -1, 100, -1, -1, -1}},
    {71, {15, 0, 0, 0, 14, -1, 17, -1, -4, -1, 100, -1, -1, -1}},
    {74, {7, 7, 0, 0, -4, -1, -1, -1, -4, -1, 100, -1, -1, -1}},
    {77, {7, 7, 0, 0, -4, -1, -1, -1, -4, -1, 100, -1, 2, -1}},
    {78, {7, 21, 0, 0, -4, 1, -1, 1, -4, -1, 100, -1, -1, -1}},
    {79, {7, 49, 0, 0, -4, 2, -1, 2, -4, -1, 100, -1, -1, -1}},
};

// Paper types: 0 plain, 1 transparency, 2 fine, 3 super fine, 4 glossy film, 5 glossy paper, 16 matte,
// 17 photo paper.
const std::vector<SegClass> kPluginCClasses = {
    // H     V   bits papers                    mode second ext  weave
    {360, 120, 1, {0}, 0, -1, -1002, false},
    {360, 360, 2, {0, 1, 2}, 71, -1, -1002, true},
    {720, 720, 2, {0, 2, 3, 4, 5, 16, 17}, 74, 77, -1002, true},
    {1440, 720, 2, {3, 4, 5, 16, 17}, 78, -1, -1002, true},
    {2880, 720, 2, {3, 5, 17}, 79, -1, -1002, true},
};

const std::vector<int16_t> kCmdSwitches = {10, 11, 1, 0, 1, 1, 1, 1, 0, 0, 0};

const SegModel kPluginC = {
    "plugin_c",
    120,  // interval divisor: 1/120 inch nozzle pitch
    kPluginCClasses,
    kPluginCRows,
    {},
    {},
    kMovePatterns,
    kMaskPatterns,
    // Threshold 0xFD, top offset 162/360 inch (the first header pass of eight passes at 720 dpi lies
    // 324 rasters above the page), no bottom offsets, mapping style 1, no segment-mode top offset, no
    // top skip.
    {8, -3, 162, 0, 0, 1, -1, 0, 0},
    kCmdSwitches,
};

// The test set: plugin_c's rows and what no class of it uses, each class on a paper type of its own.
std::vector<Row> TestRows() {
  std::vector<Row> rows = kPluginCRows;
  const std::vector<Row> more = {
      {31, {47, 0, 0, 0, -3, -1, -1, -1, -3, -1, 100, -1, -1, -1}},  // one pass, O = 0, footer by search
      {75, {47, 0, 0, 0, -2, -1, -1, -1, -2, -1, 100, -1, -1, -1}},  // one pass at 480 x 240
      {80, {7, 21, 0, 0, -4, 3, -1, 3, -4, -1, 100, 4, -1, 4}},     // four passes set explicitly
      // Footer table modes 3 and 47 and rules 101-105: 13 nozzles at interval 6.
      {3, {13, 0, 0, 0, -8, -1, -1, -1, -8, -1, 0, -1, -1, -1}},
      {47, {13, 0, 0, 0, -8, -1, -1, -1, -8, -1, 0, -1, -1, -1}},
      {90, {13, 0, 0, 0, -8, -1, -1, -1, -1, -1, 101, -1, -1, -1}},  // a footer of one-raster feeds
      {91, {13, 0, 0, 0, -8, -1, -1, -1, -8, -1, 102, -1, -1, -1}},
      {92, {13, 0, 0, 0, -8, -1, -1, -1, -8, -1, 103, -1, -1, -1}},
      {93, {13, 0, 0, 0, -8, -1, -1, -1, -8, -1, 104, -1, -1, -1}},
      {94, {13, 0, 0, 0, -8, -1, -1, -1, -8, -1, 105, -1, -1, -1}},
      {95, {7, 3, 0, 0, -4, -1, -1, -1, -4, -1, 100, -1, -1, -1}},  // one pass, three nozzles overlapped
  };
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

std::vector<SegClass> TestClasses() {
  std::vector<SegClass> classes = kPluginCClasses;
  SegClass roll{720, 720, 2, {14}, 74};
  roll.continuous = 1;
  SegClass rollOne{360, 360, 2, {14}, 31};
  rollOne.continuous = 1;
  SegClass ext{480, 240, 2, {13}, 75};
  ext.ext = 41;
  SegClass seg{720, 720, 2, {15}, 200};
  seg.segmentMode = true;
  seg.monoSelector = 5;
  SegClass paperTypeOne{720, 720, 2, {1}, 74};
  paperTypeOne.monoSelector = 0x105;  // the command carries the low byte
  SegClass fourPasses{1440, 720, 2, {17}, 78};
  fourPasses.monoSelector = 5;
  SegClass second{720, 720, 2, {16}, 201};
  second.segmentMode = true;
  const std::vector<SegClass> more = {
      roll, rollOne, ext, seg, second, fourPasses,
      {360, 360, 2, {10}, 31},   // one pass, O = 0
      paperTypeOne,              // paper type 1: two passes in one sub-pass
      {720, 720, 1, {11}, 74},   // one bit, two passes
      {1440, 720, 1, {12}, 80},  // one bit, four passes of four sub-passes
      {720, 720, 2, {20}, 3},    {720, 720, 2, {21}, 47}, {720, 720, 2, {22}, 90}, {720, 720, 2, {23}, 91},
      {720, 720, 2, {24}, 92},   {720, 720, 2, {25}, 93}, {720, 720, 2, {26}, 94},
      {720, 720, 2, {18}, 95},
  };
  // A paper type a class of the set takes is its own: plugin_c's class of the same resolution leaves it,
  // so that every index row is the first of its kind.
  for (SegClass& c : classes)
    for (const SegClass& m : more)
      if (m.hRes == c.hRes && m.vRes == c.vRes)
        for (int16_t paper : m.papers) c.papers.erase(std::remove(c.papers.begin(), c.papers.end(), paper), c.papers.end());
  classes.insert(classes.begin(), more.begin(), more.end());
  return classes;
}

std::vector<SegBlock> TestBlocks() {
  using R = std::array<int16_t, 11>;
  const R none{0, 0, 0, 0, 0, -1, -1, -1, -1, 0, 0};
  // Seven nozzles overlapped twice: a first header, the middle and a footer found by search; then the
  // same with a second middle after the footer.
  const SegBlock plain{200,
                       {R{7, 7, 0, 0, 0, -1, -8, -1, -1, -1, 100}, R{7, 7, 0, 0, 0, -1, -8, -1, -1, 0, 100},
                        R{7, 7, 0, 0, 0, -1, -8, -1, -1, -2, 100}, R{7, 7, 0, 0, 0, -1, -8, -1, -1, -1, 100}, none,
                        R{7, 7, 0, 0, 0, -1, -8, -1, -1, 0, -400}}};
  SegBlock second = plain;
  second.index = 201;
  second.rows[3][S_RULE] = -200;
  second.rows[5][S_PASSES] = -2;
  return {plain, second};
}

const SegModel kTestSet = {
    "plugin_c_test",
    120,
    TestClasses(),
    TestRows(),
    {{41, {9, 0, 37, 0, -1, -1, 0, -1}}},
    TestBlocks(),
    kMovePatterns,
    kMaskPatterns,
    // A top skip of 10/360 inch in segment mode.
    {8, -3, 162, 0, 0, 1, -1, 10, 0},
    kCmdSwitches,
};

}  // namespace

bool Build(const SegModel& model, std::vector<Table>& weave, std::string& error) {
  Builder b(model, error);
  if (!b.Check()) return false;
  b.Write(weave);
  return true;
}

const SegModel* FindSegModel(const char* model) {
  for (const SegModel* m : {&kPluginC, &kTestSet})
    if (std::strcmp(m->model, model) == 0) return m;
  return nullptr;
}

}  // namespace segmodes
