// Loading a colour table: header values, the grey axis by job kind, the diagonal block, the trailer,
// the grey-to-black table, and the tables the loader refuses.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fault_hook.h"
#include "colour_internal.h"
#include "plugin_a.h"
#include "service.h"
#include "test_tables.h"

namespace {

const uint8_t* greyNode(const LUT_STRUCT* lut, int i) {
  const int n = lut->grid[0];
  return lut->table + static_cast<size_t>(((i * n + i) * n + i) * lut->channels);
}

std::vector<int> bytes(const uint8_t* p, int n) { return std::vector<int>(p, p + n); }

TEST(ColourTableLoader, ReadsTheHeader) {
  TestTable t;
  t.ink_set = 2;
  t.dbg0 = 420;
  t.dbg255 = 90;
  t.ink_limit = 250;
  t.total_limit = -400;
  t.shift[0] = -5, t.shift[1] = -11, t.shift[2] = 4;
  t.rgb_reduce[0] = -1, t.rgb_reduce[2] = 7;
  t.cmy_reduce[1] = 200;
  t.saturation_boost = -20;
  Chain c;
  RunChain(c, TestCmm(), TestHt(), t.build());
  ASSERT_EQ(c.rc, CM_OK);
  const LUT_STRUCT* lut = c.lut();
  EXPECT_EQ(lut->ink_set, 1);
  EXPECT_EQ(lut->dot_gain[0], 420);
  EXPECT_EQ(lut->dot_gain[1], 90);
  EXPECT_EQ(lut->ink_limit[0], 250);
  EXPECT_EQ(lut->ink_limit[1], -400);
  EXPECT_EQ(lut->grid[3], 1);
  EXPECT_EQ(bytes(lut->nodes[2], 3), (std::vector<int>{0, 128, 255}));
  EXPECT_EQ(lut->cmm_id, 10);
  EXPECT_EQ(lut->ht_id, 200);
  const CM_STRUCT* cm = c.cm();
  EXPECT_EQ(cm->table_kind, '1');
  EXPECT_EQ(cm->shift[0], -5);
  EXPECT_EQ(cm->shift[1], -11);
  EXPECT_EQ(cm->shift[2], 4);
  EXPECT_EQ(cm->rgb_reduce[0], -1);
  EXPECT_EQ(cm->rgb_reduce[2], 7);
  EXPECT_EQ(cm->cmy_reduce[1], 200);
  EXPECT_EQ(cm->saturation_boost, -20);
  EXPECT_EQ(cm->resource_base, 0);
  ASSERT_NE(lut->trailer, nullptr);
  EXPECT_EQ(bytes(lut->trailer, 8), (std::vector<int>{4, 0, 0, 0, 1, 0, 220, 0}));

  t.trailer.clear();
  Chain none;
  RunChain(none, TestCmm(), TestHt(), t.build());
  ASSERT_EQ(none.rc, CM_OK);
  EXPECT_EQ(none.lut()->trailer, nullptr);
  EXPECT_EQ(none.lut()->trailer_handle, nullptr);
}

// Grey nodes after loading, by job: black-only for mono jobs (all inks with DA), the table's own
// composite grey in colour jobs, the diagonal block on GRAPH pages of a kind-2 table.
TEST(ColourTableLoader, GreyAxisByJob) {
  const struct {
    const char* what;
    uint8_t kind;
    int colour, method, doc_type, doc_override, grey_mode;
    std::vector<int> mid;  // grey node 1 (level 128)
  } cases[] = {
      {"mono job", '1', 0, CM_HT_ED, CM_DOC_PHOTO, 0, 0, {0, 0, 0, 77}},
      {"mono job with DA", '1', 0, CM_HT_DA, CM_DOC_PHOTO, 0, 0, {77, 77, 77, 77}},
      {"colour PHOTO keeps the table's grey", '1', 1, CM_HT_ED, CM_DOC_PHOTO, 0, 0, {127, 127, 127, 127}},
      {"grey mode 50 makes it black-only", '1', 1, CM_HT_ED, CM_DOC_PHOTO, 0, 50, {0, 0, 0, 77}},
      {"doc override 1 keeps the table's grey", '1', 0, CM_HT_ED, CM_DOC_PHOTO, 1, 0, {127, 127, 127, 127}},
      {"GRAPH on kind 2 takes the diagonal", '2', 1, CM_HT_ED, CM_DOC_GRAPH, 0, 0, {11, 12, 13, 14}},
      {"GRAPH on kind 3 keeps the table's grey", '3', 1, CM_HT_ED, CM_DOC_GRAPH, 0, 0, {127, 127, 127, 127}},
      {"PHOTO on kind 2 keeps the table's grey", '2', 1, CM_HT_ED, CM_DOC_PHOTO, 0, 0, {127, 127, 127, 127}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestTable t;
    t.kind = c.kind;
    t.grey = [](int i) { return static_cast<uint8_t>(i == 0 ? 255 : i == 1 ? 77 : 0); };
    t.diagonal = [](int i, int ch) { return static_cast<uint8_t>(i == 1 ? 11 + ch : i == 0 ? 255 : 0); };
    // Rows for both document types and the DA method.
    const char* index =
        "T\r\n\r\n//300\r\nH\r\n"
        "10\t200\tED\tPLAIN\t360\t360\tPHOTO\t0\t2\r\n10\t200\tED\tPLAIN\t360\t360\tBASE\t0\t2\r\n"
        "10\t200\tDA\tPLAIN\t360\t360\tPHOTO\t0\t2\r\n"
        "//\r\nNO-HT\tED\tDA\tDB\r\nPLAIN\r\nPHOTO\tR-COLORI\tGRAPH\tA-COLORI\tBASE\r\n//\r\n";
    CMM_INFO cmm = TestCmm();
    cmm.doc_type = c.doc_type;
    cmm.doc_override = c.doc_override;
    cmm.grey_mode = c.grey_mode;
    HT_INFO ht = TestHt(c.colour);
    ht.method = c.method;
    Chain chain;
    RunChain(chain, cmm, ht, t.build(), index);
    ASSERT_EQ(chain.rc, CM_OK);
    // GRAPH pages are rebuilt with the saturation boost and corrections; this table carries none that
    // move a grey node, and grey stays grey under saturation.
    EXPECT_EQ(bytes(greyNode(chain.lut(), 1), 4), c.mid);
  }
}

// Six-ink tables in colour jobs: the grey axis black is corrected for dot gain.
TEST(ColourTableLoader, SixInkBlackFollowsTheDotGain) {
  TestTable t;
  t.ink_set = 3;
  t.dbg0 = 200;
  t.dbg255 = 100;
  t.grey = [](int i) { return static_cast<uint8_t>(i == 0 ? 255 : i == 1 ? 128 : 0); };
  CMM_INFO cmm = TestCmm();
  cmm.grey_mode = 50;
  Chain c;
  RunChain(c, cmm, TestHt(1), t.build());
  ASSERT_EQ(c.rc, CM_OK);
  // G(128) = (25500 + (100 * 127 * 127 + 1) / 255) / 100 = 318; (128 * 255 + 159) / 318 = 103.
  EXPECT_EQ(bytes(greyNode(c.lut(), 1), 4), (std::vector<int>{0, 0, 0, 103}));
  // G(255) = 255 and G(0) = 510: black stays 255 and 0.
  EXPECT_EQ(greyNode(c.lut(), 0)[3], 255);
  EXPECT_EQ(greyNode(c.lut(), 2)[3], 0);
}

TEST(ColourTableLoader, MonoTableGivesEveryGreyBelowWhiteSomeBlack) {
  for (int ink_set : {1, 0}) {
    TestTable t;
    t.ink_set = ink_set;
    t.value = [](int c, int r, int, int, int) { return static_cast<uint8_t>(c == 3 ? (r >= 128 ? 0 : 255) : 0); };
    Chain c;
    RunChain(c, TestCmm(), TestHt(1), t.build());
    ASSERT_EQ(c.rc, CM_OK);
    const uint8_t* mono = c.lut()->mono;
    EXPECT_EQ(mono[255], 0);
    if (ink_set == 1) {
      EXPECT_EQ(mono[0], 255);
      EXPECT_EQ(mono[200], 1);  // 0 raised to 1
    } else {
      EXPECT_EQ(mono[0], 254);  // without an ink set full black is held back one step
      EXPECT_EQ(mono[200], 0);
    }
  }
}

TEST(ColourTableLoader, PlainPaperMonoJobUsesTheGivenGreyAxis) {
  CMM_INFO cmm = TestCmm();
  HT_INFO ht = TestHt(0);
  Chain c;
  RunChain(c, cmm, ht, std::vector<uint8_t>(static_cast<const uint8_t*>(GetLut(&plugin_a::profile, 10)),
                                             static_cast<const uint8_t*>(GetLut(&plugin_a::profile, 10)) + 19804));
  ASSERT_EQ(c.rc, CM_OK);
  const uint8_t axis[17] = {255, 234, 200, 174, 156, 140, 125, 113, 99, 89, 79, 69, 58, 46, 33, 19, 0};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(bytes(greyNode(c.lut(), i), 4), (std::vector<int>{0, 0, 0, axis[i]}));
  for (int i = 0; i < 17; ++i) EXPECT_EQ(c.lut()->mono[c.lut()->nodes[0][i]], i == 16 ? 0 : axis[i]);
}

// Halftone sets 300..399 with method DB run the inverse dot-gain edit over every table byte.
TEST(ColourTableLoader, InverseDotGainEdit) {
  TestTable t;
  t.dbg0 = 200;
  t.dbg255 = 100;
  t.value = [](int, int, int, int, int) { return static_cast<uint8_t>(128); };
  const char* index =
      "T\r\n\r\n//300\r\nH\r\n10\t300\tDB\tPLAIN\t360\t360\tPHOTO\t0\t2\r\n"
      "//\r\nNO-HT\tED\tDA\tDB\r\nPLAIN\r\nPHOTO\r\n//\r\n";
  HT_INFO ht = TestHt(1);
  ht.method = CM_HT_DB;
  Chain c;
  RunChain(c, TestCmm(), ht, t.build(), index);
  ASSERT_EQ(c.rc, CM_OK);
  EXPECT_EQ(c.lut()->ht_id, 300);
  for (int i = 0; i < 27 * 4; ++i) ASSERT_EQ(c.lut()->table[i], 103) << i;
}

// Tables the loader refuses as bad resources, before it allocates anything for them.
TEST(ColourTableLoader, RefusesTablesItCannotUseSafely) {
  const struct {
    const char* what;
    std::function<void(TestTable&)> edit;
    std::function<void(std::vector<uint8_t>&)> patch;
  } cases[] = {
      {"dot gain divisor 0", [](TestTable& t) { t.dbg0 = 0, t.dbg255 = 0; }, nullptr},
      {"dot gain divisor 0 at one level", [](TestTable& t) { t.dbg0 = 100, t.dbg255 = 0; }, nullptr},
      {"37 nodes", [](TestTable& t) { t.nodes.clear(); for (int i = 0; i < 37; ++i) t.nodes.push_back(static_cast<uint8_t>(i * 7 > 255 || i == 36 ? 255 : i * 7)); }, nullptr},
      {"one node", [](TestTable& t) { t.nodes = {0}; }, nullptr},
      {"nodes not ascending", [](TestTable& t) { t.nodes = {0, 200, 100, 255}; }, nullptr},
      {"repeated node", [](TestTable& t) { t.nodes = {0, 128, 128, 255}; }, nullptr},
      {"last node not 255", [](TestTable& t) { t.nodes = {0, 128, 254}; }, nullptr},
      {"no channels", [](TestTable& t) { t.channels = 0; }, nullptr},
      {"21 channels", [](TestTable& t) { t.channels = 21; }, nullptr},
      {"axes of different counts", nullptr, [](std::vector<uint8_t>& b) { b[73] = 4; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestTable t;
    if (c.edit) c.edit(t);
    std::vector<uint8_t> table = t.build();
    if (c.patch) c.patch(table);
    PrtFaultReset();
    {
      Chain chain;
      RunChain(chain, TestCmm(), TestHt(), table);
      EXPECT_EQ(chain.rc, CM_ERR_RESOURCE);
      EXPECT_EQ(chain.lut()->table, nullptr);
      EXPECT_EQ(chain.lut()->trailer, nullptr);
    }
    EXPECT_EQ(PrtFaultLiveBlocks(), 0);
  }
}

TEST(ColourTableLoader, ResizeResamplesOntoNewNodes) {
  Chain c;
  RunChain(c, TestCmm(), TestHt(), TestTable{}.build());
  ASSERT_EQ(c.rc, CM_OK);
  LUT_STRUCT* lut = c.lut();
  const int32_t nodes[5] = {0, 64, 0x100 + 128, 192, 255};  // only the low byte of a node counts
  ASSERT_EQ(CmResizeLut(lut, 5, nodes), CM_OK);
  EXPECT_EQ(lut->grid[0], 5);
  EXPECT_EQ(lut->grid[2], 5);
  EXPECT_EQ(bytes(lut->nodes[1], 5), (std::vector<int>{0, 64, 128, 192, 255}));
  // The test table is linear in each input: channel c = 255 - input c.
  const uint8_t* node = lut->table + ((1 * 5 + 2) * 5 + 3) * 4;
  EXPECT_EQ(bytes(node, 3), (std::vector<int>{191, 127, 63}));
  const int32_t bad[3] = {0, 200, 100};
  EXPECT_EQ(CmResizeLut(lut, 3, bad), CM_ERR_PARAM);
  EXPECT_EQ(CmResizeLut(lut, 1, nodes), CM_ERR_PARAM);
  EXPECT_EQ(CmResizeLut(lut, 37, nodes), CM_ERR_PARAM);
}

// A four-axis table loads with its fourth node list, keeps its grey nodes and skips the adjustments.
TEST(ColourTableLoader, FourAxisTable) {
  TestTable t;
  t.kind = 128;
  t.nw = 2;
  t.value = [](int c, int r, int g, int b, int w) {
    const int in[4] = {r, g, b, w};
    return static_cast<uint8_t>(c < 4 ? in[c] : 0);
  };
  CMM_INFO cmm = TestCmm();
  cmm.brightness = 40;
  Chain c;
  RunChain(c, cmm, TestHt(0), t.build());
  ASSERT_EQ(c.rc, CM_OK);
  const LUT_STRUCT* lut = c.lut();
  EXPECT_EQ(lut->grid[3], 2);
  EXPECT_EQ(lut->channels, 4);
  EXPECT_EQ(bytes(lut->nodes[3], 2), (std::vector<int>{0, 255}));
  uint8_t out[4];
  cmTranslateColor4D(lut, 128, 0, 255, 255, out);
  EXPECT_EQ(bytes(out, 4), (std::vector<int>{128, 0, 255, 255}));
  cmTranslateColor4D(lut, 10, 20, 30, 100, out);
  EXPECT_EQ(bytes(out, 4), (std::vector<int>{10, 20, 30, 100}));
  // RGB input through a four-axis table meets a black input of 0.
  EXPECT_EQ(lut->mono[200], 1);
}

}  // namespace
