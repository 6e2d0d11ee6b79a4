// Pass reading and band emission of the revision: the head advances at the start of the next pass,
// bands are trimmed to columns of 8 x sub-passes, and masked rows are packed through the current
// phase's mask block.
#include "weave_steps.h"

namespace plugin_b {

namespace {

// How a mask packs a row: the pass it selects, the input bytes of one output byte, the tables looked
// up for it and where the first of those bytes lies and how far apart they are.
struct Packing {
  int pass;
  uint32_t group;
  // Never more than four: ZBBitMask reads the tables into an array of four, one per sub-pass of
  // the selected pass.
  int ways;
  uint32_t first;
  uint32_t stride;
};

// Eight passes or sub-passes are packed as four, since a mask block holds at most four by four
// tables.
int32_t Capped(int32_t n) { return n == 8 ? 4 : n; }

// Takes the pass from which bit pair the mask sets, then the packing from passes divided by
// sub-passes. An unlisted mask, or a ratio its branch does not cover, gives false and Packing is
// left unset.
bool PackingOf(uint16_t mask, int32_t passes, int32_t subPasses, Packing* k) {
  int pass;
  switch (mask) {
    // Masks with bits in one byte only: the pass is the bit pair that is set, the same in the low
    // or the high byte.
    case 0x0003: case 0x0300: pass = 0; break;
    case 0x000C: case 0x0C00: pass = 1; break;
    case 0x0030: case 0x3000: pass = 2; break;
    case 0x00C0: case 0xC000: pass = 3; break;
    // Masks spread over both bytes: the pass is the lowest bit pair, or lowest bit, in each
    // nibble.
    case 0x0303: case 0x1111: case 0x5555: case 0x3333: pass = 0; break;
    case 0x0C0C: case 0x2222: case 0xAAAA: case 0xCCCC: pass = 1; break;
    case 0x3030: case 0x4444: pass = 2; break;
    case 0xC0C0: case 0x8888: pass = 3; break;
    default: return false;
  }
  // One pass of one sub-pass maps each byte through one table, one byte in, one byte out.
  if (passes == 1 && subPasses == 1) {
    *k = Packing{pass, 1, 1, 0, 1};
    return true;
  }
  // The ratio is 0 when passes is not a multiple of sub-passes, for example 4 over 3, and every
  // ratio test below then rejects it. 4 over 2 gives 2 and 4 over 4 gives 1.
  const int32_t ratio = passes % subPasses == 0 ? passes / subPasses : 0;
  // Each group is 8 bytes. Table j reads byte first + 2j: bytes 0, 2, 4 and 6 when the high byte
  // holds the mask, and bytes 1, 3, 5 and 7 when the low byte does.
  if ((mask & 0x00FF) == 0 || (mask & 0xFF00) == 0) {
    // One group of dots of eight passes, whatever the ratio: its dots lie in every other byte.
    *k = Packing{pass, 8, 4, (mask & 0xFF00) ? 0u : 1u, 2};
  } else if (mask == 0x5555 || mask == 0x3333 || mask == 0xAAAA || mask == 0xCCCC) {
    // Alternate-bit masks: equal counts fold two bytes into one through two tables, and twice as
    // many passes as sub-passes maps bytes one to one.
    if (ratio == 1) *k = Packing{pass, 2, 2, 0, 1};
    else if (ratio == 2) *k = Packing{pass, 1, 1, 0, 1};
    else return false;
  } else {
    // The remaining two-byte masks fold four, two or one bytes into one byte as the ratio is 1, 2
    // or 4.
    if (ratio == 1) *k = Packing{pass, 4, 4, 0, 1};
    else if (ratio == 2) *k = Packing{pass, 2, 2, 0, 1};
    else if (ratio == 4) *k = Packing{pass, 1, 1, 0, 1};
    else return false;
  }
  return true;
}

}  // namespace

// Every check, including that each table the packing reads exists, comes before PackRow. A 0
// return leaves dst and *len untouched.
int ZBBitMask(const unsigned char* src, unsigned char* dst, uint16_t mask, uint32_t* len, const ZB_DATA_REC& data,
              const MaskBlock& block, int bitsPerDot) {
  if (bitsPerDot != 1 && bitsPerDot != 2) return 0;
  const int32_t passes = Capped(data.olCount);
  const int32_t subPasses = Capped(data.maskCount);
  // A block can't split a pass into more sub-passes than there are passes.
  if (passes <= 0 || subPasses <= 0 || subPasses > passes) return 0;
  Packing k{};
  if (!PackingOf(mask, passes, subPasses, &k)) return 0;
  const unsigned char* T[4] = {};
  for (int j = 0; j < k.ways; ++j) {
    // Sub-pass tables 0 to ways-1 of the selected pass. A table left null, as FreeBlock leaves
    // them or as a shape that was never filled leaves them, rejects the row.
    T[j] = block.table[k.pass][j];
    if (!T[j]) return 0;
  }
  PackRow(src, dst, len, T, RowPacking{k.group, k.ways, k.first, k.stride});
  return 1;
}

namespace {

// The whole groups of a row through Ways tables. The tables and the packing are copied into locals first:
// a byte stored to dst may alias anything, so the compiler would otherwise read them again for every byte.
template <int Ways>
void PackGroups(const unsigned char* src, unsigned char* dst, uint32_t whole, const unsigned char* const* T,
                const RowPacking& k) {
  const unsigned char* t[Ways];
  for (int j = 0; j < Ways; ++j) t[j] = T[j];
  const uint32_t group = k.group, stride = k.stride;
  const unsigned char* b = src + k.first;
  // One output byte for each whole group. The input pointer steps a group at a time, so no
  // multiply is needed for each byte.
  for (uint32_t i = 0; i < whole; ++i, b += group) {
    unsigned v = 0;
    // The byte j strides into the group indexes table j, and the results are ORed into one output
    // byte.
    for (int j = 0; j < Ways; ++j) v |= t[j][b[static_cast<uint32_t>(j) * stride]];
    dst[i] = static_cast<unsigned char>(v);
  }
}

}  // namespace

void PackRow(const unsigned char* src, unsigned char* dst, uint32_t* len, const unsigned char* const* T,
             const RowPacking& k) {
  const uint32_t n = *len;
  // For example, n = 20 with groups of 8 gives 2 whole groups and a 4-byte tail.
  const uint32_t whole = n / k.group;
  // With one table every byte maps to one byte, so group, first and stride are not used and the
  // output is n bytes long.
  if (k.ways == 1) {
    const unsigned char* const t = T[0];
    for (uint32_t i = 0; i < n; ++i) dst[i] = t[src[i]];
  } else if (k.ways == 2) {
    PackGroups<2>(src, dst, whole, T, k);
  } else if (k.ways == 4) {
    PackGroups<4>(src, dst, whole, T, k);
  } else {
    // Any other table count uses the same arithmetic without the local copies.
    for (uint32_t i = 0; i < whole; ++i) {
      const unsigned char* b = src + i * k.group + k.first;
      unsigned v = 0;
      for (int j = 0; j < k.ways; ++j) v |= T[j][b[j * k.stride]];
      dst[i] = static_cast<unsigned char>(v);
    }
  }
  uint32_t out = k.ways == 1 ? n : whole;
  // For example, n = 20, group 8, first 1, stride 2: the tail reads offsets 17 and 19 and skips 21
  // and 23, giving a third output byte. dst must have room for it.
  if (k.ways > 1 && whole * k.group < n) {
    // A tail shorter than a group: one more byte from the tables of the bytes it has.
    unsigned v = 0;
    for (int j = 0; j < k.ways; ++j) {
      const uint32_t at = whole * k.group + k.first + static_cast<uint32_t>(j) * k.stride;
      if (at < n) v |= T[j][src[at]];
    }
    dst[out++] = static_cast<unsigned char>(v);
  }
  *len = out;
}

// Bytes become dots through the bits per dot. Unless scaled, the count is then divided by H/V, or
// multiplied by V/H, using integer ratios with H capped at 720. For example, 16 bytes at two bits
// a dot and 720 x 360 give 64 dots, then 32.
uint32_t CalcDotPosition(uint32_t bytes, const INIT_REC& init, int scaled) {
  uint32_t dots = bytes * 8u / static_cast<uint32_t>(init.bitsPerDot);
  if (scaled) return dots;
  const uint32_t H = init.hRes > 720 ? 720u : init.hRes;
  const uint32_t V = init.vRes;
  if (V < H)
    dots /= H / V;
  else
    dots *= V / H;
  return dots;
}

// The inverse of CalcDotPosition. For example, 32 units at two bits a dot and 720 x 360 give 8
// bytes, then 16.
uint32_t CalcByteOffset(uint32_t units, const INIT_REC& init, int scaled) {
  uint32_t bytes = units * static_cast<uint32_t>(init.bitsPerDot) / 8u;
  if (scaled) return bytes;
  const uint32_t H = init.hRes > 720 ? 720u : init.hRes;
  const uint32_t V = init.vRes;
  if (V < H)
    bytes *= H / V;
  else
    bytes /= V / H;
  return bytes;
}

// When called through ReadPass, either failure here ends up as ZB_ERR_HEAD_DATA, because ReadPass
// overwrites the status that this sets.
int CheckHeadData(UNI_ZB_GLOBAL* g, HEAD_REC* head, NozzleBits bits) {
  if (g->init.interval <= 0 || g->indexCount / static_cast<uint32_t>(g->init.interval) == 0) {
    g->status.error = ZB_ERR_INDEX_MISSING;
    return 0;
  }
  for (int32_t i = 0; i < head->count; ++i) {
    NOZZLE_REC& nz = head->nozzles[i];
    // The lookup is cached in the nozzle, and BandIsBlank, BandTrim and MaskStep read it from
    // there.
    if (!nz.rec) nz.rec = ZB_IndexSearch(g, nz.raster);
    if (!nz.rec && !(nz.flags & (bits.idle | bits.mayMiss))) return 0;
  }
  return 1;
}

int BandIsBlank(UNI_ZB_GLOBAL* g, HEAD_REC* head, uint8_t idleBit, int planeSlots) {
  (void)g;
  // Plane slots are capped at ZB_MAX_PLANE_SLOTS, the bound of the record's empty flags. The first
  // printing nozzle with data in any slot makes the band non-blank.
  for (int p = 0; p < planeSlots && p < ZB_MAX_PLANE_SLOTS; ++p) {
    for (int32_t i = 0; i < head->count; ++i) {
      const NOZZLE_REC& nz = head->nozzles[i];
      if (!(nz.flags & idleBit) && nz.rec && !nz.rec->empty[p]) {
        head->blank = 0;
        return 0;
      }
    }
  }
  head->blank = 1;
  return 1;
}

// Runs in this order: advance, fetch the head, check for a form feed, link the nozzles, then send
// or drop the band. A failure after the advance leaves the pending flag clear, so the next call
// reads the same head again instead of skipping it.
int ReadPass(UNI_ZB_GLOBAL* g, const PassSteps& steps) {
  g->status.error = 0;
  const NozzleBits bits = steps.bits;
  // A negative pass counter means no pass has started, so the first read always advances.
  if (*steps.pending || g->status.passCounter < 0) {
    if (!ZBSetNextHead2(g)) return 0;
    *steps.pending = 0;
  }
  HEAD_REC* head = ZBGetCurrentHead2(g, g->head);
  if (!head) return 0;
  if (doFormFeed(g)) {
    g->status.error = ZB_ERR_PAGE_END;
    return 0;
  }
  if (!CheckHeadData(g, head, bits)) {
    g->status.error = ZB_ERR_HEAD_DATA;
    return 0;
  }
  g->status.bandGroup = ZBGetBuffOffset(g, head->top);
  // A band group with no rows in use, or a band with no data, is dropped instead of sent.
  if (g->groupUsed[g->status.bandGroup] != 0 && !BandIsBlank(g, head, bits.idle, steps.planeSlots)) {
    if (g->fileArea && !ReadFIleBuff(g, head)) return 0;
    if (!steps.send(g, head)) return 0;
  } else if (!DeleteBlankForHead(g, head)) {
    g->status.error = ZB_ERR_PASS;
    return 0;
  }
  *steps.pending = 1;
  return 1;
}

// Binds the pass reader to this revision's nozzle bits, plane count, pending flag and command
// sender.
int ReadBand(UNI_ZB_GLOBAL* g) {
  return ReadPass(g, PassSteps{kNozzleBits, g->init.planes, &Rev(g)->passPending, SendGraphicCommands});
}

// L and R become the smallest leading and trailing blank byte counts among printing nozzles. A
// plane at or beyond the plane slots finds none and trims to blank.
uint32_t BandTrim(UNI_ZB_GLOBAL* g, HEAD_REC* head, int p, uint8_t idleBit, int planeSlots,
                  const BandShape& shape, uint32_t* pos, uint32_t* len) {
  const uint32_t bytes = g->init.rasterBytes;
  int32_t count = shape.nozzles;
  if (count > head->count) count = head->count;
  uint32_t L = bytes;
  uint32_t R = bytes;
  bool found = false;
  for (int32_t i = 0; i < count && p < planeSlots; ++i) {
    const NOZZLE_REC& nz = head->nozzles[i];
    if ((nz.flags & idleBit) || !nz.rec || nz.rec->empty[p]) continue;
    found = true;
    const uint32_t lead = static_cast<uint32_t>(nz.rec->leadBlank[p]);
    const uint32_t trail = static_cast<uint32_t>(nz.rec->trailBlank[p]);
    if (lead < L) L = lead;
    if (trail < R) R = trail;
  }
  // An empty band is trimmed to length 0, all of it counted as left trim.
  if (!found || L >= bytes) {
    L = bytes;
    R = 0;
    *pos = 0;
    head->blank = 1;
  } else {
    const int scaled = g->cmdSetting.hPosNoScale;
    // The band starts on a column of 8 x sub-passes, so that every sub-pass starts on its own column.
    int64_t period = 8 * int64_t{shape.subPasses};
    if (!scaled) {
      const int64_t H = g->init.hRes > 720 ? 720 : g->init.hRes;
      const int64_t V = g->init.vRes;
      // Worked example: 720 x 360, two bits a dot and four sub-passes give a period of 64. L = 8
      // gives a position of 16 and a step back of 8 bytes, so the band starts at byte 0 with
      // position 0.
      if (V < H)
        period *= H / V;
      else if (H < V)
        period /= V / H;
    }
    uint32_t a = L & ~7u;
    uint32_t at = CalcDotPosition(a, g->init, scaled);
    while (period > 0 && a > 0 && at % period != 0) {
      const uint32_t back = CalcByteOffset(static_cast<uint32_t>(at % period), g->init, scaled);
      uint32_t next = (a - (back < a ? back : a)) & ~7u;
      // If the step back rounds to nothing, move one 8-byte column left anyway, so the loop always
      // moves towards byte 0.
      if (next >= a) next = a - 8;
      a = next;
      at = CalcDotPosition(a, g->init, scaled);
    }
    L = a;
    // The right trim is only rounded down, so the band never loses data bytes on that side.
    R &= ~7u;
    *pos = at;
    head->blank = 0;
  }
  *len = bytes - L - R;
  head->leftTrim = L;
  head->rightTrim = R;
  // The length is for the nozzles looked at, but the size counts the rows sent, which include the
  // extra nozzles.
  return *len * static_cast<uint32_t>(shape.rows);
}

uint32_t GetDataSize(UNI_ZB_GLOBAL* g, HEAD_REC* head, int p, uint32_t* pos, uint32_t* len) {
  const ZB_DATA_REC* d = ZbPhaseData(g);
  const int32_t nozzles = d->nozzleBlock + d->overlapNozzles + d->followNozzles;
  // Rows sent add the extra nozzles to the block, overlap and follow nozzles. The sub-passes are
  // the phase's mask count.
  const BandShape shape{nozzles, nozzles + d->extraNozzles, d->maskCount};
  return BandTrim(g, head, p, kNozzleBits.idle, g->init.planes, shape, pos, len);
}

int MaskStep(UNI_ZB_GLOBAL* g, HEAD_REC* head, NOZZLE_REC* nz, uint32_t* n, const unsigned char** row,
             uint8_t idleBit) {
  const RevState* x = Rev(g);
  // The extended phase packs through the extended record's tables, and every other phase uses the
  // main ones.
  const MaskBlock& block = g->status.phase == ZB_PHASE_EXTENDED ? x->ext : x->main;
  if (!ZBBitMask(*row, g->workRow, head->mask, n, *ZbPhaseData(g), block, g->init.bitsPerDot)) {
    g->status.error = ZB_ERR_TABLE;
    return 0;
  }
  *row = g->workRow;
  // The printed masks build up on the raster record. GetMask later prints what is left by the
  // complement of this value.
  if (nz->rec && !(nz->flags & idleBit)) nz->rec->printedMask |= head->mask;
  return 1;
}

int MaskProcessExt(UNI_ZB_GLOBAL* g, HEAD_REC* head, NOZZLE_REC* nz, uint32_t* n, const unsigned char** row) {
  return MaskStep(g, head, nz, n, row, kNozzleBits.idle);
}

// On a raster's last pass, or for a nozzle with no raster, the record is released and unlinked.
// Otherwise the blank pass still counts its mask as printed.
int DeleteBlankForRaster(UNI_ZB_GLOBAL* g, HEAD_REC* head, int i) {
  NOZZLE_REC& nz = head->nozzles[i];
  if ((nz.flags & ZB_NZ_LAST_PASS) || nz.raster < 0) {
    if (nz.rec) {
      // A blank pass never releases dots that no pass has printed.
      if (RasterHoldsData(nz.rec, g->init.planes)) return 0;
      nz.rec->flags |= ZB_REC_FREE;
    }
    nz.rec = nullptr;
    return 1;
  }
  if (nz.rec && !(nz.flags & ZB_NZ_IDLE)) nz.rec->printedMask |= head->mask;
  return 1;
}

uint32_t CalcLeftOffset(UNI_ZB_GLOBAL* g, HEAD_REC* head, uint32_t pos) {
  const int32_t P = ZbMaskCount(g);
  // With several sub-passes, the framework's offset at position 0, taken modulo the sub-pass
  // count, is added. For example, 2 sub-passes and 5 give pos + 1.
  if (P <= 1) return pos;
  return pos + ::CalcLeftOffset(g, head, 0) % static_cast<uint32_t>(P);
}

}  // namespace plugin_b
