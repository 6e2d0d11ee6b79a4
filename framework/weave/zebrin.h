// The interleaved-printing engine (Zebrin): turns halftoned rasters into printer bands for a head of
// several nozzles spaced `interval` rasters apart. One state record per open page; every function
// takes it first. Functions return 1 for success and 0 for failure; the reason of a failure while the
// engine is open is kept in status.error.
#pragma once
#include <cstdint>

#include "service.h"

// Plane layout of a job.
enum TAG_COLOR_DEF : int32_t { ZB_COLOR_MONO = 0, ZB_COLOR_CMYK = 1, ZB_COLOR_CMY = 2, ZB_COLOR_SIX = 3 };
// Paper type code, only compared with the print-index rows.
typedef int32_t TAG_PAPER_TYPE_DEF;
// Weave selection: only ZB_SEL_ON makes the scheduler weave; ZB_SEL_SECOND is only matched.
enum TAG_SEL_ZEBRIN : int32_t { ZB_SEL_OFF = 0, ZB_SEL_ON = 1, ZB_SEL_SECOND = 2 };
// Phase of a pass.
enum ENM_PROC_STATUS : int32_t {
  ZB_PHASE_HEADER = 0,
  ZB_PHASE_MIDDLE = 1,
  ZB_PHASE_FOOTER = 2,
  ZB_PHASE_EXTENDED = 3,
  ZB_PHASE_NONE = 4
};
// Item numbers of the command-switch table.
enum ENUM_A_ZB_CMDRES : int32_t {
  ZB_CMDRES_COLOR = 0,
  ZB_CMDRES_CR = 1,
  ZB_CMDRES_MARGIN = 2,
  ZB_CMDRES_RASTER_EXT = 3,
  ZB_CMDRES_HPOS_LONG = 4,
  ZB_CMDRES_VPOS_LONG = 5,
  ZB_CMDRES_HPOS_NOSCALE = 6,
  ZB_CMDRES_ACK = 7,
  ZB_CMDRES_PRINT_MODE = 8,
  ZB_CMDRES_DOT_CONTROL = 9,
  ZB_CMDRES_COUNT = 10
};

// Option word of ZbInit2.
enum : uint32_t {
  ZB_OPT_MODE_SELECT = 1u << 0,
  ZB_OPT_MIRROR = 1u << 2,
  ZB_OPT_CONTINUOUS = 1u << 3,
  ZB_OPT_WEAVE = 1u << 4,
  ZB_OPT_WEAVE_SECOND = 1u << 5,
  ZB_OPT_DEFAULT_THRESHOLD = 1u << 6,
  ZB_OPT_TWO_BITS = 1u << 7,
  ZB_OPT_NO_FORM_FEED = 1u << 8,
};

// Error status values of status.error.
enum ZbError : int32_t {
  ZB_ERR_NONE = 0,
  ZB_ERR_NO_FREE_INDEX = 1,
  ZB_ERR_INDEX_MISSING = 2,
  ZB_ERR_HEAD_DATA = 3,
  ZB_ERR_STORE_MEMORY = 4,
  ZB_ERR_COMMAND = 7,
  ZB_ERR_TABLE = 8,
  ZB_ERR_PAGE_END = 9,
  ZB_ERR_PASS = 10,
  ZB_ERR_FILE = 11,
};

enum { ZB_MAX_PLANES = 6, ZB_MAX_GROUPS = 8 };
// Plane slots of a stored raster: the engines of later models store up to twelve planes.
enum { ZB_MAX_PLANE_SLOTS = 12 };
// Limits of the scheduler's stack arrays: candidate passes of a search and nozzle rows of a band.
enum { ZB_MAX_CANDIDATES = 33, ZB_MAX_ROWS = 200 };
// A page may not be longer than the longest vertical move the printer takes.
enum : int32_t { ZB_MAX_PAGE_LENGTH = 0x7FFFFFF };

// One raster handed to the engine.
struct tagInputRaster {
  unsigned char* plane[ZB_MAX_PLANES]; // null for a blank raster and for planes beyond the plane count
  uint32_t leftOffset;                 // bytes before the data in the stored row
  uint32_t rasterBytes;                // bytes of one plane line, also the distance between rasters
  int32_t raster;                      // number of the first raster
  int32_t count;                       // number of rasters
};

struct ZB_PRNDEP_REC {
  int32_t printableLimit; // printable length in rasters
  int16_t resetSelector;  // -1 means 5
};

// The caller's printable-length record.
struct ZB_INIT_REC {
  uint32_t errorFlag;     // nonzero refuses the set-up
  ZB_PRNDEP_REC* prnDep;  // null: the record counts as absent
};

struct SETTING_REC {
  int32_t mirror;
  int32_t continuous;
  int32_t thresholdSigned;
  int8_t compThreshold;
  int32_t extendedArea;
  int32_t endOfPage;
  int32_t compressOn;
  int32_t trimLeft;
  int32_t formFeed;
};

struct CMD_SETTING_REC {
  int32_t colorCmdLong;   // item 0
  int32_t marginInData;   // item 2
  int32_t sendCR;         // item 1
  int32_t rasterCmdExt;   // item 3
  int32_t hPosLong;       // item 4
  int32_t vPosLong;       // item 5
  int32_t hPosNoScale;    // item 6
  int32_t sendAck;        // item 7
  int32_t sendDotControl; // item 9
  int32_t sendPrintMode;  // item 8
};

struct ZBTPATTERN_REC {
  int32_t id;       // -1 none
  int32_t count;
  uint16_t* values; // owned by the state
};

// Phase record.
struct ZBTPROC_REC {
  int32_t kind; // ENM_PROC_STATUS
  int32_t startRaster;
  int32_t passCount;
  int32_t moveType; // -1..-6
  ZBTPATTERN_REC movePattern;
  ZBTPATTERN_REC maskPattern;
  int32_t footerRule; // 100: search the footer start; else the per-mode footer table
};

// Nozzle blocks of a print mode.
struct ZB_DATA_REC {
  int32_t nozzleBlock;    // N
  int32_t overlapNozzles; // O
  int32_t followNozzles;  // F
  int32_t extraNozzles;   // E
  int32_t maskCount;      // horizontal sub-passes per raster
  int32_t olCount;        // passes per raster
  int32_t olSetting;      // -1: derive from N and O
  int32_t modeIndex;
  int16_t resetSelector;
};

struct STATUS_REC {
  int32_t passCounter;
  int32_t phase;
  int32_t phaseIndex;
  int32_t vPos;
  int32_t lastRaster;
  int32_t error;
  int32_t bandGroup;
  int32_t pageStarted;
  int32_t middleEnd;
  int32_t footerEnd;
  int32_t extEnd;
};

struct INIT_REC {
  int32_t colorDef;
  int32_t paperType;
  uint16_t hRes;
  uint16_t vRes;
  int32_t zebrin;
  int32_t modeSelect;
  int32_t dotSize;
  int16_t topOffset;
  int16_t bottomOffset;
  uint32_t leftOffset;
  uint32_t rasterBytes;
  int32_t pageLength;
  int32_t printableLength;
  int32_t planes;
  int32_t bitsPerDot;
  int32_t interval;
  uint32_t rasterPad;
  int32_t remainingRasters;
  int32_t printMode;
  uint32_t planePad;
  int32_t nozzleTotal;
  int32_t planeSkip[ZB_MAX_PLANES];
  int32_t planeGap[ZB_MAX_PLANES];
};

// Nozzle flags.
enum : uint8_t { ZB_NZ_MASKED = 1, ZB_NZ_IDLE = 2, ZB_NZ_MAY_MISS = 4, ZB_NZ_LAST_PASS = 8 };
// Overlap flags of a pass.
enum : uint8_t { ZB_OL_FIRST = 1, ZB_OL_LAST = 2 };

struct RASTERIDX_REC;

struct NOZZLE_REC {
  int32_t index;
  int32_t raster;
  uint8_t flags;
  RASTERIDX_REC* rec;
  uint16_t mask;  // the nozzle's own dot mask, for engines that mask nozzle by nozzle (the framework's
                  // passes carry one mask, HEAD_REC::mask)
};

struct HEAD_REC {
  int32_t top;
  int32_t count;
  uint32_t leftTrim;
  uint32_t rightTrim;
  NOZZLE_REC* nozzles;
  uint16_t mask;
  int32_t blank;
};

typedef uint8_t OL_REC;

// Store record flags.
enum : uint8_t { ZB_REC_FREE = 1, ZB_REC_IN_MEMORY = 2, ZB_REC_OWNS_BLOCK = 4 };

struct RASTERIDX_REC {
  int32_t raster;
  int32_t length;
  int32_t spare;
  uint16_t printedMask;
  uint8_t flags;
  unsigned char* block;  // memory block, or (for the time of a read) its slot in fileArea
  uint32_t fileOffset;   // byte offset in the raster file when not in memory
  int32_t leadBlank[ZB_MAX_PLANE_SLOTS];
  int32_t trailBlank[ZB_MAX_PLANE_SLOTS];
  int32_t empty[ZB_MAX_PLANE_SLOTS];
};

struct ZB_OPS;

struct UNI_ZB_GLOBAL {
  SETTING_REC setting;
  CMD_SETTING_REC cmdSetting;
  uint16_t defaultMask[2];
  ZBTPROC_REC header;
  ZBTPROC_REC middle;
  ZBTPROC_REC footer;
  ZBTPROC_REC extended;
  ZB_DATA_REC zbData;
  ZB_DATA_REC extData;
  STATUS_REC status;
  INIT_REC init;
  HEAD_REC* head;
  uint32_t indexCount;
  RASTERIDX_REC* indexRecs;
  intptr_t indexFile;
  unsigned char* fileArea;
  int32_t groupUsed[ZB_MAX_GROUPS];
  int32_t groupRing[ZB_MAX_GROUPS];
  ZB_HOST_REC* host;
  unsigned char* maskTable[6][4];
  ZBTPROC_REC backupFooter;
  int32_t backupFooterEnd;
  int32_t backupPageLength;
  unsigned char* workRow;
  unsigned char* packRow;
  unsigned char* zeroRow;
  // Operations of this engine; a revision of the engine hands in its own table.
  const ZB_OPS* ops;
  // A revision's own state, owned by its operations (extendState, releaseState); the framework's steps
  // never read it.
  void* extension;
  // Set-up limits kept for checks while the page runs.
  uint32_t blockBytes;  // planes x rasterBytes + planePad
  uint32_t rowBufBytes; // bytes of packRow and zeroRow
  uint32_t workBytes;   // bytes of workRow
};

extern "C" {

int ZbInit2(UNI_ZB_GLOBAL** out, TAG_COLOR_DEF colorDef, uint16_t hRes, uint16_t vRes,
            TAG_PAPER_TYPE_DEF paperType, uint32_t option, uint32_t leftOffset, uint32_t rasterBytes,
            int32_t pageLength, ZB_HOST_REC* host, ZB_INIT_REC* zbInit);
int ZbInit(UNI_ZB_GLOBAL** out, TAG_COLOR_DEF colorDef, uint16_t hRes, uint16_t vRes,
           TAG_PAPER_TYPE_DEF paperType, uint32_t option, uint32_t leftOffset, uint32_t rasterBytes,
           int32_t pageLength, ZB_HOST_REC* host);
int ZbEnd(UNI_ZB_GLOBAL* g);
int ZbHotContinue(UNI_ZB_GLOBAL* g);
int ZbWrite(UNI_ZB_GLOBAL* g, tagInputRaster* raster, int flush, int wait, int blank);
int ZB_SetOption(UNI_ZB_GLOBAL* g, int option, int value);
int ZB_GetValue(UNI_ZB_GLOBAL* g, int item, void* out, int size);
int ZB_MemSize(TAG_COLOR_DEF colorDef, uint16_t hRes, uint16_t vRes, TAG_PAPER_TYPE_DEF paperType,
               uint32_t option, uint32_t rasterBytes, ZB_HOST_REC* host, ZB_INIT_REC* zbInit,
               uint32_t* size1, uint32_t* size2, uint32_t* size3);

}  // extern "C"

// The first raster number that the engine's write drops: every raster at or past it lies beyond the
// page. The limit moves only while a raster is stored or the page is flushed, so once one raster is
// dropped every later one is dropped too until the page ends.
int32_t ZbClipLimit(const UNI_ZB_GLOBAL* g);

// Opens the engine with another operations table (a revision of the engine, or a test's services).
int ZbInit2Ops(const ZB_OPS* ops, UNI_ZB_GLOBAL** out, TAG_COLOR_DEF colorDef, uint16_t hRes, uint16_t vRes,
               TAG_PAPER_TYPE_DEF paperType, uint32_t option, uint32_t leftOffset, uint32_t rasterBytes,
               int32_t pageLength, ZB_HOST_REC* host, ZB_INIT_REC* zbInit);

// The engine above as the profile's weave-engine table: what runs when a model names none.
struct WEAVE_ENGINE_TABLE;
extern const WEAVE_ENGINE_TABLE zb_framework_engine;
