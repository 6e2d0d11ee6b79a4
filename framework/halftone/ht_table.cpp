// The framework's halftone engine as an engine table, for CHalftone when the profile names none.
#include "halftone.h"
#include "profile.h"

const HT_ENGINE_TABLE ht_framework_engine = {
    HalftoneNew, HalftoneSetResource, Halftone, HalftoneLock, HalftoneUnlock, HalftoneWorkSize, HalftoneDelete,
};
