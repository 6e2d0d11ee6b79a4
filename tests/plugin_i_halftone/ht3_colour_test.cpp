// plugin_i's colour kernels with three dot sizes: every member against a plain model of its rules (tap
// lists read in the inner loop, one ink at a time) on random states and lines, pinned cases of the rules
// the model could share a misreading with, filter conservation and the margins of the error lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ht3_colour.h"
#include "ht_kernels.h"

namespace pi = plugin_i;

namespace {

constexpr int kMargin = 32;

// A hand-made colour state. Error lines sit as the engine lays them out (guard 0: one block, each line
// plane width + 64 entries) or apart, with guard entries around each line's margins.
struct State {
  pi::HT3_STRUCT s{};
  std::vector<uint8_t> table = std::vector<uint8_t>(32 * 32 * 32 * 4, 0);
  std::vector<uint16_t> matrix;
  std::vector<PRE_TBL_TYPE> pre = std::vector<PRE_TBL_TYPE>(256);
  std::vector<int32_t> err;
  int planeWidth, guard, stride;

  State(int pw, int matW, int matH, int guardEntries = 0) : planeWidth(pw), guard(guardEntries) {
    stride = pw + 2 * kMargin + 2 * guard;
    err.assign(static_cast<size_t>(stride) * 5, 0);
    s.ht_info.base.colour = 1;
    s.ht_info.base.bits_per_dot = 2;
    s.ht_info.base.plane_width = pw;
    s.mat_w = matW, s.mat_h = matH, s.mat_size = matW * matH;
    matrix.resize(static_cast<size_t>(matW * matH));
    for (size_t i = 0; i < matrix.size(); ++i) matrix[i] = static_cast<uint16_t>(i);
    s.last_y = -10;
    Bind();
    // Every byte its own node on the first 32 levels, the rest the last node.
    for (int i = 0; i < 256; ++i) pre[i] = {static_cast<uint8_t>(std::min(i, 31)), 255};
  }
  State(const State& o) : s(o.s), table(o.table), matrix(o.matrix), pre(o.pre), err(o.err),
                          planeWidth(o.planeWidth), guard(o.guard), stride(o.stride) {
    Bind();
  }
  void Bind() {
    s.work_slots[pi::HT3_SLOT_TABLE].ptr = table.data();
    s.work_slots[pi::HT3_SLOT_MATRIX].ptr = matrix.data();
    s.work_slots[pi::HT3_SLOT_PRE_TABLE].ptr = pre.data();
    for (int k = 0; k < 5; ++k) s.work_slots[pi::HT3_SLOT_ERR_FIRST + k].ptr = err.data() + k * stride + guard;
  }
  int32_t* Line(int k) { return err.data() + k * stride + guard + kMargin; }
  uint8_t* Node(int i0, int i1, int i2) { return &table[static_cast<size_t>(((i0 * 32 + i1) * 32 + i2) * 4)]; }
  void Level(int v, uint32_t U, uint32_t TL, uint32_t TM, uint32_t scaled = 0) {
    s.level_pair[v] = {U, scaled};
    s.mat_bounds[v] = TL | TM << 16;
  }
};

// ---- The model.

constexpr int H = -1000;  // weight: e >> 1

struct RefFilter {
  std::vector<std::pair<int, int>> taps;  // offset, weight in units of e (32nds for most filters)
  int w0, wc;
};

void Range(RefFilter& f, int from, int to, int w) {
  for (int k = from; k <= to; ++k) f.taps.push_back({k, w});
}
RefFilter F(std::initializer_list<std::pair<int, int>> taps, int w0, int wc) { return {taps, w0, wc}; }
RefFilter FR(std::initializer_list<std::array<int, 3>> ranges, int w0, int wc) {
  RefFilter f{{}, w0, wc};
  for (const auto& r : ranges) Range(f, r[0], r[1], r[2]);
  return f;
}

uint32_t Share(int w, int32_t e) {
  return w == H ? static_cast<uint32_t>(e >> 1) : static_cast<uint32_t>(w) * static_cast<uint32_t>(e);
}

void RefApply(const RefFilter& f, int32_t* E, int32_t e, int32_t& c) {
  for (const auto& t : f.taps) E[t.first] = static_cast<int32_t>(static_cast<uint32_t>(E[t.first]) + Share(t.second, e));
  E[0] = static_cast<int32_t>(static_cast<uint32_t>(c) + Share(f.w0, e));
  c = static_cast<int32_t>(Share(f.wc, e));
}

enum Kernel { k2bit, k360, k360x720, k1440, k2880 };

// The filter after a large/medium dot, a small dot and no dot, by member, U and the alternate tap.
struct RefSet {
  Kernel k;
  const RefFilter& Big() const {
    static const RefFilter g11 = F({{1, 8}, {2, 4}, {-2, 4}, {-1, 4}}, 8, 4);
    static const RefFilter g12 = F({{1, 4}, {2, 4}, {-2, 4}, {-1, 4}}, 12, 4);
    static const RefFilter g21 = F({{1, 4}, {2, 4}, {3, 2}, {4, 2}, {-4, 2}, {-3, 2}, {-2, 4}, {-1, 4}}, 4, 4);
    static const RefFilter g41 = FR({{1, 2, 4}, {3, 6, 2}, {-6, -1, 2}}, 4, 0);
    return k == k360x720 ? g12 : k == k1440 ? g21 : k == k2880 ? g41 : g11;
  }
  const RefFilter& Small(unsigned U, bool alt) const {
    static const RefFilter s16a = FR({{1, 2, 4}, {3, 5, 2}, {-4, -2, 2}, {-1, -1, 4}}, 4, 4);
    static const RefFilter s16n = FR({{1, 2, 4}, {3, 4, 2}, {-4, -2, 2}, {-1, -1, 4}}, 6, 4);
    static const RefFilter s4 = FR({{1, 3, 3}, {4, 7, 1}, {-7, -6, 1}, {-5, -2, 2}, {-1, -1, 3}}, 3, 3);
    static const RefFilter s2a = FR({{1, 4, 2}, {5, 9, 1}, {10, 10, 1}, {-10, -5, 1}, {-4, -1, 2}}, 2, 2);
    static const RefFilter s2n = FR({{1, 4, 2}, {5, 9, 1}, {11, 11, 1}, {-10, -5, 1}, {-4, -1, 2}}, 2, 2);
    static const RefFilter n12 = F({{1, 4}, {2, 2}, {-2, 2}, {-1, 4}}, 16, 4);
    static const RefFilter s8 = FR({{1, 4, 2}, {-4, -2, 2}, {-1, -1, 4}}, 8, 6);
    static const RefFilter s2_12 = FR({{1, 4, 2}, {5, 11, 1}, {-9, -5, 1}, {-4, -1, 2}}, 2, 2);
    static const RefFilter s14 = FR({{1, 3, 3}, {4, 5, 2}, {6, 7, 1}, {-7, -6, 1}, {-5, -4, 2}, {-3, -1, 3}}, 2, 0);
    static const RefFilter s3_21 = FR({{1, 5, 2}, {6, 10, 1}, {-10, -6, 1}, {-5, -1, 2}}, 2, 0);
    static const RefFilter s30 = FR({{1, 4, 2}, {5, 9, 1}, {-11, -5, 1}, {-4, -1, 2}}, 2, 2);
    static const RefFilter s8_41 = FR({{1, 1, 2}, {2, 13, 1}, {-13, -2, 1}, {-1, -1, 2}}, 2, 2);
    static const RefFilter s3_41 = FR({{1, 9, 1}, {10, 23, H}, {-21, -10, H}, {-9, -1, 1}}, H, H);
    static const RefFilter s2_41 = FR({{1, 6, 1}, {7, 24, H}, {-26, -7, H}, {-6, -1, 1}}, 1, 0);
    switch (k) {
      case k360x720: return U >= 112 ? Big() : U >= 9 ? n12 : U >= 3 ? s8 : s2_12;
      case k1440: return U >= 15 ? Big() : U >= 4 ? s14 : s3_21;
      case k2880: return U >= 31 ? Big() : U >= 9 ? s30 : U >= 4 ? s8_41 : U == 3 ? s3_41 : s2_41;
      default: return U >= 16 ? Big() : U >= 4 ? (alt ? s16a : s16n) : U >= 2 ? s4 : (alt ? s2a : s2n);
    }
  }
  const RefFilter& None(unsigned U, bool alt) const {
    static const RefFilter z11 = F({{1, 8}, {2, 4}, {-2, 4}, {-1, 8}}, 8, 0);
    static const RefFilter z12 = F({{1, 8}, {-1, 8}}, 16, 0);
    static const RefFilter n12 = F({{1, 4}, {2, 2}, {-2, 2}, {-1, 4}}, 16, 4);
    static const RefFilter za = F({{1, 8}, {2, 4}, {-3, 4}, {-2, 4}, {-1, 4}}, 8, 0);
    static const RefFilter zn = F({{1, 4}, {2, 4}, {3, 4}, {-2, 4}, {-1, 8}}, 8, 0);
    static const RefFilter n41 = FR({{1, 1, 16}, {2, 3, 2}, {-4, -1, 2}}, 4, 0);
    static const RefFilter z41 = FR({{1, 2, 8}, {3, 3, 4}, {4, 4, 2}, {-4, -1, 2}}, 2, 0);
    switch (k) {
      case k360x720: return U >= 112 ? Big() : U >= 9 ? n12 : z12;
      case k1440: return alt ? za : zn;
      case k2880: return U >= 9 && U <= 30 ? n41 : z41;
      default: return U >= 16 ? Big() : z11;
    }
  }
};

struct RefWide {
  int n, at1, c;
  std::vector<std::pair<int, int>> taps;
};
RefWide WR(int n, int at1, int c, std::initializer_list<std::array<int, 3>> ranges) {
  RefWide w{n, at1, c, {}};
  for (const auto& r : ranges)
    for (int k = r[0]; k <= r[1]; ++k) w.taps.push_back({k, r[2]});
  return w;
}
const RefWide kN1 = WR(3, 0, 3, {{-2, -1, 1}, {0, 0, 2}, {2, 2, 1}});
const RefWide kN2 = WR(4, 1, 3, {{-4, -3, 1}, {-2, 0, 2}, {2, 2, 2}, {3, 4, 1}});
const RefWide kD1 = WR(3, 1, 2, {{-2, -1, 1}, {0, 0, 2}, {2, 2, 1}});
const RefWide kD2 = WR(5, 3, 3, {{-7, -4, 1}, {-3, 0, 2}, {2, 3, 3}, {4, 4, 2}, {5, 5, 3}, {6, 8, 1}});
const RefWide kD3 = WR(6, 3, 4, {{-12, -10, 1}, {-9, -4, 2}, {-3, 0, 3}, {2, 6, 3}, {7, 13, 2}, {14, 14, 1}});
const RefWide kM1 = WR(5, 0, 2, {{-10, -6, 1}, {-5, 0, 2}, {2, 5, 2}, {6, 10, 1}});
const RefWide kM3 = WR(5, 0, 2, {{-14, 0, 1}, {2, 3, 2}, {4, 14, 1}});
const RefWide kM4 = WR(6, 0, 2, {{-26, -5, 1}, {-4, 0, 2}, {2, 6, 2}, {7, 26, 1}});
const RefWide kP1 = WR(4, 0, 8, {{-4, -1, 1}, {0, 0, 2}, {2, 3, 1}});
const RefWide kP2 = WR(3, 0, 2, {{-2, -1, 1}, {0, 0, 2}, {2, 2, 2}});
const RefWide kP3 = WR(4, 0, 4, {{-4, 0, 1}, {2, 2, 4}, {3, 3, 2}, {4, 4, 1}});
const RefWide kP4 = WR(4, 0, 2, {{-4, -3, 1}, {-2, -1, 2}, {0, 0, 3}, {2, 3, 2}, {4, 4, 1}});

int32_t RefApplyWide(const RefWide& f, int32_t* e, int32_t T) {
  const int32_t q = T >> f.n;
  const int32_t rem = T - static_cast<int32_t>(static_cast<uint32_t>(q) << f.n);
  for (const auto& t : f.taps) e[t.first] = static_cast<int32_t>(static_cast<uint32_t>(e[t.first]) + static_cast<uint32_t>(t.second * q));
  const int32_t old1 = e[1];
  e[1] = f.at1 * q;
  return static_cast<int32_t>(static_cast<uint32_t>(old1) + static_cast<uint32_t>(rem) + static_cast<uint32_t>(f.c * q));
}

unsigned RefWideStep(Kernel k, const pi::HT3_STRUCT& s, int32_t* e, int32_t& h, unsigned v, uint32_t m, int J) {
  if (v == 0) {
    e[0] = h;
    h = 0;
    return 0;
  }
  const uint32_t rec = s.v2_ed_rec[v];
  const bool large = m < s.v2_large_scaled[v];
  if (rec == 0) return large ? 3 : 0;
  const int32_t b = static_cast<int32_t>(rec & 0xFFFF), d = static_cast<int32_t>(rec) >> 16;
  const int32_t unit = k == k1440 ? 65535 : 131070;
  int32_t T = h + b;
  if (large) {
    h = RefApplyWide(k == k1440 ? kN1 : kM1, e, T - unit);
    return 3;
  }
  if (h + d >= 256 * J) {
    const RefWide& f = k == k1440 ? (b > 6144 ? kD1 : b >= 769 ? kD2 : kD3)
                                  : (b > 2048 ? kM1 : b >= 1537 ? kD3 : b >= 769 ? kM3 : kM4);
    h = RefApplyWide(f, e, T - unit);
    return 2;
  }
  const RefWide& f = k == k1440 ? (b > 3072 ? kN1 : kN2) : (b > 2048 ? kP1 : b >= 1537 ? kP2 : b >= 769 ? kP3 : kP4);
  h = RefApplyWide(f, e, T);
  return 0;
}

// The level-ink step; medium dots when the member has them.
unsigned RefInk(Kernel k, const pi::HT3_STRUCT& s, int32_t* E, int32_t& c, unsigned v, uint32_t m, int thrSign,
                int J, bool alt) {
  const bool medium = k != k360 && k != k360x720;
  const int D = k == k2880 ? 510 : 255;
  if (v == 0) {
    E[0] = c;
    c = 0;
    return 0;
  }
  const uint32_t U = s.level_pair[v].ed_sum, TL = s.mat_bounds[v] & 0xFFFF, TM = s.mat_bounds[v] >> 16;
  if (U == 0) return m < TL ? 3 : (medium && m < TM) ? 2 : 0;
  const int32_t o = static_cast<int32_t>(U) + ((E[0] + 16) >> 5);
  const RefSet set{k};
  if (m < TL || (medium && m < TM)) {
    RefApply(set.Big(), E, o - D, c);
    return m < TL ? 3 : 2;
  }
  if (o >= s.ed_thresh[U] + thrSign * J) {
    RefApply(set.Small(U, alt), E, o - D, c);
    return 1;
  }
  RefApply(set.None(U, alt), E, o, c);
  return 0;
}

// One call of a member, as the rules read.
void RefKernel(Kernel k, State& st, const uint8_t* src, uint8_t* dst, unsigned long stride, int firstDot,
               unsigned width, unsigned x0, unsigned y) {
  pi::HT3_STRUCT& s = st.s;
  const int prevY = s.last_y;
  const unsigned prevEnd = static_cast<unsigned>(s.last_x_end);
  s.last_y = static_cast<int>(y), s.last_x_end = static_cast<int>(x0 + width);
  for (int l = 0; l < 4; ++l) clear_err_line(prevY, static_cast<int>(y), prevEnd, x0, static_cast<unsigned>(st.planeWidth), st.Line(l));
  unsigned acc[4], mask = 0xC0u >> (2 * firstDot);
  for (int p = 0; p < 4; ++p) acc[p] = firstDot ? dst[p * stride] & ~(0xFFu >> (2 * firstDot)) & 0xFF : 0;
  unsigned pos = 0;
  int32_t carry[4] = {}, h = 0;
  int prevIdx[3] = {0, 0, 0};
  unsigned prevA[4] = {};
  int repeat = 0;
  const int scale = s.ht_info.base.hconv;
  const unsigned N = static_cast<unsigned>(s.mat_size), mw = static_cast<unsigned>(s.mat_w);
  for (unsigned i = 0; i < width; ++i) {
    const unsigned x = x0 + i;
    const uint16_t* row = st.matrix.data() + (y % static_cast<unsigned>(s.mat_h)) * mw;
    const unsigned c = x & (mw - 1), L = row[c], K = row[mw - 1 - c], t = L & 0xFE;
    const int J = ed_mod_tbl[t];
    const bool b0 = L & 1;
    unsigned sb[3];
    if (k == k360x720 && scale == -1) {
      const uint8_t *a = src, *b = src + 3;
      src += 6;
      const bool zero = a[0] + a[1] + a[2] == 0 || b[0] + b[1] + b[2] == 0;
      for (int q = 0; q < 3; ++q) sb[q] = zero ? 0 : (a[q] + b[q] + 1) >> 1;
    } else {
      for (int q = 0; q < 3; ++q) sb[q] = src[q];
      if (++repeat > scale) src += 3, repeat = 0;
    }
    int idx[3];
    for (int q = 0; q < 3; ++q) idx[q] = st.pre[sb[q]].index + (st.pre[sb[q]].weight <= t ? 1 : 0);
    unsigned a[4];
    for (int q = 0; q < 4; ++q) a[q] = st.Node(idx[0], idx[1], idx[2])[q];
    bool near = i > 0;
    for (int q = 0; q < 3; ++q) near = near && std::abs(idx[q] - prevIdx[q]) <= 1;
    if (near)
      for (int q = 0; q < 4; ++q) a[q] = (a[q] + prevA[q] + (b0 ? 0 : 1)) >> 1;
    std::copy(idx, idx + 3, prevIdx);
    std::copy(a, a + 4, prevA);
    unsigned code[4];
    code[0] = RefInk(k, s, st.Line(0) + x, carry[0], a[0], N - 1 - L, +1, J, b0);
    code[1] = RefInk(k, s, st.Line(1) + x, carry[1], a[1], L, -1, J, !b0);
    if (k == k360)
      code[2] = K < s.level_pair[a[2]].scaled_sum ? (K < (s.mat_bounds[a[2]] & 0xFFFF) ? 3 : 1) : 0;
    else
      code[2] = RefInk(k, s, st.Line(2) + x, carry[2], a[2], K, -1, J, b0);
    if (k == k1440 || k == k2880)
      code[3] = RefWideStep(k, s, st.Line(3) + x, h, a[3], N - 1 - K, J);
    else
      code[3] = RefInk(k, s, st.Line(3) + x, carry[3], a[3], N - 1 - K, -1, J, b0);
    for (int p = 0; p < 4; ++p) acc[p] |= (code[p] * 0x55u) & mask;
    mask >>= 2;
    if (mask == 0) {
      for (int p = 0; p < 4; ++p) dst[p * stride + pos] = static_cast<uint8_t>(acc[p]), acc[p] = 0;
      ++pos, mask = 0xC0;
    }
  }
  if (mask != 0xC0)
    for (int p = 0; p < 4; ++p) dst[p * stride + pos] = static_cast<uint8_t>(acc[p]);
}

using KernelFn = int (*)(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned,
                         unsigned, unsigned, int, const void*);
const KernelFn kKernels[] = {pi::edcolor_2bit, pi::edcolor_360, pi::edcolor_360x720, pi::edcolor_1440x720,
                             pi::edcolor_2880x720};
const char* const kNames[] = {"edcolor_2bit", "edcolor_360", "edcolor_360x720", "edcolor_1440x720",
                              "edcolor_2880x720"};

// Random tables: amounts near every band limit, levels without a small part, zero amounts and
// zero records.
void Randomise(State& st, std::mt19937& rng) {
  auto R = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  // Node values that rise from 0 to 255 over 32 nodes, and the pre-table the engine builds on them.
  int nodes[32];
  nodes[0] = 0, nodes[31] = 255;
  for (int i = 1; i < 31; ++i) nodes[i] = std::min(nodes[i - 1] + 1 + static_cast<int>(R(12)), 224 + i);
  for (int i = 0, c = 0; i < 256; ++i) {
    while (nodes[c] < i) ++c;
    if (nodes[c] == i) st.pre[i] = {static_cast<uint8_t>(c), 255};
    else st.pre[i] = {static_cast<uint8_t>(c - 1), static_cast<uint8_t>((nodes[c] - i) * 255 / (nodes[c] - nodes[c - 1]))};
  }
  for (auto& b : st.table) b = R(3) == 0 ? 0 : static_cast<uint8_t>(R(256));
  std::shuffle(st.matrix.begin(), st.matrix.end(), rng);
  const uint32_t N = static_cast<uint32_t>(st.s.mat_size);
  static const uint32_t kU[] = {0, 1, 2, 3, 4, 8, 9, 14, 15, 16, 30, 31, 111, 112, 200, 255};
  for (int v = 0; v < 256; ++v) {
    const uint32_t TL = R(N / 3 + 1), TM = TL + R(N / 3 + 1);
    // One draw a statement: the order of draws must not depend on the compiler.
    const uint32_t U = kU[R(16)];
    st.Level(v, U, TL, TM, R(N));
    st.s.ed_thresh[v] = static_cast<int16_t>(R(300));
    static const uint32_t kB[] = {0x100, 0x300, 0x301, 0x600, 0x601, 0x800, 0x801, 0xC00, 0xC01, 0x1800, 0x1801, 0xFFFF};
    uint32_t b = kB[R(12)];
    b -= R(2);
    const int32_t d = static_cast<int32_t>(b) - 256 * static_cast<int32_t>(R(300));
    st.s.v2_ed_rec[v] = R(5) == 0 ? 0 : (b | static_cast<uint32_t>(d) << 16);
    st.s.v2_large_scaled[v] = R(N / 2);
  }
  for (int l = 0; l < 5; ++l)
    for (int x = -kMargin; x < st.planeWidth + kMargin; ++x) st.Line(l)[x] = static_cast<int32_t>(R(20001)) - 10000;
}

TEST(Ht3Colour, EveryMemberFollowsTheModelOnRandomStatesAndLines) {
  std::mt19937 rng(2711);
  for (int k = 0; k < 5; ++k) {
    for (int trial = 0; trial < 60; ++trial) {
      const int pw = 8 + static_cast<int>(rng() % 56);
      State st(pw, trial % 3 == 0 ? 16 : 8, trial % 2 ? 8 : 4);
      Randomise(st, rng);
      st.s.ht_info.base.hconv = static_cast<int>(rng() % 4) - 1;
      State ref(st);
      std::vector<uint8_t> src(6 * 64 + 6);
      for (auto& b : src) b = rng() % 4 == 0 ? 255 : static_cast<uint8_t>(rng());
      for (int call = 0; call < 4; ++call) {
        const unsigned x0 = static_cast<unsigned>(rng() % static_cast<unsigned>(pw));
        const unsigned width = static_cast<unsigned>(rng() % static_cast<unsigned>(pw - x0 + 1));
        const int firstDot = static_cast<int>(rng() % 4);
        const unsigned y = static_cast<unsigned>(rng() % 3);
        constexpr unsigned long kStride = 24;
        std::vector<uint8_t> out(4 * kStride), want(4 * kStride);
        for (size_t i = 0; i < out.size(); ++i) out[i] = want[i] = static_cast<uint8_t>(rng());
        ASSERT_EQ(kKernels[k](&st.s, src.data(), out.data(), kStride, firstDot, width, x0, 1, y, 0, nullptr), 0);
        RefKernel(static_cast<Kernel>(k), ref, src.data(), want.data(), kStride, firstDot, width, x0, y);
        ASSERT_EQ(out, want) << kNames[k] << " trial " << trial << " call " << call;
        ASSERT_EQ(st.err, ref.err) << kNames[k] << " trial " << trial << " call " << call;
        ASSERT_EQ(st.s.last_y, ref.s.last_y);
        ASSERT_EQ(st.s.last_x_end, ref.s.last_x_end);
      }
    }
  }
}

// ---- Pinned cases. The state's pre-table makes byte i node i (up to 31) exactly, so a pixel names its node.

constexpr unsigned long kStride = 16;

struct Out {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(4 * kStride, 0);
  // The two-bit code of dot i (counted from the first dot of the buffer) in plane p.
  unsigned Code(int p, int i) const { return (bytes[p * kStride + i / 4] >> (6 - 2 * (i % 4))) & 3u; }
};

std::vector<uint8_t> Pixels(std::initializer_list<std::array<uint8_t, 3>> px) {
  std::vector<uint8_t> v;
  for (const auto& p : px) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// Levels printed by the matrix alone: large exactly when the amount is at least `from`.
void LargeFrom(State& st, unsigned from) {
  for (unsigned v = 0; v < 256; ++v) st.Level(static_cast<int>(v), 0, v >= from ? 0xFFFFu : 0u, v >= from ? 0xFFFFu : 0u);
}

TEST(Ht3Colour, WhiteLinesPrintNothingAndDropTheError) {
  for (int k = 0; k < 5; ++k) {
    std::mt19937 rng(7 + k);
    State st(32, 8, 8);
    Randomise(st, rng);
    for (int i = 0; i < 256; ++i) st.pre[i] = {static_cast<uint8_t>(std::min(i, 31)), 255};
    std::fill(st.Node(31, 31, 31), st.Node(31, 31, 31) + 4, 0);
    st.Level(0, 0, 0, 0, 0);  // amount 0 has no dots (edcolor_360's ink 2 reads it by the matrix)
    const std::vector<uint8_t> white(3 * 32, 255);
    for (unsigned w : {8u, 21u, 32u}) {
      Out o;
      ASSERT_EQ(kKernels[k](&st.s, white.data(), o.bytes.data(), kStride, 0, w, 0, 1, 3, 0, nullptr), 0);
      EXPECT_EQ(o.bytes, std::vector<uint8_t>(4 * kStride, 0)) << kNames[k];
      for (int l = 0; l < 4; ++l) {
        if (k == k360 && l == 2) continue;  // matrix only: its line is cleared, not used
        for (unsigned x = 0; x < w; ++x) EXPECT_EQ(st.Line(l)[x], 0) << kNames[k] << " line " << l << " x " << x;
      }
    }
  }
}

TEST(Ht3Colour, LevelWithoutSmallPartIsMatrixOnlyAndLeavesTheError) {
  // Matrix 8x1 holding 0..7 in order: at y 0 L = x, K = 7 - x; TL 2, TM 5 for amount 90.
  for (int k : {k2bit, k360, k360x720, k1440, k2880}) {
    State st(8, 8, 1);
    st.Level(90, 0, 2, 5);
    std::fill(st.Node(3, 3, 3), st.Node(3, 3, 3) + 4, 90);
    st.s.v2_large_scaled[90] = 2;  // ink 3 of the 16-bit members: record 0, large by the matrix alone
    for (int l = 0; l < 4; ++l)
      for (int x = 0; x < 8; ++x) st.Line(l)[x] = 1000 * (l + 1) + x;
    st.s.last_y = -1, st.s.last_x_end = 8;  // the next line after a full one: nothing is cleared
    const std::vector<int32_t> err = st.err;
    const std::vector<uint8_t> src(3 * 8, 3);
    Out o;
    kKernels[k](&st.s, src.data(), o.bytes.data(), kStride, 0, 8, 0, 1, 0, 0, nullptr);
    const bool medium = k != k360 && k != k360x720;
    for (unsigned x = 0; x < 8; ++x) {
      const unsigned L = x, K = 7 - x;
      auto want = [&](unsigned m) { return m < 2 ? 3u : (medium && m < 5) ? 2u : 0u; };
      EXPECT_EQ(o.Code(0, static_cast<int>(x)), want(7 - L)) << kNames[k] << " x " << x;
      EXPECT_EQ(o.Code(1, static_cast<int>(x)), want(L)) << kNames[k] << " x " << x;
      if (k != k360) {
        EXPECT_EQ(o.Code(2, static_cast<int>(x)), want(K)) << kNames[k] << " x " << x;
      }
      EXPECT_EQ(o.Code(3, static_cast<int>(x)), k >= k1440 ? (7 - K < 2 ? 3u : 0u) : want(7 - K)) << kNames[k];
    }
    EXPECT_EQ(st.err, err) << kNames[k];
  }
}

TEST(Ht3Colour, NoSmoothingOnACallsFirstDotNorAcrossANodeStepOfTwo) {
  // Ink 1 prints large from amount 130. Node 5 holds 100, nodes 6 and 7 hold 140: next to node 5 the
  // average (120) prints nothing.
  State st(8, 8, 1);
  LargeFrom(st, 130);
  st.Node(5, 5, 5)[1] = 100;
  st.Node(6, 5, 5)[1] = 140;
  st.Node(7, 5, 5)[1] = 140;
  struct Case { uint8_t second; std::vector<unsigned> calls; unsigned code; } cases[] = {
      {6, {2}, 0},     // neighbours: smoothed
      {7, {2}, 3},     // two steps apart: not smoothed
      {6, {1, 1}, 3},  // the second dot starts a call
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> src = Pixels({{5, 5, 5}, {c.second, 5, 5}});
    Out o;
    unsigned x = 0;
    for (unsigned w : c.calls) {
      // A call's output starts at its own first byte: the dots land in positions 0 and 1 of one byte.
      pi::edcolor_2bit(&st.s, src.data() + 3 * x, o.bytes.data(), kStride, static_cast<int>(x), w, x, 1, 0, 0, nullptr);
      x += w;
    }
    EXPECT_EQ(o.Code(1, 0), 0u);
    EXPECT_EQ(o.Code(1, 1), c.code) << int(c.second) << " in " << c.calls.size() << " calls";
  }
}

TEST(Ht3Colour, ScaleCodesStepTheSource) {
  // Pixels on nodes 0, 2, 4, ...: never neighbours; ink 1 prints large on the odd pixels.
  State st(16, 8, 1);
  LargeFrom(st, 1);
  std::vector<uint8_t> src;
  for (int j = 0; j < 24; ++j) {  // two pixels a dot at most
    const uint8_t n = static_cast<uint8_t>(2 * j % 32);
    st.Node(n, 0, 0)[1] = j % 2 ? 200 : 0;
    src.insert(src.end(), {n, 0, 0});
  }
  for (int k : {k2bit, k360x720, k1440}) {
    for (int scale : {-1, 0, 1, 2}) {
      st.s.ht_info.base.hconv = scale;
      Out o;
      kKernels[k](&st.s, src.data(), o.bytes.data(), kStride, 0, 12, 0, 1, 0, 0, nullptr);
      for (int i = 0; i < 12; ++i) {
        unsigned want;
        if (k == k360x720 && scale == -1) {
          // Pairs (n, n + 2) average to node n + 1, whose amount is 0 (never set): nothing prints.
          want = 0;
        } else {
          const int pixel = i / (std::max(scale, 0) + 1);
          want = pixel % 2 ? 3u : 0u;
        }
        EXPECT_EQ(o.Code(1, i), want) << kNames[k] << " scale " << scale << " dot " << i;
      }
    }
  }
  // A pair with an all-zero pixel prints as all zero; other pairs round their mean up.
  State p(4, 8, 1);
  LargeFrom(p, 1);
  p.Node(2, 2, 2)[1] = 200;  // (1 + 3 + 1) >> 1 = 2 and (2 + 2 + 1) >> 1 = 2
  p.Node(0, 0, 0)[1] = 0;
  p.s.ht_info.base.hconv = -1;
  const std::vector<uint8_t> src2 = Pixels({{1, 2, 1}, {3, 2, 3}, {0, 0, 0}, {4, 4, 4}, {2, 2, 2}, {2, 2, 2}});
  Out o;
  pi::edcolor_360x720(&p.s, src2.data(), o.bytes.data(), kStride, 0, 3, 0, 1, 0, 0, nullptr);
  EXPECT_EQ(o.Code(1, 0), 3u);
  EXPECT_EQ(o.Code(1, 1), 0u);
  EXPECT_EQ(o.Code(1, 2), 3u);
}

TEST(Ht3Colour, MembersWithoutMediumDots) {
  std::mt19937 rng(99);
  for (int k : {k360, k360x720}) {
    for (int trial = 0; trial < 20; ++trial) {
      State st(64, 8, 8);
      Randomise(st, rng);
      std::vector<uint8_t> src(6 * 64);
      for (auto& b : src) b = static_cast<uint8_t>(rng());
      for (unsigned y = 0; y < 4; ++y) {
        Out o;
        kKernels[k](&st.s, src.data(), o.bytes.data(), kStride, 0, 64, 0, 1, y, 0, nullptr);
        for (int p = 0; p < 4; ++p)
          for (int i = 0; i < 64; ++i) EXPECT_NE(o.Code(p, i), 2u) << kNames[k] << " plane " << p;
      }
    }
  }
  // edcolor_360's ink 2 by the matrix alone: below TL large, below the scaled sum small, else nothing.
  State st(8, 8, 1);
  st.Level(77, 5, 2, 6, 5);
  std::fill(st.Node(3, 3, 3), st.Node(3, 3, 3) + 4, 77);
  const std::vector<uint8_t> src(3 * 8, 3);
  Out o;
  pi::edcolor_360(&st.s, src.data(), o.bytes.data(), kStride, 0, 8, 0, 1, 0, 0, nullptr);
  for (int x = 0; x < 8; ++x) {
    const unsigned K = 7 - static_cast<unsigned>(x);
    EXPECT_EQ(o.Code(2, x), K < 2 ? 3u : K < 5 ? 1u : 0u) << x;
  }
}

TEST(Ht3Colour, BlackOfTheSixteenBitMembers) {
  // Matrix 8x1 0..7, y 0: ink 3 compares m = 7 - K = x; J = +24 at every even L below 8.
  State st(8, 8, 1);
  std::fill(st.Node(3, 3, 3), st.Node(3, 3, 3) + 4, 0);
  st.Node(3, 3, 3)[3] = 60;
  st.Node(5, 5, 5)[3] = 61;
  st.Node(7, 7, 7)[3] = 0;
  const uint32_t b = 0x1000;
  st.s.v2_ed_rec[60] = b | 0x8000u << 16;  // d = -32768: no medium dot prints
  st.s.v2_ed_rec[61] = 0;
  for (int x = -kMargin; x < 8 + kMargin; ++x) st.Line(3)[x] = 100 + x;
  st.s.last_y = -1, st.s.last_x_end = 8;
  // Record 0 at x = 0: nothing printed, h stays 0 and the line is untouched. The level at x = 1: T = h + b
  // (its e[1] never taken up), no dot, filter N1 (b > 0xC00) with q = b >> 3: q at x - 2 and x - 1, 2q at
  // x, q at x + 2; h = old e[2] + 3q and e[2] = 0. Amount 0 at x = 2: e[2] = h, h = 0.
  const std::vector<uint8_t> src = Pixels({{5, 5, 5}, {3, 3, 3}, {7, 7, 7}});
  Out o;
  pi::edcolor_1440x720(&st.s, src.data(), o.bytes.data(), kStride, 0, 3, 0, 1, 0, 0, nullptr);
  const int32_t q = static_cast<int32_t>(b >> 3);
  EXPECT_EQ(st.Line(3)[-1], 99 + q);
  EXPECT_EQ(st.Line(3)[0], 100 + q);
  EXPECT_EQ(st.Line(3)[1], 101 + 2 * q);
  EXPECT_EQ(st.Line(3)[2], 102 + 3 * q);
  EXPECT_EQ(st.Line(3)[3], 103 + q);
  EXPECT_EQ(st.Line(3)[4], 104);
  EXPECT_EQ(o.Code(3, 0) | o.Code(3, 1) | o.Code(3, 2), 0u);

  // With no amount pairs both records are 0: black prints nothing while the other inks print.
  std::mt19937 rng(5);
  for (int k : {k1440, k2880}) {
    State r(64, 8, 8);
    Randomise(r, rng);
    std::fill(std::begin(r.s.v2_ed_rec), std::end(r.s.v2_ed_rec), 0u);
    std::fill(std::begin(r.s.v2_large_scaled), std::end(r.s.v2_large_scaled), 0u);
    std::vector<uint8_t> in(3 * 64);
    for (auto& v : in) v = static_cast<uint8_t>(rng());
    Out out;
    kKernels[k](&r.s, in.data(), out.bytes.data(), kStride, 0, 64, 0, 1, 0, 0, nullptr);
    unsigned ink = 0, black = 0;
    for (int i = 0; i < 64; ++i) ink += out.Code(0, i) + out.Code(1, i), black += out.Code(3, i);
    EXPECT_EQ(black, 0u) << kNames[k];
    EXPECT_GT(ink, 0u) << kNames[k];
  }
}

TEST(Ht3Colour, At2880ADotCountsTwoLevels) {
  // Full ink of small-dot amount only (U 255): one dot counts 510, so about half the positions fire.
  State st(256, 16, 16);
  std::shuffle(st.matrix.begin(), st.matrix.end(), std::mt19937(3));
  for (int v = 0; v < 256; ++v) st.Level(v, static_cast<uint32_t>(v), 0, 0), st.s.ed_thresh[v] = 128;
  std::fill(st.Node(2, 2, 2), st.Node(2, 2, 2) + 3, 255);
  const std::vector<uint8_t> src(3 * 256, 2);
  std::vector<uint8_t> out(4 * 64);
  int dots = 0;
  for (unsigned y = 0; y < 8; ++y) {
    pi::edcolor_2880x720(&st.s, src.data(), out.data(), 64, 0, 256, 0, 1, y, 0, nullptr);
    for (int i = 0; i < 64; ++i) dots += __builtin_popcount(out[64 + i] & 0x55);
  }
  EXPECT_NEAR(dots, 8 * 128, 8 * 8);
}

TEST(Ht3Colour, AWidthOfZeroStillStoresAPartFirstByte) {
  State st(8, 8, 1);
  std::vector<uint8_t> out(4 * kStride, 0xFF);
  const uint8_t src[3] = {0, 0, 0};
  pi::edcolor_2bit(&st.s, src, out.data(), kStride, 2, 0, 3, 1, 0, 0, nullptr);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(out[p * kStride], 0xF0) << p;
  pi::edcolor_2bit(&st.s, src, out.data(), kStride, 0, 0, 3, 1, 0, 0, nullptr);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(out[p * kStride], 0xF0) << p;
}

// Sum of what a level filter spreads of e, the carry included.
template <class F>
int64_t LevelSpread(int32_t e, bool sw) {
  std::vector<int32_t> line(2 * kMargin + 1, 0);
  int32_t carry = 0;
  htk::applyAt<F>(line.data() + kMargin, e, carry, sw);
  int64_t sum = carry;
  for (int32_t v : line) sum += v;
  return sum;
}

TEST(Ht3Colour, FiltersOfThe1440And2880MembersPassTheirErrorOn) {
  namespace f = pi::ht3f;
  std::mt19937 rng(1);
  for (int i = 0; i < 200; ++i) {
    const int32_t e = 2 * (static_cast<int32_t>(rng() % 20001) - 10000);  // even: the half shares are exact
    for (bool sw : {false, true}) {
      EXPECT_EQ(LevelSpread<f::G2x1>(e, sw), 32 * int64_t{e});
      EXPECT_EQ(LevelSpread<f::S14>(e, sw), 32 * int64_t{e});
      EXPECT_EQ(LevelSpread<f::S3_2x1>(e, sw), 32 * int64_t{e});
      EXPECT_EQ(LevelSpread<f::Z2x1>(e, sw), 32 * int64_t{e});
      EXPECT_EQ(LevelSpread<f::G4x1>(e, sw), 32 * int64_t{e});
      EXPECT_EQ(LevelSpread<f::S30>(e, sw), 32 * int64_t{e});
      EXPECT_EQ(LevelSpread<f::S8_4x1>(e, sw), 32 * int64_t{e});
      EXPECT_EQ(LevelSpread<f::S3_4x1>(e, sw), 32 * int64_t{e});
      EXPECT_EQ(LevelSpread<f::S2_4x1>(e, sw), 32 * int64_t{e});
      EXPECT_EQ(LevelSpread<f::N4x1>(e, sw), 32 * int64_t{e});
      EXPECT_EQ(LevelSpread<f::Z4x1>(e, sw), 32 * int64_t{e});
    }
  }
}

TEST(Ht3Colour, NoTapLeavesItsLinesMargins) {
  // Lines apart, with guard entries around each line's 32-entry margins; full-width lines on every member.
  std::mt19937 rng(31);
  constexpr int32_t kGuard = 0x5A5A5A5A;
  for (int k = 0; k < 5; ++k) {
    State st(40, 8, 8, 16);
    Randomise(st, rng);
    for (int l = 0; l < 5; ++l)
      for (int g = 0; g < 16; ++g)
        st.Line(l)[-kMargin - 1 - g] = st.Line(l)[40 + kMargin + g] = kGuard;
    std::vector<uint8_t> src(6 * 40);
    for (auto& b : src) b = static_cast<uint8_t>(rng());
    for (unsigned y = 0; y < 6; ++y) {
      std::vector<uint8_t> out(4 * kStride);
      st.s.ht_info.base.hconv = static_cast<int>(y % 2) - 1;
      kKernels[k](&st.s, src.data(), out.data(), kStride, 0, 40, 0, 1, y, 0, nullptr);
    }
    for (int l = 0; l < 5; ++l)
      for (int g = 0; g < 16; ++g) {
        EXPECT_EQ(st.Line(l)[-kMargin - 1 - g], kGuard) << kNames[k] << " line " << l;
        EXPECT_EQ(st.Line(l)[40 + kMargin + g], kGuard) << kNames[k] << " line " << l;
      }
  }
}

}  // namespace

namespace {

// Output planes as hex, plane after plane.
std::string Hex(const std::vector<uint8_t>& v, size_t perPlane, unsigned long stride) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (int p = 0; p < 4; ++p) {
    if (p) s += ' ';
    for (size_t i = 0; i < perPlane; ++i) s += d[v[p * stride + i] >> 4], s += d[v[p * stride + i] & 15];
  }
  return s;
}

// Lines of 8 to 32 dots on one fixed random state. HT3_PRINT_GOLDENS=1 prints the table as found.
TEST(Ht3Colour, Goldens) {
  struct Case { int kernel, scale, firstDot; unsigned width, x0, y; const char* planes; int64_t errSum; } cases[] = {
      // kernel, scale code, first dot, width, x0, y: the four planes, the sum of the error lines
      {0, 0, 0, 8, 0, 0, "0051 4800 3040 4480", -87114},
      {0, 1, 3, 17, 5, 1, "a430ce71fe a4c3400000 a420002300 a40d8b00c0", -174468},
      {0, -1, 0, 32, 0, 2, "081e840008091041 4000218034040445 004c000000480008 6000042201802082", -188407},
      {1, 0, 0, 16, 0, 0, "00510000 40000100 fd00d515 44000000", -83972},
      {1, 2, 2, 23, 9, 3, "a001000c450c40 a3005c00000000 a54c555d400100 a5100000004000", -96631},
      {2, -1, 0, 16, 0, 0, "0150c411 40700031 3000cc00 00071400", -144483},
      {2, 0, 1, 30, 2, 5, "800400c0100440c0 8000003001000130 8001c0000001c040 8100010000c03410", -127856},
      {3, 0, 0, 32, 0, 0, "0051800084011041 480001082463084f 3040e8003c403000 0088000000208000", -276467},
      {3, 1, 2, 9, 20, 7, "a0236c a70c00 a03004 a00008", -158416},
      {4, 0, 0, 32, 0, 0, "0011800084001041 480001082423084f 3040e8003c003000 0088000000208000", -649355},
      {4, 2, 3, 12, 11, 4, "a4060880 a4003600 a40c0000 a4000300", -245535},
  };
  for (const Case& c : cases) {
    std::mt19937 rng(404);
    State st(32, 8, 8);
    Randomise(st, rng);
    st.s.ht_info.base.hconv = c.scale;
    st.s.last_y = static_cast<int32_t>(c.y) - 1, st.s.last_x_end = 32;
    std::vector<uint8_t> src(6 * 32);
    for (auto& b : src) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> out(4 * kStride, 0xA5);
    kKernels[c.kernel](&st.s, src.data(), out.data(), kStride, c.firstDot, c.width, c.x0, 1, c.y, 0, nullptr);
    int64_t sum = 0;
    for (int32_t e : st.err) sum += e;
    const size_t bytes = (static_cast<size_t>(c.firstDot) + c.width + 3) / 4;
    EXPECT_EQ(Hex(out, bytes, kStride), c.planes) << kNames[c.kernel] << " w " << c.width;
    EXPECT_EQ(sum, c.errSum) << kNames[c.kernel] << " w " << c.width;
    if (getenv("HT3_PRINT_GOLDENS"))
      printf("      {%d, %d, %d, %u, %u, %u, \"%s\", %lld},\n", c.kernel, c.scale, c.firstDot, c.width, c.x0, c.y,
             Hex(out, bytes, kStride).c_str(), static_cast<long long>(sum));
  }
}

}  // namespace
