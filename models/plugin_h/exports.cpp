// The plug-in's entry points, bound to plugin_h's profile. Kept out of the model library so that tests
// can link several models into one program.
#include "exports.h"
#include "plugin_h.h"

LIBPRT_DEFINE_EXPORTS(plugin_h::profile)
