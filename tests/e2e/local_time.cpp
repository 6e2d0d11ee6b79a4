// The host's local-time query, exported to the plug-ins that import it; fixed so streams are reproducible.
#include "libprt.h"

extern "C" __attribute__((visibility("default"))) void GetLocalTime(LIBPRT_LOCALTIME* t) {
  *t = LIBPRT_LOCALTIME{2026, 12, 1, 14, 9, 30, 0, 0};
}
