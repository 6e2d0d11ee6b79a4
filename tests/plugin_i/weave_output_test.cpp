// plugin_i's page end through the output module: a send function refusing a write during the flush
// fails the page, and the engine is closed at once all the same.
#include <gtest/gtest.h>

#include <vector>

#include "output.h"
#include "plugin_i.h"
#include "spooler.h"
#include "tarn_buffer.h"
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

}  // namespace
