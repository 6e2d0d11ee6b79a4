// plugin_b's second-generation halftone engine: resource chains, the tables the set-up builds, its
// statuses, allocation failures, and the line dispatch.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include "fault_hook.h"
#include "ht2_engine.h"
#include "kernels/ed_4x1c.h"
#include "kernels/mono_ed.h"
#include "test_support.h"

using namespace httest;
namespace b = plugin_b;

namespace {

// Appends x as two bytes, low byte first: 300 gives 0x2C then 0x01. The mask keeps each byte in
// range even when x is negative.
void PutI16(std::vector<uint8_t>& v, int x) {
  v.push_back(static_cast<uint8_t>(x & 0xFF));
  v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
}

// A matrix resource with width and height codes as stored (255: 256, 239: 512), values 0, 1, 2, ...
std::vector<uint8_t> MatrixRes(int w, int h) {
  // A byte cannot hold 256 or 512, so those sizes are stored as the codes 255 and 239. Any other
  // size is stored as itself, so 128 stays 128.
  auto code = [](int n) { return static_cast<uint8_t>(n == 256 ? 255 : n == 512 ? 239 : n); };
  // The four-byte header holds the width code, the height code and two zero bytes. The w * h cell
  // values follow it as 16-bit words.
  std::vector<uint8_t> v = {code(w), code(h), 0, 0};
  // Cell i holds i, so each value appears exactly once. The 512x128 matrix has 65536 cells, which
  // run 0..65535, so the mask never folds two cells together.
  for (int i = 0; i < w * h; ++i) PutI16(v, i & 0xFFFF);
  return v;
}

// plugin_b's chain: list 200 = {201, 202 .. 206}, the grid, and matrices with the dimensions of its
// data (202, 203, 205 128x128, 204 256x128, 206 512x128); dot-size tables 220, 230, 231.
Resources Ht2Resources() {
  // The list 200 ends with -1. Its first entry is the grid, and the rest are the candidate
  // matrices; 210 is the dot table named by the 720x360 case's trailer.
  Resources r;
  r[200] = IdList({201, 202, 203, 204, 205, 206, -1});
  r[201] = Grid32();
  r[202] = MatrixRes(128, 128);
  r[203] = MatrixRes(128, 128);
  r[204] = MatrixRes(256, 128);
  r[205] = MatrixRes(128, 128);
  r[206] = MatrixRes(512, 128);
  for (int id : {210, 220, 230, 231}) r[id] = DotTable();
  return r;
}

// The map is built once, on the first call, and shared read-only. Tests that need a broken
// resource copy it and change the copy.
const Resources& Standard() {
  static const Resources r = Ht2Resources();
  return r;
}

// Runs the set-up chain from the first id through HalftoneSetResource, stopping after maxSteps
// resources. The default of 10 is above the four steps these chains take, so it lets a chain run
// to its end.
ChainResult Feed(void* handle, int id, const Resources& res, int maxSteps = 10) {
  return RunChainOn(b::HalftoneSetResource, handle, id, res, maxSteps);
}

// A handle on a test colour table, fed up to maxSteps resources.
struct Ht2 {
  // dot_gain[0] is the value the cases call DbG0. The default of 250 suits one bit per dot; the
  // two-bit cases pass 300 or 600, because Statuses shows 300 refused at one bit.
  explicit Ht2(const HT_INFO& info, int dbg0 = 250, int dbg255 = 100,
               const std::vector<uint8_t>& trailer = Kind1Trailer(220), const Resources& res = Standard(),
               int maxSteps = 10) {
    lut.lut.dot_gain[0] = dbg0;
    lut.lut.dot_gain[1] = dbg255;
    lut.SetTrailer(trailer);
    // Start comes after the table is filled, because HalftoneNew receives a pointer to lut.lut.
    Start(info, res, maxSteps);
  }
  // The edit callback runs after dot_gain[0] is set, so a case can change the gain, clear the
  // table or trailer, or change the channel count.
  Ht2(const HT_INFO& info, const std::function<void(LUT_STRUCT&)>& edit, const Resources& res = Standard()) {
    lut.lut.dot_gain[0] = 250;
    edit(lut.lut);
    Start(info, res, 10);
  }
  // HalftoneNew writes the first resource id it wants and the handle. The chain is fed only when
  // it returns 0; otherwise chain keeps its default value.
  void Start(const HT_INFO& info, const Resources& res, int maxSteps) {
    int id = 0;
    newRc = b::HalftoneNew(&info, &lut.lut, 0, &id, &handle);
    if (newRc == 0) chain = Feed(handle, id, res, maxSteps);
  }
  // The destructor body runs before the members are destroyed, so the engine is deleted while lut
  // still exists. Statuses relies on this destructor to check that no block stays live after each
  // case.
  ~Ht2() { b::HalftoneDelete(handle); }
  // This is only meaningful after HalftoneNew succeeded, since it reinterprets the opaque handle
  // as the engine's state.
  b::HT2_STRUCT& ht() const { return *static_cast<b::HT2_STRUCT*>(handle); }
  template <typename T>
  const T* slot(int n) const {
    return static_cast<const T*>(ht().work_slots[n].ptr);
  }
  TestLut lut;
  void* handle = nullptr;
  int newRc = 0;
  ChainResult chain;
};

// In these tests method 1 is error diffusion, 3 is dither and 0 is bi-level; the table dispatch
// refuses 2 in every row that uses it.
HT_INFO Info(int colour, int bits, int h, int v, int method = 1, int planeWidth = 64) {
  HT_INFO info = TestInfo(colour, bits, h, v, planeWidth);
  info.method = method;
  return info;
}

// Narrows the four band thresholds to int16 so that a whole band compares against one expected
// row.
std::vector<int16_t> Band(const b::HT2_STRUCT& ht) {
  return {static_cast<int16_t>(ht.band_thr[0]), static_cast<int16_t>(ht.band_thr[1]),
          static_cast<int16_t>(ht.band_thr[2]), static_cast<int16_t>(ht.band_thr[3])};
}

}  // namespace

// A chain asks for the list, then the grid, then the matrix chosen by resolution. Two-bit states
// also ask for the dot table named by the trailer. A kind-3 trailer gives 230 for colour and 231
// for mono, and its flags set alt_dot_curve.
TEST(Ht2Chain, NextIdsByResolutionBitsAndTrailer) {
  const auto kind3 = Kind3Trailer(230, 1, 231, 1);
  const struct {
    const char* name;
    int colour, bits, h, v;
    std::vector<uint8_t> trailer;
    std::vector<int> asked;
    int alt;
  } cases[] = {
      {"colour 1-bit 360x360", 1, 1, 360, 360, Kind1Trailer(220), {200, 201, 202}, 0},
      {"mono 1-bit 180x180", 0, 1, 180, 180, Kind1Trailer(220), {200, 201, 202}, 0},
      {"colour 2-bit 720x720", 1, 2, 720, 720, Kind1Trailer(220), {200, 201, 202, 220}, 0},
      {"colour 2-bit 720x360", 1, 2, 720, 360, Kind1Trailer(210), {200, 201, 203, 210}, 0},
      {"mono 2-bit 1440x720", 0, 2, 1440, 720, Kind1Trailer(220), {200, 201, 204, 220}, 0},
      {"colour 2-bit 360x720", 1, 2, 360, 720, Kind1Trailer(220), {200, 201, 205, 220}, 0},
      {"colour 2-bit 2880x720 kind 3", 1, 2, 2880, 720, kind3, {200, 201, 206, 230}, 1},
      {"mono 2-bit 2880x720 kind 3", 0, 2, 2880, 720, kind3, {200, 201, 206, 231}, 1},
      {"colour 2-bit 2880x720 flag 0", 1, 2, 2880, 720, Kind3Trailer(230, 0, 231, 0), {200, 201, 206, 230}, 0},
  };
  for (const auto& c : cases) {
    // The dot gain is 300 at two bits and 250 at one, because 300 at one bit is refused with
    // HT_ERR_RESOURCE.
    Ht2 e(Info(c.colour, c.bits, c.h, c.v), c.bits == 2 ? 300 : 250, 100, c.trailer);
    EXPECT_EQ(e.chain.rc, 0) << c.name;
    EXPECT_EQ(e.chain.asked, c.asked) << c.name;
    EXPECT_EQ(e.ht().alt_dot_curve, c.alt) << c.name;
    // ht2_ready is true only once the chain has taken its last resource; the three-step run in
    // TwoBitThresholds shows it false.
    EXPECT_TRUE(b::ht2_ready(e.handle)) << c.name;
  }
}

TEST(Ht2Chain, MatrixChoiceAndBands) {
  // The -1 ends the id list; the unset entries of the 16 stay 0.
  const int16_t ids[16] = {201, 202, 203, 204, 205, 206, -1};
  const struct {
    int h, v, id;
  } matrices[] = {{720, 720, 202}, {360, 360, 202}, {720, 360, 203}, {1440, 720, 204}, {360, 720, 205},
                  {2880, 720, 206}, {1440, 360, 206}, {360, 240, 202}};
  for (const auto& m : matrices) EXPECT_EQ(b::ht2_select_matrix_id(ids, m.h, m.v), m.id) << m.h << "x" << m.v;

  // The band thresholds depend on bits per dot, resolution, DbG0 and method. At two bits 2880x720
  // gives all zeros, and at one bit 1440x720 with DbG0 500 differs between method 1 and method 3.
  const struct {
    int bits, h, v, dbg0, method;
    std::vector<int16_t> band;
  } bands[] = {
      {2, 720, 360, 300, 1, {14, 3, 0, 0}},  {2, 1440, 720, 600, 1, {14, 3, 0, 0}},
      {2, 720, 720, 300, 1, {15, 3, 1, 0}},  {2, 360, 720, 300, 1, {111, 8, 2, 0}},
      {2, 2880, 720, 300, 1, {0, 0, 0, 0}},  {1, 360, 360, 250, 1, {32, 9, 4, 2}},
      {1, 360, 360, 350, 1, {37, 20, 5, 2}}, {1, 360, 360, 500, 1, {55, 22, 8, 3}},
      {1, 1440, 720, 250, 1, {30, 8, 5, 2}}, {1, 1440, 720, 500, 3, {60, 32, 14, 7}},
      {1, 1440, 720, 350, 1, {35, 18, 6, 3}}, {1, 1440, 720, 500, 1, {52, 20, 9, 4}},
      {1, 360, 720, 250, 1, {40, 23, 6, 1}},  {1, 360, 720, 500, 1, {63, 39, 14, 3}},
      {1, 360, 720, 350, 1, {47, 30, 13, 2}}, {1, 720, 360, 500, 1, {60, 32, 14, 7}},
  };
  for (const auto& c : bands) {
    // Both flags of the kind-3 trailer are 0, so no case here switches to the alternate curve.
    Ht2 e(Info(1, c.bits, c.h, c.v, c.method), c.dbg0, 100, Kind3Trailer(230, 0, 231, 0));
    EXPECT_EQ(e.chain.rc, 0) << c.h << "x" << c.v;
    EXPECT_EQ(Band(e.ht()), c.band) << c.bits << " bits " << c.h << "x" << c.v << " DbG0 " << c.dbg0;
  }
}

TEST(Ht2Tables, WorkedOneBitValues) {
  Ht2 e(Info(1, 1, 360, 360), 250, 100);
  ASSERT_EQ(e.chain.rc, 0);
  const int16_t* g = e.slot<int16_t>(b::HT2_SLOT_GAIN);
  const uint16_t* s = e.slot<uint16_t>(b::HT2_SLOT_LEVEL_SCALE);
  const int16_t* t = e.slot<int16_t>(b::HT2_SLOT_ED_THRESH);
  // With DbG0 250 and DbG255 100 the gain falls from 637 at level 0 to 255 at level 255.
  EXPECT_EQ(g[0], 637);
  EXPECT_EQ(g[128], 349);
  EXPECT_EQ(g[255], 255);
  // A 128x128 matrix has 16384 cells, so full black scales to every cell. Mid-level 128 scales to
  // 5985.
  EXPECT_EQ(s[128], 5985);
  EXPECT_EQ(s[255], 16384);
  // The error-diffusion threshold is 128 at both ends of the range and rises to 143 at mid-level.
  EXPECT_EQ(t[1], 51);
  EXPECT_EQ(t[128], 143);
  EXPECT_EQ(t[0], 128);
  EXPECT_EQ(t[255], 128);
  // The pre-table over the 32-node grid: a node level is exact, a level between nodes weighs its lower node.
  const auto* pre = e.slot<PRE_TBL_TYPE>(b::HT2_SLOT_PRE_TABLE);
  // Level 8 lies on a grid node, so it takes node index 1 with the full weight of 255.
  EXPECT_EQ(pre[8].index, 1);
  EXPECT_EQ(pre[8].weight, 255);
  EXPECT_EQ(pre[12].index, 1);
  // Level 12 lies between the nodes at 8 and 17, so the weight is (17 - 12) * 255 / 9 = 141.
  EXPECT_EQ(pre[12].weight, (17 - 12) * 255 / 9);
}

TEST(Ht2Tables, TwoBitThresholdsBeforeAndAfterTheDotTable) {
  {
    // Three steps take the list, the grid and the matrix, which leaves the thresholds as they are
    // before the dot table re-indexes them.
    Ht2 e(Info(1, 2, 720, 720), 300, 100, Kind1Trailer(220), Standard(), 3);  // stops before the dot table
    ASSERT_EQ(e.chain.rc, 0);
    const int16_t* t = e.slot<int16_t>(b::HT2_SLOT_ED_THRESH);
    EXPECT_EQ(t[1], 30);
    EXPECT_EQ(t[2], 38);
    EXPECT_EQ(t[3], 47);
    EXPECT_EQ(t[128], 128);
    EXPECT_EQ(t[254], 214);
    EXPECT_FALSE(b::ht2_ready(e.handle));
  }
  {
    // Raising DbG0 to 600 at 1440x720 lowers the first thresholds to 26 and 36.
    Ht2 e(Info(1, 2, 1440, 720), 600, 100, Kind1Trailer(220), Standard(), 3);
    const int16_t* t = e.slot<int16_t>(b::HT2_SLOT_ED_THRESH);
    EXPECT_EQ(t[1], 26);
    EXPECT_EQ(t[2], 36);
  }
  // Step 4 re-indexes the thresholds by total dot amount and builds the per-level dot tables.
  Resources res = Standard();
  // Level 100 gets the triple S = 10, M = 20, L = 30, for a total dot amount of 60.
  res[220] = DotTable(100, 10, 20, 30);
  // The reference state uses the unchanged resources and stops before step 4.
  Ht2 before(Info(1, 2, 720, 720), 300, 100, Kind1Trailer(220), Standard(), 3);
  Ht2 e(Info(1, 2, 720, 720), 300, 100, Kind1Trailer(220), res);
  ASSERT_EQ(e.chain.rc, 0);
  const int16_t* t0 = before.slot<int16_t>(b::HT2_SLOT_ED_THRESH);
  const int16_t* t = e.slot<int16_t>(b::HT2_SLOT_ED_THRESH);
  // After step 4, level 100 reads the old threshold at its total of 60. Level 77 keeps its own
  // value, because the other triples of the test table are (0, 0, i) and total i.
  EXPECT_EQ(t[100], t0[60]);
  EXPECT_EQ(t[77], t0[77]);
  const uint16_t* s = e.slot<uint16_t>(b::HT2_SLOT_LEVEL_SCALE);
  const b::HT2_STRUCT& ht = e.ht();
  // The bounds pack the scale of L in the low half and the scale of L + M in the high half, as
  // DeriveDotTables does.
  EXPECT_EQ(ht.mat_bounds[100], s[30] | static_cast<uint32_t>(s[30] + s[20]) << 16);
  // The sums pack S, which is 10, low and S + M + L, which is 60, high.
  EXPECT_EQ(ht.dot_sums[100], 10u | 60u << 16);
  EXPECT_EQ(ht.mat_sum[100], static_cast<uint32_t>(s[30] + s[20] + s[10]));
  // The dot triples are copied byte for byte: 256 levels of three bytes make 768.
  EXPECT_EQ(std::memcmp(e.slot<uint8_t>(b::HT2_SLOT_DOT_TRIPLES), res[220].data(), 768), 0);
}

TEST(Ht2Tables, Matrix512At2880HalvesTheScaleAndTakesTheCurve) {
  Ht2 e(Info(1, 2, 2880, 720), 300, 100, Kind3Trailer(230, 1, 231, 1));
  ASSERT_EQ(e.chain.rc, 0);
  const b::HT2_STRUCT& ht = e.ht();
  EXPECT_EQ(ht.mat_w, 512);
  EXPECT_EQ(ht.mat_h, 128);
  // 512 x 128 gives 65536 cells.
  EXPECT_EQ(ht.mat_size, 65536);
  const uint16_t* s = e.slot<uint16_t>(b::HT2_SLOT_LEVEL_SCALE);
  EXPECT_EQ(s[255], 32768);         // (65535 x 255 / 255 + 1) / 2
  // 65280 / 255 is 256, so level 128 gives 128 * 256 / 2 = 16384, half the full-width value.
  EXPECT_EQ(s[128], 128 * 65280 / 255 / 2);
  const int16_t* t = e.slot<int16_t>(b::HT2_SLOT_ED_THRESH);
  // With both trailer flags set, the whole threshold table is the alternate 2880 curve rather than
  // a derived one.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], ed_thresh_curve.curve[HT_CURVE_2880_ALT][i]) << i;
  EXPECT_EQ(t[1], 25);
  EXPECT_EQ(t[255], 298);
}

TEST(Ht2Tables, LevelScalePastSixteenBitsSaturates) {
  // 1440x360 takes matrix 206 below 2880 dpi: full black would count 65536 cells.
  Ht2 e(Info(1, 1, 1440, 360), 250, 100);
  ASSERT_EQ(e.chain.rc, 0);
  EXPECT_EQ(e.ht().mat_size, 65536);
  const uint16_t* s = e.slot<uint16_t>(b::HT2_SLOT_LEVEL_SCALE);
  // Full black clips to 65535 instead of wrapping to 0.
  EXPECT_EQ(s[255], 65535);
  // Below the top the scale is exact: 254 * 256 = 65024.
  EXPECT_EQ(s[254], 254u * 65280u / 255u);
}

// The table starts with its span c. Entry 1 + v + r, for r below c, holds K at level v + r - c /
// 2, clamped to 0..255. The shape of K decides the span.
TEST(Ht2Tables, MonoDitherTableForThreeShapes) {
  const struct {
    const char* name;
    std::function<int(int)> k;
    int span;
  } shapes[] = {
      {"linear", [](int i) { return 255 - i; }, 2},
      {"gentle tail", [](int i) { return (255 - i) / 8; }, 10},
      {"never at 3", [](int) { return 200; }, 1},
      {"step", [](int i) { return i < 128 ? 255 : 0; }, 2},
  };
  for (const auto& sh : shapes) {
    Ht2 e(Info(0, 2, 720, 720), [&](LUT_STRUCT& l) {
      // This writes the mono ink curve K of the colour table.
      for (int i = 0; i < 256; ++i) l.mono[i] = static_cast<uint8_t>(sh.k(i));
    });
    ASSERT_EQ(e.chain.rc, 0) << sh.name;
    const int16_t* t = e.slot<int16_t>(b::HT2_SLOT_TABLE);
    const int c = t[0];
    EXPECT_EQ(c, sh.span) << sh.name;
    const int k255 = sh.k(255);
    for (int v = 0; v < 256; ++v)
      for (int r = 0; r < c; ++r) {
        // With span 10, v = 0 and r = 0 the level is -5, which clamps to 0. Because the level
        // depends only on v + r, neighbouring v share entries.
        int level = v + r - c / 2;
        level = level < 0 ? 0 : level > 255 ? 255 : level;
        int want = sh.k(level);
        // When K(255) is 0, every entry from index 256 on is 0 whatever its clamped level gives.
        if (k255 == 0 && 1 + v + r >= 256) want = 0;
        ASSERT_EQ(t[1 + v + r], want) << sh.name << " v " << v << " r " << r;
      }
  }
}

// reserved1 carries the dither type. Only error diffusion, and colour dither of types 0 and 2, get
// error lines: four for colour ED and one for each of the others.
TEST(Ht2SetUp, WithoutErrorDiffusion) {
  const struct {
    const char* name;
    int colour, bits, method, dither, lines;
  } cases[] = {
      {"mono dither", 0, 1, 3, 0, 0},       {"mono bi-level 2-bit", 0, 2, 0, 0, 0},
      {"colour dither type 0", 1, 1, 3, 0, 1}, {"colour dither type 2", 1, 1, 3, 2, 1},
      {"colour dither type 1", 1, 1, 3, 1, 0}, {"colour DA", 1, 1, 2, 5, 0},
      {"mono ED", 0, 1, 1, 0, 1},           {"colour ED", 1, 2, 1, 0, 4},
  };
  for (const auto& c : cases) {
    HT_INFO info = Info(c.colour, c.bits, 720, 720, c.method);
    info.reserved1 = c.dither;
    Ht2 e(info, 250, 100);
    ASSERT_EQ(e.chain.rc, 0) << c.name;
    EXPECT_EQ(e.ht().line_buf_count, c.lines) << c.name;
    // Exactly the first `lines` of slots 1..4 are allocated; the rest stay null.
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(e.ht().work_slots[s].ptr != nullptr, s <= c.lines) << c.name << " " << s;
  }
  // Mono dither compares the matrix with the scale of the grey's ink amount.
  Ht2 dither(Info(0, 1, 720, 720, 3), 250, 100);
  Ht2 ed(Info(0, 1, 720, 720, 1), 250, 100);
  const uint16_t* sd = dither.slot<uint16_t>(b::HT2_SLOT_LEVEL_SCALE);
  const uint16_t* se = ed.slot<uint16_t>(b::HT2_SLOT_LEVEL_SCALE);
  // Dither reads the scale by ink amount, so its table is the ED scale in reverse order.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(sd[i], se[255 - i]) << i;  // the test table's K(i) is 255 - i
  // Bi-level colour re-grids onto the corners alone.
  Ht2 bin(Info(1, 1, 720, 720, 0), 250, 100);
  ASSERT_EQ(bin.chain.rc, 0);
  // Bi-level colour re-grids onto two nodes per axis. That gives 2 x 2 x 2 = 8 entries of 4 bytes
  // in the table slot.
  EXPECT_EQ(bin.ht().lut_copy.grid[0], 2);
  EXPECT_EQ(bin.ht().work_slots[b::HT2_SLOT_TABLE].size, 4u * 8);
}

TEST(Ht2SetUp, ErrorLinesInOneBlockOrEach) {
  Ht2 small(Info(1, 2, 720, 720, 1, 64), 300, 100);
  // Each line is the plane width plus 30 margin dots on each side, times 4 bytes: (64 + 60) * 4 =
  // 496.
  const unsigned long line = (64 + 60) * 4;
  EXPECT_EQ(small.ht().work_slots[1].size, 4 * line);
  for (int s = 2; s <= 4; ++s) {
    // Four lines of 496 bytes fit in one block. Slot 1 owns that block, and slots 2..4 carry no
    // handle and point at successive lines inside it.
    EXPECT_EQ(small.ht().work_slots[s].handle, nullptr);
    EXPECT_EQ(small.ht().work_slots[s].ptr, small.slot<uint8_t>(1) + (s - 1) * line);
  }
  // (4104 + 60) * 4 * 4 = 66624 passes 65535, so each line gets a block of its own.
  Ht2 wide(Info(1, 2, 720, 720, 1, 4104), 300, 100);  // (4104 + 60) x 4 x 4 > 65535
  for (int s = 1; s <= 4; ++s) {
    EXPECT_NE(wide.ht().work_slots[s].handle, nullptr);
    EXPECT_EQ(wide.ht().work_slots[s].size, (4104ul + 60) * 4);
  }
}

TEST(Ht2SetUp, Statuses) {
  Resources longList = Standard();
  // Sixteen ids with no -1 are refused on the list itself, so the chain asks for one resource.
  longList[200] = IdList({201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216});
  Resources noMatrix = Standard();
  noMatrix[200] = IdList({201, 202, 203, -1});
  Resources grid31 = Standard();
  // The first grid byte is the node count, and 31 is refused as HT_ERR_LUT.
  grid31[201][0] = 31;
  Resources falling = Standard();
  // Zeroing this byte breaks the rising order of the grid nodes.
  falling[201][2 + 5] = 0;
  Resources width24 = Standard();
  width24[202][0] = 24;
  Resources height0 = Standard();
  height0[202][1] = 0;
  Resources over = Standard();
  // Level 7's triple totals 256, which gives HT_ERR_DOT_SIZE. The edge case totals 255 and is
  // accepted.
  over[220] = DotTable(7, 100, 100, 56);
  Resources edge = Standard();
  edge[220] = DotTable(7, 100, 100, 55);
  const auto none = [](LUT_STRUCT&) {};
  const struct {
    const char* name;
    HT_INFO info;
    std::function<void(LUT_STRUCT&)> edit;
    const Resources* res;
    int rc;
    // asked counts the resources requested before the chain stopped. It shows at which step each
    // check fails: list, grid or table, matrix and gain, or dot table.
    size_t asked;
  } cases[] = {
      {"16 ids without -1", Info(1, 1, 360, 360), none, &longList, HT_ERR_RESOURCE, 1},
      {"absent matrix id", Info(1, 2, 1440, 720), none, &noMatrix, HT_ERR_RESOURCE, 2},
      {"grid count 31", Info(1, 1, 360, 360), none, &grid31, HT_ERR_LUT, 2},
      {"grid not rising", Info(1, 1, 360, 360), none, &falling, HT_ERR_LUT, 2},
      {"no colour table", Info(1, 1, 360, 360), [](LUT_STRUCT& l) { l.table = nullptr; }, &Standard(),
       HT_ERR_PARAM, 2},
      {"three channels", Info(1, 1, 360, 360), [](LUT_STRUCT& l) { l.channels = 3; }, &Standard(), HT_ERR_PARAM, 2},
      {"matrix width 24", Info(1, 1, 360, 360), none, &width24, HT_ERR_RESOURCE, 3},
      {"matrix height 0", Info(1, 1, 360, 360), none, &height0, HT_ERR_RESOURCE, 3},
      {"2-bit 720x240", Info(1, 2, 720, 240), none, &Standard(), HT_ERR_PARAM, 3},
      {"DbG0 300 at 1 bit", Info(1, 1, 360, 360), [](LUT_STRUCT& l) { l.dot_gain[0] = 300; }, &Standard(),
       HT_ERR_RESOURCE, 3},
      {"gain below 0", Info(1, 1, 360, 360), [](LUT_STRUCT& l) { l.dot_gain[1] = -300; }, &Standard(),
       HT_ERR_RESOURCE, 3},
      {"no trailer", Info(1, 2, 720, 720), [](LUT_STRUCT& l) { l.trailer = nullptr; }, &Standard(),
       HT_ERR_RESOURCE, 3},
      {"triple 100 100 56", Info(1, 2, 720, 720), none, &over, HT_ERR_DOT_SIZE, 4},
      {"triple 100 100 55", Info(1, 2, 720, 720), none, &edge, HT_OK, 4},
  };
  // The scope tracks blocks, so after each case's engine is destroyed no block may remain live,
  // whether the set-up failed or not.
  PrtFaultScope faults;
  for (const auto& c : cases) {
    {
      Ht2 e(c.info, c.edit, *c.res);
      EXPECT_EQ(e.chain.rc, c.rc) << c.name;
      EXPECT_EQ(e.chain.asked.size(), c.asked) << c.name;
      EXPECT_EQ(b::ht2_ready(e.handle), c.rc == HT_OK) << c.name;
    }
    EXPECT_EQ(PrtFaultLiveBlocks(), 0) << c.name;
  }
  // Past the last step, and lines before the chain ends.
  Ht2 done(Info(1, 1, 360, 360));
  int next = 0;
  // A complete chain refuses a further resource.
  EXPECT_EQ(b::HalftoneSetResource(done.handle, Standard().at(202).data(), &next), HT_ERR_RESOURCE);
  // Two steps leave the chain unfinished, and a line is refused with HT_ERR_RESOURCE until it
  // ends.
  Ht2 early(Info(1, 1, 360, 360), 250, 100, Kind1Trailer(220), Standard(), 2);
  unsigned char src[64] = {}, dst[8] = {};
  EXPECT_EQ(b::Halftone(early.handle, src, dst, 8, 0, 8, 0, 1, 0, 0, nullptr), HT_ERR_RESOURCE);
}

TEST(Ht2SetUp, EveryAllocationAndLockRefusedInTurn) {
  HT_INFO replicated = Info(1, 2, 720, 720);
  // hconv 2 replicates each pixel three times, as the dispatch test asserts through repl_factor,
  // so this case also allocates the replication buffer.
  replicated.hconv = 2;
  const HT_INFO infos[] = {Info(1, 1, 360, 360), replicated, Info(0, 2, 1440, 720), Info(0, 1, 360, 360, 3),
                           Info(1, 2, 720, 720, 1, 4104)};
  for (const HT_INFO& info : infos) {
    PrtFaultScope faults;
    TestLut t;
    t.lut.dot_gain[0] = 250;
    // Each run is a full set-up followed by a delete. Zero is passed to both fault counters before
    // the delete, so a refusal that has not been reached does not land on HalftoneDelete or carry
    // into the next run.
    auto run = [&] {
      void* handle = nullptr;
      int id = 0;
      int rc = b::HalftoneNew(&info, &t.lut, 0, &id, &handle);
      if (rc == 0) rc = Feed(handle, id, Standard()).rc;
      PrtFaultFailNextAllocation(0);
      PrtFaultFailNextLock(0);
      EXPECT_EQ(b::HalftoneDelete(handle), HT_OK);
      return rc;
    };
    // held is the baseline of live blocks. Every failing run must return to it, so a set-up that
    // stops part way frees what it already took.
    const int held = PrtFaultLiveBlocks();
    const int base = PrtFaultAllocations();
    ASSERT_EQ(run(), HT_OK);
    // count is the number of allocations in a successful run. Refusing the n-th allocation, then
    // the n-th lock, for each n must turn into the matching status.
    const int count = PrtFaultAllocations() - base;
    ASSERT_GE(count, 4);
    for (int n = 1; n <= count; ++n) {
      PrtFaultFailNextAllocation(n);
      EXPECT_EQ(run(), HT_ERR_ALLOC) << info.h_res << " colour " << info.colour << " allocation " << n;
      EXPECT_EQ(PrtFaultLiveBlocks(), held);
      PrtFaultFailNextLock(n);
      EXPECT_EQ(run(), HT_ERR_LOCK) << info.h_res << " colour " << info.colour << " lock " << n;
      EXPECT_EQ(PrtFaultLiveBlocks(), held);
    }
  }
}

TEST(Ht2SetUp, LockUnlockAndWorkSize) {
  PrtFaultScope faults;
  Ht2 e(Info(1, 2, 720, 720), 300, 100);
  const unsigned long size = b::HalftoneWorkSize(e.handle);
  // Table, error lines, matrix with scale, gain block with thresholds and pre-table, dot triples.
  EXPECT_EQ(size, 32768ul * 4 + 4 * (64 + 60) * 4 + (2 * 16384 + 512) + (512 + 1024 + 512) + 768);
  EXPECT_EQ(b::HalftoneUnlock(e.handle), HT_OK);
  // Unlocking clears the slot pointers.
  EXPECT_EQ(e.ht().work_slots[b::HT2_SLOT_MATRIX].ptr, nullptr);
  // Refusing the second lock fails the whole HalftoneLock. The next call locks every slot again
  // and restores the pointers.
  PrtFaultFailNextLock(2);
  EXPECT_EQ(b::HalftoneLock(e.handle), HT_ERR_LOCK);
  EXPECT_EQ(b::HalftoneLock(e.handle), HT_OK);
  EXPECT_NE(e.ht().work_slots[b::HT2_SLOT_MATRIX].ptr, nullptr);
}

// ---- Dispatch.

namespace {

// The shared record of which kernel indices ran; each test that reads it clears it first.
std::vector<int>& Calls() {
  static std::vector<int> calls;
  return calls;
}

template <int N>
int Recorder(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned, unsigned,
             int reserved, const void*) {
  Calls().push_back(N);
  // Returning the reserved word makes a non-zero value reach the test if the dispatcher did not
  // pass 0.
  return reserved;  // the dispatcher hands the kernel 0
}

template <int... N>
b::HT2_KERNEL_TABLE MakeRecorders(std::integer_sequence<int, N...>) {
  return {{Recorder<N>...}};
}

const b::HT2_KERNEL_TABLE& Recorders() {
  static const b::HT2_KERNEL_TABLE t = MakeRecorders(std::make_integer_sequence<int, b::HT2_KERNEL_COUNT>{});
  return t;
}

}  // namespace

// Each row gives either a kernel index or the refusal expected from ht2_select_kernel. At two
// bits, alt_dot_curve allows only 2880x720 error diffusion. hconv -1 and CMYK input select the Ex
// one-bit colour kernels.
TEST(Ht2Dispatch, EveryRowOfBothTables) {
  const struct {
    int bits, alt, method, colour, h, v, kind, hconv, dither;
    int want;
  } rows[] = {
      // two bits per dot
      {2, 1, 3, 1, 2880, 720, 1, 0, 0, HT_ERR_METHOD},
      {2, 1, 1, 0, 2880, 720, 0, 0, 0, b::HT2_KEdMono4x1_VD},
      {2, 1, 1, 1, 2880, 720, 1, 0, 0, b::HT2_K32Ed4x1c_VD},
      {2, 1, 1, 1, 1440, 720, 1, 0, 0, HT_ERR_METHOD},
      {2, 1, 1, 0, 720, 720, 0, 0, 0, HT_ERR_METHOD},
      {2, 0, 1, 0, 2880, 720, 0, 0, 0, HT_ERR_METHOD},
      {2, 0, 1, 0, 1440, 720, 0, 0, 0, b::HT2_KEdMono2x1_VD},
      {2, 0, 1, 0, 360, 720, 0, 0, 0, b::HT2_KEdMono1x2_VD},
      {2, 0, 1, 0, 720, 720, 0, 0, 0, b::HT2_KEdMono1x1_VD},
      {2, 0, 1, 0, 720, 360, 0, 0, 0, b::HT2_KEdMono1x1_VD},
      {2, 0, 1, 1, 2880, 720, 1, 0, 0, HT_ERR_METHOD},
      {2, 0, 1, 1, 720, 360, 1, 0, 0, b::HT2_K32Ed2x1c_VD},
      {2, 0, 1, 1, 1440, 720, 4, 0, 0, b::HT2_K32Ed2x1c_VD},
      {2, 0, 1, 1, 360, 720, 1, 0, 0, b::HT2_K32Ed1x2c_VD},
      {2, 0, 1, 1, 720, 720, 1, 0, 0, b::HT2_K32Ed1x1c_VD},
      {2, 0, 3, 0, 360, 720, 0, 0, 0, b::HT2_KDisMono1x2_VD},
      {2, 0, 3, 0, 1440, 720, 0, 0, 0, b::HT2_KDisMono_VD},
      {2, 0, 3, 1, 720, 720, 4, 0, 0, b::HT2_K32Dis1x1cCmyk_VD},
      {2, 0, 3, 1, 720, 720, 1, 0, 0, b::HT2_K32Dis1x1c_VD},
      {2, 0, 0, 1, 720, 720, 1, 0, 0, HT_ERR_METHOD},
      {2, 0, 2, 0, 720, 720, 0, 0, 0, HT_ERR_METHOD},
      // one bit per dot
      {1, 0, 0, 1, 360, 360, 1, 0, 0, b::HT2_K32Bin1x1c},
      {1, 0, 0, 0, 360, 360, 0, 0, 0, b::HT2_KDisMonoBin},
      {1, 0, 3, 1, 360, 360, 1, 0, 0, b::HT2_K32Dis1x1c},
      {1, 0, 3, 1, 360, 360, 1, 0, 2, b::HT2_K32Dis1x1c},
      {1, 0, 3, 1, 360, 360, 1, 0, 1, b::HT2_K32Dis1x1cAlt},
      {1, 0, 3, 0, 360, 360, 0, 0, 0, b::HT2_KDisMono},
      {1, 0, 2, 1, 360, 360, 1, 0, 0, HT_ERR_METHOD},
      {1, 0, 2, 0, 360, 360, 0, 0, 0, HT_ERR_METHOD},
      {1, 0, 1, 1, 360, 720, 1, 0, 0, b::HT2_K32Ed1x2c},
      {1, 0, 1, 1, 1440, 720, 4, 0, 0, b::HT2_K32Ed2x1cEx},
      {1, 0, 1, 1, 1440, 720, 1, -1, 0, b::HT2_K32Ed2x1cEx},
      {1, 0, 1, 1, 1440, 720, 1, 0, 0, b::HT2_K32Ed2x1c},
      {1, 0, 1, 1, 720, 720, 1, -1, 0, b::HT2_K32Ed1x1cEx},
      {1, 0, 5, 1, 360, 360, 4, 0, 0, b::HT2_K32Ed1x1cEx},
      {1, 0, 1, 1, 720, 720, 1, 0, 0, b::HT2_K32Ed1x1c},
      {1, 0, 1, 0, 360, 720, 0, 0, 0, b::HT2_KHalftoneMono1x2},
      {1, 0, 1, 0, 1440, 720, 0, 0, 0, b::HT2_KHalftoneMono2x1},
      {1, 0, 1, 0, 360, 360, 0, 0, 0, b::HT2_KHalftoneMono1x1},
      {1, 0, 7, 0, 180, 180, 0, 0, 0, b::HT2_KHalftoneMono1x1},
  };
  for (const auto& r : rows) {
    // The state is zeroed, and only the fields that select a kernel are set, so the choice does
    // not depend on the set-up.
    b::HT2_STRUCT ht{};
    ht.ht_info = Info(r.colour, r.bits, r.h, r.v, r.method);
    ht.ht_info.input_kind = r.kind;
    ht.ht_info.hconv = r.hconv;
    ht.ht_info.reserved1 = r.dither;
    ht.alt_dot_curve = r.alt;
    EXPECT_EQ(b::ht2_select_kernel(ht), r.want)
        << r.bits << " bits alt " << r.alt << " method " << r.method << " colour " << r.colour << " " << r.h << "x"
        << r.v << " kind " << r.kind << " hconv " << r.hconv << " dither " << r.dither;
  }
}

TEST(Ht2Dispatch, ChecksComeFirstAndReplicationPrecedesTheChoice) {
  Calls().clear();
  HT_INFO tripled = Info(1, 2, 1440, 720, 1, 64);
  // Three dots a pixel means each source pixel is copied to three output pixels.
  tripled.hconv = 2;  // three dots a pixel
  Ht2 e(tripled, 600, 100, Kind3Trailer(230, 1, 231, 1));
  ASSERT_EQ(e.chain.rc, 0);
  ASSERT_EQ(e.ht().repl_factor, 3);
  std::vector<unsigned char> src(3 * 64, 0), dst(64);
  // The first 22 pixels carry 1..22 in their first byte; everything else is 0.
  for (int i = 0; i < 22; ++i) src[3 * i] = static_cast<unsigned char>(i + 1);
  unsigned char* buf = static_cast<unsigned char*>(e.ht().work_slots[b::HT2_SLOT_REPLICATION].ptr);
  // Range before the reserved word, both before any replication.
  EXPECT_EQ(b::halftone_line(e.handle, Recorders(), src.data(), dst.data(), 16, 0, 60, 5, 1, 0, 1, nullptr),
            HT_ERR_RANGE);
  // The buffer is untouched, so the refused call did no replication.
  EXPECT_EQ(buf[0], 0);
  // Changing 5 to 4 passes the range check and leaves the reserved word of 1 to be refused.
  EXPECT_EQ(b::halftone_line(e.handle, Recorders(), src.data(), dst.data(), 16, 0, 60, 4, 1, 0, 1, nullptr),
            HT_ERR_RESERVED_INT);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(b::halftone_line(e.handle, Recorders(), src.data(), dst.data(), 16, 0, 64, 0, 1, 0, 0, nullptr),
            HT_ERR_METHOD);
  // This call fails only at the kernel choice, after replication. Pixel 1 (value 2) fills pixels
  // 3..5, so it appears at byte 9. Pixel 63 comes from source pixel 21, which holds 22.
  EXPECT_EQ(buf[0], 1);
  EXPECT_EQ(buf[3 * 3], 2);
  EXPECT_EQ(buf[3 * 63], 22);
  // At 1440x720 the alternate curve of the kind-3 trailer has no kernel, so no recorder ran.
  EXPECT_TRUE(Calls().empty());

  // A kind-1 state at the same resolution reaches its kernel, with the reserved word replaced by 0.
  Ht2 k1(Info(1, 2, 1440, 720), 600, 100, Kind1Trailer(220));
  // The kind-1 state keeps alt_dot_curve at 0, which reaches K32Ed2x1c_VD. The 0 return shows the
  // kernel got the reserved word as 0.
  EXPECT_EQ(b::halftone_line(k1.handle, Recorders(), src.data(), dst.data(), 16, 0, 64, 0, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(Calls(), std::vector<int>{b::HT2_K32Ed2x1c_VD});
  // The built kernel set: the refusal stays a refusal, and the 2880x720 colour binding is reached.
  EXPECT_EQ(b::Halftone(e.handle, src.data(), dst.data(), 16, 0, 64, 0, 1, 0, 0, nullptr), HT_ERR_METHOD);
  Ht2 k2880(Info(1, 2, 2880, 720), 300, 100, Kind3Trailer(230, 1, 231, 1));
  // The 2880x720 colour state with the alternate curve has a real kernel and completes the line.
  EXPECT_EQ(b::Halftone(k2880.handle, src.data(), dst.data(), 16, 0, 64, 0, 1, 0, 0, nullptr), 0);
}

TEST(Ht2Mono1x1, RunsTheFrameworkKernelOnTheSecondGenerationState) {
  Ht2 e(Info(0, 1, 360, 360, 1, 64), 250, 100);
  ASSERT_EQ(e.chain.rc, 0);
  ASSERT_EQ(b::ht2_select_kernel(e.ht()), b::HT2_KHalftoneMono1x1);
  std::vector<unsigned char> black(64, 0), white(64, 255), grey(64, 128), dst(8);
  ASSERT_EQ(b::Halftone(e.handle, black.data(), dst.data(), 8, 0, 64, 0, 1, 0, 0, nullptr), 0);
  // Black input sets every dot, eight to a byte.
  for (unsigned char d : dst) EXPECT_EQ(d, 0xFF);
  // The state records the row and the end position of the last call; these drive the reset of the
  // error lines on the next call.
  EXPECT_EQ(e.ht().last_y, 0);
  EXPECT_EQ(e.ht().last_x_end, 64);
  std::fill(dst.begin(), dst.end(), 0);
  ASSERT_EQ(b::Halftone(e.handle, white.data(), dst.data(), 8, 0, 64, 0, 1, 1, 0, nullptr), 0);
  for (unsigned char d : dst) EXPECT_EQ(d, 0);
  int dots = 0;
  // Rows 2..33 cover 32 rows after the white row, 32 * 64 dots in all.
  for (unsigned y = 2; y < 34; ++y) {
    std::fill(dst.begin(), dst.end(), 0);
    ASSERT_EQ(b::Halftone(e.handle, grey.data(), dst.data(), 8, 0, 64, 0, 1, y, 0, nullptr), 0);
    for (unsigned char d : dst) dots += __builtin_popcount(d);
  }
  // Mid grey through the test table's K = 255 - v and the gain: some dots, not all.
  EXPECT_GT(dots, 32 * 64 / 8);
  EXPECT_LT(dots, 32 * 64 * 7 / 8);
  unsigned char d = 0;
  // A non-null last pointer is refused as HT_ERR_RESERVED_PTR.
  EXPECT_EQ(b::Halftone(e.handle, black.data(), &d, 8, 0, 8, 0, 1, 40, 0, &d), HT_ERR_RESERVED_PTR);
}

// The 2880x720 mono kernel on a state the set-up built: with S = 0 at every level (the test dot table's
// triples are (0, 0, i)), large dots exactly on the cells below the halved scale, half the cells at 255.
TEST(Ht2Mono4x1, LargeDotsOnTheCellsBelowTheHalvedScale) {
  // A plane width of 512 spans exactly one matrix row.
  Ht2 e(Info(0, 2, 2880, 720, 1, 512), 600, 100, Kind3Trailer(230, 1, 231, 1));
  ASSERT_EQ(e.chain.rc, 0);
  ASSERT_EQ(b::ht2_select_kernel(e.ht()), b::HT2_KEdMono4x1_VD);
  const uint16_t* scale = e.slot<uint16_t>(b::HT2_SLOT_LEVEL_SCALE);
  const uint16_t* matrix = e.slot<uint16_t>(b::HT2_SLOT_MATRIX);
  const int16_t* dither = e.slot<int16_t>(b::HT2_SLOT_TABLE);
  EXPECT_EQ(scale[255], 32768);
  std::vector<unsigned char> src(512), dst(128);
  // The multiplier 7 spreads the inputs over levels 0..254.
  for (int i = 0; i < 512; ++i) src[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 % 255);
  long black = 0;
  std::vector<unsigned char> zero(512, 0);
  for (unsigned y = 0; y < 128; ++y) {
    ASSERT_EQ(b::Halftone(e.handle, src.data(), dst.data(), 128, 0, 512, 0, 1, y, 0, nullptr), 0);
    for (unsigned x = 0; x < 512; ++x) {
      // m24 is the matrix value 24 columns to the right. The width is a power of two, so & 511
      // wraps it.
      const unsigned m = matrix[y * 512 + x], m24 = matrix[y * 512 + ((x + 24) & 511)];
      // m24 modulo the span picks the dither entry, which maps the input to level k.
      const int k = dither[1 + src[x] + m24 % static_cast<unsigned>(dither[0])];
      // Two bits a dot, four dots a byte, the first dot in the top bits: x % 4 == 0 shifts by 6.
      // Code 3 is a large dot.
      ASSERT_EQ(dst[x / 4] >> (6 - 2 * (x % 4)) & 3, m < scale[k] ? 3 : 0) << "x " << x << " y " << y;
    }
  }
  // Every input at level 255: half the cells of the 512x128 matrix.
  auto* levels = static_cast<int16_t*>(e.ht().work_slots[b::HT2_SLOT_TABLE].ptr);
  // Every dither entry is set to 255, so each input lands on the halved full-black scale of 32768.
  for (int i = 1; i < 1 + dither[0] + 256; ++i) levels[i] = 255;
  for (unsigned y = 0; y < 128; ++y) {
    // Rows 200..327 still visit each of the 128 matrix rows once.
    ASSERT_EQ(b::Halftone(e.handle, zero.data(), dst.data(), 128, 0, 512, 0, 1, 200 + y, 0, nullptr), 0);
    for (unsigned char d : dst)
      for (int j = 0; j < 4; ++j) black += (d >> (2 * j) & 3) == 3;
  }
  // The matrix holds 0..65535 once each, so exactly 32768 cells lie below 32768.
  EXPECT_EQ(black, 512 * 128 / 2);
}

// The same for the 2880x720 colour kernel with CMYK input (called directly: its binding clears the lines
// first, and the lines of a fresh state are clear): every plane large exactly below the halved scale.
TEST(Ht2Colour4x1, LargeDotsOnTheCellsBelowTheHalvedScale) {
  HT_INFO info = Info(1, 2, 2880, 720, 1, 512);
  // Input kind 4 is CMYK, four bytes a pixel.
  info.input_kind = 4;
  Ht2 e(info, 600, 100, Kind3Trailer(230, 1, 231, 1));
  ASSERT_EQ(e.chain.rc, 0);
  ASSERT_EQ(e.ht().alt_dot_curve, 1);
  const uint16_t* scale = e.slot<uint16_t>(b::HT2_SLOT_LEVEL_SCALE);
  const uint16_t* matrix = e.slot<uint16_t>(b::HT2_SLOT_MATRIX);
  EXPECT_EQ(scale[255], 32768);
  std::vector<unsigned char> src(4 * 512), dst(4 * 128);
  // The multiplier 37 gives all four planes varied levels, including 0 and 255.
  for (int i = 0; i < 4 * 512; ++i) src[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 37 % 256);
  // Rows wrap at 128 and columns at 512.
  auto cell = [matrix](unsigned y, unsigned x) { return matrix[(y % 128) * 512 + (x & 511)]; };
  for (unsigned y = 0; y < 128; y += 3) {
    ASSERT_EQ(b::K32Ed4x1cCmyk_VD(e.handle, src.data(), dst.data(), 128, 0, 512, 0, 1, y, 0, nullptr), 0);
    for (unsigned x = 0; x < 512; ++x) {
      // Each plane reads the matrix at its own offset: (0, 0), (24, 16), (0, 48) and (24, 40) in
      // rows and columns.
      const unsigned m[4] = {cell(y, x), cell(y + 24, x + 16), cell(y, x + 48), cell(y + 24, x + 40)};
      // A pixel with all four inks at 0 sets no dot in any plane.
      const bool blank = (src[4 * x] | src[4 * x + 1] | src[4 * x + 2] | src[4 * x + 3]) == 0;
      for (unsigned p = 0; p < 4; ++p)
        ASSERT_EQ(dst[p * 128 + x / 4] >> (6 - 2 * (x % 4)) & 3, !blank && m[p] < scale[src[4 * x + p]] ? 3 : 0)
            << "plane " << p << " x " << x << " y " << y;
    }
  }
  const std::vector<unsigned char> black(4 * 512, 255);
  long large = 0;
  for (unsigned y = 0; y < 128; ++y) {
    ASSERT_EQ(b::K32Ed4x1cCmyk_VD(e.handle, black.data(), dst.data(), 128, 0, 512, 0, 1, y, 0, nullptr), 0);
    for (unsigned char d : dst)
      for (int j = 0; j < 4; ++j) large += (d >> (2 * j) & 3) == 3;
  }
  // At 255 each plane covers half the 65536 cells, four times over.
  EXPECT_EQ(large, 4 * 512 * 128 / 2);
}
