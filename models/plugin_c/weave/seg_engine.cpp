// The segmented engine as the output module's weave-engine table.
#include <cstring>

#include "profile.h"
#include "seg_steps.h"

namespace plugin_c {

namespace {

// Open clears *state before it checks rec, so a null rec leaves the caller holding null and
// returns 0. Otherwise *state receives whatever ZbInit2 stored in g, whether or not ZbInit2
// reports success.
int Open(void** state, const WEAVE_OPEN_REC* rec, const ModelProfile*) {
  if (!state) return 0;
  *state = nullptr;
  if (!rec) return 0;
  UNI_ZB_GLOBAL* g = nullptr;
  const int ok = ZbInit2(&g, rec->colorDef, rec->hRes, rec->vRes, rec->paperType, rec->option, rec->leftOffset,
                         rec->rasterBytes, rec->pageLength, rec->host, rec->init);
  *state = g;
  return ok;
}

int Write(void* state, tagInputRaster* raster, int flush, int wait, int blank) {
  return ZbWrite(static_cast<UNI_ZB_GLOBAL*>(state), raster, flush, wait, blank);
}

int End(void* state) { return ZbEnd(static_cast<UNI_ZB_GLOBAL*>(state)); }

// A null state gives a clip limit of 0 without calling ClipLimit.
int32_t Clip(const void* state) { return state ? ClipLimit(static_cast<const UNI_ZB_GLOBAL*>(state)) : 0; }

int GetValue(void* state, int item, void* out, int size) {
  auto* g = static_cast<UNI_ZB_GLOBAL*>(state);
  if (!g || !out || size == 0) return 0;
  // Item 2 is answered here with four bytes of backupPageLength. A buffer smaller than four bytes
  // is left untouched, yet the call still returns 1. All other items go to ZB_GetValue on the
  // core.
  if (item == 2) {
    // The page length as the set-up left it.
    if (size >= 4) std::memcpy(out, &g->backupPageLength, 4);
    return 1;
  }
  return ZB_GetValue(&g->core, item, out, size);
}

}  // namespace

const WEAVE_ENGINE_TABLE kSegWeaveEngine = {Open, Write, End, Clip, GetValue};

}  // namespace plugin_c
