// The 2880x720 colour kernels. Per dot: the source pixel (or pixel pair), its levels (through the grid
// table with smoothing for RGB, the bytes themselves for CMYK), plane 2 by the matrix, and planes 3, 0, 1
// each by the matrix for large and medium dots and by diffusion for small ones while the plane's recent
// small amounts keep it active.
#include "ed_4x1c.h"

#include "ed_2880.h"
#include "ht2_engine.h"
#include "slots.h"
#include "ht_kernel_util.h"

namespace plugin_b {
namespace {
using namespace htk;

// Per level, gathered once per call.
struct Level {
  int32_t tL, tLM, tLMS;  // matrix bounds: large, large + medium, all three sizes
  int32_t ts;             // small-dot threshold
  int32_t tot;            // small + medium + large amount
  uint32_t S;             // small amount
};

// Levels of one dot: l[p] the level of plane p; blank when no dot may print.
struct Pixel {
  uint8_t l[4];
  bool blank;
};

// RGB input through the grid colour table, with smoothing between neighbouring dots whose grid nodes are
// within one step of each other.
class RgbSource {
 public:
  explicit RgbSource(HT2_STRUCT* ht) : grid_(SlotOf<const uint32_t>(ht, HT2_SLOT_TABLE)) {
    const auto* pre = SlotOf<const PRE_TBL_TYPE>(ht, HT2_SLOT_PRE_TABLE);
    for (int i = 0; i < 256; ++i) node_[i] = pre[i].index, weight_[i] = pre[i].weight;
  }
  static constexpr unsigned kBytes = 3;

  // Channels of the dot: one pixel, or of a pair the rounded mean, black when exactly one is black.
  HTK_INLINE void read(const unsigned char* p, bool pair, unsigned c[3]) const {
    if (!pair) {
      c[0] = p[0], c[1] = p[1], c[2] = p[2];
      return;
    }
    const bool blackA = (p[0] | p[1] | p[2]) == 0, blackB = (p[3] | p[4] | p[5]) == 0;
    for (int k = 0; k < 3; ++k) c[k] = blackA != blackB ? 0u : (p[k] + p[k + 3] + 1u) >> 1;
  }

  HTK_INLINE Pixel levels(const unsigned char* p, bool pair, unsigned G, unsigned bit0) {
    unsigned c[3];
    read(p, pair, c);
    Pixel px{};
    px.blank = c[0] + c[1] + c[2] == 765;
    if (px.blank) return px;
    int g[3];
    for (int k = 0; k < 3; ++k) g[k] = node_[c[k]] + (G >= weight_[c[k]] ? 1 : 0);
    uint32_t entry = grid_[(g[0] * 32 + g[1]) * 32 + g[2]];
    // Within one node of the previous dot on every axis: each byte becomes the rounded mean with the
    // previous dot's, two bytes at a time in 16-bit lanes.
    if (static_cast<unsigned>(g[0] - prev_[0] + 1) <= 2 && static_cast<unsigned>(g[1] - prev_[1] + 1) <= 2 &&
        static_cast<unsigned>(g[2] - prev_[2] + 1) <= 2) {
      const uint32_t r = bit0 == 0 ? 0x00010001u : 0u;
      const uint32_t even = (((entry & 0x00FF00FFu) + (last_ & 0x00FF00FFu) + r) >> 1) & 0x00FF00FFu;
      const uint32_t odd = ((((entry >> 8) & 0x00FF00FFu) + ((last_ >> 8) & 0x00FF00FFu) + r) >> 1) & 0x00FF00FFu;
      entry = even | odd << 8;
    }
    last_ = entry;
    for (int k = 0; k < 4; ++k) px.l[k] = static_cast<uint8_t>(entry >> (8 * k));
    for (int k = 0; k < 3; ++k) prev_[k] = g[k];
    return px;
  }

 private:
  const uint32_t* grid_;
  uint8_t node_[256], weight_[256];
  int prev_[3] = {-2, -2, -2};  // no dot before the first: never smoothed
  uint32_t last_ = 0;  // the previous dot's levels, byte k for plane k
};

// CMYK input: the four bytes are the levels; of a pair each byte the larger.
class CmykSource {
 public:
  explicit CmykSource(HT2_STRUCT*) {}
  static constexpr unsigned kBytes = 4;
  HTK_INLINE Pixel levels(const unsigned char* p, bool pair, unsigned, unsigned) const {
    Pixel px{};
    for (int k = 0; k < 4; ++k) px.l[k] = pair ? (p[k] > p[k + 4] ? p[k] : p[k + 4]) : p[k];
    px.blank = (px.l[0] | px.l[1] | px.l[2] | px.l[3]) == 0;
    return px;
  }
};

// One diffused plane at one dot: its code.
HTK_INLINE unsigned Diffuse(const Level& lv, unsigned m, int32_t threshold, bool active, ErrCursor& E) {
  const int32_t mi = static_cast<int32_t>(m);
  if (!active) {
    E.drop();
    return mi < lv.tL ? kLarge : mi < lv.tLM ? kMedium : kNone;
  }
  const int32_t U = lv.tot + levelRead2880(E.cur);
  unsigned code = kNone;
  if (mi < lv.tL) {
    code = kLarge;
  } else if (mi < lv.tLM) {
    code = kMedium;
  } else if (lv.S != 0 && U >= threshold) {
    code = kSmall;
  }
  spread2880(lv.S, code != kNone, E, code != kNone ? U - 510 : U);
  return code;
}

template <class Source>
int Run4x1(void* state, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
           unsigned width, unsigned x0, unsigned y) {
  auto* ht = static_cast<HT2_STRUCT*>(state);
  Level lv[256];
  const auto* thr = SlotOf<const int16_t>(ht, HT2_SLOT_ED_THRESH);
  for (int i = 0; i < 256; ++i) {
    lv[i] = Level{static_cast<int32_t>(ht->mat_bounds[i] & 0xFFFF), static_cast<int32_t>(ht->mat_bounds[i] >> 16),
                  static_cast<int32_t>(ht->mat_sum[i]), thr[i], static_cast<int32_t>(ht->dot_sums[i] >> 16),
                  ht->dot_sums[i] & 0xFFFF};
  }
  const auto* matrix = SlotOf<const uint16_t>(ht, HT2_SLOT_MATRIX);
  const unsigned w = static_cast<unsigned>(ht->mat_w), h = static_cast<unsigned>(ht->mat_h);
  const uint16_t* const A = matrix + static_cast<size_t>(y % h) * w;
  const uint16_t* const B = matrix + static_cast<size_t>((y + 24) % h) * w;
  const unsigned mask = w - 1;
  unsigned shift = 0;
  for (uint32_t n = (static_cast<uint32_t>(ht->mat_size) + 1) >> 9; n != 0; n >>= 1) ++shift;

  Source source(ht);
  const int hconv = ht->ht_info.hconv;
  const bool pair = hconv == -1;
  const unsigned step = pair ? 2 * Source::kBytes : Source::kBytes;
  auto line = [ht, x0](int slot) { return SlotOf<int32_t>(ht, slot) + HT2_ERROR_MARGIN + x0; };
  ErrCursor E0(line(HT2_SLOT_ERR_FIRST)), E1(line(HT2_SLOT_ERR_FIRST + 1)), E3(line(HT2_SLOT_ERR_FIRST + 2));
  Packer<2> P0(dst, firstDot), P1(dst + planeStride, firstDot), P2(dst + 2 * planeStride, firstDot),
      P3(dst + 3 * planeStride, firstDot);
  unsigned h0 = 0x10, h1 = 0x10, h3 = 0x10;
  const unsigned char* p = src;
  for (unsigned i = 0; i < width; ++i) {
    const unsigned char* pixel = p;
    if (hconv != 1 || (i & 1) != 0) p += step;
    const unsigned x = x0 + i;
    const unsigned d = A[(x + 24) & mask];
    const unsigned G = (d >> shift) & 0xFE;
    const Pixel px = source.levels(pixel, pair, G, d & 1);
    if (px.blank) {
      E0.drop();
      E1.drop();
      E3.drop();
    } else {
      const int32_t I = noise2_table[G];
      const Level& l2 = lv[px.l[2]];
      const int32_t m2 = A[(x + 48) & mask];
      if (m2 < l2.tLMS) P2.put(m2 >= l2.tLM ? kSmall : m2 < l2.tL ? kLarge : kMedium);
      const Level& l0 = lv[px.l[0]];
      const Level& l1 = lv[px.l[1]];
      const Level& l3 = lv[px.l[3]];
      h0 = (h0 >> 1) | (l0.S != 0 ? 0x10u : 0u);
      h1 = (h1 >> 1) | (l1.S != 0 ? 0x10u : 0u);
      h3 = (h3 >> 1) | (l3.S != 0 ? 0x10u : 0u);
      P3.put(Diffuse(l3, B[(x + 40) & mask], l3.ts + I, h3 != 0, E3));
      P0.put(Diffuse(l0, A[x & mask], l0.ts + I, h0 != 0, E0));
      P1.put(Diffuse(l1, B[(x + 16) & mask], l1.ts - I, h1 != 0, E1));
    }
    P0.next();
    P1.next();
    P2.next();
    P3.next();
  }
  P0.finish();
  P1.finish();
  P2.finish();
  P3.finish();
  E0.flush();
  E1.flush();
  E3.flush();
  return HT_OK;
}

}  // namespace

int K32Ed4x1c_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  return Run4x1<RgbSource>(ht, src, dst, planeStride, firstDot, width, x0, y);
}

int K32Ed4x1cCmyk_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                     int firstDot, unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  return Run4x1<CmykSource>(ht, src, dst, planeStride, firstDot, width, x0, y);
}

}  // namespace plugin_b
