#include "plugin_d.h"
#include "plugin_d_luts.h"
#include "weave_rev.h"

namespace plugin_d {
namespace {
constexpr ModelProfile MakeProfile() {
  ModelProfile p{};
  p.name = "plugin_d";
  p.keywordLists = master_param_list;
  p.colourModes = &colour_print_modes;
  p.monoModes = &mono_print_modes;
  p.luts = {lut_entries, kLutEntryCount};
  p.modeData = {mode_data_resources, kModeDataResourceCount};
  p.weaveTables = {weave_table_entries, kWeaveTableCount};
  p.halftoneHeader = {2001, plugin_a::halftone_header, plugin_a::kHalftoneHeaderSize};
  p.keepsHighResOnTractorBin = false;  // a 1440 row prints 720 across from the tractor source
  p.localTime = plugin_b::LocalTime;
  p.remoteTimeStamp = true;
  p.duplexWhateverOptionBit13 = true;
  p.weaveOps = &plugin_b::kWeaveOps;
  p.newCommand = NewCommand;
  p.mechSeqMain = GetSNParam;
  p.mechSeqGap = GetSNParam_Gap;
  return p;
}
}  // namespace

constexpr ModelProfile profile = MakeProfile();
}  // namespace plugin_d
