// Blank-run switching of plugin_i's weave: where a run of rasters without further-plane data lies.
#include "weave_sets.h"

namespace plugin_i {

int SkipStateToSet(int32_t state) {
  static const int kSet[5] = {0, 0, 1, 1, 0};
  return state >= 0 && state < 5 ? kSet[state] : 0;
}

int IsSkipPoint(const UNI_ZB_GLOBAL* g, const WeaveSets& w) {
  if (!HasSecondSet(w)) return 0;
  const int32_t I = g->init.interval;
  return I == 1 || (I > 0 && g->status.phaseIndex % I == 0);
}

int IsPlaneDataFrom(int first, int planes, const RASTERIDX_REC* rec) {
  if (first < 0) first = 0;
  if (planes > ZB_MAX_PLANE_SLOTS) planes = ZB_MAX_PLANE_SLOTS;
  for (int p = first; p < planes; ++p)
    if (!rec->empty[p]) return 1;
  return 0;
}

int32_t BandHeight(const UNI_ZB_GLOBAL* g, const WeaveSets& w, int s) {
  const ZB_DATA_REC& d = g->status.phase == ZB_PHASE_EXTENDED ? g->extData
                         : s == w.active                       ? g->zbData
                                                               : w.set[s];
  const int32_t n = g->init.nozzleTotal > 0 ? g->init.nozzleTotal
                                            : d.nozzleBlock + d.overlapNozzles + d.followNozzles;
  return n * g->init.interval;
}

int32_t ScanBlank(UNI_ZB_GLOBAL* g, int mode, int32_t b, int32_t C, int32_t n) {
  const int64_t end = int64_t{b} + C;
  if (C < 1) return static_cast<int32_t>(end);
  if (mode == 0 && n < 1) return b - 1;
  int32_t run = 0;
  int32_t start = 0;
  for (int64_t r = b; r < end; ++r) {
    const RASTERIDX_REC* rec = ZB_IndexSearch(g, static_cast<int32_t>(r));
    if (!rec) continue;
    const bool further = IsPlaneDataFrom(1, g->init.planes, rec) != 0;
    if (mode == 1) {
      if (further) return static_cast<int32_t>(r - 1);
      continue;
    }
    if (further) {
      run = 0;
      continue;
    }
    if (run++ == 0) start = static_cast<int32_t>(r);
    if (run == n && r != end - 1) return start - 1;
  }
  return static_cast<int32_t>(end);
}

}  // namespace plugin_i
