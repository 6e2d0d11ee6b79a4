// Model data of plugin_h (the model M15 tables).
#pragma once
#include "profile.h"

namespace plugin_h {
extern const CONV_ENTRY* const master_param_list[];
extern const PRINT_MODE_TABLE colour_print_modes;
extern const PRINT_MODE_TABLE mono_print_modes;
extern const ModelProfile profile;

// Printer-mode data 10001-10004 (Res_Get), generated at build time.
inline constexpr int kModeDataResourceCount = 4;
extern const RESOURCE_ENTRY mode_data_resources[kModeDataResourceCount];

// Weave tables (ZB_GetResource), generated at build time, the two dot-mask tables among them.
inline constexpr int kWeaveTableCount = 11;
extern const RESOURCE_ENTRY weave_table_entries[kWeaveTableCount];
extern const int16_t weave_mask_1bit[6657];
extern const int16_t weave_mask_2bit[6657];
}  // namespace plugin_h
