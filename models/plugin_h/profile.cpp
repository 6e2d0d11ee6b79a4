/*
 * Defines plugin_h's constant model profile: plugin_a's table-variant profile bound to plugin_h's
 * print modes and resource directories.
 */
#include "plugin_h.h"
#include "plugin_h_luts.h"

namespace plugin_h {
constexpr ModelProfile profile =
    plugin_a::TableVariantProfile("plugin_h", &colour_print_modes, &mono_print_modes, {lut_entries, kLutEntryCount},
                                  {mode_data_resources, kModeDataResourceCount},
                                  {weave_table_entries, kWeaveTableCount});
}  // namespace plugin_h
