// The halftone engine: a handle around HT_STRUCT, fed its model resources one by one, that halftones
// one line per call through the kernel that fits the job.
#pragma once
#include <cstdint>

#include "ht_struct.h"

// A line reached a dispatch slot that has no kernel built in.
enum { HT_ERR_NO_KERNEL = 800 };

// The kernels of the line dispatch, one slot per choice of bits per dot, colour and resolution.
enum HtKernelSlot {
  HT_KERNEL_MONO2_1440X720,          // two bits per dot, mono
  HT_KERNEL_MONO2_1440X720_ALT,      // ... with the alternate dot curve
  HT_KERNEL_MONO2_2880X720,
  HT_KERNEL_MONO2_V_TWICE_H,         // vertical resolution twice the horizontal
  HT_KERNEL_MONO2_OTHER,             // H = V and H = 2V
  HT_KERNEL_COLOUR2_1440X720,        // two bits per dot, colour
  HT_KERNEL_COLOUR2_1440X720_ALT,
  HT_KERNEL_COLOUR2_2880X720,
  HT_KERNEL_COLOUR2_V_TWICE_H,
  HT_KERNEL_COLOUR2_OTHER,
  HT_KERNEL_COLOUR1_360X120,         // one bit per dot, colour
  HT_KERNEL_COLOUR1_OTHER,
  HT_KERNEL_MONO1_360X120,           // one bit per dot, mono
  HT_KERNEL_MONO1_OTHER,
  HT_KERNEL_COUNT
};

// A kernel set: what a model that halftones with other kernels puts in its profile. A null entry
// refuses the line with HT_ERR_NO_KERNEL.
struct HT_KERNEL_TABLE {
  HalftoneKernel kernel[HT_KERNEL_COUNT];
  // The threshold curves at 1440 and 2880 dpi are those of a clear alternate-curve flag, whatever the
  // colour table asks: a set whose kernels take no alternate curve.
  bool plainDotCurves;
};

// The framework's first-generation kernels, used by every handle unless it is given another set.
extern const HT_KERNEL_TABLE ht_first_generation_kernels;

// The entry points below as the profile's halftone-engine table: what runs when a model names none.
struct HT_ENGINE_TABLE;
extern const HT_ENGINE_TABLE ht_framework_engine;

// Parameter record of PreEnhance; only the strength (0 to 3) is read.
struct ENH_INFO {
  int32_t strength;
};

extern "C" {

int HalftoneNew(const HT_INFO* info, const LUT_STRUCT* lut, int reserved, int* next_id, void** handle);
int HalftoneSetResource(void* handle, const unsigned char* data, int* next_id);
int Halftone(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
             unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int HalftoneLock(void* handle);
int HalftoneUnlock(void* handle);
unsigned long HalftoneWorkSize(void* handle);
int HalftoneDelete(void* handle);

// Replaces the kernel set of a handle (null: the first-generation kernels); 0, or 513 without a handle.
int HalftoneSetKernels(void* handle, const HT_KERNEL_TABLE* kernels);

// Bytes per input pixel of an input kind.
int input_type2unit_bites(int kind);

// Sharpens one line of colour pixels (type 1 RGB, 2 BGR, 3 XRGB) from src into dst.
int PreEnhance(unsigned count, const unsigned char* src, unsigned char* dst, unsigned reserved, int type,
               const ENH_INFO* info);

}  // extern "C"
