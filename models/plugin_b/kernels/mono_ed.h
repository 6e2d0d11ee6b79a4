// The second-generation mono error-diffusion kernels: one bit per dot for 1440x720 and V == 2H, and the
// two-bit hybrids (matrix for large and medium dots, diffusion for small ones) for the general ratio,
// 1440x720, V == 2H and 2880x720. All have the kernel signature and return 523, 518, 522 (in that order,
// before anything changes) or 0.
#pragma once
#include <array>
#include <cstdint>

#include "ht_kernels.h"

namespace plugin_b {

// The half-strength modulation of the 2880x720 kernels by an even index: the framework's table, not a copy.
inline const std::array<int32_t, 256>& noise2_table = ed_mod_tbl_l2x1;

// Reads an error entry back as whole levels in the 2880x720 kernels: floor above 0, biased below it.
inline int32_t levelRead2880(int32_t e) { return e >= 0 ? e >> 5 : (e + 10) >> 5; }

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
