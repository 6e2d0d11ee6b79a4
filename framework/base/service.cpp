#include "service.h"

#include <ctime>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "messages.h"

#ifdef LIBPRT_FAULT_INJECTION
#include "fault_hook.h"

// Test builds only: the counters behind the failure hooks. Every allocator of the plug-in ends in
// Mem_Alloc, which has no job to keep them in, so they are static state; they are compiled only into the
// harnesses' own copy of this file and never into a plug-in, which keeps no mutable globals.
namespace {
struct Countdown {
  long calls = 0;   // calls since the last reset
  long failAt = 0;  // call to refuse, 0 none
  bool onward = false;
  // Counts a call; true when it is to be refused.
  bool Refuse() {
    ++calls;
    return failAt > 0 && (calls == failAt || (onward && calls > failAt));
  }
};
constexpr long kMaxSites = 1024;
// A reset clears the fields alone: the loops reset before every job, the site store is only ever read up
// to siteCount.
struct FaultState {
  Countdown alloc, lock, unlock, release;
  long live = 0;  // blocks handed out and not yet freed
  bool recording = false;
  long siteCount = 0;
  bool sitesLost = false;  // a site came when the store was full
  const void* refusedSite = nullptr;
};
FaultState& Faults() {
  static FaultState state;
  return state;
}
const void** SiteStore() {
  static const void* sites[kMaxSites];
  return sites;
}
void NoteSite(FaultState& f, const void* site) {
  const void** sites = SiteStore();
  for (long i = 0; i < f.siteCount; ++i)
    if (sites[i] == site) return;
  if (f.siteCount < kMaxSites)
    sites[f.siteCount++] = site;
  else
    f.sitesLost = true;
}
}  // namespace

extern "C" {
void PrtFaultReset(void) { Faults() = FaultState{}; }
void PrtFaultFailAllocation(long n, int onward) {
  Faults().alloc.failAt = n;
  Faults().alloc.onward = onward != 0;
}
long PrtFaultAllocations(void) { return Faults().alloc.calls; }
long PrtFaultLiveBlocks(void) { return Faults().live; }
void PrtFaultFailLock(long n, int onward) {
  Faults().lock.failAt = n;
  Faults().lock.onward = onward != 0;
}
long PrtFaultLocks(void) { return Faults().lock.calls; }
void PrtFaultFailUnlock(long n) { Faults().unlock.failAt = n; }
long PrtFaultUnlocks(void) { return Faults().unlock.calls; }
void PrtFaultFailFree(long n) { Faults().release.failAt = n; }
long PrtFaultFrees(void) { return Faults().release.calls; }
void PrtFaultRecordSites(int on) { Faults().recording = on != 0; }
long PrtFaultSites(const void** sites, long max) {
  const FaultState& f = Faults();
  if (f.sitesLost) return -1;
  for (long i = 0; i < f.siteCount && i < max; ++i) sites[i] = SiteStore()[i];
  return f.siteCount;
}
const void* PrtFaultRefusedSite(void) { return Faults().refusedSite; }
}
// The code that called the service layer: where a block was asked for.
#define PRT_CALLER __builtin_return_address(0)
#else
#define PRT_CALLER nullptr
#endif

namespace {
// Every block of the plug-in comes from here; `site` is the caller of the service call (test builds).
void* Allocate(int size, [[maybe_unused]] const void* site) {
  if (size <= 0) return nullptr;
#ifdef LIBPRT_FAULT_INJECTION
  FaultState& f = Faults();
  const bool refuse = f.alloc.Refuse();
  if (f.recording) NoteSite(f, site);
  if (refuse) {
    if (!f.refusedSite) f.refusedSite = site;
    return nullptr;
  }
  void* block = std::calloc(1, static_cast<size_t>(size));
  if (block) ++f.live;
  return block;
#else
  return std::calloc(1, static_cast<size_t>(size));
#endif
}

int Release(void* block) {
#ifdef LIBPRT_FAULT_INJECTION
  FaultState& f = Faults();
  const bool fail = f.release.Refuse();
  if (block) --f.live;
  std::free(block);
  return fail ? 1 : 0;
#else
  std::free(block);
  return 0;
#endif
}

void* Lock(void* block) {
#ifdef LIBPRT_FAULT_INJECTION
  if (Faults().lock.Refuse()) return nullptr;
#endif
  return block;
}

int Unlock() {
#ifdef LIBPRT_FAULT_INJECTION
  if (Faults().unlock.Refuse()) return 1;
#endif
  return 0;
}

void* HandleAllocate(unsigned long size, const void* site) {
  if (size > static_cast<unsigned long>(INT_MAX)) return nullptr;
  return Allocate(static_cast<int>(size), site);
}

void* ZbAllocate(long size, const void* site) {
  if (size <= 0 || size > static_cast<long>(INT_MAX)) return nullptr;
  return Allocate(static_cast<int>(size), site);
}

void* ZbAllocateEx(long size, int flags, const void* site) {
  void* block = (flags & ZB_MEM_SYS) ? ZB_MemAllocSys(size) : nullptr;
  if (!block && (flags & ZB_MEM_GENERAL)) block = ZbAllocate(size, site);
  if (block && (flags & ZB_MEM_ZERO)) std::memset(block, 0, static_cast<size_t>(size));
  return block;
}
}  // namespace

extern "C" {

void* Mem_Alloc(int size) { return Allocate(size, PRT_CALLER); }
void* Mem_AllocFor(int size, const void* caller) { return Allocate(size, caller); }

int Mem_Free(void* block) { return Release(block); }

void* Mem_Copy(void* dst, const void* src, int n) {
  if (n > 0) std::memcpy(dst, src, static_cast<size_t>(n));
  return dst;
}

void* Mem_Zero(void* block, int n) {
  if (n > 0) std::memset(block, 0, static_cast<size_t>(n));
  return block;
}

void* Mem_Lock(void* block) { return Lock(block); }
int Mem_Unlock(void*) { return Unlock(); }

void* MemAlloc(unsigned long size, int) { return HandleAllocate(size, PRT_CALLER); }
void* MemAllocFor(unsigned long size, int, const void* caller) { return HandleAllocate(size, caller); }
void* MemLock(void* handle) { return Lock(handle); }
int MemUnlock(void*) { return Unlock(); }
int MemFree(void* handle) { return Release(handle); }

void* ZB_MemAlloc(long size) { return ZbAllocate(size, PRT_CALLER); }
// There is no second pool: the engine falls back to ZB_MemAlloc.
void* ZB_MemAllocSys(long) { return nullptr; }
void* ZB_MemAllocEx(long size, int flags) { return ZbAllocateEx(size, flags, PRT_CALLER); }
void* ZB_MemAllocExFor(long size, int flags, const void* caller) { return ZbAllocateEx(size, flags, caller); }
int ZB_MemFree(unsigned char* block) {
  Release(block);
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
  void* p = size <= static_cast<std::size_t>(INT_MAX) ? Allocate(static_cast<int>(size), PRT_CALLER) : nullptr;
  if (!p) throw kMemoryAllocationException;
  return p;
}

void PrtObject::operator delete(void* block) noexcept { Release(block); }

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
