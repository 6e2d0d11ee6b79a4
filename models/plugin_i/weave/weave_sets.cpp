// Parameter sets of plugin_i's weave: reading the print-mode rows into sets, the dot mask and the
// footer reset of the active set.
#include "weave_sets.h"

namespace plugin_i {

int SetPrintModeSet(UNI_ZB_GLOBAL* g, WeaveSets* w, ZB_HOST_REC* host, int16_t index, const INIT_REC* init,
                    const SETTING_REC* setting, int s, int16_t* second) {
  int32_t width = 0;
  const int16_t* row = ZbModeRow(host, index, &width);
  if (!row) return 0;
  if (!ZbApplyModeRow(g, row, index, init, setting, &w->set[s], &w->middle[s])) return 0;
  // Rows of the framework's width name no second set.
  *second = width > kModeRowSecondSet ? row[kModeRowSecondSet] : int16_t{-1};
  return 1;
}

void ActivateSet(UNI_ZB_GLOBAL* g, WeaveSets* w, int s) {
  if (w->active == s) return;
  // The framework's records hold the active set: put them back before the other set takes their place.
  w->set[w->active] = g->zbData;
  w->middle[w->active] = g->middle;
  w->head[w->active] = g->head;
  g->zbData = w->set[s];
  g->middle = w->middle[s];
  g->head = w->head[s];
  w->active = s;
}

int AddSetOneHead(UNI_ZB_GLOBAL* g, WeaveSets* w) {
  const ZB_DATA_REC& d = w->set[1];
  const int32_t H = d.nozzleBlock + d.overlapNozzles + d.followNozzles;
  if (H < 1) return 0;
  w->head[1] = ZBHeadMalloc(g, H);
  if (!w->head[1]) return 0;
  w->head[1]->count = H;
  return 1;
}

int SetPrintModeSets(UNI_ZB_GLOBAL* g, WeaveSets* w, ZB_HOST_REC* host, int16_t mode, int16_t ext,
                     INIT_REC* init, SETTING_REC* setting) {
  // Both sets start from the selector the job's index was reset with.
  w->set[0].resetSelector = w->set[1].resetSelector = g->zbData.resetSelector;
  int16_t second = -1;
  if (!SetPrintModeSet(g, w, host, mode, init, setting, 0, &second)) return 0;
  if (second != -1) {
    int16_t unused = -1;
    if (!SetPrintModeSet(g, w, host, second, init, setting, 1, &unused)) return 0;
  } else {
    w->set[1] = ZB_DATA_REC{};
    w->set[1].modeIndex = -1;
    w->middle[1] = ZBTPROC_REC{};
    w->middle[1].movePattern.id = w->middle[1].maskPattern.id = -1;
  }
  w->active = 0;
  g->zbData = w->set[0];
  g->middle = w->middle[0];
  return ZbSetExtIndex(g, host, ext, init, setting);
}

int GetMask(UNI_ZB_GLOBAL* g, NOZZLE_REC* nozzle, int32_t phase, int32_t a, uint16_t* mask) {
  const ZB_DATA_REC& d = phase == ZB_PHASE_EXTENDED ? g->extData : g->zbData;
  int32_t depth = d.olSetting;
  int32_t tests = 1;
  if (depth == -1) {
    depth = d.olCount;
    tests = d.overlapNozzles;
  }
  const RASTERIDX_REC* rec = nozzle->rec;
  if (!rec || rec->printedMask == 0xFFFF) return 0;
  if (tests == 0) {
    *mask = 0xFFFF;
    return 1;
  }
  const ZBTPROC_REC* p = ZbPhaseRec(g, phase);
  const bool pattern = p && p->maskPattern.count > 0 && p->maskPattern.values && a >= 0;
  const uint16_t rest = static_cast<uint16_t>(~rec->printedMask);
  if (depth == 4 || depth == 8) {
    // The footer completes whatever the raster still lacks; the other phases follow their pattern.
    if (phase == ZB_PHASE_FOOTER) {
      *mask = rest;
      return 1;
    }
    if (!pattern) return 0;
    *mask = p->maskPattern.values[a % p->maskPattern.count];
    return 1;
  }
  if (pattern)
    *mask = p->maskPattern.values[a % p->maskPattern.count];
  else if (rec->printedMask != 0)
    *mask = rest;
  else
    *mask = g->defaultMask[(a + 1) % 2 == 0 ? 0 : 1];
  return 1;
}

int ResetFooter(UNI_ZB_GLOBAL* g, int32_t remaining, int32_t T, int32_t m, int32_t* top) {
  if (remaining < 0) return 0;
  const int32_t mode = g->zbData.modeIndex;
  if (mode != kFooterModeShort || g->footer.footerRule == 100)
    return ZbTResetFMode(g, remaining, T, m, top, mode);
  const int32_t p = ZbTEnterFooter(g);
  int32_t feed = 0;
  if (!ZbTGet1Move(g, ZbTFooterPass(g, p), g->footer.moveType, ZB_PHASE_FOOTER, &feed)) return 0;
  // The footer finishes the rasters below the head: a whole footer of interval x passes per raster,
  // one pass fewer when less than an interval remains.
  const int32_t I = g->init.interval;
  const int32_t passes = I * g->zbData.olCount;
  int32_t step;
  if (remaining < I) {
    step = 1;
    g->footer.passCount = passes - 1;
  } else {
    step = remaining - I + 1;
    g->footer.passCount = passes;
  }
  return ZbTPlaceFooter(g, T, step, top);
}

}  // namespace plugin_i
