// What the engine's source files share beyond its interface.
#pragma once
#include "seg_weave.h"

namespace plugin_c {

// The engine state whose core this is.
UNI_ZB_GLOBAL* Seg(const ::UNI_ZB_GLOBAL* core);
// Counters of a new page: no pass yet, segment 0, an empty store.
void InitStatus(UNI_ZB_GLOBAL* g);
// v mod m in 0..m-1 (m > 0).
inline int32_t Mod(int64_t v, int32_t m) {
  const int64_t r = v % m;
  return static_cast<int32_t>(r < 0 ? r + m : r);
}
// The engine's steps of the pass reader, store and band writer in an operations table.
void SetBandOps(ZB_OPS* o);

}  // namespace plugin_c
