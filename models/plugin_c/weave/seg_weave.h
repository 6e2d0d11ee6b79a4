// The segmented weave engine of plugin_c: up to six segments (first header, header, middle, footer,
// extended weave, second middle), each with its own nozzle blocks, interval, passes per raster and
// dot-mask tables, for one-, two-, four- and eight-pass modes and up to seven planes.
//
// Its state carries the framework engine's record as its core (settings, command switches, geometry,
// counters, head, raster store, buffers), so that the framework's store, search and command steps run
// on it; the scheduler's own records are the six segment records and their mode entries. The segment
// number is the core's phase, the pass index within the segment its phase index.
#pragma once
#include <cstdint>

#include "zb_ops.h"

struct WEAVE_ENGINE_TABLE;

namespace plugin_c {

// The engine behind the output module's weave-engine table.
extern const WEAVE_ENGINE_TABLE kSegWeaveEngine;

enum { SEG_COUNT = 6, SEG_POS_MAX = 254, MASK_SETS = 3 };
enum : int32_t {
  SEG_FIRST_HEADER = 0,
  SEG_HEADER = 1,
  SEG_MIDDLE = 2,
  SEG_FOOTER = 3,
  SEG_EXTENDED = 4,
  SEG_SECOND_MIDDLE = 5,
};
// Pass counts: computed at set-up, and a segment without end.
constexpr int32_t SEG_PASSES_COMPUTED = -100;
constexpr int32_t SEG_PASSES_UNBOUNDED = 0xFFFFFF;
// The footer rule that places the footer by the coverage search.
constexpr int32_t SEG_RULE_SEARCH = 100;

// Option bits of this engine beyond the framework's.
enum : uint32_t {
  ZB_OPT_SEGMENT_MODE = 1u << 10,  // the segments come from the segment-mode table
  ZB_OPT_NO_BUFFER = 1u << 11,     // no raster store: every write is refused
  ZB_OPT_ANY_PAPER = 1u << 12,     // print-index rows match any paper type
};
// Colour definition of seven planes.
enum : int32_t { ZB_COLOR_SEVEN = 7 };
// Limits of a mode: the band and group counters hold eight interleave groups; the searches take 64
// candidate passes and 1024 nozzles.
enum : int32_t { SEG_MAX_INTERVAL = 8 };

// One raster record of up to twelve planes.
struct tagInputRaster2 {
  uint32_t leftOffset;   // bytes before the data in the stored row
  uint32_t rasterBytes;  // bytes of one plane line, also the distance between rasters
  int32_t raster;        // first raster number
  int32_t count;         // rasters
  unsigned char* plane[12];
};
// The engine's write record: version 0 a framework tagInputRaster (six planes), version 1 a
// tagInputRaster2.
struct ZB_INPUT_RECORD {
  int32_t version;
  void* raster;
};

// One segment of the page.
struct ZBTSEG_REC {
  int32_t segment;
  int32_t start;       // head top of the segment's first pass
  int32_t passCount;   // SEG_PASSES_COMPUTED, SEG_PASSES_UNBOUNDED or a count
  int32_t moveType;    // -1..-9
  ZBTPATTERN_REC movePattern;
  ZBTPATTERN_REC maskPattern;
  int32_t rule;        // footer: 100 search, < 100 footer-table mode, 101-105 rules; second middle,
                       // extended weave: start rule
  int32_t paramSegment;  // whose moves give the head-position table
  int32_t headPos[SEG_POS_MAX];
  int32_t headCount;
  int32_t end;         // head top of the segment's last pass: the head leaves once past it
  int32_t limit;       // rasters at or beyond it are not printed by the segment
};

// The nozzle blocks, counts and dot-mask tables of one segment.
struct ZB_SEGMODE_REC {
  int32_t nozzleBlock;     // N
  int32_t overlapNozzles;  // O
  int32_t followNozzles;   // F
  int32_t extraNozzles;
  int32_t splitNozzles;    // at each end of the printing block, printing with the half masks
  int32_t interval;
  int32_t maskCount;       // horizontal sub-passes
  int32_t olCount;         // passes per raster
  int32_t olSetting;       // -1: olCount derived from N and O
  int32_t modeIndex;
  int16_t carried;         // carried from entry 2, not read
  int32_t maskOverride;    // -1 none
  // Set 0 the pass tables, set 1 and 2 those tables with the even and odd default dots; [pass][sub-pass].
  const unsigned char* table[MASK_SETS][4][4];
  unsigned char* storage[MASK_SETS];
};

struct SEG_SETTING {
  int32_t lastSegment;   // 3 footer, 4 extended weave may follow, 5 segment mode
  int32_t noBuffer;
  int32_t anyPaper;
  int16_t monoSelector;  // -1: the mono command is never sent
};

// Geometry of this engine beyond the framework's.
struct SEG_INIT {
  int32_t driverItem4;   // mode-index mapping style; 1 when absent
  int32_t extensionStep; // the page window grows by it on roll paper; 0 without a printable-length record
  int32_t segmentMode;
  int32_t topSkip;       // rasters above it are counted, not stored
  int32_t driverItem7;   // kept, not read
  uint32_t leftRemainder;  // bits of the left margin carried in every stored row
};

struct UNI_ZB_GLOBAL {
  ::UNI_ZB_GLOBAL core;
  SEG_SETTING seg;
  ZBTSEG_REC segs[SEG_COUNT];
  ZB_SEGMODE_REC modes[SEG_COUNT];
  SEG_INIT x;
  int32_t footerStart;
  int32_t footerEnd;
  int32_t passPending;   // the next read first advances the head
  // The interleave group whose first band sent carried the mono command (segment -1: none yet).
  int32_t monoSegment;
  int64_t monoGroup;
  // What a restart puts back: the segment records, the mask values the hand-over rewrites, the page.
  ZBTSEG_REC backupSegs[SEG_COUNT];
  uint16_t* backupMasks[SEG_COUNT];
  int32_t backupPageLength;
  int32_t backupPrintable;
  int32_t backupFooterStart;
  int32_t backupFooterEnd;
};

// --- Entry points (the framework's arguments and results)

int ZbInit2(UNI_ZB_GLOBAL** out, int32_t colorDef, uint16_t hRes, uint16_t vRes, TAG_PAPER_TYPE_DEF paperType,
            uint32_t option, uint32_t leftOffset, uint32_t rasterBytes, int32_t pageLength, ZB_HOST_REC* host,
            ZB_INIT_REC* zbInit);
int ZbEnd(UNI_ZB_GLOBAL* g);
// Writes `raster->count` rasters (blank: no data) or flushes the page; a version-0 record.
int ZbWrite(UNI_ZB_GLOBAL* g, tagInputRaster* raster, int flush, int wait, int blank);
// The same for a versioned record: 0 for a refused call or record, a raster needing a plane the record
// lacks, no free store record, or a store, mask (8), command (7) or pass (10) failure.
int ZbWriteRecord(UNI_ZB_GLOBAL* g, const ZB_INPUT_RECORD* record, int flush, int wait, int blank);
// The first raster number the write drops: the page (or printable length) at page open on cut sheets,
// the page-length limit on continuous paper, where the window grows to take rasters.
int32_t ClipLimit(const UNI_ZB_GLOBAL* g);
// Puts the page back as the set-up left it: segment records, mask values, page bounds and counters.
void ZbHotContinue(UNI_ZB_GLOBAL* g);

// --- Set-up steps (seg_setup.cpp)

int PlaneCount(int32_t colorDef);
// Whether a print-index row's nozzle type fits the job (g = 8 in segment mode, else 4).
int CheckNozzleType(int16_t type, int32_t modeSelect, int segmentMode);
// The print-index row of the job; fills the geometry, the mono selector and the indexes.
int GetPrtIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t* mode, int16_t* ext, INIT_REC* init,
                const SETTING_REC& setting);
int SetPrintModeIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t mode, int16_t ext, INIT_REC* init,
                      SETTING_REC* setting);
int SetPrintModeIndex2(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t mode, INIT_REC* init);
// Builds the three table sets of a mode entry from mask resource `res`.
int BuildMaskTable(const ZbTable& res, ZB_SEGMODE_REC* entry, int bitsPerDot);
void WorkBufferClear(UNI_ZB_GLOBAL* g);

// --- Scheduler (seg_sched.cpp)

// Nozzles of a mode entry's head: N + O + F + split.
int32_t HeadNozzles(const ZB_SEGMODE_REC& e);
int ZbTGet1Move(UNI_ZB_GLOBAL* g, int32_t pass, int32_t segment, int32_t* feed);
// Feeds of passes first..end-1 of a segment; 0 over an empty range.
int ZbTGetMove(UNI_ZB_GLOBAL* g, int32_t first, int32_t end, int32_t segment, int32_t* total);
int SetSegHeaderRec(UNI_ZB_GLOBAL* g, int32_t s, int32_t param, int32_t first);
int SetSegZBRec(UNI_ZB_GLOBAL* g, int32_t s, int32_t param);
int SetSegFooderRec(UNI_ZB_GLOBAL* g, int32_t s, int32_t param);
int SetSegExtZBRec(UNI_ZB_GLOBAL* g, int32_t s, int32_t param);
int SetSegNoZBRec(UNI_ZB_GLOBAL* g, int32_t s, int32_t param);
// The middle's first position (after the header segment), by the coverage search.
int ZbTGetZBPass(UNI_ZB_GLOBAL* g);
int SetInitAdd(UNI_ZB_GLOBAL* g);
int ZbTSetSegPosTable(UNI_ZB_GLOBAL* g, int32_t segment, int32_t first);
// The n-th pass k < interval x olCount of the head positions B and nozzle i - F in F..F+O+N+split+extra-1
// that print raster r.
int ZBTIsNzlExist(int32_t r, const int32_t* B, int32_t* pass, int32_t* nozzle, int32_t n, int32_t interval,
                  const ZB_SEGMODE_REC& e);
// The head top of the next pass (the core's pass counter and pass index already advanced), moving on
// through the segments; status 9 past the last one. The framework's ZBSetNextHead2 runs it.
int HeadPosition(::UNI_ZB_GLOBAL* core, int32_t* top);
int ZbTNextSegment(UNI_ZB_GLOBAL* g, int32_t* head);
int ZbTSegFooterPos(UNI_ZB_GLOBAL* g, int32_t from, int32_t to, int32_t offset);

// --- Dot masks (seg_masks.cpp)

// The whole (flag 0) or the asked column (flag 1: 0 first half, 1 whole, 2 second half, 3 the value
// itself) of the depth table's row that holds `in`; 0 when no row holds it. Depth 8 only tests
// membership of its sixteen masks and copies the value; depths without a table copy it.
int ZbTConvDot2(uint16_t in, uint16_t* out, int flag, int column);
int ZbTConvDot4(uint16_t in, uint16_t* out, int flag, int column);
int ZbTConvDot8(uint16_t in, uint16_t* out, int flag, int column);
int ZbTConvDotValue(uint16_t in, uint16_t* out, int flag, int depth, int column);
// The mask of pass `pass`: the segment's pattern, else the middle's, else (one or two passes) the
// default masks by pass parity; 0 when none.
int ZbTGetMaskValue(const UNI_ZB_GLOBAL* g, int32_t pass, const ZBTPATTERN_REC& pattern, int32_t olCount,
                    uint16_t* out);
// The overlap flags of a pass of the current segment; the top three bits of `flags` stay.
uint8_t ZbTGetOLFlag(const UNI_ZB_GLOBAL* g, uint8_t flags, int32_t passIndex);

// Keeps the dots of the pass that `mask` selects and packs them by the entry's passes and sub-passes
// (two-, four- and eight-pass routines over the entry's table sets); *len becomes the packed length.
// 0 for a mask, count, depth or table it cannot pack.
int ZBBitMask(const unsigned char* src, unsigned char* dst, uint16_t mask, uint32_t* len, const ZB_SEGMODE_REC& e,
              int bitsPerDot);

// Nozzle flags of this engine.
enum : uint8_t { SEG_NZ_IDLE = 1, SEG_NZ_FINISHED = 2 };
// A pass that prints nothing: the first nozzle whose raster is stored keeps its record link; every
// nozzle gets `mask`, the idle bit and no finished bit.
void ZBTSetBlankPass(UNI_ZB_GLOBAL* g, HEAD_REC* head, uint16_t mask);

// --- Nozzle assignment (seg_assign.cpp); failures set status 10

// Assigns rasters, masks and finished bits to the nozzles of pass k of segment s.
int ZbTStructureSet(UNI_ZB_GLOBAL* g, int32_t s, int32_t k);
int ZbTCseg(UNI_ZB_GLOBAL* g, int32_t s, int32_t k, HEAD_REC* head);
// The ten group sizes of the pass (F, upper split, upper overlap, unshared, lower overlap, lower split,
// printing end, head, first stored nozzle, 0).
int ZbTCsegNzl(UNI_ZB_GLOBAL* g, int32_t s, int32_t k, const HEAD_REC* head, const ZB_SEGMODE_REC& e, int32_t* n);
// The overlap and skipped nozzle counts of the pass from the segment's head positions.
int ZbTCsegPos(UNI_ZB_GLOBAL* g, int32_t s, int32_t k, const HEAD_REC* head, const ZB_SEGMODE_REC& e, int32_t* P,
               int32_t* Q);
// The mask (column 0 first half, 1 whole, 2 second half) a nozzle's raster takes in pass `pass`.
int ZbTGetMask(UNI_ZB_GLOBAL* g, const NOZZLE_REC* nz, int32_t s, int32_t pass, uint16_t* mask, int column);

// --- Band emission (seg_band.cpp)

// Sends command 21 for the band's interleave group: flag 1 when no raster the group's passes can print
// holds data past the first plane (a raster not yet stored counts as colour).
int CheckBandPlanes(UNI_ZB_GLOBAL* g, HEAD_REC* head);
int SendRasterData(UNI_ZB_GLOBAL* g, int plane, int row, HEAD_REC* head, uint32_t len);
int SendGraphicCommands(UNI_ZB_GLOBAL* g, HEAD_REC* head);

// --- Write records and band columns (seg_write.cpp)

// The record as twelve planes (version 0: planes 6..11 null); 0 for another version or a null record.
int ConvertInputRaster(const ZB_INPUT_RECORD* in, tagInputRaster2* out);
// A band's horizontal position moved to the dot column of the pass mask's sub-pass (the current
// segment's passes and sub-passes).
uint32_t CalcLeftOffset(const UNI_ZB_GLOBAL* g, uint16_t mask, uint32_t pos);

}  // namespace plugin_c
