#include "alloc_probe.h"

// The probe's counters are the test program's own state: the wrapped C functions have no context to
// carry them. Nothing of the product keeps such state.
namespace {
struct Probe {
  int fail_alloc = 0;
  int fail_lock = 0;
  int outstanding = 0;
};
Probe& probe() {
  static Probe p;
  return p;
}
}  // namespace

extern "C" {
void* __real_MemAlloc(unsigned long size, int flags);
void* __real_MemLock(void* handle);
int __real_MemFree(void* handle);

void* __wrap_MemAlloc(unsigned long size, int flags) {
  Probe& p = probe();
  if (p.fail_alloc > 0 && --p.fail_alloc == 0) return nullptr;
  void* h = __real_MemAlloc(size, flags);
  if (h) ++p.outstanding;
  return h;
}
void* __wrap_MemLock(void* handle) {
  Probe& p = probe();
  if (p.fail_lock > 0 && --p.fail_lock == 0) return nullptr;
  return __real_MemLock(handle);
}
int __wrap_MemFree(void* handle) {
  if (handle) --probe().outstanding;
  return __real_MemFree(handle);
}
}

namespace allocprobe {
void FailAlloc(int n) { probe().fail_alloc = n; }
void FailLock(int n) { probe().fail_lock = n; }
int Outstanding() { return probe().outstanding; }
void Reset() { probe() = Probe{}; }
}  // namespace allocprobe
