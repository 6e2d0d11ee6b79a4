// plugin_a imports the local time from its host; the tests link its model data without a host.
#include "libprt.h"

extern "C" void GetLocalTime(LIBPRT_LOCALTIME* time) { *time = LIBPRT_LOCALTIME{}; }
