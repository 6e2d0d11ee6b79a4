// What the engine's source files share beyond its interface.
#pragma once
#include "seg_weave.h"

namespace plugin_c {

// The engine state whose core this is.
UNI_ZB_GLOBAL* Seg(const ::UNI_ZB_GLOBAL* core);
// Counters of a new page: no pass yet, segment 0, an empty store.
void InitStatus(UNI_ZB_GLOBAL* g);
// The engine's steps of the pass reader, store and band writer in an operations table.
void SetBandOps(ZB_OPS* o);

}  // namespace plugin_c
