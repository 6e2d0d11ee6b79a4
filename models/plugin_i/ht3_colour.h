// plugin_i's colour kernels with three dot sizes, and the per-ink steps they are built from.
//
// Every kernel walks its source pixels itself (the scale code n lets a pixel serve n + 1 dots), rounds
// each byte to a grid node of the re-gridded 32^3 colour table with the matrix as dither, looks the node up
// once, averages the four amounts with the previous dot's when the nodes are neighbours, and decides every
// ink by the hybrid rule: the matrix alone places large and medium dots, error diffusion small ones.
#pragma once
#include <cstdint>
#include <cstring>

#include "ht3_engine.h"
#include "ht3_filters_colour.h"

namespace plugin_i {

int edcolor_2bit(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int edcolor_360(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int edcolor_360x720(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                    unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int edcolor_1440x720(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                     int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                     const void* extra);
int edcolor_2880x720(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                     int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                     const void* extra);

namespace ht3c {

// Two-bit dot codes.
enum : unsigned { kNone = 0, kSmall = 1, kMedium = 2, kLarge = 3 };

// What an ink decision reads of the state, by amount, gathered once a call: the error-diffused sum U,
// the matrix ranges TL and TM (TM = TL for a member without medium dots) and the small-dot threshold of U.
struct InkTables {
  struct Level {
    uint32_t U;
    uint32_t TL, TM;
    int32_t thr;
  };
  Level level[256];

  explicit InkTables(const HT3_STRUCT& s, bool medium = true) {
    for (int v = 0; v < 256; ++v) {
      const uint32_t U = s.level_pair[v].ed_sum, b = s.mat_bounds[v];
      const uint32_t TL = b & 0xFFFFu;
      level[v] = {U, TL, medium ? b >> 16 : TL, s.ed_thresh[U > 255 ? 255 : U]};
    }
  }
};

// Four amounts in two words of two 16-bit lanes (inks 0 and 2, inks 1 and 3), so that one add and shift
// average two inks.
struct Lanes {
  uint32_t a02, a13;
  static HTK_INLINE Lanes of(uint32_t node) { return {node & 0x00FF00FFu, (node >> 8) & 0x00FF00FFu}; }
  HTK_INLINE unsigned ink(int k) const { return ((k & 1 ? a13 : a02) >> (k & 2 ? 16 : 0)) & 0xFFu; }
};

// One pixel looked up: its grid node and its four amounts.
struct Sample {
  int32_t i0, i1, i2;
  Lanes a;
  // A sample that is no dot's neighbour: the previous sample at the start of a call.
  static Sample none() { return {-1000, -1000, -1000, {0, 0}}; }
};

// Whether two samples' nodes are at most one step apart on every axis.
HTK_INLINE bool neighbours(const Sample& a, const Sample& b) {
  return static_cast<uint32_t>(a.i0 - b.i0 + 1) <= 2u && static_cast<uint32_t>(a.i1 - b.i1 + 1) <= 2u &&
         static_cast<uint32_t>(a.i2 - b.i2 + 1) <= 2u;
}

// Averages a's amounts with prev's when their nodes are neighbours, rounding up when bit 0 of the matrix
// value (b0) is 0.
HTK_INLINE void smooth(Sample& a, const Sample& prev, uint32_t b0) {
  if (!neighbours(a, prev)) return;
  const uint32_t r = (b0 ^ 1u) * 0x00010001u;
  a.a.a02 = ((a.a.a02 + prev.a.a02 + r) >> 1) & 0x00FF00FFu;
  a.a.a13 = ((a.a.a13 + prev.a.a13 + r) >> 1) & 0x00FF00FFu;
}

// The re-gridded colour table and the pre-table of a call, copied into local node indexes and weights.
// at() rounds each byte to its node with the matrix dither t (the upper node when the byte's weight is at
// most t) and looks the node up once.
class NodeLookup {
 public:
  explicit NodeLookup(HT3_STRUCT& s) : table_(static_cast<const unsigned char*>(s.work_slots[HT3_SLOT_TABLE].ptr)) {
    const auto* pre = static_cast<const PRE_TBL_TYPE*>(s.work_slots[HT3_SLOT_PRE_TABLE].ptr);
    for (int i = 0; i < 256; ++i) {
      // The last node of the grid never rounds up.
      index_[i] = pre[i].index < 31 ? pre[i].index : 31;
      weight_[i] = pre[i].index < 31 ? pre[i].weight : 255;
    }
  }
  HTK_INLINE Sample at(unsigned s0, unsigned s1, unsigned s2, uint32_t t) const {
    Sample r;
    r.i0 = index_[s0] + (weight_[s0] <= t ? 1 : 0);
    r.i1 = index_[s1] + (weight_[s1] <= t ? 1 : 0);
    r.i2 = index_[s2] + (weight_[s2] <= t ? 1 : 0);
    uint32_t node;
    std::memcpy(&node, table_ + ((static_cast<uint32_t>(r.i0) * 32u + static_cast<uint32_t>(r.i1)) * 32u +
                                 static_cast<uint32_t>(r.i2)) * 4u,
                4);
    r.a = Lanes::of(node);
    return r;
  }

 private:
  const unsigned char* table_;
  uint8_t index_[256];
  uint8_t weight_[256];
};

// The four planes' two-bit codes of successive dots, packed in the four lanes of one word and stored a
// byte a plane every fourth dot. A byte begins with the bits before the call's first dot; bits after the
// last dot are 0.
class PlanePacker {
 public:
  PlanePacker(unsigned char* dst, unsigned long planeStride, int firstDot)
      : out_(dst), stride_(planeStride), shift_(6 - 2 * (static_cast<unsigned>(firstDot) & 3u)) {
    if (shift_ != 6)
      for (int k = 0; k < 4; ++k) acc_ |= (dst[k * stride_] & ~(0xFFu >> (6 - shift_)) & 0xFFu) << (8 * k);
  }
  // Codes of planes 0..3 in bytes 0..3 of `codes`; moves on to the next dot.
  HTK_INLINE void put(uint32_t codes) {
    acc_ |= codes << shift_;
    if (shift_ == 0) {
      store();
      ++out_;
      acc_ = 0;
      shift_ = 6;
    } else {
      shift_ -= 2;
    }
  }
  // Stores a partial last byte (and the first byte of a call of width 0 that starts inside it).
  void finish() {
    if (shift_ != 6) store();
  }

 private:
  HTK_INLINE void store() {
    for (int k = 0; k < 4; ++k) out_[k * stride_] = static_cast<unsigned char>(acc_ >> (8 * k));
  }
  unsigned char* out_;
  unsigned long stride_;
  unsigned shift_;
  uint32_t acc_ = 0;
};

// The error at x is left for the next line and the carry waits for the next written entry.
HTK_INLINE void pass(htk::ErrCursor& E) {
  E.E[0] = E.cur;
  E.cur = E.E[1];
  ++E.E;
}

// One level ink at one dot, the white case (amount 0, which drops the error: E.drop()) being the caller's.
// v: amount; m: the ink's matrix value; thrMod: the signed modulation added to the small-dot threshold;
// alt: the alternate tap is taken. Set: level bands (ht3f::Bands1x1, Bands1x2, Bands2x1Colour,
// Bands4x1Colour); D: dot value. Medium dots come from the tables (none when built without). Moves E on to
// the next dot and gives the two-bit code.
template <class Set, int D>
HTK_INLINE unsigned inkStep(const InkTables& t, htk::ErrCursor& E, unsigned v, uint32_t m, int32_t thrMod,
                            bool alt) {
  const InkTables::Level& l = t.level[v];
  if (l.U == 0) {
    pass(E);
    return m < l.TL ? kLarge : m < l.TM ? kMedium : kNone;
  }
  const int32_t o = static_cast<int32_t>(l.U) + htk::levelRounded(E.cur);
  if (m < l.TM) {
    Set::dot(E, o - D, !alt);
    return m < l.TL ? kLarge : kMedium;
  }
  if (o >= l.thr + thrMod) {
    Set::small(l.U, E, o - D, !alt);
    return kSmall;
  }
  Set::none(l.U, E, o, !alt);
  return kNone;
}

// The 16-bit ink at one dot: e at entry x of its line, h the running error, m its matrix value, J the
// dot's modulation. Bands: the amount bands of ht3_filters.h; Unit: what one dot counts. No small dots.
template <class Bands, int32_t Unit>
HTK_INLINE unsigned wideStep(const HT3_STRUCT& s, int32_t* e, int32_t& h, unsigned v, uint32_t m, int32_t J) {
  if (v == 0) {
    e[0] = h;
    h = 0;
    return kNone;
  }
  const uint32_t rec = s.v2_ed_rec[v];
  const bool large = m < s.v2_large_scaled[v];
  if (rec == 0) return large ? kLarge : kNone;
  const uint32_t b = rec & 0xFFFFu;
  const int32_t d = static_cast<int32_t>(rec) >> 16;
  const int32_t T = static_cast<int32_t>(static_cast<uint32_t>(h) + b);
  if (large) {
    h = Bands::large(b, e, static_cast<int32_t>(static_cast<uint32_t>(T) - Unit));
    return kLarge;
  }
  if (static_cast<int64_t>(h) + d >= 256 * J) {
    h = Bands::dot(b, e, static_cast<int32_t>(static_cast<uint32_t>(T) - Unit));
    return kMedium;
  }
  h = Bands::none(b, e, T);
  return kNone;
}

}  // namespace ht3c
}  // namespace plugin_i
