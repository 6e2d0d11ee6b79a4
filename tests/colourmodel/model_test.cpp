// The reference printer model's colour: its primaries, its fit to the data sets, its conversions.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "colourmodel/dataset.h"
#include "colourmodel/model.h"

using namespace colourmodel;

namespace {

struct DataSetCase {
  Media media;
  const char* path;
  double meanDe;  // the fit's mean CIEDE2000 over every patch of the data set
};

const DataSetCase kDataSets[] = {
    {Media::Coated, FOGRA39L_PATH, 1.33},
    {Media::Uncoated, FOGRA29L_PATH, 1.49},
};

double DeltaE(const Lab& a, const Lab& b) {
  const cmsCIELab x = {a.l, a.a, a.b}, y = {b.l, b.a, b.b};
  return cmsCIE2000DeltaE(&x, &y, 1, 1, 1);
}

unsigned SolidInks(const Patch& p, bool& solid) {
  unsigned inks = 0;
  solid = true;
  for (int i = 0; i < 4; ++i) {
    if (p.cmyk[i] == 100) inks |= 1u << i;
    else if (p.cmyk[i] != 0) solid = false;
  }
  return inks;
}

// Areas of the primaries when each ink covers its fraction of the paper independently of the others.
Areas Demichel(const double (&cover)[4]) {
  Areas a;
  for (unsigned s = 0; s < 16; ++s) {
    a[s] = 1;
    for (int i = 0; i < 4; ++i) a[s] *= (s >> i & 1) ? cover[i] : 1 - cover[i];
  }
  return a;
}

TEST(DataSet, RejectsFilesItCannotUse) {
  const std::string dir = ::testing::TempDir();
  auto write = [&](const char* name, const char* text) {
    const std::string path = dir + name;
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text, f);
    std::fclose(f);
    return path;
  };
  const std::string noXyz = write("no_xyz.ti3",
                                  "CTI3\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
                                  "END_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n1 0 0 0 0\nEND_DATA\n");
  const std::string good = write("one_patch.ti3",
                                 "CTI3\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
                                 "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n"
                                 "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 10 20 30 40 1.5 2.5 3.5\nEND_DATA\n");
  auto error = [](const std::string& path) {
    try {
      readDataSet(path);
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(error(dir + "missing.ti3"), dir + "missing.ti3: not a readable CGATS file");
  EXPECT_EQ(error(noXyz), noXyz + ": no field XYZ_X");
  const DataSet set = readDataSet(good);
  ASSERT_EQ(set.patches.size(), 1u);
  EXPECT_EQ(set.patches[0].cmyk[3], 40);
  EXPECT_EQ(set.patches[0].xyz.z, 3.5);
}

TEST(ColourModel, PrimariesAreTheDataSetsSolidOverprints) {
  for (const DataSetCase& c : kDataSets) {
    SCOPED_TRACE(c.path);
    const Model model(c.media);
    const DataSet set = readDataSet(c.path);
    bool seen[16] = {};
    for (const Patch& p : set.patches) {
      bool solid;
      const unsigned inks = SolidInks(p, solid);
      if (!solid) continue;
      seen[inks] = true;
      EXPECT_LT(DeltaE(model.lab(model.primary(inks)), model.lab(p.xyz)), 0.01) << "inks " << inks;
    }
    for (unsigned inks = 0; inks < 16; ++inks) EXPECT_TRUE(seen[inks]) << "inks " << inks;
    const Lab paper = model.lab(model.primary(0));
    EXPECT_NEAR(paper.l, 100, 1e-9);
    EXPECT_NEAR(paper.a, 0, 1e-9);
    EXPECT_NEAR(paper.b, 0, 1e-9);
  }
}

// The data sets' tone values are offset plate values, whose dots print larger than nominal; each ink's
// ramp gives the covered area that matches each tone value best, and mixing those areas must then
// predict every patch of the set, overprints included, as closely as the model claims.
TEST(ColourModel, YuleNielsenNeugebauerFitsEachDataSet) {
  for (const DataSetCase& c : kDataSets) {
    SCOPED_TRACE(c.path);
    const Model model(c.media);
    const DataSet set = readDataSet(c.path);
    auto predict = [&](const double (&cover)[4]) { return model.lab(model.mix(Demichel(cover))); };

    std::map<double, double> area[4];  // by ink: tone value -> covered area
    for (int ink = 0; ink < 4; ++ink) {
      std::map<double, std::vector<Lab>> ramp;
      for (const Patch& p : set.patches) {
        bool alone = p.cmyk[ink] > 0 && p.cmyk[ink] < 100;
        for (int other = 0; other < 4; ++other) alone = alone && (other == ink || p.cmyk[other] == 0);
        if (alone) ramp[p.cmyk[ink]].push_back(model.lab(p.xyz));
      }
      ASSERT_GE(ramp.size(), 8u) << "ink " << ink;
      area[ink][0] = 0;
      area[ink][100] = 1;
      for (const auto& measured : ramp) {
        // A lambda cannot capture a structured binding in C++17 (clang refuses it).
        const double tone = measured.first;
        const std::vector<Lab>& labs = measured.second;
        auto error = [&](double a) {
          double cover[4] = {};
          cover[ink] = a;
          double sum = 0;
          for (const Lab& l : labs) sum += DeltaE(predict(cover), l);
          return sum;
        };
        double lo = 0, hi = 1;  // golden-section search
        const double g = 0.6180339887498949;
        for (int step = 0; step < 60; ++step) {
          const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
          if (error(a) < error(b)) hi = b;
          else lo = a;
        }
        area[ink][tone] = (lo + hi) / 2;
      }
    }
    auto covered = [&](int ink, double tone) {
      const auto hi = area[ink].lower_bound(tone);
      if (hi->first == tone) return hi->second;
      const auto lo = std::prev(hi);
      return lo->second + (hi->second - lo->second) * (tone - lo->first) / (hi->first - lo->first);
    };

    double sum = 0, worst = 0;
    for (const Patch& p : set.patches) {
      double cover[4];
      for (int ink = 0; ink < 4; ++ink) cover[ink] = covered(ink, p.cmyk[ink]);
      const double de = DeltaE(predict(cover), model.lab(p.xyz));
      sum += de;
      worst = std::max(worst, de);
    }
    const double mean = sum / double(set.patches.size());
    std::printf("%s, n = %.2f: %zu patches, mean CIEDE2000 %.3f, max %.2f\n", set.descriptor.c_str(),
                model.yuleNielsenN(), set.patches.size(), mean, worst);
    EXPECT_NEAR(mean, c.meanDe, 0.03);
  }
}

TEST(ColourModel, SrgbIsRelativeToThePaper) {
  for (const DataSetCase& c : kDataSets) {
    SCOPED_TRACE(c.path);
    const Model model(c.media);
    std::uint8_t rgb[16 * 3];
    Xyz solids[16];
    for (unsigned inks = 0; inks < 16; ++inks) solids[inks] = model.primary(inks);
    model.srgb(solids, 16, rgb);
    auto px = [&](unsigned inks) { return std::vector<int>{rgb[3 * inks], rgb[3 * inks + 1], rgb[3 * inks + 2]}; };
    EXPECT_EQ(px(0), (std::vector<int>{255, 255, 255}));
    // Cyan takes red, magenta green, yellow blue: that channel is far below the other two.
    for (int ink : {kCyan, kMagenta, kYellow}) {
      const std::vector<int> c1 = px(1u << ink);
      for (int other = 0; other < 3; ++other) {
        if (other != ink) {
          EXPECT_LT(c1[std::size_t(ink)] + 50, c1[std::size_t(other)]) << "ink " << ink;
        }
      }
    }
    const std::vector<int> k = px(1u << kBlack);  // dark and near neutral
    EXPECT_LT(*std::max_element(k.begin(), k.end()), 100);
    EXPECT_LE(*std::max_element(k.begin(), k.end()) - *std::min_element(k.begin(), k.end()), 12);
    // Runs of one colour, converted once, come out as every colour converted alone.
    const unsigned sequence[] = {0, 0, 1, 1, 1, 0, 8, 15, 15};
    std::vector<Xyz> runs;
    std::vector<std::uint8_t> alone;
    for (unsigned inks : sequence) {
      runs.push_back(solids[inks]);
      alone.insert(alone.end(), rgb + 3 * inks, rgb + 3 * inks + 3);
    }
    std::vector<std::uint8_t> converted(runs.size() * 3);
    model.srgb(runs.data(), runs.size(), converted.data());
    EXPECT_EQ(converted, alone);
  }
}

}  // namespace
