// The engine's operations as a table, so that a revision of the engine (another scheduler, another
// store, other table readers) replaces exactly the steps it changes and reuses the rest; and the
// engine's internal functions, shared by its source files and reachable from tests.
#pragma once
#include <cstdint>

#include "zebrin.h"

// A weave table: little-endian signed 16-bit words, bounded by the size the directory gives.
struct ZbTable {
  const int16_t* w;
  int32_t words;
  bool Has(int64_t i) const { return w && i >= 0 && i < words; }
};

struct ZB_OPS {
  // Services: memory pools, the raster file and the memory limits.
  void* (*memAllocSys)(long size);
  void* (*memAlloc)(long size);
  int (*memFree)(unsigned char* block);
  int (*fileOpen)(void);
  int (*fileClose)(void* file);
  int (*fileWrite)(void* file, unsigned char* data, long offset, long length, int flag);
  int (*fileRead)(void* file, unsigned char* data, long offset, long length, int flag);
  unsigned long (*getMaxMemory)(void);
  unsigned long (*getMaxMemorySys)(void);

  // Set-up and table readers.
  // The job values from the open arguments: geometry, option word, row length.
  int (*setCommonRec)(UNI_ZB_GLOBAL* g, INIT_REC* init, SETTING_REC* setting, TAG_COLOR_DEF colorDef, uint16_t hRes,
                      uint16_t vRes, TAG_PAPER_TYPE_DEF paperType, uint32_t option, uint32_t leftOffset,
                      uint32_t rasterBytes, int32_t pageLength, int* keepThreshold);
  // The caller's printable-length record.
  int (*analyzeInitRec)(UNI_ZB_GLOBAL* g, const ZB_INIT_REC* zbInit, ZB_PRNDEP_REC* prnDep, INIT_REC* init,
                        SETTING_REC* setting);
  int (*analyzeDrvDepRes)(int32_t value, INIT_REC* init, SETTING_REC* setting, int item);
  int (*getPrtIndex)(ZB_HOST_REC* host, int16_t* mode, int16_t* ext, INIT_REC* init, SETTING_REC* setting);
  // A print-mode or extended index of 1000 or more mapped through a reset table.
  int (*resetModeIndex)(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t* index, int16_t* selector, int which);
  int (*setPrintModeIndex)(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t mode, int16_t ext, INIT_REC* init,
                           SETTING_REC* setting);
  int (*initRecord)(UNI_ZB_GLOBAL* g, const INIT_REC* init, const SETTING_REC* setting,
                    const CMD_SETTING_REC* cmd, ZB_HOST_REC* host);
  int (*getMaskTable)(UNI_ZB_GLOBAL* g, int bitsPerDot);
  int32_t (*getNotNozzleMax)(const UNI_ZB_GLOBAL* g);

  // Scheduler and assignment.
  int (*setInitAdd)(UNI_ZB_GLOBAL* g, int32_t interval);
  int (*headPosition)(UNI_ZB_GLOBAL* g, int32_t* top);
  int (*resetFooter)(UNI_ZB_GLOBAL* g, int32_t remaining, int32_t T, int32_t m, int32_t* top);
  int (*setExtFirstPass)(UNI_ZB_GLOBAL* g, int32_t T, int32_t* top);
  int (*structureSet)(UNI_ZB_GLOBAL* g, int32_t phase, int32_t a);
  int (*getMask)(UNI_ZB_GLOBAL* g, NOZZLE_REC* nozzle, int32_t phase, int32_t a, uint16_t* mask);
  // What each nozzle of a middle pass at pass index a does.
  int (*assignMiddle)(UNI_ZB_GLOBAL* g, int32_t a, HEAD_REC* head);
  // The head prepared for the current pass (null on failure), and the head placed for the next pass.
  HEAD_REC* (*currentHead)(UNI_ZB_GLOBAL* g, HEAD_REC* head);
  int (*nextHead)(UNI_ZB_GLOBAL* g);

  // Store and band writer.
  int (*write)(UNI_ZB_GLOBAL* g, tagInputRaster* raster, int flush, int wait, int blank);
  int (*read)(UNI_ZB_GLOBAL* g);
  int (*buffWrite)(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, const unsigned char* src, uint32_t offset,
                   uint32_t len, int plane);
  int (*checkRaster)(UNI_ZB_GLOBAL* g, int32_t raster);
  uint32_t (*getDataSize)(UNI_ZB_GLOBAL* g, HEAD_REC* head, int plane, uint32_t* pos, uint32_t* len);
  int (*deleteBlankForRaster)(UNI_ZB_GLOBAL* g, HEAD_REC* head, int i);
  int (*maskProcess)(UNI_ZB_GLOBAL* g, HEAD_REC* head, NOZZLE_REC* nz, uint32_t* n, const unsigned char** row);
  uint32_t (*calcLeftOffset)(UNI_ZB_GLOBAL* g, HEAD_REC* head, uint32_t pos);
  // Planes of a stored raster that hold data, as the band counters count them.
  int32_t (*isDataExist)(UNI_ZB_GLOBAL* g, const RASTERIDX_REC* rec, int viaNozzle);
  // The first raster number the write drops.
  int32_t (*clipLimit)(const UNI_ZB_GLOBAL* g);
  // Whether the write stores raster n (below the clip limit); a revision may move the page to take it.
  int (*admitRaster)(UNI_ZB_GLOBAL* g, int32_t raster);

  // Records of the raster store.
  uint32_t (*numIndex)(const UNI_ZB_GLOBAL* g);
  // Raster rec->raster has been stored by the write, `planes` of its planes with data (0 for a blank).
  void (*rasterStored)(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, int32_t planes);

  // The page bounds kept for the next page (save) and put back at a restart (restore).
  void (*backUp)(UNI_ZB_GLOBAL* g, int save);
  // A revision's own part of the state (UNI_ZB_GLOBAL::extension): set up right after the state is
  // allocated and its host known, released with the state whatever the set-up reached.
  int (*extendState)(UNI_ZB_GLOBAL* g);
  void (*releaseState)(UNI_ZB_GLOBAL* g);
};

// The operations of this engine.
extern const ZB_OPS kZbOps;

// --- Set-up (zb_setup.cpp)
int AnalyzeZbInit(const ZB_OPS* ops, UNI_ZB_GLOBAL** out, TAG_COLOR_DEF colorDef, uint16_t hRes, uint16_t vRes,
                  TAG_PAPER_TYPE_DEF paperType, uint32_t option, uint32_t leftOffset, uint32_t rasterBytes,
                  int32_t pageLength, ZB_HOST_REC* host, ZB_INIT_REC* zbInit);
int SetZbCommonRec(UNI_ZB_GLOBAL* g, INIT_REC* init, SETTING_REC* setting, TAG_COLOR_DEF colorDef, uint16_t hRes,
                   uint16_t vRes, TAG_PAPER_TYPE_DEF paperType, uint32_t option, uint32_t leftOffset,
                   uint32_t rasterBytes, int32_t pageLength, int* keepThreshold);
// The job's geometry from the open arguments, the caller's row length as it is; 0 for values the
// engine cannot take (no planes, a resolution of 0, a row or page beyond the limits).
int ZbTakeJobValues(INIT_REC* init, int32_t colorDef, int planes, uint16_t hRes, uint16_t vRes,
                    TAG_PAPER_TYPE_DEF paperType, uint32_t leftOffset, uint32_t rasterBytes, int32_t pageLength);
void CheckInitParam(uint32_t option, INIT_REC* init, SETTING_REC* setting, int* keepThreshold);
int AnalyzeZBInitRec(UNI_ZB_GLOBAL* g, const ZB_INIT_REC* zbInit, ZB_PRNDEP_REC* prnDep, INIT_REC* init,
                     SETTING_REC* setting);
// The left margin as bytes of row data (dots at the vertical unit, rescaled to horizontal dots unless
// the command switches say positions are not rescaled).
uint32_t ZbMarginBytes(const INIT_REC& init, const CMD_SETTING_REC& cmd);
int InitRecord(UNI_ZB_GLOBAL* g, const INIT_REC* init, const SETTING_REC* setting, const CMD_SETTING_REC* cmd,
               ZB_HOST_REC* host);
int GetBuffer(UNI_ZB_GLOBAL* g, uint32_t rasterBytes);
uint32_t GetNumIndex(const UNI_ZB_GLOBAL* g);
void BackUp(UNI_ZB_GLOBAL* g, int save);
int ZbNoExtension(UNI_ZB_GLOBAL* g);
void ZbReleaseNothing(UNI_ZB_GLOBAL* g);
// The last stored raster as a page starts: -1, or below the nozzle spec's offsets when one applies.
int32_t ZbPageStartRaster(const UNI_ZB_GLOBAL* g);
void InitStatus(UNI_ZB_GLOBAL* g);
void WorkBufferClear(UNI_ZB_GLOBAL* g);
int CheckPlanLimits(UNI_ZB_GLOBAL* g);
// A block from the engine's pools, the second pool first. Inlined into every caller, so that the pools
// (which take no site) see the caller as the place that asked for the block, as the allocation helpers
// of the service layer name theirs.
inline __attribute__((always_inline)) void* ZbAlloc(const UNI_ZB_GLOBAL* g, uint32_t size) {
  if (size == 0 || size > static_cast<uint32_t>(INT32_MAX)) return nullptr;
  const ZB_OPS* ops = g && g->ops ? g->ops : &kZbOps;
  void* p = ops->memAllocSys(static_cast<long>(size));
  if (!p) p = ops->memAlloc(static_cast<long>(size));
  return p;
}
void ZbFree(const UNI_ZB_GLOBAL* g, void* block);

// --- Tables (zb_tables.cpp)
ZbTable ZbGetTable(ZB_HOST_REC* host, int id);
int GetDrvDepRes(const ZB_OPS* ops, ZB_HOST_REC* host, INIT_REC* init, SETTING_REC* setting);
int AnalyzeDrvDepRes(int32_t value, INIT_REC* init, SETTING_REC* setting, int item);
void CheckThreshold(SETTING_REC* setting, int keep);
int GetCmdRes(ZB_HOST_REC* host, CMD_SETTING_REC* cmd, SETTING_REC* setting);
int AnalyzeZBCmd(CMD_SETTING_REC* cmd, SETTING_REC* setting, int item, int32_t value);
int SetPrintModeParam(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, const ZB_PRNDEP_REC* prnDep, INIT_REC* init,
                      SETTING_REC* setting);
int GetPrtIndex(ZB_HOST_REC* host, int16_t* mode, int16_t* ext, INIT_REC* init, SETTING_REC* setting);
// The first print-index row of the job's table that matches the job: words 0-4 and 7, and word 11 by
// `continuous` (the word and the job's continuous flag); *planes gets the table's plane count. Null when
// no row matches or there is no table.
const int16_t* ZbFindIndexRow(ZB_HOST_REC* host, const INIT_REC* init, const SETTING_REC* setting,
                             bool (*continuous)(int16_t word, int32_t flag), int* planes);
// What every print-index layout gives: print-mode and extended index, dot size, print-mode value,
// interval and planes.
void ZbTakeIndexRow(const int16_t* row, int planes, int16_t* mode, int16_t* ext, INIT_REC* init);
// The record {key, kind, count, values} of reset table `which` whose key is `key`; null when none.
const int16_t* ZbFindResetRecord(ZB_HOST_REC* host, int which, int16_t key);
// The index chosen by selector `sel` from a reset record (an out-of-range selector picks the first).
int ZbPickReset(const int16_t* record, int32_t sel, int16_t* index, int16_t* selector);
int ResetModeIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t* index, int16_t* selector, int which);
int SetPrintModeIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t mode, int16_t ext, INIT_REC* init,
                      SETTING_REC* setting);
// Row `mode` of the print-mode table (*width words a row); null when the table has no such row.
const int16_t* ZbModeRow(ZB_HOST_REC* host, int16_t mode, int32_t* width);
// One print-mode row into a nozzle-block record and its middle record; the header and footer records
// take the row's words whichever record it is. 0 for an overlap setting that gives no pass.
int ZbApplyModeRow(UNI_ZB_GLOBAL* g, const int16_t* row, int16_t mode, const INIT_REC* init,
                   const SETTING_REC* setting, ZB_DATA_REC* data, ZBTPROC_REC* middle);
// The extended index into the extended record (or the page bounds when the job has no extended area).
int ZbSetExtIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t ext, INIT_REC* init, SETTING_REC* setting);
int GetNozzleSpec(ZB_HOST_REC* host, INIT_REC* init, int id);
int32_t CalcNzlInterval(uint16_t vRes, int16_t divisor);
int32_t CheckOLSet(const ZB_DATA_REC* data);
void SetMaskCount(ZB_DATA_REC* data, int32_t olCount, const INIT_REC* init);
int GetTableResource(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int which, ZBTPROC_REC* proc);
int ReadTable(UNI_ZB_GLOBAL* g, int id, const ZbTable& table, ZBTPATTERN_REC* pattern);
int ZbGetMaskTable(UNI_ZB_GLOBAL* g, int bitsPerDot);

// --- Scheduler (zb_sched.cpp)
HEAD_REC* ZBHeadMalloc(const UNI_ZB_GLOBAL* g, int32_t n);
int ZBHeadMfree(const UNI_ZB_GLOBAL* g, HEAD_REC* head);
// Head preparation and advance through the engine's operations.
HEAD_REC* ZBGetCurrentHead2(UNI_ZB_GLOBAL* g, HEAD_REC* head);
int ZBSetNextHead2(UNI_ZB_GLOBAL* g);
// The framework's preparation and advance.
HEAD_REC* ZbTCurrentHead(UNI_ZB_GLOBAL* g, HEAD_REC* head);
int ZbTNextHead(UNI_ZB_GLOBAL* g);
int ZbTHeadPosition(UNI_ZB_GLOBAL* g, int32_t* top);
void ZbTMovement(UNI_ZB_GLOBAL* g, int32_t top);
// Puts a head at `top`: nozzle i on raster top + interval x i.
void ZbTPlaceHead(HEAD_REC* head, int32_t top, int32_t interval);
int ZbTGet1Move(UNI_ZB_GLOBAL* g, int32_t i, int32_t type, int32_t kind, int32_t* feed);
int ZbTGetMove(UNI_ZB_GLOBAL* g, int32_t first, int32_t n, int32_t type, int32_t kind, int32_t* total);
int SetHeaderRec(UNI_ZB_GLOBAL* g, int32_t olCount, int32_t interval);
int SetFooderRec(UNI_ZB_GLOBAL* g, int32_t olCount, int32_t interval);
int SetZBRec(UNI_ZB_GLOBAL* g, int32_t zebrin);
int SetExtZBRec(UNI_ZB_GLOBAL* g, int32_t interval);
int SetInitAdd(UNI_ZB_GLOBAL* g, int32_t interval);
int ZbTGetZBPass(UNI_ZB_GLOBAL* g, int32_t zebrin);
// Mask values of a pattern of up to four passes widened to both bytes.
void ZbWidenMasks(ZBTPATTERN_REC* p, int32_t olCount);
int ZBTCalcHPZB0(UNI_ZB_GLOBAL* g, int32_t lastHeaderTop, int32_t* start);
// The middle start's search in two halves: the top of the last header pass; the rasters A[0..k-1] just
// beyond the reach of the header's passes (its head and feeds); and the first middle position at or
// above *start whose k passes (the middle's feeds and nozzles) cover them.
int ZbTHeaderEnd(UNI_ZB_GLOBAL* g, int32_t* lastHeaderTop);
int ZbTHeaderLeft(UNI_ZB_GLOBAL* g, int32_t k, int32_t* A);
int ZbTSearchMiddle(UNI_ZB_GLOBAL* g, int32_t k, const int32_t* A, int32_t lastHeaderTop, int32_t* start);
// The first footer pass of a searched footer, never above the current pass T; fails with the page's
// end when no footer fits and the flushed page has been printed.
int ZbTFooterStart(UNI_ZB_GLOBAL* g, int32_t T, int32_t m, int32_t* start);
int ZBTCalcHPF0(UNI_ZB_GLOBAL* g, int32_t T, int32_t m, int32_t* start);
int ZBTIsThisHPOK(UNI_ZB_GLOBAL* g, int32_t k, const int32_t* A, const int32_t* B, int32_t olCount);
int ZBTIsNzlExist(UNI_ZB_GLOBAL* g, int32_t r, const int32_t* B, int32_t count, int32_t n, int32_t* pass,
                  int32_t* nozzle);
int ZbTSetFooter1Pass(UNI_ZB_GLOBAL* g, int32_t T, int32_t m, int32_t* top);
int ZbTResetF(UNI_ZB_GLOBAL* g, int32_t remaining, int32_t T, int32_t m, int32_t* top);
// The footer reset for the footer-table mode `mode` (rules other than 100), from step 1 on.
int ZbTResetFMode(UNI_ZB_GLOBAL* g, int32_t remaining, int32_t T, int32_t m, int32_t* top, int32_t mode);
// Step 1 of the footer reset: the phase becomes the footer; returns the middle pass index it had.
int32_t ZbTEnterFooter(UNI_ZB_GLOBAL* g);
// Pattern position of the footer feeds after middle pass p.
int32_t ZbTFooterPass(const UNI_ZB_GLOBAL* g, int32_t p);
// The footer placed after the reset: the head moves by `step`; footer start and end follow.
int ZbTPlaceFooter(UNI_ZB_GLOBAL* g, int32_t T, int32_t step, int32_t* top);
int ZbTSetExtZB1Pass(UNI_ZB_GLOBAL* g, int32_t T, int32_t* top);
// The first extended pass, with the rule -200 count of the extended index given by `byIndex` (0 when
// the index has none).
int ZbTSetExtZB1PassBy(UNI_ZB_GLOBAL* g, int32_t T, int32_t* top,
                       int (*byIndex)(UNI_ZB_GLOBAL* g, int64_t remaining, int64_t* count));
int32_t GetNotNozzleMax(const UNI_ZB_GLOBAL* g);
const ZBTPROC_REC* ZbPhaseRec(const UNI_ZB_GLOBAL* g, int32_t kind);
const ZB_DATA_REC* ZbPhaseData(const UNI_ZB_GLOBAL* g);

// --- Coverage searches (zb_search.cpp), shared by the engines that place passes on a page
// Sized for up to 64 candidate passes (interval x passes per raster) and 1024 nozzles a head.
enum { ZB_SEARCH_MAX_PASSES = 64, ZB_SEARCH_MAX_NOZZLES = 1024 };
// The nozzles that print in a search: first..end-1 of a head whose nozzles lie `interval` rasters apart.
struct ZbNozzleRange {
  int32_t interval;
  int32_t first;
  int32_t end;
};
// The n-th of the passes B[0..count-1] whose printing nozzles reach raster r: its pass and nozzle
// (counted from the first printing one). n <= 0 succeeds at once with pass and nozzle 0.
int ZbFindNozzle(const ZbNozzleRange& range, int32_t r, const int32_t* B, int32_t count, int32_t n, int32_t* pass,
                 int32_t* nozzle);
// Whether passes B[0..k-1] print every raster A[i] as often as it still needs: olCount less the
// passes before the search that printed it ((k - i - 1) / interval).
int ZbCoverageOK(const ZbNozzleRange& range, int32_t k, const int32_t* A, const int32_t* B, int32_t olCount);
// The first middle position at or above *start (moving up one raster a step while above L + 1) whose
// passes B (lowered with it) cover A; 0 when none.
int ZbSearchMiddleStart(const ZbNozzleRange& range, int32_t k, const int32_t* A, int32_t* B, int32_t olCount,
                        int32_t L, int32_t* start);
// The first footer position from e on (B raised one raster a step, up to `bound`) whose passes cover
// A; 0 when none.
int ZbSearchFooterStart(const ZbNozzleRange& range, int32_t k, const int32_t* A, int32_t* B, int32_t olCount,
                        int64_t e, int64_t bound, int64_t* found);

// --- Nozzle assignment (zb_assign.cpp)
int ZbTStructureSet(UNI_ZB_GLOBAL* g, int32_t phase, int32_t a);
int ZbTGetMask(UNI_ZB_GLOBAL* g, NOZZLE_REC* nozzle, int32_t phase, int32_t a, uint16_t* mask);
int ZbTCzb(UNI_ZB_GLOBAL* g, int32_t a, HEAD_REC* head);
// The middle assignment, its leading idle nozzles reaching up to the first nozzle whose raster is
// stored when `idleToFirstStored` (beyond the follow nozzles).
int ZbTCzbFrom(UNI_ZB_GLOBAL* g, int32_t a, HEAD_REC* head, bool idleToFirstStored);
void ZbTGetOLFlag(UNI_ZB_GLOBAL* g, OL_REC* ol, int32_t a);
int ZbTSearchZbPass(UNI_ZB_GLOBAL* g, HEAD_REC* head, int32_t a, int32_t* finishing, int32_t* bound);

// --- Raster store (zb_store.cpp)
// The store's index records (n of them, the old ones freed) and a pass block of B-byte rows. Inlined
// into their caller, as ZbAlloc is, so that each call of them is the block's site of its own.
inline __attribute__((always_inline)) RASTERIDX_REC* GetBufferIndex(UNI_ZB_GLOBAL* g, uint32_t n) {
  g->indexCount = 0;
  ZbFree(g, g->indexRecs);
  g->indexRecs = nullptr;
  if (n == 0 || n > 0x7FFFFFFFu / sizeof(RASTERIDX_REC)) {
    g->status.error = ZB_ERR_STORE_MEMORY;
    return nullptr;
  }
  g->indexRecs = static_cast<RASTERIDX_REC*>(ZbAlloc(g, n * static_cast<uint32_t>(sizeof(RASTERIDX_REC))));
  if (!g->indexRecs) {
    g->status.error = ZB_ERR_STORE_MEMORY;
    return nullptr;
  }
  g->indexCount = n;
  return g->indexRecs;
}
inline __attribute__((always_inline)) unsigned char* GetHeadBlock(UNI_ZB_GLOBAL* g, uint32_t B) {
  const int32_t slots = g->init.nozzleTotal > 0
                            ? g->init.nozzleTotal
                            : g->zbData.nozzleBlock + g->zbData.overlapNozzles + g->zbData.followNozzles;
  const uint64_t size = uint64_t{B} * static_cast<uint64_t>(slots);
  auto* p = size <= 0x7FFFFFFF ? static_cast<unsigned char*>(ZbAlloc(g, static_cast<uint32_t>(size))) : nullptr;
  if (!p) g->status.error = ZB_ERR_STORE_MEMORY;
  return p;
}
int ZB_BuffInit(UNI_ZB_GLOBAL* g, uint32_t n, uint32_t B);
RASTERIDX_REC* ZB_SpaceSearch(UNI_ZB_GLOBAL* g, int32_t raster);
RASTERIDX_REC* GetFreeBuffer(UNI_ZB_GLOBAL* g, int32_t raster, int wait);
RASTERIDX_REC* ZB_IndexSearch(UNI_ZB_GLOBAL* g, int32_t raster);
void InitBuffIndex(RASTERIDX_REC* rec, int32_t raster);
int32_t ZBGetBuffOffset(const UNI_ZB_GLOBAL* g, int32_t raster);
// A record assembled in the work row: written to the raster file once its last plane is stored.
int ZbFileBackRecord(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, int plane);
int ZB_BuffWrite(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, const unsigned char* src, uint32_t offset, uint32_t len,
                 int plane);
const unsigned char* ZB_BuffRead(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, int plane);
const unsigned char* GetDataPtr(int32_t colorDef, const tagInputRaster* raster, int32_t i, int plane);
int32_t IsDataExist(UNI_ZB_GLOBAL* g, const RASTERIDX_REC* rec, int viaNozzle);
int32_t GetBuffRaster(const UNI_ZB_GLOBAL* g, const NOZZLE_REC* nz, int plane);
RASTERIDX_REC* GetBuffIndexPtr(UNI_ZB_GLOBAL* g, const NOZZLE_REC* nz, int plane);
int ZBCheckHeadData(UNI_ZB_GLOBAL* g, HEAD_REC* head);
// The check above over the head's first `planes` planes.
int ZbCheckHeadPlanes(UNI_ZB_GLOBAL* g, HEAD_REC* head, int planes);
int CheckBlankForRaster(UNI_ZB_GLOBAL* g, HEAD_REC* head, int plane, int i);
int CheckBlankForBlock(UNI_ZB_GLOBAL* g, HEAD_REC* head, int plane);
int CheckBlankForHead(UNI_ZB_GLOBAL* g, HEAD_REC* head);
int DeleteBlankForHead(UNI_ZB_GLOBAL* g, HEAD_REC* head);
int DeleteBlankForRaster(UNI_ZB_GLOBAL* g, HEAD_REC* head, int i);
void DisposeBuffer(UNI_ZB_GLOBAL* g, HEAD_REC* head);
int ZBCheckRaster(UNI_ZB_GLOBAL* g, int32_t raster);
int doFormFeed(UNI_ZB_GLOBAL* g);
int ReadFIleBuff(UNI_ZB_GLOBAL* g, HEAD_REC* head);
int ReadFIleBuff2(UNI_ZB_GLOBAL* g, HEAD_REC* head);
int32_t ZbPlaneOffset(const UNI_ZB_GLOBAL* g, int plane);
unsigned char ZbMirrorByte(unsigned char b, int bitsPerDot);

// --- Band writer (zb_band.cpp)
int ZbWriteImpl(UNI_ZB_GLOBAL* g, tagInputRaster* raster, int flush, int wait, int blank);
int ZbAdmitRaster(UNI_ZB_GLOBAL* g, int32_t raster);
void ZbRasterStored(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, int32_t planes);
// The framework's clip limit: rasters at or past the page (or the printable length) are dropped.
int32_t ZbPageClipLimit(const UNI_ZB_GLOBAL* g);
int ZbFlash(UNI_ZB_GLOBAL* g, int wait);
int ZbRead(UNI_ZB_GLOBAL* g);
int SendGraphicCommands(UNI_ZB_GLOBAL* g, HEAD_REC* head);
// The commands a page's first band goes out after (print mode, dot control, raster extension), once.
int SendPageStartCommands(UNI_ZB_GLOBAL* g);
uint32_t GetDataSize(UNI_ZB_GLOBAL* g, HEAD_REC* head, int plane, uint32_t* pos, uint32_t* len);
uint32_t GetCompSize(UNI_ZB_GLOBAL* g, HEAD_REC* head, int plane, uint32_t len);
void ZBCheckCompMode(UNI_ZB_GLOBAL* g, HEAD_REC* head, int plane, uint32_t* pos, uint32_t* len);
uint32_t ZB_Compress(const unsigned char* src, unsigned char* dst, uint32_t len, int write, uint8_t mode);
uint32_t ZB_GetSuccession(const unsigned char* src, uint32_t n);
uint32_t CalcLeftOffset(UNI_ZB_GLOBAL* g, HEAD_REC* head, uint32_t pos);
void CalcRasterCmmanParam(UNI_ZB_GLOBAL* g, uint8_t* v, uint16_t* rows);
int SetHPos(UNI_ZB_GLOBAL* g, HEAD_REC* head, uint32_t pos);
const unsigned char* GetNozzleData(UNI_ZB_GLOBAL* g, NOZZLE_REC* nz, uint32_t* n, uint32_t len, int row, int plane);
int MaskProcess(UNI_ZB_GLOBAL* g, HEAD_REC* head, NOZZLE_REC* nz, uint32_t* n, const unsigned char** row);
int SendRasterData(UNI_ZB_GLOBAL* g, int plane, int row, HEAD_REC* head, uint32_t len);
int ZBBitMask(UNI_ZB_GLOBAL* g, const unsigned char* src, unsigned char* dst, uint32_t* len, uint16_t mask,
              int pack, int bitsPerDot);
int ZBBitMaskV1(UNI_ZB_GLOBAL* g, const unsigned char* src, unsigned char* dst, uint32_t* len, uint16_t mask,
                int pack);
int ZBBitMask_Pack(UNI_ZB_GLOBAL* g, const unsigned char* src, unsigned char* dst, uint16_t mask, uint32_t* len);
int32_t ZbMaskCount(const UNI_ZB_GLOBAL* g);

// --- Printer command builder (zb_cmd.cpp)
enum ZbCommand {
  ZB_C_COLOR = 0,
  ZB_C_COLOR_LONG = 1,
  ZB_C_NONE = 2,
  ZB_C_DATA = 3,
  ZB_C_RASTER1 = 4,
  ZB_C_PRINT_MODE = 5,
  ZB_C_6 = 6,
  ZB_C_VPOS1 = 7,
  ZB_C_8 = 8,
  ZB_C_HPOS1 = 9,
  ZB_C_HPOS1_1440 = 10,
  ZB_C_FORM_FEED = 11,
  ZB_C_CR = 12,
  ZB_C_ACK = 13,
  ZB_C_14 = 14,
  ZB_C_DOT_CONTROL = 15,
  ZB_C_RASTER_UNIT = 16,
  ZB_C_RASTER2 = 17,
  ZB_C_18 = 18,
  ZB_C_VPOS2 = 19,
  ZB_C_HPOS2 = 20,
};

// Parameter record of a command: the fields each command template takes, in its order.
struct ZB_CMD_PARAM {
  uint8_t b[4];                // byte fields
  uint16_t w[2];               // 16-bit fields
  uint32_t d;                  // 32-bit field
  const unsigned char* data;   // raster data (command 3)
  uint32_t n;                  // its length
};

int UniversalKOVR(UNI_ZB_GLOBAL* g, int command, int16_t value, const ZB_CMD_PARAM* params);
int SendZBPrintModeCommand(UNI_ZB_GLOBAL* g);
int SendRaster2HeadCommand(UNI_ZB_GLOBAL* g);
int SendVPosCommand(UNI_ZB_GLOBAL* g, HEAD_REC* head);
int SendVPos2Command(UNI_ZB_GLOBAL* g, HEAD_REC* head);
int SendVPos1Command(UNI_ZB_GLOBAL* g, HEAD_REC* head);
int SendACKCommand(UNI_ZB_GLOBAL* g);
int SendCRCommand(UNI_ZB_GLOBAL* g);
int SendRasterCommandHead(UNI_ZB_GLOBAL* g, uint32_t len, uint8_t v, uint8_t rows, int plane);
int SendRasterCommand2Head(UNI_ZB_GLOBAL* g, uint32_t len, int plane);
// The two-head raster header with its colour byte and row count given; refused (status 7) for a width
// (len / maskCount) of 0 or above 65535, or no rows.
int SendRasterHeader2(UNI_ZB_GLOBAL* g, uint32_t len, uint8_t colour, uint16_t rows);
int SendRasterCommand1Head(UNI_ZB_GLOBAL* g, uint32_t len, uint8_t v, uint8_t rows);
int SendRasterCommandData(UNI_ZB_GLOBAL* g, HEAD_REC* head, uint32_t n, const unsigned char* data, int row);
int SendDotControlCommand(UNI_ZB_GLOBAL* g, uint16_t x);
int SendHPosCommand(UNI_ZB_GLOBAL* g, uint32_t pos);
int SendHPos2Command(UNI_ZB_GLOBAL* g, uint32_t pos);
int SendHPos1Command(UNI_ZB_GLOBAL* g, uint32_t pos);
int SendColorCommand(UNI_ZB_GLOBAL* g, int plane);
// The printer's colour of an engine plane (a three-plane job starts at cyan).
int ZbPhysicalPlane(const UNI_ZB_GLOBAL* g, int plane);
