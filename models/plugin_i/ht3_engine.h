// plugin_i's third-generation halftone engine: the framework's handle protocol and work-memory slots over
// its own state, HT3_STRUCT, with a colour chain of four resource steps, a mono chain of three, fixed
// error-diffusion thresholds by resolution, and dot-size tables whose version 2 carries 16-bit amounts.
// Reached through the profile's halftone-engine table; the names live in plugin_i's namespace.
#pragma once
#include <cstdint>

#include "halftone.h"
#include "ht_struct.h"
#include "profile.h"

namespace plugin_i {

// The halftone parameter block of plugin_i: the framework's eleven words and two more that only its
// CHalftone reads. The engine copies all thirteen.
struct HT_INFO3 {
  HT_INFO base;
  int32_t word11;
  int32_t word12;
};

// Work-memory slots of HT3_STRUCT; the others stay empty.
enum {
  HT3_SLOT_TABLE = 0,       // colour: re-gridded table; mono: level table
  HT3_SLOT_ERR_FIRST = 1,   // error lines; slot 1 owns the block, 2..5 point into it
  HT3_SLOT_ERR_LAST = 5,
  HT3_SLOT_MATRIX = 13,     // threshold matrix, uint16, mat_w per row
  HT3_SLOT_MATRIX_TAIL = 14, // 512 bytes behind the matrix values
  HT3_SLOT_PRE_BLOCK = 15,  // 1024 zeroed bytes
  HT3_SLOT_PRE_TABLE = 17,  // PRE_TBL_TYPE[256], the second half of slot 15
};

// Entries of margin before dot 0 of an error line; a line holds plane width + 64 int32 entries.
enum { HT3_ERROR_MARGIN = 32 };

// How the mono level table in slot 0 is laid out; the mono kernel family follows it.
enum { HT3_LEVELS_NONE = 0, HT3_LEVELS_DITHERED = 1, HT3_LEVELS_V2 = 2 };

struct HT3_LEVEL_PAIR {
  uint32_t ed_sum;      // small + medium + large when the small amount is not 0, else 0
  uint32_t scaled_sum;  // scaled small + medium + large (colour only)
};

// One record of the level-format-2 mono table, by input grey level.
struct HT3_MONO_LEVEL {
  uint32_t packed;  // low 16 bits: amount b; high 16 bits: b - threshold offset, signed
  int32_t value;    // the matrix-range large amount
};

struct HT3_STRUCT {
  HT_INFO3 ht_info;
  int16_t rsc_ids[16];
  LUT_STRUCT lut_copy;
  WORK_STRUCT work_slots[HT_WORK_SLOTS];
  uint32_t line_buf_count;  // 1 mono, 5 colour
  int32_t last_y;
  int32_t last_x_end;
  int32_t call_count;
  void* self_handle;
  int32_t mat_w;
  int32_t mat_h;
  int32_t mat_size;
  uint32_t alt_dot_curve;
  int16_t ed_thresh[256];
  uint8_t dot_triples[256][3];
  uint32_t mat_bounds[256];  // low: scaled large; high: scaled large + scaled medium (each at most 65535)
  HT3_LEVEL_PAIR level_pair[256];
  uint32_t v2_ed_rec[256];      // colour, version-2 tables: sum | (sum - threshold x 256) << 16
  uint32_t v2_large_scaled[256];
  uint32_t level_format;
};

// The kernels of the line dispatch.
enum Ht3Kernel {
  HT3_mcdr_12,
  HT3_mcdr_11,
  HT3_edmono_1byte_1x1,
  HT3_edmono_1byte_1x2,
  HT3_edmono_2byte_2x1,
  HT3_edmono_2byte_4x1,
  HT3_edcolor_1440x720,
  HT3_edcolor_360,
  HT3_edcolor_360x720,
  HT3_edcolor_2880x720,
  HT3_edcolor_2bit,
  HT3_edmono_2byte_1bit_2x1,
  HT3_edmono_2byte_1bit,
  HT3_KERNEL_COUNT
};

// A kernel set by dispatch choice; a null entry refuses the line with HT_ERR_NO_KERNEL.
struct HT3_KERNEL_TABLE {
  HalftoneKernel kernel[HT3_KERNEL_COUNT];
};

// The kernels built so far; a line for a missing one is refused with HT_ERR_NO_KERNEL.
extern const HT3_KERNEL_TABLE ht3_kernels;

// The mono kernels (HalftoneKernel signature; each returns 0).
int edmono_1byte_1x1(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned,
                     unsigned, int, const void*);
int edmono_1byte_1x2(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned,
                     unsigned, int, const void*);
int edmono_2byte_1bit_2x1(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned,
                          unsigned, unsigned, int, const void*);
int edmono_2byte_1bit(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned,
                      unsigned, int, const void*);
int edmono_2byte_2x1(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned,
                     unsigned, int, const void*);
int edmono_2byte_4x1(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned,
                     unsigned, int, const void*);
// The colour kernels of bits-per-dot code 18 (black two one-bit dots per position).
int mcdr_11(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned, unsigned,
            int, const void*);
int mcdr_12(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned, unsigned,
            int, const void*);

// The engine as the profile names it. Its create entry takes the framework's HT_INFO and sets the two
// further words to 0.
extern const HT_ENGINE_TABLE halftone_engine;

int HalftoneNew(const HT_INFO3* info, const LUT_STRUCT* lut, int reserved, int* nextId, void** handle);
int HalftoneSetResource(void* handle, const unsigned char* data, int* nextId);
int HalftoneSetResourceColor(HT3_STRUCT* ht, const unsigned char* data, int* nextId);
int HalftoneSetResourceMono(HT3_STRUCT* ht, const unsigned char* data, int* nextId);
int Halftone(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
             unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra);
int HalftoneLock(void* handle);
int HalftoneUnlock(void* handle);
unsigned long HalftoneWorkSize(void* handle);
int HalftoneDelete(void* handle);

// The line dispatch over a given kernel set: what Halftone does with ht3_kernels.
int halftone_line(void* handle, const HT3_KERNEL_TABLE& kernels, const unsigned char* src, unsigned char* dst,
                  unsigned long planeStride, int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y,
                  int reserved, const void* extra);

// The dispatch choice for a state: an Ht3Kernel, or HT_ERR_METHOD (512) when no kernel serves it.
int ht3_select_kernel(const HT3_STRUCT& ht);

// Whether a handle's resource chain has ended, so that every table its kernels read exists.
bool ht3_ready(const void* handle);

// ---- Set-up pieces, exposed for their tests.

// The error-diffusion thresholds of a horizontal resolution (360, 720, 1440, 2880; the flag picks the
// alternate curve at 1440 and 2880) into out; HT_ERR_RESOURCE for any other resolution.
int select_ed_thresh_tbl(int16_t* out, int hRes, uint32_t altFlag);

// The error lines, `lines` of them, in one zeroed block owned by the first error slot. An allocation
// helper of both chains: the block is sited at its caller.
int AllocLineBufs(HT3_STRUCT* ht, int lines);

// -1 no header, -2 a bad header, else the table's version (an unknown version reads as 0).
int parse_dot_table_header(const unsigned char* data);

// level_scale[i] = i x n / 255.
void make_level_scale(uint32_t* scale, uint32_t n);

// mat_bounds and the error-diffusion sums from the triples; scaled_sum from the triples.
void set_matrix_bounds(HT3_STRUCT* ht, const uint32_t* scale);
void set_scaled_sum(HT3_STRUCT* ht, const uint32_t* scale);

// The black level of the grey node n of a count^3 table: -2 for a node out of range, -1 for a bad grey
// node (no black before the last node, black at the last).
int grey_node_level(const LUT_STRUCT& lut, int n, int count);

// The level-format-2 mono table into slot 0 from the per-level sums, thresholds x 256 and scaled
// matrix amounts; defaultA is the threshold offset of levels without an error-diffused part.
int build_mono_v2_table(HT3_STRUCT* ht, const uint32_t* sum, const int32_t* thr256, int32_t defaultA);

}  // namespace plugin_i
