// Resource directory of plugin_a's colour and halftone resources (GetLut): one array in id order.
#pragma once
#include "profile.h"

namespace plugin_a {

// Entries of the directory; the count is checked against the array where it is defined.
constexpr int kLutEntryCount = 47;
extern const RESOURCE_ENTRY lut_entries[];

}  // namespace plugin_a
