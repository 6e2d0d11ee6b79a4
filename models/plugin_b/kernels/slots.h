// Typed access to the work slots of HT2_STRUCT for the kernels.
#pragma once
#include "ht2_engine.h"

namespace plugin_b {

template <class T>
T* SlotOf(HT2_STRUCT* ht, int n) {
  return static_cast<T*>(ht->work_slots[n].ptr);
}

}  // namespace plugin_b
