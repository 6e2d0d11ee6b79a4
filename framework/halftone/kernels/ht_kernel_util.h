// Pieces the kernels share inside this library: state access, the call bookkeeping, modulation, output
// packing and the three-line cascade of the two-bit kernels.
#pragma once
#include <cstdint>

#include "ht_filters.h"
#include "ht_kernels.h"

namespace htk {

inline HT_STRUCT* state(void* ht) { return static_cast<HT_STRUCT*>(ht); }

template <class T>
inline T* slot(HT_STRUCT* s, int n) {
  return static_cast<T*>(s->work_slots[n].ptr);
}

// Error line of a work slot, addressed at the entry of dot 0.
inline int32_t* errLine(HT_STRUCT* s, int n) { return slot<int32_t>(s, n) + HT_ERROR_MARGIN; }

// Status tests of the mono kernels, in their order. The range is summed without wrapping, so a huge x0
// cannot come back in range.
inline int monoStatus(unsigned x0, unsigned width, int32_t planeWidth, int reserved, const void* extra) {
  if (extra != nullptr) return HT_ERR_RESERVED_PTR;
  if (uint64_t{x0} + width > static_cast<uint32_t>(planeWidth)) return HT_ERR_RANGE;
  if (reserved != 0) return HT_ERR_RESERVED_INT;
  return HT_OK;
}

struct PrevCall {
  int32_t y;
  uint32_t end;
};

// Records this call in last_y / last_x_end and hands back the previous values.
inline PrevCall recordCall(int32_t* lastY, int32_t* lastEnd, unsigned y, unsigned x0, unsigned width) {
  const PrevCall prev{*lastY, static_cast<uint32_t>(*lastEnd)};
  *lastY = static_cast<int32_t>(y);
  *lastEnd = static_cast<int32_t>(x0 + width);
  return prev;
}

// Full-strength modulation of an even index, from its four ranges.
inline int modFull(unsigned m) { return m < 8 ? 24 : m <= 128 ? 20 : m < 248 ? -20 : -24; }

// Matrix row of raster line y.
inline const uint16_t* matrixRow(HT_STRUCT* s, unsigned y) {
  const unsigned h = static_cast<unsigned>(s->mat_h);
  return slot<uint16_t>(s, HT_SLOT_MATRIX) + static_cast<size_t>(y % h) * static_cast<unsigned>(s->mat_w);
}

// Packs dots most significant first into one plane. Bits per dot: 1 or 2. A plane without a place to go
// (a fourth plane of a three-ink job) writes into a scratch byte that never advances.
template <int Bits>
class Packer {
 public:
  static constexpr unsigned kRestart = Bits == 1 ? 0x80u : 0xC0u;

  Packer(unsigned char* out, int firstDot, bool advance = true) : out_(out), advance_(advance) {
    const unsigned shift = static_cast<unsigned>(firstDot) % (8 / Bits) * Bits;
    mask_ = kRestart >> shift;
    acc_ = shift != 0 ? (*out & ~(0xFFu >> shift)) & 0xFFu : 0u;
  }

  unsigned mask() const { return mask_; }
  // ORs bits (already placed under the mask by the caller, or a full pattern to be masked).
  void put(unsigned pattern) { acc_ |= pattern & mask_; }
  // Moves to the next dot position, storing a finished byte.
  void next() {
    mask_ >>= Bits;
    if (mask_ == 0) {
      *out_ = static_cast<unsigned char>(acc_);
      if (advance_) ++out_;
      acc_ = 0;
      mask_ = kRestart;
    }
  }
  // Stores a partial last byte (bits after the last dot become 0).
  void finish() {
    if (mask_ != kRestart) *out_ = static_cast<unsigned char>(acc_);
  }

 private:
  unsigned char* out_;
  bool advance_;
  unsigned mask_;
  unsigned acc_;
};

// Two-bit code patterns: large 11, medium 10, small 01 repeated over a byte.
enum : unsigned { kLarge = 0xFF, kMedium = 0xAA, kSmall = 0x55, kNone = 0 };

// The large-, medium- and small-dot error lines of one ink.
struct Lines3 {
  ErrCursor L, M, S;

  void white() {
    L.drop();
    M.drop();
    S.drop();
  }
  void flush() const {
    L.flush();
    M.flush();
    S.flush();
  }
};

// The three-line cascade: large, then medium, then small dot, with dot value D. The member chooses the
// filters: dot(a, ...) after a dot of amount a on any line, and noDotLarge/noDotMedium/noDotSmall.
// sw selects the switched form of the filters. Every line moves on to the next dot. The thresholds of the
// three tests come from t: large(a), and medium(a) and small(a), which carry the modulation K (the large
// test never does).
template <int D, class Member, class Thresholds>
HTK_INLINE unsigned cascadeWith(const Member& mem, Lines3& ln, unsigned aL, unsigned aM, unsigned aS, bool sw,
                                const Thresholds& t) {
  int32_t v = static_cast<int32_t>(aL) + levelRounded(ln.L.cur);
  if (v > t.large(aL)) {
    mem.dot(aL, ln.L, v - D, sw);
    ln.M.split();
    ln.S.split();
    return kLarge;
  }
  if (aL == 0) {
    ln.L.drop();
  } else {
    mem.noDotLarge(aL, ln.L, v, sw);
  }
  v = static_cast<int32_t>(aM) + levelRounded(ln.M.cur);
  if (v > t.medium(aM)) {
    mem.dot(aM, ln.M, v - D, sw);
    ln.S.split();
    return kMedium;
  }
  if (aM == 0) {
    ln.M.drop();
  } else {
    mem.noDotMedium(aM, ln.M, v, sw);
  }
  v = static_cast<int32_t>(aS) + levelRounded(ln.S.cur);
  if (v > t.small(aS)) {
    mem.dot(aS, ln.S, v - D, sw);
    return kSmall;
  }
  mem.noDotSmall(aS, ln.S, v, sw);
  return kNone;
}

// Thresholds from the threshold table, the modulation K added to the medium and small tests.
struct TableThresholds {
  const int16_t* thr;
  int K;
  HTK_INLINE int32_t large(unsigned a) const { return thr[a]; }
  HTK_INLINE int32_t medium(unsigned a) const { return thr[a] + K; }
  HTK_INLINE int32_t small(unsigned a) const { return thr[a] + K; }
};

template <int D, class Member>
HTK_INLINE unsigned cascade(const Member& mem, Lines3& ln, unsigned aL, unsigned aM, unsigned aS, int K, bool sw,
                            const int16_t* thr) {
  return cascadeWith<D>(mem, ln, aL, aM, aS, sw, TableThresholds{thr, K});
}

// One dot worked out ahead: the amounts, the thresholds of the three tests (modulation included) and the
// switched-form flag. The lanes of the H = V kernels hand one to the general cascade for a dot they do not
// take themselves.
struct DotIn {
  int32_t tL, tM, tS;
  uint8_t aL, aM, aS;
  bool sw;
  HTK_INLINE int32_t large(unsigned) const { return tL; }
  HTK_INLINE int32_t medium(unsigned) const { return tM; }
  HTK_INLINE int32_t small(unsigned) const { return tS; }
};

template <int D, class Member>
HTK_INLINE unsigned cascade(const Member& mem, Lines3& ln, const DotIn& d) {
  return cascadeWith<D>(mem, ln, d.aL, d.aM, d.aS, d.sw, d);
}

// Level bands by T1..T3 (unsigned comparisons): 1 above T1, 2 above T2, 3 above T3, else 4.
struct Bands {
  unsigned t1, t2, t3;
  explicit Bands(const int32_t* t)
      : t1(static_cast<unsigned>(t[0])), t2(static_cast<unsigned>(t[1])), t3(static_cast<unsigned>(t[2])) {}
};

// Filter choices of the two-bit cascades.

// General pairs (H = V, H = 2V), mono and colour differ only in the small line without a dot.
template <bool Colour>
struct Choice1x1 : Bands {
  using Bands::Bands;
  HTK_INLINE void dot(unsigned a, ErrCursor& E, int32_t e, bool sw) const {
    if (a > t1) {
      apply<Reach2Carry4>(E, e, sw);
    } else if (a > t2) {
      apply<Reach5Switched>(E, e, sw);
    } else if (a > t3) {
      apply<Reach7Carry3>(E, e, sw);
    } else {
      apply<Reach10Switched>(E, e, sw);
    }
  }
  HTK_INLINE void noDotLarge(unsigned, ErrCursor& E, int32_t e, bool sw) const { apply<Reach2Carry4>(E, e, sw); }
  HTK_INLINE void noDotMedium(unsigned a, ErrCursor& E, int32_t e, bool sw) const {
    if (a > t1) {
      apply<Reach2Carry4>(E, e, sw);
    } else {
      apply<Reach2Back>(E, e, sw);
    }
  }
  HTK_INLINE void noDotSmall(unsigned a, ErrCursor& E, int32_t e, bool sw) const {
    if constexpr (Colour) {
      noDotMedium(a, E, e, sw);
    } else {
      apply<Reach2Centre12>(E, e, sw);
    }
  }
};

// 1440x720 without the alternate curve (T3 not used).
struct Choice2x1 : Bands {
  using Bands::Bands;
  HTK_INLINE void dot(unsigned a, ErrCursor& E, int32_t e, bool sw) const {
    if (a > t1) {
      apply<Reach4Carry4>(E, e, sw);
    } else if (a > t2) {
      apply<Reach7>(E, e, sw);
    } else {
      apply<Reach10>(E, e, sw);
    }
  }
  HTK_INLINE void noDotLarge(unsigned, ErrCursor& E, int32_t e, bool sw) const { apply<Reach3Switched>(E, e, sw); }
  HTK_INLINE void noDotMedium(unsigned, ErrCursor& E, int32_t e, bool sw) const { apply<Reach3Switched>(E, e, sw); }
  HTK_INLINE void noDotSmall(unsigned, ErrCursor& E, int32_t e, bool sw) const { apply<Reach3Switched>(E, e, sw); }
};

// 2880x720: fixed amount bounds 16, 6 and 2.
struct Choice4x1 {
  HTK_INLINE void dot(unsigned a, ErrCursor& E, int32_t e, bool sw) const {
    if (a >= 16) {
      apply<Reach10>(E, e, sw);
    } else if (a >= 6) {
      apply<Reach11Carry2>(E, e, sw);
    } else if (a >= 2) {
      apply<Reach13Carry2>(E, e, sw);
    } else {
      apply<Reach23Half>(E, e, sw);
    }
  }
  HTK_INLINE void noDot(unsigned a, ErrCursor& E, int32_t e, bool sw) const {
    if (a >= 16) {
      apply<Reach4Forward8>(E, e, sw);
    } else if (a >= 2) {
      apply<Reach4Forward16>(E, e, sw);
    } else {
      apply<Reach3Switched>(E, e, sw);
    }
  }
  HTK_INLINE void noDotLarge(unsigned a, ErrCursor& E, int32_t e, bool sw) const { noDot(a, E, e, sw); }
  HTK_INLINE void noDotMedium(unsigned a, ErrCursor& E, int32_t e, bool sw) const { noDot(a, E, e, sw); }
  HTK_INLINE void noDotSmall(unsigned a, ErrCursor& E, int32_t e, bool sw) const { noDot(a, E, e, sw); }
};

// Vertical resolution twice the horizontal.
struct Choice1x2 : Bands {
  using Bands::Bands;
  HTK_INLINE void dot(unsigned a, ErrCursor& E, int32_t e, bool sw) const {
    if (a > t1) {
      apply<Reach2Carry8>(E, e, sw);
    } else if (a > t2) {
      apply<Reach2Centre16>(E, e, sw);
    } else if (a > t3) {
      apply<Reach4Carry6>(E, e, sw);
    } else {
      apply<Reach7Carry3>(E, e, sw);
    }
  }
  HTK_INLINE void noDotLarge(unsigned, ErrCursor& E, int32_t e, bool sw) const { apply<Reach2Carry4>(E, e, sw); }
  HTK_INLINE void noDotMedium(unsigned a, ErrCursor& E, int32_t e, bool sw) const {
    if (a > t1) {
      apply<Reach2Carry8>(E, e, sw);
    } else {
      apply<Reach2Centre16>(E, e, sw);
    }
  }
  HTK_INLINE void noDotSmall(unsigned a, ErrCursor& E, int32_t e, bool sw) const {
    if (a > t1) {
      apply<Reach2Carry8>(E, e, sw);
    } else if (a > t2) {
      apply<Reach2Centre16>(E, e, sw);
    } else {
      apply<Reach1>(E, e, sw);
    }
  }
};

// 1440x720 with the alternate dot curve: fixed amount bands, dot value 510. The form of the no-dot filter
// follows the matrix parity, as good as random from dot to dot: it is picked by a mask, not a branch.
struct ChoiceL2x1 {
  HTK_INLINE void dot(unsigned a, ErrCursor& E, int32_t e, bool sw) const {
    if (a < 3) {
      apply<Reach23Half>(E, e, sw);
    } else if (a < 13) {
      apply<Reach10Forward>(E, e, sw);
    } else {
      apply<Reach5Carry2>(E, e, sw);
    }
  }
  HTK_INLINE void noDotLarge(unsigned, ErrCursor& E, int32_t e, bool sw) const { applyBlend<Reach3Switched>(E, e, sw); }
  HTK_INLINE void noDotMedium(unsigned, ErrCursor& E, int32_t e, bool sw) const { applyBlend<Reach3Switched>(E, e, sw); }
  HTK_INLINE void noDotSmall(unsigned, ErrCursor& E, int32_t e, bool sw) const { applyBlend<Reach3Switched>(E, e, sw); }
};

}  // namespace htk
