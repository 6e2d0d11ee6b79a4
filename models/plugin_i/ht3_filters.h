// The error-diffusion filters of plugin_i's third-generation kernels, described once as tables from which
// each filter's code is generated at compile time. Two kinds:
//
// Level filters (error in 1/32 of a level). These are the framework's registry shapes (ht_filters.h):
// taps onto x + k of this line and x - k of the next, the next-line weight at x stored with the incoming
// carry, and the next-line weight at x + 1 held as the carry. They are applied through an htk::ErrCursor
// walking one error line, so a kernel with several inks keeps one cursor per ink line. A switched form
// moves one tap; which dots take it (a matrix bit, per ink) is the kernel's business.
//
// Amount filters (16-bit error, 65535 = one dot). A running error h of the current dot carries the error
// along the line; the filter splits the dot's total T into q = T >> n (arithmetic) and rem = T AND
// (2^n - 1), so that rem + 2^n x q = T. The next dot's h is the old entry x + 1 plus rem plus c x q; entry
// x + 1 is then set to its next-line share e1 x q, and every other tap adds w x q: offsets 0 and below on
// the next line, 2 and above on this one. Weights, c and e1 together are 2^n, so a filter passes T on
// whole. Applied to a pointer at entry x of any error line, so one ink of a four-ink kernel uses it on its
// own line.
//
// The band tables below pick a filter by the level's error-diffused amount, per kernel family.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "ht_filters.h"

namespace plugin_i {
namespace ht3f {

// ---- Level filters: the registry shapes under the names the kernels use, and the two it lacks.

// Reach 2, twelve below x, carries 4.
struct Reach2Centre12Carry4 {
  static constexpr bool switched = false;
  static constexpr int centre = 12, centreSw = 12, carry = 4;
  static constexpr htk::Tap taps[] = {{-2, 4, 4}, {-1, 4, 4}, {1, 4, 4}, {2, 4, 4}};
};

// Reach 9 behind, 11 ahead, carries 2.
struct Reach11AheadCarry2 {
  static constexpr bool switched = false;
  static constexpr int centre = 2, centreSw = 2, carry = 2;
  static constexpr htk::Tap taps[] = {{-9, 1, 1}, {-8, 1, 1}, {-7, 1, 1}, {-6, 1, 1}, {-5, 1, 1}, {-4, 2, 2},
                                      {-3, 2, 2}, {-2, 2, 2}, {-1, 2, 2}, {1, 2, 2},  {2, 2, 2},  {3, 2, 2},
                                      {4, 2, 2},  {5, 1, 1},  {6, 1, 1},  {7, 1, 1},  {8, 1, 1},  {9, 1, 1},
                                      {10, 1, 1}, {11, 1, 1}};
};

// Filters of the H = V and H = 2V family (also the colour kernels' at those pairs). The switched form of
// S16 and S2 is taken on odd matrix values in the mono kernel.
namespace f1x1 {
using G = htk::Reach2Carry4;     // large and medium dots; small or no dot above band 15
using Z = htk::Reach2Back;       // no dot, 15 and below
using S16 = htk::Reach5Switched; // small dot, 4..15: +5 plain, 2 more below x switched
using S4 = htk::Reach7Carry3;    // small dot, 2..3
using S2 = htk::Reach10Switched; // small dot, 1: last tap ahead at +10 plain, +11 switched
}  // namespace f1x1

// Filters of the 2H = V family; none is switched.
namespace f1x2 {
using G = Reach2Centre12Carry4;  // large and medium dots; small or no dot above band 111
using N = htk::Reach2Centre16;   // small or no dot, 9..111
using Z = htk::Reach1;           // no dot, 8 and below
using S8 = htk::Reach4Carry6;    // small dot, 3..8
using S2 = Reach11AheadCarry2;   // small dot, 2 and below
}  // namespace f1x2

// Band choice of the level filters. s is the level's error-diffused amount (never 0 here); dot() serves
// large and medium dots.
struct Bands1x1 {
  static HTK_INLINE void dot(htk::ErrCursor& E, int32_t e, bool) { htk::apply<f1x1::G>(E, e, false); }
  static HTK_INLINE void small(unsigned s, htk::ErrCursor& E, int32_t e, bool sw) {
    if (s > 15) {
      htk::apply<f1x1::G>(E, e, false);
    } else if (s >= 4) {
      htk::apply<f1x1::S16>(E, e, sw);
    } else if (s >= 2) {
      htk::apply<f1x1::S4>(E, e, false);
    } else {
      htk::apply<f1x1::S2>(E, e, sw);
    }
  }
  static HTK_INLINE void none(unsigned s, htk::ErrCursor& E, int32_t e, bool) {
    if (s > 15) {
      htk::apply<f1x1::G>(E, e, false);
    } else {
      htk::apply<f1x1::Z>(E, e, false);
    }
  }
};

struct Bands1x2 {
  static HTK_INLINE void dot(htk::ErrCursor& E, int32_t e, bool) { htk::apply<f1x2::G>(E, e, false); }
  static HTK_INLINE void small(unsigned s, htk::ErrCursor& E, int32_t e, bool) {
    if (s > 111) {
      htk::apply<f1x2::G>(E, e, false);
    } else if (s > 8) {
      htk::apply<f1x2::N>(E, e, false);
    } else if (s > 2) {
      htk::apply<f1x2::S8>(E, e, false);
    } else {
      htk::apply<f1x2::S2>(E, e, false);
    }
  }
  static HTK_INLINE void none(unsigned s, htk::ErrCursor& E, int32_t e, bool) {
    if (s > 111) {
      htk::apply<f1x2::G>(E, e, false);
    } else if (s > 8) {
      htk::apply<f1x2::N>(E, e, false);
    } else {
      htk::apply<f1x2::Z>(E, e, false);
    }
  }
};

// ---- Amount filters.

struct Tap2 {
  int off;  // 0 and below: next line; 2 and above: this line
  int w;    // in q
};

// n: the shift; c: the share of the next dot's h; e1: the next-line share stored at x + 1.
#define HT3_AMOUNT_FILTER(Name, N, C, E1, ...)          \
  struct Name {                                        \
    static constexpr int n = N, c = C, e1 = E1;        \
    static constexpr Tap2 taps[] = {__VA_ARGS__};      \
  }

HT3_AMOUNT_FILTER(N1, 3, 3, 0, {-2, 1}, {-1, 1}, {0, 2}, {2, 1});
HT3_AMOUNT_FILTER(N2, 4, 3, 1, {-4, 1}, {-3, 1}, {-2, 2}, {-1, 2}, {0, 2}, {2, 2}, {3, 1}, {4, 1});
HT3_AMOUNT_FILTER(D1, 3, 2, 1, {-2, 1}, {-1, 1}, {0, 2}, {2, 1});
HT3_AMOUNT_FILTER(D2, 5, 3, 3, {-7, 1}, {-6, 1}, {-5, 1}, {-4, 1}, {-3, 2}, {-2, 2}, {-1, 2}, {0, 2}, {2, 3},
                  {3, 3}, {4, 2}, {5, 3}, {6, 1}, {7, 1}, {8, 1});
HT3_AMOUNT_FILTER(D3, 6, 4, 3, {-12, 1}, {-11, 1}, {-10, 1}, {-9, 2}, {-8, 2}, {-7, 2}, {-6, 2}, {-5, 2}, {-4, 2},
                  {-3, 3}, {-2, 3}, {-1, 3}, {0, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 2}, {8, 2},
                  {9, 2}, {10, 2}, {11, 2}, {12, 2}, {13, 2}, {14, 1});
HT3_AMOUNT_FILTER(M1, 5, 2, 0, {-10, 1}, {-9, 1}, {-8, 1}, {-7, 1}, {-6, 1}, {-5, 2}, {-4, 2}, {-3, 2}, {-2, 2},
                  {-1, 2}, {0, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1});
HT3_AMOUNT_FILTER(M3, 5, 2, 0, {-14, 1}, {-13, 1}, {-12, 1}, {-11, 1}, {-10, 1}, {-9, 1}, {-8, 1}, {-7, 1},
                  {-6, 1}, {-5, 1}, {-4, 1}, {-3, 1}, {-2, 1}, {-1, 1}, {0, 1}, {2, 2}, {3, 2}, {4, 1}, {5, 1},
                  {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1});
HT3_AMOUNT_FILTER(M4, 6, 2, 0, {-26, 1}, {-25, 1}, {-24, 1}, {-23, 1}, {-22, 1}, {-21, 1}, {-20, 1}, {-19, 1},
                  {-18, 1}, {-17, 1}, {-16, 1}, {-15, 1}, {-14, 1}, {-13, 1}, {-12, 1}, {-11, 1}, {-10, 1},
                  {-9, 1}, {-8, 1}, {-7, 1}, {-6, 1}, {-5, 1}, {-4, 2}, {-3, 2}, {-2, 2}, {-1, 2}, {0, 2},
                  {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1},
                  {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {21, 1}, {22, 1},
                  {23, 1}, {24, 1}, {25, 1}, {26, 1});
HT3_AMOUNT_FILTER(P1, 4, 8, 0, {-4, 1}, {-3, 1}, {-2, 1}, {-1, 1}, {0, 2}, {2, 1}, {3, 1});
HT3_AMOUNT_FILTER(P2, 3, 2, 0, {-2, 1}, {-1, 1}, {0, 2}, {2, 2});
HT3_AMOUNT_FILTER(P3, 4, 4, 0, {-4, 1}, {-3, 1}, {-2, 1}, {-1, 1}, {0, 1}, {2, 4}, {3, 2}, {4, 1});
HT3_AMOUNT_FILTER(P4, 4, 2, 0, {-4, 1}, {-3, 1}, {-2, 2}, {-1, 2}, {0, 3}, {2, 2}, {3, 2}, {4, 1});

#undef HT3_AMOUNT_FILTER

// Sum of a filter's parts; 2^n for a filter that passes its total on whole.
template <class F>
constexpr int amountWeight() {
  int sum = F::c + F::e1;
  for (const Tap2& t : F::taps) sum += t.w;
  return sum;
}

template <class F>
constexpr bool amountWellFormed() {
  for (const Tap2& t : F::taps)
    if (t.off == 1 || t.off > htk::kMaxReach || t.off < -htk::kMaxReach || t.w <= 0) return false;
  return amountWeight<F>() == (1 << F::n);
}

static_assert(amountWellFormed<N1>() && amountWellFormed<N2>() && amountWellFormed<D1>() &&
                  amountWellFormed<D2>() && amountWellFormed<D3>() && amountWellFormed<M1>() &&
                  amountWellFormed<M3>() && amountWellFormed<M4>() && amountWellFormed<P1>() &&
                  amountWellFormed<P2>() && amountWellFormed<P3>() && amountWellFormed<P4>(),
              "an amount filter must pass its total on whole and stay within the line margins");

template <class F, std::size_t... I>
HTK_INLINE void addAmountTaps(int32_t* e, uint32_t q, std::index_sequence<I...>) {
  (
      [&] {
        constexpr Tap2 t = F::taps[I];
        htk::addWrap(e[t.off], static_cast<uint32_t>(t.w) * q);
      }(),
      ...);
}

// Spreads the total T of dot x (e at entry x) and returns the next dot's running error.
template <class F>
HTK_INLINE int32_t applyAmount(int32_t* e, int32_t T) {
  constexpr uint32_t mask = (1u << F::n) - 1;
  const int32_t q = T >> F::n;
  const uint32_t uq = static_cast<uint32_t>(q);
  const uint32_t rem = static_cast<uint32_t>(T) & mask;
  const int32_t next = htk::sumWrap(e[1], rem + static_cast<uint32_t>(F::c) * uq);
  e[1] = static_cast<int32_t>(static_cast<uint32_t>(F::e1) * uq);
  addAmountTaps<F>(e, uq, std::make_index_sequence<sizeof(F::taps) / sizeof(Tap2)>{});
  return next;
}

// Band choice of the amount filters by the level's amount b. Each returns the next dot's running error.
// One-bit and medium-dot decisions with the limits of their family: no dot above NoDot takes N1, else
// N2; a dot above Wide takes D1, above Narrow D2, else D3. large() serves the matrix-placed large dot.
template <uint32_t NoDot, uint32_t Wide, uint32_t Narrow>
struct Bands2 {
  static HTK_INLINE int32_t none(uint32_t b, int32_t* e, int32_t T) {
    return b > NoDot ? applyAmount<N1>(e, T) : applyAmount<N2>(e, T);
  }
  static HTK_INLINE int32_t dot(uint32_t b, int32_t* e, int32_t T) {
    if (b > Wide) return applyAmount<D1>(e, T);
    if (b > Narrow) return applyAmount<D2>(e, T);
    return applyAmount<D3>(e, T);
  }
  static HTK_INLINE int32_t large(uint32_t, int32_t* e, int32_t T) { return applyAmount<N1>(e, T); }
};

// H = 2V (and the colour 1440x720 black), and every other ratio.
using Bands2x1 = Bands2<0xC00, 0x1800, 0x300>;
using Bands2Other = Bands2<0x500, 0xA00, 0x100>;

// H = 4V (and the colour 2880x720 black): dots count two levels.
struct Bands4x1 {
  static HTK_INLINE int32_t none(uint32_t b, int32_t* e, int32_t T) {
    if (b > 0x800) return applyAmount<P1>(e, T);
    if (b > 0x600) return applyAmount<P2>(e, T);
    if (b > 0x300) return applyAmount<P3>(e, T);
    return applyAmount<P4>(e, T);
  }
  static HTK_INLINE int32_t dot(uint32_t b, int32_t* e, int32_t T) {
    if (b > 0x800) return applyAmount<M1>(e, T);
    if (b > 0x600) return applyAmount<D3>(e, T);
    if (b > 0x300) return applyAmount<M3>(e, T);
    return applyAmount<M4>(e, T);
  }
  static HTK_INLINE int32_t large(uint32_t, int32_t* e, int32_t T) { return applyAmount<M1>(e, T); }
};

}  // namespace ht3f
}  // namespace plugin_i
