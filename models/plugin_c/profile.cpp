/*
 * Builds plugin_c's model profile at compile time: plugin_e's shared command profile filled with
 * this model's mode lists, tables and gamma differences, then given its own keyword lists and
 * engine settings.
 */
#include "plugin_c.h"
#include "plugin_c_gamma_tables.h"
#include "plugin_c_luts.h"
#include "seg_weave.h"

namespace plugin_c {
namespace {
constexpr ModelProfile MakeProfile() {
  ModelProfile p = plugin_e::SharedCommandProfile(
      "plugin_c", &colour_print_modes, &mono_print_modes, {lut_entries, kLutEntryCount},
      {mode_data_resources, kModeDataResourceCount}, {weave_table_entries, kWeaveTableCount},
      gamma_difference_tables, kGammaDiffTableCount);
  p.keywordLists = master_param_list;
  p.pageGamma = 180;
  p.lastMediaCode = 51;
  p.closesEngineAfterFailedFlush = true;
  // Routes weave passes through the segmented engine of seg_assign.cpp and seg_band.cpp.
  p.weaveEngine = &kSegWeaveEngine;
  return p;
}
}  // namespace

constexpr ModelProfile profile = MakeProfile();
}  // namespace plugin_c
