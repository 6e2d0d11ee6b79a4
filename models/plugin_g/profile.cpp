#include "halftone.h"
#include "plugin_g.h"
#include "plugin_g_luts.h"
#include "weave_rev.h"

namespace plugin_g {
namespace {
constexpr ModelProfile MakeProfile() {
  ModelProfile p{};
  p.name = "plugin_g";
  p.keywordLists = master_param_list;
  p.colourModes = &colour_print_modes;
  p.monoModes = &mono_print_modes;
  p.luts = {lut_entries, kLutEntryCount};
  p.modeData = {mode_data_resources, kModeDataResourceCount};
  p.weaveTables = {weave_table_entries, kWeaveTableCount};
  p.halftoneHeader = {2001, plugin_a::halftone_header, plugin_a::kHalftoneHeaderSize};
  p.keepsHighResOnTractorBin = false;
  p.localTime = plugin_b::LocalTime;
  p.remoteTimeStamp = true;
  p.duplexWhateverOptionBit13 = true;
  p.kernelTable = &kernels;
  p.weaveOps = &plugin_b::kWeaveOps;
  return p;
}
}  // namespace

constexpr ModelProfile profile = MakeProfile();
}  // namespace plugin_g
