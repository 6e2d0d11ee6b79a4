/*
 * Gives plugin_f plugin_a's print-mode rows plus two 1440 x 720 rows for glossy paper and film,
 * and builds its profile on plugin_e's shared-command profile with plugin_f's own resources and
 * gamma tables.
 */
#include "plugin_f.h"
#include "plugin_f_gamma_tables.h"
#include "plugin_f_luts.h"

namespace plugin_f {
namespace {
using plugin_a::glossy_film_1440_row;
using plugin_a::glossy_paper_1440_row;

// The same two rows go in at different keys in the colour (19, 22) and mono (17, 19) tables.
constexpr auto colour_rows =
    plugin_a::AddRows(plugin_a::colour_rows, {{19, glossy_paper_1440_row}, {22, glossy_film_1440_row}});
constexpr auto mono_rows =
    plugin_a::AddRows(plugin_a::mono_rows, {{17, glossy_paper_1440_row}, {19, glossy_film_1440_row}});
}  // namespace

// plugin_e's tables with glossy paper and film at 1440 x 720.
const PRINT_MODE_TABLE colour_print_modes = plugin_a::TableOf(colour_rows);
const PRINT_MODE_TABLE mono_print_modes = plugin_a::TableOf(mono_rows);

constexpr ModelProfile profile = plugin_e::SharedCommandProfile(
    "plugin_f", &colour_print_modes, &mono_print_modes, {lut_entries, kLutEntryCount},
    {mode_data_resources, kModeDataResourceCount}, {weave_table_entries, kWeaveTableCount},
    gamma_difference_tables, kGammaDiffTableCount);
}  // namespace plugin_f
