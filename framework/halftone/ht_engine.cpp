// The halftone handle: creation, deletion and the work-memory slots.
#include <cstring>

#include "ht_internal.h"
#include "ht_kernels.h"
#include "service.h"

extern "C" {

PRT_ALLOC_HELPER int get_work_mem(WORK_STRUCT* slot, unsigned long size, int flag) {
  return get_work_mem_for(slot, size, flag, PRT_HELPER_CALLER);
}

// Allocates and locks in one step. If the lock fails, the block is freed and the slot's handle
// cleared, so the slot is not left holding an unlocked block from this call. The size is stored in
// 32 bits.
int get_work_mem_for(WORK_STRUCT* slot, unsigned long size, int flag, const void* caller) {
  void* handle = MemAllocFor(size, flag, caller);
  if (!handle) return HT_ERR_ALLOC;
  slot->handle = handle;
  void* p = MemLock(handle);
  if (!p) {
    MemFree(handle);
    slot->handle = nullptr;
    return HT_ERR_LOCK;
  }
  slot->ptr = p;
  slot->size = static_cast<uint32_t>(size);
  return HT_OK;
}

void set_work_mem(WORK_STRUCT* slot, void* ptr, void* handle, unsigned long size) {
  slot->ptr = ptr;
  slot->handle = handle;
  slot->size = static_cast<uint32_t>(size);
}

// Locks only slots that own a block and are not already locked. The first failure stops the loop
// and leaves the earlier slots locked.
int lock_all_work_mem(WORK_STRUCT* slots) {
  for (int i = 0; i < HT_WORK_SLOTS; ++i) {
    WORK_STRUCT& s = slots[i];
    if (!s.handle || s.ptr) continue;
    void* p = MemLock(s.handle);
    if (!p) return HT_ERR_LOCK;
    s.ptr = p;
  }
  return HT_OK;
}

// Unlocks only owned, locked slots and clears their ptr, so a later lock_all_work_mem locks them
// again. It stops at the first failure.
int unlock_all_work_mem(WORK_STRUCT* slots) {
  for (int i = 0; i < HT_WORK_SLOTS; ++i) {
    WORK_STRUCT& s = slots[i];
    if (!s.handle || !s.ptr) continue;
    if (MemUnlock(s.handle) != 0) return HT_ERR_UNLOCK;
    s.ptr = nullptr;
  }
  return HT_OK;
}

// If unlocking fails, nothing is freed. A failed free is recorded, and the loop still goes on.
int free_all_work_mem(WORK_STRUCT* slots) {
  if (unlock_all_work_mem(slots) != HT_OK) return HT_ERR_UNLOCK;
  int rc = HT_OK;
  for (int i = 0; i < HT_WORK_SLOTS; ++i) {
    WORK_STRUCT& s = slots[i];
    if (!s.handle) continue;
    if (MemFree(s.handle) != 0) rc = HT_ERR_FREE;  // the other blocks are still freed
    s.handle = nullptr;
  }
  return rc;
}

// Counts every block the slots own, whether locked or not.
unsigned long work_mem_size(const WORK_STRUCT* slots) {
  unsigned long total = 0;
  for (int i = 0; i < HT_WORK_SLOTS; ++i)
    if (slots[i].handle) total += slots[i].size;
  return total;
}

void clear_work_slots(WORK_STRUCT* slots) {
  for (int i = 0; i < HT_WORK_SLOTS; ++i) set_work_mem(&slots[i], nullptr, nullptr, 0);
}

// Grey is 1 byte; kinds 3, 4 and 7 take 4 and kind 6 takes 6. Every other kind, RGB 1 and BGR 2
// among them, falls through to 3.
int input_type2unit_bites(int kind) {
  switch (kind) {
    case 0: return 1;
    case 3:
    case 4:
    case 7: return 4;
    case 6: return 6;
    default: return 3;
  }
}

// counted is length-prefixed: its first byte gives how many of its bytes are compared with bytes.
int pstr_equal(const unsigned char* counted, const unsigned char* bytes) {
  return std::memcmp(counted + 1, bytes, counted[0]) == 0 ? 1 : 0;
}

// Reads little-endian and returns the pointer past the value, so reads can be chained.
const unsigned char* read_u32(int* out, const unsigned char* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  *out = static_cast<int>(v);
  return p + 4;
}

// The same for a signed 16-bit value.
const unsigned char* read_i16(short* out, const unsigned char* p) {
  *out = static_cast<short>(static_cast<uint16_t>(p[0] | p[1] << 8));
  return p + 2;
}

// The checks run in this order, so a nonzero reserved gives HT_ERR_RESERVED even when the pointers
// are null. *next_id is written before allocation, so it is set even when allocation fails.
PRT_ALLOC_HELPER int new_state_block(const HT_INFO* info, const LUT_STRUCT* lut, int reserved, int* next_id,
                                     void** handle, unsigned long bytes, void** block) {
  if (reserved != 0) return HT_ERR_RESERVED;
  if (!info || !next_id || !handle) return HT_ERR_PARAM;
  if (!lut) return HT_ERR_LUT;
  // The first resource is named before anything is allocated.
  *next_id = lut->ht_id;
  void* h = MemAllocFor(bytes, 1, PRT_HELPER_CALLER);
  if (!h) return HT_ERR_ALLOC;
  void* p = MemLock(h);
  if (!p) {
    MemFree(h);
    return HT_ERR_LOCK;
  }
  *block = h;
  *handle = p;
  return HT_OK;
}

int check_input_kind(const HT_INFO* info) {
  // Grey input belongs to mono jobs and colour input to colour jobs; XRGB and RGBX are not taken.
  const int kind = info->input_kind;
  // Example: kind 0 with colour 1 is a mismatch and is refused, while kind 1 with colour 1 passes.
  if ((kind == 0) != (info->colour == 0) || kind == 3 || kind == 7) return HT_ERR_PARAM;
  return HT_OK;
}

// The work slots are freed first, then the state's own block. A failure at any step stops there
// and returns that step's code.
int delete_state_block(WORK_STRUCT* slots, void* self) {
  const int rc = free_all_work_mem(slots);
  if (rc != HT_OK) return rc;
  if (MemUnlock(self) != 0) return HT_ERR_UNLOCK;
  if (MemFree(self) != 0) return HT_ERR_FREE;
  return HT_OK;
}

// *handle is already set when check_input_kind runs, so a refused input kind still leaves a handle
// for the caller to delete. New handles start with the first-generation kernels.
int HalftoneNew(const HT_INFO* info, const LUT_STRUCT* lut, int reserved, int* next_id, void** handle) {
  void* block = nullptr;
  const int rc = new_state_block(info, lut, reserved, next_id, handle, sizeof(HT_ENGINE), &block);
  if (rc != HT_OK) return rc;
  auto* engine = static_cast<HT_ENGINE*>(*handle);
  HT_STRUCT* ht = &engine->ht;
  ht->self_handle = block;
  ht->ht_info = *info;
  ht->lut_copy = *lut;
  clear_work_slots(ht->work_slots);
  engine->kernels = &ht_first_generation_kernels;
  ht->wide_lanes = ht_wide_lanes_available();
  ht->mono_lanes.valid = 0;
  return check_input_kind(info);
}

// A null handle counts as nothing to delete.
int HalftoneDelete(void* handle) {
  if (!handle) return HT_OK;
  auto* ht = static_cast<HT_STRUCT*>(handle);
  return delete_state_block(ht->work_slots, ht->self_handle);
}

// A null handle returns the lock error here, and HalftoneUnlock returns the unlock error, rather
// than a parameter error.
int HalftoneLock(void* handle) {
  if (!handle) return HT_ERR_LOCK;
  return lock_all_work_mem(static_cast<HT_STRUCT*>(handle)->work_slots);
}

int HalftoneUnlock(void* handle) {
  if (!handle) return HT_ERR_UNLOCK;
  return unlock_all_work_mem(static_cast<HT_STRUCT*>(handle)->work_slots);
}

unsigned long HalftoneWorkSize(void* handle) {
  if (!handle) return 0;
  return work_mem_size(static_cast<HT_STRUCT*>(handle)->work_slots);
}

int HalftoneSetKernels(void* handle, const HT_KERNEL_TABLE* kernels) {
  if (!handle) return HT_ERR_PARAM;
  // The state is the first member of the engine's block.
  reinterpret_cast<HT_ENGINE*>(handle)->kernels = kernels ? kernels : &ht_first_generation_kernels;
  return HT_OK;
}

}  // extern "C"
