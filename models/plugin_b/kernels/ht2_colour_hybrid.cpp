// Two-bit hybrid colour kernels: the threshold matrix places large and medium dots in the proportions of
// the ink level's dot-size triple, and error diffusion on one line per ink places the small dots so
// that the ink amount follows the level (every dot counts 255). Plane 2 has no error line: the matrix
// places all three of its sizes.
#include "ht2_colour_util.h"
#include "ht_kernels.h"
#include "ed_4x1c.h"

namespace plugin_b {

void clear_err_lines3(int32_t* a, int32_t* b, int32_t* c, HT2_STRUCT* ht, unsigned y, unsigned width, unsigned x0) {
  const uint32_t w = static_cast<uint32_t>(ht->ht_info.plane_width);
  uint32_t o = static_cast<uint32_t>(ht->last_x_end);
  if (o == w) o = 0;
  const uint32_t lastY = static_cast<uint32_t>(ht->last_y);
  ht->last_y = static_cast<int32_t>(y);
  ht->last_x_end = static_cast<int32_t>(x0 + width);
  uint32_t from = 0, to = 0;
  if (y > lastY + 1) {
    to = w;
  } else if (y == lastY + 1 && y % 16 == 15 && x0 > 0) {
    to = x0;
  } else if (y == lastY && y % 16 == 15 && o < x0) {
    from = o, to = x0;
  } else if (y == lastY + 1 && y % 16 == 0 && o > 0) {
    from = o, to = w;
  }
  // Never past the plane: a range the caller did not check must not reach the margins.
  if (to > w) to = w;
  if (from >= to) return;
  for (int32_t* line : {a, b, c}) std::memset(line + from, 0, (to - from) * sizeof(int32_t));
}

int k32ed_select(HalftoneKernel rgb, HalftoneKernel cmyk, void* ht, const unsigned char* src, unsigned char* dst,
                 unsigned long planeStride, int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y,
                 int reserved, const void* extra) {
  HT2_STRUCT* s = ht2k::state(ht);
  clear_err_lines3(ht2k::errLine(s, 0), ht2k::errLine(s, 1), ht2k::errLine(s, 2), s, y, width, x0);
  const HalftoneKernel k = s->ht_info.input_kind == 4 ? cmyk : rgb;
  k(ht, src, dst, planeStride, firstDot, width, x0, lines, y, reserved, extra);
  return HT_OK;
}

namespace {
using namespace htk;
using namespace ht2k;

// Filter choices by resolution class: S the small amount of the level, tLM its large + medium threshold,
// b bit 0 of the dither value.
struct ChoiceHv {
  static constexpr bool kByDotFirst = false;
  unsigned t1, t2, t3;
  HTK_INLINE void spread(ErrCursor& E, int32_t v, bool dot, unsigned S, unsigned tLM, unsigned b) const {
    if (tLM != 0 || S > t1) {
      apply<Reach2Carry4>(E, v, false);
    } else if (!dot) {
      apply<Reach2Back>(E, v, false);
    } else if (S > t2) {
      applyBlend<Reach5Switched>(E, v, b == 0);
    } else if (S > t3) {
      apply<Reach7Carry3>(E, v, false);
    } else {
      applyBlend<Reach10Switched>(E, v, b == 0);
    }
  }
};

struct ChoiceH2v {
  static constexpr bool kByDotFirst = true;
  unsigned t1, t2, t3;
  HTK_INLINE void spread(ErrCursor& E, int32_t v, bool dot, unsigned S, unsigned tLM, unsigned b) const {
    if (!dot) {
      applyBlend<Reach3Switched>(E, v, b == 0);
    } else if (tLM != 0 || S > t1) {
      apply<Reach4Carry4>(E, v, false);
    } else if (S > t2) {
      apply<Reach7>(E, v, false);
    } else {
      apply<Reach10>(E, v, false);
    }
  }
};

struct ChoiceV2h {
  static constexpr bool kByDotFirst = false;
  unsigned t1, t2, t3;
  HTK_INLINE void spread(ErrCursor& E, int32_t v, bool dot, unsigned S, unsigned tLM, unsigned) const {
    if (tLM != 0 || S > t1) {
      apply<Reach2Carry8>(E, v, false);
    } else if (S > t2) {
      apply<Reach2Centre16>(E, v, false);
    } else if (!dot) {
      apply<Reach1>(E, v, false);
    } else if (S > t3) {
      apply<Reach4Carry6>(E, v, false);
    } else {
      apply<Reach7Carry3>(E, v, false);
    }
  }
};

// The per-level tables a dot reads, copied for the call.
struct LevelTables {
  uint32_t bounds[256];  // tL | tLM << 16
  uint32_t sums[256];    // S | tot << 16
  uint32_t lms[256];     // tLMS
  int32_t thr[256];      // ts
  explicit LevelTables(const HT2_STRUCT* s) {
    const int16_t* t = static_cast<const int16_t*>(s->work_slots[HT2_SLOT_ED_THRESH].ptr);
    for (int i = 0; i < 256; ++i) {
      bounds[i] = s->mat_bounds[i];
      sums[i] = s->dot_sums[i];
      lms[i] = s->mat_sum[i];
      thr[i] = t[i];
    }
  }
};

// Number of significant bits of v.
unsigned bitLength(unsigned v) {
  unsigned n = 0;
  for (; v != 0; v >>= 1) ++n;
  return n;
}

// Plane 2: all three sizes from the matrix.
HTK_INLINE unsigned matrixOnly(const LevelTables& t, unsigned l, unsigned m) {
  if (m >= t.lms[l]) return kNone;
  const uint32_t bnd = t.bounds[l];
  if (m >= bnd >> 16) return kSmall;
  return m < (bnd & 0xFFFFu) ? kLarge : kMedium;
}

// One diffused plane at one dot: large and medium by the matrix; while the plane is active the small dot
// by error diffusion against ts(l) + mod and the error (every dot 255) spread by the member's filters.
template <bool Rounded, class Choice>
HTK_INLINE unsigned diffused(const Choice& ch, const LevelTables& t, ErrCursor& E, unsigned hist, unsigned l,
                             unsigned m, int32_t mod, unsigned b) {
  const uint32_t bnd = t.bounds[l];
  const unsigned tL = bnd & 0xFFFFu, tLM = bnd >> 16;
  if (hist == 0) {
    E.drop();
    return m < tL ? kLarge : m < tLM ? kMedium : kNone;
  }
  const uint32_t sums = t.sums[l];
  const unsigned S = sums & 0xFFFFu;
  const int32_t U = static_cast<int32_t>(sums >> 16) + (Rounded ? levelRounded(E.cur) : levelTowardZero(E.cur));
  if constexpr (Choice::kByDotFirst) {
    // The filter follows the dot decision at once: one branch serves both.
    unsigned code = kNone;
    if (m < tL) {
      code = kLarge;
    } else if (m < tLM) {
      code = kMedium;
    } else if (S != 0 && U >= t.thr[l] + mod) {
      code = kSmall;
    }
    const bool dot = code != kNone;
    ch.spread(E, dot ? U - 255 : U, dot, S, tLM, b);
    return code;
  } else {
    // The filter mostly follows the level: the dot, as good as random from dot to dot, is worked out
    // without branches.
    const unsigned large = m < tL, medium = (m < tLM) & (large ^ 1u);
    const unsigned small = (m >= tLM) & (S != 0) & (U >= t.thr[l] + mod);
    const unsigned dot = large | medium | small;
    ch.spread(E, U - static_cast<int32_t>(255 * dot), dot != 0, S, tLM, b);
    return (kLarge & (0u - large)) | (kMedium & (0u - medium)) | (kSmall & (0u - small));
  }
}

// Cmyk: four bytes a pixel taken as the levels. Pair: two pixels a dot. Half: the halving member's own
// matrix use (one row, a 256-column table of value pairs) and its rounded error read.
template <class Choice, bool Cmyk, bool Pair, bool Half>
void hybrid(HT2_STRUCT* s, const uint8_t* src, uint8_t* dst, unsigned long stride, int firstDot, unsigned width,
            unsigned x0, unsigned y) {
  const LevelTables t(s);
  const Choice choice{static_cast<unsigned>(s->band_thr[0]), static_cast<unsigned>(s->band_thr[1]),
                      static_cast<unsigned>(s->band_thr[2])};
  // Three inks: the line buffer has no fourth plane, so plane 3 goes to a scratch byte.
  unsigned char scratch = 0;
  const bool threeInks = s->ht_info.colour == 2;
  Packer<2> out[4] = {Packer<2>(dst, firstDot), Packer<2>(dst + stride, firstDot),
                      Packer<2>(dst + 2 * stride, firstDot),
                      threeInks ? Packer<2>(&scratch, firstDot, false) : Packer<2>(dst + 3 * stride, firstDot)};
  ErrCursor E0(errLine(s, 0) + x0), E1(errLine(s, 1) + x0), E3(errLine(s, 2) + x0);
  unsigned h0 = 0x10, h1 = 0x10, h3 = 0x10;

  const unsigned mask = static_cast<unsigned>(s->mat_w) - 1;
  const uint16_t* rowA = matrixRow(s, y);
  const uint16_t* rowB = matrixRow(s, y + 24);
  const unsigned shift = bitLength((static_cast<unsigned>(s->mat_size) + 1) >> 9);
  uint16_t colLo[Half ? 256 : 1], colHi[Half ? 256 : 1];
  if constexpr (Half) {
    for (unsigned j = 0; j < 256; ++j) {
      colLo[j] = rowA[j & mask];
      colHi[j] = rowA[(j + 48) & mask];
    }
  }
  FrontEnd<Cmyk, Pair> in(s, src);

  for (unsigned i = 0; i < width; ++i) {
    const unsigned x = x0 + i;
    const Pixel px = in.read(i);
    if (blank<Cmyk>(px)) {
      E0.drop(), E1.drop(), E3.drop();
      for (auto& o : out) o.next();
      continue;
    }
    unsigned G, b, r, m0, m1, m2, m3;
    if constexpr (Half) {
      const unsigned lo = colLo[x & 255], hi = colHi[x & 255];
      G = (lo >> 5) & 0xFE;
      b = 0;
      r = lo & 1;
      m0 = lo, m1 = (16383 - lo) & 0xFFFF, m3 = hi, m2 = (16383 - hi) & 0xFFFF;
    } else {
      const unsigned d = rowA[(x + 24) & mask];
      G = (d >> shift) & 0xFE;
      b = d & 1;
      r = b ^ 1;
      m0 = rowA[x & mask], m1 = rowB[(x + 16) & mask], m2 = rowA[(x + 48) & mask], m3 = rowB[(x + 40) & mask];
    }
    const int32_t I = ed_mod_tbl[G];
    const uint32_t entry = in.levels(px, G, r);
    const unsigned l0 = entry & 0xFF, l1 = (entry >> 8) & 0xFF, l2 = (entry >> 16) & 0xFF, l3 = entry >> 24;

    const unsigned c2 = matrixOnly(t, l2, m2);
    h0 >>= 1, h1 >>= 1, h3 >>= 1;
    if (t.sums[l0] & 0xFFFFu) h0 |= 0x10;
    if (t.sums[l1] & 0xFFFFu) h1 |= 0x10;
    if (t.sums[l3] & 0xFFFFu) h3 |= 0x10;
    unsigned c3;
    if (!Cmyk && Pair && px.black) {
      // A dot where exactly one pixel of the pair is black: a small black dot, its error not read.
      E3.drop();
      c3 = kSmall;
    } else {
      c3 = diffused<Half>(choice, t, E3, h3, l3, m3, I, b);
    }
    const unsigned c0 = diffused<Half>(choice, t, E0, h0, l0, m0, I, b);
    const unsigned c1 = diffused<Half>(choice, t, E1, h1, l1, m1, -I, b);
    out[0].put(c0), out[1].put(c1), out[2].put(c2), out[3].put(c3);
    for (auto& o : out) o.next();
  }
  for (auto& o : out) o.finish();
  E0.flush(), E1.flush(), E3.flush();
}

template <class Choice, bool Cmyk>
int member(void* ht, const unsigned char* src, unsigned char* dst, unsigned long stride, int firstDot, unsigned width,
           unsigned x0, unsigned y) {
  HT2_STRUCT* s = state(ht);
  if (s->ht_info.hconv == -1) {
    hybrid<Choice, Cmyk, true, false>(s, src, dst, stride, firstDot, width, x0, y);
  } else {
    hybrid<Choice, Cmyk, false, false>(s, src, dst, stride, firstDot, width, x0, y);
  }
  return HT_OK;
}

}  // namespace

#define PLUGIN_B_MEMBER(name, body)                                                                              \
  int name(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,      \
           unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {                               \
    return body;                                                                                                 \
  }

PLUGIN_B_MEMBER(K32Ed1x1c_VD, (member<ChoiceHv, false>(ht, src, dst, planeStride, firstDot, width, x0, y)))
PLUGIN_B_MEMBER(K32Ed1x1cCmyk_VD, (member<ChoiceHv, true>(ht, src, dst, planeStride, firstDot, width, x0, y)))
PLUGIN_B_MEMBER(K32Ed2x1c_VD, (member<ChoiceH2v, false>(ht, src, dst, planeStride, firstDot, width, x0, y)))
PLUGIN_B_MEMBER(K32Ed2x1cCmyk_VD, (member<ChoiceH2v, true>(ht, src, dst, planeStride, firstDot, width, x0, y)))
PLUGIN_B_MEMBER(K32Ed1x2c_VD, (member<ChoiceV2h, false>(ht, src, dst, planeStride, firstDot, width, x0, y)))
PLUGIN_B_MEMBER(K32Ed1x2cCmyk_VD, (member<ChoiceV2h, true>(ht, src, dst, planeStride, firstDot, width, x0, y)))
PLUGIN_B_MEMBER(K32Ed1x2cHalf_VD, (hybrid<ChoiceV2h, false, true, true>(state(ht), src, dst, planeStride, firstDot,
                                                                        width, x0, y),
                                   HT_OK))
#undef PLUGIN_B_MEMBER

int K32EdSelect1x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                      unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra) {
  return k32ed_select(K32Ed1x1c_VD, K32Ed1x1cCmyk_VD, ht, src, dst, planeStride, firstDot, width, x0, lines, y,
                      reserved, extra);
}

int K32EdSelect2x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                      unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra) {
  return k32ed_select(K32Ed2x1c_VD, K32Ed2x1cCmyk_VD, ht, src, dst, planeStride, firstDot, width, x0, lines, y,
                      reserved, extra);
}

int K32EdSelect1x2_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                      unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra) {
  HT2_STRUCT* s = ht2k::state(ht);
  if (s->ht_info.input_kind != 4) {
    // The halving member's column table assumes a 16384-cell matrix; after the clearing, nothing else.
    if (s->mat_size != 16384) {
      clear_err_lines3(ht2k::errLine(s, 0), ht2k::errLine(s, 1), ht2k::errLine(s, 2), s, y, width, x0);
      return HT_ERR_RESOURCE;
    }
    if (s->ht_info.hconv == -1)
      return k32ed_select(K32Ed1x2cHalf_VD, K32Ed1x2cCmyk_VD, ht, src, dst, planeStride, firstDot, width, x0, lines, y,
                          reserved, extra);
  }
  return k32ed_select(K32Ed1x2c_VD, K32Ed1x2cCmyk_VD, ht, src, dst, planeStride, firstDot, width, x0, lines, y,
                      reserved, extra);
}

int K32EdSelect4x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                      unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra) {
  return k32ed_select(K32Ed4x1c_VD, K32Ed4x1cCmyk_VD, ht, src, dst, planeStride, firstDot, width, x0, lines, y,
                      reserved, extra);
}

}  // namespace plugin_b
