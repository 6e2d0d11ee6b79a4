// plugin_b's matrix-dither and bi-level kernels (halftone methods 3 and 0): each dot compares an ink amount,
// scaled to the matrix range, with the threshold matrix; K32Dis1x1c also diffuses the error of one ink.
// The mono kernels return 523, 518, 522 (in that order, before anything changes), the colour kernels
// 518, 522, and K32Bin1x1c 768 for a matrix narrower than the 64 columns it reads; else 0. Every kernel
// records last_y and none last_x_end.
#pragma once

#include "ht_kernels.h"

namespace plugin_b {

// One bit, grey: the bi-level form for method 0, the dither form otherwise.
int KDisMono(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
             unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int KDisMono_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int KDisMono1x2_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                   unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int K32Bin1x1c(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
               unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int K32Dis1x1c(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
               unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int K32Dis1x1cAlt(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                  unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int K32Dis1x1c_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                  unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int K32Dis1x1cCmyk_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                      int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                      const void* extra);

}  // namespace plugin_b
