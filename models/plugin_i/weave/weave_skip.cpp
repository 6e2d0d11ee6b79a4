// Blank-run switching of plugin_i's weave: where a run of rasters without further-plane data lies.
#include "weave_sets.h"

namespace plugin_i {

// States 0 and 1 print with set 0, and 2 and 3 print with set 1. State 4 and any value outside
// 0..4 give set 0.
int SkipStateToSet(int32_t state) {
  static const int kSet[5] = {0, 0, 1, 1, 0};
  return state >= 0 && state < 5 ? kSet[state] : 0;
}

// With no second set there is never a skip point. Interval 1 makes every pass one, and an interval
// of 0 or less makes none. With interval 4, phase indices 0, 4 and 8 are skip points and 9 is not.
int IsSkipPoint(const UNI_ZB_GLOBAL* g, const WeaveSets& w) {
  if (!HasSecondSet(w)) return 0;
  const int32_t I = g->init.interval;
  return I == 1 || (I > 0 && g->status.phaseIndex % I == 0);
}

// A zero `empty` entry marks a plane with data. When `first` is at or past `planes`, the range is
// empty and the result is 0.
int IsPlaneDataFrom(int first, int planes, const RASTERIDX_REC* rec) {
  if (first < 0) first = 0;
  if (planes > ZB_MAX_PLANE_SLOTS) planes = ZB_MAX_PLANE_SLOTS;
  for (int p = first; p < planes; ++p)
    if (!rec->empty[p]) return 1;
  return 0;
}

// The active set's parameters live in zbData, so an inactive set's are read from its own slot. A
// positive nozzleTotal overrides the nozzle sum; for example, 180 nozzles at interval 2 give 360
// rasters.
int32_t BandHeight(const UNI_ZB_GLOBAL* g, const WeaveSets& w, int s) {
  const ZB_DATA_REC& d = g->status.phase == ZB_PHASE_EXTENDED ? g->extData
                         : s == w.active                       ? g->zbData
                                                               : w.set[s];
  const int32_t n = g->init.nozzleTotal > 0 ? g->init.nozzleTotal
                                            : d.nozzleBlock + d.overlapNozzles + d.followNozzles;
  return n * g->init.interval;
}

int32_t ScanBlank(UNI_ZB_GLOBAL* g, int mode, int32_t b, int32_t C, int32_t n) {
  // The end is computed in 64 bits so b + C cannot wrap; it is also the not-found result.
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
    // `run` counts stored rasters without further-plane data since the last raster with such data,
    // and `start` keeps the first of them. For example, with b = 10, C = 6 and n = 2, where raster
    // 10 has further-plane data and 11 and 12 are blank, the run reaches 2 at raster 12, which is
    // not 15, so the result is 10.
    if (run++ == 0) start = static_cast<int32_t>(r);
    if (run == n && r != end - 1) return start - 1;
  }
  return static_cast<int32_t>(end);
}

}  // namespace plugin_i

namespace plugin_i {

int SetFeed(UNI_ZB_GLOBAL* g, WeaveSets* w, int s, int32_t i, int32_t* feed) {
  // The framework's move reader reads the active set: lend it set s for the one feed.
  const int was = w->active;
  ActivateSet(g, w, s);
  const int ok = ZbTGet1Move(g, i, g->middle.moveType, ZB_PHASE_MIDDLE, feed);
  ActivateSet(g, w, was);
  return ok;
}

int NextHeadPos(UNI_ZB_GLOBAL* g, WeaveSets* w, int s, int32_t* pos) {
  int32_t base = w->prevTop;
  // On the first pass there is no previous top, so the base comes from the engine's head driver.
  if (g->status.passCounter == 0 && !g->ops->headPosition(g, &base)) return 0;
  int32_t feed = 0;
  if (!SetFeed(g, w, s, g->status.phaseIndex, &feed)) return 0;
  const int64_t p = int64_t{base} + feed;
  if (p > INT32_MAX) return 0;
  *pos = static_cast<int32_t>(p);
  return 1;
}

int32_t SkipChooseState(UNI_ZB_GLOBAL* g, WeaveSets* w, int s, int32_t a) {
  // The look-ahead covers three bands of set s. Set 0 scans in mode 0 for a blank run of one band.
  // Set 1 scans in mode 1 for the next raster with further-plane data. For example, with h = 360
  // and a = 1000 the window is 1080; a blank run from raster 1500 gives d = 1499, below 2080, so
  // runStart[0] = 1499 and the state is 1.
  const int32_t h = BandHeight(g, *w, s);
  const int64_t window = int64_t{h} * 3;
  const int32_t C = window > INT32_MAX ? INT32_MAX : static_cast<int32_t>(window);
  const int32_t d = ScanBlank(g, s, a, C, h);
  if (int64_t{d} < int64_t{a} + window) {
    w->runStart[s] = d;
    return s == 0 ? 1 : 3;
  }
  return s == 0 ? 0 : 2;
}

// Between skip points the set does not change. States 1, 3 and 4 keep their set until SkipDrive
// acts on them. Only states 0 and 2 look ahead again, from where set s would place the next head.
// If that position cannot be taken, both the set and the state stay as they are.
int SkipDecide(UNI_ZB_GLOBAL* g, WeaveSets* w, int s) {
  if (!IsSkipPoint(g, *w)) return s;
  switch (w->skipState) {
    case 1: return 0;
    case 3:
    case 4: return 1;
    default: break;
  }
  int32_t p = 0;
  if (!NextHeadPos(g, w, s, &p)) return s;
  w->skipState = SkipChooseState(g, w, s, p);
  return SkipStateToSet(w->skipState);
}

void SkipRestart(UNI_ZB_GLOBAL* g, WeaveSets* w, int32_t head) {
  // Both run starts return to the printable length, which means no stored run, before a fresh
  // look-ahead with the active set from `head`.
  w->runStart[0] = w->runStart[1] = g->init.printableLength;
  w->skipState = SkipChooseState(g, w, w->active, head);
  ActivateSet(g, w, SkipStateToSet(w->skipState));
}

int SkipEnter(UNI_ZB_GLOBAL* g, WeaveSets* w, int32_t* head) {
  ActivateSet(g, w, 1);
  w->skipState = 2;
  *head = w->runStart[0] + 1;
  SkipRestart(g, w, *head);
  return 1;
}

int SkipLeave(UNI_ZB_GLOBAL* g, WeaveSets* w, int32_t* head) {
  ActivateSet(g, w, 0);
  w->skipState = 0;
  int32_t feed = 0;
  // Set 0's feed at the current pass index is added to the previous top, which puts the head back
  // on set 0's own moves.
  if (!SetFeed(g, w, 0, g->status.phaseIndex, &feed)) return 0;
  const int64_t p = int64_t{w->prevTop} + feed;
  if (p > INT32_MAX) return 0;
  *head = static_cast<int32_t>(p);
  SkipRestart(g, w, *head);
  return 1;
}

int SkipDrive(UNI_ZB_GLOBAL* g, WeaveSets* w, int32_t* head) {
  switch (w->skipState) {
    case 1:
      ActivateSet(g, w, 0);
      // The run is entered only once its stored start lies before the placed head. Until then set
      // 0 keeps printing.
      return w->runStart[0] < *head ? SkipEnter(g, w, head) : 1;
    case 3: {
      ActivateSet(g, w, 1);
      const int64_t r = w->runStart[1];
      // Set 1 stays while its band from the head ends before raster r, which holds further-plane
      // data.
      if (r >= int64_t{*head} + BandHeight(g, *w, 1)) return 1;
      w->skipState = 4;
      // Whole set-0 bands that still fit before the raster with further-plane data are printed with
      // set 1's head placed on set 0's grid; the machine leaves set 1 at the next skip point.
      const ZB_DATA_REC& d0 = w->active == 0 ? g->zbData : w->set[0];
      const int64_t d = int64_t{g->init.interval} * (d0.nozzleBlock + d0.overlapNozzles + d0.followNozzles);
      // `k` counts the whole set-0 bands between the head and r. With interval 2 and 180 nozzles,
      // d = 360; a head at 1000 and r = 1800 give k = 2, so the head goes to prevTop + 719. With
      // less than one whole band, set 1 leaves at once.
      const int64_t k = d > 0 ? (r - *head) / d : 0;
      if (k * d > 0) {
        const int64_t p = int64_t{w->prevTop} + k * d - g->init.interval + 1;
        if (p > INT32_MAX || p < INT32_MIN) return 0;
        *head = static_cast<int32_t>(p);
        return 1;
      }
      return SkipLeave(g, w, head);
    }
    case 4: return SkipLeave(g, w, head);
    default: return 1;
  }
}

}  // namespace plugin_i

namespace plugin_i {

namespace {

bool SamePattern(const ZBTPATTERN_REC& a, const ZBTPATTERN_REC& b) {
  // Equal counts with a null array match only when the count is 0.
  if (a.count != b.count) return false;
  for (int32_t i = 0; i < a.count; ++i)
    if (!a.values || !b.values || a.values[i] != b.values[i]) return false;
  return true;
}

}  // namespace

int SameWeave(const WeaveSets& w) {
  if (!HasSecondSet(w)) return 0;
  const ZB_DATA_REC& a = w.set[0];
  const ZB_DATA_REC& b = w.set[1];
  const ZBTPROC_REC& m = w.middle[0];
  const ZBTPROC_REC& n = w.middle[1];
  return a.nozzleBlock == b.nozzleBlock && a.overlapNozzles == b.overlapNozzles &&
         a.followNozzles == b.followNozzles && a.maskCount == b.maskCount && a.olCount == b.olCount &&
         a.olSetting == b.olSetting && m.moveType == n.moveType && m.startRaster == n.startRaster &&
         SamePattern(m.movePattern, n.movePattern) && SamePattern(m.maskPattern, n.maskPattern);
}

int SetOneTakesStretch(UNI_ZB_GLOBAL* g, WeaveSets* w) {
  const STATUS_REC& s = g->status;
  const int32_t I = g->init.interval;
  // The stretch covers one interval of passes, which is up to the next skip point.
  if (I < 1) return 0;
  // The head tops of the stretch's passes, on set 1's moves from the previous top; none may reach the
  // footer (the driver's bound is up to three rasters past the top).
  int64_t top = w->prevTop;
  int64_t lo = INT64_MAX;
  int64_t hi = INT64_MIN;
  for (int32_t j = 0; j < I; ++j) {
    if (s.phaseIndex > INT32_MAX - j) return 0;
    int32_t feed = 0;
    if (!SetFeed(g, w, 1, s.phaseIndex + j, &feed)) return 0;
    top += feed;
    // The driver's bound reaches up to three rasters past the top, so a top within three rasters
    // of the middle end, or past the footer end, refuses the stretch.
    if (top + 3 >= s.middleEnd || top > s.footerEnd) return 0;
    lo = top < lo ? top : lo;
    hi = top > hi ? top : hi;
  }
  // Tops below the page start are checked from raster 0. A reach ending at or before `lo` holds no
  // raster, so the stretch is allowed.
  if (lo < 0) lo = 0;
  int64_t end = hi + BandHeight(g, *w, 1);  // one past the last raster the stretch reaches
  if (end > g->init.pageLength) end = g->init.pageLength;
  if (end <= lo) return 1;
  // A raster not yet written may hold anything.
  if (!g->setting.endOfPage && end - 1 > s.lastRaster) return 0;
  // One look at every stored record rather than a search per raster of the reach.
  for (uint32_t i = 0; i < g->indexCount; ++i) {
    const RASTERIDX_REC& r = g->indexRecs[i];
    // Records flagged ZB_REC_FREE are passed over. Any other record in the reach with data in a
    // plane after the first refuses the stretch.
    if (!(r.flags & ZB_REC_FREE) && r.raster >= lo && r.raster < end && IsPlaneDataFrom(1, g->init.planes, &r))
      return 0;
  }
  return 1;
}

}  // namespace plugin_i
