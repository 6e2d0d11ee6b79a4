// Mask blocks and the mask packer of the revision: the tables a block reads for its passes and
// sub-passes, what a mask keeps and how it packs at every ratio, its refusals, and the masks that pass
// through as the complement of a raster's printed dots.
#include <gtest/gtest.h>

#include <random>

#include "rev_fixture.h"

namespace {

// A dot-mask resource written from its format: two-pass, four-pass and one-pass sections.
std::vector<int16_t> MaskResource(int bits) {
  std::vector<int16_t> w(1 + 26 * 256, 0);
  w[0] = 26;
  auto table = [&](int first, int k, auto map) {
    for (int v = 0; v < 256; ++v) w[first + k * 256 + v] = static_cast<int16_t>(map(v));
  };
  for (int p = 0; p < 2; ++p)
    for (int h = 0; h < 2; ++h)
      table(1, p * 2 + h, [&](int v) {
        int out = 0;
        for (int j = 0; j < 4; ++j) {
          const int in = bits == 1 ? p + 2 * j : (j < 2 ? 2 * p + j : 2 * p + j + 2);
          if (v >> in & 1) out |= 1 << (h == 0 ? 4 + j : j);
        }
        return out;
      });
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < 4; ++q)
      table(1025, p * 4 + q, [&](int v) {
        const int lo = bits == 1 ? p : 2 * p;
        const int hi = bits == 1 ? p + 4 : 2 * p + 1;
        return (v >> lo & 1) << (6 - 2 * q) | (v >> hi & 1) << (7 - 2 * q);
      });
  const int keep1[6] = {0x55, 0xAA, 0x11, 0x22, 0x44, 0x88};
  const int keep2[6] = {0x33, 0xCC, 0x03, 0x0C, 0x30, 0xC0};
  for (int i = 0; i < 6; ++i) table(5121, i, [&](int v) { return v & (bits == 1 ? keep1 : keep2)[i]; });
  return w;
}

ZbTable AsTable(const std::vector<int16_t>& w) { return ZbTable{w.data(), static_cast<int32_t>(w.size())}; }

// An engine state that only lends its allocator to the table reader.
struct Block {
  UNI_ZB_GLOBAL g{};
  plugin_b::MaskBlock b{-1, nullptr, {}};
  Block() { g.ops = &plugin_b::kWeaveOps; }
  ~Block() { ZbFree(&g, b.storage); }
  bool Read(const std::vector<int16_t>& res, ZB_DATA_REC d) {
    return plugin_b::ReadMaskTable(&g, AsTable(res), d, &b);
  }
};

ZB_DATA_REC Counts(int32_t passes, int32_t subPasses) {
  ZB_DATA_REC d{};
  d.olCount = passes;
  d.maskCount = subPasses;
  return d;
}

// Whether a mask prints dot column x: 16 columns of one bit, or 8 of two bits, per mask.
bool Keeps(uint16_t mask, long x, int bits) {
  if (bits == 1) return mask >> (15 - x % 16) & 1;
  return (mask >> (14 - 2 * (x % 8)) & 3) == 3;
}

unsigned DotAt(const std::vector<uint8_t>& row, long x, int bits) {
  const long perByte = 8 / bits;
  if (x / perByte >= static_cast<long>(row.size())) return 0;
  return row[static_cast<size_t>(x / perByte)] >> (8 - bits * (1 + x % perByte)) & ((1u << bits) - 1);
}

TEST(MaskPacker, KeepsEachPassesDotsAndPacksThemBySubPass) {
  struct Ratio {
    int32_t passes, subPasses;
    int bits;
    std::vector<uint16_t> masks;
  } const ratios[] = {
      {1, 1, 1, {0x5555, 0xAAAA}},
      {2, 1, 1, {0x5555, 0xAAAA}},
      {2, 2, 1, {0x5555, 0xAAAA}},
      {4, 1, 1, {0x1111, 0x2222, 0x4444, 0x8888}},
      {4, 2, 1, {0x1111, 0x2222, 0x4444, 0x8888}},
      {4, 4, 1, {0x1111, 0x2222, 0x4444, 0x8888}},
      {1, 1, 2, {0x3333, 0xCCCC}},
      {2, 1, 2, {0x3333, 0xCCCC}},
      {2, 2, 2, {0x3333, 0xCCCC}},
      {4, 1, 2, {0x0303, 0x0C0C, 0x3030, 0xC0C0}},
      {4, 2, 2, {0x0303, 0x0C0C, 0x3030, 0xC0C0}},
      {4, 4, 2, {0x0303, 0x0C0C, 0x3030, 0xC0C0}},
      {8, 8, 2, {0x0003, 0x000C, 0x0030, 0x00C0, 0x0300, 0x0C00, 0x3000, 0xC000}},
  };
  std::mt19937 rng(11);
  for (const Ratio& r : ratios) {
    const std::vector<int16_t> res = MaskResource(r.bits);
    Block blk;
    const ZB_DATA_REC d = Counts(r.passes, r.subPasses);
    ASSERT_TRUE(blk.Read(res, d)) << r.passes << "/" << r.subPasses;
    std::vector<unsigned> covered;
    for (int len : {64, 40, 13}) {
      std::vector<uint8_t> row(static_cast<size_t>(len));
      for (auto& b : row) b = static_cast<uint8_t>(rng());
      const long dots = len * (8 / r.bits);
      covered.assign(static_cast<size_t>(dots), 0);
      for (uint16_t mask : r.masks) {
        std::vector<uint8_t> out(row.size() + 8, 0xEE);
        uint32_t n = static_cast<uint32_t>(len);
        ASSERT_TRUE(plugin_b::ZBBitMask(row.data(), out.data(), mask, &n, d, blk.b, r.bits))
            << r.passes << "/" << r.subPasses << " mask " << std::hex << mask;
        const uint32_t P = static_cast<uint32_t>(r.subPasses);
        EXPECT_EQ(n, (static_cast<uint32_t>(len) + P - 1) / P) << "packed length";
        out.resize(n);
        // The packed dots lie P columns apart from the pass's first column in the period.
        long first = 0;
        while (!Keeps(mask, first, r.bits)) ++first;
        for (long j = 0; j < static_cast<long>(n) * (8 / r.bits); ++j) {
          const long x = first % static_cast<long>(P) + j * static_cast<long>(P);
          const unsigned want = x < dots && Keeps(mask, x, r.bits) ? DotAt(row, x, r.bits) : 0;
          ASSERT_EQ(DotAt(out, j, r.bits), want) << r.passes << "/" << r.subPasses << " bits " << r.bits
                                                  << " mask " << std::hex << mask << std::dec << " dot " << j;
          if (x < dots && Keeps(mask, x, r.bits)) ++covered[static_cast<size_t>(x)];
        }
      }
      // The passes share the row's dots out: each once (of the whole groups the row holds).
      for (long x = 0; x < dots - 64; ++x) EXPECT_EQ(covered[static_cast<size_t>(x)], 1u) << "dot " << x;
    }
  }
}

TEST(MaskPacker, RefusesWhatItCannotPack) {
  const std::vector<int16_t> res = MaskResource(1);
  Block four;
  ASSERT_TRUE(four.Read(res, Counts(4, 4)));
  Block one;
  ASSERT_TRUE(one.Read(res, Counts(1, 1)));
  std::vector<uint8_t> row(16, 0xFF), out(32);
  struct Case {
    const char* what;
    const plugin_b::MaskBlock& block;
    ZB_DATA_REC d;
    uint16_t mask;
    int bits;
  } const cases[] = {
      {"three bits a dot", four.b, Counts(4, 4), 0x1111, 3},
      {"no passes", four.b, Counts(0, 1), 0x1111, 1},
      {"no sub-passes", four.b, Counts(4, 0), 0x1111, 1},
      {"more sub-passes than passes", four.b, Counts(2, 4), 0x5555, 1},
      {"a mask of no pass", four.b, Counts(4, 4), 0x1234, 1},
      {"two-pass masks at four passes a sub-pass", four.b, Counts(4, 1), 0x5555, 1},
      {"four-pass masks at three passes a sub-pass", four.b, Counts(3, 1), 0x1111, 1},
      {"a pass the block has no tables for", one.b, Counts(1, 1), 0x4444, 1},
  };
  for (const Case& c : cases) {
    uint32_t n = 16;
    EXPECT_FALSE(plugin_b::ZBBitMask(row.data(), out.data(), c.mask, &n, c.d, c.block, c.bits)) << c.what;
  }
}

TEST(MaskTables, EachBlockReadsItsOwnSection) {
  const std::vector<int16_t> res = MaskResource(1);
  // Passes as many as sub-passes: the tables of the section, copied in order.
  for (int32_t k : {2, 4}) {
    Block blk;
    ASSERT_TRUE(blk.Read(res, Counts(k, k)));
    const int first = k == 2 ? 1 : 1025;
    for (int p = 0; p < k; ++p)
      for (int q = 0; q < k; ++q)
        for (int v = 0; v < 256; v += 37) EXPECT_EQ(blk.b.table[p][q][v], res[first + (p * k + q) * 256 + v] & 0xFF);
    if (k == 2) {
      EXPECT_EQ(blk.b.table[0][2], nullptr);
    }
  }
  // Eight counts as four.
  Block eight;
  ASSERT_TRUE(eight.Read(res, Counts(8, 8)));
  EXPECT_EQ(eight.b.table[3][3][0xFF], res[1025 + 15 * 256 + 0xFF]);
  // One pass of one sub-pass reads as two passes: the odd and the even dots.
  Block one;
  ASSERT_TRUE(one.Read(res, Counts(1, 1)));
  EXPECT_EQ(one.b.table[0][0][0xFF], 0x55);
  EXPECT_EQ(one.b.table[1][0][0xFF], 0xAA);
  EXPECT_EQ(one.b.table[2][0], nullptr);
  // More passes than sub-passes: each pass's one-pass table picks its dots, the sub-pass table packs them.
  Block twoOfFour;
  ASSERT_TRUE(twoOfFour.Read(res, Counts(4, 2)));
  for (int p = 0; p < 4; ++p)
    for (int k = 0; k < 2; ++k)
      for (int v = 0; v < 256; ++v)
        ASSERT_EQ(twoOfFour.b.table[p][k][v], res[1 + ((p % 2) * 2 + k) * 256 + (v & (0x11 << p))] & 0xFF)
            << p << " " << k << " " << v;
  Block oneOfFour;
  ASSERT_TRUE(oneOfFour.Read(res, Counts(4, 1)));
  for (int p = 0; p < 4; ++p) EXPECT_EQ(oneOfFour.b.table[p][0][0xFF], 0x11 << p);

  struct Refused {
    const char* what;
    ZB_DATA_REC d;
  } const refused[] = {
      {"no passes", Counts(0, 1)},          {"no sub-passes", Counts(2, 0)},
      {"more sub-passes than passes", Counts(2, 4)}, {"three sub-passes", Counts(3, 3)},
      {"three passes of one sub-pass", Counts(3, 1)}, {"three passes of two sub-passes", Counts(3, 2)},
  };
  for (const Refused& r : refused) {
    Block blk;
    EXPECT_FALSE(blk.Read(res, r.d)) << r.what;
  }
  std::vector<int16_t> cut(res.begin(), res.begin() + 5633 + 100);
  Block shortTable;
  EXPECT_FALSE(shortTable.Read(cut, Counts(4, 1))) << "a table cut short of its one-pass section";
}

// Four- and eight-pass rasters in the middle and the footer keep a single group of dots as the
// complement of what they printed; otherwise the phase's pattern decides.
TEST(PassMasks, ASingleGroupLeftPassesThrough) {
  TestHost th(&rev_test_profile());
  PageSpec s;
  s.hRes = 1440;
  s.paper = 4;  // mode 76: overlap setting 4
  UNI_ZB_GLOBAL* g = OpenRev(s, &th.host);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->zbData.olSetting, 4);
  auto pattern = [&](const ZBTPROC_REC& p, int a) { return p.maskPattern.values[a % p.maskPattern.count]; };
  struct Case {
    int32_t phase;
    uint16_t printed;
    int a;
    int want;  // -1: the phase's pattern value; -2: no mask
  } const cases[] = {
      {ZB_PHASE_MIDDLE, static_cast<uint16_t>(~0x0303), 5, 0x0303},
      {ZB_PHASE_FOOTER, static_cast<uint16_t>(~0x1111), 2, 0x1111},
      {ZB_PHASE_MIDDLE, static_cast<uint16_t>(~0xC000), 1, 0xC000},
      {ZB_PHASE_FOOTER, static_cast<uint16_t>(~0x3030), 7, 0x3030},
      {ZB_PHASE_HEADER, static_cast<uint16_t>(~0x0303), 3, -1},
      {ZB_PHASE_MIDDLE, static_cast<uint16_t>(~0x3333), 4, -1},
      {ZB_PHASE_MIDDLE, 0x0000, 9, -1},
      {ZB_PHASE_MIDDLE, 0xFFFF, 0, -2},
  };
  for (const Case& c : cases) {
    RASTERIDX_REC rec{};
    rec.printedMask = c.printed;
    NOZZLE_REC nz{};
    nz.rec = &rec;
    uint16_t mask = 0;
    const int ok = plugin_b::kWeaveOps.getMask(g, &nz, c.phase, c.a, &mask);
    EXPECT_EQ(ok, c.want == -2 ? 0 : 1) << std::hex << c.printed;
    if (c.want == -1) {
      EXPECT_EQ(mask, pattern(*ZbPhaseRec(g, c.phase), c.a)) << std::hex << c.printed;
    } else if (c.want >= 0) {
      EXPECT_EQ(mask, c.want) << std::hex << c.printed;
    }
  }
  ZbEnd(g);
}

}  // namespace
