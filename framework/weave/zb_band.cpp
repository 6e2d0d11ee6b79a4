// Band writer: stores rasters, emits the prepared pass when the store is full or the page is flushed,
// and turns each plane of a pass into trimmed, masked, packed and run-length coded rows.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zb_ops.h"

namespace {


// Rows sent per band, extra nozzles included. Rows past the head's nozzles go out as blank rows.
int32_t PhaseRows(const UNI_ZB_GLOBAL* g) {
  const ZB_DATA_REC* d = ZbPhaseData(g);
  return d->nozzleBlock + d->overlapNozzles + d->followNozzles + d->extraNozzles;
}

// Nozzles that can carry data, capped at the head's count; extra rows are left out.
int32_t PhaseNozzles(const UNI_ZB_GLOBAL* g) {
  const ZB_DATA_REC* d = ZbPhaseData(g);
  const int32_t n = d->nozzleBlock + d->overlapNozzles + d->followNozzles;
  return n < g->head->count ? n : g->head->count;
}

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Word scanning is limited to little-endian GCC builds because the byte index is taken as the
// count of trailing zero bits divided by 8.
#define ZB_WORDS 1
#if !defined(__SSE2__)
uint64_t Load8(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
#endif
#else
#define ZB_WORDS 0
#endif

// Bytes equal to src[0] from src on, at most cap (cap >= 1), sixteen or eight at a time where the bytes
// allow.
uint32_t RunFrom(const unsigned char* src, uint32_t cap) {
  // src[0] matches itself, so the count starts at 1. Each vector step loads only when k + 16 ≤
  // cap, so no byte at or past cap is read. For example, "AAAB" with cap 10 gives 3.
  uint32_t k = 1;
#if defined(__SSE2__)
  const __m128i all = _mm_set1_epi8(static_cast<char>(src[0]));
  for (; k + 16 <= cap; k += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
    const unsigned diff = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, all))) ^ 0xFFFFu;
    if (diff != 0) return k + static_cast<uint32_t>(__builtin_ctz(diff));
  }
#elif ZB_WORDS
  // Multiplying by 0x0101… copies the byte into all eight lanes. After the XOR, an equal byte is
  // zero, and the lowest non-zero byte is the first mismatch.
  const uint64_t all = 0x0101010101010101ull * src[0];
  for (; k + 8 <= cap; k += 8) {
    const uint64_t diff = Load8(src + k) ^ all;
    if (diff != 0) return k + static_cast<uint32_t>(__builtin_ctzll(diff)) / 8;
  }
#endif
  while (k < cap && src[k] == src[0]) ++k;
  return k;
}

// The first p in [from, last] with src[p] == src[p + 1] == src[p + 2], or last + 1; src[last + 2] exists.
uint32_t FirstTriple(const unsigned char* src, uint32_t from, uint32_t last) {
  uint32_t p = from;
#if defined(__SSE2__)
  // Lanes test p, p+1 and p+2 together. The loop runs only while p + 15 ≤ last, so the furthest
  // load ends at last + 2, which exists.
  for (; p + 15 <= last; p += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + p + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + p + 2));
    const int hit = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)));
    if (hit != 0) return p + static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(hit)));
  }
#elif ZB_WORDS
  // A zero byte of (a ^ b) | (b ^ c) marks a triple; the lowest flag of the zero-byte test is exact.
  const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  for (; p + 7 <= last; p += 8) {
    const uint64_t b = Load8(src + p + 1);
    const uint64_t x = (Load8(src + p) ^ b) | (b ^ Load8(src + p + 2));
    const uint64_t z = (x - ones) & ~x & highs;
    if (z != 0) return p + static_cast<uint32_t>(__builtin_ctzll(z)) / 8;
  }
#endif
  // The scalar tail finishes what the wide loops left, or does all of the scan without them.
  for (; p <= last; ++p)
    if (src[p] == src[p + 1] && src[p + 1] == src[p + 2]) return p;
  return last + 1;
}

// Packs out bytes: byte k ORs the tables' entries of Ways input bytes Stride apart from src + k * Ways *
// Stride. Eight output bytes go out as one word, where the words allow.
template <int Ways, uint32_t Stride>
void PackBytes(const unsigned char* src, unsigned char* dst, const unsigned char* const* tables, uint32_t out) {
  // Each output byte uses kIn input bytes. For example, Ways 4 and Stride 2 read bytes 0, 2, 4 and
  // 6 of each group of 8.
  constexpr uint32_t kIn = Ways * Stride;
  const unsigned char* q[Ways];
  for (int c = 0; c < Ways; ++c) q[c] = tables[c];
  auto one = [&](const unsigned char* b) {
    unsigned v = 0;
    for (int c = 0; c < Ways; ++c) v |= q[c][b[c * Stride]];
    return v;
  };
  uint32_t k = 0;
#if ZB_WORDS
  for (; k + 8 <= out; k += 8) {
    uint64_t w = 0;
    // Byte i of w is shifted to bits 8i, so on little-endian it lands at dst[k + i].
    for (int i = 0; i < 8; ++i) w |= static_cast<uint64_t>(one(src + (k + static_cast<uint32_t>(i)) * kIn)) << (8 * i);
    std::memcpy(dst + k, &w, 8);
  }
#endif
  for (; k < out; ++k) dst[k] = static_cast<unsigned char>(one(src + k * kIn));
}

}  // namespace

// Rasters at or past the printable length cannot print: they are clipped like columns past the
// printable width. The page length taken is the one set up for the page: with an extended area the
// footer search moves the live one down as the footer's base, which must not let rasters past the
// page's end into the store.
int32_t ZbPageClipLimit(const UNI_ZB_GLOBAL* g) {
  // The larger of the two lengths wins. For example, printableLength 5000 with backupPageLength
  // 6000 clips at 6000.
  return g->init.printableLength > g->backupPageLength ? g->init.printableLength : g->backupPageLength;
}

int32_t ZbClipLimit(const UNI_ZB_GLOBAL* g) { return g->ops->clipLimit(g); }

int32_t ZbMaskCount(const UNI_ZB_GLOBAL* g) { return ZbPhaseData(g)->maskCount; }

// The default hooks admit every raster and do nothing when one is stored.
int ZbAdmitRaster(UNI_ZB_GLOBAL*, int32_t) { return 1; }

void ZbRasterStored(UNI_ZB_GLOBAL*, RASTERIDX_REC*, int32_t) {}

int ZbWriteImpl(UNI_ZB_GLOBAL* g, tagInputRaster* raster, int flush, int wait, int blank) {
  if (!g || (flush == 0 && !raster)) return 0;
  g->status.error = 0;
  if (flush) return ZbFlash(g, wait);
  const int32_t limit = g->ops->clipLimit(g);
  const int32_t first = raster->raster;
  // Rasters come in increasing order; a number already stored would be stored twice.
  if (first <= g->status.lastRaster && raster->count > 0) return 0;
  const int64_t gapEnd = first < limit ? first : limit;
  // Skipped raster numbers are stored as blank, up to the clip limit. For example, lastRaster 9
  // with a first raster of 14 writes 10 to 13 as four blank rasters.
  if (int64_t{g->status.lastRaster} + 1 < gapEnd) {
    tagInputRaster gap{};
    gap.raster = g->status.lastRaster + 1;
    gap.count = static_cast<int32_t>(gapEnd - gap.raster);
    gap.rasterBytes = raster->rasterBytes;
    if (!g->ops->write(g, &gap, 0, wait, 1)) return 0;
  }
  // The engine's own left offset is added unless the left side is trimmed.
  const uint32_t offset = raster->leftOffset + (g->setting.trimLeft == 0 ? g->init.leftOffset : 0);
  uint32_t len = raster->rasterBytes < g->init.rasterBytes ? raster->rasterBytes : g->init.rasterBytes;
  for (int32_t i = 0; i < raster->count; ++i) {
    const int64_t n64 = int64_t{first} + i;
    // Rasters at or past the limit are dropped, and the call still returns 1.
    if (n64 >= limit) break;
    const int32_t n = static_cast<int32_t>(n64);
    if (!g->ops->admitRaster(g, n)) break;
    RASTERIDX_REC* rec = GetFreeBuffer(g, n, wait);
    if (!rec) return 0;
    InitBuffIndex(rec, n);
    int32_t k = 0;
    if (blank) {
      for (int p = 0; p < g->init.planes; ++p) {
        rec->empty[p] = 1;
        rec->leadBlank[p] = rec->trailBlank[p] = static_cast<int32_t>(g->init.rasterBytes);
      }
    } else {
      for (int p = 0; p < g->init.planes; ++p) {
        const unsigned char* src = GetDataPtr(g->init.colorDef, raster, i, p);
        // A plane with no source data is written with length 0.
        if (!g->ops->buffWrite(g, rec, src, offset, src ? len : 0, p)) return 0;
      }
      k = g->ops->isDataExist(g, rec, 0);
      // Only rasters with data add their count to their group's counter and move bandGroup.
      if (k != 0) {
        g->status.bandGroup = ZBGetBuffOffset(g, n);
        g->groupUsed[g->status.bandGroup] += k;
      }
    }
    g->ops->rasterStored(g, rec, k);
    // lastRaster moves on blank rasters too, so the order check and the gap fill count them.
    g->status.lastRaster = n;
  }
  return 1;
}

int ZbFlash(UNI_ZB_GLOBAL* g, int wait) {
  g->setting.endOfPage = 1;
  // Without wait only the end-of-page flag is set, and the passes are left for later reads.
  if (!wait) return 1;
  // ZbRead returns 0 to end the loop; status.error then tells a finished page from a failure.
  while (g->ops->read(g)) {
  }
  if (g->status.error != ZB_ERR_PAGE_END) {
    // The pass reader stopped short of the page's end without saying why (no head could be placed for
    // the next pass, as on a page too short for the weave's header and footer): the flush failed.
    if (g->status.error == ZB_ERR_NONE) g->status.error = ZB_ERR_PASS;
    return 0;
  }
  // The page is complete only when no stored raster still holds dots that no pass has printed.
  for (uint32_t i = 0; i < g->indexCount; ++i) {
    const RASTERIDX_REC& r = g->indexRecs[i];
    if (!(r.flags & ZB_REC_FREE) && IsDataExist(g, &r, 0) != 0) {
      g->status.error = ZB_ERR_HEAD_DATA;
      return 0;
    }
  }
  // A non-continuous page ends with ZbHotContinue; a form feed command follows when formFeed is 1.
  if (g->setting.continuous == 0) ZbHotContinue(g);
  if (g->setting.formFeed == 1) UniversalKOVR(g, ZB_C_FORM_FEED, 0, nullptr);
  return 1;
}

// Sends one pass per call, in this order: find the head, stop with PAGE_END when a form feed is
// due, check the head's data, then send the pass or drop it as blank, and move to the next head.
int ZbRead(UNI_ZB_GLOBAL* g) {
  g->status.error = 0;
  HEAD_REC* head = ZBGetCurrentHead2(g, g->head);
  if (!head) return 0;
  if (doFormFeed(g)) {
    g->status.error = ZB_ERR_PAGE_END;
    return 0;
  }
  if (!ZBCheckHeadData(g, head)) {
    g->status.error = ZB_ERR_HEAD_DATA;
    return 0;
  }
  g->status.bandGroup = ZBGetBuffOffset(g, head->top);
  // The group counter only says where data may be; the pass itself decides, so that no stored dot
  // is ever taken for blank.
  if (!CheckBlankForHead(g, head)) {
    if (g->fileArea) {
      // File-backed rasters are read in before sending; nozzleTotal chooses which reader.
      const int ok = g->init.nozzleTotal > 0 ? ReadFIleBuff2(g, head) : ReadFIleBuff(g, head);
      if (!ok) return 0;
    }
    if (!SendGraphicCommands(g, head)) return 0;
  } else if (!DeleteBlankForHead(g, head)) {
    g->status.error = ZB_ERR_PASS;
    return 0;
  }
  return ZBSetNextHead2(g);
}

int SendPageStartCommands(UNI_ZB_GLOBAL* g) {
  const CMD_SETTING_REC& c = g->cmdSetting;
  // Page-start commands go out once per page: print mode, then dot control with 0, then
  // raster-to-head when the extended raster command is on.
  if (g->status.pageStarted) return 1;
  if (c.sendPrintMode && !SendZBPrintModeCommand(g)) return 0;
  if (c.sendDotControl && !SendDotControlCommand(g, 0)) return 0;
  if (c.rasterCmdExt && !SendRaster2HeadCommand(g)) return 0;
  g->status.pageStarted = 1;
  return 1;
}

int SendGraphicCommands(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  const CMD_SETTING_REC& c = g->cmdSetting;
  if (!SendPageStartCommands(g)) return 0;
  if (!SendVPosCommand(g, head)) return 0;
  uint8_t v = 0;
  uint16_t R = 0;
  // The unit and the row count are the same for every plane of the pass.
  CalcRasterCmmanParam(g, &v, &R);
  bool positioned = false;
  for (int p = 0; p < g->init.planes; ++p) {
    head->leftTrim = head->rightTrim = 0;
    uint32_t pos = 0;
    uint32_t len = 0;
    ZBCheckCompMode(g, head, p, &pos, &len);
    // A plane with no data left after trimming, or a blank head, sends nothing at all, not even a
    // CR.
    if (len == 0 || head->blank) continue;
    // When the margin rides in the data, position is sent once, before the first plane that
    // prints. Otherwise each plane sends its color and then its position.
    if (c.marginInData) {
      if (!positioned) {
        if (!SetHPos(g, head, pos)) return 0;
        positioned = true;
      }
      if (!c.rasterCmdExt && !SendColorCommand(g, p)) return 0;
    } else {
      if (!c.rasterCmdExt && !SendColorCommand(g, p)) return 0;
      if (!SetHPos(g, head, pos)) return 0;
    }
    // Only the low byte of the row count fits the raster header.
    if (!SendRasterCommandHead(g, len, v, static_cast<uint8_t>(R & 0xFF), p)) return 0;
    for (int r = 0; r < R; ++r)
      if (!SendRasterData(g, p, r, head, len)) return 0;
    if (!SendCRCommand(g)) return 0;
  }
  if (!SendACKCommand(g)) return 0;
  // The head's buffers are released only after every plane and the ACK have been sent.
  DisposeBuffer(g, head);
  return 1;
}

uint32_t GetDataSize(UNI_ZB_GLOBAL* g, HEAD_REC* head, int p, uint32_t* pos, uint32_t* len) {
  const uint32_t bytes = g->init.rasterBytes;
  uint32_t L = bytes;
  uint32_t T = bytes;
  bool blank = true;
  const int32_t count = PhaseNozzles(g);
  // Trim widths are the smallest lead and trail blanks over the non-idle, non-empty rasters of
  // this plane.
  for (int32_t i = 0; i < count; ++i) {
    const NOZZLE_REC& nz = head->nozzles[i];
    if (nz.flags & ZB_NZ_IDLE) continue;
    const RASTERIDX_REC* rec = GetBuffIndexPtr(g, &nz, p);
    if (!rec || rec->empty[p]) continue;
    const uint32_t lead = static_cast<uint32_t>(rec->leadBlank[p]);
    const uint32_t trail = static_cast<uint32_t>(rec->trailBlank[p]);
    if (lead < L) blank = false;
    if (lead < L) L = lead;
    if (trail < T) T = trail;
  }
  // 1-bit dots give 8 dots per byte, and 2-bit dots give 4.
  const uint32_t dotsPerByte = 8u / static_cast<uint32_t>(g->init.bitsPerDot);
  if (blank || L >= bytes) {
    L = bytes;
    T = 0;
    *pos = 0;
    head->blank = 1;
  } else {
    // Trims are rounded down to whole 8-byte steps. For example, 100 bytes with lead 13 and trail
    // 21 give L 8 and T 16, so len is 76 and the 1-bit position is 64.
    L &= ~7u;
    T &= ~7u;
    *pos = L * dotsPerByte;
    head->blank = 0;
    // The position is scaled by the ratio of horizontal to vertical resolution, with the
    // horizontal resolution capped at 720. For example, hRes 1440 and vRes 360 halve 64 to 32.
    if (!g->cmdSetting.hPosNoScale) {
      L &= ~1u;
      T &= ~1u;
      uint32_t x = L * dotsPerByte;
      const uint32_t h = g->init.hRes > 720 ? 720u : g->init.hRes;
      const uint32_t vr = g->init.vRes;
      if (h > vr)
        x /= h / vr;
      else if (h < vr)
        x *= vr / h;
      *pos = x;
    }
  }
  *len = bytes - L - T;
  head->leftTrim = L;
  head->rightTrim = T;
  // The raw size is the band's bytes: len × rows, for example 76 × 64.
  return *len * static_cast<uint32_t>(PhaseRows(g));
}

// Estimates the compressed band with a dry run of ZB_Compress for each row. A row with no data
// costs two bytes per 128-byte chunk, so len 300 costs 6. A raster not in memory forces
// compression and returns 0.
uint32_t GetCompSize(UNI_ZB_GLOBAL* g, HEAD_REC* head, int p, uint32_t len) {
  const int32_t R = PhaseRows(g);
  const int32_t count = PhaseNozzles(g);
  const uint8_t mode = static_cast<uint8_t>(g->setting.compThreshold);
  uint64_t size = 0;
  for (int32_t r = 0; r < R; ++r) {
    const RASTERIDX_REC* rec = nullptr;
    if (r < count && !(head->nozzles[r].flags & ZB_NZ_IDLE)) {
      rec = GetBuffIndexPtr(g, &head->nozzles[r], p);
      if (rec && rec->empty[p]) rec = nullptr;
    }
    if (rec) {
      if (!(rec->flags & ZB_REC_IN_MEMORY)) {
        g->setting.compressOn = 1;
        return 0;
      }
      // The dry run reads this plane's part of the block, starting past the left trim.
      size += ZB_Compress(rec->block + static_cast<uint32_t>(p) * g->init.rasterBytes + head->leftTrim, nullptr,
                          len, 0, mode);
    } else if (len > 0) {
      size += 2 * ((len + 127) / 128);
    }
  }
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

// With two or more masks, compression is always on. Otherwise it is on only when the raw size
// beats the estimate, so a blank plane (raw 0) is never compressed.
void ZBCheckCompMode(UNI_ZB_GLOBAL* g, HEAD_REC* head, int p, uint32_t* pos, uint32_t* len) {
  const uint32_t raw = g->ops->getDataSize(g, head, p, pos, len);
  if (ZbMaskCount(g) >= 2) {
    g->setting.compressOn = 1;
    return;
  }
  g->setting.compressOn = raw > GetCompSize(g, head, p, *len) ? 1 : 0;
}

// A run is at most 128 bytes, the longest one run record can hold.
uint32_t ZB_GetSuccession(const unsigned char* src, uint32_t n) {
  if (n == 0) return 0;
  return RunFrom(src, n < 128 ? n : 128);
}

// Writes or, with write 0, only counts two kinds of record. A literal is a control byte of n − 1
// followed by n bytes, with n up to 127. A run is a control byte of 1 − k followed by one byte,
// with k up to 128.
uint32_t ZB_Compress(const unsigned char* src, unsigned char* dst, uint32_t len, int write, uint8_t mode) {
  const int32_t m = static_cast<int8_t>(mode);
  // mode's magnitude t is the shortest run worth a run record. A positive mode starts each literal
  // at t bytes; a negative one starts it at the run just measured.
  const uint32_t t = static_cast<uint32_t>(m < 0 ? -m : m);
  uint32_t pos = 0;
  uint32_t c = 0;
  uint32_t k = 0;
  while (pos < len) {
    // A tail shorter than t is one literal: with t = 3 and 2 bytes left, the record is 3 bytes.
    if (len - pos < t) {
      const uint32_t n = len - pos;
      if (write) {
        dst[c] = static_cast<unsigned char>(n - 1);
        std::memcpy(dst + c + 1, src + pos, n);
      }
      c += n + 1;
      break;
    }
    // A non-zero k carries a run already measured at pos over from the step before.
    if (k == 0) k = ZB_GetSuccession(src + pos, len - pos);
    if (k >= t) {
      if (write) {
        dst[c] = static_cast<unsigned char>(1 - static_cast<int32_t>(k));
        dst[c + 1] = src[pos];
      }
      pos += k;
      c += 2;
      k = 0;
      continue;
    }
    uint32_t length = m > 0 ? t : k;
    k = 0;
    const bool wholeRuns = m < 0 && t == 3;
    if (wholeRuns) {
      // The usual mode: the literal takes whole runs shorter than three from a run start, so it ends at
      // the first run of three within reach, or is cut at 127 inside a run of one or two.
      const uint32_t from = pos + length;
      // The scan ends where a literal would pass 127 bytes, or three bytes before the end, so
      // src[p + 2] stays inside. For example, pos 0 with len 1000 gives last 127.
      const uint32_t last = len - pos > 129 ? pos + 127 : len - 3;
      const uint32_t i = from <= last ? FirstTriple(src, from, last) : last + 1;
      if (i <= last) {
        length = i - pos;
        k = ZB_GetSuccession(src + i, len - i);
      } else if (len - pos <= 127) {
        length = len - pos;
      } else {
        length = 127;
        // When the literal is cut at 127 inside a run of one or two, k carries that run's length
        // at the new position.
        k = pos + 128 < len && src[pos + 128] == src[pos + 127] ? 2 : 1;
      }
    }
    // Other modes grow the literal by whole short runs. A run of at least t stops it and is
    // carried in k; going past 127 cuts it at 127 and carries the excess.
    while (!wholeRuns && pos + length < len) {
      const uint32_t run = ZB_GetSuccession(src + pos + length, len - pos - length);
      if (run >= t) {
        k = run;
        break;
      }
      length += run;
      if (length > 127) {
        k = length - 127;
        length = 127;
        break;
      }
    }
    if (write) {
      dst[c] = static_cast<unsigned char>(length - 1);
      std::memcpy(dst + c + 1, src + pos, length);
    }
    pos += length;
    c += length + 1;
  }
  return c;
}

// Only multi-mask bands move the position: each packed mask adds its column within the group. For
// example, 0x000C adds 6.
uint32_t CalcLeftOffset(UNI_ZB_GLOBAL* g, HEAD_REC* head, uint32_t pos) {
  if (ZbMaskCount(g) <= 1) return pos;
  switch (head->mask) {
    case 0x0003: return pos + 7;
    case 0x000C: return pos + 6;
    case 0x0030: return pos + 5;
    case 0x00C0: return pos + 4;
    case 0x0300: case 0x0303: case 0x1111: return pos + 3;
    case 0x0C00: case 0x0C0C: case 0x2222: return pos + 2;
    case 0x3000: case 0x3030: case 0x3333: case 0x4444: case 0x5555: return pos + 1;
    default: return pos;
  }
}

void CalcRasterCmmanParam(UNI_ZB_GLOBAL* g, uint8_t* v, uint16_t* rows) {
  // The unit is the base divided by the vertical resolution. When zebrin is on, the base is
  // divided by vRes / interval instead: 3600 with vRes 720 and interval 4 gives 20, against 5 with
  // zebrin off.
  const uint32_t base = g->cmdSetting.rasterCmdExt ? 14400u : 3600u;
  uint32_t unit;
  if (g->init.zebrin == ZB_SEL_ON)
    unit = base / (static_cast<uint32_t>(g->init.vRes) / static_cast<uint32_t>(g->init.interval));
  else
    unit = base / g->init.vRes;
  *v = static_cast<uint8_t>(unit);
  *rows = static_cast<uint16_t>(PhaseRows(g));
}

int SetHPos(UNI_ZB_GLOBAL* g, HEAD_REC* head, uint32_t pos) {
  const uint32_t x = g->ops->calcLeftOffset(g, head, pos);
  // With the margin in the data, the position is sent as the dot-control value, cut to 16 bits.
  if (g->cmdSetting.marginInData) return SendDotControlCommand(g, static_cast<uint16_t>(x));
  return SendHPosCommand(g, x);
}

// An idle nozzle, a missing row or an empty raster yields the shared zero row at the full length.
// A raster held on file has its block set to its slot in the file area: the row, plus the plane's
// offset when nozzleTotal is set.
const unsigned char* GetNozzleData(UNI_ZB_GLOBAL* g, NOZZLE_REC* nz, uint32_t* n, uint32_t len, int row, int p) {
  if (nz && !(nz->flags & ZB_NZ_IDLE)) {
    RASTERIDX_REC* rec = GetBuffIndexPtr(g, nz, p);
    if (rec && !rec->empty[p]) {
      if (g->fileArea && !(rec->flags & ZB_REC_IN_MEMORY)) {
        const int32_t slot = row + (g->init.nozzleTotal > 0 ? ZbPlaneOffset(g, p) : 0);
        rec->block = g->fileArea + static_cast<uint32_t>(slot) * g->blockBytes;
      }
      const unsigned char* data = ZB_BuffRead(g, rec, p);
      *n = static_cast<uint32_t>(rec->length);
      return data;
    }
  }
  *n = len;
  return g->zeroRow;
}

int MaskProcess(UNI_ZB_GLOBAL* g, HEAD_REC* head, NOZZLE_REC* nz, uint32_t* n, const unsigned char** row) {
  const int32_t P = ZbMaskCount(g);
  if (!ZBBitMask(g, *row, g->workRow, n, head->mask, P > 1, g->init.bitsPerDot)) return 0;
  *row = g->workRow;
  // The mask's bits are added to the raster's printed bits. Later masks and the footer's last-pass
  // test read them.
  if (nz->rec && !(nz->flags & ZB_NZ_IDLE)) nz->rec->printedMask |= head->mask;
  return 1;
}

int SendRasterData(UNI_ZB_GLOBAL* g, int p, int r, HEAD_REC* head, uint32_t len) {
  // Rows past the head's nozzles have no nozzle and go out blank.
  NOZZLE_REC* nz = r < head->count ? &head->nozzles[r] : nullptr;
  uint32_t n = 0;
  const unsigned char* row = GetNozzleData(g, nz, &n, len, r, p);
  const int32_t P = ZbMaskCount(g);
  if (nz && (nz->flags & ZB_NZ_MASKED)) {
    if (!g->ops->maskProcess(g, head, nz, &n, &row)) return 0;
  } else if (P > 1) {
    // A row that no nozzle prints is blank: it goes out at the packed length of the band's other rows.
    if (row != g->zeroRow) {
      g->status.error = ZB_ERR_TABLE;
      return 0;
    }
    // For example, len 80 with 4 masks gives a blank row of 20 bytes.
    n = len / static_cast<uint32_t>(P);
  }
  if (P > 1 && n != len / static_cast<uint32_t>(P)) {
    // Rows of one band share the header's length; a mask that packs differently would break it.
    g->status.error = ZB_ERR_TABLE;
    return 0;
  }
  if (g->setting.compressOn) {
    // Each row is compressed with the same threshold that the size estimate used.
    n = ZB_Compress(row, g->packRow, n, 1, static_cast<uint8_t>(g->setting.compThreshold));
    row = g->packRow;
  }
  return SendRasterCommandData(g, head, n, row, r);
}

int ZBBitMask(UNI_ZB_GLOBAL* g, const unsigned char* src, unsigned char* dst, uint32_t* len, uint16_t mask, int pack,
              int bitsPerDot) {
  // Only 1 and 2 bits per dot are accepted, and both take the same path.
  if (bitsPerDot != 1 && bitsPerDot != 2) {
    g->status.error = ZB_ERR_TABLE;
    return 0;
  }
  return ZBBitMaskV1(g, src, dst, len, mask, pack);
}

int ZBBitMaskV1(UNI_ZB_GLOBAL* g, const unsigned char* src, unsigned char* dst, uint32_t* len, uint16_t mask,
                int pack) {
  if (pack) return ZBBitMask_Pack(g, src, dst, mask, len);
  // Unpacked masking maps each byte through one table and keeps the length.
  int t;
  switch (mask) {
    case 0x3333: case 0x5555: t = 0; break;
    case 0xAAAA: case 0xCCCC: t = 1; break;
    case 0x0303: case 0x1111: t = 2; break;
    case 0x0C0C: case 0x2222: t = 3; break;
    case 0x3030: case 0x4444: t = 4; break;
    case 0x8888: case 0xC0C0: t = 5; break;
    default: g->status.error = ZB_ERR_TABLE; return 0;
  }
  const unsigned char* table = g->maskTable[t][0];
  if (!table) {
    g->status.error = ZB_ERR_TABLE;
    return 0;
  }
  for (uint32_t i = 0; i < *len; ++i) dst[i] = table[src[i]];
  return 1;
}

int ZBBitMask_Pack(UNI_ZB_GLOBAL* g, const unsigned char* src, unsigned char* dst, uint16_t mask, uint32_t* len) {
  const unsigned char* const* tab[4] = {nullptr, nullptr, nullptr, nullptr};
  const unsigned char* q[4] = {nullptr, nullptr, nullptr, nullptr};
  uint32_t ratio = 0;
  uint32_t first = 0;  // input byte of the first lookup
  uint32_t stride = 1; // input bytes between lookups
  int ways = 0;
  int row = -1;
  (void)tab;
  switch (mask) {
    case 0x0300: case 0x0003: row = 0; break;
    case 0x0C00: case 0x000C: row = 1; break;
    case 0x3000: case 0x0030: row = 2; break;
    case 0xC000: case 0x00C0: row = 3; break;
    default: break;
  }
  // Masks within one byte of the 16 bits pack 8 to 1, from every second input byte. The high byte
  // starts at byte 0 and the low byte at byte 1: 0x000C reads bytes 1, 3, 5 and 7 of each 8.
  if (row >= 0) {
    ratio = 8;
    ways = 4;
    stride = 2;
    first = (mask & 0xFF00) ? 0 : 1;
    for (int c = 0; c < 4; ++c) q[c] = g->maskTable[row][c];
  } else {
    switch (mask) {
      case 0x0303: case 0x1111: row = 0; break;
      case 0x0C0C: case 0x2222: row = 1; break;
      case 0x3030: case 0x4444: row = 2; break;
      case 0xC0C0: case 0x8888: row = 3; break;
      default: break;
    }
    // Masks repeated in every byte pack 4 to 1 from four bytes in a row.
    if (row >= 0) {
      ratio = 4;
      ways = 4;
      for (int c = 0; c < 4; ++c) q[c] = g->maskTable[row][c];
    } else if (mask == 0x3333 || mask == 0x5555 || mask == 0xAAAA || mask == 0xCCCC) {
      row = (mask == 0x3333 || mask == 0x5555) ? 0 : 1;
      // Masks that cover half the bits pack 2 to 1 through two tables.
      ratio = 2;
      ways = 2;
      q[0] = g->maskTable[row][0];
      q[1] = g->maskTable[row][1];
    } else {
      g->status.error = ZB_ERR_TABLE;
      return 0;
    }
  }
  for (int c = 0; c < ways; ++c)
    if (!q[c]) {
      g->status.error = ZB_ERR_TABLE;
      return 0;
    }
  // The output length truncates: len 77 at 8 to 1 gives 9 bytes, and the last 5 input bytes are
  // not read.
  const uint32_t out = *len / ratio;
  if (ways == 2)
    PackBytes<2, 1>(src + first, dst, q, out);
  else if (stride == 1)
    PackBytes<4, 1>(src + first, dst, q, out);
  else
    PackBytes<4, 2>(src + first, dst, q, out);
  *len = out;
  return 1;
}

extern "C" {

int ZbWrite(UNI_ZB_GLOBAL* g, tagInputRaster* raster, int flush, int wait, int blank) {
  if (!g) return 0;
  // Writes go through the ops table, so a model's write replaces ZbWriteImpl.
  return g->ops->write(g, raster, flush, wait, blank);
}

int ZB_SetOption(UNI_ZB_GLOBAL* g, int option, int value) {
  if (!g) return 0;
  // Option 0 is the only one known; any non-zero value stores 1.
  if (option == 0) {
    g->setting.thresholdSigned = value != 0 ? 1 : 0;
    return 1;
  }
  return 0;
}

int ZB_GetValue(UNI_ZB_GLOBAL* g, int item, void* out, int size) {
  // Returns 1 whenever the pointers and size are set, even when the item is unknown or size is too
  // small and nothing was copied.
  if (!g || !out || size == 0) return 0;
  switch (item) {
    case 0:
      if (size >= 2) std::memcpy(out, &g->init.topOffset, 2);
      break;
    case 1:
      if (size >= 2) std::memcpy(out, &g->init.bottomOffset, 2);
      break;
    case 2:
      if (size >= 4) std::memcpy(out, &g->backupPageLength, 4);
      break;
    case 3:  // the print-mode value of ESC ( i
    case 4:  // the dot-control value of ESC ( e
      if (size >= 2) {
        // Both values are narrowed to int16 and copied as two bytes.
        const auto v = static_cast<int16_t>(item == 3 ? g->init.printMode : g->init.dotSize);
        std::memcpy(out, &v, 2);
      }
      break;
    default:
      break;
  }
  return 1;
}

}  // extern "C"
