// The resource chain of a halftone handle and the tables it derives.
#include <gtest/gtest.h>

#include <climits>

#include "ht_kernels.h"
#include "test_support.h"

using namespace httest;

namespace {

// Views a work slot of the engine's state as 16-bit entries, read in place from the handle's own
// block so tests can index it by level.
const int16_t* Table(const Engine& e, int slot) { return static_cast<const int16_t*>(e.ht()->work_slots[slot].ptr); }

// The first n entries of a table; Tail assumes exactly 256 entries, so Tail(t, 2) gives t[254] and
// t[255].
std::vector<int> Head(const int16_t* t, int n) { return std::vector<int>(t, t + n); }
std::vector<int> Tail(const int16_t* t, int n) { return std::vector<int>(t + 256 - n, t + 256); }

}  // namespace

TEST(HalftoneChain, AsksForEveryResourceOfTheJob) {
  // Each case gives the job, the trailer naming the dot-size table, the ids the chain must ask for
  // in order, and the expected alternate-curve flag.
  const struct {
    const char* what;
    int colour, bits, h, v;
    std::vector<uint8_t> trailer;
    std::vector<int> asked;
    int alt;
  } cases[] = {
      {"mono 1 bit 360x120", 0, 1, 360, 120, Kind1Trailer(220), {200, 201, 203}, 0},
      {"colour 1 bit 360x360", 1, 1, 360, 360, Kind1Trailer(220), {200, 201, 202}, 0},
      {"colour 1 bit 720x720", 1, 1, 720, 720, {}, {200, 201, 202}, 0},  // one bit reads no trailer
      {"colour 2 bits 360x720", 1, 2, 360, 720, Kind1Trailer(222), {200, 201, 205, 222}, 0},
      {"colour 2 bits 720x720", 1, 2, 720, 720, Kind1Trailer(231), {200, 201, 202, 231}, 0},
      {"mono 2 bits 480x240", 0, 2, 480, 240, Kind1Trailer(220), {200, 201, 203, 220}, 0},
      {"colour 2 bits 1440x720", 1, 2, 1440, 720, Kind1Trailer(232), {200, 201, 204, 232}, 0},
      {"colour 2 bits 2880x720", 1, 2, 2880, 720, Kind3Trailer(240, 1, 210, 0), {200, 201, 204, 240}, 1},
      {"mono 2 bits kind 3", 0, 2, 1440, 720, Kind3Trailer(240, 1, 210, 0), {200, 201, 204, 210}, 0},
      {"one bit H >= 4V", 1, 1, 720, 180, {}, {200, 201, 204}, 0},
      {"one bit V > H", 1, 1, 360, 1080, {}, {200, 201, 202}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestLut t;
    t.SetTrailer(c.trailer);
    const HT_INFO info = TestInfo(c.colour, c.bits, c.h, c.v);
    int next = 0;
    void* handle = nullptr;
    // Creation must succeed before any resource is fed; next receives the first id the chain
    // wants.
    ASSERT_EQ(HalftoneNew(&info, &t.lut, 0, &next, &handle), HT_OK);
    Resources r = StandardResources();
    // The grid is read in colour jobs only: a mono chain gets one that would fail.
    if (c.colour == 0) r[201] = {31, 0};
    // Feeds resources by the id the previous step named until the chain ends or a step fails,
    // recording each id asked.
    const ChainResult chain = RunChain(handle, next, r);
    EXPECT_EQ(chain.rc, HT_OK);
    EXPECT_EQ(chain.asked, c.asked);
    EXPECT_EQ(static_cast<HT_STRUCT*>(handle)->alt_dot_curve, c.alt);
    // The 256-bit lanes are chosen once, when the state is made, from the processor.
    EXPECT_EQ(static_cast<HT_STRUCT*>(handle)->wide_lanes, ht_wide_lanes_available());
    // Each resource call is counted, so the count equals the number of ids asked.
    EXPECT_EQ(static_cast<HT_STRUCT*>(handle)->call_count, static_cast<int>(c.asked.size()));
    EXPECT_EQ(HalftoneDelete(handle), HT_OK);
  }
}

// failingCall is the number of ids asked up to and including the call that fails, so a case
// failing at creation's first resource has 1.
TEST(HalftoneChain, RefusesBadResourcesAndCalls) {
  const struct {
    const char* what;
    int colour, bits, h, v;
    void (*edit)(Resources&, TestLut&, HT_INFO&);
    int rc;
    int failingCall;
  } cases[] = {
      {"method NO-HT", 1, 1, 360, 360, [](Resources&, TestLut&, HT_INFO& i) { i.method = 0; }, HT_ERR_METHOD, 1},
      {"method DB", 1, 1, 360, 360, [](Resources&, TestLut&, HT_INFO& i) { i.method = 3; }, HT_ERR_METHOD, 1},
      {"id list without end", 1, 1, 360, 360,
       [](Resources& r, TestLut&, HT_INFO&) {
         // Sixteen entries with no -1 give a list that never ends within fifteen ids.
         std::vector<int16_t> ids(16, 202);
         ids[0] = 201;
         r[200] = IdList(ids);
       },
       HT_ERR_RESOURCE, 1},
      {"three colour planes", 3, 1, 360, 360, nullptr, HT_ERR_RESOURCE, 1},
      {"grid of 31 nodes", 1, 1, 360, 360, [](Resources& r, TestLut&, HT_INFO&) { r[201][0] = 31; }, HT_ERR_LUT, 2},
      {"grid nodes falling", 1, 1, 360, 360, [](Resources& r, TestLut&, HT_INFO&) { r[201][10] = 0; }, HT_ERR_LUT, 2},
      {"no table memory", 1, 1, 360, 360, [](Resources&, TestLut& t, HT_INFO&) { t.lut.table = nullptr; },
       HT_ERR_PARAM, 2},
      {"three channels", 1, 1, 360, 360, [](Resources&, TestLut& t, HT_INFO&) { t.lut.channels = 3; },
       HT_ERR_PARAM, 2},
      {"matrix id -1", 1, 1, 720, 360,
       [](Resources& r, TestLut&, HT_INFO&) { r[200] = IdList({201, 202, -1}); }, HT_ERR_RESOURCE, 2},
      {"no trailer", 1, 2, 720, 720, [](Resources&, TestLut& t, HT_INFO&) { t.SetTrailer({}); }, HT_ERR_RESOURCE, 3},
      {"short trailer", 1, 2, 720, 720,
       [](Resources&, TestLut& t, HT_INFO&) { t.SetTrailer({3, 0, 0, 0, 1, 0, 220, 0}); }, HT_ERR_RESOURCE, 3},
      {"trailer kind 2", 1, 2, 720, 720,
       [](Resources&, TestLut& t, HT_INFO&) { t.SetTrailer({4, 0, 0, 0, 2, 0, 220, 0}); }, HT_ERR_RESOURCE, 3},
      {"kind 3 with another tag", 1, 2, 720, 720,
       [](Resources&, TestLut& t, HT_INFO&) {
         // Zeroing byte 9 gives a kind-3 trailer with a different tag.
         std::vector<uint8_t> b = Kind3Trailer(240, 0, 240, 0);
         b[9] = 0;
         t.SetTrailer(b);
       },
       HT_ERR_RESOURCE, 3},
      {"kind 3 too short", 1, 2, 720, 720,
       [](Resources&, TestLut& t, HT_INFO&) {
         std::vector<uint8_t> b = Kind3Trailer(240, 0, 240, 0);
         // Byte 0 set to 21 makes the kind-3 trailer count as too short.
         b[0] = 21;
         t.SetTrailer(b);
       },
       HT_ERR_RESOURCE, 3},
      {"two bits at 720x240", 1, 2, 720, 240, nullptr, HT_ERR_PARAM, 3},
      {"matrix width 0", 1, 1, 360, 360, [](Resources& r, TestLut&, HT_INFO&) { r[202][0] = 0; }, HT_ERR_RESOURCE, 3},
      {"matrix width 12", 1, 1, 360, 360, [](Resources& r, TestLut&, HT_INFO&) { r[202] = Matrix(12, 4); },
       HT_ERR_RESOURCE, 3},
      {"matrix of 65536 cells", 1, 1, 360, 360,
       [](Resources& r, TestLut&, HT_INFO&) { r[202] = Matrix(256, 256); }, HT_ERR_RESOURCE, 3},
      {"dot triple of 256", 1, 2, 720, 720,
       [](Resources& r, TestLut&, HT_INFO&) { r[220] = DotTable(200, 1, 0, 255); }, HT_ERR_DOT_SIZE, 4},
      {"mono black that never falls", 0, 2, 720, 720,
       [](Resources&, TestLut& t, HT_INFO&) {
         // Every mono level holds 200, so black never falls as grey rises, and the second call is
         // refused.
         for (uint8_t& m : t.lut.mono) m = 200;
       },
       HT_ERR_RESOURCE, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestLut t;
    Resources r = StandardResources();
    HT_INFO info = TestInfo(c.colour, c.bits, c.h, c.v);
    // Edits run before creation, so a changed method or colour count reaches HalftoneNew as well
    // as the chain.
    if (c.edit) c.edit(r, t, info);
    int next = 0;
    void* handle = nullptr;
    ASSERT_EQ(HalftoneNew(&info, &t.lut, 0, &next, &handle), HT_OK);
    const ChainResult chain = RunChain(handle, next, r);
    EXPECT_EQ(chain.rc, c.rc);
    EXPECT_EQ(static_cast<int>(chain.asked.size()), c.failingCall);
    // The method check refuses before the call is counted; every other failure counts.
    EXPECT_EQ(static_cast<HT_STRUCT*>(handle)->call_count, c.rc == HT_ERR_METHOD ? 0 : c.failingCall);
    // A failed chain cannot halftone.
    unsigned char out[8] = {};
    // Any line call on a handle whose chain failed must return an error, not halftone with
    // half-built tables.
    EXPECT_NE(Halftone(handle, out, out, 0, 0, 1, 0, 1, 1, 0, nullptr), HT_OK);
    EXPECT_EQ(HalftoneDelete(handle), HT_OK);
  }
}

// The end marker at index 14, the fifteenth entry, is accepted; the entries after it read back as
// -1.
TEST(HalftoneChain, IdListEndsWithinFifteenEntries) {
  std::vector<int16_t> ids(16, 202);
  ids[0] = 201;
  ids[14] = -1;
  int16_t read[16];
  EXPECT_EQ(read_rsc_id_list(read, IdList(ids).data()), HT_OK);
  EXPECT_EQ(read[13], 202);
  EXPECT_EQ(read[14], -1);
  EXPECT_EQ(read[15], -1);
  ids[14] = 202;
  // Without -1 among the first fifteen entries the list is refused, even though a sixteenth entry
  // exists.
  EXPECT_EQ(read_rsc_id_list(read, IdList(ids).data()), HT_ERR_RESOURCE);
}

// The colour two-bit chain is complete after its resources, so any further call is refused
// whatever bytes it passes.
TEST(HalftoneChain, AFifthCallIsRefused) {
  Engine e(TestInfo(1, 2, 720, 720));
  ASSERT_EQ(e.chain.rc, HT_OK);
  int next = 0;
  const std::vector<uint8_t> any = DotTable();
  EXPECT_EQ(HalftoneSetResource(e.handle, any.data(), &next), HT_ERR_RESOURCE);
}

// hconv of 1 or less leaves the factor at 1 and hconv unchanged; larger values set a factor and
// rewrite hconv, e.g. 2 gives factor 3 and hconv 0, 5 gives factor 3 and hconv 1.
TEST(HalftoneChain, ReplicationFactor) {
  const struct {
    int hconv, repl, hconvAfter;
  } cases[] = {{-1, 1, -1}, {0, 1, 0}, {1, 1, 1}, {2, 3, 0}, {3, 2, 1}, {5, 3, 1}};
  for (const auto& c : cases) {
    HT_INFO info = TestInfo(1, 1, 360, 360, 80);
    info.hconv = c.hconv;
    Engine e(info);
    ASSERT_EQ(e.chain.rc, HT_OK);
    EXPECT_EQ(e.ht()->repl_factor, c.repl) << c.hconv;
    EXPECT_EQ(e.ht()->ht_info.hconv, c.hconvAfter) << c.hconv;
    const WORK_STRUCT& buffer = e.ht()->work_slots[HT_SLOT_REPLICATION];
    // With a plane width of 80, a replicating job gets 3 x 80 = 240 bytes; a factor of 1 allocates
    // nothing.
    EXPECT_EQ(buffer.size, c.repl == 1 ? 0u : 3u * 80) << c.hconv;  // RGB pixels for the whole plane
  }
}

TEST(HalftoneChain, GainLevelScaleAndThresholdsOfOneBit) {
  const struct {
    const char* what;
    int dbg0, h, v;
    // Gain entries at levels 0, 64, 128, 192 and 255; a 0 means that level is not checked.
    std::vector<int> gain;  // at 0, 64, 128, 192, 255
    std::vector<int> head, tail;
  } cases[] = {
      {"no dot gain, 360x360", 100, 360, 360, {255, 255, 255, 255, 255}, {128, 41, 44, 47, 50}, {211, 214, 128}},
      {"no dot gain, 720x720", 100, 720, 720, {255, 255, 255, 255, 255}, {128, 21, 23, 24, 26}, {211, 214, 128}},
      {"gain 120", 120, 360, 360, {306, 0, 267, 0, 255}, {}, {}},
      {"plain paper, 360x120", 420, 360, 120, {1071, 712, 457, 304, 255}, {128, 64, 70, 76, 81}, {211, 214, 128}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestLut t;
    t.lut.dot_gain[0] = c.dbg0;
    const HT_INFO info = TestInfo(1, 1, c.h, c.v);
    int next = 0;
    void* handle = nullptr;
    ASSERT_EQ(HalftoneNew(&info, &t.lut, 0, &next, &handle), HT_OK);
    Resources r = StandardResources();
    // Both 360 dpi matrices are made 128 x 128, so the level scale runs up to 16384 cells.
    r[202] = r[203] = Matrix(128, 128);
    ASSERT_EQ(RunChain(handle, next, r).rc, HT_OK);
    auto* ht = static_cast<HT_STRUCT*>(handle);
    const auto* gain = static_cast<const int16_t*>(ht->work_slots[HT_SLOT_DOT_GAIN].ptr);
    const int at[5] = {0, 64, 128, 192, 255};
    for (int i = 0; i < 5; ++i) {
      // Zero marks an entry the case leaves unchecked.
      if (c.gain[i]) {
        EXPECT_EQ(gain[at[i]], c.gain[i]) << at[i];
      }
    }
    const auto* thr = static_cast<const int16_t*>(ht->work_slots[HT_SLOT_ED_THRESH].ptr);
    // An empty head skips the threshold check, as in the gain 120 case.
    if (!c.head.empty()) {
      EXPECT_EQ(std::vector<int>(thr, thr + 5), c.head);
      EXPECT_EQ(std::vector<int>(thr + 253, thr + 256), c.tail);
    }
    const auto* scale = static_cast<const int16_t*>(ht->work_slots[HT_SLOT_LEVEL_SCALE].ptr);
    // With the plain-paper gain of 457 at level 128, level 128 scales to 4571 cells rather than
    // 8192, so the same level covers fewer cells.
    if (c.dbg0 == 420) {
      EXPECT_EQ(std::vector<int>(scale, scale + 4), (std::vector<int>{0, 15, 30, 46}));
      EXPECT_EQ(scale[128], 4571);
    }
    EXPECT_EQ(scale[255], 16384);  // full black covers all 128 x 128 cells
    // The band thresholds of one bit are the same for every resolution and gain here.
    EXPECT_EQ(std::vector<int>(ht->band_thr, ht->band_thr + 4), (std::vector<int>{32, 11, 0, 0}));
    EXPECT_EQ(HalftoneDelete(handle), HT_OK);
  }
}

TEST(HalftoneChain, FullBlackCoversA256By128Matrix) {
  // 32768 cells do not fit the signed 16-bit level-scale entry; it saturates instead of turning negative,
  // so full black still stands above every threshold of the matrix.
  for (int dbg0 : {100, 420}) {
    TestLut t;
    t.lut.dot_gain[0] = dbg0;
    const HT_INFO info = TestInfo(1, 1, 1440, 720);
    int next = 0;
    void* handle = nullptr;
    ASSERT_EQ(HalftoneNew(&info, &t.lut, 0, &next, &handle), HT_OK);
    Resources r = StandardResources();
    r[204] = Matrix(256, 128);
    ASSERT_EQ(RunChain(handle, next, r).rc, HT_OK);
    auto* ht = static_cast<HT_STRUCT*>(handle);
    EXPECT_EQ(ht->mat_w, 256);
    EXPECT_EQ(ht->mat_size, 32768);
    const auto* scale = static_cast<const int16_t*>(ht->work_slots[HT_SLOT_LEVEL_SCALE].ptr);
    const auto* matrix = static_cast<const uint16_t*>(ht->work_slots[HT_SLOT_MATRIX].ptr);
    // 32768 would overflow int16_t, so the entry is capped at 32767.
    EXPECT_EQ(scale[255], INT16_MAX);
    for (int i = 1; i < 256; ++i) ASSERT_GE(scale[i], scale[i - 1]) << i;
    int above = 0;
    // Counts matrix cells whose threshold stands above full black's scale; with the cap, none may.
    for (int i = 0; i < 32768; ++i) above += matrix[i] > scale[255];
    EXPECT_EQ(above, 0);
    // Without gain level 128 covers half the 32768 cells, 16384; with gain 457 at that level it is
    // 16384 x 255 / 457 = 9142.
    EXPECT_EQ(scale[128], dbg0 == 100 ? 128 * 128 : 128 * 128 * 255 / 457);
    EXPECT_EQ(HalftoneDelete(handle), HT_OK);
  }
}

TEST(HalftoneChain, ThresholdsOfTwoBits) {
  const struct {
    const char* what;
    int h, v, alt;
    std::vector<int> head;
    std::vector<int> band;
  } cases[] = {
      {"720x720", 720, 720, 0, {128, 30, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 40, 41, 43}, {15, 3, 1}},
      {"360x360", 360, 360, 0, {128, 30, 38, 47, 50}, {15, 3, 1}},
      {"480x240", 480, 240, 0, {128, 30, 38}, {15, 3, 1}},
      {"360x720", 360, 720, 0, {128, 30, 38}, {111, 8, 2}},
      {"1440x720", 1440, 720, 0, {}, {14, 3, 0}},
      {"1440x720 alternate", 1440, 720, 1, {}, {14, 3, 0}},
      {"2880x720", 2880, 720, 0, {}, {0, 0, 0}},
      {"2880x720 alternate", 2880, 720, 1, {}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestLut t;
    // Both halves of the kind-3 trailer name table 240 with the case's alternate flag, which picks
    // the curve at 1440 and 2880 dpi.
    t.SetTrailer(Kind3Trailer(240, static_cast<int16_t>(c.alt), 240, static_cast<int16_t>(c.alt)));
    const HT_INFO info = TestInfo(1, 2, c.h, c.v);
    int next = 0;
    void* handle = nullptr;
    ASSERT_EQ(HalftoneNew(&info, &t.lut, 0, &next, &handle), HT_OK);
    ASSERT_EQ(RunChain(handle, next, StandardResources()).rc, HT_OK);
    auto* ht = static_cast<HT_STRUCT*>(handle);
    const auto* thr = static_cast<const int16_t*>(ht->work_slots[HT_SLOT_ED_THRESH].ptr);
    // At 1440 and 2880 dpi the threshold table is copied whole from one of the four stored curves;
    // other resolutions are checked by their first entries.
    if (c.h == 1440 || c.h == 2880) {
      // Curve chosen by resolution and alternate flag: four curves for two resolutions times two
      // flags.
      const int n = c.h == 2880 ? (c.alt ? HT_CURVE_2880_ALT : HT_CURVE_2880) : (c.alt ? HT_CURVE_1440_ALT : HT_CURVE_1440);
      for (int i = 0; i < 256; ++i) ASSERT_EQ(thr[i], ed_thresh_curve.curve[n][i]) << i;
    } else {
      EXPECT_EQ(std::vector<int>(thr, thr + c.head.size()), c.head);
    }
    // The fourth band threshold is always 0; 2880 dpi has no bands at all.
    EXPECT_EQ(std::vector<int>(ht->band_thr, ht->band_thr + 4), (std::vector<int>{c.band[0], c.band[1], c.band[2], 0}));
    const auto* gain = static_cast<const int16_t*>(ht->work_slots[HT_SLOT_DOT_GAIN].ptr);
    // With the test table's default dot gain every level's gain is 255, as in the one-bit case
    // with no gain.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(gain[i], 255);
    EXPECT_EQ(HalftoneDelete(handle), HT_OK);
  }
}

TEST(HalftoneChain, ThresholdCurves) {
  const int heads[4][10] = {{128, 30, 36, 39, 41, 43, 46, 48, 50, 52},
                            {128, 25, 32, 34, 36, 39, 41, 43, 46, 48},
                            {128, 29, 35, 36, 38, 39, 41, 42, 43, 45},
                            {128, 27, 29, 32, 34, 37, 39, 41, 44, 46}};
  // The level-255 entries: each curve ends at its own top.
  const int tops[4] = {193, 298, 215, 243};
  for (int n = 0; n < HT_CURVE_COUNT; ++n) {
    const int32_t* c = ed_thresh_curve.curve[n];
    for (int i = 0; i < 10; ++i) EXPECT_EQ(c[i], heads[n][i]) << n << " " << i;
    EXPECT_EQ(c[255], tops[n]);
    // Between the given entries the curve keeps rising, never by more than the steps at its start, and
    // its steps only shrink by little from one level to the next.
    for (int i = 10; i < 256; ++i) {
      // From level 10 on, each rise is 0 to 3, and consecutive rises differ by at most 2.
      const int step = c[i] - c[i - 1];
      EXPECT_GE(step, 0) << n << " " << i;
      EXPECT_LE(step, 3) << n << " " << i;
      EXPECT_LE(std::abs(step - (c[i - 1] - c[i - 2])), 2) << n << " " << i;
    }
  }
}

TEST(HalftoneChain, PreTableOnTheGrid) {
  Engine e(TestInfo(1, 1, 360, 360));
  ASSERT_EQ(e.chain.rc, HT_OK);
  // Each pre-table entry maps a grey level to a grid node and the weight of that node against the
  // next one.
  const auto* pre = static_cast<const PRE_TBL_TYPE*>(e.ht()->work_slots[HT_SLOT_PRE_TABLE].ptr);
  const struct {
    int level, index, weight;
  } cases[] = {{0, 0, 255}, {4, 0, 127}, {8, 1, 255}, {9, 1, 226}, {236, 26, 127}, {254, 30, 85}, {255, 31, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(pre[c.level].index, c.index) << c.level;
    EXPECT_EQ(pre[c.level].weight, c.weight) << c.level;
  }
  // The engine's copy of the colour table now describes its own 32-node grid.
  const LUT_STRUCT& lut = e.ht()->lut_copy;
  EXPECT_EQ(lut.grid[0], 32);
  // The copy's table points into the engine's own slot and has no memory handle of its own, so it
  // does not share the caller's table.
  EXPECT_EQ(lut.table, e.ht()->work_slots[HT_SLOT_TABLE].ptr);
  EXPECT_EQ(lut.table_handle, nullptr);
  EXPECT_NE(e.lut.lut.table, lut.table);
  // White maps to no ink, black to black only on this table.
  const auto* node = static_cast<const uint8_t*>(lut.table);
  // Index of node (31, 31, 31), the white corner; each node holds four bytes.
  const size_t last = (static_cast<size_t>(31) * 32 + 31) * 32 + 31;
  EXPECT_EQ(std::vector<int>(node + 4 * last, node + 4 * last + 4), (std::vector<int>{0, 0, 0, 0}));
  // Node 0 is the black corner: no colour ink, full black.
  EXPECT_EQ(std::vector<int>(node, node + 4), (std::vector<int>{0, 0, 0, 255}));
}

TEST(HalftoneChain, MonoLevelTables) {
  {
    Engine e(TestInfo(0, 1, 360, 360));
    ASSERT_EQ(e.chain.rc, HT_OK);
    const int16_t* t = Table(e, HT_SLOT_TABLE);
    // One bit: 256 entries of two bytes, falling from 255 at level 0 to 0 at level 255.
    EXPECT_EQ(e.ht()->work_slots[HT_SLOT_TABLE].size, 512u);
    EXPECT_EQ(Head(t, 3), (std::vector<int>{255, 254, 253}));
    EXPECT_EQ(Tail(t, 2), (std::vector<int>{1, 0}));
  }
  {
    // Black falls to 3 at level 252: two dither rows, one copy of level 0's value in front; the last
    // level is 0, so the entries from 256 on are 0.
    Engine e(TestInfo(0, 2, 720, 720));
    ASSERT_EQ(e.chain.rc, HT_OK);
    const int16_t* t = Table(e, HT_SLOT_TABLE);
    EXPECT_EQ(e.ht()->work_slots[HT_SLOT_TABLE].size, 520u);  // 2 + 257 entries, rounded up
    // Entry 0 holds the row count 2, entry 1 repeats level 0's value, and the levels follow from
    // entry 2.
    EXPECT_EQ(Head(t, 4), (std::vector<int>{2, 255, 255, 254}));
    EXPECT_EQ(t[255], 2);
    EXPECT_EQ(std::vector<int>(t + 256, t + 259), (std::vector<int>{0, 0, 0}));
  }
  {
    TestLut lut;
    for (int i = 0; i < 256; ++i) lut.lut.mono[i] = static_cast<uint8_t>(i < 200 ? 40 : 2);
    WORK_STRUCT slot{};
    // Called directly on a bare slot rather than through a handle.
    ASSERT_EQ(set_mono_table(&slot, lut.lut.mono, 2), HT_OK);
    const auto* t = static_cast<const int16_t*>(slot.ptr);
    // q = 2 x 56 / 42 = 2 rows; the last level is 2, which fills the tail.
    EXPECT_EQ(t[0], 2);
    EXPECT_EQ(t[1], 40);
    EXPECT_EQ(t[2 / 2 + 1 + 255], 2);
    EXPECT_EQ(t[2 + 255], 2);
    // The table ends after 2 + 256 entries, where the padding is 0.
    EXPECT_EQ(t[2 + 256], 0);
    // The slot belongs to no handle here, so the test frees its block itself.
    MemFree(slot.handle);
  }
}

TEST(HalftoneChain, DotRatios) {
  Resources r = StandardResources();
  // Level 100 gets the triple (60, 90, 60); levels 50 and 60 are then overwritten by hand.
  std::vector<uint8_t> dots = DotTable(100, 60, 90, 60);
  dots[3 * 50] = 255, dots[3 * 50 + 1] = 0, dots[3 * 50 + 2] = 0;
  dots[3 * 60] = 0, dots[3 * 60 + 1] = 200, dots[3 * 60 + 2] = 55;
  r[231] = dots;
  // The engine is built on these resources with its trailer naming table 231.
  Engine e(TestInfo(1, 2, 720, 720), r, 231);
  ASSERT_EQ(e.chain.rc, HT_OK);
  const auto& ratio = e.ht()->dot_ratio;
  const struct {
    int level, small, medium, large;
  } cases[] = {{0, 0, 0, 0}, {100, 145, 117, 60}, {50, 255, 0, 0}, {60, 0, 255, 55}, {255, 0, 0, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(ratio[c.level][0], c.small) << c.level;
    EXPECT_EQ(ratio[c.level][1], c.medium) << c.level;
    EXPECT_EQ(ratio[c.level][2], c.large) << c.level;
  }
  const auto* triples = static_cast<const uint8_t*>(e.ht()->work_slots[HT_SLOT_DOT_SIZE].ptr);
  // The triples are kept as given, three bytes per level, so level 100 starts at byte 300.
  EXPECT_EQ(std::vector<int>(triples + 300, triples + 303), (std::vector<int>{60, 90, 60}));
}
