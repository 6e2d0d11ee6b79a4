// Model data of plugin_d. What equals another model's is that model's: plugin_a's halftone id list, grid
// and header and weave dot-mask tables, plugin_b's media types, plugin_g's resolutions.
#pragma once
#include "plugin_a.h"
#include "plugin_b.h"
#include "plugin_d_mode_tables.h"
#include "plugin_g.h"

class CJobCommand;
class CTarnSpooler;
struct tagPRTSNSETSTRUCT;

namespace plugin_d {
using plugin_a::halftone_list_entries;
using plugin_a::weave_mask_1bit;
using plugin_a::weave_mask_2bit;

extern const CONV_ENTRY* const master_param_list[];
extern const ModelProfile profile;

// Its mechanism-sequence decisions: the main value and the gap value of a job, -1 where nothing is sent.
void GetSNParam(const tagPRTSNSETSTRUCT* in, int* value);
void GetSNParam_Gap(const tagPRTSNSETSTRUCT* in, int* value);

// Its printer-command object: the framework's, with the start of document that plugin_c's object sends.
CJobCommand* NewCommand(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile);
}  // namespace plugin_d
