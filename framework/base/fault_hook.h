// The failure hooks of the fault-injection test builds (LIBPRT_FAULT_INJECTION). They exist only in the
// harnesses' copy of the service layer, never in a plug-in. Every allocator of the plug-in ends in
// Mem_Alloc, so one counter there sees and can refuse every block the plug-in asks for; the handle calls
// (MemLock, MemUnlock, MemFree and their Mem_ forms) have counters of their own in the same style.
#pragma once

#ifdef LIBPRT_FAULT_INJECTION
extern "C" {
// Clears the counters: no refusal, no requests, no live blocks, no sites.
void PrtFaultReset(void);
// Refuses the n-th request counted since the last reset (1 = the first); with onward, every later
// request as well. 0 refuses nothing.
void PrtFaultFailAllocation(long n, int onward);
// Requests of a non-empty block since the last reset, refused ones included.
long PrtFaultAllocations(void);
// Blocks handed out since the last reset and not yet freed.
long PrtFaultLiveBlocks(void);

// Locks of a handle, counted and refused as allocations are: a refused lock returns null.
void PrtFaultFailLock(long n, int onward);
long PrtFaultLocks(void);
// The n-th unlock, or the n-th free, since the last reset reports failure (1); a free that reports failure
// frees the block all the same, so a caller that goes on leaks nothing. 0 fails none.
void PrtFaultFailUnlock(long n);
long PrtFaultUnlocks(void);
void PrtFaultFailFree(long n);
long PrtFaultFrees(void);

// Allocation sites: the return address of the service call a request came through, which is the code
// that asked for the block. While recording, the distinct sites of every request are kept (in order of
// first request, up to a bound far above what a job reaches); the site of the refused request is kept
// always.
void PrtFaultRecordSites(int on);
// Writes up to max of the distinct sites recorded since the last reset; returns how many there are, or
// -1 when more came than the store holds.
long PrtFaultSites(const void** sites, long max);
// The site of the request refused first since the last reset, or null.
const void* PrtFaultRefusedSite(void);
}

// Refusals counted from now rather than from the last reset: the n-th call after this one (0: none).
inline void PrtFaultFailNextAllocation(long n) { PrtFaultFailAllocation(n ? PrtFaultAllocations() + n : 0, 0); }
inline void PrtFaultFailNextLock(long n) { PrtFaultFailLock(n ? PrtFaultLocks() + n : 0, 0); }
inline void PrtFaultFailNextUnlock(long n) { PrtFaultFailUnlock(n ? PrtFaultUnlocks() + n : 0); }
inline void PrtFaultFailNextFree(long n) { PrtFaultFailFree(n ? PrtFaultFrees() + n : 0); }

// Clears the counters on entry and on exit, so a test leaves no refusal behind for the next.
struct PrtFaultScope {
  PrtFaultScope() { PrtFaultReset(); }
  ~PrtFaultScope() { PrtFaultReset(); }
  PrtFaultScope(const PrtFaultScope&) = delete;
  PrtFaultScope& operator=(const PrtFaultScope&) = delete;
};
#endif
