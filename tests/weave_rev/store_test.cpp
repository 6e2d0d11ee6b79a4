#include "rev_fixture.h"
