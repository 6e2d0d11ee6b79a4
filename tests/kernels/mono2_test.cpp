// Two-bit mono kernels: a worked run per member (exact output bytes and all three error lines) and the
// rules of the cascade and the dithered level one dot at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <tuple>
#include <vector>

#include "kernel_state.h"

namespace {

constexpr int kPlane = 16;

// Dot amounts by level: large from 160, medium from 60, small from 1.
void setAmounts(KernelState& st) {
  for (int L = 0; L < 256; ++L) {
    const int large = L >= 160 ? (L - 160) * 2 : 0;
    const int medium = L >= 60 ? std::min(255, (L - 60) * 2) : 0;
    const int small = std::min(255, L * 3);
    st.setRatio(L, static_cast<uint8_t>(small), static_cast<uint8_t>(medium), static_cast<uint8_t>(large));
  }
}

// Raster line 3 after line 2 ran to the end of the plane: the every-line policy clears [0, x0) only, so the
// error left in the lines from x0 on is read back. Matrix row 1: +20 even, +20 odd, -20 even, -24 odd; the
// dither offset (matrix value 24 columns on, modulo 2) is the same parity. Levels 255 - grey, dithered
// by one step.
KernelState worked(const int32_t (&bands)[3], int hconv) {
  KernelState st(kPlane, 0, 2);
  st.setMatrix(4, 2, {0x00, 0x81, 0x83, 0xF8, 0x10, 0x11, 0x90, 0xFF});
  st.s().ht_info.hconv = hconv;
  for (int k = 0; k < 3; ++k) st.s().band_thr[k] = bands[k];
  st.s().last_y = 2;
  st.s().last_x_end = kPlane;
  for (int x = -HT_ERROR_MARGIN; x < kPlane + HT_ERROR_MARGIN; ++x) {
    st.err(1, x) = ((x + 32) * 53) % 400 - 200;
    st.err(2, x) = ((x + 32) * 29) % 300 - 150;
    st.err(3, x) = ((x + 32) * 17) % 500 - 250;
  }
  std::vector<int16_t> table = {255};
  for (int g = 0; g < 256; ++g) table.push_back(static_cast<int16_t>(255 - g));
  table.push_back(0);
  st.setDitheredLevels(2, table);
  setAmounts(st);
  for (int a = 0; a < 256; ++a) st.thr()[static_cast<size_t>(a)] = static_cast<int16_t>(60 + (a * 37) % 90);
  return st;
}

struct RunCase {
  const char* what;
  HalftoneKernel kernel;
  int32_t bands[3];
  int hconv;
  unsigned width;
  std::vector<uint8_t> src;
  std::vector<uint8_t> dst;
  std::array<std::vector<int32_t>, 3> lines;  // entries -24 .. 35 of the large, medium and small lines
};

const RunCase kRuns[] = {
    {"KHalftoneMono1x1_VD", KHalftoneMono1x1_VD, {15, 3, 1}, 0, 9, {0, 30, 90, 128, 170, 200, 240, 255, 60},
     {0xFF, 0xA5, 0x08, 0xFF},
     {{{-176, -123, -70, -17, 36, 89, 142, 195, -152, -99, -46, 7, 60, 113, 166,
       -181, -128, -75, -22, 31, 84, 137, 190, -157, -260, -820, -1192, -1492, -784, -112,
       0, 0, 292, 292, 584, 663, 424, 185, -162, -109, -56, -3, 50, 103, 156,
       -191, -138, -85, -32, 21, 74, 127, 180, -167, -114, -61, -8, 45, 98, 151},
      {82, 111, 140, -131, -102, -73, -44, -15, 14, 43, 72, 101, 130, -141, -112,
       -83, -54, -25, 4, 33, 62, 91, 120, 149, 0, 0, -208, -734, -816, -1164,
       -404, 60, -16, -16, -32, -135, -90, -45, -16, 13, 42, 71, 100, 129, -142,
       -113, -84, -55, -26, 3, 32, 61, 90, 119, 148, -123, -94, -65, -36, -7},
      {-114, -97, -80, -63, -46, -29, -12, 5, 22, 39, 56, 73, 90, 107, 124,
       141, 158, 175, 192, 209, 226, 243, -240, -223, 0, 0, -86, -121, -158, -530,
       -348, -696, -124, 0, 24, 5, -2, 15, 32, 49, 66, 83, 100, 117, 134,
       151, 168, 185, 202, 219, 236, -247, -230, -213, -196, -179, -162, -145, -128, -111}}}},
    {"KHalftoneMono2x1_VD", KHalftoneMono2x1_VD, {14, 3, 0}, 0, 9, {0, 30, 90, 128, 170, 200, 240, 255, 60},
     {0xFF, 0xA5, 0x08, 0xFF},
     {{{-176, -123, -70, -17, 36, 89, 142, 195, -152, -99, -46, 7, 60, 113, 166,
       -181, -128, -75, -22, 31, 84, 137, 60, -549, -522, -820, -820, -820, -596, 0,
       0, 292, 292, 292, 584, 663, 424, 185, -162, -109, -56, -3, 50, 103, 156,
       -191, -138, -85, -32, 21, 74, 127, 180, -167, -114, -61, -8, 45, 98, 151},
      {82, 111, 140, -131, -102, -73, -44, -15, 14, 43, 72, 101, 130, -141, -112,
       -83, -54, -25, 4, 33, 62, 91, 120, 149, -88, -340, -460, -586, -552, -552,
       -256, -8, -16, -16, -16, -119, -90, -53, -24, 13, 42, 71, 100, 129, -142,
       -113, -84, -55, -26, 3, 32, 61, 90, 119, 148, -123, -94, -65, -36, -7},
      {-114, -97, -80, -63, -46, -29, -12, 5, 22, 39, 56, 73, 90, 107, 124,
       141, 158, 175, 192, 209, 226, 243, -240, -223, 0, 0, -100, -323, -346, -398,
       -272, -272, -112, 0, -53, -260, -2, 15, 32, 49, 66, 83, 100, 117, 134,
       151, 168, 185, 202, 219, 236, -247, -230, -213, -196, -179, -162, -145, -128, -111}}}},
    {"KHalftoneMono2x1_VD2", KHalftoneMono2x1_VD2, {14, 3, 0}, 0, 9, {0, 30, 90, 128, 170, 200, 240, 255, 60},
     {0xFE, 0x94, 0x08, 0xFF},
     {{{-176, -123, -70, -17, 36, 89, 142, 195, -152, -99, -46, 7, 60, 113, 166,
       -181, -128, -75, -22, 31, 84, -503, -450, -797, -640, -964, -596, 44, -104, 0,
       0, 292, 292, 292, 584, 663, 424, 185, -162, -109, -56, -3, 50, 103, 156,
       -191, -138, -85, -32, 21, 74, 127, 180, -167, -114, -61, -8, 45, 98, 151},
      {82, 111, 140, -131, -102, -73, -44, -15, 14, 43, 72, 101, 130, -141, -112,
       -83, -54, -25, 4, 33, 62, 91, -394, -1025, -1174, -1174, -1720, -2088, -1330, -674,
       -486, -518, -518, -1036, -1036, -1139, -1110, -563, -534, -505, 42, 71, 100, 129, -142,
       -113, -84, -55, -26, 3, 32, 61, 90, 119, 148, -123, -94, -65, -36, -7},
      {-114, -97, -80, -63, -46, -29, -12, 5, 22, 39, 56, 73, 90, 107, 124,
       141, 158, 175, 192, 209, 226, 243, -240, -223, -526, -1108, -1194, -1229, -1764, -1824,
       -926, 182, 40, 0, -376, -977, -2, 15, 32, 49, 66, 83, 100, 117, 134,
       151, 168, 185, 202, 219, 236, -247, -230, -213, -196, -179, -162, -145, -128, -111}}}},
    {"KHalftoneMono4x1_VD", KHalftoneMono4x1_VD, {0, 0, 0}, 0, 9, {0, 30, 90, 128, 170, 200, 240, 255, 60},
     {0xFF, 0xA5, 0x08, 0xFF},
     {{{-176, -123, -70, -17, 36, 89, 142, 195, -152, -99, -46, 7, 60, 113, 166,
       -181, -193, -267, -214, -161, -108, -120, -194, -541, -378, -378, -378, -248, 12, 0,
       134, 134, 134, 134, 134, 423, 476, 326, -28, -109, -56, -3, 50, 103, 156,
       -191, -138, -85, -32, 21, 74, 127, 180, -167, -114, -61, -8, 45, 98, 151},
      {82, 111, 140, -131, -102, -73, -44, -15, 14, 43, 72, 101, 130, -141, -112,
       -83, -54, -25, -40, -134, -105, -76, -47, -62, -344, -344, -290, -292, -258, -180,
       66, -20, -20, -20, -20, -290, -261, -232, -203, -130, 32, 61, 90, 119, -152,
       -113, -84, -55, -26, 3, 32, 61, 90, 119, 148, -123, -94, -65, -36, -7},
      {-114, -97, -80, -63, -46, -29, -12, 5, 22, 39, 56, 73, 90, 107, 124,
       141, 158, 175, 192, 209, 219, 143, -340, -323, -100, -107, -286, -321, -250, -246,
       -120, -106, 80, 0, 42, -17, -115, -85, -68, -51, -34, -10, 100, 117, 134,
       151, 168, 185, 202, 219, 236, -247, -230, -213, -196, -179, -162, -145, -128, -111}}}},
    {"KHalftoneMono1x2_VD", KHalftoneMono1x2_VD, {111, 8, 2}, 0, 9, {0, 30, 90, 128, 170, 200, 240, 255, 60},
     {0xFF, 0xA5, 0x08, 0xFF},
     {{{-176, -123, -70, -17, 36, 89, 142, 195, -152, -99, -46, 7, 60, 113, 166,
       -181, -128, -75, -22, 31, 84, 137, 190, -157, 0, -520, -1604, -1604, -1120, -36,
       0, 0, 292, 292, 584, 663, 424, 185, -162, -109, -56, -3, 50, 103, 156,
       -191, -138, -85, -32, 21, 74, 127, 180, -167, -114, -61, -8, 45, 98, 151},
      {82, 111, 140, -131, -102, -73, -44, -15, 14, 43, 72, 101, 130, -141, -112,
       -83, -54, -25, 4, 33, 62, 91, 120, 149, 0, 0, -32, -386, -1296, -1232,
       -496, 128, 0, -32, -32, -119, -90, -45, -16, 13, 42, 71, 100, 129, -142,
       -113, -84, -55, -26, 3, 32, 61, 90, 119, 148, -123, -94, -65, -36, -7},
      {-114, -97, -80, -63, -46, -29, -12, 5, 22, 39, 56, 73, 90, 107, 124,
       141, 158, 175, 192, 209, 226, 243, -240, -223, 0, 0, -86, -121, -130, -182,
       -742, -676, -224, 132, 15, -4, -2, 15, 32, 49, 66, 83, 100, 117, 134,
       151, 168, 185, 202, 219, 236, -247, -230, -213, -196, -179, -162, -145, -128, -111}}}},
    {"KHalftoneMono1x2_VD, two pixels a dot", KHalftoneMono1x2_VD, {111, 8, 2}, -1, 6, {0, 255, 100, 155, 30, 40, 255, 255, 127, 128, 90, 90},
     {0xFE, 0xCA, 0xFF, 0xFF},
     {{{-176, -123, -70, -17, 36, 89, 142, 195, -152, -99, -46, 7, 60, 113, 166,
       -181, -128, -75, -22, 31, 84, 137, 190, -157, 0, -520, -520, -1544, -1024, -1000,
       24, 48, -32, -3, 26, 79, 132, 185, -162, -109, -56, -3, 50, 103, 156,
       -191, -138, -85, -32, 21, 74, 127, 180, -167, -114, -61, -8, 45, 98, 151},
      {82, 111, 140, -131, -102, -73, -44, -15, 14, 43, 72, 101, 130, -141, -112,
       -83, -54, -25, 4, 33, 62, 91, 120, 149, 0, 0, -568, -536, -673, -920,
       -1376, -1376, -578, -89, -132, -103, -74, -45, -16, 13, 42, 71, 100, 129, -142,
       -113, -84, -55, -26, 3, 32, 61, 90, 119, 148, -123, -94, -65, -36, -7},
      {-114, -97, -80, -63, -46, -29, -12, 5, 22, 39, 56, 73, 90, 107, 124,
       141, 158, 175, 192, 209, 226, 243, -240, -223, 0, 0, -86, -121, -130, 0,
       -52, -70, -140, -53, -36, -19, -2, 15, 32, 49, 66, 83, 100, 117, 134,
       151, 168, 185, 202, 219, 236, -247, -230, -213, -196, -179, -162, -145, -128, -111}}}},
};

TEST(MonoTwoBit, WorkedRuns) {
  for (const RunCase& c : kRuns) {
    SCOPED_TRACE(c.what);
    KernelState st = worked(c.bands, c.hconv);
    auto src = std::make_unique<uint8_t[]>(c.src.size());  // exactly what the run reads
    std::copy(c.src.begin(), c.src.end(), src.get());
    std::vector<uint8_t> dst(4, 0xFF);
    // Dots x = 2 .. from bit pair 2 of the first byte.
    ASSERT_EQ(c.kernel(st.ht(), src.get(), dst.data(), 0, 2, c.width, 2, 1, 3, 0, nullptr), HT_OK);
    EXPECT_EQ(dst, c.dst);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(st.errRange(k + 1, -24, 36), c.lines[static_cast<size_t>(k)]) << "line " << k + 1;
    EXPECT_EQ(st.s().last_y, 3);
    EXPECT_EQ(st.s().last_x_end, static_cast<int32_t>(2 + c.width));
  }
}

// One dot at x = 0 on line 1 of a fresh state with a 1 x 1 matrix of value 0 (modulation +24, even), the
// level table the identity (R = 1) and the amounts of level L set by each case.
struct DotCase {
  const char* what;
  HalftoneKernel kernel;
  uint8_t grey;
  uint8_t aS, aM, aL;
  int16_t thr;                   // threshold of every amount
  std::array<int32_t, 3> at0;    // large, medium, small error at x = 0 before the call
  uint8_t code;                  // the dot's two bits
  std::array<std::vector<int32_t>, 3> lines;  // entries -1 .. 2 afterwards
};

TEST(MonoTwoBit, CascadeRules) {
  const DotCase cases[] = {
      {"white never prints, the error at x is dropped", KHalftoneMono1x1_VD, 255, 255, 255, 255, -500,
       {3200, 3200, 3200}, 0, {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}}},
      // aL = 0 and aM = 0 drop their lines; the small line spreads 10 + (64 + 16) >> 5 = 12 without a dot:
      // leaning back, 12/32 below x.
      {"zero amounts drop, the small line spreads", KHalftoneMono1x1_VD, 100, 10, 0, 0, 200, {640, 640, 64}, 0,
       {{{0, 0, 0, 0}, {0, 0, 0, 0}, {48, 144, 96, 48}}}},
      // The large test ignores the modulation: v = 100 + 2 > thr 101, though thr + 24 would not be passed.
      // e = 102 - 255 = -153 spreads over the large line (band 1: 4/32 carry, dropped at the end of the run);
      // the medium and small errors at x are split: half stays, half moves to x + 1.
      {"large dot splits the other lines", KHalftoneMono1x1_VD, 100, 50, 50, 100, 101, {64, 7, -9}, 3,
       {{{-612, -1224, -1224, -612}, {0, 3, 3, 0}, {0, -5, -5, 0}}}},
      // A medium dot at the threshold plus modulation: equality does not fire, one more does.
      {"equality does not fire", KHalftoneMono1x1_VD, 100, 0, 100, 0, 76, {0, 0, 0}, 0,
       {{{0, 0, 0, 0}, {400, 800, 800, 400}, {0, 0, 0, 0}}}},
      {"one above fires a medium dot", KHalftoneMono1x1_VD, 100, 0, 101, 0, 76, {0, 0, 64}, 2,
       {{{0, 0, 0, 0}, {-616, -1232, -1232, -616}, {0, 32, 32, 0}}}},
      // 2880x720: a small dot at amount 1 spreads half-units far out (large and medium errors far below their
      // thresholds are dropped at amount 0); amount 1 without a dot takes the short switched filter.
      {"2880: small dot at amount 1", KHalftoneMono4x1_VD, 100, 1, 0, 0, -100, {-6400, -6400, 0}, 1,
       {{{0, 0, 0, 0}, {0, 0, 0, 0}, {-254, -127, -254, -254}}}},
      {"2880: amount 1 without a dot", KHalftoneMono4x1_VD, 100, 1, 0, 1, 200, {0, 0, 0}, 0,
       {{{4, 8, 8, 4}, {0, 0, 0, 0}, {4, 8, 8, 4}}}},
  };
  for (const DotCase& c : cases) {
    SCOPED_TRACE(c.what);
    KernelState st(kPlane, 0, 2);
    std::vector<int16_t> identity;
    for (int g = 0; g < 256; ++g) identity.push_back(static_cast<int16_t>(g));
    identity.push_back(0);
    st.setDitheredLevels(1, identity);
    st.setRatio(c.grey, c.aS, c.aM, c.aL);
    st.thr().assign(256, c.thr);
    st.s().band_thr[0] = 15;
    st.s().band_thr[1] = 3;
    st.s().band_thr[2] = 1;
    // Line 1 of a fresh state clears every line, so the starting error is set between reset and run: the
    // call before it (same line, ending at x = 0) makes the reset clear nothing.
    st.s().last_y = 1;
    st.s().last_x_end = 0;
    for (int k = 0; k < 3; ++k) st.err(k + 1, 0) = c.at0[static_cast<size_t>(k)];
    std::vector<uint8_t> dst = {0};
    ASSERT_EQ(c.kernel(st.ht(), &c.grey, dst.data(), 0, 0, 1, 0, 1, 1, 0, nullptr), HT_OK);
    EXPECT_EQ(dst[0], c.code << 6);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(st.errRange(k + 1, -1, 3), c.lines[static_cast<size_t>(k)]) << "line " << k + 1;
  }
}

// The dithered level: entry (matrix value 24 columns on, modulo R) + grey + 1 of the level table.
TEST(MonoTwoBit, DitheredLevelIndex) {
  KernelState st(kPlane, 0, 2);
  std::vector<uint16_t> matrix(32, 0);
  matrix[24] = 7;  // seen from x = 0
  st.setMatrix(32, 1, matrix);
  std::vector<int16_t> table(4 + 256, 0);
  table[104 - 1] = 200;  // entry 104 after the row count
  st.setDitheredLevels(4, table);
  st.setRatio(200, 0, 0, 255);
  st.thr().assign(256, 0);
  const uint8_t grey = 100;
  std::vector<uint8_t> dst = {0};
  ASSERT_EQ(KHalftoneMono1x1_VD(st.ht(), &grey, dst.data(), 0, 0, 1, 0, 1, 1, 0, nullptr), HT_OK);
  EXPECT_EQ(dst[0], 0xC0);  // level 200: a large dot
}

// V == 2H with two pixels a dot: a complementary pair at level 0 prints a small dot whatever the cascade
// decided, and leaves the error lines as the cascade left them.
TEST(MonoTwoBit, ComplementaryPairAtLevelZero) {
  for (const auto& [a, b, code] : {std::tuple{100, 155, 0x40}, std::tuple{100, 154, 0x00}}) {
    KernelState st(kPlane, 0, 2);
    st.s().ht_info.hconv = -1;
    std::vector<int16_t> table(1 + 256, 0);  // every level 0
    st.setDitheredLevels(1, table);
    st.s().band_thr[0] = 111;
    st.s().band_thr[1] = 8;
    st.s().band_thr[2] = 2;
    const uint8_t src[2] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
    std::vector<uint8_t> dst = {0};
    ASSERT_EQ(KHalftoneMono1x2_VD(st.ht(), src, dst.data(), 0, 0, 1, 0, 1, 1, 0, nullptr), HT_OK);
    EXPECT_EQ(dst[0], code) << a << "," << b;
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(st.errRange(k, -1, 2), (std::vector<int32_t>{0, 0, 0}));
  }
}

// A state keeps what it can across calls, but a change of the dot amounts, the thresholds or the first
// band threshold between two lines must act on the next line at once: the second of two long lines on one
// state gives what a fresh state with the new tables and the same error lines gives, and (so that the
// check can fail) not what the old tables give.
TEST(MonoTwoBit, TableChangesBetweenLinesTakeEffect) {
  constexpr int kWide = 96;  // long enough for the lane path
  std::vector<uint8_t> src(kWide);
  for (int i = 0; i < kWide; ++i) src[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 37) % 250);
  auto make = [](KernelState& st) {
    std::vector<uint16_t> matrix(16);
    for (int i = 0; i < 16; ++i) matrix[static_cast<size_t>(i)] = static_cast<uint16_t>((i * 97) % 256);
    st.setMatrix(8, 2, matrix);
    std::vector<int16_t> table = {3};
    for (int i = 0; i < 3 + 256; ++i) table.push_back(static_cast<int16_t>(std::min(255, 255 - i + 3)));
    st.setDitheredLevels(3, table);
    setAmounts(st);
    for (int a = 0; a < 256; ++a) st.thr()[static_cast<size_t>(a)] = static_cast<int16_t>(60 + (a * 37) % 90);
    st.s().band_thr[0] = 15;
    st.s().band_thr[1] = 3;
    st.s().band_thr[2] = 1;
  };
  const struct {
    const char* what;
    void (*change)(KernelState&);
  } cases[] = {
      {"dot amounts", [](KernelState& st) {
         for (int L = 0; L < 256; ++L) st.setRatio(L, static_cast<uint8_t>(L), static_cast<uint8_t>(L / 2), 0);
       }},
      {"thresholds", [](KernelState& st) {
         for (int a = 0; a < 256; ++a) st.thr()[static_cast<size_t>(a)] = static_cast<int16_t>(120 - a % 50);
       }},
      {"first band threshold", [](KernelState& st) { st.s().band_thr[0] = 200; }},
  };
  struct Line {
    std::vector<uint8_t> dots;
    std::vector<std::vector<int32_t>> err;
    bool operator==(const Line& o) const { return dots == o.dots && err == o.err; }
  };
  auto run = [&](KernelState& st, unsigned y) {
    Line out{std::vector<uint8_t>(kWide / 4), {}};
    EXPECT_EQ(KHalftoneMono1x1_VD(st.ht(), src.data(), out.dots.data(), 0, 0, kWide, 0, 1, y, 0, nullptr), HT_OK);
    for (int k = 1; k <= 3; ++k) out.err.push_back(st.errRange(k, -2, kWide + 2));
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KernelState kept(kWide, 0, 2);
    make(kept);
    run(kept, 0);
    const auto between = kept.allLines();
    c.change(kept);
    const Line second = run(kept, 1);
    for (const bool changed : {true, false}) {
      KernelState fresh(kWide, 0, 2);
      make(fresh);
      if (changed) c.change(fresh);
      for (int k = 1; k <= 3; ++k) fresh.rawLine(k) = between[static_cast<size_t>(k - 1)];
      fresh.s().last_y = 0;
      fresh.s().last_x_end = kWide;
      if (changed)
        EXPECT_TRUE(run(fresh, 1) == second);
      else
        EXPECT_FALSE(run(fresh, 1) == second);
    }
  }
}

}  // namespace
