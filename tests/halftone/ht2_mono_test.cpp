// plugin_b's mono error-diffusion kernels against a plain reading of their tables: random lines through
// each kernel and through the reference must agree byte for byte and entry for entry; then the statuses,
// the reset rule and the single-dot rules the tables single out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "ht2_filter_tables.h"
#include "ht2_kernel_state.h"
#include "ht_filters.h"
#include "kernels/mono_ed.h"

using namespace ht2test;

namespace {

enum Kind { kMono1x2, kMono2x1, kEd1x1, kEd2x1, kEd1x2, kEd4x1 };

struct KernelInfo {
  const char* name;
  Kind kind;
  HalftoneKernel fn;
  int bits;
};
const KernelInfo kKernels[] = {
    {"KHalftoneMono1x2", kMono1x2, b::KHalftoneMono1x2, 1}, {"KHalftoneMono2x1", kMono2x1, b::KHalftoneMono2x1, 1},
    {"KEdMono1x1_VD", kEd1x1, b::KEdMono1x1_VD, 2},         {"KEdMono2x1_VD", kEd2x1, b::KEdMono2x1_VD, 2},
    {"KEdMono1x2_VD", kEd1x2, b::KEdMono1x2_VD, 2},         {"KEdMono4x1_VD", kEd4x1, b::KEdMono4x1_VD, 2},
};

// The filter a one-bit kernel spreads with: level L, dot or not, b = 1 when bit 0 of m is 0.
const RefFilter& OneBitFilter(Kind k, const int32_t* T, int L, bool dot, int bb) {
  if (k == kMono1x2) {
    if (L > T[0]) return kV1;
    if (L > T[1]) return kV2;
    if (!dot) return kV0;
    if (L > T[2]) return kV3;
    if (L > T[3] - bb) return kQ;
    return bb ? kR1 : kR0;
  }
  if (!dot) return bb ? kN1 : kN0;
  if (L > T[0]) return kW1;
  if (L > T[1]) return kW7;
  if (L > T[2]) return kW10;
  if (L > T[3]) return kW14;
  return kWH;
}

const RefFilter& TwoBitFilter(Kind k, const int32_t* T, int S, int M, int L, bool dot, int bb) {
  const bool lm = L != 0 || M != 0;
  switch (k) {
    case kEd1x1:
      if (lm || S > T[0]) return kA;
      if (!dot) return kB;
      if (S > T[1]) return bb ? kC1 : kC0;
      if (S > T[2]) return kQ;
      return bb ? kR1 : kR0;
    case kEd2x1:
      if (!dot) return bb ? kN1 : kN0;
      if (lm || S > T[0]) return kW1;
      if (S > T[1]) return kW7;
      return kW10;
    case kEd1x2:
      if (lm || S > T[0]) return kV12;
      if (S > T[1]) return kV2;
      if (!dot) return kV0;
      if (S > T[2]) return kV3;
      return kQ;
    default:
      return Filter2880(S, dot);
  }
}

// The reference: a model of one kernel over its own copy of the error line and row positions.
struct RefMono {
  Kind kind;
  std::vector<int32_t> line;
  uint32_t lastY = 0, lastEnd = 0;

  // Codes of one call; the state supplies the tables only.
  std::vector<unsigned> Run(Ht2State& st, const std::vector<uint8_t>& src, unsigned x0, unsigned width,
                            unsigned y) {
    const b::HT2_STRUCT& s = st.s();
    const int zero = b::HT2_ERROR_MARGIN;
    const uint32_t W = static_cast<uint32_t>(s.ht_info.plane_width);
    RefReset(line, zero, lastY, lastEnd, y, x0, W);
    lastY = y;
    lastEnd = x0 + width;
    const int hconv = s.ht_info.hconv;
    std::vector<unsigned> codes;
    int32_t carry = 0;
    for (unsigned i = 0; i < width; ++i) {
      const int x = static_cast<int>(x0 + i);
      unsigned g;
      bool complementary = false;
      if (hconv == 1) {
        g = src[i / 2];
      } else if (hconv == -1) {
        const unsigned a = src[2 * i], c = src[2 * i + 1];
        g = kind == kMono2x1 ? std::max(a, c) : std::min(a, c);
        complementary = (a ^ c) == 255;
      } else {
        g = src[i];
      }
      const unsigned m = st.Cell(y, static_cast<unsigned>(x));
      const int bb = (m & 1) == 0 ? 1 : 0;
      int32_t& e = line[static_cast<size_t>(zero + x)];
      if (kind == kMono1x2 || kind == kMono2x1) {
        const int L = st.table()[g];
        if (L == 0) {
          e = kind == kMono2x1 ? 0 : carry;
          carry = 0;
          codes.push_back(0);
          continue;
        }
        const int32_t v = L + (e >> 5);
        const bool dot = v >= st.thr()[static_cast<size_t>(L)] + ModFull(m & 0xFE);
        const int32_t V = dot ? v - st.gain()[static_cast<size_t>(L)] : v;
        OneBitFilter(kind, s.band_thr, L, dot, bb).Apply(line, zero, x, V, carry);
        codes.push_back(dot ? 1 : 0);
        continue;
      }
      if (g == 255) {
        e = carry;
        carry = 0;
        codes.push_back(0);
        continue;
      }
      const int span = st.table()[0];
      const unsigned m24 = st.Cell(y, static_cast<unsigned>(x + 24));
      const int k = st.table()[static_cast<size_t>(1 + g + m24 % static_cast<unsigned>(span))];
      const uint8_t* t = st.Triple(k);
      const int S = t[0], M = t[1], L = t[2];
      const int sL = st.scale()[static_cast<size_t>(L)], sM = st.scale()[static_cast<size_t>(M)];
      const int32_t err = kind == kEd4x1 ? (e >= 0 ? e >> 5 : (e + 10) >> 5) : e / 32;
      const int32_t total = S + M + L + err;
      const int d = kind == kEd4x1 ? Mod2880(m & 0xFE) : ModFull(m & 0xFE);
      unsigned code = 0;
      if (static_cast<int>(m) < sL) {
        code = 3;
      } else if (static_cast<int>(m) < sL + sM) {
        code = 2;
      } else if (S != 0 && total >= st.thr()[static_cast<size_t>(k)] + d) {
        code = 1;
      }
      const int32_t V = code != 0 ? total - (kind == kEd4x1 ? 510 : 255) : total;
      TwoBitFilter(kind, s.band_thr, S, M, L, code != 0, bb).Apply(line, zero, x, V, carry);
      if (kind == kEd1x2 && complementary && g == 0) code = 1;
      codes.push_back(code);
    }
    return codes;
  }
};

// Random tables for a kernel: levels, thresholds, gains, matrix, bands; levels and small amounts drawn
// mostly from the edges of the filter bands, thresholds low enough that faint levels print too.
void Randomise(Ht2State& st, Kind kind, std::mt19937& rng) {
  auto uni = [&](int a, int z) { return std::uniform_int_distribution<int>(a, z)(rng); };
  const int edges[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 19, 20, 21, 22, 23, 24, 29, 30, 31, 35, 36,
                       39, 40, 41, 52, 53, 111, 112};
  auto edgy = [&] { return uni(0, 2) == 0 ? uni(0, 255) : edges[uni(0, 31)]; };
  std::vector<uint16_t> cells(16 * 4);
  for (auto& c : cells) c = static_cast<uint16_t>(uni(0, 65535));
  st.SetMatrix(16, 4, cells);
  for (auto& t : st.thr()) t = static_cast<int16_t>(uni(-60, 200));
  for (auto& g : st.gain()) g = static_cast<int16_t>(uni(180, 400));
  const int32_t bands[][4] = {{40, 23, 6, 1}, {30, 8, 5, 2}, {15, 3, 1, 0}, {14, 3, 0, 0}, {111, 8, 2, 0}};
  const int32_t* bt = bands[kind == kMono1x2 ? 0 : kind == kMono2x1 ? 1 : kind == kEd1x1 ? 2 : kind == kEd2x1 ? 3 : 4];
  std::copy(bt, bt + 4, st.s().band_thr);
  if (kind == kMono1x2 || kind == kMono2x1) {
    for (int g = 0; g < 256; ++g) st.table()[static_cast<size_t>(g)] = static_cast<int16_t>(g > 240 ? 0 : edgy());
    return;
  }
  const int span = uni(1, 6);
  std::vector<int16_t> levels(static_cast<size_t>(span + 256));
  for (auto& l : levels) l = static_cast<int16_t>(uni(0, 255));
  st.SetDither(static_cast<int16_t>(span), levels);
  for (int i = 0; i < 256; ++i) {
    const int S = uni(0, 5) == 0 ? 0 : edgy() / 2;
    const int M = uni(0, 2) == 0 ? uni(0, 255 - S) / 2 : 0;
    const int L = uni(0, 2) == 0 ? uni(0, 255 - S - M) / 2 : 0;
    st.SetTriple(i, S, M, L);
    st.scale()[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 100);
  }
}

std::vector<uint8_t> RandomGreys(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& g : v) {
    const int r = std::uniform_int_distribution<int>(0, 9)(rng);
    g = static_cast<uint8_t>(r == 0 ? 255 : r == 1 ? 0 : std::uniform_int_distribution<int>(0, 255)(rng));
  }
  return v;
}

TEST(Ht2MonoKernels, AgreeWithTheTablesOnRandomLines) {
  constexpr int kPlane = 96;
  for (const KernelInfo& k : kKernels) {
    for (int hconv : {0, 1, -1}) {
      SCOPED_TRACE(std::string(k.name) + " hconv " + std::to_string(hconv));
      std::mt19937 rng(static_cast<unsigned>(k.kind * 7 + hconv + 3));
      Ht2State st(kPlane, 0, k.bits);
      st.s().ht_info.hconv = hconv;
      Randomise(st, k.kind, rng);
      RefMono ref{k.kind, st.Line(1)};
      // Whole lines, part lines, two calls on one line, a skipped line; firstDot anywhere in a byte.
      const struct {
        unsigned y, x0, width;
      } calls[] = {{0, 0, 96}, {1, 0, 96}, {2, 5, 60},  {3, 0, 96}, {15, 0, 96}, {16, 0, 40}, {17, 0, 96},
                   {31, 10, 30}, {31, 50, 46}, {32, 0, 96}, {33, 1, 95}, {36, 0, 96}, {37, 33, 63}};
      for (const auto& c : calls) {
        const int firstDot = static_cast<int>(c.x0 % (8u / static_cast<unsigned>(k.bits)));
        const size_t pixels = hconv == -1 ? 2 * c.width : hconv == 1 ? (c.width + 1) / 2 : c.width;
        const std::vector<uint8_t> src = RandomGreys(rng, pixels);
        std::vector<uint8_t> dst(static_cast<size_t>(kPlane / 4 + 2));
        for (auto& d : dst) d = static_cast<uint8_t>(rng());
        const std::vector<uint8_t> want = Packed(dst, firstDot, ref.Run(st, src, c.x0, c.width, c.y), k.bits);
        ASSERT_EQ(k.fn(st.ht(), src.data(), dst.data(), 0, firstDot, c.width, c.x0, 1, c.y, 0, nullptr), 0);
        ASSERT_EQ(dst, want) << "line " << c.y;
        ASSERT_EQ(st.Line(1), ref.line) << "line " << c.y;
        ASSERT_EQ(st.s().last_y, static_cast<int32_t>(c.y));
        ASSERT_EQ(st.s().last_x_end, static_cast<int32_t>(c.x0 + c.width));
      }
    }
  }
}

// The registry filters each kernel names are the tabled ones, and each sums as its table says.
template <class F>
void ExpectFilter(const RefFilter& want, bool sw, int sum64) {
  SCOPED_TRACE(want.text);
  EXPECT_EQ(want.Sum64(), sum64);
  for (int32_t e : {64, -77, 5, 1}) {
    std::vector<int32_t> got(80, 0), ref(80, 0);
    int32_t cg = 3, cr = 3;
    htk::applyAt<F>(got.data() + 40, e, cg, sw);
    want.Apply(ref, 40, 0, e, cr);
    EXPECT_EQ(got, ref) << "e " << e;
    EXPECT_EQ(cg, cr) << "e " << e;
  }
}

TEST(Ht2MonoKernels, RegistryFiltersAreTheTabledOnes) {
  using namespace htk;
  ExpectFilter<Reach2Carry4>(kA, false, 64);
  ExpectFilter<Reach2Back>(kB, false, 64);
  ExpectFilter<Reach5Switched>(kC1, false, 64);
  ExpectFilter<Reach5Switched>(kC0, true, 64);
  ExpectFilter<Reach7Carry3>(kQ, false, 64);
  ExpectFilter<Reach10Switched>(kR1, false, 64);
  ExpectFilter<Reach10Switched>(kR0, true, 64);
  ExpectFilter<Reach2Carry8>(kV1, false, 64);
  ExpectFilter<Reach2Centre16>(kV2, false, 64);
  ExpectFilter<Reach1>(kV0, false, 64);
  ExpectFilter<Reach4Carry6>(kV3, false, 64);
  ExpectFilter<Reach2Centre12Carry4>(kV12, false, 64);
  ExpectFilter<Reach4Carry4>(kW1, false, 64);
  ExpectFilter<Reach7>(kW7, false, 64);
  ExpectFilter<Reach10>(kW10, false, 64);
  ExpectFilter<Reach14Carry1>(kW14, false, 64);
  ExpectFilter<Reach23AheadHalf>(kWH, false, 64);
  ExpectFilter<Reach3Switched>(kN1, false, 64);
  ExpectFilter<Reach3Switched>(kN0, true, 64);
  ExpectFilter<Reach6Centre4>(kD31, false, 64);
  ExpectFilter<Reach11Carry2>(kD9, false, 64);
  ExpectFilter<Reach13Carry2>(kD4, false, 64);
  ExpectFilter<Reach26Half>(kD0, false, 64);
  ExpectFilter<Reach4Forward16>(kF16, false, 64);
  ExpectFilter<Reach4Forward8>(kF8, false, 64);
  // The widest filters stay inside the 30-entry margins.
  EXPECT_LE(kMaxReach, b::HT2_ERROR_MARGIN);
}

TEST(Ht2MonoKernels, RefusalsComeInOrderAndChangeNothing) {
  for (const KernelInfo& k : kKernels) {
    SCOPED_TRACE(k.name);
    Ht2State st(64, 0, k.bits);
    st.s().last_y = 7;
    st.s().last_x_end = 9;
    st.Err(1, 3) = 99;
    const std::vector<uint8_t> src(128, 0);
    uint8_t dst[20] = {0x5A};
    const int extra = 0;
    // reservedPtr first, then the range, then reservedInt.
    EXPECT_EQ(k.fn(st.ht(), src.data(), dst, 0, 0, 65, 0, 1, 100, 1, &extra), HT_ERR_RESERVED_PTR);
    EXPECT_EQ(k.fn(st.ht(), src.data(), dst, 0, 0, 60, 5, 1, 100, 1, nullptr), HT_ERR_RANGE);
    EXPECT_EQ(k.fn(st.ht(), src.data(), dst, 0, 0, 0xFFFFFFFFu, 2, 1, 100, 0, nullptr), HT_ERR_RANGE);
    EXPECT_EQ(k.fn(st.ht(), src.data(), dst, 0, 0, 60, 4, 1, 100, 1, nullptr), HT_ERR_RESERVED_INT);
    EXPECT_EQ(dst[0], 0x5A);
    EXPECT_EQ(st.s().last_y, 7);
    EXPECT_EQ(st.s().last_x_end, 9);
    EXPECT_EQ(st.Err(1, 3), 99);
    // The whole plane is a valid run.
    EXPECT_EQ(k.fn(st.ht(), src.data(), dst, 0, 0, 64, 0, 1, 100, 0, nullptr), 0);
  }
}

// The reset by the previous call's row positions, on every kernel: what is left of a line of 1s.
TEST(Ht2MonoKernels, ResetRule) {
  constexpr int W = 320;
  const struct {
    const char* what;
    int32_t lastY, lastEnd;
    unsigned y, x0, width;
    int from, to;  // entries cleared (the runs are empty)
  } cases[] = {
      {"second call on line 15 mod 16 clears the gap", 31, 100, 31, 200, 0, 100, 200},
      {"a skipped line clears everything", 40, 320, 43, 0, 0, 0, W},
      {"line 15 mod 16 after the line above clears before x0", 46, 320, 47, 50, 0, 0, 50},
      {"line 0 mod 16 clears after the last run's end", 47, 250, 48, 0, 0, 250, W},
      {"an end equal to the plane width reads as 0", 47, 320, 48, 0, 0, 0, 0},
      {"an end equal to the plane width clears from 0 on 15 mod 16", 31, 320, 31, 40, 0, 0, 40},
      {"line 20 after 19 clears nothing", 19, 100, 20, 50, 0, 0, 0},
  };
  for (const KernelInfo& k : kKernels) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(k.name) + ": " + c.what);
      Ht2State st(W, 0, k.bits);
      std::fill(st.Line(1).begin(), st.Line(1).end(), 1);
      st.s().last_y = c.lastY;
      st.s().last_x_end = c.lastEnd;
      const std::vector<uint8_t> src(2, 255);
      uint8_t dst[2] = {0};
      ASSERT_EQ(k.fn(st.ht(), src.data(), dst, 0, 0, c.width, c.x0, 1, c.y, 0, nullptr), 0);
      for (int x = -30; x < W + 30; ++x)
        ASSERT_EQ(st.Err(1, x), x >= c.from && x < c.to ? 0 : 1) << "entry " << x;
      EXPECT_EQ(st.s().last_x_end, static_cast<int32_t>(c.x0 + c.width));
    }
  }
}

TEST(Ht2MonoKernels, StaleErrorOutsideTheRunsLastUntilLineZeroModSixteen) {
  // Runs over [0, 100) on lines 1 to 15 leave what lies in [200, 300) alone; line 16 clears from the
  // last run's end.
  for (const KernelInfo& k : kKernels) {
    SCOPED_TRACE(k.name);
    Ht2State st(320, 0, k.bits);
    for (int x = 200; x < 300; ++x) st.Err(1, x) = 5;
    st.s().last_y = 0;
    st.s().last_x_end = 100;
    const std::vector<uint8_t> src(200, 255);
    std::vector<uint8_t> dst(80);
    for (unsigned y = 1; y <= 15; ++y) {
      ASSERT_EQ(k.fn(st.ht(), src.data(), dst.data(), 0, 0, 100, 0, 1, y, 0, nullptr), 0);
      ASSERT_EQ(st.Err(1, 250), 5) << "line " << y;
    }
    ASSERT_EQ(k.fn(st.ht(), src.data(), dst.data(), 0, 0, 100, 0, 1, 16, 0, nullptr), 0);
    EXPECT_EQ(st.Err(1, 250), 0);
  }
}

TEST(Ht2MonoKernels, WhiteDotsPassOnlyTheCarry) {
  // Dot 0 (grey 100) prints; dot 1 is white: the error that reached entry 1 is dropped and entry 1 holds
  // dot 0's carry for the next line (1x2: 8/32 of 155 - 255; the two-bit kernels: the carry of their
  // filter after a large dot of 200), or nothing (2x1).
  const std::map<Kind, int32_t> carry = {{kMono1x2, 8 * -100}, {kMono2x1, 0}, {kEd1x1, 4 * -55},
                                         {kEd2x1, 4 * -55},    {kEd1x2, 4 * -55}, {kEd4x1, 0}};
  for (const KernelInfo& k : kKernels) {
    SCOPED_TRACE(k.name);
    Ht2State st(64, 0, k.bits);
    st.scale().assign(256, 1000);  // every level is a large dot by the matrix
    for (int i = 0; i < 256; ++i) st.SetTriple(i, 0, 0, 200);
    st.Err(1, 1) = 32 * 50;
    const std::vector<uint8_t> src = {100, 255};
    uint8_t dst = 0;
    ASSERT_EQ(k.fn(st.ht(), src.data(), &dst, 0, 0, 2, 0, 1, 1, 0, nullptr), 0);
    EXPECT_EQ(dst, k.bits == 1 ? 0x80 : 0xC0);
    EXPECT_EQ(st.Err(1, 1), carry.at(k.kind));
  }
}


TEST(Ht2MonoKernels, LowestBandOfMono1x2FollowsMatrixParity) {
  // A dot at level L = T4 = 1: with bit 0 of m clear the second-last filter (3/32 below x), with it set
  // the last (2/32 below x).
  for (uint16_t m : {0, 1}) {
    Ht2State st(64, 0, 1);
    const int32_t bands[4] = {40, 23, 6, 1};
    std::copy(bands, bands + 4, st.s().band_thr);
    st.thr().assign(256, -100);
    st.SetMatrix(1, 1, {m});
    const std::vector<uint8_t> src = {254};  // K = 1
    uint8_t dst = 0;
    ASSERT_EQ(b::KHalftoneMono1x2(st.ht(), src.data(), &dst, 0, 0, 1, 0, 1, 1, 0, nullptr), 0);
    EXPECT_EQ(dst, 0x80);
    EXPECT_EQ(st.Err(1, 0), (m == 0 ? 3 : 2) * (1 - 255)) << "m " << m;
    EXPECT_EQ(st.Err(1, 11), m == 0 ? 0 : 1 - 255);
  }
}

TEST(Ht2MonoKernels, SmallDotOfAFaintLevelAt720) {
  // KEdMono1x1_VD with the 720x720 bands (15, 3, 1): a small dot of the triple (2, 0, 0) spreads with the
  // fourth filter (3/32 below x and 1/32 seven dots back), not the last (2/32 below, 1/32 ten dots back).
  Ht2State st(64, 0, 2);
  const int32_t bands[4] = {15, 3, 1, 0};
  std::copy(bands, bands + 4, st.s().band_thr);
  for (int i = 0; i < 256; ++i) st.SetTriple(i, 2, 0, 0);
  st.thr().assign(256, -100);
  const std::vector<uint8_t> src = {100};
  uint8_t dst = 0;
  ASSERT_EQ(b::KEdMono1x1_VD(st.ht(), src.data(), &dst, 0, 0, 1, 20, 1, 1, 0, nullptr), 0);
  EXPECT_EQ(dst, 0x40);
  EXPECT_EQ(st.Err(1, 20), 3 * (2 - 255));
  EXPECT_EQ(st.Err(1, 13), 2 - 255);
  EXPECT_EQ(st.Err(1, 10), 0);
}

TEST(Ht2MonoKernels, WithoutSmallAmountsLargeAndMediumDotsFollowTheMatrix) {
  // Triples (0, M, L): no small dot ever, and every large and medium dot exactly where the matrix puts it.
  for (const KernelInfo& k : kKernels) {
    if (k.bits != 2) continue;
    SCOPED_TRACE(k.name);
    Ht2State st(256, 0, 2);
    std::mt19937 rng(5);
    std::vector<uint16_t> cells(64 * 8);
    for (auto& c : cells) c = static_cast<uint16_t>(rng() % 25600);
    st.SetMatrix(64, 8, cells);
    st.thr().assign(256, -500);  // a small dot would always fire
    for (int i = 0; i < 256; ++i) {
      st.SetTriple(i, 0, (255 - i) / 3, i / 2);
      st.scale()[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 100);
    }
    std::vector<uint8_t> src(256);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(rng() % 255);
    for (unsigned y = 0; y < 8; ++y) {
      std::vector<uint8_t> dst(64);
      ASSERT_EQ(k.fn(st.ht(), src.data(), dst.data(), 0, 0, 256, 0, 1, y, 0, nullptr), 0);
      for (unsigned x = 0; x < 256; ++x) {
        const unsigned code = dst[x / 4] >> (6 - 2 * (x % 4)) & 3;
        const int level = 255 - src[x];
        const unsigned m = st.Cell(y, x);
        const unsigned sL = static_cast<unsigned>(level / 2) * 100, sM = static_cast<unsigned>((255 - level) / 3) * 100;
        ASSERT_EQ(code, m < sL ? 3u : m < sL + sM ? 2u : 0u) << "x " << x << " y " << y;
      }
    }
  }
}

TEST(Ht2MonoKernels, TwoPixelsADot) {
  // hconv -1: which pixel of a pair each kernel takes, and a dark bar over the last quarter of a source
  // line of two pixels a dot lands on the last quarter of the output line.
  for (const KernelInfo& k : kKernels) {
    SCOPED_TRACE(k.name);
    Ht2State st(64, 0, k.bits);
    st.s().ht_info.hconv = -1;
    st.scale().assign(256, 0);
    st.scale()[255] = 65535;
    for (int i = 0; i < 256; ++i) st.SetTriple(i, 0, 0, i == 255 ? 255 : 0);
    st.thr().assign(256, 200);
    // Pair (0, 255): the darker prints (a large dot, or one bit), the lighter nothing.
    const std::vector<uint8_t> pair = {255, 0};
    uint8_t dst = 0;
    ASSERT_EQ(k.fn(st.ht(), pair.data(), &dst, 0, 0, 1, 0, 1, 1, 0, nullptr), 0);
    const unsigned code = dst >> (8 - k.bits);
    if (k.kind == kMono2x1) {
      EXPECT_EQ(code, 0u);
    } else if (k.kind == kEd1x2) {
      EXPECT_EQ(code, 1u) << "a complementary pair over black prints a small dot";
    } else {
      EXPECT_EQ(code, k.bits == 1 ? 1u : 3u);
    }
    // The bar: source pixels 96..127 black, the rest white.
    std::vector<uint8_t> src(128, 255);
    std::fill(src.begin() + 96, src.end(), 0);
    std::vector<uint8_t> out(16, 0);
    ASSERT_EQ(k.fn(st.ht(), src.data(), out.data(), 0, 0, 64, 0, 1, 2, 0, nullptr), 0);
    for (unsigned x = 0; x < 64; ++x) {
      const unsigned c = k.bits == 1 ? out[x / 8] >> (7 - x % 8) & 1 : out[x / 4] >> (6 - 2 * (x % 4)) & 3;
      EXPECT_EQ(c != 0, x >= 48) << "x " << x;
    }
  }
}

TEST(Ht2MonoKernels, ErrorReadAndNoiseOf2880) {
  const struct {
    int32_t entry, level;
  } reads[] = {{-1, 0}, {-5, 0}, {31, 0}, {-11, -1}, {-42, -1}, {-43, -2}, {32, 1}, {0, 0}, {-32, -1}};
  for (const auto& r : reads) EXPECT_EQ(b::levelRead2880(r.entry), r.level) << r.entry;
  // One table: the framework's half-strength modulation; indexed by the matrix value with bit 0 cleared.
  EXPECT_EQ(&b::noise2_table, &ed_mod_tbl_l2x1);
  const struct {
    unsigned m;
    int32_t mod;
  } noise[] = {{7, 12}, {0x1207, 12}, {129, 10}, {8, 10}, {247, -10}, {130, -10}, {249, -12}, {255, -12}};
  for (const auto& n : noise) EXPECT_EQ(b::noise2_table[n.m & 0xFE], n.mod) << n.m;
}

TEST(Ht2MonoKernels, FiltersOf2880ByTheSmallAmount) {
  // One dot at x = 30 of line 1 on a zero error line; what the filter leaves where only it reaches.
  const struct {
    const char* what;
    int S, L;          // triple (S, 0, L)
    int16_t thr;       // small-dot threshold of every level
    int32_t e0;        // error reaching the dot
    int pos;           // entry checked
    int32_t want;
  } cases[] = {
      {"S 20 without a dot: 16/32 to the next dot", 20, 0, 300, 0, 31, 16 * 20},
      {"S 40 without a dot: 8/32 to the next dot", 40, 0, 300, 0, 31, 8 * 40},
      {"S 8 without a dot: 8/32 to the next dot", 8, 0, 300, 0, 31, 8 * 8},
      {"a large dot at S 0 reaches 26 back with half", 0, 100, 300, 0, 4, (100 - 510) >> 1},
      {"a large dot at S 0 puts one unit below", 0, 100, 300, 0, 30, 100 - 510},
      {"a small dot at S 3 reaches 23 ahead", 3, 0, -100, 512 * 32, 53, 5 >> 1},
      {"a small dot at S 4 reaches 13 ahead", 4, 0, -100, 0, 43, 4 - 510},
      {"a small dot at S 9 reaches 11 back", 9, 0, -100, 0, 19, 9 - 510},
      {"a small dot at S 31 puts 4/32 below", 31, 0, -100, 0, 30, 4 * (31 - 510)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ht2State st(96, 0, 2);
    st.scale()[100] = 65535;
    for (int i = 0; i < 256; ++i) st.SetTriple(i, c.S, 0, c.L);
    st.thr().assign(256, c.thr);
    st.Err(1, 30) = c.e0;
    const std::vector<uint8_t> src = {100};
    uint8_t dst = 0;
    ASSERT_EQ(b::KEdMono4x1_VD(st.ht(), src.data(), &dst, 0, 2, 1, 30, 1, 1, 0, nullptr), 0);
    EXPECT_EQ(st.Err(1, c.pos), c.want);
  }
  // D3 with V = 5: each half tap adds 2, so 2 x 28 + 18 x 5 = 146 of the 160 are spread.
  std::vector<int32_t> line(80, 0);
  int32_t carry = 0;
  htk::applyAt<htk::Reach23AheadHalf>(line.data() + 40, 5, carry, false);
  int32_t sum = carry;
  for (int32_t v : line) sum += v;
  EXPECT_EQ(sum, 146);
}

// Flat patches: the dots a kernel prints carry the ink of the level (the dot value times the dots per
// cell follows the triple's total, or the level for one bit), and the error left on the plane stays
// within two dots (the margins gather what falls off the ends and are never read).
TEST(Ht2MonoKernels, FlatPatchesFollowTheirLevels) {
  constexpr int W = 256, H = 64;
  std::mt19937 rng(11);
  std::vector<uint16_t> cells(64 * 64);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint16_t>(i);
  std::shuffle(cells.begin(), cells.end(), rng);
  for (const KernelInfo& k : kKernels) {
    const int dotValue = k.kind == kEd4x1 ? 510 : 255;
    for (int grey : {250, 200, 128, 60, 10}) {
      SCOPED_TRACE(std::string(k.name) + " grey " + std::to_string(grey));
      Ht2State st(W, 0, k.bits);
      st.SetMatrix(64, 64, cells);
      const int32_t bands[][4] = {{40, 23, 6, 1}, {30, 8, 5, 2}, {15, 3, 1, 0}, {14, 3, 0, 0}, {111, 8, 2, 0}, {0, 0, 0, 0}};
      std::copy(bands[k.kind], bands[k.kind] + 4, st.s().band_thr);
      for (int i = 0; i < 256; ++i) {
        const int L = std::max(0, i - 170) / 2, M = std::max(0, i - 85) / 3;
        st.SetTriple(i, i - L - M, M, L);
        // Cells a dot of each amount covers: amount / dot value of the 4096.
        st.scale()[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 4096 / dotValue);
        st.thr()[static_cast<size_t>(i)] = static_cast<int16_t>(k.bits == 2 ? dotValue / 2 : 128);
      }
      const std::vector<uint8_t> src(W, static_cast<uint8_t>(grey));
      long ink = 0;
      int32_t worst = 0;
      for (unsigned y = 0; y < H; ++y) {
        std::vector<uint8_t> dst(W / 4);
        ASSERT_EQ(k.fn(st.ht(), src.data(), dst.data(), 0, 0, W, 0, 1, y, 0, nullptr), 0);
        for (uint8_t d : dst) {
          if (k.bits == 1) {
            ink += 255 * __builtin_popcount(d);
          } else {
            for (int j = 0; j < 4; ++j) ink += ((d >> (2 * j)) & 3) != 0 ? dotValue : 0;
          }
        }
        for (int x = 0; x < W; ++x) worst = std::max(worst, std::abs(st.Err(1, x)));
      }
      const double mean = static_cast<double>(ink) / (W * H);
      EXPECT_NEAR(mean, 255 - grey, 4.0);
      EXPECT_LT(worst, 32 * 2 * dotValue);
    }
  }
}

}  // namespace
