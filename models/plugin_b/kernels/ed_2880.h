// What the 2880x720 kernels share, mono and colour: the half-strength noise table, the biased error read
// and the filters chosen by fixed bands of the small amount. A dot there counts 510.
#pragma once
#include <array>
#include <cstdint>

#include "ht_filters.h"
#include "ht_kernels.h"

namespace plugin_b {

// The half-strength modulation by an even index: the framework's table, not a copy.
inline const std::array<int32_t, 256>& noise2_table = ed_mod_tbl_l2x1;

// An error entry read back as whole levels: floor at 0 and above, biased by 10/32 below 0.
inline int32_t levelRead2880(int32_t e) { return e >= 0 ? e >> 5 : (e + 10) >> 5; }

// Spreads e from the cursor's dot by the small amount S and whether a dot of any size was set.
HTK_INLINE void spread2880(uint32_t S, bool dot, htk::ErrCursor& E, int32_t e) {
  using namespace htk;
  if (!dot) {
    if (S >= 9 && S <= 30) {
      apply<Reach4Forward16>(E, e, false);
    } else {
      apply<Reach4Forward8>(E, e, false);
    }
  } else if (S > 30) {
    apply<Reach6Centre4>(E, e, false);
  } else if (S > 8) {
    apply<Reach11Carry2>(E, e, false);
  } else if (S > 3) {
    apply<Reach13Carry2>(E, e, false);
  } else if (S == 3) {
    apply<Reach23AheadHalf>(E, e, false);
  } else {
    apply<Reach26Half>(E, e, false);
  }
}

}  // namespace plugin_b
