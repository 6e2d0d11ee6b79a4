#include "luts.h"
#include "plugin_h.h"

namespace plugin_h {
namespace {
// Resource 2001: the halftone header, a 16-bit count and that many 16-bit values, little-endian.
const unsigned char halftone_header[] = {5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}  // namespace

const ModelProfile profile = {
    "plugin_h",
    // Model data.
    master_param_list,
    &colour_print_modes,
    &mono_print_modes,
    {lut_entries, kLutEntryCount},
    {mode_data_resources, kModeDataResourceCount},
    {weave_table_entries, kWeaveTableCount},
    {2001, halftone_header, sizeof halftone_header},
    // Behaviour switches.
    false,         // a 1440 row drops to 720 on the tractor source
    GetLocalTime,  // imported from the host
    // Engines: the framework's, with its first-generation halftone kernels.
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};
}  // namespace plugin_h
