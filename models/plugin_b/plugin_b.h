// Model data of plugin_b. What equals plugin_a's is plugin_a's: the keyword lists it does not change,
// the halftone grid and header, and the weave dot-mask tables, named here for its resource directories.
#pragma once
#include "plugin_a.h"
#include "plugin_b_mode_tables.h"

struct ZB_OPS;

namespace plugin_b {
using plugin_a::weave_mask_1bit;
using plugin_a::weave_mask_2bit;

// Its print-mode tables are generated with its printer-mode data (plugin_b_mode_tables.h).
extern const CONV_ENTRY* const master_param_list[];
// Its media sizes (plugin_a's and two wide formats), media types (RZPHOTO added) and extended media types,
// which later models share.
extern const CONV_ENTRY media_size_conv_list[];
extern const CONV_ENTRY media_type_conv_list[];
extern const CONV_ENTRY ex_media_type_conv_list[];
extern const ModelProfile profile;

// The printer's time stamp from the process's own clock and time zone; an unreadable clock gives a
// zeroed record.
void LocalTime(LIBPRT_LOCALTIME* t);

// Its weave-engine revision (weave_rev.h).
extern const ZB_OPS kWeaveOps;

// A profile on plugin_b's weave revision and clock, with plugin_a's halftone header: plugin_b's own, and
// that of each later model that prints with them.
constexpr ModelProfile RevisionProfile(const char* name, const CONV_ENTRY* const* keywordLists,
                                       const PRINT_MODE_TABLE* colourModes, const PRINT_MODE_TABLE* monoModes,
                                       RESOURCE_DIR luts, RESOURCE_DIR modeData, RESOURCE_DIR weaveTables) {
  ModelProfile p{};
  p.name = name;
  p.keywordLists = keywordLists;
  p.colourModes = colourModes;
  p.monoModes = monoModes;
  p.luts = luts;
  p.modeData = modeData;
  p.weaveTables = weaveTables;
  p.halftoneHeader = {2001, plugin_a::halftone_header, plugin_a::kHalftoneHeaderSize};
  p.keepsHighResOnTractorBin = false;  // a 1440 row prints 720 across from the tractor source
  p.localTime = LocalTime;
  p.remoteTimeStamp = true;
  p.duplexWhateverOptionBit13 = true;
  p.weaveOps = &kWeaveOps;
  return p;
}

// Halftone id list (200, int16 little-endian, ending in -1): the grid, then the matrices for H = V, for
// H = 2V, for 1440 x 720, for V = 2H, and for 2880 x 720 and H >= 4V. The grid is plugin_a's.
inline constexpr uint32_t kHalftoneIdListSize = 14;
extern const unsigned char halftone_id_list[kHalftoneIdListSize];
inline constexpr RESOURCE_ENTRY halftone_list_entries[] = {
    {200, halftone_id_list, kHalftoneIdListSize},
    {201, plugin_a::grid_resource, plugin_a::kGridResourceSize},
};
}  // namespace plugin_b
