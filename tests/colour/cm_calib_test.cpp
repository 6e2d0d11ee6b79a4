// Tone curves (no lasting effect) and the calibration path: opening, channel maps, reference values,
// the ink-curve choice and the curves applied to the table; the integer logarithm and power.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fault_hook.h"
#include "colour_internal.h"
#include "plugin_b.h"
#include "plugin_g.h"
#include "service.h"
#include "test_tables.h"

namespace {

TEST(ToneCurves, LeaveTheTableAsItWas) {
  TONE_CURVE_CMYK_TAG curves;
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 256; ++i) curves.curve[c][i] = static_cast<uint8_t>(255 - i);
  CM_TAG_LIST list{};
  list.count = 1;
  list.entries[0] = {CM_TAG_TONE_CURVE, &curves};
  for (int doc : {CM_DOC_PHOTO, CM_DOC_GRAPH}) {
    for (int ink_set : {1, 3}) {
      for (int16_t limit : {int16_t(255), int16_t(0)}) {  // a limit of 0 has nothing to scale by
        TestTable t;
        t.ink_set = ink_set;
        t.ink_limit = limit;
        CMM_INFO cmm = TestCmm();
        cmm.doc_type = doc;
        Chain without, with;
        RunChain(without, cmm, TestHt(), t.build());
        cmm.tag_list = &list;
        RunChain(with, cmm, TestHt(), t.build());
        ASSERT_EQ(with.rc, CM_OK);
        EXPECT_EQ(std::vector<uint8_t>(with.lut()->table, with.lut()->table + 108),
                  std::vector<uint8_t>(without.lut()->table, without.lut()->table + 108));
        EXPECT_EQ(std::vector<uint8_t>(with.lut()->mono, with.lut()->mono + 256),
                  std::vector<uint8_t>(without.lut()->mono, without.lut()->mono + 256));
      }
    }
  }
}

// Calibration resources in the style of the models that ship them: channel maps (980), reference
// values (990), the ink-curve index text (base + 900) and curve sets whose curve k is the constant k,
// so the table shows which curve each channel took.
struct CalibrationStore {
  std::vector<uint8_t> maps;
  std::vector<uint8_t> reference;
  std::string index;
  std::vector<uint8_t> curves;
  CalibrationStore()
      : maps({1, 0, 1, 2, 0xFE, 2, 3, 0, 1, 2, 0xFE, 3, 5, 0, 2, 4, 1, 3, 0xFE, 0xFF}),
        reference({50, 50, 50, 50}),
        index("IKT\r\n\r\n//300\r\nIKT-ID\r\n912\t0\tED\tPLAIN\t360\t360\tPHOTO\t0\t2\r\n"
              "//\r\nNO-HT\tED\tDA\tDB\r\nPLAIN\r\nPHOTO\r\n//\r\n"),
        curves(37 * 256) {
    for (int k = 0; k < 37; ++k)
      for (int i = 0; i < 256; ++i) curves[256 * k + i] = static_cast<uint8_t>(k);
  }
  const void* get(int id) const {
    if (id == 980) return maps.data();
    if (id == 990) return reference.data();
    if (id == 900) return index.c_str();
    if (id == 912) return curves.data();
    return nullptr;
  }
};

struct Block {
  std::vector<uint8_t> bytes;
  CM_TAG_LIST list{};
  Block(uint8_t key, std::vector<uint8_t> values, std::vector<uint8_t> end = {0xFE, 0xFF}) {
    bytes = {'C', 'W', ':', key};
    bytes.insert(bytes.end(), values.begin(), values.end());
    bytes.insert(bytes.end(), end.begin(), end.end());
    list.count = 1;
    list.entries[0] = {CM_TAG_CALIBRATION, bytes.data()};
  }
};

struct Calibrated {
  Chain chain;
  std::vector<int> ids;  // resources asked for after the colour table
  Calibrated(const Block& block, const CalibrationStore& store) {
    CMM_INFO cmm = TestCmm();
    cmm.tag_list = &block.list;
    RunChain(chain, cmm, TestHt(), TestTable{}.build());
    while (chain.rc == CM_OK && chain.next != -1) {
      ids.push_back(chain.next);
      const void* res = store.get(chain.next);
      if (!res) break;
      chain.rc = CmSetResource(chain.handle, res, &chain.next);
    }
  }
  // The channel values of one node (all nodes hold their channel's curve value after calibration).
  std::vector<int> node(int i) const { return std::vector<int>(chain.lut()->table + 4 * i, chain.lut()->table + 4 * i + 4); }
};

TEST(Calibration, OpensOnlyForAValidBlock) {
  const struct {
    const char* what;
    Block block;
    int next;
  } cases[] = {
      {"valid", Block(2, {50, 50, 50, 50}), 980},
      {"value 29", Block(2, {50, 29, 50, 50}), -1},
      {"value 71", Block(2, {50, 50, 71, 50}), -1},
      {"values 30 and 70", Block(2, {30, 70, 50, 50}), 980},
      {"no FF", Block(2, {50, 50, 50, 50}, {0xFE, 0xFE}), -1},
      {"not CW:", [] { Block b(2, {50, 50, 50, 50}); b.bytes[1] = 'X'; return b; }(), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Block block = c.block;
    block.list.entries[0].data = block.bytes.data();
    CMM_INFO cmm = TestCmm();
    cmm.tag_list = &block.list;
    Chain chain;
    RunChain(chain, cmm, TestHt(), TestTable{}.build());
    EXPECT_EQ(chain.rc, CM_OK);
    EXPECT_EQ(chain.next, c.next);
  }
  // No tag list, an empty one, or one without the calibration tag: the chain ends after the table.
  CM_TAG_LIST other{};
  other.count = 1;
  other.entries[0] = {CM_TAG_GAMMA, nullptr};
  const CM_TAG_LIST* lists[] = {nullptr, &other};
  for (const CM_TAG_LIST* tags : lists) {
    CMM_INFO cmm = TestCmm();
    cmm.tag_list = tags;
    Chain chain;
    RunChain(chain, cmm, TestHt(), TestTable{}.build());
    EXPECT_EQ(chain.rc, CM_OK);
    EXPECT_EQ(chain.next, -1);
  }
}

TEST(Calibration, CurvesByDifferenceAndChannelMap) {
  const CalibrationStore store;
  const struct {
    const char* what;
    uint8_t key;
    std::vector<uint8_t> values;
    std::vector<uint8_t> reference;
    std::vector<int> node;  // every node's four channels afterwards
  } cases[] = {
      {"equal values: the middle curve", 9, {50, 50, 50, 50}, {50, 50, 50, 50}, {10, 10, 10, 10}},
      {"each difference of 2 moves one curve", 9, {54, 50, 46, 70}, {50, 50, 50, 50}, {12, 10, 8, 20}},
      {"within the tolerance everywhere: the middle curve", 9, {52, 48, 50, 51}, {50, 50, 50, 50}, {10, 10, 10, 10}},
      {"key 2 maps channels 3, 0, 1, 2", 2, {54, 50, 46, 30}, {50, 50, 50, 50}, {10, 8, 0, 12}},
      {"mode 2: 37 curves, k = difference + 18", 9, {50, 51, 40, 60}, {2, 50, 50, 50, 50}, {18, 19, 8, 28}},
      {"reference values from the resource", 9, {40, 40, 40, 40}, {40, 60, 45, 40}, {10, 0, 7, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CalibrationStore s = store;
    s.reference = c.reference;
    Calibrated cal(Block(c.key, c.values), s);
    ASSERT_EQ(cal.chain.rc, CM_OK);
    EXPECT_EQ(cal.chain.next, -1);
    EXPECT_EQ(cal.ids, (std::vector<int>{980, 990, 900, 912}));
    EXPECT_EQ(cal.node(0), c.node);
    EXPECT_EQ(cal.node(26), c.node);
    EXPECT_EQ(cal.chain.cm()->calib, nullptr);
  }
}

// Each ink-curve set holds 21 curves that rise from 0 to 255; curve 10 is the identity.
void ExpectCurveSets(const ModelProfile& model, const std::vector<int>& sets) {
  for (int set : sets) {
    const RESOURCE_ENTRY* e = FindResource(model.luts, set);
    ASSERT_NE(e, nullptr) << set;
    ASSERT_EQ(e->size, 21u * 256u) << set;
    const auto* c = static_cast<const uint8_t*>(e->data);
    for (int k = 0; k < 21; ++k) {
      const uint8_t* curve = c + 256 * k;
      EXPECT_EQ(curve[0], 0) << set << " curve " << k;
      EXPECT_EQ(curve[255], 255) << set << " curve " << k;
      for (int i = 1; i < 256; ++i) ASSERT_GE(curve[i], curve[i - 1]) << set << " curve " << k << " at " << i;
      if (k == 10) {
        for (int i = 0; i < 256; ++i) ASSERT_EQ(curve[i], i) << set;
      }
    }
  }
}

// plugin_b's own calibration resources, on its PLAIN 360 x 360 one-bit table: the chain asks for the
// channel maps, the reference values, the ink-curve index text and the set of that print mode; with
// every value at its reference each channel takes curve 10, the identity, so the table is unchanged.
TEST(Calibration, PluginBResourcesLeaveAnUncalibratedTableAsItWas) {
  const ModelProfile& b = plugin_b::profile;
  const RESOURCE_ENTRY* table = FindResource(b.luts, 11);
  ASSERT_NE(table, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(table->data);
  const std::vector<uint8_t> tableBytes(bytes, bytes + table->size);
  CMM_INFO cmm = TestCmm();
  HT_INFO ht = TestHt();
  ht.bits_per_dot = 1;
  const char* index = static_cast<const char*>(GetLut(&b, 0));
  Chain plain;
  RunChain(plain, cmm, ht, tableBytes, index);
  ASSERT_EQ(plain.rc, CM_OK);
  ASSERT_EQ(plain.next, -1);

  const Block block(2, {50, 50, 50, 50});
  cmm.tag_list = &block.list;
  Chain cal;
  RunChain(cal, cmm, ht, tableBytes, index);
  std::vector<int> ids;
  while (cal.rc == CM_OK && cal.next != -1) {
    ids.push_back(cal.next);
    const void* res = GetLut(&b, cal.next);
    ASSERT_NE(res, nullptr) << cal.next;
    cal.rc = CmSetResource(cal.handle, res, &cal.next);
  }
  ASSERT_EQ(cal.rc, CM_OK);
  EXPECT_EQ(ids, (std::vector<int>{980, 990, 900, 911}));
  const size_t n = 17 * 17 * 17 * 4;
  EXPECT_EQ(std::vector<uint8_t>(cal.lut()->table, cal.lut()->table + n),
            std::vector<uint8_t>(plain.lut()->table, plain.lut()->table + n));

  ExpectCurveSets(b, {910, 911, 912, 913, 914, 916, 918, 919, 921, 922, 925, 926, 928, 929, 930, 931});
}

// plugin_g's channel maps each map the four inks of its tables onto themselves: every key runs the
// chain to its end on every colour table a print mode of its names, PHOTO and GRAPH, through the
// ink-curve set of that mode; with every value at its reference the table is as it was.
TEST(Calibration, PluginGEveryKeyOnEveryTableItsModesName) {
  const ModelProfile& g = plugin_g::profile;
  const auto* maps = static_cast<const uint8_t*>(GetLut(&g, 980));
  ASSERT_NE(maps, nullptr);
  std::vector<uint8_t> keys;
  for (const uint8_t* r = maps; *r != 0xFF; r += 6) {
    keys.push_back(r[0]);
    ASSERT_EQ(r[5], 0xFE) << "key " << int{r[0]};
    EXPECT_EQ(std::multiset<int>(r + 1, r + 5), (std::multiset<int>{0, 1, 2, 3})) << "key " << int{r[0]};
  }
  ASSERT_FALSE(keys.empty());
  // Runs the whole chain from the model's own resources; the ids asked for after the colour table.
  auto run = [&](Chain& chain, const CMM_INFO& cmm, const HT_INFO& ht) {
    std::vector<int> ids;
    chain.rc = CmNew(&cmm, &ht, 0, &chain.next, &chain.handle);
    for (int steps = 0; chain.rc == CM_OK && chain.next != -1 && steps < 16; ++steps) {
      if (steps >= 2) ids.push_back(chain.next);
      const void* res = GetLut(&g, chain.next);
      if (!res) {
        ADD_FAILURE() << "no resource " << chain.next;
        break;
      }
      chain.rc = CmSetResource(chain.handle, res, &chain.next);
    }
    return ids;
  };
  const size_t n = 17 * 17 * 17 * 4;
  for (const PRINT_MODE_TABLE* modes : {g.colourModes, g.monoModes})
    for (int r = 0; r < modes->count; ++r) {
      const PRINT_MODE_ROW& row = modes->rows[r];
      for (int doc : {CM_DOC_PHOTO, CM_DOC_GRAPH}) {
        SCOPED_TRACE(testing::Message() << (modes == g.colourModes ? "colour" : "mono") << " row " << r << " doc "
                                        << doc);
        CMM_INFO cmm = TestCmm();
        cmm.media = row.mediaType;
        cmm.doc_type = doc;
        HT_INFO ht = TestHt(modes == g.colourModes);
        ht.h_res = row.prtResX;
        ht.v_res = row.prtResY;
        ht.bits_per_dot = row.bitsPerPixel;
        Chain plain;
        EXPECT_TRUE(run(plain, cmm, ht).empty());
        ASSERT_EQ(plain.rc, CM_OK);
        for (uint8_t key : keys) {
          const Block block(key, {50, 50, 50, 50});
          cmm.tag_list = &block.list;
          Chain cal;
          const std::vector<int> ids = run(cal, cmm, ht);
          ASSERT_EQ(cal.rc, CM_OK) << "key " << int{key};
          ASSERT_EQ(cal.next, -1) << "key " << int{key};
          ASSERT_EQ(ids.size(), 4u) << "key " << int{key};
          EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 3), (std::vector<int>{980, 990, 900}));
          EXPECT_TRUE(ids[3] >= 910 && ids[3] <= 931) << ids[3];
          EXPECT_EQ(std::vector<uint8_t>(cal.lut()->table, cal.lut()->table + n),
                    std::vector<uint8_t>(plain.lut()->table, plain.lut()->table + n))
              << "key " << int{key};
          cmm.tag_list = nullptr;
        }
      }
    }
  std::vector<int> sets;
  for (int set = 910; set <= 931; ++set) sets.push_back(set);
  ExpectCurveSets(g, sets);
}

// Channel maps index rows of the curve block: a map naming a channel the table does not have, or
// holding fewer entries than the table has channels, is refused rather than written outside it.
TEST(Calibration, RefusesChannelMapsOutsideTheTable) {
  const struct {
    const char* what;
    uint8_t key;
  } cases[] = {{"key 3 names channels 5 and 4 of a 4-channel table", 3}, {"key 1 maps only three channels", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrtFaultReset();
    {
      Calibrated cal(Block(c.key, {50, 50, 50, 50}), CalibrationStore{});
      EXPECT_EQ(cal.chain.rc, CM_ERR_RESOURCE);
      EXPECT_EQ(cal.ids, (std::vector<int>{980}));
      EXPECT_EQ(cal.chain.cm()->calib, nullptr);
    }
    EXPECT_EQ(PrtFaultLiveBlocks(), 0);
  }
  // A later record with the key overrides an earlier bad one.
  CalibrationStore s;
  s.maps = {3, 9, 9, 9, 9, 0xFE, 3, 0, 1, 2, 3, 0xFE, 0xFF};
  Calibrated cal(Block(3, {54, 50, 50, 50}), s);
  EXPECT_EQ(cal.chain.rc, CM_OK);
  EXPECT_EQ(cal.node(0), (std::vector<int>{12, 10, 10, 10}));
}

TEST(Calibration, NoInkCurveRowFailsTheChain) {
  CalibrationStore s;
  s.index = "IKT\r\n\r\n//300\r\nIKT-ID\r\n912\t0\tED\tFINE\t360\t360\tPHOTO\t0\t2\r\n"
            "//\r\nNO-HT\tED\tDA\tDB\r\nPLAIN\tFINE\r\nPHOTO\r\n//\r\n";
  PrtFaultReset();
  {
    Calibrated cal(Block(9, {50, 50, 50, 50}), s);
    EXPECT_EQ(cal.chain.rc, CM_ERR_RESOURCE);
    EXPECT_EQ(cal.ids, (std::vector<int>{980, 990, 900}));
  }
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);
}

// A caller that stops feeding the chain half-way leaves an open calibration object; deleting the
// handle releases it.
TEST(Calibration, AbandonedChainLeavesNothingBehind) {
  PrtFaultReset();
  {
    Block block(9, {50, 50, 50, 50});
    CMM_INFO cmm = TestCmm();
    cmm.tag_list = &block.list;
    Chain chain;
    RunChain(chain, cmm, TestHt(), TestTable{}.build());
    ASSERT_EQ(chain.next, 980);
    EXPECT_NE(chain.cm()->calib, nullptr);
  }
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);
}

TEST(IntegerMaths, LogInt) {
  EXPECT_EQ(LogInt(1), 0);
  EXPECT_EQ(LogInt(12), 2 * 3466 + 5493);
  EXPECT_EQ(LogInt(58), 3466 + LogInt(29));
  EXPECT_EQ(LogInt(0), 0);    // no factors (and no endless division)
  EXPECT_EQ(LogInt(841), 0);  // 29 * 29 lies beyond the table's reach
  // Every prime up to 509 carries round(5000 ln p).
  for (long p = 2; p <= 509; ++p) {
    bool prime = true;
    for (long d = 2; d * d <= p; ++d) prime = prime && p % d != 0;
    if (prime) {
      EXPECT_EQ(LogInt(p), std::lround(5000 * std::log(static_cast<double>(p)))) << p;
    }
  }
}

TEST(IntegerMaths, IPower) {
  EXPECT_EQ(IPower(128, 150), 91);
  EXPECT_EQ(IPower(64, 180), 21);
  EXPECT_EQ(IPower(200, 220), 150);
  EXPECT_EQ(IPower(16, 50), 64);
  EXPECT_EQ(IPower(0, 300), 0);
  EXPECT_EQ(IPower(255, 100), 255);
  // Within one level of 255 * (a / 255) ^ (x / 100) over the gamma range the preview model allows.
  int off = 0;
  for (long x = 100; x <= 300; x += 5)
    for (long a = 0; a < 256; ++a)
      if (std::abs(IPower(a, x) - std::lround(255 * std::pow(a / 255.0, x / 100.0))) > 1) ++off;
  EXPECT_EQ(off, 0);
}

}  // namespace
