#include "service.h"

#include <ctime>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "messages.h"

#ifdef LIBPRT_FAULT_INJECTION
#include "fault_hook.h"

// Test builds only: the counter behind the allocation-failure hook. Every allocator of the plug-in ends
// in Mem_Alloc, which has no job to keep it in, so it is static state; it is compiled only into the
// harnesses' own copy of this file and never into a plug-in, which keeps no mutable globals.
namespace {
struct FaultCounter {
  long calls = 0;   // Mem_Alloc requests since the last reset
  long failAt = 0;  // request to refuse, 0 none
  bool onward = false;
  long live = 0;    // blocks handed out and not yet freed
};
FaultCounter& Faults() {
  static FaultCounter counter;
  return counter;
}
}  // namespace

extern "C" {
void PrtFaultReset(void) { Faults() = FaultCounter{}; }
void PrtFaultFailAllocation(long n, int onward) {
  Faults().failAt = n;
  Faults().onward = onward != 0;
}
long PrtFaultAllocations(void) { return Faults().calls; }
long PrtFaultLiveBlocks(void) { return Faults().live; }
}
#endif

extern "C" {

void* Mem_Alloc(int size) {
  if (size <= 0) return nullptr;
#ifdef LIBPRT_FAULT_INJECTION
  FaultCounter& f = Faults();
  ++f.calls;
  if (f.failAt > 0 && (f.calls == f.failAt || (f.onward && f.calls > f.failAt))) return nullptr;
  void* block = std::calloc(1, static_cast<size_t>(size));
  if (block) ++f.live;
  return block;
#else
  return std::calloc(1, static_cast<size_t>(size));
#endif
}

int Mem_Free(void* block) {
#ifdef LIBPRT_FAULT_INJECTION
  if (block) --Faults().live;
#endif
  std::free(block);
  return 0;
}

void* Mem_Copy(void* dst, const void* src, int n) {
  if (n > 0) std::memcpy(dst, src, static_cast<size_t>(n));
  return dst;
}

void* Mem_Zero(void* block, int n) {
  if (n > 0) std::memset(block, 0, static_cast<size_t>(n));
  return block;
}

void* Mem_Lock(void* block) { return block; }
int Mem_Unlock(void*) { return 0; }

void* MemAlloc(unsigned long size, int) {
  if (size > static_cast<unsigned long>(INT_MAX)) return nullptr;
  return Mem_Alloc(static_cast<int>(size));
}
void* MemLock(void* handle) { return handle; }
int MemUnlock(void*) { return 0; }
int MemFree(void* handle) { return Mem_Free(handle); }

void* ZB_MemAlloc(long size) {
  if (size <= 0 || size > static_cast<long>(INT_MAX)) return nullptr;
  return Mem_Alloc(static_cast<int>(size));
}
// There is no second pool: the engine falls back to ZB_MemAlloc.
void* ZB_MemAllocSys(long) { return nullptr; }
void* ZB_MemAllocEx(long size, int flags) {
  void* block = (flags & ZB_MEM_SYS) ? ZB_MemAllocSys(size) : nullptr;
  if (!block && (flags & ZB_MEM_GENERAL)) block = ZB_MemAlloc(size);
  if (block && (flags & ZB_MEM_ZERO)) std::memset(block, 0, static_cast<size_t>(size));
  return block;
}
int ZB_MemFree(unsigned char* block) {
  Mem_Free(block);
  return 1;
}
void* ZB_MemCopy(void* dst, const void* src, long n) {
  if (n > 0) std::memcpy(dst, src, static_cast<size_t>(n));
  return dst;
}
// No temporary file exists, so the raster store never takes its file-backed path.
int ZB_FileOpen(void) { return 0; }
int ZB_FileClose(void*) { return 0; }
int ZB_FileWrite(void*, unsigned char*, long, long, int) { return 0; }
int ZB_FileRead(void*, unsigned char*, long, long, int) { return 0; }
unsigned long ZB_GetMaxMemory(void) { return 0xFFFFFFFFul; }
unsigned long ZB_GetMaxMemorySys(void) { return 0; }
unsigned long ZB_GetTempMaxMemory(void) { return 0; }

const void* ZB_GetResource(int id, ZB_HOST_REC* host) {
  if (!host || !host->profile) return nullptr;
  const RESOURCE_ENTRY* e = FindResource(host->profile->weaveTables, id);
  return e ? e->data : nullptr;
}
void ZB_ReleaseResource(const void*, ZB_HOST_REC*) {}
ZB_HOST_REC* ZB_AllocateLocalArea(ZB_HOST_REC* host) { return host; }
void ZB_DeleteLocalArea(ZB_HOST_REC*) {}

int ZB_UniKOVR(ZB_HOST_REC* host, int command, char* data, unsigned length, int, void*) {
  switch (command) {
    case ZB_CMD_NONE:
      return 0;
    case ZB_CMD_FORM_FEED:  // the page's form feed belongs to the end-of-page sequence
      return 1;
    case ZB_CMD_CARRIAGE_RETURN:
      return host->sendFunction(data, length, 1, host->sendContext);
    default:
      return host->sendFunction(data, length, 0, host->sendContext);
  }
}

}  // extern "C"

const RESOURCE_ENTRY* FindResource(const RESOURCE_DIR& dir, int id) {
  for (int i = 0; i < dir.count; ++i)
    if (dir.entries[i].id == id) return &dir.entries[i];
  return nullptr;
}

const void* GetLut(const ModelProfile* profile, int id) {
  if (!profile) return nullptr;
  const RESOURCE_ENTRY* e = FindResource(profile->luts, id);
  return e ? e->data : nullptr;
}

const void* Res_Open(const ModelProfile* profile, int id) {
  if (!profile) return nullptr;
  if (id == 2001) return profile->halftoneHeader.data;
  return GetLut(profile, id);
}

const int16_t* Res_Get(const ModelProfile* profile, int id, int) {
  if (!profile) return nullptr;
  const RESOURCE_ENTRY* e = FindResource(profile->modeData, id);
  return e ? static_cast<const int16_t*>(e->data) : nullptr;
}

void* PrtObject::operator new(std::size_t size) {
  void* p = size <= static_cast<std::size_t>(INT_MAX) ? Mem_Alloc(static_cast<int>(size)) : nullptr;
  if (!p) throw kMemoryAllocationException;
  return p;
}

void PrtObject::operator delete(void* block) noexcept { Mem_Free(block); }

void SystemLocalTime(LIBPRT_LOCALTIME* t) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  *t = LIBPRT_LOCALTIME{};
  if (!localtime_r(&now, &local)) return;
  t->year = static_cast<uint16_t>(local.tm_year + 1900);
  t->month = static_cast<uint16_t>(local.tm_mon + 1);
  t->dayOfWeek = static_cast<uint16_t>(local.tm_wday);
  t->day = static_cast<uint16_t>(local.tm_mday);
  t->hour = static_cast<uint16_t>(local.tm_hour);
  t->minute = static_cast<uint16_t>(local.tm_min);
  t->second = static_cast<uint16_t>(local.tm_sec);
}
