// Raster store and band writer: rows as stored, rings, blank passes, and the page that must fail
// rather than lose dots.
#include <gtest/gtest.h>

#include "weave_fixture.h"

namespace {

class Store : public ::testing::Test {
 protected:
  TestTables tables;
  TestHost th{&tables.profile};
  UNI_ZB_GLOBAL* g = nullptr;
  void OpenWith(PageSpec s) {
    g = Open(s, &th.host);
    ASSERT_NE(g, nullptr);
  }
  void TearDown() override { ZbEnd(g); }
};

PageSpec Mono360() {
  PageSpec s;
  s.colorDef = ZB_COLOR_MONO;
  s.hRes = s.vRes = 360;
  return s;
}

TEST_F(Store, StoresRowsWithTheirBlankCounts) {
  PageSpec s = Mono360();
  s.rowBytes = 8;
  OpenWith(s);
  RASTERIDX_REC* rec = &g->indexRecs[0];
  InitBuffIndex(rec, 0);
  const uint8_t data[3] = {1, 2, 3};
  ASSERT_TRUE(ZB_BuffWrite(g, rec, data, 2, 3, 0));
  EXPECT_EQ(std::vector<uint8_t>(rec->block, rec->block + 8), std::vector<uint8_t>({0, 0, 1, 2, 3, 0, 0, 0}));
  EXPECT_EQ(rec->leadBlank[0], 2);
  EXPECT_EQ(rec->trailBlank[0], 3);
  EXPECT_EQ(rec->empty[0], 0);
  ASSERT_TRUE(ZB_BuffWrite(g, rec, nullptr, 0, 0, 0));
  EXPECT_EQ(rec->leadBlank[0], 8);
  EXPECT_EQ(rec->trailBlank[0], 8);
  EXPECT_EQ(rec->empty[0], 1);
  const uint8_t last[8] = {0, 0, 0, 0, 0, 0, 0, 9};
  ASSERT_TRUE(ZB_BuffWrite(g, rec, last, 0, 8, 0));
  EXPECT_EQ(rec->leadBlank[0], 7);
  EXPECT_EQ(rec->trailBlank[0], 0);

  // Mirrored: the row turns about its width and every byte turns dot for dot.
  g->setting.mirror = 1;
  g->init.bitsPerDot = 1;
  const uint8_t m[2] = {0x01, 0x80};
  ASSERT_TRUE(ZB_BuffWrite(g, rec, m, 0, 2, 0));
  EXPECT_EQ(std::vector<uint8_t>(rec->block, rec->block + 8), std::vector<uint8_t>({0, 0, 0, 0, 0, 0, 0x01, 0x80}));
  EXPECT_EQ(rec->leadBlank[0], 6);
  EXPECT_EQ(rec->trailBlank[0], 0);
  EXPECT_EQ(ZbMirrorByte(0x1B, 2), 0xE4);
  // An offset past the row stores nothing outside it.
  ASSERT_TRUE(ZB_BuffWrite(g, rec, m, 7, 2, 0));
  EXPECT_EQ(rec->block[0], 0x80);
}

TEST_F(Store, RingsByInterleaveGroup) {
  OpenWith(Mono360());  // interval 3
  g->init.interval = 4;
  EXPECT_EQ(ZBGetBuffOffset(g, -1), 3);
  g->init.interval = 3;
  const int32_t per = static_cast<int32_t>(g->indexCount) / 3;
  for (int32_t i = 0; i < per; ++i) {
    RASTERIDX_REC* rec = ZB_SpaceSearch(g, 3 * i);
    ASSERT_NE(rec, nullptr);
    InitBuffIndex(rec, 3 * i);
  }
  // Slots are taken in ring order from slot 1; the last one taken was slot 0.
  EXPECT_EQ(g->groupRing[0], 0);
  EXPECT_EQ(ZB_SpaceSearch(g, 3 * per), nullptr);  // slot 1 is still held: the ring is full
  EXPECT_EQ(g->status.error, ZB_ERR_NO_FREE_INDEX);
  EXPECT_EQ(g->groupRing[0], 0);
  EXPECT_NE(ZB_SpaceSearch(g, 1), nullptr);  // another group has room
  EXPECT_EQ(ZB_IndexSearch(g, 3 * 5), &g->indexRecs[6]);
  EXPECT_EQ(doFormFeed(g), 0);
}

TEST_F(Store, GapsAreStoredBlankAndFlushWithoutWaitOnlyMarks) {
  PageSpec s = Mono360();
  OpenWith(s);
  std::vector<uint8_t> row(s.rowBytes, 0x55);
  tagInputRaster in{};
  in.plane[0] = row.data();
  in.rasterBytes = s.rowBytes;
  in.raster = 6;
  in.count = 1;
  ASSERT_TRUE(ZbWrite(g, &in, 0, 1, 0));
  in.raster = 10;
  ASSERT_TRUE(ZbWrite(g, &in, 0, 1, 0));
  for (int r = 7; r <= 9; ++r) {
    const RASTERIDX_REC* rec = ZB_IndexSearch(g, r);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->empty[0], 1);
  }
  EXPECT_FALSE(ZbWrite(g, &in, 0, 1, 0));  // a raster already stored is refused
  EXPECT_TRUE(ZbWrite(g, &in, 1, 0, 1));
  EXPECT_EQ(g->setting.endOfPage, 1);
  EXPECT_TRUE(th.capture.bytes.empty());
  EXPECT_FALSE(ZbWrite(nullptr, &in, 0, 1, 0));
  EXPECT_FALSE(ZbWrite(g, nullptr, 0, 1, 0));
}

TEST_F(Store, AFlushThatWouldLeaveDotsUnprintedFails) {
  PageSpec s = Mono360();
  s.pageLength = 600;
  s.rastersWritten = 400;
  OpenWith(s);
  const Rasters r = RandomRasters(s, 11);
  for (size_t y = 0; y < r.size(); ++y) {
    tagInputRaster in{};
    in.plane[0] = const_cast<uint8_t*>(r[y][0].data());
    in.rasterBytes = s.rowBytes;
    in.raster = static_cast<int32_t>(y);
    in.count = 1;
    ASSERT_TRUE(ZbWrite(g, &in, 0, 1, 0));
  }
  // The scheduler is made to finish above the stored rasters.
  g->status.footerEnd = g->head->top + 1;
  tagInputRaster end{};
  EXPECT_FALSE(ZbWrite(g, &end, 1, 1, 1));
  EXPECT_EQ(g->status.error, ZB_ERR_HEAD_DATA);
}

TEST_F(Store, APassWithoutAMaskFailsWhenItHoldsDots) {
  // Mode 74 with four passes per raster takes its masks from a pattern it does not have.
  auto modes = tables.Copy(1);
  modes[1 + 16 * 74 + 1] = 21;
  tables.Set(1, modes);
  PageSpec s;
  OpenWith(s);
  ASSERT_EQ(g->zbData.olCount, 4);
  EXPECT_FALSE(WritePage(g, s, RandomRasters(s, 2)));
  EXPECT_EQ(g->status.error, ZB_ERR_PASS);
}

TEST_F(Store, ABlankPassThatWouldReleaseDotsFails) {
  OpenWith(Mono360());
  HEAD_REC* h = g->head;
  RASTERIDX_REC* rec = &g->indexRecs[0];
  InitBuffIndex(rec, 0);
  rec->empty[0] = 0;
  h->nozzles[0].raster = 0;
  h->nozzles[0].rec = rec;
  h->nozzles[0].flags = ZB_NZ_LAST_PASS;
  EXPECT_FALSE(DeleteBlankForRaster(g, h, 0));
  rec->empty[0] = 1;
  EXPECT_TRUE(DeleteBlankForRaster(g, h, 0));
  EXPECT_TRUE(rec->flags & ZB_REC_FREE);
}

}  // namespace
