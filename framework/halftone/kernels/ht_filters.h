// The error-diffusion filters of the halftone kernels: one registry, each filter named by its shape.
//
// An error line holds int32 entries in 1/32 of a level unit. While dot x is processed, entries right of x
// still carry error for this raster line and entries left of x already carry error for the next one, so a
// filter has three parts: taps added to entries x + k (k >= 1, this line) and x - k (k >= 1, next line),
// the next-line weight at x itself (stored, replacing what the dot decision consumed), and the next-line
// weight at x + 1 (the carry: that entry is not read yet, so the share is held back and stored by the next
// dot of the same call).
//
// Weights are in 1/32 of the error e. kHalf stands for the amount e >> 1 (arithmetic shift) in place of a
// weight. A filter may have a switched form in which one or two weights sit elsewhere; which dots use the
// switched form is the kernel's business (matrix parity, per ink).
//
// All error arithmetic wraps in 32 bits: margins only ever grow and are never read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

// Hot per-dot helpers are forced inline: the kernels' loops are only fast with the whole cascade in one body.
#if defined(__GNUC__)
#define HTK_INLINE inline __attribute__((always_inline))
#else
#define HTK_INLINE inline
#endif

namespace htk {

// Weight marker: the tap receives e >> 1 instead of a multiple of e.
constexpr int kHalf = -1;

struct Tap {
  int off;  // position relative to x; never 0
  int w;    // weight in the plain form
  int wSw;  // weight in the switched form
};

// Wrap-around addition on an error entry.
HTK_INLINE void addWrap(int32_t& entry, uint32_t v) {
  entry = static_cast<int32_t>(static_cast<uint32_t>(entry) + v);
}

HTK_INLINE int32_t sumWrap(int32_t a, uint32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + b);
}

// Reads an entry back as whole levels: rounded for the two-bit kernels, truncated for the one-bit ones.
HTK_INLINE int32_t levelRounded(int32_t entry) { return sumWrap(entry, 16u) >> 5; }
HTK_INLINE int32_t levelTruncated(int32_t entry) { return entry >> 5; }

template <int W>
HTK_INLINE uint32_t tapValue(uint32_t e, uint32_t h) {
  if constexpr (W == kHalf) {
    return h;
  } else {
    return static_cast<uint32_t>(W) * e;
  }
}

template <class F, bool Sw>
constexpr int weightAt(int off) {
  for (const Tap& t : F::taps)
    if (t.off == off) return Sw ? t.wSw : t.w;
  return 0;
}

// Adds every tap but the one at x + 1, which the cursor keeps in a register (below).
template <class F, bool Sw, std::size_t... I>
HTK_INLINE void addTaps(int32_t* E, uint32_t e, uint32_t h, std::index_sequence<I...>) {
  (
      [&] {
        constexpr Tap t = F::taps[I];
        constexpr int w = Sw ? t.wSw : t.w;
        if constexpr (w != 0 && t.off != 1) addWrap(E[t.off], tapValue<w>(e, h));
      }(),
      ...);
}

// One error line as a kernel walks it: E at the entry of the current dot x, cur the value that entry holds
// for this line (the share the previous dot sent to x + 1 is kept here rather than stored and reloaded,
// which would put a store-to-load delay on every dot), and carry, the next line's share for x + 1. Each
// operation below completes dot x on this line and moves to x + 1; flush() stores the share sent past the
// last dot of a run.
struct ErrCursor {
  int32_t* E;
  int32_t cur;
  int32_t carry = 0;

  explicit ErrCursor(int32_t* at) : E(at), cur(*at) {}
  void flush() const { *E = cur; }

  // The error that reached x is discarded; only the carry is stored (also the white position).
  HTK_INLINE void drop() {
    E[0] = carry;
    carry = 0;
    cur = E[1];
    ++E;
  }
  // Half of the error at x moves on to x + 1, half stays at x for the next line.
  HTK_INLINE void split() {
    const int32_t h = cur >> 1;
    E[0] = sumWrap(carry, static_cast<uint32_t>(h));
    carry = 0;
    cur = sumWrap(E[1], static_cast<uint32_t>(h));
    ++E;
  }
};

// Spreads e from dot x: current-line taps onto x + k, next-line taps onto x - k, the weight at x stored
// with the incoming carry, the weight at x + 1 of the next line as the new carry.
template <class F, bool Sw>
HTK_INLINE void applyForm(ErrCursor& cu, int32_t e) {
  const uint32_t ue = static_cast<uint32_t>(e);
  const uint32_t uh = static_cast<uint32_t>(e >> 1);
  int32_t* E = cu.E;
  addTaps<F, Sw>(E, ue, uh, std::make_index_sequence<sizeof(F::taps) / sizeof(Tap)>{});
  E[0] = sumWrap(cu.carry, tapValue<Sw ? F::centreSw : F::centre>(ue, uh));
  cu.carry = static_cast<int32_t>(tapValue<F::carry>(ue, uh));
  constexpr int w1 = weightAt<F, Sw>(1);
  if constexpr (w1 != 0) {
    cu.cur = sumWrap(E[1], tapValue<w1>(ue, uh));
  } else {
    cu.cur = E[1];
  }
  cu.E = E + 1;
}

// Applies the plain form, or the switched form when sw is set and the filter has one.
template <class F>
HTK_INLINE void apply(ErrCursor& cu, int32_t e, bool sw) {
  if constexpr (F::switched) {
    if (sw) {
      applyForm<F, true>(cu, e);
      return;
    }
  }
  applyForm<F, false>(cu, e);
}

// The same on a line in memory: E at dot x, c the carry in and out.
template <class F>
inline void applyAt(int32_t* E, int32_t e, int32_t& c, bool sw) {
  ErrCursor cu(E);
  cu.carry = c;
  apply<F>(cu, e, sw);
  cu.flush();
  c = cu.carry;
}

// The registry. Each entry lists its taps in position order; `centre` is the next-line weight at x and
// `carry` the next-line weight at x + 1. Reach is the farthest tap on either side.

// Reach 2, carries 4 to x + 1.
struct Reach2Carry4 {
  static constexpr bool switched = false;
  static constexpr int centre = 8, centreSw = 8, carry = 4;
  static constexpr Tap taps[] = {{-2, 4, 4}, {-1, 4, 4}, {1, 8, 8}, {2, 4, 4}};
};

// Reach 2, no carry, leaning back on x - 1.
struct Reach2Back {
  static constexpr bool switched = false;
  static constexpr int centre = 8, centreSw = 8, carry = 0;
  static constexpr Tap taps[] = {{-2, 4, 4}, {-1, 8, 8}, {1, 8, 8}, {2, 4, 4}};
};

// Reach 2, no carry, 12 straight below.
struct Reach2Centre12 {
  static constexpr bool switched = false;
  static constexpr int centre = 12, centreSw = 12, carry = 0;
  static constexpr Tap taps[] = {{-2, 4, 4}, {-1, 4, 4}, {1, 8, 8}, {2, 4, 4}};
};

// Reach 2, half of the error straight below and at x + 1 on the next line.
struct Reach2Carry8 {
  static constexpr bool switched = false;
  static constexpr int centre = 8, centreSw = 8, carry = 8;
  static constexpr Tap taps[] = {{-1, 8, 8}, {1, 4, 4}, {2, 4, 4}};
};

// Reach 2, half of the error straight below.
struct Reach2Centre16 {
  static constexpr bool switched = false;
  static constexpr int centre = 16, centreSw = 16, carry = 4;
  static constexpr Tap taps[] = {{-2, 2, 2}, {-1, 4, 4}, {1, 4, 4}, {2, 2, 2}};
};

// Reach 1: a quarter to each neighbour, half below.
struct Reach1 {
  static constexpr bool switched = false;
  static constexpr int centre = 16, centreSw = 16, carry = 0;
  static constexpr Tap taps[] = {{-1, 8, 8}, {1, 8, 8}};
};

// Reach 3 with a switched form: plain {-3: 4, -1: 4, +1: 8}, switched {-1: 8, +1: 4, +3: 4}.
struct Reach3Switched {
  static constexpr bool switched = true;
  static constexpr int centre = 8, centreSw = 8, carry = 0;
  static constexpr Tap taps[] = {{-3, 4, 0}, {-2, 4, 4}, {-1, 4, 8}, {1, 8, 4}, {2, 4, 4}, {3, 0, 4}};
};

// Reach 4, carries 4.
struct Reach4Carry4 {
  static constexpr bool switched = false;
  static constexpr int centre = 4, centreSw = 4, carry = 4;
  static constexpr Tap taps[] = {{-4, 2, 2}, {-3, 2, 2}, {-2, 4, 4}, {-1, 4, 4},
                                 {1, 4, 4},  {2, 4, 4},  {3, 2, 2},  {4, 2, 2}};
};

// Reach 4, carries 6.
struct Reach4Carry6 {
  static constexpr bool switched = false;
  static constexpr int centre = 8, centreSw = 8, carry = 6;
  static constexpr Tap taps[] = {{-4, 2, 2}, {-3, 2, 2}, {-2, 2, 2}, {-1, 4, 4},
                                 {1, 2, 2},  {2, 2, 2},  {3, 2, 2},  {4, 2, 2}};
};

// Reach 4, half of the error to x + 1 on this line.
struct Reach4Forward16 {
  static constexpr bool switched = false;
  static constexpr int centre = 4, centreSw = 4, carry = 0;
  static constexpr Tap taps[] = {{-4, 2, 2}, {-3, 2, 2}, {-2, 2, 2}, {-1, 2, 2}, {1, 16, 16}, {2, 2, 2}, {3, 2, 2}};
};

// Reach 4, most of the error ahead on this line.
struct Reach4Forward8 {
  static constexpr bool switched = false;
  static constexpr int centre = 2, centreSw = 2, carry = 0;
  static constexpr Tap taps[] = {{-4, 2, 2}, {-3, 2, 2}, {-2, 2, 2}, {-1, 2, 2},
                                 {1, 8, 8},  {2, 8, 8},  {3, 4, 4},  {4, 2, 2}};
};

// Reach 5 with a switched form: the plain form puts 2 at x + 5, the switched form puts them below x.
struct Reach5Switched {
  static constexpr bool switched = true;
  static constexpr int centre = 4, centreSw = 6, carry = 4;
  static constexpr Tap taps[] = {{-4, 2, 2}, {-3, 2, 2}, {-2, 2, 2}, {-1, 4, 4}, {1, 4, 4},
                                 {2, 4, 4},  {3, 2, 2},  {4, 2, 2},  {5, 2, 0}};
};

// Reach 5, carries 2.
struct Reach5Carry2 {
  static constexpr bool switched = false;
  static constexpr int centre = 4, centreSw = 4, carry = 2;
  static constexpr Tap taps[] = {{-5, 2, 2}, {-4, 2, 2}, {-3, 2, 2}, {-2, 2, 2}, {-1, 4, 4},
                                 {1, 4, 4},  {2, 4, 4},  {3, 2, 2},  {4, 2, 2},  {5, 2, 2}};
};

// Reach 7, carries 3.
struct Reach7Carry3 {
  static constexpr bool switched = false;
  static constexpr int centre = 3, centreSw = 3, carry = 3;
  static constexpr Tap taps[] = {{-7, 1, 1}, {-6, 1, 1}, {-5, 2, 2}, {-4, 2, 2}, {-3, 2, 2}, {-2, 2, 2}, {-1, 3, 3},
                                 {1, 3, 3},  {2, 3, 3},  {3, 3, 3},  {4, 1, 1},  {5, 1, 1},  {6, 1, 1},  {7, 1, 1}};
};

// Reach 7, no carry.
struct Reach7 {
  static constexpr bool switched = false;
  static constexpr int centre = 2, centreSw = 2, carry = 0;
  static constexpr Tap taps[] = {{-7, 1, 1}, {-6, 1, 1}, {-5, 2, 2}, {-4, 2, 2}, {-3, 3, 3}, {-2, 3, 3}, {-1, 3, 3},
                                 {1, 3, 3},  {2, 3, 3},  {3, 3, 3},  {4, 2, 2},  {5, 2, 2},  {6, 1, 1},  {7, 1, 1}};
};

// Reach 10, symmetric, no carry.
struct Reach10 {
  static constexpr bool switched = false;
  static constexpr int centre = 2, centreSw = 2, carry = 0;
  static constexpr Tap taps[] = {{-10, 1, 1}, {-9, 1, 1}, {-8, 1, 1}, {-7, 1, 1}, {-6, 1, 1}, {-5, 2, 2}, {-4, 2, 2},
                                 {-3, 2, 2},  {-2, 2, 2}, {-1, 2, 2}, {1, 2, 2},  {2, 2, 2},  {3, 2, 2},  {4, 2, 2},
                                 {5, 2, 2},   {6, 1, 1},  {7, 1, 1},  {8, 1, 1},  {9, 1, 1},  {10, 1, 1}};
};

// Reach 10, weighted ahead on this line, no carry.
struct Reach10Forward {
  static constexpr bool switched = false;
  static constexpr int centre = 2, centreSw = 2, carry = 0;
  static constexpr Tap taps[] = {{-10, 1, 1}, {-9, 1, 1}, {-8, 1, 1}, {-7, 1, 1}, {-6, 1, 1}, {-5, 1, 1}, {-4, 1, 1},
                                 {-3, 2, 2},  {-2, 2, 2}, {-1, 2, 2}, {1, 2, 2},  {2, 2, 2},  {3, 2, 2},  {4, 2, 2},
                                 {5, 2, 2},   {6, 2, 2},  {7, 2, 2},  {8, 1, 1},  {9, 1, 1},  {10, 1, 1}};
};

// Reach 10 with a switched form: the last tap ahead sits at x + 10 (plain) or x + 11 (switched); carries 2.
struct Reach10Switched {
  static constexpr bool switched = true;
  static constexpr int centre = 2, centreSw = 2, carry = 2;
  static constexpr Tap taps[] = {{-10, 1, 1}, {-9, 1, 1}, {-8, 1, 1}, {-7, 1, 1}, {-6, 1, 1}, {-5, 1, 1},
                                 {-4, 2, 2},  {-3, 2, 2}, {-2, 2, 2}, {-1, 2, 2}, {1, 2, 2},  {2, 2, 2},
                                 {3, 2, 2},   {4, 2, 2},  {5, 1, 1},  {6, 1, 1},  {7, 1, 1},  {8, 1, 1},
                                 {9, 1, 1},   {10, 1, 0}, {11, 0, 1}};
};

// Reach 11 behind, 9 ahead, carries 2.
struct Reach11Carry2 {
  static constexpr bool switched = false;
  static constexpr int centre = 2, centreSw = 2, carry = 2;
  static constexpr Tap taps[] = {{-11, 1, 1}, {-10, 1, 1}, {-9, 1, 1}, {-8, 1, 1}, {-7, 1, 1}, {-6, 1, 1},
                                 {-5, 1, 1},  {-4, 2, 2},  {-3, 2, 2}, {-2, 2, 2}, {-1, 2, 2}, {1, 2, 2},
                                 {2, 2, 2},   {3, 2, 2},   {4, 2, 2},  {5, 1, 1},  {6, 1, 1},  {7, 1, 1},
                                 {8, 1, 1},   {9, 1, 1}};
};

// Reach 13, carries 2.
struct Reach13Carry2 {
  static constexpr bool switched = false;
  static constexpr int centre = 2, centreSw = 2, carry = 2;
  static constexpr Tap taps[] = {{-13, 1, 1}, {-12, 1, 1}, {-11, 1, 1}, {-10, 1, 1}, {-9, 1, 1}, {-8, 1, 1},
                                 {-7, 1, 1},  {-6, 1, 1},  {-5, 1, 1},  {-4, 1, 1},  {-3, 1, 1}, {-2, 1, 1},
                                 {-1, 2, 2},  {1, 2, 2},   {2, 1, 1},   {3, 1, 1},   {4, 1, 1},  {5, 1, 1},
                                 {6, 1, 1},   {7, 1, 1},   {8, 1, 1},   {9, 1, 1},   {10, 1, 1}, {11, 1, 1},
                                 {12, 1, 1},  {13, 1, 1}};
};

// Reach 14, carries 1.
struct Reach14Carry1 {
  static constexpr bool switched = false;
  static constexpr int centre = 1, centreSw = 1, carry = 1;
  static constexpr Tap taps[] = {{-14, 1, 1}, {-13, 1, 1}, {-12, 1, 1}, {-11, 1, 1}, {-10, 1, 1}, {-9, 1, 1},
                                 {-8, 1, 1},  {-7, 1, 1},  {-6, 1, 1},  {-5, 1, 1},  {-4, 1, 1},  {-3, 1, 1},
                                 {-2, 1, 1},  {-1, 2, 2},  {1, 2, 2},   {2, 1, 1},   {3, 1, 1},   {4, 1, 1},
                                 {5, 1, 1},   {6, 1, 1},   {7, 1, 1},   {8, 1, 1},   {9, 1, 1},   {10, 1, 1},
                                 {11, 1, 1},  {12, 1, 1},  {13, 1, 1},  {14, 1, 1}};
};

// Reach 15, flat, passes on 30/32 of the error (2/32 are dropped); the farthest tap behind sits at x - 15
// (plain) or x - 14 (switched).
struct Reach15Lossy {
  static constexpr bool switched = true;
  static constexpr int centre = 1, centreSw = 1, carry = 1;
  static constexpr Tap taps[] = {{-15, 1, 0}, {-14, 0, 1}, {-13, 1, 1}, {-12, 1, 1}, {-11, 1, 1}, {-10, 1, 1},
                                 {-9, 1, 1},  {-8, 1, 1},  {-7, 1, 1},  {-6, 1, 1},  {-5, 1, 1},  {-4, 1, 1},
                                 {-3, 1, 1},  {-2, 1, 1},  {-1, 1, 1},  {1, 1, 1},   {2, 1, 1},   {3, 1, 1},
                                 {4, 1, 1},   {5, 1, 1},   {6, 1, 1},   {7, 1, 1},   {8, 1, 1},   {9, 1, 1},
                                 {10, 1, 1},  {11, 1, 1},  {12, 1, 1},  {13, 1, 1},  {14, 1, 1}};
};

// Reach 23 behind, 21 ahead: one unit near x, e >> 1 (half a unit) further out, below x and as the carry.
struct Reach23Half {
  static constexpr bool switched = false;
  static constexpr int centre = kHalf, centreSw = kHalf, carry = kHalf;
  static constexpr Tap taps[] = {
      {-23, kHalf, kHalf}, {-22, kHalf, kHalf}, {-21, kHalf, kHalf}, {-20, kHalf, kHalf}, {-19, kHalf, kHalf},
      {-18, kHalf, kHalf}, {-17, kHalf, kHalf}, {-16, kHalf, kHalf}, {-15, kHalf, kHalf}, {-14, kHalf, kHalf},
      {-13, kHalf, kHalf}, {-12, kHalf, kHalf}, {-11, kHalf, kHalf}, {-10, kHalf, kHalf}, {-9, 1, 1},
      {-8, 1, 1},          {-7, 1, 1},          {-6, 1, 1},          {-5, 1, 1},          {-4, 1, 1},
      {-3, 1, 1},          {-2, 1, 1},          {-1, 1, 1},          {1, 1, 1},           {2, 1, 1},
      {3, 1, 1},           {4, 1, 1},           {5, 1, 1},           {6, 1, 1},           {7, 1, 1},
      {8, 1, 1},           {9, 1, 1},           {10, kHalf, kHalf},  {11, kHalf, kHalf},  {12, kHalf, kHalf},
      {13, kHalf, kHalf},  {14, kHalf, kHalf},  {15, kHalf, kHalf},  {16, kHalf, kHalf},  {17, kHalf, kHalf},
      {18, kHalf, kHalf},  {19, kHalf, kHalf},  {20, kHalf, kHalf},  {21, kHalf, kHalf}};
};

// Filters of the second-generation mono and 2880x720 kernels.

// Reach 2, 12 straight below, carries 4.
struct Reach2Centre12Carry4 {
  static constexpr bool switched = false;
  static constexpr int centre = 12, centreSw = 12, carry = 4;
  static constexpr Tap taps[] = {{-2, 4, 4}, {-1, 4, 4}, {1, 4, 4}, {2, 4, 4}};
};

// Reach 6, an eighth to each of the next two dots, no carry.
struct Reach6Centre4 {
  static constexpr bool switched = false;
  static constexpr int centre = 4, centreSw = 4, carry = 0;
  static constexpr Tap taps[] = {{-6, 2, 2}, {-5, 2, 2}, {-4, 2, 2}, {-3, 2, 2}, {-2, 2, 2}, {-1, 2, 2},
                                 {1, 4, 4},  {2, 4, 4},  {3, 2, 2},  {4, 2, 2},  {5, 2, 2},  {6, 2, 2}};
};

// Reach 21 behind, 23 ahead: one unit near x, e >> 1 further out, below x and as the carry.
struct Reach23AheadHalf {
  static constexpr bool switched = false;
  static constexpr int centre = kHalf, centreSw = kHalf, carry = kHalf;
  static constexpr Tap taps[] = {
      {-21, kHalf, kHalf}, {-20, kHalf, kHalf}, {-19, kHalf, kHalf}, {-18, kHalf, kHalf}, {-17, kHalf, kHalf},
      {-16, kHalf, kHalf}, {-15, kHalf, kHalf}, {-14, kHalf, kHalf}, {-13, kHalf, kHalf}, {-12, kHalf, kHalf},
      {-11, kHalf, kHalf}, {-10, kHalf, kHalf}, {-9, 1, 1}, {-8, 1, 1}, {-7, 1, 1}, {-6, 1, 1}, {-5, 1, 1},
      {-4, 1, 1}, {-3, 1, 1}, {-2, 1, 1}, {-1, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {5, 1, 1},
      {6, 1, 1}, {7, 1, 1}, {8, 1, 1}, {9, 1, 1}, {10, kHalf, kHalf}, {11, kHalf, kHalf}, {12, kHalf, kHalf},
      {13, kHalf, kHalf}, {14, kHalf, kHalf}, {15, kHalf, kHalf}, {16, kHalf, kHalf}, {17, kHalf, kHalf},
      {18, kHalf, kHalf}, {19, kHalf, kHalf}, {20, kHalf, kHalf}, {21, kHalf, kHalf}, {22, kHalf, kHalf},
      {23, kHalf, kHalf}};
};

// Reach 26 behind, 24 ahead: one unit near x and below it, e >> 1 further out, no carry.
struct Reach26Half {
  static constexpr bool switched = false;
  static constexpr int centre = 1, centreSw = 1, carry = 0;
  static constexpr Tap taps[] = {
      {-26, kHalf, kHalf}, {-25, kHalf, kHalf}, {-24, kHalf, kHalf}, {-23, kHalf, kHalf}, {-22, kHalf, kHalf},
      {-21, kHalf, kHalf}, {-20, kHalf, kHalf}, {-19, kHalf, kHalf}, {-18, kHalf, kHalf}, {-17, kHalf, kHalf},
      {-16, kHalf, kHalf}, {-15, kHalf, kHalf}, {-14, kHalf, kHalf}, {-13, kHalf, kHalf}, {-12, kHalf, kHalf},
      {-11, kHalf, kHalf}, {-10, kHalf, kHalf}, {-9, kHalf, kHalf}, {-8, kHalf, kHalf}, {-7, kHalf, kHalf},
      {-6, 1, 1}, {-5, 1, 1}, {-4, 1, 1}, {-3, 1, 1}, {-2, 1, 1}, {-1, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1},
      {4, 1, 1}, {5, 1, 1}, {6, 1, 1}, {7, kHalf, kHalf}, {8, kHalf, kHalf}, {9, kHalf, kHalf},
      {10, kHalf, kHalf}, {11, kHalf, kHalf}, {12, kHalf, kHalf}, {13, kHalf, kHalf}, {14, kHalf, kHalf},
      {15, kHalf, kHalf}, {16, kHalf, kHalf}, {17, kHalf, kHalf}, {18, kHalf, kHalf}, {19, kHalf, kHalf},
      {20, kHalf, kHalf}, {21, kHalf, kHalf}, {22, kHalf, kHalf}, {23, kHalf, kHalf}, {24, kHalf, kHalf}};
};

// Reads an entry back as whole levels, divided by 32 and truncated toward zero (-31 .. 31 read as 0).
HTK_INLINE int32_t levelTowardZero(int32_t entry) { return entry / 32; }

// A switched filter with its form picked by a mask instead of a branch, for kernels whose switch is a
// matrix bit that is as good as random from dot to dot. Same result as apply<F>; both forms must carry
// the same share to x + 1 on the next line.
template <int W, int WSw>
HTK_INLINE uint32_t blendValue(uint32_t e, uint32_t h, uint32_t swMask) {
  if constexpr (W == WSw) {
    return tapValue<W>(e, h);
  } else {
    return (tapValue<W>(e, h) & ~swMask) | (tapValue<WSw>(e, h) & swMask);
  }
}

template <class F, std::size_t... I>
HTK_INLINE void addTapsBlend(int32_t* E, uint32_t e, uint32_t h, uint32_t swMask, std::index_sequence<I...>) {
  (
      [&] {
        constexpr Tap t = F::taps[I];
        if constexpr (t.off != 1 && (t.w != 0 || t.wSw != 0)) addWrap(E[t.off], blendValue<t.w, t.wSw>(e, h, swMask));
      }(),
      ...);
}

template <class F>
HTK_INLINE void applyBlend(ErrCursor& cu, int32_t e, bool sw) {
  if constexpr (!F::switched) {
    applyForm<F, false>(cu, e);
  } else {
    const uint32_t ue = static_cast<uint32_t>(e), uh = static_cast<uint32_t>(e >> 1);
    const uint32_t m = 0u - static_cast<uint32_t>(sw);
    int32_t* E = cu.E;
    addTapsBlend<F>(E, ue, uh, m, std::make_index_sequence<sizeof(F::taps) / sizeof(Tap)>{});
    E[0] = sumWrap(cu.carry, blendValue<F::centre, F::centreSw>(ue, uh, m));
    cu.carry = static_cast<int32_t>(tapValue<F::carry>(ue, uh));
    cu.cur = sumWrap(E[1], blendValue<weightAt<F, false>(1), weightAt<F, true>(1)>(ue, uh, m));
    cu.E = E + 1;
  }
}

// Widest reach of any filter here, on either side; error lines need at least this many margin entries.
constexpr int kMaxReach = 26;

}  // namespace htk
