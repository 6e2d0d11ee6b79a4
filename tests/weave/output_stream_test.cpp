// Whole pages through the output module and a real spooler, read back by the printer-stream decoder:
// the line buffer's planes as the host's halftoned lines, blank lines among them, printed with the
// module's left offset by the engine it opens for the page.
#include <gtest/gtest.h>

#include <random>

#include "output.h"
#include "page_check.h"
#include "spooler.h"
#include "tarn_buffer.h"

namespace {

int Collect(void* context, char* data, unsigned length) {
  auto* v = static_cast<std::vector<uint8_t>*>(context);
  v->insert(v->end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + length);
  return 1;
}

struct OutputCase {
  const char* name;
  int planes, bits;
  int32_t srcRes;
  tagPOINT prtRes;
  int weave, media;
  int32_t areaLength, areaLength2;  // source lines: page length and printable length
  unsigned long margin, areaWidth;  // source pixels
};

class OutputStream : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputStream, PrintsThePageItIsGiven) {
  const OutputCase& c = GetParam();
  std::vector<uint8_t> out;
  CTarnSpooler spooler(0, Collect, &out);
  CTarnBuffer buffer(c.planes, c.bits, c.margin, c.areaWidth, tagPOINT{c.srcRes, c.srcRes}, c.prtRes);
  tagUZBINITSTRUCT rec{};
  rec.weave = c.weave;
  rec.marginByHConv = 1;  // plugin_a's mode data: the margin goes through the horizontal conversion
  rec.printAreaLength = c.areaLength;
  rec.printAreaLength2 = c.areaLength2;
  rec.mediaType = c.media;
  rec.resetSelector = -1;
  rec.spooler = &spooler;
  rec.send = TNSpoolerSendData;
  rec.buffer = &buffer;
  CZBOutput module(&rec, &plugin_a_test_profile());
  ASSERT_TRUE(module.InitUZB());
  prtdecode::Geometry geo = GeometryOf(static_cast<const UNI_ZB_GLOBAL*>(module.Adapter()->Engine()));
  // The dots belong at the host's margin, in printer dots cut to a multiple of 8.
  const long margin = static_cast<long>(c.margin) * c.prtRes.x / c.srcRes;
  geo.leftOffset = margin - margin % 8;

  PageSpec s;
  s.colorDef = c.planes == 1 ? ZB_COLOR_MONO : c.planes == 3 ? ZB_COLOR_CMY : ZB_COLOR_CMYK;
  s.option = c.bits == 2 ? uint32_t{ZB_OPT_TWO_BITS} : 0u;
  s.rowBytes = buffer.GetBufPlaneWidthBytes();
  s.pageLength = static_cast<int32_t>(buffer.GetFDetailValue(static_cast<unsigned long>(c.areaLength)));
  s.printable = static_cast<int32_t>(buffer.GetFDetailValue(static_cast<unsigned long>(c.areaLength2)));

  std::mt19937 rng(9);
  const uint32_t bytes = s.rowBytes;
  Rasters page(static_cast<size_t>(PrintedRasters(s)),
               std::vector<std::vector<uint8_t>>(c.planes, std::vector<uint8_t>(bytes, 0)));
  for (size_t y = 0; y < page.size(); ++y) {
    buffer.ClearBuffer();
    if (y % 50 == 7 || (y / 40) % 5 == 3) {  // single blank lines and blank stretches
      ASSERT_TRUE(module.EmptyRasterOut(1));
      continue;
    }
    for (int p = 0; p < c.planes; ++p)
      for (uint32_t x = 0; x < bytes; ++x) {
        const uint8_t v = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : 0);
        page[y][p][x] = v;
        buffer.GetBuffer()[p * bytes + x] = v;
      }
    ASSERT_TRUE(module.RasterOut());
  }
  ASSERT_TRUE(module.EndUZB());
  spooler.Flush();

  prtdecode::Report report;
  const auto failures = CheckPage(out, geo, s, page, &report);
  EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << (failures.empty() ? "" : failures.front());
  for (size_t i = 1; i < failures.size() && i < 5; ++i) ADD_FAILURE() << failures[i];
  EXPECT_GT(report.byKind["ESC i"].count, 0u);
}

// plugin_a's print modes as the job hands them to the module: a doubled 360 dpi source on the
// 720 x 720 head, 360 dpi lines printed twice at 360 x 720, a mono 480 x 240 page with a printable
// length below the page (the extended weave), the one-bit 360 x 120 mode without weave, three inks on
// fine paper, and mono on photo paper.
const OutputCase kCases[] = {
    {"colour_720x720", 4, 2, 360, tagPOINT{720, 720}, 1, 0, 300, 300, 21, 200},
    {"colour_360x720", 4, 2, 360, tagPOINT{360, 720}, 1, 0, 200, 200, 33, 250},
    {"mono_480x240_extended", 1, 2, 240, tagPOINT{480, 240}, 1, 0, 300, 340, 10, 200},
    {"colour_360x120_unwoven", 4, 1, 120, tagPOINT{360, 120}, 0, 0, 200, 200, 5, 150},
    {"cmy_360x360_fine", 3, 2, 360, tagPOINT{360, 360}, 1, 3, 300, 300, 0, 300},
    {"mono_720x720_photo", 1, 2, 720, tagPOINT{720, 720}, 1, 2, 500, 500, 42, 500},
};

INSTANTIATE_TEST_SUITE_P(PluginA, OutputStream, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OutputCase>& i) { return std::string(i.param.name); });

}  // namespace
