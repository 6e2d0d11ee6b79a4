// The C-level job entry points that plugin_i exports beside libprt_*, with its signatures. Nothing in the
// plug-in calls these names: a host's symbol of the same name could stand in for them.
#include "libprt.h"
#include "tarn.h"

using plugin_i::CTarn;

extern "C" {
LIBPRT_API int InitJob(CTarn** out, const void* record, tagOPTION* options) {
  return plugin_i::InitJob(out, record, options);
}
LIBPRT_API int ResetJob(CTarn** job, const void* record, tagOPTION* options) {
  return plugin_i::ResetJob(job, record, options);
}
LIBPRT_API int InitPage(CTarn* job, tagHTSTRUCT3* page) { return plugin_i::InitPage(job, page); }
LIBPRT_API int BandOut(CTarn* job, const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes,
                       const tagRECT* page, void* reserved) {
  return plugin_i::BandOut(job, band, pixels, attributes, page, reserved);
}
LIBPRT_API int TerminatePage(CTarn* job) { return plugin_i::TerminatePage(job); }
LIBPRT_API int TerminatePageEx(CTarn* job, const tagTPINFOSTRUCT* info) { return plugin_i::TerminatePageEx(job, info); }
LIBPRT_API int DestroyJob(CTarn* job) { return plugin_i::DestroyJob(job); }
}
