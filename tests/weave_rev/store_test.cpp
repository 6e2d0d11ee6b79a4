// The revision's bit-offset store: rows shifted by the margin's odd dots, blank counts of the stored
// row, the record bound (status 12), empty planes, and the mirrored row as the exact mirror.
#include <gtest/gtest.h>

#include <random>

#include "rev_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Stored {
  int ok;
  Bytes row;
  int32_t lead, trail, empty;
};

Stored Store(uint32_t n, const Bytes& src, uint32_t offset, uint32_t rem, int mirror = 0, int bits = 1) {
  Stored s{0, Bytes(n, 0xAB), 0, 0, 0};
  s.ok = plugin_b::StoreRow(s.row.data(), n, src.empty() ? nullptr : src.data(), offset,
                            static_cast<uint32_t>(src.size()), rem, mirror, bits);
  if (s.ok) plugin_b::CountRowBlanks(s.row.data(), n, &s.lead, &s.trail, &s.empty);
  return s;
}

TEST(BitOffsetStore, ShiftsRowsAndCountsTheirBlanks) {
  struct Case {
    const char* what;
    uint32_t n;
    Bytes src;
    uint32_t offset, rem;
    Bytes want;
    int32_t lead, trail;
  } const cases[] = {
      {"remainder 3", 8, {0xFF}, 0, 3, {0x1F, 0xE0, 0, 0, 0, 0, 0, 0}, 0, 6},
      {"whole bytes of offset", 8, {0xD0, 0xD1, 0xD2}, 2, 0, {0, 0, 0xD0, 0xD1, 0xD2, 0, 0, 0}, 2, 3},
      {"offset, a byte and 3 bits of remainder", 8, {0x80, 0x01}, 1, 11, {0, 0, 0x10, 0, 0x20, 0, 0, 0}, 2, 3},
      // The byte that takes the first shifted bits of a data byte holds none of its dots: it is blank.
      {"first bits all shifted on", 8, {0x01, 0x00}, 0, 3, {0x00, 0x20, 0, 0, 0, 0, 0, 0}, 1, 6},
      {"last carried bits zero", 8, {0xF8}, 0, 3, {0x1F, 0, 0, 0, 0, 0, 0, 0}, 0, 7},
      {"a full row after a remainder", 8, {1, 2, 3, 4, 5, 6, 7}, 0, 7,
       {0x00, 0x02, 0x04, 0x06, 0x08, 0x0A, 0x0C, 0x0E}, 1, 0},
      {"two bits a dot: remainder of one dot", 8, {0xC0}, 0, 2, {0x30, 0, 0, 0, 0, 0, 0, 0}, 0, 7},
  };
  for (const Case& c : cases) {
    const Stored s = Store(c.n, c.src, c.offset, c.rem);
    ASSERT_TRUE(s.ok) << c.what;
    EXPECT_EQ(s.row, c.want) << c.what;
    EXPECT_EQ(s.lead, c.lead) << c.what;
    EXPECT_EQ(s.trail, c.trail) << c.what;
    EXPECT_EQ(s.empty, 0) << c.what;
  }
}

TEST(BitOffsetStore, NeverWritesAtOrPastItsRow) {
  struct Case {
    uint32_t n, len, offset, rem;
    bool fits;
  } const cases[] = {
      {8, 8, 0, 0, true},  {8, 8, 1, 0, false}, {8, 7, 0, 7, true},  {8, 8, 0, 1, false},
      {8, 7, 0, 8, true},  {8, 7, 0, 9, false}, {8, 0, 8, 0, true},  {8, 0, 9, 0, false},
      {16, 7, 8, 7, true}, {16, 8, 8, 1, false},
  };
  for (const Case& c : cases) {
    const Stored s = Store(c.n, Bytes(c.len, 0x5A), c.offset, c.rem);
    EXPECT_EQ(s.ok != 0, c.fits) << c.n << " bytes, " << c.len << " at " << c.offset << " + " << c.rem << " bits";
    if (!s.ok) {
      EXPECT_EQ(s.row, Bytes(c.n, 0xAB)) << "a refused row is left as it was";
    }
  }
}

TEST(BitOffsetStore, EmptyRowsCountAsAllBlank) {
  for (const Bytes& src : {Bytes{}, Bytes(5, 0)}) {
    const Stored s = Store(16, src, 3, 5);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.row, Bytes(16, 0));
    EXPECT_EQ(s.lead, 16);
    EXPECT_EQ(s.trail, 16);
    EXPECT_EQ(s.empty, 1);
  }
}

// The dots of a byte end for end: at two bits a dot each two-bit value keeps its order.
uint8_t ReverseDots(uint8_t b, int bits) {
  uint8_t r = 0;
  for (int d = 0; d < 8 / bits; ++d) {
    const unsigned v = (b >> (8 - bits * (d + 1))) & ((1u << bits) - 1);
    r = static_cast<uint8_t>(r | v << (bits * d));
  }
  return r;
}

TEST(BitOffsetStore, TheMirroredRowIsTheForwardRowEndForEnd) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 2000; ++trial) {
    const int bits = 1 + static_cast<int>(rng() % 2);
    const uint32_t n = 8 * (1 + rng() % 6);
    Bytes src(rng() % (n + 2));
    for (auto& b : src) b = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng());
    const uint32_t offset = rng() % 4;
    const uint32_t rem = static_cast<uint32_t>(bits) * (rng() % 16);
    const Stored f = Store(n, src, offset, rem, 0, bits);
    const Stored m = Store(n, src, offset, rem, 1, bits);
    ASSERT_EQ(f.ok, m.ok);
    if (!f.ok) continue;
    for (uint32_t i = 0; i < n; ++i)
      ASSERT_EQ(m.row[i], ReverseDots(f.row[n - 1 - i], bits)) << "trial " << trial << " byte " << i;
    EXPECT_EQ(m.lead, f.trail);
    EXPECT_EQ(m.trail, f.lead);
    EXPECT_EQ(m.empty, f.empty);
  }
}

// Through the engine: the margin's odd dots travel in every plane, planes without data are empty, and
// a plane wider than its record fails the write with status 12.
TEST(BitOffsetStore, WritesThroughTheEngine) {
  TestHost th(&rev_test_profile());
  PageSpec s;  // colour, 720 x 720, two bits a dot, two passes: margins are cut to 16 dots
  s.rowBytes = 10;
  s.leftOffset = 16 * 7 + 3;
  UNI_ZB_GLOBAL* g = OpenRev(s, &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->init.leftOffset, 16u * 7u);
  EXPECT_EQ(plugin_b::Rev(g)->leftRemainder, 6u);
  EXPECT_EQ(g->init.rasterBytes, 16u);  // 10 bytes and the carried dots, rounded to 8
  EXPECT_EQ(g->init.rasterPad, 6u);

  Bytes cyan(10, 0), black(10, 0);
  cyan[0] = 0xFF;
  black[9] = 0x03;
  tagInputRaster in{};
  in.plane[0] = cyan.data();
  in.plane[3] = black.data();
  in.rasterBytes = 10;
  in.count = 1;
  ASSERT_TRUE(ZbWrite(g, &in, 0, 1, 0));
  const RASTERIDX_REC* rec = ZB_IndexSearch(g, 0);
  ASSERT_NE(rec, nullptr);
  const unsigned char* k = rec->block;        // engine plane 0: black
  const unsigned char* c = rec->block + 16;   // engine plane 1: cyan
  EXPECT_EQ(c[0], 0x03);
  EXPECT_EQ(c[1], 0xFC);
  EXPECT_EQ(rec->leadBlank[1], 0);
  EXPECT_EQ(rec->trailBlank[1], 14);
  EXPECT_EQ(k[9], 0x00);
  EXPECT_EQ(k[10], 0x0C);
  EXPECT_EQ(rec->leadBlank[0], 10);
  EXPECT_EQ(rec->empty[2], 1);  // magenta: no plane handed over
  EXPECT_EQ(rec->leadBlank[2], 16);
  EXPECT_EQ(g->groupUsed[0], 1);  // one raster with data, whatever its planes

  in.raster = 1;
  in.rasterBytes = g->init.rasterBytes;  // a full record's width after a one-byte margin
  in.leftOffset = 1;
  Bytes wide(16, 0x11);
  in.plane[0] = in.plane[3] = wide.data();
  EXPECT_FALSE(ZbWrite(g, &in, 0, 1, 0));
  EXPECT_EQ(g->status.error, plugin_b::ZB_ERR_ROW_OVERFLOW);
  ZbEnd(g);
}

// With the margin carried in the row data (command item 2) the rows' leading blanks are never trimmed.
TEST(BitOffsetStore, AMarginInTheDataIsNeverTrimmed) {
  RevTables t;
  auto sw = t.Copy(1014);
  sw[1 + ZB_CMDRES_MARGIN] = 1;
  t.Set(1014, sw);
  TestHost th(&t.profile);
  PageSpec s;
  s.leftOffset = 64;
  UNI_ZB_GLOBAL* g = OpenRev(s, &th.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(plugin_b::Rev(g)->leftRemainder, 0u);
  Bytes row(s.rowBytes, 0);
  row[20] = 0x40;
  tagInputRaster in{};
  in.plane[0] = row.data();
  in.rasterBytes = s.rowBytes;
  in.count = 1;
  ASSERT_TRUE(ZbWrite(g, &in, 0, 1, 0));
  const RASTERIDX_REC* rec = ZB_IndexSearch(g, 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->leadBlank[1], 0);
  EXPECT_EQ(rec->block[g->init.rasterBytes + 8 + 20], 0x40);  // the margin's 64 dots as 8 leading bytes
  ZbEnd(g);
}

}  // namespace
