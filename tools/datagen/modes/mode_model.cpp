#include "mode_model.h"

#include <algorithm>
#include <set>

#include "seg_modes.h"

namespace modegen {

bool Fault::operator()(const std::string& what) const {
  if (error.empty()) error = what;
  return false;
}

const Row* FindRow(const std::vector<Row>& rows, int index) {
  for (const Row& r : rows)
    if (r.index == index) return &r;
  return nullptr;
}

Table PatternTable(int id, const char* name, const std::vector<Row>& records) {
  Table t{id, name, {static_cast<int16_t>(records.size())}, {0}};
  for (const Row& r : records) {
    t.lineStarts.push_back(t.words.size());
    t.words.push_back(static_cast<int16_t>(r.index));
    t.words.push_back(static_cast<int16_t>(r.words.size()));
    t.words.insert(t.words.end(), r.words.begin(), r.words.end());
  }
  return t;
}

namespace {

constexpr int kModeRowWords = 16;   // resource 1: twelve read, four not
constexpr int kExtRowWords = 10;    // resource 105: seven read, three not
constexpr int kIndexRowWords = 13;  // resources 1101, 1102
constexpr int kMaxRows = 200;       // nozzle rows of a band the coverage test handles
constexpr int kMaxCandidates = 33;  // passes a search considers: interval x passes a raster
constexpr int kMaxInterval = 8;
constexpr int kNoSpec = 63;
constexpr int kFirstMappedIndex = 1000;  // indexes from here on go through tables no model holds

// Words of a print-mode row.
enum { N, O, F, E, HEADER_MOVE, HEADER_MASK, MIDDLE_MOVE, MIDDLE_MASK, FOOTER_MOVE, FOOTER_MASK, RULE, OL_SETTING };
// Words of an extended row.
enum { EXT_MOVE = 4, EXT_MASK = 5, EXT_START = 6 };

// Passes a raster: the row's fixed overlap setting, or derived from its nozzle blocks.
int passesOf(const std::vector<int16_t>& w, int olSetting) {
  if (olSetting != -1) return olSetting;
  return w[N] == 0 || w[N] > w[O] ? 1 : w[O] / w[N] + 1;
}

// The masks the band writer packs for a number of sub-passes.
bool packable(uint16_t mask, int subPasses) {
  static const std::set<uint16_t> four = {0x0303, 0x0C0C, 0x3030, 0xC0C0, 0x1111, 0x2222, 0x4444, 0x8888};
  static const std::set<uint16_t> eight = {0x0300, 0x0C00, 0x3000, 0xC000, 0x0003, 0x000C, 0x0030, 0x00C0};
  return subPasses == 4 ? four.count(mask) != 0 : subPasses == 8 ? eight.count(mask) != 0 : false;
}

int16_t toRasters(int v, int vRes) { return static_cast<int16_t>(vRes >= 360 ? v * (vRes / 360) : v / (360 / vRes)); }

// Item `item` of resource 1001, -1 when the resource gives none.
int drvDepItem(const ModelModes& m, int item) {
  return !m.drvDep.empty() && item < m.drvDep[0] && item + 1 < static_cast<int>(m.drvDep.size()) ? m.drvDep[1 + item]
                                                                                                 : -1;
}

class Builder {
 public:
  Builder(const ModelModes& m, std::string& error) : m_(m), fail_{error} {}

  bool Run(Output& out) {
    if (m_.classes.empty()) return fail_("no print classes");
    if (m_.intervalDivisor <= 0) return fail_("interval divisor must be positive");
    for (const PrintClass& c : m_.classes)
      if (!checkClass(c)) return false;
    if (!m_.segModel && (!checkSwitches() || !checkSpecs())) return false;
    if (m_.colourRows.empty() != m_.monoRows.empty()) return fail_("print-mode rows for one table only");
    if (!printModeRows(m_.colourRows, out.colourRows, "colour") || !printModeRows(m_.monoRows, out.monoRows, "mono"))
      return false;
    const Table feedType{10004, "feed_seq_type", {m_.feedSequenceType}, {0}};
    if (m_.wildcardEntries.empty()) {
      out.modeData = {modeIndex(), modeRows(), resolutions(), feedType};
      for (const auto& given : m_.givenModeData) out.modeData.push_back(Table{given.first, given.second, {}, {}, true});
    } else {
      Table mono, colour;
      if (m_.wildcardEntries.size() != 2 || !wildcardIndex(0, mono) || !wildcardIndex(1, colour)) return false;
      out.modeData = {modeRows(), feedType, mono, colour};
    }
    if (m_.segModel) return segWeave(out);
    Table mono{1101, "print_index_mono", {0}, {0}}, colour{1102, "print_index_colour", {0}, {0}};
    for (const PrintClass& c : m_.classes) {
      if (c.printIndexed && (!addIndexRows(mono, c, c.mono) || !addIndexRows(colour, c, c.colour))) return false;
    }
    out.weave = {printModes(), PatternTable(101, "move_patterns", m_.movePatterns),
                 PatternTable(102, "mask_patterns", m_.maskPatterns), extModes()};
    // The revision's directory serves 106 where the framework's serves 1017; no step reads it.
    if (m_.revision) out.weave.push_back(Table{106, "reserved_106", {0}, {0}});
    out.weave.push_back(Table{1001, "drv_dep", m_.drvDep, {0}});
    out.weave.push_back(Table{1014, "cmd_switches", m_.cmdSwitches, {0}});
    if (!m_.revision) out.weave.push_back(nozzleSpecs());
    out.weave.push_back(mono);
    out.weave.push_back(colour);
    return true;
  }

 private:
  bool checkClass(const PrintClass& c) {
    const std::string at = "class " + std::to_string(c.hRes) + "x" + std::to_string(c.vRes) + ": ";
    if (c.hRes <= 0 || c.vRes <= 0 || (c.bitsPerDot != 1 && c.bitsPerDot != 2))
      return fail_(at + "bad resolution or dot depth");
    for (const PrintClass& d : m_.classes)
      if (&d != &c && d.hRes == c.hRes && d.vRes == c.vRes) return fail_(at + "two classes share a resolution pair");
    for (int16_t media : c.media) {
      if (media < 0 || media >= m_.mediaColumns) return fail_(at + "media " + std::to_string(media) + " outside 10001");
      if (paperOf(media) < 0) return fail_(at + "media " + std::to_string(media) + " has no paper type");
    }
    if (c.mono.printMode < 0 && c.colour.printMode < 0) return fail_(at + "no weave for either plane count");
    if (m_.segModel) return true;  // the segmented engine's description checks its weaves
    if (m_.revision) {
      if (c.printModeValue < 0 || c.printModeValue > 5) return fail_(at + "print-mode value outside 0 to 5");
      for (const WeaveChoice* w : {&c.mono, &c.colour}) {
        if (w->nozzleSpec != kNoSpec || w->topOffset != -1)
          return fail_(at + "the revision's index rows have no nozzle spec or top offset");
        if (w->printMode >= kFirstMappedIndex || w->extIndex >= kFirstMappedIndex)
          return fail_(at + "an index of 1000 or more");
      }
    }
    // The revision's sub-passes follow the paper type: each media's is checked.
    std::vector<int> papers;
    if (m_.revision)
      for (int16_t media : c.media) papers.push_back(paperOf(media));
    else
      papers.push_back(-1);
    for (int paper : papers)
      for (const WeaveChoice* w : {&c.mono, &c.colour})
        if (w->printMode >= 0 && !checkWeave(c, *w, at, w == &c.colour ? 4 : 1, paper)) return false;
    return true;
  }

  // The rows of one print-mode table, checked against the pipeline's conversions and the classes.
  bool printModeRows(const std::vector<ModeRow>& rows, std::vector<std::vector<int16_t>>& out, const char* table) {
    out.clear();
    std::set<std::vector<int>> keys;  // media, source, level, high speed
    for (size_t i = 0; i < rows.size(); ++i) {
      const ModeRow& r = rows[i];
      const std::string at = std::string(table) + " row " + std::to_string(i) + ": ";
      // Lines are printed once or twice, never merged: so no source is twice the printer's resolution on
      // both axes. Across, a dot takes a whole number of copies of a source pixel, or two source pixels.
      if (r.vRes != r.srcRes && r.vRes != 2 * r.srcRes) return fail_(at + "lines merged or printed more than twice");
      if (r.srcRes <= 0 || (r.hRes % r.srcRes != 0 && r.srcRes != 2 * r.hRes))
        return fail_(at + "across neither a whole multiple of the source nor half of it");
      const PrintClass* c = nullptr;
      for (const PrintClass& k : m_.classes)
        if (k.hRes == r.hRes && k.vRes == r.vRes) c = &k;
      if (!c) return fail_(at + "no class prints " + std::to_string(r.hRes) + "x" + std::to_string(r.vRes));
      if (std::find(c->media.begin(), c->media.end(), r.media) == c->media.end())
        return fail_(at + "its class does not print media " + std::to_string(r.media));
      if (r.level < 0 || r.level > 5 || r.speedGate < 0 || r.speedGate > 2) return fail_(at + "level or speed gate");
      // The second mode flag: colour rows only, on a class printed with the weave (on the segmented engine,
      // a class that has a second weave), high speed off.
      if (r.secondModeFlag &&
          (!c->weave || r.speedGate != 0 || std::string(table) != "colour" || (m_.segModel && !c->secondMode)))
        return fail_(at + "the second mode flag off a colour row of a weave class, or with high speed");
      for (bool high : {false, true}) {
        if ((r.speedGate == 0 && high) || (r.speedGate == 1 && !high)) continue;
        if (!keys.insert({r.media, r.srcRes, r.level, high ? 1 : 0}).second)
          return fail_(at + "shadowed by an earlier row");
      }
      const int16_t speedAdd = static_cast<int16_t>((c->weave ? 1 : 0) + (r.secondModeFlag ? 2 : 0));
      out.push_back({r.media, r.srcRes, r.hRes, r.vRes, speedAdd, 2, c->bitsPerDot, r.speedGate, r.level});
    }
    return true;
  }

  int divisorOf(const PrintClass& c) const { return c.intervalDivisor > 0 ? c.intervalDivisor : m_.intervalDivisor; }

  bool checkWeave(const PrintClass& c, const WeaveChoice& w, const std::string& at, int planes, int paper) {
    const Row* row = FindRow(m_.modeRows, w.printMode);
    const std::string mode = at + "print mode " + std::to_string(w.printMode) + ": ";
    if (!row || row->words.size() != 12) return fail_(mode + "missing or not 12 words");
    const std::vector<int16_t>& v = row->words;
    if (v[N] < 0 || v[O] < 0 || v[F] < 0 || v[E] < 0 || v[N] + v[O] + v[F] <= 0)
      return fail_(mode + "bad nozzle blocks");
    if (v[N] + v[O] + v[F] + v[E] > kMaxRows) return fail_(mode + "more nozzle rows than a band holds");
    // The overlap setting is derived from the blocks (-1) or fixed at four or eight passes whose masks
    // come from the phases' patterns: the ones whose passes this generator checks. A fixed setting of one
    // pass can leave a residue of the interval unprinted on the revision's engine.
    if (v[OL_SETTING] != -1 && v[OL_SETTING] != 4 && v[OL_SETTING] != 8)
      return fail_(mode + "overlap setting " + std::to_string(v[OL_SETTING]) + " other than -1, 4 or 8");
    const int passes = passesOf(v, v[OL_SETTING]);
    const int subPasses = SubPasses(m_.revision, passes, c.vRes, c.bitsPerDot, paper);
    if (subPasses != 0 && subPasses != 1 && subPasses != 2 && subPasses != 4 && subPasses != 8)
      return fail_(mode + "no dot-mask tables for " + std::to_string(subPasses) + " sub-passes");
    // The four-pass tables of the one-bit mask resource are left as they are and read by no mode.
    if (m_.revision && c.bitsPerDot == 1 && passes == 4) return fail_(mode + "one bit a dot with four passes");
    if (c.vRes % divisorOf(c) != 0) return fail_(mode + "resolution not a multiple of the interval divisor");
    const int interval = c.vRes / divisorOf(c);
    if (interval < 1 || interval > kMaxInterval) return fail_(mode + "interval outside 1 to 8");
    if (w.nozzleSpec != kNoSpec) {
      const NozzleSpec* s = nozzleSpecById(w.nozzleSpec);
      if (!s) return fail_(mode + "nozzle spec " + std::to_string(w.nozzleSpec) + " missing");
      if (static_cast<int>(s->planes.size()) < planes) return fail_(mode + "nozzle spec without every plane");
    }
    // Without the weave the head steps one raster a pass and every nozzle prints: one nozzle, or each
    // raster is printed by as many passes as there are nozzles.
    if (!c.weave) {
      if (v[N] != 1 || v[O] != 0 || v[F] != 0 || v[E] != 0)
        return fail_(mode + "more than one nozzle without the weave");
      return true;
    }
    if (interval * passes > kMaxCandidates) return fail_(mode + "interval x passes above 33");
    if (interval * passes < 2) return fail_(mode + "a weave needs two header passes");
    // With a fixed overlap setting a middle pass counts the nozzles that finish their rasters from the
    // head's top but marks them from its first printing nozzle on: with follow nozzles it lets F rasters go
    // that a later pass still prints.
    if (v[OL_SETTING] != -1 && v[F] != 0) return fail_(mode + "follow nozzles with a fixed overlap setting");
    if (v[RULE] != 100) return fail_(mode + "only the footer search (rule 100) is generated");
    // Feeds: no move of 0 where the head must advance.
    if (v[MIDDLE_MOVE] == -1 && v[N] == 0) return fail_(mode + "middle feed of 0 (N = 0 without a pattern)");
    for (int word : {HEADER_MOVE, MIDDLE_MOVE, FOOTER_MOVE}) {
      const int16_t move = v[word];
      if (move >= 0) {
        const Row* p = FindRow(m_.movePatterns, move);
        if (!p || p->words.empty()) return fail_(mode + "move pattern " + std::to_string(move) + " missing or empty");
        for (int16_t f : p->words)
          if (f <= 0) return fail_(mode + "move pattern " + std::to_string(move) + " has a feed of 0 or less");
      } else if (word != MIDDLE_MOVE && (move < -4 || move > -1)) {
        return fail_(mode + "move type " + std::to_string(move) + " outside -1 to -4");
      } else if (word == MIDDLE_MOVE && move != -1) {
        return fail_(mode + "middle move " + std::to_string(move));
      }
    }
    // Pass masks: a fixed overlap setting of 4 or 8 takes each pass's mask from its phase's pattern.
    const bool fixedMasks = v[OL_SETTING] == 4 || v[OL_SETTING] == 8;
    for (int word : {HEADER_MASK, MIDDLE_MASK, FOOTER_MASK}) {
      const int16_t mask = v[word];
      // With footer move type -4 the middle phase runs to the page's end and no footer pass is made.
      const bool used = fixedMasks && !(word == FOOTER_MASK && v[FOOTER_MOVE] == -4);
      if (mask < 0) {
        if (used) return fail_(mode + "fixed overlap setting without the pass masks of a phase");
        continue;
      }
      const Row* p = FindRow(m_.maskPatterns, mask);
      if (!p || p->words.empty()) return fail_(mode + "mask pattern " + std::to_string(mask) + " missing or empty");
      if (used)
        for (int16_t x : p->words) {
          const uint16_t wide =
              passes <= 4 ? static_cast<uint16_t>((x & 0xFF) << 8 | (x & 0xFF)) : static_cast<uint16_t>(x);
          if (!packable(wide, subPasses))
            return fail_(mode + "mask pattern " + std::to_string(mask) + " holds a mask the band writer cannot pack");
        }
    }
    if (!covers(v, interval, passes)) return fail_(mode + "the middle passes miss rasters or print some too often");
    if (!headerInterleaves(v, interval, passes, v[HEADER_MOVE]) ||
        (v[FOOTER_MOVE] != -4 && !headerInterleaves(v, interval, passes, v[FOOTER_MOVE])))
      return fail_(mode + "the header or footer passes do not interleave");
    // The engine's search of the middle's start counts passes, not dots: header and footer passes print
    // the dots of the middle's own masks, or a raster near an end gets some twice and others never.
    if (fixedMasks)
      for (int word : {HEADER_MASK, FOOTER_MASK}) {
        if (word == FOOTER_MASK && v[FOOTER_MOVE] == -4) continue;
        if (FindRow(m_.maskPatterns, v[word])->words != FindRow(m_.maskPatterns, v[MIDDLE_MASK])->words)
          return fail_(mode + "header or footer masks other than the middle's");
      }
    if (w.extIndex >= 0 && !checkExt(c, w, subPasses, paper, mode)) return false;
    if (w.extIndex < 0 && w.extIndex != -1001 && w.extIndex != -1002)
      return fail_(mode + "extended index " + std::to_string(w.extIndex));
    return true;
  }

  // In the steady middle phase every raster lies under printing nozzles of exactly `passes` passes. With
  // a fixed overlap setting each pass prints the dots of its mask, so a raster must lie under exactly
  // `passes` passes whose masks share no dot and together hold every dot.
  bool covers(const std::vector<int16_t>& v, int interval, int passes) const {
    const int head = v[N] + v[O] + v[F];
    std::vector<int> feeds;
    if (v[MIDDLE_MOVE] >= 0)
      for (int16_t f : FindRow(m_.movePatterns, v[MIDDLE_MOVE])->words) feeds.push_back(f);
    else
      feeds.push_back(v[N]);
    std::vector<uint16_t> masks;
    if (v[OL_SETTING] == 4 || v[OL_SETTING] == 8)
      for (int16_t x : FindRow(m_.maskPatterns, v[MIDDLE_MASK])->words)
        masks.push_back(passes <= 4 ? static_cast<uint16_t>((x & 0xFF) << 8 | (x & 0xFF)) : static_cast<uint16_t>(x));
    const int span = head * interval;
    const long limit = 8L * span + 1024;
    std::vector<int> hits(static_cast<size_t>(limit + span), 0);
    std::vector<uint32_t> dots(hits.size(), 0);  // OR of the masks, bit 16 set when two share a dot
    long top = 0;
    for (size_t a = 0; top < limit; ++a) {
      for (int i = v[F]; i < head; ++i) {
        const size_t r = static_cast<size_t>(top + static_cast<long>(i) * interval);
        ++hits[r];
        if (!masks.empty()) {
          const uint16_t m = masks[a % masks.size()];
          if (dots[r] & m) dots[r] |= 1u << 16;
          dots[r] |= m;
        }
      }
      top += feeds[a % feeds.size()];
    }
    // Every pass that can reach raster r has been made once r is a head's span below the first top.
    for (long r = span; r < limit; ++r) {
      const size_t i = static_cast<size_t>(r);
      // Without fixed masks the nozzle block prints whole and the overlap nozzles share a raster by
      // masks the engine chooses: a raster under more passes than that gets dots twice.
      if (hits[i] != passes || (!masks.empty() && dots[i] != 0xFFFF)) return false;
    }
    return true;
  }

  // The interval x passes header (or footer) passes of a move type or pattern: their tops must fall on
  // each residue of the interval `passes` times, as a weave's do, or at that end of the page some rasters
  // come under no nozzle and others under too many.
  bool headerInterleaves(const std::vector<int16_t>& v, int interval, int passes, int16_t move) const {
    const int count = interval * passes;
    std::vector<int> feeds;
    if (move >= 0)
      for (int16_t f : FindRow(m_.movePatterns, move)->words) feeds.push_back(f);
    else if (move == -4 && v[MIDDLE_MOVE] >= 0)
      for (int16_t f : FindRow(m_.movePatterns, v[MIDDLE_MOVE])->words) feeds.push_back(f);
    else
      feeds.push_back(move == -1 ? 1 : move == -2 ? 3 : move == -3 ? 5 : v[N]);
    std::vector<int> onResidue(static_cast<size_t>(interval), 0);
    long top = 0;
    for (int a = 0; a < count; ++a) {
      ++onResidue[static_cast<size_t>(top % interval)];
      top += feeds[static_cast<size_t>(a) % feeds.size()];
    }
    for (int n : onResidue)
      if (n != passes) return false;
    return true;
  }

  bool checkExt(const PrintClass& c, const WeaveChoice& w, int subPasses, int paper, const std::string& mode) {
    const Row* row = FindRow(m_.extRows, w.extIndex);
    const std::string ext = mode + "extended row " + std::to_string(w.extIndex) + ": ";
    if (!row || row->words.size() != 7) return fail_(ext + "missing or not 7 words");
    const std::vector<int16_t>& v = row->words;
    if (v[EXT_MOVE] != -1) return fail_(ext + "an extended row takes no move pattern");
    if (v[N] <= 0 || v[O] < 0 || v[F] < 0 || v[E] < 0) return fail_(ext + "bad nozzle blocks (its feed is N)");
    if (v[N] + v[O] + v[F] + v[E] > kMaxRows) return fail_(ext + "more nozzle rows than a band holds");
    const Row* mainRow = FindRow(m_.modeRows, w.printMode);
    if (v[N] + v[O] + v[F] > mainRow->words[N] + mainRow->words[O] + mainRow->words[F])
      return fail_(ext + "an extended head larger than the print mode's");
    if (SubPasses(m_.revision, passesOf(v, -1), c.vRes, c.bitsPerDot, paper) != subPasses)
      return fail_(ext + "its sub-passes differ from the print mode's");
    if (v[EXT_START] == -200) return fail_(ext + "start rule -200 is not generated");
    if (v[EXT_MASK] >= 0 && !FindRow(m_.maskPatterns, v[EXT_MASK])) return fail_(ext + "mask pattern missing");
    return true;
  }

  bool checkSwitches() {
    if (m_.cmdSwitches.empty() || m_.cmdSwitches[0] < 0 || m_.cmdSwitches[0] > 10 ||
        static_cast<int>(m_.cmdSwitches.size()) != m_.cmdSwitches[0] + 1)
      return fail_("resource 1014 must hold a count of at most 10 and that many items");
    if (m_.drvDep.empty() || static_cast<int>(m_.drvDep.size()) < 1 + std::min<int>(m_.drvDep[0], 4))
      return fail_("resource 1001 shorter than its count");
    if (m_.revision && (m_.drvDep[0] != 5 || m_.drvDep.size() != 6))
      return fail_("the revision's resource 1001 holds five items");
    // Item 6: positions in printer dots, so that bands at 1440 and 2880 dpi start where the rows put them.
    if (m_.revision && (m_.cmdSwitches[0] < 7 || m_.cmdSwitches[7] != 1))
      return fail_("the revision's resource 1014 needs item 6 set");
    if (m_.revision && !m_.nozzleSpecs.empty()) return fail_("the revision's index rows name no nozzle specs");
    return true;
  }

  bool checkSpecs() {
    for (const NozzleSpec& s : m_.nozzleSpecs) {
      if (s.planes.empty() || s.planes.size() > 6)
        return fail_("nozzle spec " + std::to_string(s.id) + ": 1 to 6 planes");
      for (const auto& p : s.planes)
        if (p.first < 0 || p.second < 0 || p.first + p.second > s.total)
          return fail_("nozzle spec " + std::to_string(s.id) + ": a plane offset beyond the nozzle total");
    }
    return true;
  }

  const NozzleSpec* nozzleSpecById(int id) const {
    for (const NozzleSpec& s : m_.nozzleSpecs)
      if (s.id == id) return &s;
    return nullptr;
  }

  int paperOf(int media) const {
    for (const auto& p : m_.paperOfMedia)
      if (p.first == media) return p.second;
    return -1;
  }

  // Top offset in rasters of a class's weave, as the engine sets it up.
  int16_t topOf(const PrintClass& c, const WeaveChoice& w) const {
    if (w.topOffset >= 0) return w.topOffset;
    const int item = drvDepItem(m_, 1);
    return c.weave && item != -1 ? toRasters(item, c.vRes) : 0;
  }

  Table modeIndex() const {
    const int r = static_cast<int>(m_.classes.size()), cols = m_.mediaColumns;
    Table t{10001, "mode_index", {3, static_cast<int16_t>(r), static_cast<int16_t>(cols)}, {0}};
    for (int block = 0; block < 3; ++block)
      for (int pair = 0; pair < r; ++pair) {
        t.lineStarts.push_back(t.words.size());
        const PrintClass& c = m_.classes[static_cast<size_t>(pair)];
        for (int media = 0; media < cols; ++media) {
          const bool listed = std::find(c.media.begin(), c.media.end(), media) != c.media.end();
          t.words.push_back(listed && (block == 0) == !c.weave ? static_cast<int16_t>(pair + 1) : 0);
        }
      }
    return t;
  }

  Table modeRows() const {
    const int r = static_cast<int>(m_.classes.size());
    Table t{10002, "mode_rows", {2, static_cast<int16_t>(r), 6}, {0}};
    for (int block = 0; block < 2; ++block)
      for (const PrintClass& c : m_.classes) {
        t.lineStarts.push_back(t.words.size());
        const WeaveChoice& own = block ? c.colour : c.mono;
        const WeaveChoice& w = own.printMode >= 0 ? own : block ? c.mono : c.colour;
        const int16_t flags1 = !block && c.monoModeFlags1 ? c.monoModeFlags1 : m_.modeFlags1;
        t.words.insert(t.words.end(), {c.dotSize, static_cast<int16_t>(c.weave ? 1 : 0), flags1,
                                       block ? m_.modeFlags2Colour : m_.modeFlags2Mono, topOf(c, w), int16_t{0}});
      }
    return t;
  }

  // 10007 (mono) or 10008 (colour): media type, x, y, weave, speed bit 1, bits per dot, 10002 row.
  bool wildcardIndex(int block, Table& t) const {
    const int16_t wanted = m_.wildcardEntries[static_cast<size_t>(block)];
    t = Table{block ? 10008 : 10007, block ? "mode_index_colour" : "mode_index_mono", {0, 7}, {0}};
    auto add = [&t](int16_t media, const PrintClass& c, size_t row) {
      t.lineStarts.push_back(t.words.size());
      t.words.insert(t.words.end(), {media, c.hRes, c.vRes, -1, -1, c.bitsPerDot, static_cast<int16_t>(row + 1)});
      ++t.words[0];
    };
    for (size_t i = 0; i < m_.classes.size(); ++i) {
      const PrintClass& c = m_.classes[i];
      if ((block ? c.colour : c.mono).printMode >= 0)
        for (int16_t media : c.media) add(media, c, i);
    }
    for (size_t i = 0; i < m_.classes.size() && t.words[0] < wanted; ++i)
      if ((block ? m_.classes[i].colour : m_.classes[i].mono).printMode >= 0) add(-1, m_.classes[i], i);
    if (t.words[0] != wanted)
      return fail_(std::string(block ? "10008" : "10007") + ": " + std::to_string(t.words[0]) + " entries, not " +
                   std::to_string(wanted));
    return true;
  }

  Table resolutions() const {
    Table t{10003, "resolutions", {static_cast<int16_t>(m_.classes.size())}, {0}};
    for (const PrintClass& c : m_.classes) {
      t.lineStarts.push_back(t.words.size());
      t.words.insert(t.words.end(), {c.hRes, c.vRes});
    }
    return t;
  }

  bool addIndexRows(Table& t, const PrintClass& c, const WeaveChoice& w) {
    if (w.printMode < 0) return true;
    for (int16_t media : c.media) {
      const int16_t paper = static_cast<int16_t>(paperOf(media));
      std::vector<int16_t> row = {paper,
                                  c.hRes,
                                  c.vRes,
                                  static_cast<int16_t>(c.weave ? 1 : 0),
                                  -1,
                                  w.printMode,
                                  -1,
                                  c.bitsPerDot,
                                  static_cast<int16_t>(divisorOf(c)),
                                  w.extIndex,
                                  -1,
                                  static_cast<int16_t>(w.nozzleSpec << 2 | 3),
                                  w.topOffset};
      if (m_.revision) {
        // Print-mode value, any continuous flag, a word not read.
        row[10] = c.printModeValue;
        row[11] = -1;
        row[12] = 0;
      }
      // The engine takes the first matching row: a second row for the same job would never be read.
      for (size_t at = 1; at + kIndexRowWords <= t.words.size(); at += kIndexRowWords)
        if (std::equal(row.begin(), row.begin() + 4, t.words.begin() + static_cast<long>(at)))
          return fail_("two print-index rows for paper " + std::to_string(paper) + " at " + std::to_string(c.hRes) +
                       "x" + std::to_string(c.vRes));
      t.lineStarts.push_back(t.words.size());
      t.words.insert(t.words.end(), row.begin(), row.end());
      ++t.words[0];
    }
    return true;
  }

  // The weave tables and print-index rows of the segmented engine's description; every class that prints
  // a media here must be one of its classes, with that media's paper type.
  bool segWeave(Output& out) {
    const segmodes::SegModel* seg = segmodes::FindSegModel(m_.segModel);
    if (!seg) return fail_(std::string("no segmented description ") + m_.segModel);
    for (const PrintClass& c : m_.classes)
      for (int16_t media : c.media) {
        bool found = false;
        for (const segmodes::SegClass& s : seg->classes)
          found = found || (s.hRes == c.hRes && s.vRes == c.vRes && s.bitsPerDot == c.bitsPerDot &&
                            s.weave == c.weave && std::count(s.papers.begin(), s.papers.end(), paperOf(media)));
        if (!found)
          return fail_("class " + std::to_string(c.hRes) + "x" + std::to_string(c.vRes) + ": media " +
                       std::to_string(media) + " has no segmented class");
      }
    std::string error;
    if (!segmodes::Build(*seg, out.weave, error)) return fail_(error);
    return true;
  }

  // Rows are written at their numbers; rows the model does not use are all -1, which the engine's set-up
  // refuses.
  Table rowTable(int id, const char* name, const std::vector<Row>& rows, int width) const {
    int count = 0;
    for (const Row& r : rows) count = std::max(count, r.index + 1);
    Table t{id, name, {static_cast<int16_t>(width)}, {0}};
    for (int i = 0; i < count; ++i) {
      t.lineStarts.push_back(t.words.size());
      const Row* r = FindRow(rows, i);
      for (int k = 0; k < width; ++k)
        t.words.push_back(r && k < static_cast<int>(r->words.size()) ? r->words[static_cast<size_t>(k)] : -1);
    }
    return t;
  }

  Table printModes() const { return rowTable(1, "print_modes", m_.modeRows, kModeRowWords); }
  Table extModes() const { return rowTable(105, "ext_modes", m_.extRows, kExtRowWords); }

  Table nozzleSpecs() const {
    Table t{1017, "nozzle_specs", {static_cast<int16_t>(m_.nozzleSpecs.size())}, {0}};
    for (const NozzleSpec& s : m_.nozzleSpecs) {
      t.lineStarts.push_back(t.words.size());
      t.words.insert(t.words.end(), {s.id, static_cast<int16_t>(s.planes.size()), s.total});
      for (const auto& p : s.planes) t.words.insert(t.words.end(), {p.first, p.second});
    }
    return t;
  }

  const ModelModes& m_;
  Fault fail_;
};

}  // namespace

int SubPasses(bool revision, int passes, int vRes, int bits, int paperType) {
  if (revision) return paperType == 1 && passes == 2 ? 1 : passes;
  return vRes == 360 && passes == 2 && bits == 1 ? 1 : passes;
}

bool Build(const ModelModes& model, Output& out, std::string& error) {
  error.clear();
  return Builder(model, error).Run(out);
}

}  // namespace modegen
