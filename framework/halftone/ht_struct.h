// The halftone engine's state behind a handle, its work memory, and the kernel contract shared by the
// engine, its dispatcher and every kernel.
#pragma once
#include <cstdint>

#include "colour.h"

// Result codes of the halftone engine and its kernels.
enum {
  HT_OK = 0,
  HT_ERR_ALLOC = 257,
  HT_ERR_LOCK = 258,
  HT_ERR_UNLOCK = 259,
  HT_ERR_FREE = 260,
  HT_ERR_METHOD = 512,    // halftone method is not error diffusion
  HT_ERR_PARAM = 513,
  HT_ERR_LUT = 514,       // no colour table; grid resource not 32 nodes
  HT_ERR_RESERVED = 515,  // reserved argument of HalftoneNew not 0
  HT_ERR_RANGE = 518,     // the line reaches past the plane width
  HT_ERR_RESERVED_INT = 522,
  HT_ERR_RESERVED_PTR = 523,
  HT_ERR_RESOURCE = 768,  // bad resource or call out of sequence
  HT_ERR_DOT_SIZE = 784,  // a dot-size triple adds up to 256 or more
};

enum { HT_WORK_SLOTS = 20, HT_ERROR_MARGIN = 32 };

// Work-memory slot numbers.
enum {
  HT_SLOT_TABLE = 0,        // colour: 32x32x32 colour table; mono: level table
  HT_SLOT_ERR_FIRST = 1,    // error lines 1..12
  HT_SLOT_ERR_LAST = 12,
  HT_SLOT_MATRIX = 13,      // threshold matrix, uint16, mat_w per row
  HT_SLOT_LEVEL_SCALE = 14, // int16[256], last 512 bytes of slot 13's block
  HT_SLOT_DOT_GAIN = 15,    // int16[256]
  HT_SLOT_ED_THRESH = 16,   // int16[256], slot 15's block at 512
  HT_SLOT_PRE_TABLE = 17,   // PRE_TBL_TYPE[256], slot 15's block at 1024 or 1536
  HT_SLOT_DOT_SIZE = 18,    // three bytes per level (2 bits per dot)
  HT_SLOT_REPLICATION = 19, // input line with pixels repeated repl_factor times
};

struct WORK_STRUCT {
  uint32_t size;  // bytes of the block or sub-block
  void* ptr;      // locked address; null while unlocked or empty
  void* handle;   // handle of a block the slot owns; null for a sub-block or an empty slot
};

// Pre-table entry: the grid node at or below a level and that node's weight.
struct PRE_TBL_TYPE {
  uint8_t index;
  uint8_t weight;
};

// The two-bit mono lane path's table per level (scaled thresholds, amounts, spread and filter masks), kept
// in the state across calls and rebuilt only when the inputs it was made from differ: building it costs
// about as much as a few dozen dots, on every line. Rows of MONO_LANE_ROW words start at the first 16-byte
// boundary of rows_raw (the state's own alignment is not known).
enum { MONO_LANE_ROW = 32 };
struct MONO_LANE_TABLE {
  int32_t valid;                 // 0 until built; the state's maker clears it
  int32_t t1;                    // the first band threshold it was built with
  uint8_t ratio[256][3];         // the dot ratios it was built with
  int16_t thr[256];              // the error-diffusion thresholds it was built with
  int32_t rows_raw[256 * MONO_LANE_ROW + 4];
};

struct HT_STRUCT {
  HT_INFO ht_info;
  int16_t rsc_ids[16];
  LUT_STRUCT lut_copy;
  WORK_STRUCT work_slots[HT_WORK_SLOTS];
  int32_t line_buf_count;  // 4 mono, 12 colour
  int32_t last_y;
  int32_t last_x_end;
  int32_t call_count;
  void* self_handle;
  int32_t mat_w;
  int32_t mat_h;
  uint16_t mat_size;  // mat_w x mat_h kept to 16 bits
  int32_t band_thr[4];
  int32_t repl_factor;
  int32_t alt_dot_curve;
  uint8_t dot_ratio[256][3];  // small-dot ratio, medium-dot ratio, large-dot amount
  // Not 0: the kernels may run 256-bit lanes, 2 with the lane code built for AVX-512VL's 32 registers
  // (set from the processor when the state is made; the output is the same every way).
  int32_t wide_lanes;
  MONO_LANE_TABLE mono_lanes;
};

// Every kernel: halftones the run [x0, x0 + width) of raster line y from src into the packed planes at
// dst (plane k at dst + k x planeStride), the first dot at position firstDot of its byte.
typedef int (*HalftoneKernel)(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                              int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                              const void* extra);
