// The framework's weave engine as an engine table, for the output module when the profile names none.
// A page opens with the profile's revision of the engine steps (ZB_OPS), if it names one.
#include "profile.h"
#include "zebrin.h"

namespace {

int Open(void** state, const WEAVE_OPEN_REC* rec, const ModelProfile* profile) {
  if (!state) return 0;
  *state = nullptr;
  if (!rec) return 0;
  UNI_ZB_GLOBAL* g = nullptr;
  const int ok = ZbInit2Ops(profile ? profile->weaveOps : nullptr, &g, static_cast<TAG_COLOR_DEF>(rec->colorDef),
                            rec->hRes, rec->vRes, rec->paperType, rec->option, rec->leftOffset, rec->rasterBytes,
                            rec->pageLength, rec->host, rec->init);
  *state = g;
  return ok;
}

int Write(void* state, tagInputRaster* raster, int flush, int wait, int blank) {
  return ZbWrite(static_cast<UNI_ZB_GLOBAL*>(state), raster, flush, wait, blank);
}

int End(void* state) { return ZbEnd(static_cast<UNI_ZB_GLOBAL*>(state)); }

int32_t ClipLimit(const void* state) { return ZbClipLimit(static_cast<const UNI_ZB_GLOBAL*>(state)); }

int GetValue(void* state, int item, void* out, int size) {
  return ZB_GetValue(static_cast<UNI_ZB_GLOBAL*>(state), item, out, size);
}

}  // namespace

const WEAVE_ENGINE_TABLE zb_framework_engine = {Open, Write, End, ClipLimit, GetValue};
