// plugin_h's weave tables, and plugin_b's and plugin_g's in the layouts of its engine revision, are generated at build
// time. Read back as the engine reads them, every print-index row must name a weave within the engine's
// limits whose feeds never stop the head and whose passes reach every raster; where a row fixes the
// passes' masks, every dot of every raster is printed by exactly one pass. The generator refuses a
// description that breaks this. (The rows are printed through the engine and the printer-stream decoder
// by the round-trip tests.)
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "mechseq.h"
#include "mode_model.h"
#include "plugin_b.h"
#include "plugin_d.h"
#include "plugin_g.h"
#include "weave_fixture.h"
#include "zbcmd.h"

namespace {

struct IndexRow {
  int planes, paper, h, v, weave, mode, bits, divisor, ext, nozzleSpec, top;
  int printModeValue, continuous, last;  // the revision's words 10 to 12
};

// The generated tables of each model, and whether they are in the revision's layouts.
struct Generated {
  const char* name;
  const ModelProfile* profile;
  bool revision;
};
const std::vector<Generated>& Models() {
  static const TestTables pluginB(plugin_b::weave_table_entries, plugin_b::kWeaveTableCount);
  static const TestTables pluginG(plugin_g::weave_table_entries, plugin_g::kWeaveTableCount);
  static const TestTables pluginD(plugin_d::weave_table_entries, plugin_d::kWeaveTableCount);
  static const std::vector<Generated> models = {{"plugin_h", &plugin_h_test_profile(), false},
                                                {"plugin_b", &pluginB.profile, true},
                                                {"plugin_g", &pluginG.profile, true},
                                                {"plugin_d", &pluginD.profile, true}};
  return models;
}

std::vector<IndexRow> IndexRows(const ModelProfile& p, bool revision = false) {
  std::vector<IndexRow> out;
  for (int id : {1101, 1102}) {
    const std::vector<int16_t> w = TableWords(p, id);
    EXPECT_FALSE(w.empty()) << id;
    if (w.empty()) continue;
    EXPECT_EQ(w.size(), 1u + 13u * static_cast<size_t>(w[0])) << id;
    for (int r = 0; r < w[0] && 13u * (r + 1u) < w.size(); ++r) {
      const int16_t* x = &w[1 + 13 * static_cast<size_t>(r)];
      if (revision)
        out.push_back({id == 1101 ? 1 : 4, x[0], x[1], x[2], x[3], x[5], x[7], x[8], x[9], 63, -1, x[10], x[11], x[12]});
      else
        out.push_back({id == 1101 ? 1 : 4, x[0], x[1], x[2], x[3], x[5], x[7], x[8], x[9], (x[11] >> 2) & 63, x[12],
                       x[10], -1, 0});
    }
  }
  return out;
}

// Row `i` of a table of rows of `width` words after a word of its own; empty when the table has none.
std::vector<int16_t> RowOf(const ModelProfile& p, int id, int i) {
  const std::vector<int16_t> w = TableWords(p, id);
  if (w.empty() || i < 0) return {};
  const size_t width = static_cast<size_t>(w[0]);
  const size_t at = 1 + width * static_cast<size_t>(i);
  if (at + width > w.size()) return {};
  return std::vector<int16_t>(w.begin() + static_cast<long>(at), w.begin() + static_cast<long>(at + width));
}

// Records {id, count, values} of resources 101 and 102.
std::map<int, std::vector<int16_t>> Patterns(const ModelProfile& p, int id) {
  std::map<int, std::vector<int16_t>> out;
  const std::vector<int16_t> w = TableWords(p, id);
  size_t at = 1;
  for (int r = 0; !w.empty() && r < w[0] && at + 1 < w.size(); ++r) {
    const size_t n = static_cast<size_t>(w[at + 1]);
    if (at + 2 + n > w.size()) break;
    out[w[at]] = std::vector<int16_t>(w.begin() + static_cast<long>(at + 2), w.begin() + static_cast<long>(at + 2 + n));
    at += 2 + n;
  }
  return out;
}

int PassesOf(const std::vector<int16_t>& m) {
  if (m[11] != -1) return m[11];
  return m[0] == 0 || m[0] > m[1] ? 1 : m[1] / m[0] + 1;
}

std::string Name(const IndexRow& r) {
  return std::string(r.planes == 1 ? "mono" : "colour") + " paper " + std::to_string(r.paper) + " " +
         std::to_string(r.h) + "x" + std::to_string(r.v);
}

TEST(GeneratedWeaveTables, EveryIndexRowStaysWithinTheEngineLimits) {
  for (const Generated& g : Models()) {
  SCOPED_TRACE(g.name);
  const ModelProfile& p = *g.profile;
  const auto moves = Patterns(p, 101);
  const auto masks = Patterns(p, 102);
  const std::vector<int16_t> nozzleSpecs = TableWords(p, 1017);
  const std::vector<IndexRow> rows = IndexRows(p, g.revision);
  ASSERT_FALSE(rows.empty());
  for (const IndexRow& r : rows) {
    SCOPED_TRACE(Name(r));
    if (g.revision) {
      // Print-mode value 0..5, any continuous flag, nothing the revision would look up elsewhere.
      EXPECT_GE(r.printModeValue, 0);
      EXPECT_LE(r.printModeValue, 5);
      EXPECT_EQ(r.continuous, -1);
      EXPECT_EQ(r.last, 0);
      EXPECT_LT(r.mode, 1000);
      EXPECT_LT(r.ext, 1000);
    }
    const std::vector<int16_t> m = RowOf(p, 1, r.mode);
    ASSERT_EQ(m.size(), 16u);
    const int head = m[0] + m[1] + m[2];
    EXPECT_GT(head, 0);
    EXPECT_LE(head + m[3], 200);
    ASSERT_GT(r.divisor, 0);
    const int interval = r.v / r.divisor;
    EXPECT_GE(interval, 1);
    EXPECT_LE(interval, 8);
    const int passes = PassesOf(m);
    EXPECT_GE(passes, 1);
    // The nozzle spec, when named, holds every plane within its nozzle total.
    if (r.nozzleSpec != 63) {
      bool found = false;
      for (size_t at = 1; at + 2 < nozzleSpecs.size(); at += 3 + 2 * static_cast<size_t>(nozzleSpecs[at + 1])) {
        if (nozzleSpecs[at] != r.nozzleSpec) continue;
        found = true;
        EXPECT_GE(nozzleSpecs[at + 1], r.planes);
        for (int j = 0; j < nozzleSpecs[at + 1]; ++j) EXPECT_LE(nozzleSpecs[at + 3 + 2 * j] + nozzleSpecs[at + 4 + 2 * j], nozzleSpecs[at + 2]);
      }
      EXPECT_TRUE(found) << "nozzle spec " << r.nozzleSpec;
    }
    if (r.weave != 1) continue;
    EXPECT_GE(interval * passes, 2) << "a weave needs two header passes";
    EXPECT_LE(interval * passes, 33);
    // No feed of 0: move types -1 to -4 (-4 takes the middle feed), a middle of -1 feeds N, and every
    // pattern holds positive feeds.
    EXPECT_TRUE(m[6] != -1 || m[0] > 0) << "the middle would feed N = 0";
    for (int word : {4, 6, 8}) {
      if (m[word] >= 0) {
        ASSERT_TRUE(moves.count(m[word])) << "move pattern " << m[word];
        EXPECT_FALSE(moves.at(m[word]).empty());
        for (int16_t f : moves.at(m[word])) EXPECT_GT(f, 0) << "move pattern " << m[word];
      } else {
        EXPECT_TRUE(word == 6 ? m[word] == -1 : m[word] <= -1 && m[word] >= -4) << "move word " << word;
      }
    }
    // A fixed overlap setting takes each pass's mask from its phase's pattern.
    if (m[11] == 4 || m[11] == 8) {
      EXPECT_TRUE(masks.count(m[5]) && masks.count(m[7])) << "header and middle masks";
      if (m[8] != -4) {
        EXPECT_TRUE(masks.count(m[9])) << "footer masks";
      }
    }
    // An extended weave may not be larger than the print mode's head, nor split rows differently.
    if (r.ext >= 0) {
      const std::vector<int16_t> e = RowOf(p, 105, r.ext);
      ASSERT_EQ(e.size(), 10u);
      EXPECT_LE(e[0] + e[1] + e[2], head);
      EXPECT_EQ(e[4], -1);
      EXPECT_GT(e[0], 0);
      const int extPasses = e[0] == 0 || e[0] > e[1] ? 1 : e[1] / e[0] + 1;
      EXPECT_EQ(extPasses, passes);
      if (g.revision) {
        EXPECT_FALSE(r.ext == 27 && e[6] == -200) << "the revision has no extended start 27";
      }
    }
    if (g.revision) {
      EXPECT_NE(m[10], 101) << "no footer rule 101";
      // The one-bit mask resource's four-pass tables are read by no mode.
      EXPECT_FALSE(r.bits == 1 && passes == 4);
    }
  }
  }
}

// The revision's own tables: five driver items, positions in printer dots, 106 served and 1017 not, and a
// print-index row, mono and colour, for every print-mode row of plugin_b, plugin_g and plugin_d (weave on
// and off as the row asks; plugin_d's 1440 rows also at 720 across, as its tractor source prints them).
TEST(GeneratedWeaveTables, RevisionTablesAreInTheRevisionsLayouts) {
  const struct {
    const ModelProfile* tables;
    const PRINT_MODE_TABLE *colour, *mono;
    const char* name;
  } models[] = {{Models()[1].profile, &plugin_b::colour_print_modes, &plugin_b::mono_print_modes, "plugin_b"},
                {Models()[2].profile, &plugin_g::colour_print_modes, &plugin_g::mono_print_modes, "plugin_g"},
                {Models()[3].profile, &plugin_d::colour_print_modes, &plugin_d::mono_print_modes, "plugin_d"}};
  for (const auto& model : models) {
    const ModelProfile& p = *model.tables;
    SCOPED_TRACE(model.name);
    const std::vector<int16_t> drv = TableWords(p, 1001), cmd = TableWords(p, 1014);
    ASSERT_EQ(drv.size(), 6u);
    EXPECT_EQ(drv[0], 5);
    ASSERT_GE(cmd.size(), 8u);
    EXPECT_EQ(cmd[7], 1);
    EXPECT_FALSE(TableWords(p, 106).empty());
    EXPECT_TRUE(TableWords(p, 1017).empty());
    const std::map<int, int> paperOf = {{0, 0}, {1, 2}, {2, 3}, {3, 1}, {4, 4}, {5, 5}, {18, 17}, {23, 16}};
    const std::vector<IndexRow> rows = IndexRows(p, true);
    bool sawOneSubPass = false;
    for (bool colour : {false, true}) {
      const PRINT_MODE_TABLE& t = colour ? *model.colour : *model.mono;
      for (int i = 0; i < t.count; ++i) {
        const PRINT_MODE_ROW& m = t.rows[i];
        SCOPED_TRACE(testing::Message() << (colour ? "colour" : "mono") << " row " << i);
        const IndexRow* found = nullptr;
        for (const IndexRow& r : rows)
          if (!found && r.planes == (colour ? 4 : 1) && r.paper == paperOf.at(m.mediaType) && r.h == m.prtResX &&
              r.v == m.prtResY && r.weave == (m.speedAdd & 1) && (r.bits <= 0 || r.bits == m.bitsPerPixel))
            found = &r;
        ASSERT_NE(found, nullptr);
        if (model.tables == Models()[3].profile && m.prtResX == 1440) {
          bool narrow = false;
          for (const IndexRow& r : rows)
            narrow |= r.planes == found->planes && r.paper == found->paper && r.h == 720 && r.v == 720;
          EXPECT_TRUE(narrow) << "no 720 x 720 row for the tractor source";
        }
        const std::vector<int16_t> mode = RowOf(p, 1, found->mode);
        ASSERT_EQ(mode.size(), 16u);
        sawOneSubPass |= modegen::SubPasses(true, PassesOf(mode), found->v, found->bits, found->paper) == 1 &&
                         PassesOf(mode) == 2;
      }
    }
    EXPECT_TRUE(sawOneSubPass) << "transparencies print two passes at one sub-pass";
  }
}

// plugin_g's print-mode tables: 44 colour and 30 mono rows; one bit a dot at 120 x 120 and 360 x 360
// only, 120 dpi across from a 120 dpi source; 1440 and 2880 across, RZPHOTO, levels 3 and 5; colour
// rows with the second mode flag (speed addend 3) only with high speed off. Its printer-mode data:
// 10001 to 10006, seven rows a block of 10002 with mode flags 0x3801 / 0x405, 0x404, feed type 102.
TEST(GeneratedWeaveTables, PluginGPrintModesAndModeData) {
  const PRINT_MODE_TABLE& colour = plugin_g::colour_print_modes;
  const PRINT_MODE_TABLE& mono = plugin_g::mono_print_modes;
  EXPECT_EQ(colour.count, 44);
  EXPECT_EQ(mono.count, 30);
  std::set<int> across, levels, media;
  int secondFlag = 0;
  for (const PRINT_MODE_TABLE* t : {&colour, &mono})
    for (int i = 0; i < t->count; ++i) {
      const PRINT_MODE_ROW& r = t->rows[i];
      SCOPED_TRACE(testing::Message() << (t == &colour ? "colour" : "mono") << " row " << i);
      across.insert(r.prtResX);
      levels.insert(r.level);
      media.insert(r.mediaType);
      if (r.bitsPerPixel == 1) {
        EXPECT_TRUE((r.prtResX == 120 && r.prtResY == 120) || (r.prtResX == 360 && r.prtResY == 360));
      }
      if (r.prtResX == 120) {
        EXPECT_EQ(r.srcRes, 120);
      }
      if (r.speedAdd == 3) {
        ++secondFlag;
        EXPECT_EQ(t, &colour);
        EXPECT_EQ(r.speedGate, 0);
      }
    }
  for (int x : {120, 1440, 2880}) EXPECT_EQ(across.count(x), 1u) << x;
  for (int l : {3, 5}) EXPECT_EQ(levels.count(l), 1u) << l;
  EXPECT_EQ(media.count(18), 1u);
  EXPECT_GT(secondFlag, 0);

  const ModelProfile& p = plugin_g::profile;
  auto modeWords = [&](int id) {
    const RESOURCE_ENTRY* e = FindResource(p.modeData, id);
    if (!e) return std::vector<int16_t>{};
    const auto* w = static_cast<const int16_t*>(e->data);
    return std::vector<int16_t>(w, w + e->size / 2);
  };
  EXPECT_EQ(p.modeData.count, 6);
  for (int id : {10001, 10002, 10003, 10004, 10005, 10006}) EXPECT_FALSE(modeWords(id).empty()) << id;
  const std::vector<int16_t> rows = modeWords(10002);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[1], 7);
  ASSERT_EQ(rows.size(), 3u + 2u * 7u * 6u);
  for (int block = 0; block < 2; ++block)
    for (int r = 0; r < 7; ++r) {
      const int16_t* w = &rows[3 + 6 * (7 * static_cast<size_t>(block) + r)];
      EXPECT_EQ(static_cast<uint16_t>(w[2]), 0x3801);
      EXPECT_EQ(w[3], block ? 0x404 : 0x405);
    }
  EXPECT_EQ(modeWords(10004), std::vector<int16_t>{102});
}

// plugin_g's mechanism-sequence values over every size key and media key, read as the job reads them;
// a size or medium the tables do not list takes the last row or column.
TEST(GeneratedWeaveTables, PluginGMechanismSequenceTables) {
  const int media[] = {0, 1, 2, 23, 5, 18, 4, 6};
  struct Group {
    std::vector<int> sizes;
    int table5[8], table6[8];
  } groups[] = {
      {{20, 31, 27, 271}, {4, 4, 4, 6, 8, 3, 3, 3}, {2, 2, 2, 2, 2, 2, 2, 2}},
      {{260, 267, 268}, {2, 2, 2, 6, 8, 3, 3, 3}, {1, 1, 1, 1, 1, 1, 1, 1}},
      {{278, 279}, {0, 7, 7, 6, 8, 3, 3, 3}, {1, 1, 1, 1, 1, 1, 1, 1}},
      {{1, 9, 11, 13, 7, 266}, {1, 7, 7, 6, 8, 3, 3, 3}, {0, 0, 0, 1, 1, 1, 0, 0}},
      {{5, 270, 269, 256, 999}, {0, 7, 7, 6, 8, 3, 3, 3}, {0, 0, 0, 1, 1, 1, 0, 0}},
  };
  for (const Group& g : groups)
    for (int size : g.sizes)
      for (int k = 0; k < 9; ++k) {
        const int type = k < 8 ? media[k] : 77;  // 77: no key, as medium 6
        const int column = k < 8 ? k : 7;
        SCOPED_TRACE(testing::Message() << "size " << size << ", media " << type);
        EXPECT_EQ(GetSNRscTable(&plugin_g::profile, 10005, size, type), g.table5[column]);
        EXPECT_EQ(GetSNRscTable(&plugin_g::profile, 10006, size, type), g.table6[column]);
      }
}

// plugin_d's print-mode tables and printer-mode data: 39 colour and 27 mono rows, seven rows a block of
// 10002 with mode flags 0x1805 / 0x3D, 0x3C and 0x1305 in mono row 5 (a mode converting equally across
// and down), feed type 19; every row's top adjust keeps the relative move of a roll page positive.
TEST(GeneratedWeaveTables, PluginDPrintModesAndModeData) {
  EXPECT_EQ(plugin_d::colour_print_modes.count, 39);
  EXPECT_EQ(plugin_d::mono_print_modes.count, 27);
  auto modeWords = [](int id) {
    const RESOURCE_ENTRY* e = FindResource(plugin_d::profile.modeData, id);
    if (!e) return std::vector<int16_t>{};
    const auto* w = static_cast<const int16_t*>(e->data);
    return std::vector<int16_t>(w, w + e->size / 2);
  };
  EXPECT_EQ(modeWords(10004), std::vector<int16_t>{19});
  const std::vector<int16_t> rows = modeWords(10002), pairs = modeWords(10003);
  ASSERT_EQ(rows.size(), 3u + 2u * 7u * 6u);
  ASSERT_EQ(pairs.size(), 1u + 2u * 7u);
  for (int block = 0; block < 2; ++block)
    for (int r = 0; r < 7; ++r) {
      const int16_t* w = &rows[3 + 6 * (7 * static_cast<size_t>(block) + r)];
      EXPECT_EQ(static_cast<uint16_t>(w[2]), !block && r == 5 ? 0x1305 : 0x1805) << block << " " << r;
      EXPECT_EQ(w[3], block ? 0x3C : 0x3D);
    }
  EXPECT_EQ(pairs[1 + 2 * 5], pairs[2 + 2 * 5]) << "mono row 5 converts equally across and down";
  for (const PRINT_MODE_TABLE* t : {&plugin_d::colour_print_modes, &plugin_d::mono_print_modes})
    for (int i = 0; i < t->count; ++i) {
      const PRINT_MODE_ROW& m = t->rows[i];
      int row = -1;
      for (int k = 0; k < 7; ++k)
        if (pairs[1 + 2 * k] == m.prtResX && pairs[2 + 2 * k] == m.prtResY) row = k;
      ASSERT_GE(row, 0);
      const int16_t top = rows[3 + 6 * (7 * static_cast<size_t>(t == &plugin_d::colour_print_modes) + row) + 4];
      const RollOffset* roll = FindRollOffset(m.srcRes);
      ASSERT_NE(roll, nullptr) << m.srcRes;
      EXPECT_GT(int64_t{roll->relMove} * m.prtResY / m.srcRes - top, 0) << "row " << i;
    }
}

// The head's nozzles over the steady middle phase: how many passes reach each raster, and with fixed
// masks which dots they print.
TEST(GeneratedWeaveTables, MiddlePassesCoverEveryRaster) {
  for (const Generated& g : Models()) {
  SCOPED_TRACE(g.name);
  const ModelProfile& p = *g.profile;
  const auto moves = Patterns(p, 101);
  const auto masks = Patterns(p, 102);
  bool sawFixedMasks = false;
  for (const IndexRow& r : IndexRows(p, g.revision)) {
    if (r.weave != 1) continue;
    SCOPED_TRACE(Name(r));
    const std::vector<int16_t> m = RowOf(p, 1, r.mode);
    ASSERT_EQ(m.size(), 16u);
    const int interval = r.v / r.divisor, head = m[0] + m[1] + m[2], passes = PassesOf(m);
    const std::vector<int16_t> feeds = m[6] >= 0 ? moves.at(m[6]) : std::vector<int16_t>{m[0]};
    const bool fixed = m[11] == 4 || m[11] == 8;
    sawFixedMasks |= fixed;
    const long span = static_cast<long>(head) * interval, limit = 10 * span + 500;
    std::vector<int> hits(static_cast<size_t>(limit + span), 0);
    std::vector<unsigned> dots(hits.size(), 0), twice(hits.size(), 0);
    long top = 0;
    for (size_t a = 0; top < limit; ++a) {
      unsigned mask = 0xFFFF;
      if (fixed) {
        const std::vector<int16_t>& pat = masks.at(m[7]);
        const unsigned low = static_cast<uint16_t>(pat[a % pat.size()]);
        mask = passes <= 4 ? ((low & 0xFF) << 8 | (low & 0xFF)) : low;
      }
      for (int i = m[2]; i < head; ++i) {
        const size_t ras = static_cast<size_t>(top + static_cast<long>(i) * interval);
        ++hits[ras];
        twice[ras] |= dots[ras] & mask;
        dots[ras] |= mask;
      }
      ASSERT_GT(feeds[a % feeds.size()], 0);
      top += feeds[a % feeds.size()];
    }
    int faults = 0;
    for (long ras = span; ras < limit; ++ras) {
      const size_t i = static_cast<size_t>(ras);
      if (hits[i] < passes) ++faults;
      if (fixed && (hits[i] != passes || dots[i] != 0xFFFF || twice[i] != 0)) ++faults;
    }
    EXPECT_EQ(faults, 0);
  }
  EXPECT_TRUE(sawFixedMasks) << "the 1440 x 720 rows print four passes with fixed masks";
  }
}

// The generator's refusals: each description breaks one rule of the engine.
TEST(ModeTableGenerator, RefusesWeavesTheEngineCannotPrint) {
  const modegen::ModelModes* base = modegen::FindModel("plugin_h");
  ASSERT_NE(base, nullptr);
  modegen::Output out;
  std::string error;
  ASSERT_TRUE(modegen::Build(*base, out, error)) << error;

  auto row = [](std::vector<modegen::Row>& rows, int index) -> std::vector<int16_t>& {
    for (auto& r : rows)
      if (r.index == index) return r.words;
    throw std::runtime_error("no row");
  };
  const struct Case {
    const char* what;
    void (*edit)(modegen::ModelModes&, decltype(row)&);
    const char* error;
  } cases[] = {
      {"a feed of 0 in a move pattern", [](modegen::ModelModes& m, decltype(row)& r) { r(m.movePatterns, 22)[2] = 0; },
       "feed of 0"},
      {"a middle of N = 0 without a pattern",
       [](modegen::ModelModes& m, decltype(row)& r) { r(m.modeRows, 76)[6] = -1; }, "middle feed of 0"},
      {"more passes than a search holds", [](modegen::ModelModes& m, decltype(row)& r) { r(m.modeRows, 76)[11] = 8; },
       "above 33"},
      {"more rows than a band holds", [](modegen::ModelModes& m, decltype(row)& r) { r(m.modeRows, 74)[3] = 190; },
       "more nozzle rows"},
      {"fixed masks without the middle's", [](modegen::ModelModes& m, decltype(row)& r) { r(m.modeRows, 76)[7] = -1; },
       "without the pass masks"},
      {"a fixed overlap setting of one pass",
       [](modegen::ModelModes& m, decltype(row)& r) { r(m.modeRows, 31)[11] = 1; }, "overlap setting 1"},
      {"follow nozzles under fixed masks", [](modegen::ModelModes& m, decltype(row)& r) { r(m.modeRows, 76)[2] = 3; },
       "follow nozzles"},
      {"masks that print a dot twice",
       [](modegen::ModelModes& m, decltype(row)& r) { r(m.maskPatterns, 24)[1] = 0xC0; }, "miss rasters"},
      {"a feed pattern that leaves rasters out",
       [](modegen::ModelModes& m, decltype(row)& r) { r(m.movePatterns, 18)[0] = 40; }, "miss rasters"},
      {"a nozzle block wider than the patterned feeds",
       [](modegen::ModelModes& m, decltype(row)& r) { r(m.modeRows, 72)[0] = 22; }, "print some too often"},
      {"overlap nozzles that reach a raster a third time",
       [](modegen::ModelModes& m, decltype(row)& r) { r(m.modeRows, 74)[0] = 5; }, "print some too often"},
      {"header feeds that fall on every other residue",
       [](modegen::ModelModes& m, decltype(row)& r) { r(m.modeRows, 32)[4] = -2; }, "do not interleave"},
      {"a header pattern that falls on one residue twice",
       [](modegen::ModelModes& m, decltype(row)& r) { r(m.movePatterns, 21)[0] = 4; }, "do not interleave"},
      {"more than one nozzle without the weave",
       [](modegen::ModelModes& m, decltype(row)& r) { r(m.modeRows, 0)[0] = 7; }, "without the weave"},
      {"a header mask the middle does not print",
       [](modegen::ModelModes& m, decltype(row)& r) { r(m.maskPatterns, 23)[15] = 0x88; }, "other than the middle's"},
      {"an extended head larger than the print mode's",
       [](modegen::ModelModes& m, decltype(row)& r) { r(m.extRows, 41)[2] = 60; }, "larger than"},
      {"a nozzle offset beyond the total",
       [](modegen::ModelModes& m, decltype(row)&) { m.nozzleSpecs[0].planes[3].first = 48; },
       "beyond the nozzle total"},
      {"a missing nozzle spec", [](modegen::ModelModes& m, decltype(row)&) { m.classes[5].colour.nozzleSpec = 9; },
       "nozzle spec 9 missing"},
      {"two classes at one resolution", [](modegen::ModelModes& m, decltype(row)&) { m.classes[5].hRes = 720; },
       "share a resolution pair"},
      {"a media without a paper type", [](modegen::ModelModes& m, decltype(row)&) { m.classes[5].media.push_back(7); },
       "no paper type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    modegen::ModelModes m = *base;
    c.edit(m, row);
    EXPECT_FALSE(modegen::Build(m, out, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// What the revision's layouts cannot hold or its engine cannot print.
TEST(ModeTableGenerator, RefusesWhatTheRevisionCannotPrint) {
  const modegen::ModelModes* base = modegen::FindModel("plugin_b");
  ASSERT_NE(base, nullptr);
  modegen::Output out;
  std::string error;
  ASSERT_TRUE(modegen::Build(*base, out, error)) << error;
  const struct Case {
    const char* what;
    void (*edit)(modegen::ModelModes&);
    const char* error;
  } cases[] = {
      {"a print-mode value of 6", [](modegen::ModelModes& m) { m.classes[2].printModeValue = 6; }, "outside 0 to 5"},
      {"a top offset of the row's own", [](modegen::ModelModes& m) { m.classes[2].colour.topOffset = 30; },
       "no nozzle spec or top offset"},
      {"a nozzle spec", [](modegen::ModelModes& m) { m.classes[2].mono.nozzleSpec = 1; }, "no nozzle spec"},
      {"an extended index of 1000", [](modegen::ModelModes& m) { m.classes[2].mono.extIndex = 1000; },
       "1000 or more"},
      {"four driver items", [](modegen::ModelModes& m) { m.drvDep = {4, -3, 141, 0, 0}; }, "five items"},
      {"positions rescaled", [](modegen::ModelModes& m) { m.cmdSwitches[7] = 0; }, "item 6"},
      {"one bit a dot at four passes", [](modegen::ModelModes& m) { m.classes[1].mono.printMode = 76; },
       "four passes"},
      {"a row that merges lines", [](modegen::ModelModes& m) { m.colourRows[6] = {0, 720, 360, 360, 2, 3}; },
       "lines merged"},
      {"three source pixels a dot", [](modegen::ModelModes& m) { m.monoRows.push_back({0, 720, 180, 720, 2, 0}); },
       "neither a whole multiple"},
      {"the second mode flag without the weave",
       [](modegen::ModelModes& m) { m.colourRows.push_back({0, 180, 180, 180, 0, 5, true}); }, "second mode flag"},
      {"the second mode flag with high speed",
       [](modegen::ModelModes& m) { m.colourRows.push_back({0, 720, 720, 720, 2, 5, true}); }, "second mode flag"},
      {"a row no class prints", [](modegen::ModelModes& m) { m.monoRows.push_back({0, 360, 360, 720, 2, 5}); },
       "no class prints"},
      {"a media its class does not print",
       [](modegen::ModelModes& m) { m.colourRows.push_back({5, 180, 180, 180, 2, 0}); }, "does not print media"},
      {"a row shadowed by an earlier one",
       [](modegen::ModelModes& m) { m.colourRows.push_back({0, 360, 720, 720, 1, 3}); }, "shadowed"},
      {"rows for one table only", [](modegen::ModelModes& m) { m.monoRows.clear(); }, "one table only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    modegen::ModelModes m = *base;
    c.edit(m);
    EXPECT_FALSE(modegen::Build(m, out, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
