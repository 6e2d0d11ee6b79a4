// Where the decoder must put column 0 of the caller's rows on a page of the revision: it sends positions
// from its aligned margin and carries the margin's odd dots in the rows; a mirrored row is the stored row
// reversed dot for dot, padding and carried dots included.
#pragma once
#include "page_check.h"
#include "rev_fixture.h"

inline prtdecode::Geometry RevGeometry(const UNI_ZB_GLOBAL* g, const PageSpec& s) {
  prtdecode::Geometry geo = GeometryOf(g);
  const long perByte = 8 / g->init.bitsPerDot;
  const long carried = static_cast<long>(RemainderDots(g));
  if (s.option & ZB_OPT_MIRROR)
    geo.leftOffset += static_cast<long>(g->init.rasterBytes - s.rowBytes) * perByte - carried;
  else
    geo.leftOffset += carried;
  return geo;
}
