#include "luts.h"
#include "plugin_h.h"

namespace plugin_h {
namespace {
// Resource 2001: the halftone header, a 16-bit count and that many 16-bit values, little-endian.
const unsigned char halftone_header[] = {5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}  // namespace

const ModelProfile profile = {
    "plugin_h",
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
}  // namespace plugin_h
