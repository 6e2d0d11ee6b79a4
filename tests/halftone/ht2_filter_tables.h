// The error-diffusion filters of plugin_b's kernels as their tables write them, for the references of the
// kernel tests (b = 1 when bit 0 of the matrix value is 0).
#pragma once
#include "ht2_kernel_state.h"

namespace ht2test {

inline const RefFilter kA("+1:8 +2:4 | -2:4 -1:4 0:8 c:4");
inline const RefFilter kB("+1:8 +2:4 | -2:4 -1:8 0:8 c:0");
inline const RefFilter kC1("+1:4 +2:4 +3:2 +4:2 +5:2 | -4..-2:2 -1:4 0:4 c:4");  // b = 1
inline const RefFilter kC0("+1:4 +2:4 +3:2 +4:2 | -4..-2:2 -1:4 0:6 c:4");       // b = 0
inline const RefFilter kQ("+1..+3:3 +4..+7:1 | -7..-6:1 -5..-2:2 -1:3 0:3 c:3");
inline const RefFilter kR1("+1..+4:2 +5..+9:1 +10:1 | -10..-5:1 -4..-1:2 0:2 c:2");  // b = 1
inline const RefFilter kR0("+1..+4:2 +5..+9:1 +11:1 | -10..-5:1 -4..-1:2 0:2 c:2");  // b = 0
inline const RefFilter kV1("+1:4 +2:4 | -1:8 0:8 c:8");
inline const RefFilter kV2("+1:4 +2:2 | -2:2 -1:4 0:16 c:4");
inline const RefFilter kV0("+1:8 | -1:8 0:16 c:0");
inline const RefFilter kV3("+1..+4:2 | -4..-2:2 -1:4 0:8 c:6");
inline const RefFilter kV12("+1:4 +2:4 | -2:4 -1:4 0:12 c:4");
inline const RefFilter kW1("+1:4 +2:4 +3:2 +4:2 | -4:2 -3:2 -2:4 -1:4 0:4 c:4");
inline const RefFilter kW7("+1..+3:3 +4..+5:2 +6..+7:1 | -7..-6:1 -5..-4:2 -3..-1:3 0:2 c:0");
inline const RefFilter kW10("+1..+5:2 +6..+10:1 | -10..-6:1 -5..-1:2 0:2 c:0");
inline const RefFilter kW14("+1:2 +2..+14:1 | -14..-2:1 -1:2 0:1 c:1");
inline const RefFilter kWH("+1..+9:1 +10..+23:h | -21..-10:h -9..-1:1 0:h c:h");
inline const RefFilter kN1("+1:8 +2:4 | -3:4 -2:4 -1:4 0:8 c:0");  // b = 1
inline const RefFilter kN0("+1..+3:4 | -2:4 -1:8 0:8 c:0");        // b = 0
inline const RefFilter kD31("+1:4 +2:4 +3..+6:2 | -6..-1:2 0:4 c:0");
inline const RefFilter kD9("+1..+4:2 +5..+9:1 | -11..-5:1 -4..-1:2 0:2 c:2");
inline const RefFilter kD4("+1:2 +2..+13:1 | -13..-2:1 -1:2 0:2 c:2");
inline const RefFilter kD0("+1..+6:1 +7..+24:h | -26..-7:h -6..-1:1 0:1 c:0");
inline const RefFilter kF16("+1:16 +2:2 +3:2 | -4..-1:2 0:4 c:0");
inline const RefFilter kF8("+1:8 +2:8 +3:4 +4:2 | -4..-1:2 0:2 c:0");


// The modulation by the even index of a matrix value: full and half strength.
inline int ModFull(unsigned g) { return g <= 7 ? 24 : g <= 128 ? 20 : g <= 247 ? -20 : -24; }
inline int Mod2880(unsigned g) { return g <= 7 ? 12 : g <= 128 ? 10 : g <= 247 ? -10 : -12; }

// The 2880x720 kernels' filter by the small amount S and whether a dot of any size was set.
inline const RefFilter& Filter2880(int S, bool dot) {
  if (!dot) return S >= 9 && S <= 30 ? kF16 : kF8;
  if (S > 30) return kD31;
  if (S > 8) return kD9;
  if (S > 3) return kD4;
  if (S == 3) return kWH;
  return kD0;
}

}  // namespace ht2test
