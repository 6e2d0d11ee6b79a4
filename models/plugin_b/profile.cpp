#include "ht2_engine.h"
#include "plugin_b.h"
#include "plugin_b_luts.h"
#include "weave_rev.h"

namespace plugin_b {
namespace {
constexpr ModelProfile MakeProfile() {
  ModelProfile p{};
  p.name = "plugin_b";
  p.keywordLists = master_param_list;
  p.colourModes = &colour_print_modes;
  p.monoModes = &mono_print_modes;
  p.luts = {lut_entries, kLutEntryCount};
  p.modeData = {mode_data_resources, kModeDataResourceCount};
  p.weaveTables = {weave_table_entries, kWeaveTableCount};
  p.halftoneHeader = {2001, plugin_a::halftone_header, plugin_a::kHalftoneHeaderSize};
  p.keepsHighResOnTractorBin = false;
  p.localTime = LocalTime;
  p.remoteTimeStamp = true;
  p.duplexWhateverOptionBit13 = true;
  p.halftoneEngine = &halftone_engine;
  p.weaveOps = &kWeaveOps;
  return p;
}
}  // namespace

constexpr ModelProfile profile = MakeProfile();
}  // namespace plugin_b
