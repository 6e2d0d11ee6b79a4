// Writing and emission of the segmented engine: the versioned write record into the bit-offset store
// (the page window grows on a raster past it), and bands sent with the current segment's rows, columns
// and pass masks, the mono command ahead of each interleave group. The revision's store, pass reader,
// head-data check and trim run here with this engine's nozzle bits and plane slots.
#include <cstring>

#include "seg_steps.h"
#include "weave_rev.h"

namespace plugin_c {

namespace {

// Command id passed to ZB_UniKOVR with the mono-mode bytes.
enum { MONO_COMMAND = 21 };
// plugin_c's nozzle bits: idle only; a flushed page marks no nozzle as "may miss".
constexpr plugin_b::NozzleBits kSegBits{SEG_NZ_IDLE, 0};

// Stores the given status and returns 0.
int Fault(UNI_ZB_GLOBAL* g, int32_t status) {
  g->core.status.error = status;
  return 0;
}

const ZB_SEGMODE_REC& Entry(const UNI_ZB_GLOBAL* g) {
  const int32_t s = g->core.status.phase;
  // A phase outside the segment range reads the middle segment's entry.
  return g->modes[s >= 0 && s < SEG_COUNT ? s : SEG_MIDDLE];
}

// The framework's command steps read the phase's nozzle record: they see the current segment's rows
// (split nozzles counted with the extra rows) and sub-passes.
void SyncCore(UNI_ZB_GLOBAL* g) {
  // Writes the same record into both zbData and extData, so either one the framework reads holds
  // the current segment's shape.
  const ZB_SEGMODE_REC& e = Entry(g);
  ZB_DATA_REC d{};
  d.nozzleBlock = e.nozzleBlock;
  d.overlapNozzles = e.overlapNozzles;
  d.followNozzles = e.followNozzles;
  d.extraNozzles = e.extraNozzles + e.splitNozzles;
  d.maskCount = e.maskCount;
  d.olCount = e.olCount;
  d.olSetting = e.olSetting;
  d.modeIndex = e.modeIndex;
  d.resetSelector = -1;
  g->core.zbData = d;
  g->core.extData = d;
}

// Rows of a band: printing, follow, extra and split nozzles together.
int32_t RowsOf(const ZB_SEGMODE_REC& e) {
  return e.nozzleBlock + e.overlapNozzles + e.followNozzles + e.extraNozzles + e.splitNozzles;
}

// Input plane of engine plane p.
int InputPlane(int32_t colorDef, int p) {
  // For colorDef 0 and 4 planes map one to one. For 2 the table is read one slot on: engine plane
  // 3 reads input plane 4. For any other value engine plane 0 reads input 3, and planes 1..3 read
  // 0..2.
  static const int m[8] = {3, 0, 1, 2, 4, 5, 6, 7};
  switch (colorDef) {
    case 0:
    case 4: return p;
    case 2: return m[p + 1];
    default: return m[p];
  }
}

// Grows the page window by the extension step: every bound the page and the footer read moves with it.
bool GrowWindow(UNI_ZB_GLOBAL* g) {
  // Growth is refused for a step that is not positive, or when either length would pass
  // ZB_MAX_PAGE_LENGTH; each bound then saturates at INT32_MAX.
  const int64_t step = g->x.extensionStep;
  INIT_REC& in = g->core.init;
  if (step <= 0 || int64_t{in.printableLength} + step > ZB_MAX_PAGE_LENGTH ||
      int64_t{in.pageLength} + step > ZB_MAX_PAGE_LENGTH)
    return false;
  const int32_t d = static_cast<int32_t>(step);
  auto grow = [d](int32_t& v) { v = v > INT32_MAX - d ? INT32_MAX : v + d; };
  grow(in.pageLength);
  grow(in.printableLength);
  grow(g->footerStart);
  grow(g->footerEnd);
  grow(g->segs[SEG_FOOTER].start);
  for (ZBTSEG_REC& r : g->segs) {
    grow(r.end);
    grow(r.limit);
  }
  return true;
}

// Stores input row i as raster r in a free buffer, which may wait for one. A blank raster is
// marked empty in every plane, with leading and trailing blanks of a whole row. Otherwise each
// plane is copied, clipped to the engine's row length, and the raster counts in its band group's
// groupUsed.
int StoreRaster(UNI_ZB_GLOBAL* g, const tagInputRaster2& in, int32_t i, int32_t r, int wait, int blank) {
  ::UNI_ZB_GLOBAL& c = g->core;
  RASTERIDX_REC* rec = GetFreeBuffer(&c, r, wait);
  if (!rec) return 0;
  InitBuffIndex(rec, r);
  const int planes = c.init.planes;
  if (blank) {
    for (int p = 0; p < planes; ++p) {
      rec->empty[p] = 1;
      rec->leadBlank[p] = rec->trailBlank[p] = static_cast<int32_t>(c.init.rasterBytes);
    }
    return 1;
  }
  // The engine's own left offset applies only when trimLeft is 0.
  const uint32_t offset = in.leftOffset + (c.setting.trimLeft == 0 ? c.init.leftOffset : 0);
  const uint32_t len = in.rasterBytes < c.init.rasterBytes ? in.rasterBytes : c.init.rasterBytes;
  for (int p = 0; p < planes; ++p) {
    const unsigned char* src = in.plane[InputPlane(c.init.colorDef, p)];
    // Row i lies i * in.rasterBytes into the plane, computed in 64 bits.
    const unsigned char* row = src + static_cast<uint64_t>(i) * in.rasterBytes;
    if (!plugin_b::SaveDataToMem(&c, rec, row, offset, len, p, g->x.leftRemainder)) return 0;
  }
  if (plugin_b::RasterHoldsData(rec, planes)) {
    c.status.bandGroup = ZBGetBuffOffset(&c, r);
    c.groupUsed[c.status.bandGroup] += 1;
  }
  return 1;
}

// Whether a raster may hold colour for the mono command: not yet stored counts as colour.
bool MayHoldColour(UNI_ZB_GLOBAL* g, int32_t raster) {
  // Planes from 1 up count as colour; a raster not in the index yet is taken as colour too.
  const RASTERIDX_REC* rec = ZB_IndexSearch(&g->core, raster);
  if (!rec) return true;
  for (int p = 1; p < g->core.init.planes && p < ZB_MAX_PLANE_SLOTS; ++p)
    if (!rec->empty[p]) return true;
  return false;
}

int SendMonoModeCommand(UNI_ZB_GLOBAL* g, int flag, uint8_t dot) {
  // ESC ( K with a two-byte length of 3, then 0, the mono flag and the selector byte.
  char b[8] = {0x1B, 0x28, 0x4B, 0x03, 0x00, 0x00, static_cast<char>(flag), static_cast<char>(dot)};
  if (!ZB_UniKOVR(g->core.host, MONO_COMMAND, b, sizeof b, 0, nullptr)) return Fault(g, ZB_ERR_COMMAND);
  return 1;
}

// Frees the record of every finished nozzle and drops the group count that StoreRaster added for a
// raster holding data.
int ReleaseFinished(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  ::UNI_ZB_GLOBAL& c = g->core;
  for (int32_t i = 0; i < head->count; ++i) {
    NOZZLE_REC& nz = head->nozzles[i];
    if (!(nz.flags & SEG_NZ_FINISHED)) continue;
    if (nz.rec) {
      if (plugin_b::RasterHoldsData(nz.rec, c.init.planes)) c.groupUsed[c.status.bandGroup] -= 1;
      nz.rec->flags |= ZB_REC_FREE;
    }
    nz.rec = nullptr;
  }
  return 1;
}

// Whether the plane's rows go run-length coded: always under sub-passes, else when that is shorter.
int CompressPlane(UNI_ZB_GLOBAL* g, HEAD_REC* head, int p, uint32_t len, int32_t rows) {
  // Under sub-passes the rows always go coded. Otherwise the coded size is estimated with 2 bytes
  // per 128-byte run for idle or empty rows (len 300 costs 6), and coding is chosen when the raw
  // size len * rows is larger.
  const ::UNI_ZB_GLOBAL& c = g->core;
  if (Entry(g).maskCount >= 2) return 1;
  const uint8_t mode = static_cast<uint8_t>(c.setting.compThreshold);
  uint64_t coded = 0;
  for (int32_t r = 0; r < rows; ++r) {
    const NOZZLE_REC* nz = r < head->count ? &head->nozzles[r] : nullptr;
    if (nz && !(nz->flags & SEG_NZ_IDLE) && nz->rec && !nz->rec->empty[p])
      coded += ZB_Compress(nz->rec->block + static_cast<uint32_t>(p) * c.init.rasterBytes + head->leftTrim, nullptr,
                           len, 0, mode);
    else
      coded += 2 * ((uint64_t{len} + 127) / 128);
  }
  return uint64_t{len} * static_cast<uint64_t>(rows) > coded ? 1 : 0;
}

int ReadBand(::UNI_ZB_GLOBAL* core);

// Blank-pass step for a nozzle. A finished nozzle, or one above topSkip, releases its raster, and
// fails if that raster still holds data. A printing nozzle records its mask as printed.
int DeleteBlankForRaster(::UNI_ZB_GLOBAL* core, HEAD_REC* head, int i) {
  UNI_ZB_GLOBAL* g = Seg(core);
  NOZZLE_REC& nz = head->nozzles[i];
  if ((nz.flags & SEG_NZ_FINISHED) || nz.raster < g->x.topSkip) {
    if (nz.rec) {
      // A blank pass never releases dots that no pass has printed.
      if (plugin_b::RasterHoldsData(nz.rec, core->init.planes)) return 0;
      nz.rec->flags |= ZB_REC_FREE;
    }
    nz.rec = nullptr;
    return 1;
  }
  if (nz.rec && !(nz.flags & SEG_NZ_IDLE)) nz.rec->printedMask |= nz.mask;
  return 1;
}

uint32_t BandColumn(::UNI_ZB_GLOBAL* core, HEAD_REC* head, uint32_t pos) {
  return CalcLeftOffset(Seg(core), head->mask, pos);
}

int StructureSet(::UNI_ZB_GLOBAL* core, int32_t s, int32_t k) { return ZbTStructureSet(Seg(core), s, k); }

int32_t SegClipLimit(const ::UNI_ZB_GLOBAL* core) { return ClipLimit(Seg(core)); }

// Only a call with save 0 resumes the engine; saving does nothing here.
void SegBackUp(::UNI_ZB_GLOBAL* core, int save) {
  if (!save) ZbHotContinue(Seg(core));
}

int WriteFramework(::UNI_ZB_GLOBAL* core, tagInputRaster* raster, int flush, int wait, int blank) {
  return ZbWrite(Seg(core), raster, flush, wait, blank);
}

// Runs plugin_b's pass reader with this engine's nozzle bits, plane count and pending flag, with
// SendGraphicCommands as the band sender.
int ReadBand(::UNI_ZB_GLOBAL* core) {
  UNI_ZB_GLOBAL* g = Seg(core);
  return plugin_b::ReadPass(core, plugin_b::PassSteps{kSegBits, core->init.planes, &g->passPending,
                                                      [](::UNI_ZB_GLOBAL* c, HEAD_REC* h) {
                                                        return SendGraphicCommands(Seg(c), h);
                                                      }});
}

}  // namespace

// Installs the segmented engine's hooks into the framework's operation table.
void SetBandOps(ZB_OPS* o) {
  o->structureSet = StructureSet;
  o->write = WriteFramework;
  o->read = ReadBand;
  o->deleteBlankForRaster = DeleteBlankForRaster;
  o->calcLeftOffset = BandColumn;
  o->clipLimit = SegClipLimit;
  o->backUp = SegBackUp;
}

int32_t ClipLimit(const UNI_ZB_GLOBAL* g) {
  // Continuous paper clips only at the maximum page length; cut sheets clip at the larger of the
  // backed-up printable and page lengths.
  if (g->core.setting.continuous == 1) return ZB_MAX_PAGE_LENGTH;
  return g->backupPrintable > g->backupPageLength ? g->backupPrintable : g->backupPageLength;
}

int ZbWrite(UNI_ZB_GLOBAL* g, tagInputRaster* raster, int flush, int wait, int blank) {
  // A plain raster goes in as record type 0; a null raster passes no record, which only a flush
  // accepts.
  ZB_INPUT_RECORD rec{0, raster};
  return ZbWriteRecord(g, raster ? &rec : nullptr, flush, wait, blank);
}

int ZbWriteRecord(UNI_ZB_GLOBAL* g, const ZB_INPUT_RECORD* record, int flush, int wait, int blank) {
  // Fails for a missing engine, for a write with no record, or when the engine has no buffer.
  if (!g || (!flush && !record) || g->seg.noBuffer) return 0;
  ::UNI_ZB_GLOBAL& c = g->core;
  c.status.error = 0;
  if (flush) {
    SyncCore(g);
    if (!ZbFlash(&c, wait)) return 0;
    // The restart clears the status; a page flushed to its end reports it.
    if (wait) c.status.error = ZB_ERR_PAGE_END;
    return 1;
  }
  tagInputRaster2 in{};
  if (!ConvertInputRaster(record, &in)) return 0;
  // A record with no rows succeeds without storing anything.
  if (in.count <= 0) return 1;
  // Rasters come in increasing order; a number already stored would be stored twice.
  if (in.raster <= c.status.lastRaster) return 0;
  if (!blank) {
    // Every plane the job prints must come with the record.
    for (int p = 0; p < c.init.planes; ++p)
      if (!in.plane[InputPlane(c.init.colorDef, p)]) return 0;
  }
  // Rasters skipped between the last stored one and this record, up to the clip limit, are first
  // written as one blank record. Last raster 9 and a record at 14 write rasters 10..13.
  const int32_t limit = ClipLimit(g);
  const int64_t gapEnd = in.raster < limit ? in.raster : limit;
  if (int64_t{c.status.lastRaster} + 1 < gapEnd) {
    tagInputRaster2 gap{};
    gap.raster = c.status.lastRaster + 1;
    gap.count = static_cast<int32_t>(gapEnd - gap.raster);
    gap.rasterBytes = in.rasterBytes;
    const ZB_INPUT_RECORD gr{1, &gap};
    if (!ZbWriteRecord(g, &gr, 0, wait, 1)) return 0;
  }
  for (int32_t i = 0; i < in.count; ++i) {
    const int64_t r64 = int64_t{in.raster} + i;
    // Rows at or past the clip limit are dropped, and the write still succeeds.
    if (r64 >= limit) break;
    const int32_t r = static_cast<int32_t>(r64);
    // Rows above topSkip advance lastRaster without being stored.
    if (r < g->x.topSkip) {
      c.status.lastRaster = r;
      continue;
    }
    // A row past the printable length grows the window once; when growth is refused or not enough,
    // the rest of the record is dropped.
    if (r >= c.init.printableLength && (!GrowWindow(g) || r >= c.init.printableLength)) break;
    if (!StoreRaster(g, in, i, r, wait, blank)) return 0;
    c.status.lastRaster = r;
  }
  return 1;
}

int CheckBandPlanes(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  ::UNI_ZB_GLOBAL& c = g->core;
  const int32_t s = c.status.phase;
  const ZB_SEGMODE_REC& e = Entry(g);
  const int32_t I = c.init.interval;
  const int32_t nozzles = HeadNozzles(e);
  int flag = 1;
  int64_t top = head->top;
  for (int32_t j = 0; j < I && flag; ++j) {
    if (j > 0) {
      // The group's later passes: the current segment's feeds; a pass that may leave the segment
      // counts as colour (its place is not known here).
      int32_t f = 0;
      const int64_t k = int64_t{c.status.phaseIndex} + j;
      // A later pass past the segment's pass count, or a middle pass that has reached the footer,
      // is taken as colour.
      const bool leaves = k >= g->segs[s].passCount || (s == SEG_MIDDLE && top >= g->footerStart - 1);
      if (leaves || !ZbTGet1Move(g, static_cast<int32_t>(k), s, &f)) {
        c.status.error = 0;
        flag = 0;
        break;
      }
      top += f;
    }
    for (int32_t i = 0; i < nozzles; ++i) {
      const int64_t r = top + int64_t{i} * I;
      if (r < 0 || r < g->x.topSkip || r >= c.init.printableLength) continue;
      if (c.setting.endOfPage == 1 && r > c.status.lastRaster) continue;
      if (MayHoldColour(g, static_cast<int32_t>(r))) {
        flag = 0;
        break;
      }
    }
  }
  return SendMonoModeCommand(g, flag, static_cast<uint8_t>(g->seg.monoSelector & 0xFF));
}

// Sends row `row` of plane p. An idle row sends ceil(len / q) zero bytes, with q = olCount /
// (olCount / maskCount): olCount 4, maskCount 2 and len 101 send 51. A full-mask row goes unpacked
// and marks its raster fully printed. Any other row is packed through its mask and must come out
// at ceil(len / maskCount) bytes. Compression, when on, comes last.
int SendRasterData(UNI_ZB_GLOBAL* g, int p, int row, HEAD_REC* head, uint32_t len) {
  ::UNI_ZB_GLOBAL& c = g->core;
  const ZB_SEGMODE_REC& e = Entry(g);
  NOZZLE_REC* nz = row < head->count ? &head->nozzles[row] : nullptr;
  const bool prints = nz && !(nz->flags & SEG_NZ_IDLE);
  const unsigned char* data = c.zeroRow;
  uint32_t n = len;
  // Empty planes and idle rows send the engine's zero row.
  if (prints && nz->rec && !nz->rec->empty[p])
    data = nz->rec->block + static_cast<uint32_t>(p) * c.init.rasterBytes + head->leftTrim;
  if (!prints) {
    const int32_t ratio = e.maskCount > 0 ? e.olCount / e.maskCount : 0;
    const int32_t q = ratio > 0 ? e.olCount / ratio : 0;
    if (q <= 0) return Fault(g, ZB_ERR_TABLE);
    n = (len + static_cast<uint32_t>(q) - 1) / static_cast<uint32_t>(q);
  } else if (nz->mask == 0xFFFF) {
    // Sent unpacked: only where the header declares unpacked rows.
    if (e.maskCount >= 2) return Fault(g, ZB_ERR_TABLE);
    if (nz->rec) nz->rec->printedMask = 0xFFFF;
  } else {
    if (!ZBBitMask(data, c.workRow, nz->mask, &n, e, c.init.bitsPerDot)) return Fault(g, ZB_ERR_TABLE);
    const uint32_t P = static_cast<uint32_t>(e.maskCount);
    if (n != (len + P - 1) / P) return Fault(g, ZB_ERR_TABLE);
    data = c.workRow;
    if (nz->rec) nz->rec->printedMask |= nz->mask;
  }
  if (c.setting.compressOn) {
    n = ZB_Compress(data, c.packRow, n, 1, static_cast<uint8_t>(c.setting.compThreshold));
    data = c.packRow;
  }
  return SendRasterCommandData(&c, head, n, data, row);
}

// Sends one band. The page's print mode, dot control and raster-2 head commands go once per page;
// the mono command goes with the first band of each interleave group, then the vertical position.
// Each plane with data gets position, colour, raster head, R rows and CR, and an ACK ends the
// band. Finished rasters are then released.
int SendGraphicCommands(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  ::UNI_ZB_GLOBAL& c = g->core;
  const CMD_SETTING_REC& cmd = c.cmdSetting;
  SyncCore(g);
  if (!c.status.pageStarted) {
    if (cmd.sendPrintMode && !SendZBPrintModeCommand(&c)) return 0;
    if (cmd.sendDotControl && !SendDotControlCommand(&c, 0)) return 0;
    if (cmd.rasterCmdExt && !SendRaster2HeadCommand(&c)) return 0;
    c.status.pageStarted = 1;
  }
  // A missing interval counts as 1, so the group division never divides by 0.
  const int32_t I = c.init.interval > 0 ? c.init.interval : 1;
  const int64_t group = c.status.phaseIndex / I;
  if (g->seg.monoSelector != -1 && c.init.planes >= 2 &&
      (c.status.phase != g->monoSegment || group != g->monoGroup)) {
    // The first band sent of each interleave group tells the printer whether colour follows.
    if (!CheckBandPlanes(g, head)) return 0;
    g->monoSegment = c.status.phase;
    g->monoGroup = group;
  }
  if (!SendVPosCommand(&c, head)) return 0;
  uint8_t v = 0;
  uint16_t R = 0;
  CalcRasterCmmanParam(&c, &v, &R);
  const ZB_SEGMODE_REC& e = Entry(g);
  const int32_t printing = e.nozzleBlock + e.overlapNozzles + e.followNozzles + e.splitNozzles;
  const plugin_b::BandShape shape{printing, RowsOf(e), e.maskCount};
  bool positioned = false;
  for (int p = 0; p < c.init.planes; ++p) {
    uint32_t pos = 0;
    uint32_t len = 0;
    plugin_b::BandTrim(&c, head, p, SEG_NZ_IDLE, c.init.planes, shape, &pos, &len);
    if (len == 0 || head->blank) continue;
    // Compression is chosen per plane and read by SendRasterData through compressOn.
    c.setting.compressOn = CompressPlane(g, head, p, len, R);
    if (cmd.marginInData) {
      // With the margin in the data, the horizontal position goes once, before the first sent
      // plane.
      if (!positioned) {
        if (!SetHPos(&c, head, pos)) return 0;
        positioned = true;
      }
      if (!cmd.rasterCmdExt && !SendColorCommand(&c, p)) return 0;
    } else {
      if (!cmd.rasterCmdExt && !SendColorCommand(&c, p)) return 0;
      if (!SetHPos(&c, head, pos)) return 0;
    }
    // Only the low byte of the row count goes in the raster head.
    if (!SendRasterCommandHead(&c, len, v, static_cast<uint8_t>(R & 0xFF), p)) return 0;
    for (int r = 0; r < R; ++r)
      if (!SendRasterData(g, p, r, head, len)) return 0;
    if (!SendCRCommand(&c)) return 0;
  }
  if (!SendACKCommand(&c)) return 0;
  return ReleaseFinished(g, head);
}

}  // namespace plugin_c
