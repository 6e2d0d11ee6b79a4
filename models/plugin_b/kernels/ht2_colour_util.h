// What plugin_b's one-bit and two-bit colour kernels share: state access, reading a dot's source pixel
// (one pixel, a pixel for two dots, or a pixel pair), grid rounding and neighbour smoothing.
#pragma once
#include <cstdint>
#include <cstring>

#include "ht2_colour.h"
#include "ht_filters.h"
#include "ht_kernel_util.h"

namespace plugin_b {
namespace ht2k {

using htk::ErrCursor;

inline HT2_STRUCT* state(void* ht) { return static_cast<HT2_STRUCT*>(ht); }

template <class T>
inline T* slot(HT2_STRUCT* s, int n) {
  return static_cast<T*>(s->work_slots[n].ptr);
}

// Error line of plane 0, 1 or 3 (work slots 1, 2, 3), at the entry of dot 0.
inline int32_t* errLine(HT2_STRUCT* s, int n) { return slot<int32_t>(s, HT2_SLOT_ERR_FIRST + n) + HT2_ERROR_MARGIN; }

// Matrix row of raster line y.
inline const uint16_t* matrixRow(HT2_STRUCT* s, unsigned y) {
  return slot<const uint16_t>(s, HT2_SLOT_MATRIX) +
         static_cast<size_t>(y % static_cast<unsigned>(s->mat_h)) * static_cast<unsigned>(s->mat_w);
}

// One dot's source: bytes 0..3 (byte 3 only for CMYK input) and the black mark of a pixel pair.
struct Pixel {
  unsigned c0, c1, c2, c3;
  bool black;
};

// Cmyk: four bytes a pixel, else three. Pair: two pixels a dot; RGB takes the rounded mean of each
// channel, and all zero when exactly one of the two is pure black (the dot is then marked); CMYK the
// larger of each byte.
template <bool Cmyk, bool Pair>
HTK_INLINE Pixel readPixel(const uint8_t* p) {
  if constexpr (!Pair) {
    return {p[0], p[1], p[2], Cmyk ? p[3] : 0u, false};
  } else if constexpr (Cmyk) {
    auto mx = [](unsigned a, unsigned b) { return a > b ? a : b; };
    return {mx(p[0], p[4]), mx(p[1], p[5]), mx(p[2], p[6]), mx(p[3], p[7]), false};
  } else {
    const bool aBlack = (p[0] | p[1] | p[2]) == 0, bBlack = (p[3] | p[4] | p[5]) == 0;
    if (aBlack != bBlack) return {0, 0, 0, 0, true};
    return {(p[0] + p[3] + 1u) >> 1, (p[1] + p[4] + 1u) >> 1, (p[2] + p[5] + 1u) >> 1, 0, false};
  }
}

// A dot without ink to place: white RGB, or CMYK with all four bytes 0.
template <bool Cmyk>
HTK_INLINE bool blank(const Pixel& px) {
  if constexpr (Cmyk) {
    return (px.c0 | px.c1 | px.c2 | px.c3) == 0;
  } else {
    return px.c0 + px.c1 + px.c2 == 765;
  }
}

// Source stepping: a pair is two pixels a dot; hconv 1 lets the first dot of the call and every other
// one after it keep the pixel; otherwise one pixel a dot.
struct SourceStep {
  unsigned step[2];
  SourceStep(unsigned bpp, int hconv, bool pair) {
    if (pair) {
      step[0] = step[1] = 2 * bpp;
    } else {
      step[0] = hconv == 1 ? 0 : bpp;
      step[1] = bpp;
    }
  }
  HTK_INLINE unsigned at(unsigned i) const { return step[i & 1]; }
};

// The grid node of a source value: the pre-table node, one up when its weight is at most d.
struct PreTable {
  uint8_t idx[256];
  uint8_t wt[256];
  explicit PreTable(const PRE_TBL_TYPE* pre) {
    for (int i = 0; i < 256; ++i) {
      idx[i] = pre[i].index;
      wt[i] = pre[i].weight;
    }
  }
  HTK_INLINE unsigned node(unsigned v, unsigned d) const { return idx[v] + (wt[v] <= d ? 1u : 0u); }
};

// The four levels of a grid entry, byte k = plane k, in one word (byte 0 lowest).
HTK_INLINE uint32_t gridEntry(const uint8_t* table, unsigned g0, unsigned g1, unsigned g2) {
  uint32_t e;
  std::memcpy(&e, table + ((static_cast<size_t>(g0) * 32 + g1) * 32 + g2) * 4, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  e = __builtin_bswap32(e);
#endif
  return e;
}

// Each byte becomes (byte + previous byte + r) >> 1, two bytes at a time in 16-bit lanes (the sums
// stay below 512, so no lane spills into the next).
HTK_INLINE uint32_t smoothEntry(uint32_t e, uint32_t prev, uint32_t r) {
  constexpr uint32_t kLanes = 0x00FF00FFu;
  const uint32_t rr = r * 0x00010001u;
  const uint32_t even = (((e & kLanes) + (prev & kLanes) + rr) >> 1) & kLanes;
  const uint32_t odd = ((((e >> 8) & kLanes) + ((prev >> 8) & kLanes) + rr) >> 1) & kLanes;
  return even | odd << 8;
}

// The previous dot's grid nodes; a call starts with none, so its first dot is never smoothed.
struct PrevNodes {
  int n0 = -2, n1 = -2, n2 = -2;
  // Whether every node lies within one step of the previous one; records the new nodes.
  HTK_INLINE bool near(int g0, int g1, int g2) {
    const bool r = static_cast<unsigned>(g0 - n0 + 1) <= 2u && static_cast<unsigned>(g1 - n1 + 1) <= 2u &&
                   static_cast<unsigned>(g2 - n2 + 1) <= 2u;
    n0 = g0, n1 = g1, n2 = g2;
    return r;
  }
};

// The source side of a run: reads each dot's pixel and turns it into the dot's four levels, byte k
// the level of plane k.
template <bool Cmyk, bool Pair>
struct FrontEnd {
  FrontEnd(HT2_STRUCT* s, const uint8_t* line)
      : src(line), step(Cmyk ? 4 : 3, s->ht_info.hconv, Pair), table(slot<const uint8_t>(s, HT2_SLOT_TABLE)),
        pre(slot<const PRE_TBL_TYPE>(s, HT2_SLOT_PRE_TABLE)) {}

  // The pixel of dot i of the run, and the source moved on.
  HTK_INLINE Pixel read(unsigned i) {
    const Pixel px = readPixel<Cmyk, Pair>(src);
    src += step.at(i);
    return px;
  }
  // CMYK: the bytes as they are. RGB: the grid entry of the nodes rounded up where the weight is at most
  // d, smoothed with rounding r against the previous dot's entry while the nodes stay within a step.
  HTK_INLINE uint32_t levels(const Pixel& px, unsigned d, uint32_t r) {
    if constexpr (Cmyk) {
      return px.c0 | px.c1 << 8 | px.c2 << 16 | px.c3 << 24;
    } else {
      const unsigned g0 = pre.node(px.c0, d), g1 = pre.node(px.c1, d), g2 = pre.node(px.c2, d);
      uint32_t entry = gridEntry(table, g0, g1, g2);
      if (prev.near(static_cast<int>(g0), static_cast<int>(g1), static_cast<int>(g2)))
        entry = smoothEntry(entry, prevEntry, r);
      prevEntry = entry;
      return entry;
    }
  }

  const uint8_t* src;
  SourceStep step;
  const uint8_t* table;
  PreTable pre;
  PrevNodes prev;
  uint32_t prevEntry = 0;
};

}  // namespace ht2k
}  // namespace plugin_b
