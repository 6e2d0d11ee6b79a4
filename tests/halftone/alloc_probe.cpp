/*
 * Wraps the service layer's allocation calls: each __wrap_ function counts the call in one
 * function-local Probe, returns a failure when that call's armed countdown reaches zero, and
 * otherwise forwards to the matching __real_ function. The allocprobe functions arm the
 * countdowns, read the counters and clear them. Outstanding counts rise only for a non-null block
 * from the real allocator and fall for each non-null handle freed, so a refused allocation is
 * never counted as held.
 */
#include "alloc_probe.h"

#include <cstddef>

// The probe's counters are the test program's own state: the wrapped C functions have no context to
// carry them. Nothing of the product keeps such state.
namespace {
struct Probe {
  int failAlloc = 0, failLock = 0, failUnlock = 0, failFree = 0, failMemAlloc = 0;
  int outstanding = 0, outstandingMem = 0, allocations = 0, locks = 0, memAllocations = 0;
};
Probe& probe() {
  static Probe p;
  return p;
}
// Counts an armed counter down and refuses on reaching 0: armed with 3, calls leave 2, then 1, and
// the third returns true. A counter at 0 stays 0 and refuses nothing, so each arming refuses one
// call.
bool Refuse(int& counter) { return counter > 0 && --counter == 0; }
}  // namespace

extern "C" {
void* __real_MemAlloc(unsigned long size, int flags);
void* __real_MemLock(void* handle);
int __real_MemUnlock(void* handle);
int __real_MemFree(void* handle);
void* __real_Mem_Alloc(int size);
int __real_Mem_Free(void* block);

void* __wrap_MemAlloc(unsigned long size, int flags) {
  Probe& p = probe();
  ++p.allocations;
  if (Refuse(p.failAlloc)) return nullptr;
  void* h = __real_MemAlloc(size, flags);
  if (h) ++p.outstanding;
  return h;
}
void* __wrap_MemLock(void* handle) {
  ++probe().locks;
  if (Refuse(probe().failLock)) return nullptr;
  return __real_MemLock(handle);
}
int __wrap_MemUnlock(void* handle) {
  if (Refuse(probe().failUnlock)) return 1;
  return __real_MemUnlock(handle);
}
int __wrap_MemFree(void* handle) {
  Probe& p = probe();
  // The count drops and the real free runs before the refusal is checked, so a refused MemFree
  // still frees its block and only its result becomes 1.
  if (handle) --p.outstanding;
  const int rc = __real_MemFree(handle);
  return Refuse(p.failFree) ? 1 : rc;
}
void* __wrap_Mem_Alloc(int size) {
  Probe& p = probe();
  ++p.memAllocations;
  if (Refuse(p.failMemAlloc)) return nullptr;
  void* b = __real_Mem_Alloc(size);
  if (b) ++p.outstandingMem;
  return b;
}
int __wrap_Mem_Free(void* block) {
  if (block) --probe().outstandingMem;
  return __real_Mem_Free(block);
}
}

namespace allocprobe {
void FailAlloc(int n) { probe().failAlloc = n; }
void FailLock(int n) { probe().failLock = n; }
void FailUnlock(int n) { probe().failUnlock = n; }
void FailFree(int n) { probe().failFree = n; }
void FailMemAlloc(int n) { probe().failMemAlloc = n; }
int Outstanding() { return probe().outstanding; }
int OutstandingMem() { return probe().outstandingMem; }
int Allocations() { return probe().allocations; }
int Locks() { return probe().locks; }
int MemAllocations() { return probe().memAllocations; }
// Assigning a fresh Probe clears the armed countdowns and the counters together.
void Reset() { probe() = Probe{}; }
}  // namespace allocprobe
