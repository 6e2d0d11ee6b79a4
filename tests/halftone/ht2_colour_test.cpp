// plugin_b's colour error-diffusion kernels on hand-made states: exact dots and error lines for fixed
// tables and runs, the clearing of the error lines, and the sub-dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ht_filters.h"
#include "kernels/ht2_colour.h"

namespace b = plugin_b;

namespace {

constexpr int kNodes[32] = {0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,  98,  107, 116, 125, 134,
                            143, 152, 161, 170, 179, 188, 197, 206, 215, 224, 233, 239, 244, 248, 252, 255};

// A colour state with every table in the test's hands: one constant grid entry unless set node by node,
// a constant matrix unless set cell by cell, error lines of plane_width + 60 entries.
struct State {
  explicit State(int planeWidth = 64, int matW = 16, int matH = 16, int bits = 1)
      : table(32 * 32 * 32 * 4), matrix(static_cast<size_t>(matW) * matH, 0), scale(256), gain(256), thr(256),
        pre(256) {
    ht.ht_info.method = 1;
    ht.ht_info.input_kind = 1;
    ht.ht_info.colour = 1;
    ht.ht_info.h_res = ht.ht_info.v_res = 720;
    ht.ht_info.bits_per_dot = bits;
    ht.ht_info.plane_width = planeWidth;
    for (auto& e : err) e.assign(static_cast<size_t>(planeWidth) + 60, 0);
    ht.mat_w = matW;
    ht.mat_h = matH;
    ht.mat_size = matW * matH;
    // The pre-table of the 32-node grid, as the set-up builds it.
    for (int v = 0, k = 0; v < 256; ++v) {
      while (kNodes[k] < v) ++k;
      pre[v] = kNodes[k] == v ? PRE_TBL_TYPE{static_cast<uint8_t>(k), 255}
                              : PRE_TBL_TYPE{static_cast<uint8_t>(k - 1),
                                             static_cast<uint8_t>((kNodes[k] - v) * 255 / (kNodes[k] - kNodes[k - 1]))};
    }
    Bind();
  }
  void Bind() {
    ht.work_slots[b::HT2_SLOT_TABLE].ptr = table.data();
    for (int k = 0; k < 3; ++k) ht.work_slots[b::HT2_SLOT_ERR_FIRST + k].ptr = err[k].data();
    ht.work_slots[b::HT2_SLOT_MATRIX].ptr = matrix.data();
    ht.work_slots[b::HT2_SLOT_LEVEL_SCALE].ptr = scale.data();
    ht.work_slots[b::HT2_SLOT_GAIN].ptr = gain.data();
    ht.work_slots[b::HT2_SLOT_ED_THRESH].ptr = thr.data();
    ht.work_slots[b::HT2_SLOT_PRE_TABLE].ptr = pre.data();
  }
  void Bands(int t1, int t2, int t3, int t4 = 0) {
    ht.band_thr[0] = t1, ht.band_thr[1] = t2, ht.band_thr[2] = t3, ht.band_thr[3] = t4;
  }
  // The grid entry of nodes (g0, g1, g2), or of every node.
  void Entry(int g0, int g1, int g2, std::array<uint8_t, 4> levels) {
    std::copy(levels.begin(), levels.end(), table.begin() + ((g0 * 32 + g1) * 32 + g2) * 4);
  }
  void AllEntries(std::array<uint8_t, 4> levels) {
    for (size_t i = 0; i < table.size(); i += 4) std::copy(levels.begin(), levels.end(), table.begin() + i);
  }
  void Matrix(uint16_t v) { std::fill(matrix.begin(), matrix.end(), v); }
  void Cell(unsigned y, unsigned x, uint16_t v) {
    matrix[(y % ht.mat_h) * ht.mat_w + (x & (ht.mat_w - 1))] = v;
  }
  // A level of the two-bit tables: small, and the total; large and large + medium thresholds; all three.
  void Level(int l, unsigned S, unsigned tot, unsigned tL, unsigned tLM, unsigned tLMS) {
    ht.dot_sums[l] = S | tot << 16;
    ht.mat_bounds[l] = tL | tLM << 16;
    ht.mat_sum[l] = tLMS;
  }
  // Error entry of dot x on the line of plane 0, 1 or 3.
  int32_t& E(int plane, int x) { return err[plane == 3 ? 2 : plane][static_cast<size_t>(30 + x)]; }
  void FillErr(int32_t v) {
    for (auto& e : err) std::fill(e.begin() + 30, e.end() - 30, v);
  }

  b::HT2_STRUCT ht{};
  std::vector<uint8_t> table;
  std::vector<int32_t> err[3];
  std::vector<uint16_t> matrix, scale;
  std::vector<int16_t> gain, thr;
  std::vector<PRE_TBL_TYPE> pre;
};

// Four output planes of `bytes` each.
struct Planes {
  explicit Planes(unsigned n = 16, uint8_t fill = 0) : bytes(n), data(4 * n, fill) {}
  uint8_t* at(unsigned byte) { return data.data() + byte; }
  uint8_t operator()(int plane, unsigned byte) const { return data[plane * bytes + byte]; }
  unsigned bytes;
  std::vector<uint8_t> data;
};

std::vector<uint8_t> Pixels(std::initializer_list<std::vector<uint8_t>> px) {
  std::vector<uint8_t> out;
  for (const auto& p : px) out.insert(out.end(), p.begin(), p.end());
  return out;
}

using Kernel = int (*)(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned,
                       unsigned, int, const void*);

// Runs dots [x0, x0 + width) of line y; the output starts at the byte of dot x0.
int Call(Kernel k, State& s, const std::vector<uint8_t>& src, Planes& out, unsigned x0, unsigned width,
        unsigned y = 1, int firstDot = -1, int reserved = 0) {
  const int bits = s.ht.ht_info.bits_per_dot == 2 ? 2 : 1;
  const unsigned perByte = 8 / bits;
  if (firstDot < 0) firstDot = static_cast<int>(x0 % perByte);
  return k(&s.ht, src.data(), out.at(x0 / perByte), out.bytes, firstDot, width, x0, 1, y, reserved, nullptr);
}

// The error line of a plane as {x: value} for every non-zero entry, margins included.
std::map<int, int32_t> Line(State& s, int plane) {
  std::map<int, int32_t> m;
  const auto& e = s.err[plane == 3 ? 2 : plane];
  for (size_t i = 0; i < e.size(); ++i)
    if (e[i] != 0) m[static_cast<int>(i) - 30] = e[i];
  return m;
}

// What a filter of the registry leaves at dot x of a zero line when it spreads v, followed by a white dot
// at x + 1 (which stores the carry there).
template <class F>
std::map<int, int32_t> Spread(int x, int32_t v, bool sw) {
  std::vector<int32_t> line(200, 0);
  int32_t c = 0;
  htk::applyAt<F>(line.data() + 100, v, c, sw);
  line[101] = c;
  std::map<int, int32_t> m;
  for (int i = 0; i < 200; ++i)
    if (line[i] != 0) m[x + i - 100] = line[i];
  return m;
}

// A filter of the registry as a value: what it leaves around dot 40.
using Spreader = std::function<std::map<int, int32_t>(int32_t v, bool sw)>;
template <class F>
Spreader At40() {
  return [](int32_t v, bool sw) { return Spread<F>(40, v, sw); };
}

const std::vector<uint8_t> kWhite = {255, 255, 255};
const std::vector<uint8_t> kGrey = {100, 100, 100};

}  // namespace

// ---- One bit per dot.

// The worked dot: L = 20 on inks 0, 1, 3 with 3200 waiting, ed_thresh 60, gain 100, matrix value 8
// (modulation +20, switch bit 0); every ink prints and spreads v = 20. A white dot after it takes the
// carry.
TEST(Ht2Colour1, WorkedDot) {
  const struct {
    const char* name;
    Kernel k;
    std::map<int, int32_t> line;
  } cases[] = {
      {"K32Ed1x1c (G2)", b::K32Ed1x1c,
       {{36, 40}, {37, 40}, {38, 40}, {39, 80}, {40, 120}, {41, 80}, {42, 80}, {43, 40}, {44, 40}}},
      {"K32Ed1x1cEx (G2)", b::K32Ed1x1cEx,
       {{36, 40}, {37, 40}, {38, 40}, {39, 80}, {40, 120}, {41, 80}, {42, 80}, {43, 40}, {44, 40}}},
      {"K32Ed1x2c (V2)", b::K32Ed1x2c, {{38, 40}, {39, 80}, {40, 320}, {41, 80}, {42, 40}}},
      // W2 has no carry: the white dot stores 0 over the +1 tap.
      {"K32Ed2x1c (W2)", b::K32Ed2x1c,
       {{33, 20}, {34, 20}, {35, 40}, {36, 40}, {37, 60}, {38, 60}, {39, 60}, {40, 40}, {42, 60}, {43, 60},
        {44, 40}, {45, 40}, {46, 20}, {47, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    State s;
    s.Bands(32, 9, 4, 2);
    s.AllEntries({20, 20, 0, 20});
    s.Matrix(8);
    s.thr[20] = 60;
    s.gain[20] = 100;
    for (int p : {0, 1, 3}) s.E(p, 40) = 3200;
    Planes out;
    ASSERT_EQ(Call(c.k, s, Pixels({kGrey, kWhite}), out, 40, 2), 0);
    for (int p : {0, 1, 3}) {
      EXPECT_EQ(Line(s, p), c.line) << "plane " << p;
      EXPECT_EQ(out(p, 5), 0x80) << "plane " << p;
    }
    EXPECT_EQ(out(2, 5), 0);
    EXPECT_EQ(s.ht.last_y, 1);
    EXPECT_EQ(s.ht.last_x_end, 42);
  }
  // A call ending on the worked dot drops its carry: x + 1 keeps only the current-line tap.
  State s;
  s.Bands(32, 9, 4, 2);
  s.AllEntries({20, 20, 0, 20});
  s.Matrix(8);
  s.thr[20] = 60;
  s.gain[20] = 100;
  s.E(0, 40) = 3200;
  Planes out;
  ASSERT_EQ(Call(b::K32Ed1x1c, s, Pixels({kGrey}), out, 40, 1), 0);
  EXPECT_EQ(s.E(0, 41), 80);
}

// Inks 0 and 3 compare v with ed_thresh + mod, ink 1 with ed_thresh - mod; mod from the matrix value with
// bit 0 cleared; the error reads back with a floor shift (-1 is -1, not 0).
TEST(Ht2Colour1, ModulationSignsAndTheFloorRead) {
  // v = 20 + e / 32: 70 or 82 against 60 +- 20 or 24.
  const struct {
    uint16_t m;
    int32_t e;
    int16_t thr;
    int p0, p1, p3;
  } cases[] = {
      {8, 50 * 32, 60, 0, 1, 0},   {130, 50 * 32, 60, 1, 0, 1}, {7, 62 * 32, 60, 0, 1, 0},
      {129, 62 * 32, 60, 1, 1, 1}, {8, 62 * 32, 60, 1, 1, 1},   {248, 50 * 32, 60, 1, 0, 1},
      {8, -1, 0, 0, 1, 0},         {8, 0, 0, 1, 1, 1},
  };
  for (const auto& c : cases) {
    State s;
    s.Bands(32, 9, 4, 2);
    s.AllEntries({20, 20, 0, 20});
    s.Matrix(c.m);
    s.thr[20] = c.thr;
    s.gain[20] = 100;
    for (int p : {0, 1, 3}) s.E(p, 40) = c.e;
    Planes out;
    ASSERT_EQ(Call(b::K32Ed1x1c, s, Pixels({kGrey}), out, 40, 1), 0);
    EXPECT_EQ(out(0, 5) >> 7, c.p0) << c.m << " " << c.e;
    EXPECT_EQ(out(1, 5) >> 7, c.p1) << c.m << " " << c.e;
    EXPECT_EQ(out(3, 5) >> 7, c.p3) << c.m << " " << c.e;
  }
}

// The filter each set takes, by level band, dot and the matrix bit, seen on the line of one ink.
TEST(Ht2Colour1, FilterChoice) {
  const struct {
    const char* name;
    Kernel k;
    int t1, t2, t3, t4;
    int L, plane;
    bool dot;
    int bit;
    Spreader want;
  } cases[] = {
      {"G1 no dot", b::K32Ed1x1c, 32, 9, 4, 2, 40, 0, false, 0, At40<htk::Reach2Carry4>()},
      {"G1 dot", b::K32Ed1x1c, 32, 9, 4, 2, 40, 0, true, 1, At40<htk::Reach2Carry4>()},
      {"G0", b::K32Ed1x1c, 32, 9, 4, 2, 20, 0, false, 0, At40<htk::Reach2Back>()},
      {"G2 bit 1", b::K32Ed1x1c, 32, 9, 4, 2, 20, 0, true, 1, At40<htk::Reach5Switched>()},
      {"G3", b::K32Ed1x1c, 32, 9, 4, 2, 5, 0, true, 0, At40<htk::Reach7Carry3>()},
      {"G4", b::K32Ed1x1c, 32, 9, 4, 2, 3, 0, true, 0, At40<htk::Reach10Switched>()},
      {"G5 at T4", b::K32Ed1x1c, 32, 9, 4, 2, 2, 0, true, 0, At40<htk::Reach15Lossy>()},
      {"G4 at T4, bit 1 lowers T4 on ink 0", b::K32Ed1x1c, 32, 9, 4, 2, 2, 0, true, 1, At40<htk::Reach10Switched>()},
      {"G5 at T4, bit 1 leaves ink 1", b::K32Ed1x1c, 32, 9, 4, 2, 2, 1, true, 1, At40<htk::Reach15Lossy>()},
      {"G4 at T4, bit 1 lowers T4 on ink 3", b::K32Ed1x1cEx, 32, 9, 4, 2, 2, 3, true, 1,
       At40<htk::Reach10Switched>()},
      {"W0 bit 0", b::K32Ed2x1c, 30, 8, 5, 2, 40, 0, false, 0, At40<htk::Reach3Switched>()},
      {"W0 bit 1", b::K32Ed2x1cEx, 30, 8, 5, 2, 3, 1, false, 1, At40<htk::Reach3Switched>()},
      {"W1", b::K32Ed2x1c, 30, 8, 5, 2, 40, 0, true, 0, At40<htk::Reach4Carry4>()},
      {"W2", b::K32Ed2x1c, 30, 8, 5, 2, 20, 0, true, 0, At40<htk::Reach7>()},
      {"W3", b::K32Ed2x1c, 30, 8, 5, 2, 6, 0, true, 0, At40<htk::Reach10>()},
      {"W4", b::K32Ed2x1c, 30, 8, 5, 2, 3, 0, true, 0, At40<htk::Reach14Carry1>()},
      {"W5, T4 not lowered", b::K32Ed2x1cEx, 30, 8, 5, 2, 2, 0, true, 1, At40<htk::Reach23AheadHalf>()},
      {"V1", b::K32Ed1x2c, 40, 23, 6, 1, 50, 0, false, 0, At40<htk::Reach2Carry8>()},
      {"V2 no dot", b::K32Ed1x2c, 40, 23, 6, 1, 30, 1, false, 0, At40<htk::Reach2Centre16>()},
      {"V0", b::K32Ed1x2c, 40, 23, 6, 1, 10, 0, false, 0, At40<htk::Reach1>()},
      {"V3", b::K32Ed1x2c, 40, 23, 6, 1, 10, 0, true, 0, At40<htk::Reach4Carry6>()},
      {"V4", b::K32Ed1x2c, 40, 23, 6, 1, 3, 0, true, 0, At40<htk::Reach7Carry3>()},
      {"V5 at T4", b::K32Ed1x2c, 40, 23, 6, 1, 1, 0, true, 0, At40<htk::Reach10Switched>()},
      {"V4 at T4, bit 1 lowers T4 on ink 1", b::K32Ed1x2c, 40, 23, 6, 1, 1, 1, true, 1, At40<htk::Reach7Carry3>()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    State s;
    s.Bands(c.t1, c.t2, c.t3, c.t4);
    const auto L = static_cast<uint8_t>(c.L);
    s.AllEntries({L, L, 0, L});
    s.Matrix(static_cast<uint16_t>(64 | c.bit));  // modulation +20
    s.thr[c.L] = c.dot ? -1000 : 1000;
    s.gain[c.L] = 100;
    s.E(c.plane, 40) = 3200;
    Planes out;
    ASSERT_EQ(Call(c.k, s, Pixels({kGrey, kWhite}), out, 40, 2), 0);
    const int32_t v = c.L + 100 - (c.dot ? 100 : 0);
    EXPECT_EQ(Line(s, c.plane), c.want(v, c.bit == 0));
    EXPECT_EQ(out(c.plane, 5) >> 7, c.dot ? 1 : 0);
  }
}

// White dots store the carry and leave the history alone; zero levels keep diffusing for four non-white
// dots after ink (and at the start of a call), and the fifth drops its error.
TEST(Ht2Colour1, WhiteRunsAndTheFifthZeroDot) {
  for (Kernel k : {b::K32Ed1x1c, b::K32Ed1x1cEx}) {
    State s;
    s.Bands(32, 9, 4, 2);
    s.AllEntries({0, 0, 0, 0});
    s.Entry(11, 11, 11, {20, 20, 0, 20});  // grey 100 sits between nodes 11 and 12: matrix value 8 keeps 11
    s.Matrix(8);
    s.thr[20] = 60;
    s.gain[20] = 100;
    s.thr[0] = 10000;  // zero levels never print
    s.FillErr(320);
    for (int p : {0, 1, 3}) s.E(p, 40) = 3200;
    const std::vector<uint8_t> zero = {250, 250, 250};  // a node-(31, 31, 31)-ish non-white pixel, levels 0
    Planes out(8, 0xFF);
    ASSERT_EQ(Call(k, s, Pixels({kGrey, kWhite, kWhite, kWhite, zero, zero, zero, zero, zero, zero}), out, 40, 10),
              0);
    for (int p : {0, 1, 3}) {
      SCOPED_TRACE(p);
      EXPECT_EQ(s.E(p, 41), 80);   // the worked dot's carry
      EXPECT_GT(s.E(p, 47), 0);    // the fourth zero dot after ink still diffuses
      EXPECT_EQ(s.E(p, 48), 0);    // the fifth drops what reached it, taps included
      EXPECT_EQ(s.E(p, 49), 0);
      EXPECT_EQ(s.E(p, 50), 320);  // past the run
      EXPECT_EQ(out(p, 5), 0x80);
      EXPECT_EQ(out(p, 6), 0x00);
    }
    EXPECT_EQ(out(2, 5), 0);
  }
  // At the start of a call the first four zero dots diffuse.
  State s;
  s.Bands(32, 9, 4, 2);
  s.thr[0] = 10000;
  s.FillErr(320);
  const std::vector<uint8_t> zero = {250, 250, 250};
  Planes out;
  ASSERT_EQ(Call(b::K32Ed1x1c, s, Pixels({zero, zero, zero, zero, zero, zero}), out, 8, 6), 0);
  EXPECT_GT(s.E(0, 11), 0);
  EXPECT_EQ(s.E(0, 12), 0);
  EXPECT_EQ(s.E(0, 13), 0);
  EXPECT_EQ(s.E(0, 14), 320);
}

// The last dot of an odd run in the extended frame: paired dither on one matrix value, error untouched.
TEST(Ht2Colour1, TailRule) {
  const struct {
    std::array<uint8_t, 4> q;
    uint16_t m;
    std::array<int, 4> dots;
  } cases[] = {
      {{100, 100, 50, 50}, 40, {0, 0, 0, 1}},
      {{100, 100, 50, 50}, 120, {1, 0, 1, 0}},
      {{200, 200, 100, 100}, 90, {1, 1, 1, 1}},
      {{200, 200, 100, 100}, 200, {1, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    State s;  // 16 x 16: M = 255
    s.ht.ht_info.input_kind = 4;
    for (int i = 0; i < 256; ++i) s.scale[i] = static_cast<uint16_t>(i);
    s.Matrix(c.m);
    s.FillErr(777);
    const std::vector<uint8_t> px(c.q.begin(), c.q.end());
    Planes out;
    ASSERT_EQ(Call(b::K32Ed1x1cEx, s, px, out, 8, 1), 0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(out(p, 1) >> 7, c.dots[p]) << "m " << c.m << " plane " << p;
    for (int p : {0, 1, 3}) EXPECT_EQ(Line(s, p).size(), 64u) << "error line untouched";
  }
  // RGB: the grid node rounds up when its weight is at most 128, and levels below 32 count as 0.
  State s;
  for (int i = 0; i < 256; ++i) s.scale[i] = static_cast<uint16_t>(i);
  s.Matrix(100);
  s.Entry(1, 0, 0, {255, 0, 0, 0});
  s.Entry(2, 0, 0, {31, 31, 31, 31});
  s.scale[31] = 200;  // would print if level 31 counted
  const struct {
    std::vector<uint8_t> px;
    std::array<int, 4> dots;
  } rgb[] = {{{4, 0, 0}, {1, 0, 0, 0}}, {{3, 0, 0}, {0, 0, 0, 0}}, {{17, 0, 0}, {0, 0, 0, 0}}};
  for (const auto& c : rgb) {
    Planes out;
    ASSERT_EQ(Call(b::K32Ed1x1cEx, s, c.px, out, 8, 1), 0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(out(p, 1) >> 7, c.dots[p]) << int(c.px[0]) << " plane " << p;
  }
}

// Frames: the first byte keeps its bits before firstDot, the plain frame refuses a matrix wider than 256
// and leaves plane 3 alone with three inks, the extended frame checks its arguments.
TEST(Ht2Colour1, Frames) {
  auto black = [](State& s) {
    s.AllEntries({255, 255, 255, 255});
    s.scale[255] = 0xFFFF;
    s.thr[255] = 0;
    s.gain[255] = 255;
  };
  for (Kernel k : {b::K32Ed1x1c, b::K32Ed1x1cEx}) {
    State s;
    black(s);
    s.Matrix(100);
    Planes out(8, 0xFF);
    ASSERT_EQ(Call(k, s, Pixels({kGrey, kGrey}), out, 3, 2), 0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(out(p, 0), 0xF8) << p;
    EXPECT_EQ(out(0, 1), 0xFF);
  }
  for (Kernel k : {b::K32Ed1x1c, b::K32Ed2x1c, b::K32Ed1x1cEx}) {
    State s(64, 512, 4);
    black(s);
    s.ht.last_y = 7;
    Planes out(8, 0x11);
    const int rc = Call(k, s, Pixels({kGrey, kGrey}), out, 0, 2, 9);
    if (k == b::K32Ed1x1cEx) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(s.ht.last_y, 9);
      EXPECT_EQ(out(0, 0), 0xC0);
    } else {
      EXPECT_EQ(rc, HT_ERR_RESOURCE);
      EXPECT_EQ(s.ht.last_y, 7);
      EXPECT_EQ(out(0, 0), 0x11);
    }
  }
  for (Kernel k : {b::K32Ed1x1c, b::K32Ed1x1cEx}) {
    State s;
    black(s);
    s.ht.ht_info.colour = 2;
    Planes out(8, 0x5A);
    ASSERT_EQ(Call(k, s, Pixels({kGrey, kGrey, kGrey}), out, 0, 3), 0);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(out(p, 0), 0xE0) << p;
    EXPECT_EQ(out(3, 0), 0x5A);
  }
  for (Kernel k : {b::K32Ed1x1c, b::K32Ed1x1cEx}) {  // hconv 1: each pixel feeds two dots
    State s;
    black(s);
    s.ht.ht_info.hconv = 1;
    Planes out;
    ASSERT_EQ(Call(k, s, Pixels({kGrey, kWhite, kGrey}), out, 0, 6), 0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(out(p, 0), 0xCC) << p;
  }
  for (Kernel k : {b::K32Ed1x2c, b::K32Ed1x1cEx, b::K32Ed2x1cEx}) {
    State s;
    black(s);
    Planes out(8, 0x33);
    const std::vector<uint8_t> src(64 * 3, 0);
    EXPECT_EQ(Call(k, s, src, out, 60, 5), HT_ERR_RANGE);
    EXPECT_EQ(Call(k, s, src, out, 60, 4, 1, -1, 1), HT_ERR_RESERVED_INT);
    EXPECT_EQ(s.ht.last_x_end, 0);
    EXPECT_EQ(out(0, 7), 0x33);
    EXPECT_EQ(Call(k, s, src, out, 60, 4), 0);
  }
}

// ---- Two bits per dot.

// Plane 2 from the matrix alone: triple (64, 64, 64) on a 128 x 128 matrix gives thresholds 4096, 8192
// and 12288 (64 cells a level).
TEST(Ht2Colour2, PlaneTwoThreeSizes) {
  State s(64, 128, 128, 2);
  s.ht.ht_info.input_kind = 4;
  s.Level(64, 64, 192, 64 * 64, 128 * 64, 192 * 64);
  const uint16_t m2[] = {4095, 4096, 8191, 8192, 12287, 12288};
  for (unsigned x = 0; x < 6; ++x) s.Cell(1, x + 48, m2[x]);
  std::vector<uint8_t> src;
  for (int i = 0; i < 6; ++i) src.insert(src.end(), {0, 0, 64, 0});
  Planes out;
  ASSERT_EQ(Call(b::K32Ed1x1cCmyk_VD, s, src, out, 0, 6), 0);
  EXPECT_EQ(out(2, 0), 0xE9);  // 11 10 10 01
  EXPECT_EQ(out(2, 1), 0x40);  // 01 00, zero after the last dot
  for (int p : {0, 1, 3}) EXPECT_EQ(out(p, 0) | out(p, 1), 0) << p;
}

// Large and medium dots by the matrix, the small dot by diffusion against ts +- mod, every dot 255; the
// error read truncates toward zero.
TEST(Ht2Colour2, HybridDotAndItsError) {
  const struct {
    const char* name;
    int32_t e;
    int16_t ts;
    uint16_t m;
    int plane;
    unsigned code;
    int32_t v;  // spread with filter N (tLM not 0)
  } cases[] = {
      {"large", 0, 1000, 99, 0, 3, 30 - 255},
      {"medium", 0, 1000, 100, 0, 2, 30 - 255},
      {"small at ts + 20", 10 * 32, 20, 300, 0, 1, 40 - 255},
      {"none below ts + 20", 9 * 32, 20, 300, 0, 0, 39},
      {"small at ts - 20 on plane 1", -10 * 32, 20, 300, 1, 1, 20 - 255},
      {"-31 reads 0", -31, 10, 300, 3, 1, 30 - 255},
      {"-32 reads -1", -32, 10, 300, 3, 0, 29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    State s(64, 16, 16, 2);
    s.Bands(15, 3, 1);
    s.ht.ht_info.input_kind = 4;
    s.Level(50, 5, 30, 100, 200, 0);
    s.thr[50] = c.ts;
    s.Matrix(c.m);
    s.Cell(1, 40 + 24, 8);  // dither value of dot 40: mod +20, bit 0
    s.E(c.plane, 40) = c.e;
    std::vector<uint8_t> px = {0, 0, 0, 0, 0, 0, 0, 0};
    px[c.plane] = 50;
    Planes out;
    ASSERT_EQ(Call(b::K32Ed1x1cCmyk_VD, s, px, out, 40, 2), 0);
    EXPECT_EQ(out(c.plane, 10) >> 6, c.code);
    EXPECT_EQ(Line(s, c.plane), Spread<htk::Reach2Carry4>(40, c.v, false));
  }
}

// Filter choice of the three resolution classes by the small amount S, tLM, dot and bit 0 of the dither
// value; a level of 0 after four dots turns the plane's diffusion off.
TEST(Ht2Colour2, FilterChoice) {
  const struct {
    const char* name;
    Kernel k;
    int t1, t2, t3;
    unsigned S, tLM;
    bool dot;
    int bit;
    Spreader want;
  } cases[] = {
      {"N, tLM", b::K32Ed1x1cCmyk_VD, 15, 3, 1, 2, 1, false, 0, At40<htk::Reach2Carry4>()},
      {"N, S over T1", b::K32Ed1x1cCmyk_VD, 15, 3, 1, 16, 0, true, 0, At40<htk::Reach2Carry4>()},
      {"Z", b::K32Ed1x1cCmyk_VD, 15, 3, 1, 5, 0, false, 0, At40<htk::Reach2Back>()},
      {"P bit 1", b::K32Ed1x1cCmyk_VD, 15, 3, 1, 5, 0, true, 1, At40<htk::Reach5Switched>()},
      {"P bit 0", b::K32Ed1x1cCmyk_VD, 15, 3, 1, 5, 0, true, 0, At40<htk::Reach5Switched>()},
      {"Q after a small dot at S 2", b::K32Ed1x1cCmyk_VD, 15, 3, 1, 2, 0, true, 0, At40<htk::Reach7Carry3>()},
      {"R after a small dot at S 1", b::K32Ed1x1cCmyk_VD, 15, 3, 1, 1, 0, true, 1, At40<htk::Reach10Switched>()},
      {"Zh bit 0", b::K32Ed2x1cCmyk_VD, 14, 3, 0, 20, 5, false, 0, At40<htk::Reach3Switched>()},
      {"Zh bit 1", b::K32Ed2x1cCmyk_VD, 14, 3, 0, 20, 5, false, 1, At40<htk::Reach3Switched>()},
      {"Nh", b::K32Ed2x1cCmyk_VD, 14, 3, 0, 2, 5, true, 0, At40<htk::Reach4Carry4>()},
      {"Qh", b::K32Ed2x1cCmyk_VD, 14, 3, 0, 5, 0, true, 0, At40<htk::Reach7>()},
      {"Rh", b::K32Ed2x1cCmyk_VD, 14, 3, 0, 2, 0, true, 0, At40<htk::Reach10>()},
      {"Nv", b::K32Ed1x2cCmyk_VD, 111, 8, 2, 2, 5, false, 0, At40<htk::Reach2Carry8>()},
      {"Pv", b::K32Ed1x2cCmyk_VD, 111, 8, 2, 10, 0, true, 0, At40<htk::Reach2Centre16>()},
      {"Zv", b::K32Ed1x2cCmyk_VD, 111, 8, 2, 5, 0, false, 0, At40<htk::Reach1>()},
      {"Dv", b::K32Ed1x2cCmyk_VD, 111, 8, 2, 5, 0, true, 0, At40<htk::Reach4Carry6>()},
      {"Q", b::K32Ed1x2cCmyk_VD, 111, 8, 2, 2, 0, true, 0, At40<htk::Reach7Carry3>()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    State s(64, 16, 16, 2);
    s.Bands(c.t1, c.t2, c.t3);
    s.ht.ht_info.input_kind = 4;
    s.Level(50, c.S, 30, 0, c.tLM, 0);
    s.thr[50] = c.dot ? -1000 : 1000;
    s.Matrix(300);
    s.Cell(1, 40 + 24, static_cast<uint16_t>(8 | c.bit));
    s.E(0, 40) = 3200;
    Planes out;
    ASSERT_EQ(Call(c.k, s, {50, 0, 0, 0, 0, 0, 0, 0}, out, 40, 2), 0);
    EXPECT_EQ(Line(s, 0), c.want(130 - (c.dot ? 255 : 0), c.bit == 0));
    EXPECT_EQ(out(0, 10) >> 6, c.dot ? 1u : 0u);
  }
  // Five dots of a level without small dots: four still diffuse their error, the fifth stores the carry.
  State s(64, 16, 16, 2);
  s.Bands(15, 3, 1);
  s.ht.ht_info.input_kind = 4;
  s.Level(50, 0, 0, 0, 0, 0);
  s.Matrix(300);
  s.FillErr(320);
  std::vector<uint8_t> src;
  for (int i = 0; i < 6; ++i) src.insert(src.end(), {50, 0, 0, 0});
  Planes out;
  ASSERT_EQ(Call(b::K32Ed1x1cCmyk_VD, s, src, out, 40, 6), 0);
  EXPECT_GT(s.E(0, 43), 0);
  EXPECT_EQ(s.E(0, 44), 0);
  EXPECT_EQ(s.E(0, 45), 0);
  EXPECT_EQ(s.E(0, 46), 320);
  EXPECT_EQ(out(0, 10) | out(0, 11), 0);
}

// Blank input: white RGB and all-zero CMYK print nothing and store each carry.
TEST(Ht2Colour2, WhiteAndBlankCmyk) {
  const struct {
    Kernel k;
    int kind;
    std::vector<uint8_t> dot, blank;
  } cases[] = {
      {b::K32Ed1x1cCmyk_VD, 4, {50, 50, 0, 50}, {0, 0, 0, 0}},
      {b::K32Ed1x1c_VD, 1, {100, 100, 100}, {255, 255, 255}},
  };
  for (const auto& c : cases) {
    State s(64, 16, 16, 2);
    s.Bands(15, 3, 1);
    s.ht.ht_info.input_kind = c.kind;
    s.AllEntries({50, 50, 0, 50});
    s.Level(50, 5, 10, 0, 1, 0);  // filter N: 4/32 of U = 10 to the carry
    s.thr[50] = 1000;
    s.Matrix(300);
    Planes out(16, 0xFF);
    ASSERT_EQ(Call(c.k, s, Pixels({c.dot, c.blank, c.blank, c.blank}), out, 40, 4), 0);
    for (int p : {0, 1, 3}) EXPECT_EQ(Line(s, p), (std::map<int, int32_t>{{38, 40}, {39, 40}, {40, 80}, {41, 40}}));
    for (int p = 0; p < 4; ++p) EXPECT_EQ(out(p, 10), 0) << p;
  }
}

// Output framing and source stepping: firstDot 2 keeps the first two dots of the byte; hconv 1 feeds
// each pixel to two dots; two pixels a dot take the rounded mean or the larger byte.
TEST(Ht2Colour2, FramingAndStepping) {
  auto setUp = [](State& s, int kind, int hconv) {
    s.ht.ht_info.input_kind = kind;
    s.ht.ht_info.hconv = hconv;
    s.Level(255, 0, 255, 0xFFFF, 0xFFFF, 0xFFFF);  // large everywhere
    s.AllEntries({0, 0, 0, 0});
    s.Entry(31, 31, 0, {255, 255, 255, 255});
    s.Matrix(300);
  };
  const std::vector<uint8_t> full = {255, 255, 255, 255}, none = {0, 0, 0, 0};
  {
    State s(64, 16, 16, 2);
    setUp(s, 4, 0);
    Planes out(8, 0x96);
    ASSERT_EQ(Call(b::K32Ed1x1cCmyk_VD, s, Pixels({full, none}), out, 2, 2), 0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(out(p, 0), 0x9C) << p;
  }
  for (Kernel k : {b::K32Ed1x1cCmyk_VD, b::K32Ed2x1cCmyk_VD, b::K32Ed1x2cCmyk_VD}) {
    State s(64, 16, 16, 2);  // three inks: plane 3 is not the line buffer's
    setUp(s, 4, 0);
    s.ht.ht_info.colour = 2;
    Planes out(8, 0x5A);
    ASSERT_EQ(Call(k, s, Pixels({full, full}), out, 0, 2), 0);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(out(p, 0), 0xF0) << p;
    EXPECT_EQ(out(3, 0), 0x5A);
  }
  const struct {
    const char* name;
    Kernel k;
    int kind, hconv;
    std::vector<uint8_t> src;
    uint8_t byte0, byte1;
  } cases[] = {
      {"CMYK hconv 1", b::K32Ed1x1cCmyk_VD, 4, 1, Pixels({full, none, full}), 0xF0, 0xF0},
      {"RGB hconv 1", b::K32Ed2x1c_VD, 1, 1, Pixels({{255, 255, 0}, kWhite, {255, 255, 0}}), 0xF0, 0xF0},
      {"CMYK pairs, larger byte", b::K32Ed1x2cCmyk_VD, 4, -1, Pixels({full, none, none, none, none, full}), 0xCC,
       0x00},
      {"RGB pairs, rounded mean", b::K32Ed1x1c_VD, 1, -1,
       Pixels({{255, 255, 0}, {254, 254, 1}, kWhite, kWhite, {255, 255, 0}, {255, 255, 0}}), 0xCC, 0x00},
  };
  for (const auto& c : cases) {
    State s(64, 16, 16, 2);
    setUp(s, c.kind, c.hconv);
    Planes out;
    ASSERT_EQ(Call(c.k, s, c.src, out, 0, c.hconv == 1 ? 6 : 3), 0) << c.name;
    EXPECT_EQ(out(0, 0), c.byte0) << c.name;
    EXPECT_EQ(out(0, 1), c.byte1) << c.name;
  }
}

// The halving member: pixel pairs by rounded mean, a lone black pixel gives the black entry and a small
// dot on plane 3; one matrix row through a table of value pairs, modulation from (lo >> 5) & 0xFE with
// its own rounding bit, the error read rounded.
TEST(Ht2Colour2, HalvingMember) {
  auto setUp = [](State& s) {
    s.Bands(111, 8, 2);
    s.AllEntries({0, 0, 0, 0});
    s.Entry(0, 0, 0, {0, 0, 200, 0});
    s.Level(200, 0, 255, 0xFFFF, 0xFFFF, 0xFFFF);
    s.Matrix(5000);
  };
  const struct {
    std::vector<uint8_t> a, b;
    std::array<unsigned, 4> code;
  } pairs[] = {
      {{0, 0, 0}, {200, 200, 200}, {0, 0, 3, 1}},
      {{200, 200, 200}, {0, 0, 0}, {0, 0, 3, 1}},
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 3, 0}},
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 3, 1}},  // one pure black pixel
      {{1, 0, 0}, {0, 0, 1}, {0, 0, 3, 0}},  // neither pure black
      {{200, 200, 200}, {200, 200, 200}, {0, 0, 0, 0}},
  };
  // The other RGB members read pairs the same way when given two pixels a dot.
  for (Kernel k : {b::K32Ed1x2cHalf_VD, b::K32Ed1x1c_VD, b::K32Ed2x1c_VD})
    for (const auto& c : pairs) {
      State s(64, 128, 128, 2);
      setUp(s);
      s.ht.ht_info.hconv = -1;
      Planes out;
      ASSERT_EQ(Call(k, s, Pixels({c.a, c.b}), out, 0, 1), 0);
      for (int p = 0; p < 4; ++p)
        EXPECT_EQ(out(p, 0) >> 6, c.code[p]) << int(c.a[0]) << "," << int(c.b[0]) << " plane " << p;
    }
  // lo = 4160: (lo >> 5) & 0xFE = 130 gives -20 where the dither shift of the other members (6) would give
  // +20: plane 0 compares with ts - 20 = 41, plane 1 (on 16383 - lo) with ts + 20 = 81. Both reach their
  // threshold only when the error rounds to nearest (16 -> 1, 1296 -> 41).
  State s(64, 128, 128, 2);
  setUp(s);
  s.Entry(4, 4, 4, {50, 50, 0, 0});
  s.Level(50, 5, 40, 0, 0, 0);
  s.thr[50] = 61;
  s.Cell(1, 0, 4160);
  s.E(0, 0) = 16;
  s.E(1, 0) = 1296;
  Planes out;
  ASSERT_EQ(Call(b::K32Ed1x2cHalf_VD, s, Pixels({{35, 35, 35}, {35, 35, 35}}), out, 0, 1), 0);
  EXPECT_EQ(out(0, 0) >> 6, 1u);
  EXPECT_EQ(out(1, 0) >> 6, 1u);
}

// Smoothing: each level becomes (level + previous + r) >> 1 while the nodes stay within one step; r is
// 1 - bit 0 of the dither value in the general members, bit 0 of lo in the halving member.
TEST(Ht2Colour2, SmoothingRounding) {
  const struct {
    const char* name;
    Kernel k;
    int hconv;
    uint16_t dither;
    bool smoothedUp;
  } cases[] = {
      {"general, bit 0 clear", b::K32Ed1x1c_VD, 0, 0x100, true},
      {"general, bit 0 set", b::K32Ed1x1c_VD, 0, 0x101, false},
      {"halving, bit 0 set", b::K32Ed1x2cHalf_VD, -1, 0x101, true},
      {"halving, bit 0 clear", b::K32Ed1x2cHalf_VD, -1, 0x100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    State s(64, 128, 128, 2);
    s.Bands(15, 3, 1);
    s.ht.ht_info.hconv = c.hconv;
    s.Entry(5, 5, 5, {0, 0, 1, 0});
    s.Entry(6, 5, 5, {0, 0, 2, 0});
    s.Entry(8, 5, 5, {0, 0, 2, 0});
    s.Level(2, 0, 255, 0xFFFF, 0xFFFF, 0xFFFF);  // plane 2 prints large at level 2 only
    s.Matrix(c.dither);
    const std::vector<uint8_t> n5 = {44, 44, 44}, n6 = {53, 44, 44}, n8 = {71, 44, 44};
    auto src = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
      return c.hconv == -1 ? Pixels({a, a, b, b}) : Pixels({a, b});
    };
    Planes near, far;
    ASSERT_EQ(Call(c.k, s, src(n5, n6), near, 0, 2), 0);
    ASSERT_EQ(Call(c.k, s, src(n5, n8), far, 0, 2), 0);
    EXPECT_EQ(near(2, 0), c.smoothedUp ? 0x30 : 0x00);  // (1 + 2 + r) >> 1
    EXPECT_EQ(far(2, 0), 0x30);                         // two nodes apart: not smoothed
  }
}

// ---- Clearing and the sub-dispatch.

TEST(Ht2Colour2, ClearErrLines3) {
  const struct {
    int lastY, lastEnd;
    unsigned y, x0, width;
    int from, to;
  } cases[] = {
      {30, 500, 31, 100, 50, 0, 100},    {31, 200, 32, 0, 10, 200, 1024}, {31, 0, 33, 0, 10, 0, 1024},
      {19, 200, 20, 300, 10, 0, 0},      {47, 100, 47, 300, 10, 100, 300}, {47, 1024, 47, 300, 10, 0, 300},
      {47, 1024, 48, 0, 10, 0, 0},       {47, 0, 48, 0, 10, 0, 0},         {46, 0, 47, 0, 10, 0, 0},
      {47, 400, 47, 300, 10, 0, 0},
  };
  for (const auto& c : cases) {
    b::HT2_STRUCT ht{};
    ht.ht_info.plane_width = 1024;
    ht.last_y = c.lastY;
    ht.last_x_end = c.lastEnd;
    std::vector<int32_t> lines[3];
    for (auto& l : lines) l.assign(1024 + 60, 9);
    b::clear_err_lines3(lines[0].data() + 30, lines[1].data() + 30, lines[2].data() + 30, &ht, c.y, c.width, c.x0);
    EXPECT_EQ(ht.last_y, static_cast<int>(c.y));
    EXPECT_EQ(ht.last_x_end, static_cast<int>(c.x0 + c.width));
    for (const auto& l : lines)
      for (int x = -30; x < 1024 + 30; ++x)
        ASSERT_EQ(l[x + 30], x >= c.from && x < c.to ? 0 : 9) << c.lastY << "->" << c.y << " x " << x;
  }
}

// The V == 2H binding refuses RGB on a matrix of other than 16384 cells after the clearing; every
// binding returns 0 whatever its kernel does.
TEST(Ht2Colour2, VerticalBindingMatrixSize) {
  State s(64, 256, 128, 2);
  s.ht.last_y = 3;
  s.FillErr(5);
  Planes out(8, 0x77);
  const std::vector<uint8_t> src(64 * 6, 0);
  EXPECT_EQ(Call(b::K32EdSelect1x2_VD, s, src, out, 0, 8, 10), HT_ERR_RESOURCE);
  EXPECT_EQ(s.ht.last_y, 10);
  EXPECT_EQ(s.ht.last_x_end, 8);
  EXPECT_TRUE(Line(s, 0).empty());  // y > last_y + 1: cleared
  EXPECT_EQ(out.data, std::vector<uint8_t>(32, 0x77));
  s.ht.ht_info.hconv = -1;
  EXPECT_EQ(Call(b::K32EdSelect1x2_VD, s, src, out, 0, 8, 11), HT_ERR_RESOURCE);
  s.ht.ht_info.input_kind = 4;
  EXPECT_EQ(Call(b::K32EdSelect1x2_VD, s, src, out, 0, 8, 12), 0);
  EXPECT_EQ(out(0, 0), 0);
}
