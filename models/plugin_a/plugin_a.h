// Model data of plugin_a (model M14). Later deliverables name what they share with it from here.
#pragma once
#include "plugin_a_weave_masks.h"
#include "print_modes.h"
#include "profile.h"

namespace plugin_a {
// Keyword lists, in the order of master_param_list; a later deliverable names those it shares.
extern const CONV_ENTRY src_format_conv_list[];
extern const CONV_ENTRY prt_format_conv_list[];
extern const CONV_ENTRY media_size_conv_list[];
extern const CONV_ENTRY resolution_conv_list[];
extern const CONV_ENTRY media_type_conv_list[];
extern const CONV_ENTRY color_mode_conv_list[];
extern const CONV_ENTRY halftone_conv_list[];
extern const CONV_ENTRY high_speed_conv_list[];
extern const CONV_ENTRY bin_conv_list[];
extern const CONV_ENTRY ex_bin_conv_list[];
extern const CONV_ENTRY ex_media_type_conv_list[];
extern const CONV_ENTRY level_conv_list[];
extern const CONV_ENTRY* const master_param_list[];
extern const PRINT_MODE_TABLE colour_print_modes;
extern const PRINT_MODE_TABLE mono_print_modes;
extern const ModelProfile profile;

// Printer-mode data 10001-10004.
inline constexpr int kModeDataResourceCount = 4;
extern const RESOURCE_ENTRY mode_data_resources[kModeDataResourceCount];

// Weave tables (ZB_GetResource), the generated dot-mask tables 103 and 104 among them.
constexpr int kWeaveTableCount = 11;
extern const RESOURCE_ENTRY weave_table_entries[kWeaveTableCount];

// Halftone resources: the id list (200, int16 little-endian, ending in -1) and the 32-node grid (201, a
// 16-bit count and the node levels, padded with zeros), with their resource-directory entries, and the
// halftone header (2001).
inline constexpr uint32_t kHalftoneIdListSize = 12;
extern const unsigned char halftone_id_list[kHalftoneIdListSize];
inline constexpr uint32_t kGridResourceSize = 64;
extern const unsigned char grid_resource[kGridResourceSize];
inline constexpr RESOURCE_ENTRY halftone_list_entries[] = {
    {200, halftone_id_list, kHalftoneIdListSize},
    {201, grid_resource, kGridResourceSize},
};
inline constexpr uint32_t kHalftoneHeaderSize = 12;
extern const unsigned char halftone_header[kHalftoneHeaderSize];

// A profile with plugin_a's keyword lists, halftone header and host time stamp, and the framework's
// engines and first-generation kernels: plugin_a's own, and that of each model that differs from it
// only in its tables.
constexpr ModelProfile TableVariantProfile(const char* name, const PRINT_MODE_TABLE* colourModes,
                                           const PRINT_MODE_TABLE* monoModes, RESOURCE_DIR luts,
                                           RESOURCE_DIR modeData, RESOURCE_DIR weaveTables) {
  ModelProfile p{};
  p.name = name;
  p.keywordLists = master_param_list;
  p.colourModes = colourModes;
  p.monoModes = monoModes;
  p.luts = luts;
  p.modeData = modeData;
  p.weaveTables = weaveTables;
  p.halftoneHeader = {2001, halftone_header, kHalftoneHeaderSize};
  p.keepsHighResOnTractorBin = false;  // a 1440 row drops to 720 on the tractor source
  p.localTime = GetLocalTime;          // imported from the host
  return p;
}
}  // namespace plugin_a
