// A printing family characterised through the framework's colour kernels: the colour-table generator's
// view of what the printer lays for a demand of inks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "characterisation.h"
#include "halftone.h"
#include "inversion.h"
#include "plugin_a.h"
#include "service.h"
#include "test_support.h"

namespace {

using colourmodel::Media;

// plugin_a on coated media at 720 x 720: dot-size table 232, matrix 202.
printsim::EngineSetup Coated720() {
  printsim::EngineSetup s;
  s.colour = true;
  const auto* d = static_cast<const uint8_t*>(GetLut(&plugin_a::profile, 232));
  const auto* m = static_cast<const uint8_t*>(GetLut(&plugin_a::profile, 202));
  s.dotTable.assign(d, d + 800);
  s.matrix.assign(m, m + 4 + 2 * 128 * 128);
  return s;
}

TEST(Characterisation, EachInkLandsOnItsOwnPlane) {
  const printsim::PatchPrinter printer(Coated720());
  for (int ink = 0; ink < colourmodel::kInkCount; ++ink) {
    uint8_t levels[colourmodel::kInkCount] = {};
    levels[ink] = 255;
    const printsim::PrintedPatch patch = printer.print(levels, 64, 32);
    for (int k = 0; k < colourmodel::kInkCount; ++k) {
      long dots = 0;
      for (uint8_t b : patch.planes[k]) dots += (b >> 6 != 0) + (b >> 4 & 3 ? 1 : 0) + (b >> 2 & 3 ? 1 : 0) + (b & 3 ? 1 : 0);
      EXPECT_EQ(dots, k == ink ? 64 * 32 : 0) << "ink " << ink << " plane " << k;
    }
  }
}

TEST(Characterisation, SolidsAreTheModelsPrimariesAndRampsDarken) {
  const printsim::Characterisation ch(Coated720(), Media::Coated, {0, 96, 176, 255});
  const colourmodel::Model& model = ch.model();
  for (int ink = 0; ink < colourmodel::kInkCount; ++ink) {
    printsim::Demand d{};
    d[std::size_t(ink)] = 1;
    const colourmodel::Lab got = ch.lab(d), want = model.lab(model.primary(1u << ink));
    EXPECT_NEAR(got.l, want.l, 0.5) << "ink " << ink;
    EXPECT_NEAR(got.a, want.a, 0.5) << "ink " << ink;
    EXPECT_NEAR(got.b, want.b, 0.5) << "ink " << ink;
    // Lightness falls all along the ramp, nodes and between.
    double prev = 101;
    for (int step = 0; step <= 32; ++step) {
      d[std::size_t(ink)] = step / 32.0;
      const double l = ch.lab(d).l;
      EXPECT_LT(l, prev) << "ink " << ink << " step " << step;
      prev = l;
    }
  }
  EXPECT_NEAR(ch.lab({}).l, 100, 1e-9) << "no ink is the paper";
}

TEST(Inversion, FindsTheInksOfPrintableColoursUnderTheLimit) {
  const printsim::Characterisation ch(Coated720(), Media::Coated, {0, 96, 176, 255});
  auto distance = [](const colourmodel::Lab& a, const colourmodel::Lab& b) {
    return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
  };
  auto total = [](const printsim::Demand& d) { return d[0] + d[1] + d[2] + d[3]; };
  // Colours the inks print under the limit come back, black kept, from no colour ink.
  const printsim::Inverter glossy(ch, 2.6);
  for (const printsim::Demand& want : {printsim::Demand{0.3, 0.5, 0.1, 0}, printsim::Demand{0.8, 0.2, 0.6, 0.2},
                                       printsim::Demand{0.1, 0.1, 0.1, 0.5}, printsim::Demand{1, 1, 0, 0},
                                       printsim::Demand{0.05, 0, 0.02, 0}}) {
    const printsim::Demand got = glossy.solve(ch.lab(want), {0, 0, 0, want[3]});
    EXPECT_LT(distance(ch.lab(got), ch.lab(want)), 0.5) << want[0] << " " << want[1] << " " << want[2];
    EXPECT_EQ(got[3], want[3]);
  }
  // Beyond what the inks print, and beyond the limit: the nearest the limit allows, never more ink.
  const printsim::Inverter plain(ch, 1.5);
  const printsim::Demand rich{1, 1, 1, 0};
  const printsim::Demand got = plain.solve(ch.lab(rich), {0.5, 0.5, 0.5, 0});
  EXPECT_LE(total(got), 1.5 + 1e-9);
  EXPECT_LT(ch.lab(got).l, ch.lab({0.5, 0.5, 0.5, 0}).l) << "darker than where it started";
  const colourmodel::Lab outside{50, 90, -90};
  const printsim::Demand far = glossy.solve(outside, {});
  for (double v : far) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 1);
  }
  EXPECT_LE(total(far), 2.6 + 1e-9);
  EXPECT_LT(distance(ch.lab(far), outside), distance(ch.lab({}), outside));
  // Fixed inks keep their start values (a clean red keeps cyan off even for a target cyan would help).
  const printsim::Demand red = glossy.solve(ch.lab({0.3, 0.9, 0.8, 0}), {0, 0.5, 0.5, 0}, 1u << colourmodel::kCyan);
  EXPECT_EQ(red[colourmodel::kCyan], 0);
  EXPECT_GT(red[colourmodel::kMagenta], 0.5);
  const printsim::Demand yellowKept = glossy.solve(ch.lab({0.4, 0.4, 0.4, 0}), {0.1, 0.1, 0.7, 0}, 1u << colourmodel::kYellow);
  EXPECT_EQ(yellowKept[colourmodel::kYellow], 0.7);
}

// The dots of a page pixel through a colour table, as a plug-in's engine lays them: set up with plugin_a's
// own resources (its id list and grid, matrix 202, dot-size table 232 named by the trailer), `settle`
// rows printed and dropped as PatchPrinter does.
std::vector<uint8_t> PageDots(const std::vector<uint8_t>& axis, const std::vector<uint8_t>& table, const uint8_t rgb[3],
                              long cols, long rows, long settle) {
  std::vector<uint8_t> out;
  httest::TestLut test(int(axis.size()));
  LUT_STRUCT& lut = test.lut;
  for (int a = 0; a < 3; ++a) std::memcpy(lut.nodes[a], axis.data(), axis.size());
  std::memcpy(lut.table, table.data(), table.size());
  test.SetTrailer(httest::Kind3Trailer(232, 0, 232, 0));
  const HT_INFO info = httest::TestInfo(1, 2, 720, 720, 4096);
  void* handle = nullptr;
  int id = 0;
  int rc = ht_framework_engine.create(&info, &lut, 0, &id, &handle);
  while (rc == 0 && id >= 0) rc = ht_framework_engine.setResource(handle, static_cast<const unsigned char*>(GetLut(&plugin_a::profile, id)), &id);
  if (rc == 0) rc = ht_framework_engine.lock(handle);
  EXPECT_EQ(rc, 0);
  const long bytes = (cols + 3) / 4;
  std::vector<uint8_t> src(std::size_t(cols) * 3), line(std::size_t(bytes) * 4);
  for (long x = 0; x < cols; ++x) std::memcpy(&src[std::size_t(3 * x)], rgb, 3);
  for (long y = 0; rc == 0 && y < settle + rows; ++y) {
    std::fill(line.begin(), line.end(), 0);
    rc = ht_framework_engine.halftone(handle, src.data(), line.data(), static_cast<unsigned long>(bytes), 0, unsigned(cols),
                                      0, 1, unsigned(y), 0, nullptr);
    if (y >= settle) out.insert(out.end(), line.begin(), line.end());
  }
  EXPECT_EQ(rc, 0);
  if (handle) ht_framework_engine.destroy(handle);
  return out;
}

// A table printed through at build time (what the colour-table generator measures a page by) lays the
// very dots a plug-in's page lays through the same table: the engine resamples the table onto the grid
// the plug-in's resources give it, and a table curved between its nodes resamples differently on another
// grid (dark skin on glossy paper printed 0.35 L* lighter on the page than at build time).
TEST(Characterisation, ATablePrintsAtBuildTimeAsOnThePage) {
  const std::vector<uint8_t> axis = {0, 8, 20, 33, 47, 62, 77, 93, 110, 127, 144, 162, 180, 198, 217, 235, 255};
  const int n = int(axis.size());
  std::vector<uint8_t> table;
  // Inks curved along every axis, and black rising under dark colours.
  for (int r = 0; r < n; ++r)
    for (int g = 0; g < n; ++g)
      for (int b = 0; b < n; ++b) {
        const double v[3] = {1 - axis[std::size_t(r)] / 255.0, 1 - axis[std::size_t(g)] / 255.0, 1 - axis[std::size_t(b)] / 255.0};
        for (double x : v) table.push_back(uint8_t(std::lround(255 * std::pow(x, 0.6))));
        table.push_back(uint8_t(std::lround(255 * std::pow(std::min({v[0], v[1], v[2]}), 2.5))));
      }
  const printsim::PatchPrinter printer(Coated720());
  const uint8_t colours[][3] = {{115, 82, 68}, {52, 52, 52}, {200, 150, 100}, {30, 140, 240}, {250, 250, 250}};
  for (const auto& rgb : colours) {
    const printsim::PrintedPatch built = printer.printThrough(axis, table, rgb, 64, 32);
    const std::vector<uint8_t> page = PageDots(axis, table, rgb, 64, 32, 16);
    const long bytes = 16;
    for (int p = 0; p < 4; ++p)
      for (long y = 0; y < 32; ++y)
        ASSERT_EQ(0, std::memcmp(&built.planes[p][std::size_t(y * bytes)], &page[std::size_t((y * 4 + p) * bytes)], std::size_t(bytes)))
            << "colour " << int(rgb[0]) << " " << int(rgb[1]) << " " << int(rgb[2]) << " ink " << p << " row " << y;
  }
}

}  // namespace
