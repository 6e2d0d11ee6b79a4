// Service layer: zero-filling allocators, the weave engine's memory/file/resource services, the model
// resource directories and the engine's output gate.
#pragma once
#include <cstddef>
#include <cstdint>

#include "profile.h"
#include "records.h"

extern "C" {

// Framework allocator.
void* Mem_Alloc(int size);
int Mem_Free(void* block);
void* Mem_Copy(void* dst, const void* src, int n);
void* Mem_Zero(void* block, int n);
void* Mem_Lock(void* block);
int Mem_Unlock(void* block);
// The For forms of the allocators, for allocation helpers (PRT_ALLOC_HELPER below): the same block, with
// the helper's caller named as the place that asked for it.
void* Mem_AllocFor(int size, const void* caller);

// Handle allocator of the colour and halftone modules: a handle is the block's address.
void* MemAlloc(unsigned long size, int flags);
void* MemAllocFor(unsigned long size, int flags, const void* caller);
void* MemLock(void* handle);
int MemUnlock(void* handle);
int MemFree(void* handle);

// Host record of the weave engine.
struct ZB_HOST_REC {
  int32_t reserved;
  void* sendContext;           // the job's spooler
  PrtSendFunction sendFunction; // TNSpoolerSendData
  int32_t resourceBank;        // 3000
  const ModelProfile* profile; // where ZB_GetResource finds the weave tables
};

void* ZB_MemAlloc(long size);
void* ZB_MemAllocSys(long size);
int ZB_MemFree(unsigned char* block);
void* ZB_MemCopy(void* dst, const void* src, long n);
// Flags of ZB_MemAllocEx: try the second pool, then the general pool, and zero the block.
enum { ZB_MEM_SYS = 1, ZB_MEM_GENERAL = 2, ZB_MEM_ZERO = 4 };
void* ZB_MemAllocEx(long size, int flags);
void* ZB_MemAllocExFor(long size, int flags, const void* caller);
int ZB_FileOpen(void);
int ZB_FileClose(void* file);
int ZB_FileWrite(void* file, unsigned char* data, long offset, long length, int flag);
int ZB_FileRead(void* file, unsigned char* data, long offset, long length, int flag);
unsigned long ZB_GetMaxMemory(void);
unsigned long ZB_GetMaxMemorySys(void);
unsigned long ZB_GetTempMaxMemory(void);
const void* ZB_GetResource(int id, ZB_HOST_REC* host);
void ZB_ReleaseResource(const void* table, ZB_HOST_REC* host);
ZB_HOST_REC* ZB_AllocateLocalArea(ZB_HOST_REC* host);
void ZB_DeleteLocalArea(ZB_HOST_REC* host);
int ZB_UniKOVR(ZB_HOST_REC* host, int command, char* data, unsigned length, int reserved1, void* reserved2);

}  // extern "C"

// A helper that allocates on behalf of many callers passes its own caller on as the block's site
// (PRT_HELPER_CALLER to the allocators' For forms), so that the fault-injection harnesses see each caller
// rather than the helper: a refusal tried through one caller says nothing of how another copes with it.
// The helper stays out of line, so that its return address is its caller's call; a caller that hands the
// helper's answer straight back (a tail call) has no frame left, and the code it returns to is named,
// which is where that answer is handled. The shipped service layer ignores the site.
#define PRT_ALLOC_HELPER __attribute__((noinline))
#define PRT_HELPER_CALLER __builtin_return_address(0)

// The system clock in local time, for the models that read it themselves: year in four digits, month
// 1..12, weekday 0 = Sunday, milliseconds 0.
void SystemLocalTime(LIBPRT_LOCALTIME* time);

// Weave-engine output commands that the gate treats specially.
enum { ZB_CMD_NONE = 2, ZB_CMD_FORM_FEED = 11, ZB_CMD_CARRIAGE_RETURN = 12 };

// Model-resource directories. Each returns the constant data of the id, or null.
const RESOURCE_ENTRY* FindResource(const RESOURCE_DIR& dir, int id);
const void* GetLut(const ModelProfile* profile, int id);
const void* Res_Open(const ModelProfile* profile, int id);
const int16_t* Res_Get(const ModelProfile* profile, int id, int bank);

// Base of every class the framework creates with new: its memory comes from the service layer, and a
// refused allocation throws the constant message the job object expects.
struct PrtObject {
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;
};
