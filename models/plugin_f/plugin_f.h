// Model data of plugin_f (model M15, the code of plugin_e): plugin_e's keyword lists, plugin_a's print-mode
// rows with glossy paper and film at 1440 x 720, and model data of its own generated as plugin_e's is.
#pragma once
#include "plugin_e.h"
#include "plugin_f_mode_tables.h"

namespace plugin_f {
using plugin_a::halftone_list_entries;
using plugin_a::weave_mask_1bit;
using plugin_a::weave_mask_2bit;

extern const PRINT_MODE_TABLE colour_print_modes;
extern const PRINT_MODE_TABLE mono_print_modes;
extern const ModelProfile profile;
}  // namespace plugin_f
