// Weave tables and print-mode selection. Every read is bounded by the table's size, so a short or
// inconsistent table fails the set-up instead of being read past its end.
#include <cstring>

#include "zb_ops.h"

namespace {

// Resource ids handed to ZbGetTable; each one selects a table among the profile's weave tables,
// and the colour layout decides which print-index id is used.
enum {
  RES_PRINT_MODE = 1,
  RES_MOVE = 101,
  RES_MASK = 102,
  RES_MASK_1BIT = 103,
  RES_MASK_2BIT = 104,
  RES_EXT_MODE = 105,
  RES_DRVDEP = 1001,
  RES_CMD = 1014,
  RES_RESET_MODE = 1015,
  RES_RESET_EXT = 1016,
  RES_NOZZLE_SPEC = 1017,
  RES_INDEX_MONO = 1101,
  RES_INDEX_COLOR = 1102,
  RES_INDEX_SIX = 1103,
};

// Word counts of table rows: a print-index row is read at words 0 to 12, a print-mode row at words
// 0 to 11 at least, and an extended-mode row at words 0 to 6.
enum { INDEX_ROW_WORDS = 13, MODE_ROW_MIN = 12, EXT_ROW_MIN = 7 };
// The mask table holds 26 sections of 256 words: four for two masks from word 1, sixteen for four
// or eight masks from word 1025, and six for one mask from word 5121, so the table ends at word
// 6657.
enum { MASK_TABLE_WORDS = 1 + 26 * 256, MASK_SEC_TWO = 1, MASK_SEC_FOUR = 1025, MASK_SEC_ONE = 5121 };

// Converts an offset in 1/360 inch to rasters.
int16_t ToRasters(int32_t v, uint16_t vRes) {
  // Scales by the integer ratio of vRes to 360, with the division truncating: at 720 an offset of
  // 10 becomes 20 rasters, and at 180 it becomes 5.
  const int32_t r = vRes >= 360 ? v * (vRes / 360) : v / (360 / vRes);
  return static_cast<int16_t>(r);
}

}  // namespace

// Returns resource id as a view of 16-bit words. The view stays empty unless the resource is
// found, host and its profile are present, and the profile's entry for id points at the same data;
// that entry's byte size then gives the word count, dropping an odd last byte.
ZbTable ZbGetTable(ZB_HOST_REC* host, int id) {
  ZbTable t{nullptr, 0};
  const void* data = ZB_GetResource(id, host);
  if (!data || !host || !host->profile) return t;
  const RESOURCE_ENTRY* e = FindResource(host->profile->weaveTables, id);
  if (!e || e->data != data) return t;
  t.w = static_cast<const int16_t*>(data);
  t.words = static_cast<int32_t>(e->size / 2);
  ZB_ReleaseResource(data, host);  // constant data: the pointer stays valid
  return t;
}

// Takes one driver-dependent item; a value of -1 marks an item the table does not hold. Items 2
// and 3 must come in that order, because item 3 compares with the bottom offset that item 2 left
// in 1/360 inch and only then converts it.
int AnalyzeDrvDepRes(int32_t value, INIT_REC* init, SETTING_REC* setting, int item) {
  const bool absent = value == -1;
  switch (item) {
    case 0:
      // An absent threshold becomes 0xFD, which is negative as int8_t, so CheckThreshold will mark
      // it signed.
      setting->compThreshold = absent ? static_cast<int8_t>(0xFD) : static_cast<int8_t>(value & 0xFF);
      return 1;
    case 1:
      init->topOffset = absent ? 0 : static_cast<int16_t>(value);
      // Offsets apply only to a woven page that is not continuous; on any other page they are
      // cleared instead of converted.
      if (setting->continuous == 1 || init->zebrin != ZB_SEL_ON)
        init->topOffset = 0;
      else
        init->topOffset = ToRasters(init->topOffset, init->vRes);
      return 1;
    case 2:
      init->bottomOffset = absent ? 0 : static_cast<int16_t>(value);
      return 1;
    case 3:
      // With the extended area on, a larger table value raises the bottom offset before it is
      // converted.
      if (setting->extendedArea == 1 && !absent && value > init->bottomOffset)
        init->bottomOffset = static_cast<int16_t>(value);
      if (setting->continuous == 1 || init->zebrin != ZB_SEL_ON)
        init->bottomOffset = 0;
      else
        init->bottomOffset = ToRasters(init->bottomOffset, init->vRes);
      return 1;
    default:
      return 1;  // further items are not read
  }
}

// Reads the driver-dependent table, whose word 0 counts the items that follow it. Each of the four
// items goes to the operations table's analyzer, so a revision of the engine can replace it.
int GetDrvDepRes(const ZB_OPS* ops, ZB_HOST_REC* host, INIT_REC* init, SETTING_REC* setting) {
  const ZbTable t = ZbGetTable(host, RES_DRVDEP);
  if (!t.Has(0)) return 0;
  const int32_t n = t.w[0];
  // Only the first min(n, 4) items must be present: n = 2 needs 3 words, and items 2 and 3 go in
  // as -1; n = 10 needs just 5 words.
  if (n < 0 || 1 + (n < 4 ? n : 4) > t.words) return 0;
  for (int item = 0; item < 4; ++item) {
    const int32_t v = item < n ? t.w[1 + item] : -1;
    if (!ops->analyzeDrvDepRes(v, init, setting, item)) return 0;
  }
  return 1;
}

// keep 0 restores the default threshold; thresholdSigned then records whether the threshold in use
// is negative.
void CheckThreshold(SETTING_REC* setting, int keep) {
  if (keep == 0) setting->compThreshold = static_cast<int8_t>(0xFD);
  setting->thresholdSigned = setting->compThreshold < 0 ? 1 : 0;
}

// Sets one command switch from its table value. Any nonzero value turns a switch on, except the
// colour command, which is long only for exactly 12; an unknown item fails.
int AnalyzeZBCmd(CMD_SETTING_REC* cmd, SETTING_REC* setting, int item, int32_t value) {
  const int32_t on = value != 0 ? 1 : 0;
  switch (item) {
    case ZB_CMDRES_COLOR: cmd->colorCmdLong = value == 12 ? 1 : 0; return 1;
    case ZB_CMDRES_CR: cmd->sendCR = on; return 1;
    case ZB_CMDRES_MARGIN:
      cmd->marginInData = on;
      // A margin value of 0 leaves the margin out of the data and has the left edge trimmed
      // instead.
      setting->trimLeft = value == 0 ? 1 : 0;
      return 1;
    case ZB_CMDRES_RASTER_EXT: cmd->rasterCmdExt = on; return 1;
    case ZB_CMDRES_HPOS_LONG: cmd->hPosLong = on; return 1;
    case ZB_CMDRES_VPOS_LONG: cmd->vPosLong = on; return 1;
    case ZB_CMDRES_HPOS_NOSCALE: cmd->hPosNoScale = on; return 1;
    case ZB_CMDRES_ACK: cmd->sendAck = on; return 1;
    case ZB_CMDRES_PRINT_MODE: cmd->sendPrintMode = on; return 1;
    case ZB_CMDRES_DOT_CONTROL: cmd->sendDotControl = on; return 1;
    default: return 0;
  }
}

int GetCmdRes(ZB_HOST_REC* host, CMD_SETTING_REC* cmd, SETTING_REC* setting) {
  const ZbTable t = ZbGetTable(host, RES_CMD);
  if (!t.Has(0)) return 0;
  const int32_t n = t.w[0];
  // A count above ZB_CMDRES_COUNT fails. Items past the count still run, with value 0, so every
  // switch is set and a missing margin item turns trimLeft on.
  if (n < 0 || n > ZB_CMDRES_COUNT || n + 1 > t.words) return 0;
  for (int item = 0; item < ZB_CMDRES_COUNT; ++item) {
    const int32_t v = item < n ? t.w[1 + item] : 0;
    if (!AnalyzeZBCmd(cmd, setting, item, v)) return 0;
  }
  return 1;
}

// Walks nozzle records laid out as id, pair count, nozzle total, then a skip and a gap for each
// plane, and fills init from the record whose id matches; it fails if none matches. Planes past
// the pair count get zero offsets. Example: id 2 with one pair, total 180, skip 0 and gap 90 fills
// plane 0 and takes 5 words.
int GetNozzleSpec(ZB_HOST_REC* host, INIT_REC* init, int id) {
  const ZbTable t = ZbGetTable(host, RES_NOZZLE_SPEC);
  if (!t.Has(0)) return 0;
  const int32_t records = t.w[0];
  int32_t at = 1;
  for (int32_t r = 0; r < records; ++r) {
    if (!t.Has(at + 2)) return 0;
    const int32_t recId = t.w[at];
    const int32_t pairs = t.w[at + 1];
    // The whole record is checked before its id is compared, so stepping past the record never
    // leaves the table.
    if (pairs < 0 || pairs > ZB_MAX_PLANES || at + 3 + 2 * pairs > t.words) return 0;
    if (recId == id) {
      const int32_t total = t.w[at + 2];
      if (total < 0) return 0;
      init->nozzleTotal = total;
      for (int j = 0; j < ZB_MAX_PLANES; ++j) {
        if (j < pairs) {
          const int32_t skip = t.w[at + 3 + 2 * j];
          const int32_t gap = t.w[at + 4 + 2 * j];
          // A negative offset would place a plane above its nozzle; beyond the total, off the head.
          if (skip < 0 || gap < 0 || skip + gap > total) return 0;
          init->planeSkip[j] = skip;
          init->planeGap[j] = gap;
        } else {
          init->planeSkip[j] = init->planeGap[j] = 0;
        }
      }
      return 1;
    }
    at += 3 + 2 * pairs;
  }
  return 0;
}

// The nozzle interval in rasters is vRes divided by the row's divisor, e.g. 720 / 8 = 90; a
// divisor of zero or less yields 0.
int32_t CalcNzlInterval(uint16_t vRes, int16_t divisor) {
  if (divisor <= 0) return 0;
  return vRes / divisor;
}

// Picks the print-index table and plane count from the colour layout, with CMYK and CMY sharing
// one table, and returns the first row that matches paper type, resolutions and weave selection.
// Word 4 may be -1 for any mode select, word 7 may be -1 or 0 for any bit depth, and the callback
// judges word 11 against the continuous flag.
const int16_t* ZbFindIndexRow(ZB_HOST_REC* host, const INIT_REC* init, const SETTING_REC* setting,
                             bool (*continuous)(int16_t word, int32_t flag), int* planes) {
  int id;
  switch (init->colorDef) {
    case ZB_COLOR_MONO: id = RES_INDEX_MONO; *planes = 1; break;
    case ZB_COLOR_CMYK: id = RES_INDEX_COLOR; *planes = 4; break;
    case ZB_COLOR_CMY: id = RES_INDEX_COLOR; *planes = 3; break;
    case ZB_COLOR_SIX: id = RES_INDEX_SIX; *planes = 6; break;
    default: return nullptr;
  }
  const ZbTable t = ZbGetTable(host, id);
  if (!t.Has(0)) return nullptr;
  const int32_t rows = t.w[0];
  // The row count is multiplied in 64 bits, so a large count cannot wrap around before the size
  // check.
  if (rows < 0 || 1 + int64_t{rows} * INDEX_ROW_WORDS > t.words) return nullptr;
  for (int32_t r = 0; r < rows; ++r) {
    const int16_t* w = t.w + 1 + r * INDEX_ROW_WORDS;
    if (w[0] != init->paperType || w[1] != init->hRes || w[2] != init->vRes || w[3] != init->zebrin) continue;
    if (w[4] != -1 && w[4] != init->modeSelect) continue;
    if (w[7] != -1 && w[7] != 0 && w[7] != init->bitsPerDot) continue;
    if (!continuous(w[11], setting->continuous)) continue;
    return w;
  }
  return nullptr;
}

void ZbTakeIndexRow(const int16_t* w, int planes, int16_t* mode, int16_t* ext, INIT_REC* init) {
  *mode = w[5];
  *ext = w[9];
  init->dotSize = w[6];
  init->printMode = w[10];
  init->interval = CalcNzlInterval(init->vRes, w[8]);
  init->planes = planes;
}

namespace {
// Bits 0-1 of word 11: 3 any, else the continuous flag.
bool ContinuousSelector(int16_t word, int32_t flag) { return (word & 3) == 3 || (word & 3) == flag; }
}  // namespace

// Finds and applies the index row, lets word 12 replace the top offset unless it is -1, then loads
// the nozzle spec named by bits 2 to 7 of word 11. A value of 63 there means no spec, leaving
// nozzleTotal at -1 and every plane offset at zero. Example: word 11 = 11 gives continuous bits 3
// (any) and nozzle spec 2.
int GetPrtIndex(ZB_HOST_REC* host, int16_t* mode, int16_t* ext, INIT_REC* init, SETTING_REC* setting) {
  int planes = 0;
  const int16_t* w = ZbFindIndexRow(host, init, setting, ContinuousSelector, &planes);
  if (!w) return 0;
  ZbTakeIndexRow(w, planes, mode, ext, init);
  if (w[12] != -1) init->topOffset = w[12];
  const int nozzleSpec = (w[11] >> 2) & 63;
  if (nozzleSpec == 63) {
    init->nozzleTotal = -1;
    for (int j = 0; j < ZB_MAX_PLANES; ++j) init->planeSkip[j] = init->planeGap[j] = 0;
    return 1;
  }
  return GetNozzleSpec(host, init, nozzleSpec);
}

// Finds the reset record whose first word equals key; records are laid out as key, kind, count n
// and n row indices. The length check lets ZbPickReset read all n entries.
const int16_t* ZbFindResetRecord(ZB_HOST_REC* host, int which, int16_t key) {
  const ZbTable t = ZbGetTable(host, which);
  if (!t.Has(0)) return nullptr;
  const int32_t records = t.w[0];
  int32_t at = 1;
  for (int32_t r = 0; r < records; ++r) {
    if (!t.Has(at + 2)) return nullptr;
    const int32_t n = t.w[at + 2];
    if (n < 0 || at + 3 + int64_t{n} > t.words) return nullptr;
    if (t.w[at] == key) return t.w + at;
    at += 3 + n;
  }
  return nullptr;
}

// sel is 1-based, and any value of 0 or below or past n falls back to 1. With n = 3 and sel = 0,
// the index becomes record[3] and the selector 1. An empty record fails.
int ZbPickReset(const int16_t* record, int32_t sel, int16_t* index, int16_t* selector) {
  const int32_t n = record[2];
  if (n == 0) return 0;
  if (sel <= 0 || sel > n) sel = 1;
  *index = record[3 + sel - 1];
  *selector = static_cast<int16_t>(sel);
  return 1;
}

// Replaces a reset key in *index with a row index. A selector of -1 counts as 5. Kind 3 takes the
// selector's low two bits (5 & 3 = 1), kind 12 takes bits 2 and 3 ((5 & 12) >> 2 = 1), and any
// other kind fails.
int ResetModeIndex(UNI_ZB_GLOBAL*, ZB_HOST_REC* host, int16_t* index, int16_t* selector, int which) {
  const int16_t* rec = ZbFindResetRecord(host, which, *index);
  if (!rec) return 0;
  int32_t sel = *selector == -1 ? 5 : *selector;
  if (rec[1] == 3)
    sel &= 3;
  else if (rec[1] == 12)
    sel = (sel & 12) >> 2;
  else
    return 0;
  return ZbPickReset(rec, sel, index, selector);
}

// Gives the passes per raster. An explicit overlap setting wins; otherwise the count is
// overlapNozzles / nozzleBlock + 1, so N = 4 and O = 12 give 4. It is 1 when N is 0, which avoids
// dividing by zero, or when N is larger than O.
int32_t CheckOLSet(const ZB_DATA_REC* data) {
  if (data->olSetting != -1) return data->olSetting;
  if (data->nozzleBlock == 0 || data->nozzleBlock > data->overlapNozzles) return 1;
  return data->overlapNozzles / data->nozzleBlock + 1;
}

void SetMaskCount(ZB_DATA_REC* data, int32_t olCount, const INIT_REC* init) {
  data->maskCount = olCount;
  // At 360 rasters per inch, with two passes and one bit per dot, one mask covers the raster.
  if (init->vRes == 360 && olCount == 2 && init->bitsPerDot == 1) data->maskCount = 1;
}

// Word 0 of the print-mode table is the row width W, at least 12, and row mode starts at word 1 +
// W × mode. With W = 12 and mode 2 the row is at word 25, and the table needs 37 words.
const int16_t* ZbModeRow(ZB_HOST_REC* host, int16_t mode, int32_t* width) {
  const ZbTable t = ZbGetTable(host, RES_PRINT_MODE);
  if (!t.Has(0) || mode < 0) return nullptr;
  const int32_t W = t.w[0];
  if (W < MODE_ROW_MIN || 1 + int64_t{W} * (mode + 1) > t.words) return nullptr;
  *width = W;
  return t.w + 1 + W * mode;
}

int ZbApplyModeRow(UNI_ZB_GLOBAL* g, const int16_t* w, int16_t mode, const INIT_REC* init,
                   const SETTING_REC* setting, ZB_DATA_REC* data, ZBTPROC_REC* middle) {
  ZB_DATA_REC& d = *data;
  d.nozzleBlock = w[0];
  d.overlapNozzles = w[1];
  d.followNozzles = w[2];
  d.extraNozzles = w[3];

  // A non-negative word names a move pattern and selects move type -5; a negative word is itself
  // the move type and leaves no pattern.
  auto setMove = [](ZBTPROC_REC& p, int16_t word) {
    if (word >= 0) {
      p.moveType = -5;
      p.movePattern.id = word;
    } else {
      p.moveType = word;
      p.movePattern.id = -1;
    }
  };
  g->header.kind = ZB_PHASE_HEADER;
  setMove(g->header, w[4]);
  g->header.maskPattern.id = w[5];
  g->header.footerRule = 100;
  middle->kind = ZB_PHASE_MIDDLE;
  middle->movePattern.id = w[6];
  // The middle word is always a pattern id, and -1 there means move type -4 with no pattern.
  middle->moveType = w[6] == -1 ? -4 : -5;
  middle->maskPattern.id = w[7];
  middle->footerRule = 100;
  g->footer.kind = ZB_PHASE_FOOTER;
  setMove(g->footer, w[8]);
  g->footer.maskPattern.id = w[9];
  // On a continuous page the footer searches for its start (rule 100) instead of using the row's
  // footer rule.
  g->footer.footerRule = setting->continuous == 1 ? 100 : w[10];
  d.olSetting = w[11];
  // An overlap setting of 0 or below -1 gives no pass for a raster.
  if (d.olSetting == 0 || d.olSetting < -1) return 0;
  // nozzleBlock, overlapNozzles and olSetting must be stored before CheckOLSet reads them.
  d.olCount = CheckOLSet(&d);
  d.modeIndex = mode;
  SetMaskCount(&d, d.olCount, init);
  return 1;
}

int SetPrintModeIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t mode, int16_t ext, INIT_REC* init,
                      SETTING_REC* setting) {
  int32_t W = 0;
  const int16_t* w = ZbModeRow(host, mode, &W);
  if (!w || !ZbApplyModeRow(g, w, mode, init, setting, &g->zbData, &g->middle)) return 0;
  return ZbSetExtIndex(g, host, ext, init, setting);
}

// Sets the extended phase from ext while the extended area is on. -1002 also sets the footer move
// to -4 and is then taken as -1001, which ends the page at the printable length and turns the
// extended area off. An ext of 0 or more is a row of the extended-mode table, and an ext below
// -1002 fails. An ext of -1, or any ext once the area is off, fills the extended phase with empty
// values.
int ZbSetExtIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t ext, INIT_REC* init, SETTING_REC* setting) {
  ZB_DATA_REC& e = g->extData;
  if (setting->extendedArea == 1) {
    if (ext == -1002) {
      g->footer.moveType = -4;
      ext = -1001;
    }
    if (ext == -1001) {
      init->pageLength = init->printableLength;
      setting->extendedArea = 0;
      ext = -1;
    } else if (ext >= -1000 && ext <= -2) {
      // No extended row: the footer runs on below the page like the middle, and the page ends at the
      // printable length.
      g->footer.moveType = -4;
      init->pageLength = init->printableLength;
      setting->extendedArea = 0;
      ext = -1;
    }
  }
  if (setting->extendedArea == 1 && ext != -1) {
    const ZbTable x = ZbGetTable(host, RES_EXT_MODE);
    if (!x.Has(0) || ext < 0) return 0;
    const int32_t XW = x.w[0];
    if (XW < EXT_ROW_MIN || 1 + int64_t{XW} * (ext + 1) > x.words) return 0;
    const int16_t* r = x.w + 1 + XW * ext;
    e.nozzleBlock = r[0];
    e.overlapNozzles = r[1];
    e.followNozzles = r[2];
    e.extraNozzles = r[3];
    g->extended.movePattern.id = r[4];
    g->extended.maskPattern.id = r[5];
    g->extended.footerRule = r[6];  // the extended start rule
    e.olSetting = -1;
    e.modeIndex = ext;
    e.olCount = CheckOLSet(&e);
    SetMaskCount(&e, e.olCount, init);
  } else {
    // Without an extended area the page is lengthened to the printable length when it is shorter;
    // it is never shortened here.
    if (init->printableLength > init->pageLength) init->pageLength = init->printableLength;
    e.nozzleBlock = e.overlapNozzles = e.followNozzles = e.extraNozzles = 0;
    g->extended.movePattern.id = -1;
    g->extended.maskPattern.id = -1;
    g->extended.footerRule = 0;
    e.olSetting = -1;
    e.modeIndex = ext;
    e.olCount = CheckOLSet(&e);
    SetMaskCount(&e, e.olCount, init);
    setting->extendedArea = 0;
  }
  g->extended.kind = ZB_PHASE_EXTENDED;
  return 1;
}

int SetPrintModeParam(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, const ZB_PRNDEP_REC* prnDep, INIT_REC* init,
                      SETTING_REC* setting) {
  // The reset selectors are set before the lookups because resetModeIndex reads and rewrites them
  // through its pointer.
  g->zbData.resetSelector = prnDep->resetSelector;
  g->extData.resetSelector = prnDep->resetSelector;
  int16_t mode = -1;
  int16_t ext = -1;
  if (!g->ops->getPrtIndex(host, &mode, &ext, init, setting)) return 0;
  // Indices of 1000 and up are reset keys, turned into table rows before the mode is applied.
  if (mode >= 1000 && !g->ops->resetModeIndex(g, host, &mode, &g->zbData.resetSelector, RES_RESET_MODE)) return 0;
  if (ext >= 1000 && !g->ops->resetModeIndex(g, host, &ext, &g->extData.resetSelector, RES_RESET_EXT)) return 0;
  return g->ops->setPrintModeIndex(g, host, mode, ext, init, setting);
}

// Loads pattern id from a table of records laid out as id, count n, then n values, copying the
// values into memory from ZbAlloc. An id of -1 succeeds with an empty pattern; an id that is
// absent or has no values fails.
int ReadTable(UNI_ZB_GLOBAL* g, int id, const ZbTable& table, ZBTPATTERN_REC* pattern) {
  // The pattern is cleared first, so a failure leaves no pointer or count from an earlier load.
  pattern->values = nullptr;
  pattern->count = 0;
  pattern->id = id;
  if (id == -1) return 1;
  if (!table.Has(0)) return 0;
  const int32_t records = table.w[0];
  int32_t at = 1;
  for (int32_t r = 0; r < records; ++r) {
    if (!table.Has(at + 1)) return 0;
    const int32_t recId = table.w[at];
    const int32_t n = table.w[at + 1];
    if (n < 0 || at + 2 + int64_t{n} > table.words) return 0;
    if (recId == id) {
      if (n == 0) return 0;
      auto* v = static_cast<uint16_t*>(ZbAlloc(g, static_cast<uint32_t>(n) * 2));
      if (!v) return 0;
      for (int32_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(table.w[at + 2 + i]);
      pattern->count = n;
      pattern->values = v;
      return 1;
    }
    at += 2 + n;
  }
  return 0;
}

// A which of 1 loads the phase's move pattern, 2 loads its mask pattern, and anything else fails;
// no table is fetched for an id of -1.
int GetTableResource(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int which, ZBTPROC_REC* proc) {
  if (which == 1) {
    const int id = proc->movePattern.id;
    return ReadTable(g, id, id == -1 ? ZbTable{nullptr, 0} : ZbGetTable(host, RES_MOVE), &proc->movePattern);
  }
  if (which == 2) {
    const int id = proc->maskPattern.id;
    return ReadTable(g, id, id == -1 ? ZbTable{nullptr, 0} : ZbGetTable(host, RES_MASK), &proc->maskPattern);
  }
  return 0;
}

// Builds 256-byte mask tables from the low byte of each word in the section chosen by maskCount,
// filling maskTable row by row. A count of 0 or 1 uses six tables in column 0, 2 uses a 2×2 grid,
// and 4 or 8 use a 4×4 grid; other counts fail.
int ZbGetMaskTable(UNI_ZB_GLOBAL* g, int bitsPerDot) {
  const ZbTable t = ZbGetTable(g->host, bitsPerDot == 1 ? RES_MASK_1BIT : RES_MASK_2BIT);
  // The full table is required even though only one section is copied.
  if (t.words < MASK_TABLE_WORDS) return 0;
  int rows;
  int cols;
  int first;
  switch (g->zbData.maskCount) {
    case 0:
    case 1: rows = 6; cols = 1; first = MASK_SEC_ONE; break;
    case 2: rows = 2; cols = 2; first = MASK_SEC_TWO; break;
    case 4:
    case 8: rows = 4; cols = 4; first = MASK_SEC_FOUR; break;
    default: return 0;
  }
  auto* block = static_cast<unsigned char*>(ZbAlloc(g, static_cast<uint32_t>(rows * cols * 256)));
  if (!block) return 0;
  // Slots outside the chosen grid are zeroed, so none of them keeps a table from an earlier call.
  std::memset(g->maskTable, 0, sizeof g->maskTable);
  int k = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c, ++k) {
      unsigned char* table = block + k * 256;
      for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(t.w[first + k * 256 + i] & 0xFF);
      g->maskTable[r][c] = table;
    }
  }
  return 1;
}
