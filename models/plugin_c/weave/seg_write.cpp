// The engine's write records and band columns: the versioned input record and the column a sub-pass's
// band starts on.
#include <cstring>

#include "seg_steps.h"

namespace plugin_c {

// 0 for a null record, raster pointer or out; plane pointers are copied, not their data.
int ConvertInputRaster(const ZB_INPUT_RECORD* in, tagInputRaster2* out) {
  if (!in || !in->raster || !out) return 0;
  switch (in->version) {
    case 0: {
      // Out is value-initialised first, so planes past the framework's ZB_MAX_PLANES stay null.
      const auto* r = static_cast<const tagInputRaster*>(in->raster);
      *out = tagInputRaster2{};
      out->leftOffset = r->leftOffset;
      out->rasterBytes = r->rasterBytes;
      out->raster = r->raster;
      out->count = r->count;
      for (int p = 0; p < ZB_MAX_PLANES; ++p) out->plane[p] = r->plane[p];
      return 1;
    }
    case 1:
      *out = *static_cast<const tagInputRaster2*>(in->raster);
      return 1;
    default:
      return 0;
  }
}

uint32_t CalcLeftOffset(const UNI_ZB_GLOBAL* g, uint16_t mask, uint32_t pos) {
  const int32_t s = g->core.status.phase;
  // A phase outside the six segments leaves the position unchanged.
  if (s < 0 || s >= SEG_COUNT) return pos;
  const ZB_SEGMODE_REC& e = g->modes[s];
  if (e.maskCount < 2) return pos;
  uint32_t d = 0;
  switch (e.olCount) {
    case 2: d = (mask == 0x5555 || mask == 0x3333) ? 1 : 0; break;
    case 4:
      switch (mask) {
        case 0x1111: case 0x0303: d = 3; break;
        case 0x2222: case 0x0C0C: d = 2; break;
        case 0x4444: case 0x3030: d = 1; break;
        default: d = 0; break;
      }
      break;
    // Eight passes: 0x0003 up to 0x3000 take columns 7 down to 1; any other mask, 0xC000 among
    // them, takes column 0.
    case 8:
      switch (mask) {
        case 0x0003: d = 7; break;
        case 0x000C: d = 6; break;
        case 0x0030: d = 5; break;
        case 0x00C0: d = 4; break;
        case 0x0300: d = 3; break;
        case 0x0C00: d = 2; break;
        case 0x3000: d = 1; break;
        default: d = 0; break;
      }
      break;
    default: d = 0; break;
  }
  // The modulo keeps the shift under maskCount: olCount 4 and mask 0x1111 give d 3, so pos 10
  // becomes 11 with two sub-passes and 13 with four.
  return pos + d % static_cast<uint32_t>(e.maskCount);
}

}  // namespace plugin_c
