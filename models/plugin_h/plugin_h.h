// Model data of plugin_h (the model M15 tables). What it shares with plugin_a is plugin_a's: the keyword
// lists and the halftone header (named in the profile), and the halftone id list and grid and the weave
// dot-mask tables, named here for its resource directories.
#pragma once
#include "plugin_a.h"
#include "plugin_h_mode_tables.h"

namespace plugin_h {
using plugin_a::halftone_list_entries;
using plugin_a::weave_mask_1bit;
using plugin_a::weave_mask_2bit;

extern const PRINT_MODE_TABLE colour_print_modes;
extern const PRINT_MODE_TABLE mono_print_modes;
extern const ModelProfile profile;
}  // namespace plugin_h
