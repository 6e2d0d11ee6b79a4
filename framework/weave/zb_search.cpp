// The coverage searches that place the first middle and footer passes, on plain arrays of rasters and
// head positions, so that every engine (phases or segments) runs the same ones.
#include "zb_ops.h"

int ZbFindNozzle(const ZbNozzleRange& range, int32_t r, const int32_t* B, int32_t count, int32_t n, int32_t* pass,
                 int32_t* nozzle) {
  if (n <= 0) {
    *pass = 0;
    *nozzle = 0;
    return 1;
  }
  const int64_t I = range.interval;
  if (I <= 0) return 0;
  int32_t found = 0;
  for (int32_t j = 0; j < count; ++j) {
    // Nozzle s of pass j sits at B[j] + s x I: one division finds it.
    const int64_t diff = int64_t{r} - B[j];
    if (diff < 0 || diff % I != 0) continue;
    const int64_t s = diff / I;
    if (s < range.first || s >= range.end) continue;
    if (++found == n) {
      *pass = j;
      *nozzle = static_cast<int32_t>(s - range.first);
      return 1;
    }
  }
  return 0;
}

int ZbCoverageOK(const ZbNozzleRange& range, int32_t k, const int32_t* A, const int32_t* B, int32_t olCount) {
  if (range.interval <= 0) return 0;
  for (int32_t i = 0; i < k; ++i) {
    const int32_t need = olCount - (k - i - 1) / range.interval;
    int32_t pass = 0;
    int32_t nozzle = 0;
    if (!ZbFindNozzle(range, A[i], B, k, need, &pass, &nozzle)) return 0;
  }
  return 1;
}

int ZbSearchMiddleStart(const ZbNozzleRange& range, int32_t k, const int32_t* A, int32_t* B, int32_t olCount,
                        int32_t L, int32_t* start) {
  if (k <= 0 || k > ZB_SEARCH_MAX_PASSES) return 0;
  for (int64_t d = *start; d > int64_t{L} + 1; --d) {
    if (ZbCoverageOK(range, k, A, B, olCount)) {
      *start = static_cast<int32_t>(d);
      return 1;
    }
    for (int32_t i = 0; i < k; ++i) --B[i];
  }
  return 0;
}

int ZbSearchFooterStart(const ZbNozzleRange& range, int32_t k, const int32_t* A, int32_t* B, int32_t olCount,
                        int64_t e, int64_t bound, int64_t* found) {
  if (k <= 0 || k > ZB_SEARCH_MAX_PASSES) return 0;
  for (; e <= bound; ++e) {
    for (int32_t i = 0; i < k; ++i) ++B[i];
    if (ZbCoverageOK(range, k, A, B, olCount)) {
      *found = e;
      return 1;
    }
  }
  return 0;
}
