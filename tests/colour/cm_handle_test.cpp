// The colour handle on plugin_a's and plugin_h's data: every print mode finds its colour table through
// the resource chain, the document type picks the rows, and every failure leaves nothing allocated.
#include <gtest/gtest.h>

#include "fault_hook.h"
#include "colour_internal.h"
#include "plugin_a.h"
#include "plugin_h.h"
#include "service.h"
#include "test_tables.h"

namespace {

// Drives a handle's chain through a model's resource store (plugin_a's unless named) as the halftone
// wrapper does.
struct PluginChain {
  void* handle = nullptr;
  int32_t rc = 0;
  int32_t next = 0;
  PluginChain(const CMM_INFO& cmm, const HT_INFO& ht, const ModelProfile* profile = &plugin_a::profile) {
    rc = CmNew(&cmm, &ht, 0, &next, &handle);
    while (rc == CM_OK && next != -1) {
      const void* res = Res_Open(profile, next);
      if (!res) {
        rc = -1;
        break;
      }
      rc = CmSetResource(handle, res, &next);
    }
  }
  ~PluginChain() { CmDelete(handle); }
  LUT_STRUCT* lut() const { return CmGetLut(handle); }
};

CMM_INFO cmmFor(int media, int doc_type) {
  CMM_INFO cmm{};
  cmm.media = media;
  cmm.doc_type = doc_type;
  return cmm;
}

HT_INFO htFor(bool colour, int h, int v, int bits) {
  HT_INFO ht = TestHt(colour ? 1 : 0);
  ht.h_res = h;
  ht.v_res = v;
  ht.bits_per_dot = bits;
  return ht;
}

// Index rows: media index, resolution, bits per dot, PHOTO and BASE table, and whether the tables ask
// for the alternate dot curve (a kind-3 trailer).
struct Row {
  int media, h, v, bits, photo, base;
  bool altCurve = false;
};
constexpr Row kRows[] = {
    {0, 360, 120, 1, 10, 40}, {0, 480, 240, 2, 60, 60}, {0, 360, 360, 2, 10, 40}, {0, 360, 720, 2, 11, 41},
    {0, 720, 720, 2, 12, 42}, {1, 360, 360, 2, 14, 44}, {2, 360, 720, 2, 15, 45}, {2, 720, 720, 2, 16, 46},
    {23, 360, 720, 2, 18, 48}, {23, 720, 720, 2, 19, 49}, {5, 360, 720, 2, 21, 51}, {5, 720, 720, 2, 22, 52},
    {4, 360, 720, 2, 23, 53}, {4, 720, 720, 2, 24, 54}, {3, 360, 360, 2, 25, 55},
};
// plugin_h: fine paper at 360 x 720, glossy paper and film at 1440 x 720 with the alternate curve.
constexpr Row kPluginHRows[] = {
    {0, 360, 120, 1, 10, 40},       {0, 480, 240, 2, 60, 60},       {0, 360, 360, 2, 10, 40},
    {0, 360, 720, 2, 11, 41},       {0, 720, 720, 2, 12, 42},       {1, 360, 720, 2, 14, 44},
    {2, 360, 720, 2, 15, 45},       {2, 720, 720, 2, 16, 46},       {23, 360, 720, 2, 18, 48},
    {23, 720, 720, 2, 19, 49},      {5, 360, 720, 2, 21, 51},       {5, 720, 720, 2, 22, 52},
    {5, 1440, 720, 2, 26, 56, true}, {4, 360, 720, 2, 23, 53},      {4, 720, 720, 2, 24, 54},
    {4, 1440, 720, 2, 27, 57, true}, {3, 360, 360, 2, 25, 55},
};

// Colour PHOTO pages take the PHOTO rows, GRAPH and NONE pages the BASE rows; mono jobs the PHOTO rows.
void ExpectIndexRow(const ModelProfile* profile, const Row& r) {
  const struct {
    bool colour;
    int doc;
    int expect;
  } cases[] = {{true, CM_DOC_PHOTO, r.photo}, {true, CM_DOC_GRAPH, r.base}, {true, CM_DOC_NONE, r.base},
               {false, CM_DOC_GRAPH, r.photo}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << profile->name << " media " << r.media << " " << r.h << "x" << r.v
                                    << " colour " << c.colour << " doc " << c.doc);
    PluginChain chain(cmmFor(r.media, c.doc), htFor(c.colour, r.h, r.v, r.bits), profile);
    ASSERT_EQ(chain.rc, CM_OK);
    const LUT_STRUCT* lut = chain.lut();
    EXPECT_EQ(lut->cmm_id, c.expect);
    EXPECT_EQ(lut->ht_id, 200);
    EXPECT_EQ(lut->channels, 4);
    EXPECT_EQ(lut->grid[0], 17);
    EXPECT_NE(lut->table, nullptr);
    ASSERT_NE(lut->trailer, nullptr);
    EXPECT_EQ(lut->trailer[4], r.altCurve ? 3 : 1);  // the trailer's kind, read by the halftone engine
    EXPECT_EQ(lut->keep_grey, c.colour ? 1 : 0);
  }
}

TEST(ColourHandle, EveryIndexRowYieldsItsTable) {
  for (const Row& r : kRows) ExpectIndexRow(&plugin_a::profile, r);
  for (const Row& r : kPluginHRows) ExpectIndexRow(&plugin_h::profile, r);
}

// Every row of plugin_a's and plugin_h's print-mode tables, with every document type, finds an index row.
TEST(ColourHandle, EveryPrintModeFindsItsRow) {
  const struct {
    const ModelProfile* profile;
    const PRINT_MODE_TABLE* modes;
    bool colour;
  } tables[] = {{&plugin_a::profile, plugin_a::profile.colourModes, true},
                {&plugin_a::profile, plugin_a::profile.monoModes, false},
                {&plugin_h::profile, plugin_h::profile.colourModes, true},
                {&plugin_h::profile, plugin_h::profile.monoModes, false}};
  for (const auto& t : tables) {
    for (int i = 0; i < t.modes->count; ++i) {
      const PRINT_MODE_ROW& m = t.modes->rows[i];
      for (int doc : {CM_DOC_PHOTO, CM_DOC_GRAPH, CM_DOC_NONE}) {
        SCOPED_TRACE(testing::Message() << t.profile->name << (t.colour ? " colour" : " mono") << " row " << i
                                        << " doc " << doc);
        PluginChain chain(cmmFor(m.mediaType, doc), htFor(t.colour, m.prtResX, m.prtResY, m.bitsPerPixel), t.profile);
        EXPECT_EQ(chain.rc, CM_OK);
        EXPECT_EQ(chain.next, -1);
      }
    }
  }
}

TEST(ColourHandle, RowsThatMustNotMatch) {
  const struct {
    const char* what;
    CMM_INFO cmm;
    HT_INFO ht;
  } cases[] = {
      {"media without rows", cmmFor(6, 0), htFor(true, 360, 720, 2)},
      {"FINE at 720x720", cmmFor(1, 0), htFor(true, 720, 720, 2)},
      {"one bit at 360x360", cmmFor(0, 0), htFor(true, 360, 360, 1)},
      {"two bits at 360x120", cmmFor(0, 0), htFor(true, 360, 120, 2)},
      {"1440x720", cmmFor(0, 0), htFor(true, 1440, 720, 2)},
      {"resolution swapped", cmmFor(0, 0), htFor(true, 720, 360, 2)},
      {"sub-type 1", [] { CMM_INFO c = cmmFor(0, 0); c.sub_type = 1; return c; }(), htFor(true, 360, 360, 2)},
      {"method DA", cmmFor(0, 0), [] { HT_INFO h = htFor(true, 360, 360, 2); h.method = CM_HT_DA; return h; }()},
      {"method NO-HT is matched as DB", cmmFor(0, 0), [] { HT_INFO h = htFor(true, 360, 360, 2); h.method = 0; return h; }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PluginChain chain(c.cmm, c.ht);
    EXPECT_EQ(chain.rc, CM_ERR_RESOURCE);
    EXPECT_EQ(chain.next, 0);
  }
}

TEST(ColourHandle, DocumentTypeSettlesTheRowKey) {
  const struct {
    int method, input_kind, doc_type, doc_override;
    int row, method_after, doc_after;
  } cases[] = {
      {1, 1, CM_DOC_PHOTO, 0, 0, 1, 0}, {1, 1, CM_DOC_GRAPH, 0, 4, 1, 2}, {1, 1, CM_DOC_NONE, 0, 4, 1, 4},
      {1, 0, CM_DOC_GRAPH, 0, 0, 1, 2},  // mono jobs use the PHOTO rows
      {0, 1, CM_DOC_PHOTO, 0, 4, 3, 2},  // NO-HT becomes DB on a GRAPH page
      {1, 1, CM_DOC_PHOTO, 1, 4, 1, 0}, {1, 0, CM_DOC_PHOTO, 1, 4, 1, 0},
      {1, 1, CM_DOC_GRAPH, 4, 0, 1, 0},
  };
  for (const auto& c : cases) {
    CMM_INFO cmm = cmmFor(0, c.doc_type);
    cmm.doc_override = c.doc_override;
    HT_INFO ht = TestHt(c.input_kind);
    ht.method = c.method;
    void* h = nullptr;
    int32_t next = 7;
    ASSERT_EQ(CmNew(&cmm, &ht, 0, &next, &h), CM_OK);
    EXPECT_EQ(next, 0);
    const auto* cm = static_cast<const CM_STRUCT*>(h);
    EXPECT_EQ(cm->row_doc_type, c.row);
    EXPECT_EQ(cm->ht.method, c.method_after);
    EXPECT_EQ(cm->cmm.doc_type, c.doc_after);
    CmDelete(h);
  }
}

TEST(ColourHandle, FinishedHandleRefusesFurtherResourcesAndReportsItsSize) {
  PluginChain chain(cmmFor(0, 0), htFor(true, 360, 360, 2));
  ASSERT_EQ(chain.rc, CM_OK);
  int32_t next = 0;
  EXPECT_EQ(CmSetResource(chain.handle, GetLut(&plugin_a::profile, 10), &next), CM_ERR_RESOURCE);
  EXPECT_EQ(CmWorkSize(chain.handle), 4 * 17 * 17 * 17);
  EXPECT_EQ(CmUnlock(chain.handle), CM_OK);
  EXPECT_EQ(CmWorkSize(chain.handle), CM_ERR_LOCK);
  EXPECT_EQ(CmUnlock(chain.handle), CM_ERR_UNLOCK);
  EXPECT_EQ(CmLock(chain.handle), CM_OK);
  EXPECT_EQ(CmWorkSize(chain.handle), 4 * 17 * 17 * 17);
}

TEST(ColourHandle, StateZeroAsksForTheIndexText) {
  void* h = nullptr;
  int32_t next = 5;
  const CMM_INFO cmm = TestCmm();
  const HT_INFO ht = TestHt();
  ASSERT_EQ(CmNew(&cmm, &ht, 0, &next, &h), CM_OK);
  static_cast<CM_STRUCT*>(h)->state = 0;
  EXPECT_EQ(CmSetResource(h, nullptr, &next), CM_OK);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(static_cast<CM_STRUCT*>(h)->state, 1);
  CmDelete(h);
}

TEST(ColourHandle, TagLookupTakesTheFirstEntry) {
  const int32_t a = 1, b = 2;
  CM_TAG_LIST list{};
  list.count = 3;
  list.entries[0] = {CM_TAG_CALIBRATION, &b};
  list.entries[1] = {CM_TAG_GAMMA, &a};
  list.entries[2] = {CM_TAG_GAMMA, &b};
  EXPECT_EQ(cmGetTagPointer(CM_TAG_GAMMA, &list), &a);
  EXPECT_EQ(cmGetTagPointer(CM_TAG_TONE_CURVE, &list), nullptr);
  list.count = 0;
  EXPECT_EQ(cmGetTagPointer(CM_TAG_CALIBRATION, &list), nullptr);
}

// Refuses each allocation and each lock of a chain in turn (page with adjustments, so the table is
// rebuilt): the chain reports the refusal, and deleting the handle leaves nothing allocated.
TEST(ColourHandle, RefusedMemoryFailsCleanly) {
  CMM_INFO cmm = cmmFor(0, CM_DOC_GRAPH);
  cmm.brightness = 10;
  const HT_INFO ht = htFor(true, 360, 360, 2);
  for (int lock = 0; lock < 2; ++lock) {
    bool reached_end = false;
    for (int n = 1; !reached_end && n < 50; ++n) {
      SCOPED_TRACE(testing::Message() << (lock ? "lock " : "allocation ") << n);
      PrtFaultReset();
      lock ? PrtFaultFailNextLock(n) : PrtFaultFailNextAllocation(n);
      {
        PluginChain chain(cmm, ht);
        if (chain.rc == CM_OK) {
          reached_end = true;
        } else if (lock) {
          // The index step reports a row block it could not have as 257, whatever failed.
          EXPECT_TRUE(chain.rc == CM_ERR_LOCK || chain.rc == CM_ERR_ALLOC) << chain.rc;
        } else {
          EXPECT_EQ(chain.rc, CM_ERR_ALLOC);
        }
      }
      EXPECT_EQ(PrtFaultLiveBlocks(), 0);
    }
    EXPECT_TRUE(reached_end);
  }
  PrtFaultReset();
}

TEST(ColourHandle, NewWritesNextIdZeroAlsoWhenItFails) {
  const CMM_INFO cmm = TestCmm();
  const HT_INFO ht = TestHt();
  void* h = nullptr;
  int32_t next = 99;
  PrtFaultReset();
  PrtFaultFailNextAllocation(2);
  EXPECT_EQ(CmNew(&cmm, &ht, 0, &next, &h), CM_ERR_ALLOC);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);
  PrtFaultReset();
}

TEST(ResourceDirectory, AnswersPluginAIdsOnly) {
  const ModelProfile* p = &plugin_a::profile;
  EXPECT_NE(GetLut(p, 0), nullptr);
  EXPECT_EQ(GetLut(p, 43), nullptr);
  EXPECT_NE(GetLut(p, 44), nullptr);
  for (int id : {-1, 13, 17, 20, 26, 39, 43, 47, 50, 56, 59, 61, 999, 1000, 2001}) EXPECT_EQ(GetLut(p, id), nullptr) << id;
  EXPECT_NE(Res_Open(p, 2001), nullptr);
}

// plugin_h's id plan: plugin_a's ids, the four tables of 1440 x 720 and dot-size table 240.
TEST(ResourceDirectory, AnswersPluginHIdsOnly) {
  const ModelProfile* p = &plugin_h::profile;
  for (int id : {0, 10, 11, 12, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 27, 40, 41, 42, 44, 45, 46, 48, 49,
                 51, 52, 53, 54, 55, 56, 57, 60, 200, 201, 202, 203, 204, 205, 210, 220, 221, 222, 225, 226, 227,
                 228, 230, 231, 232, 233, 234, 240})
    EXPECT_NE(GetLut(p, id), nullptr) << id;
  for (int id : {-1, 13, 17, 20, 28, 29, 43, 47, 50, 58, 59, 61, 206, 211, 223, 235, 241, 999, 1000, 2001})
    EXPECT_EQ(GetLut(p, id), nullptr) << id;
  EXPECT_NE(Res_Open(p, 2001), nullptr);
}

}  // namespace
