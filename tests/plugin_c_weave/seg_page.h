// A page printed through the segmented engine and read back by the printer-stream decoder.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "page_check.h"
#include "seg_fixture.h"

// Where the decoder must put column 0 of the caller's rows (the engine carries the margin's odd dots in
// its rows; a mirrored row is the stored row reversed).
inline prtdecode::Geometry SegGeometry(const SegState* g, const PageSpec& s) {
  prtdecode::Geometry geo = GeometryOf(&g->core);
  const long perByte = 8 / g->core.init.bitsPerDot;
  const long carried = static_cast<long>(g->x.leftRemainder / static_cast<uint32_t>(g->core.init.bitsPerDot));
  if (s.option & ZB_OPT_MIRROR)
    geo.leftOffset += static_cast<long>(g->core.init.rasterBytes - s.rowBytes) * perByte - carried;
  else
    geo.leftOffset += carried;
  return geo;
}

struct Printed {
  std::vector<std::string> failures;
  std::vector<uint8_t> bytes;
  prtdecode::Report report;
  size_t flushStart = 0;  // bytes sent before the flush
};

// Writes the page raster by raster and flushes; the engine stays open.
inline Printed PrintPage(SegState* g, TestHost& th, const PageSpec& s, Rasters r) {
  Printed out;
  // Rasters above the top skip are never printed.
  for (int32_t y = 0; y < g->x.topSkip && y < static_cast<int32_t>(r.size()); ++y)
    for (auto& plane : r[static_cast<size_t>(y)]) std::fill(plane.begin(), plane.end(), 0);
  const prtdecode::Geometry geo = SegGeometry(g, s);
  th.capture.bytes.clear();
  const int planes = PlanesOf(s.colorDef);
  for (size_t y = 0; y < r.size(); ++y) {
    tagInputRaster in{};
    in.rasterBytes = s.rowBytes;
    in.raster = static_cast<int32_t>(y);
    in.count = 1;
    bool blank = true;
    for (int p = 0; p < planes; ++p) {
      in.plane[p] = r[y][static_cast<size_t>(p)].data();
      for (uint8_t v : r[y][static_cast<size_t>(p)]) blank = blank && v == 0;
    }
    if (blank)
      for (auto& p : in.plane) p = nullptr;
    if (!plugin_c::ZbWrite(g, &in, 0, 1, blank ? 1 : 0)) {
      out.failures.push_back("raster " + std::to_string(y) + " failed with status " +
                             std::to_string(g->core.status.error));
      return out;
    }
  }
  tagInputRaster end{};
  out.flushStart = th.capture.bytes.size();
  const int ok = plugin_c::ZbWrite(g, &end, 1, 1, 1);
  const int32_t status = g->core.status.error;
  if (!ok) {
    out.failures.push_back("flush failed with status " + std::to_string(status));
    return out;
  }
  if (status != ZB_ERR_PAGE_END) out.failures.push_back("flush ended with status " + std::to_string(status));
  for (uint32_t i = 0; i < g->core.indexCount; ++i)
    if (!(g->core.indexRecs[i].flags & ZB_REC_FREE)) {
      out.failures.push_back("a store record still held");
      break;
    }
  out.bytes = th.capture.bytes;
  std::vector<std::string> f = CheckPage(out.bytes, geo, s, r, &out.report);
  out.failures.insert(out.failures.end(), f.begin(), f.end());
  return out;
}

