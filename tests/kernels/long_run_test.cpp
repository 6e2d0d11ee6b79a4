// Every two-bit kernel over many lines of a photograph-like picture, each line in three calls that start
// and end inside output bytes, with a gap of lines on the way: a digest of every output byte and of every
// error line at the end. The kernels' arithmetic is exact, so any change to it shows here. Each page runs
// with the state's 256-bit lanes off and, where the processor has them, on: both give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel_state.h"

namespace {

constexpr int kWidth = 701;
constexpr int kLines = 40;

uint32_t fnv(uint32_t h, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) {
    h ^= (v >> (8 * k)) & 0xFF;
    h *= 0x01000193u;
  }
  return h;
}

uint32_t grain(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  return x;
}

// Channel c of pixel (x, y): slow gradients of different slopes, grain, a white pixel now and then and a
// dark patch.
uint8_t picture(int x, int y, int c) {
  if ((x * 31 + y * 17) % 97 == 0) return 255;
  if (x > 500 && x < 540 && y > 10 && y < 30) return static_cast<uint8_t>(c * 5);
  const int v = 30 + (x * (3 + c)) / 12 + y * (2 - c) + static_cast<int>(grain(static_cast<uint32_t>(x * 131 + y * 7919 + c)) % 21) - 10;
  return static_cast<uint8_t>(std::clamp(v % 300, 0, 255));
}

// Tables the engine builds, in shape: rising thresholds, dot amounts by level, a dithering matrix.
void commonTables(KernelState& st, const int32_t (&bands)[3]) {
  for (int k = 0; k < 3; ++k) st.s().band_thr[k] = bands[k];
  for (int a = 0; a < 256; ++a) st.thr()[static_cast<size_t>(a)] = static_cast<int16_t>(a == 0 ? 128 : (2 * a + 128) / 3);
  st.thr()[1] = 30;
  st.thr()[2] = 38;
  for (int L = 0; L < 256; ++L) {
    const int large = L >= 150 ? std::min(255, (L - 150) * 5 / 2) : 0;
    const int medium = L >= 50 ? std::min(255, (L - 50) * 2) : 0;
    st.setRatio(L, static_cast<uint8_t>(std::min(255, L * 3)), static_cast<uint8_t>(medium),
                static_cast<uint8_t>(large));
  }
  std::vector<uint16_t> matrix(64 * 64);
  for (size_t i = 0; i < matrix.size(); ++i) matrix[i] = static_cast<uint16_t>((i * 1409) % matrix.size());
  st.setMatrix(64, 64, matrix);
}

// A matrix wider than the kernels keep a table per column for: each column's values are worked out as the
// run reaches it.
void wideMatrix(KernelState& st) {
  std::vector<uint16_t> matrix(512 * 8);
  for (size_t i = 0; i < matrix.size(); ++i) matrix[i] = static_cast<uint16_t>(grain(static_cast<uint32_t>(i)) % matrix.size());
  st.setMatrix(512, 8, matrix);
}

void colourTables(KernelState& st) {
  static const uint8_t nodes[32] = {0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,
                                    98,  107, 116, 125, 134, 143, 152, 161, 170, 179, 188,
                                    197, 206, 215, 224, 233, 239, 244, 248, 252, 255};
  for (int i = 0, c = 0; i < 256; ++i) {
    if (i == nodes[c]) {
      st.pre()[static_cast<size_t>(i)] = {static_cast<uint8_t>(c), 255};
      ++c;
    } else {
      st.pre()[static_cast<size_t>(i)] = {static_cast<uint8_t>(c - 1),
                                          static_cast<uint8_t>((nodes[c] - i) * 255 / (nodes[c] - nodes[c - 1]))};
    }
  }
  // Inks fall along their axes with a bend; black takes a share of the least of the three.
  for (int r = 0; r < 32; ++r)
    for (int g = 0; g < 32; ++g)
      for (int b = 0; b < 32; ++b) {
        auto ink = [](int n) { return (31 - n) * (31 - n) * 255 / 961; };
        const int c = ink(r), m = ink(g), y = ink(b), k = std::min({c, m, y});
        st.setNode(r, g, b, static_cast<uint8_t>(c - k / 3), static_cast<uint8_t>(m - k / 3),
                   static_cast<uint8_t>(y - k / 3), static_cast<uint8_t>(k * 2 / 3));
      }
}

struct Case {
  const char* what;
  HalftoneKernel kernel;
  int colour;  // 0 mono, 2 or 4 inks
  int32_t bands[3];
  uint32_t output;
  uint32_t lines;
  // Dot amounts that overlap: small large- and medium-dot amounts beside others, so that dots with
  // far-reaching filters are frequent on every line while the ink's other lines spread their errors.
  bool overlapping = false;
  bool wideMatrix = false;
};

uint32_t runPage(const Case& c, int wideLanes, uint32_t& linesDigest) {
  KernelState st(kWidth, c.colour, 2);
  st.s().wide_lanes = wideLanes;
  commonTables(st, c.bands);
  if (c.wideMatrix) wideMatrix(st);
  if (c.overlapping)
    for (int L = 0; L < 256; ++L) {
      const uint32_t g = grain(static_cast<uint32_t>(L));
      st.setRatio(L, static_cast<uint8_t>(std::min(120, L)), static_cast<uint8_t>(g % 40),
                  static_cast<uint8_t>(L < 30 ? 0 : (g >> 8) % 24));
    }
  if (c.colour != 0) {
    colourTables(st);
  } else {
    std::vector<int16_t> table = {255};
    for (int g = 0; g < 256; ++g) table.push_back(static_cast<int16_t>(255 - g));
    table.push_back(0);
    st.setDitheredLevels(2, table);
  }
  const int channels = c.colour != 0 ? 3 : 1;
  const size_t planeBytes = (kWidth + 3) / 4;
  std::vector<uint8_t> dst(planeBytes * 4);
  std::vector<uint8_t> src(static_cast<size_t>(kWidth) * static_cast<size_t>(channels));
  uint32_t out = 0x811C9DC5u;
  for (int y = 0; y < kLines; ++y) {
    if (y >= 20 && y < 23) continue;  // a gap: the next line starts from cleared error lines
    for (int x = 0; x < kWidth; ++x)
      for (int ch = 0; ch < channels; ++ch)
        src[static_cast<size_t>(x * channels + ch)] = picture(x, y, channels == 3 ? ch : 1);
    std::fill(dst.begin(), dst.end(), 0x5A);
    const unsigned cut1 = 1 + static_cast<unsigned>(y * 37 % 200), cut2 = cut1 + 250 + static_cast<unsigned>(y * 11 % 100);
    const unsigned cuts[4] = {0, cut1, cut2, kWidth};
    for (int r = 0; r < 3; ++r) {
      const unsigned x0 = cuts[r], n = cuts[r + 1] - cuts[r];
      EXPECT_EQ(c.kernel(st.ht(), &src[x0 * static_cast<unsigned>(channels)], &dst[x0 / 4], planeBytes,
                         static_cast<int>(x0 % 4), n, x0, 1, static_cast<unsigned>(y), 0, nullptr),
                HT_OK);
    }
    for (uint8_t b : dst) out = fnv(out, b, 1);
  }
  linesDigest = 0x811C9DC5u;
  for (const auto& line : st.allLines())
    for (int32_t v : line) linesDigest = fnv(linesDigest, static_cast<uint32_t>(v), 4);
  return out;
}

TEST(TwoBitKernels, ManyLinesOfAPicture) {
  const Case cases[] = {
      {"K32Ht1x1c_VD", K32Ht1x1c_VD, 4, {15, 3, 1}, 0x56EDD020, 0xA8665846},
      {"K32Ht1x1c_VD, three inks", K32Ht1x1c_VD, 2, {15, 3, 1}, 0x8608B21A, 0xA8665846},
      {"K32Ht2x1c_VD", K32Ht2x1c_VD, 4, {14, 3, 0}, 0x09BDD825, 0xA7F8EC51},
      {"K32Ht2x1c_VD2", K32Ht2x1c_VD2, 4, {14, 3, 0}, 0x60A154E6, 0x2F96D513},
      {"K32Ht2x1c_VD2, three inks", K32Ht2x1c_VD2, 2, {14, 3, 0}, 0xC9282981, 0x2F96D513},
      {"K32Ht4x1c_VD", K32Ht4x1c_VD, 4, {0, 0, 0}, 0x668A3401, 0xFCD2BEA2},
      {"K32Ht4x1c_VD, three inks", K32Ht4x1c_VD, 2, {0, 0, 0}, 0xD1CAD249, 0xFCD2BEA2},
      {"K32Ht1x2c_VD", K32Ht1x2c_VD, 4, {111, 8, 2}, 0x17718A23, 0xE8AE070A},
      {"K32Ht1x1c_VD, overlapping amounts", K32Ht1x1c_VD, 4, {15, 3, 1}, 0x5C7D7511, 0x31E22DB2, true},
      {"K32Ht2x1c_VD2, overlapping amounts", K32Ht2x1c_VD2, 4, {14, 3, 0}, 0x120A08DF, 0xE267D7E8, true},
      {"K32Ht4x1c_VD, overlapping amounts", K32Ht4x1c_VD, 4, {0, 0, 0}, 0x94114760, 0xF31B76C2, true},
      {"KHalftoneMono1x1_VD", KHalftoneMono1x1_VD, 0, {15, 3, 1}, 0xC9172343, 0x99A2CA6E},
      {"KHalftoneMono1x1_VD, matrix 512 wide", KHalftoneMono1x1_VD, 0, {15, 3, 1}, 0xCD828F37, 0x3A9409CE, false, true},
      {"KHalftoneMono2x1_VD", KHalftoneMono2x1_VD, 0, {14, 3, 0}, 0x7927C583, 0x718E0E13},
      {"KHalftoneMono2x1_VD2", KHalftoneMono2x1_VD2, 0, {14, 3, 0}, 0xB7A698FD, 0x83B0AACD},
      {"KHalftoneMono4x1_VD", KHalftoneMono4x1_VD, 0, {0, 0, 0}, 0x57A87A97, 0x0443345C},
      {"KHalftoneMono1x2_VD", KHalftoneMono1x2_VD, 0, {111, 8, 2}, 0xEE7EDAA4, 0xDC2BEEAE},
  };
  // Every path this processor has: four lanes, 256-bit lanes built for AVX2, the same built for AVX-512VL.
  const int wide = ht_wide_lanes_available();
  if (wide == 0) std::printf("this processor has no 256-bit lanes: only the four-lane path runs\n");
  if (wide == 1) std::printf("no AVX-512VL here (or 32-bit code): the lanes' AVX-512VL build is skipped\n");
  const char* const paths[3] = {"", ", 256-bit lanes", ", 256-bit lanes (AVX-512VL)"};
  for (const Case& c : cases)
    for (int lanes = 0; lanes <= wide; ++lanes) {
      SCOPED_TRACE(c.what + std::string(paths[lanes]));
      uint32_t lines = 0;
      const uint32_t output = runPage(c, lanes, lines);
      EXPECT_EQ(output, c.output);
      EXPECT_EQ(lines, c.lines);
    }
}

// The processor check agrees with the compiler's own.
TEST(TwoBitKernels, WideLanesFollowTheProcessor) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#if defined(__x86_64__)
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
#else
  const bool avx512 = false;  // 32-bit code keeps the AVX2 build
#endif
  EXPECT_EQ(ht_wide_lanes_available(), avx512 ? 2 : __builtin_cpu_supports("avx2") ? 1 : 0);
#else
  EXPECT_EQ(ht_wide_lanes_available(), 0);
#endif
}

}  // namespace
