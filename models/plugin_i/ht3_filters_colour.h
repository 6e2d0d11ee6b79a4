// The level filters of plugin_i's 1440x720 and 2880x720 colour kernels and their bands, in the form of
// ht3_filters.h (registry shapes, each written out at compile time). The other colour kernels use the mono
// families' level bands, and the black of these two the amount bands of ht3_filters.h.
#pragma once
#include <cstdint>

#include "ht3_filters.h"

namespace plugin_i {
namespace ht3f {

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

// Band choice, in the form of the mono families' (ht3_filters.h): dot() after a large or medium dot,
// small() and none() by the level's error-diffused amount U (never 0 here); sw picks the switched form.
struct Bands2x1Colour {
  static HTK_INLINE void dot(htk::ErrCursor& E, int32_t e, bool) { htk::apply<G2x1>(E, e, false); }
  static HTK_INLINE void small(unsigned U, htk::ErrCursor& E, int32_t e, bool) {
    if (U >= 15) {
      htk::apply<G2x1>(E, e, false);
    } else if (U >= 4) {
      htk::apply<S14>(E, e, false);
    } else {
      htk::apply<S3_2x1>(E, e, false);
    }
  }
  static HTK_INLINE void none(unsigned, htk::ErrCursor& E, int32_t e, bool sw) { htk::apply<Z2x1>(E, e, sw); }
};

struct Bands4x1Colour {
  static HTK_INLINE void dot(htk::ErrCursor& E, int32_t e, bool) { htk::apply<G4x1>(E, e, false); }
  static HTK_INLINE void small(unsigned U, htk::ErrCursor& E, int32_t e, bool) {
    if (U >= 31) {
      htk::apply<G4x1>(E, e, false);
    } else if (U >= 9) {
      htk::apply<S30>(E, e, false);
    } else if (U >= 4) {
      htk::apply<S8_4x1>(E, e, false);
    } else if (U == 3) {
      htk::apply<S3_4x1>(E, e, false);
    } else {
      htk::apply<S2_4x1>(E, e, false);
    }
  }
  static HTK_INLINE void none(unsigned U, htk::ErrCursor& E, int32_t e, bool) {
    if (U >= 9 && U <= 30) {
      htk::apply<N4x1>(E, e, false);
    } else {
      htk::apply<Z4x1>(E, e, false);
    }
  }
};

}  // namespace ht3f
}  // namespace plugin_i
