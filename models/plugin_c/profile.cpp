#include "plugin_c.h"
#include "plugin_c_gamma_tables.h"
#include "plugin_c_luts.h"

namespace plugin_c {
namespace {
// Until the segmented engine writes pages, plugin_c's pages refuse to open: each fails with an error code
// and sends no page data.
int RefuseOpen(void** state, const WEAVE_OPEN_REC*, const ModelProfile*) {
  *state = nullptr;
  return 0;
}
int NoWrite(void*, tagInputRaster*, int, int, int) { return 0; }
int NoEnd(void*) { return 1; }
int32_t NoClip(const void*) { return 0; }
int NoValue(void*, int, void*, int) { return 0; }
constexpr WEAVE_ENGINE_TABLE kClosedEngine = {RefuseOpen, NoWrite, NoEnd, NoClip, NoValue};

// The one place that names plugin_c's page weave engine: the segmented engine's table (kSegWeaveEngine,
// seg_weave.h) once it writes pages, with kPrintsPages (plugin_c.h) set.
constexpr const WEAVE_ENGINE_TABLE* kPageWeaveEngine = &kClosedEngine;

constexpr ModelProfile MakeProfile() {
  ModelProfile p = plugin_e::SharedCommandProfile(
      "plugin_c", &colour_print_modes, &mono_print_modes, {lut_entries, kLutEntryCount},
      {mode_data_resources, kModeDataResourceCount}, {weave_table_entries, kWeaveTableCount},
      gamma_difference_tables, kGammaDiffTableCount);
  p.keywordLists = master_param_list;
  p.pageGamma = 180;
  p.lastMediaCode = 51;
  p.closesEngineAfterFailedFlush = true;
  p.weaveEngine = kPageWeaveEngine;
  static_assert(!kPrintsPages || kPageWeaveEngine != &kClosedEngine, "plugin_c's pages need its weave engine");
  return p;
}
}  // namespace

constexpr ModelProfile profile = MakeProfile();
}  // namespace plugin_c
