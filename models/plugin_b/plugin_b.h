// Model data of plugin_b. What equals plugin_a's is plugin_a's: the keyword lists it does not change,
// the halftone grid and header, and the weave dot-mask tables, named here for its resource directories.
#pragma once
#include "plugin_a.h"
#include "plugin_b_mode_tables.h"

namespace plugin_b {
using plugin_a::weave_mask_1bit;
using plugin_a::weave_mask_2bit;

// Its print-mode tables are generated with its printer-mode data (plugin_b_mode_tables.h).
extern const CONV_ENTRY* const master_param_list[];
// plugin_a's media types and RZPHOTO, and the extended media types; later models list them as well.
extern const CONV_ENTRY media_type_conv_list[];
extern const CONV_ENTRY ex_media_type_conv_list[];
extern const ModelProfile profile;

// Halftone id list (200, int16 little-endian, ending in -1): the grid, then the matrices for H = V, for
// H = 2V, for 1440 x 720, for V = 2H, and for 2880 x 720 and H >= 4V. The grid is plugin_a's.
inline constexpr uint32_t kHalftoneIdListSize = 14;
extern const unsigned char halftone_id_list[kHalftoneIdListSize];
inline constexpr RESOURCE_ENTRY halftone_list_entries[] = {
    {200, halftone_id_list, kHalftoneIdListSize},
    {201, plugin_a::grid_resource, plugin_a::kGridResourceSize},
};
}  // namespace plugin_b
