// Colour kernels: worked runs over a colour table and a real pre-table (exact output bytes; exact error
// lines for the one-bit run, and a digest of every error line elsewhere), and the rules of the front end
// one or a few dots at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "kernel_state.h"

namespace {

constexpr int kPlane = 16;

// The grid nodes of the shipped grid resource and the pre-table built from them.
const uint8_t kNodes[32] = {0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,  98,  107, 116, 125, 134,
                            143, 152, 161, 170, 179, 188, 197, 206, 215, 224, 233, 239, 244, 248, 252, 255};

void setRealPreTable(KernelState& st) {
  int c = 0;
  for (int i = 0; i < 256; ++i) {
    if (i == kNodes[c]) {
      st.pre()[static_cast<size_t>(i)] = {static_cast<uint8_t>(c), 255};
      ++c;
    } else {
      st.pre()[static_cast<size_t>(i)] = {static_cast<uint8_t>(c - 1),
                                          static_cast<uint8_t>((kNodes[c] - i) * 255 / (kNodes[c] - kNodes[c - 1]))};
    }
  }
}

// Inks fall linearly along their axis; black is half the least of the three.
void setLinearGrid(KernelState& st) {
  for (int r = 0; r < 32; ++r)
    for (int g = 0; g < 32; ++g)
      for (int b = 0; b < 32; ++b) {
        const int c = (31 - r) * 8, m = (31 - g) * 8, y = (31 - b) * 8;
        st.setNode(r, g, b, static_cast<uint8_t>(c), static_cast<uint8_t>(m), static_cast<uint8_t>(y),
                   static_cast<uint8_t>(std::min(c, std::min(m, y)) / 2));
      }
}

// Raster line 5 after line 4 ran to the end: only [0, x0) of the error lines is cleared.
void prepareWorked(KernelState& st, int lines) {
  setRealPreTable(st);
  setLinearGrid(st);
  st.s().last_y = 4;
  st.s().last_x_end = kPlane;
  for (int k = 1; k <= lines; ++k)
    for (int x = -HT_ERROR_MARGIN; x < kPlane + HT_ERROR_MARGIN; ++x)
      st.err(k, x) = ((x + 32) * (53 + 6 * (k - 1))) % 400 - 200;
  for (int a = 0; a < 256; ++a) st.thr()[static_cast<size_t>(a)] = static_cast<int16_t>(60 + (a * 37) % 90);
}

std::vector<uint8_t> pixels(const std::vector<std::array<uint8_t, 3>>& p) {
  std::vector<uint8_t> v;
  for (const auto& px : p) v.insert(v.end(), px.begin(), px.end());
  return v;
}
// Dark colours, a near neighbour, white, a run of pure magenta (cyan, yellow and black at 0), black, grey.
const std::vector<uint8_t> kRun = pixels({{10, 20, 30}, {12, 22, 30}, {255, 255, 255}, {200, 100, 50},
                                          {255, 0, 255}, {255, 0, 255}, {255, 0, 255}, {255, 0, 255},
                                          {255, 0, 255}, {255, 0, 255}, {0, 0, 0}, {128, 128, 128}});

// Exactly the bytes a run may read, so that a read past them shows in the sanitizer build.
std::unique_ptr<uint8_t[]> exact(const std::vector<uint8_t>& v, size_t n) {
  auto p = std::make_unique<uint8_t[]>(n);
  std::copy(v.begin(), v.begin() + static_cast<long>(n), p.get());
  return p;
}

// FNV-1a over entries -24 .. 35 of an error line, little-endian bytes.
uint32_t digest(KernelState& st, int line) {
  uint32_t h = 0x811C9DC5u;
  for (int32_t v : st.errRange(line, -24, 36))
    for (int k = 0; k < 4; ++k) {
      h ^= (static_cast<uint32_t>(v) >> (8 * k)) & 0xFF;
      h *= 0x01000193u;
    }
  return h;
}

KernelState oneBitWorked(int hconv) {
  KernelState st(kPlane, 4, 1);
  st.setMatrix(4, 2, {0x100, 0x181, 0x83, 0xF8, 0x10, 0x111, 0x90, 0xFF});
  st.s().ht_info.hconv = hconv;
  prepareWorked(st, 4);
  for (int L = 0; L < 256; ++L) st.gain()[static_cast<size_t>(L)] = static_cast<int16_t>(255 + (L % 5) * 10);
  return st;
}

// Twelve dots from x = 1 (bit 1 of the first byte); planes 3 bytes apart.
TEST(ColourOneBit, WorkedRun) {
  KernelState st = oneBitWorked(0);
  std::vector<uint8_t> dst(12, 0xFF);
  auto src = exact(kRun, kRun.size());
  ASSERT_EQ(K32Ht1x1c(st.ht(), src.get(), dst.data(), 3, 1, 12, 1, 1, 5, 0, nullptr), HT_OK);
  EXPECT_EQ(dst, (std::vector<uint8_t>{0xE0, 0x10, 0xFF, 0xEF, 0xF0, 0xFF, 0xE8, 0x10, 0xFF, 0xE0, 0x10, 0xFF}));
  const std::vector<int32_t> lines[4] = {{-152, -99, -46, 7, 60, 113, 166, -181, -128, -75, -22, 31, 84, 137, 190,
           -225, -204, -272, -56, 236, 776, 524, 56, -16, -16, -140, 384, 244, 908, 1093,
           362, -109, -56, -3, 50, 103, 156, -191, -138, -85, -32, 21, 74, 127},
    {-56, 3, 62, 121, 180, -161, -102, -43, 16, 75, 134, 193, -148, -89, -30,
           -127, -448, -604, -1168, -980, -1380, -1448, -1244, -1212, -1188, -1240, -572, -312, 644, 699,
           562, 173, -168, -109, -50, 9, 68, 127, 186, -155, -96, -37, 22, 81},
    {40, 105, 170, -165, -100, -35, 30, 95, 160, -175, -110, -45, 20, 85, 150,
           -845, -1404, -2064, -2080, -684, 108, 12, -64, -48, -16, -660, -572, -1232, -484, -559,
           78, 55, 120, 185, -150, -85, -20, 45, 110, 175, -160, -95, -30, 35},
    {136, -193, -122, -51, 20, 91, 162, -167, -96, -25, 46, 117, 188, -141, -70,
           -267, -500, -768, -1076, -660, -908, -620, -140, -64, -56, -144, 376, 232, 896, 1091,
           386, -63, 8, 79, 150, -179, -108, -37, 34, 105, 176, -153, -82, -11}};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(st.errRange(k + 1, -16, 28), lines[k]) << "line " << k + 1;
  EXPECT_EQ(st.s().last_y, 5);
  EXPECT_EQ(st.s().last_x_end, 13);
}

TEST(ColourOneBit, WorkedRunsDigests) {
  struct Case {
    const char* what;
    HalftoneKernel kernel;
    int hconv;
    unsigned width;
    size_t srcBytes;
    std::vector<uint8_t> dst;
    std::array<uint32_t, 4> digests;
  };
  const Case cases[] = {
      {"360x120", K32Ht3x1c, 0, 12, kRun.size(), {0xE0, 0x10, 0xFF, 0xEF, 0xF0, 0xFF, 0xE8, 0x10, 0xFF, 0xE0, 0x10, 0xFF}, {0xF07B05AC, 0x0BE719BE, 0x7898035C, 0x10B1A66A}},
      // Five dots from three pixels: the third serves one dot only.
      {"a pixel for two dots", K32Ht1x1c, 1, 5, 9, {0xF8, 0xFF, 0xFF, 0xF8, 0xFF, 0xFF, 0xF8, 0xFF, 0xFF, 0xE0, 0xFF, 0xFF}, {0xCA046D6A, 0xCFD4837D, 0x568971FC, 0x83F7CDB4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KernelState st = oneBitWorked(c.hconv);
    std::vector<uint8_t> dst(12, 0xFF);
    auto src = exact(kRun, c.srcBytes);
    ASSERT_EQ(c.kernel(st.ht(), src.get(), dst.data(), 3, 1, c.width, 1, 1, 5, 0, nullptr), HT_OK);
    EXPECT_EQ(dst, c.dst);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(digest(st, k + 1), c.digests[static_cast<size_t>(k)]) << "line " << k + 1;
  }
}

// Black next to grey, white or black, two pixels a dot, then ordinary colours.
const std::vector<uint8_t> kPairs = pixels({{0, 0, 0}, {100, 100, 100}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0},
                                            {0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {10, 20, 30},
                                            {12, 22, 30}, {200, 100, 50}, {128, 128, 128}});

TEST(ColourTwoBit, WorkedRuns) {
  struct Case {
    const char* what;
    HalftoneKernel kernel;
    int32_t bands[3];
    int hconv;
    unsigned width;
    const std::vector<uint8_t>* src;
    size_t srcBytes;
    std::vector<uint8_t> dst;
    std::array<uint32_t, 12> digests;
  };
  const Case cases[] = {
      {"K32Ht1x1c_VD", K32Ht1x1c_VD, {15, 3, 1}, 0, 12, &kRun, kRun.size(),
       {0xFC, 0x40, 0x03, 0x80, 0xFF, 0xF8, 0xBF, 0xFF, 0x80, 0xFF, 0xF8, 0x80, 0x03, 0x80, 0xFF, 0xE4, 0x00, 0x02, 0x40, 0xFF},
       {0x08125732, 0xD2CBFF64, 0x09A1CEFB, 0x2CE438E1, 0xFC199769, 0x3CE50626, 0x16B69D19, 0x3EAAF790, 0x0CA81423, 0x61B7067A, 0x9E9442DC, 0x662E2B80}},
      {"K32Ht2x1c_VD", K32Ht2x1c_VD, {14, 3, 0}, 0, 12, &kRun, kRun.size(),
       {0xFC, 0x40, 0x03, 0x80, 0xFF, 0xF8, 0xBF, 0xFF, 0x80, 0xFF, 0xFC, 0x80, 0x03, 0x80, 0xFF, 0xE4, 0x00, 0x02, 0x40, 0xFF},
       {0x3FBB7CE6, 0xA9A924D4, 0x936FAEF7, 0xBDA2C891, 0xD1C1D457, 0x3CE50626, 0x833B3236, 0xB556C618, 0xA8F6221B, 0x61B7067A, 0xE3B1713F, 0xE616AA3B}},
      {"K32Ht2x1c_VD2", K32Ht2x1c_VD2, {14, 3, 0}, 0, 12, &kRun, kRun.size(),
       {0xFC, 0x40, 0x03, 0x80, 0xFF, 0xF8, 0xBE, 0xEE, 0x40, 0xFF, 0xF8, 0x80, 0x03, 0x80, 0xFF, 0xE4, 0x00, 0x02, 0x40, 0xFF},
       {0x905C3F5C, 0x08FE6E2F, 0x26D0CC0F, 0xC7FF25AA, 0x3FDFBC59, 0xA3AE67F6, 0xA3990A13, 0x8A34209E, 0xA8F6221B, 0x61B7067A, 0xF09A0345, 0x8FB240C6}},
      {"K32Ht4x1c_VD", K32Ht4x1c_VD, {0, 0, 0}, 0, 12, &kRun, kRun.size(),
       {0xFC, 0x40, 0x03, 0x80, 0xFF, 0xF8, 0xBF, 0xFF, 0x80, 0xFF, 0xFC, 0x80, 0x03, 0x80, 0xFF, 0xE8, 0x00, 0x02, 0x40, 0xFF},
       {0x68152E38, 0xF2A7B014, 0xC1ED0B6F, 0x1E5F5684, 0x2FA7F69D, 0x3CE50626, 0xB31F8996, 0x3B7DA2E3, 0xA8F6221B, 0x61B7067A, 0xC7471972, 0xDAB54494}},
      {"K32Ht1x2c_VD", K32Ht1x2c_VD, {111, 8, 2}, 0, 12, &kRun, kRun.size(),
       {0xFC, 0x40, 0x03, 0x80, 0xFF, 0xF8, 0xBF, 0xFF, 0x80, 0xFF, 0xFC, 0x80, 0x03, 0x80, 0xFF, 0xE4, 0x00, 0x02, 0x40, 0xFF},
       {0xF7A1554B, 0xF60C6AE4, 0x8EE074DD, 0x8694A4FB, 0xBF990341, 0x3CE50626, 0x6D9AFE50, 0x553215AF, 0x7372F25C, 0x61B7067A, 0x62E4DE00, 0xD7FA387F}},
      // Black beside grey or white gives the black-edge dot (a small black dot); black beside black is plain.
      {"K32Ht1x2c_VD, two pixels a dot", K32Ht1x2c_VD, {111, 8, 2}, -1, 6, &kPairs, kPairs.size(),
       {0xFF, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0x38, 0xFF, 0xFF, 0xFF, 0xFF, 0x28, 0xFF, 0xFF, 0xFF, 0xD6, 0x14, 0xFF, 0xFF, 0xFF},
       {0xE1C01B0C, 0xFC8E4387, 0x6D5B59EE, 0xF1982BFD, 0xD9EF5A95, 0x2D7389A6, 0xE5B6EE07, 0x9249CFC4, 0xEFE5517D, 0x886A9D7F, 0x3AB6D6D8, 0x75FF1312}},
      {"K32Ht1x1c_VD, a pixel for two dots", K32Ht1x1c_VD, {15, 3, 1}, 1, 5, &kRun, 9,
       {0xFE, 0xC0, 0xFF, 0xFF, 0xFF, 0xFB, 0x80, 0xFF, 0xFF, 0xFF, 0xFB, 0xC0, 0xFF, 0xFF, 0xFF, 0xE6, 0x40, 0xFF, 0xFF, 0xFF},
       {0xEB3238F7, 0x5E2E3F4E, 0xEDDFE6C0, 0xBD692BF0, 0x2D62FA65, 0x845DBD78, 0x8F471B52, 0x358F8F1B, 0x87B5973A, 0xF75D1786, 0x5BD27548, 0x8B82A17B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KernelState st(kPlane, 4, 2);
    std::vector<uint16_t> matrix(1024);
    for (size_t i = 0; i < matrix.size(); ++i) matrix[i] = static_cast<uint16_t>((i * 389) % 1024);
    st.setMatrix(64, 16, matrix);  // 1024 cells: matrix values are taken down by 2 bits
    st.s().ht_info.hconv = c.hconv;
    for (int k = 0; k < 3; ++k) st.s().band_thr[k] = c.bands[k];
    prepareWorked(st, 12);
    for (int L = 0; L < 256; ++L) {
      const int large = L >= 160 ? (L - 160) * 2 : 0;
      const int medium = L >= 60 ? std::min(255, (L - 60) * 2) : 0;
      st.setRatio(L, static_cast<uint8_t>(std::min(255, L * 3)), static_cast<uint8_t>(medium),
                  static_cast<uint8_t>(large));
    }
    std::vector<uint8_t> dst(20, 0xFF);
    auto src = exact(*c.src, c.srcBytes);
    // From x = 1 (bit pair 1 of the first byte); planes 5 bytes apart.
    ASSERT_EQ(c.kernel(st.ht(), src.get(), dst.data(), 5, 1, c.width, 1, 1, 5, 0, nullptr), HT_OK);
    EXPECT_EQ(dst, c.dst);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(digest(st, k + 1), c.digests[static_cast<size_t>(k)]) << "line " << k + 1;
  }
}

// One or a few dots on line 1 with a 1 x 1 matrix of value 0 (modulation +24, even), a grid that is zero
// but for the nodes a case sets, the pre-table {level / 8, 255} (no rounding up) and no reset (the call
// before ended at x = 0 of the same line).
struct FrontCase {
  const char* what;
  std::vector<uint8_t> src;
  std::vector<std::pair<std::array<int, 3>, std::array<uint8_t, 4>>> nodes;
  std::vector<std::pair<int, int16_t>> thr;  // thresholds other than 255
  int32_t prefill;                           // every entry of every error line
  std::vector<uint8_t> planes;               // first byte of planes 0..3
  int line;                                  // the error line checked
  int from;                                  // first entry checked
  std::vector<int32_t> entries;
};

KernelState frontState(int bits, const FrontCase& c) {
  KernelState st(kPlane, 4, bits);
  for (const auto& [at, inks] : c.nodes) st.setNode(at[0], at[1], at[2], inks[0], inks[1], inks[2], inks[3]);
  st.thr().assign(256, 255);
  for (const auto& [level, t] : c.thr) st.thr()[static_cast<size_t>(level)] = t;
  st.fillLines(c.prefill);
  st.s().last_y = 1;
  st.s().last_x_end = 0;
  return st;
}

void runFront(HalftoneKernel kernel, KernelState& st, const FrontCase& c) {
  auto src = exact(c.src, c.src.size());
  std::vector<uint8_t> dst(16, 0);
  ASSERT_EQ(kernel(st.ht(), src.get(), dst.data(), 4, 0, static_cast<unsigned>(c.src.size() / 3), 0, 1, 1, 0,
                   nullptr),
            HT_OK);
  EXPECT_EQ((std::vector<uint8_t>{dst[0], dst[4], dst[8], dst[12]}), c.planes);
  EXPECT_EQ(st.errRange(c.line, c.from, c.from + static_cast<int>(c.entries.size())), c.entries);
}

TEST(ColourOneBit, FrontEndRules) {
  const FrontCase cases[] = {
      // Cyan 100 without a dot spreads 400/400/800 below and 800/400 ahead with a carry of 400; the white
      // dots after it take the carry (x = 1) and then 0 (x = 2), dropping what was ahead.
      {"white after ink", pixels({{0, 0, 0}, {255, 255, 255}, {255, 255, 255}}), {{{0, 0, 0}, {100, 0, 0, 0}}},
       {}, 0, {0, 0, 0, 0}, 1, -2, {400, 400, 800, 400, 0, 0}},
      // Magenta tests against threshold minus modulation (90 - 24), cyan plus (90 + 24): at 100 magenta
      // prints (e = -155) and cyan does not (e = 100).
      {"magenta favoured where the others are held back", pixels({{0, 0, 0}}), {{{0, 0, 0}, {100, 100, 0, 0}}},
       {{100, 90}}, 0, {0x00, 0x80, 0, 0}, 2, -2, {-620, -620, -1240, -1240, -620, 0}},
      // Cyan 200, then a neighbouring cell (100) smoothed to 150, then the next neighbour (0) smoothed to 75,
      // then a cell five steps away (50) taken as it is.
      {"smoothing between neighbouring cells", pixels({{0, 0, 0}, {8, 8, 8}, {16, 16, 16}, {40, 0, 0}}),
       {{{0, 0, 0}, {200, 0, 0, 0}}, {{1, 1, 1}, {100, 0, 0, 0}}, {{5, 0, 0}, {50, 0, 0, 0}}}, {}, 0,
       {0, 0, 0, 0}, 1, -2, {800, 1600, 3000, 3448, 2448, 1496, 1496, 448, 0, 0}},
      // Zero cyan before any ink drops its error (x = 0); after the ink at x = 1, four zero dots are still
      // diffused, and at threshold -30 print (x = 2, 3, 4: spread far with 2/32 lost); the fifth (x = 6)
      // drops again.
      {"ink history", pixels({{0, 0, 35}, {0, 0, 0}, {0, 0, 35}, {0, 0, 35}, {0, 0, 35}, {0, 0, 35}, {0, 0, 35}}),
       {{{0, 0, 0}, {100, 0, 0, 0}}}, {{0, -30}}, 320, {0x38, 0, 0, 0}, 1, -16,
       {320,  320,  320,  320,  102,  -137, -397, -397, -397, -397, -397, -397, -397, -397, -397, 43,
        -277, 163,  -277, -769, -603, -364, 0,    -449, -397, -397, -397, -397, -397, -397, -397, -397,
        -397, -179, 60,   320,  320,  320,  320,  320}},
  };
  for (const FrontCase& c : cases) {
    SCOPED_TRACE(c.what);
    KernelState st = frontState(1, c);
    runFront(K32Ht1x1c, st, c);
  }
}

TEST(ColourTwoBit, FrontEndRules) {
  const FrontCase cases[] = {
      // Cyan and magenta at 50 with only small dots (amount 50, threshold 50): cyan's threshold is lowered
      // by the modulation (26) and prints, magenta's raised (74) and does not.
      {"cyan takes the negated modulation", pixels({{0, 0, 0}}), {{{0, 0, 0}, {50, 50, 0, 0}}}, {{50, 50}}, 0,
       {0x40, 0x00, 0, 0}, 3, -2, {-820, -820, -1640, -1640, -820, 0}},
      // Cyan 200 (small amount 200, no dot), white, then cyan 100 in the neighbouring cell, smoothed with the
      // dot before the white to 150.
      {"white keeps the smoothing", pixels({{0, 0, 0}, {255, 255, 255}, {8, 8, 8}}),
       {{{0, 0, 0}, {200, 0, 0, 0}}, {{1, 1, 1}, {100, 0, 0, 0}}}, {}, 0, {0, 0, 0, 0}, 3, -2,
       {800, 800, 2300, 1500, 1400, 1400, 700}},
      // Cyan 100 then five zero dots: the fifth (x = 5) and later are idle and take only the carry.
      {"idle after five zero amounts", pixels({{0, 0, 0}, {0, 0, 35}, {0, 0, 35}, {0, 0, 35}, {0, 0, 35},
                                               {0, 0, 35}, {0, 0, 35}}),
       {{{0, 0, 0}, {100, 0, 0, 0}}}, {}, 320, {0, 0, 0, 0}, 3, -2,
       {760, 912, 1316, 1100, 528, 344, 160, 0, 0, 320, 320, 320}},
  };
  for (const FrontCase& c : cases) {
    SCOPED_TRACE(c.what);
    KernelState st = frontState(2, c);
    for (int L = 0; L < 256; ++L) st.setRatio(L, static_cast<uint8_t>(L), 0, 0);  // small dots only
    runFront(K32Ht1x1c_VD, st, c);
  }
}

// Grid rounding with the matrix as dither: level 4 lies halfway between nodes 0 and 8 (weight 127), so it
// moves up to node 1 where the scaled matrix value reaches 127; level 8 is a node and never moves.
TEST(ColourTwoBit, GridRoundingFollowsTheMatrix) {
  const struct {
    uint8_t level;
    uint16_t matrix;
    uint8_t plane0;
  } cases[] = {{4, 128, 0xC0}, {4, 126, 0x00}, {8, 254, 0xC0}};
  for (const auto& c : cases) {
    KernelState st(kPlane, 4, 2);
    setRealPreTable(st);
    st.setNode(1, 1, 1, 255, 0, 0, 0);
    st.setRatio(255, 0, 0, 255);
    st.thr().assign(256, 0);
    st.setMatrix(1, 1, {c.matrix});
    const uint8_t src[3] = {c.level, c.level, c.level};
    std::vector<uint8_t> dst(16, 0);
    ASSERT_EQ(K32Ht1x1c_VD(st.ht(), src, dst.data(), 4, 0, 1, 0, 1, 1, 0, nullptr), HT_OK);
    EXPECT_EQ(dst[0], c.plane0) << int{c.level} << " at " << c.matrix;
  }
}

// A run far longer than one line of the tests above, on a fresh state, line 7: the whole of every error
// line and the output, by digest.
TEST(ColourTwoBit, LongRun) {
  constexpr int kLong = 608;
  struct Case {
    const char* what;
    HalftoneKernel kernel;
    int32_t bands[3];
    int hconv;
    uint32_t output;
    std::array<uint32_t, 12> lines;
  };
  const Case cases[] = {
      {"K32Ht1x1c_VD", K32Ht1x1c_VD, {15, 3, 1}, 0, 0xD5CEB831,
       {0x3C938F24, 0x7E093255, 0xB0A65BFD, 0xA03ADE67, 0x5A41B14D, 0xA09CA955, 0x79A2D1E1, 0x13BA698F,
        0x92C008B9, 0xF0893FC5, 0x67A153EA, 0xDA5C2147}},
      {"K32Ht1x2c_VD, two pixels a dot", K32Ht1x2c_VD, {111, 8, 2}, -1, 0xDF8682AC,
       {0x0AA49B42, 0x38E69328, 0xE9E3E387, 0x9127B2D5, 0x6B01AD35, 0xD2F8C040, 0xA6441900, 0x5CF094BA,
        0x59955B2F, 0xF0893FC5, 0xCBA08152, 0x5C49EFCF}},
  };
  auto fnv = [](uint32_t h, uint32_t v) {
    for (int k = 0; k < 4; ++k) {
      h ^= (v >> (8 * k)) & 0xFF;
      h *= 0x01000193u;
    }
    return h;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KernelState st(kLong, 4, 2);
    std::vector<uint16_t> matrix(1024);
    for (size_t i = 0; i < matrix.size(); ++i) matrix[i] = static_cast<uint16_t>((i * 389) % 1024);
    st.setMatrix(64, 16, matrix);
    st.s().ht_info.hconv = c.hconv;
    for (int k = 0; k < 3; ++k) st.s().band_thr[k] = c.bands[k];
    setRealPreTable(st);
    setLinearGrid(st);
    for (int a = 0; a < 256; ++a) st.thr()[static_cast<size_t>(a)] = static_cast<int16_t>(60 + (a * 37) % 90);
    for (int L = 0; L < 256; ++L) {
      const int large = L >= 160 ? (L - 160) * 2 : 0;
      const int medium = L >= 60 ? std::min(255, (L - 60) * 2) : 0;
      st.setRatio(L, static_cast<uint8_t>(std::min(255, L * 3)), static_cast<uint8_t>(medium),
                  static_cast<uint8_t>(large));
    }
    const unsigned width = 600;
    const size_t count = c.hconv == -1 ? 2 * width : width;
    std::vector<uint8_t> src;
    for (size_t i = 0; i < count; ++i) {
      const bool white = i % 37 == 0;
      src.push_back(white ? 255 : static_cast<uint8_t>(i * 7 % 256));
      src.push_back(white ? 255 : static_cast<uint8_t>((i * 13 + 50) % 256));
      src.push_back(white ? 255 : static_cast<uint8_t>((i * 3 + 100) % 256));
    }
    auto in = exact(src, src.size());
    std::vector<uint8_t> dst(kLong, 0xFF);
    ASSERT_EQ(c.kernel(st.ht(), in.get(), dst.data(), kLong / 4, 0, width, 3, 1, 7, 0, nullptr), HT_OK);
    uint32_t h = 0x811C9DC5u;
    for (uint8_t b : dst) h = fnv(h, b);
    EXPECT_EQ(h, c.output);
    for (int k = 0; k < 12; ++k) {
      uint32_t hl = 0x811C9DC5u;
      for (int32_t v : st.rawLine(k + 1)) hl = fnv(hl, static_cast<uint32_t>(v));
      EXPECT_EQ(hl, c.lines[static_cast<size_t>(k)]) << "line " << k + 1;
    }
  }
}

}  // namespace
