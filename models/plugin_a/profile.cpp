/*
 * Builds plugin_a's profile from its own print modes, resource directory, mode data and weave
 * tables through TableVariantProfile.
 */
#include "plugin_a.h"
#include "plugin_a_luts.h"

namespace plugin_a {
constexpr ModelProfile profile =
    TableVariantProfile("plugin_a", &colour_print_modes, &mono_print_modes, {lut_entries, kLutEntryCount},
                        {mode_data_resources, kModeDataResourceCount},
                        {weave_table_entries, kWeaveTableCount});
}  // namespace plugin_a
