// plugin_b's matrix-dither and bi-level kernels against small models of their placement rules on test
// matrices, then the edge cases: statuses, bi-level input split, complementary pairs, the lone last dot,
// the diffused plane of K32Dis1x1c, and two source pixels a dot.
#include <gtest/gtest.h>

#include <algorithm>

#include "ht2_filter_tables.h"
#include "ht2_kernel_state.h"
#include "kernels/dither.h"

using namespace ht2test;

namespace {

using Kernel = int (*)(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned,
                       unsigned, int, const void*);

// K32Dis1x1c's lowest band: 30 of the 32 spread, the farthest tap behind by b.
const RefFilter kF1("+1..+14:1 | -15:1 -13..-1:1 0:1 c:1");  // b = 1
const RefFilter kF0("+1..+14:1 | -14:1 -13..-1:1 0:1 c:1");  // b = 0

enum Which { kDisMono, kDisMonoVD, kDisMono1x2VD, kBin, kDis, kAlt, kDisVD, kDisCmykVD };

struct KernelInfo {
  const char* name;
  Which which;
  Kernel fn;
  int bits;
  bool colour;
};
const KernelInfo kKernels[] = {
    {"KDisMono", kDisMono, b::KDisMono, 1, false},
    {"KDisMono_VD", kDisMonoVD, b::KDisMono_VD, 2, false},
    {"KDisMono1x2_VD", kDisMono1x2VD, b::KDisMono1x2_VD, 2, false},
    {"K32Bin1x1c", kBin, b::K32Bin1x1c, 1, true},
    {"K32Dis1x1c", kDis, b::K32Dis1x1c, 1, true},
    {"K32Dis1x1cAlt", kAlt, b::K32Dis1x1cAlt, 1, true},
    {"K32Dis1x1c_VD", kDisVD, b::K32Dis1x1c_VD, 2, true},
    {"K32Dis1x1cCmyk_VD", kDisCmykVD, b::K32Dis1x1cCmyk_VD, 2, true},
};

// A model of one kernel: codes of the four planes (plane 0 only for mono) for one call.
struct RefDither {
  Which which;
  std::vector<int32_t> line;  // K32Dis1x1c's diffused plane

  std::vector<std::vector<unsigned>> Run(Ht2State& st, const std::vector<uint8_t>& src, unsigned x0, unsigned width,
                                         unsigned y) {
    const b::HT2_STRUCT& s = st.s();
    const int hconv = s.ht_info.hconv;
    const unsigned N1 = static_cast<uint16_t>(s.mat_size - 1);
    auto inv = [N1](unsigned m) { return static_cast<unsigned>(static_cast<uint16_t>(N1 - m)); };
    std::vector<std::vector<unsigned>> codes(4);
    const bool cmyk = which == kDisCmykVD || ((which == kDis || which == kAlt) && s.ht_info.input_kind == 4);
    const unsigned bytes = which <= kDisMono1x2VD ? 1 : cmyk ? 4 : 3;
    // The pixel of dot i: its channels, whether a pair was complementary (grey) or thin (colour).
    struct Px {
      unsigned c[4] = {0, 0, 0, 0};
      bool special = false;
    };
    auto pixel = [&](unsigned i) {
      Px p;
      if (hconv == -1) {
        const uint8_t* a = &src[2 * i * bytes];
        const uint8_t* c = a + bytes;
        if (bytes == 1) {
          p.c[0] = std::min(a[0], c[0]);
          p.special = (a[0] ^ c[0]) == 255;
        } else if (bytes == 4) {
          for (int k = 0; k < 4; ++k) p.c[k] = std::max(a[k], c[k]);
        } else {
          p.special = (a[0] + a[1] + a[2] == 0) != (c[0] + c[1] + c[2] == 0);
          for (int k = 0; k < 3; ++k) p.c[k] = p.special ? 0 : (a[k] + c[k] + 1) / 2;
        }
        return p;
      }
      const uint8_t* a = &src[(hconv == 1 ? i / 2 : i) * bytes];
      for (unsigned k = 0; k < bytes; ++k) p.c[k] = a[k];
      return p;
    };
    auto scale = [&](unsigned a) { return static_cast<unsigned>(st.scale()[a]); };
    auto nodeOf = [&](unsigned v, unsigned G) { return st.pre()[v].index + (st.pre()[v].weight <= G ? 1 : 0); };
    auto gridEntry = [&](const int* g) { return st.grid()[static_cast<size_t>((g[0] * 32 + g[1]) * 32 + g[2])]; };
    auto binAmounts = [&](const Px& p, unsigned* q) {
      const uint32_t e = st.grid()[(p.c[0] > 128 ? 4u : 0u) + (p.c[1] > 128 ? 2u : 0u) + (p.c[2] > 128 ? 1u : 0u)];
      for (int k = 0; k < 4; ++k) q[k] = e >> (8 * k) & 0xFF;
    };
    auto three = [](unsigned v, unsigned tL, unsigned tLM, unsigned tLMS) {
      return v < tL ? 3u : v < tLM ? 2u : v < tLMS ? 1u : 0u;
    };
    auto rule = [&](unsigned level, unsigned v) {
      return three(v, s.mat_bounds[level] & 0xFFFF, s.mat_bounds[level] >> 16, s.mat_sum[level]);
    };
    int prevNode[3] = {-9, -9, -9};
    unsigned prevQ[4] = {0, 0, 0, 0};
    int32_t carry = 0;
    const int zero = b::HT2_ERROR_MARGIN;
    const bool single = (which == kBin || which == kDis || which == kAlt) && (width & 1) != 0;
    for (unsigned i = 0; i < width; ++i) {
      const unsigned x = x0 + i;
      const Px p = pixel(i);
      const unsigned m = st.Cell(y, x);
      if (which <= kDisMono1x2VD) {
        const unsigned v = p.c[0];
        if (which == kDisMono) {
          const unsigned level = s.ht_info.method == 0 ? scale(v <= 128 ? 0 : 255) : scale(v);
          codes[0].push_back(level != 0 && m < level ? 1 : 0);
          continue;
        }
        const int k = st.table()[1 + v + st.Cell(y, x + 24) % static_cast<unsigned>(st.table()[0])];
        const uint8_t* t = st.Triple(k);
        const unsigned sL = scale(t[2]), sM = scale(t[1]), sS = scale(t[0]);
        unsigned code = three(m, sL, sL + sM, sL + sM + sS);
        if (which == kDisMono1x2VD && v == 0 && p.special) code = 1;
        codes[0].push_back(code);
        continue;
      }
      if (which == kDisCmykVD) {
        const bool blank = (p.c[0] | p.c[1] | p.c[2] | p.c[3]) == 0;
        const unsigned ms[4] = {st.Cell(y, x), st.Cell(y + 24, x + 16), st.Cell(y, x + 48), st.Cell(y + 24, x + 40)};
        for (int k = 0; k < 4; ++k) codes[static_cast<size_t>(k)].push_back(blank ? 0 : rule(p.c[k], ms[k]));
        continue;
      }
      if (single && i == width - 1) {
        // The lone last dot: amounts without smoothing or white test, planes 1 and 2 as a pair.
        unsigned q[4];
        if (which == kBin) {
          binAmounts(p, q);
        } else if (cmyk) {
          std::copy(p.c, p.c + 4, q);
        } else {
          const int g[3] = {nodeOf(p.c[0], m & 0xFE), nodeOf(p.c[1], m & 0xFE), nodeOf(p.c[2], m & 0xFE)};
          for (int k = 0; k < 4; ++k) q[k] = gridEntry(g) >> (8 * k) & 0xFF;
        }
        const unsigned s0 = scale(q[0]), s1 = scale(q[1]), s2 = scale(q[2]), s3 = scale(q[3]);
        codes[3].push_back(m < s3);
        codes[0].push_back(s0 + s3 <= N1 ? (s3 <= m && m < s0 + s3) : inv(m) < s0);
        const unsigned mi = inv(m);
        codes[1].push_back(mi < s1);
        codes[2].push_back(s1 + s2 <= N1 ? (s1 <= mi && mi < s1 + s2) : inv(mi) < s2);
        continue;
      }
      const bool white =
          !cmyk && (which == kBin ? p.c[0] > 128 && p.c[1] > 128 && p.c[2] > 128 : p.c[0] + p.c[1] + p.c[2] == 765);
      if (white) {
        if (which == kDis) {
          line[static_cast<size_t>(zero + static_cast<int>(x))] = carry;
          carry = 0;
        }
        for (auto& c : codes) c.push_back(0);
        continue;
      }
      const unsigned mm = which == kBin ? st.Cell(y, x % 64) : m;
      const unsigned G = mm & 0xFE;
      unsigned q[4];
      if (which == kBin) {
        binAmounts(p, q);
      } else if (cmyk) {
        std::copy(p.c, p.c + 4, q);
      } else {
        const int g[3] = {nodeOf(p.c[0], G), nodeOf(p.c[1], G), nodeOf(p.c[2], G)};
        const bool near = std::abs(g[0] - prevNode[0]) <= 1 && std::abs(g[1] - prevNode[1]) <= 1 &&
                          std::abs(g[2] - prevNode[2]) <= 1;
        const uint32_t e = gridEntry(g);
        for (int k = 0; k < 4; ++k) {
          q[k] = e >> (8 * k) & 0xFF;
          if (near && (which == kDisVD || k != 2))
            q[k] = (q[k] + prevQ[k] + (which == kDisVD ? ((G & 4) != 0 ? 1 : 0) : ((G & 4) == 0 ? 1 : 0))) >> 1;
          prevQ[k] = q[k];
        }
        std::copy(g, g + 3, prevNode);
      }
      if (which == kDisVD) {
        const unsigned m48 = st.Cell(y, x + 48);
        codes[0].push_back(rule(q[0], m));
        codes[1].push_back(rule(q[1], inv(m)));
        codes[2].push_back(rule(q[2], inv(m48)));
        codes[3].push_back(p.special ? 1 : rule(q[3], m48));
        continue;
      }
      const unsigned s0 = scale(q[0]), s1 = scale(q[1]), s2 = scale(q[2]), s3 = scale(q[3]);
      codes[3].push_back(mm < s3);
      codes[0].push_back(s0 + s3 <= N1 ? (s3 <= mm && mm < s0 + s3) : inv(mm) < s0);
      codes[2].push_back(inv(mm) < s2);
      if (which != kDis) {
        codes[1].push_back(inv(mm) < s1);
        continue;
      }
      int32_t& e = line[static_cast<size_t>(zero + static_cast<int>(x))];
      if (q[1] == 0) {
        e = carry;
        carry = 0;
        codes[1].push_back(0);
        continue;
      }
      const int32_t v = static_cast<int32_t>(q[1]) + (e >> 5);
      const bool dot = v >= st.thr()[q[1]] - ModFull(G);
      const int32_t V = dot ? v - st.gain()[q[1]] : v;
      const int L = static_cast<int>(q[1]);
      const int32_t* T = s.band_thr;
      const bool bb = (G & 4) == 0;
      const RefFilter& f = L > T[0] ? kA : !dot ? kB : L > T[1] ? (bb ? kC1 : kC0) : L > T[2] ? kQ
                                                       : L > T[3] ? (bb ? kR1 : kR0) : (bb ? kF1 : kF0);
      f.Apply(line, zero, static_cast<int>(x), V, carry);
      codes[1].push_back(dot);
    }
    return codes;
  }
};

// Random tables on a 128x2 matrix of 256 cells (values 0..255; K32Bin1x1c reads only its first 64 columns), scales reaching past the matrix so that
// planes 3 and 0 (and 1 and 2) both fit beside each other and overlap.
void Randomise(Ht2State& st, std::mt19937& rng) {
  auto uni = [&](int a, int z) { return std::uniform_int_distribution<int>(a, z)(rng); };
  std::vector<uint16_t> cells(128 * 2);
  for (auto& c : cells) c = static_cast<uint16_t>(uni(0, 255));
  st.SetMatrix(128, 2, cells);
  for (auto& v : st.scale()) v = static_cast<uint16_t>(uni(0, 3) == 0 ? 0 : uni(0, 200));
  for (auto& t : st.thr()) t = static_cast<int16_t>(uni(-40, 200));
  for (auto& g : st.gain()) g = static_cast<int16_t>(uni(150, 350));
  const int32_t bands[4] = {40, 20, 8, 3};
  std::copy(bands, bands + 4, st.s().band_thr);
  for (int i = 0; i < 256; ++i) {
    const int S = uni(0, 80), M = uni(0, 80), L = uni(0, 80);
    st.SetTriple(i, S, M, L);
  }
  st.DeriveDotTables();
  if (st.s().ht_info.colour != 0) {
    // Few distinct levels (small values) so that the diffused plane reaches every band.
    for (auto& e : st.grid()) e = static_cast<uint32_t>(rng()) & (uni(0, 1) == 0 ? 0x3F3F3F3Fu : 0xFFFFFFFFu);
    for (int i = 0; i < 256; ++i)
      st.pre()[static_cast<size_t>(i)] = {static_cast<uint8_t>(i / 8), static_cast<uint8_t>(i >= 248 ? 255 : uni(0, 255))};
  } else {
    const int span = uni(1, 6);
    std::vector<int16_t> levels(static_cast<size_t>(span + 256));
    for (auto& l : levels) l = static_cast<int16_t>(uni(0, 255));
    st.SetDither(static_cast<int16_t>(span), levels);
  }
}

std::vector<uint8_t> RandomSource(std::mt19937& rng, size_t pixels, unsigned bytes, bool cmyk) {
  std::vector<uint8_t> src(pixels * bytes);
  for (size_t p = 0; p < pixels; ++p) {
    const int kind = static_cast<int>(rng() % 8);
    for (unsigned k = 0; k < bytes; ++k) {
      const uint8_t v = static_cast<uint8_t>(rng());
      src[p * bytes + k] = kind == 0 ? (cmyk ? 0 : 255)
                           : kind == 1 ? 0
                           : kind < 5 && p > 0 ? static_cast<uint8_t>(src[(p - 1) * bytes + k] + v % 9 - 4)
                                               : v;
    }
  }
  return src;
}

TEST(Ht2Dither, EveryKernelFollowsItsPlacementRules) {
  constexpr int kPlane = 96;
  constexpr unsigned kStride = 32;
  struct Variant {
    int method, kind;
  };
  for (const KernelInfo& k : kKernels) {
    std::vector<Variant> variants = {{3, k.colour ? (k.which == kDisCmykVD ? 4 : 1) : 0}};
    if (k.which == kDisMono) variants.push_back({0, 0});
    if (k.which == kDis || k.which == kAlt) variants.push_back({3, 4});
    for (const Variant& var : variants) {
      for (int hconv : {0, 1, -1}) {
        SCOPED_TRACE(std::string(k.name) + " method " + std::to_string(var.method) + " kind " +
                     std::to_string(var.kind) + " hconv " + std::to_string(hconv));
        std::mt19937 rng(static_cast<unsigned>(k.which * 13 + var.kind * 3 + hconv + 7));
        Ht2State st(kPlane, k.colour ? 1 : 0, k.bits, var.kind);
        st.s().ht_info.method = k.which == kBin ? 0 : var.method;
        st.s().ht_info.hconv = hconv;
        Randomise(st, rng);
        RefDither ref{k.which, st.Line(1)};
        const struct {
          unsigned y, x0, width;
        } calls[] = {{0, 0, 96}, {1, 3, 61}, {2, 0, 95}, {2, 40, 1}, {7, 9, 80}, {30, 0, 96}};
        const unsigned bytes = k.colour ? (var.kind == 4 ? 4 : 3) : 1;
        for (const auto& c : calls) {
          const int firstDot = static_cast<int>(c.x0 % (8u / static_cast<unsigned>(k.bits)));
          const size_t pixels = hconv == -1 ? 2 * c.width : hconv == 1 ? (c.width + 1) / 2 : c.width;
          const std::vector<uint8_t> src = RandomSource(rng, pixels, bytes, var.kind == 4);
          std::vector<uint8_t> dst(4 * kStride);
          for (auto& d : dst) d = static_cast<uint8_t>(rng());
          const auto codes = ref.Run(st, src, c.x0, c.width, c.y);
          std::vector<uint8_t> want = dst;
          for (unsigned p = 0; p < (k.colour ? 4u : 1u); ++p) {
            const std::vector<uint8_t> before(dst.begin() + p * kStride, dst.begin() + (p + 1) * kStride);
            const auto plane = Packed(before, firstDot, codes[p], k.bits);
            std::copy(plane.begin(), plane.end(), want.begin() + p * kStride);
          }
          st.s().last_x_end = 1234;
          ASSERT_EQ(k.fn(st.ht(), src.data(), dst.data(), kStride, firstDot, c.width, c.x0, 1, c.y, 0, nullptr), 0);
          ASSERT_EQ(dst, want) << "line " << c.y << " x0 " << c.x0;
          ASSERT_EQ(st.Line(1), ref.line) << "line " << c.y;
          ASSERT_EQ(st.s().last_y, static_cast<int32_t>(c.y));
          ASSERT_EQ(st.s().last_x_end, 1234);
        }
      }
    }
  }
}


TEST(Ht2Dither, Statuses) {
  for (const KernelInfo& k : kKernels) {
    SCOPED_TRACE(k.name);
    Ht2State st(64, k.colour ? 1 : 0, k.bits, k.which == kDisCmykVD ? 4 : -1);
    st.SetMatrix(64, 1, std::vector<uint16_t>(64, 0));
    st.s().last_y = 7;
    const std::vector<uint8_t> src(512, 0);
    std::vector<uint8_t> dst(64, 0x5A);
    const int extra = 0;
    // Mono: the reserved pointer first; colour: not read.
    EXPECT_EQ(k.fn(st.ht(), src.data(), dst.data(), 16, 0, 65, 0, 1, 100, 1, &extra),
              k.colour ? HT_ERR_RANGE : HT_ERR_RESERVED_PTR);
    EXPECT_EQ(k.fn(st.ht(), src.data(), dst.data(), 16, 0, 60, 5, 1, 100, 1, nullptr), HT_ERR_RANGE);
    EXPECT_EQ(k.fn(st.ht(), src.data(), dst.data(), 16, 0, 60, 4, 1, 100, 1, nullptr), HT_ERR_RESERVED_INT);
    EXPECT_EQ(dst, std::vector<uint8_t>(64, 0x5A));
    EXPECT_EQ(st.s().last_y, 7);
    EXPECT_EQ(k.fn(st.ht(), src.data(), dst.data(), 16, 0, 64, 0, 1, 100, 0, k.colour ? &extra : nullptr), 0);
    EXPECT_EQ(st.s().last_y, 100);
  }
  // K32Bin1x1c reads 64 columns: a narrower matrix is refused before anything changes.
  Ht2State st(64, 1, 1);
  st.s().ht_info.method = 0;
  st.SetMatrix(32, 2, std::vector<uint16_t>(64, 0));
  st.s().last_y = 7;
  const std::vector<uint8_t> src(192, 0);
  std::vector<uint8_t> dst(32, 0x5A);
  EXPECT_EQ(b::K32Bin1x1c(st.ht(), src.data(), dst.data(), 8, 0, 64, 0, 1, 3, 0, nullptr), HT_ERR_RESOURCE);
  EXPECT_EQ(dst, std::vector<uint8_t>(32, 0x5A));
  EXPECT_EQ(st.s().last_y, 7);
}

TEST(Ht2Dither, MonoEdges) {
  // Bi-level: 128 takes the level of black, 129 that of white.
  Ht2State bi(16, 0, 1);
  bi.s().ht_info.method = 0;
  bi.scale()[0] = 1;
  const std::vector<uint8_t> greys = {128, 129, 0, 255};
  uint8_t dst = 0;
  ASSERT_EQ(b::KDisMono(bi.ht(), greys.data(), &dst, 0, 0, 4, 0, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(dst, 0xA0);
  // Dither: a level scale of 0 never prints, whatever the matrix.
  Ht2State di(16, 0, 1);
  di.s().ht_info.method = 3;
  di.scale()[200] = 0;
  di.scale()[100] = 1;
  const std::vector<uint8_t> levels = {200, 100};
  ASSERT_EQ(b::KDisMono(di.ht(), levels.data(), &dst, 0, 0, 2, 0, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(dst, 0x40);
  // V == 2H with two pixels a dot: (0, 255) a small dot where the matrix gave a large one; (15, 240) the
  // plain rule for grey 15 (level 240 of the test table).
  Ht2State st(16, 0, 2);
  st.s().ht_info.hconv = -1;
  st.SetTriple(255, 0, 0, 200);
  st.SetTriple(240, 0, 0, 200);
  st.scale()[200] = 1;
  const std::vector<uint8_t> pairs = {0, 255, 15, 240, 255, 0};
  ASSERT_EQ(b::KDisMono1x2_VD(st.ht(), pairs.data(), &dst, 0, 0, 3, 0, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(dst, 0x74);  // 01 11 01
  ASSERT_EQ(b::KDisMono_VD(st.ht(), pairs.data(), &dst, 0, 0, 3, 0, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(dst, 0xFC);  // the darker pixel, no small-dot rule
}

TEST(Ht2Dither, LoneLastDot) {
  // The tail examples of the one-bit colour kernels (M = 255, scale = amount), through K32Dis1x1cAlt with
  // four-byte pixels taken as the amounts, one dot at x = m of a matrix whose cell x holds x.
  const struct {
    std::vector<uint8_t> q;
    unsigned m;
    std::vector<unsigned> planes;  // planes 0..3
  } cases[] = {
      {{100, 100, 50, 50}, 40, {0, 0, 0, 1}},   {{100, 100, 50, 50}, 120, {1, 0, 1, 0}},
      {{200, 200, 100, 100}, 90, {1, 1, 1, 1}}, {{200, 200, 100, 100}, 200, {1, 1, 0, 0}},
      {{0, 100, 155, 0}, 0, {0, 0, 0, 0}},      {{0, 100, 155, 0}, 1, {0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    Ht2State st(256, 1, 1, 4);
    std::vector<uint16_t> cells(256);
    for (int i = 0; i < 256; ++i) cells[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    st.SetMatrix(256, 1, cells);
    for (int i = 0; i < 256; ++i) st.scale()[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    std::vector<uint8_t> dst(4, 0);
    ASSERT_EQ(b::K32Dis1x1cAlt(st.ht(), c.q.data(), dst.data(), 1, static_cast<int>(c.m % 8), 1, c.m, 1, 0, 0, nullptr), 0);
    std::vector<unsigned> got;
    for (uint8_t d : dst) got.push_back(d >> (7 - c.m % 8) & 1);
    EXPECT_EQ(got, c.planes) << "m " << c.m << " q0 " << int(c.q[0]);
  }
  // K32Bin1x1c: white prints nothing in the pairs, but a lone last dot is not skipped for white.
  Ht2State bin(16, 1, 1);
  bin.s().ht_info.method = 0;
  bin.SetMatrix(64, 1, std::vector<uint16_t>(64, 0));
  bin.grid()[7] = 0x01010101;  // the white corner of the 2x2x2 table has ink
  bin.scale()[1] = 1;
  const std::vector<uint8_t> white(9, 255);
  std::vector<uint8_t> dst(4, 0);
  ASSERT_EQ(b::K32Bin1x1c(bin.ht(), white.data(), dst.data(), 1, 0, 2, 0, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(dst, std::vector<uint8_t>(4, 0));
  ASSERT_EQ(b::K32Bin1x1c(bin.ht(), white.data(), dst.data(), 1, 0, 1, 0, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(dst[3], 0x80);
}

TEST(Ht2Dither, DiffusedPlaneOfK32Dis1x1c) {
  // Its lowest band passes on 30 of the 32 (the kernel's taps are the random model's).
  EXPECT_EQ(kF1.Sum64(), 60);
  EXPECT_EQ(kF0.Sum64(), 60);
  // Plane 1's error stays in its line between calls and is never cleared, not even after skipped lines;
  // a white pixel passes only the carry to the next line.
  Ht2State st(64, 1, 1);
  st.SetMatrix(64, 1, std::vector<uint16_t>(64, 100));  // G 100: modulation 20, b = 0
  st.grid()[0] = 0x00002800u;                            // node (0, 0, 0): plane 1 amount 40
  const int32_t bands[4] = {32, 9, 4, 2};
  std::copy(bands, bands + 4, st.s().band_thr);
  st.thr()[40] = 300;  // no dot
  st.Err(1, 5) = 777;
  st.Err(1, 40) = 32 * 10;
  const std::vector<uint8_t> src = {0, 0, 0, 255, 255, 255};
  std::vector<uint8_t> dst(4, 0);
  ASSERT_EQ(b::K32Dis1x1c(st.ht(), src.data(), dst.data(), 1, 0, 2, 40, 1, 50, 0, nullptr), 0);
  EXPECT_EQ(st.Err(1, 5), 777);
  // Dot 40: v = 40 + 10, no dot, 40 > T1: 4/32 below-right carried to 41, which is white.
  EXPECT_EQ(st.Err(1, 40), 8 * 50);
  EXPECT_EQ(st.Err(1, 41), 4 * 50);
  EXPECT_EQ(st.Err(1, 42), 4 * 50);
}

TEST(Ht2Dither, TwoPixelsADot) {
  // K32Dis1x1c_VD: black beside white takes the black entry and prints a small dot on plane 3.
  Ht2State vd(16, 1, 2);
  vd.s().ht_info.hconv = -1;
  vd.grid()[0] = 0x00000080u;  // node (0, 0, 0): plane 0 amount 128
  vd.SetTriple(128, 0, 0, 100);
  vd.scale()[100] = 1;
  vd.DeriveDotTables();
  const std::vector<uint8_t> pair = {0, 0, 0, 255, 255, 255};
  std::vector<uint8_t> dst(4, 0);
  ASSERT_EQ(b::K32Dis1x1c_VD(vd.ht(), pair.data(), dst.data(), 1, 0, 1, 0, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(dst, (std::vector<uint8_t>{0xC0, 0, 0, 0x40}));

  // Every kernel: a bar over the last quarter of a source line of two pixels a dot lands on the last
  // quarter of the dots (plane 0).
  for (const KernelInfo& k : kKernels) {
    SCOPED_TRACE(k.name);
    const bool cmyk = k.which == kDisCmykVD;
    Ht2State st(64, k.colour ? 1 : 0, k.bits, cmyk ? 4 : -1);
    st.s().ht_info.hconv = -1;
    st.s().ht_info.method = k.which == kBin ? 0 : 3;
    st.SetMatrix(64, 4, std::vector<uint16_t>(256, 7));
    st.scale()[255] = 60000;
    st.scale()[0] = k.which == kDisMono ? 60000 : 0;
    if (k.which == kDisMono) st.scale()[255] = 0;
    st.SetTriple(255, 0, 0, 255);
    st.DeriveDotTables();
    if (k.colour) st.grid()[0] = 0xFFFFFFFFu;
    const unsigned bytes = k.colour ? (cmyk ? 4 : 3) : 1;
    std::vector<uint8_t> src(128 * bytes, cmyk ? 0 : 255);
    std::fill(src.begin() + 96 * bytes, src.end(), cmyk ? 255 : 0);
    std::vector<uint8_t> out(4 * 16, 0);
    ASSERT_EQ(k.fn(st.ht(), src.data(), out.data(), 16, 0, 64, 0, 1, 0, 0, nullptr), 0);
    for (unsigned x = 0; x < 64; ++x) {
      const unsigned c = k.bits == 1 ? out[x / 8] >> (7 - x % 8) & 1 : out[x / 4] >> (6 - 2 * (x % 4)) & 3;
      EXPECT_EQ(c != 0, x >= 48) << "x " << x;
    }
  }
}

}  // namespace
