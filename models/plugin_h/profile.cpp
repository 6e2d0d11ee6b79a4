#include "plugin_h.h"
#include "plugin_h_luts.h"

namespace plugin_h {
const ModelProfile profile = {
    "plugin_h",
    plugin_a::master_param_list,
    &colour_print_modes,
    &mono_print_modes,
    false,  // a 1440 row drops to 720 on the tractor source
    {lut_entries, kLutEntryCount},
    {mode_data_resources, kModeDataResourceCount},
    {weave_table_entries, kWeaveTableCount},
    {2001, plugin_a::halftone_header, sizeof plugin_a::halftone_header},
    GetLocalTime,  // imported from the host
    nullptr,       // the framework's first-generation halftone kernels
};
}  // namespace plugin_h
