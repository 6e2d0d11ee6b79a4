// Model data of plugin_a (model M14).
#pragma once
#include "profile.h"

namespace plugin_a {
extern const CONV_ENTRY* const master_param_list[];
extern const PRINT_MODE_TABLE colour_print_modes;
extern const PRINT_MODE_TABLE mono_print_modes;
extern const ModelProfile profile;
// Printer-mode data 10001-10004.
inline constexpr int kModeDataResourceCount = 4;
extern const RESOURCE_ENTRY mode_data_resources[kModeDataResourceCount];
}  // namespace plugin_a
