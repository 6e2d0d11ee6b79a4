// Error-diffusion filters of plugin_i's colour kernels, each one written out at compile time from its
// description.
//
// Level filters (inks of the one-byte levels, error in 1/32 of a level) share the framework's registry
// (ht_filters.h): taps in 32nds of the error, the next-line weight at x and the carry to x + 1 of the next
// line, and a switched form where a matrix bit moves a tap.
//
// Wide filters (the ink of the 16-bit amounts, one dot = a unit of 65535 or 131070) split T by a power of
// two: q = T >> n, rem = T - (q << n). Taps at offsets <= 0 add to the next line, taps at >= 2 to this line;
// x + 1 is left holding at1 x q for the next line, and the next dot's running error gets the old entry at
// x + 1, rem and c x q. The weights, at1 and c add up to 2^n, so T is passed on whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "ht_filters.h"

namespace plugin_i {
namespace ht3f {

// ---- Level filters, by the label each kernel gives them.

// H = V and 360 dpi members.
using G1x1 = htk::Reach2Carry4;
using Z1x1 = htk::Reach2Back;
using S16 = htk::Reach5Switched;  // plain form: the alternate tap taken
using S4 = htk::Reach7Carry3;
using S2_1x1 = htk::Reach10Switched;  // plain form: the alternate tap taken

// V = 2H members.
using G1x2 = htk::Reach2Centre12Carry4;
using N1x2 = htk::Reach2Centre16;
using Z1x2 = htk::Reach1;
using S8_1x2 = htk::Reach4Carry6;
// Reach 9 behind, 11 ahead, carries 2.
struct S2_1x2 {
  static constexpr bool switched = false;
  static constexpr int centre = 2, centreSw = 2, carry = 2;
  static constexpr htk::Tap taps[] = {{-9, 1, 1}, {-8, 1, 1}, {-7, 1, 1}, {-6, 1, 1}, {-5, 1, 1}, {-4, 2, 2},
                                      {-3, 2, 2}, {-2, 2, 2}, {-1, 2, 2}, {1, 2, 2},  {2, 2, 2},  {3, 2, 2},
                                      {4, 2, 2},  {5, 1, 1},  {6, 1, 1},  {7, 1, 1},  {8, 1, 1},  {9, 1, 1},
                                      {10, 1, 1}, {11, 1, 1}};
};

// 1440x720.
using G2x1 = htk::Reach4Carry4;
using S14 = htk::Reach7;
using S3_2x1 = htk::Reach10;
using Z2x1 = htk::Reach3Switched;  // plain form: the alternate tap taken

// 2880x720 (dot value 510).
using G4x1 = htk::Reach6Centre4;
using S30 = htk::Reach11Carry2;
using S8_4x1 = htk::Reach13Carry2;
using S3_4x1 = htk::Reach23AheadHalf;
using S2_4x1 = htk::Reach26Half;
using N4x1 = htk::Reach4Forward16;
using Z4x1 = htk::Reach4Forward8;

// ---- Wide filters.

struct WideTap {
  int off;  // never 1
  int w;    // multiple of q
};

template <class F>
constexpr int wideTotal() {
  int s = F::at1 + F::c;
  for (const WideTap& t : F::taps) s += t.w;
  return s;
}

#define PLUGIN_I_WIDE(Name, N, At1, C, ...)                                      \
  struct Name {                                                                  \
    static constexpr int n = N, at1 = At1, c = C;                                \
    static constexpr WideTap taps[] = __VA_ARGS__;                               \
  };                                                                             \
  static_assert(wideTotal<Name>() == (1 << N), #Name " must pass T on whole")

// 1440x720 (unit 65535).
PLUGIN_I_WIDE(WN1, 3, 0, 3, {{-2, 1}, {-1, 1}, {0, 2}, {2, 1}});
PLUGIN_I_WIDE(WN2, 4, 1, 3, {{-4, 1}, {-3, 1}, {-2, 2}, {-1, 2}, {0, 2}, {2, 2}, {3, 1}, {4, 1}});
PLUGIN_I_WIDE(WD1, 3, 1, 2, {{-2, 1}, {-1, 1}, {0, 2}, {2, 1}});
PLUGIN_I_WIDE(WD2, 5, 3, 3,
              {{-7, 1}, {-6, 1}, {-5, 1}, {-4, 1}, {-3, 2}, {-2, 2}, {-1, 2}, {0, 2}, {2, 3}, {3, 3}, {4, 2},
               {5, 3}, {6, 1}, {7, 1}, {8, 1}});
PLUGIN_I_WIDE(WD3, 6, 3, 4,
              {{-12, 1}, {-11, 1}, {-10, 1}, {-9, 2}, {-8, 2}, {-7, 2}, {-6, 2}, {-5, 2}, {-4, 2}, {-3, 3},
               {-2, 3}, {-1, 3}, {0, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 2}, {8, 2}, {9, 2},
               {10, 2}, {11, 2}, {12, 2}, {13, 2}, {14, 1}});

// 2880x720 (unit 131070); D3 as above.
PLUGIN_I_WIDE(WM1, 5, 0, 2,
              {{-10, 1}, {-9, 1}, {-8, 1}, {-7, 1}, {-6, 1}, {-5, 2}, {-4, 2}, {-3, 2}, {-2, 2}, {-1, 2},
               {0, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}});
PLUGIN_I_WIDE(WM3, 5, 0, 2,
              {{-14, 1}, {-13, 1}, {-12, 1}, {-11, 1}, {-10, 1}, {-9, 1}, {-8, 1}, {-7, 1}, {-6, 1}, {-5, 1},
               {-4, 1}, {-3, 1}, {-2, 1}, {-1, 1}, {0, 1}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 1},
               {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}});
PLUGIN_I_WIDE(WM4, 6, 0, 2,
              {{-26, 1}, {-25, 1}, {-24, 1}, {-23, 1}, {-22, 1}, {-21, 1}, {-20, 1}, {-19, 1}, {-18, 1},
               {-17, 1}, {-16, 1}, {-15, 1}, {-14, 1}, {-13, 1}, {-12, 1}, {-11, 1}, {-10, 1}, {-9, 1},
               {-8, 1}, {-7, 1}, {-6, 1}, {-5, 1}, {-4, 2}, {-3, 2}, {-2, 2}, {-1, 2}, {0, 2}, {2, 2},
               {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1},
               {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1},
               {24, 1}, {25, 1}, {26, 1}});
PLUGIN_I_WIDE(WP1, 4, 0, 8, {{-4, 1}, {-3, 1}, {-2, 1}, {-1, 1}, {0, 2}, {2, 1}, {3, 1}});
PLUGIN_I_WIDE(WP2, 3, 0, 2, {{-2, 1}, {-1, 1}, {0, 2}, {2, 2}});
PLUGIN_I_WIDE(WP3, 4, 0, 4, {{-4, 1}, {-3, 1}, {-2, 1}, {-1, 1}, {0, 1}, {2, 4}, {3, 2}, {4, 1}});
PLUGIN_I_WIDE(WP4, 4, 0, 2, {{-4, 1}, {-3, 1}, {-2, 2}, {-1, 2}, {0, 3}, {2, 2}, {3, 2}, {4, 1}});

#undef PLUGIN_I_WIDE

template <class F, std::size_t... I>
HTK_INLINE void addWideTaps(int32_t* e, uint32_t q, std::index_sequence<I...>) {
  ((htk::addWrap(e[F::taps[I].off], static_cast<uint32_t>(F::taps[I].w) * q)), ...);
}

// Spreads T from the dot at e (entry x) and gives the running error of the next dot. Wraps in 32 bits.
template <class F>
HTK_INLINE int32_t applyWide(int32_t* e, int32_t T) {
  const int32_t q = T >> F::n;
  const uint32_t uq = static_cast<uint32_t>(q);
  const uint32_t rem = static_cast<uint32_t>(T) & ((1u << F::n) - 1u);
  addWideTaps<F>(e, uq, std::make_index_sequence<sizeof(F::taps) / sizeof(WideTap)>{});
  const uint32_t old1 = static_cast<uint32_t>(e[1]);
  e[1] = static_cast<int32_t>(static_cast<uint32_t>(F::at1) * uq);
  return static_cast<int32_t>(old1 + rem + static_cast<uint32_t>(F::c) * uq);
}

}  // namespace ht3f
}  // namespace plugin_i
