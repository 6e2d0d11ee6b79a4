// The colour module's variant behaviours (CM_VARIANT): the plain-paper rule, the wide index text and
// its capacities, the black channel by ink set with grey nodes and the neutral table kept aside, the ink
// pass of its own with CcTableAdjust, and calibration sparing the last of many channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "fault_hook.h"
#include "colour_internal.h"
#include "test_tables.h"

namespace {

constexpr CM_VARIANT kAll = {1, 1, 1, 1, 1};

std::string text(const char* version, const std::string& rows, const std::string& media = "PLAIN\tFINE\tSUPER",
                 const std::string& docs = "PHOTO\tR-COLORI\tGRAPH\tA-COLORI\tBASE", const char* after = "//") {
  return std::string("MODEL\r\n\r\n//") + version + "\t\t\r\nCMM-ID\tHT-ID\tHalftone\r\n" + rows +
         "//0\t1\t2\r\nNO-HT\tED\tDA\tDB\r\n" + media + "\r\n" + docs + "\r\n" + after + "\r\n";
}

std::string row(int id, const std::string& media, const char* doc = "PHOTO") {
  return std::to_string(id) + "\t200\tED\t" + media + "\t360\t360\t" + doc + "\t0\t2\r\n";
}

// The id the index text chooses for a job, and the handle's state after the choice.
struct Choice {
  int32_t id;
  int16_t version, grey_doc, ca, row_doc;
};

Choice choose(const std::string& t, const CM_VARIANT* variant, int media = 0, int colour = 1,
              int doc = CM_DOC_PHOTO) {
  CMM_INFO cmm = TestCmm();
  cmm.media = media;
  cmm.doc_type = doc;
  const HT_INFO ht = TestHt(colour);
  void* h = nullptr;
  int32_t next = 0;
  EXPECT_EQ(CmNewVariant(&cmm, &ht, variant, &next, &h), CM_OK);
  auto* cm = static_cast<CM_STRUCT*>(h);
  const int32_t id = cmGetLutID(cm, t.c_str());
  const Choice c{id, cm->index_version, cm->grey_doc_type, cm->ca_flag, cm->row_doc_type};
  CmDelete(h);
  return c;
}

TEST(ColourVariant, CcTableAdjust) {
  uint8_t half[256];
  for (int i = 0; i < 256; ++i) half[i] = static_cast<uint8_t>(i / 2);
  const struct {
    int32_t in[3], out[3];
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{100, 100, 100}, {50, 50, 50}},      // a grey becomes neutral[g] three times
      {{255, 255, 255}, {127, 127, 127}},
      {{0, 80, 120}, {0, 80, 120}},         // no common part: unchanged
      {{200, 100, 50}, {175, 75, 25}},      // (150*200+50*100+100)/200, (50*100+50*50+50)/100, (50*25+25)/50
      {{255, 255, 127}, {191, 191, 63}},    // (128*255+127*127+127)/255, (127*63+63)/127
      {{1, 1, 1}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    int32_t v[3] = {c.in[0], c.in[1], c.in[2]};
    CcTableAdjust(&v[0], &v[1], &v[2], half);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], c.out[i]) << c.in[0] << " " << c.in[1] << " " << c.in[2] << " @" << i;
  }
  uint8_t identity[256];
  for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
  for (int32_t a : {0, 7, 128, 255})
    for (int32_t b : {0, 33, 200}) {
      int32_t c = a, m = b, y = 90;
      CcTableAdjust(&c, &m, &y, identity);  // the identity table changes nothing
      EXPECT_EQ(c, a);
      EXPECT_EQ(m, b);
      EXPECT_EQ(y, 90);
    }
}

TEST(ColourVariant, PlainPaperRule) {
  const struct {
    const char* what;
    const CM_VARIANT* variant;
    int media, colour, doc, contrast;
    int doc_after, row_doc, contrast_after;
  } cases[] = {
      {"PHOTO on plain paper", &kAll, 0, 1, CM_DOC_PHOTO, 0, CM_DOC_PHOTO, CM_DOC_PHOTO, -10},
      {"GRAPH on plain paper becomes PHOTO", &kAll, 0, 1, CM_DOC_GRAPH, 20, CM_DOC_PHOTO, CM_DOC_PHOTO, 10},
      {"lowered as far as -50", &kAll, 0, 1, CM_DOC_GRAPH, -45, CM_DOC_PHOTO, CM_DOC_PHOTO, -50},
      {"-50 stays", &kAll, 0, 1, CM_DOC_GRAPH, -50, CM_DOC_PHOTO, CM_DOC_PHOTO, -50},
      {"NONE untouched", &kAll, 0, 1, CM_DOC_NONE, 0, CM_DOC_NONE, CM_DOC_BASE, 0},
      {"grey input untouched", &kAll, 0, 0, CM_DOC_GRAPH, 0, CM_DOC_GRAPH, CM_DOC_BASE, 0},
      {"other media untouched", &kAll, 1, 1, CM_DOC_GRAPH, 0, CM_DOC_GRAPH, CM_DOC_BASE, 0},
      {"framework: no rule", nullptr, 0, 1, CM_DOC_GRAPH, 0, CM_DOC_GRAPH, CM_DOC_BASE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMM_INFO cmm = TestCmm();
    cmm.media = c.media;
    cmm.doc_type = c.doc;
    cmm.contrast = c.contrast;
    const HT_INFO ht = TestHt(c.colour);
    void* h = nullptr;
    int32_t next = 0;
    ASSERT_EQ(CmNewVariant(&cmm, &ht, c.variant, &next, &h), CM_OK);
    const auto* cm = static_cast<const CM_STRUCT*>(h);
    EXPECT_EQ(cm->cmm.doc_type, c.doc_after);
    EXPECT_EQ(cm->row_doc_type, c.row_doc);
    EXPECT_EQ(cm->cmm.contrast, c.contrast_after);
    CmDelete(h);
  }
  // The lowest valid host contrast still builds a plain-paper GRAPH page.
  CMM_INFO cmm = TestCmm();
  cmm.doc_type = CM_DOC_GRAPH;
  cmm.contrast = -50;
  Chain chain;
  RunChain(chain, cmm, TestHt(), TestTable{}.build(), TestIndexText(), &kAll);
  EXPECT_EQ(chain.rc, CM_OK);
  EXPECT_EQ(chain.cm()->cmm_id, 10);  // the PHOTO row
}

TEST(ColourVariant, GreyDocumentType) {
  const std::string rows = row(10, "PLAIN") + row(40, "PLAIN", "BASE") + row(41, "PLAIN", "GRAPH");
  const struct {
    const char* what;
    const CM_VARIANT* variant;
    const char* version;
    const char* after;
    int colour;
    int32_t id;
    int16_t version_read, grey_doc, ca;
  } cases[] = {
      {"version 300: grey reads PHOTO rows", &kAll, "300", "BASE", 0, 10, 300, 4, 0},
      {"past 300: the named type", &kAll, "310", "BASE", 0, 40, 310, 4, 0},
      {"past 300: GRAPH named", &kAll, "310", "GRAPH", 0, 41, 310, 2, 0},
      {"unknown name: type 0", &kAll, "310", "// none", 0, 10, 310, 0, 0},
      {"CA sets the flag, type 0", &kAll, "310", "CA\t1", 0, 10, 310, 0, 1},
      {"digits above 2 are read", &kAll, "4xx", "BASE", 0, 40, 4 * 100 + ('x' - '0') * 11, 4, 0},
      {"digit 2 is not", &kAll, "250", "BASE", 0, 10, 200, 4, 0},
      {"colour input keeps its own rows", &kAll, "310", "BASE", 1, 10, 310, 4, 0},
      {"framework: only '3' is read", nullptr, "4xx", "BASE", 0, 10, 200, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Choice m = choose(text(c.version, rows, "PLAIN", "PHOTO\tR-COLORI\tGRAPH\tA-COLORI\tBASE", c.after),
                            c.variant, 0, c.colour);
    EXPECT_EQ(m.id, c.id);
    EXPECT_EQ(m.version, c.version_read);
    EXPECT_EQ(m.grey_doc, c.grey_doc);
    EXPECT_EQ(m.ca, c.ca);
  }
}

std::string names(const char* stem, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "\t" : "") + std::string(stem) + std::to_string(i);
  return s;
}

TEST(ColourVariant, WideIndexTextCapacities) {
  const std::string m49(49, 'M'), m50(50, 'M');
  std::string rows200;
  for (int i = 0; i < 200; ++i) rows200 += row(i == 0 ? 10 : 500 + i, i == 0 ? "PLAIN" : "FINE");
  const std::string docs = "PHOTO\tR-COLORI\tGRAPH\tA-COLORI\tBASE";
  const struct {
    const char* what;
    const CM_VARIANT* variant;
    std::string text;
    int media;
    int32_t id;
  } cases[] = {
      {"a media name of 49 characters", &kAll, text("300", row(11, m49), "PLAIN\t" + m49), 1, 11},
      {"50 characters: bad text", &kAll, text("300", row(11, "PLAIN"), "PLAIN\t" + m50), 0, 0},
      {"a row's name of 50 characters: bad text", &kAll, text("300", row(11, "PLAIN") + row(12, m50)), 0, 0},
      {"framework: past 11 characters matches nothing", nullptr,
       text("300", row(11, "PLAIN_PAPERS"), "PLAIN\tPLAIN_PAPERS"), 1, 0},
      {"64 media names", &kAll, text("300", row(11, "P63"), names("P", 64)), 63, 11},
      {"65 media names: bad text", &kAll, text("300", row(11, "P0"), names("P", 65)), 0, 0},
      {"framework: 65 media names", nullptr, text("300", row(11, "P64"), names("P", 65)), 64, 11},
      {"13 halftone names: bad text", &kAll,
       "//300\r\nC\r\n" + row(11, "PLAIN") + "//0\r\nNO-HT\tED\tDA\tDB\t" + names("H", 9) + "\r\nPLAIN\r\n" + docs +
           "\r\n//\r\n",
       0, 0},
      {"13 document names: bad text", &kAll, text("300", row(11, "PLAIN"), "PLAIN", docs + "\t" + names("D", 8)), 0, 0},
      {"a document name of 12 characters: bad text", &kAll, text("300", row(11, "PLAIN"), "PLAIN", docs + "\tDOCUMENTTYPE"), 0, 0},
      {"200 rows", &kAll, text("300", rows200), 0, 10},
      {"201 rows: bad text", &kAll, text("300", rows200 + row(12, "FINE")), 0, 0},
      {"framework: the 201st row is dropped", nullptr, text("300", rows200 + row(12, "PLAIN")), 0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(choose(c.text, c.variant, c.media).id, c.id);
  }
  // Through the chain, the bad text is a bad resource.
  Chain chain;
  RunChain(chain, TestCmm(), TestHt(), TestTable{}.build(),
           text("300", row(10, "PLAIN"), "PLAIN\t" + m50).c_str(), &kAll);
  EXPECT_EQ(chain.rc, CM_ERR_RESOURCE);
}

// An index text with PHOTO and BASE rows on media 1 (FINE), where the plain-paper rule does not reach.
const char* fineIndex() {
  static const std::string t = text("300", row(10, "FINE") + row(40, "FINE", "BASE"));
  return t.c_str();
}

CMM_INFO graphOnFine() {
  CMM_INFO cmm = TestCmm();
  cmm.media = 1;
  cmm.doc_type = CM_DOC_GRAPH;
  return cmm;
}

const uint8_t* node(const LUT_STRUCT* lut, int x, int y, int z) {
  const int n = lut->grid[0];
  return lut->table + ((static_cast<size_t>(x) * n + y) * n + z) * static_cast<size_t>(lut->channels);
}

TEST(ColourVariant, InkPassWithNeutralTableAndKeptGreyNodes) {
  TestTable t;
  t.neutral = [](int v) { return static_cast<uint8_t>(v / 2); };
  t.diagonal = [](int i, int c) { return static_cast<uint8_t>(10 * i + c + 1); };
  t.kind = '3';
  Chain base;
  RunChain(base, graphOnFine(), TestHt(), t.build(), fineIndex(), &kAll);
  ASSERT_EQ(base.rc, CM_OK);
  ASSERT_EQ(base.cm()->cmm_id, 40);
  const LUT_STRUCT* lut = base.lut();
  ASSERT_EQ(lut->keep_grey, 1);
  // Grey nodes end as the stored block.
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(node(lut, i, i, i)[c], 10 * i + c + 1) << i << " " << c;
  // Node (0, 0, 128): C, M, Y = 255, 255, 127 re-mapped to 191, 191, 63 (see CcTableAdjust), then
  // translated through a table whose colour channels are 255 - input.
  EXPECT_NEAR(node(lut, 0, 0, 1)[0], 191, 1);
  EXPECT_NEAR(node(lut, 0, 0, 1)[2], 63, 1);

  // A kind-1 table: the same corrections but no neutral step and no kept grey nodes.
  t.kind = '1';
  Chain photo;
  RunChain(photo, graphOnFine(), TestHt(), t.build(), fineIndex(), &kAll);
  ASSERT_EQ(photo.rc, CM_OK);
  EXPECT_EQ(node(photo.lut(), 0, 0, 1)[0], 255);
  EXPECT_EQ(node(photo.lut(), 0, 0, 1)[2], 127);
  EXPECT_EQ(node(photo.lut(), 1, 1, 1)[0], 127);  // the table's own grey node

  // Forced BASE rows (override 1) keep the grey flag but no block: the grey nodes stay the table's.
  CMM_INFO forced = graphOnFine();
  forced.doc_override = 1;
  t.kind = '3';
  Chain kept;
  RunChain(kept, forced, TestHt(), t.build(), fineIndex(), &kAll);
  ASSERT_EQ(kept.rc, CM_OK);
  EXPECT_EQ(node(kept.lut(), 1, 1, 1)[0], 127);
  EXPECT_EQ(node(kept.lut(), 2, 2, 2)[3], 0);  // white stays white
}

TEST(ColourVariant, BlackChannelAndGreyAxis) {
  CMM_INFO cmm = TestCmm();
  cmm.media = 1;       // off plain paper: the contrast stays
  cmm.grey_mode = 50;  // grey axis black-only
  HT_INFO da = TestHt();
  da.method = CM_HT_DA;
  const std::string index = text("300", row(10, "FINE") + "10\t200\tDA\tFINE\t360\t360\tPHOTO\t0\t2\r\n");
  {
    // Black-only grey nodes in every channel but black, whatever the method.
    TestTable t;
    Chain chain;
    RunChain(chain, cmm, da, t.build(), index.c_str(), &kAll);
    ASSERT_EQ(chain.rc, CM_OK);
    EXPECT_EQ(chain.cm()->black_channel, 3);
    EXPECT_EQ(node(chain.lut(), 1, 1, 1)[0], 0);
    EXPECT_EQ(node(chain.lut(), 1, 1, 1)[3], 127);
    Chain framework;
    RunChain(framework, cmm, da, t.build(), index.c_str());
    EXPECT_EQ(node(framework.lut(), 1, 1, 1)[0], 127);  // the framework's DA grey
  }
  {
    // Ink set 4: black is channel 5 and takes the inverse dot gain in colour jobs.
    TestTable t;
    t.ink_set = 4;
    t.channels = 6;
    t.dbg0 = 300;
    Chain chain;
    RunChain(chain, cmm, TestHt(), t.build(), index.c_str(), &kAll);
    ASSERT_EQ(chain.rc, CM_OK);
    EXPECT_EQ(chain.cm()->black_channel, 5);
    const int64_t h = cmDotGainDivisor(300, 100, 127);
    EXPECT_EQ(node(chain.lut(), 1, 1, 1)[5], (127 * 255 + h / 2) / h);
    EXPECT_EQ(node(chain.lut(), 1, 1, 1)[3], 0);
    EXPECT_EQ(chain.lut()->mono[128], node(chain.lut(), 1, 1, 1)[5]);  // the mono table reads channel 5
  }
  const struct {
    const char* what;
    TestTable table;
  } refused[] = {
      {"ink set 4 with four channels", [] { TestTable t; t.ink_set = 4; return t; }()},
      {"ink set 3 with a gain of 0", [] { TestTable t; t.ink_set = 3; t.dbg0 = 0; t.dbg255 = 0; return t; }()},
      {"four axes with a negative gain",
       [] { TestTable t; t.kind = 128; t.nw = 3; t.dbg0 = -100; t.dbg255 = 100; return t; }()},
      {"unequal grid counts", [] { TestTable t; return t; }()},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = c.table.build();
    if (std::string(c.what) == "unequal grid counts") bytes[73] = 2;
    Chain chain;
    RunChain(chain, cmm, TestHt(), bytes, index.c_str(), &kAll);
    EXPECT_EQ(chain.rc, CM_ERR_RESOURCE);
  }
}

TEST(ColourVariant, FourAxisBlackThroughInverseGain) {
  TestTable t;
  t.kind = 128;
  t.nw = 3;
  t.dbg0 = 200;
  t.value = [](int c, int, int, int, int w) { return static_cast<uint8_t>(c == 3 ? w : 90); };
  CMM_INFO cmm = TestCmm();
  cmm.grey_mode = 50;
  Chain chain;
  RunChain(chain, cmm, TestHt(), t.build(), TestIndexText(), &kAll);
  ASSERT_EQ(chain.rc, CM_OK);
  // The first three nodes (w = 0, 127, 255 at red, green, blue 0): colour channels 0, black through
  // the inverse of v(n) = 255 n / gain(n), which lies above the identity where the gain exceeds 255.
  const uint8_t* first = chain.lut()->table;
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[3], 0);
  EXPECT_GT(first[4 + 3], 127);
  EXPECT_EQ(first[8 + 3], 255);
  EXPECT_EQ(first[12], 90);  // the fourth node is not touched
}

}  // namespace

namespace {

TEST(ColourVariant, CalibrationSparesTheLastOfMoreThanSevenChannels) {
  uint8_t curves[8][256];
  for (auto& curve : curves)
    for (int v = 0; v < 256; ++v) curve[v] = static_cast<uint8_t>(255 - v);
  const struct {
    int channels, spare;
    bool lastCurved;
  } cases[] = {{8, 1, false}, {8, 0, true}, {7, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, variant " << c.spare);
    uint8_t table[8 * 8];
    std::fill(std::begin(table), std::end(table), 10);
    LUT_STRUCT lut{};
    lut.channels = c.channels;
    lut.grid[0] = lut.grid[1] = lut.grid[2] = 2;
    lut.grid[3] = 1;
    lut.table = table;
    CM_STRUCT cm{};
    cm.variant.calibration_spares_last_channel = c.spare;
    IC_STRUCT ic{};
    ic.curves = curves;
    ic.colour_handle = &cm;
    EXPECT_EQ(Ic2Lut(&ic, &lut), CM_OK);
    for (int node = 0; node < 8; ++node)
      for (int ch = 0; ch < c.channels; ++ch) {
        const bool curved = ch < c.channels - 1 || c.lastCurved;
        EXPECT_EQ(table[node * c.channels + ch], curved ? 245 : 10) << node << " " << ch;
      }
  }
}

}  // namespace

namespace {

// Each allocation and lock of the variant's chain refused in turn (GRAPH page on a kind-3 table: the
// grey-node buffer and the ink pass's table): the chain reports it and the handle leaves nothing held.
TEST(ColourVariant, RefusedMemoryFailsCleanly) {
  TestTable t;
  t.kind = '3';
  const std::vector<uint8_t> bytes = t.build();
  const std::string index = text("300", row(10, "FINE") + row(40, "FINE", "BASE"));
  CMM_INFO cmm = TestCmm();
  cmm.media = 1;
  cmm.doc_type = CM_DOC_GRAPH;
  for (int lock = 0; lock < 2; ++lock) {
    bool reached_end = false;
    for (int n = 1; !reached_end && n < 50; ++n) {
      SCOPED_TRACE(testing::Message() << (lock ? "lock " : "allocation ") << n);
      PrtFaultReset();
      lock ? PrtFaultFailNextLock(n) : PrtFaultFailNextAllocation(n);
      {
        Chain chain;
        RunChain(chain, cmm, TestHt(), bytes, index.c_str(), &kAll);
        if (chain.rc == CM_OK)
          reached_end = true;
        else
          EXPECT_TRUE(chain.rc == CM_ERR_LOCK || chain.rc == CM_ERR_ALLOC) << chain.rc;
      }
      EXPECT_EQ(PrtFaultLiveBlocks(), 0);
    }
    EXPECT_TRUE(reached_end);
  }
  PrtFaultReset();
}

}  // namespace
