// Nozzle assignment and pass masks: what each nozzle of a placed pass does, and with which dot mask.
#include "zb_ops.h"

namespace {

// Each call rewrites all three flags of the nozzle, so any earlier assignment is dropped.
inline void SetNozzle(NOZZLE_REC& nz, bool masked, bool idle, bool lastPass) {
  nz.flags = static_cast<uint8_t>((masked ? ZB_NZ_MASKED : 0) | (idle ? ZB_NZ_IDLE : 0) |
                                  (lastPass ? ZB_NZ_LAST_PASS : 0));
}

// An idle nozzle is marked masked whenever the pass mask is not the full 0xFFFF.
inline void SetIdle(NOZZLE_REC& nz, uint16_t mask) { SetNozzle(nz, mask != 0xFFFF, true, false); }

// Drops the record pointers cached on the nozzles. ZbTStructureSet calls it after every
// assignment, so lookups made by CommonStart never last past it.
int32_t ZbTBufIndexClear(HEAD_REC* head) {
  for (int32_t i = 0; i < head->count; ++i) head->nozzles[i].rec = nullptr;
  return head->count;
}

void ZBTSetBlankPass(UNI_ZB_GLOBAL*, HEAD_REC* head) {
  head->mask = 0;
  for (int32_t i = 0; i < head->count; ++i) SetNozzle(head->nozzles[i], false, true, false);
}

// Whether a stored raster under the head still holds dots for this pass to print.
bool HeadHoldsData(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  // A nozzle or plane with no index record counts as holding no data.
  for (int32_t i = 0; i < head->count; ++i) {
    const NOZZLE_REC& nz = head->nozzles[i];
    for (int p = 0; p < g->init.planes; ++p) {
      const RASTERIDX_REC* rec = GetBuffIndexPtr(g, &nz, p);
      if (rec && !rec->empty[p]) return true;
    }
  }
  return false;
}

// Common start of the phase assignments: the first stored nozzle and the pass mask. Returns 1 with
// *j set and head->mask chosen, 2 when the pass is blank, 0 when it must fail.
int CommonStart(UNI_ZB_GLOBAL* g, HEAD_REC* head, int32_t phase, int32_t a, int32_t* j) {
  int32_t first = -1;
  // Index lookups stop at the first nozzle whose raster is stored. Only the nozzles up to that one
  // get rec set.
  for (int32_t i = 0; i < head->count; ++i) {
    NOZZLE_REC& nz = head->nozzles[i];
    nz.rec = ZB_IndexSearch(g, nz.raster);
    if (nz.rec) {
      first = i;
      break;
    }
  }
  uint16_t mask = 0;
  if (first < 0) {
    ZBTSetBlankPass(g, head);
    return 2;
  }
  // The mask comes from the first stored nozzle through the ops table.
  if (!g->ops->getMask(g, &head->nozzles[first], phase, a, &mask)) {
    // Without a mask the pass cannot print: that is harmless only when nothing under it holds dots.
    if (HeadHoldsData(g, head)) return 0;
    ZBTSetBlankPass(g, head);
    return 2;
  }
  head->mask = mask;
  *j = first;
  return 1;
}

bool InMiddleRange(const UNI_ZB_GLOBAL* g, const NOZZLE_REC& nz) {
  return nz.raster <= g->status.lastRaster && nz.raster < g->init.pageLength;
}

// Header-phase layout: L is the finishing count and P the bound from ZbTSearchZbPass. The leading
// nozzles stay idle up to the later of followNozzles and the first nozzle at or past the limit.
// Last-pass nozzles follow up to min(L, P), then plain printing nozzles up to P, and the rest are
// idle.
int ZbTCh(UNI_ZB_GLOBAL* g, int32_t a, HEAD_REC* head) {
  int32_t L = 0;
  int32_t P = 0;
  if (!ZbTSearchZbPass(g, head, a, &L, &P)) return 0;
  int32_t j = 0;
  const int c = CommonStart(g, head, ZB_PHASE_HEADER, a, &j);
  if (c != 1) return c == 2;
  const uint16_t mask = head->mask;
  const int32_t H = head->count;
  // The limit lies below raster 0. For example, getNotNozzleMax 2 and interval 4 give -8: the
  // first nozzle whose raster is at or above -8 ends the leading idle run.
  const int64_t limit = -int64_t{g->ops->getNotNozzleMax(g)} * g->init.interval;
  int32_t i = H;
  for (int32_t k = 0; k < H; ++k)
    if (head->nozzles[k].raster >= limit) {
      i = k;
      break;
    }
  // The idle run never ends before the first stored nozzle j.
  if (i < j) i = j;
  const int32_t F = g->zbData.followNozzles;
  const int32_t idleTo = F > i ? F : i;
  int32_t n = 0;
  for (; n < idleTo && n < H; ++n) SetIdle(head->nozzles[n], mask);
  for (; n < L && n < P && n < H; ++n)
    SetNozzle(head->nozzles[n], g->zbData.olCount == 1 ? false : mask != 0xFFFF, false, true);
  for (; n < H && n < P; ++n) SetNozzle(head->nozzles[n], mask != 0xFFFF, false, false);
  for (; n < H; ++n) SetIdle(head->nozzles[n], mask);
  return 1;
}

// With olSetting -1 the follow count is min(nozzleBlock, overlapNozzles); for example 6 and 4 give
// 4. Otherwise it is the bound P of the pass search.
int ZBTCalcFollowNZL(UNI_ZB_GLOBAL* g, HEAD_REC* head, int32_t a, int32_t* count) {
  const ZB_DATA_REC& d = g->zbData;
  if (d.olSetting == -1) {
    *count = d.nozzleBlock < d.overlapNozzles ? d.nozzleBlock : d.overlapNozzles;
    return 1;
  }
  int32_t L = 0;
  int32_t P = 0;
  if (!ZbTSearchZbPass(g, head, a, &L, &P)) return 0;
  *count = P;
  return 1;
}

}  // namespace

int ZbTCzb(UNI_ZB_GLOBAL* g, int32_t a, HEAD_REC* head) { return ZbTCzbFrom(g, a, head, false); }

int ZbTCzbFrom(UNI_ZB_GLOBAL* g, int32_t a, HEAD_REC* head, bool idleToFirstStored) {
  int32_t j = 0;
  const int c = CommonStart(g, head, ZB_PHASE_MIDDLE, a, &j);
  if (c != 1) return c == 2;
  const uint16_t mask = head->mask;
  const int32_t H = head->count;
  const ZB_DATA_REC& d = g->zbData;
  int32_t follow = 0;
  if (!ZBTCalcFollowNZL(g, head, a, &follow)) return 0;
  int32_t n = 0;
  bool out = false;
  // Once a nozzle is past the last stored raster or the page length, it and every later nozzle
  // through this helper go idle.
  auto next = [&](bool masked, bool idle, bool lastPass) {
    NOZZLE_REC& nz = head->nozzles[n];
    if (!out && !InMiddleRange(g, nz)) out = true;
    if (out)
      SetIdle(nz, mask);
    else
      SetNozzle(nz, masked, idle, lastPass);
    ++n;
  };
  // When the flag is set and the first stored nozzle lies past followNozzles, the idle run
  // stretches to it.
  const int32_t idleTo = idleToFirstStored && j > d.followNozzles ? j : d.followNozzles;
  while (n < idleTo && n < H) next(mask != 0xFFFF, true, false);
  for (int32_t k = 0; k < follow && n < H; ++k) next(mask != 0xFFFF, false, true);
  while (n < d.nozzleBlock + d.followNozzles && n < H) next(false, false, true);
  for (int32_t k = 0; k < d.overlapNozzles && n < H; ++k) next(mask != 0xFFFF, false, false);
  // The tail skips the range check and is idle whatever the range.
  while (n < H) {
    SetIdle(head->nozzles[n], mask);
    ++n;
  }
  return 1;
}

namespace {

int ZbTCf(UNI_ZB_GLOBAL* g, int32_t a, HEAD_REC* head) {
  int32_t j = 0;
  const int c = CommonStart(g, head, ZB_PHASE_FOOTER, a, &j);
  if (c != 1) return c == 2;
  const uint16_t mask = head->mask;
  const int32_t H = head->count;
  const ZB_DATA_REC& d = g->zbData;
  const int32_t idleTo = d.followNozzles > j ? d.followNozzles : j;
  int32_t n = 0;
  bool out = false;
  // The leading idle run stops at the first nozzle at or past the page length; that nozzle marks
  // the rest of the head as out.
  for (; n < idleTo && n < H; ++n) {
    if (head->nozzles[n].raster >= g->init.pageLength) out = true;
    SetIdle(head->nozzles[n], mask);
    if (out) {
      ++n;
      break;
    }
  }
  int32_t treated = 0;
  for (; n < H; ++n) {
    NOZZLE_REC& nz = head->nozzles[n];
    if (out || !InMiddleRange(g, nz)) {
      out = true;
      SetIdle(nz, mask);
      continue;
    }
    if (d.olCount == 1) {
      // With one overlap, only the first overlapNozzles printing nozzles of the first interval
      // passes are masked; for example, with interval 4, passes 0 to 3.
      const bool masked = a < g->init.interval && treated < d.overlapNozzles ? mask != 0xFFFF : false;
      SetNozzle(nz, masked, false, true);
    } else {
      // A fresh lookup is needed because CommonStart cached records only up to its first hit. A
      // nozzle counts as the last pass when its mask plus the dots already printed cover all bits:
      // mask 0x5555 with printedMask 0xAAAA gives 0xFFFF.
      RASTERIDX_REC* rec = ZB_IndexSearch(g, nz.raster);
      if (!rec) return 0;
      nz.rec = rec;
      SetNozzle(nz, mask != 0xFFFF, false, static_cast<uint16_t>(mask | rec->printedMask) == 0xFFFF);
    }
    ++treated;
  }
  return 1;
}

// Extended-area layout from extData, with printableLength as the cut-off. The first printing run
// is overlapNozzles long with one overlap and nozzleBlock long otherwise.
int ZbTCAZB(UNI_ZB_GLOBAL* g, int32_t a, HEAD_REC* head) {
  (void)a;
  int32_t j = 0;
  const int c = CommonStart(g, head, ZB_PHASE_EXTENDED, a, &j);
  if (c != 1) return c == 2;
  const uint16_t mask = head->mask;
  const int32_t H = head->count;
  const ZB_DATA_REC& d = g->extData;
  int32_t n = 0;
  bool out = false;
  auto next = [&](bool masked, bool idle, bool lastPass) {
    NOZZLE_REC& nz = head->nozzles[n];
    if (!out && nz.raster >= g->init.printableLength) out = true;
    if (out)
      SetIdle(nz, mask);
    else
      SetNozzle(nz, masked, idle, lastPass);
    ++n;
  };
  while (n < d.followNozzles && n < H) next(mask != 0xFFFF, true, false);
  const int32_t first = d.olCount == 1 ? d.overlapNozzles : d.nozzleBlock;
  for (int32_t k = 0; k < first && n < H; ++k) next(mask != 0xFFFF, false, true);
  while (n < d.nozzleBlock + d.followNozzles && n < H) next(false, false, true);
  for (int32_t k = 0; k < d.overlapNozzles && n < H; ++k) next(mask != 0xFFFF, false, false);
  while (n < H) {
    SetIdle(head->nozzles[n], mask);
    ++n;
  }
  // After the layout, every nozzle before the first stored one is forced idle.
  for (int32_t k = 0; k < j && k < H; ++k) SetIdle(head->nozzles[k], mask);
  return 1;
}

// No weave: the full mask, and every nozzle prints unmasked as a last pass.
void ZbTCno(UNI_ZB_GLOBAL*, HEAD_REC* head) {
  head->mask = 0xFFFF;
  for (int32_t i = 0; i < head->count; ++i) SetNozzle(head->nozzles[i], false, false, true);
}

}  // namespace

int ZbTStructureSet(UNI_ZB_GLOBAL* g, int32_t phase, int32_t a) {
  HEAD_REC* head = g->head;
  int ok = 0;
  const ZBTPROC_REC* p = ZbPhaseRec(g, phase);
  // Every phase but NONE needs a phase record with moveType between -6 and -1; otherwise ok stays
  // 0 and the pass fails.
  if (phase == ZB_PHASE_NONE) {
    ZbTCno(g, head);
    ok = 1;
  } else if (p && p->moveType >= -6 && p->moveType <= -1) {
    switch (phase) {
      case ZB_PHASE_HEADER: ok = ZbTCh(g, a, head); break;
      // The middle phase goes through the ops table rather than straight to ZbTCzb.
      case ZB_PHASE_MIDDLE: ok = g->ops->assignMiddle(g, a, head); break;
      case ZB_PHASE_FOOTER: ok = ZbTCf(g, a, head); break;
      case ZB_PHASE_EXTENDED: ok = ZbTCAZB(g, a, head); break;
      default: ok = 0;
    }
  }
  if (!ok) g->status.error = ZB_ERR_PASS;
  // Cached pointers are cleared on success and on failure alike.
  ZbTBufIndexClear(head);
  return ok;
}

int ZbTGetMask(UNI_ZB_GLOBAL* g, NOZZLE_REC* nozzle, int32_t phase, int32_t a, uint16_t* mask) {
  const ZB_DATA_REC& d = phase == ZB_PHASE_EXTENDED ? g->extData : g->zbData;
  int32_t s = d.olSetting;
  int32_t c = 1;
  // With olSetting -1 the overlap count acts as the setting and overlapNozzles as the count.
  // Otherwise the count is taken as 1.
  if (s == -1) {
    s = d.olCount;
    c = d.overlapNozzles;
  }
  const RASTERIDX_REC* rec = nozzle->rec;
  // No record, or a raster already printed on every bit, gives no mask.
  if (!rec || rec->printedMask == 0xFFFF) return 0;
  if (c == 0) {
    *mask = 0xFFFF;
    return 1;
  }
  // Settings 4 and 8 cycle through the phase's pattern by pass number: count 4 and a = 6 give
  // values[2].
  if (s == 4 || s == 8) {
    const ZBTPROC_REC* p = ZbPhaseRec(g, phase);
    if (!p || p->maskPattern.count <= 0 || !p->maskPattern.values || a < 0) return 0;
    *mask = p->maskPattern.values[a % p->maskPattern.count];
    return 1;
  }
  // A partly printed raster gets the bits still missing: printedMask 0x5555 gives 0xAAAA.
  if (rec->printedMask != 0) {
    *mask = static_cast<uint16_t>(~rec->printedMask);
    return 1;
  }
  *mask = g->defaultMask[(a + 1) % 2 == 0 ? 0 : 1];
  return 1;
}

void ZbTGetOLFlag(UNI_ZB_GLOBAL* g, OL_REC* ol, int32_t a) {
  *ol = 0;
  const int32_t b = g->status.phase == ZB_PHASE_EXTENDED ? g->extData.olCount : g->zbData.olCount;
  // With one overlap every pass is a last pass.
  if (b == 1) {
    *ol = ZB_OL_LAST;
    return;
  }
  if (g->setting.continuous == 1) {
    if (a == 0) *ol |= ZB_OL_FIRST;
    // In continuous mode the last flag comes every b-th pass: with b = 3, passes 2, 5, 8 and so
    // on.
    if (b > 0 && (a + 1) % b == 0) *ol |= ZB_OL_LAST;
    return;
  }
  if (a < g->init.interval) *ol |= ZB_OL_FIRST;
  // Otherwise the first interval passes are first passes, and the last interval passes before
  // footer.passCount are last passes.
  if (a >= g->footer.passCount - g->init.interval) *ol |= ZB_OL_LAST;
}

// Builds k = interval × olCount candidate pass positions B by adding middle-phase feeds, and R,
// the raster just past the head's last nozzle (top + count × interval). It returns 0 on a bad k or
// on a position past INT32_MAX.
int ZbTSearchZbPass(UNI_ZB_GLOBAL* g, HEAD_REC* head, int32_t a, int32_t* finishing, int32_t* bound) {
  *finishing = 0;
  *bound = 0;
  const int32_t I = g->init.interval;
  const int32_t ol = g->zbData.olCount;
  const int32_t k = I * ol;
  if (k <= 0 || k > ZB_MAX_CANDIDATES) return 0;
  const int32_t H = head->count;
  const int64_t R64 = int64_t{head->top} + int64_t{H} * I;
  if (R64 > INT32_MAX) return 0;
  const int32_t R = static_cast<int32_t>(R64);
  int32_t B[ZB_MAX_CANDIDATES];
  int64_t b;
  int32_t firstFeed;
  const bool header = g->status.phase == ZB_PHASE_HEADER;
  // The header starts at the middle phase's start raster with feeds numbered from 1. Other phases
  // start one feed past the head's top and number the feeds from a + 2.
  if (header) {
    b = g->middle.startRaster;
    firstFeed = 1;
  } else {
    int32_t f = 0;
    if (!ZbTGet1Move(g, a + 1, g->middle.moveType, ZB_PHASE_MIDDLE, &f)) return 0;
    b = int64_t{head->top} + f;
    firstFeed = a + 2;
  }
  for (int32_t i = 0; i < k; ++i) {
    if (i > 0) {
      int32_t f = 0;
      if (!ZbTGet1Move(g, header ? i : firstFeed + i - 1, g->middle.moveType, ZB_PHASE_MIDDLE, &f)) return 0;
      b += f;
    }
    if (b > INT32_MAX) return 0;
    B[i] = static_cast<int32_t>(b);
  }
  OL_REC flags = 0;
  ZbTGetOLFlag(g, &flags, a);
  int32_t pass = 0;
  int32_t off = 0;
  if (flags & ZB_OL_LAST) {
    // When no candidate is found, the whole head is the bound and nothing is finishing.
    if (!ZBTIsNzlExist(g, R, B, k, 1, &pass, &off)) {
      *bound = H;
      return 1;
    }
    *finishing = H - off;
  }
  int32_t n;
  // Header passes in continuous mode cycle through the overlaps; otherwise n grows every interval
  // passes. For example, interval 4 and a = 6 give n = 2. Non-header passes from the second
  // interval on always use n = 1.
  if (header && g->setting.continuous == 1)
    n = a % ol + 1;
  else
    n = a / I + 1;
  if (n == 0) n = 1;
  if (!header && a >= I) n = 1;
  if (ZBTIsNzlExist(g, R, B, k, n, &pass, &off)) {
    const int32_t O = g->zbData.overlapNozzles;
    *bound = (ol == 1 && O != 0) ? H + O - off : H - off;
  } else {
    *bound = H;
  }
  return 1;
}
