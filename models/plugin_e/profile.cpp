#include "plugin_e.h"
#include "plugin_e_gamma_tables.h"
#include "plugin_e_luts.h"

namespace plugin_e {
// plugin_a's print-mode rows: FINE paper prints at 360 x 360, and nothing at 1440 x 720.
const PRINT_MODE_TABLE colour_print_modes = plugin_a::TableOf(plugin_a::colour_rows);
const PRINT_MODE_TABLE mono_print_modes = plugin_a::TableOf(plugin_a::mono_rows);

constexpr ModelProfile profile =
    SharedCommandProfile("plugin_e", &colour_print_modes, &mono_print_modes, {lut_entries, kLutEntryCount},
                         {mode_data_resources, kModeDataResourceCount}, {weave_table_entries, kWeaveTableCount},
                         gamma_difference_tables, kGammaDiffTableCount);
}  // namespace plugin_e
