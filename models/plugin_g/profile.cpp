/*
 * Builds plugin_g's model profile at compile time from plugin_b's revision profile, plugin_g's
 * resource directories and its own kernel table.
 */
#include "halftone.h"
#include "plugin_g.h"
#include "plugin_g_luts.h"

namespace plugin_g {
namespace {
constexpr ModelProfile MakeProfile() {
  ModelProfile p = plugin_b::RevisionProfile("plugin_g", master_param_list, &colour_print_modes, &mono_print_modes,
                                             {lut_entries, kLutEntryCount},
                                             {mode_data_resources, kModeDataResourceCount},
                                             {weave_table_entries, kWeaveTableCount});
  // The revision profile's kernel table is replaced by plugin_g's; MakeProfile stays constexpr so
  // that profile is a compile-time constant.
  p.kernelTable = &kernels;
  return p;
}
}  // namespace

constexpr ModelProfile profile = MakeProfile();
}  // namespace plugin_g
