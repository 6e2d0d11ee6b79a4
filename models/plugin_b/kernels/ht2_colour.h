// plugin_b's colour error-diffusion kernels on HT2_STRUCT: the one-bit family and the two-bit hybrid
// family (matrix-placed large and medium dots, error-diffused small dots), with the sub-dispatch that
// readies the three error lines for a two-bit call.
//
// Every kernel has the HalftoneKernel signature. Error lines: work slots 1, 2 and 3 carry the error of
// planes (inks) 0, 1 and 3; plane 2 is placed by the matrix alone.
#pragma once
#include <cstdint>

#include "ht2_engine.h"

namespace plugin_b {

// Clears the stale parts of three error lines (each addressed at its entry of dot 0) for a call on
// [x0, x0 + width) of line y, and records the call in last_y / last_x_end. Margins are never touched.
void clear_err_lines3(int32_t* a, int32_t* b, int32_t* c, HT2_STRUCT* ht, unsigned y, unsigned width, unsigned x0);

// The two-bit sub-dispatch: clears the error lines of work slots 1-3, then runs cmyk for input kind 4
// and rgb otherwise. Returns 0 whatever the kernel returns.
int k32ed_select(HalftoneKernel rgb, HalftoneKernel cmyk, void* ht, const unsigned char* src, unsigned char* dst,
                 unsigned long planeStride, int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y,
                 int reserved, const void* extra);

#define PLUGIN_B_KERNEL(name)                                                                                   \
  int name(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,     \
           unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra)

// Bindings of the two-bit sub-dispatch by resolution class. The V == 2H binding refuses RGB input on a
// matrix of other than 16384 cells with 768 after the clearing, and sends two source pixels a dot to
// the halving member.
PLUGIN_B_KERNEL(K32EdSelect1x1_VD);  // H == V and every other pair: K32Ed1x1c_VD / K32Ed1x1cCmyk_VD
PLUGIN_B_KERNEL(K32EdSelect2x1_VD);  // H == 2V: K32Ed2x1c_VD / K32Ed2x1cCmyk_VD
PLUGIN_B_KERNEL(K32EdSelect1x2_VD);  // V == 2H: K32Ed1x2c_VD, K32Ed1x2cHalf_VD / K32Ed1x2cCmyk_VD
PLUGIN_B_KERNEL(K32EdSelect4x1_VD);  // 2880x720: K32Ed4x1c_VD / K32Ed4x1cCmyk_VD

// Two-bit hybrid members (called after the clearing; they test nothing and return 0). With three inks
// (colour 2) plane 3 is not written. With two source
// pixels a dot (hconv -1) every member reads a pixel pair: RGB the rounded mean, black when exactly one
// of the two is pure black (which also marks a small dot on plane 3), CMYK the larger of each byte.
PLUGIN_B_KERNEL(K32Ed1x1c_VD);
PLUGIN_B_KERNEL(K32Ed1x1cCmyk_VD);
PLUGIN_B_KERNEL(K32Ed2x1c_VD);
PLUGIN_B_KERNEL(K32Ed2x1cCmyk_VD);
PLUGIN_B_KERNEL(K32Ed1x2c_VD);
PLUGIN_B_KERNEL(K32Ed1x2cCmyk_VD);
PLUGIN_B_KERNEL(K32Ed1x2cHalf_VD);

// One-bit members; none writes plane 3 with three inks (colour 2). K32Ed1x1c and K32Ed2x1c refuse a
// matrix wider than 256 with 768; the extended members K32Ed1x1cEx, K32Ed2x1cEx and K32Ed1x2c check their own
// range (518) and reserved word (522), take CMYK input (input kind 4) and pixel pairs (hconv -1), and
// decide the last dot of an odd run by a paired-dither rule.
PLUGIN_B_KERNEL(K32Ed1x1c);
PLUGIN_B_KERNEL(K32Ed2x1c);
PLUGIN_B_KERNEL(K32Ed1x1cEx);
PLUGIN_B_KERNEL(K32Ed2x1cEx);
PLUGIN_B_KERNEL(K32Ed1x2c);

#undef PLUGIN_B_KERNEL

}  // namespace plugin_b
