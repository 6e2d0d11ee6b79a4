// Test instrumentation of the service layer's allocators: MemAlloc, MemLock, MemUnlock, MemFree,
// Mem_Alloc and Mem_Free are wrapped at link time (-Wl,--wrap) so a test can refuse the n-th call and
// count the blocks still held.
#pragma once

namespace allocprobe {
// Refuse the n-th call from now on, counting from 1; 0 refuses none. A refused MemUnlock or MemFree
// reports failure (MemFree still frees the block, so the test leaks nothing).
void FailAlloc(int n);     // MemAlloc
void FailLock(int n);      // MemLock
void FailUnlock(int n);    // MemUnlock
void FailFree(int n);      // MemFree
void FailMemAlloc(int n);  // Mem_Alloc
// Blocks of MemAlloc (and of Mem_Alloc) allocated and not yet freed since the last Reset.
int Outstanding();
int OutstandingMem();
// MemAlloc, MemLock and Mem_Alloc calls since the last Reset.
int Allocations();
int Locks();
int MemAllocations();
void Reset();

// Resets on construction and on destruction, so a failing test leaves no refusal behind.
struct Scope {
  Scope() { Reset(); }
  ~Scope() { Reset(); }
};
}  // namespace allocprobe
