// plugin_i's operations table: the framework engine's, with the steps the parameter sets change.
#include <new>

#include "weave_rev.h"
#include "weave_sets.h"

namespace plugin_i {

WeaveSets* Sets(const UNI_ZB_GLOBAL* g) { return static_cast<WeaveSets*>(g->extension); }

namespace {

// The command-switch table, whose item 3 this engine keeps as its value (the framework keeps on or off).
constexpr int kCmdTable = 1014;
// The engine's limit on a stored plane row.
constexpr uint64_t kMaxRowBytes = 0x100000;

// The driver table, whose item 4 asks one-plane jobs without weave to print in blocks.
constexpr int kDriverTable = 1001;
constexpr int kDriverItemBlocks = 4;

int32_t BlockItem(ZB_HOST_REC* host) {
  const ZbTable t = ZbGetTable(host, kDriverTable);
  if (!t.Has(0) || t.w[0] <= kDriverItemBlocks || !t.Has(1 + kDriverItemBlocks)) return 0;
  return t.w[1 + kDriverItemBlocks];
}

int32_t RasterHeaderItem(ZB_HOST_REC* host) {
  const ZbTable t = ZbGetTable(host, kCmdTable);
  if (!t.Has(0) || t.w[0] <= ZB_CMDRES_RASTER_EXT || !t.Has(1 + ZB_CMDRES_RASTER_EXT)) return 0;
  return t.w[1 + ZB_CMDRES_RASTER_EXT];
}

int ExtendState(UNI_ZB_GLOBAL* g) {
  void* block = ZbAlloc(g, sizeof(WeaveSets));
  if (!block) return 0;
  WeaveSets* w = new (block) WeaveSets{};
  w->set[1].modeIndex = -1;
  for (ZBTPROC_REC& m : w->middle) m.movePattern.id = m.maskPattern.id = -1;
  g->extension = w;
  return 1;
}

void ReleaseState(UNI_ZB_GLOBAL* g) {
  WeaveSets* w = Sets(g);
  if (!w) return;
  // The framework frees the active set's head and the patterns of its middle record; the other set's
  // are ours.
  if (HasSecondSet(*w)) {
    ZBTPROC_REC& other = w->middle[1 - w->active];
    ZbFree(g, other.movePattern.values);
    ZbFree(g, other.maskPattern.values);
    ZBHeadMfree(g, w->head[1 - w->active]);
  }
  ZbFree(g, w);
  g->extension = nullptr;
}

int SetPrintModeIndexOp(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t mode, int16_t ext, INIT_REC* init,
                        SETTING_REC* setting) {
  return SetPrintModeSets(g, Sets(g), host, mode, ext, init, setting);
}

// Set 1's middle start, with set 1 active: the first position from the last header pass plus set 1's
// first feed whose passes, on set 1's feeds and nozzles, cover the rasters A the header left. The
// header is set 0's, so the rasters come from its head; the passes that must reach them are set 1's.
int MiddleStartOfSetOne(UNI_ZB_GLOBAL* g, int32_t k, const int32_t* A, int32_t L) {
  int32_t f = 0;
  if (!ZbTGet1Move(g, 0, g->middle.moveType, ZB_PHASE_MIDDLE, &f)) return 0;
  const int64_t start = int64_t{L} + f;
  if (start > INT32_MAX || start < INT32_MIN) return 0;
  int32_t d = static_cast<int32_t>(start);
  if (!ZbTSearchMiddle(g, k, A, L, &d)) {
    g->status.error = ZB_ERR_PASS;
    return 0;
  }
  g->middle.startRaster = d;
  return 1;
}

// Set 1's middle record and limits, after the framework has set up set 0's records; then the phase ends.
int SetInitAddOp(UNI_ZB_GLOBAL* g, int32_t interval) {
  WeaveSets* w = Sets(g);
  w->rasterHeader = RasterHeaderItem(g->host);
  w->blockMode = BlockItem(g->host) == 1 && g->init.planes == 1 && g->init.zebrin == ZB_SEL_OFF;
  w->head[0] = g->head;
  w->headPlanes[0] = g->init.planes;
  w->headPlanes[1] = 1;
  if (HasSecondSet(*w)) {
    const ZB_DATA_REC& d = w->set[1];
    // A split band sends a third of set 1's rows a sub-band: a remainder would drop its dots.
    const int64_t rows = int64_t{d.nozzleBlock} + d.overlapNozzles + d.followNozzles + d.extraNozzles;
    if (w->rasterHeader == 2 && g->init.planes > 1 && rows % 3 != 0) return 0;
    if (!AddSetOneHead(g, w)) return 0;
    // The rasters the header leaves to the middle, as set 0 prints the header.
    const bool woven = g->init.zebrin == ZB_SEL_ON;
    const int32_t k = g->init.interval * d.olCount;
    int32_t L = 0;
    int32_t A[ZB_MAX_CANDIDATES];
    if (woven && !(ZbTHeaderEnd(g, &L) && ZbTHeaderLeft(g, k, A))) return 0;
    ActivateSet(g, w, 1);
    ZBTPROC_REC& m = g->middle;
    m.kind = ZB_PHASE_MIDDLE;
    bool ok = CheckPlanLimits(g) && GetTableResource(g, g->host, 1, &m);
    m.startRaster = 0;
    if (ok && woven) ok = MiddleStartOfSetOne(g, k, A, L);
    ok = ok && GetTableResource(g, g->host, 2, &m);
    if (ok) {
      ZbWidenMasks(&m.maskPattern, d.olCount);
      m.passCount = -1;
    }
    ActivateSet(g, w, 0);
    if (!ok) return 0;
    // Set 1 stands in for set 0 over black-only stretches only where it prints set 0's weave.
    w->switching = SameWeave(*w) ? kSwitchWholePasses : kSwitchOff;
  }
  return SetInitAdd(g, interval);
}

// With a second set the head may start a run part-way into the store: the nozzles below the first
// stored raster have their rasters finished or not yet written, so they stay idle.
int AssignMiddle(UNI_ZB_GLOBAL* g, int32_t a, HEAD_REC* head) {
  return ZbTCzbFrom(g, a, head, HasSecondSet(*Sets(g)));
}

// A pending switch releases nothing, so the store holds the look-ahead of three band heights and the
// band itself, of the larger set, before a free record is searched for.
uint32_t StoreRasters(const UNI_ZB_GLOBAL* g) {
  const WeaveSets& w = *Sets(g);
  if (!HasSecondSet(w)) return GetNumIndex(g);
  const int32_t h0 = BandHeight(g, w, 0);
  const int32_t h1 = BandHeight(g, w, 1);
  return 4u * static_cast<uint32_t>(h0 > h1 ? h0 : h1);
}

// The left offset cut back to the mask period of set 0's sub-passes (8 x bits per dot x maskCount), so
// that every band starts on a whole period; the cut-off dots lead every stored row as zero bits, and
// the rows grow to hold them.
int InitRecordOp(UNI_ZB_GLOBAL* g, const INIT_REC* init, const SETTING_REC* setting, const CMD_SETTING_REC* cmd,
                 ZB_HOST_REC* host) {
  if (init->bitsPerDot <= 0) return 0;
  INIT_REC in = *init;
  WeaveSets* w = Sets(g);
  w->leftRemainder = 0;
  // With the margin in the row data the band positions are row positions: nothing to align.
  if (setting->trimLeft) {
    const int32_t period = 8 * in.bitsPerDot * g->zbData.maskCount;
    const plugin_b::LeftAlign a =
        plugin_b::CalcLeftAlign(in.leftOffset, in.hRes, in.vRes, in.bitsPerDot, period, cmd->hPosNoScale);
    in.leftOffset = a.leftOffset;
    w->leftRemainder = a.addedBits;
  }
  const uint64_t width = uint64_t{in.rasterBytes} - in.rasterPad + (w->leftRemainder + 7) / 8;
  const uint64_t bytes = (width + 7) & ~uint64_t{7};
  if (bytes > kMaxRowBytes) return 0;
  in.rasterPad = static_cast<uint32_t>(bytes - width);
  in.rasterBytes = static_cast<uint32_t>(bytes);
  const uint32_t total = static_cast<uint32_t>(in.planes) * in.rasterBytes;
  in.planePad = ((total + 255) & ~255u) - total;
  return InitRecord(g, &in, setting, cmd, host);
}

int BuffWriteOp(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, const unsigned char* src, uint32_t offset, uint32_t len,
                int p) {
  return plugin_b::SaveDataToMem(g, rec, src, offset, len, p, Sets(g)->leftRemainder);
}

void BackUpOp(UNI_ZB_GLOBAL* g, int save) {
  BackUp(g, save);
  ResetPage(g, Sets(g), ZbPageStartRaster(g));
}

}  // namespace

const ZB_OPS kWeaveOps = [] {
  ZB_OPS o = kZbOps;
  o.setPrintModeIndex = SetPrintModeIndexOp;
  o.setInitAdd = SetInitAddOp;
  o.resetFooter = ResetFooter;
  o.getMask = GetMask;
  o.assignMiddle = AssignMiddle;
  o.currentHead = CurrentHead;
  o.nextHead = NextHead;
  o.backUp = BackUpOp;
  o.numIndex = StoreRasters;
  o.rasterStored = BlockStored;
  o.initRecord = InitRecordOp;
  o.buffWrite = BuffWriteOp;
  o.read = ReadBand;
  o.extendState = ExtendState;
  o.releaseState = ReleaseState;
  return o;
}();

}  // namespace plugin_i
