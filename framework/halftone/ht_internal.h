// Inside the halftone engine: the handle's block, work-memory helpers, the resource steps' table
// builders and the dispatch choice. Exposed to the engine's own files and its tests.
#pragma once
#include <cstdint>

#include "halftone.h"

// The block behind a handle: the state the kernels see, then what only the engine reads.
struct HT_ENGINE {
  HT_STRUCT ht;
  const HT_KERNEL_TABLE* kernels;
  int32_t ready;  // 1 once a resource step has ended the chain: every table the kernels read exists
};

enum { HT_CURVE_2880 = 0, HT_CURVE_2880_ALT = 1, HT_CURVE_1440 = 2, HT_CURVE_1440_ALT = 3, HT_CURVE_COUNT = 4 };
// Error-diffusion threshold curves that replace the threshold table at 1440 and 2880 dpi with two bits
// per dot, one per resolution and alternate-curve flag.
struct HT_THRESH_CURVES {
  int32_t curve[HT_CURVE_COUNT][256];
};
extern const HT_THRESH_CURVES ed_thresh_curve;

extern "C" {

// Work memory. The helpers over all slots take the HT_WORK_SLOTS slots of a state, whatever its layout,
// so an engine with its own state record shares them.
int get_work_mem(WORK_STRUCT* slot, unsigned long size, int flag);
// get_work_mem for the helpers that allocate a slot on behalf of their callers (service.h's
// PRT_ALLOC_HELPER): the block is sited at `caller`.
int get_work_mem_for(WORK_STRUCT* slot, unsigned long size, int flag, const void* caller);
void set_work_mem(WORK_STRUCT* slot, void* ptr, void* handle, unsigned long size);
int lock_all_work_mem(WORK_STRUCT* slots);
int unlock_all_work_mem(WORK_STRUCT* slots);
int free_all_work_mem(WORK_STRUCT* slots);
unsigned long work_mem_size(const WORK_STRUCT* slots);  // bytes of the blocks the slots own
void clear_work_slots(WORK_STRUCT* slots);

// The handle protocol shared by engines with other state records: checks the creation arguments, names
// the first resource and allocates and locks a zero-filled state of `bytes` into *handle (its memory
// handle into *block); the input-kind check that follows a created state; and the release of a state's
// slots and block.
int new_state_block(const HT_INFO* info, const LUT_STRUCT* lut, int reserved, int* next_id, void** handle,
                    unsigned long bytes, void** block);
int check_input_kind(const HT_INFO* info);
int delete_state_block(WORK_STRUCT* slots, void* self);

int pstr_equal(const unsigned char* counted, const unsigned char* bytes);
const unsigned char* read_u32(int* out, const unsigned char* p);
const unsigned char* read_i16(short* out, const unsigned char* p);

// Resource steps and the tables they derive.
// Sets the replication factor from hconv (rewriting hconv to -1, 0 or 1) and, when pixels are repeated,
// allocates the replication buffer into replSlot.
int set_repl_factor(HT_INFO* info, int32_t* replFactor, WORK_STRUCT* replSlot);
int read_rsc_id_list(int16_t* ids, const unsigned char* data);
int set_mono_table(WORK_STRUCT* levelSlot, const unsigned char* mono, int bitsPerDot);
// The dither row count of a two-bit mono table: 0 when the black amount never steps down to 3 or less.
int mono_dither_span(const unsigned char* mono);
// The two-bit mono level table with n dither rows into levelSlot.
int set_mono_dither_tbl(WORK_STRUCT* levelSlot, const unsigned char* mono, int n);
// Re-grids the colour table into tableSlot: on the 32 nodes of the grid resource when useGrid is set,
// else on the corners {0, 255} alone.
int regrid_color_lut(WORK_STRUCT* tableSlot, LUT_STRUCT* lut, const unsigned char* grid, int useGrid);
int select_matrix_id(int* id, const int16_t* ids, int hRes, int vRes);
int get_dot_table_id(int* id, int* alt, const unsigned char* trailer, int colour);
void set_pre_tbl_thresh(PRE_TBL_TYPE* table, const unsigned char* nodes, int count);
int set_kernel_param(HT_STRUCT* ht, int bitsPerDot);
// One-bit dot gain at a level, before any clamping.
long long dot_gain_at(int level, int dbg0, int dbg255);
void set_gain_tbl(int16_t* gain, int bitsPerDot, int dbg0, int dbg255);
void set_level_scale(int16_t* scale, unsigned matSize, const int16_t* gain);
// Error-diffusion thresholds from the gain, 256 entries into v, without any resolution's cap.
void set_ed_thresh_base(int* v, int hRes, int bitsPerDot, const int16_t* gain);
void set_ed_thresh_tbl(int16_t* thresholds, int hRes, int vRes, int bitsPerDot, const int16_t* gain);
int copy_dot_table(unsigned char* triples, const unsigned char* data);
void set_dot_curve(int16_t* thresholds, int hRes, int alt);
void set_dot_ratio(const unsigned char* triples, unsigned char (*ratio)[3]);

// The dispatch slot of a handle's job.
int ht_select_kernel(const HT_STRUCT* ht);

}  // extern "C"
