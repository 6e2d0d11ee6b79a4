// Raster store: one ring of raster index records per interleave group, each record holding one raster
// until every pass that prints it has been emitted. Blocks are allocated once per page; a store that
// does not fit the memory limits keeps the rest of its records in a raster file.
#include <cstring>

#include "zb_ops.h"

namespace {

// Splits n records of B bytes between the normal pool (mem) and the system pool (sys), by how many
// blocks each pool's limit holds. With n = 100 and limits holding 60 and 50 blocks, mem is 60 and
// sys is 40. Any shortfall is left to the raster file.
void CalcRasterNumber(const UNI_ZB_GLOBAL* g, uint32_t n, uint32_t B, uint32_t* mem, uint32_t* sys) {
  uint64_t m = g->ops->getMaxMemory() / B;
  uint64_t s = g->ops->getMaxMemorySys() / B;
  if (m >= n) {
    m = n;
    s = 0;
  } else if (s >= n - m) {
    s = n - m;
  }
  *mem = static_cast<uint32_t>(m);
  *sys = static_cast<uint32_t>(s > n ? n : s);
}

// Gives the first records normal-pool blocks and the next ones system-pool blocks, each marked
// free, owning and in memory. Stops at the first failed allocation and returns how many records
// received a block.
uint32_t InitIndexMem(UNI_ZB_GLOBAL* g, uint32_t mem, uint32_t sys, uint32_t B) {
  uint32_t i = 0;
  for (; i < mem && i < g->indexCount; ++i) {
    RASTERIDX_REC& r = g->indexRecs[i];
    r.flags = ZB_REC_FREE;
    r.block = static_cast<unsigned char*>(g->ops->memAlloc(static_cast<long>(B)));
    if (!r.block) return i;
    r.flags |= ZB_REC_OWNS_BLOCK | ZB_REC_IN_MEMORY;
  }
  for (uint32_t k = 0; k < sys && i < g->indexCount; ++k, ++i) {
    RASTERIDX_REC& r = g->indexRecs[i];
    r.flags = ZB_REC_FREE;
    r.block = static_cast<unsigned char*>(g->ops->memAllocSys(static_cast<long>(B)));
    if (!r.block) return i;
    r.flags |= ZB_REC_OWNS_BLOCK | ZB_REC_IN_MEMORY;
  }
  return i;
}

// Each record from first onward gets a file slot at index x B, so file offsets follow record
// positions. The span limit keeps every i x B within 32 bits and within long offsets.
int InitIndexFile(UNI_ZB_GLOBAL* g, uint32_t B, uint32_t first) {
  const uint64_t span = uint64_t{g->indexCount} * B;
  if (span > 0x7FFFFFFF) {
    g->status.error = ZB_ERR_STORE_MEMORY;
    return 0;
  }
  g->indexFile = g->ops->fileOpen();
  if (!g->indexFile) {
    g->status.error = ZB_ERR_STORE_MEMORY;
    return 0;
  }
  for (uint32_t i = first; i < g->indexCount; ++i) {
    RASTERIDX_REC& r = g->indexRecs[i];
    r.flags = ZB_REC_FREE;
    r.block = nullptr;
    r.fileOffset = i * B;
  }
  unsigned char eof[3] = {'E', 'O', 'F'};
  // The 3 marker bytes are written at the far end of the whole span, before any record is stored.
  if (!g->ops->fileWrite(reinterpret_cast<void*>(g->indexFile), eof, static_cast<long>(span - 3), 3, 0)) {
    g->status.error = ZB_ERR_STORE_MEMORY;
    return 0;
  }
  return 1;
}

// The store is split into interval equal rings: 128 records at interval 4 give 32 per group.
int32_t PerGroup(const UNI_ZB_GLOBAL* g) { return static_cast<int32_t>(g->indexCount / g->init.interval); }

// Counts the blank bytes of a stored row and whether it holds anything.
// Whether the eight bytes at p are all zero.
bool ZeroWord(const unsigned char* p) {
  uint64_t w;
  // memcpy reads the word without any alignment requirement.
  std::memcpy(&w, p, 8);
  return w == 0;
}

// An all-zero plane sets both counts to n and is marked empty. Otherwise the trailing scan stops
// at a nonzero byte at or after lead. With n = 16 and only bytes 3 and 9 set, lead is 3 and trail
// is 6.
void CountBlanks(RASTERIDX_REC* rec, const unsigned char* row, uint32_t n, int p) {
  // Blank stretches are skipped a word at a time, then byte by byte to the first dot.
  uint32_t lead = 0;
  while (n - lead >= 8 && ZeroWord(row + lead)) lead += 8;
  while (lead < n && row[lead] == 0) ++lead;
  if (lead == n) {
    rec->leadBlank[p] = rec->trailBlank[p] = static_cast<int32_t>(n);
    rec->empty[p] = 1;
    return;
  }
  uint32_t trail = 0;
  while (n - trail >= 8 && ZeroWord(row + n - trail - 8)) trail += 8;
  while (row[n - 1 - trail] == 0) ++trail;
  rec->leadBlank[p] = static_cast<int32_t>(lead);
  rec->trailBlank[p] = static_cast<int32_t>(trail);
  rec->empty[p] = 0;
}

// Places the caller's bytes at offset inside a zeroed full-width row, then counts blanks over the
// whole row, pad included.
void SaveDataToMem(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, unsigned char* dst, const unsigned char* src,
                   uint32_t offset, uint32_t len, int p) {
  const uint32_t n = g->init.rasterBytes;
  std::memset(dst, 0, offset);
  if (len) std::memcpy(dst + offset, src, len);
  std::memset(dst + offset + len, 0, n - offset - len);
  CountBlanks(rec, dst, n, p);
  rec->length = static_cast<int32_t>(n);
}

// Source byte x goes to width-1-(offset+x) with its dots reversed, and the pad stays at the right
// end. At width 100 and offset 0, the first source byte lands at 99.
void SaveDataToMemRev(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, unsigned char* dst, const unsigned char* src,
                      uint32_t offset, uint32_t len, int p) {
  const uint32_t n = g->init.rasterBytes;
  const uint32_t width = n - g->init.rasterPad;
  std::memset(dst, 0, n);
  // The mirrored row turns about the caller's width; nothing lands outside it.
  if (offset > width) offset = width;
  if (len > width - offset) len = width - offset;
  for (uint32_t x = 0; x < len; ++x) dst[width - 1 - (offset + x)] = ZbMirrorByte(src[x], g->init.bitsPerDot);
  CountBlanks(rec, dst, n, p);
  rec->length = static_cast<int32_t>(n);
}

}  // namespace

// With 2 bits per dot, the four bit pairs swap end for end and each pair keeps its own order;
// otherwise all 8 bits reverse. So 0x01 becomes 0x80 at 1 bit per dot and 0x40 at 2 bits.
unsigned char ZbMirrorByte(unsigned char b, int bitsPerDot) {
  if (bitsPerDot == 2)
    return static_cast<unsigned char>(((b & 0x03) << 6) | ((b & 0x0C) << 2) | ((b & 0x30) >> 2) | ((b & 0xC0) >> 6));
  unsigned char r = 0;
  for (int i = 0; i < 8; ++i)
    if (b & (1u << i)) r = static_cast<unsigned char>(r | (0x80u >> i));
  return r;
}

// If the pools cannot hold n records, the index is rebuilt at 2n records with a pass block for
// file reads. If that block cannot be had, it drops back to n records, and the pools are then
// counted again.
int ZB_BuffInit(UNI_ZB_GLOBAL* g, uint32_t n, uint32_t B) {
  if (!GetBufferIndex(g, n)) return 0;
  uint32_t mem = 0;
  uint32_t sys = 0;
  CalcRasterNumber(g, g->indexCount, B, &mem, &sys);
  g->fileArea = nullptr;
  if (uint64_t{mem} + sys < g->indexCount) {
    if (!GetBufferIndex(g, 2 * n)) return 0;
    g->fileArea = GetHeadBlock(g, B);
    if (!g->fileArea && !GetBufferIndex(g, n)) return 0;
    CalcRasterNumber(g, g->indexCount, B, &mem, &sys);
  }
  g->indexFile = 0;
  const uint32_t k = InitIndexMem(g, mem, sys, B);
  if (k < g->indexCount) {
    // Records without a block of their own live in the raster file; that needs a pass block.
    if (!g->fileArea) {
      g->fileArea = GetHeadBlock(g, B);
      if (!g->fileArea) return 0;
    }
    if (!InitIndexFile(g, B, k)) return 0;
  }
  return 1;
}

// Negative rasters above the page still land in 0..interval-1: -13 at interval 4 gives 3.
int32_t ZBGetBuffOffset(const UNI_ZB_GLOBAL* g, int32_t raster) {
  const int32_t I = g->init.interval;
  int32_t m = raster % I;
  if (m < 0) m += I;
  return m;
}

// Only the slot after the group's last one taken is tried. If that slot is still busy the search
// fails, so records within a group are always taken strictly in turn. With 32 per group, a ring at
// 31 wraps to slot 0.
RASTERIDX_REC* ZB_SpaceSearch(UNI_ZB_GLOBAL* g, int32_t raster) {
  const int32_t k = ZBGetBuffOffset(g, raster);
  const int32_t per = PerGroup(g);
  if (per <= 0) {
    g->status.error = ZB_ERR_NO_FREE_INDEX;
    return nullptr;
  }
  const int32_t s = (g->groupRing[k] + 1) % per;
  RASTERIDX_REC* rec = &g->indexRecs[k * per + s];
  if (rec->flags & ZB_REC_FREE) {
    g->groupRing[k] = s;
    return rec;
  }
  g->status.error = ZB_ERR_NO_FREE_INDEX;
  return nullptr;
}

// With wait set, it calls the read hook between searches. When a raster file is in use, it keeps
// reading while checkRaster returns 1 for this raster.
RASTERIDX_REC* GetFreeBuffer(UNI_ZB_GLOBAL* g, int32_t raster, int wait) {
  for (;;) {
    RASTERIDX_REC* rec = ZB_SpaceSearch(g, raster);
    if (rec) return rec;
    if (!wait) {
      g->status.error = ZB_ERR_NO_FREE_INDEX;
      return nullptr;
    }
    if (!g->ops->read(g)) {
      // No pass could free a slot and the reader gave no reason: the store is full.
      if (g->status.error == ZB_ERR_NONE) g->status.error = ZB_ERR_NO_FREE_INDEX;
      return nullptr;
    }
    if (g->fileArea) {
      while (g->ops->checkRaster(g, raster) == 1)
        if (!g->ops->read(g)) return nullptr;
    }
  }
}

// Searches only the busy records of the raster's group; a free record with the same number does
// not match. Returns null when the raster is not stored.
RASTERIDX_REC* ZB_IndexSearch(UNI_ZB_GLOBAL* g, int32_t raster) {
  const int32_t k = ZBGetBuffOffset(g, raster);
  const int32_t per = PerGroup(g);
  RASTERIDX_REC* recs = g->indexRecs + k * per;
  for (int32_t s = 0; s < per; ++s)
    if (!(recs[s].flags & ZB_REC_FREE) && recs[s].raster == raster) return &recs[s];
  return nullptr;
}

// Clears the free flag and keeps the ownership and in-memory flags, so the block stays with the
// record.
void InitBuffIndex(RASTERIDX_REC* rec, int32_t raster) {
  rec->flags = static_cast<uint8_t>(rec->flags & ~ZB_REC_FREE);
  rec->raster = raster;
  rec->spare = -1;
  rec->printedMask = 0;
  for (int p = 0; p < ZB_MAX_PLANE_SLOTS; ++p) rec->leadBlank[p] = rec->trailBlank[p] = 0;
}

// In-memory records take plane p in their own block at p x rasterBytes. File-backed records
// assemble every plane in workRow first. When trimLeft is 0, the leading blank is reset to 0 after
// counting.
int ZB_BuffWrite(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, const unsigned char* src, uint32_t offset, uint32_t len,
                 int p) {
  const uint32_t n = g->init.rasterBytes;
  // The row never reaches past its slot, whatever the caller hands in.
  if (offset > n) offset = n;
  if (len > n - offset) len = n - offset;
  const bool inMemory = (rec->flags & ZB_REC_IN_MEMORY) != 0;
  unsigned char* dst = (inMemory ? rec->block : g->workRow) + static_cast<uint32_t>(p) * n;
  if (g->setting.mirror)
    SaveDataToMemRev(g, rec, dst, src, offset, len, p);
  else
    SaveDataToMem(g, rec, dst, src, offset, len, p);
  if (g->setting.trimLeft == 0) rec->leadBlank[p] = 0;
  return ZbFileBackRecord(g, rec, p);
}

int ZbFileBackRecord(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, int p) {
  // A file-backed record is written once, when its last plane arrives, and only if some plane has
  // dots.
  if ((rec->flags & ZB_REC_IN_MEMORY) || p != g->init.planes - 1 || g->ops->isDataExist(g, rec, 0) == 0) return 1;
  const uint32_t planesBytes = static_cast<uint32_t>(g->init.planes) * g->init.rasterBytes;
  // The pad after the planes is zeroed so that the file slot receives a full block.
  std::memset(g->workRow + planesBytes, 0, g->init.planePad);
  if (!g->ops->fileWrite(reinterpret_cast<void*>(g->indexFile), g->workRow, static_cast<long>(rec->fileOffset),
                         static_cast<long>(planesBytes + g->init.planePad), 0)) {
    g->status.error = ZB_ERR_FILE;
    return 0;
  }
  return 1;
}

const unsigned char* ZB_BuffRead(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, int p) {
  const HEAD_REC* h = g->head;
  // The length is the row less both trims: a 128-byte row with trims of 10 and 6 gives 112.
  rec->length = static_cast<int32_t>(g->init.rasterBytes - h->leftTrim - h->rightTrim);
  return rec->block + static_cast<uint32_t>(p) * g->init.rasterBytes + h->leftTrim;
}

const unsigned char* GetDataPtr(int32_t colorDef, const tagInputRaster* raster, int32_t i, int p) {
  // For CMYK and six colours, engine plane 0 reads input plane 3. CMY shifts the lookup by one, so
  // engine plane 0 reads input plane 0. A missing input plane gives null.
  static constexpr int kMap[ZB_MAX_PLANES] = {3, 0, 1, 2, 4, 5};
  int q;
  switch (colorDef) {
    case ZB_COLOR_CMYK:
    case ZB_COLOR_SIX: q = kMap[p]; break;
    case ZB_COLOR_CMY: q = kMap[p + 1]; break;
    default: q = p; break;
  }
  const unsigned char* base = raster->plane[q];
  if (!base) return nullptr;
  return base + static_cast<size_t>(i) * raster->rasterBytes;
}

int ZbPhysicalPlane(const UNI_ZB_GLOBAL* g, int plane) {
  return g->init.colorDef == ZB_COLOR_CMY ? plane + 1 : plane;
}

// The plane's skip plus gap, taken from the physical plane, which for CMY is one higher. A plane
// outside the range gives 0.
int32_t ZbPlaneOffset(const UNI_ZB_GLOBAL* g, int plane) {
  const int q = ZbPhysicalPlane(g, plane);
  if (q < 0 || q >= ZB_MAX_PLANES) return 0;
  return g->init.planeSkip[q] + g->init.planeGap[q];
}

int32_t GetBuffRaster(const UNI_ZB_GLOBAL* g, const NOZZLE_REC* nz, int plane) {
  // An offset of 2 at interval 4 moves raster 10 to raster 18.
  return ZbPlaneOffset(g, plane) * g->init.interval + nz->raster;
}

RASTERIDX_REC* GetBuffIndexPtr(UNI_ZB_GLOBAL* g, const NOZZLE_REC* nz, int plane) {
  if (ZbPlaneOffset(g, plane) != 0) return ZB_IndexSearch(g, GetBuffRaster(g, nz, plane));
  return ZB_IndexSearch(g, nz->raster);
}

// With viaNozzle 0 the record's own empty flags are counted. With viaNozzle 1 each plane is looked
// up at its own offset raster, because offset planes are held in other records.
int32_t IsDataExist(UNI_ZB_GLOBAL* g, const RASTERIDX_REC* rec, int viaNozzle) {
  int32_t n = 0;
  for (int p = 0; p < g->init.planes; ++p) {
    if (!viaNozzle) {
      if (!rec->empty[p]) ++n;
    } else {
      NOZZLE_REC nz{};
      nz.raster = rec->raster;
      const RASTERIDX_REC* r = GetBuffIndexPtr(g, &nz, p);
      if (r && !r->empty[p]) ++n;
    }
  }
  return n;
}

int ZBCheckHeadData(UNI_ZB_GLOBAL* g, HEAD_REC* head) { return ZbCheckHeadPlanes(g, head, g->init.planes); }

// Returns 0 while any active nozzle lacks a plane whose raster lies inside the page: up to
// lastRaster at page end, otherwise up to the printable length. Rasters outside the page may be
// absent. Every nozzle's rec is refreshed first, idle ones included.
int ZbCheckHeadPlanes(UNI_ZB_GLOBAL* g, HEAD_REC* head, int planes) {
  const int64_t limit = g->setting.endOfPage ? int64_t{g->status.lastRaster} + 1 : g->init.printableLength;
  for (int32_t i = 0; i < head->count; ++i) {
    NOZZLE_REC& nz = head->nozzles[i];
    nz.rec = ZB_IndexSearch(g, nz.raster);
    if (nz.flags & (ZB_NZ_IDLE | ZB_NZ_MAY_MISS)) continue;
    for (int p = 0; p < planes; ++p) {
      if (GetBuffIndexPtr(g, &nz, p)) continue;
      const int32_t r = GetBuffRaster(g, &nz, p);
      if (r >= 0 && r < limit) return 0;
    }
  }
  return 1;
}

int CheckBlankForRaster(UNI_ZB_GLOBAL* g, HEAD_REC* head, int p, int i) {
  const NOZZLE_REC& nz = head->nozzles[i];
  if (nz.flags & ZB_NZ_IDLE) return 1;
  const RASTERIDX_REC* rec = GetBuffIndexPtr(g, &nz, p);
  // A plane counts as blank when its raster is not stored or that plane is empty.
  return !rec || rec->empty[p] ? 1 : 0;
}

int CheckBlankForBlock(UNI_ZB_GLOBAL* g, HEAD_REC* head, int p) {
  for (int32_t i = 0; i < head->count; ++i)
    if (!CheckBlankForRaster(g, head, p, i)) return 0;
  return 1;
}

int CheckBlankForHead(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  for (int p = 0; p < g->init.planes; ++p) {
    if (!CheckBlankForBlock(g, head, p)) {
      head->blank = 0;
      return 0;
    }
  }
  head->blank = 1;
  return 1;
}

// On a last pass, or for a raster above the page, the record is freed only when no plane has dots.
// Otherwise the group's use count drops by the planes with data and 0 ends DeleteBlankForHead.
// Other nozzles add the head mask to printedMask.
int DeleteBlankForRaster(UNI_ZB_GLOBAL* g, HEAD_REC* head, int i) {
  NOZZLE_REC& nz = head->nozzles[i];
  if ((nz.flags & ZB_NZ_LAST_PASS) || nz.raster < 0) {
    if (nz.rec) {
      const int32_t n = IsDataExist(g, nz.rec, 1);
      if (n > 0) {
        g->groupUsed[g->status.bandGroup] -= n;
        return 0;
      }
      nz.rec->flags |= ZB_REC_FREE;
    }
    nz.rec = nullptr;
    return 1;
  }
  if (nz.rec && !(nz.flags & ZB_NZ_IDLE)) nz.rec->printedMask |= head->mask;
  return 1;
}

int DeleteBlankForHead(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  for (int32_t i = 0; i < head->count; ++i)
    if (!g->ops->deleteBlankForRaster(g, head, i)) return 0;
  return 1;
}

void DisposeBuffer(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  for (int32_t i = 0; i < head->count; ++i) {
    NOZZLE_REC& nz = head->nozzles[i];
    // Planes with data come off the current group's use count as the record is freed.
    if ((nz.flags & ZB_NZ_LAST_PASS) && nz.rec) {
      g->groupUsed[g->status.bandGroup] -= g->ops->isDataExist(g, nz.rec, 1);
      nz.rec->flags |= ZB_REC_FREE;
    }
    // rec is cleared on every last-pass nozzle, even when none was stored.
    if (nz.flags & ZB_NZ_LAST_PASS) nz.rec = nullptr;
  }
}

int ZBCheckRaster(UNI_ZB_GLOBAL* g, int32_t raster) {
  HEAD_REC* head = ZBGetCurrentHead2(g, g->head);
  if (!head || head->count <= 0) return 0;
  // Reach is the first nozzle's raster plus nozzleTotal x interval when a total is set, otherwise
  // the last nozzle's raster. With the first nozzle at 40, a total of 32 and interval 4, reach is
  // 168.
  const int64_t reach = g->init.nozzleTotal > 0
                            ? int64_t{head->nozzles[0].raster} + int64_t{g->init.nozzleTotal} * g->init.interval
                            : int64_t{head->nozzles[head->count - 1].raster};
  const int64_t limit = g->setting.endOfPage ? int64_t{g->status.lastRaster} + 1 : g->init.printableLength;
  return reach < raster || raster >= limit ? 1 : 0;
}

int doFormFeed(UNI_ZB_GLOBAL* g) {
  if (g->setting.endOfPage != 1) return 0;
  // A form feed is due only once the page has ended and every index record is free again.
  for (uint32_t i = 0; i < g->indexCount; ++i)
    if (!(g->indexRecs[i].flags & ZB_REC_FREE)) return 0;
  return 1;
}

namespace {

// Slot of a record within its group's ring.
int32_t SlotInGroup(UNI_ZB_GLOBAL* g, const RASTERIDX_REC* rec) {
  const int32_t k = ZBGetBuffOffset(g, rec->raster);
  const int32_t per = PerGroup(g);
  const RASTERIDX_REC* recs = g->indexRecs + k * per;
  for (int32_t s = 0; s < per; ++s)
    if (recs[s].raster == rec->raster) return s;
  return -1;
}

}  // namespace

// Nozzle i's block lands at i x blockBytes in fileArea. One read takes consecutive file slots up
// to the group's end, capped by the nozzles left and the group's use count, with at least 1. Slot
// 28 of 32, with 10 nozzles left and 6 used, gives 4.
int ReadFIleBuff(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  const ZB_DATA_REC* d = ZbPhaseData(g);
  int32_t count = d->nozzleBlock + d->overlapNozzles + d->followNozzles;
  if (count > head->count) count = head->count;
  const uint32_t B = g->blockBytes;
  int32_t step = 1;
  for (int32_t i = 0; i < count; i += step) {
    step = 1;
    RASTERIDX_REC* rec = head->nozzles[i].rec;
    if (!rec || (head->nozzles[i].flags & ZB_NZ_IDLE) || IsDataExist(g, rec, 0) == 0 ||
        (rec->flags & ZB_REC_IN_MEMORY))
      continue;
    const int32_t j = SlotInGroup(g, rec);
    if (j < 0) return 0;
    int32_t s = PerGroup(g) - j;
    if (count - i < s) s = count - i;
    const int32_t used = g->groupUsed[ZBGetBuffOffset(g, rec->raster)];
    if (used < s) s = used;
    if (s < 1) s = 1;
    if (!g->ops->fileRead(reinterpret_cast<void*>(g->indexFile), g->fileArea + static_cast<uint32_t>(i) * B,
                          static_cast<long>(rec->fileOffset), static_cast<long>(uint64_t{static_cast<uint32_t>(s)} * B), 0)) {
      g->status.error = ZB_ERR_FILE;
      return 0;
    }
    step = s;
  }
  return 1;
}

// Walks rasters r0 + i x interval and fails when a raster inside the page is not stored. Stops
// before a raster number passes INT32_MAX. Runs are capped only by the group's end and the nozzles
// left.
int ReadFIleBuff2(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  if (head->count <= 0) return 1;
  const uint32_t B = g->blockBytes;
  const int64_t limit = g->setting.endOfPage ? int64_t{g->status.lastRaster} + 1 : g->init.printableLength;
  const RASTERIDX_REC* first = head->nozzles[0].rec;
  const int32_t r0 = first ? first->raster : head->nozzles[0].raster;
  const int32_t total = g->init.nozzleTotal;
  int32_t step = 1;
  for (int32_t i = 0; i < total; i += step) {
    step = 1;
    const int64_t r = int64_t{r0} + int64_t{i} * g->init.interval;
    if (r > INT32_MAX) break;
    RASTERIDX_REC* rec = ZB_IndexSearch(g, static_cast<int32_t>(r));
    if (!rec) {
      if (r >= 0 && r < limit) {
        g->status.error = ZB_ERR_INDEX_MISSING;
        return 0;
      }
      continue;
    }
    if (IsDataExist(g, rec, 0) == 0 || (rec->flags & ZB_REC_IN_MEMORY)) continue;
    const int32_t j = SlotInGroup(g, rec);
    if (j < 0) return 0;
    int32_t s = PerGroup(g) - j;
    if (total - i < s) s = total - i;
    if (s < 1) s = 1;
    if (!g->ops->fileRead(reinterpret_cast<void*>(g->indexFile), g->fileArea + static_cast<uint32_t>(i) * B,
                          static_cast<long>(rec->fileOffset), static_cast<long>(uint64_t{static_cast<uint32_t>(s)} * B), 0)) {
      g->status.error = ZB_ERR_FILE;
      return 0;
    }
    step = s;
  }
  return 1;
}
