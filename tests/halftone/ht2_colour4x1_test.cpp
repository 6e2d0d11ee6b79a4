// plugin_b's 2880x720 colour kernels against a plain reading of their rules: random lines through each
// kernel and through the reference agree in every plane and error line; then the modulation by plane,
// two source pixels a dot, and flat patches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ht2_filter_tables.h"
#include "ht2_kernel_state.h"
#include "kernels/ed_4x1c.h"

using namespace ht2test;

namespace {

struct RefColour4x1 {
  std::vector<int32_t> lines[3];  // planes 0, 1, 3

  // Codes of planes 0..3 for one call of a kernel (cmyk: four bytes a pixel).
  std::vector<std::vector<unsigned>> Run(Ht2State& st, bool cmyk, const std::vector<uint8_t>& src, unsigned x0,
                                         unsigned width, unsigned y) {
    // Reads only the state's matrix and tables, never its error lines, so calling it before the
    // kernel does not change what the kernel sees.
    const b::HT2_STRUCT& s = st.s();
    const int hconv = s.ht_info.hconv;
    const unsigned bytes = cmyk ? 4 : 3;
    const int zero = b::HT2_ERROR_MARGIN;
    // shift is the bit length of (mat_size + 1) >> 9. For a mat_size of 2047 that value is 4,
    // which takes three shifts to reach zero, so shift is 3; below 512 cells it stays 0.
    unsigned shift = 0;
    while (((static_cast<uint32_t>(s.mat_size) + 1) >> 9) >> shift) ++shift;
    std::vector<std::vector<unsigned>> codes(4);
    // Carry, history, previous nodes and previous levels start afresh on every call, while the
    // error lines persist from call to call.
    int32_t carry[3] = {0, 0, 0};
    unsigned hist[3] = {0x10, 0x10, 0x10};
    // Starting at -100, the first pixel of a call can never count as near its predecessor, so it
    // is never smoothed.
    int prevNode[3] = {-100, -100, -100};
    unsigned prev[4] = {0, 0, 0, 0};
    for (unsigned i = 0; i < width; ++i) {
      const unsigned x = x0 + i;
      // hconv 1 reads source pixel i / 2 for dot i, so each pixel feeds two dots; -1 reads pixels
      // 2i and 2i + 1; otherwise one pixel per dot.
      const uint8_t* a = &src[(hconv == 1 ? i / 2 : hconv == -1 ? 2 * i : i) * bytes];
      unsigned px[4];
      for (unsigned k = 0; k < bytes; ++k) px[k] = a[k];
      if (hconv == -1) {
        const uint8_t* c = a + bytes;
        if (cmyk) {
          for (unsigned k = 0; k < 4; ++k) px[k] = std::max(a[k], c[k]);
        } else {
          // RGB pairs become black when exactly one of the two is black; otherwise each channel is
          // the rounded mean, e.g. 40 and 50 give (40 + 50 + 1) / 2 = 45.
          const bool ka = a[0] + a[1] + a[2] == 0, kc = c[0] + c[1] + c[2] == 0;
          for (unsigned k = 0; k < 3; ++k) px[k] = ka != kc ? 0 : (a[k] + c[k] + 1) / 2;
        }
      }
      const bool blank = cmyk ? px[0] + px[1] + px[2] + px[3] == 0 : px[0] + px[1] + px[2] == 765;
      // A blank pixel prints nothing and diffuses nothing. It parks the pending carry in its own
      // error slot and leaves the history and smoothing state untouched.
      if (blank) {
        for (int p = 0; p < 3; ++p) {
          lines[p][static_cast<size_t>(zero + static_cast<int>(x))] = carry[p];
          carry[p] = 0;
        }
        for (auto& c : codes) c.push_back(0);
        continue;
      }
      const unsigned d = st.Cell(y, x + 24);
      // Masking with 0xFE makes G even, so it never exceeds 254.
      const unsigned G = (d >> shift) & 0xFE;
      const int I = Mod2880(G);
      unsigned l[4];
      if (cmyk) {
        std::copy(px, px + 4, l);
      } else {
        int g[3];
        bool near = true;
        for (int k = 0; k < 3; ++k) {
          const PRE_TBL_TYPE& pre = st.pre()[px[k]];
          // A node steps up by one when the dither value reaches the channel's weight; a weight of
          // 255 therefore never steps up.
          g[k] = pre.index + (G >= pre.weight ? 1 : 0);
          near = near && std::abs(g[k] - prevNode[k]) <= 1;
        }
        const uint32_t entry = st.grid()[static_cast<size_t>((g[0] * 32 + g[1]) * 32 + g[2])];
        for (int k = 0; k < 4; ++k) {
          l[k] = entry >> (8 * k) & 0xFF;
          // Neighbouring pixels whose nodes are all within one of the last pixel's nodes average
          // their levels with the previous ones, rounding up on even d. For example, 10 and 13
          // give 12 on even d and 11 on odd d.
          if (near) l[k] = (l[k] + prev[k] + ((d & 1) == 0 ? 1 : 0)) >> 1;
          prev[k] = l[k];
        }
        std::copy(g, g + 3, prevNode);
      }
      // Each mat_bounds entry packs the large-dot bound in its low 16 bits and the
      // large-plus-medium bound in its high 16 bits.
      auto tL = [&](unsigned lv) { return static_cast<int>(s.mat_bounds[lv] & 0xFFFF); };
      auto tLM = [&](unsigned lv) { return static_cast<int>(s.mat_bounds[lv] >> 16); };
      const int m2 = st.Cell(y, x + 48);
      // Plane 2 is set by the matrix alone. Below tL it prints large (3), below tLM medium (2),
      // below mat_sum small (1), otherwise nothing.
      codes[2].push_back(m2 < static_cast<int>(s.mat_sum[l[2]]) ? (m2 >= tLM(l[2]) ? 1u : m2 < tL(l[2]) ? 3u : 2u) : 0u);
      const int planes[3] = {0, 1, 3};
      for (int p = 0; p < 3; ++p) {
        const unsigned S = st.Triple(static_cast<int>(l[planes[p]]))[0];
        // A five-bit history of whether the level has a small-dot amount. Starting from 0x10, it
        // reaches zero only on the fifth consecutive non-blank pixel with S == 0, including the
        // current one.
        hist[p] = (hist[p] >> 1) | (S != 0 ? 0x10 : 0);
      }
      // Each diffused plane reads the matrix at its own offset, so the three planes do not share
      // dot positions.
      const int ms[3] = {st.Cell(y, x), st.Cell(y + 24, x + 16), st.Cell(y + 24, x + 40)};
      for (int p = 0; p < 3; ++p) {
        const unsigned lv = l[planes[p]];
        const int S = st.Triple(static_cast<int>(lv))[0];
        const int m = ms[p];
        int32_t& e = lines[p][static_cast<size_t>(zero + static_cast<int>(x))];
        // The matrix decides large and medium dots first; diffusion can only add a small dot where
        // it left none.
        unsigned code = m < tL(lv) ? 3 : m < tLM(lv) ? 2 : 0;
        // With no recent small-dot amount the plane does not diffuse. Its error slot takes the
        // carry, which is then dropped from the line.
        if (hist[p] == 0) {
          e = carry[p];
          carry[p] = 0;
        } else {
          // The error is stored 32 times finer than U. Negative errors are biased by 10 before the
          // shift, e.g. -64 adds (-54) >> 5 = -2.
          const int32_t U = static_cast<int32_t>(s.dot_sums[lv] >> 16) + (e >= 0 ? e >> 5 : (e + 10) >> 5);
          const int t = st.thr()[lv] + (planes[p] == 1 ? -I : I);
          if (code == 0 && S != 0 && U >= t) code = 1;
          // A printed dot takes away 510 before the remainder is spread.
          Filter2880(S, code != 0).Apply(lines[p], zero, static_cast<int>(x), code != 0 ? U - 510 : U, carry[p]);
        }
        codes[static_cast<size_t>(planes[p])].push_back(code);
      }
    }
    return codes;
  }
};

// Fills the state with random but consistent tables: S + M + L never exceeds 255, since M and L
// each take at most half of what is left.
void Randomise(Ht2State& st, std::mt19937& rng, int matW, int matH) {
  auto uni = [&](int a, int z) { return std::uniform_int_distribution<int>(a, z)(rng); };
  std::vector<uint16_t> cells(static_cast<size_t>(matW * matH));
  for (auto& c : cells) c = static_cast<uint16_t>(uni(0, 20000));
  st.SetMatrix(matW, matH, cells);
  for (auto& t : st.thr()) t = static_cast<int16_t>(uni(-60, 500));
  for (int i = 0; i < 256; ++i) {
    const int S = uni(0, 4) == 0 ? 0 : uni(0, 1) == 0 ? uni(0, 12) : uni(0, 150);
    const int M = uni(0, 2) == 0 ? uni(0, 255 - S) / 2 : 0;
    const int L = uni(0, 2) == 0 ? uni(0, 255 - S - M) / 2 : 0;
    st.SetTriple(i, S, M, L);
    st.scale()[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 40);
  }
  st.DeriveDotTables();
  // Levels of a few grid entries only, so that neighbouring dots often share nodes and smoothing runs.
  for (auto& e : st.grid()) e = static_cast<uint32_t>(rng());
  // Index i / 8 stays within 0..31. For i >= 248 the weight 255 is never reached by an even G of
  // at most 254, so node 31 never steps up to 32.
  for (int i = 0; i < 256; ++i)
    st.pre()[static_cast<size_t>(i)] = {static_cast<uint8_t>(i / 8), static_cast<uint8_t>(i >= 248 ? 255 : uni(0, 255))};
}

using Kernel4x1 = int (*)(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned,
                          unsigned, int, const void*);

TEST(Ht2Colour4x1, AgreesWithItsRulesOnRandomLines) {
  constexpr int kPlane = 96;
  constexpr unsigned kStride = 32;
  for (bool cmyk : {false, true}) {
    for (int hconv : {0, 1, -1}) {
      for (int shape : {0, 1}) {
        SCOPED_TRACE(std::string(cmyk ? "CMYK" : "RGB") + " hconv " + std::to_string(hconv) + " shape " +
                     std::to_string(shape));
        // Each configuration gets its own fixed seed, so a failure can be reproduced.
        std::mt19937 rng(static_cast<unsigned>(cmyk * 31 + hconv * 7 + shape + 5));
        Ht2State st(kPlane, 1, 2, cmyk ? 4 : 1);
        st.s().ht_info.hconv = hconv;
        // A 64x32 matrix (dither shift 3) and a 16x8 one (shift 0).
        Randomise(st, rng, shape == 0 ? 64 : 16, shape == 0 ? 32 : 8);
        RefColour4x1 ref{{st.Line(1), st.Line(2), st.Line(3)}};
        const Kernel4x1 kernel = cmyk ? b::K32Ed4x1cCmyk_VD : b::K32Ed4x1c_VD;
        const struct {
          unsigned y, x0, width;
        } calls[] = {{0, 0, 96}, {1, 0, 96}, {2, 5, 60}, {3, 0, 96}, {7, 1, 95}, {8, 33, 63}, {9, 0, 96}};
        const unsigned bytes = cmyk ? 4 : 3;
        for (const auto& c : calls) {
          const int firstDot = static_cast<int>(c.x0 % 4);
          // With pixel doubling, width 95 needs (95 + 1) / 2 = 48 source pixels, since dot 94
          // reads pixel 47.
          const size_t pixels = hconv == -1 ? 2 * c.width : hconv == 1 ? (c.width + 1) / 2 : c.width;
          std::vector<uint8_t> src(pixels * bytes);
          for (size_t p = 0; p < pixels; ++p) {
            // Kind 0 is blank, kind 1 is all zero (black in RGB, blank in CMYK), kinds 2 to 4
            // drift from the previous pixel, and the rest are random.
            const int kind = static_cast<int>(rng() % 8);
            for (unsigned k = 0; k < bytes; ++k) {
              const uint8_t v = static_cast<uint8_t>(rng());
              // Some blank and black pixels, and runs of near colours.
              src[p * bytes + k] = kind == 0 ? (cmyk ? 0 : 255) : kind == 1 ? 0 : kind < 5 && p > 0
                                       ? static_cast<uint8_t>(src[(p - 1) * bytes + k] + v % 9 - 4) : v;
            }
          }
          std::vector<uint8_t> dst(4 * kStride);
          for (auto& d : dst) d = static_cast<uint8_t>(rng());
          const auto codes = ref.Run(st, cmyk, src, c.x0, c.width, c.y);
          std::vector<uint8_t> want = dst;
          for (unsigned p = 0; p < 4; ++p) {
            const std::vector<uint8_t> before(dst.begin() + p * kStride, dst.begin() + (p + 1) * kStride);
            // The expected plane keeps the bytes and bit pairs the call does not cover from the
            // buffer as it was before.
            const auto plane = Packed(before, firstDot, codes[p], 2);
            std::copy(plane.begin(), plane.end(), want.begin() + p * kStride);
          }
          ASSERT_EQ(kernel(st.ht(), src.data(), dst.data(), kStride, firstDot, c.width, c.x0, 1, c.y, 0, nullptr), 0);
          ASSERT_EQ(dst, want) << "line " << c.y;
          // The error lines are compared after each call, so a divergence is caught on the line
          // where it starts.
          ASSERT_EQ(st.Line(1), ref.lines[0]) << "line " << c.y;
          ASSERT_EQ(st.Line(2), ref.lines[1]) << "line " << c.y;
          ASSERT_EQ(st.Line(3), ref.lines[2]) << "line " << c.y;
        }
      }
    }
  }
}


// Codes of dot i of the four planes of a buffer of the given stride.
std::vector<unsigned> CodesAt(const std::vector<uint8_t>& dst, unsigned stride, unsigned i) {
  std::vector<unsigned> c;
  // Four two-bit codes a byte, first dot in the top bits: dot 5 is byte 1 shifted right by 4.
  for (unsigned p = 0; p < 4; ++p) c.push_back(dst[p * stride + i / 4] >> (6 - 2 * (i % 4)) & 3);
  return c;
}

TEST(Ht2Colour4x1, ModulationByPlaneAndPlaneTwoBounds) {
  // CMYK levels (k, k, j, k) on a 1x1 matrix of value d: planes 0 and 3 need U >= ts + 12 at d 0..6 (and
  // ts - 12 at d 250), plane 1 the opposite; plane 2 prints small exactly for tLM <= m < tLMS.
  const struct {
    uint16_t d;
    int16_t ts;
    std::vector<unsigned> want;  // planes 0..3
  } cases[] = {
      {0, 100, {0, 1, 0, 0}}, {6, 100, {0, 1, 0, 0}}, {6, 88, {1, 1, 0, 1}}, {7, 89, {0, 1, 0, 0}},
      {250, 112, {1, 0, 0, 1}}, {250, 113, {0, 0, 0, 0}}, {130, 110, {1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("d " + std::to_string(c.d) + " ts " + std::to_string(c.ts));
    Ht2State st(8, 1, 2, 4);
    // On a 1x1 matrix every Cell lookup returns d, whatever its offset.
    st.SetMatrix(1, 1, {c.d});
    st.SetTriple(50, 100, 0, 0);
    st.thr()[50] = c.ts;
    st.DeriveDotTables();
    // Levels 50 on planes 0, 1 and 3 and level 0 on plane 2, whose triple is empty, so plane 2
    // never prints.
    const std::vector<uint8_t> src = {50, 50, 0, 50};
    std::vector<uint8_t> dst(4, 0);
    ASSERT_EQ(b::K32Ed4x1cCmyk_VD(st.ht(), src.data(), dst.data(), 1, 0, 1, 0, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(CodesAt(dst, 1, 0), c.want);
  }
  for (uint16_t m : {99, 100, 149, 150}) {
    Ht2State st(8, 1, 2, 4);
    st.SetMatrix(1, 1, {m});
    st.SetTriple(60, 10, 20, 0);  // plane 2: tL 0, tLM 100, tLMS 150
    st.scale()[10] = 50;
    st.scale()[20] = 100;
    st.DeriveDotTables();
    const std::vector<uint8_t> src = {0, 0, 60, 0};
    std::vector<uint8_t> dst(4, 0);
    ASSERT_EQ(b::K32Ed4x1cCmyk_VD(st.ht(), src.data(), dst.data(), 1, 0, 1, 0, 1, 0, 0, nullptr), 0);
    // With mat_sum 150, m 99 prints medium, m 100 and 149 print small, and m 150 prints nothing.
    EXPECT_EQ(CodesAt(dst, 1, 0)[2], m < 100 ? 2u : m < 150 ? 1u : 0u) << "m " << m;
  }
}

TEST(Ht2Colour4x1, TwoPixelsADot) {
  // Levels straight from the bytes (CMYK, the larger of each) or through a grid whose entry at node
  // (g0, g1, g2) holds g0 in every plane (RGB, the rounded mean, black when exactly one pixel is black).
  // Each plane prints a large dot for a level of 4 or more.
  auto setUp = [](Ht2State& st) {
    st.s().ht_info.hconv = -1;
    for (int i = 4; i < 256; ++i) st.SetTriple(i, 0, 0, 200);
    st.scale().assign(256, 0);
    // Only level 200 gets a scale, and every level from 4 up uses it as its large-dot amount.
    st.scale()[200] = 60000;
    st.DeriveDotTables();
    for (int g0 = 0; g0 < 32; ++g0)
      for (int i = 0; i < 32 * 32; ++i) st.grid()[static_cast<size_t>(g0 * 1024 + i)] = 0x01010101u * static_cast<uint32_t>(g0);
    // A weight of 255 keeps each node at i / 8.
    for (int i = 0; i < 256; ++i) st.pre()[static_cast<size_t>(i)] = {static_cast<uint8_t>(i / 8), 255};
  };
  const struct {
    bool cmyk;
    std::vector<uint8_t> pair;
    bool prints;
  } cases[] = {
      {true, {0, 0, 0, 0, 9, 9, 9, 9}, true},          // the larger bytes
      {true, {2, 3, 0, 1, 1, 0, 3, 2}, false},         // maxima 2, 3, 3, 2: below 4
      {false, {40, 0, 0, 50, 0, 0}, true},             // mean 45 -> node 5
      {false, {20, 0, 0, 21, 0, 0}, false},            // mean 21 -> node 2
      {false, {0, 0, 0, 200, 255, 255}, false},        // one black pixel: black, node 0
      {false, {255, 255, 255, 255, 255, 255}, false},  // white
  };
  for (const auto& c : cases) {
    Ht2State st(8, 1, 2, c.cmyk ? 4 : 1);
    setUp(st);
    std::vector<uint8_t> dst(4, 0);
    const Kernel4x1 kernel = c.cmyk ? b::K32Ed4x1cCmyk_VD : b::K32Ed4x1c_VD;
    ASSERT_EQ(kernel(st.ht(), c.pair.data(), dst.data(), 1, 0, 1, 0, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(CodesAt(dst, 1, 0), std::vector<unsigned>(4, c.prints ? 3u : 0u)) << int(c.pair[0]) << "," << int(c.pair[3]);
  }
  // A bar over the last quarter of a source line of two pixels a dot lands on the last quarter of the dots.
  for (bool cmyk : {false, true}) {
    Ht2State st(64, 1, 2, cmyk ? 4 : 1);
    setUp(st);
    const unsigned bytes = cmyk ? 4 : 3;
    std::vector<uint8_t> src(128 * bytes, cmyk ? 0 : 255);
    // Pixels 96 to 127 of 128 fall on dots 48 to 63 when two pixels make one dot.
    for (unsigned p = 96; p < 128; ++p)
      for (unsigned k = 0; k < bytes; ++k) src[p * bytes + k] = cmyk ? 200 : k == 0 ? 200 : 0;
    std::vector<uint8_t> dst(4 * 16, 0);
    ASSERT_EQ((cmyk ? b::K32Ed4x1cCmyk_VD : b::K32Ed4x1c_VD)(st.ht(), src.data(), dst.data(), 16, 0, 64, 0, 1, 0, 0,
                                                               nullptr),
              0);
    for (unsigned x = 0; x < 64; ++x) EXPECT_EQ(CodesAt(dst, 16, x)[0], x >= 48 ? 3u : 0u) << "x " << x;
  }
}

TEST(Ht2Colour4x1, FlatPatchesFollowTheirLevels) {
  // CMYK patches: on planes 0, 1 and 3 the dots times 510 follow each level's total amount; the error on
  // the plane stays within two dots.
  constexpr int W = 256, H = 64;
  std::mt19937 rng(3);
  std::vector<uint16_t> cells(64 * 64);
  // The cells are a permutation of 0 to 4095, so each matrix value occurs once.
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint16_t>(i);
  std::shuffle(cells.begin(), cells.end(), rng);
  for (int level : {5, 40, 120, 200, 250}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Ht2State st(W, 1, 2, 4);
    st.SetMatrix(64, 64, cells);
    for (int i = 0; i < 256; ++i) {
      // The triples split each level with nothing left over: level 200 gives L 15, M 38 and S 147.
      const int L = std::max(0, i - 170) / 2, M = std::max(0, i - 85) / 3;
      st.SetTriple(i, i - L - M, M, L);
      st.scale()[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 4096 / 510);
      st.thr()[static_cast<size_t>(i)] = 255;
    }
    st.DeriveDotTables();
    std::vector<uint8_t> src(4 * W);
    for (int x = 0; x < W; ++x) src[static_cast<size_t>(4 * x)] = src[4 * x + 1] = src[4 * x + 3] = static_cast<uint8_t>(level);
    long dots[4] = {0, 0, 0, 0};
    int32_t worst = 0;
    for (unsigned y = 0; y < H; ++y) {
      std::vector<uint8_t> dst(4 * W / 4);
      ASSERT_EQ(b::K32Ed4x1cCmyk_VD(st.ht(), src.data(), dst.data(), W / 4, 0, W, 0, 1, y, 0, nullptr), 0);
      for (unsigned x = 0; x < W; ++x) {
        const auto c = CodesAt(dst, W / 4, x);
        for (int p = 0; p < 4; ++p) dots[p] += c[static_cast<size_t>(p)] != 0;
      }
      for (int k = 1; k <= 3; ++k)
        for (int x = 0; x < W; ++x) worst = std::max(worst, std::abs(st.Err(k, x)));
    }
    // A dot counts 510, so level 120 should print on about 120 / 510, i.e. 23.5 percent, of the
    // dots.
    for (int p : {0, 1, 3}) EXPECT_NEAR(510.0 * static_cast<double>(dots[p]) / (W * H), level, 4.0) << "plane " << p;
    EXPECT_EQ(dots[2], 0);
    // The errors are stored 32 times finer, so this bounds each error slot below two dots of 510.
    EXPECT_LT(worst, 32 * 2 * 510);
  }
}

}  // namespace
