#include "intent.h"

#include "messages.h"

// The halftone stage is not part of this build yet: no page can be set up.
CIntentX* CreateIntent(const tagHTINITSTRUCT*, const ModelProfile*) { throw kOlmException; }
