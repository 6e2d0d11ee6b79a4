/*
 * Builds plugin_d's profile at compile time from plugin_b's revision profile with this model's
 * keyword lists, mode tables and resources, then puts in its own command object and
 * mechanism-sequence decisions.
 */
#include "plugin_d.h"
#include "plugin_d_luts.h"

namespace plugin_d {
namespace {
constexpr ModelProfile MakeProfile() {
  ModelProfile p = plugin_b::RevisionProfile("plugin_d", master_param_list, &colour_print_modes, &mono_print_modes,
                                             {lut_entries, kLutEntryCount},
                                             {mode_data_resources, kModeDataResourceCount},
                                             {weave_table_entries, kWeaveTableCount});
  p.newCommand = NewCommand;
  p.mechSeqMain = GetSNParam;
  p.mechSeqGap = GetSNParam_Gap;
  return p;
}
}  // namespace

constexpr ModelProfile profile = MakeProfile();
}  // namespace plugin_d
