// The second-generation mono error-diffusion kernels: one bit per dot for 1440x720 and V == 2H, and the
// two-bit hybrids (matrix for large and medium dots, diffusion for small ones) for the general ratio,
// 1440x720, V == 2H and 2880x720. All have the kernel signature and return 523, 518, 522 (in that order,
// before anything changes) or 0.
#pragma once
#include "ed_2880.h"

namespace plugin_b {

int KHalftoneMono2x1(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                     int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                     const void* extra);
int KHalftoneMono1x2(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                     int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                     const void* extra);
int KEdMono1x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                  unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int KEdMono2x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                  unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int KEdMono1x2_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                  unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int KEdMono4x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                  unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);

}  // namespace plugin_b
