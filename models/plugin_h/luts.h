// Resource directory of plugin_h's colour and halftone resources (GetLut): one array in id order.
#pragma once
#include "profile.h"

namespace plugin_h {

// Entries of the directory; the count is checked against the array where it is defined.
constexpr int kLutEntryCount = 52;
extern const RESOURCE_ENTRY lut_entries[];

}  // namespace plugin_h
