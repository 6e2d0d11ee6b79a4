// The first-generation halftone kernels and the machinery they share with the line dispatch: error-line
// reset policies, input replication, the threshold-modulation tables and the three-dot-size step of the
// alternate-curve kernels.
//
// Every kernel has the HalftoneKernel signature (ht_struct.h): it halftones the run [x0, x0 + width) of
// raster line y from src into packed planes (plane k at dst + k x planeStride), the first dot at position
// firstDot (counted in dots from the most significant end) of its byte. Bits of that byte before firstDot
// are kept; the bits after the last dot of the last byte are cleared; nothing beyond that byte is touched.
//
// Dispatch (bits per dot, colour or mono, horizontal x vertical resolution -> kernel):
//   2 bits, mono:    1440x720 -> KHalftoneMono2x1_VD (alt_dot_curve 0) / KHalftoneMono2x1_VD2 (not 0);
//                    2880x720 -> KHalftoneMono4x1_VD; V == 2H -> KHalftoneMono1x2_VD;
//                    any other -> KHalftoneMono1x1_VD
//   2 bits, colour:  1440x720 -> K32Ht2x1c_VD / K32Ht2x1c_VD2 (by alt_dot_curve);
//                    2880x720 -> K32Ht4x1c_VD; V == 2H -> K32Ht1x2c_VD; any other -> K32Ht1x1c_VD
//   1 bit, colour:   360x120 -> K32Ht3x1c; any other -> K32Ht1x1c
//   1 bit, mono:     360x120 -> KHalftoneMono3x1; any other -> KHalftoneMono1x1
// The dispatcher tests the range (518) and the reserved int (522) first and, when repl_factor is not 1,
// hands the kernel the replication buffer filled by replicate_input_pixels.
#pragma once
#include <array>
#include <cstdint>

#include "ht_struct.h"

// The state's wide_lanes for this processor and system: 2 when they run AVX-512 (F, DQ, BW, VL) and the
// code is 64-bit, 1 when AVX2, else 0.
int ht_wide_lanes_available();

// Threshold modulation by the even index m taken from a matrix value: full and half strength.
extern const std::array<int32_t, 256> ed_mod_tbl;
extern const std::array<int32_t, 256> ed_mod_tbl_l2x1;

// Resets the stale entries of one error line before a kernel call (the every-line policy). line points to
// the entry of dot 0; lastY and lastEnd are last_y and last_x_end from before the call. Only entries
// 0 .. planeWidth - 1 are ever cleared. The result is always 0.
int clear_err_line(int lastY, int y, unsigned lastEnd, unsigned x0, unsigned planeWidth, int32_t* line);

// The sixteen-line policy of the one-bit mono kernels: besides a full clear after a gap of lines, clears
// outside the runs only on lines 15 and 0 modulo 16.
void clear_err_line16(int lastY, unsigned y, unsigned lastEnd, unsigned x0, unsigned planeWidth, int32_t* line);

// Fills the replication buffer (the state's replication slot) with the source pixels, pixel j of the
// buffer being source pixel j / replFactor; count pixels, or (count + 1) / 2 when hconv is 1. Never
// writes past the slot and never reads past the source pixels those counts need. Always returns 1.
int replicate_input_pixels(const HT_INFO* info, int32_t replFactor, const WORK_STRUCT* replSlot,
                           const unsigned char* src, unsigned count);

// One dot of a two-bit plane at 1440x720 with the alternate dot curve: the three-line cascade with dot value
// 510, fixed amount bands and far-reaching filters. eL, eM, eS point at entry x of the large-, medium- and
// small-dot error lines; cL, cM, cS are their carries. switchMask is all ones for an even matrix value.
// code receives 0xFF, 0xAA, 0x55 or 0. The band thresholds are accepted and not consulted.
void ed_func_l2x1(int32_t* eL, int32_t* eM, int32_t* eS, int K, unsigned aS, unsigned aM, unsigned aL, int32_t& cL,
                  int32_t& cM, int32_t& cS, unsigned& code, const int16_t* thr, int switchMask, unsigned T1,
                  unsigned T2, unsigned T3);

// What the one-bit mono kernel reads and writes of a halftone state. The framework kernel fills it from
// HT_STRUCT; an engine with another state layout (other margins, other slots) fills it from its own state
// and calls halftone_mono_1bit.
struct MONO1_VIEW {
  const int16_t* levels;    // level per grey value, 256 entries
  int32_t* err;             // the error line at the entry of dot 0; at least 7 entries of margin each side
  const uint16_t* matrix;   // mat_w x mat_h thresholds, row by row
  int32_t mat_w;            // a power of two
  int32_t mat_h;
  const int16_t* gain;      // dot gain per level (read as unsigned 16-bit)
  const int16_t* thr;       // error-diffusion threshold per level
  int32_t t1, t2;           // level bands
  int32_t hconv;            // 1: a grey byte per two dots; -1: two grey bytes per dot; else one
  int32_t plane_width;
  int32_t* last_y;
  int32_t* last_x_end;
};

// The view of the framework's state that the one-bit mono kernels take.
MONO1_VIEW mono1_view(HT_STRUCT* s);
int halftone_mono_1bit(const MONO1_VIEW& v, const unsigned char* src, unsigned char* dst, int firstDot,
                       unsigned width, unsigned x0, unsigned y, int reserved, const void* extra);

// Mono kernels: 523 extra not null, 518 run past plane_width, 522 reserved not 0 (in that order, before
// anything changes), else 0.
int KHalftoneMono1x1(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                     int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                     const void* extra);
int KHalftoneMono3x1(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                     int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                     const void* extra);
int KHalftoneMono1x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                        int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                        const void* extra);
int KHalftoneMono2x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                        int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                        const void* extra);
int KHalftoneMono2x1_VD2(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                         int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                         const void* extra);
int KHalftoneMono4x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                        int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                        const void* extra);
int KHalftoneMono1x2_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                        int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                        const void* extra);

// One-bit colour kernels: 768 when mat_w exceeds 256 (nothing changed), else 0. Range and reserved
// arguments are the dispatcher's to test. With three inks (colour 2) the fourth plane is not written.
int K32Ht1x1c(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
              unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int K32Ht3x1c(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
              unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);

// Two-bit colour kernels: always 0. With three inks (colour 2) the fourth plane is not written.
int K32Ht1x1c_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int K32Ht2x1c_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int K32Ht2x1c_VD2(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                  unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int K32Ht4x1c_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int K32Ht1x2c_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
