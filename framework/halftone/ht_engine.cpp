// The halftone handle: creation, deletion and the work-memory slots.
#include <cstring>

#include "ht_internal.h"
#include "service.h"

extern "C" {

int get_work_mem(WORK_STRUCT* slot, unsigned long size, int flag) {
  void* handle = MemAlloc(size, flag);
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

int lock_all_work_mem(HT_STRUCT* ht) {
  for (WORK_STRUCT& s : ht->work_slots) {
    if (!s.handle || s.ptr) continue;
    void* p = MemLock(s.handle);
    if (!p) return HT_ERR_LOCK;
    s.ptr = p;
  }
  return HT_OK;
}

int unlock_all_work_mem(HT_STRUCT* ht) {
  for (WORK_STRUCT& s : ht->work_slots) {
    if (!s.handle || !s.ptr) continue;
    if (MemUnlock(s.handle) != 0) return HT_ERR_UNLOCK;
    s.ptr = nullptr;
  }
  return HT_OK;
}

int free_all_work_mem(HT_STRUCT* ht) {
  if (unlock_all_work_mem(ht) != HT_OK) return HT_ERR_UNLOCK;
  int rc = HT_OK;
  for (WORK_STRUCT& s : ht->work_slots) {
    if (!s.handle) continue;
    if (MemFree(s.handle) != 0) rc = HT_ERR_FREE;  // the other blocks are still freed
    s.handle = nullptr;
  }
  return rc;
}

void clear_work_slots(WORK_STRUCT* slots) {
  for (int i = 0; i < HT_WORK_SLOTS; ++i) set_work_mem(&slots[i], nullptr, nullptr, 0);
}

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

int pstr_equal(const unsigned char* counted, const unsigned char* bytes) {
  return std::memcmp(counted + 1, bytes, counted[0]) == 0 ? 1 : 0;
}

const unsigned char* read_u32(int* out, const unsigned char* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  *out = static_cast<int>(v);
  return p + 4;
}

const unsigned char* read_i16(short* out, const unsigned char* p) {
  *out = static_cast<short>(static_cast<uint16_t>(p[0] | p[1] << 8));
  return p + 2;
}

int HalftoneNew(const HT_INFO* info, const LUT_STRUCT* lut, int reserved, int* next_id, void** handle) {
  if (reserved != 0) return HT_ERR_RESERVED;
  if (!info || !next_id || !handle) return HT_ERR_PARAM;
  if (!lut) return HT_ERR_LUT;
  // The first resource is named before anything is allocated.
  *next_id = lut->ht_id;
  void* block = MemAlloc(sizeof(HT_ENGINE), 1);
  if (!block) return HT_ERR_ALLOC;
  auto* engine = static_cast<HT_ENGINE*>(MemLock(block));
  if (!engine) {
    MemFree(block);
    return HT_ERR_LOCK;
  }
  HT_STRUCT* ht = &engine->ht;
  *handle = ht;
  ht->self_handle = block;
  ht->ht_info = *info;
  ht->lut_copy = *lut;
  ht->call_count = 0;
  ht->last_y = 0;
  ht->last_x_end = 0;
  clear_work_slots(ht->work_slots);
  ht->alt_dot_curve = 0;
  engine->kernels = &ht_first_generation_kernels;
  engine->ready = 0;
  // Grey input belongs to mono jobs and colour input to colour jobs; XRGB and RGBX are not taken.
  const int kind = info->input_kind;
  if ((kind == 0) != (info->colour == 0) || kind == 3 || kind == 7) return HT_ERR_PARAM;
  return HT_OK;
}

int HalftoneDelete(void* handle) {
  if (!handle) return HT_OK;
  auto* ht = static_cast<HT_STRUCT*>(handle);
  const int rc = free_all_work_mem(ht);
  if (rc != HT_OK) return rc;
  void* self = ht->self_handle;
  if (MemUnlock(self) != 0) return HT_ERR_UNLOCK;
  if (MemFree(self) != 0) return HT_ERR_FREE;
  return HT_OK;
}

int HalftoneLock(void* handle) {
  if (!handle) return HT_ERR_LOCK;
  return lock_all_work_mem(static_cast<HT_STRUCT*>(handle));
}

int HalftoneUnlock(void* handle) {
  if (!handle) return HT_ERR_UNLOCK;
  return unlock_all_work_mem(static_cast<HT_STRUCT*>(handle));
}

unsigned long HalftoneWorkSize(void* handle) {
  if (!handle) return 0;
  unsigned long total = 0;
  for (const WORK_STRUCT& s : static_cast<HT_STRUCT*>(handle)->work_slots)
    if (s.handle) total += s.size;
  return total;
}

int HalftoneSetKernels(void* handle, const HT_KERNEL_TABLE* kernels) {
  if (!handle) return HT_ERR_PARAM;
  // The state is the first member of the engine's block.
  reinterpret_cast<HT_ENGINE*>(handle)->kernels = kernels ? kernels : &ht_first_generation_kernels;
  return HT_OK;
}

}  // extern "C"
