// plugin_i's third-generation halftone engine: creation, the colour and mono resource chains with their
// codes and slots, the per-level tables the set-up derives, the threshold tables, and the line dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fault_hook.h"
#include "ht3_engine.h"
#include "test_support.h"

using namespace httest;
namespace pi = plugin_i;

namespace {

void PutU16(std::vector<uint8_t>& v, unsigned x) {
  v.push_back(static_cast<uint8_t>(x & 0xFF));
  v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
}

std::vector<uint8_t> MatrixRes(int w, int h) {
  std::vector<uint8_t> v = {static_cast<uint8_t>(w == 256 ? 255 : w), static_cast<uint8_t>(h == 256 ? 255 : h), 0, 0};
  for (int i = 0; i < w * h; ++i) PutU16(v, static_cast<unsigned>(i));
  return v;
}

// A dot-size table with the header: version, byte 16, format byte 17, entry count, byte 21; triples
// (0, 0, level) unless given; amount pairs (first, second) at every level.
struct V2Table {
  uint32_t version = 2;
  uint8_t b16 = 3, format = 2, b21 = 2;
  int16_t count = 256;
  bool signature = true;
  std::vector<uint8_t> Bytes(unsigned first = 0, unsigned second = 1000) const {
    std::vector<uint8_t> v(1856, 0);
    v[0] = 0x2A, v[1] = 0x07;  // 1834
    if (signature) v[4] = 0xFB, v[5] = 0x69, v[6] = 0xF7, v[7] = 0xDC;
    for (int i = 0; i < 4; ++i) v[8 + i] = static_cast<uint8_t>(version >> (8 * i));
    v[16] = b16, v[17] = format, v[20] = 1, v[21] = b21;
    v[18] = static_cast<uint8_t>(count & 0xFF), v[19] = static_cast<uint8_t>((count >> 8) & 0xFF);
    for (int i = 0; i < 256; ++i) {
      v[32 + 3 * i + 2] = static_cast<uint8_t>(i);
      v[800 + 4 * i] = static_cast<uint8_t>(first & 0xFF), v[801 + 4 * i] = static_cast<uint8_t>(first >> 8);
      v[802 + 4 * i] = static_cast<uint8_t>(second & 0xFF), v[803 + 4 * i] = static_cast<uint8_t>(second >> 8);
    }
    return v;
  }
};

// plugin_i's id list and matrices at their shipped sizes; dot-size table 210 has no header, 212 is a
// version-2 table.
const Resources& Ht3Resources() {
  static const Resources r = [] {
    Resources m;
    m[200] = IdList({201, 202, 203, 204, 205, 206, -1});
    m[201] = Grid32();
    for (int id : {202, 203, 205}) m[id] = MatrixRes(128, 128);
    m[204] = MatrixRes(256, 128);
    m[206] = MatrixRes(256, 256);
    m[210] = DotTable();
    m[212] = V2Table{}.Bytes();
    return m;
  }();
  return r;
}

pi::HT_INFO3 Info3(int colour, int bits, int h, int v, int planeWidth = 64) {
  pi::HT_INFO3 info{};
  info.base = TestInfo(colour, bits, h, v, planeWidth);
  return info;
}

// A handle on a test colour table whose trailer names the dot-size table, fed to the end of its chain.
struct Ht3 {
  explicit Ht3(const pi::HT_INFO3& info, int dotTable = 210, const Resources& res = Ht3Resources(),
               int maxSteps = 8) {
    lut.SetTrailer(Kind1Trailer(static_cast<uint16_t>(dotTable)));
    int id = 0;
    newRc = pi::HalftoneNew(&info, &lut.lut, 0, &id, &handle);
    if (newRc == 0) chain = RunChainOn(pi::HalftoneSetResource, handle, id, res, maxSteps);
  }
  ~Ht3() { pi::HalftoneDelete(handle); }
  pi::HT3_STRUCT& ht() { return *static_cast<pi::HT3_STRUCT*>(handle); }
  TestLut lut;
  void* handle = nullptr;
  int newRc = -1;
  ChainResult chain;
};

TEST(Ht3Create, ChecksInOrderAndCopiesTheThirteenWords) {
  TestLut lut;
  pi::HT_INFO3 info = Info3(1, 2, 720, 720);
  info.word11 = 11, info.word12 = 12;
  int id = 0;
  void* h = nullptr;
  EXPECT_EQ(pi::HalftoneNew(nullptr, nullptr, 1, &id, &h), 515);
  EXPECT_EQ(pi::HalftoneNew(nullptr, nullptr, 0, &id, &h), 513);
  EXPECT_EQ(pi::HalftoneNew(&info, nullptr, 0, &id, &h), 514);
  EXPECT_EQ(h, nullptr);
  ASSERT_EQ(pi::HalftoneNew(&info, &lut.lut, 0, &id, &h), 0);
  EXPECT_EQ(id, 200);
  const auto& ht = *static_cast<pi::HT3_STRUCT*>(h);
  EXPECT_EQ(ht.ht_info.word11, 11);
  EXPECT_EQ(ht.ht_info.word12, 12);
  EXPECT_EQ(ht.call_count, 0);
  EXPECT_EQ(ht.level_format, 0u);
  EXPECT_EQ(pi::HalftoneDelete(h), 0);

  // Through the engine table the eleven framework words arrive and the two further ones are 0.
  HT_INFO eleven = info.base;
  eleven.plane_width = 88;
  ASSERT_EQ(pi::halftone_engine.create(&eleven, &lut.lut, 0, &id, &h), 0);
  const auto& viaTable = *static_cast<pi::HT3_STRUCT*>(h);
  EXPECT_EQ(viaTable.ht_info.base.plane_width, 88);
  EXPECT_EQ(viaTable.ht_info.word11, 0);
  EXPECT_EQ(viaTable.ht_info.word12, 0);
  EXPECT_EQ(pi::halftone_engine.destroy(h), 0);
  EXPECT_EQ(pi::halftone_engine.create(nullptr, &lut.lut, 0, &id, &h), 513);

  // Input kinds that do not fit the colour mode hand the handle out and fail; the caller deletes it.
  struct Case { int kind, colour; } cases[] = {{0, 1}, {1, 0}, {3, 1}, {7, 1}};
  for (const Case& c : cases) {
    PrtFaultScope faults;
    pi::HT_INFO3 bad = Info3(c.colour, 2, 720, 720);
    bad.base.input_kind = c.kind;
    void* hb = nullptr;
    EXPECT_EQ(pi::HalftoneNew(&bad, &lut.lut, 0, &id, &hb), 513) << c.kind << " " << c.colour;
    ASSERT_NE(hb, nullptr);
    EXPECT_EQ(pi::HalftoneDelete(hb), 0);
    EXPECT_EQ(PrtFaultLiveBlocks(), 0);
  }
}

TEST(Ht3Chain, ColourAndMonoAskForTheirResourcesAndFillTheirSlots) {
  PrtFaultScope faults;
  {
    Ht3 c(Info3(1, 2, 720, 720, 64));
    ASSERT_EQ(c.chain.rc, 0);
    EXPECT_EQ(c.chain.asked, (std::vector<int>{200, 201, 202, 210}));
    auto& ht = c.ht();
    EXPECT_EQ(ht.line_buf_count, 5u);
    // One block of five lines of (64 + 64) int32, slots 2..5 pointing into it.
    EXPECT_EQ(ht.work_slots[1].size, 5u * 512);
    for (int s = 2; s <= 5; ++s) {
      EXPECT_EQ(ht.work_slots[s].handle, nullptr);
      EXPECT_EQ(static_cast<uint8_t*>(ht.work_slots[s].ptr), static_cast<uint8_t*>(ht.work_slots[1].ptr) + 512 * (s - 1));
    }
    EXPECT_EQ(ht.lut_copy.table, ht.work_slots[0].ptr);
    EXPECT_EQ(ht.mat_size, 16384);
    EXPECT_EQ(ht.work_slots[13].size, 32768u + 512);
    EXPECT_EQ(static_cast<uint8_t*>(ht.work_slots[14].ptr), static_cast<uint8_t*>(ht.work_slots[13].ptr) + 32768);
    EXPECT_EQ(ht.work_slots[15].size, 1024u);
    EXPECT_EQ(static_cast<uint8_t*>(ht.work_slots[17].ptr), static_cast<uint8_t*>(ht.work_slots[15].ptr) + 512);
    // The pre-table of the 32-node grid: level 8 is node 1 with full weight.
    const auto* pre = static_cast<const PRE_TBL_TYPE*>(ht.work_slots[17].ptr);
    EXPECT_EQ(pre[8].index, 1);
    EXPECT_EQ(pre[8].weight, 255);
    EXPECT_EQ(ht.level_format, 0u);
    EXPECT_EQ(pi::HalftoneWorkSize(c.handle), 5ul * 512 + 32 * 32 * 32 * 4 + 33280 + 1024);

    Ht3 m(Info3(0, 2, 1440, 720, 64));
    ASSERT_EQ(m.chain.rc, 0);
    EXPECT_EQ(m.chain.asked, (std::vector<int>{200, 204, 210}));
    EXPECT_EQ(m.ht().line_buf_count, 1u);
    EXPECT_EQ(m.ht().mat_size, 32768);
    EXPECT_EQ(m.ht().level_format, 1u);
    const auto* pre2 = static_cast<const uint8_t*>(m.ht().work_slots[17].ptr);
    EXPECT_TRUE(std::all_of(pre2, pre2 + 512, [](uint8_t b) { return b == 0; }));
  }
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);
}

// Every block and lock of a set-up refused in turn, for colour and mono at each grid and both forms of
// dot-size table: creation or the resource chain fails with a code, and once the handle is deleted no
// block is left.
TEST(Ht3Chain, EveryRefusedBlockOrLockFailsCleanly) {
  struct Case {
    int colour, bits, h, v, dotTable;
  };
  const Case cases[] = {{1, 2, 720, 720, 210}, {1, 2, 1440, 720, 212}, {0, 2, 1440, 720, 210}, {0, 1, 720, 720, 212}};
  struct Refusal {
    const char* call;
    void (*refuse)(long);
    long (*calls)();
  };
  const Refusal refusals[] = {{"allocation", PrtFaultFailNextAllocation, PrtFaultAllocations},
                              {"lock", PrtFaultFailNextLock, PrtFaultLocks}};
  // Creation and the whole chain on a table built beforehand, the n-th call from there refused (0: none);
  // the code of the first failure and the calls made.
  const auto setUp = [](const Case& c, const Refusal& r, int n, int* calls) {
    TestLut lut;
    lut.SetTrailer(Kind1Trailer(static_cast<uint16_t>(c.dotTable)));
    const int before = r.calls();
    r.refuse(n);
    const pi::HT_INFO3 info = Info3(c.colour, c.bits, c.h, c.v);
    int id = 0;
    void* h = nullptr;
    int rc = pi::HalftoneNew(&info, &lut.lut, 0, &id, &h);
    if (rc == 0) rc = RunChainOn(pi::HalftoneSetResource, h, id, Ht3Resources(), 8).rc;
    *calls = r.calls() - before;
    r.refuse(0);
    pi::HalftoneDelete(h);
    return rc;
  };
  for (const Case& c : cases) {
    for (const Refusal& r : refusals) {
      int calls = 0;
      {
        PrtFaultScope faults;
        ASSERT_EQ(setUp(c, r, 0, &calls), 0);
      }
      EXPECT_GT(calls, 0) << r.call;
      for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE(std::string(r.call) + " " + std::to_string(n) + " of " + std::to_string(calls) + ", colour " +
                     std::to_string(c.colour) + " " + std::to_string(c.h) + "x" + std::to_string(c.v) + " table " +
                     std::to_string(c.dotTable));
        PrtFaultScope faults;
        int made = 0;
        EXPECT_NE(setUp(c, r, n, &made), 0);
        EXPECT_EQ(PrtFaultLiveBlocks(), 0);
      }
    }
  }
}

TEST(Ht3Chain, StepCodes) {
  PrtFaultScope faults;
  {
    // Method other than error diffusion: 512 and the call is not counted.
    pi::HT_INFO3 dither = Info3(1, 2, 720, 720);
    dither.base.method = 2;
    Ht3 d(dither);
    EXPECT_EQ(d.chain.rc, 512);
    EXPECT_EQ(d.ht().call_count, 0);

    pi::HT_INFO3 threeInk = Info3(2, 2, 720, 720);
    EXPECT_EQ(Ht3(threeInk).chain.rc, 512);

    Resources r = Ht3Resources();
    r[200] = IdList({201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216});
    EXPECT_EQ(Ht3(Info3(1, 2, 720, 720), 210, r).chain.rc, 768);  // no -1 within 15 ids

    r = Ht3Resources();
    r[200] = IdList({201, -1});
    EXPECT_EQ(Ht3(Info3(1, 2, 720, 720), 210, r).chain.rc, 768);  // no matrix id
    EXPECT_EQ(Ht3(Info3(0, 2, 720, 720), 210, r).chain.rc, 768);

    r = Ht3Resources();
    r[201][0] = 31;
    EXPECT_EQ(Ht3(Info3(1, 2, 720, 720), 210, r).chain.rc, 514);  // grid count

    r = Ht3Resources();
    r[202][1] = 0;
    EXPECT_EQ(Ht3(Info3(1, 2, 720, 720), 210, r).chain.rc, 768);  // zero matrix dimension

    EXPECT_EQ(Ht3(Info3(0, 2, 180, 180)).chain.rc, 768);  // no thresholds at 180 dpi

    // A call after the last step.
    Ht3 done(Info3(0, 2, 720, 720));
    ASSERT_EQ(done.chain.rc, 0);
    int id = 0;
    EXPECT_EQ(pi::HalftoneSetResource(done.handle, Ht3Resources().at(210).data(), &id), 768);
  }
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);
}

TEST(Ht3Chain, DotSizeTables) {
  PrtFaultScope faults;
  struct Case {
    const char* what;
    int colour, bits;
    std::vector<uint8_t> table;
    int rc;
    unsigned levelFormat;  // mono only
  };
  auto v2 = [](auto edit) {
    V2Table t;
    edit(t);
    return t.Bytes();
  };
  std::vector<uint8_t> v0 = v2([](V2Table& t) { t.version = 0, t.format = 0; });
  std::vector<uint8_t> badTriple = DotTable(7, 100, 100, 56);
  std::vector<uint8_t> v0Shifted = v0;
  v0Shifted[32 + 3 * 9] = 200;  // read from offset 32: level 9 sums to 209
  const Case cases[] = {
      {"no header", 0, 2, DotTable(), 0, 1},
      {"version 0", 0, 2, v0, 0, 1},
      {"version 0 from offset 32", 0, 2, v0Shifted, 0, 1},
      {"version 0 with a format", 0, 2, v2([](V2Table& t) { t.version = 0, t.format = 2; }), 768, 0},
      {"bad signature", 0, 2, v2([](V2Table& t) { t.signature = false; }), 768, 0},
      {"byte 16", 0, 2, v2([](V2Table& t) { t.b16 = 4; }), 768, 0},
      {"entry count", 0, 2, v2([](V2Table& t) { t.count = 255; }), 768, 0},
      {"other version reads as 0", 0, 2, v2([](V2Table& t) { t.version = 5, t.b16 = 9, t.count = 1; }), 0, 1},
      {"triple over 255", 0, 2, badTriple, 784, 0},
      {"version 2, format 2", 0, 2, V2Table{}.Bytes(), 0, 2},
      {"version 2, format 1", 0, 2, v2([](V2Table& t) { t.format = 1; }), 0, 1},
      {"version 2, byte 21", 0, 2, v2([](V2Table& t) { t.b21 = 1; }), 768, 2},
      {"version 2 mono one bit", 0, 1, V2Table{}.Bytes(), 0, 2},
      {"pair sum 65536", 0, 2, V2Table{}.Bytes(65000, 536), 768, 2},
      {"colour version 2, one bit", 1, 1, V2Table{}.Bytes(), 512, 0},
      {"colour version 2, two bits", 1, 2, V2Table{}.Bytes(), 0, 0},
      {"colour version 2, code 18", 1, 18, V2Table{}.Bytes(), 0, 0},
      {"colour version 2, byte 21", 1, 2, v2([](V2Table& t) { t.b21 = 0; }), 768, 0},
      {"colour version 2, pair sum 65536", 1, 2, V2Table{}.Bytes(65000, 536), 768, 0},
  };
  for (const Case& c : cases) {
    Resources r = Ht3Resources();
    r[210] = c.table;
    Ht3 e(Info3(c.colour, c.bits, 720, 720), 210, r);
    EXPECT_EQ(e.chain.rc, c.rc) << c.what;
    EXPECT_EQ(e.chain.asked.back(), 210) << c.what;
    if (c.colour == 0) {
      EXPECT_EQ(e.ht().level_format, c.levelFormat) << c.what;
    }
  }
  {
    Resources r = Ht3Resources();
    r[210] = v0Shifted;
    Ht3 e(Info3(0, 2, 720, 720), 210, r);
    EXPECT_EQ(e.ht().dot_triples[9][0], 200);
  }
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);
}

TEST(Ht3Tables, ThresholdsAtEveryTellingLevel) {
  const int levels[] = {0, 1, 2, 8, 16, 64, 128, 192, 254, 255};
  struct Case { int h; uint32_t alt; int v[10]; } cases[] = {
      {360, 0, {128, 30, 38, 61, 70, 95, 128, 160, 214, 128}},
      {720, 1, {128, 30, 38, 38, 44, 95, 128, 160, 214, 128}},
      {2880, 1, {128, 25, 32, 46, 65, 145, 223, 270, 298, 298}},
      {2880, 0, {128, 30, 36, 50, 61, 119, 161, 180, 193, 193}},
      {1440, 1, {128, 27, 29, 44, 63, 99, 147, 196, 242, 243}},
      {1440, 0, {128, 29, 35, 43, 54, 87, 125, 164, 214, 215}},
  };
  int16_t a[256], b[256];
  for (const Case& c : cases) {
    int16_t t[256];
    ASSERT_EQ(pi::select_ed_thresh_tbl(t, c.h, c.alt), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t[levels[i]], c.v[i]) << c.h << " " << c.alt << " level " << levels[i];
    for (int i = 1; i < 255; ++i) {
      EXPECT_GE(t[i], 25);
      EXPECT_LE(t[i], 298);
      if (i > 1) {
        EXPECT_GE(t[i], t[i - 1]) << c.h << " level " << i;  // rising
      }
    }
  }
  pi::select_ed_thresh_tbl(a, 360, 0);
  pi::select_ed_thresh_tbl(b, 720, 0);
  for (int i = 40; i < 256; ++i) EXPECT_EQ(a[i], b[i]) << i;
  for (const Case& c : cases) {
    int16_t t[256];
    pi::select_ed_thresh_tbl(t, c.h, c.alt);
    // Smoothly: from level 16 on, past the steep first levels, the rise over four levels changes by at
    // most 4 from one window to the next, where straight spans between the telling entries turn at a
    // corner (6 at 1440 dpi with the flag, level 16).
    for (int i = 16; i + 4 < 255; ++i)
      EXPECT_LE(std::abs((t[i + 4] - t[i]) - (t[i] - t[i - 4])), 4) << c.h << " " << c.alt << " level " << i;
  }
  for (int i = 2; i <= 12; ++i) EXPECT_EQ(b[i], 38) << i;
  int16_t t[256];
  EXPECT_EQ(pi::select_ed_thresh_tbl(t, 180, 0), 768);
}

TEST(Ht3Tables, LevelScaleAndMatrixBoundsWorkedByHand) {
  // Triple {10, 20, 30} at level 5. With N = 16384: scale(10) = 642, scale(20) = 1285, scale(30) = 1927.
  Resources r = Ht3Resources();
  r[210] = DotTable(5, 10, 20, 30);
  struct Case { int h, v; int mat; } cases[] = {{720, 720, 202}, {2880, 720, 204}};  // 2880 takes half of 256x128
  for (const Case& c : cases) {
    Ht3 e(Info3(1, 2, c.h, c.v), 210, r);
    ASSERT_EQ(e.chain.rc, 0);
    EXPECT_EQ(e.chain.asked[2], c.mat);
    const auto& ht = e.ht();
    EXPECT_EQ(ht.mat_bounds[5], 1927u | (1927u + 1285u) << 16) << c.h;
    EXPECT_EQ(ht.level_pair[5].ed_sum, 60u);
    EXPECT_EQ(ht.level_pair[5].scaled_sum, 642u + 1285u + 1927u);
    EXPECT_EQ(ht.level_pair[6].ed_sum, 0u);  // no small amount
  }
  // A 256x256 matrix below 2880 dpi: scale(255) = 65536 saturates in both halves.
  uint32_t s[256];
  pi::make_level_scale(s, 65536);
  EXPECT_EQ(s[255], 65536u);
  pi::HT3_STRUCT ht{};
  ht.dot_triples[0][2] = 255;
  ht.dot_triples[1][1] = 128, ht.dot_triples[1][2] = 127;
  pi::set_matrix_bounds(&ht, s);
  EXPECT_EQ(ht.mat_bounds[0], 0xFFFFFFFFu);
  EXPECT_EQ(ht.mat_bounds[1], s[127] | 0xFFFFu << 16);
}

TEST(Ht3Tables, ColourVersion2Records) {
  // first 256, second 1000 at every level: s = 1256, k = 4, 720 dpi threshold 38 -> d = 1256 - 9728.
  Resources r = Ht3Resources();
  r[210] = V2Table{}.Bytes(256, 1000);
  Ht3 e(Info3(1, 2, 720, 720), 210, r);
  ASSERT_EQ(e.chain.rc, 0);
  EXPECT_EQ(e.ht().v2_ed_rec[0], 0u);
  EXPECT_EQ(e.ht().v2_ed_rec[1], 1256u | (static_cast<uint32_t>(1256 - 38 * 256) & 0xFFFF) << 16);
  EXPECT_EQ(e.ht().v2_large_scaled[7], 16384u * 1000 / 65535);
  // Without an error-diffused part a level with no matrix amount has no record.
  r[210] = V2Table{}.Bytes(0, 0);
  Ht3 z(Info3(1, 2, 720, 720), 210, r);
  ASSERT_EQ(z.chain.rc, 0);
  EXPECT_EQ(z.ht().v2_ed_rec[9], 0u);
}

// A mono state after its matrix step (slot 0 still empty), on the three-node test table whose grey nodes 0, 127 and 255 hold
// black 255, 128 and 0.
struct MonoV2 {
  MonoV2() : e(Info3(0, 2, 720, 720), 210, Ht3Resources(), 2) {}
  Ht3 e;
  uint32_t sum[256];
  int32_t thr[256];
  void Fill() {
    for (int i = 0; i < 256; ++i) {
      sum[i] = static_cast<uint32_t>(i) * 100;
      thr[i] = 30000 + i;
      e.ht().v2_large_scaled[i] = static_cast<uint32_t>(i) * 10;
    }
  }
  uint8_t& K(int node) { return e.lut.lut.table[((node * 3 + node) * 3 + node) * 4 + 3]; }
};

TEST(Ht3Tables, MonoVersion2TableWorkedByHand) {
  PrtFaultScope faults;
  {
    MonoV2 m;
    ASSERT_EQ(m.e.chain.rc, 0);
    m.Fill();
    ASSERT_EQ(pi::build_mono_v2_table(&m.e.ht(), m.sum, m.thr, 32768), 0);
    const auto* rec = static_cast<const pi::HT3_MONO_LEVEL*>(m.e.ht().work_slots[0].ptr);
    auto packed = [](int b, int a) { return static_cast<uint32_t>(b) | (static_cast<uint32_t>(b - a) & 0xFFFF) << 16; };
    struct Row { int j, b, a, value; } rows[] = {
        {0, 25500, 30255, 2550},  // node 0, black 255
        {64, 19100, 30191, 1910}, // between nodes 0 and 127
        {127, 12800, 30128, 1280},
        {200, 5500, 30055, 550},  // between 127 and 255: a follows the node with an amount
        {255, 0, 32768, 0},       // last node, no amount: the default offset
    };
    for (const Row& r : rows) {
      EXPECT_EQ(rec[r.j].packed, packed(r.b, r.a)) << r.j;
      EXPECT_EQ(rec[r.j].value, r.value) << r.j;
    }
    EXPECT_EQ(m.e.ht().work_slots[0].size, 2048u);
  }
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);
}

TEST(Ht3Tables, MonoVersion2BadGreyNodes) {
  struct Case { const char* what; int node; uint8_t k; int gridB; } cases[] = {
      {"black at the last node", 2, 1, 3},
      {"no black at a middle node", 1, 0, 3},
      {"no black at the first node", 0, 0, 3},
      {"unequal node counts", 0, 255, 2},
  };
  for (const Case& c : cases) {
    MonoV2 m;
    ASSERT_EQ(m.e.chain.rc, 0);
    m.Fill();
    m.K(c.node) = c.k;
    m.e.ht().lut_copy.grid[1] = c.gridB;
    EXPECT_EQ(pi::build_mono_v2_table(&m.e.ht(), m.sum, m.thr, 32768), 768) << c.what;
  }
  EXPECT_EQ(pi::grey_node_level(MonoV2().e.lut.lut, 3, 3), -2);
  EXPECT_EQ(pi::grey_node_level(MonoV2().e.lut.lut, -1, 3), -2);
}

}  // namespace
