// Model data of plugin_c, on its own printer-command code and segmented weave engine. What equals another
// model's is that model's: plugin_a's keyword lists but four, the halftone header and grid and the weave
// dot-mask tables; plugin_b's media-type lists and halftone id list.
#pragma once
#include "plugin_b.h"
#include "plugin_c_mode_tables.h"
#include "plugin_e.h"

namespace plugin_c {
using plugin_a::weave_mask_1bit;
using plugin_a::weave_mask_2bit;
using plugin_b::halftone_list_entries;

extern const CONV_ENTRY* const master_param_list[];
extern const ModelProfile profile;
}  // namespace plugin_c
