// plugin_i's error-diffusion thresholds, one table per horizontal resolution (and alternate-curve flag
// at 1440 and 2880 dpi). Each is held as its anchor levels and rises smoothly between them: a monotone
// cubic through the anchors, so that a table neither overshoots an anchor nor turns between two, and its
// steps change gradually instead of at a corner. Integer arithmetic throughout, so every build (the 32-bit
// one included) gives the same bytes.
#include <cstddef>
#include <cstdint>

#include "ht3_engine.h"

namespace plugin_i {
namespace {

constexpr int64_t kOne = 65536;  // slopes in 1/65536 of a value a level
constexpr int64_t kAuto = INT64_MIN;

struct Anchor {
  int level;
  int value;
  int64_t slope = kAuto;  // a fixed slope, where two tables must share the curve on
};

// The curves run from level 1; entry 0 is 128 in every table. The 360 and 720 dpi tables agree from level
// 40 on (their common slope at 40 is fixed to that end) and fall back to 128 at 255; the 720 dpi table
// holds 38 from level 2 to 12.
constexpr Anchor k360[] = {{1, 30}, {2, 38}, {8, 61}, {16, 70}, {40, 83, kOne / 2},
                           {64, 95}, {128, 128}, {192, 160}, {254, 214}};
constexpr Anchor k720[] = {{1, 30}, {2, 38}, {12, 38}, {16, 44}, {40, 83, kOne / 2},
                           {64, 95}, {128, 128}, {192, 160}, {254, 214}};
constexpr Anchor k2880Alt[] = {{1, 25},   {2, 32},   {8, 46},   {16, 65}, {64, 145},
                               {128, 223}, {192, 270}, {254, 298}, {255, 298}};
constexpr Anchor k2880[] = {{1, 30},   {2, 36},   {8, 50},   {16, 61}, {64, 119},
                            {128, 161}, {192, 180}, {254, 193}, {255, 193}};
constexpr Anchor k1440Alt[] = {{1, 27},   {2, 29},   {8, 44},   {16, 63}, {64, 99},
                               {128, 147}, {192, 196}, {254, 242}, {255, 243}};
constexpr Anchor k1440[] = {{1, 29},   {2, 35},   {8, 43},   {16, 54}, {64, 87},
                            {128, 125}, {192, 164}, {254, 214}, {255, 215}};

// n / d rounded to the nearest, halves away from zero; d > 0.
int64_t RoundDiv(int64_t n, int64_t d) { return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d)); }

// The slope at anchor k: at either end its span's own; between two spans rising (or falling) alike the
// weighted harmonic mean of theirs, which never exceeds three times the smaller, so the cubic on either
// side stays monotone; 0 where the spans turn or one is flat.
template <size_t N>
int64_t Slope(const Anchor (&a)[N], size_t k) {
  if (a[k].slope != kAuto) return a[k].slope;
  if (k == 0 || k + 1 == N) {
    const size_t s = k == 0 ? 0 : k - 1;
    return RoundDiv((a[s + 1].value - a[s].value) * kOne, a[s + 1].level - a[s].level);
  }
  const int64_t h0 = a[k].level - a[k - 1].level, h1 = a[k + 1].level - a[k].level;
  const int64_t d0 = a[k].value - a[k - 1].value, d1 = a[k + 1].value - a[k].value;
  if (d0 * d1 <= 0) return 0;
  // 3 (h0 + h1) / ((2 h1 + h0) / s0 + (h1 + 2 h0) / s1), the spans' slopes being s0 = d0 / h0, s1 = d1 / h1.
  int64_t num = 3 * (h0 + h1) * d0 * d1 * kOne, den = (2 * h1 + h0) * h0 * d1 + (h1 + 2 * h0) * h1 * d0;
  if (den < 0) num = -num, den = -den;
  return RoundDiv(num, den);
}

template <size_t N>
void Fill(int16_t* out, const Anchor (&a)[N], int last) {
  out[0] = 128;
  for (size_t s = 0; s + 1 < N; ++s) {
    const int64_t l0 = a[s].level, h = a[s + 1].level - l0, v0 = a[s].value, v1 = a[s + 1].value;
    const int64_t m0 = Slope(a, s) * h, m1 = Slope(a, s + 1) * h;
    const int64_t lo = v0 < v1 ? v0 : v1, hi = v0 < v1 ? v1 : v0;
    for (int64_t j = 0; j <= h; ++j) {
      // The cubic Hermite form at t = j / h, all terms scaled by h^3 and kOne.
      const int64_t j2 = j * j, j3 = j2 * j, h2 = h * h, h3 = h2 * h;
      const int64_t p = (2 * j3 - 3 * j2 * h + h3) * v0 * kOne + (j3 - 2 * j2 * h + j * h2) * m0 +
                        (3 * j2 * h - 2 * j3) * v1 * kOne + (j3 - j2 * h) * m1;
      int64_t v = RoundDiv(p, h3 * kOne);
      v = v < lo ? lo : v > hi ? hi : v;
      out[l0 + j] = static_cast<int16_t>(v);
    }
  }
  if (last >= 0) out[255] = static_cast<int16_t>(last);
}

}  // namespace

int select_ed_thresh_tbl(int16_t* out, int hRes, uint32_t altFlag) {
  switch (hRes) {
    case 360: Fill(out, k360, 128); return HT_OK;
    case 720: Fill(out, k720, 128); return HT_OK;
    case 2880: altFlag ? Fill(out, k2880Alt, -1) : Fill(out, k2880, -1); return HT_OK;
    case 1440: altFlag ? Fill(out, k1440Alt, -1) : Fill(out, k1440, -1); return HT_OK;
    default: return HT_ERR_RESOURCE;
  }
}

}  // namespace plugin_i
