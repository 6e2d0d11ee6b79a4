// Nozzle assignment of the segmented engine: which stored raster each nozzle of a pass prints, with
// which dot mask, and whether the raster is finished after the pass. The head is cut into ten groups
// from the segment's mode entry: idle follow nozzles, the upper split nozzles (first half masks), the
// upper overlap (pass mask), the unshared block (every dot), the lower overlap (pass mask), the lower
// split nozzles (second half masks), then everything past the printing block.
#include "seg_steps.h"

namespace plugin_c {

namespace {

// Slots of the group-count array that ZbTCsegNzl fills and ZbTCseg walks: n[0]..n[5] are nozzle
// counts of consecutive groups, n[6] is the printing-block size T, n[7] the head's nozzle count,
// n[8] the first nozzle with a stored raster.
enum { GROUPS = 10 };

// Records the pass error and returns 0, so any step can fail with a single `return PassFault(g)`.
int PassFault(UNI_ZB_GLOBAL* g) {
  g->core.status.error = ZB_ERR_PASS;
  return 0;
}

// The raster is beyond what the segment prints: past the last stored raster once the page is flushed,
// or at or past the segment's limit.
bool ZbTIsSegEnd(const UNI_ZB_GLOBAL* g, int32_t segment, int32_t raster) {
  // Before the page is flushed, later rasters may still arrive, so lastRaster bounds the segment
  // only once endOfPage is 1.
  if (g->core.setting.endOfPage == 1 && raster > g->core.status.lastRaster) return true;
  return raster >= g->segs[segment].limit;
}

// Skips the index search when no index records exist, giving null as if the raster were not
// stored.
RASTERIDX_REC* Stored(UNI_ZB_GLOBAL* g, int32_t raster) {
  return g->core.indexRecs ? ZB_IndexSearch(&g->core, raster) : nullptr;
}

// With weaving off, each nozzle prints its own raster with every dot and is finished after one
// pass; a nozzle with no stored raster is also marked idle.
int StructureNoWeave(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  for (int32_t i = 0; i < head->count; ++i) {
    NOZZLE_REC& nz = head->nozzles[i];
    nz.rec = Stored(g, nz.raster);
    nz.mask = 0xFFFF;
    nz.flags = static_cast<uint8_t>(SEG_NZ_FINISHED | (nz.rec ? 0 : SEG_NZ_IDLE));
  }
  head->mask = 0xFFFF;
  return 1;
}

}  // namespace

// Finds, for pass k of segment s, the overlap offset P and the head-row offset Q. It walks the
// head positions from q, counting down c positions that fall in the head top's interval group (mod
// I). At the c-th match Q is the distance from t to that position in interval steps, wrapped by T:
// t 20, at 8, I 2, T 5 give Q (6 % 5) = 1. P is the distance back to the first match, or
// overlapNozzles.
int ZbTCsegPos(UNI_ZB_GLOBAL* g, int32_t s, int32_t k, const HEAD_REC* head, const ZB_SEGMODE_REC& e, int32_t* P,
               int32_t* Q) {
  const ZBTSEG_REC& r = g->segs[s];
  const int32_t I = e.interval;
  const int32_t T = e.overlapNozzles + e.nozzleBlock + e.followNozzles + e.splitNozzles;
  const int32_t L = e.olCount * I;
  if (I <= 0 || T <= 0 || L <= 0 || r.headCount <= 0) return PassFault(g);
  int32_t D = 0;
  // D is the feed for L rasters in this segment's parameters; a failed lookup or a feed that is
  // not positive fails the pass.
  if (!ZbTGetMove(g, 0, L, r.paramSegment, &D) || D <= 0) return PassFault(g);
  int32_t c = e.olCount;
  // Outside the header the walk starts k mod L + 1 positions in; the header starts at 0.
  int32_t q = Mod(k, L) + 1;
  if (s == SEG_HEADER) {
    q = 0;
    // In the header the countdown depends on k: olCount 4, I 2, k 5 gives 2 on continuous paper
    // and 3 otherwise.
    if (e.olCount > 1) c = g->core.setting.continuous == 1 ? Mod(k, e.olCount) + 1 : k / I + 1;
  }
  int64_t t = head->top;
  const int64_t first = r.headPos[0];
  // Pulls t back by whole feeds to within D of the first head position: first 0, D 10, t 37 gives
  // 37 - 30 = 7.
  if (t > first + D) t -= ((t - first - D) + D - 1) / D * D;
  const int32_t group = Mod(t, I);
  *P = c < e.olCount ? e.overlapNozzles : -1;
  *Q = -1;
  int32_t remembered = -1;
  for (int32_t i = q; i < r.headCount; ++i) {
    const int64_t at = r.headPos[i];
    // Steps t forward by whole feeds until it is at or past this head position.
    if (t < at) t += (at - t + D - 1) / D * D;
    if (Mod(at, I) != group) continue;
    --c;
    // Only when P is still unset does the first match in the group get remembered for the later P
    // distance.
    if (*P == -1 && remembered < 0) remembered = i;
    if (c > 0) continue;
    *Q = static_cast<int32_t>(((t - at) / I) % T);
    if (remembered >= 0) {
      if (remembered < i) {
        int32_t p = static_cast<int32_t>((at - r.headPos[remembered]) / I);
        if (p > T) p %= T;
        *P = p;
      } else {
        *P = e.overlapNozzles;
      }
    }
    break;
  }
  // The walk ran out of head positions before it found the pass.
  if (*Q < 0 || *P < 0) return PassFault(g);
  return 1;
}

// Splits the head into the groups of n. Weaving (an overlap, or the header) needs P and Q first.
// Trace with overlap 2, block 6, follow 1, no split: n[0] 1, n[1] 0, then since 2 < 6, n[2] 2,
// n[3] 4, n[4] 2.
int ZbTCsegNzl(UNI_ZB_GLOBAL* g, int32_t s, int32_t k, const HEAD_REC* head, const ZB_SEGMODE_REC& e, int32_t* n) {
  int32_t P = 0;
  int32_t Q = 0;
  const int32_t O = e.overlapNozzles;
  const int32_t N = e.nozzleBlock;
  const int32_t F = e.followNozzles;
  const int32_t split = e.splitNozzles;
  const int32_t T = O + N + F + split;
  const bool weaves = O >= 1 || s == SEG_HEADER;
  if (weaves && !ZbTCsegPos(g, s, k, head, e, &P, &Q)) return 0;
  for (int i = 0; i < GROUPS; ++i) n[i] = 0;
  n[0] = F;
  n[1] = split;
  // The header has no upper split group, and neither do footer passes at or past (olCount - 1) *
  // interval.
  if (s == SEG_HEADER || (s == SEG_FOOTER && k >= (e.olCount - 1) * e.interval)) n[1] = 0;
  int32_t S = n[0] + n[1];
  if (O >= 1) {
    // A P larger than the rows left over the idle and split nozzles would make a negative group,
    // so the pass fails.
    n[2] = O + N + F - P - S;
    if (n[2] < 0) return PassFault(g);
  }
  S += n[2];
  if (O < N) {
    n[3] = N - O;
    n[2] = n[4] = O;
    S = n[0] + n[1] + n[2];
    if (s == SEG_HEADER) {
      // Overlap rasters on the page that no earlier pass reached print every dot here.
      while (n[2] > 0 && S - 1 < head->count && head->nozzles[S - 1].raster >= 0) {
        --n[2];
        ++n[3];
        --S;
      }
    }
    // In the footer the whole block prints unshared, with no lower overlap.
    if (s == SEG_FOOTER) {
      n[3] = N;
      n[4] = 0;
    }
    S = n[0] + n[1] + n[2] + n[3];
  } else {
    // With overlap at least the block size, the lower overlap group takes P nozzles.
    n[4] = P;
  }
  n[5] = split;
  // In the footer the lower split nozzles join the lower overlap group.
  if (s == SEG_FOOTER) {
    n[5] = 0;
    n[4] += split;
  }
  S = n[0] + n[1] + n[2] + n[3] + n[4] + n[5];
  n[6] = T;
  n[7] = head->count;
  // A head with fewer nozzles than the printing block fails the pass.
  if (n[7] < T) return PassFault(g);
  (void)S;
  // Finds the first nozzle from n[0] onward with a stored raster, keeping each lookup in nz.rec;
  // head->count when there is none.
  int32_t first = head->count;
  for (int32_t i = n[0]; i < head->count; ++i) {
    NOZZLE_REC& nz = head->nozzles[i];
    if (!nz.rec) nz.rec = Stored(g, nz.raster);
    if (nz.rec) {
      first = i;
      break;
    }
  }
  n[8] = first;
  // In the footer the idle lead runs up to the first stored nozzle, and n[8] no longer holds
  // nozzles back.
  if (s == SEG_FOOTER) {
    n[0] = first;
    n[8] = 0;
  }
  if (s == SEG_HEADER) {
    // Removes Q nozzles from groups 1..5 in order: groups {0, 2, 4, 2, 0} with Q 3 become {0, 0,
    // 3, 2, 0}. A Q larger than all of them fails.
    int32_t rest = Q;
    for (int i = 1; i < 6 && rest > 0; ++i) {
      const int32_t take = n[i] < rest ? n[i] : rest;
      n[i] -= take;
      rest -= take;
    }
    if (rest > 0) return PassFault(g);
  }
  n[9] = 0;
  return 1;
}

// Derives a nozzle's dot mask from its raster's printedMask. olSetting -1 takes depth olCount over
// the overlap nozzles; any other value is the depth, over the head's nozzles. Depths 1 and 2
// convert the complement of what is already printed, or the incoming mask when nothing is. The
// footer and second middle take the pattern value of the pass (pass mod count), or the printed
// complement when there is no pattern. Other segments need a pattern.
int ZbTGetMask(UNI_ZB_GLOBAL* g, const NOZZLE_REC* nz, int32_t s, int32_t pass, uint16_t* mask, int column) {
  const ZB_SEGMODE_REC& e = g->modes[s];
  const int32_t c = e.olSetting;
  const int32_t depth = c == -1 ? e.olCount : c;
  const int32_t span = c == -1 ? e.overlapNozzles : HeadNozzles(e);
  if (span <= 0) {
    *mask = 0xFFFF;
    return 1;
  }
  const uint16_t printed = nz && nz->rec ? nz->rec->printedMask : 0;
  if (depth == 1 || depth == 2) {
    if (printed != 0) {
      if (ZbTConvDot2(static_cast<uint16_t>(~printed), mask, 1, column)) return 1;
      uint16_t whole = 0;
      // When the direct conversion fails, the printed mask is converted first and its complement
      // converted again.
      if (!ZbTConvDot2(printed, &whole, 0, 1)) return 0;
      return ZbTConvDot2(static_cast<uint16_t>(~whole), mask, 1, column);
    }
    return ZbTConvDot2(*mask, mask, 1, column);
  }
  const ZBTPATTERN_REC& p = g->segs[s].maskPattern;
  const bool havePattern = p.count > 0 && p.values;
  if (s == SEG_FOOTER || s == SEG_SECOND_MIDDLE) {
    const uint16_t v = havePattern ? p.values[Mod(pass, p.count)] : static_cast<uint16_t>(~printed);
    if (depth == 4) {
      if (ZbTConvDot4(v, mask, 1, column)) return 1;
      // The depth-4 fallback is refused when the mask would cover dots already printed.
      if (*mask & printed) return 0;
      return ZbTConvDot4(*mask, mask, 1, column);
    }
    uint16_t kept = 0;
    // At depth 8 the conversion only has to succeed; its result is discarded and the raw value
    // becomes the mask.
    if (depth == 8 && !ZbTConvDot8(v, &kept, 1, column)) return 0;
    *mask = v;
    return 1;
  }
  if (!havePattern) return 0;
  const uint16_t v = p.values[Mod(pass, p.count)];
  if (depth == 4) return ZbTConvDot4(v, mask, 1, column);
  *mask = v;
  return 1;
}

// Applies the groups to the head. A shared pass mask M comes from the segment's pattern. It is
// refined through a reference nozzle at max(n[0], n[8]), or else the first stored nozzle, and
// split heads get masks A (column 0) and B (column 2). Groups 1..5 print: 1 with A, 3 with every
// dot, 5 with B, 2 and 4 with M. Everything else is idle.
int ZbTCseg(UNI_ZB_GLOBAL* g, int32_t s, int32_t k, HEAD_REC* head) {
  const ZB_SEGMODE_REC& e = g->modes[s];
  int32_t n[GROUPS];
  if (!ZbTCsegNzl(g, s, k, head, e, n)) return 0;
  uint16_t M = 0xFFFF;
  uint16_t A = 0xFFFF;
  uint16_t B = 0xFFFF;
  bool allIdle = false;
  if (n[1] != 0 || n[2] != 0 || n[4] != 0) {
    if (!ZbTGetMaskValue(g, k, g->segs[s].maskPattern, e.olCount, &M)) return PassFault(g);
    const int32_t d = n[8] > n[0] ? n[8] : n[0];
    // A reference at or past the printing block means no nozzle prints this pass.
    if (d >= n[6]) {
      allIdle = true;
      n[0] = head->count;
    } else {
      const NOZZLE_REC* ref = &head->nozzles[d];
      uint16_t m = M;
      if (!ref->rec || !ZbTGetMask(g, ref, s, k, &m, 1)) {
        ref = nullptr;
        for (int32_t i = 0; i < head->count; ++i)
          if (head->nozzles[i].rec) {
            ref = &head->nozzles[i];
            n[0] = n[8] = i;
            break;
          }
        m = M;
        if (!ref || !ZbTGetMask(g, ref, s, k, &m, 1)) return PassFault(g);
      }
      M = A = B = m;
      if (e.splitNozzles >= 1) {
        A = B = M;
        if (!ZbTGetMask(g, ref, s, k, &A, 0) || !ZbTGetMask(g, ref, s, k, &B, 2)) return PassFault(g);
      }
    }
  }
  head->mask = M;
  int group = 0;
  int32_t left = n[0];
  bool past = false;
  for (int32_t i = 0; i < head->count; ++i) {
    NOZZLE_REC& nz = head->nozzles[i];
    if (!past) {
      // Skips groups with a count of 0; walking past the tenth group fails the pass.
      while (left <= 0) {
        if (++group >= GROUPS) return PassFault(g);
        left = n[group];
      }
      // From the first nozzle past the printing block or the segment's end, every later nozzle
      // falls into group 7 and stays idle.
      if (i >= n[6] || ZbTIsSegEnd(g, s, nz.raster)) past = true;
    }
    const int my = past ? 7 : group;
    if (!past) --left;
    const bool prints = !allIdle && my >= 1 && my <= 5 && i >= n[8];
    if (!prints) {
      nz.rec = nullptr;
      nz.flags = SEG_NZ_IDLE;
      nz.mask = M;
      continue;
    }
    if (!nz.rec) nz.rec = Stored(g, nz.raster);
    if (!nz.rec) return PassFault(g);
    uint16_t mask = my == 3 ? 0xFFFF : my == 1 ? A : my == 5 ? B : M;
    const uint16_t printed = nz.rec->printedMask;
    if (s != SEG_FOOTER) {
      // Outside the footer a dot may never be printed twice, so any overlap with printed dots
      // fails the pass.
      if (mask & printed) return PassFault(g);
    } else if (e.overlapNozzles < e.nozzleBlock) {
      // A footer raster that no pass has reached yet prints every dot.
      if (printed == 0) mask = 0xFFFF;
    } else if (mask & printed) {
      if (!(A & printed)) {
        mask = A;
      } else {
        nz.rec = nullptr;
        nz.flags = SEG_NZ_IDLE;
        nz.mask = M;
        // The skipped nozzle gives its place in the group back, so the next nozzle takes it.
        ++left;
        continue;
      }
    }
    nz.mask = mask;
    // The raster is finished once this pass and earlier ones together cover all 16 mask bits.
    nz.flags = static_cast<uint8_t>((mask | printed) == 0xFFFF ? SEG_NZ_FINISHED : 0);
  }
  return 1;
}

// The engine's structure step for pass k of segment s. It clears every cached raster pointer
// first, so each pass looks its rasters up again.
int ZbTStructureSet(UNI_ZB_GLOBAL* g, int32_t s, int32_t k) {
  HEAD_REC* head = g->core.head;
  if (!head || s < 0 || s >= SEG_COUNT) return PassFault(g);
  for (int32_t i = 0; i < head->count; ++i) head->nozzles[i].rec = nullptr;
  if (g->core.init.zebrin != ZB_SEL_ON) return StructureNoWeave(g, head);
  if (!ZbTCseg(g, s, k, head)) {
    g->core.status.error = ZB_ERR_PASS;
    return 0;
  }
  return 1;
}

}  // namespace plugin_c
