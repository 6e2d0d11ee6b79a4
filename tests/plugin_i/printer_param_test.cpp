// The derived printer parameters over the shipped tables (values worked by hand from the tables) and over
// test tables that reach the SN data modes and refusals the shipped ones do not.
#include <gtest/gtest.h>

#include <vector>

#include "job_support.h"
#include "messages.h"
#include "printer_param.h"
#include "sn_blocks.h"

namespace {
using itest::Job;
using itest::Record;
using itest::Thrown;
using plugin_i::CPrinterParam;
using plugin_i::tagPRTPARAMSTRUCT;

// Expected outputs of one job, checked field by field against the record CPrinterParam derives;
// the Job keeps whatever keywords Record fills in for the ones a case leaves out.
struct ModeCase {
  Job job;
  int dot, printerWeave;
  unsigned f1, f2;
  int top, mono, mediaClass, resCode, paperClass, snGroup, snRow;
};

// Mono rows differ from colour ones by bit 0 of modeFlags2 (0x442C against 0x442D) and monoMode 1
// instead of -1. The RZPHOTO mono case reads exactly like a colour job. The one case with the
// sixth keyword ON is also the only one with bit 15 set (0xC42C).
TEST(PrinterParam, DerivedRecordOfModeRows) {
  // A4 is paper class 0, flag 0 on every row.
  const ModeCase cases[] = {
      {{"180", "DRAFT", "PLAIN", "COLOR", "OFF", "ON"}, 19, 0, 0x1805, 0xC42C, 180, -1, 0, 1539, 0, 1, 2},
      {{"360", "STD"}, 16, 0, 0x1805, 0x442C, 360, -1, 0, 1542, 0, 1, 3},
      {{"360", "STD", "PLAIN", "COLOR", "ON"}, 16, 1, 0x1805, 0x442C, 360, -1, 0, 1542, 0, 1, 3},
      {{"360", "FINE"}, 20, 0, 0x1805, 0x442C, 720, -1, 0, 1548, 0, 1, 4},
      {{"720", "SFINE"}, 21, 1, 0x1805, 0x442C, 720, -1, 0, 3084, 0, 1, 4},
      {{"720", "PHOTO", "SFINE"}, 18, 1, 0x1805, 0x442C, 720, -1, 3, 6156, 0, 1, 5},
      {{"720", "SPHOTO", "RZPHOTO"}, 18, 1, 0x1805, 0x442C, 720, -1, 11, 12300, 0, 2, 7},
      {{"360", "FINE", "OHP"}, 16, 1, 0x1805, 0x442C, 720, -1, 9, 1548, 0, 2, 7},
      // Mono: the woven row comes first; PHOTO is 1440 x 720 two bits a dot with super weave.
      {{"360", "STD", "PLAIN", "MONO"}, 16, 1, 0x1805, 0x442D, 42, 1, 0, 1542, 0, 1, 3},
      {{"720", "PHOTO", "PLAIN", "MONO"}, 18, 1, 0x1805, 0x442D, 84, 1, 0, 6156, 0, 1, 5},
      // A mono job on RZPHOTO prints as colour: the colour table's row.
      {{"720", "SFINE", "RZPHOTO", "MONO"}, 17, 1, 0x1805, 0x442C, 720, -1, 11, 3084, 0, 2, 7},
  };
  for (const ModeCase& c : cases) {
    // Names the whole job, weave keyword included, so a failing row can be told apart from its
    // neighbours.
    SCOPED_TRACE(std::string(c.job.resolution) + " " + c.job.level + " " + c.job.media + " " + c.job.format +
                 " weave " + c.job.weave);
    const plugin_i::tagPRTSTRUCT3 rec = Record(c.job);
    const CPrinterParam pp(&rec);
    // p refers into pp, so it is only valid while pp is in scope.
    const tagPRTPARAMSTRUCT& p = pp.Param();
    EXPECT_EQ(p.dotSize, c.dot);
    EXPECT_EQ(p.printerWeave, c.printerWeave);
    EXPECT_EQ(p.printerWeaveSwitch, 0);  // every row's weave key equals the weave request
    EXPECT_EQ(p.modeFlags1, c.f1);
    EXPECT_EQ(p.modeFlags2, c.f2);
    EXPECT_EQ(p.leftOffsetMode, 1);
    EXPECT_EQ(p.topAdjust, c.top);
    EXPECT_EQ(p.bottomAdjust, 0);
    EXPECT_EQ(p.altTopAdjust, 0);
    EXPECT_EQ(p.monoMode, c.mono);
    EXPECT_EQ(p.mediaClass, c.mediaClass);
    EXPECT_EQ(p.resolutionCode, c.resCode);
    EXPECT_EQ(p.paperClass, c.paperClass);
    EXPECT_EQ(p.paperFlag, 0);
    EXPECT_EQ(p.snGroup, c.snGroup);
    EXPECT_EQ(p.snRow, c.snRow);
    EXPECT_EQ(p.snDataMode, 0);
    EXPECT_EQ(p.snDataLength, 92);
    // The plane count follows the record's print format: 4 when it is non-zero, 1 when it is zero.
    EXPECT_EQ(p.planes, rec.common.prtFormat ? 4 : 1);
    EXPECT_EQ(p.halftoneParam[0], 1);
    EXPECT_EQ(p.halftoneParam[1], 0);
    EXPECT_EQ(p.halftoneParam[2], 0);
    // A selector of -1 on the first entry means the shipped tables fill neither list; SNRefusals
    // shows filled entries with selectors from 0.
    EXPECT_EQ(p.snSelections[0].selector, -1);
    EXPECT_EQ(p.dryTimes[0].selector, -1);
    EXPECT_EQ(p.scaledOffset, 0);
    EXPECT_EQ(p.gapFeed, -1);
  }
}

TEST(PrinterParam, MediaOutputs) {
  struct {
    const char* media;
    const char* resolution;
    const char* level;
    int cm, paperType, thickness, mediaCode;
  } const cases[] = {{"PLAIN", "720", "SFINE", 0, 0, 1, 1},
                     {"SFINE", "720", "SFINE", 2, 3, 1, 5},
                     {"RZPHOTO", "720", "SFINE", 18, 17, 2, -1},
                     {"OHP", "360", "FINE", 3, 1, -1, 6}};
  // Each medium is checked at one resolution and level, and the medium is named on failure.
  for (const auto& c : cases) {
    const plugin_i::tagPRTSTRUCT3 rec = Record({c.resolution, c.level, c.media});
    const CPrinterParam pp(&rec);
    const tagPRTPARAMSTRUCT& p = pp.Param();
    EXPECT_EQ(p.cmMediaCode, c.cm) << c.media;
    EXPECT_EQ(p.weavePaperType, c.paperType) << c.media;
    EXPECT_EQ(p.paperThickness, c.thickness) << c.media;
    EXPECT_EQ(p.printerMediaCode, c.mediaCode) << c.media;
  }
}

TEST(PrinterParam, SNBlockOfPlainA4) {
  const auto std360 = itest::SNBlock360x360();
  const auto sfine720 = itest::SNBlock720x720();
  for (const auto& c : {std::make_pair(Job{"360", "STD"}, std360), std::make_pair(Job{"720", "SFINE"}, sfine720)}) {
    const plugin_i::tagPRTSTRUCT3 rec = Record(c.first);
    const CPrinterParam pp(&rec);
    const tagPRTPARAMSTRUCT& p = pp.Param();
    // Only the first 100 bytes of snData are compared.
    EXPECT_EQ(std::vector<uint8_t>(p.snData, p.snData + 100), c.second) << c.first.resolution;
  }
  // Byte 8 of each record is the printable-pair flag, byte 6 the duplex code.
  for (const auto& c : {std::make_pair(1 << 4, std::make_pair(0, 1)), std::make_pair(1 << 12, std::make_pair(1, 0)),
                        std::make_pair(3 << 12, std::make_pair(2, 0)), std::make_pair(1 << 13, std::make_pair(0, 0))}) {
    // Record's second argument is the ex flag word. 1<<4 alone gives flag 1 and duplex 0; 1<<12
    // gives duplex 1 and flag 0; 3<<12 gives duplex 2; 1<<13 gives both 0.
    const plugin_i::tagPRTSTRUCT3 rec = Record({"360", "STD"}, c.first);
    const CPrinterParam pp(&rec);
    const tagPRTPARAMSTRUCT& p = pp.Param();
    // The two records start at bytes 0 and 46, since the data length of 92 splits into two 46-byte
    // halves.
    for (int r : {0, 46}) {
      EXPECT_EQ(p.snData[r + 6], c.second.first) << std::hex << c.first;
      EXPECT_EQ(p.snData[r + 8], c.second.second) << std::hex << c.first;
    }
  }
}

TEST(PrinterParam, RefusesColourTypeAndExBit31) {
  plugin_i::tagPRTSTRUCT3 rec = Record({"360", "STD"});
  // Print format 5 is refused.
  rec.common.prtFormat = 5;
  EXPECT_EQ(Thrown([&] { CPrinterParam p(&rec); }), kIllegalParameterException);
  rec = Record({"360", "STD"});
  // A fresh record has bit 31 of exFlags set. Clearing it is refused, and setting it again builds:
  // the empty string from Thrown means nothing was thrown.
  rec.common.exFlags &= 0x7FFFFFFF;
  EXPECT_EQ(Thrown([&] { CPrinterParam p(&rec); }), kIllegalParameterException);
  rec.common.exFlags |= INT32_MIN;
  EXPECT_EQ(Thrown([&] { CPrinterParam p(&rec); }), "");
}

class PrinterParamTables : public testing::Test {
 protected:
  // Overrides are shared by every test, so they are cleared to keep one test's chains from
  // reaching the next.
  void TearDown() override { itest::Overrides().clear(); }
  // Chain 21000 with the given SN data mode, length and extra pairs.
  static void JobChain(int16_t mode, int16_t length, std::vector<std::pair<int16_t, int16_t>> extra = {}) {
    // Keys 12600 and 12601 carry the SN data mode and length given to JobChain.
    std::vector<std::pair<int16_t, int16_t>> pairs = {{12000, 1}, {12001, 0}, {12002, 0}, {12003, 0},
                                                      {12600, mode}, {12601, length}};
    pairs.insert(pairs.end(), extra.begin(), extra.end());
    itest::SetChain(21000, pairs, 30000);
  }
  // Builds from the test tables with whatever overrides are set and returns what was thrown. out
  // is written only when construction finished.
  static std::string Build(int32_t ex = 0, tagPRTPARAMSTRUCT* out = nullptr) {
    const plugin_i::tagPRTSTRUCT3 rec = Record({"360", "STD"}, ex);
    return Thrown([&] {
      CPrinterParam p(&rec, itest::TestTables);
      if (out) *out = p.Param();
    });
  }
};

TEST_F(PrinterParamTables, ModeFlags2WithoutBit14StopsAfterTheJobChain) {
  // The colour PLAIN 360 x 360 row with mode flags 2 = 0x002C.
  itest::SetChain(20500, {{11000, 16}, {11001, 0}, {11002, 24}, {11003, 5}, {11004, 0}, {11005, 44}, {11010, 360},
                          {11011, 0}, {12100, 7}},
                  30100);
  // Zeroed first, so every -1 checked below comes from the build itself.
  tagPRTPARAMSTRUCT p{};
  ASSERT_EQ(Build(0, &p), "");
  EXPECT_EQ(p.modeFlags2, 0x2C);
  EXPECT_EQ(p.halftoneParam[0], 1);  // 21000 ran
  EXPECT_EQ(p.mediaClass, 0);        // 20000 ran
  EXPECT_EQ(p.resolutionCode, -1);
  EXPECT_EQ(p.paperClass, -1);
  EXPECT_EQ(p.snGroup, -1);
  EXPECT_EQ(p.snRow, -1);
  EXPECT_EQ(p.paperFlag, -1);
  // ASSERT stops at the first byte that is not 0xFF instead of reporting up to 100 failures.
  for (uint8_t b : p.snData) ASSERT_EQ(b, 0xFF);
  EXPECT_EQ(p.altTopAdjust, -1);  // outputs the row does not give
  EXPECT_EQ(p.monoMode, -1);
}

TEST_F(PrinterParamTables, ModeOutsideZeroToThreeSwitchesTheSNDataOff) {
  JobChain(4, 92);
  tagPRTPARAMSTRUCT p{};
  ASSERT_EQ(Build(0, &p), "");
  // Mode 4 makes the build clear bit 14 of the second flag word (0x442C to 0x042C) and bit 0 of
  // the first (0x1805 to 0x1804), and no paper class is derived.
  EXPECT_EQ(p.modeFlags2, 0x042C);  // bit 14 cleared
  EXPECT_EQ(p.modeFlags1, 0x1804);  // bit 0 cleared
  EXPECT_EQ(p.paperClass, -1);
}

TEST_F(PrinterParamTables, SNMode2IsOneRecordWithItsChecksum) {
  JobChain(2, 20);
  itest::SetChain(26000, {{21000, 0x1234}, {22007, 5}, {23001, 0x0A0B}, {22017, 0x77}}, 30200);
  // Pairs of ex bits and the flag byte 8 should hold: none gives 0, bit 4 gives 1, bits 4 and 16
  // give 3.
  for (const auto& c : {std::make_pair(0, 0), std::make_pair(1 << 4, 1), std::make_pair((1 << 16) | (1 << 4), 3)}) {
    tagPRTPARAMSTRUCT p{};
    // 1<<12 is always set, so duplex byte 6 is 1 in every expected record.
    ASSERT_EQ(Build(c.first | (1 << 12), &p), "");
    std::vector<uint8_t> expected = {0x34, 0x0B, 0x0A, 0xFF, 0xFF, 0xFF, 1, 5, static_cast<uint8_t>(c.second)};
    expected.resize(17, 0xFF);
    expected.push_back(0x77);
    // The checksum adds bytes 0 to 17 and is stored low byte at 18, high byte at 19, which fills
    // the 20-byte length. The rest of the 100 bytes stays 0xFF.
    unsigned sum = 0;
    for (uint8_t b : expected) sum += b;
    expected.push_back(static_cast<uint8_t>(sum));
    expected.push_back(static_cast<uint8_t>(sum >> 8));
    expected.resize(100, 0xFF);
    EXPECT_EQ(std::vector<uint8_t>(p.snData, p.snData + 100), expected) << c.first;
    EXPECT_EQ(p.snPass, -1);
  }
}

TEST_F(PrinterParamTables, SNRefusals) {
  struct Case {
    const char* name;
    int16_t mode, length;
    std::vector<std::pair<int16_t, int16_t>> snChain;
    std::vector<std::pair<int16_t, int16_t>> jobExtra;
  };
  std::vector<std::pair<int16_t, int16_t>> selections, dryTimes;
  // 17 entries in each list, one past the 16 the build accepts. Each dry time takes two pairs:
  // selector key 12200 and value key 12201.
  for (int i = 0; i < 17; ++i) {
    selections.push_back({12300, static_cast<int16_t>(i)});
    dryTimes.push_back({12200, static_cast<int16_t>(i)});
    dryTimes.push_back({12201, 1});
  }
  const Case cases[] = {
      {"length 1", 0, 1, {{21000, 1}}, {}},
      {"length 101", 1, 101, {{21000, 1}}, {}},
      {"mode 0 word past the half block", 0, 20, {{21004, 1}, {21005, 1}}, {}},
      {"mode 0 byte past the half block", 0, 20, {{22010, 1}}, {}},
      {"checksum bytes", 2, 20, {{22018, 1}}, {}},
      {"duplex byte past a short record", 3, 8, {{22000, 1}}, {}},
      {"unknown key", 1, 20, {{24000, 1}}, {}},
      {"17 selections", 1, 20, {{21000, 1}}, selections},
      {"17 dry times", 1, 20, {{21000, 1}}, dryTimes},
  };
  for (const Case& c : cases) {
    // Chains from the previous case are cleared so that each case fails for its own reason.
    itest::Overrides().clear();
    JobChain(c.mode, c.length, c.jobExtra);
    itest::SetChain(26000, c.snChain, 30200);
    // Every refusal reaches the caller as the load-resource exception.
    EXPECT_EQ(Build(), kLoadResourceException) << c.name;
  }
  // The limits themselves pass: 16 of each list, a word ending on the last byte of a half block.
  selections.pop_back();
  // 32 pairs are 16 dry times, matching the 16 selections left by pop_back.
  dryTimes.resize(32);
  for (const auto& extra : {selections, dryTimes}) {
    itest::Overrides().clear();
    JobChain(0, 20, extra);
    // In mode 0 with length 20, the high byte 0x01 of this word lands on byte 9, the last of the
    // first 10-byte half, and again on byte 19.
    itest::SetChain(26000, {{21004, 0x0102}}, 30200);
    tagPRTPARAMSTRUCT p{};
    ASSERT_EQ(Build(0, &p), "");
    // The list size tells the two runs apart: 16 pairs for selections, 32 for dry times.
    const plugin_i::tagSELECTPAIR last = extra.size() == 16 ? p.snSelections[15] : p.dryTimes[15];
    EXPECT_EQ(last.selector, extra.size() == 16 ? 0 : 15);
    EXPECT_EQ(last.value, extra.size() == 16 ? 15 : 1);
    EXPECT_EQ(p.snData[9], 0x01);  // byte 8 is the printable-pair flag's
    EXPECT_EQ(p.snData[19], 0x01);
  }
}

TEST_F(PrinterParamTables, ModeChainNeedsBothFlagBytes) {
  for (int16_t missing : {11002, 11003}) {
    std::vector<std::pair<int16_t, int16_t>> pairs = {{11000, 16}, {11001, 0}, {11002, 24}, {11003, 5},
                                                      {11004, 68},  {11005, 44}, {11010, 360}, {11011, 0}};
    // -1 stands for the absent value, so each run drops one of the two flag bytes from an
    // otherwise full mode chain, and each is refused.
    for (auto& pr : pairs)
      if (pr.first == missing) pr.second = -1;
    itest::SetChain(20500, pairs, 30100);
    EXPECT_EQ(Build(), kLoadResourceException) << missing;
  }
}

}  // namespace
