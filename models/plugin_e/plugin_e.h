// Model data of plugin_e (model M15, on the printer-command code of plugin_c). What it shares with plugin_a
// is plugin_a's: most keyword lists, the print-mode rows, the halftone header, id list and grid, and the
// weave dot-mask tables.
#pragma once
#include "plugin_a.h"
#include "plugin_e_mode_tables.h"
#include "service.h"

namespace plugin_c {
CJobCommand* NewCommand(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile);
}

namespace plugin_e {
using plugin_a::halftone_list_entries;
using plugin_a::weave_mask_1bit;
using plugin_a::weave_mask_2bit;

// plugin_a's lists with the wide-paper sizes among the media sizes and four print levels.
extern const CONV_ENTRY* const master_param_list[];
extern const PRINT_MODE_TABLE colour_print_modes;
extern const PRINT_MODE_TABLE mono_print_modes;
extern const ModelProfile profile;

// A profile of the models on plugin_c's printer-command code with plugin_e's keyword lists and halftone
// header: the printer-command object is plugin_c's, the time stamp reads the system clock, a 1440 row
// stays at 1440 on the tractor source, the media codes up to 50 have paper types, and the colour matching
// reads its gamma differences from the model's tables.
constexpr ModelProfile SharedCommandProfile(const char* name, const PRINT_MODE_TABLE* colourModes,
                                            const PRINT_MODE_TABLE* monoModes, RESOURCE_DIR luts,
                                            RESOURCE_DIR modeData, RESOURCE_DIR weaveTables,
                                            const GAMMA_DIFF_TABLE* gammaTables, int gammaTableCount) {
  ModelProfile p = plugin_a::TableVariantProfile(name, colourModes, monoModes, luts, modeData, weaveTables);
  p.gammaTables = gammaTables;
  p.gammaTableCount = gammaTableCount;
  p.keywordLists = master_param_list;
  p.keepsHighResOnTractorBin = true;
  p.localTime = SystemLocalTime;
  p.remoteTimeStamp = true;
  p.lastMediaCode = 50;
  p.newCommand = plugin_c::NewCommand;
  return p;
}
}  // namespace plugin_e
