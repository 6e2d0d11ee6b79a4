// The host's GetLocalTime, which plug-ins that stamp the printer's clock import from the program.
#pragma once
#include "libprt.h"

namespace host {

// The instant --fixed-time reports: Saturday 2000-01-01 12:00:00.000.
LIBPRT_LOCALTIME fixedLocalTime();

// Makes GetLocalTime report fixedLocalTime() instead of the clock. Called once, before any plug-in
// is loaded.
void useFixedLocalTime(bool fixed);

}  // namespace host
