// Run-length coding (read back by the printer-stream decoder in roundtrip_test.cpp), pass-mask packing,
// the generated mask tables and the command builder's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "weave_fixture.h"

namespace {

std::vector<uint8_t> Code(const std::vector<uint8_t>& in, uint8_t mode) {
  std::vector<uint8_t> out(in.size() + in.size() / 8 + 64);
  const uint32_t n = ZB_Compress(in.data(), out.data(), static_cast<uint32_t>(in.size()), 1, mode);
  out.resize(n);
  return out;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

TEST(RunLength, CodesTheRuleExamples) {
  std::vector<uint8_t> mixed = {0x41, 0x42};
  mixed.insert(mixed.end(), 130, 0x43);
  std::vector<uint8_t> distinct(200);
  for (int i = 0; i < 200; ++i) distinct[i] = static_cast<uint8_t>(i);
  struct Case {
    std::vector<uint8_t> in;
    uint8_t mode;
    std::vector<uint8_t> want;
  } cases[] = {
      {Bytes({0x41, 0x41, 0x41, 0x41, 0x42}), 0xFD, Bytes({0xFD, 0x41, 0x00, 0x42})},
      {Bytes({0x41, 0x42, 0x43, 0x44, 0x45}), 0xFD, Bytes({0x04, 0x41, 0x42, 0x43, 0x44, 0x45})},
      {mixed, 0xFD, Bytes({0x01, 0x41, 0x42, 0x81, 0x43, 0x01, 0x43, 0x43})},
      {std::vector<uint8_t>(300, 0), 0xFD, Bytes({0x81, 0x00, 0x81, 0x00, 0xD5, 0x00})},
      {Bytes({0x41, 0x41, 0x42, 0x42, 0x42, 0x42, 0x42}), 3, Bytes({0x02, 0x41, 0x41, 0x42, 0xFD, 0x42})},
      {Bytes({0x41, 0x41, 0x42, 0x42, 0x42, 0x42, 0x42}), 0xFD, Bytes({0x01, 0x41, 0x41, 0xFC, 0x42})},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.in, c.mode), c.want);
  const auto d = Code(distinct, 0xFD);
  ASSERT_EQ(d.size(), 202u);
  EXPECT_EQ(d[0], 0x7E);
  EXPECT_EQ(d[128], 0x48);
}

TEST(RunLength, MeasuresLikeItWrites) {
  std::mt19937 rng(5);
  for (int mode : {0xFD, 0x03, 0x01, 0x00, 0xFF, 0x80, 0x7F, 0x10, 0xF0}) {
    for (int trial = 0; trial < 200; ++trial) {
      const std::vector<uint8_t> in = RandomRuns(rng, rng() % 700);
      EXPECT_EQ(ZB_Compress(in.data(), nullptr, static_cast<uint32_t>(in.size()), 0, static_cast<uint8_t>(mode)),
                Code(in, static_cast<uint8_t>(mode)).size())
          << "mode " << mode;
    }
  }
}

// The coder byte by byte, packet by packet, as the rule reads: the word-at-a-time coder must agree with
// it on every input, in particular on literals cut at 127 bytes inside short runs.
std::vector<uint8_t> PlainCode(const std::vector<uint8_t>& in, uint8_t mode) {
  const int m = static_cast<int8_t>(mode);
  const size_t t = static_cast<size_t>(m < 0 ? -m : m), len = in.size();
  auto run = [&](size_t at) {
    size_t k = 1;
    while (k < std::min<size_t>(len - at, 128) && in[at + k] == in[at]) ++k;
    return k;
  };
  std::vector<uint8_t> out;
  auto literal = [&](size_t at, size_t n) {
    out.push_back(static_cast<uint8_t>(n - 1));
    out.insert(out.end(), in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + n));
  };
  size_t pos = 0, k = 0;
  while (pos < len) {
    if (len - pos < t) {
      literal(pos, len - pos);
      break;
    }
    if (k == 0) k = run(pos);
    if (k >= t) {
      out.push_back(static_cast<uint8_t>(1 - static_cast<int>(k)));
      out.push_back(in[pos]);
      pos += k;
      k = 0;
      continue;
    }
    size_t length = m > 0 ? t : k;
    k = 0;
    while (pos + length < len) {
      const size_t r = run(pos + length);
      if (r >= t) {
        k = r;
        break;
      }
      length += r;
      if (length > 127) {
        k = length - 127;
        length = 127;
        break;
      }
    }
    literal(pos, length);
    pos += length;
  }
  return out;
}

TEST(RunLength, AgreesWithThePlainCoder) {
  std::mt19937 rng(11);
  // Three kinds of input: RandomRuns; bytes of three values (runs of every short length); runs of one
  // and two bytes, with a long run now and then in the longer inputs (literals longer than 127, cut
  // inside a run of two, or ending with the input at 127 bytes or either side of it).
  for (int mode : {0xFD, 0x03, 0x02, 0xFE, 0x01, 0x80}) {
    for (int trial = 0; trial < 300; ++trial) {
      // Every fourth input is 125 to 132 bytes long: a literal meets the end just before, at or after 127.
      const size_t n = trial % 4 == 0 ? 125 + static_cast<size_t>(trial / 4 % 8) : rng() % 600;
      std::vector<uint8_t> in = RandomRuns(rng, n);
      if (trial % 3 == 1) {
        for (uint8_t& b : in) b = static_cast<uint8_t>(rng() % 3);
      } else if (trial % 3 == 2) {
        uint8_t v = 0;
        for (size_t i = 0; i < n;) {
          const size_t r = n > 132 && rng() % 40 == 0 ? 3 + rng() % 150 : 1 + rng() % 2;
          v = static_cast<uint8_t>(v + 1 + rng() % 255);
          for (size_t j = 0; j < r && i < n; ++j) in[i++] = v;
        }
      }
      // Runs of one byte each cost two bytes in the modes below three.
      std::vector<uint8_t> out(2 * n + 2);
      out.resize(ZB_Compress(in.data(), out.data(), static_cast<uint32_t>(n), 1, static_cast<uint8_t>(mode)));
      EXPECT_EQ(out, PlainCode(in, static_cast<uint8_t>(mode))) << "mode " << mode << " trial " << trial;
    }
  }
}

// Packing for sub-passes: every packing mask against the byte-by-byte rule (output byte k ORs one table
// entry per input byte of its group), with tables of random bytes so that a byte taken from the wrong place
// or the wrong table shows, and lengths either side of whole groups of eight output bytes.
TEST(MaskPacking, AgreesWithTheByteRule) {
  std::mt19937 rng(23);
  std::vector<uint8_t> tables(4 * 4 * 256);
  for (uint8_t& b : tables) b = static_cast<uint8_t>(rng());
  UNI_ZB_GLOBAL g{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) g.maskTable[r][c] = &tables[static_cast<size_t>(r * 4 + c) * 256];
  // mask, table row, input bytes per output byte, lookups, first input byte, input bytes between lookups
  struct Case {
    uint16_t mask;
    int row, ratio, ways, first, stride;
  } cases[] = {
      {0x0300, 0, 8, 4, 0, 2}, {0x0003, 0, 8, 4, 1, 2}, {0x0C00, 1, 8, 4, 0, 2}, {0x000C, 1, 8, 4, 1, 2},
      {0x3000, 2, 8, 4, 0, 2}, {0x0030, 2, 8, 4, 1, 2}, {0xC000, 3, 8, 4, 0, 2}, {0x00C0, 3, 8, 4, 1, 2},
      {0x0303, 0, 4, 4, 0, 1}, {0x1111, 0, 4, 4, 0, 1}, {0x0C0C, 1, 4, 4, 0, 1}, {0x2222, 1, 4, 4, 0, 1},
      {0x3030, 2, 4, 4, 0, 1}, {0x4444, 2, 4, 4, 0, 1}, {0xC0C0, 3, 4, 4, 0, 1}, {0x8888, 3, 4, 4, 0, 1},
      {0x3333, 0, 2, 2, 0, 1}, {0x5555, 0, 2, 2, 0, 1}, {0xAAAA, 1, 2, 2, 0, 1}, {0xCCCC, 1, 2, 2, 0, 1},
  };
  for (const Case& c : cases) {
    for (uint32_t outBytes : {0u, 1u, 7u, 8u, 9u, 23u, 64u}) {
      // A length that leaves part of a group over: the part is not packed.
      const uint32_t n = outBytes * static_cast<uint32_t>(c.ratio) + (outBytes % 2 ? static_cast<uint32_t>(c.ratio) - 1 : 0);
      std::vector<uint8_t> in(n + 16), out(outBytes + 16, 0xEE);
      for (uint8_t& b : in) b = static_cast<uint8_t>(rng());
      std::vector<uint8_t> want(out);
      for (uint32_t k = 0; k < outBytes; ++k) {
        unsigned v = 0;
        for (int w = 0; w < c.ways; ++w)
          v |= g.maskTable[c.row][w][in[k * static_cast<uint32_t>(c.ratio) + static_cast<uint32_t>(c.first + w * c.stride)]];
        want[k] = static_cast<uint8_t>(v);
      }
      uint32_t len = n;
      ASSERT_EQ(ZBBitMask_Pack(&g, in.data(), out.data(), c.mask, &len), 1) << std::hex << c.mask;
      EXPECT_EQ(len, outBytes);
      EXPECT_EQ(out, want) << "mask " << std::hex << c.mask << std::dec << " bytes " << outBytes;
    }
  }
}

// The mask tables checked against their rules dot by dot.
TEST(MaskTables, FollowTheirRulesAndKeepTheQuirk) {
  auto bit = [](int v, int b) { return (v >> b) & 1; };
  const int16_t* one = plugin_a::weave_mask_1bit;
  const int16_t* two = plugin_a::weave_mask_2bit;
  EXPECT_EQ(one[0], 26);
  EXPECT_EQ(two[0], 26);
  int quirks = 0;
  for (int v = 0; v < 256; ++v) {
    for (int p = 0; p < 2; ++p)
      for (int h = 0; h < 2; ++h) {
        int w1 = 0, w2 = 0;
        const int in1[4] = {p, p + 2, p + 4, p + 6};
        const int in2[4] = {2 * p, 2 * p + 1, 2 * p + 4, 2 * p + 5};
        for (int i = 0; i < 4; ++i) {
          w1 |= bit(v, in1[i]) << ((h ? 0 : 4) + i);
          w2 |= bit(v, in2[i]) << ((h ? 0 : 4) + i);
        }
        EXPECT_EQ(one[1 + (p * 2 + h) * 256 + v], w1);
        EXPECT_EQ(two[1 + (p * 2 + h) * 256 + v], w2);
      }
    for (int p = 0; p < 4; ++p)
      for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(one[1025 + (p * 4 + q) * 256 + v], (bit(v, p) << (6 - 2 * q)) | (bit(v, p + 4) << (7 - 2 * q)));
        EXPECT_EQ(two[1025 + (p * 4 + q) * 256 + v],
                  (bit(v, 2 * p) << (6 - 2 * q)) | (bit(v, 2 * p + 1) << (7 - 2 * q)));
      }
    const int k1[6] = {0x55, 0xAA, 0x11, 0x22, 0x44, 0x88};
    const int k2[6] = {0x33, 0xCC, 0x03, 0x0C, 0x30, 0xC0};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(two[5121 + i * 256 + v], v & k2[i]);
      const int got = one[5121 + i * 256 + v];
      if (got != (v & k1[i])) {
        EXPECT_EQ(i, 4);
        EXPECT_EQ(got, 0x40);
        ++quirks;
      }
    }
  }
  EXPECT_EQ(quirks, 24);
  EXPECT_EQ(one[5121 + 4 * 256 + 0x45], 0x40);
  EXPECT_EQ(one[5121 + 4 * 256 + 0xF7], 0x40);
  EXPECT_EQ(one[5121 + 4 * 256 + 0x4D], 0x44);
}

// A fixture with an open engine whose command switches can be changed.
class Commands : public ::testing::Test {
 protected:
  TestTables tables;
  TestHost th{&tables.profile};
  UNI_ZB_GLOBAL* g = nullptr;
  void SetUp() override {
    PageSpec s;
    g = Open(s, &th.host);
    ASSERT_NE(g, nullptr);
  }
  void TearDown() override { ZbEnd(g); }
  std::vector<uint8_t> Take() {
    auto b = th.capture.bytes;
    th.capture.bytes.clear();
    return b;
  }
};

TEST_F(Commands, VerticalMoves) {
  HEAD_REC h{};
  h.top = 100 - g->init.topOffset;
  ASSERT_TRUE(SendVPosCommand(g, &h));
  EXPECT_EQ(Take(), Bytes({0x1B, 0x28, 0x76, 0x04, 0x00, 0x64, 0x00, 0x00, 0x00}));
  ASSERT_TRUE(SendVPosCommand(g, &h));  // no distance: nothing sent
  EXPECT_TRUE(Take().empty());
  g->cmdSetting.vPosLong = 0;
  g->status.vPos = 0;
  h.top = 20000 - g->init.topOffset;
  ASSERT_TRUE(SendVPosCommand(g, &h));
  EXPECT_EQ(Take(), Bytes({0x1B, 0x28, 0x76, 0x02, 0x00, 0xFF, 0x3F, 0x1B, 0x28, 0x76, 0x02, 0x00, 0x21, 0x0E}));
  EXPECT_EQ(g->status.vPos, 20000);
}

TEST_F(Commands, BackwardOrOverlongMovesFail) {
  HEAD_REC h{};
  for (int longForm : {1, 0}) {
    g->cmdSetting.vPosLong = longForm;
    g->status.vPos = 500;
    g->status.error = 0;
    h.top = 499 - g->init.topOffset;
    EXPECT_FALSE(SendVPosCommand(g, &h));
    EXPECT_EQ(g->status.error, ZB_ERR_COMMAND);
    EXPECT_EQ(g->status.vPos, 500);
  }
  g->cmdSetting.vPosLong = 1;
  g->status.vPos = 0;
  h.top = 0x7FFFFFF + 1 - g->init.topOffset;
  EXPECT_FALSE(SendVPosCommand(g, &h));
  EXPECT_TRUE(Take().empty());
}

TEST_F(Commands, RasterHeadersUnitsPositionsAndColours) {
  g->setting.compressOn = 1;
  g->init.bitsPerDot = 2;
  g->status.phase = ZB_PHASE_MIDDLE;
  g->zbData.maskCount = 1;
  g->zbData.nozzleBlock = 180;
  g->zbData.overlapNozzles = g->zbData.followNozzles = g->zbData.extraNozzles = 0;
  ASSERT_TRUE(SendRasterCommand2Head(g, 1440, 1));
  EXPECT_EQ(Take(), Bytes({0x1B, 0x69, 0x02, 0x01, 0x02, 0xA0, 0x05, 0xB4, 0x00}));

  g->zbData.maskCount = 4;
  g->init.hRes = 1440;
  g->init.vRes = 720;
  g->init.interval = 4;
  ASSERT_TRUE(SendRaster2HeadCommand(g));
  EXPECT_EQ(Take(), Bytes({0x1B, 0x28, 0x44, 0x04, 0x00, 0x40, 0x38, 0x50, 0x28}));

  g->init.leftOffset = 0;
  ASSERT_TRUE(SendHPosCommand(g, 100));
  EXPECT_EQ(Take(), Bytes({0x1B, 0x28, 0x24, 0x04, 0x00, 0x64, 0x00, 0x00, 0x00}));
  ASSERT_TRUE(SendHPosCommand(g, 0));
  EXPECT_TRUE(Take().empty());

  // The colour command is refused with the extended raster command, and sent without it.
  g->status.error = 0;
  EXPECT_FALSE(SendColorCommand(g, 2));
  EXPECT_EQ(g->status.error, ZB_ERR_COMMAND);
  g->cmdSetting.rasterCmdExt = 0;
  ASSERT_TRUE(SendColorCommand(g, 2));
  EXPECT_EQ(Take(), Bytes({0x1B, 0x72, 0x01}));
  g->cmdSetting.colorCmdLong = 1;
  ASSERT_TRUE(SendColorCommand(g, 2));
  EXPECT_EQ(Take(), Bytes({0x1B, 0x28, 0x72, 0x02, 0x00, 0x00, 0x01}));
  // The short raster header: its width counts the bits of one sub-pass row, so 1440 bytes in two
  // sub-passes at two bits per dot give 5760 (0x1680); the dot pitch is 10/3600 inch at 720 dpi.
  g->init.hRes = 720;
  g->zbData.maskCount = 2;
  ASSERT_TRUE(SendRasterCommand1Head(g, 1440, 30, 14));
  EXPECT_EQ(Take(), Bytes({0x1B, 0x2E, 0x01, 0x1E, 0x0A, 0x0E, 0x80, 0x16}));
  // A pitch the byte cannot give in whole 1/3600 inch is refused, not rounded to another pitch.
  const struct {
    uint16_t hRes;
    int32_t maskCount;
    int unit;  // 0: refused
  } pitches[] = {{1440, 2, 5}, {2880, 4, 5}, {1440, 1, 0}, {2880, 2, 0}, {12, 1, 0}, {15, 1, 240}};
  for (const auto& c : pitches) {
    g->init.hRes = c.hRes;
    g->zbData.maskCount = c.maskCount;
    g->status.error = 0;
    EXPECT_EQ(c.unit != 0, SendRasterCommand1Head(g, 64, 30, 14) != 0) << c.hRes << " " << c.maskCount;
    const std::vector<uint8_t> sent = Take();
    EXPECT_EQ(c.unit != 0 ? 0 : int{ZB_ERR_COMMAND}, g->status.error) << c.hRes << " " << c.maskCount;
    EXPECT_EQ(c.unit != 0 ? 8u : 0u, sent.size()) << c.hRes << " " << c.maskCount;
    if (sent.size() == 8) {
      EXPECT_EQ(c.unit, sent[4]) << c.hRes << " " << c.maskCount;
    }
  }
  g->status.error = 0;
  EXPECT_FALSE(SendRasterCommand2Head(g, 64, 0));
  EXPECT_EQ(g->status.error, ZB_ERR_COMMAND);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Commands, GateFailureAndParameterLimits) {
  EXPECT_FALSE(SendZBPrintModeCommand(g));  // the print-mode value -1 of every index row
  th.capture.refuseAfter = 0;
  g->status.error = 0;
  EXPECT_FALSE(SendCRCommand(g));
  EXPECT_EQ(g->status.error, ZB_ERR_COMMAND);
  th.capture.refuseAfter = -1;
  g->status.error = 0;
  std::vector<uint8_t> big(0x10000);
  EXPECT_FALSE(SendRasterCommandData(g, g->head, 0x10000, big.data(), 0));
  EXPECT_EQ(g->status.error, ZB_ERR_COMMAND);
  EXPECT_EQ(UniversalKOVR(g, ZB_C_NONE, 0, nullptr), 0);
  EXPECT_EQ(UniversalKOVR(g, 21, 0, nullptr), 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Commands, PackingKeepsTheSubPassDotsInOrder) {
  // 0x1111 with four sub-passes: 16 bytes become 4 and the band starts 3 dots to the right.
  ZbEnd(g);
  g = nullptr;
  TestTables t;
  auto modes = t.Copy(1);
  // Row 74 with four passes (one bit per dot to reach the 4:1 tables).
  int16_t* r = &modes[1 + 16 * 74];
  r[1] = 21;  // O = 21 with N = 7: four passes per raster
  t.Set(1, modes);
  TestHost host(&t.profile);
  PageSpec s;
  s.option = ZB_OPT_WEAVE;  // one bit per dot
  auto idx = t.Copy(1102);
  idx[1 + 13 * 3 + 7] = 1;  // let the 720x720 row take one bit per dot
  t.Set(1102, idx);
  g = Open(s, &host.host);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->zbData.maskCount, 4);
  std::vector<uint8_t> row(16);
  for (int i = 0; i < 16; ++i) row[i] = static_cast<uint8_t>(0x11 * (i % 2) | (i == 3 ? 0x10 : 0));
  std::vector<uint8_t> out(16);
  uint32_t len = 16;
  ASSERT_TRUE(ZBBitMask(g, row.data(), out.data(), &len, 0x1111, 1, 1));
  ASSERT_EQ(len, 4u);
  // Byte 0 of each group of four gives 0, byte 1 gives dots 3 and 7, byte 2 none, byte 3 dots 3 and 7.
  EXPECT_EQ(out[0], 0x33);
  g->head->mask = 0x1111;
  g->status.phase = ZB_PHASE_MIDDLE;
  EXPECT_EQ(CalcLeftOffset(g, g->head, 100), 103u);
  len = 16;
  g->status.error = 0;
  EXPECT_FALSE(ZBBitMask(g, row.data(), out.data(), &len, 0x1234, 1, 1));
  EXPECT_EQ(g->status.error, ZB_ERR_TABLE);
  EXPECT_FALSE(ZBBitMask(g, row.data(), out.data(), &len, 0x1111, 1, 3));
}

}  // namespace
