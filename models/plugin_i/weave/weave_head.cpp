// Head preparation and advance of plugin_i's weave: each set has its own head, both kept on one top, and
// the switching picks the set of the next pass.
#include "weave_sets.h"

namespace plugin_i {

void ResetPage(UNI_ZB_GLOBAL* g, WeaveSets* w, int32_t top) {
  if (g->head) ActivateSet(g, w, 0);
  w->skipState = 0;
  w->runStart[0] = w->runStart[1] = g->init.printableLength;
  w->prevTop = top;
  for (HEAD_REC* h : w->head)
    if (h) h->top = top;
  if (g->head) g->head->top = top;
}

HEAD_REC* CurrentHead(UNI_ZB_GLOBAL* g, HEAD_REC*) {
  if (g->status.passCounter < 0 && !g->ops->nextHead(g)) return nullptr;
  return ZbTCurrentHead(g, g->head);
}

int NextHead(UNI_ZB_GLOBAL* g) {
  WeaveSets* w = Sets(g);
  STATUS_REC& s = g->status;
  if (s.passCounter == INT32_MAX || s.phaseIndex == INT32_MAX) return 0;
  s.passCounter += 1;
  s.phaseIndex += 1;
  w->prevTop = g->head->top;
  if (w->switching) ActivateSet(g, w, SkipDecide(g, w, w->active));
  int32_t top = 0;
  if (!g->ops->headPosition(g, &top)) return 0;
  if (w->switching && IsSkipPoint(g, *w) && !SkipDrive(g, w, &top)) return 0;
  ZbTMovement(g, top);
  if (HasSecondSet(*w)) ZbTPlaceHead(w->head[1 - w->active], top, g->init.interval);
  return 1;
}

}  // namespace plugin_i
