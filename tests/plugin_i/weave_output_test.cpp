// plugin_i's page end through the output module: a send function refusing a write during the flush
// fails the page, and the engine is closed at once all the same.
#include <gtest/gtest.h>

#include <vector>

#include "output.h"
#include "plugin_i.h"
#include "spooler.h"
#include "tarn_buffer.h"
#include "weave_sets.h"
#include "weave_fixture.h"

namespace {

int Refuse(void*, char*, unsigned) { return 0; }

TEST(PluginIWeaveOutput, AFailedFlushFailsThePageAndClosesTheEngine) {
  // plugin_i's profile on plugin_a's weave tables, whose print-mode rows name no second set.
  TestTables tables;
  ModelProfile profile = plugin_i::profile;
  profile.weaveTables = tables.profile.weaveTables;
  CTarnSpooler failing(0, Refuse, nullptr);
  CTarnBuffer buffer(4, 2, 21, 200, tagPOINT{360, 360}, tagPOINT{720, 720});
  tagUZBINITSTRUCT rec{};
  rec.weave = 1;
  rec.printAreaLength = rec.printAreaLength2 = 300;
  rec.resetSelector = -1;
  rec.spooler = &failing;
  rec.send = TNSpoolerSendData;
  rec.buffer = &buffer;
  CZBOutput module(&rec, &profile);
  ASSERT_TRUE(module.InitUZB());
  for (int i = 0; i < 20; ++i) {
    for (uint32_t x = 0; x < buffer.GetBufPlaneWidthBytes(); ++x) buffer.GetBuffer()[x] = 0xFF;
    ASSERT_TRUE(module.RasterOut());
  }
  EXPECT_FALSE(module.EndUZB());
  EXPECT_EQ(module.Adapter()->Engine(), nullptr);
}

// plugin_i's own profile and generated weave tables through the output module: a woven colour page whose
// rasters turn black-only for several bands sends split bands of set 1's black head, and every record
// the page stored is printed and freed by its end.
TEST(PluginIWeaveOutput, BlackOnlyRastersGoOutInSplitBands) {
  std::vector<uint8_t> stream;
  CTarnSpooler spooler(
      0,
      [](void* context, char* data, unsigned length) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), data, data + length);
        return 1;
      },
      &stream);
  CTarnBuffer buffer(4, 2, 21, 200, tagPOINT{720, 720}, tagPOINT{720, 720});
  tagUZBINITSTRUCT rec{};
  rec.weave = 1;
  rec.printAreaLength = rec.printAreaLength2 = 1200;
  rec.resetSelector = -1;
  rec.spooler = &spooler;
  rec.send = TNSpoolerSendData;
  rec.buffer = &buffer;
  CZBOutput module(&rec, &plugin_i::profile);
  ASSERT_TRUE(module.InitUZB());
  const auto* g = static_cast<const UNI_ZB_GLOBAL*>(module.Adapter()->Engine());
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(plugin_i::kSwitchWholePasses, plugin_i::Sets(g)->switching);
  const unsigned bytes = buffer.GetBufPlaneWidthBytes();
  for (int y = 0; y < 1000; ++y) {
    // Planes C, M, Y, K: colour for the first 150 rasters, then black alone.
    for (unsigned p = 0; p < 4; ++p)
      for (unsigned x = 0; x < bytes; ++x) buffer.GetBuffer(p)[x] = y < 150 || p == 3 ? 0x5A : 0;
    ASSERT_TRUE(module.RasterOut()) << y;
  }
  EXPECT_TRUE(module.EndUZB());
  spooler.Flush();
  int splits = 0;
  for (size_t i = 0; i + 3 <= stream.size(); ++i) splits += stream[i] == 0x1B && stream[i + 1] == 'i' && stream[i + 2] == 0x06;
  EXPECT_GT(splits, 0);
}

}  // namespace
