// Engine interface, state record and page set-up.
#include <cstring>

#include "zb_ops.h"

namespace {

// Maps the colour definition to its plane count. An unknown definition gives 0, which
// ZbTakeJobValues refuses, so set-up never goes on with no planes.
int PlanesOf(int32_t colorDef) {
  switch (colorDef) {
    case ZB_COLOR_MONO: return 1;
    case ZB_COLOR_CMYK: return 4;
    case ZB_COLOR_CMY: return 3;
    case ZB_COLOR_SIX: return 6;
    default: return 0;
  }
}

// The largest row the engine takes: its work row (planes x row, one eighth more and 64) must stay
// well inside what one allocation can be.
constexpr uint32_t kMaxRowBytes = 0x100000;

// Frees the pattern's value array and clears the pointer. A later call on the same pattern then
// passes null, which ZbFree ignores.
void FreePattern(const UNI_ZB_GLOBAL* g, ZBTPATTERN_REC* p) {
  ZbFree(g, p->values);
  p->values = nullptr;
}

}  // namespace

// Null blocks are ignored. Without a state record, or with one that has no operations table, the
// default kZbOps frees the block. The table is read before the call, so the record can free itself
// at the end of WorkBufferClear.
void ZbFree(const UNI_ZB_GLOBAL* g, void* block) {
  if (!block) return;
  const ZB_OPS* ops = g && g->ops ? g->ops : &kZbOps;
  ops->memFree(static_cast<unsigned char*>(block));
}

// Turns option bits into set-up flags. The second-weave bit wins over the plain weave bit. Either
// the continuous bit or the no-form-feed bit makes the job continuous, so a job without form feed
// is always continuous. keepThreshold becomes 0 only when the default-threshold bit is set.
void CheckInitParam(uint32_t option, INIT_REC* init, SETTING_REC* setting, int* keepThreshold) {
  init->modeSelect = (option & ZB_OPT_MODE_SELECT) ? 1 : 0;
  if (option & ZB_OPT_WEAVE_SECOND)
    init->zebrin = ZB_SEL_SECOND;
  else if (option & ZB_OPT_WEAVE)
    init->zebrin = ZB_SEL_ON;
  else
    init->zebrin = ZB_SEL_OFF;
  init->bitsPerDot = (option & ZB_OPT_TWO_BITS) ? 2 : 1;
  setting->continuous = (option & (ZB_OPT_CONTINUOUS | ZB_OPT_NO_FORM_FEED)) ? 1 : 0;
  setting->mirror = (option & ZB_OPT_MIRROR) ? 1 : 0;
  setting->formFeed = (option & ZB_OPT_NO_FORM_FEED) ? 0 : 1;
  *keepThreshold = (option & ZB_OPT_DEFAULT_THRESHOLD) ? 0 : 1;
}

// Writes nothing into init when any check fails. rasterBytes is stored as given here;
// SetZbCommonRec rounds it afterwards.
int ZbTakeJobValues(INIT_REC* init, int32_t colorDef, int planes, uint16_t hRes, uint16_t vRes,
                    TAG_PAPER_TYPE_DEF paperType, uint32_t leftOffset, uint32_t rasterBytes, int32_t pageLength) {
  // A resolution of 0 has no raster pitch; a row beyond the limit has no buffer.
  if (planes == 0 || hRes == 0 || vRes == 0 || rasterBytes > kMaxRowBytes) return 0;
  // A page length of 0 passes, which ZB_MemSize relies on when it sizes a job without a page.
  if (pageLength < 0 || pageLength > ZB_MAX_PAGE_LENGTH) return 0;
  init->colorDef = colorDef;
  init->paperType = paperType;
  init->hRes = hRes;
  init->vRes = vRes;
  init->leftOffset = leftOffset;
  init->pageLength = pageLength;
  init->rasterBytes = rasterBytes;
  init->planes = planes;
  return 1;
}

int SetZbCommonRec(UNI_ZB_GLOBAL*, INIT_REC* init, SETTING_REC* setting, TAG_COLOR_DEF colorDef, uint16_t hRes,
                   uint16_t vRes, TAG_PAPER_TYPE_DEF paperType, uint32_t option, uint32_t leftOffset,
                   uint32_t rasterBytes, int32_t pageLength, int* keepThreshold) {
  if (!ZbTakeJobValues(init, colorDef, PlanesOf(colorDef), hRes, vRes, paperType, leftOffset, rasterBytes,
                       pageLength))
    return 0;
  // The row is rounded up to whole 8-byte groups and the added bytes are kept as rasterPad: a row
  // of 100 bytes becomes 104 with a pad of 4.
  init->rasterBytes = (rasterBytes + 7) & ~7u;
  init->rasterPad = init->rasterBytes - rasterBytes;
  CheckInitParam(option, init, setting, keepThreshold);
  const int planes = init->planes;
  const uint32_t total = static_cast<uint32_t>(planes) * init->rasterBytes;
  // planePad tops the all-plane row up to a multiple of 256: 4 planes x 104 = 416 bytes round to
  // 512, giving a pad of 96.
  init->planePad = ((total + 255) & ~255u) - total;
  return 1;
}

int AnalyzeZBInitRec(UNI_ZB_GLOBAL*, const ZB_INIT_REC* zbInit, ZB_PRNDEP_REC* prnDep, INIT_REC* init,
                     SETTING_REC* setting) {
  // Without printer-dependent data, the printable area is the page itself and there is no extended
  // area.
  if (!zbInit || !zbInit->prnDep) {
    prnDep->printableLimit = init->pageLength;
    prnDep->resetSelector = 5;
    setting->extendedArea = 0;
    init->printableLength = init->pageLength;
    return 1;
  }
  if (zbInit->errorFlag != 0) return 0;
  *prnDep = *zbInit->prnDep;
  // The printable limit may only lengthen the page, up to ZB_MAX_PAGE_LENGTH. A limit past the
  // page length marks an extended area, which a continuous job may not have.
  if (prnDep->printableLimit < init->pageLength || prnDep->printableLimit > ZB_MAX_PAGE_LENGTH) return 0;
  // A resetSelector of -1 takes the same value used when there is no printer data.
  if (prnDep->resetSelector == -1) prnDep->resetSelector = 5;
  init->printableLength = prnDep->printableLimit;
  setting->extendedArea = prnDep->printableLimit > init->pageLength ? 1 : 0;
  if (setting->continuous && setting->extendedArea) return 0;
  return 1;
}

int InitRecord(UNI_ZB_GLOBAL* g, const INIT_REC* init, const SETTING_REC* setting, const CMD_SETTING_REC* cmd,
               ZB_HOST_REC* host) {
  if (init->bitsPerDot == 1) {
    // The two default masks are complementary, so every bit is set in exactly one of them. For one
    // bit per dot they alternate single bits; for two bits per dot they alternate bit pairs.
    g->defaultMask[0] = 0xAAAA;
    g->defaultMask[1] = 0x5555;
  } else {
    g->defaultMask[0] = 0xCCCC;
    g->defaultMask[1] = 0x3333;
  }
  g->init = *init;
  g->setting = *setting;
  g->cmdSetting = *cmd;
  g->host = host;
  return 1;
}

// Unless hPosNoScale is set, the offset is scaled by the whole-number ratio of the resolutions. At
// 720 x 360, an offset of 100 becomes 200, and dividing by 8 gives 25 bytes. At 360 x 720 it
// becomes 50. The integer ratio drops fractions, so 720 x 480 scales by 1.
uint32_t ZbMarginBytes(const INIT_REC& init, const CMD_SETTING_REC& cmd) {
  uint32_t lo = init.leftOffset;
  if (!cmd.hPosNoScale) {
    if (init.hRes >= init.vRes)
      lo *= static_cast<uint32_t>(init.hRes / init.vRes);
    else
      lo /= static_cast<uint32_t>(init.vRes / init.hRes);
  }
  return lo / 8;
}

// Fills the record in the order each step needs: common record, printer data, driver resolutions,
// threshold, commands, margin, then print mode. On failure *out may already hold the record, and
// the caller must pass it to WorkBufferClear.
int AnalyzeZbInit(const ZB_OPS* ops, UNI_ZB_GLOBAL** out, TAG_COLOR_DEF colorDef, uint16_t hRes, uint16_t vRes,
                  TAG_PAPER_TYPE_DEF paperType, uint32_t option, uint32_t leftOffset, uint32_t rasterBytes,
                  int32_t pageLength, ZB_HOST_REC* host, ZB_INIT_REC* zbInit) {
  *out = nullptr;
  // A zeroed probe carries only the ops table to ZbAlloc, because the real record does not exist
  // yet.
  UNI_ZB_GLOBAL probe{};
  probe.ops = ops;
  auto* g = static_cast<UNI_ZB_GLOBAL*>(ZbAlloc(&probe, sizeof(UNI_ZB_GLOBAL)));
  if (!g) return 0;
  std::memset(g, 0, sizeof *g);
  g->ops = ops;
  // Every phase record's pattern ids start at -1 instead of the 0 left by the memset.
  g->header.movePattern.id = g->header.maskPattern.id = -1;
  g->middle.movePattern.id = g->middle.maskPattern.id = -1;
  g->footer.movePattern.id = g->footer.maskPattern.id = -1;
  g->extended.movePattern.id = g->extended.maskPattern.id = -1;
  *out = g;  // from here on the caller frees it with WorkBufferClear

  // The returned host replaces the caller's pointer. That returned pointer is the one
  // WorkBufferClear later hands to ZB_DeleteLocalArea.
  host = ZB_AllocateLocalArea(host);
  if (!host) return 0;
  g->host = host;
  if (!ops->extendState(g)) return 0;

  INIT_REC init{};
  SETTING_REC setting{};
  CMD_SETTING_REC cmd{};
  ZB_PRNDEP_REC prnDep{};
  int keep = 1;
  if (!ops->setCommonRec(g, &init, &setting, colorDef, hRes, vRes, paperType, option, leftOffset, rasterBytes,
                         pageLength, &keep))
    return 0;
  if (!ops->analyzeInitRec(g, zbInit, &prnDep, &init, &setting)) return 0;
  if (!GetDrvDepRes(ops, host, &init, &setting)) return 0;
  CheckThreshold(&setting, keep);
  if (!GetCmdRes(host, &cmd, &setting)) return 0;

  if (setting.trimLeft == 0) {
    // The margin travels in the row data, in bytes.
    init.leftOffset = ZbMarginBytes(init, cmd);
    // The margin and the grown row are each held to kMaxRowBytes, so their sum cannot wrap in 32
    // bits.
    if (init.leftOffset > kMaxRowBytes) return 0;
    // The grown row is rounded to whole 8-byte groups again, so that every band row packs completely;
    // the pad grows with it so that a mirrored row still turns about the caller's width.
    const uint32_t width = init.rasterBytes - init.rasterPad + init.leftOffset;
    // Take a 100-byte caller row (stored as 104 bytes with a pad of 4) and a 25-byte margin: width
    // is 125, the row becomes 128, and the pad becomes 3.
    init.rasterBytes = (width + 7) & ~7u;
    if (init.rasterBytes > kMaxRowBytes) return 0;
    init.rasterPad = init.rasterBytes - width;
    const uint32_t total = static_cast<uint32_t>(init.planes) * init.rasterBytes;
    init.planePad = ((total + 255) & ~255u) - total;
  }

  if (!SetPrintModeParam(g, host, &prnDep, &init, &setting)) return 0;
  // initRecord runs last, so the live record only takes values that passed every earlier check.
  return ops->initRecord(g, &init, &setting, &cmd, host);
}

// Counts the raster index records: the nozzle total when it is set, otherwise the head's block,
// overlap and follow rows, multiplied by the interval. For example, 32 nozzles at interval 4 give
// 128 records.
uint32_t GetNumIndex(const UNI_ZB_GLOBAL* g) {
  const int32_t n = g->init.nozzleTotal > 0
                        ? g->init.nozzleTotal
                        : g->zbData.nozzleBlock + g->zbData.overlapNozzles + g->zbData.followNozzles;
  return static_cast<uint32_t>(n) * static_cast<uint32_t>(g->init.interval);
}

// All buffers are sized from one all-plane row including planePad. With 4 planes of 104 bytes and
// a pad of 96, a block is 512 bytes and workRow is 512 + 64 + 64 = 640. On failure, buffers
// already allocated are left for WorkBufferClear.
int GetBuffer(UNI_ZB_GLOBAL* g, uint32_t rasterBytes) {
  const uint32_t rowBytes = static_cast<uint32_t>(g->init.planes) * rasterBytes + g->init.planePad;
  g->blockBytes = rowBytes;
  g->workBytes = rowBytes + rowBytes / 8 + 64;
  g->rowBufBytes = rasterBytes + rasterBytes / 8 + 64;
  g->workRow = static_cast<unsigned char*>(ZbAlloc(g, g->workBytes));
  if (!g->workRow) return 0;
  g->packRow = static_cast<unsigned char*>(ZbAlloc(g, g->rowBufBytes));
  if (!g->packRow) return 0;
  g->zeroRow = static_cast<unsigned char*>(ZbAlloc(g, g->rowBufBytes));
  if (!g->zeroRow) return 0;
  // zeroRow is cleared once here and nothing in this file writes to it again.
  std::memset(g->zeroRow, 0, g->rowBufBytes);
  return ZB_BuffInit(g, g->ops->numIndex(g), rowBytes);
}

// save=1 records the footer phase, its end and the page length after set-up. save=0 restores them,
// so each hot-continued page starts from the set-up values.
void BackUp(UNI_ZB_GLOBAL* g, int save) {
  if (save) {
    g->backupFooter = g->footer;
    g->backupFooterEnd = g->status.footerEnd;
    g->backupPageLength = g->init.pageLength;
  } else {
    // The pattern arrays are shared with the live record; only the scalar words change during a page.
    g->footer = g->backupFooter;
    g->status.footerEnd = g->backupFooterEnd;
    g->init.pageLength = g->backupPageLength;
  }
}

int ZbNoExtension(UNI_ZB_GLOBAL*) { return 1; }

void ZbReleaseNothing(UNI_ZB_GLOBAL*) {}

int32_t ZbPageStartRaster(const UNI_ZB_GLOBAL* g) {
  // With a nozzle total, the page starts getNotNozzleMax x interval rows above raster 0, less one:
  // a maximum of 3 at interval 4 gives -13. Without a total it starts at -1.
  return g->init.nozzleTotal > 0 ? -(g->ops->getNotNozzleMax(g) * g->init.interval) - 1 : -1;
}

void InitStatus(UNI_ZB_GLOBAL* g) {
  STATUS_REC& s = g->status;
  s.passCounter = -1;
  s.phase = ZB_PHASE_HEADER;
  s.phaseIndex = -1;
  s.vPos = 0;
  s.lastRaster = ZbPageStartRaster(g);
  s.error = 0;
  s.bandGroup = 0;
  s.pageStarted = 0;
  // Clearing the ring positions makes the first ZB_SpaceSearch in each group take slot 1, or slot
  // 0 when a group has only one record.
  for (int i = 0; i < ZB_MAX_GROUPS; ++i) g->groupRing[i] = g->groupUsed[i] = 0;
  g->setting.endOfPage = 0;
  g->setting.compressOn = 0;
}

// Can run on a record left at any stage of set-up: ZbFree ignores null pointers, so buffers that
// were never allocated are passed over. Only records flagged ZB_REC_OWNS_BLOCK free a block. The
// record itself is freed last, after the hooks that read it.
void WorkBufferClear(UNI_ZB_GLOBAL* g) {
  if (!g) return;
  if (g->indexRecs) {
    for (uint32_t i = 0; i < g->indexCount; ++i) {
      RASTERIDX_REC& r = g->indexRecs[i];
      if (r.flags & ZB_REC_OWNS_BLOCK) ZbFree(g, r.block);
      r.block = nullptr;
    }
    ZbFree(g, g->indexRecs);
    g->indexRecs = nullptr;
  }
  if (g->indexFile) {
    g->ops->fileClose(reinterpret_cast<void*>(g->indexFile));
    g->indexFile = 0;
  }
  ZbFree(g, g->workRow);
  g->workRow = nullptr;
  ZbFree(g, g->packRow);
  g->packRow = nullptr;
  ZbFree(g, g->zeroRow);
  g->zeroRow = nullptr;
  ZBTPROC_REC* procs[] = {&g->header, &g->middle, &g->footer, &g->extended};
  for (ZBTPROC_REC* p : procs) {
    FreePattern(g, &p->movePattern);
    FreePattern(g, &p->maskPattern);
  }
  ZbFree(g, g->maskTable[0][0]);
  std::memset(g->maskTable, 0, sizeof g->maskTable);
  ZbFree(g, g->fileArea);
  g->fileArea = nullptr;
  if (g->head) ZBHeadMfree(g, g->head);
  g->head = nullptr;
  g->ops->releaseState(g);
  ZB_DeleteLocalArea(g->host);
  ZbFree(g, g);
}

// Refuses a plan whose values would hang the scheduler or overrun its arrays.
int CheckPlanLimits(UNI_ZB_GLOBAL* g) {
  const INIT_REC& in = g->init;
  // The interval must lie in 1..ZB_MAX_GROUPS because group numbers, taken modulo the interval,
  // index groupRing and groupUsed.
  if (in.interval < 1 || in.interval > ZB_MAX_GROUPS) return 0;
  const ZB_DATA_REC* recs[2] = {&g->zbData, &g->extData};
  for (int r = 0; r < 2; ++r) {
    const ZB_DATA_REC& d = *recs[r];
    // The extended data is checked only when the page has an extended area.
    if (r == 1 && !g->setting.extendedArea) break;
    if (d.nozzleBlock < 0 || d.overlapNozzles < 0 || d.followNozzles < 0 || d.extraNozzles < 0) return 0;
    // Summed in 64 bits so that large counts cannot wrap before the limit test.
    const int64_t rows = int64_t{d.nozzleBlock} + d.overlapNozzles + d.followNozzles + d.extraNozzles;
    if (rows > ZB_MAX_ROWS) return 0;
    if (d.olCount < 1 || d.maskCount < 0) return 0;
    if (int64_t{d.olCount} * in.interval > ZB_MAX_CANDIDATES) return 0;
  }
  // H is the head height that ZbInit2Ops allocates, and the extended phase must fit within it.
  const int32_t H = g->zbData.nozzleBlock + g->zbData.overlapNozzles + g->zbData.followNozzles;
  if (H < 1) return 0;
  if (g->setting.extendedArea &&
      g->extData.nozzleBlock + g->extData.overlapNozzles + g->extData.followNozzles > H)
    return 0;
  if (in.nozzleTotal > ZB_MAX_ROWS * 4) return 0;
  return 1;
}

// Every phase the page uses must move the head: a move pattern of a zero feed, or a nozzle block of
// 0 where the feed is the block, would keep the head in place for ever. The overlap move type (-6)
// stands still by design between the passes of one raster.
static int FeedsAdvance(UNI_ZB_GLOBAL* g) {
  // Header, middle and footer are checked only when weaving is on; the extended record only when
  // there is an extended area.
  const bool weave = g->init.zebrin == ZB_SEL_ON;
  const ZBTPROC_REC* used[4] = {weave ? &g->header : nullptr, weave ? &g->middle : nullptr,
                                weave ? &g->footer : nullptr, g->setting.extendedArea ? &g->extended : nullptr};
  for (const ZBTPROC_REC* p : used) {
    if (!p) continue;
    int32_t type = p->moveType;
    int32_t kind = p->kind;
    // Move type -4 in a header or footer takes the middle's type and kind, so it is judged exactly
    // as the middle would be.
    if (type == -4 && (kind == ZB_PHASE_HEADER || kind == ZB_PHASE_FOOTER)) {
      type = g->middle.moveType;
      kind = ZB_PHASE_MIDDLE;
    }
    const ZBTPROC_REC* src = ZbPhaseRec(g, kind);
    // Type -5 feeds by the source phase's move pattern, so every value in that pattern must be
    // nonzero.
    if (type == -5) {
      if (!src || src->movePattern.count <= 0 || !src->movePattern.values) return 0;
      for (int32_t i = 0; i < src->movePattern.count; ++i)
        if (src->movePattern.values[i] == 0) return 0;
    } else if (type == -4) {
      const int32_t n = kind == ZB_PHASE_EXTENDED ? g->extData.nozzleBlock : g->zbData.nozzleBlock;
      if (n <= 0) return 0;
    } else if (type < -6 || type > -1) {
      return 0;
    }
  }
  return 1;
}

int ZbInit2Ops(const ZB_OPS* ops, UNI_ZB_GLOBAL** out, TAG_COLOR_DEF colorDef, uint16_t hRes, uint16_t vRes,
               TAG_PAPER_TYPE_DEF paperType, uint32_t option, uint32_t leftOffset, uint32_t rasterBytes,
               int32_t pageLength, ZB_HOST_REC* host, ZB_INIT_REC* zbInit) {
  if (!out) return 0;
  *out = nullptr;
  if (!ops) ops = &kZbOps;
  UNI_ZB_GLOBAL* g = nullptr;
  bool ok = AnalyzeZbInit(ops, &g, colorDef, hRes, vRes, paperType, option, leftOffset, rasterBytes, pageLength,
                          host, zbInit) != 0;
  // Each step runs only if every earlier one succeeded, so any failure ends in the single
  // WorkBufferClear below. g may still be null there, which WorkBufferClear accepts.
  ok = ok && CheckPlanLimits(g);
  // An extended area must use the same mask count as the main data.
  ok = ok && !(g->setting.extendedArea && g->extData.maskCount != g->zbData.maskCount);
  if (ok) {
    const int32_t H = g->zbData.nozzleBlock + g->zbData.overlapNozzles + g->zbData.followNozzles;
    g->head = ZBHeadMalloc(g, H);
    ok = g->head != nullptr;
    if (ok) g->head->count = H;
  }
  ok = ok && SetHeaderRec(g, g->zbData.olCount, g->init.interval);
  ok = ok && SetFooderRec(g, g->zbData.olCount, g->init.interval);
  ok = ok && SetZBRec(g, g->init.zebrin);
  ok = ok && SetExtZBRec(g, g->init.interval);
  ok = ok && FeedsAdvance(g);
  ok = ok && ops->setInitAdd(g, g->init.interval);
  ok = ok && ops->getMaskTable(g, g->init.bitsPerDot);
  ok = ok && GetBuffer(g, g->init.rasterBytes);
  if (!ok) {
    WorkBufferClear(g);
    return 0;
  }
  // Only a complete set-up is backed up and given its first status. *out is set last, so a failed
  // call leaves it null.
  ops->backUp(g, 1);
  InitStatus(g);
  *out = g;
  return 1;
}

extern "C" {

int ZbInit2(UNI_ZB_GLOBAL** out, TAG_COLOR_DEF colorDef, uint16_t hRes, uint16_t vRes, TAG_PAPER_TYPE_DEF paperType,
            uint32_t option, uint32_t leftOffset, uint32_t rasterBytes, int32_t pageLength, ZB_HOST_REC* host,
            ZB_INIT_REC* zbInit) {
  return ZbInit2Ops(&kZbOps, out, colorDef, hRes, vRes, paperType, option, leftOffset, rasterBytes, pageLength,
                    host, zbInit);
}

int ZbInit(UNI_ZB_GLOBAL** out, TAG_COLOR_DEF colorDef, uint16_t hRes, uint16_t vRes, TAG_PAPER_TYPE_DEF paperType,
           uint32_t option, uint32_t leftOffset, uint32_t rasterBytes, int32_t pageLength, ZB_HOST_REC* host) {
  return ZbInit2(out, colorDef, hRes, vRes, paperType, option, leftOffset, rasterBytes, pageLength, host, nullptr);
}

int ZbEnd(UNI_ZB_GLOBAL* g) {
  WorkBufferClear(g);
  return 1;
}

// Starts another page without freeing anything: restores the backed-up footer values, resets the
// status, and marks every index record free while each keeps its block.
int ZbHotContinue(UNI_ZB_GLOBAL* g) {
  if (!g) return 0;
  g->ops->backUp(g, 0);
  InitStatus(g);
  for (uint32_t i = 0; i < g->indexCount; ++i) g->indexRecs[i].flags |= ZB_REC_FREE;
  return 1;
}

// Runs the set-up analysis with a zero left offset and page length, then frees the record. size3
// is the base B. size1 adds one block R per index record. size2 adds one block per head row plus
// 92 bytes per index record. Each value is narrowed to 32 bits.
int ZB_MemSize(TAG_COLOR_DEF colorDef, uint16_t hRes, uint16_t vRes, TAG_PAPER_TYPE_DEF paperType, uint32_t option,
               uint32_t rasterBytes, ZB_HOST_REC* host, ZB_INIT_REC* zbInit, uint32_t* size1, uint32_t* size2,
               uint32_t* size3) {
  if (!size1 || !size2 || !size3) return 0;
  UNI_ZB_GLOBAL* g = nullptr;
  if (!AnalyzeZbInit(&kZbOps, &g, colorDef, hRes, vRes, paperType, option, 0, rasterBytes, 0, host, zbInit)) {
    WorkBufferClear(g);
    return 0;
  }
  const uint64_t H = static_cast<uint64_t>(g->zbData.nozzleBlock) + static_cast<uint64_t>(g->zbData.overlapNozzles) +
                     static_cast<uint64_t>(g->zbData.followNozzles);
  const uint64_t I = GetNumIndex(g);
  const uint64_t planes = static_cast<uint64_t>(g->init.planes);
  const uint64_t R = planes * g->init.rasterBytes + g->init.planePad;
  const uint64_t B = 904 + 92 * I + R + R / 8 + 2 * (R / planes) + (R / planes) / 4 + 16 * H;
  *size1 = static_cast<uint32_t>(B + I * R);
  *size2 = static_cast<uint32_t>(B + H * R + 92 * I);
  *size3 = static_cast<uint32_t>(B);
  WorkBufferClear(g);
  return 1;
}

}  // extern "C"
