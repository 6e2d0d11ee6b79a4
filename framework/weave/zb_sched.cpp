// Pass scheduler: head positions, feeds, phases and the searches for the first middle and footer
// positions. Positions are summed wide and refused when they leave 32 bits.
#include <climits>

#include "zb_ops.h"

namespace {

bool Fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Nozzle count of the head, summed from the three parts of the non-extended block: block 8,
// overlap 2 and follow 1 give 11. Multiplied by the interval, it is the head's span in rasters.
int32_t HeadNozzles(const UNI_ZB_GLOBAL* g) {
  return g->zbData.nozzleBlock + g->zbData.overlapNozzles + g->zbData.followNozzles;
}

// The nozzles that print in the coverage searches: F..R-1 of the current phase's block.
ZbNozzleRange PrintingNozzles(const UNI_ZB_GLOBAL* g) {
  // The extended phase takes its nozzle counts from extData, and every other phase takes them from
  // zbData.
  const ZB_DATA_REC& d = g->status.phase == ZB_PHASE_EXTENDED ? g->extData : g->zbData;
  // The first printing nozzle is the follow count, and the end is the sum of all four counts. With
  // follow 2, block 8, overlap 1 and extra 0, nozzles 2..10 print, spaced by the interval.
  return ZbNozzleRange{g->init.interval, d.followNozzles,
                       d.nozzleBlock + d.overlapNozzles + d.followNozzles + d.extraNozzles};
}

// Sum of the feeds of passes first..first+n-1 (n may be 0).
int SumFeeds(UNI_ZB_GLOBAL* g, int32_t first, int32_t n, int32_t type, int32_t kind, int64_t* sum) {
  // The sum is kept in 64 bits so that many 32-bit feeds cannot wrap. *sum is written only when
  // every feed was read, and n of 0 yields 0.
  int64_t s = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t f = 0;
    // A failing feed stops the sum at once and leaves *sum unwritten. ZbTGet1Move has already set
    // status.error for table faults.
    if (!ZbTGet1Move(g, first + i, type, kind, &f)) return 0;
    s += f;
  }
  *sum = s;
  return 1;
}

// Rasters of a page of `page` rasters below the last nozzle of a head at T (negative past the page).
int64_t RastersBelowHead(const UNI_ZB_GLOBAL* g, int32_t T, int32_t page) {
  // Example: page 100, interval 2, T 50 and 11 nozzles give 100 + 2 - 50 - 22 - 1 = 29. The value
  // goes negative once the head's last nozzle lies past the page.
  return int64_t{page} + g->init.interval - T - int64_t{HeadNozzles(g)} * g->init.interval - 1;
}

// Whether a footer from `start` has a pass above the current pass T with dots to print (the head would
// have to go back for it): 1 when a stored raster under one of its nozzles still holds dots, 0 when none
// does, -1 when a raster under them may still come (the page is not flushed and the host has not
// reached it).
int FooterAbovePrints(UNI_ZB_GLOBAL* g, int32_t start, int32_t T) {
  const int64_t I = g->init.interval;
  int64_t top = start;
  int result = 0;
  // Walks the tops of the footer's passes, starting from `start` and following the footer's feeds,
  // until a pass top reaches T.
  for (int32_t pass = 0; top < T; ++pass) {
    for (int32_t i = 0; i < g->head->count; ++i) {
      NOZZLE_REC nz{};
      const int64_t r = top + I * i;
      // Rasters above the page's top have nothing stored, so they are skipped.
      if (r < 0) continue;
      nz.raster = static_cast<int32_t>(r);
      for (int p = 0; p < g->init.planes; ++p) {
        const RASTERIDX_REC* rec = GetBuffIndexPtr(g, &nz, p);
        if (rec && !rec->empty[p]) return 1;
        // An unstored raster beyond the last one received marks the answer as unknown. The scan
        // still goes on, because a later raster may hold dots and settle it as 1.
        if (!rec && g->setting.endOfPage != 1 && GetBuffRaster(g, &nz, p) > g->status.lastRaster) result = -1;
      }
    }
    int32_t f = 0;
    // A footer that runs out of passes, or whose feed fails or is not positive, never reaches T,
    // so it counts as printing. A zero feed would otherwise loop forever.
    if (pass >= g->footer.passCount || !ZbTGet1Move(g, pass, g->footer.moveType, ZB_PHASE_FOOTER, &f) || f <= 0)
      return 1;
    top += f;
  }
  return result;
}

}  // namespace

// Widens the mask values of a pattern of up to four passes: the low byte serves both bytes.
void ZbWidenMasks(ZBTPATTERN_REC* p, int32_t olCount) {
  // Patterns of more than four overlapping passes are left as they are. Otherwise 0x0F becomes
  // 0x0F0F.
  if (olCount > 4) return;
  for (int32_t i = 0; i < p->count; ++i) {
    const uint16_t v = p->values[i];
    p->values[i] = static_cast<uint16_t>((v << 8) | v);
  }
}

// Maps a phase kind to its procedure record. Unknown kinds give null, which move type -5 reports
// as a table error.
const ZBTPROC_REC* ZbPhaseRec(const UNI_ZB_GLOBAL* g, int32_t kind) {
  switch (kind) {
    case ZB_PHASE_HEADER: return &g->header;
    case ZB_PHASE_MIDDLE: return &g->middle;
    case ZB_PHASE_FOOTER: return &g->footer;
    case ZB_PHASE_EXTENDED: return &g->extended;
    default: return nullptr;
  }
}

const ZB_DATA_REC* ZbPhaseData(const UNI_ZB_GLOBAL* g) {
  return g->status.phase == ZB_PHASE_EXTENDED ? &g->extData : &g->zbData;
}

int32_t GetNotNozzleMax(const UNI_ZB_GLOBAL* g) {
  // With no total nozzle count, no plane offset applies. Otherwise the result is the largest skip
  // plus gap over all planes: planes with 0+1 and 2+0 give 2.
  if (g->init.nozzleTotal <= 0) return 0;
  int32_t m = 0;
  for (int j = 0; j < ZB_MAX_PLANES; ++j) {
    const int32_t v = g->init.planeSkip[j] + g->init.planeGap[j];
    if (v > m) m = v;
  }
  return m;
}

// Allocates the head and its nozzle array through ZbAlloc. If the array fails, the head is freed,
// so a null return holds nothing. Only each nozzle's rec pointer is cleared here.
HEAD_REC* ZBHeadMalloc(const UNI_ZB_GLOBAL* g, int32_t n) {
  if (n <= 0) return nullptr;
  auto* head = static_cast<HEAD_REC*>(ZbAlloc(g, sizeof(HEAD_REC)));
  if (!head) return nullptr;
  head->nozzles = static_cast<NOZZLE_REC*>(ZbAlloc(g, static_cast<uint32_t>(n) * sizeof(NOZZLE_REC)));
  if (!head->nozzles) {
    ZbFree(g, head);
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) head->nozzles[i].rec = nullptr;
  return head;
}

// Frees the array, then the head. A null head is accepted, and every path returns 1.
int ZBHeadMfree(const UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  if (!head) return 1;
  ZbFree(g, head->nozzles);
  ZbFree(g, head);
  return 1;
}

// Feed of pass i for a move type. Types -1, -2 and -3 give 1, 3 and 5. Type -4 gives the phase's
// block, and header and footer borrow the middle's move. Type -5 cycles the phase's table pattern.
// Type -6 feeds 1 on every olCount-th pass: with ol 3, passes 0, 1 and 2 feed 0, 0 and 1. *feed is
// zeroed first, so it reads 0 on failure.
int ZbTGet1Move(UNI_ZB_GLOBAL* g, int32_t i, int32_t type, int32_t kind, int32_t* feed) {
  *feed = 0;
  int32_t f = 0;
  switch (type) {
    case -1: f = 1; break;
    case -2: f = 3; break;
    case -3: f = 5; break;
    case -4:
      switch (kind) {
        case ZB_PHASE_MIDDLE: f = g->zbData.nozzleBlock; break;
        case ZB_PHASE_EXTENDED: f = g->extData.nozzleBlock; break;
        case ZB_PHASE_NONE: f = 1; break;
        case ZB_PHASE_HEADER:
        case ZB_PHASE_FOOTER:
          // A middle that also uses -4 is answered from the block directly. Any other middle type
          // is resolved by recursing once as the middle kind.
          if (g->middle.moveType == -4) {
            f = g->zbData.nozzleBlock;
          } else if (!ZbTGet1Move(g, i, g->middle.moveType, ZB_PHASE_MIDDLE, &f)) {
            return 0;
          }
          break;
        default: g->status.error = ZB_ERR_TABLE; return 0;
      }
      break;
    case -5: {
      const ZBTPROC_REC* p = ZbPhaseRec(g, kind);
      if (!p || p->movePattern.count <= 0 || !p->movePattern.values || i < 0) {
        g->status.error = ZB_ERR_TABLE;
        return 0;
      }
      // The pattern index wraps: with 4 values, pass 6 reads values[2].
      f = p->movePattern.values[i % p->movePattern.count];
      break;
    }
    case -6: {
      const int32_t ol = kind == ZB_PHASE_EXTENDED ? g->extData.olCount : g->zbData.olCount;
      if (ol <= 0 || i < 0) {
        g->status.error = ZB_ERR_TABLE;
        return 0;
      }
      f = (i + 1) % ol == 0 ? 1 : 0;
      break;
    }
    default: g->status.error = ZB_ERR_TABLE; return 0;
  }
  // Negative feeds from a table are refused as table errors.
  if (f < 0) {
    g->status.error = ZB_ERR_TABLE;
    return 0;
  }
  *feed = f;
  return 1;
}

// Total feed of n passes starting at `first`. An n of 0 or less counts as failure, not as an empty
// sum, so callers must not ask for zero moves. Constant types multiply one feed: type -2 over 4
// passes gives 12. Unknown types or kinds return 0 without setting status.error.
int ZbTGetMove(UNI_ZB_GLOBAL* g, int32_t first, int32_t n, int32_t type, int32_t kind, int32_t* total) {
  *total = 0;
  if (n <= 0) return 0;
  int64_t sum = 0;
  if (type == -5 || type == -6) {
    if (!SumFeeds(g, first, n, type, kind, &sum)) return 0;
  } else if (type >= -3 && type <= -1) {
    int32_t f = 0;
    if (!ZbTGet1Move(g, first, type, kind, &f)) return 0;
    // Only pass `first` is read, because these types feed the same amount on every pass.
    sum = int64_t{n} * f;
  } else if (type == -4) {
    if (kind == ZB_PHASE_MIDDLE || kind == ZB_PHASE_EXTENDED || kind == ZB_PHASE_NONE) {
      int32_t f = 0;
      if (!ZbTGet1Move(g, first, type, kind, &f)) return 0;
      sum = int64_t{n} * f;
    } else if (kind == ZB_PHASE_HEADER || kind == ZB_PHASE_FOOTER) {
      int32_t t = 0;
      // A header or footer moving like the middle sums the middle's feeds over the same pass
      // indices.
      if (!ZbTGetMove(g, first, n, g->middle.moveType, ZB_PHASE_MIDDLE, &t)) return 0;
      sum = t;
    } else {
      return 0;
    }
  } else {
    return 0;
  }
  if (!Fits(sum)) return 0;
  *total = static_cast<int32_t>(sum);
  return 1;
}

// Nozzle i sits at top + interval*i. Top -10 with interval 2 gives -10, -8, -6 and so on.
void ZbTPlaceHead(HEAD_REC* h, int32_t top, int32_t interval) {
  h->top = top;
  for (int32_t i = 0; i < h->count; ++i) {
    h->nozzles[i].index = i;
    h->nozzles[i].raster = top + interval * i;
  }
}

void ZbTMovement(UNI_ZB_GLOBAL* g, int32_t top) { ZbTPlaceHead(g->head, top, g->init.interval); }

// The header runs olCount*interval passes. Resource 1, the movement, must be loaded before the
// start is derived, and resource 2, the masks, after. S is the total feed of the passCount-1 moves
// between those passes.
int SetHeaderRec(UNI_ZB_GLOBAL* g, int32_t olCount, int32_t interval) {
  ZBTPROC_REC& p = g->header;
  p.kind = ZB_PHASE_HEADER;
  p.passCount = olCount * interval;
  if (!GetTableResource(g, g->host, 1, &p)) return 0;
  int64_t S = 0;
  const int32_t n = p.passCount - 1;
  if (p.movePattern.count > 0) {
    for (int32_t i = 0; i < n; ++i) S += p.movePattern.values[i % p.movePattern.count];
  } else if (n > 0 && g->init.zebrin == ZB_SEL_ON) {
    // A header that moves like the middle needs the middle's pattern before the middle is set up.
    if (p.moveType == -4 && g->middle.moveType == -5 && !g->middle.movePattern.values &&
        !GetTableResource(g, g->host, 1, &g->middle))
      return 0;
    int32_t f = 0;
    if (!ZbTGet1Move(g, 0, p.moveType, ZB_PHASE_HEADER, &f)) return 0;
    S = int64_t{f} * n;
  }
  // Example: interval 2, follow 1, plane offset 0 and S 6 give -(2 + 0 + 6 + 1 - 2) = -7.
  const int64_t start =
      -(int64_t{interval} * (g->zbData.followNozzles + g->ops->getNotNozzleMax(g)) + S + 1 - interval);
  if (!Fits(start)) return 0;
  p.startRaster = static_cast<int32_t>(start);
  // Continuous mode overrides the start and move type only after S was computed from the table's
  // move type.
  if (g->setting.continuous == 1) {
    p.startRaster = 0;
    p.moveType = olCount > 1 ? -6 : -1;
  }
  if (!GetTableResource(g, g->host, 2, &p)) return 0;
  ZbWidenMasks(&p.maskPattern, olCount);
  return 1;
}

// The footer's start is kept relative to the page length. -interval*H, e.g. -22 for interval 2 and
// 11 nozzles, puts the head's span just above the page end.
int SetFooderRec(UNI_ZB_GLOBAL* g, int32_t olCount, int32_t interval) {
  ZBTPROC_REC& p = g->footer;
  p.kind = ZB_PHASE_FOOTER;
  p.passCount = olCount * interval;
  if (!GetTableResource(g, g->host, 1, &p)) return 0;
  p.startRaster = -interval * HeadNozzles(g);
  if (g->setting.continuous == 1) p.moveType = olCount > 1 ? -6 : -1;
  if (!GetTableResource(g, g->host, 2, &p)) return 0;
  ZbWidenMasks(&p.maskPattern, olCount);
  return 1;
}

// The movement is loaded only if SetHeaderRec has not already loaded it. The middle start comes
// from ZbTGetZBPass, which reads the header's start and pass count, so the header must be set
// first.
int SetZBRec(UNI_ZB_GLOBAL* g, int32_t zebrin) {
  ZBTPROC_REC& p = g->middle;
  p.kind = ZB_PHASE_MIDDLE;
  if (!p.movePattern.values && !GetTableResource(g, g->host, 1, &p)) return 0;
  if (!ZbTGetZBPass(g, zebrin)) return 0;
  p.passCount = -1;
  if (!GetTableResource(g, g->host, 2, &p)) return 0;
  ZbWidenMasks(&p.maskPattern, g->zbData.olCount);
  return 1;
}

int SetExtZBRec(UNI_ZB_GLOBAL* g, int32_t interval) {
  ZBTPROC_REC& p = g->extended;
  p.kind = ZB_PHASE_EXTENDED;
  // Refused when an extended area is on and a movement pattern id is already set. Otherwise the
  // extended phase always moves by -4, i.e. extData's block.
  if (g->setting.extendedArea == 1 && p.movePattern.id != -1) return 0;
  p.moveType = -4;
  p.movePattern.id = -1;
  p.movePattern.count = 0;
  p.movePattern.values = nullptr;
  p.startRaster =
      -interval * (g->extData.nozzleBlock + g->extData.overlapNozzles + g->extData.followNozzles);
  p.passCount = -1;
  if (!GetTableResource(g, g->host, 2, &p)) return 0;
  ZbWidenMasks(&p.maskPattern, g->extData.olCount);
  return 1;
}

// Sets the page-end bounds for the middle, footer and extended phases. When the footer moves like
// the middle, both ends lie one block count of rasters past the page.
int SetInitAdd(UNI_ZB_GLOBAL* g, int32_t interval) {
  const int32_t H = HeadNozzles(g);
  const int32_t b = g->init.nozzleTotal > 0 ? g->init.nozzleTotal : H;
  STATUS_REC& s = g->status;
  const int64_t page = g->init.pageLength;
  int64_t middleEnd;
  int64_t footerEnd;
  if (g->footer.moveType == -4) {
    middleEnd = footerEnd = page + int64_t{interval} * b;
  } else {
    // Rule 100 ends the middle at the footer's start. Otherwise it ends one head span before the
    // page end: page 100, interval 2 and 11 nozzles give 80.
    middleEnd = g->footer.footerRule == 100 ? page + g->footer.startRaster : page - int64_t{interval} * (H - 1);
    int32_t total = 0;
    if (g->init.zebrin == ZB_SEL_ON) {
      if (!ZbTGetMove(g, 0, g->footer.passCount, g->footer.moveType, ZB_PHASE_FOOTER, &total)) return 0;
    }
    // With zebrin off, total stays 0, so the footer ends at its start, page-relative, minus one.
    footerEnd = int64_t{g->footer.startRaster} + page + total - 1;
  }
  if (!Fits(middleEnd) || !Fits(footerEnd)) return 0;
  s.middleEnd = static_cast<int32_t>(middleEnd);
  s.footerEnd = static_cast<int32_t>(footerEnd);
  s.extEnd = g->setting.extendedArea == 1 ? g->init.printableLength : s.footerEnd;
  return 1;
}

// L is the top of the last header pass: the start plus the feeds of passCount-1 moves. A one-pass
// header fails here, since ZbTGetMove refuses n of 0.
int ZbTHeaderEnd(UNI_ZB_GLOBAL* g, int32_t* L) {
  int32_t total = 0;
  if (!ZbTGetMove(g, 0, g->header.passCount - 1, g->header.moveType, ZB_PHASE_HEADER, &total)) return 0;
  const int64_t l = int64_t{g->header.startRaster} + total;
  if (!Fits(l)) return 0;
  *L = static_cast<int32_t>(l);
  return 1;
}

int ZbTGetZBPass(UNI_ZB_GLOBAL* g, int32_t zebrin) {
  if (zebrin != ZB_SEL_ON) {
    g->middle.startRaster = 0;
    return 1;
  }
  int32_t L = 0;
  if (!ZbTHeaderEnd(g, &L)) return 0;
  int32_t f = 0;
  if (!ZbTGet1Move(g, 0, g->middle.moveType, ZB_PHASE_MIDDLE, &f)) return 0;
  if (!Fits(int64_t{L} + f)) return 0;
  // The first guess puts the middle one middle-feed below the last header pass. ZBTCalcHPZB0 then
  // moves it to where the search accepts it.
  int32_t d = L + f;
  if (!ZBTCalcHPZB0(g, L, &d)) {
    g->status.error = ZB_ERR_PASS;
    return 0;
  }
  g->middle.startRaster = d;
  return 1;
}

int ZbTHeaderLeft(UNI_ZB_GLOBAL* g, int32_t k, int32_t* A) {
  if (k <= 0 || k > ZB_MAX_CANDIDATES) return 0;
  // A[i] is the raster just below the last nozzle of header pass i. Start -7, interval 2 and 11
  // nozzles give A[0] = 15, and feeds of 1 give 16, 17 and so on.
  int64_t below = int64_t{g->header.startRaster} + int64_t{g->init.interval} * HeadNozzles(g);
  for (int32_t i = 0; i < k; ++i) {
    if (i > 0) {
      int32_t f = 0;
      if (!ZbTGet1Move(g, i - 1, g->header.moveType, ZB_PHASE_HEADER, &f)) return 0;
      below += f;
    }
    if (!Fits(below)) return 0;
    A[i] = static_cast<int32_t>(below);
  }
  return 1;
}

int ZbTSearchMiddle(UNI_ZB_GLOBAL* g, int32_t k, const int32_t* A, int32_t L, int32_t* start) {
  if (k <= 0 || k > ZB_MAX_CANDIDATES) return 0;
  int32_t B[ZB_MAX_CANDIDATES];
  // B[i] is the candidate start plus the middle feeds of passes 1..i, not 0..i-1. On success
  // ZbSearchMiddleStart rewrites *start.
  int64_t b = *start;
  B[0] = static_cast<int32_t>(b);
  for (int32_t i = 1; i < k; ++i) {
    int32_t f = 0;
    if (!ZbTGet1Move(g, i, g->middle.moveType, ZB_PHASE_MIDDLE, &f)) return 0;
    b += f;
    if (!Fits(b)) return 0;
    B[i] = static_cast<int32_t>(b);
  }
  if (ZbSearchMiddleStart(PrintingNozzles(g), k, A, B, g->zbData.olCount, L, start)) return 1;
  g->status.error = ZB_ERR_PASS;
  return 0;
}

int ZBTCalcHPZB0(UNI_ZB_GLOBAL* g, int32_t L, int32_t* start) {
  // The number of candidate passes is interval times olCount: 2 and 4 give 8. Both callees refuse
  // counts outside 1..ZB_MAX_CANDIDATES.
  const int32_t k = g->init.interval * g->zbData.olCount;
  int32_t A[ZB_MAX_CANDIDATES];
  return ZbTHeaderLeft(g, k, A) && ZbTSearchMiddle(g, k, A, L, start);
}

// Checks coverage with the current phase's printing nozzles.
int ZBTIsThisHPOK(UNI_ZB_GLOBAL* g, int32_t k, const int32_t* A, const int32_t* B, int32_t olCount) {
  return ZbCoverageOK(PrintingNozzles(g), k, A, B, olCount);
}

int ZBTIsNzlExist(UNI_ZB_GLOBAL* g, int32_t r, const int32_t* B, int32_t count, int32_t n, int32_t* pass,
                  int32_t* nozzle) {
  return ZbFindNozzle(PrintingNozzles(g), r, B, count, n, pass, nozzle);
}

// Calls go through the ops table so that a variant can replace the behaviour.
HEAD_REC* ZBGetCurrentHead2(UNI_ZB_GLOBAL* g, HEAD_REC* head) { return g->ops->currentHead(g, head); }

int ZBSetNextHead2(UNI_ZB_GLOBAL* g) { return g->ops->nextHead(g); }

// A negative pass counter means no pass is placed yet, so the first one is placed before the
// phase's structure is set. With endOfPage 1, every nozzle of the given head is flagged
// ZB_NZ_MAY_MISS.
HEAD_REC* ZbTCurrentHead(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  if (g->status.passCounter < 0 && !ZBSetNextHead2(g)) return nullptr;
  if (!g->ops->structureSet(g, g->status.phase, g->status.phaseIndex)) return nullptr;
  if (g->setting.endOfPage == 1)
    for (int32_t i = 0; i < head->count; ++i) head->nozzles[i].flags |= ZB_NZ_MAY_MISS;
  return head;
}

int ZbTNextHead(UNI_ZB_GLOBAL* g) {
  // Both counters go up before headPosition reads them, and they stay raised if it fails. The head
  // moves only on success.
  if (g->status.passCounter == INT32_MAX || g->status.phaseIndex == INT32_MAX) return 0;
  g->status.passCounter += 1;
  g->status.phaseIndex += 1;
  int32_t top = 0;
  if (!g->ops->headPosition(g, &top)) return 0;
  ZbTMovement(g, top);
  return 1;
}

int ZbTHeadPosition(UNI_ZB_GLOBAL* g, int32_t* top) {
  STATUS_REC& s = g->status;
  // Without zebrin, each pass moves one raster. Pass 5 with plane offset 2 and interval 2 gives a
  // top of 1.
  if (g->init.zebrin != ZB_SEL_ON) {
    s.phase = ZB_PHASE_NONE;
    const int64_t t = int64_t{s.passCounter} - int64_t{g->ops->getNotNozzleMax(g)} * g->init.interval;
    if (!Fits(t)) return 0;
    *top = static_cast<int32_t>(t);
    return 1;
  }
  const int32_t T = g->head->top;
  // The first pass and pass header.passCount start their phases at the stored starts. These checks
  // run before the switch, so the header always ends after exactly passCount passes.
  if (s.passCounter == 0) {
    s.phase = ZB_PHASE_HEADER;
    s.phaseIndex = 0;
    *top = g->header.startRaster;
    return 1;
  }
  if (s.passCounter == g->header.passCount) {
    s.phase = ZB_PHASE_MIDDLE;
    s.phaseIndex = 0;
    *top = g->middle.startRaster;
    return 1;
  }
  switch (s.phase) {
    case ZB_PHASE_HEADER: {
      int32_t total = 0;
      // The header top is recomputed from its start and the summed feeds, not added step by step.
      if (!ZbTGetMove(g, 0, s.phaseIndex, g->header.moveType, ZB_PHASE_HEADER, &total)) return 0;
      const int64_t t = int64_t{g->header.startRaster} + total;
      if (!Fits(t)) return 0;
      *top = static_cast<int32_t>(t);
      return 1;
    }
    case ZB_PHASE_MIDDLE: {
      int32_t m = 0;
      if (!ZbTGet1Move(g, s.phaseIndex, g->middle.moveType, ZB_PHASE_MIDDLE, &m)) return 0;
      const int64_t next = int64_t{T} + m;
      // Continuous mode with modeIndex 8 tests the page-end bound 3 rasters further down.
      const int64_t bound =
          (g->setting.continuous == 1 && g->zbData.modeIndex == 8) ? next + 3 : next;
      if (bound < s.middleEnd) {
        // A middle pass that would still fit before middleEnd but lies beyond footerEnd leaves the
        // footer out.
        if (next > s.footerEnd) {
          if (g->setting.extendedArea == 1) return g->ops->setExtFirstPass(g, T, top);
          s.error = ZB_ERR_PAGE_END;
          return 0;
        }
        *top = static_cast<int32_t>(next);
        return 1;
      }
      // At middleEnd the footer is laid from the current top T with the pending middle feed m.
      return ZbTSetFooter1Pass(g, T, m, top);
    }
    case ZB_PHASE_FOOTER: {
      int32_t f = 0;
      // phaseIndex was reset to 0 on entering the footer and raised before this call, so the first
      // footer move reads index 0.
      if (!ZbTGet1Move(g, s.phaseIndex - 1, g->footer.moveType, ZB_PHASE_FOOTER, &f)) return 0;
      const int64_t next = int64_t{T} + f;
      // footerEnd is inclusive. Past it, only an extended area can go on.
      if (next <= s.footerEnd) {
        *top = static_cast<int32_t>(next);
        return 1;
      }
      if (g->setting.extendedArea == 1) return g->ops->setExtFirstPass(g, T, top);
      s.error = ZB_ERR_PAGE_END;
      return 0;
    }
    case ZB_PHASE_EXTENDED: {
      int32_t e = 0;
      if (!ZbTGet1Move(g, s.phaseIndex, g->extended.moveType, ZB_PHASE_EXTENDED, &e)) return 0;
      const int64_t next = int64_t{T} + e;
      if (next <= s.extEnd) {
        *top = static_cast<int32_t>(next);
        return 1;
      }
      s.error = ZB_ERR_PAGE_END;
      return 0;
    }
    default: return 0;
  }
}

int ZbTSetFooter1Pass(UNI_ZB_GLOBAL* g, int32_t T, int32_t m, int32_t* top) {
  // Stored for the extended phase, whose start offset ZbTSetExtZB1Pass derives from it.
  const int64_t remaining = RastersBelowHead(g, T, g->init.pageLength);
  if (!Fits(remaining)) return 0;
  g->init.remainingRasters = static_cast<int32_t>(remaining);
  if (remaining < 0) {
    // The current pass already reaches past the page's end, as the first middle pass of a short page
    // does: only a searched footer can be laid from here, with no rasters left below the head.
    if (g->footer.footerRule != 100) return 0;
    g->init.remainingRasters = 0;
    return g->ops->resetFooter(g, 0, T, m, top);
  }
  return g->ops->resetFooter(g, static_cast<int32_t>(remaining), T, m, top);
}

int32_t ZbTEnterFooter(UNI_ZB_GLOBAL* g) {
  const int32_t p = g->status.phaseIndex;
  g->status.phase = ZB_PHASE_FOOTER;
  g->status.phaseIndex = 0;
  return p;
}

int32_t ZbTFooterPass(const UNI_ZB_GLOBAL* g, int32_t p) {
  return (g->header.moveType == -5 ? g->header.passCount - 1 : 0) + (g->middle.moveType == -5 ? p : 0);
}

int ZbTResetF(UNI_ZB_GLOBAL* g, int32_t remaining, int32_t T, int32_t m, int32_t* top) {
  return ZbTResetFMode(g, remaining, T, m, top, g->zbData.modeIndex);
}

// Entering the footer saves the middle's phaseIndex as p. q counts the moves already taken by
// pattern-driven phases: a -5 header of 8 passes and a -5 middle at p 20 give 27.
int ZbTResetFMode(UNI_ZB_GLOBAL* g, int32_t remaining, int32_t T, int32_t m, int32_t* top, int32_t mode) {
  STATUS_REC& s = g->status;
  const int32_t p = ZbTEnterFooter(g);
  const int32_t q = ZbTFooterPass(g, p);
  int32_t fm = 0;
  if (!ZbTGet1Move(g, q, g->footer.moveType, ZB_PHASE_FOOTER, &fm)) return 0;

  if (g->footer.footerRule == 100) {
    int32_t start = 0;
    if (!ZbTFooterStart(g, T, m, &start)) return 0;
    const int64_t next = int64_t{T} + m;
    // When the next middle pass lies above the searched start, the middle goes on at p and the
    // footer shifts down by f. Example: next 95, footer start -22 and page 100 give f = 95 - 78 +
    // 2 = 19, so the start becomes -3 and footerEnd rises by 19. An extended area grows the page
    // length instead, keeping the same sum.
    if (next < start) {
      s.phase = ZB_PHASE_MIDDLE;
      s.phaseIndex = p;
      const int64_t f = next - (int64_t{g->footer.startRaster} + g->init.pageLength) + 2;
      int64_t grown = (g->setting.extendedArea == 1 ? int64_t{g->init.pageLength} : int64_t{g->footer.startRaster}) + f;
      const int64_t end = int64_t{s.footerEnd} + f;
      if (!Fits(grown) || !Fits(end)) return 0;
      if (g->setting.extendedArea == 1)
        g->init.pageLength = static_cast<int32_t>(grown);
      else
        g->footer.startRaster = static_cast<int32_t>(grown);
      s.footerEnd = static_cast<int32_t>(end);
      start = static_cast<int32_t>(next);
    }
    *top = start;
    return 1;
  }

  // Each mode sets the step t from T to the first footer pass. Some modes also recount the
  // footer's passes from the remaining rasters r.
  int32_t t = 0;
  int32_t r = remaining;
  int32_t mq = 0;
  switch (mode) {
    case 3:
      if (!ZbTGet1Move(g, q, g->middle.moveType, ZB_PHASE_MIDDLE, &mq)) return 0;
      t = mq - 6;
      break;
    case 4:
    case 28:
      t = fm;
      // Example: r 10 becomes 3, giving 34 footer passes.
      r = r > 6 ? r - 7 : 0;
      g->footer.passCount = r + 31;
      break;
    case 8:
      if (g->setting.continuous == 1) {
        if (r > 3) {
          t = r - 3;
        } else {
          t = 0;
          // Setting phaseIndex to 1 makes the next footer move read index 1 instead of 0.
          s.phaseIndex = 1;
        }
      } else {
        t = 11;
        g->footer.passCount = 16;
      }
      break;
    case 10:
      t = fm;
      if (r < 1) r = 1;
      if (t <= 0) return 0;
      // Example: feed 4 and r 13 give 12/4 + 16 = 19 passes.
      g->footer.passCount = (r - 1) / t + 16;
      break;
    case 27:
      if (!ZbTGet1Move(g, q, g->middle.moveType, ZB_PHASE_MIDDLE, &mq)) return 0;
      t = mq;
      break;
    case 29:
    case 52:
    case 53:
      t = fm;
      if (r < 1) r = 1;
      if (t <= 0) return 0;
      g->footer.passCount = (r - 1) / t + 11;
      break;
    case 30:
      t = fm;
      r = r > 5 ? r - 5 : 0;
      g->footer.passCount = r + 23;
      break;
    case 47:
      t = 13;
      g->footer.passCount = 16;
      break;
    case 55:
    case 56:
      t = fm;
      // Remaining counts of 5 or less are treated as 6.
      if (r <= 5) r = 6;
      if (t <= 0) return 0;
      g->footer.passCount = (r - 1) / t + 5;
      break;
    case 58:
    case 59:
    case 63:
    case 68:
      if (!ZbTGet1Move(g, q, g->middle.moveType, ZB_PHASE_MIDDLE, &mq)) return 0;
      t = mq;
      break;
    case 62:
    case 69:
      t = 45;
      break;
    default:
      s.error = ZB_ERR_TABLE;
      return 0;
  }
  return ZbTPlaceFooter(g, T, t, top);
}

// The first footer pass sits at T+step, and its start is stored page-relative so that start plus
// page equals that top. Example: T 80, step 11 and page 100 give top 91 and start -9. A total of
// 20 gives footerEnd 110. Nothing is written on failure.
int ZbTPlaceFooter(UNI_ZB_GLOBAL* g, int32_t T, int32_t step, int32_t* top) {
  const int64_t newTop = int64_t{T} + step;
  const int64_t fstart = newTop - g->init.pageLength;
  if (!Fits(newTop) || !Fits(fstart)) return 0;
  int32_t total = 0;
  if (!ZbTGetMove(g, 0, g->footer.passCount, g->footer.moveType, ZB_PHASE_FOOTER, &total)) return 0;
  const int64_t end = newTop + total - 1;
  if (!Fits(end)) return 0;
  *top = static_cast<int32_t>(newTop);
  g->footer.startRaster = static_cast<int32_t>(fstart);
  g->status.footerEnd = static_cast<int32_t>(end);
  return 1;
}

int ZbTFooterStart(UNI_ZB_GLOBAL* g, int32_t T, int32_t m, int32_t* start) {
  // Saved because ZBTCalcHPF0 shifts the footer start or the page length, and a refused result
  // must be undone.
  const int32_t footerStart = g->footer.startRaster;
  const int32_t pageLength = g->init.pageLength;
  const int32_t footerEnd = g->status.footerEnd;
  if (ZBTCalcHPF0(g, T, m, start)) {
    // A start at or below T always stands. A start above T stands only when its passes there print
    // nothing, or may still print while rasters remain below the head.
    if (*start >= T) return 1;
    // A footer above the head prints as it always has when its passes there print nothing: they are
    // dropped without a move. While that cannot be known yet, it is kept where the current pass leaves
    // rasters below it.
    const int above = FooterAbovePrints(g, *start, T);
    if (above == 0 || (above < 0 && RastersBelowHead(g, T, pageLength) >= 0)) return 1;
  }
  // On a page shorter than the header and footer together the search window opens above the current
  // pass, and the head cannot go back to print there: search again from the current pass, with the
  // footer's end moved down as far.
  g->footer.startRaster = footerStart;
  g->init.pageLength = pageLength;
  // Example: T 90, footer start -22 and page 100 give a lift of 12. The footer's base and its end
  // both move down by 12 before the retry. A failed retry restores all three saved values.
  const int64_t lift = int64_t{T} - (int64_t{footerStart} + pageLength);
  if (lift > 0) {
    int32_t& base = g->setting.extendedArea == 1 ? g->init.pageLength : g->footer.startRaster;
    const int64_t moved = int64_t{base} + lift;
    const int64_t end = int64_t{footerEnd} + lift;
    if (!Fits(moved) || !Fits(end)) return 0;
    base = static_cast<int32_t>(moved);
    g->status.footerEnd = static_cast<int32_t>(end);
    if (ZBTCalcHPF0(g, T, m, start)) return 1;
    g->footer.startRaster = footerStart;
    g->init.pageLength = pageLength;
    g->status.footerEnd = footerEnd;
  }
  // No footer fits below the current pass: the header and middle passes have printed the page when
  // every raster of the flushed page has left the store.
  if (g->status.error == ZB_ERR_NONE && doFormFeed(g)) g->status.error = ZB_ERR_PAGE_END;
  return 0;
}

// Searches for the footer's start among k passes. A holds the next middle pass tops, starting at
// T+m and following middle feeds 1..k-1.
int ZBTCalcHPF0(UNI_ZB_GLOBAL* g, int32_t T, int32_t m, int32_t* start) {
  const int32_t I = g->init.interval;
  const int32_t ol = g->zbData.olCount;
  const int32_t k = I * ol;
  if (k <= 0 || k > ZB_MAX_CANDIDATES) return 0;
  const int64_t page = g->init.pageLength;
  int32_t A[ZB_MAX_CANDIDATES];
  int32_t B[ZB_MAX_CANDIDATES];
  int32_t f0 = 0;
  if (!ZbTGet1Move(g, 0, g->middle.moveType, ZB_PHASE_MIDDLE, &f0)) return 0;
  int64_t a = int64_t{T} + m;
  for (int32_t i = 0; i < k; ++i) {
    if (i > 0) {
      int32_t f = 0;
      if (!ZbTGet1Move(g, i, g->middle.moveType, ZB_PHASE_MIDDLE, &f)) return 0;
      a += f;
    }
    int64_t v = a;
    // Tops at or past the page fold back by whole intervals: with page 100 and interval 2, 103
    // becomes 99 and 100 becomes 98.
    if (v >= page) v -= ((v - page) / I + 1) * I;
    if (!Fits(v)) return 0;
    A[i] = static_cast<int32_t>(v);
  }
  int64_t e = int64_t{g->footer.startRaster} + page;
  // e is the footer's absolute start. b is the first printing raster of the next middle pass.
  const int64_t b = int64_t{T} + m + int64_t{g->zbData.followNozzles} * I;
  int64_t bb = e - 1;
  for (int32_t i = 0; i < k; ++i) {
    if (i > 0) {
      int32_t f = 0;
      if (!ZbTGet1Move(g, i, g->footer.moveType, ZB_PHASE_FOOTER, &f)) return 0;
      bb += f;
    }
    // B[i] starts at e-1 and adds footer feeds 1..i. Candidates are refused when they, or they
    // offset by b-e+2, leave 32 bits.
    if (!Fits(bb + (b - e) + 2) || !Fits(bb)) return 0;
    B[i] = static_cast<int32_t>(bb);
  }
  int64_t at = 0;
  if (!ZbSearchFooterStart(PrintingNozzles(g), k, A, B, ol, e, b, &at)) return 0;
  // The found start replaces e by shifting the footer's page-relative start, or the page length
  // with an extended area: e 78 and a result of 81 move the start from -22 to -19.
  const int64_t steps = at - e;
  e = at;
  if (g->setting.extendedArea == 1) {
    const int64_t v = int64_t{g->init.pageLength} + steps;
    if (!Fits(v)) return 0;
    g->init.pageLength = static_cast<int32_t>(v);
  } else {
    const int64_t v = int64_t{g->footer.startRaster} + steps;
    if (!Fits(v)) return 0;
    g->footer.startRaster = static_cast<int32_t>(v);
  }
  *start = static_cast<int32_t>(e);
  return 1;
}

namespace {

// Extra offset of the extended start, by extData's mode. Mode 1 gives 4 for rem 3 and 6 for rem 9.
// Modes 24 and 25 give 5 for rem 0 and 7 for rem 7. Unknown modes fail.
int ExtStartByIndex(UNI_ZB_GLOBAL* g, int64_t rem, int64_t* c) {
  switch (g->extData.modeIndex) {
    case 1: *c = rem <= 5 ? rem + 1 : 6; return 1;
    case 18: *c = rem; return 1;
    case 24:
    case 25: *c = rem == 0 ? 5 : (rem - 1) % 5 + 6; return 1;
    case 26:
    case 27: *c = rem <= 5 ? rem : (rem - 1) % 5 + 6; return 1;
    case 29:
    case 30:
    case 39: *c = rem + 2; return 1;
    default: return 0;
  }
}

}  // namespace

int ZbTSetExtZB1Pass(UNI_ZB_GLOBAL* g, int32_t T, int32_t* top) {
  return ZbTSetExtZB1PassBy(g, T, top, ExtStartByIndex);
}

// The phase switches to extended before any check, so it stays set on failure. byIndex is
// consulted only for footer rule -200.
int ZbTSetExtZB1PassBy(UNI_ZB_GLOBAL* g, int32_t T, int32_t* top,
                       int (*byIndex)(UNI_ZB_GLOBAL* g, int64_t remaining, int64_t* count)) {
  STATUS_REC& s = g->status;
  s.phase = ZB_PHASE_EXTENDED;
  s.phaseIndex = 0;
  const int32_t w = g->extended.footerRule;
  const int64_t rem = g->init.remainingRasters;
  int64_t c = 0;
  if (w == -200) {
    if (!byIndex(g, rem, &c)) return 0;
  } else if (w >= 0) {
    c = w;
  } else {
    // Another negative rule caps the offset: w -4 gives 4 for rem 10 and 2 for rem 2.
    c = rem < -int64_t{w} ? rem : -int64_t{w};
  }
  // The first extended pass sits one extended block plus the offset below T.
  const int64_t t = int64_t{T} + g->extData.nozzleBlock + c;
  if (!Fits(t)) return 0;
  *top = static_cast<int32_t>(t);
  return 1;
}
