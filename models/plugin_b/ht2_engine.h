// plugin_b's second-generation halftone engine: the framework's handle protocol and work-memory slots
// over a larger state, HT2_STRUCT, with its own resource steps and line dispatch. Reached through the
// profile's halftone-engine table; the names live in plugin_b's namespace so that this engine and the
// framework's link into one program.
#pragma once
#include <cstdint>

#include "halftone.h"
#include "profile.h"

namespace plugin_b {

// Work-memory slots of HT2_STRUCT; 12 to 19 stay empty.
enum {
  HT2_SLOT_TABLE = 0,        // colour: re-gridded table; mono: level table or two-bit dither table
  HT2_SLOT_ERR_FIRST = 1,    // error lines 1..4
  HT2_SLOT_ERR_LAST = 4,
  HT2_SLOT_MATRIX = 5,       // threshold matrix, uint16, mat_w per row
  HT2_SLOT_LEVEL_SCALE = 6,  // uint16[256], the tail of slot 5's block
  HT2_SLOT_GAIN = 7,         // int16[256]
  HT2_SLOT_ED_THRESH = 8,    // int16[256], after slot 7 in the same block
  HT2_SLOT_PRE_TABLE = 9,    // PRE_TBL_TYPE[256], after slot 8
  HT2_SLOT_DOT_TRIPLES = 10, // [256][3] {small, medium, large}
  HT2_SLOT_REPLICATION = 11, // input line with pixels repeated repl_factor times
};

// Entries of margin before dot 0 of an error line (and as many after the plane).
enum { HT2_ERROR_MARGIN = 30 };

struct HT2_STRUCT {
  HT_INFO ht_info;  // method, dither type, input kind, colour mode, resolutions, bits, hconv, plane width
  int16_t rsc_ids[16];
  LUT_STRUCT lut_copy;
  WORK_STRUCT work_slots[HT_WORK_SLOTS];
  int32_t line_buf_count;  // error lines in use: 0, 1 or 4
  int32_t last_y;
  int32_t last_x_end;
  int32_t call_count;
  void* self_handle;
  int32_t mat_w;
  int32_t mat_h;
  int32_t mat_size;
  int32_t band_thr[4];
  uint32_t mat_bounds[256];  // low: scale of the large amount; high: large + medium
  uint32_t dot_sums[256];    // low: small amount; high: small + medium + large
  uint32_t mat_sum[256];     // scale of large + medium + small
  int32_t repl_factor;
  int32_t alt_dot_curve;
};

// The kernels of the line dispatch, by the choice of bits per dot, method, colour and resolution. Each
// colour error-diffusion choice of two bits is a selector over a kernel family (plain, CMYK input).
enum Ht2Kernel {
  // two bits per dot
  HT2_KEdMono4x1_VD,
  HT2_K32Ed4x1c_VD,     // K32EdSelect_VD over the 2880x720 family
  HT2_KEdMono2x1_VD,
  HT2_KEdMono1x2_VD,
  HT2_KEdMono1x1_VD,
  HT2_K32Ed2x1c_VD,     // K32EdSelect_VD over the H == 2V family
  HT2_K32Ed1x2c_VD,     // K32EdSelect_VD over the V == 2H family
  HT2_K32Ed1x1c_VD,     // K32EdSelect_VD over the general family
  HT2_KDisMono1x2_VD,
  HT2_KDisMono_VD,
  HT2_K32Dis1x1cCmyk_VD,
  HT2_K32Dis1x1c_VD,
  // one bit per dot
  HT2_K32Bin1x1c,
  HT2_KDisMonoBin,      // KDisMono, bi-level form
  HT2_K32Dis1x1c,
  HT2_K32Dis1x1cAlt,
  HT2_KDisMono,         // KDisMono, dither form
  HT2_K32Ed1x2c,
  HT2_K32Ed2x1cEx,
  HT2_K32Ed2x1c,
  HT2_K32Ed1x1cEx,
  HT2_K32Ed1x1c,
  HT2_KHalftoneMono1x2,
  HT2_KHalftoneMono2x1,
  HT2_KHalftoneMono1x1,
  HT2_KERNEL_COUNT
};

// A kernel set by dispatch choice; a null entry refuses the line with HT_ERR_NO_KERNEL.
struct HT2_KERNEL_TABLE {
  HalftoneKernel kernel[HT2_KERNEL_COUNT];
};

// The kernels built so far.
extern const HT2_KERNEL_TABLE ht2_kernels;

// The engine as the profile names it.
extern const HT_ENGINE_TABLE halftone_engine;

int HalftoneNew(const HT_INFO* info, const LUT_STRUCT* lut, int reserved, int* nextId, void** handle);
int HalftoneSetResource(void* handle, const unsigned char* data, int* nextId);
int Halftone(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
             unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int HalftoneLock(void* handle);
int HalftoneUnlock(void* handle);
unsigned long HalftoneWorkSize(void* handle);
int HalftoneDelete(void* handle);

// The line dispatch over a given kernel set: what Halftone does with ht2_kernels.
int halftone_line(void* handle, const HT2_KERNEL_TABLE& kernels, const unsigned char* src, unsigned char* dst,
                  unsigned long planeStride, int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y,
                  int reserved, const void* extra);

// The dispatch choice for a state: an Ht2Kernel, or HT_ERR_METHOD (512) when no kernel serves it.
int ht2_select_kernel(const HT2_STRUCT& ht);

// Whether a handle's resource chain has ended, so that every table its kernels read exists.
bool ht2_ready(const void* handle);

// The matrix id of a resolution from the id list, -1 when absent.
int ht2_select_matrix_id(const int16_t* ids, int hRes, int vRes);

// The mono one-bit error-diffusion kernel on HT2_STRUCT.
int KHalftoneMono1x1(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                     int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                     const void* extra);

}  // namespace plugin_b
