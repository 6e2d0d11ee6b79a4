// User adjustments: the preview model's checks and tone tables, saturation, edge enhancement, the ink
// corrections, and the table rebuild through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fault_hook.h"
#include "colour_internal.h"
#include "plugin_c.h"
#include "plugin_e.h"
#include "plugin_f.h"
#include "test_tables.h"

namespace {

struct Model {
  void* handle = nullptr;
  int32_t rc;
  Model(const CMM_INFO& cmm, int32_t level = 0, int32_t layout = 1) { rc = PreviewNew(&cmm, &level, layout, &handle); }
  ~Model() { PreviewDelete(handle); }
  const PREVIEW_STRUCT* p() const { return static_cast<const PREVIEW_STRUCT*>(handle); }
};

void setWord(CMM_INFO& cmm, int word, int32_t v) {
  int32_t* words[] = {&cmm.mode, &cmm.brightness, &cmm.contrast, &cmm.saturation,
                      &cmm.red_offset, &cmm.green_offset, &cmm.blue_offset};
  *words[word] = v;
}

CMM_INFO withTags(const CM_TAG_LIST* list) {
  CMM_INFO cmm{};
  cmm.tag_list = list;
  return cmm;
}

TEST(PreviewModel, ChecksLayoutThenValuesThenLevelAndGamma) {
  const struct {
    const char* what;
    int field;  // CMM_INFO word 1..6 to set, 0 for mode, -1 none
    int32_t value;
    int32_t level, layout, gamma;
    int32_t rc;
  } cases[] = {
      {"defaults", -1, 0, 0, 1, 0, CM_OK},
      {"layout 7", -1, 0, 0, 7, 0, CM_OK},
      {"layout 4", -1, 0, 0, 4, 0, CM_ERR_LAYOUT},
      {"mode 1", 0, 1, 0, 1, 0, CM_ERR_ADJUST},
      {"layout before values", 1, 51, 0, 0, 0, CM_ERR_LAYOUT},
      {"values before level", 2, -51, 4, 1, 0, CM_ERR_ADJUST},
      {"level 4", -1, 0, 4, 1, 0, CM_ERR_ENHANCE},
      {"level -1", -1, 0, -1, 1, 0, CM_ERR_ENHANCE},
      {"level 3", -1, 0, 3, 1, 0, CM_OK},
      {"gamma 99", -1, 0, 0, 1, 99, CM_ERR_ENHANCE},
      {"gamma 301", -1, 0, 0, 1, 301, CM_ERR_ENHANCE},
      {"gamma 100", -1, 0, 0, 1, 100, CM_OK},
      {"gamma 300", -1, 0, 0, 1, 300, CM_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CM_TAG_LIST list{};
    list.count = 1;
    list.entries[0] = {CM_TAG_GAMMA, &c.gamma};
    CMM_INFO cmm = withTags(c.gamma ? &list : nullptr);
    if (c.field >= 0) setWord(cmm, c.field, c.value);
    PrtFaultReset();
    {
      Model m(cmm, c.level, c.layout);
      EXPECT_EQ(m.rc, c.rc);
      if (c.rc != CM_OK) {
        EXPECT_EQ(m.handle, nullptr);
      }
    }
    EXPECT_EQ(PrtFaultLiveBlocks(), 0);
  }
  // Each adjustment at its bounds and just outside.
  for (int field = 1; field <= 6; ++field) {
    for (int32_t v : {-51, -50, 50, 51}) {
      CMM_INFO cmm{};
      setWord(cmm, field, v);
      Model m(cmm);
      EXPECT_EQ(m.rc, (v == -51 || v == 51) ? CM_ERR_ADJUST : CM_OK) << "word " << field << " = " << v;
    }
  }
}

TEST(PreviewModel, NeutralSettingsGiveIdentityTables) {
  const int32_t zero_gamma = 0;
  CM_TAG_LIST list{};
  list.count = 1;
  list.entries[0] = {CM_TAG_GAMMA, &zero_gamma};  // 0 counts as the default gamma
  for (const CM_TAG_LIST* tags : {static_cast<const CM_TAG_LIST*>(nullptr), static_cast<const CM_TAG_LIST*>(&list)}) {
    Model m(withTags(tags));
    ASSERT_EQ(m.rc, CM_OK);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(m.p()->red_table[i], i);
      ASSERT_EQ(m.p()->blue_table[i], i);
    }
  }
}

TEST(PreviewModel, ToneTables) {
  int64_t t[256];
  // Brightness 20: c = 125, k = 179, q = 460.
  cmToneTable(20, 0, t);
  EXPECT_EQ(t[100], 125);
  EXPECT_EQ(t[200], 244);
  EXPECT_EQ(t[255], 255);
  // Contrast -50 squeezes towards the middle; contrast 50 spreads (c = 200, k1 = 96, k2 = 160).
  cmToneTable(0, -50, t);
  EXPECT_EQ(t[0], 64);
  EXPECT_EQ(t[255], 191);
  cmToneTable(0, 50, t);
  EXPECT_EQ(t[50], 9);
  EXPECT_EQ(t[128], 128);
  EXPECT_EQ(t[200], 244);
  // Brightness and contrast 50 together: the cubic below level 96 passes 32 bits from level 85
  // (474 * 174^3 at level 90); computed wide those levels are full, not wrapped round to dark.
  cmToneTable(50, 50, t);
  for (int i = 85; i < 96; ++i) EXPECT_EQ(t[i], 255) << i;
  // Every allowed pair stays within 0..255 (the sanitizer build also sees no overflow).
  for (int b = -50; b <= 50; ++b)
    for (int c = -50; c <= 50; ++c) {
      cmToneTable(b, c, t);
      for (int i = 0; i < 256; ++i) ASSERT_TRUE(t[i] >= 0 && t[i] <= 255) << b << " " << c << " " << i;
    }
}

TEST(PreviewModel, OffsetsGammaSmoothingAndCurves) {
  const int32_t gamma = 180;
  uint8_t curves[768];
  for (int i = 0; i < 256; ++i) curves[i] = curves[256 + i] = static_cast<uint8_t>(255 - i), curves[512 + i] = static_cast<uint8_t>(i);
  CM_TAG_LIST list{};
  list.count = 2;
  list.entries[0] = {CM_TAG_GAMMA, &gamma};
  list.entries[1] = {CM_TAG_RGB_CURVES, curves};
  CMM_INFO cmm = withTags(&list);
  cmm.red_offset = 50;
  cmm.blue_offset = -50;
  Model m(cmm);
  ASSERT_EQ(m.rc, CM_OK);
  // Gamma 180 against 150 darkens; red is raised by 50 and mirrored by its curve.
  const long d64 = IPower(64, 180) - IPower(64, 150);
  EXPECT_LT(d64, 0);
  EXPECT_EQ(m.p()->red_table[0], 205);   // ends are not smoothed: 255 - (0 + 50)
  EXPECT_EQ(m.p()->red_table[255], 0);
  EXPECT_EQ(m.p()->blue_table[0], 0);
  EXPECT_EQ(m.p()->blue_table[255], 205);
  EXPECT_EQ(m.p()->green_table[254], 255 - (254 + IPower(254, 180) - IPower(254, 150)));
}

// The models that take the gamma difference from constant tables: their tables hold the computed values,
// and the preview model reads a table the tag list names instead of computing.
TEST(PreviewModel, GammaDifferenceTables) {
  for (const ModelProfile* p : {&plugin_c::profile, &plugin_e::profile, &plugin_f::profile}) {
    ASSERT_EQ(p->gammaTableCount, 2) << p->name;
    for (int t = 0; t < 2; ++t) {
      const GAMMA_DIFF_TABLE& g = p->gammaTables[t];
      EXPECT_EQ(g.gamma, t == 0 ? 180 : 220);
      for (int i = 0; i < 256; ++i)
        ASSERT_EQ(g.difference[i], IPower(i, g.gamma) - IPower(i, CM_DEFAULT_GAMMA))
            << p->name << " " << g.gamma << " " << i;
    }
  }
  const int32_t gamma = 180;
  int16_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<int16_t>(IPower(i, gamma) - IPower(i, CM_DEFAULT_GAMMA));
  CM_TAG_LIST list{};
  list.count = 1;
  list.entries[0] = {CM_TAG_GAMMA, &gamma};
  Model computed(withTags(&list));
  list.count = 2;
  list.entries[1] = {CM_TAG_GAMMA_DIFFERENCE, table};
  Model read(withTags(&list));
  ASSERT_EQ(computed.rc, CM_OK);
  ASSERT_EQ(read.rc, CM_OK);
  EXPECT_TRUE(std::equal(computed.p()->red_table, computed.p()->red_table + 256, read.p()->red_table));
  table[128] = static_cast<int16_t>(table[128] + 40);
  Model changed(withTags(&list));
  EXPECT_EQ(changed.p()->green_table[128] - computed.p()->green_table[128] > 5, true);
}

TEST(PreviewModel, Saturation) {
  CMM_INFO cmm{};
  cmm.saturation = 50;
  Model m(cmm);
  ASSERT_EQ(m.rc, CM_OK);
  const struct {
    uint8_t in[3], out[3];
  } cases[] = {
      {{100, 100, 100}, {100, 100, 100}},  // grey stays grey
      {{100, 150, 200}, {100, 175, 250}},  // red the smallest: k = 150
      {{200, 150, 100}, {240, 170, 100}},  // blue the smallest: k = 140
      {{100, 100, 200}, {100, 100, 250}},  // tie: red counts as the smallest
      {{0, 200, 255}, {0, 255, 255}},      // limited to 255
  };
  for (const auto& c : cases) {
    uint8_t px[3] = {c.in[0], c.in[1], c.in[2]};
    EXPECT_EQ(PreviewTranslateColors(m.handle, 1, px, px, 0, nullptr), CM_OK);
    EXPECT_EQ(std::vector<int>(px, px + 3), std::vector<int>(c.out, c.out + 3));
  }
  int32_t r, g, b;
  EXPECT_EQ(PreviewTranslateColor(100, 150, 200, &r, &g, &b, m.handle), CM_OK);
  EXPECT_EQ(std::vector<int>({r, g, b}), (std::vector<int>{100, 175, 250}));
  EXPECT_EQ(PreviewTranslateColor(256, 0, 0, &r, &g, &b, m.handle), CM_ERR_PARAM);
  EXPECT_EQ(PreviewTranslateColors(nullptr, 1, nullptr, nullptr, 0, nullptr), CM_ERR_LOCK);
}

TEST(PreviewModel, EdgeEnhancement) {
  // A dark-to-light step in grey pixels (XRGB); only pixels 2 .. count-3 can change.
  std::vector<uint8_t> src;
  const uint8_t levels[8] = {50, 50, 50, 50, 150, 150, 150, 150};
  for (uint8_t l : levels) src.insert(src.end(), {0, l, l, l});
  const struct {
    int32_t level;
    int p3, p4;
  } cases[] = {{1, 0, 250}, {2, 0, 250}, {3, 0, 255}};
  for (const auto& c : cases) {
    Model m(CMM_INFO{}, c.level, 3);
    ASSERT_EQ(m.rc, CM_OK);
    std::vector<uint8_t> dst(src.size(), 9);
    ASSERT_EQ(PreviewTranslateColors(m.handle, 8, src.data(), dst.data(), 0, nullptr), CM_OK);
    EXPECT_EQ(dst[4 * 3 + 1], c.p3) << "level " << c.level;
    EXPECT_EQ(dst[4 * 4 + 2], c.p4) << "level " << c.level;
    EXPECT_EQ(dst[4 * 1 + 3], 50);  // within two pixels of the run's start: unchanged
    EXPECT_EQ(dst[4 * 2 + 1], 50);  // no neighbour differs by more than 20
    EXPECT_EQ(dst[0], 9);           // only red, green and blue are written
  }
}

TEST(InkCorrections, Table) {
  const struct {
    const char* what;
    void (*fn)(int32_t*, int32_t*, int32_t*, int32_t, int32_t, int32_t);
    int32_t in[3];
    int32_t pct[3];
    int32_t out[3];
  } cases[] = {
      {"CMY reduce: cyan strictly largest", CcCMYReduce, {200, 100, 50}, {50, 0, 0}, {150, 100, 50}},
      {"CMY reduce: two equal largest", CcCMYReduce, {200, 200, 50}, {50, 50, 50}, {200, 200, 50}},
      {"CMY reduce: yellow largest, 200 %", CcCMYReduce, {10, 20, 100}, {0, 0, 200}, {10, 20, 0}},
      {"RGB reduce: cyan smallest", CcRGBReduce, {10, 100, 60}, {50, 0, 0}, {10, 75, 35}},
      {"RGB reduce: below zero clamps", CcRGBReduce, {100, 0, 10}, {0, 200, 0}, {80, 0, 0}},
      {"RGB reduce: no strict minimum", CcRGBReduce, {10, 10, 60}, {90, 90, 90}, {10, 10, 60}},
      {"shift: negative adds to yellow", CcShift, {0, 100, 200}, {-5, 0, 0}, {0, 100, 195}},
      {"shift: positive takes from magenta", CcShift, {0, 100, 200}, {5, 0, 0}, {0, 95, 200}},
      {"shift: yellow smallest, negative", CcShift, {100, 80, 0}, {0, 0, -40}, {100, 48, 0}},
      {"shift: clamps", CcShift, {255, 0, 255}, {0, -100, 0}, {0, 0, 255}},
  };
  for (const auto& c : cases) {
    int32_t v[3] = {c.in[0], c.in[1], c.in[2]};
    c.fn(&v[0], &v[1], &v[2], c.pct[0], c.pct[1], c.pct[2]);
    EXPECT_EQ(std::vector<int32_t>(v, v + 3), std::vector<int32_t>(c.out, c.out + 3)) << c.what;
  }
  const int16_t identity[3][3] = {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
  const int16_t mix[3][3] = {{50, 50, 0}, {0, 200, 0}, {-100, 0, 0}};
  int32_t c = 10, m = 200, y = 30;
  CcMatrix(&c, &m, &y, identity);
  EXPECT_EQ(std::vector<int32_t>({c, m, y}), (std::vector<int32_t>{10, 200, 30}));
  CcMatrix(&c, &m, &y, mix);
  EXPECT_EQ(std::vector<int32_t>({c, m, y}), (std::vector<int32_t>{105, 255, 0}));
}

// The rebuild leaves the table as loaded when nothing adjusts it, and never moves black and white.
TEST(TableRebuild, Adjustments) {
  TestTable t;
  t.saturation_boost = 20;
  t.shift[0] = -40;
  t.shift[1] = 4;
  const std::vector<uint8_t> bytes = t.build();
  Chain plain;
  RunChain(plain, TestCmm(), TestHt(), bytes);
  ASSERT_EQ(plain.rc, CM_OK);
  const std::vector<uint8_t> loaded(plain.lut()->table, plain.lut()->table + 27 * 4);
  std::vector<uint8_t> expect;
  for (int x : {0, 128, 255})
    for (int y : {0, 128, 255})
      for (int z : {0, 128, 255}) expect.insert(expect.end(), {uint8_t(255 - x), uint8_t(255 - y), uint8_t(255 - z), uint8_t(255 - std::min({x, y, z}))});
  EXPECT_EQ(loaded, expect);

  const struct {
    const char* what;
    int doc_type;
    int brightness;
  } changed[] = {{"GRAPH page: boost and shift", CM_DOC_GRAPH, 0}, {"brightness", CM_DOC_PHOTO, 30}};
  for (const auto& c : changed) {
    SCOPED_TRACE(c.what);
    CMM_INFO cmm = TestCmm();
    cmm.doc_type = c.doc_type;
    cmm.brightness = c.brightness;
    Chain chain;
    RunChain(chain, cmm, TestHt(), bytes, TestIndexText());
    ASSERT_EQ(chain.rc, CM_OK);
    const uint8_t* table = chain.lut()->table;
    EXPECT_NE(std::vector<uint8_t>(table, table + 27 * 4), loaded);
    EXPECT_EQ(std::vector<uint8_t>(table, table + 4), std::vector<uint8_t>(loaded.begin(), loaded.begin() + 4));
    EXPECT_EQ(std::vector<uint8_t>(table + 26 * 4, table + 27 * 4), std::vector<uint8_t>(loaded.end() - 4, loaded.end()));
  }

  // The boost is limited only upwards: saturation -40 and a boost of -20 on a GRAPH page fail.
  t.saturation_boost = -20;
  CMM_INFO cmm = TestCmm();
  cmm.doc_type = CM_DOC_GRAPH;
  cmm.saturation = -40;
  PrtFaultReset();
  {
    Chain chain;
    RunChain(chain, cmm, TestHt(), t.build());
    EXPECT_EQ(chain.rc, CM_ERR_ADJUST);
    EXPECT_NE(chain.lut()->table, nullptr);  // the loaded table stays
  }
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);
}

}  // namespace
