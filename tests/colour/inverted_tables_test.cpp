// Colour tables made by inverting the reference printer model, checked as they print: each grey node
// printed through the framework's colour kernels with the model's own resources and measured.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "aim.h"
#include "colour.h"
#include "characterisation.h"
#include "colour_model.h"
#include "colourmodel/model.h"
#include "halftone_model.h"
#include "ht3_engine.h"
#include "inverted_tables.h"
#include "patch_printer.h"
#include "plugin_a.h"
#include "plugin_h.h"
#include "service.h"

namespace {

// The generator's description of table `id` of `model`, or null.
const colourgen::TableSpec* ShippedTable(const char* model, int id) {
  for (const colourgen::TableSpec& t : colourgen::FindModel(model)->tables)
    if (t.id == id) return &t;
  return nullptr;
}

struct Family {
  const char* model;
  const ModelProfile* profile;
  int table;  // a table of the family
  int dotTable, matrix;
  unsigned hRes;
  bool altCurve;
};

// Glossy paper at 720 x 720 (BASE), at 1440 x 720 with the alternate dot curve (PHOTO), and at 360 x 720
// (PHOTO and BASE), whose dark greys need black characterised finely near full.
constexpr Family kFamilies[] = {{"plugin_a", &plugin_a::profile, 49, 232, 202, 720, false},
                                {"plugin_h", &plugin_h::profile, 26, 240, 204, 1440, true},
                                {"plugin_a", &plugin_a::profile, 21, 228, 205, 360, false},
                                {"plugin_a", &plugin_a::profile, 51, 228, 205, 360, false}};

TEST(InvertedTables, GreyNodesPrintNeutralAndRiseInLightness) {
  const colourmodel::Model coated(colourmodel::Media::Coated);
  for (const Family& f : kFamilies) {
    const colourgen::TableSpec* shipped = ShippedTable(f.model, f.table);
    ASSERT_NE(shipped, nullptr);
    colourgen::InvertedTables inverted(f.model);
    const colourgen::NodeInks* nodes = inverted.nodes(*shipped);
    ASSERT_NE(nodes, nullptr);

    printsim::EngineSetup setup;
    setup.colour = true;
    setup.hRes = f.hRes;
    setup.altCurve = f.altCurve;
    const auto* d = static_cast<const uint8_t*>(GetLut(f.profile, f.dotTable));
    const auto* m = static_cast<const uint8_t*>(GetLut(f.profile, f.matrix));
    setup.dotTable.assign(d, d + 800);
    const int w = m[0] == 239 ? 512 : m[0] == 255 ? 256 : m[0], h = m[1] == 255 ? 256 : m[1];
    setup.matrix.assign(m, m + 4 + 2 * w * h);
    const printsim::PatchPrinter printer(setup);

    double last = -1;
    for (int i = 0; i < colourgen::kNodes; ++i) {
      const auto& v = (*nodes)[(std::size_t(i) * colourgen::kNodes + std::size_t(i)) * colourgen::kNodes + std::size_t(i)];
      const colourmodel::Lab lab = coated.lab(coated.patch(printer.print(v.data(), 96, 64).page()));
      if (lab.l > 20) {
        EXPECT_LE(std::fabs(lab.a), 1.5) << f.model << " table " << f.table << " grey node " << i;
        EXPECT_LE(std::fabs(lab.b), 1.5) << f.model << " table " << f.table << " grey node " << i;
      }
      EXPECT_GT(lab.l, last) << f.model << " table " << f.table << " grey node " << i;
      last = lab.l;
      // No two inks at one level between none and full: the kernels would lay them dot on dot.
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < a; ++b)
          if (v[std::size_t(a)] > 1 && v[std::size_t(a)] < 255) {
            EXPECT_NE(v[std::size_t(a)], v[std::size_t(b)]) << f.model << " grey node " << i;
          }
    }
  }
}

// What the generator takes a family to print against prints of the same levels, black through the bend
// near full where its coverage is steepest, alone and under some of each colour ink. Fine paper at
// 360 x 360 prints a dot-size table fitted at 360 x 720, whose black falls from L* 57 to 34 between levels
// 226 and 244 (the characterisation once printed its black nodes a stagger above where they were meant
// to lie and missed that bend by over 5 L*). Plain paper at 360 x 720 prints that table on its own grid,
// whose black bends over levels 227 to 235 (missed by 4 L* at 233 between nodes at 225 and 245); glossy
// paper at 360 x 720 and plain paper at 720 x 720 take black's fine and plain nodes.
TEST(CharacterisedBlack, FollowsThePrintNearFull) {
  struct Case {
    const char* model;
    int table;
  };
  for (const Case& c : {Case{"plugin_a", 14}, Case{"plugin_a", 11}, Case{"plugin_a", 21}, Case{"plugin_a", 12}}) {
    const colourgen::TableSpec* shipped = ShippedTable(c.model, c.table);
    ASSERT_NE(shipped, nullptr);
    colourgen::InvertedTables inverted(c.model);
    const printsim::Characterisation& ch = inverted.characterisation(*shipped);
    for (int under = 0; under < 2; ++under)
      for (int k = 192; k <= 255; ++k) {
        // Colour inks a few levels apart: at one level the kernels would lay them dot on dot.
        const uint8_t levels[4] = {uint8_t(under * 77), uint8_t(under * 69), uint8_t(under * 73), uint8_t(k)};
        const printsim::Demand d = {levels[0] / 255.0, levels[1] / 255.0, levels[2] / 255.0, k / 255.0};
        const colourmodel::Lab want = ch.printed(levels), got = ch.lab(d);
        EXPECT_LE(std::hypot(got.l - want.l, got.a - want.a, got.b - want.b), 1.5)
            << c.model << " table " << c.table << " black " << k << (under ? " under colour" : "");
      }
  }
}

// plugin_i's default mode (plain paper at 360 x 360, page gamma and lowered contrast): a grey page reaches
// its engine through the colour module's resampling of the table at the toned node levels, which drops
// what the interpolation leaves below a level, and the engine's own look-up. There a level of light ink
// moves a grey by tenths of a b*; the wedge's greys, printed so on half-inch patches, stay near the axis
// (they drifted by up to a b* while the grey nodes were checked by printing their bytes directly).
TEST(PagePathGreys, DefaultModeGreysPrintNeutral) {
  const colourgen::TableSpec* table10 = ShippedTable("plugin_i", 10);
  ASSERT_NE(table10, nullptr);
  colourgen::InvertedTables inverted("plugin_i");
  const colourgen::NodeInks* nodes = inverted.nodes(*table10);
  ASSERT_NE(nodes, nullptr);
  constexpr int n = colourgen::kNodes;
  std::vector<uint8_t> axis(colourgen::kGridNodes, colourgen::kGridNodes + n), table;
  for (const auto& v : *nodes) table.insert(table.end(), v.begin(), v.end());

  // The colour module's table: every node the shipped one at the toned node levels, black and white kept.
  LUT_STRUCT lut{};
  lut.channels = 4;
  for (int a = 0; a < 3; ++a) {
    lut.grid[a] = n;
    std::memcpy(lut.nodes[a], axis.data(), axis.size());
  }
  lut.grid[3] = 1;
  lut.table = table.data();
  const colourgen::PageTone tone = colourgen::PageToneOf(colourgen::FindModel("plugin_i")->pageGamma, table10->contrast);
  std::vector<uint8_t> page(table.size());
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y)
      for (int z = 0; z < n; ++z) {
        const std::size_t at = ((std::size_t(x) * n + std::size_t(y)) * n + std::size_t(z)) * 4;
        if ((x == 0 && y == 0 && z == 0) || (x == n - 1 && y == n - 1 && z == n - 1)) {
          std::memcpy(&page[at], &table[at], 4);
        } else {
          cmTranslateColor(&lut, int(tone[axis[std::size_t(x)]]), int(tone[axis[std::size_t(y)]]), int(tone[axis[std::size_t(z)]]), &page[at]);
        }
      }

  const htgen::ModelTables* ht = htgen::FindModel("plugin_i");
  ASSERT_NE(ht, nullptr);
  htgen::ShippedResources shipped(*ht);
  printsim::EngineSetup setup;
  setup.colour = true;
  setup.hRes = setup.vRes = 360;
  setup.engine = &plugin_i::halftone_engine;
  setup.matrix = *shipped.matrix(202);
  for (const htgen::DotTableSpec& d : ht->dotTables)
    if (d.id == 210) setup.dotTable = shipped.dotSizeTable(d);
  ASSERT_FALSE(setup.dotTable.empty());
  const printsim::PatchPrinter printer(setup);
  const colourmodel::Model plain(colourmodel::Media::Uncoated);
  for (int grey = 96; grey <= 240; grey += 16) {
    const uint8_t rgb[3] = {uint8_t(grey), uint8_t(grey), uint8_t(grey)};
    const colourmodel::Lab lab = plain.lab(plain.patch(printer.printThrough(axis, page, rgb, 180, 180).page()));
    EXPECT_LE(std::fabs(lab.a), 0.75) << "page grey " << grey;
    EXPECT_LE(std::fabs(lab.b), 0.75) << "page grey " << grey;
  }
}

// Dark skin's cell (inputs 110-127, 77-93, 62-77) on glossy paper, PHOTO: its nodes' bytes, printed, land
// near where the table aims them. At 720 x 720 the colour inks reach those aims only at the limit under a
// narrow band of black, where the model prints darker than the page and the relaxation drew cyan in: the
// nodes printed up to 6.5 off (mean 3.8); solved for their print and held, within 2.7 (mean 1.7). The
// 1440 x 720 family's print within 1.4 (mean 0.8).
TEST(InvertedTables, DarkSkinNodesPrintNearTheirAims) {
  struct Case {
    const char* model;
    int table;
    double mean, most;
  };
  cmsHPROFILE srgb = cmsCreate_sRGBProfile(), labProfile = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsCloseProfile(srgb);
  cmsCloseProfile(labProfile);
  ASSERT_NE(toLab, nullptr);
  for (const Case& c : {Case{"plugin_a", 22, 1.8, 3.0}, Case{"plugin_h", 26, 0.9, 1.5}}) {
    const colourgen::TableSpec* shipped = ShippedTable(c.model, c.table);
    ASSERT_NE(shipped, nullptr);
    colourgen::InvertedTables inverted(c.model);
    const colourgen::NodeInks* nodes = inverted.nodes(*shipped);
    ASSERT_NE(nodes, nullptr);
    const printsim::Characterisation& printed = inverted.characterisation(*shipped);
    const colourgen::Aim aim(inverted.aim(*shipped));
    double sum = 0, most = 0;
    for (int x : {8, 9})
      for (int y : {6, 7})
        for (int z : {5, 6}) {
          const double rgb[3] = {colourgen::kGridNodes[x] / 255.0, colourgen::kGridNodes[y] / 255.0, colourgen::kGridNodes[z] / 255.0};
          cmsCIELab v;
          cmsDoTransform(toLab, rgb, &v, 1);
          const colourmodel::Lab want = aim({v.L, v.a, v.b});
          const auto& bytes = (*nodes)[(std::size_t(x) * colourgen::kNodes + std::size_t(y)) * colourgen::kNodes + std::size_t(z)];
          const colourmodel::Lab got = printed.printed(bytes.data());
          const double miss = std::hypot(got.l - want.l, got.a - want.a, got.b - want.b);
          sum += miss / 8;
          most = std::max(most, miss);
        }
    EXPECT_LE(sum, c.mean) << c.model << " table " << c.table;
    EXPECT_LE(most, c.most) << c.model << " table " << c.table;
  }
  cmsDeleteTransform(toLab);
}

// Coated paper's blue corner holds 0.4 of sRGB's chroma. Along a hue through it, the map with the chroma
// knee rises steadily in chroma with the input's and never past the printer's corner; the blend alone
// aimed the middle chromas up to 1.4 times beyond it. The flag travels with the figures the chart reads.
TEST(GamutMap, ChromaKneeRisesSteadilyToThePrintersCorner) {
  using colourgen::LCh;
  const colourgen::Cusps source = {{{54, 107, 40}, {97, 96, 102}, {88, 119, 136}, {91, 50, 196}, {30, 131, 301}, {60, 115, 328}}};
  const colourgen::Cusps printer = {{{48, 88, 38}, {89, 100, 95}, {52, 77, 148}, {57, 60, 230}, {26, 52, 296}, {50, 79, 355}}};
  for (bool knee : {false, true}) {
    SCOPED_TRACE(knee ? "knee" : "blend");
    const colourgen::GamutMap map(source, printer, knee ? colourgen::ChromaKnee::EveryHue : colourgen::ChromaKnee::None);
    double last = 0, most = 0;
    bool steady = true;
    for (int i = 1; i <= 100; ++i) {
      const LCh in = {30, 131 * i / 100.0, 301};
      const double c = colourgen::toLCh(map(colourgen::toLab(in))).c;
      steady = steady && c >= last - 1e-9;
      last = c;
      most = std::max(most, c);
    }
    EXPECT_NEAR(last, 52, 1e-6);
    EXPECT_EQ(steady, knee);
    if (knee)
      EXPECT_LE(most, 52 + 1e-6);
    else
      EXPECT_GT(most, 1.3 * 52);
  }
  colourgen::AimFigures f{30, source, printer, colourgen::ChromaKnee::EveryHue}, back;
  int table = 0;
  ASSERT_TRUE(colourgen::ParseAimLine(colourgen::AimLine(22, f), table, back));
  EXPECT_EQ(back.chromaKnee, colourgen::ChromaKnee::EveryHue);
  EXPECT_FALSE(colourgen::ParseAimLine(colourgen::AimLine(22, f) + " 1", table, back));
}

// Plain paper's corners (plugin_i at 360 x 360): its blue holds a quarter of sRGB's chroma, its magenta and red
// over half. With the knee near the scant corners alone, the checker's blues are aimed between the blend and
// the printer's corner, never under the corner's chroma, and toward its lightness; azure midway to cyan, the
// blues beside magenta and a blue at the darkest neutral keep the blend's aims. The chart's aim, read back
// from the aims line, is the generator's.
TEST(GamutMap, KneeNearScantCornersLeavesTheHuesBetweenThem) {
  using colourgen::LCh;
  const colourgen::Cusps source = {{{59.4, 106.8, 40.9}, {97.6, 94.7, 99.6}, {87.9, 113.3, 134.4}, {90.7, 52.8, 196.5}, {43.6, 131.2, 301.4}, {63.8, 111.4, 327.1}}};
  const colourgen::Cusps printer = {{{55.4, 65.3, 29.8}, {92.9, 83.5, 91.6}, {55.2, 48.8, 155.2}, {61.9, 50.8, 236.4}, {40.9, 32.8, 284.4}, {57.8, 61.3, 357.6}}};
  const double darkest = 30.6;
  const colourgen::GamutMap blend(source, printer), knee(source, printer, colourgen::ChromaKnee::ScantCorners, darkest);
  struct Case {
    const char* name;
    LCh in;
    bool kept;
  };
  for (const Case& c : {Case{"blue", {43.6, 54.7, 292.0}, false}, Case{"purplish blue", {50.1, 44.4, 286.3}, false},
                        Case{"azure", {65.0, 56.0, 248.0}, true}, Case{"blue beside magenta", {50.0, 46.4, 320.6}, true},
                        Case{"dark blue", {darkest, 40.0, 300.0}, true}}) {
    const LCh was = colourgen::toLCh(blend(colourgen::toLab(c.in))), got = colourgen::toLCh(knee(colourgen::toLab(c.in)));
    if (c.kept) {
      EXPECT_NEAR(got.l, was.l, 1e-9) << c.name;
      EXPECT_NEAR(got.c, was.c, 1e-9) << c.name;
    } else {
      EXPECT_LT(got.c, was.c - 4) << c.name;
      EXPECT_GT(got.c, 32.8) << c.name;
      EXPECT_LT(got.l, was.l) << c.name;
    }
    EXPECT_NEAR(got.h, was.h, 1e-9) << c.name;
  }
  colourgen::AimFigures f{darkest, source, printer, colourgen::ChromaKnee::ScantCorners}, back;
  int table = 0;
  const std::string line = colourgen::AimLine(10, f);
  ASSERT_TRUE(colourgen::ParseAimLine(line, table, back));
  EXPECT_EQ(back.chromaKnee, colourgen::ChromaKnee::ScantCorners);
  const colourmodel::Lab colour = colourgen::toLab({29.6, 54.6, 292.0});
  const colourmodel::Lab viaLine = colourgen::Aim(back)(colour);
  const colourmodel::Lab direct = knee({colourgen::LightnessKnee(darkest)(colour.l), colour.a, colour.b});
  EXPECT_NEAR(viaLine.l, direct.l, 1e-9);
  EXPECT_NEAR(viaLine.a, direct.a, 1e-9);
  EXPECT_NEAR(viaLine.b, direct.b, 1e-9);
  EXPECT_FALSE(colourgen::ParseAimLine(line.substr(0, line.rfind(' ')) + " 3", table, back));
}

// A table that clips its aims writes its node levels and the clipped nodes' shifts with its figures, and an
// input between nodes takes the shifts as the table's tetrahedral look-up takes its nodes: in full at a
// clipped node, half of it midway to an unclipped one, none off the tetrahedron or a cell away. A cut-off
// line is refused.
TEST(Aim, ClippedNodesShiftTheAimBetweenTheNodes) {
  const colourgen::Cusps source = {{{54, 80, 40}, {97, 90, 102}, {88, 110, 136}, {91, 50, 196}, {30, 120, 301}, {60, 110, 328}}};
  const colourgen::Cusps printer = {{{50, 60, 38}, {88, 80, 95}, {60, 50, 148}, {60, 35, 230}, {35, 40, 296}, {52, 60, 355}}};
  colourgen::AimFigures f{32, source, printer}, back, cut;
  f.clipLevels = {0, 100, 200, 255};
  f.clipShifts = {{(1 * 4 + 2) * 4 + 3, {-6, 2, -4}}};  // node (100, 200, 255)
  int table = 0;
  const std::string line = colourgen::AimLine(10, f);
  ASSERT_TRUE(colourgen::ParseAimLine(line, table, back));
  ASSERT_EQ(back.clipShifts.size(), 1u);
  EXPECT_EQ(back.clipLevels, f.clipLevels);
  EXPECT_FALSE(colourgen::ParseAimLine(line.substr(0, line.rfind(' ')), table, cut));
  const colourgen::Aim aim(back), unclipped(colourgen::AimFigures{32, source, printer});
  const colourmodel::Lab colour = {60, 20, -30};
  struct Case {
    std::array<double, 3> rgb;
    double share;
  };
  for (const Case& c : {Case{{100, 200, 255}, 1}, Case{{50, 200, 255}, 0.5}, Case{{100, 150, 227.5}, 0.5}, Case{{150, 200, 227.5}, 0}, Case{{0, 100, 0}, 0}}) {
    const colourmodel::Lab got = aim(colour, c.rgb), plain = unclipped(colour, c.rgb);
    EXPECT_NEAR(got.l - plain.l, -6 * c.share, 1e-9) << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
    EXPECT_NEAR(got.a - plain.a, 2 * c.share, 1e-9);
    EXPECT_NEAR(got.b - plain.b, -4 * c.share, 1e-9);
  }
}

}  // namespace
