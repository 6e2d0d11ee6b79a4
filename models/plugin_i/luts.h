// plugin_i's resource directory of colour and halftone resources (GetLut): the index text (resource 0)
// and the colour tables (tools/datagen/colour), the halftone id list and grid, and the threshold
// matrices and dot-size tables (tools/datagen/halftone).
#pragma once
#include "halftone_resources.h"
#include "plugin_i_colour_tables.h"
#include "plugin_i_lut_index.h"
#include "resource_join.h"

namespace plugin_i {
namespace luts {

inline constexpr RESOURCE_ENTRY index_text[] = {{0, lut_index_text, sizeof lut_index_text}};
inline constexpr auto directory = JoinResources(index_text, colour_table_entries, halftone_list_entries,
                                              halftone_table_entries);

}  // namespace luts

inline constexpr const RESOURCE_ENTRY* lut_entries = luts::directory.data();
inline constexpr int kLutEntryCount = static_cast<int>(luts::directory.size());

}  // namespace plugin_i
