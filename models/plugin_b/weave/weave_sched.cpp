// Scheduler steps of the revision: the head without a not-nozzle term, the first extended pass, the
// footer reset with its added modes and rules, and the dot mask of a pass.
#include <climits>

#include "weave_steps.h"

namespace plugin_b {

namespace {

bool Fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Masks that a four- or eight-pass raster keeps as the complement of its printed dots: each leaves
// one pass's group of dots.
bool IsPassThrough(uint16_t m) {
  switch (m) {
    case 0x0003: case 0x000C: case 0x0030: case 0x00C0: case 0x0300: case 0x0303: case 0x0C00: case 0x0C0C:
    case 0x1111: case 0x2222: case 0x3000: case 0x3030: case 0x4444: case 0x8888: case 0xC000: case 0xC0C0:
      return true;
    default:
      return false;
  }
}

// The footer-table row that an added mode shares.
int32_t FooterTableMode(int32_t mode) {
  switch (mode) {
    case 74: return 3;
    case 72: case 75: return 4;
    case 76: return 8;
    case 70: return 29;
    default: return mode;
  }
}

// Whether the middle phase goes on from top T with feed m (the test of the head's middle step).
bool MiddleGoesOn(const UNI_ZB_GLOBAL* g, int64_t T, int32_t m) {
  const int64_t next = T + m;
  const int64_t bound = (g->setting.continuous == 1 && g->zbData.modeIndex == 8) ? next + 3 : next;
  return bound < g->status.middleEnd;
}

// The feed of pass i of a phase, 0 when it has none.
int32_t FeedOf(UNI_ZB_GLOBAL* g, const ZBTPROC_REC& p, int32_t i) {
  int32_t f = 0;
  if (i < 0 || !ZbTGet1Move(g, i, p.moveType, p.kind, &f)) return 0;
  return f;
}

}  // namespace

int HeadPosition(UNI_ZB_GLOBAL* g, int32_t* top) {
  if (g->init.zebrin == ZB_SEL_ON) return ZbTHeadPosition(g, top);
  // Weave off: one raster a pass, from raster 0 to the printable length.
  STATUS_REC& s = g->status;
  s.phase = ZB_PHASE_NONE;
  if (s.passCounter >= g->init.printableLength) {
    s.error = ZB_ERR_PAGE_END;
    return 0;
  }
  *top = s.passCounter;
  return 1;
}

namespace {

int ExtStartByIndex(UNI_ZB_GLOBAL* g, int64_t r, int64_t* c) {
  switch (g->extData.modeIndex) {
    case 1: *c = r + 1 < 6 ? r + 1 : 6; return 1;
    case 18: *c = r; return 1;
    case 24: case 25: case 44: case 48: *c = (r - 1) % 5 + 6; return 1;
    case 26: case 46: *c = r <= 5 ? r : (r - 1) % 5 + 6; return 1;
    case 29: case 30: case 39: *c = r + 2; return 1;
    case 41: {
      // The middle positions from its start, feed by feed, while the middle would go on.
      int64_t pos = g->middle.startRaster;
      int32_t last = 0;
      for (int32_t i = 1; i < INT32_MAX; ++i) {
        const int32_t f = FeedOf(g, g->middle, i);
        if (f <= 0 || !MiddleGoesOn(g, pos, f)) break;
        pos += f;
        last = f;
      }
      *c = r + 4 + (last == 13 ? 8 : 0);
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

int SetExtFirstPass(UNI_ZB_GLOBAL* g, int32_t T, int32_t* top) {
  return ZbTSetExtZB1PassBy(g, T, top, ExtStartByIndex);
}

int ResetFooter(UNI_ZB_GLOBAL* g, int32_t remaining, int32_t T, int32_t m, int32_t* top) {
  const int32_t rule = g->footer.footerRule;
  if (rule == 101) {
    const int32_t q = ZbTFooterPass(g, ZbTEnterFooter(g));
    int32_t adj = 0;
    if (!ZbTGet1Move(g, q, g->footer.moveType, ZB_PHASE_FOOTER, &adj)) return 0;
    if (adj == 0) {
      g->status.error = ZB_ERR_TABLE;
      return 0;
    }
    const int32_t I = g->init.interval;
    const int64_t rest = remaining < I ? 0 : int64_t{remaining} - I + 1;
    const int64_t passes = int64_t{I} * g->zbData.olCount + rest / adj - 1;
    if (!Fits(passes)) return 0;
    g->footer.passCount = static_cast<int32_t>(passes);
    return ZbTPlaceFooter(g, T, adj, top);
  }
  if (rule > 101) {
    // The footer keeps its set-up; the head moves on by the middle feed it was about to take.
    ZbTEnterFooter(g);
    const int64_t t = int64_t{T} + m;
    if (!Fits(t)) return 0;
    *top = static_cast<int32_t>(t);
    return 1;
  }
  return ZbTResetFMode(g, remaining, T, m, top, FooterTableMode(g->zbData.modeIndex));
}

int GetMask(UNI_ZB_GLOBAL* g, NOZZLE_REC* nozzle, int32_t phase, int32_t a, uint16_t* mask) {
  const ZB_DATA_REC& d = phase == ZB_PHASE_EXTENDED ? g->extData : g->zbData;
  const int32_t depth = d.olSetting == -1 ? d.olCount : d.olSetting;
  const int32_t tests = d.olSetting == -1 ? d.overlapNozzles : 1;
  const RASTERIDX_REC* rec = nozzle->rec;
  if (rec && rec->printedMask != 0xFFFF && tests != 0 && (depth == 4 || depth == 8) &&
      (phase == ZB_PHASE_MIDDLE || phase == ZB_PHASE_FOOTER)) {
    const uint16_t rest = static_cast<uint16_t>(~rec->printedMask);
    if (IsPassThrough(rest)) {
      *mask = rest;
      return 1;
    }
  }
  return ZbTGetMask(g, nozzle, phase, a, mask);
}

int CheckRaster(UNI_ZB_GLOBAL* g, int32_t raster) {
  if (raster >= g->init.printableLength) return 1;
  const HEAD_REC* head = g->head;
  const STATUS_REC& s = g->status;
  int32_t f = 1;
  int32_t next = 1;
  int32_t last = 0;
  if (s.passCounter >= 0 && s.phase != ZB_PHASE_NONE) {
    const ZB_DATA_REC* d = ZbPhaseData(g);
    int32_t n = d->nozzleBlock + d->overlapNozzles + d->followNozzles;
    if (n > head->count) n = head->count;
    last = n > 0 ? n - 1 : 0;
    const int32_t i = s.phaseIndex;
    switch (s.phase) {
      case ZB_PHASE_HEADER:
        f = FeedOf(g, g->header, i);
        next = i + 1 >= g->header.passCount ? FeedOf(g, g->middle, 0) : 0;
        break;
      case ZB_PHASE_MIDDLE:
        f = FeedOf(g, g->middle, i + 1);
        next = FeedOf(g, g->footer, 0);
        break;
      case ZB_PHASE_FOOTER:
        f = FeedOf(g, g->footer, i);
        next = g->setting.extendedArea == 1 ? FeedOf(g, g->extended, 0) : 0;
        break;
      default:
        f = next = FeedOf(g, g->extended, i + 1);
        break;
    }
  }
  const int64_t reach = int64_t{head->nozzles[last].raster} + (f > next ? f : next);
  return raster > reach ? 1 : 0;
}

}  // namespace plugin_b
