// The allocation-failure hook of the fault-injection test builds (LIBPRT_FAULT_INJECTION). It exists only
// in the harnesses' copy of the service layer, never in a plug-in. Every allocator of the plug-in ends in
// Mem_Alloc, so one counter there sees and can refuse every block the plug-in asks for.
#pragma once

#ifdef LIBPRT_FAULT_INJECTION
extern "C" {
// Clears the counters: no refusal, no requests, no live blocks.
void PrtFaultReset(void);
// Refuses the n-th request counted since the last reset (1 = the first); with onward, every later
// request as well. 0 refuses nothing.
void PrtFaultFailAllocation(long n, int onward);
// Requests of a non-empty block since the last reset, refused ones included.
long PrtFaultAllocations(void);
// Blocks handed out since the last reset and not yet freed.
long PrtFaultLiveBlocks(void);
}
#endif
