#include <gtest/gtest.h>

#include "weave_fixture.h"

TEST(WeaveRoundTrip, ColourPageAt720) {
  TestTables tables;
  TestHost th(&tables.profile);
  PageSpec s;
  UNI_ZB_GLOBAL* g = Open(s, &th.host);
  ASSERT_NE(g, nullptr);
  const Rasters r = RandomRasters(s, 1);
  const bool ok = WritePage(g, s, r);
  const int err = g->status.error;
  const DecodeGeometry geo = GeometryOf(s, g);
  ZbEnd(g);
  ASSERT_TRUE(ok) << "status " << err;
  const DecodedPage page = DecodeStream(th.capture.bytes, geo);
  const auto diffs = ComparePage(s, r, page);
  EXPECT_TRUE(diffs.empty()) << diffs.size() << " first: " << (diffs.empty() ? "" : diffs[0]);
  for (size_t i = 1; i < diffs.size() && i < 8; ++i) ADD_FAILURE() << diffs[i];
}

