// Head preparation and advance of plugin_i's weave: each set has its own head, both kept on one top, and
// the switching picks the set of the next pass.
#include "weave_sets.h"

namespace plugin_i {

void ResetPage(UNI_ZB_GLOBAL* g, WeaveSets* w, int32_t top) {
  if (g->head) ActivateSet(g, w, 0);
  w->skipState = 0;
  w->runStart[0] = w->runStart[1] = g->init.printableLength;
  w->prevTop = top;
  for (int32_t& b : w->blockStart) b = w->blockMode ? top : 0;
  for (HEAD_REC* h : w->head)
    if (h) h->top = top;
  if (g->head) g->head->top = top;
}

HEAD_REC* CurrentHead(UNI_ZB_GLOBAL* g, HEAD_REC*) {
  if (g->status.passCounter < 0 && !g->ops->nextHead(g)) return nullptr;
  const WeaveSets* w = Sets(g);
  if (w->blockMode) {
    int32_t top = 0;
    if (!NextBlock(g, *w, &top)) {
      g->status.error = g->setting.endOfPage ? ZB_ERR_PAGE_END : ZB_ERR_HEAD_DATA;
      return nullptr;
    }
    ZbTMovement(g, top);
  }
  return ZbTCurrentHead(g, g->head);
}

int NextBlock(const UNI_ZB_GLOBAL* g, const WeaveSets& w, int32_t* top) {
  const int32_t t = w.prevTop;
  int64_t c = INT64_MAX;
  for (int32_t j = 0; j < g->init.interval && j < ZB_MAX_GROUPS; ++j) {
    const int32_t b = w.blockStart[j];
    if (b > t && b < g->init.printableLength && b < c) c = b;
  }
  if (c == INT64_MAX) return 0;
  *top = static_cast<int32_t>(c);
  return 1;
}

void BlockStored(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, int32_t planes) {
  WeaveSets* w = Sets(g);
  if (!w->blockMode) return;
  int32_t& start = w->blockStart[ZBGetBuffOffset(g, rec->raster)];
  if (w->prevTop < start) return;
  // The head has passed this group's block: the group's next block starts at its next raster with
  // data, and blank rasters before it never need a pass.
  if (planes != 0)
    start = rec->raster;
  else
    rec->flags |= ZB_REC_FREE;
}

int NextHead(UNI_ZB_GLOBAL* g) {
  WeaveSets* w = Sets(g);
  STATUS_REC& s = g->status;
  if (s.passCounter == INT32_MAX || s.phaseIndex == INT32_MAX) return 0;
  s.passCounter += 1;
  s.phaseIndex += 1;
  w->prevTop = g->head->top;
  const bool jumps = w->switching == kSwitchJumps;
  if (jumps) ActivateSet(g, w, SkipDecide(g, w, w->active));
  // Whole passes: the header and the footer are set 0's, so sets change only between two middle passes.
  if (w->switching == kSwitchWholePasses && s.phase == ZB_PHASE_MIDDLE && IsSkipPoint(g, *w)) {
    const int set = SetOneTakesStretch(g, w) ? 1 : 0;
    ActivateSet(g, w, set);
    w->skipState = set == 1 ? 2 : 0;
  }
  int32_t top = 0;
  if (!g->ops->headPosition(g, &top)) return 0;
  if (jumps && IsSkipPoint(g, *w) && !SkipDrive(g, w, &top)) return 0;
  ZbTMovement(g, top);
  if (HasSecondSet(*w)) ZbTPlaceHead(w->head[1 - w->active], top, g->init.interval);
  return 1;
}

}  // namespace plugin_i
