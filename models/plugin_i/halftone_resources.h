// plugin_i's halftone resources: the id list and grid given as they are, and the generated threshold
// matrices and dot-size tables, as the entries of its resource directory.
#pragma once
#include <cstdint>

#include "plugin_i_halftone_tables.h"
#include "profile.h"

namespace plugin_i {

inline constexpr uint32_t kHalftoneIdListSize = 32;
inline constexpr uint32_t kGridResourceSize = 64;
extern const unsigned char halftone_id_list[kHalftoneIdListSize];
extern const unsigned char grid_resource[kGridResourceSize];

inline constexpr RESOURCE_ENTRY halftone_list_entries[] = {
    {200, halftone_id_list, kHalftoneIdListSize},
    {201, grid_resource, kGridResourceSize},
};

}  // namespace plugin_i
