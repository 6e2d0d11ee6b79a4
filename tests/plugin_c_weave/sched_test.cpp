// The segment scheduler: feeds, segment ends, the driver and whole pages scheduled pass by pass.
#include <gtest/gtest.h>

#include "seg_fixture.h"

using namespace plugin_c;
