// The matrix-dither and bi-level kernels. Mono: a level per dot against the matrix (one bit), or the dot
// triple of a dithered level by the three-size rule (two bits). Colour: the grid table's ink amounts per
// pixel placed on the matrix, planes 3 and 0 side by side on m, planes 1 and 2 on the inverted value.
#include "dither.h"

#include "ht2_engine.h"
#include "ht_kernel_util.h"
#include "slots.h"

namespace plugin_b {
namespace {
using namespace htk;

const uint16_t* RowOf(HT2_STRUCT* ht, unsigned y) {
  return SlotOf<const uint16_t>(ht, HT2_SLOT_MATRIX) +
         static_cast<size_t>(y % static_cast<unsigned>(ht->mat_h)) * static_cast<unsigned>(ht->mat_w);
}

// The largest matrix value as 16 bits, and a value inverted against it.
uint16_t MatrixTop(const HT2_STRUCT* ht) { return static_cast<uint16_t>(ht->mat_size - 1); }
HTK_INLINE unsigned Invert(unsigned top, unsigned m) { return static_cast<uint16_t>(top - m); }

// Three-size rule: v below tL large, below tLM medium, below tLMS small.
HTK_INLINE unsigned ThreeSizes(unsigned v, uint32_t tL, uint32_t tLM, uint32_t tLMS) {
  return v < tL ? kLarge : v < tLM ? kMedium : v < tLMS ? kSmall : kNone;
}

int RangeStatus(const HT2_STRUCT* ht, unsigned x0, unsigned width, int reserved) {
  if (uint64_t{x0} + width > static_cast<uint32_t>(ht->ht_info.plane_width)) return HT_ERR_RANGE;
  if (reserved != 0) return HT_ERR_RESERVED_INT;
  return HT_OK;
}

// What the mono kernels read of the state for one call, after their checks and the record of the line.
struct MonoCall {
  const uint16_t* row;
  unsigned mask;
  const uint16_t* scale;
};

int BeginMono(HT2_STRUCT* ht, unsigned x0, unsigned width, unsigned y, int reserved, const void* extra,
              MonoCall& call) {
  const int st = extra != nullptr ? HT_ERR_RESERVED_PTR : RangeStatus(ht, x0, width, reserved);
  if (st != HT_OK) return st;
  ht->last_y = static_cast<int32_t>(y);
  call = MonoCall{RowOf(ht, y), static_cast<unsigned>(ht->mat_w) - 1, SlotOf<const uint16_t>(ht, HT2_SLOT_LEVEL_SCALE)};
  return HT_OK;
}

// Grey input: hconv 1 a pixel for two dots, -1 the darker of two pixels a dot (and whether they were
// bitwise complements), else one pixel a dot.
class Grey {
 public:
  Grey(const unsigned char* p, int hconv) : p_(p), hconv_(hconv) {}
  HTK_INLINE unsigned next(unsigned i) {
    if (hconv_ == 1) {
      if ((i & 1) == 0) v_ = *p_++;
    } else if (hconv_ == -1) {
      const unsigned a = p_[0], b = p_[1];
      v_ = a < b ? a : b;
      complementary_ = (a ^ b) == 0xFF;
      p_ += 2;
    } else {
      v_ = *p_++;
    }
    return v_;
  }
  bool complementary() const { return complementary_; }

 private:
  const unsigned char* p_;
  int hconv_;
  unsigned v_ = 0;
  bool complementary_ = false;
};

// Colour input: three bytes a pixel, or four with input kind 4. hconv 1 a pixel for two dots; -1 two
// pixels a dot: of three bytes the rounded mean, black (and thin) when exactly one pixel is black; of four
// the larger of each byte.
class Colour {
 public:
  Colour(const unsigned char* p, int hconv, bool four) : p_(p), hconv_(hconv), bytes_(four ? 4u : 3u) {}
  struct Px {
    unsigned c[4];
    bool thin;
  };
  HTK_INLINE Px next(unsigned i) {
    const unsigned char* a = p_;
    Px px{{0, 0, 0, 0}, false};
    if (hconv_ == -1) {
      const unsigned char* b = a + bytes_;
      p_ += 2 * bytes_;
      if (bytes_ == 4) {
        for (int k = 0; k < 4; ++k) px.c[k] = a[k] > b[k] ? a[k] : b[k];
      } else {
        px.thin = ((a[0] | a[1] | a[2]) == 0) != ((b[0] | b[1] | b[2]) == 0);
        for (int k = 0; k < 3; ++k) px.c[k] = px.thin ? 0u : (a[k] + b[k] + 1u) >> 1;
      }
      return px;
    }
    if (hconv_ != 1 || (i & 1) != 0) p_ += bytes_;
    for (unsigned k = 0; k < bytes_; ++k) px.c[k] = a[k];
    return px;
  }

 private:
  const unsigned char* p_;
  int hconv_;
  unsigned bytes_;
};

// The grid look-up of the colour front end, with the memory of the previous non-white pixel for smoothing.
class Grid {
 public:
  explicit Grid(HT2_STRUCT* ht)
      : grid_(SlotOf<const uint32_t>(ht, HT2_SLOT_TABLE)), pre_(SlotOf<const PRE_TBL_TYPE>(ht, HT2_SLOT_PRE_TABLE)) {}

  // The entry of channels c at dither index G; Smooth: which bytes are averaged with the previous ones
  // when every node is within one step of the previous pixel's (a mask of bytes), and the rounding r.
  HTK_INLINE uint32_t entry(const unsigned* c, unsigned G, unsigned smoothMask, unsigned r) {
    int g[3];
    for (int k = 0; k < 3; ++k) g[k] = pre_[c[k]].index + (pre_[c[k]].weight <= G ? 1 : 0);
    uint32_t e = grid_[(g[0] * 32 + g[1]) * 32 + g[2]];
    bool near = smoothMask != 0;
    for (int k = 0; k < 3; ++k) near = near && g[k] - prev_[k] <= 1 && prev_[k] - g[k] <= 1;
    if (near) {
      uint32_t out = 0;
      for (int k = 0; k < 4; ++k) {
        const uint32_t v = e >> (8 * k) & 0xFF, p = last_ >> (8 * k) & 0xFF;
        out |= ((smoothMask >> k & 1) != 0 ? (v + p + r) >> 1 : v) << (8 * k);
      }
      e = out;
    }
    for (int k = 0; k < 3; ++k) prev_[k] = g[k];
    last_ = e;
    return e;
  }
  // The entry alone, without smoothing and without touching the memory.
  HTK_INLINE uint32_t plain(const unsigned* c, unsigned G) const {
    int g[3];
    for (int k = 0; k < 3; ++k) g[k] = pre_[c[k]].index + (pre_[c[k]].weight <= G ? 1 : 0);
    return grid_[(g[0] * 32 + g[1]) * 32 + g[2]];
  }

 private:
  const uint32_t* grid_;
  const PRE_TBL_TYPE* pre_;
  int prev_[3] = {-2, -2, -2};  // no previous pixel: the first is never smoothed
  uint32_t last_ = 0;
};

// Four one-bit planes.
struct Planes1 {
  Packer<1> p[4];
  Planes1(unsigned char* dst, unsigned long stride, int firstDot)
      : p{Packer<1>(dst, firstDot), Packer<1>(dst + stride, firstDot), Packer<1>(dst + 2 * stride, firstDot),
          Packer<1>(dst + 3 * stride, firstDot)} {}
  HTK_INLINE void put(int k, bool dot) {
    if (dot) p[k].put(0xFF);
  }
  HTK_INLINE void next() {
    for (auto& q : p) q.next();
  }
  void finish() {
    for (auto& q : p) q.finish();
  }
};

// Planes 3 and 0 on m: 3 below s3, 0 beside it (or from the top when the two overlap).
HTK_INLINE void PlaceThreeAndZero(Planes1& out, unsigned top, unsigned m, uint32_t s0, uint32_t s3) {
  out.put(3, m < s3);
  out.put(0, s0 + s3 <= top ? s3 <= m && m < s0 + s3 : Invert(top, m) < s0);
}

// The rule for a lone last dot: planes 3 and 0 as always, 1 and 2 as a pair on the inverted value.
void PlaceSingle(Planes1& out, unsigned top, unsigned m, const uint32_t* s) {
  PlaceThreeAndZero(out, top, m, s[0], s[3]);
  const unsigned mi = Invert(top, m);
  out.put(1, mi < s[1]);
  out.put(2, s[1] + s[2] <= top ? s[1] <= mi && mi < s[1] + s[2] : Invert(top, mi) < s[2]);
}

// The filter of K32Dis1x1c's diffused plane; b: bit 2 of the dither index clear.
HTK_INLINE void SpreadDis(const int32_t* T, unsigned q, bool dot, bool b, ErrCursor& E, int32_t e) {
  const int L = static_cast<int>(q);
  if (L > T[0]) {
    apply<Reach2Carry4>(E, e, false);
  } else if (!dot) {
    apply<Reach2Back>(E, e, false);
  } else if (L > T[1]) {
    apply<Reach5Switched>(E, e, !b);
  } else if (L > T[2]) {
    apply<Reach7Carry3>(E, e, false);
  } else if (L > T[3]) {
    apply<Reach10Switched>(E, e, !b);
  } else {
    apply<Reach15Lossy>(E, e, !b);
  }
}

enum class Colour1 { kBin, kDis, kAlt };

template <Colour1 Mode>
int RunColour1(void* state, const unsigned char* src, unsigned char* dst, unsigned long stride, int firstDot,
               unsigned width, unsigned x0, unsigned y, int reserved) {
  auto* ht = static_cast<HT2_STRUCT*>(state);
  const int st = RangeStatus(ht, x0, width, reserved);
  if (st != HT_OK) return st;
  if (Mode == Colour1::kBin && ht->mat_w < 64) return HT_ERR_RESOURCE;
  ht->last_y = static_cast<int32_t>(y);
  const uint16_t* const row = RowOf(ht, y);
  const unsigned mask = static_cast<unsigned>(ht->mat_w) - 1;
  const unsigned top = MatrixTop(ht);
  const uint16_t* const scale = SlotOf<const uint16_t>(ht, HT2_SLOT_LEVEL_SCALE);
  const auto* const bin = SlotOf<const uint32_t>(ht, HT2_SLOT_TABLE);
  const bool four = Mode != Colour1::kBin && ht->ht_info.input_kind == 4;
  Colour in(src, ht->ht_info.hconv, four);
  Grid grid(ht);
  Planes1 out(dst, stride, firstDot);
  // The diffused plane of K32Dis1x1c.
  const int16_t* const thr = SlotOf<const int16_t>(ht, HT2_SLOT_ED_THRESH);
  const int16_t* const gain = SlotOf<const int16_t>(ht, HT2_SLOT_GAIN);
  int32_t* const line = Mode == Colour1::kDis ? SlotOf<int32_t>(ht, HT2_SLOT_ERR_FIRST) + HT2_ERROR_MARGIN : nullptr;
  int32_t unused[2] = {0, 0};
  ErrCursor E(Mode == Colour1::kDis ? line + x0 : unused);

  auto amounts = [&](const Colour::Px& px, unsigned G, bool smooth, uint32_t& entry) {
    if (Mode == Colour1::kBin) {
      entry = bin[(px.c[0] > 128 ? 4 : 0) + (px.c[1] > 128 ? 2 : 0) + (px.c[2] > 128 ? 1 : 0)];
    } else if (four) {
      entry = px.c[0] | px.c[1] << 8 | px.c[2] << 16 | px.c[3] << 24;
    } else if (smooth) {
      entry = grid.entry(px.c, G, 0xB, (G & 4) == 0 ? 1u : 0u);
    } else {
      entry = grid.plain(px.c, G);
    }
  };

  // An odd last dot has a rule of its own.
  const unsigned paired = width - (width & 1);
  for (unsigned i = 0; i < paired; ++i) {
    const unsigned x = x0 + i;
    const Colour::Px px = in.next(i);
    const bool white = !four && (Mode == Colour1::kBin ? px.c[0] > 128 && px.c[1] > 128 && px.c[2] > 128
                                                       : px.c[0] + px.c[1] + px.c[2] == 765);
    if (white) {
      if (Mode == Colour1::kDis) E.drop();
      out.next();
      continue;
    }
    const unsigned m = row[Mode == Colour1::kBin ? x & 63 : x & mask];
    const unsigned G = m & 0xFE;
    uint32_t entry;
    amounts(px, G, true, entry);
    const uint32_t s[4] = {scale[entry & 0xFF], scale[entry >> 8 & 0xFF], scale[entry >> 16 & 0xFF], scale[entry >> 24]};
    PlaceThreeAndZero(out, top, m, s[0], s[3]);
    out.put(2, Invert(top, m) < s[2]);
    if (Mode == Colour1::kDis) {
      const unsigned q1 = entry >> 8 & 0xFF;
      if (q1 == 0) {
        E.drop();
      } else {
        const int32_t v = static_cast<int32_t>(q1) + levelTruncated(E.cur);
        const bool dot = v >= thr[q1] - modFull(G);
        SpreadDis(ht->band_thr, q1, dot, (G & 4) == 0, E, dot ? v - gain[q1] : v);
        out.put(1, dot);
      }
    } else {
      out.put(1, Invert(top, m) < s[1]);
    }
    out.next();
  }
  if (width & 1) {
    const unsigned x = x0 + width - 1;
    const Colour::Px px = in.next(width - 1);
    const unsigned m = row[x & mask];
    uint32_t entry;
    amounts(px, m & 0xFE, false, entry);
    const uint32_t s[4] = {scale[entry & 0xFF], scale[entry >> 8 & 0xFF], scale[entry >> 16 & 0xFF], scale[entry >> 24]};
    PlaceSingle(out, top, m, s);
    out.next();
  }
  out.finish();
  if (Mode == Colour1::kDis) E.flush();
  return HT_OK;
}

}  // namespace

int KDisMono(void* state, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot, unsigned width,
             unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  auto* ht = static_cast<HT2_STRUCT*>(state);
  MonoCall c;
  const int st = BeginMono(ht, x0, width, y, reserved, extra, c);
  if (st != HT_OK) return st;
  const bool bilevel = ht->ht_info.method == 0;
  Grey in(src, ht->ht_info.hconv);
  Packer<1> out(dst, firstDot);
  for (unsigned i = 0; i < width; ++i) {
    const unsigned v = in.next(i);
    const unsigned level = bilevel ? c.scale[v <= 128 ? 0 : 255] : c.scale[v];
    if (level != 0 && c.row[(x0 + i) & c.mask] < level) out.put(0xFF);
    out.next();
  }
  out.finish();
  return HT_OK;
}

namespace {

// The two-bit mono kernels; Pair: V == 2H, where a complementary pair over black prints a small dot.
template <bool Pair>
int RunMono2(void* state, const unsigned char* src, unsigned char* dst, int firstDot, unsigned width, unsigned x0,
             unsigned y, int reserved, const void* extra) {
  auto* ht = static_cast<HT2_STRUCT*>(state);
  MonoCall c;
  const int st = BeginMono(ht, x0, width, y, reserved, extra, c);
  if (st != HT_OK) return st;
  const uint16_t* const s = c.scale;
  const uint16_t* const row = c.row;
  const unsigned mask = c.mask;
  const uint8_t* const triples = SlotOf<const uint8_t>(ht, HT2_SLOT_DOT_TRIPLES);
  const int16_t* const dither = SlotOf<const int16_t>(ht, HT2_SLOT_TABLE);
  const unsigned span = dither[0] > 0 ? static_cast<unsigned>(dither[0]) : 1u;
  Grey in(src, ht->ht_info.hconv);
  Packer<2> out(dst, firstDot);
  for (unsigned i = 0; i < width; ++i) {
    const unsigned v = in.next(i);
    const unsigned x = x0 + i;
    const unsigned k = static_cast<uint8_t>(dither[1 + v + row[(x + 24) & mask] % span]);
    const uint8_t* t = triples + 3 * k;
    const uint32_t tL = s[t[2]], tLM = tL + s[t[1]];
    unsigned code = ThreeSizes(row[x & mask], tL, tLM, tLM + s[t[0]]);
    if (Pair && v == 0 && in.complementary()) code = kSmall;
    out.put(code);
    out.next();
  }
  out.finish();
  return HT_OK;
}

}  // namespace

int KDisMono_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot, unsigned width,
                unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  return RunMono2<false>(ht, src, dst, firstDot, width, x0, y, reserved, extra);
}

int KDisMono1x2_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                   unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  return RunMono2<true>(ht, src, dst, firstDot, width, x0, y, reserved, extra);
}

int K32Bin1x1c(void* ht, const unsigned char* src, unsigned char* dst, unsigned long stride, int firstDot,
               unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void*) {
  return RunColour1<Colour1::kBin>(ht, src, dst, stride, firstDot, width, x0, y, reserved);
}

int K32Dis1x1c(void* ht, const unsigned char* src, unsigned char* dst, unsigned long stride, int firstDot,
               unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void*) {
  return RunColour1<Colour1::kDis>(ht, src, dst, stride, firstDot, width, x0, y, reserved);
}

int K32Dis1x1cAlt(void* ht, const unsigned char* src, unsigned char* dst, unsigned long stride, int firstDot,
                  unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void*) {
  return RunColour1<Colour1::kAlt>(ht, src, dst, stride, firstDot, width, x0, y, reserved);
}

namespace {

// The two-bit colour kernels. Cmyk: the bytes are the levels, rows A and B; else RGB through the grid
// with smoothing, on row A.
template <bool Cmyk>
int RunColour2(void* state, const unsigned char* src, unsigned char* dst, unsigned long stride, int firstDot,
               unsigned width, unsigned x0, unsigned y, int reserved) {
  auto* ht = static_cast<HT2_STRUCT*>(state);
  const int st = RangeStatus(ht, x0, width, reserved);
  if (st != HT_OK) return st;
  ht->last_y = static_cast<int32_t>(y);
  const uint16_t* const A = RowOf(ht, y);
  const uint16_t* const B = RowOf(ht, y + 24);
  const unsigned mask = static_cast<unsigned>(ht->mat_w) - 1;
  const unsigned top = MatrixTop(ht);
  Colour in(src, ht->ht_info.hconv, Cmyk);
  Grid grid(ht);
  Packer<2> p[4] = {Packer<2>(dst, firstDot), Packer<2>(dst + stride, firstDot), Packer<2>(dst + 2 * stride, firstDot),
                    Packer<2>(dst + 3 * stride, firstDot)};
  auto rule = [ht](unsigned level, unsigned v) {
    const uint32_t b = ht->mat_bounds[level];
    return ThreeSizes(v, b & 0xFFFF, b >> 16, ht->mat_sum[level]);
  };
  for (unsigned i = 0; i < width; ++i) {
    const unsigned x = x0 + i;
    const Colour::Px px = in.next(i);
    if (Cmyk) {
      if ((px.c[0] | px.c[1] | px.c[2] | px.c[3]) != 0) {
        p[0].put(rule(px.c[0], A[x & mask]));
        p[1].put(rule(px.c[1], B[(x + 16) & mask]));
        p[2].put(rule(px.c[2], A[(x + 48) & mask]));
        p[3].put(rule(px.c[3], B[(x + 40) & mask]));
      }
    } else if (px.c[0] + px.c[1] + px.c[2] != 765) {
      const unsigned m = A[x & mask], m48 = A[(x + 48) & mask];
      const unsigned G = m & 0xFE;
      const uint32_t q = grid.entry(px.c, G, 0xF, (G & 4) != 0 ? 1u : 0u);
      p[0].put(rule(q & 0xFF, m));
      p[1].put(rule(q >> 8 & 0xFF, Invert(top, m)));
      p[2].put(rule(q >> 16 & 0xFF, Invert(top, m48)));
      p[3].put(px.thin ? kSmall : rule(q >> 24, m48));
    }
    for (auto& q : p) q.next();
  }
  for (auto& q : p) q.finish();
  return HT_OK;
}

}  // namespace

int K32Dis1x1c_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long stride, int firstDot,
                  unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void*) {
  return RunColour2<false>(ht, src, dst, stride, firstDot, width, x0, y, reserved);
}

int K32Dis1x1cCmyk_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long stride, int firstDot,
                      unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void*) {
  return RunColour2<true>(ht, src, dst, stride, firstDot, width, x0, y, reserved);
}

}  // namespace plugin_b
