// The 2880x720 colour kernels, RGB and CMYK input: the matrix places large and medium dots on planes 0, 1
// and 3 and all three sizes on plane 2; error diffusion on one line per plane 0, 1, 3 places the small
// dots. They test nothing and return 0: the line dispatch checks the call and the binding that calls
// them clears the error lines and records the call.
#pragma once

#include "ht_kernels.h"

namespace plugin_b {

int K32Ed4x1c_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int K32Ed4x1cCmyk_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                     int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                     const void* extra);

}  // namespace plugin_b
