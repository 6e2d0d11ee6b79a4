// The dot-size tables plugin_a's, plugin_h's, plugin_c's and plugin_i's colour tables name, printed as they ship:
// flat patches through the framework's kernels (plugin_i's through its own engine), their dots painted by the reference printer model, on the grid and
// media each is made for (the first its colour tables name it for).
#include <gtest/gtest.h>

#include <vector>

#include "ht3_engine.h"
#include "patch_printer.h"
#include "plugin_a.h"
#include "plugin_c.h"
#include "plugin_h.h"
#include "plugin_i.h"
#include "service.h"

namespace {

using colourmodel::Media;

struct Case {
  const char* name;
  const ModelProfile* profile;
  int dotTable, matrix;
  unsigned hRes, vRes;
  Media media;
  bool altCurve;
  const HT_ENGINE_TABLE* engine = nullptr;  // null: the framework's
  // The last level whose covered area is the level: the top but one, or, for a table that lays the ink
  // past the covered paper over a band below the top (it is also printed on a coarser grid), below that band.
  int coveredTo = 254;
};

const Case kCases[] = {
    {"a_220_plain_360", &plugin_a::profile, 220, 202, 360, 360, Media::Uncoated, false},
    {"a_222_plain_360x720", &plugin_a::profile, 222, 205, 360, 720, Media::Uncoated, false, nullptr, 224},
    {"a_226_coated_360x720", &plugin_a::profile, 226, 205, 360, 720, Media::Coated, false},
    {"a_228_coated_360x720", &plugin_a::profile, 228, 205, 360, 720, Media::Coated, false},
    {"a_231_plain_720", &plugin_a::profile, 231, 202, 720, 720, Media::Uncoated, false},
    {"a_232_coated_720", &plugin_a::profile, 232, 202, 720, 720, Media::Coated, false},
    {"h_232_coated_720", &plugin_h::profile, 232, 202, 720, 720, Media::Coated, false},
    {"h_240_coated_1440_alt", &plugin_h::profile, 240, 204, 1440, 720, Media::Coated, true},
    {"c_240_coated_1440_alt", &plugin_c::profile, 240, 204, 1440, 720, Media::Coated, true},
    {"i_225_coated_720", &plugin_i::profile, 225, 202, 720, 720, Media::Coated, false, &plugin_i::halftone_engine},
    {"i_226_coated_720", &plugin_i::profile, 226, 202, 720, 720, Media::Coated, false, &plugin_i::halftone_engine},
};

class DotCoverage : public testing::TestWithParam<Case> {};

std::vector<uint8_t> Bytes(const ModelProfile* profile, int id, std::size_t size) {
  const auto* p = static_cast<const uint8_t*>(GetLut(profile, id));
  return p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>();
}

TEST_P(DotCoverage, LevelIsTheCoveredAreaAndInkRisesToTheTop) {
  const Case& c = GetParam();
  printsim::EngineSetup setup;
  setup.hRes = c.hRes;
  setup.vRes = c.vRes;
  setup.altCurve = c.altCurve;
  setup.engine = c.engine;
  setup.dotTable = Bytes(c.profile, c.dotTable, 800);
  const auto* m = static_cast<const uint8_t*>(GetLut(c.profile, c.matrix));
  ASSERT_NE(m, nullptr);
  const int w = m[0] == 255 ? 256 : m[0], h = m[1] == 255 ? 256 : m[1];
  setup.matrix.assign(m, m + 4 + 2 * w * h);
  const printsim::PatchPrinter printer(setup);
  double prevCover = 0, prevInk = 0;
  for (int level = 8; level < 256; level += level < 200 ? 8 : 1) {
    uint8_t levels[colourmodel::kInkCount] = {};
    levels[colourmodel::kBlack] = uint8_t(level);
    const printsim::PrintedPatch patch = printer.print(levels, 256, 128);
    const double cover = 1 - colourmodel::patchAreas(c.media, patch.page())[0];
    double ink = 0;  // mean dot value a cell
    for (long y = 0; y < patch.height; ++y)
      for (long x = 0; x < patch.width; ++x)
        ink += patch.planes[colourmodel::kBlack][std::size_t(y * ((patch.width + 3) / 4) + x / 4)] >> (6 - 2 * (x % 4)) & 3;
    ink /= double(patch.width * patch.height);
    // Every level below full is the covered area, up to the top: the paper is not covered early, so no
    // band of inputs near full prints alike. Over the top coverage and ink never fall, so no input just
    // below full prints lighter or with more ink than full.
    if (level <= c.coveredTo) {
      EXPECT_NEAR(cover, level / 255.0, 0.015) << "level " << level;
    }
    if (level > 200) {
      EXPECT_GE(cover, prevCover) << "level " << level;
      EXPECT_GE(ink, prevInk) << "level " << level;
    }
    prevCover = cover, prevInk = ink;
  }
  EXPECT_GT(prevCover, 0.99) << "full level covers the paper";
}

INSTANTIATE_TEST_SUITE_P(ShippedTables, DotCoverage, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
