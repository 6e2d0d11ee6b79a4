// Properties of every colour table generated for the models: the format and header the
// loader reads, and what makes a table print well; and the generated index texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "colour.h"
#include "colour_model.h"
#include "colourmodel/model.h"
#include "patch_printer.h"
#include "lut_format.h"
#include "plugin_a.h"
#include "plugin_a_lut_index.h"
#include "plugin_e.h"
#include "plugin_e_lut_index.h"
#include "plugin_f.h"
#include "plugin_f_lut_index.h"
#include "plugin_g.h"
#include "plugin_g_lut_index.h"
#include "plugin_b.h"
#include "plugin_b_lut_index.h"
#include "plugin_c.h"
#include "plugin_c_lut_index.h"
#include "plugin_d.h"
#include "plugin_d_lut_index.h"
#include "plugin_h.h"
#include "plugin_h_lut_index.h"
#include "ht3_engine.h"
#include "plugin_i.h"
#include "plugin_i_lut_index.h"
#include "service.h"

namespace {

constexpr int N = 17;
constexpr uint8_t kNodes[N] = {0, 8, 20, 33, 47, 62, 77, 93, 110, 127, 144, 162, 180, 198, 217, 235, 255};
enum { C, M, Y, K };

// The tables of a model: PHOTO and BASE ids, those for plain paper, and those whose kind-3 trailer asks
// for the alternate dot curve (with the dot-size tables it names for colour and for mono jobs).
struct Model {
  const ModelProfile* profile;
  std::vector<int> photo, base, plain, altCurve;
  std::set<int> dotTables;  // named by kind-1 trailers
  const char* indexText;
  int indexRows;
  int altColourTable, altMonoTable;
  // Tables of one-bit rows and the dot gain at level 0 their band thresholds are keyed by; the dot gains
  // the other tables may carry (empty: any).
  std::vector<int> oneBit;
  int oneBitGain;
  std::set<int> twoBitGains;
  // Kind of the BASE tables: '3' with the neutral block, '2' with the diagonal block alone.
  uint8_t baseKind = '3';
  // Colour tables made by inverting the reference printer model; the others keep the geometric
  // separation.
  std::set<int> invertedTables = {};
  // The BASE tables print the black corner with black ink alone (text and lines in one ink); there the
  // corner is left out of the rich-black, smoothness and grey-lightness checks.
  bool baseBlackAlone = false;
  // The contrast change (c = 100 + change) the colour module makes before each table on the pages it
  // serves, where it makes one: v = (c u + (100 - c) 128) / 100.
  std::map<int, int> contrast = {};
};


// The PHOTO and BASE tables of coated media and plain paper at 720 x 720 (dot-size tables 232 and 231),
// glossy paper and film at 360 x 720 (228), super fine and matte paper there (226), plain paper at
// 360 x 720 (222) and 360 x 360 (220, with the 480 x 240 table 60), and plugin_h's glossy tables at
// 1440 x 720 (240); fine paper's 14 and 44 too, through 220 at 360 x 360 on plugin_a (as plain paper
// there) and through 222 at 360 x 720 on plugin_h.
const std::set<int> kInverted720 = {16, 19, 22, 24, 46, 49, 52, 54, 12, 42, 21, 23, 51, 53, 11, 41, 10, 40, 60,
                                    14, 44, 15, 45, 18, 48};
const std::set<int> kInverted720And1440 = {16, 19, 22, 24, 46, 49, 52, 54, 26, 27, 56, 57, 12, 42, 21, 23, 51, 53,
                                           11, 41, 10, 40, 60, 14, 44, 15, 45, 18, 48};
// plugin_e and plugin_f: plugin_h's, and fine paper at 360 x 360 as on plugin_a.
const std::set<int> kInvertedSharedCommand = {16, 19, 22, 24, 46, 49, 52, 54, 26, 27, 56, 57, 12, 42, 21, 23, 51, 53,
                                              11, 41, 10, 40, 60, 14, 44, 15, 45, 18, 48};

const Model kModels[] = {
    {&plugin_a::profile,
     {10, 11, 12, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 60},
     {40, 41, 42, 44, 45, 46, 48, 49, 51, 52, 53, 54, 55},
     {10, 11, 12, 40, 41, 42, 60},
     {},
     {220, 222, 226, 228, 231, 232},
     plugin_a::lut_index_text,
     30,
     0,
     0,
     {10, 40},
     420,
     {},
     '3',
     kInverted720,
     false,
     {}},
    {&plugin_h::profile,
     {10, 11, 12, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 27, 60},
     {40, 41, 42, 44, 45, 46, 48, 49, 51, 52, 53, 54, 55, 56, 57},
     {10, 11, 12, 40, 41, 42, 60},
     {26, 27, 56, 57},
     {220, 222, 226, 228, 231, 232},
     plugin_h::lut_index_text,
     34,
     240,
     240,
     {10, 40},
     420,
     {},
     '3',
     kInverted720And1440},
    {&plugin_b::profile,
     {10, 11, 12, 13, 14, 16, 18, 19, 21, 22, 25, 26, 28, 29, 30, 31},
     {50, 51, 52, 53, 54, 56, 58, 59, 61, 62, 65, 66, 68, 69, 70, 71},
     {10, 11, 14, 18, 50, 51, 54, 58},
     {30, 31, 70, 71},
     {210, 220, 221, 222, 223, 224, 230, 231},
     plugin_b::lut_index_text,
     32,
     252,
     233,
     {10, 11, 12, 13, 50, 51, 52, 53},
     250,
     {300, 600}},
    {&plugin_e::profile,
     {10, 11, 12, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 60},
     {40, 41, 42, 44, 45, 46, 48, 49, 51, 52, 53, 54, 55, 56, 57, 58, 59},
     {10, 11, 12, 40, 41, 42, 60},
     {26, 27, 56, 57},
     {220, 222, 226, 228, 231, 232},
     plugin_e::lut_index_text,
     38,
     240,
     240,
     {10, 40},
     420,
     {},
     '3',
     kInvertedSharedCommand,
     false,
     {}},
    {&plugin_f::profile,
     {10, 11, 12, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 60},
     {40, 41, 42, 44, 45, 46, 48, 49, 51, 52, 53, 54, 55, 56, 57, 58, 59},
     {10, 11, 12, 40, 41, 42, 60},
     {26, 27, 56, 57},
     {220, 222, 226, 228, 231, 232},
     plugin_f::lut_index_text,
     38,
     240,
     240,
     {10, 40},
     420,
     {},
     '3',
     kInvertedSharedCommand,
     false,
     {}},
    {&plugin_g::profile,
     {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
     {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61},
     {10, 11, 12, 15, 18, 40, 41, 42, 45, 48},
     {27, 29, 30, 31, 57, 59, 60, 61},
     {210, 211, 212, 213, 215, 216, 217, 218, 220, 221, 230},
     plugin_g::lut_index_text,
     44,
     231,
     231,
     {10, 11, 12, 13, 14, 40, 41, 42, 43, 44},
     250,
     {300, 600},
     '2'},
    {&plugin_d::profile,
     {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30},
     {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60},
     {10, 11, 14, 17, 40, 41, 44, 47},
     {},
     {210, 211, 212, 213, 215, 216, 217, 218, 220, 230},
     plugin_d::lut_index_text,
     42,
     0,
     0,
     {10, 11, 12, 13, 40, 41, 42, 43},
     250,
     {300, 600},
     '2'},
    {&plugin_c::profile,
     {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
     {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61},
     {10, 11, 12, 29, 30, 40, 41, 42, 59, 60},
     {20, 22, 50, 52},
     {210, 211, 212, 213, 215, 216, 217, 218, 220, 221, 230, 231, 241},
     plugin_c::lut_index_text,
     44,
     240,
     240,
     {10, 40},
     250,
     {},
     '2'},
    {&plugin_i::profile,
     {10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 23, 24, 25, 27},
     {40, 41, 42, 43, 44, 45, 46, 48, 49, 50, 51, 53, 54, 55, 57},
     {10, 11, 12, 13, 40, 41, 42, 43},
     {},
     {210, 211, 212, 213, 225, 226, 230, 231, 232, 236},
     plugin_i::lut_index_text,
     48,
     0,
     0,
     {},
     0,
     {},
     '3',
     {53, 49, 23, 19, 10, 11, 12, 40, 41, 42, 13, 43},
     true,
     // Colour pages on plain paper but NONE (its BASE tables') print with the contrast lowered by 10.
     {{10, -10}, {11, -10}, {12, -10}, {13, -10}}},
};

int beI16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1])); }
uint32_t leU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

struct Table {
  int id;
  const uint8_t* bytes;
  const uint8_t* at(int x, int y, int z) const {
    return bytes + lutfmt::kNodesAt + 3 * N + ((x * N + y) * N + z) * 4;
  }
  const uint8_t* greyAxis() const { return at(0, 0, 0) + N * N * N * 4; }
  uint8_t kind() const { return bytes[lutfmt::kKindAt]; }
  // The dot-size table the trailer names for colour jobs.
  int dotTable() const {
    const uint8_t* trailer = bytes + leU32(bytes + lutfmt::kTrailerOffsetAt);
    return trailer[4] == 3 ? trailer[16] | trailer[17] << 8 : trailer[6] | trailer[7] << 8;
  }
  int totalLimit() const { return beI16(bytes + lutfmt::kInkLimitAt + 2); }
};

Table table(const Model& m, int id) {
  const void* p = GetLut(m.profile, id);
  EXPECT_NE(p, nullptr) << m.profile->name << " table " << id;
  return Table{id, static_cast<const uint8_t*>(p)};
}

// Every table of every model, with the model's name in its failures.
template <typename F>
void forEachTable(F f) {
  for (const Model& m : kModels)
    for (const std::vector<int>* ids : {&m.photo, &m.base})
      for (int id : *ids) {
        SCOPED_TRACE(testing::Message() << m.profile->name << " table " << id);
        f(m, table(m, id));
      }
}

bool contains(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }

// The tone the colour module gives a table's pages before they reach it: the page gamma the generator aims
// the model's tables for (the profile's, ColourTableGenerator.AimsForTheProfilesPageGamma) and the table's
// contrast change; grey pages take the gamma alone.
colourgen::PageTone toneOf(const Model& m, int id, bool grey = false) {
  const colourgen::ModelTables* gen = colourgen::FindModel(m.profile->name);
  const auto change = m.contrast.find(id);
  return colourgen::PageToneOf(gen ? gen->pageGamma : 0, grey || change == m.contrast.end() ? 0 : change->second);
}

// A value of the grey diagonal (ink `ink` of the nodes r = g = b) at a level between the nodes.
double alongGrey(const Table& t, double level, int ink) {
  int j = 0;
  while (j + 2 < N && kNodes[j + 1] <= level) ++j;
  const double f = std::clamp((level - kNodes[j]) / (kNodes[j + 1] - kNodes[j]), 0.0, 1.0);
  const double a = t.at(j, j, j)[ink], b = t.at(j + 1, j + 1, j + 1)[ink];
  return a + f * (b - a);
}

bool inverted(const Model& m, const Table& t) { return m.invertedTables.count(t.id) != 0; }
bool blackCornerAlone(const Model& m, const Table& t) { return m.baseBlackAlone && contains(m.base, t.id); }

// The printing of each dot-size table that inverted tables name: its grid, dot curve, threshold matrix
// and paper.
struct Printing {
  int dotTable;
  unsigned hRes, vRes;
  bool altCurve;
  int matrix;
  // The model it serves alone (null: any model); with an engine, the model whose own engine prints it.
  const ModelProfile* model = nullptr;
  const HT_ENGINE_TABLE* engine = nullptr;
  bool uncoated = false;  // plain and fine paper
  int bitsPerDot = 2;      // the print mode's code (plugin_i's 18: black as two one-bit dots a position)
  int dotTableBytes = 800; // the versioned form with amount pairs: 1856
  // The colour tables that print so (empty: any other naming the dot-size table).
  std::set<int> tables = {};
};
const Printing kPrinting[] = {
    {222, 360, 720, false, 205, nullptr, nullptr, true},
    {220, 360, 360, false, 202, nullptr, nullptr, true},
    {226, 720, 720, false, 202, &plugin_i::profile, &plugin_i::halftone_engine},
    {225, 720, 720, false, 202, &plugin_i::profile, &plugin_i::halftone_engine},
    {226, 360, 720, false, 205}, {228, 360, 720, false, 205}, {232, 720, 720, false, 202}, {240, 1440, 720, true, 204},
    {231, 720, 720, false, 202, nullptr, nullptr, true},
    {210, 360, 360, false, 202, &plugin_i::profile, &plugin_i::halftone_engine, true},
    {212, 360, 720, false, 205, &plugin_i::profile, &plugin_i::halftone_engine, true, 18, 1856},
    {213, 720, 720, false, 202, &plugin_i::profile, &plugin_i::halftone_engine, true, 18, 1856},
    {230, 1440, 720, false, 204, &plugin_i::profile, &plugin_i::halftone_engine, true, 2, 1856}};

bool uncoated(int dotTable) {
  for (const Printing& p : kPrinting)
    if (p.dotTable == dotTable) return p.uncoated;
  return false;
}

// The colour a node prints: a patch through the framework's colour kernels (or the model's own engine)
// with the model's own resources, painted by the reference printer model on its paper.
colourmodel::Lab printedLab(std::array<const colourmodel::Model*, 2> coatedUncoated, const ModelProfile& profile,
                            const Table& t, const uint8_t* v) {
  printsim::EngineSetup setup;
  const colourmodel::Model* model = coatedUncoated[0];
  const int dotTable = t.dotTable();
  for (const Printing& p : kPrinting)
    if (p.dotTable == dotTable && (!p.model || p.model == &profile) && (p.tables.empty() || p.tables.count(t.id)) &&
        setup.dotTable.empty()) {
      setup.hRes = p.hRes, setup.vRes = p.vRes, setup.altCurve = p.altCurve, setup.engine = p.engine;
      setup.bitsPerDot = p.bitsPerDot;
      model = coatedUncoated[p.uncoated ? 1 : 0];
      const auto* d = static_cast<const uint8_t*>(GetLut(&profile, dotTable));
      const auto* m = static_cast<const uint8_t*>(GetLut(&profile, p.matrix));
      setup.dotTable.assign(d, d + p.dotTableBytes);
      setup.matrix.assign(m, m + 4 + 2 * (m[0] == 239 ? 512 : m[0] == 255 ? 256 : m[0]) * (m[1] == 255 ? 256 : m[1]));
    }
  setup.colour = true;
  const printsim::PatchPrinter printer(setup);
  return model->lab(model->patch(printer.print(v, 96, 64).page()));
}

// Calls f(x, y, z, step) for the N nodes of every grid line along each axis.
template <typename F>
void forEachLine(F f) {
  for (int axis = 0; axis < 3; ++axis)
    for (int a = 0; a < N; ++a)
      for (int b = 0; b < N; ++b) f(axis, a, b);
}

const uint8_t* lineNode(const Table& t, int axis, int a, int b, int i) {
  return axis == 0 ? t.at(i, a, b) : axis == 1 ? t.at(a, i, b) : t.at(a, b, i);
}

TEST(ColourTables, FormatAndHeaderAreWhatTheLoaderExpects) {
  std::map<const Model*, std::set<int>> dot_tables;
  forEachTable([&](const Model& m, const Table& t) {
    const bool base = contains(m.base, t.id);
    const bool alt = contains(m.altCurve, t.id);
    EXPECT_EQ(t.kind(), base ? m.baseKind : '1');
    const uint32_t trailerSize = alt ? 24u : 8u;
    const uint32_t size = (base ? m.baseKind == '3' ? 20120u : 19864u : 19796u) + trailerSize;
    EXPECT_EQ(leU32(t.bytes + lutfmt::kTrailerOffsetAt) + leU32(t.bytes + lutfmt::kTrailerLengthAt), size);
    EXPECT_EQ(leU32(t.bytes + lutfmt::kTrailerLengthAt), trailerSize);
    EXPECT_EQ(t.bytes[lutfmt::kInkSetAt], 1);
    EXPECT_EQ(std::memcmp(t.bytes + lutfmt::kGridAt, "\x11\x11\x11\x04", 4), 0);
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_EQ(std::memcmp(t.bytes + lutfmt::kNodesAt + axis * N, kNodes, N), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.bytes[lutfmt::kCmyReduceAt + i], 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t.bytes[lutfmt::kRgbReduceAt + i], 0);
      const int shift = static_cast<int8_t>(t.bytes[lutfmt::kShiftAt + i]);
      if (base) {
        EXPECT_GE(shift, -40);
        EXPECT_LE(shift, 4);
      } else {
        EXPECT_EQ(shift, 0);
      }
    }
    EXPECT_EQ(static_cast<int8_t>(t.bytes[lutfmt::kSaturationBoostAt]), 20);
    EXPECT_EQ(beI16(t.bytes + lutfmt::kInkLimitAt), 255);
    EXPECT_EQ(beI16(t.bytes + lutfmt::kDotGainAt + 2), 100);

    const uint8_t* trailer = t.bytes + leU32(t.bytes + lutfmt::kTrailerOffsetAt);
    if (alt) {
      // Kind 3: length field 22, the engine's tag, the dot-size table and the alternate curve for colour
      // and for mono jobs.
      const std::vector<int> expect = {22, 0, 0, 0, 3, 0, 0, 0, 0xFB, 0x69, 0xF7, 0xDD, 0, 0, 0, 0,
                                       m.altColourTable & 0xFF, m.altColourTable >> 8, 1, 0,
                                       m.altMonoTable & 0xFF, m.altMonoTable >> 8, 1, 0};
      EXPECT_EQ(std::vector<int>(trailer, trailer + 24), expect);
    } else {
      EXPECT_EQ(leU32(trailer), 4u);
      EXPECT_EQ(trailer[4] | trailer[5] << 8, 1);
      dot_tables[&m].insert(trailer[6] | trailer[7] << 8);
    }
    if (!contains(m.oneBit, t.id) && !m.twoBitGains.empty()) {
      EXPECT_EQ(m.twoBitGains.count(beI16(t.bytes + lutfmt::kDotGainAt)), 1u);
    }
  });
  for (const Model& m : kModels) EXPECT_EQ(dot_tables[&m], m.dotTables) << m.profile->name;
  // The one-bit rows halftone with this dot gain.
  for (const Model& m : kModels)
    for (int id : m.oneBit) {
      EXPECT_EQ(beI16(table(m, id).bytes + lutfmt::kDotGainAt), m.oneBitGain) << m.profile->name << " " << id;
      EXPECT_EQ(beI16(table(m, id).bytes + lutfmt::kDotGainAt + 2), 100);
    }
}

TEST(ColourTables, WhiteBlackPrimariesAndSecondaries) {
  forEachTable([](const Model& m, const Table& t) {
    const uint8_t* white = t.at(N - 1, N - 1, N - 1);
    EXPECT_EQ(white[C] | white[M] | white[Y] | white[K], 0);
    const uint8_t* black = t.at(0, 0, 0);
    EXPECT_EQ(black[K], 255);
    if (blackCornerAlone(m, t)) {
      EXPECT_EQ(black[C] | black[M] | black[Y], 0) << "black text prints with black ink alone";
      // Next to it the rich black stays (on plain paper mostly cyan under the warm black, as below).
      if (inverted(m, t) && uncoated(t.dotTable())) {
        EXPECT_GE(t.at(1, 1, 1)[C] + t.at(1, 1, 1)[M] + t.at(1, 1, 1)[Y], 48);
      } else {
        for (int ink : {C, M, Y}) EXPECT_GE(t.at(1, 1, 1)[ink], 16);
      }
    } else if (inverted(m, t) && uncoated(t.dotTable())) {
      // Rich black: colour under the black. Where it is measured neutral on plain paper the paper's warm
      // black takes cyan alone, so there the colour inks are counted together.
      EXPECT_GE(black[C] + black[M] + black[Y], 48) << "rich black needs colour under the black";
    } else {
      for (int ink : {C, M, Y}) EXPECT_GE(black[ink], 16) << "rich black needs colour under the black";
    }

    const uint8_t* cyan = t.at(0, N - 1, N - 1);
    const uint8_t* magenta = t.at(N - 1, 0, N - 1);
    const uint8_t* yellow = t.at(N - 1, N - 1, 0);
    EXPECT_EQ(std::vector<int>(cyan, cyan + 4), (std::vector<int>{255, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>(magenta, magenta + 4), (std::vector<int>{0, 255, 0, 0}));
    EXPECT_EQ(std::vector<int>(yellow, yellow + 4), (std::vector<int>{0, 0, 255, 0}));
    // Red, green and blue: two equal inks, strong, nothing else. Below full strength (plain paper's ink
    // limit) an inverted table holds the two a level apart, so that the kernels do not lay them on the
    // very same cells.
    const uint8_t* red = t.at(N - 1, 0, 0);
    const uint8_t* green = t.at(0, N - 1, 0);
    const uint8_t* blue = t.at(0, 0, N - 1);
    const int apart = inverted(m, t) ? 1 : 0;
    EXPECT_TRUE(red[C] == 0 && red[K] == 0 && std::abs(red[M] - red[Y]) <= apart && red[M] >= 160);
    EXPECT_TRUE(green[M] == 0 && green[K] == 0 && std::abs(green[C] - green[Y]) <= apart && green[C] >= 160);
    EXPECT_TRUE(blue[Y] == 0 && blue[K] == 0 && std::abs(blue[C] - blue[M]) <= apart && blue[C] >= 160);
  });
}

TEST(ColourTables, FullInputsGiveCleanColours) {
  forEachTable([](const Model&, const Table& t) {
    int dirty = 0;
    for (int x = 0; x < N; ++x)
      for (int y = 0; y < N; ++y)
        for (int z = 0; z < N; ++z) {
          const uint8_t* v = t.at(x, y, z);
          if (x == N - 1 && (v[C] || v[K])) ++dirty;
          if (y == N - 1 && (v[M] || v[K])) ++dirty;
          if (z == N - 1 && (v[Y] || v[K])) ++dirty;
        }
    EXPECT_EQ(dirty, 0);
  });
}

TEST(ColourTables, GreyIsNeutralAndTheBlackOnlyAxisFalls) {
  const uint8_t plain_axis[N] = {255, 234, 200, 174, 156, 140, 125, 113, 99, 89, 79, 69, 58, 46, 33, 19, 0};
  const colourmodel::Model coated(colourmodel::Media::Coated), uncoated(colourmodel::Media::Uncoated);
  forEachTable([&](const Model& m, const Table& t) {
    const bool measured = inverted(m, t);
    double lastL = -1;
    // Black ink alone prints a lighter black than the rich black beside it (on glossy paper L* 17.4
    // against 13.7), still dark and neutral. Plain paper's black ink alone is lighter and warm (L* 33.7,
    // a* 1.9, b* 3.1, against a rich black near L* 30): only colour ink under it would neutralise it.
    if (blackCornerAlone(m, t) && measured) {
      const bool plain = ::uncoated(t.dotTable());
      const colourmodel::Lab lab = printedLab({&coated, &uncoated}, *m.profile, t, t.at(0, 0, 0));
      EXPECT_LT(lab.l, plain ? 35 : 20);
      EXPECT_LE(std::fabs(lab.a), plain ? 2.5 : 1.5);
      EXPECT_LE(std::fabs(lab.b), plain ? 3.5 : 1.5);
    }
    for (int i = blackCornerAlone(m, t) && measured ? 1 : 0; i < N; ++i) {
      const uint8_t* g = t.at(i, i, i);
      if (!measured) {
        EXPECT_TRUE(g[C] == g[M] && g[M] == g[Y]) << "grey node " << i;
        continue;
      }
      // Neutral as printed (real inks need more cyan than magenta and yellow), lightness rising.
      const colourmodel::Lab lab = printedLab({&coated, &uncoated}, *m.profile, t, g);
      if (lab.l > 20) {
        EXPECT_LE(std::fabs(lab.a), 1.5) << "grey node " << i;
        EXPECT_LE(std::fabs(lab.b), 1.5) << "grey node " << i;
      }
      // Under a contrast change pages reach the table only between its first two nodes and its last two:
      // the nodes either side of those ends print alike (sRGB black and its next node both the darkest
      // neutral, the node below white already white).
      const bool pageEnd = toneOf(m, t.id)[0] > 0 && (i == 1 || i == N - 1);
      if (pageEnd) {
        EXPECT_GE(lab.l, lastL) << "grey node " << i;
      } else {
        EXPECT_GT(lab.l, lastL) << "grey node " << i;
      }
      lastL = lab.l;
    }
    const uint8_t* axis = t.greyAxis();
    EXPECT_EQ(axis[0], 255);
    EXPECT_EQ(axis[N - 1], 0);
    for (int i = 1; i < N; ++i) EXPECT_LT(axis[i], axis[i - 1]);
    if (t.kind() != '1') {
      const uint8_t* diagonal = axis + N;
      for (int i = 0; i < N; ++i) {
        const uint8_t* d = diagonal + 4 * i;
        EXPECT_EQ(std::memcmp(d, t.at(i, i, i), 4), 0) << "the diagonal repeats the grey nodes";
        if (i > 0) {
          EXPECT_LE(d[K], diagonal[4 * (i - 1) + K]);
        }
      }
      EXPECT_EQ(diagonal[4 * (N - 1) + C] | diagonal[4 * (N - 1) + K], 0);
    }
    // The one plain axis that is a given, not ours to make: plugin_a's table 10 and the tables made from its
    // line of the list on plugin_h, plugin_e and plugin_f, whose grey pages print at 360 x 360 and at
    // 360 x 120 one bit a dot (no one measured axis serves both). The other inverted PHOTO tables, plain and
    // fine paper's among them (table 60 too, whose grey pages print at 480 x 240), aim their axis through
    // the mono kernels (the chart test's grey rows score those).
    if (t.kind() == '1' && t.dotTable() == 220 && t.id == 10 && inverted(m, t)) {
      EXPECT_TRUE(colourgen::IsIdentity(toneOf(m, t.id, true)));
      EXPECT_EQ(std::memcmp(t.greyAxis(), plain_axis, N), 0);
    } else if (t.kind() == '1' && inverted(m, t) && ::uncoated(t.dotTable())) {
      EXPECT_NE(std::memcmp(t.greyAxis(), plain_axis, N), 0) << "a measured axis";
    }
  });
}

// The most a line's values rise from one node to any later one, from node `from` on.
int MostRise(const Table& t, int axis, int a, int b, int ink, int from) {
  int most = 0, least = 255;
  for (int i = from; i < N; ++i) {
    const int v = lineNode(t, axis, a, b, i)[ink];
    most = std::max(most, v - least);
    least = std::min(least, v);
  }
  return most;
}

TEST(ColourTables, InksAreMonotoneAndSmoothAlongEveryAxis) {
  forEachTable([](const Model& m, const Table& t) {
    // A black corner of black ink alone leaves its three lines at the first node after it.
    const auto first = [&](int a, int b) { return blackCornerAlone(m, t) && a == 0 && b == 0 ? 1 : 0; };
    // Steps are measured against the page input each node stands for under the page gamma, which the
    // table is aimed for (spreading the dark nodes' inputs, drawing the light ones together).
    const colourgen::PageTone gamma = toneOf(m, t.id, true);
    double input[N];
    for (int i = 0; i < N; ++i) input[i] = colourgen::PageInputOf(gamma, kNodes[i]);
    const auto inputStep = [&input](int i) { return input[i] - input[i - 1]; };
    if (inverted(m, t)) {
      // Tables made by inversion follow the colour the inks print, so an ink may turn where the hue does
      // along another ink's axis; black and the input's own ink still fall as it lightens, within a
      // little roughness where the solver clips colours the inks cannot print (kept rare and small).
      int blackRise = 0, ownRough = 0, ownWorst = 0, steep = 0, lines = 0, steps = 0;
      forEachLine([&](int axis, int a, int b) {
        blackRise = std::max(blackRise, MostRise(t, axis, a, b, K, first(a, b)));
        const int own = MostRise(t, axis, a, b, axis, first(a, b));
        ownRough += own > 16;
        ownWorst = std::max(ownWorst, own);
        ++lines;
        for (int ink = 0; ink < 4; ++ink)
          for (int i = first(a, b) + 1; i < N; ++i, ++steps)
            steep += std::abs(lineNode(t, axis, a, b, i)[ink] - lineNode(t, axis, a, b, i - 1)[ink]) >
                     3 * inputStep(i) + 24;
      });
      EXPECT_LE(blackRise, 12);
      EXPECT_LE(ownWorst, 48);
      EXPECT_LE(ownRough * 100, 3 * lines) << ownRough << " lines of " << lines;
      EXPECT_LE(steep * 1000, steps) << steep << " steep steps of " << steps;
      return;
    }
    int faults = 0;
    forEachLine([&](int axis, int a, int b) {
      for (int ink = 0; ink < 4; ++ink) {
        bool up = false, down = false;
        for (int i = first(a, b) + 1; i < N; ++i) {
          const int prev = lineNode(t, axis, a, b, i - 1)[ink];
          const int cur = lineNode(t, axis, a, b, i)[ink];
          up |= cur > prev;
          down |= cur < prev;
          // Smooth: no step steeper than twice the input step.
          if (std::abs(cur - prev) > 2 * inputStep(i) + 1) ++faults;
        }
        if (up && down) ++faults;  // turns back along the line
        // Lighter input never asks for more of its own ink, nor for more black.
        if (up && (ink == K || ink == axis)) ++faults;
      }
    });
    EXPECT_EQ(faults, 0);
  });
}

TEST(ColourTables, TotalInkStaysWithinALimitThatSuitsTheMedia) {
  int plain_max = 0, other_min = 1000;
  forEachTable([&](const Model& m, const Table& t) {
    const int limit = t.totalLimit();
    int over = 0;
    for (int x = 0; x < N; ++x)
      for (int y = 0; y < N; ++y)
        for (int z = 0; z < N; ++z) {
          const uint8_t* v = t.at(x, y, z);
          if (v[C] + v[M] + v[Y] + v[K] > limit) ++over;
        }
    EXPECT_EQ(over, 0);
    if (contains(m.plain, t.id))
      plain_max = std::max(plain_max, limit);
    else
      other_min = std::min(other_min, limit);
  });
  EXPECT_LE(plain_max, 400);
  EXPECT_LT(plain_max, other_min);
}

TEST(ColourTables, PhotoBlackIsGentleAndBaseUsesMore) {
  for (const Model& m : kModels) {
    // The BASE table of a PHOTO table stands at the same place in its list.
    for (size_t i = 0; i < m.photo.size() && i < m.base.size(); ++i) {
      const int photo = m.photo[i];
      const Table p = table(m, photo), b = table(m, m.base[i]);
      SCOPED_TRACE(testing::Message() << m.profile->name << " " << photo);
      // An inverted pair shares the black its shadows need (the colour inks alone print no neutral darker
      // than about L* 34 under the limit), so PHOTO black comes in later there rather than staying out of
      // the mid-tones: none in the light tones (L* above 70), less than BASE over the grey axis as a whole
      // (the lower a medium's ink limit, the earlier both need it). Each grey node's black may have been
      // raised by a step of 8 where the printed node missed its aim.
      const bool measured = inverted(m, p);
      // Compared on the same page input: where the PHOTO table's pages arrive with another tone than the
      // BASE table's (their contrast changed), the black of each between the grey nodes that input reaches.
      const colourgen::PageTone photoTone = toneOf(m, photo), baseTone = toneOf(m, m.base[i]);
      auto blackAt = [&](const Table& t, const colourgen::PageTone& tone, int n) {
        if (photoTone == baseTone) return int(t.at(n, n, n)[K]);
        return int(std::lround(alongGrey(t, tone[kNodes[n]], K)));
      };
      int less = 0;
      for (int n = 0; n < N; ++n) {
        const int kp = blackAt(p, photoTone, n), kb = blackAt(b, baseTone, n);
        EXPECT_GE(kb + (measured ? 8 : 0), kp) << "grey node " << n;
        less += kb - kp;
        if (kNodes[n] >= (measured ? 180 : 127)) {
          EXPECT_LE(kp, 8) << "grey node " << n;
        }
      }
      if (measured) {
        EXPECT_GE(less, 96);
      } else {
        EXPECT_GE(b.at(9, 9, 9)[K] - p.at(9, 9, 9)[K], 32) << "mid grey";
      }
    }
  }
}

// The index text's Ink_T, DbG0 and DbG255 columns describe the table its row names.
TEST(ColourTables, IndexTextColumnsMatchTheTableHeaders) {
  for (const Model& m : kModels) {
    std::istringstream text(m.indexText);
    std::string line;
    int rows = 0;
    while (std::getline(text, line)) {
      std::istringstream fields(line);
      std::vector<std::string> f;
      for (std::string w; fields >> w;) f.push_back(w);
      if (f.size() != 24 || !std::isdigit(static_cast<unsigned char>(f[0][0]))) continue;
      ++rows;
      const Table t = table(m, std::stoi(f[0]));
      SCOPED_TRACE(line);
      EXPECT_EQ(std::stoi(f[17]) * 255 / 100, t.totalLimit());
      EXPECT_EQ(std::stoi(f[18]), beI16(t.bytes + lutfmt::kDotGainAt));
      EXPECT_EQ(std::stoi(f[19]), beI16(t.bytes + lutfmt::kDotGainAt + 2));
    }
    EXPECT_EQ(rows, m.indexRows) << m.profile->name;
  }
}

// A table node at level v is aimed at the page input the colour module's tone brings to v: that input,
// through the module's own preview model, lands on v (between two levels, as the table interpolates).
TEST(PageTone, NodesStandForTheInputTheModuleBringsThere) {
  const struct {
    int gamma, contrast;
  } cases[] = {{0, 0}, {180, 0}, {180, -10}, {250, -50}, {120, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << ", contrast " << c.contrast);
    CMM_INFO cmm{};
    cmm.contrast = c.contrast;
    const int32_t gamma = c.gamma;
    CM_TAG_LIST tags{};
    tags.count = 1;
    tags.entries[0] = {CM_TAG_GAMMA, &gamma};
    cmm.tag_list = &tags;
    void* model = nullptr;
    ASSERT_EQ(PreviewNew(&cmm, nullptr, 1, &model), CM_OK);
    auto page = [model](int level) {
      uint8_t px[3] = {uint8_t(level), uint8_t(level), uint8_t(level)};
      EXPECT_EQ(PreviewTranslateColors(model, 1, px, px, 0, nullptr), CM_OK);
      return double(px[0]);
    };
    const colourgen::PageTone tone = colourgen::PageToneOf(c.gamma, c.contrast);
    EXPECT_EQ(colourgen::IsIdentity(tone), c.gamma == 0 && c.contrast == 0);
    for (double v = 0; v <= 255; v += 0.5) {
      const double u = colourgen::PageInputOf(tone, v);
      ASSERT_TRUE(u >= 0 && u <= 255) << v;
      if (v < page(0)) {
        EXPECT_EQ(u, 0) << v;
      } else if (v > page(255)) {
        EXPECT_EQ(u, 255) << v;
      } else {
        const int lo = std::min(254, int(u));
        EXPECT_NEAR(page(lo) + (u - lo) * (page(lo + 1) - page(lo)), v, 0.5) << "input " << u;
      }
    }
    EXPECT_EQ(PreviewDelete(model), CM_OK);
  }
}

// The generator aims each model's tables for the gamma its profile puts on every page. plugin_c is the
// exception: its pages carry gamma 180, its tables are not aimed for it (aiming them would change its
// prints).
TEST(ColourTableGenerator, AimsForTheProfilesPageGamma) {
  for (const Model& m : kModels) {
    const colourgen::ModelTables* gen = colourgen::FindModel(m.profile->name);
    ASSERT_NE(gen, nullptr) << m.profile->name;
    if (m.profile == &plugin_c::profile) {
      EXPECT_EQ(gen->pageGamma, 0);
      EXPECT_EQ(m.profile->pageGamma, 180);
    } else {
      EXPECT_EQ(gen->pageGamma, m.profile->pageGamma) << m.profile->name;
    }
  }
}

// The generator writes an index text in the shipped form: given plugin_a's
// rows it writes plugin_a's text, byte for byte.
TEST(ColourTableGenerator, WritesIndexTextsInTheShippedForm) {
  const colourgen::ModelTables* a = colourgen::FindModel("plugin_a");
  ASSERT_NE(a, nullptr);
  const colourgen::IndexRow rows[] = {
      {10, 40, "PLAIN", 360, 120, 1},    {60, 60, "PLAIN", 480, 240, 2},    {10, 40, "PLAIN", 360, 360, 2},
      {11, 41, "PLAIN", 360, 720, 2},    {12, 42, "PLAIN", 720, 720, 2},    {14, 44, "FINE", 360, 360, 2},
      {15, 45, "SUPER", 360, 720, 2},    {16, 46, "SUPER", 720, 720, 2},    {18, 48, "MATTE_HW", 360, 720, 2},
      {19, 49, "MATTE_HW", 720, 720, 2}, {21, 51, "G_PAPER", 360, 720, 2},  {22, 52, "G_PAPER", 720, 720, 2},
      {23, 53, "G_FILM", 360, 720, 2},   {24, 54, "G_FILM", 720, 720, 2},   {25, 55, "TRANS", 360, 360, 2},
  };
  colourgen::ModelTables withText = *a;
  withText.index_model = "M14";
  withText.index = rows;
  withText.index_count = static_cast<int>(sizeof rows / sizeof rows[0]);
  EXPECT_EQ(colourgen::BuildIndexText(withText), std::string(plugin_a::lut_index_text));
  // A row naming a table the model lacks gives no text.
  const colourgen::IndexRow bad[] = {{10, 41, "PLAIN", 360, 720, 2}, {13, 43, "PLAIN", 720, 720, 2}};
  withText.index = bad;
  withText.index_count = 2;
  EXPECT_EQ(colourgen::BuildIndexText(withText), "");
  // plugin_h's and plugin_b's texts are the ones built into them.
  EXPECT_EQ(colourgen::BuildIndexText(*colourgen::FindModel("plugin_h")), std::string(plugin_h::lut_index_text));
  EXPECT_EQ(colourgen::BuildIndexText(*colourgen::FindModel("plugin_b")), std::string(plugin_b::lut_index_text));
}

// The media line of plugin_c, plugin_e and plugin_f: 47 names, the 24 every text has first and in place, four longer
// than a name may be that no row names; every row's media is a name the colour module can match.
TEST(ColourTableGenerator, LongMediaLinesOfTheLaterModels) {
  for (const char* text : {plugin_c::lut_index_text, plugin_e::lut_index_text, plugin_f::lut_index_text}) {
    const std::string t(text);
    const size_t methods = t.find("NO-HT\tED\tDA\tDB\r\n");
    ASSERT_NE(methods, std::string::npos);
    const size_t from = methods + 16, to = t.find("\r\n", from);
    std::vector<std::string> names;
    for (size_t at = from; at <= to;) {
      const size_t tab = std::min(t.find('\t', at), to);
      names.push_back(t.substr(at, tab - at));
      at = tab + 1;
    }
    ASSERT_EQ(names.size(), 47u);
    EXPECT_EQ(names[0], "PLAIN");
    EXPECT_EQ(names[23], "MATTE_HW");
    int longNames = 0;
    for (const std::string& n : names) longNames += n.size() > 11;
    EXPECT_EQ(longNames, 4);
    EXPECT_EQ(std::count(names.begin(), names.end(), "SYNTHETIC_PAPER"), 1);
    for (size_t i = 24; i < names.size(); ++i)
      EXPECT_EQ(t.find("\t" + names[i] + "\t"), t.find("\t" + names[i] + "\t", from)) << names[i];
  }
  EXPECT_EQ(std::string(plugin_e::lut_index_text), std::string(plugin_f::lut_index_text));
}

// Later models carry kind-3 trailers: 24 bytes, length field 22, the tag, two dot-size choices.
TEST(ColourTableGenerator, WritesKind3Trailers) {
  colourgen::TableSpec table{70, '3', {2.0, 0.3, 1.1, 0.3, 200, 100}, {0, 0, 0}, {3, 0, 240, 1, 241, 0}};
  const std::vector<uint8_t> bytes = colourgen::BuildColourTable(table);
  ASSERT_EQ(bytes.size(), 20120u + 24u);
  const uint8_t* trailer = bytes.data() + leU32(bytes.data() + lutfmt::kTrailerOffsetAt);
  EXPECT_EQ(leU32(bytes.data() + lutfmt::kTrailerLengthAt), 24u);
  const std::vector<int> expect = {22, 0, 0, 0, 3, 0, 0, 0, 0xFB, 0x69, 0xF7, 0xDD, 0, 0, 0, 0, 240, 0, 1, 0, 241, 0, 0, 0};
  EXPECT_EQ(std::vector<int>(trailer, trailer + 24), expect);
}

}  // namespace

// The colour and halftone resource directories of plugin_g and plugin_d hold exactly the ids their
// models ship: index text, colour tables, halftone resources and (plugin_g) calibration resources.
TEST(ResourceDirectories, PluginGAndPluginDHoldExactlyTheirIds) {
  auto range = [](std::set<int>& s, int from, int to) {
    for (int id = from; id <= to; ++id) s.insert(id);
  };
  std::set<int> g = {0, 220, 221, 230, 231, 900, 980, 990};
  range(g, 10, 31);
  range(g, 40, 61);
  range(g, 200, 206);
  range(g, 210, 213);
  range(g, 215, 218);
  range(g, 910, 931);
  std::set<int> d = {0, 220, 230};
  range(d, 10, 30);
  range(d, 40, 60);
  range(d, 200, 206);
  range(d, 210, 213);
  range(d, 215, 218);
  for (const auto& c : {std::make_pair(&plugin_g::profile, g), std::make_pair(&plugin_d::profile, d)}) {
    std::set<int> ids;
    for (int i = 0; i < c.first->luts.count; ++i) ids.insert(c.first->luts.entries[i].id);
    EXPECT_EQ(ids, c.second) << c.first->name;
  }
}
