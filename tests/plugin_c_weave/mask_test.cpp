// Dot masks of the segmented engine: depth conversions, the mask of a pass and the overlap flags.
#include <gtest/gtest.h>

#include "seg_fixture.h"

using namespace plugin_c;

// A found value gives 1 and a converted value, and a missing one gives 0 with the output left
// unchecked; at depths 2 and 4, flag 1 returns the entry of the row at the given column, while
// flag 0 returns the row's middle value whatever the column.
TEST(SegDotDepth, Conversions) {
  struct Case {
    int depth;
    uint16_t in;
    int flag, column;
    int found;
    uint16_t out;
  };
  const Case cases[] = {
      // Depth 2: 0x5555's row is (0x1111, 0x5555, 0x4444).
      {2, 0x5555, 1, 0, 1, 0x1111}, {2, 0x5555, 1, 2, 1, 0x4444}, {2, 0x5555, 0, 2, 1, 0x5555},
      {2, 0x4444, 0, 0, 1, 0x5555}, {2, 0x0C0C, 1, 2, 1, 0xC0C0}, {2, 0x3030, 1, 3, 1, 0x3030},
      {2, 0x1234, 0, 1, 0, 0},      {2, 0x0808, 0, 1, 0, 0},
      // Depth 4: 0x0303's row is (0x0003, 0x0303, 0x0300).
      {4, 0x0303, 1, 0, 1, 0x0003}, {4, 0x0300, 1, 0, 1, 0x0003}, {4, 0x0003, 0, 2, 1, 0x0303},
      {4, 0x8888, 1, 2, 1, 0x8080}, {4, 0x1010, 1, 1, 1, 0x1111}, {4, 0x5555, 0, 1, 0, 0},
      // Depth 8: membership only, the value copied.
      {8, 0xC000, 1, 0, 1, 0xC000}, {8, 0x0101, 0, 2, 1, 0x0101}, {8, 0x0303, 1, 1, 0, 0},
      {8, 0x5555, 0, 1, 0, 0},
      // Depths without a table copy the value.
      {1, 0x1234, 1, 0, 1, 0x1234}, {3, 0xFFFF, 0, 1, 1, 0xFFFF},
  };
  for (const Case& c : cases) {
    // The output is preset so that an unwritten value would show, and it is compared only when the
    // value was found.
    uint16_t out = 0xDEAD;
    EXPECT_EQ(ZbTConvDotValue(c.in, &out, c.flag, c.depth, c.column), c.found) << c.depth << " " << std::hex << c.in;
    if (c.found) {
      EXPECT_EQ(out, c.out) << c.depth << " " << std::hex << c.in;
    }
  }
}

TEST(SegDotDepth, MaskOfAPassAndOverlapFlags) {
  SegTables t;
  SegIndexRow row;
  // Two passes, the middle's mask pattern 2 (55 AA ...), the header without one.
  row.mode = t.AddModeRow({7, 7, 0, 0, -4, -1, -1, 2, -4, -1, 100, -1, -1, -1});
  // Mono and colour share the one row, so any job opens this mode.
  t.mono = t.colour = {row};
  t.SetIndexRows();
  TestHost host(nullptr);
  SegState* g = OpenSeg(t, SegJob{}, &host);
  ASSERT_NE(g, nullptr);
  uint16_t m = 0;
  ZBTPATTERN_REC none{-1, 0, nullptr};
  // A segment without a pattern takes the middle's.
  ASSERT_EQ(ZbTGetMaskValue(g, 17, none, 2, &m), 1);
  EXPECT_EQ(m, g->segs[SEG_MIDDLE].maskPattern.values[1]);
  ASSERT_EQ(ZbTGetMaskValue(g, 3, g->segs[SEG_MIDDLE].maskPattern, 2, &m), 1);
  EXPECT_EQ(m, 0xAAAA);
  // Without any pattern: default masks by parity for one or two passes, nothing for more.
  g->segs[SEG_MIDDLE].maskPattern.count = 0;
  ASSERT_EQ(ZbTGetMaskValue(g, 4, none, 2, &m), 1);
  EXPECT_EQ(m, 0x3333);
  ASSERT_EQ(ZbTGetMaskValue(g, 5, none, 1, &m), 1);
  EXPECT_EQ(m, 0xCCCC);
  EXPECT_EQ(ZbTGetMaskValue(g, 5, none, 4, &m), 0);
  g->segs[SEG_MIDDLE].maskPattern.count = 16;

  // Overlap flags of the footer's passes: first while below the interval, last in the final interval.
  g->core.status.phase = SEG_FOOTER;
  g->segs[SEG_FOOTER].passCount = 20;
  EXPECT_EQ(ZbTGetOLFlag(g, 0xE3, 0), 0xE0 | ZB_OL_FIRST);
  EXPECT_EQ(ZbTGetOLFlag(g, 0, 5), ZB_OL_FIRST);
  EXPECT_EQ(ZbTGetOLFlag(g, 0, 10), 0);
  EXPECT_EQ(ZbTGetOLFlag(g, 0, 14), ZB_OL_LAST);
  // In continuous mode, pass 0 is first and pass 1 already last, and pass 2 gets neither.
  g->core.setting.continuous = 1;
  EXPECT_EQ(ZbTGetOLFlag(g, 0, 0), ZB_OL_FIRST);
  EXPECT_EQ(ZbTGetOLFlag(g, 0, 1), ZB_OL_LAST);
  EXPECT_EQ(ZbTGetOLFlag(g, 0, 2), 0);
  // A single overlap pass at pass 0 gets only the last flag, not the first one that the continuous
  // case gave it.
  g->modes[SEG_FOOTER].olCount = 1;
  EXPECT_EQ(ZbTGetOLFlag(g, 0x20, 0), 0x20 | ZB_OL_LAST);
  ZbEnd(g);
}

namespace {

// plugin_a's two-pass row 74 (N 7, O 7) for every job.
const SegTables& TwoPassTables() {
  // The static is built once on first use and shared by every test that opens two-pass tables.
  static const SegTables tables = [] {
    SegTables t;
    SegIndexRow row;
    row.mode = 74;
    t.mono = t.colour = {row};
    t.SetIndexRows();
    return t;
  }();
  return tables;
}

}  // namespace

TEST(SegWriteRecord, VersionsOfTheInputRecord) {
  unsigned char planes[12][4] = {};
  tagInputRaster v0{};
  for (int p = 0; p < ZB_MAX_PLANES; ++p) v0.plane[p] = planes[p];
  v0.leftOffset = 3;
  v0.rasterBytes = 40;
  v0.raster = 17;
  v0.count = 2;
  tagInputRaster2 v1{};
  for (int p = 0; p < 12; ++p) v1.plane[p] = planes[p];
  v1.raster = 5;
  v1.count = 1;
  struct Case {
    int32_t version;
    void* raster;
    int ok;
    int32_t first;
    int planesSet;  // planes with a pointer
  };
  // Version 0 sets the first six planes and version 1 all twelve; an unknown version or a null
  // record is refused.
  const Case cases[] = {{0, &v0, 1, 17, 6}, {1, &v1, 1, 5, 12}, {2, &v1, 0, 0, 0}, {-1, &v0, 0, 0, 0}, {0, nullptr, 0, 0, 0}};
  for (const Case& c : cases) {
    const ZB_INPUT_RECORD in{c.version, c.raster};
    tagInputRaster2 out{};
    // Every output plane is preset to a nonnull pointer, so a count of six for version 0 shows
    // that the planes it lacks are cleared to null, not left as they were.
    for (auto& p : out.plane) p = planes[0];
    ASSERT_EQ(ConvertInputRaster(&in, &out), c.ok) << c.version;
    if (!c.ok) continue;
    EXPECT_EQ(out.raster, c.first);
    int set = 0;
    for (int p = 0; p < 12; ++p) {
      if (out.plane[p]) {
        EXPECT_EQ(out.plane[p], planes[p]) << p;
        ++set;
      }
    }
    EXPECT_EQ(set, c.planesSet) << c.version;
  }
  // The version-0 offset, byte count and raster count must also pass through unchanged.
  const ZB_INPUT_RECORD in{0, &v0};
  tagInputRaster2 out{};
  ASSERT_EQ(ConvertInputRaster(&in, &out), 1);
  EXPECT_EQ(out.leftOffset, 3u);
  EXPECT_EQ(out.rasterBytes, 40u);
  EXPECT_EQ(out.count, 2);
}

// The column added to the base offset depends on where the mask's bits fall in the pass cycle:
// with two passes 0x5555 adds 1 and 0xAAAA adds 0, and with eight passes 0x0003 adds 7 and 0xC000
// adds 0.
TEST(SegWriteRecord, BandColumnBySubPass) {
  TestHost host(nullptr);
  SegState* g = OpenSeg(TwoPassTables(), SegJob{}, &host);
  ASSERT_NE(g, nullptr);
  g->core.status.phase = SEG_MIDDLE;
  struct Case {
    int32_t olCount, maskCount;
    uint16_t mask;
    uint32_t column;
  };
  const Case cases[] = {
      {2, 2, 0x5555, 1}, {2, 2, 0xAAAA, 0}, {2, 2, 0x3333, 1}, {2, 1, 0x5555, 0}, {4, 4, 0x1111, 3},
      {4, 4, 0x0C0C, 2}, {4, 4, 0x3030, 1}, {4, 4, 0x8888, 0}, {4, 2, 0x1111, 1}, {4, 2, 0x2222, 0},
      {8, 8, 0x0003, 7}, {8, 8, 0x000C, 6}, {8, 8, 0x0030, 5}, {8, 8, 0x00C0, 4}, {8, 8, 0x0300, 3},
      {8, 8, 0x0C00, 2}, {8, 8, 0x3000, 1}, {8, 8, 0xC000, 0}, {3, 3, 0x5555, 0},
  };
  for (const Case& c : cases) {
    g->modes[SEG_MIDDLE].olCount = c.olCount;
    g->modes[SEG_MIDDLE].maskCount = c.maskCount;
    EXPECT_EQ(CalcLeftOffset(g, c.mask, 100), 100 + c.column) << c.olCount << "/" << c.maskCount << " " << std::hex
                                                             << c.mask;
  }
  ZbEnd(g);
}

namespace {

// A mode entry with its tables built from plugin_a's mask resource of that depth.
struct PackEntry {
  ZB_SEGMODE_REC e{};
  std::vector<int16_t> words;
  PackEntry(int32_t olCount, int32_t maskCount, int bits, int32_t split = 0) {
    // Resource 103 serves one bit a dot and 104 serves two, and BuildMaskTable allocates the
    // entry's storage buffers from it.
    words = TableWords(plugin_a_test_profile(), bits == 1 ? 103 : 104);
    e.olCount = olCount;
    e.maskCount = maskCount;
    e.splitNozzles = split;
    BuildMaskTable(ZbTable{words.data(), static_cast<int32_t>(words.size())}, &e, bits);
  }
  // Each nonnull buffer the build allocated is freed once here, so an entry must not be copied.
  ~PackEntry() {
    for (unsigned char* b : e.storage)
      if (b) ZB_MemFree(b);
  }
};

}  // namespace

TEST(SegPacking, WorkedPackings) {
  struct Case {
    const char* what;
    int32_t ol, mc, bits, split;
    uint16_t mask;
    std::vector<uint8_t> in, out;
  };
  const Case cases[] = {
      {"two passes of one bit: the even dots to the high nibble", 2, 2, 1, 0, 0x5555, {0x55, 0x00}, {0xF0}},
      {"two passes, an odd length: the last byte alone", 2, 2, 1, 0, 0x5555, {0x55, 0x00, 0x55}, {0xF0, 0xF0}},
      {"two passes in one sub-pass: byte for byte", 2, 1, 1, 0, 0xAAAA, {0xFF, 0x0F}, {0xAA, 0x0A}},
      {"a half mask through the half tables", 2, 2, 1, 1, 0x4444, {0x55, 0x55}, {0xAA}},
      {"four passes of one bit, four to one", 4, 4, 1, 0, 0x1111, {0x11, 0x11, 0x11, 0x11}, {0xFF}},
      {"four passes: other passes' dots dropped", 4, 4, 1, 0, 0x1111, {0x22, 0x44, 0x88, 0xEE}, {0x00}},
      {"eight passes, high-byte mask: even bytes", 8, 8, 2, 0, 0xC000,
       {0xC0, 0x03, 0xC0, 0x03, 0xC0, 0x03, 0xC0, 0x03}, {0xFF}},
      {"eight passes, low-byte mask: odd bytes", 8, 8, 2, 0, 0x0003,
       {0xC0, 0x03, 0xC0, 0x03, 0xC0, 0x03, 0xC0, 0x03}, {0xFF}},
      {"eight passes, the other bytes' dots dropped", 8, 8, 2, 0, 0x0003,
       {0x03, 0xC0, 0x03, 0xC0, 0x03, 0xC0, 0x03, 0xC0}, {0x00}},
  };
  for (const Case& c : cases) {
    PackEntry p(c.ol, c.mc, c.bits, c.split);
    // The output is sized beyond the input and filled with 0xEE, and n comes back as the packed
    // length, so the resize keeps only what was written.
    std::vector<uint8_t> out(c.in.size() + 8, 0xEE);
    uint32_t n = static_cast<uint32_t>(c.in.size());
    // Two passes of one bit halve the length: 0x55 0x00 packs to 0xF0, and an odd third byte packs
    // alone into a second byte.
    ASSERT_EQ(ZBBitMask(c.in.data(), out.data(), c.mask, &n, p.e, c.bits), 1) << c.what;
    out.resize(n);
    EXPECT_EQ(out, c.out) << c.what;
  }
}

TEST(SegPacking, Refusals) {
  struct Case {
    const char* what;
    int32_t ol, mc, bits, split;
    uint16_t mask;
  };
  const Case cases[] = {
      {"three bits a dot", 2, 2, 3, 0, 0x5555},   {"a mask of no routine", 2, 2, 1, 0, 0x1234},
      {"a four-pass mask, ratio 3", 4, 3, 2, 0, 0x0303}, {"a half mask without half tables", 2, 2, 1, 0, 0x4444},
      {"three passes", 3, 3, 2, 0, 0x5555},       {"an eight-pass mask of a two-pass entry", 2, 2, 2, 0, 0x0003},
      {"no sub-passes", 2, 0, 2, 0, 0x5555},
  };
  for (const Case& c : cases) {
    // Three bits a dot has no resource, so the two-bit tables are built and the routine is then
    // asked for three.
    PackEntry p(c.ol, c.mc, c.bits == 3 ? 2 : c.bits, c.split);
    // The sub-pass count is written again after the build, so the call sees exactly the case's
    // value, including 0.
    p.e.maskCount = c.mc;
    const uint8_t in[8] = {};
    uint8_t out[8];
    uint32_t n = 8;
    EXPECT_EQ(ZBBitMask(in, out, c.mask, &n, p.e, c.bits), 0) << c.what;
  }
}

TEST(SegDotDepth, BlankPassLinksTheFirstStoredRaster) {
  TestHost host(nullptr);
  SegState* g = OpenSeg(TwoPassTables(), SegJob{}, &host);
  ASSERT_NE(g, nullptr);
  HEAD_REC* head = g->core.head;
  ZbTMovement(&g->core, 10);
  // Rasters of nozzles 3 and 5 stored (a pass's nozzles share one interleave group: two of its records).
  int slot = 0;
  for (int i : {3, 5}) {
    const int32_t r = head->nozzles[i].raster;
    // Each raster's record lies at its buffer offset times the records per group (indexCount / 6)
    // plus a slot; both rasters share one group, so they take slots 0 and 1.
    RASTERIDX_REC* rec = g->core.indexRecs + ZBGetBuffOffset(&g->core, r) * (g->core.indexCount / 6) + slot++;
    InitBuffIndex(rec, r);
  }
  // Every nozzle starts finished, so the idle flags afterwards can only come from the blank pass.
  for (int32_t i = 0; i < head->count; ++i) head->nozzles[i].flags = SEG_NZ_FINISHED;
  ZBTSetBlankPass(g, head, 0x1234);
  for (int32_t i = 0; i < head->count; ++i) {
    EXPECT_EQ(head->nozzles[i].mask, 0x1234) << i;
    EXPECT_EQ(head->nozzles[i].flags, SEG_NZ_IDLE) << i;
    // Only nozzle 3, the first of the stored rasters, gets linked to a record.
    EXPECT_EQ(head->nozzles[i].rec != nullptr, i == 3) << i;
  }
  ZbEnd(g);
}
