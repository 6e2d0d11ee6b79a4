// Pages printed through plugin_a, plugin_h and plugin_b, decoded on their sheet with the models' geometry files:
// the page lands at the margin the job asked for in every print resolution, mono and colour alike,
// and solid black previews black.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "local_time.h"
#include "prtdecode/decode.h"
#include "prtdecode/preview.h"

using namespace prtdecode;

namespace {

// Black over the top left quarter of the printable area, white elsewhere.
class QuarterBlack : public host::LineSource {
 public:
  explicit QuarterBlack(const host::PageFormat& f) : format_(f) {}
  void renderLine(int y, uint8_t* out) override {
    const size_t bytes = size_t(format_.width) * size_t(format_.channels);
    std::memset(out, 255, bytes);
    if (y < format_.height / 2) std::memset(out, 0, size_t(format_.width / 2) * size_t(format_.channels));
  }

 private:
  host::PageFormat format_;
};

class OnePage : public host::PageProvider {
 public:
  int pageCount() const override { return 1; }
  std::unique_ptr<host::LineSource> openPage(int, const host::PageFormat& f, std::string&) override {
    return std::unique_ptr<host::LineSource>(new QuarterBlack(f));
  }
};

struct ModeCase {
  const char* plugin;
  const char* format;
  int resolution;
  const char* mediaType;
  const char* level;
  const char* highSpeed;
  unsigned hRes, vRes;  // the dot grid the mode prints on
};

void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.plugin << " " << c.format << " -r " << c.resolution << " -t " << c.mediaType << " -l " << c.level << " ("
      << c.hRes << "x" << c.vRes << ")";
}

// Every dot grid of each plug-in, colour and mono.
const ModeCase kModes[] = {
    {"plugin_a", "COLOR", 120, "PLAIN", "DRAFT", "ON", 360, 120},
    {"plugin_a", "COLOR", 360, "PLAIN", "STD", "OFF", 360, 360},
    {"plugin_a", "COLOR", 360, "PLAIN", "FINE", "OFF", 360, 720},
    {"plugin_a", "COLOR", 720, "PLAIN", "PHOTO", "OFF", 720, 720},
    {"plugin_a", "MONO", 120, "PLAIN", "DRAFT", "ON", 360, 120},
    {"plugin_a", "MONO", 240, "PLAIN", "STD", "OFF", 480, 240},
    {"plugin_a", "MONO", 360, "PLAIN", "STD", "OFF", 360, 360},
    {"plugin_a", "MONO", 720, "PLAIN", "FINE", "OFF", 360, 720},
    {"plugin_a", "MONO", 360, "PLAIN", "PHOTO", "OFF", 720, 720},
    {"plugin_h", "COLOR", 120, "PLAIN", "DRAFT", "ON", 360, 120},
    {"plugin_h", "COLOR", 360, "PLAIN", "STD", "OFF", 360, 360},
    {"plugin_h", "COLOR", 360, "FINE", "STD", "OFF", 360, 720},
    {"plugin_h", "COLOR", 360, "PLAIN", "PHOTO", "OFF", 720, 720},
    {"plugin_h", "COLOR", 720, "GPAPER", "PHOTO", "OFF", 1440, 720},
    {"plugin_h", "MONO", 120, "PLAIN", "DRAFT", "ON", 360, 120},
    {"plugin_h", "MONO", 240, "PLAIN", "STD", "OFF", 480, 240},
    {"plugin_h", "MONO", 360, "PLAIN", "STD", "OFF", 360, 360},
    {"plugin_h", "MONO", 360, "PLAIN", "FINE", "OFF", 360, 720},
    {"plugin_h", "MONO", 720, "PLAIN", "PHOTO", "OFF", 720, 720},
    {"plugin_h", "MONO", 720, "GFILM", "PHOTO", "OFF", 1440, 720},
    // plugin_b's grids whose kernels are built: one bit a dot, mono.
    {"plugin_b", "MONO", 180, "PLAIN", "DRAFT", "OFF", 180, 180},
    {"plugin_b", "MONO", 360, "PLAIN", "STD", "OFF", 360, 360},
};

std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Pixels per source pixel, as a fraction.
long scaled(long sourcePixels, unsigned dpi, int resolution) { return sourcePixels * long(dpi) / resolution; }

class Placement : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Placement, ThePageLandsAtItsMarginsAndSolidBlackIsBlack) {
  const ModeCase& c = GetParam();
  host::useFixedLocalTime(true);  // also brings in GetLocalTime, which the plug-ins import
  std::string error;
  std::unique_ptr<host::Plugin> plugin =
      host::Plugin::load(std::string(LIBPRT_PLUGIN_DIR) + "/" + c.plugin + ".so", error);
  ASSERT_TRUE(plugin) << error;
  host::Options o;
  o.plugin = c.plugin;
  o.mediaSize = "A6";
  o.colorFormat = c.format;
  o.resolution = c.resolution;
  o.mediaType = c.mediaType;
  o.level = c.level;
  o.highSpeed = c.highSpeed;
  // An A6 sheet with a printable area of 1.5 x 1.25 inches, 0.5 inch from the left and 0.75 inch from
  // the top; the whole job is in source pixels.
  const int r = c.resolution;
  host::PageGeometry g;
  g.paperWidth = 105000 * r / 25400;
  g.paperLength = 148000 * r / 25400;
  g.leftMargin = r / 2;
  g.topMargin = r * 3 / 4;
  g.printAreaWidth = r * 3 / 2;
  g.printAreaLength = r * 5 / 4;
  FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  OnePage page;
  const host::JobResult job = host::runJob(plugin->api(), o, g, stream, page, nullptr);
  ASSERT_TRUE(job.ok) << job.message;
  std::vector<std::uint8_t> bytes;
  std::rewind(stream);
  for (int ch; (ch = std::fgetc(stream)) != EOF;) bytes.push_back(std::uint8_t(ch));
  std::fclose(stream);

  Geometry geometry;
  ASSERT_TRUE(parseGeometry(readText(std::string(MODELS_DIR) + "/" + c.plugin + "/" + c.plugin + ".geom"), geometry,
                            error))
      << error;
  Options sheet;
  sheet.onSheet = true;
  const Result result = decode(bytes.data(), bytes.size(), geometry, sheet);
  ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].message);
  EXPECT_TRUE(result.warnings.empty()) << result.warnings[0];
  ASSERT_EQ(result.pages.size(), 1u);
  const Page& p = result.pages[0];
  ASSERT_EQ(p.hRes, c.hRes);
  ASSERT_EQ(p.vRes, c.vRes);
  EXPECT_TRUE(p.sheet);
  EXPECT_EQ(p.width, scaled(g.paperWidth, c.hRes, r));
  EXPECT_EQ(p.height, scaled(g.paperLength, c.vRes, r));
  EXPECT_EQ(result.report.outside, 0u);

  // The black quarter, on the sheet, from the job's margins: its first and last dots within a dot.
  const long left = scaled(g.leftMargin, c.hRes, r), top = scaled(g.topMargin, c.vRes, r);
  const long right = scaled(g.leftMargin + g.printAreaWidth / 2, c.hRes, r);
  const long bottom = scaled(g.topMargin + g.printAreaLength / 2, c.vRes, r);
  const Plane& k = p.planes[kBlack];
  long x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
  for (long y = 0; y < p.height; ++y)
    for (long x = 0; x < p.width; ++x)
      if (k.at(x, y)) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  EXPECT_NEAR(x0, left, long(p.dotWidth));
  EXPECT_NEAR(y0, top, 1);
  EXPECT_NEAR(x1 + 1, right, long(p.dotWidth));
  EXPECT_NEAR(y1 + 1, bottom, 1);

  // Reduced eight times and soft-proofed: every pixel well inside the quarter is the dark of solid
  // black ink (not 0: the model's black is a measured ink), and even; the margins are paper white. A
  // colour page on plain or fine paper is proofed on uncoated paper, which its tables neutralise black
  // for (on the coated proof the cyan under plain paper's warm black shows as a blue cast); black ink
  // alone is proofed coated, as dark as that paper prints it.
  Image im;
  const bool uncoated = std::strcmp(c.format, "COLOR") == 0 &&
                        (std::strcmp(c.mediaType, "PLAIN") == 0 || std::strcmp(c.mediaType, "FINE") == 0);
  ASSERT_TRUE(renderPreview(p, PreviewScale{1, 8}, uncoated ? MediaClass::Uncoated : MediaClass::Coated, im, error))
      << error;
  const long sx = 8 * long(c.hRes / std::min(c.hRes, c.vRes)), sy = 8 * long(c.vRes / std::min(c.hRes, c.vRes));
  int lo = 255, hi = 0;
  for (long y = top / sy + 1; y < bottom / sy - 1; ++y)
    for (long x = left / sx + 1; x < right / sx - 1; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        const int v = im.rgb[size_t(y * im.width + x) * 3 + size_t(ch)];
        lo = std::min(lo, v), hi = std::max(hi, v);
      }
  EXPECT_LT(hi, 80) << "solid black proofs dark";
  // Within 12: plain paper's black is neutralised with a little cyan, whose dots mottle it slightly.
  EXPECT_LE(hi - lo, 12) << "solid black is even";
  for (const long at : {0L, (top / sy - 1) * im.width + left / sx, (bottom / sy + 1) * im.width + left / sx})
    EXPECT_EQ(im.rgb[size_t(at) * 3], 255) << "white at pixel " << at;
}

INSTANTIATE_TEST_SUITE_P(EveryGrid, Placement, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase>& i) {
                           return std::string(i.param.plugin) + "_" + i.param.format + "_" +
                                  std::to_string(i.param.hRes) + "x" + std::to_string(i.param.vRes);
                         });

}  // namespace
