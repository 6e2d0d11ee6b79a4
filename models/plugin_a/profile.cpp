#include "plugin_a.h"
#include "plugin_a_luts.h"

namespace plugin_a {
const ModelProfile profile = {
    "plugin_a",
    master_param_list,
    &colour_print_modes,
    &mono_print_modes,
    false,  // a 1440 row drops to 720 on the tractor source
    {lut_entries, kLutEntryCount},
    {mode_data_resources, kModeDataResourceCount},
    {weave_table_entries, kWeaveTableCount},
    {2001, halftone_header, sizeof halftone_header},
    GetLocalTime,  // imported from the host
    nullptr,       // the framework's first-generation halftone kernels
};
}  // namespace plugin_a
