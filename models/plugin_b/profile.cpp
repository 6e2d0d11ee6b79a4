/*
 * Builds the model's profile at compile time from the revision's parameter list, colour and mono
 * print-mode tables, lookup tables, mode-data resources and weave tables, then attaches its
 * halftone engine.
 */
#include "ht2_engine.h"
#include "plugin_b.h"
#include "plugin_b_luts.h"
#include "weave_rev.h"

namespace plugin_b {
namespace {
constexpr ModelProfile MakeProfile() {
  ModelProfile p = RevisionProfile("plugin_b", master_param_list, &colour_print_modes, &mono_print_modes,
                                   {lut_entries, kLutEntryCount}, {mode_data_resources, kModeDataResourceCount},
                                   {weave_table_entries, kWeaveTableCount});
  p.halftoneEngine = &halftone_engine;
  return p;
}
}  // namespace

constexpr ModelProfile profile = MakeProfile();
}  // namespace plugin_b
