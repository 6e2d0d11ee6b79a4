// Bit-offset raster store of the revision: each plane row carries the margin's odd dots as leading zero
// bits and never reaches past its record.
#include <cstring>

#include "weave_steps.h"

namespace plugin_b {

// Writes `len` source bytes into a row of `rowBytes` bytes, starting `offset` bytes plus `remBits`
// bits in, and zero-fills the rest. It returns 0 and leaves the row untouched when the data would
// not fit. A null `src` counts as empty input and yields an all-zero row. Example: offset 2,
// remBits 11, len 4 gives b 3, lead 3 and end 8, so rowBytes must be at least 8.
int StoreRow(unsigned char* row, uint32_t rowBytes, const unsigned char* src, uint32_t offset, uint32_t len,
             uint32_t remBits, int mirror, int bitsPerDot) {
  if (!src) len = 0;
  const uint32_t b = remBits % 8;
  const uint64_t lead = uint64_t{offset} + remBits / 8;
  // Shifted data spills its last bits into one more byte.
  const uint64_t end = lead + len + (b != 0 && len != 0 ? 1 : 0);
  if (end > rowBytes) return 0;
  const uint32_t first = static_cast<uint32_t>(lead);
  const uint32_t stop = static_cast<uint32_t>(end);
  if (!mirror) {
    std::memset(row, 0, first);
    if (b == 0) {
      if (len) std::memcpy(row + first, src, len);
    } else {
      // Each output byte takes the high bits of source byte k shifted right by b, ORed with the
      // low b bits of the previous byte moved to the top. The final carry fills the extra byte
      // that end reserved.
      unsigned carry = 0;
      for (uint32_t k = 0; k < len; ++k) {
        const unsigned s = src[k];
        row[first + k] = static_cast<unsigned char>(carry | (s >> b));
        carry = (s << (8 - b)) & 0xFFu;
      }
      if (len) row[first + len] = static_cast<unsigned char>(carry);
    }
    std::memset(row + stop, 0, rowBytes - stop);
    return 1;
  }
  // Mirrored: byte i of the forward row lands at rowBytes - 1 - i with its dots reversed.
  unsigned char* back = row + rowBytes - 1;
  // Mirroring puts the forward row's zero lead at the row's tail. Forward bytes [first, stop) land
  // at [rowBytes - stop, rowBytes - first), so the front zeros below cover the remainder.
  std::memset(row + rowBytes - first, 0, first);
  unsigned carry = 0;
  for (uint32_t k = 0; k < len; ++k) {
    const unsigned s = src[k];
    const unsigned f = b == 0 ? s : carry | (s >> b);
    carry = b == 0 ? 0 : (s << (8 - b)) & 0xFFu;
    *(back - first - k) = ZbMirrorByte(static_cast<unsigned char>(f), bitsPerDot);
  }
  if (b != 0 && len) *(back - first - len) = ZbMirrorByte(static_cast<unsigned char>(carry), bitsPerDot);
  std::memset(row, 0, rowBytes - stop);
  return 1;
}

// Counts zero bytes from each end of the row. An all-zero row, including n 0, reports lead and
// trail as n and sets empty to 1.
void CountRowBlanks(const unsigned char* row, uint32_t n, int32_t* lead, int32_t* trail, int32_t* empty) {
  uint32_t l = 0;
  while (l < n && row[l] == 0) ++l;
  if (l == n) {
    *lead = *trail = static_cast<int32_t>(n);
    *empty = 1;
    return;
  }
  // This loop needs no bound, because byte l is known to be nonzero.
  uint32_t t = 0;
  while (row[n - 1 - t] == 0) ++t;
  *lead = static_cast<int32_t>(l);
  *trail = static_cast<int32_t>(t);
  *empty = 0;
}

int SaveDataToMem(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, const unsigned char* src, uint32_t offset, uint32_t len,
                  int p, uint32_t remBits) {
  const uint32_t n = g->init.rasterBytes;
  // Row p sits p * rasterBytes bytes into the record's own block when it is held in memory, and
  // otherwise in the shared work row.
  unsigned char* row = ((rec->flags & ZB_REC_IN_MEMORY) ? rec->block : g->workRow) + static_cast<uint32_t>(p) * n;
  if (!StoreRow(row, n, src, offset, len, remBits, g->setting.mirror, g->init.bitsPerDot)) {
    g->status.error = ZB_ERR_ROW_OVERFLOW;
    return 0;
  }
  CountRowBlanks(row, n, &rec->leadBlank[p], &rec->trailBlank[p], &rec->empty[p]);
  rec->length = static_cast<int32_t>(n);
  // With left trimming off, the row is recorded with no leading blank, though its blank count is
  // still measured.
  if (g->setting.trimLeft == 0) rec->leadBlank[p] = 0;
  return ZbFileBackRecord(g, rec, p);
}

int BuffWrite(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, const unsigned char* src, uint32_t offset, uint32_t len, int p) {
  // The revision's left remainder supplies the bit shift that places the margin's odd dots.
  return SaveDataToMem(g, rec, src, offset, len, p, Rev(g)->leftRemainder);
}

int RasterHoldsData(const RASTERIDX_REC* rec, int planeSlots) {
  // Planes beyond ZB_MAX_PLANE_SLOTS are never examined, whatever planeSlots asks.
  for (int p = 0; p < planeSlots && p < ZB_MAX_PLANE_SLOTS; ++p)
    if (!rec->empty[p]) return 1;
  return 0;
}

// Ignores the nozzle argument and reports whether any of the job's planes holds nonzero data.
int32_t IsDataExist(UNI_ZB_GLOBAL* g, const RASTERIDX_REC* rec, int) { return RasterHoldsData(rec, g->init.planes); }

}  // namespace plugin_b
