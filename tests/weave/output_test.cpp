// The output module: option word, colour and paper types, left offset, raster numbering and a failed
// flush (whole pages through it are read back in output_stream_test.cpp).
#include <gtest/gtest.h>

#include <climits>

#include "output.h"
#include "spooler.h"
#include "tarn_buffer.h"
#include "weave_fixture.h"

namespace {

int Collect(void* context, char* data, unsigned length) {
  auto* v = static_cast<std::vector<uint8_t>*>(context);
  v->insert(v->end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + length);
  return 1;
}

TEST(OutputModule, OptionWordColourAndPaperTypes) {
  struct Case {
    int weaveOff, weave, modeFlag, rightToLeft, twoBit, continuous;
    unsigned long want;
  } cases[] = {
      {0, 1, 0, 0, 1, 0, 0xD0}, {1, 1, 0, 0, 1, 0, 0xE0}, {0, 1, 0, 1, 1, 0, 0xD4},
      {0, 1, 0, 0, 1, 1, 0x2D0}, {0, 0, 1, 0, 0, 0, 0x40}, {0, 1, 1, 0, 0, 0, 0x51},
  };
  for (const Case& c : cases) {
    unsigned long o = 0;
    CUZB::SetOption(&o, c.weaveOff, c.weave, c.modeFlag, c.rightToLeft, c.twoBit, c.continuous);
    EXPECT_EQ(o, c.want);
  }
  TAG_COLOR_DEF cd{};
  EXPECT_TRUE(CUZB::SetColorType(&cd, 3));
  EXPECT_EQ(cd, ZB_COLOR_CMY);
  EXPECT_FALSE(CUZB::SetColorType(&cd, 2));
  TAG_PAPER_TYPE_DEF pt = -1;
  EXPECT_TRUE(CUZB::SetPaperType(&pt, 23));
  EXPECT_EQ(pt, 16);
  EXPECT_TRUE(CUZB::SetPaperType(&pt, 31));
  EXPECT_EQ(pt, 26);
  for (int media : {7, 10, 12, 19, 22, 32, -1}) EXPECT_FALSE(CUZB::SetPaperType(&pt, media)) << media;
  // The models that map the media codes past 31: up to 50, or 51.
  const struct {
    int media, last, paper;
  } more[] = {{32, 50, 30}, {33, 50, 40}, {35, 50, 27}, {46, 50, 39}, {47, 50, 42}, {50, 50, 45}, {51, 51, 48},
              {31, 51, 26}};
  for (const auto& m : more) {
    EXPECT_TRUE(CUZB::SetPaperType(&pt, m.media, m.last)) << m.media;
    EXPECT_EQ(pt, m.paper) << m.media;
  }
  for (int media : {51, 52, 7}) EXPECT_FALSE(CUZB::SetPaperType(&pt, media, 50)) << media;
  EXPECT_FALSE(CUZB::SetPaperType(&pt, 52, 51));
}

class OutputPage : public ::testing::Test {
 protected:
  std::vector<uint8_t> out;
  CTarnSpooler* spooler = nullptr;
  CTarnBuffer* buffer = nullptr;
  tagUZBINITSTRUCT rec{};
  void SetUp() override {
    spooler = new CTarnSpooler(0, Collect, &out);
    // 360 dpi source on the 720 x 720 printer: lines are printed twice and pixels doubled.
    buffer = new CTarnBuffer(4, 2, 21, 200, tagPOINT{360, 360}, tagPOINT{720, 720});
    rec.weave = 1;
    rec.printAreaLength = 300;
    rec.printAreaLength2 = 300;
    rec.mediaType = 0;
    rec.resetSelector = -1;
    rec.spooler = spooler;
    rec.send = TNSpoolerSendData;
    rec.buffer = buffer;
  }
  void TearDown() override {
    delete buffer;
    delete spooler;
  }
};

TEST_F(OutputPage, RefusesAnUnknownMedia) {
  rec.mediaType = 7;
  EXPECT_THROW(CZBOutput(&rec, &plugin_a_test_profile()), const char*);
}

TEST_F(OutputPage, DescribesTheLineBufferAndNumbersRasters) {
  CZBOutput out(&rec, &plugin_a_test_profile());
  CUZB* u = out.Adapter();
  EXPECT_EQ(u->LeftOffset(), 40ul);  // 21 source pixels doubled to 42 dots, cut to a multiple of 8
  EXPECT_EQ(u->Option(), 0xD0ul);
  ASSERT_TRUE(out.InitUZB());
  ASSERT_TRUE(out.RasterOut());
  ASSERT_TRUE(out.RasterOut());
  const tagInputRaster& in = u->Input();
  for (int k = 1; k < 4; ++k) EXPECT_EQ(in.plane[k], in.plane[0] + buffer->GetBufPlaneWidthBytes() * k);
  EXPECT_EQ(in.plane[4], nullptr);
  EXPECT_EQ(in.plane[5], nullptr);
  EXPECT_EQ(in.plane[0], buffer->GetBuffer());
  ASSERT_TRUE(out.EmptyRasterOut(3));
  EXPECT_EQ(static_cast<UNI_ZB_GLOBAL*>(u->Engine())->status.lastRaster, 4);
  ASSERT_TRUE(out.EndUZB());
  EXPECT_EQ(u->Engine(), nullptr);
}

// Blank rasters past the page, which the engine drops, are numbered without being handed to it: a page
// followed by blank rasters up to the last number sends the page's bytes, on cut sheets and on continuous
// paper alike, and the numbering still runs out where it did.
TEST_F(OutputPage, BlankRastersPastThePageAreOnlyNumbered) {
  for (int continuous : {0, 1}) {
    SCOPED_TRACE(continuous ? "continuous paper" : "cut sheet");
    rec.continuous = continuous;
    auto print = [&](bool trailing) {
      out.clear();
      CZBOutput module(&rec, &plugin_a_test_profile());
      EXPECT_TRUE(module.InitUZB());
      for (int i = 0; i < 40; ++i) {
        for (uint32_t x = 0; x < buffer->GetBufPlaneWidthBytes() * 4; ++x)
          buffer->GetBuffer()[x] = static_cast<unsigned char>(x * 13 + i);
        EXPECT_TRUE(module.RasterOut());
      }
      if (trailing) {
        const auto* engine = static_cast<const UNI_ZB_GLOBAL*>(module.Adapter()->Engine());
        EXPECT_TRUE(module.EmptyRasterOut(100));
        const int32_t last = engine->status.lastRaster;
        EXPECT_TRUE(module.EmptyRasterOut(static_cast<unsigned>(INT_MAX) - 140));
        EXPECT_EQ(engine->status.lastRaster, ZbClipLimit(engine) - 1);
        EXPECT_GE(engine->status.lastRaster, last);
        EXPECT_FALSE(module.EmptyRasterOut(1));  // past the greatest raster number
      }
      EXPECT_TRUE(module.EndUZB());
      return out;
    };
    const std::vector<uint8_t> page = print(false);
    EXPECT_GT(page.size(), 100u);
    EXPECT_EQ(print(true), page);
  }
}

// The framework's engine, counting the rasters handed to it at or past its clip limit.
namespace pastLimit {
// Test-only count: an engine table has no context of its own.
int handed = 0;
int Write(void* state, tagInputRaster* raster, int flush, int wait, int blank) {
  if (!flush && raster->raster >= zb_framework_engine.clipLimit(state)) ++handed;
  return zb_framework_engine.write(state, raster, flush, wait, blank);
}
const WEAVE_ENGINE_TABLE kEngine = {zb_framework_engine.open, Write, zb_framework_engine.end,
                                    zb_framework_engine.clipLimit, zb_framework_engine.getValue};
}  // namespace pastLimit

// Inked rasters past the page go no further than the output module, like blank ones: the page's bytes
// are those of the page alone.
TEST_F(OutputPage, InkedRastersPastThePageNeverReachTheEngine) {
  ModelProfile profile = plugin_a_test_profile();
  profile.weaveEngine = &pastLimit::kEngine;
  auto print = [&](int extra) {
    out.clear();
    pastLimit::handed = 0;
    CZBOutput module(&rec, &profile);
    EXPECT_TRUE(module.InitUZB());
    const auto* engine = static_cast<const UNI_ZB_GLOBAL*>(module.Adapter()->Engine());
    const int lines = ZbClipLimit(engine) + extra;
    for (int i = 0; i < lines; ++i) {
      for (uint32_t x = 0; x < buffer->GetBufPlaneWidthBytes() * 4; ++x)
        buffer->GetBuffer()[x] = static_cast<unsigned char>(x * 7 + i);
      EXPECT_TRUE(module.RasterOut());
    }
    EXPECT_TRUE(module.EndUZB());
    return out;
  };
  const std::vector<uint8_t> page = print(0);
  EXPECT_EQ(print(50), page);
  EXPECT_EQ(pastLimit::handed, 0);
}

int Refuse(void*, char*, unsigned) { return 0; }

TEST_F(OutputPage, AFailedFlushStillClosesTheEngine) {
  CTarnSpooler failing(0, Refuse, nullptr);
  rec.spooler = &failing;
  auto* module = new CZBOutput(&rec, &plugin_a_test_profile());
  ASSERT_TRUE(module->InitUZB());
  for (int i = 0; i < 20; ++i) {
    for (uint32_t x = 0; x < buffer->GetBufPlaneWidthBytes(); ++x) buffer->GetBuffer()[x] = 0xFF;
    ASSERT_TRUE(module->RasterOut());
  }
  // The host refuses the bytes: the flush fails, and the engine is closed all the same.
  EXPECT_THROW(module->EndUZB(), const char*);
  EXPECT_NE(module->Adapter()->Engine(), nullptr);
  delete module;  // the sanitizers see nothing left
}

TEST_F(OutputPage, ParamInfoReadsTheOpenEnginesPrintModeAndDotControl) {
  CZBOutput out(&rec, &plugin_a_test_profile());
  CUZB* u = out.Adapter();
  tagUZB_PARAMINFO_STRUCT info{7, 7};
  EXPECT_EQ(u->GetParamInfo(&info), 0);  // no engine open
  EXPECT_EQ(info.printMode, 0);
  ASSERT_TRUE(out.InitUZB());
  const auto* g = static_cast<const UNI_ZB_GLOBAL*>(u->Engine());
  EXPECT_EQ(u->GetParamInfo(&info), 1);
  EXPECT_EQ(info.printMode, g->init.printMode);
  EXPECT_EQ(info.dotControl, g->init.dotSize);
  EXPECT_NE(info.printMode, 0);
  ASSERT_TRUE(out.EndUZB());
}

TEST_F(OutputPage, AFailedFlushClosesTheEngineAtOnceWhereTheModelSaysSo) {
  CTarnSpooler failing(0, Refuse, nullptr);
  rec.spooler = &failing;
  ModelProfile profile = plugin_a_test_profile();
  profile.closesEngineAfterFailedFlush = true;
  CZBOutput module(&rec, &profile);
  ASSERT_TRUE(module.InitUZB());
  for (int i = 0; i < 20; ++i) {
    for (uint32_t x = 0; x < buffer->GetBufPlaneWidthBytes(); ++x) buffer->GetBuffer()[x] = 0xFF;
    ASSERT_TRUE(module.RasterOut());
  }
  EXPECT_FALSE(module.EndUZB());  // the page fails, without a throw
  EXPECT_EQ(module.Adapter()->Engine(), nullptr);
}

TEST_F(OutputPage, OpenedToCloseWithoutTheFlushingWrite) {
  CUZB u(&rec, &plugin_a_test_profile());
  ASSERT_TRUE(u.InitUZB(1));
  for (int i = 0; i < 20; ++i) {
    for (uint32_t x = 0; x < buffer->GetBufPlaneWidthBytes(); ++x) buffer->GetBuffer()[x] = 0xFF;
    ASSERT_TRUE(u.RasterOut());
  }
  spooler->Flush();
  const size_t before = out.size();
  EXPECT_TRUE(u.EndUZB());
  spooler->Flush();
  EXPECT_EQ(out.size(), before);  // nothing pending was sent
  EXPECT_EQ(u.Engine(), nullptr);
}

}  // namespace
