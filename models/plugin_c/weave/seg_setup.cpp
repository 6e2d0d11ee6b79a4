// Set-up of the segmented engine: the job values, the driver and command items, the print-index row,
// the print-mode row or segment-mode block, the row alignment, the head, the segment records, the mask
// tables, the buffers and the backup; and the teardown.
#include <cstring>

#include "seg_steps.h"
#include "weave_rev.h"

namespace plugin_c {

namespace {

// Resource ids passed to ZbGetTable; which mask table is read depends on bitsPerDot, and which
// print-index table is read depends on colorDef.
enum {
  RES_MODE = 1,
  RES_MASK_1BIT = 103,
  RES_MASK_2BIT = 104,
  RES_EXT_MODE = 105,
  RES_SEG_MODE = 106,
  RES_DRVDEP = 1001,
  RES_INDEX_MONO = 1101,
  RES_INDEX_COLOUR = 1102,
  RES_INDEX_SIX = 1103,
};
// Words of a row that the engine reads: a print-index row, a print-mode row, an extended row, a row of
// a segment-mode block.
enum { INDEX_WORDS = 13, MODE_WORDS = 14, EXT_WORDS = 10, SEG_WORDS = 15 };
// Extended indexes that make the page simply longer.
enum : int16_t { EXT_FOOTER_BELOW = -1002, EXT_LONGER_PAGE = -1001, EXT_NONE = -1 };

// The largest row the engine takes (as the framework engine).
constexpr uint32_t kMaxRowBytes = 0x100000;

// Asks for zeroed memory from the system and general pools at once. It is used for the engine
// record and for the backup mask copies, which WorkBufferClear releases with FreeBlock.
PRT_ALLOC_HELPER void* SegAlloc(long size) {
  return ZB_MemAllocExFor(size, ZB_MEM_SYS | ZB_MEM_GENERAL | ZB_MEM_ZERO, PRT_HELPER_CALLER);
}
// The framework's steps ask the two pools in turn.
PRT_ALLOC_HELPER void* SystemPool(long size) {
  return ZB_MemAllocExFor(size, ZB_MEM_SYS | ZB_MEM_ZERO, PRT_HELPER_CALLER);
}
PRT_ALLOC_HELPER void* GeneralPool(long size) {
  return ZB_MemAllocExFor(size, ZB_MEM_GENERAL | ZB_MEM_ZERO, PRT_HELPER_CALLER);
}

// A null block is skipped, so teardown can run over records that were only partly set up.
void FreeBlock(void* block) {
  if (block) ZB_MemFree(static_cast<unsigned char*>(block));
}

// Clearing the pointer lets a second teardown pass over the same pattern do nothing.
void FreePattern(ZBTPATTERN_REC* p) {
  FreeBlock(p->values);
  p->values = nullptr;
}

// A move word: negative, the move type itself; else a move pattern id, moved pattern by pattern.
void SetMove(ZBTSEG_REC* s, int16_t word) {
  // For example, word -3 gives moveType -3 with no pattern (id -1), while word 7 gives moveType -5
  // with move pattern id 7.
  if (word < 0) {
    s->moveType = word;
    s->movePattern.id = -1;
  } else {
    s->moveType = -5;
    s->movePattern.id = word;
  }
}

// Words N, O, F and extra of a row.
void SetBlocks(ZB_SEGMODE_REC* e, const int16_t* w) {
  e->nozzleBlock = w[0];
  e->overlapNozzles = w[1];
  e->followNozzles = w[2];
  e->extraNozzles = w[3];
}

// An explicit overlap setting wins. Otherwise the count follows from the overlap width: N 8 and O
// 16 give 16/8+1 = 3, and O below N (or N 0) gives 1. Paper type 1 with two overlaps uses a single
// mask, and a mask override other than -1 replaces whatever was derived.
void DeriveCounts(ZB_SEGMODE_REC* e, int32_t paperType) {
  if (e->olSetting != -1)
    e->olCount = e->olSetting;
  else
    e->olCount = (e->nozzleBlock > 0 && e->overlapNozzles >= e->nozzleBlock)
                     ? e->overlapNozzles / e->nozzleBlock + 1
                     : 1;
  e->maskCount = (paperType == 1 && e->olCount == 2) ? 1 : e->olCount;
  if (e->maskOverride != -1) e->maskCount = e->maskOverride;
}

// A row of table `t` (first word the row width); null when the table is missing, narrower than the
// words read, or has no such row.
const int16_t* RowOf(const ZbTable& t, int32_t row, int32_t wordsRead) {
  // Rows follow the width word back to back. With width 14, row 2 starts at word 1+28 = 29, and
  // reading 14 words needs word 42 to exist.
  if (!t.Has(0) || row < 0) return nullptr;
  const int32_t width = t.w[0];
  if (width < wordsRead) return nullptr;
  const int64_t at = 1 + int64_t{width} * row;
  if (!t.Has(at + wordsRead - 1)) return nullptr;
  return t.w + at;
}

// Converts a value in 1/360 inch to rasters at vRes.
int16_t ToRasters(int32_t v, uint16_t vRes) {
  // Integer arithmetic, so the scale truncates. At vRes 720, v 10 becomes 20 rasters; at vRes 180,
  // v 10 becomes 10/2 = 5.
  if (vRes >= 360) return static_cast<int16_t>(v * (vRes / 360));
  return static_cast<int16_t>(v / (360 / vRes));
}

// Items are counted by the table's first word, and item() yields -1 for an index past that count
// or a word the table lacks, so each value falls back to its default. Only a table without its
// count word fails.
int GetDrvDepRes(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, INIT_REC* init, SETTING_REC* setting) {
  const ZbTable t = ZbGetTable(host, RES_DRVDEP);
  if (!t.Has(0)) return 0;
  const int32_t n = t.w[0];
  auto item = [&](int32_t i) -> int32_t { return i < n && t.Has(1 + i) ? t.w[1 + i] : -1; };
  const int32_t threshold = item(0);
  // A missing threshold becomes 0xFD; any other value keeps only its low byte.
  setting->compThreshold = static_cast<int8_t>(threshold == -1 ? 0xFD : (threshold & 0xFF));
  int32_t top = item(1) == -1 ? 0 : item(1);
  // Segment mode takes its top offset from item 5 when the table has one.
  if (g->x.segmentMode && item(5) != -1) top = item(5);
  const int32_t bottom2 = item(2) == -1 ? 0 : item(2);
  const int32_t bottom3 = item(3) == -1 ? 0 : item(3);
  int32_t bottom = setting->extendedArea == 1 ? bottom3 : bottom2;
  // Continuous paper, or a job with the zebrin selection off, prints with no top or bottom offset.
  if (setting->continuous == 1 || init->zebrin != ZB_SEL_ON) {
    top = 0;
    bottom = 0;
  }
  init->topOffset = ToRasters(top, init->vRes);
  init->bottomOffset = ToRasters(bottom, init->vRes);
  g->x.driverItem4 = item(4) == -1 ? 1 : item(4);
  int32_t skip = 0;
  // A top skip is read only in segment mode, and it is scaled by the ratio between vRes and 360.
  if (g->x.segmentMode && item(6) != -1) {
    skip = item(6);
    skip = init->vRes >= 360 ? skip * (init->vRes / 360) : skip * (360 / init->vRes);
  }
  g->x.topSkip = skip;
  g->x.driverItem7 = item(7) == -1 ? 0 : item(7);
  return 1;
}

// The job values from the open arguments (the row length is rounded once the alignment is known).
int AnalyzeArguments(UNI_ZB_GLOBAL* g, INIT_REC* init, SETTING_REC* setting, int32_t colorDef, uint16_t hRes,
                     uint16_t vRes, TAG_PAPER_TYPE_DEF paperType, uint32_t option, uint32_t leftOffset,
                     uint32_t rasterBytes, int32_t pageLength, int* keep) {
  // Fails only when the framework refuses the job values. The row length stays unrounded here,
  // because InitRecord rounds it once the left alignment is known.
  if (!ZbTakeJobValues(init, colorDef, PlaneCount(colorDef), hRes, vRes, paperType, leftOffset, rasterBytes,
                       pageLength))
    return 0;
  init->nozzleTotal = -1;
  // CheckInitParam may change keep, which ZbInit2 later passes on to CheckThreshold.
  CheckInitParam(option, init, setting, keep);
  g->x.segmentMode = (option & ZB_OPT_SEGMENT_MODE) ? 1 : 0;
  g->seg.noBuffer = (option & ZB_OPT_NO_BUFFER) ? 1 : 0;
  g->seg.anyPaper = (option & ZB_OPT_ANY_PAPER) ? 1 : 0;
  return 1;
}

// Needs modes[SEG_MIDDLE].maskCount, so it runs after the print-mode index is set. It finishes the
// row geometry and then copies the job records into the framework core.
int InitRecord(UNI_ZB_GLOBAL* g, INIT_REC* in, const SETTING_REC& setting, const CMD_SETTING_REC& cmd,
               ZB_HOST_REC* host) {
  if (in->bitsPerDot <= 0) return 0;
  g->x.leftRemainder = 0;
  // With the margin in the row data the band positions are row positions: nothing to align.
  if (setting.trimLeft) {
    // The alignment period in bits is one byte of dots for every sub-pass: 2 bits a dot and 2
    // masks give 32.
    const int32_t period = 8 * in->bitsPerDot * g->modes[SEG_MIDDLE].maskCount;
    const plugin_b::LeftAlign a =
        plugin_b::CalcLeftAlign(in->leftOffset, in->hRes, in->vRes, in->bitsPerDot, period, cmd.hPosNoScale);
    in->leftOffset = a.leftOffset;
    g->x.leftRemainder = a.addedBits;
  }
  // The row grows by the bytes that hold the added left bits and is rounded up to 8 bytes. For
  // example, 1000 bytes plus 12 bits gives 1002, rounded to 1008, with a pad of 6.
  const uint64_t width = uint64_t{in->rasterBytes} + (g->x.leftRemainder + 7) / 8;
  const uint64_t bytes = (width + 7) & ~uint64_t{7};
  if (bytes > kMaxRowBytes) return 0;
  in->rasterPad = static_cast<uint32_t>(bytes - width);
  in->rasterBytes = static_cast<uint32_t>(bytes);
  const uint32_t total = static_cast<uint32_t>(in->planes) * in->rasterBytes;
  // Pads each plane block to 256 bytes: 4 planes of 1008 bytes make 4032, padded to 4096, so
  // planePad is 64.
  in->planePad = ((total + 255) & ~255u) - total;
  ::UNI_ZB_GLOBAL& c = g->core;
  if (in->bitsPerDot == 1) {
    // The two default masks are complementary, so each bit set in one is clear in the other; the
    // 2-bit pair works on bit pairs.
    c.defaultMask[0] = 0xAAAA;
    c.defaultMask[1] = 0x5555;
  } else {
    c.defaultMask[0] = 0xCCCC;
    c.defaultMask[1] = 0x3333;
  }
  g->seg.lastSegment = g->x.segmentMode ? SEG_SECOND_MIDDLE : (setting.extendedArea ? SEG_EXTENDED : SEG_FOOTER);
  c.init = *in;
  c.setting = setting;
  c.cmdSetting = cmd;
  c.host = host;
  return 1;
}

// Whether a segment prints passes on this page.
bool InUse(const UNI_ZB_GLOBAL* g, int32_t s) { return g->segs[s].passCount != 0; }

// The limits of the plan: what the counters, searches and the stream's headers can hold.
int CheckPlan(UNI_ZB_GLOBAL* g) {
  // Checks only segments that print passes, then the raster-unit and raster-header values, which
  // must fit one byte each. Every in-use segment must share one mask count.
  const INIT_REC& in = g->core.init;
  int32_t maskCount = -1;
  for (int32_t s = 0; s < SEG_COUNT; ++s) {
    if (!InUse(g, s)) continue;
    const ZB_SEGMODE_REC& e = g->modes[s];
    if (e.nozzleBlock < 0 || e.overlapNozzles < 0 || e.followNozzles < 0 || e.extraNozzles < 0 ||
        e.splitNozzles < 0)
      return 0;
    // Computed in 64 bits so that large table words cannot wrap before the comparison.
    const int64_t rows = int64_t{e.nozzleBlock} + e.overlapNozzles + e.followNozzles + e.splitNozzles + e.extraNozzles;
    if (rows > ZB_SEARCH_MAX_NOZZLES) return 0;
    if (e.interval < 1 || e.interval > SEG_MAX_INTERVAL) return 0;
    if (e.olCount < 1 || int64_t{e.olCount} * e.interval > ZB_SEARCH_MAX_PASSES) return 0;
    if (e.maskCount < 1 || e.maskCount > e.olCount) return 0;
    // Eight passes pack bit pairs eight to one.
    if (e.olCount == 8 && (e.maskCount != 8 || in.bitsPerDot != 2)) return 0;
    // The raster unit is sent once a page: every segment prints with the same sub-passes.
    if (maskCount != -1 && e.maskCount != maskCount) return 0;
    maskCount = e.maskCount;
  }
  // If no segment is in use, the middle segment's mask count is used, or 1.
  if (maskCount == -1) maskCount = g->modes[SEG_MIDDLE].maskCount > 0 ? g->modes[SEG_MIDDLE].maskCount : 1;
  // Bytes of the raster-unit and raster-header commands.
  const int64_t unit = int64_t{14400} * maskCount;
  // For example, hRes 720 with 2 masks gives 28800/720 = 40. The unit must divide exactly and fall
  // within 1..255.
  if (unit % in.hRes != 0 || unit / in.hRes < 1 || unit / in.hRes > 255) return 0;
  const int32_t I = in.interval;
  if (in.vRes % I != 0) return 0;
  const int32_t pitch = in.vRes / I;
  // vRes 720 with interval 4 gives a pitch of 180 and a header value of 14400/180 = 80.
  if (14400 % pitch != 0 || 14400 / pitch > 255) return 0;
  return 1;
}

int GetBuffer(UNI_ZB_GLOBAL* g) {
  ::UNI_ZB_GLOBAL& c = g->core;
  // One index record is kept for each head nozzle in each interleave line.
  const int64_t records = int64_t{HeadNozzles(g->modes[SEG_MIDDLE])} * c.init.interval;
  if (records <= 0 || records > INT32_MAX) return 0;
  // Without a buffer only the record count is kept, and no row buffers are allocated.
  if (g->seg.noBuffer) {
    c.indexCount = static_cast<uint32_t>(records);
    return 1;
  }
  const uint32_t bytes = c.init.rasterBytes;
  const uint32_t block = static_cast<uint32_t>(c.init.planes) * bytes + c.init.planePad;
  c.blockBytes = block;
  // The work and packed rows get an eighth more bytes plus 64 of slack over the raw size.
  c.workBytes = block + block / 8 + 64;
  c.rowBufBytes = bytes + bytes / 8 + 64;
  c.workRow = static_cast<unsigned char*>(ZbAlloc(&c, c.workBytes));
  if (!c.workRow) return 0;
  c.packRow = static_cast<unsigned char*>(ZbAlloc(&c, c.rowBufBytes));
  if (!c.packRow) return 0;
  c.zeroRow = static_cast<unsigned char*>(ZbAlloc(&c, c.rowBufBytes));
  if (!c.zeroRow) return 0;
  return ZB_BuffInit(&c, static_cast<uint32_t>(records), block);
}

int BuildAllMaskTables(UNI_ZB_GLOBAL* g) {
  const int bits = g->core.init.bitsPerDot;
  const ZbTable res = ZbGetTable(g->core.host, bits == 1 ? RES_MASK_1BIT : RES_MASK_2BIT);
  // A null first table entry marks a segment without masks. Only segments with overlap or split
  // nozzles build tables, and the first failure stops the loop.
  for (ZB_SEGMODE_REC& e : g->modes) {
    e.table[0][0][0] = nullptr;
    if ((e.overlapNozzles > 0 || e.splitNozzles > 0) && !BuildMaskTable(res, &e, bits)) return 0;
  }
  return 1;
}

int SetSegments(UNI_ZB_GLOBAL* g) {
  // With zebrin off, only the middle segment is set up, as a plain record.
  if (g->core.init.zebrin != ZB_SEL_ON) return SetSegNoZBRec(g, SEG_MIDDLE, SEG_MIDDLE);
  // The steps short-circuit, so the first failing step ends set-up. Header records are set after
  // the records they are built from.
  if (!g->x.segmentMode) {
    return SetSegZBRec(g, SEG_MIDDLE, SEG_MIDDLE) && SetSegHeaderRec(g, SEG_HEADER, SEG_MIDDLE, SEG_HEADER) &&
           SetSegFooderRec(g, SEG_FOOTER, SEG_FOOTER) && ZbTGetZBPass(g) &&
           SetSegExtZBRec(g, SEG_EXTENDED, SEG_EXTENDED);
  }
  return SetSegHeaderRec(g, SEG_FIRST_HEADER, SEG_FIRST_HEADER, SEG_FIRST_HEADER) &&
         SetSegHeaderRec(g, SEG_HEADER, SEG_MIDDLE, SEG_FIRST_HEADER) && SetSegZBRec(g, SEG_MIDDLE, SEG_MIDDLE) &&
         SetSegFooderRec(g, SEG_FOOTER, SEG_FOOTER) && SetSegExtZBRec(g, SEG_EXTENDED, SEG_EXTENDED) &&
         SetSegZBRec(g, SEG_SECOND_MIDDLE, SEG_SECOND_MIDDLE) && ZbTGetZBPass(g);
}

// Built once: a copy of the framework's operation table with the allocators, the head position and
// the band steps replaced.
const ZB_OPS kSegOps = [] {
  ZB_OPS o = kZbOps;
  // Every block through the service layer's allocator.
  o.memAllocSys = SystemPool;
  o.memAlloc = GeneralPool;
  o.headPosition = HeadPosition;
  SetBandOps(&o);
  return o;
}();

}  // namespace

// ZbInit2 points the core's extension at the enclosing record, so this recovers it from any core
// pointer.
UNI_ZB_GLOBAL* Seg(const ::UNI_ZB_GLOBAL* core) { return static_cast<UNI_ZB_GLOBAL*>(core->extension); }

// Returns 0 for any colour definition not listed.
int PlaneCount(int32_t colorDef) {
  switch (colorDef) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 3;
    case 3: return 6;
    case ZB_COLOR_SEVEN: return 7;
    default: return 0;
  }
}

// Mode types 4, 5, 8 and 9 match the mode select offset by the gap: in segment mode, type 9
// matches select 1; otherwise type 5 does. Type -4 matches only outside segment mode, -8 only in
// it, and -1 matches any.
int CheckNozzleType(int16_t type, int32_t modeSelect, int segmentMode) {
  const int32_t gap = segmentMode ? 8 : 4;
  switch (type) {
    case 0:
    case 1: return type == modeSelect;
    case 4:
    case 5:
    case 8:
    case 9: return type - gap == modeSelect;
    case -4:
    case -8: return type == -gap;
    case -1: return 1;
    default: return 0;
  }
}

// Rows are scanned in order and the first match wins. The function fails when none matches, when a
// row is cut short, or when the interval falls outside 1..SEG_MAX_INTERVAL.
int GetPrtIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t* mode, int16_t* ext, INIT_REC* init,
                const SETTING_REC& setting) {
  int id;
  switch (init->colorDef) {
    case 0: id = RES_INDEX_MONO; break;
    case 1:
    case 2: id = RES_INDEX_COLOUR; break;
    case 3:
    case ZB_COLOR_SEVEN: id = RES_INDEX_SIX; break;
    default: return 0;
  }
  const ZbTable t = ZbGetTable(host, id);
  if (!t.Has(0)) return 0;
  const int32_t rows = t.w[0];
  for (int32_t r = 0; r < rows; ++r) {
    const int64_t at = 1 + int64_t{INDEX_WORDS} * r;
    if (!t.Has(at + INDEX_WORDS - 1)) return 0;
    const int16_t* w = t.w + at;
    // Paper type -1 in a row, or the any-paper option, accepts every paper.
    if (w[0] != -1 && w[0] != init->paperType && !g->seg.anyPaper) continue;
    if (w[1] != init->hRes || w[2] != init->vRes || w[3] != init->zebrin) continue;
    if (!CheckNozzleType(w[4], init->modeSelect, g->x.segmentMode)) continue;
    // A bit-depth word below 1 accepts any depth.
    if (w[7] >= 1 && w[7] != init->bitsPerDot) continue;
    if (w[11] != -1 && w[11] != setting.continuous) continue;
    *mode = w[5];
    *ext = w[9];
    init->dotSize = w[6];
    init->printMode = w[10];
    g->seg.monoSelector = w[12];
    // Mode 0 prints every line (interval 1). Otherwise word 8 is the pass pitch: vRes 720 with 180
    // gives interval 4, and zebrin is then forced on.
    const int32_t divisor = w[5] == 0 ? init->vRes : w[8];
    // The counters of the band groups hold eight interleave groups.
    if (divisor <= 0) return 0;
    if (divisor != init->vRes) init->zebrin = ZB_SEL_ON;
    init->interval = init->vRes / divisor;
    return init->interval >= 1 && init->interval <= SEG_MAX_INTERVAL;
  }
  return 0;
}

// Fills the middle mode from the mode row, the header, middle and footer segment records, and the
// extended segment. Header and footer modes are copied from the middle last, so they carry its
// counts and interval.
int SetPrintModeIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t mode, int16_t ext, INIT_REC* init,
                      SETTING_REC* setting) {
  const int16_t* w = RowOf(ZbGetTable(host, RES_MODE), mode, MODE_WORDS);
  if (!w) return 0;
  ZB_SEGMODE_REC& m = g->modes[SEG_MIDDLE];
  SetBlocks(&m, w);
  m.olSetting = w[11];
  m.splitNozzles = w[12] == -1 ? 0 : w[12];
  m.maskOverride = w[13];
  m.modeIndex = mode;
  DeriveCounts(&m, init->paperType);

  ZBTSEG_REC& header = g->segs[SEG_HEADER];
  SetMove(&header, w[4]);
  header.maskPattern.id = w[5];
  header.rule = SEG_RULE_SEARCH;
  header.passCount = SEG_PASSES_COMPUTED;
  ZBTSEG_REC& middle = g->segs[SEG_MIDDLE];
  middle.movePattern.id = w[6];
  // A missing middle move pattern selects move type -4, and a present one selects -5.
  middle.moveType = w[6] == -1 ? -4 : -5;
  middle.maskPattern.id = w[7];
  middle.rule = SEG_RULE_SEARCH;
  middle.passCount = SEG_PASSES_UNBOUNDED;
  ZBTSEG_REC& footer = g->segs[SEG_FOOTER];
  SetMove(&footer, w[8]);
  footer.maskPattern.id = w[9];
  // Continuous paper always searches in the footer.
  footer.rule = setting->continuous == 1 ? SEG_RULE_SEARCH : w[10];
  footer.passCount = SEG_PASSES_COMPUTED;

  ZB_SEGMODE_REC& x = g->modes[SEG_EXTENDED];
  ZBTSEG_REC& xs = g->segs[SEG_EXTENDED];
  bool extended = false;
  // An extended area with a non-negative index reads a 10-word extended row; a missing row fails
  // the set-up.
  if (setting->extendedArea == 1) {
    if (ext >= 0) {
      const int16_t* e = RowOf(ZbGetTable(host, RES_EXT_MODE), ext, EXT_WORDS);
      if (!e) return 0;
      SetBlocks(&x, e);
      x.maskOverride = e[7];
      x.olSetting = -1;
      x.modeIndex = ext;
      xs.movePattern.id = e[4];
      xs.maskPattern.id = e[5];
      xs.rule = e[6];
      xs.passCount = SEG_PASSES_UNBOUNDED;
      extended = true;
    } else {
      // Every other index makes the page the printable length, so that no raster of it is lost;
      // -1002 and the indexes from -1000 to -2 also run the footer like the middle.
      if (ext != EXT_LONGER_PAGE && ext != EXT_NONE) footer.moveType = -4;
      init->pageLength = init->printableLength;
      setting->extendedArea = 0;
    }
  }
  // Without an extended row the segment is zeroed, and DeriveCounts then gives it one overlap and
  // one mask.
  if (!extended) {
    x.nozzleBlock = x.overlapNozzles = x.followNozzles = x.extraNozzles = 0;
    x.maskOverride = -1;
    x.olSetting = -1;
    x.modeIndex = ext;
    xs.movePattern.id = -1;
    xs.maskPattern.id = -1;
    xs.rule = 0;
    xs.passCount = 0;
  }
  DeriveCounts(&x, init->paperType);
  m.interval = x.interval = init->interval;
  g->modes[SEG_HEADER] = m;
  g->modes[SEG_FOOTER] = m;
  return 1;
}

// The table is a chain of blocks, each holding an id, a row count, a width and rows×width words,
// and it ends at a negative id. For example, a block at 0 with 7 rows of 15 words leads to the
// next block at 3+105 = 108.
int SetPrintModeIndex2(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t mode, INIT_REC* init) {
  const ZbTable t = ZbGetTable(host, RES_SEG_MODE);
  int64_t at = 0;
  while (t.Has(at + 2) && t.w[at] >= 0) {
    const int32_t rows = t.w[at + 1];
    const int32_t width = t.w[at + 2];
    if (rows < 0 || width < 0) return 0;
    if (t.w[at] == mode) {
      // The block must hold a row for every segment, and its last word, at 2+rows×width past the
      // id, must exist.
      if (rows < SEG_COUNT || width < SEG_WORDS || !t.Has(at + 2 + int64_t{rows} * width)) return 0;
      // Word 10 of the middle segment's row (its rule word) is copied to every segment.
      const int16_t carried = t.w[at + 3 + SEG_MIDDLE * width + 10];
      for (int32_t s = 0; s < SEG_COUNT; ++s) {
        const int16_t* w = t.w + at + 3 + int64_t{s} * width;
        ZB_SEGMODE_REC& e = g->modes[s];
        ZBTSEG_REC& r = g->segs[s];
        SetBlocks(&e, w);
        e.splitNozzles = w[4] == -1 ? 0 : w[4];
        e.olSetting = w[5];
        e.maskOverride = w[8];
        e.modeIndex = mode;
        e.interval = init->interval;
        e.carried = carried;
        DeriveCounts(&e, init->paperType);
        SetMove(&r, w[6]);
        r.maskPattern.id = w[7];
        // Pass word -1 means computed, -2 means unbounded, and any other value is a fixed pass
        // count.
        r.passCount = w[9] == -1 ? SEG_PASSES_COMPUTED : (w[9] == -2 ? SEG_PASSES_UNBOUNDED : w[9]);
        r.rule = w[10];
      }
      return 1;
    }
    at += 3 + int64_t{rows} * width;
  }
  return 0;
}

// Builds the pass tables in one block, whose pointers go into table[0]. With split nozzles, each
// further set is a masked copy of that block, and its pointers are rebased to the same offsets.
// Each block is stored before it is filled, so teardown frees it even after a partial failure.
int BuildMaskTable(const ZbTable& res, ZB_SEGMODE_REC* e, int bitsPerDot) {
  plugin_b::MaskShape shape{};
  if (!res.w || !plugin_b::MaskShapeOf(res, e->olCount, e->maskCount, &shape)) return 0;
  const uint32_t bytes = shape.Bytes();
  auto* base = static_cast<unsigned char*>(ZB_MemAllocEx(bytes, ZB_MEM_SYS | ZB_MEM_GENERAL));
  if (!base) return 0;
  e->storage[0] = base;
  plugin_b::FillMaskTables(res, shape, base, e->table[0]);
  if (e->splitNozzles <= 0) return 1;
  // The half tables keep the even or the odd dots of each pass table.
  const unsigned char halves[2] = {static_cast<unsigned char>(bitsPerDot == 1 ? 0xAA : 0xCC),
                                   static_cast<unsigned char>(bitsPerDot == 1 ? 0x55 : 0x33)};
  for (int set = 1; set < MASK_SETS; ++set) {
    auto* block = static_cast<unsigned char*>(ZB_MemAllocEx(bytes, ZB_MEM_SYS | ZB_MEM_GENERAL));
    if (!block) return 0;
    e->storage[set] = block;
    for (uint32_t i = 0; i < bytes; ++i) block[i] = base[i] & halves[set - 1];
    for (int32_t p = 0; p < 4; ++p)
      for (int32_t k = 0; k < 4; ++k)
        e->table[set][p][k] = e->table[0][p][k] ? block + (e->table[0][p][k] - base) : nullptr;
  }
  return 1;
}

void SaveBackUp(UNI_ZB_GLOBAL* g);

// Runs set-up in a fixed order: job values, driver items, commands, margin, print index, mode
// rows, row layout, head, segments, plan check, masks, buffers and backup. Any failure frees
// everything through WorkBufferClear, the record included, and leaves *out null.
int ZbInit2(UNI_ZB_GLOBAL** out, int32_t colorDef, uint16_t hRes, uint16_t vRes, TAG_PAPER_TYPE_DEF paperType,
            uint32_t option, uint32_t leftOffset, uint32_t rasterBytes, int32_t pageLength, ZB_HOST_REC* host,
            ZB_INIT_REC* zbInit) {
  if (!out) return 0;
  *out = nullptr;
  auto* g = static_cast<UNI_ZB_GLOBAL*>(SegAlloc(sizeof(UNI_ZB_GLOBAL)));
  if (!g) return 0;
  // Sets the -1 markers on top of an all-zero record: no patterns, no overrides, no overlap
  // setting.
  std::memset(static_cast<void*>(g), 0, sizeof *g);
  g->core.ops = &kSegOps;
  g->core.extension = g;
  for (int32_t s = 0; s < SEG_COUNT; ++s) {
    g->segs[s].segment = s;
    g->segs[s].movePattern.id = g->segs[s].maskPattern.id = -1;
    g->modes[s].maskOverride = -1;
    g->modes[s].olSetting = -1;
  }
  g->seg.monoSelector = -1;
  const int ok = [&] {
    host = ZB_AllocateLocalArea(host);
    if (!host) return 0;
    g->core.host = host;
    INIT_REC init{};
    SETTING_REC setting{};
    CMD_SETTING_REC cmd{};
    ZB_PRNDEP_REC prnDep{};
    int keep = 1;
    if (!AnalyzeArguments(g, &init, &setting, colorDef, hRes, vRes, paperType, option, leftOffset, rasterBytes,
                          pageLength, &keep))
      return 0;
    if (!AnalyzeZBInitRec(&g->core, zbInit, &prnDep, &init, &setting)) return 0;
    // The extension step is taken only when the caller passed printer-dependent values.
    g->x.extensionStep = zbInit && zbInit->prnDep ? prnDep.printableLimit : 0;
    if (!GetDrvDepRes(g, host, &init, &setting)) return 0;
    CheckThreshold(&setting, keep);
    if (!GetCmdRes(host, &cmd, &setting)) return 0;
    // Without trimming, the margin in bytes is prepended to each row, so it must fit the row
    // limit.
    if (setting.trimLeft == 0) {
      // The margin travels in the row data, in bytes.
      init.leftOffset = ZbMarginBytes(init, cmd);
      if (init.leftOffset > kMaxRowBytes) return 0;
      init.rasterBytes += init.leftOffset;
    }
    int16_t mode = 0;
    int16_t ext = EXT_NONE;
    if (!GetPrtIndex(g, host, &mode, &ext, &init, setting)) return 0;
    // The selector is reset before each mapping, so the extended index does not see what mapping
    // the mode index left behind.
    int16_t selector = prnDep.resetSelector;
    if (mode >= 1000 && !plugin_b::MapModeIndex(host, &mode, &selector, 1015, g->x.driverItem4)) return 0;
    selector = prnDep.resetSelector;
    if (ext >= 1000 && !plugin_b::MapModeIndex(host, &ext, &selector, 1016, g->x.driverItem4)) return 0;
    if (g->x.segmentMode ? !SetPrintModeIndex2(g, host, mode, &init)
                         : !SetPrintModeIndex(g, host, mode, ext, &init, &setting))
      return 0;
    if (!InitRecord(g, &init, setting, cmd, host)) return 0;
    const int32_t H = HeadNozzles(g->modes[SEG_MIDDLE]);
    // The head size is bounded before allocation by the search limit.
    if (H < 1 || H > ZB_SEARCH_MAX_NOZZLES) return 0;
    g->core.head = ZBHeadMalloc(&g->core, H);
    if (!g->core.head) return 0;
    g->core.head->count = H;
    if (!SetSegments(g) || !CheckPlan(g) || !SetInitAdd(g) || !BuildAllMaskTables(g) || !GetBuffer(g)) return 0;
    // Saves the segment records before the copies of mask values, which ZbHotContinue writes back.
    SaveBackUp(g);
    for (int32_t s = 0; s < SEG_COUNT; ++s) {
      const ZBTPATTERN_REC& p = g->segs[s].maskPattern;
      if (p.count <= 0) continue;
      // Pattern values are 16-bit, so count×2 bytes are copied.
      g->backupMasks[s] = static_cast<uint16_t*>(SegAlloc(int64_t{p.count} * 2));
      if (!g->backupMasks[s]) return 0;
      std::memcpy(g->backupMasks[s], p.values, static_cast<size_t>(p.count) * 2);
    }
    InitStatus(g);
    return 1;
  }();
  if (!ok) {
    WorkBufferClear(g);
    return 0;
  }
  *out = g;
  return 1;
}

// A plain copy of the segment records: pattern pointers are shared with the live records, not
// duplicated.
void SaveBackUp(UNI_ZB_GLOBAL* g) {
  std::memcpy(g->backupSegs, g->segs, sizeof g->segs);
  g->backupPageLength = g->core.init.pageLength;
  g->backupPrintable = g->core.init.printableLength;
  g->backupFooterStart = g->footerStart;
  g->backupFooterEnd = g->footerEnd;
}

// Resets per-page progress: the pass counter, phase index and last raster start at -1, and the
// phase starts at the first header segment.
void InitStatus(UNI_ZB_GLOBAL* g) {
  STATUS_REC& s = g->core.status;
  s = STATUS_REC{};
  s.passCounter = -1;
  s.phase = SEG_FIRST_HEADER;
  s.phaseIndex = -1;
  s.lastRaster = -1;
  for (int i = 0; i < ZB_MAX_GROUPS; ++i) g->core.groupRing[i] = g->core.groupUsed[i] = 0;
  g->core.setting.endOfPage = 0;
  g->core.setting.compressOn = 0;
  g->core.init.remainingRasters = 0;
  g->passPending = 1;
  g->monoSegment = -1;
  g->monoGroup = 0;
}

// Restores a page's plan from the backup, clears status, and marks every index record free for the
// next page.
void ZbHotContinue(UNI_ZB_GLOBAL* g) {
  for (int32_t s = 0; s < SEG_COUNT; ++s) {
    // The records share their pattern arrays with the backup; the hand-over rewrote mask values.
    g->segs[s] = g->backupSegs[s];
    const ZBTPATTERN_REC& p = g->segs[s].maskPattern;
    if (g->backupMasks[s] && p.values) std::memcpy(p.values, g->backupMasks[s], static_cast<size_t>(p.count) * 2);
  }
  g->core.init.pageLength = g->backupPageLength;
  g->core.init.printableLength = g->backupPrintable;
  g->footerStart = g->backupFooterStart;
  g->footerEnd = g->backupFooterEnd;
  InitStatus(g);
  // The loop stops at once when no index records exist.
  for (uint32_t i = 0; i < g->core.indexCount && g->core.indexRecs; ++i) g->core.indexRecs[i].flags |= ZB_REC_FREE;
}

// Accepts null. It frees only the index blocks a record both holds in memory and owns, then the
// row buffers, patterns, backups, mask storage, head and host area, and finally the record itself,
// so g must not be used afterwards.
void WorkBufferClear(UNI_ZB_GLOBAL* g) {
  if (!g) return;
  ::UNI_ZB_GLOBAL& c = g->core;
  if (c.indexRecs) {
    for (uint32_t i = 0; i < c.indexCount; ++i) {
      RASTERIDX_REC& r = c.indexRecs[i];
      if ((r.flags & ZB_REC_IN_MEMORY) && (r.flags & ZB_REC_OWNS_BLOCK)) FreeBlock(r.block);
      r.block = nullptr;
    }
    FreeBlock(c.indexRecs);
    c.indexRecs = nullptr;
  }
  FreeBlock(c.workRow);
  FreeBlock(c.packRow);
  FreeBlock(c.zeroRow);
  FreeBlock(c.fileArea);
  c.workRow = c.packRow = c.zeroRow = c.fileArea = nullptr;
  for (int32_t s = 0; s < SEG_COUNT; ++s) {
    FreePattern(&g->segs[s].movePattern);
    FreePattern(&g->segs[s].maskPattern);
    FreeBlock(g->backupMasks[s]);
    g->backupMasks[s] = nullptr;
    for (unsigned char*& block : g->modes[s].storage) {
      FreeBlock(block);
      block = nullptr;
    }
    // The table pointers pointed into storage freed just above.
    std::memset(g->modes[s].table, 0, sizeof g->modes[s].table);
  }
  if (c.head) ZBHeadMfree(&c, c.head);
  c.head = nullptr;
  if (c.host) ZB_DeleteLocalArea(c.host);
  FreeBlock(g);
}

// Always reports success.
int ZbEnd(UNI_ZB_GLOBAL* g) {
  WorkBufferClear(g);
  return 1;
}

}  // namespace plugin_c
