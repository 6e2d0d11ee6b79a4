// Model data and job front end of plugin_i (models R31 and R32): thirteen keyword lists (the twelve of
// the family and the weave request), two print-mode tables of ten columns, and the look-up that turns the
// host's job record into settings for its own job object.
#pragma once
#include "plugin_a_weave_masks.h"
#include "plugin_i_mode_tables.h"
#include "print_record.h"
#include "profile.h"

namespace plugin_i {
// The family's weave dot-mask tables, named for its weave-table directory.
using plugin_a::weave_mask_1bit;
using plugin_a::weave_mask_2bit;

// The weave request's list, after the family's twelve.
inline constexpr int LIST_WEAVE = LIST_COUNT;
inline constexpr int kListCount = LIST_COUNT + 1;

// master_param_list: kListCount lists, then null.
extern const CONV_ENTRY* const master_param_list[];

// A print-mode row: the family's nine columns, then the colour-forcing flag (1: the printer prints the
// job as colour, whatever the host's format).
struct PRINT_MODE_ROW_I {
  PRINT_MODE_ROW base;
  int16_t colourForce;
};

struct PRINT_MODE_TABLE_I {
  int16_t count;
  const PRINT_MODE_ROW_I* rows;
};

extern const PRINT_MODE_TABLE_I colour_print_modes;
extern const PRINT_MODE_TABLE_I mono_print_modes;

// Ex-word bit of a colour-forcing row.
inline constexpr int32_t EX_COLOUR_FORCED = 1 << 18;

// Value of the first entry of list `list` named exactly `keyword`; -1 when none, or no keyword.
int lookup_param(int list, const char* keyword);

// First row for the settings filled so far (printer format, media type, source resolution and the speed
// word of the high-speed and weave keywords): media, resolution and level equal, a weave request only
// on a row that can weave, and the row's speed gate open. Null when none.
const PRINT_MODE_ROW_I* lookup_print_mode(const char* level, ::tagPRTSTRUCT3 settings);

// What a matched row adds to the settings: printer resolution, bits per dot, its weave bits and, on a
// colour-forcing row, the colour printer format with the ex-word bit.
void apply_mode_row(const PRINT_MODE_ROW_I& row, ::tagPRTSTRUCT3* settings);

// Resolves the host's job record into version-1 settings and the matched row; an export code.
int resolve_job(const ModelProfile* profile, const LIBPRT_JOB_PARAM* job, ::tagPRTSTRUCT3* settings,
                const PRINT_MODE_ROW** mode);

extern const JOB_ENTRY_TABLE job_entry;
extern const ModelProfile profile;

}  // namespace plugin_i
