// What plugin_i's halftone stage is built from: the framework's page initialisation and the halftone
// set-up that plugin_i's command tables resolved, from the job's page record.
#pragma once
#include "records.h"
#include "tarn.h"

namespace plugin_i {

// Fills setup from the resolved table outputs and returns the framework's record that points at it.
::tagHTINITSTRUCT HalftonePageInit(const tagHTINITSTRUCT& page, HT_PAGE_SETUP* setup);

}  // namespace plugin_i
