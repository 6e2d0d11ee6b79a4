// Test instrumentation of the handle allocator: MemAlloc, MemLock and MemFree are wrapped at link time
// (-Wl,--wrap) so a test can refuse the n-th allocation or lock and count blocks still held.
#pragma once

namespace allocprobe {
// Refuse the n-th MemAlloc (or MemLock) from now on, counting from 1; 0 refuses none.
void FailAlloc(int n);
void FailLock(int n);
// Blocks allocated and not yet freed since the last Reset.
int Outstanding();
void Reset();
}  // namespace allocprobe
