// One-bit colour error diffusion with the colour separation built in: each pixel is rounded onto the
// 32-node grid by the matrix, its levels smoothed against the previous dot; ink 2 is dithered by the
// matrix alone, inks 0, 1 and 3 are diffused on their own error lines with a filter chosen by the
// level's band and whether the dot printed.
//
// Two run frames: the plain members (K32Ed1x1c, K32Ed2x1c) and the extended ones (K32Ed1x1cEx,
// K32Ed2x1cEx, K32Ed1x2c), which check their arguments, also take CMYK input and pixel pairs, and decide
// the last dot of an odd run by a paired-dither rule that leaves the error lines alone.
#include "ht2_colour_util.h"
#include "ht_kernels.h"

namespace plugin_b {
namespace {
using namespace htk;
using namespace ht2k;

// Filter sets. L the level, dot whether it printed, t4 the lowest band bound as the channel sees it, sw
// the switched form (taken when bit 0 of the matrix value is 0).
struct Bands4 {
  int t1, t2, t3;
};

// Square dots and every pair without a set of its own.
struct SetG : Bands4 {
  HTK_INLINE void spread(ErrCursor& E, int32_t v, int L, bool dot, int t4, bool sw) const {
    if (L > t1) {
      apply<Reach2Carry4>(E, v, sw);
    } else if (!dot) {
      apply<Reach2Back>(E, v, sw);
    } else if (L > t2) {
      applyBlend<Reach5Switched>(E, v, sw);
    } else if (L > t3) {
      apply<Reach7Carry3>(E, v, sw);
    } else if (L > t4) {
      applyBlend<Reach10Switched>(E, v, sw);
    } else {
      applyBlend<Reach15Lossy>(E, v, sw);
    }
  }
};

// 1440x720.
struct SetW : Bands4 {
  HTK_INLINE void spread(ErrCursor& E, int32_t v, int L, bool dot, int t4, bool sw) const {
    if (!dot) {
      applyBlend<Reach3Switched>(E, v, sw);
    } else if (L > t1) {
      apply<Reach4Carry4>(E, v, sw);
    } else if (L > t2) {
      apply<Reach7>(E, v, sw);
    } else if (L > t3) {
      apply<Reach10>(E, v, sw);
    } else if (L > t4) {
      apply<Reach14Carry1>(E, v, sw);
    } else {
      apply<Reach23AheadHalf>(E, v, sw);
    }
  }
};

// Vertical resolution twice the horizontal.
struct SetV : Bands4 {
  HTK_INLINE void spread(ErrCursor& E, int32_t v, int L, bool dot, int t4, bool sw) const {
    if (L > t1) {
      apply<Reach2Carry8>(E, v, sw);
    } else if (L > t2) {
      apply<Reach2Centre16>(E, v, sw);
    } else if (!dot) {
      apply<Reach1>(E, v, sw);
    } else if (L > t3) {
      apply<Reach4Carry6>(E, v, sw);
    } else if (L > t4) {
      apply<Reach7Carry3>(E, v, sw);
    } else {
      applyBlend<Reach10Switched>(E, v, sw);
    }
  }
};

// Channels whose lowest band bound drops by the matrix bit, by bit: 1 channel 0, 2 channel 1, 4 channel 3.
enum : unsigned { kLower0 = 1, kLower1 = 2, kLower3 = 4 };

struct Tables {
  int32_t gain[256];
  int32_t thr[256];
  uint16_t scale[256];
  explicit Tables(HT2_STRUCT* s) {
    const int16_t* g = slot<const int16_t>(s, HT2_SLOT_GAIN);
    const int16_t* t = slot<const int16_t>(s, HT2_SLOT_ED_THRESH);
    const uint16_t* sc = slot<const uint16_t>(s, HT2_SLOT_LEVEL_SCALE);
    for (int i = 0; i < 256; ++i) gain[i] = g[i], thr[i] = t[i], scale[i] = sc[i];
  }
};

// One diffused channel at one dot. The history holds five bits: non-zero while this dot or one of the
// four non-white dots before it had a level (or the call is within its first four non-white dots).
template <class Set>
HTK_INLINE bool channel(const Set& set, const Tables& t, ErrCursor& E, unsigned& hist, int L, int32_t mod, int t4,
                        bool sw) {
  hist >>= 1;
  if (L != 0) hist |= 0x10;
  if (L == 0 && hist == 0) {
    E.drop();
    return false;
  }
  int32_t v = L + levelTruncated(E.cur);
  const bool dot = v >= t.thr[L] + mod;
  if (dot) v -= t.gain[L];
  set.spread(E, v, L, dot, t4, sw);
  return dot;
}

// Decides a single dot by paired dither on one matrix value, error lines untouched: planes 3 and 0
// share m, planes 1 and 2 its inverse; each pair prints side by side while its amounts fit the matrix,
// on top of each other beyond.
template <bool Cmyk>
void tailDot(const Tables& t, const Pixel& px, const uint8_t* table, const PreTable& pre, unsigned m, unsigned M,
             Packer<1> (&out)[4]) {
  unsigned L[4];
  if constexpr (Cmyk) {
    L[0] = px.c0, L[1] = px.c1, L[2] = px.c2, L[3] = px.c3;
  } else {
    const uint32_t e = gridEntry(table, pre.node(px.c0, 128), pre.node(px.c1, 128), pre.node(px.c2, 128));
    for (int k = 0; k < 4; ++k) {
      L[k] = (e >> (8 * k)) & 0xFF;
      if (L[k] < 32) L[k] = 0;
    }
  }
  const unsigned q0 = t.scale[L[0]], q1 = t.scale[L[1]], q2 = t.scale[L[2]], q3 = t.scale[L[3]];
  auto pair = [M](unsigned qa, unsigned qb, unsigned mm, Packer<1>& a, Packer<1>& b) {
    const unsigned sum = (qa + qb) & 0xFFFF;
    if (sum > M) {
      if (qa > mm) a.put(0xFF);
      if (qb > ((M - mm) & 0xFFFF)) b.put(0xFF);
    } else if (qa > mm) {
      a.put(0xFF);
    } else if (sum > mm) {
      b.put(0xFF);
    }
  };
  pair(q3, q0, m, out[3], out[0]);
  pair(q1, q2, (M - m) & 0xFFFF, out[1], out[2]);
}

template <class Set, bool Extended, bool Cmyk, bool Pair>
void run(HT2_STRUCT* s, const uint8_t* src, uint8_t* dst, unsigned long stride, int firstDot, unsigned width,
         unsigned x0, unsigned y, unsigned lowered) {
  const Tables t(s);
  const Set set{{s->band_thr[0], s->band_thr[1], s->band_thr[2]}};
  const int t4 = s->band_thr[3];
  // Three inks: the line buffer has no fourth plane, so plane 3 goes to a scratch byte.
  unsigned char scratch = 0;
  const bool threeInks = s->ht_info.colour == 2;
  Packer<1> out[4] = {Packer<1>(dst, firstDot), Packer<1>(dst + stride, firstDot),
                      Packer<1>(dst + 2 * stride, firstDot),
                      threeInks ? Packer<1>(&scratch, firstDot, false) : Packer<1>(dst + 3 * stride, firstDot)};
  ErrCursor E0(errLine(s, 0) + x0), E1(errLine(s, 1) + x0), E3(errLine(s, 2) + x0);
  unsigned h0 = 0x1F, h1 = 0x1F, h3 = 0x1F;

  const unsigned mask = static_cast<unsigned>(s->mat_w) - 1;
  const uint16_t* row = matrixRow(s, y);
  FrontEnd<Cmyk, Pair> in(s, src);

  const unsigned main = Extended ? width & ~1u : width;
  for (unsigned i = 0; i < main; ++i) {
    const unsigned x = x0 + i;
    const Pixel px = in.read(i);
    if (blank<Cmyk>(px)) {
      E0.drop(), E1.drop(), E3.drop();
      for (auto& o : out) o.next();
      continue;
    }
    const unsigned m = row[x & mask];
    const unsigned b = m & 1, d = m & 0xFE;
    const uint32_t entry = in.levels(px, d, b ^ 1);
    const int32_t mod = ed_mod_tbl[d];
    const bool sw = b == 0;
    const int l0 = entry & 0xFF, l1 = (entry >> 8) & 0xFF, l2 = (entry >> 16) & 0xFF, l3 = entry >> 24;
    if (m < t.scale[l2]) out[2].put(0xFF);
    const int tb = static_cast<int>(b);
    if (channel(set, t, E0, h0, l0, mod, lowered & kLower0 ? t4 - tb : t4, sw)) out[0].put(0xFF);
    if (channel(set, t, E1, h1, l1, -mod, lowered & kLower1 ? t4 - tb : t4, sw)) out[1].put(0xFF);
    if (channel(set, t, E3, h3, l3, mod, lowered & kLower3 ? t4 - tb : t4, sw)) out[3].put(0xFF);
    for (auto& o : out) o.next();
  }
  E0.flush(), E1.flush(), E3.flush();
  if (Extended && main != width) {
    const unsigned x = x0 + main;
    const unsigned M = (static_cast<unsigned>(s->mat_size) - 1) & 0xFFFF;
    tailDot<Cmyk>(t, in.read(main), in.table, in.pre, row[x & mask], M, out);
    for (auto& o : out) o.next();
  }
  for (auto& o : out) o.finish();
}

template <class Set>
int plain(void* ht, const unsigned char* src, unsigned char* dst, unsigned long stride, int firstDot, unsigned width,
          unsigned x0, unsigned y, unsigned lowered) {
  HT2_STRUCT* s = state(ht);
  if (s->mat_w > 256) return HT_ERR_RESOURCE;
  clear_err_lines3(errLine(s, 0), errLine(s, 1), errLine(s, 2), s, y, width, x0);
  run<Set, false, false, false>(s, src, dst, stride, firstDot, width, x0, y, lowered);
  return HT_OK;
}

template <class Set>
int extended(void* ht, const unsigned char* src, unsigned char* dst, unsigned long stride, int firstDot,
             unsigned width, unsigned x0, unsigned y, int reserved, unsigned lowered) {
  HT2_STRUCT* s = state(ht);
  if (uint64_t{x0} + width > static_cast<uint32_t>(s->ht_info.plane_width)) return HT_ERR_RANGE;
  if (reserved != 0) return HT_ERR_RESERVED_INT;
  clear_err_lines3(errLine(s, 0), errLine(s, 1), errLine(s, 2), s, y, width, x0);
  const bool cmyk = s->ht_info.input_kind == 4, pair = s->ht_info.hconv == -1;
  if (cmyk) {
    if (pair) {
      run<Set, true, true, true>(s, src, dst, stride, firstDot, width, x0, y, lowered);
    } else {
      run<Set, true, true, false>(s, src, dst, stride, firstDot, width, x0, y, lowered);
    }
  } else if (pair) {
    run<Set, true, false, true>(s, src, dst, stride, firstDot, width, x0, y, lowered);
  } else {
    run<Set, true, false, false>(s, src, dst, stride, firstDot, width, x0, y, lowered);
  }
  return HT_OK;
}

}  // namespace

int K32Ed1x1c(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
              unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  return plain<SetG>(ht, src, dst, planeStride, firstDot, width, x0, y, kLower0 | kLower3);
}

int K32Ed2x1c(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
              unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  return plain<SetW>(ht, src, dst, planeStride, firstDot, width, x0, y, 0);
}

int K32Ed1x1cEx(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void*) {
  return extended<SetG>(ht, src, dst, planeStride, firstDot, width, x0, y, reserved, kLower0 | kLower3);
}

int K32Ed2x1cEx(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void*) {
  return extended<SetW>(ht, src, dst, planeStride, firstDot, width, x0, y, reserved, 0);
}

int K32Ed1x2c(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
              unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void*) {
  return extended<SetV>(ht, src, dst, planeStride, firstDot, width, x0, y, reserved, kLower0 | kLower1 | kLower3);
}

}  // namespace plugin_b
