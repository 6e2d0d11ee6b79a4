// The segment scheduler: feeds by move type, segment set-ups, the middle start and footer searches
// (the framework's, on segment records), segment ends and head-position tables, the head-position
// driver, the footer reset with its table modes and rules, the second middle, the mask hand-over and the
// start of the extended weave. Positions are summed wide and refused when they leave 32 bits.
#include <climits>

#include "seg_steps.h"

namespace plugin_c {

namespace {

// Every position is summed in 64 bits and checked here before it is narrowed to a 32-bit field.
bool Fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// A table value the scheduler cannot use: status 8.
int Bad(UNI_ZB_GLOBAL* g) {
  // Callers end with `return Bad(g)`. The error remains set unless later code clears it, as the
  // start search of mode index 41 does.
  g->core.status.error = ZB_ERR_TABLE;
  return 0;
}

// The nozzles that print in the coverage searches of a mode entry.
ZbNozzleRange PrintingNozzles(const ZB_SEGMODE_REC& e) {
  return ZbNozzleRange{e.interval, e.followNozzles,
                       e.followNozzles + e.overlapNozzles + e.nozzleBlock + e.splitNozzles + e.extraNozzles};
}

int LoadPattern(UNI_ZB_GLOBAL* g, int table, ZBTPATTERN_REC* p) {
  // An id of -1 means no table is used. A pattern that is already loaded is not read again.
  if (p->id == -1 || p->values) return 1;
  return ReadTable(&g->core, p->id, ZbGetTable(g->core.host, table), p);
}

// Move and mask patterns of a segment; mask values of up to four passes serve both bytes.
int LoadPatterns(UNI_ZB_GLOBAL* g, int32_t s) {
  ZBTSEG_REC& r = g->segs[s];
  // `fresh` is taken before loading, so the low byte is copied into the high byte only on the call
  // that first loads the values. For example, 0x0003 becomes 0x0303 once, not again on later
  // calls.
  const bool fresh = !r.maskPattern.values;
  if (!LoadPattern(g, 101, &r.movePattern) || !LoadPattern(g, 102, &r.maskPattern)) return 0;
  if (fresh && g->modes[s].olCount <= 4) {
    for (int32_t i = 0; i < r.maskPattern.count; ++i) {
      const uint16_t v = r.maskPattern.values[i];
      r.maskPattern.values[i] = static_cast<uint16_t>((v << 8) | v);
    }
  }
  return 1;
}

int32_t Interval(const UNI_ZB_GLOBAL* g) { return g->core.init.interval; }

int SetPosTable(UNI_ZB_GLOBAL* g, int32_t s, int32_t first) { return ZbTSetSegPosTable(g, s, first); }

// Extended start by the extended index (start rule -200).
int ExtStartByIndex(UNI_ZB_GLOBAL* g, int64_t r, int64_t* c) {
  // c is derived from the remaining rasters r by the extended mode index. For example, index 24
  // with r = 0 gives 5 and with r = 7 gives 7, and index 1 with r = 10 gives 6. An unlisted index
  // returns 0, which the caller turns into a table error.
  switch (g->modes[SEG_EXTENDED].modeIndex) {
    case 1: *c = r + 1 < 6 ? r + 1 : 6; return 1;
    case 18: *c = r; return 1;
    case 24: case 25: case 44: case 48: *c = r == 0 ? 5 : (r - 1) % 5 + 6; return 1;
    case 26: case 46: *c = r <= 5 ? r : (r - 1) % 5 + 6; return 1;
    case 29: case 30: case 39: *c = r + 2; return 1;
    case 41: {
      // The middle positions from its start, feed by feed, while the middle would go on.
      int64_t pos = g->segs[SEG_MIDDLE].start;
      int32_t last = 0;
      // This walks the middle's feeds from pass 1 while the next position stays above footerStart,
      // keeping the last feed. It stops at the first zero feed or failure. The error is then
      // cleared, because a failing move lookup would have set it.
      for (int32_t i = 1; i < INT32_MAX; ++i) {
        int32_t f = 0;
        if (!ZbTGet1Move(g, i, SEG_MIDDLE, &f) || f <= 0 || pos + f >= g->footerStart) break;
        pos += f;
        last = f;
      }
      g->core.status.error = 0;
      *c = r + 4 + (last == 13 ? 8 : 0);
      return 1;
    }
    default: return 0;
  }
}

// The first pass of the extended weave below the head top T.
int ExtendedStart(UNI_ZB_GLOBAL* g, int32_t T, int32_t* top) {
  const int32_t rule = g->segs[SEG_EXTENDED].rule;
  const int64_t r = g->core.init.remainingRasters;
  int64_t c = 0;
  // Rule -200 goes by the mode index. A negative rule caps r at its size, so rule -4 with r 10
  // gives 4 and with r 2 gives 2. A rule of zero or more is used as c directly.
  if (rule == -200) {
    if (!ExtStartByIndex(g, r, &c)) return Bad(g);
  } else if (rule < 0) {
    c = r < -int64_t{rule} ? r : -int64_t{rule};
  } else {
    c = rule;
  }
  const int64_t t = int64_t{T} + g->modes[SEG_EXTENDED].nozzleBlock + c;
  // A start above the head top, which would need a negative c, is refused along with one that
  // overflows.
  if (!Fits(t) || t < T) return Bad(g);
  STATUS_REC& s = g->core.status;
  s.phase = SEG_EXTENDED;
  s.phaseIndex = 0;
  g->segs[SEG_EXTENDED].start = static_cast<int32_t>(t);
  if (!SetPosTable(g, SEG_EXTENDED, 1)) return Bad(g);
  *top = static_cast<int32_t>(t);
  return 1;
}

// The footer placed `adj` below the head top T with fp passes; the second middle follows it.
int PlaceFooter(UNI_ZB_GLOBAL* g, int32_t T, int64_t adj, int64_t fp, int32_t firstIndex, int32_t* top) {
  // The pass count is stored before its moves are summed, because ZbTGetMove sums the moves of
  // passes 1 up to fp.
  if (adj < 0 || fp < 0 || !Fits(fp)) return Bad(g);
  const int64_t start = int64_t{T} + adj;
  ZBTSEG_REC& f = g->segs[SEG_FOOTER];
  f.passCount = static_cast<int32_t>(fp);
  int32_t total = 0;
  if (!ZbTGetMove(g, 1, f.passCount, SEG_FOOTER, &total)) return 0;
  const int64_t end = start + total;
  if (!Fits(start) || !Fits(end)) return Bad(g);
  g->footerStart = f.start = static_cast<int32_t>(start);
  g->footerEnd = f.end = static_cast<int32_t>(end);
  g->segs[SEG_SECOND_MIDDLE].start = g->footerEnd;
  STATUS_REC& s = g->core.status;
  // The second middle's position table continues the pass numbering after the footer's fp passes.
  const int64_t secondFirst = fp + s.passCounter + 1;
  if (!Fits(secondFirst) || !SetPosTable(g, SEG_FOOTER, 1) ||
      !SetPosTable(g, SEG_SECOND_MIDDLE, static_cast<int32_t>(secondFirst)))
    return Bad(g);
  // Masks are handed over from the middle to the footer, offset by the pass counter. From the
  // footer to the second middle they are offset by fp, but only when the second middle has passes.
  if (!ZbTSegFooterPos(g, SEG_MIDDLE, SEG_FOOTER, s.passCounter)) return 0;
  if (g->segs[SEG_SECOND_MIDDLE].passCount > 0 &&
      !ZbTSegFooterPos(g, SEG_FOOTER, SEG_SECOND_MIDDLE, static_cast<int32_t>(fp)))
    return 0;
  s.phase = SEG_FOOTER;
  s.phaseIndex = firstIndex;
  *top = f.start;
  return 1;
}

// The first footer position by the coverage search (footer rule 100): *start, the footer moved down
// by the steps the search took.
int FooterSearch(UNI_ZB_GLOBAL* g, int32_t T, int32_t m, int32_t* start) {
  const ZB_SEGMODE_REC& e = g->modes[SEG_MIDDLE];
  const int32_t I = e.interval;
  const int32_t ol = e.olCount;
  const int32_t k = I * ol;
  if (k <= 0 || k > ZB_SEARCH_MAX_PASSES) return Bad(g);
  const int64_t page = g->core.init.pageLength;
  int32_t A[ZB_SEARCH_MAX_PASSES];
  int32_t B[ZB_SEARCH_MAX_PASSES];
  // A holds the positions of the next k middle passes. A position at or below the page is pulled
  // back by whole intervals. For example, with page 100 and interval 4, 105 becomes 97 and 100
  // becomes 96.
  int64_t a = int64_t{T} + m;
  for (int32_t i = 0; i < k; ++i) {
    if (i > 0) {
      int32_t f = 0;
      if (!ZbTGet1Move(g, i, SEG_MIDDLE, &f)) return 0;
      a += f;
    }
    int64_t v = a;
    if (v >= page) v -= ((v - page) / I + 1) * I;
    if (!Fits(v)) return Bad(g);
    A[i] = static_cast<int32_t>(v);
  }
  // The footer never starts above the head of the last middle pass.
  const int64_t e0 = g->segs[SEG_FOOTER].start > T ? g->segs[SEG_FOOTER].start : T;
  const int64_t bound = int64_t{T} + m + int64_t{e.followNozzles} * I;
  // B holds the footer's pass positions, starting one raster above e0 and advancing by the
  // footer's feeds.
  int64_t bb = e0 - 1;
  for (int32_t i = 0; i < k; ++i) {
    if (i > 0) {
      int32_t f = 0;
      if (!ZbTGet1Move(g, i, SEG_FOOTER, &f)) return 0;
      bb += f;
    }
    // Each entry is also refused when adding the search span (bound - e0 + 2) to it would
    // overflow.
    if (!Fits(bb) || !Fits(bb + (bound - e0) + 2)) return Bad(g);
    B[i] = static_cast<int32_t>(bb);
  }
  int64_t at = 0;
  if (!ZbSearchFooterStart(PrintingNozzles(e), k, A, B, ol, e0, bound, &at)) {
    g->core.status.error = ZB_ERR_PASS;
    return 0;
  }
  // In the extended area the page is lengthened by the steps the search moved. Otherwise the
  // footer itself is moved to the found start.
  const int64_t steps = at - e0;
  if (g->core.setting.extendedArea == 1) {
    if (!Fits(page + steps)) return Bad(g);
    g->core.init.pageLength = static_cast<int32_t>(page + steps);
  } else {
    g->segs[SEG_FOOTER].start = static_cast<int32_t>(at);
  }
  *start = static_cast<int32_t>(at);
  return 1;
}

// The footer reset at the end of the middle (segment 5 without passes): the footer's place and pass
// count by its rule.
int ResetFooter(UNI_ZB_GLOBAL* g, int32_t rest, int32_t T, int32_t m, int32_t* top) {
  STATUS_REC& s = g->core.status;
  const ZBTSEG_REC& footer = g->segs[SEG_FOOTER];
  const int32_t I = Interval(g);
  const int32_t ol = g->modes[SEG_FOOTER].olCount;
  const int32_t rule = footer.rule;
  const int32_t p = s.phaseIndex;
  // b is the pass index used for footer feeds. It is the last header pass when the header moves by
  // pattern, plus the phase index when the middle does.
  const int32_t b = (g->segs[SEG_HEADER].moveType == -5 ? g->segs[SEG_HEADER].passCount - 1 : 0) +
                    (g->segs[SEG_MIDDLE].moveType == -5 ? p : 0);
  int64_t fp = footer.passCount;
  int64_t adj = 0;
  int32_t firstIndex = 0;
  auto feed = [&](int32_t pass, int32_t seg, int64_t* out) {
    int32_t f = 0;
    if (!ZbTGet1Move(g, pass, seg, &f)) return false;
    *out = f;
    return true;
  };
  if (rule == SEG_RULE_SEARCH) {
    int32_t start = 0;
    if (!FooterSearch(g, T, m, &start)) return 0;
    const int64_t next = int64_t{T} + m;
    // If the next middle pass still lies above the found start, the middle prints once more. The
    // footer start, or the page length in the extended area, grows by next - footer start + 2, and
    // the head goes to next.
    if (next < start) {
      // The middle goes on for one more pass; the footer moves down with it.
      const int64_t grow = next - g->segs[SEG_FOOTER].start + 2;
      if (g->core.setting.extendedArea == 1) {
        if (!Fits(int64_t{g->core.init.pageLength} + grow)) return Bad(g);
        g->core.init.pageLength += static_cast<int32_t>(grow);
      } else {
        if (!Fits(int64_t{g->segs[SEG_FOOTER].start} + grow)) return Bad(g);
        g->segs[SEG_FOOTER].start += static_cast<int32_t>(grow);
      }
      g->footerStart = g->segs[SEG_FOOTER].start;
      *top = static_cast<int32_t>(next);
      return 1;
    }
    adj = int64_t{start} - T;
  } else if (rule >= 101 && rule <= 105) {
    // r counts the remaining rasters beyond the first interval: rest 10 with interval 4 gives 7,
    // and any rest below the interval gives 0.
    const int64_t r = rest < I ? 0 : int64_t{rest} - I + 1;
    switch (rule) {
      case 101:
      case 102:
        if (!feed(b, SEG_FOOTER, &adj)) return 0;
        if (adj <= 0) return Bad(g);
        // For example, with interval 2, overlap 2, r 7 and feed 3, rule 101 gives 4 + 2 - 1 = 5
        // passes and rule 102 gives 2 + 4 = 6.
        fp = rule == 101 ? int64_t{I} * ol + r / adj - 1 : r / adj + int64_t{I} * ol;
        break;
      case 103:
        fp = int64_t{I} * ol;
        // The footer is offset by the feed of the pass-counter position within one cycle of
        // interval times overlap passes.
        if (fp <= 0 || !feed(Mod(s.passCounter, static_cast<int32_t>(fp)), SEG_FOOTER, &adj)) return Bad(g);
        break;
      case 104:
        if (!feed(0, SEG_FOOTER, &adj)) return 0;
        break;
      default:
        adj = int64_t{m} - I;
        break;
    }
  } else if (rule < 100) {
    int64_t r = rest;
    switch (g->modes[SEG_FOOTER].modeIndex) {
      case 3: case 74:
        if (!feed(b, SEG_MIDDLE, &adj)) return 0;
        adj -= 6;
        break;
      case 4: case 28: case 72: case 75:
        if (!feed(b, SEG_FOOTER, &adj)) return 0;
        // For example, r 20 becomes 13, giving a footer of 44 passes.
        r = r > 6 ? r - 7 : 0;
        fp = r + 31;
        break;
      case 8: case 76:
        if (g->core.setting.continuous == 1) {
          // With fewer than four rasters left, the footer starts at the head top and its pass
          // index begins at 1.
          if (r < 4) {
            adj = 0;
            firstIndex = 1;
          } else {
            adj = r - 3;
          }
        } else {
          adj = 11;
          fp = 16;
        }
        break;
      case 10: case 29: case 52: case 53: case 70: case 55: case 56: {
        if (!feed(b, SEG_FOOTER, &adj)) return 0;
        const int32_t mode = g->modes[SEG_FOOTER].modeIndex;
        const bool late = mode == 55 || mode == 56;
        if (late ? r < 6 : r < 1) r = late ? 6 : 1;
        if (adj <= 0) return Bad(g);
        // For example, mode 10 with r 13 and feed 4 gives 3 + 16 = 19 passes. Modes 55 and 56
        // raise r to at least 6, and the others to at least 1.
        fp = (r - 1) / adj + (mode == 10 ? 16 : late ? 5 : 11);
        break;
      }
      case 30:
        if (!feed(b, SEG_FOOTER, &adj)) return 0;
        r = r > 5 ? r - 5 : 0;
        fp = r + 23;
        break;
      case 47:
        adj = 13;
        fp = 16;
        break;
      case 27: case 58: case 59: case 63: case 68: case 86:
        if (!feed(b, SEG_MIDDLE, &adj)) return 0;
        break;
      case 62: case 69:
        adj = 45;
        break;
      case 81: case 83:
        adj = int64_t{m} - I;
        break;
      default:
        return Bad(g);
    }
  } else {
    return Bad(g);
  }
  return PlaceFooter(g, T, adj, fp, firstIndex, top);
}

// The footer and the second middle when segment 5 has passes (segment mode): their starts by the
// second-middle rules.
int ZbTSegFooterStep(UNI_ZB_GLOBAL* g, int32_t T, int32_t m, int32_t* top) {
  STATUS_REC& s = g->core.status;
  ZBTSEG_REC& footer = g->segs[SEG_FOOTER];
  const int32_t I = Interval(g);
  const int32_t fp = footer.passCount;
  int64_t adj = m;
  int32_t f = 0;
  // The offset below the head top defaults to the middle feed m. Rule -400 keeps the earlier
  // footerStart, -302 uses the footer's first feed, -301 uses the feed at the pass counter modulo
  // the footer pass count, and -300 uses m minus the interval. A rule of zero or more is the
  // offset itself.
  switch (footer.rule) {
    case -400: adj = int64_t{g->footerStart} - T; break;
    case -302:
      if (!ZbTGet1Move(g, 0, SEG_FOOTER, &f)) return 0;
      adj = f;
      break;
    case -301:
      if (fp <= 0) return Bad(g);
      if (!ZbTGet1Move(g, Mod(s.passCounter, fp), SEG_FOOTER, &f)) return 0;
      adj = f;
      break;
    case -300: adj = int64_t{m} - I; break;
    case -200: break;
    default:
      if (footer.rule < 0) return Bad(g);
      adj = footer.rule;
      break;
  }
  if (adj < 0 || fp < 0) return Bad(g);
  const int64_t start = int64_t{T} + adj;
  int32_t total = 0;
  if (!ZbTGetMove(g, 1, fp, SEG_FOOTER, &total)) return 0;
  const int64_t end = start + total;
  if (!Fits(start) || !Fits(end)) return Bad(g);
  g->footerStart = footer.start = static_cast<int32_t>(start);
  g->footerEnd = footer.end = static_cast<int32_t>(end);
  ZBTSEG_REC& second = g->segs[SEG_SECOND_MIDDLE];
  int64_t secondStart = end;
  // The second middle starts at the footer end unless its own rule is -301. In that case it starts
  // at the footer start plus its first feed.
  if (second.rule == -301) {
    if (!ZbTGet1Move(g, 0, SEG_SECOND_MIDDLE, &f)) return 0;
    secondStart = start + f;
  }
  if (!Fits(secondStart)) return Bad(g);
  second.start = static_cast<int32_t>(secondStart);
  const int64_t secondFirst = int64_t{fp} + s.passCounter + 1;
  if (!Fits(secondFirst) || !SetPosTable(g, SEG_FOOTER, 1) ||
      !SetPosTable(g, SEG_SECOND_MIDDLE, static_cast<int32_t>(secondFirst)))
    return Bad(g);
  const ZB_SEGMODE_REC& e3 = g->modes[SEG_FOOTER];
  const int32_t k = e3.interval * e3.olCount;
  if (k <= 0) return Bad(g);
  // Both hand-over offsets are reduced modulo the footer's cycle of interval times overlap passes.
  if (!ZbTSegFooterPos(g, SEG_MIDDLE, SEG_FOOTER, Mod(s.passCounter, k)) ||
      !ZbTSegFooterPos(g, SEG_FOOTER, SEG_SECOND_MIDDLE, Mod(fp, k)))
    return 0;
  s.phase = SEG_FOOTER;
  s.phaseIndex = 0;
  *top = footer.start;
  return 1;
}

// The middle reaches the footer: the footer's first pass.
int ZbTSetFooter1Pass(UNI_ZB_GLOBAL* g, int32_t T, int32_t m, int32_t* top) {
  STATUS_REC& s = g->core.status;
  // A footer that moves by -4 would start below the page. The extended weave takes over only when
  // it is within the last segment and has passes; otherwise the page ends.
  if (g->segs[SEG_FOOTER].moveType == -4) {
    // A footer that moves like the middle starts below the page: the page ends there, or the extended
    // weave takes over.
    if (g->seg.lastSegment >= SEG_EXTENDED && g->segs[SEG_EXTENDED].passCount > 0) return ExtendedStart(g, T, top);
    s.error = ZB_ERR_PAGE_END;
    return 0;
  }
  const int32_t I = Interval(g);
  // The remaining rasters are interval + page length - interval × nozzle count - T - 1. For
  // example, with interval 4, page 1000, 180 nozzles and T 250, this is 33.
  const int64_t rest = int64_t{I} + g->core.init.pageLength - int64_t{I} * g->core.head->count - T - 1;
  if (rest < 0 || !Fits(rest)) return Bad(g);
  g->core.init.remainingRasters = static_cast<int32_t>(rest);
  if (g->segs[SEG_SECOND_MIDDLE].passCount <= 0) return ResetFooter(g, static_cast<int32_t>(rest), T, m, top);
  return ZbTSegFooterStep(g, T, m, top);
}

}  // namespace

int32_t HeadNozzles(const ZB_SEGMODE_REC& e) {
  // Unlike PrintingNozzles, this leaves out the extra nozzles.
  return e.nozzleBlock + e.overlapNozzles + e.followNozzles + e.splitNozzles;
}

int ZbTGet1Move(UNI_ZB_GLOBAL* g, int32_t p, int32_t s, int32_t* feed) {
  *feed = 0;
  if (s < 0 || s >= SEG_COUNT || p < 0) return Bad(g);
  const ZBTSEG_REC& r = g->segs[s];
  const ZB_SEGMODE_REC& e = g->modes[s];
  int32_t f = 0;
  switch (r.moveType) {
    // Move types -1, -2 and -3 are fixed feeds of 1, 3 and 5 rasters. Type -9 does not move, and
    // type -8 feeds the segment's own block.
    case -1: f = 1; break;
    case -2: f = 3; break;
    case -3: f = 5; break;
    case -4:
      // The middle and the extended weave feed one nozzle block. The header and footer borrow the
      // middle's feed for the same pass.
      if (s == SEG_MIDDLE || s == SEG_EXTENDED) f = e.nozzleBlock;
      else if (s == SEG_HEADER || s == SEG_FOOTER) return ZbTGet1Move(g, p, SEG_MIDDLE, feed);
      else return Bad(g);
      break;
    case -5:
      if (r.movePattern.count <= 0 || !r.movePattern.values) return Bad(g);
      f = r.movePattern.values[p % r.movePattern.count];
      break;
    case -6:
      if (e.olCount <= 0) return Bad(g);
      // The head advances one raster after every olCount-th pass: with ol 3, passes 2, 5 and 8
      // move.
      f = (p + 1) % e.olCount == 0 ? 1 : 0;
      break;
    case -7:
      // The moves of the nearest earlier segment that prints.
      for (int32_t t = s - 1; t >= 0; --t)
        if (g->segs[t].passCount >= 1) return ZbTGet1Move(g, p, t, feed);
      return Bad(g);
    case -8: f = e.nozzleBlock; break;
    case -9: f = 0; break;
    default: return Bad(g);
  }
  if (f < 0) return Bad(g);
  *feed = f;
  return 1;
}

// This sums the feeds of the half-open pass range [first, end), and an empty range succeeds with
// 0.
int ZbTGetMove(UNI_ZB_GLOBAL* g, int32_t first, int32_t end, int32_t s, int32_t* total) {
  *total = 0;
  if (s < 0 || s >= SEG_COUNT) return Bad(g);
  if (int64_t{end} - first < 1) return 1;
  const int32_t type = g->segs[s].moveType;
  int64_t sum = 0;
  const bool constant = (type >= -3 && type <= -1) || type == -8 || type == -9 ||
                        (type == -4 && (s == SEG_MIDDLE || s == SEG_EXTENDED));
  if (constant) {
    int32_t f = 0;
    if (!ZbTGet1Move(g, first, s, &f)) return 0;
    // Constant move types multiply instead of looping. For example, type -2 from pass 1 to pass 5
    // gives 4 × 3 = 12.
    sum = (int64_t{end} - first) * f;
  } else {
    for (int64_t p = first; p < end; ++p) {
      int32_t f = 0;
      if (!ZbTGet1Move(g, static_cast<int32_t>(p), s, &f)) return 0;
      sum += f;
      // A running sum past 32 bits is refused at once, so a long pattern cannot wrap.
      if (sum > INT32_MAX) return Bad(g);
    }
  }
  if (!Fits(sum)) return Bad(g);
  *total = static_cast<int32_t>(sum);
  return 1;
}

int SetSegHeaderRec(UNI_ZB_GLOBAL* g, int32_t s, int32_t param, int32_t first) {
  ZBTSEG_REC& r = g->segs[s];
  const ZB_SEGMODE_REC& e = g->modes[param];
  const ZB_SEGMODE_REC& own = g->modes[s];
  const int32_t I = own.interval;
  r.segment = s;
  r.paramSegment = param;
  if (!LoadPatterns(g, s)) return 0;
  // A header that moves like the middle needs the middle's pattern before the middle is set up.
  if (r.moveType == -4 && !LoadPatterns(g, SEG_MIDDLE)) return 0;
  int64_t start = 0;
  // When the header segment does not move, this segment gets no passes and its start is only the
  // top skip.
  if (g->segs[SEG_HEADER].moveType == -9) {
    r.passCount = 0;
  } else {
    if (r.passCount == SEG_PASSES_COMPUTED) r.passCount = own.olCount * I;
    if (r.passCount < 0) return 0;
    int32_t sum = 0;
    if (!ZbTGetMove(g, 0, r.passCount - 1, s, &sum)) return 0;
    // The start is placed so the header's last pass meets the middle's follow nozzles. For
    // example, feeds summing to 10 with interval 2 and 3 follow nozzles give -(10 + 1 - 2 + 6) =
    // -15.
    start = -(int64_t{sum} + 1 - I + int64_t{I} * e.followNozzles);
  }
  start += g->x.topSkip;
  // A segment after the first one set up starts where the segment before it ends: its start plus
  // the moves of all its passes.
  if (first < s) {
    const ZBTSEG_REC& before = g->segs[s - 1];
    int32_t sum = 0;
    if (!ZbTGetMove(g, 0, before.passCount, s - 1, &sum)) return 0;
    start = int64_t{before.start} + sum;
  }
  if (!Fits(start)) return 0;
  r.start = static_cast<int32_t>(start);
  // In continuous mode every header starts at 0 and feeds one raster per pass or per overlap
  // cycle.
  if (g->core.setting.continuous == 1) {
    r.start = 0;
    r.moveType = own.olCount < 2 ? -1 : -6;
  }
  return 1;
}

int SetSegZBRec(UNI_ZB_GLOBAL* g, int32_t s, int32_t param) {
  ZBTSEG_REC& r = g->segs[s];
  r.segment = s;
  r.paramSegment = param;
  if (!LoadPatterns(g, s)) return 0;
  // A count of the segment-mode table stays; the middle has no end of its own.
  if (r.passCount == SEG_PASSES_COMPUTED || s == SEG_MIDDLE) r.passCount = SEG_PASSES_UNBOUNDED;
  return r.passCount >= 0;
}

int SetSegFooderRec(UNI_ZB_GLOBAL* g, int32_t s, int32_t param) {
  ZBTSEG_REC& r = g->segs[s];
  const ZB_SEGMODE_REC& own = g->modes[s];
  r.segment = s;
  r.paramSegment = param;
  // The footer uses the middle's mask table, so the id is copied before loading.
  r.maskPattern.id = g->segs[SEG_MIDDLE].maskPattern.id;
  if (!LoadPatterns(g, s)) return 0;
  if (r.passCount == SEG_PASSES_COMPUTED) r.passCount = own.olCount * own.interval;
  if (r.passCount < 0) return 0;
  const int64_t start =
      int64_t{g->core.init.pageLength} - int64_t{own.interval} * HeadNozzles(g->modes[SEG_MIDDLE]);
  if (!Fits(start)) return 0;
  r.start = static_cast<int32_t>(start);
  if (g->core.setting.continuous == 1) r.moveType = own.olCount < 2 ? -1 : -6;
  return 1;
}

int SetSegExtZBRec(UNI_ZB_GLOBAL* g, int32_t s, int32_t param) {
  ZBTSEG_REC& r = g->segs[s];
  const ZB_SEGMODE_REC& own = g->modes[s];
  r.segment = s;
  r.paramSegment = param;
  // In the extended area, a move pattern configured for the extended weave is refused. The
  // extended weave always moves like the middle.
  if (g->core.setting.extendedArea == 1 && r.movePattern.id != -1) return 0;
  r.moveType = -4;
  r.movePattern.id = -1;
  if (!LoadPatterns(g, s)) return 0;
  const int64_t start = int64_t{g->core.init.pageLength} - int64_t{own.interval} * HeadNozzles(own);
  if (!Fits(start)) return 0;
  r.start = static_cast<int32_t>(start);
  if (r.passCount == SEG_PASSES_COMPUTED) r.passCount = SEG_PASSES_UNBOUNDED;
  return r.passCount >= 0;
}

int SetSegNoZBRec(UNI_ZB_GLOBAL* g, int32_t s, int32_t param) {
  ZBTSEG_REC& r = g->segs[s];
  r.segment = s;
  r.paramSegment = param;
  r.start = 0;
  // The first header gets no passes; other segments get one pass per printable raster.
  r.passCount = s == SEG_FIRST_HEADER ? 0 : g->core.init.printableLength;
  return LoadPatterns(g, s);
}

int ZbTGetZBPass(UNI_ZB_GLOBAL* g) {
  ZBTSEG_REC& middle = g->segs[SEG_MIDDLE];
  if (g->core.init.zebrin != ZB_SEL_ON) {
    middle.start = 0;
    return 1;
  }
  // In segment mode the first header prints alone when the header has no passes.
  const int32_t h = g->x.segmentMode && g->segs[SEG_HEADER].passCount <= 0 ? SEG_FIRST_HEADER : SEG_HEADER;
  const ZBTSEG_REC& header = g->segs[h];
  if (header.passCount <= 0) {
    // No header at all: the middle starts where the header would have.
    middle.start = header.start;
    return 1;
  }
  const ZB_SEGMODE_REC& e = g->modes[SEG_MIDDLE];
  const int32_t I = e.interval;
  const int32_t ol = e.olCount;
  const int32_t k = I * ol;
  if (k <= 0 || k > ZB_SEARCH_MAX_PASSES) return 0;
  int32_t total = 0;
  if (!ZbTGetMove(g, 0, header.passCount - 1, h, &total)) return 0;
  const int64_t L = int64_t{header.start} + total;
  int32_t f = 0;
  if (!ZbTGet1Move(g, 0, SEG_MIDDLE, &f)) return 0;
  int32_t A[ZB_SEARCH_MAX_PASSES];
  int32_t B[ZB_SEARCH_MAX_PASSES];
  // A holds the lowest raster reached by the first k header passes: the start plus interval × head
  // nozzles, advanced by the header's feeds.
  int64_t below = int64_t{header.start} + int64_t{I} * HeadNozzles(e);
  for (int32_t i = 0; i < k; ++i) {
    if (i > 0) {
      int32_t f0 = 0;
      if (!ZbTGet1Move(g, i - 1, h, &f0)) return 0;
      below += f0;
    }
    if (!Fits(below)) return 0;
    A[i] = static_cast<int32_t>(below);
  }
  // B holds the first k middle positions, starting one middle feed below the header's last pass L.
  int64_t b = L + f;
  for (int32_t i = 0; i < k; ++i) {
    if (i > 0) {
      int32_t m = 0;
      if (!ZbTGet1Move(g, i, SEG_MIDDLE, &m)) return 0;
      b += m;
    }
    // Checking L + f here covers the narrowing of d below, which the loop reaches because k is at
    // least 1.
    if (!Fits(b) || !Fits(L + f)) return 0;
    B[i] = static_cast<int32_t>(b);
  }
  int32_t d = static_cast<int32_t>(L + f);
  if (!ZbSearchMiddleStart(PrintingNozzles(e), k, A, B, ol, static_cast<int32_t>(L), &d)) {
    g->core.status.error = ZB_ERR_PASS;
    return 0;
  }
  middle.start = d;
  return 1;
}

int ZbTSetSegPosTable(UNI_ZB_GLOBAL* g, int32_t s, int32_t first) {
  ZBTSEG_REC& r = g->segs[s];
  const ZB_SEGMODE_REC& e = g->modes[s];
  // The table holds two cycles of interval × overlap positions of the parameter segment. For
  // example, interval 2 with overlap 2 gives 8 entries: its start, then each later entry advanced
  // by the feed of pass first + i - 1.
  const int64_t count = int64_t{e.olCount} * e.interval * 2;
  if (count < 0 || count > SEG_POS_MAX) return 0;
  const int32_t p = r.paramSegment;
  if (p < 0 || p >= SEG_COUNT) return 0;
  int64_t pos = g->segs[p].start;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) {
      int32_t f = 0;
      if (!ZbTGet1Move(g, first + i - 1, p, &f)) return 0;
      pos += f;
    }
    if (!Fits(pos)) return 0;
    r.headPos[i] = static_cast<int32_t>(pos);
  }
  r.headCount = static_cast<int32_t>(count);
  return 1;
}

int SetInitAdd(UNI_ZB_GLOBAL* g) {
  const int64_t page = g->core.init.pageLength;
  const int64_t printable = g->core.init.printableLength;
  if (g->core.init.zebrin != ZB_SEL_ON) {
    for (ZBTSEG_REC& r : g->segs) r.end = r.limit = static_cast<int32_t>(printable);
    return 1;
  }
  const int32_t I = Interval(g);
  const int64_t H = HeadNozzles(g->modes[SEG_MIDDLE]);
  ZBTSEG_REC& footer = g->segs[SEG_FOOTER];
  // Under the search rule the footer keeps its earlier start. Otherwise it starts (H - 1)
  // intervals above the page end.
  int64_t start = footer.rule != SEG_RULE_SEARCH ? page - I * (H - 1) : footer.start;
  int64_t end = 0;
  if (footer.moveType == -4) {
    // A footer that moves by -4 starts and ends (H - 1) intervals below the page.
    start = end = page + I * (H - 1);
  } else {
    int32_t total = 0;
    if (!ZbTGetMove(g, 1, footer.passCount, SEG_FOOTER, &total)) return 0;
    end = start + total;
  }
  if (!Fits(start) || !Fits(end)) return 0;
  g->footerStart = static_cast<int32_t>(start);
  g->footerEnd = static_cast<int32_t>(end);
  for (int32_t s = 0; s < SEG_COUNT; ++s) {
    ZBTSEG_REC& r = g->segs[s];
    if (s <= SEG_FOOTER) {
      r.end = g->footerEnd;
      r.limit = static_cast<int32_t>(s == SEG_FOOTER && g->x.segmentMode ? printable : page);
    } else {
      // Segments after the footer end at the larger of the footer end and the printable length,
      // less their follow nozzles at the interval.
      const int64_t last = (end > printable ? end : printable) - int64_t{I} * g->modes[s].followNozzles;
      if (!Fits(last)) return 0;
      r.end = static_cast<int32_t>(last);
      r.limit = static_cast<int32_t>(printable);
    }
  }
  return SetPosTable(g, SEG_FIRST_HEADER, 0) && SetPosTable(g, SEG_HEADER, 1) && SetPosTable(g, SEG_MIDDLE, 1);
}

int ZBTIsNzlExist(int32_t r, const int32_t* B, int32_t* pass, int32_t* nozzle, int32_t n, int32_t interval,
                  const ZB_SEGMODE_REC& e) {
  // The caller's interval replaces the mode's. Ranges wider than the search limit, or with too
  // many passes, are refused before ZbFindNozzle.
  ZbNozzleRange range = PrintingNozzles(e);
  range.interval = interval;
  if (range.end - range.first > ZB_SEARCH_MAX_NOZZLES) return 0;
  const int64_t passes = int64_t{interval} * e.olCount;
  if (passes < 0 || passes > ZB_SEARCH_MAX_PASSES) return 0;
  return ZbFindNozzle(range, r, B, static_cast<int32_t>(passes), n, pass, nozzle);
}

int ZbTNextSegment(UNI_ZB_GLOBAL* g, int32_t* head) {
  STATUS_REC& s = g->core.status;
  bool moved = false;
  // The scheduler advances while the current segment has used up its passes or the head lies past
  // its end. Each step resets the phase index and puts the head at the next segment's start. Going
  // past the second middle ends the page.
  while (s.phaseIndex >= g->segs[s.phase].passCount || *head > g->segs[s.phase].end) {
    if (s.phase >= SEG_SECOND_MIDDLE) {
      s.error = ZB_ERR_PAGE_END;
      return 0;
    }
    const int32_t from = s.phase;
    s.phase += 1;
    s.phaseIndex = 0;
    // An extended weave with passes is placed below the head top by its own start rule instead of
    // taking its stored start.
    if (s.phase == SEG_EXTENDED && g->segs[SEG_EXTENDED].passCount > 0) {
      // The extended weave starts below the head of the last pass.
      const int32_t T = g->core.head->top;
      (void)from;
      return ExtendedStart(g, T, head);
    }
    *head = g->segs[s.phase].start;
    moved = true;
  }
  // A segment that starts above the last pass (a page shorter than the weave) would print rasters out
  // of order: refused as a feed that moves the head up is.
  if (moved && s.passCounter > 0 && *head < g->core.head->top) return Bad(g);
  return 1;
}

int HeadPosition(::UNI_ZB_GLOBAL* core, int32_t* top) {
  UNI_ZB_GLOBAL* g = Seg(core);
  STATUS_REC& s = core->status;
  if (core->init.zebrin != ZB_SEL_ON) {
    // Weave off: one raster a pass, from raster 0 to the printable length.
    s.phase = SEG_MIDDLE;
    if (s.passCounter >= core->init.printableLength) {
      s.error = ZB_ERR_PAGE_END;
      return 0;
    }
    *top = s.passCounter;
    return 1;
  }
  // The first pass enters at the first header and lets ZbTNextSegment skip any segments without
  // passes.
  if (s.passCounter == 0) {
    s.phase = SEG_FIRST_HEADER;
    s.phaseIndex = 0;
    *top = g->segs[SEG_FIRST_HEADER].start;
    return ZbTNextSegment(g, top);
  }
  const int32_t T = core->head->top;
  const int32_t k = s.phaseIndex;
  const ZBTSEG_REC& r = g->segs[s.phase];
  int32_t f = 0;
  switch (s.phase) {
    case SEG_FIRST_HEADER:
    case SEG_HEADER: {
      if (k >= r.passCount) {
        *top = T;
        return ZbTNextSegment(g, top);
      }
      // Header positions are absolute: the segment start plus the feeds of passes 0 to k - 1, not
      // the head top plus one feed.
      if (!ZbTGetMove(g, 0, k, s.phase, &f)) return 0;
      const int64_t t = int64_t{r.start} + f;
      if (!Fits(t)) return Bad(g);
      *top = static_cast<int32_t>(t);
      return ZbTNextSegment(g, top);
    }
    case SEG_MIDDLE: {
      if (!ZbTGet1Move(g, k, SEG_MIDDLE, &f)) return 0;
      const int64_t next = int64_t{T} + f;
      // In continuous mode with middle mode index 8, the middle hands over to the footer three
      // rasters early.
      const int64_t gap = (g->core.setting.continuous == 1 && g->modes[SEG_MIDDLE].modeIndex == 8) ? 3 : 0;
      if (next + gap < g->footerStart) {
        *top = static_cast<int32_t>(next);
        return 1;
      }
      return ZbTSetFooter1Pass(g, T, f, top);
    }
    case SEG_FOOTER:
    case SEG_SECOND_MIDDLE: {
      // The second middle continues the footer's pass numbering, so its pass k uses the feed of
      // pass k + footer passes.
      const int64_t pass = s.phase == SEG_SECOND_MIDDLE ? int64_t{k} + g->segs[SEG_FOOTER].passCount : k;
      if (!Fits(pass) || !ZbTGet1Move(g, static_cast<int32_t>(pass), s.phase, &f)) return 0;
      const int64_t t = int64_t{T} + f;
      if (!Fits(t)) return Bad(g);
      *top = static_cast<int32_t>(t);
      return ZbTNextSegment(g, top);
    }
    case SEG_EXTENDED: {
      if (!ZbTGet1Move(g, k, SEG_EXTENDED, &f)) return 0;
      const int64_t t = int64_t{T} + f;
      // The extended weave ends the page once the next position passes the segment's end.
      if (t > r.end) {
        s.error = ZB_ERR_PAGE_END;
        return 0;
      }
      *top = static_cast<int32_t>(t);
      return 1;
    }
    default:
      return Bad(g);
  }
}

int ZbTSegFooterPos(UNI_ZB_GLOBAL* g, int32_t from, int32_t to, int32_t offset) {
  const ZB_SEGMODE_REC& e = g->modes[from];
  const int32_t I = e.interval;
  const int64_t k = int64_t{I} * e.olCount;
  const ZBTSEG_REC& src = g->segs[from];
  ZBTSEG_REC& dst = g->segs[to];
  // A source without a full cycle of mask values leaves the target's masks as they are and
  // succeeds.
  if (k <= 0 || k > ZB_SEARCH_MAX_PASSES || !src.maskPattern.values || src.maskPattern.count < k) return 1;
  if (!dst.maskPattern.values || dst.maskPattern.count < k || src.headCount < k || dst.headCount < k)
    return Bad(g);
  uint16_t taken[ZB_SEARCH_MAX_PASSES];
  int32_t next[ZB_MAX_GROUPS];
  for (int32_t& n : next) n = 1;
  // Each target pass takes the next source pass, rotated by offset, whose head lies in the same
  // interval group; each group keeps its own cursor. For example, with interval 2 and k 4, target
  // groups [0,1,0,1] and source groups [1,0,1,0] take source values 1, 2, 3, 0 in that order. A
  // pass with no match gets 0.
  for (int32_t i = 0; i < k; ++i) {
    const int32_t group = Mod(dst.headPos[i], I);
    taken[i] = 0;
    for (int32_t t = 0; t < k; ++t) {
      const int32_t n = next[group] + t;
      const int32_t u = Mod(int64_t{n} + offset, static_cast<int32_t>(k));
      if (Mod(src.headPos[u], I) != group) continue;
      taken[i] = src.maskPattern.values[u];
      next[group] = n + 1;
      break;
    }
  }
  // The picks are gathered first and copied only once every target pass has chosen.
  for (int32_t i = 0; i < k; ++i) dst.maskPattern.values[i] = taken[i];
  return 1;
}

}  // namespace plugin_c
