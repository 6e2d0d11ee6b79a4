// plugin_i's error-diffusion thresholds, one table per horizontal resolution (and alternate-curve flag
// at 1440 and 2880 dpi). Each is held as its anchor levels and rises linearly between them.
#include <cstddef>

#include "ht3_engine.h"

namespace plugin_i {
namespace {

struct Anchor {
  int level;
  int value;
};

// Anchor lists run from level 0 to 255 in ascending level. The 360 and 720 dpi tables agree from level
// 40 on and fall back to 128 at 255; the 720 dpi table holds 38 from level 2 to 12.
constexpr Anchor k360[] = {{0, 128}, {1, 30}, {2, 38}, {8, 61}, {16, 70}, {40, 83}, {64, 95},
                           {128, 128}, {192, 160}, {254, 214}, {255, 128}};
constexpr Anchor k720[] = {{0, 128}, {1, 30}, {2, 38}, {12, 38}, {16, 44}, {40, 83}, {64, 95},
                           {128, 128}, {192, 160}, {254, 214}, {255, 128}};
constexpr Anchor k2880Alt[] = {{0, 128}, {1, 25}, {2, 32}, {8, 46}, {16, 65}, {64, 145},
                               {128, 223}, {192, 270}, {254, 298}, {255, 298}};
constexpr Anchor k2880[] = {{0, 128}, {1, 30}, {2, 36}, {8, 50}, {16, 61}, {64, 119},
                            {128, 161}, {192, 180}, {254, 193}, {255, 193}};
constexpr Anchor k1440Alt[] = {{0, 128}, {1, 27}, {2, 29}, {8, 44}, {16, 63}, {64, 99},
                               {128, 147}, {192, 196}, {254, 242}, {255, 243}};
constexpr Anchor k1440[] = {{0, 128}, {1, 29}, {2, 35}, {8, 43}, {16, 54}, {64, 87},
                            {128, 125}, {192, 164}, {254, 214}, {255, 215}};

template <size_t N>
void Fill(int16_t* out, const Anchor (&a)[N]) {
  for (size_t s = 0; s + 1 < N; ++s) {
    const int l0 = a[s].level, l1 = a[s + 1].level, v0 = a[s].value, v1 = a[s + 1].value;
    for (int i = l0; i < l1; ++i) {
      // Rounded to the nearest, halves away from zero.
      const int num = (v1 - v0) * (i - l0), den = l1 - l0;
      out[i] = static_cast<int16_t>(v0 + (2 * num + (num >= 0 ? den : -den)) / (2 * den));
    }
  }
  out[255] = static_cast<int16_t>(a[N - 1].value);
}

}  // namespace

int select_ed_thresh_tbl(int16_t* out, int hRes, uint32_t altFlag) {
  switch (hRes) {
    case 360: Fill(out, k360); return HT_OK;
    case 720: Fill(out, k720); return HT_OK;
    case 2880: altFlag ? Fill(out, k2880Alt) : Fill(out, k2880); return HT_OK;
    case 1440: altFlag ? Fill(out, k1440Alt) : Fill(out, k1440); return HT_OK;
    default: return HT_ERR_RESOURCE;
  }
}

}  // namespace plugin_i
