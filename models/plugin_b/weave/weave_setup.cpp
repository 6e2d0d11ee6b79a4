// Set-up of the revision: its state, option word, row length and left alignment, the print-index,
// print-mode, reset and driver-dependent readers, the mask blocks, the phase bounds and their backup.
#include <cstring>

#include "weave_steps.h"

namespace plugin_b {

namespace {

// Host resources read here: the extended-mode table, the mask tables for one and two bits a dot,
// and the driver-dependent table.
enum { RES_EXT_MODE = 105, RES_MASK_1BIT = 103, RES_MASK_2BIT = 104, RES_DRVDEP = 1001 };
// Word of an extended-mode row that overrides the extended block's mask count.
enum { EXT_MASK_OVERRIDE = 7 };
// Sections of a mask resource: two-pass tables, four-pass tables, one-pass tables (also the index
// tables of the passes when a pass keeps fewer dots than a sub-pass holds).
enum { MASK_SEC_TWO = 1, MASK_SEC_FOUR = 1025, MASK_SEC_ONE_OF_TWO = 5121, MASK_SEC_ONE_OF_FOUR = 5633 };

// Used before narrowing 64-bit bounds to the int32_t fields of the engine state.
bool Fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// For example, two passes on paper type 1 give one sub-pass, while (4, 1) stays 4 and (2, 0) stays
// 2.
int32_t MaskCountOf(int32_t olCount, int32_t paperType) { return paperType == 1 && olCount == 2 ? 1 : olCount; }

// Clears the pointers too, so a freed block's tables read as absent and ZBBitMask refuses it.
void FreeBlock(const UNI_ZB_GLOBAL* g, MaskBlock* b) {
  ZbFree(g, b->storage);
  b->storage = nullptr;
  std::memset(b->table, 0, sizeof b->table);
}

}  // namespace

// The state is set by ExtendState and is null after ReleaseState.
RevState* Rev(const UNI_ZB_GLOBAL* g) { return static_cast<RevState*>(g->extension); }

int ExtendState(UNI_ZB_GLOBAL* g) {
  auto* x = static_cast<RevState*>(ZbAlloc(g, sizeof(RevState)));
  if (!x) return 0;
  std::memset(x, 0, sizeof *x);
  // An override of -1 means the mask count is derived. A pending pass of 1 makes the first read
  // advance the head.
  x->main.override = x->ext.override = -1;
  x->passPending = 1;
  x->driverItem4 = 1;
  const ZbTable t = ZbGetTable(g->host, RES_DRVDEP);
  // The value is taken only when word 0 exceeds 4 and word 5 is not -1. Otherwise it stays 1.
  if (t.Has(0) && t.w[0] > 4 && t.Has(5) && t.w[5] != -1) x->driverItem4 = t.w[5];
  g->extension = x;
  return 1;
}

// A second call finds the extension null and returns without freeing anything.
void ReleaseState(UNI_ZB_GLOBAL* g) {
  RevState* x = Rev(g);
  if (!x) return;
  FreeBlock(g, &x->main);
  FreeBlock(g, &x->ext);
  ZbFree(g, x);
  g->extension = nullptr;
}

int SetCommonRec(UNI_ZB_GLOBAL* g, INIT_REC* init, SETTING_REC* setting, TAG_COLOR_DEF colorDef, uint16_t hRes,
                 uint16_t vRes, TAG_PAPER_TYPE_DEF paperType, uint32_t option, uint32_t leftOffset,
                 uint32_t rasterBytes, int32_t pageLength, int* keepThreshold) {
  if (!::SetZbCommonRec(g, init, setting, colorDef, hRes, vRes, paperType, option, leftOffset, rasterBytes,
                        pageLength, keepThreshold))
    return 0;
  // The caller's row: it is rounded once the alignment has added the margin's odd dots to it.
  init->rasterBytes = rasterBytes;
  // The padding is rebuilt by InitRecord after the left alignment has widened the row.
  init->rasterPad = 0;
  if (option & ZB_OPT_ROLL_PAPER) setting->formFeed = 0;
  // Any of the continuous, no-form-feed or roll-paper options lets ClipLimit and AdmitRaster grow
  // the page window.
  Rev(g)->rollPaper = (option & (ZB_OPT_CONTINUOUS | ZB_OPT_NO_FORM_FEED | ZB_OPT_ROLL_PAPER)) ? 1 : 0;
  return 1;
}

int AnalyzeInitRec(UNI_ZB_GLOBAL* g, const ZB_INIT_REC* zbInit, ZB_PRNDEP_REC* prnDep, INIT_REC* init,
                   SETTING_REC* setting) {
  if (!::AnalyzeZBInitRec(g, zbInit, prnDep, init, setting)) return 0;
  const bool given = zbInit && zbInit->prnDep;
  // The window grows by the printable limit only when the caller supplied a printer-dependent
  // record. Otherwise it doesn't grow, and the reset selector is set to -1.
  Rev(g)->extensionStep = given ? prnDep->printableLimit : 0;
  if (!given) prnDep->resetSelector = -1;
  return 1;
}

int AnalyzeDrvDepRes(int32_t value, INIT_REC* init, SETTING_REC* setting, int item) {
  // A value of -1 counts as 0 for the offsets stored here. The framework still gets the raw value
  // for every other item.
  const int32_t v = value == -1 ? 0 : value;
  switch (item) {
    case 2:
      init->bottomOffset = static_cast<int16_t>(v);
      return 1;
    case 3:
      // One bottom offset: item 3 on a page with an extended area, else item 2; converted as item 1.
      if (setting->extendedArea == 1) init->bottomOffset = static_cast<int16_t>(v);
      return ::AnalyzeDrvDepRes(-1, init, setting, 3);
    default:
      return ::AnalyzeDrvDepRes(value, init, setting, item);
  }
}

namespace {
// Word 11: -1 any, else the continuous flag.
bool ContinuousFlag(int16_t word, int32_t flag) { return word == -1 || word == flag; }
}  // namespace

// Finds the row that matches the job, rejects a print-mode word outside 0 to 5, then clears the
// nozzle total and every plane's skip and gap.
int GetPrtIndex(ZB_HOST_REC* host, int16_t* mode, int16_t* ext, INIT_REC* init, SETTING_REC* setting) {
  int planes = 0;
  const int16_t* w = ZbFindIndexRow(host, init, setting, ContinuousFlag, &planes);
  // The print-mode command takes 0..5; any other value is a table fault.
  if (!w || w[10] < 0 || w[10] > 5) return 0;
  ZbTakeIndexRow(w, planes, mode, ext, init);
  init->nozzleTotal = -1;
  for (int j = 0; j < ZB_MAX_PLANES; ++j) init->planeSkip[j] = init->planeGap[j] = 0;
  return 1;
}

// Only reset records of kind 3 or 12 map. With item 4 equal to 1, selector -1 becomes 5: 5 & 3
// gives 1, and 5 & 12 shifted gives 1. Otherwise kind 3 takes the selector modulo 3 with 0 as 3 (4
// gives 1), and kind 12 takes selector/3 + 1 (7 gives 3).
int MapModeIndex(ZB_HOST_REC* host, int16_t* index, int16_t* selector, int which, int32_t driverItem4) {
  const int16_t* rec = ZbFindResetRecord(host, which, *index);
  if (!rec) return 0;
  const int32_t kind = rec[1];
  if (kind != 3 && kind != 12) return 0;
  const bool itemOne = driverItem4 == 1;
  int32_t sel = *selector;
  if (sel == -1) sel = itemOne ? 5 : 1;
  if (itemOne) {
    sel &= kind;
    if (kind == 12) sel >>= 2;
  } else if (kind == 3) {
    sel %= 3;
    if (sel == 0) sel = 3;
  } else {
    sel = sel / 3 + 1;
  }
  return ZbPickReset(rec, sel, index, selector);
}

int ResetModeIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t* index, int16_t* selector, int which) {
  return MapModeIndex(host, index, selector, which, Rev(g)->driverItem4);
}

int SetPrintModeIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t mode, int16_t ext, INIT_REC* init,
                      SETTING_REC* setting) {
  // The framework has read the pass counts first, and the mask counts here are derived from them.
  if (!::SetPrintModeIndex(g, host, mode, ext, init, setting)) return 0;
  RevState* x = Rev(g);
  x->main.override = -1;
  x->ext.override = -1;
  g->zbData.maskCount = MaskCountOf(g->zbData.olCount, init->paperType);
  if (setting->extendedArea == 1) {
    // The framework has read row e of the extended table; its mask-count word follows the start rule.
    const ZbTable t = ZbGetTable(host, RES_EXT_MODE);
    const int32_t W = t.Has(0) ? t.w[0] : 0;
    // Row e's override word: for example, rows of W = 10 words and mode index 2 give word 1 + 20 +
    // 7 = 28.
    const int64_t at = 1 + int64_t{W} * g->extData.modeIndex + EXT_MASK_OVERRIDE;
    if (W > EXT_MASK_OVERRIDE && t.Has(at)) x->ext.override = t.w[at];
  }
  g->extData.maskCount = x->ext.override != -1 ? x->ext.override : MaskCountOf(g->extData.olCount, init->paperType);
  return 1;
}

// Worked examples, offset 37, period 16, two bits a dot: scaled gives remainder 5, offset 32 and
// 10 bits. At 720 x 360 unscaled, 74 units give remainder 10, a step back of 5, offset 32 and 20
// bits.
LeftAlign CalcLeftAlign(uint32_t leftOffset, uint16_t hRes, uint16_t vRes, int32_t bitsPerDot, int32_t period,
                        int scaled) {
  LeftAlign out{leftOffset, 0};
  const uint64_t H = hRes > 720 ? 720u : hRes;
  const uint64_t V = vRes;
  // A zero period or resolution leaves the offset as it is, with no bits added.
  if (period <= 0 || H == 0 || V == 0) return out;
  uint64_t u = leftOffset;
  if (!scaled) {
    if (V < H)
      u *= H / V;
    else if (H < V)
      u /= V / H;
  }
  const uint64_t r = u % static_cast<uint64_t>(period);
  if (r == 0) return out;
  uint64_t back = r;
  if (!scaled) {
    if (V < H)
      back = r / (H / V);
    else if (H < V)
      back = r * (V / H);
  }
  // The step back never goes past the start of the row.
  if (back > leftOffset) back = leftOffset;
  out.leftOffset = leftOffset - static_cast<uint32_t>(back);
  out.addedBits = static_cast<uint32_t>(r * static_cast<uint64_t>(bitsPerDot > 0 ? bitsPerDot : 1));
  return out;
}

// Works on a copy, so the caller's record keeps its own offset and row length.
int InitRecord(UNI_ZB_GLOBAL* g, const INIT_REC* init, const SETTING_REC* setting, const CMD_SETTING_REC* cmd,
               ZB_HOST_REC* host) {
  INIT_REC in = *init;
  RevState* x = Rev(g);
  x->leftRemainder = 0;
  // With the margin in the row data the band positions are row positions: nothing to align.
  if (setting->trimLeft) {
    const LeftAlign a =
        CalcLeftAlign(in.leftOffset, in.hRes, in.vRes, in.bitsPerDot, 8 * g->zbData.maskCount, cmd->hPosNoScale);
    in.leftOffset = a.leftOffset;
    x->leftRemainder = a.addedBits;
  }
  // For example, 100 bytes plus 20 remainder bits is 103 bytes, rounded to 104, which adds 4 bytes
  // of padding.
  const uint64_t width = uint64_t{in.rasterBytes} + (x->leftRemainder + 7) / 8;
  const uint64_t bytes = (width + 7) & ~uint64_t{7};
  // Keeps every plane of a row within a positive 32-bit size.
  if (bytes > 0x7FFFFFFF / ZB_MAX_PLANES) return 0;
  in.rasterPad += static_cast<uint32_t>(bytes - in.rasterBytes);
  in.rasterBytes = static_cast<uint32_t>(bytes);
  const uint32_t total = static_cast<uint32_t>(in.planes) * in.rasterBytes;
  // Pads the planes together to a multiple of 256: 4 planes of 104 bytes are 416, giving 96 bytes
  // of padding.
  in.planePad = ((total + 255) & ~255u) - total;
  return ::InitRecord(g, &in, setting, cmd, host);
}

// Examples: 4 passes of 2 sub-passes read the two-pass section through the four-pass index tables
// with a span of 1024 words. 4 of 1 reads the four-pass one-pass section, and 4 of 4 reads 4096
// words of the four-pass section.
int MaskShapeOf(const ZbTable& res, int32_t olCount, int32_t maskCount, MaskShape* shape) {
  int32_t n = olCount;
  int32_t c = maskCount;
  if (n <= 0 || c <= 0 || n < c) return 0;
  if (n == 8) n = 4;
  if (c == 8) c = 4;
  if (n == 1 && c == 1) n = 2;
  int32_t source;
  switch (c) {
    case 2: source = MASK_SEC_TWO; break;
    case 4: source = MASK_SEC_FOUR; break;
    case 1:
      if (n == 2) source = MASK_SEC_ONE_OF_TWO;
      else if (n == 4) source = MASK_SEC_ONE_OF_FOUR;
      else return 0;
      break;
    default: return 0;
  }
  // Passes keeping fewer dots than a sub-pass holds pick them through the one-pass table of the pass.
  int32_t index = 0;
  int32_t span = n * c * 256;
  if (n > c) {
    if (n == 2) index = MASK_SEC_ONE_OF_TWO;
    else if (n == 4) index = MASK_SEC_ONE_OF_FOUR;
    else return 0;
    span = c == 1 ? n * 256 : c * c * 256;
    // Both ranges are checked against the resource, so FillMaskTables reads only words that are
    // present.
    if (!res.Has(index + n * 256 - 1)) return 0;
  }
  if (!res.Has(source + span - 1)) return 0;
  *shape = MaskShape{n, c, source, index, span};
  return 1;
}

void FillMaskTables(const ZbTable& res, const MaskShape& m, unsigned char* storage,
                    const unsigned char* (*table)[4]) {
  const int16_t* A = res.w + m.source;
  for (int32_t p = 0; p < m.passes; ++p) {
    for (int32_t k = 0; k < m.subPasses; ++k) {
      unsigned char* t = storage + (p * m.subPasses + k) * 256;
      // With equal counts each table is the low byte of its own run of 256 source words.
      if (m.passes == m.subPasses) {
        for (int v = 0; v < 256; ++v) t[v] = static_cast<unsigned char>(A[(p * m.subPasses + k) * 256 + v] & 0xFF);
      } else {
        const int16_t* I = res.w + m.index + p * 256;
        // For example, at 4 passes of 2 with a span of 1024, passes 0 and 2 start at word 0 and
        // passes 1 and 3 at word 512. Each pass's index table chooses the entry.
        const int32_t base = (m.subPasses * p * 256) % m.span + k * 256;
        for (int v = 0; v < 256; ++v) t[v] = static_cast<unsigned char>(A[base + (I[v] & 0xFF)] & 0xFF);
      }
      table[p][k] = t;
    }
  }
}

int ReadMaskTable(UNI_ZB_GLOBAL* g, const ZbTable& res, const ZB_DATA_REC& data, MaskBlock* block) {
  MaskShape m{};
  // The shape is checked before the old block is freed, so an unreadable shape keeps the previous
  // tables. A failed allocation leaves the block empty.
  if (!MaskShapeOf(res, data.olCount, data.maskCount, &m)) return 0;
  FreeBlock(g, block);
  auto* storage = static_cast<unsigned char*>(ZbAlloc(g, m.Bytes()));
  if (!storage) return 0;
  block->storage = storage;
  FillMaskTables(res, m, storage, block->table);
  return 1;
}

int GetMaskTable(UNI_ZB_GLOBAL* g, int bitsPerDot) {
  const ZbTable t = ZbGetTable(g->host, bitsPerDot == 1 ? RES_MASK_1BIT : RES_MASK_2BIT);
  if (!t.w) return 0;
  RevState* x = Rev(g);
  if (!ReadMaskTable(g, t, g->zbData, &x->main)) return 0;
  // The extended block is built only for a page with an extended area. Without one, its tables
  // stay as they were.
  return g->setting.extendedArea != 1 || ReadMaskTable(g, t, g->extData, &x->ext);
}

int SetInitAdd(UNI_ZB_GLOBAL* g, int32_t interval) {
  if (!::SetInitAdd(g, interval)) return 0;
  // Only a footer whose move type is -4 changes the bounds that the framework set.
  if (g->footer.moveType != -4) return 1;
  // A footer that moves like the middle ends the page once the head top passes it; the middle runs
  // until the head's last nozzle has.
  const int32_t H = g->zbData.nozzleBlock + g->zbData.overlapNozzles + g->zbData.followNozzles;
  // For example, page length 1000, interval 4 and 32 nozzles give a middle end of 1124 and a
  // footer end of 999.
  const int64_t middleEnd = int64_t{g->init.pageLength} + int64_t{interval} * (H - 1);
  if (!Fits(middleEnd)) return 0;
  g->status.footerEnd = g->init.pageLength - 1;
  g->status.middleEnd = static_cast<int32_t>(middleEnd);
  g->status.extEnd = g->setting.extendedArea == 1 ? g->init.printableLength : g->status.footerEnd;
  return 1;
}

void BackUp(UNI_ZB_GLOBAL* g, int save) {
  ::BackUp(g, save);
  RevState* x = Rev(g);
  if (save) {
    x->backupPrintable = g->init.printableLength;
    x->backupMiddleEnd = g->status.middleEnd;
    x->backupExtEnd = g->status.extEnd;
    x->backupRemaining = g->init.remainingRasters;
  } else {
    g->init.printableLength = x->backupPrintable;
    g->status.middleEnd = x->backupMiddleEnd;
    g->status.extEnd = x->backupExtEnd;
    g->init.remainingRasters = x->backupRemaining;
  }
}

int32_t ClipLimit(const UNI_ZB_GLOBAL* g) {
  const RevState* x = Rev(g);
  // On roll paper the window follows the rasters up to the longest page the engine takes.
  if (x->rollPaper && x->extensionStep > 0) return ZB_MAX_PAGE_LENGTH;
  return ZbPageClipLimit(g);
}

int AdmitRaster(UNI_ZB_GLOBAL* g, int32_t raster) {
  // Rasters inside the current limit are admitted with no growth.
  if (raster < ZbPageClipLimit(g)) return 1;
  const RevState* x = Rev(g);
  if (!x->rollPaper || x->extensionStep <= 0) return 0;
  const int64_t room = int64_t{ZB_MAX_PAGE_LENGTH} - ZbPageClipLimit(g);
  // The step is cut to the room left below ZB_MAX_PAGE_LENGTH, and no room refuses the raster.
  const int64_t step = x->extensionStep < room ? x->extensionStep : room;
  if (step <= 0) return 0;
  STATUS_REC& s = g->status;
  // All three status bounds are checked before any is moved, so a refusal leaves the window as it
  // was.
  if (!Fits(int64_t{s.middleEnd} + step) || !Fits(int64_t{s.footerEnd} + step) || !Fits(int64_t{s.extEnd} + step))
    return 0;
  const int32_t d = static_cast<int32_t>(step);
  g->init.pageLength += d;
  g->init.printableLength += d;
  s.middleEnd += d;
  s.footerEnd += d;
  s.extEnd += d;
  // Grows by one step a call: a raster that the grown limit still does not reach is refused,
  // though the bounds stay grown.
  return raster < ZbPageClipLimit(g);
}

}  // namespace plugin_b
