// What one deliverable is: its model data, its behaviour switches and its engines. Framework code asks
// the profile, never which plug-in it is running in.
#pragma once
#include <cstddef>
#include <cstdint>

#include "libprt.h"

struct HT_KERNEL_TABLE;
struct HT_INFO;
struct CMM_INFO;
struct LUT_STRUCT;
struct CM_VARIANT;
struct ModelProfile;
struct tagInputRaster;
struct tagUZBINITSTRUCT;
struct ZB_HOST_REC;
struct ZB_INIT_REC;
struct ZB_OPS;
class CJobCommand;
class CTarnSpooler;
struct tagBANDBMP;
struct tagHTSTRUCT3;
struct tagOPTION;
struct tagPRTSTRUCT3;
struct tagRECT;
struct tagPRTSNSETSTRUCT;
struct tagTPINFOSTRUCT;

// One keyword of a keyword list; a list ends with a null name.
struct CONV_ENTRY {
  int value;
  const char* name;
};

// One row of a print-mode table.
struct PRINT_MODE_ROW {
  int16_t mediaType;
  int16_t srcRes;
  int16_t prtResX;
  int16_t prtResY;
  int16_t speedAdd;
  int16_t halftoneMask;
  int16_t bitsPerPixel;
  int16_t speedGate; // 0: high speed off only, 1: on only, other: always
  int16_t level;
};

struct PRINT_MODE_TABLE {
  int16_t count;
  const PRINT_MODE_ROW* rows;
};

// Keyword list numbers, the order of master_param_list.
enum KeywordList {
  LIST_SRC_FORMAT = 0,
  LIST_PRT_FORMAT = 1,
  LIST_MEDIA_SIZE = 2,
  LIST_RESOLUTION = 3,
  LIST_MEDIA_TYPE = 4,
  LIST_COLOR_MODE = 5,
  LIST_HALFTONE = 6,
  LIST_HIGH_SPEED = 7,
  LIST_BIN = 8,
  LIST_EX_BIN = 9,
  LIST_EX_MEDIA_TYPE = 10,
  LIST_LEVEL = 11,
  LIST_COUNT = 12
};

// A constant model table reached by numeric id.
struct RESOURCE_ENTRY {
  int id;
  const void* data;
  uint32_t size; // bytes
};

// For one gamma, the difference its tone curve makes at each level, as constant data.
struct GAMMA_DIFF_TABLE {
  int32_t gamma;  // percent
  const int16_t* difference;  // 256 levels
};

struct RESOURCE_DIR {
  const RESOURCE_ENTRY* entries;
  int count;
};

// ---- Engine tables. Where a model replaces a whole engine, its profile points at a table of that
// engine's entry points; a null table means the framework's own engine. A model's engine lives in its
// deliverable's namespace, so the engines of several deliverables link into one program.

// The halftone engine's flat interface, as CHalftone drives it: a handle made from the colour and
// halftone parameter blocks, fed resources until the next id is negative, then one call a raster line.
// Codes as the framework's engine returns them (0 is success).
struct HT_ENGINE_TABLE {
  int (*create)(const HT_INFO* info, const LUT_STRUCT* lut, int reserved, int* nextId, void** handle);
  int (*setResource)(void* handle, const unsigned char* data, int* nextId);
  int (*halftone)(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                  int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                  const void* extra);
  int (*lock)(void* handle);
  int (*unlock)(void* handle);
  unsigned long (*workSize)(void* handle);
  int (*destroy)(void* handle); // a null handle is accepted
};

// What the output module opens a page's weave engine with: the engine parameters it derives from the
// job, and its own init record for whatever else an engine needs.
struct WEAVE_OPEN_REC {
  int32_t colorDef;   // plane layout (TAG_COLOR_DEF)
  uint16_t hRes;      // printer dots per inch
  uint16_t vRes;
  int32_t paperType;  // compared with the print-index rows
  uint32_t option;    // ZbInit2's option word
  uint32_t leftOffset; // dots, a multiple of 8
  uint32_t rasterBytes; // bytes of one plane line
  int32_t pageLength; // rasters
  ZB_HOST_REC* host;  // send function, resource bank, profile
  ZB_INIT_REC* init;  // printable length
  const tagUZBINITSTRUCT* module; // the output module's init record
};

// The interleaved-printing engine, as the output module drives it over an opaque page state. Entry
// points return 1 for success and 0 for failure, as the framework engine does.
struct WEAVE_ENGINE_TABLE {
  // Opens a page; on failure *state is null and nothing is held.
  int (*open)(void** state, const WEAVE_OPEN_REC* rec, const ModelProfile* profile);
  // Writes `raster->count` rasters from `raster->raster` (blank: no data), or flushes the page.
  int (*write)(void* state, tagInputRaster* raster, int flush, int wait, int blank);
  // Closes the page and frees its state, whatever happened before.
  int (*end)(void* state);
  // The first raster number the engine drops: every raster at or past it lies beyond the page.
  int32_t (*clipLimit)(const void* state);
  // Reads one engine value by item number into `out` (`size` bytes); 0 without a state or a place to
  // write it. An item the engine does not keep leaves `out` as it was.
  int (*getValue)(void* state, int item, void* out, int size);
};

// A job front end of the model's own: how the exports resolve the host's job record, and the job object
// they create and drive, opaque to them. The job entry points return job statuses, as the framework's
// wrappers do; a null job is refused with JOB_ERR_NOJOB.
struct JOB_ENTRY_TABLE {
  // Resolves the host's job record into version-1 job settings and the matched row (its first nine
  // columns); an export code. Nothing is held when it fails.
  int (*resolve)(const ModelProfile* profile, const LIBPRT_JOB_PARAM* job, tagPRTSTRUCT3* settings,
                 const PRINT_MODE_ROW** mode);
  // Creates and opens the job; *job stays null when that fails.
  int (*initJob)(void** job, const tagPRTSTRUCT3* settings, const tagOPTION* options);
  int (*initPage)(void* job, tagHTSTRUCT3* page);
  int (*bandOut)(void* job, const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
                 void* reserved);
  int (*terminatePageEx)(void* job, const tagTPINFOSTRUCT* info);
  // Ends the job and deletes the object.
  int (*destroyJob)(void* job);
};

struct ModelProfile {
  const char* name;

  // ---- Model data: what this printer model prints with.
  // master_param_list: LIST_COUNT lists, then null.
  const CONV_ENTRY* const* keywordLists;
  const PRINT_MODE_TABLE* colourModes;
  const PRINT_MODE_TABLE* monoModes;
  RESOURCE_DIR luts;             // colour tables, index text, halftone resources (GetLut)
  RESOURCE_DIR modeData;         // printer-mode data (Res_Get)
  RESOURCE_DIR weaveTables;      // weave tables (ZB_GetResource)
  RESOURCE_ENTRY halftoneHeader; // resource 2001
  // Gamma-difference tables the colour matching reads instead of computing them; none: it computes.
  const GAMMA_DIFF_TABLE* gammaTables;
  int gammaTableCount;

  // ---- Behaviour switches: where models of the family act differently on the same data.
  // A 1440-dpi row stays at 1440 on the tractor (bin 259) source instead of dropping to 720.
  bool keepsHighResOnTractorBin;
  // Local time for the printer's time stamp (imported from the host by some models).
  void (*localTime)(LIBPRT_LOCALTIME* time);
  // The time stamp goes inside the remote block as "TI", right after "PM", instead of as an escape
  // sequence before it.
  bool remoteTimeStamp;
  // The start of document asks for duplex printing on option bit 12 alone; otherwise option bit 13
  // (set) withholds it.
  bool duplexWhateverOptionBit13;
  // Where its colour matching departs from the framework's; null: nowhere.
  const CM_VARIANT* colourVariant;
  // Gamma of every page's colour matching (percent); 0: none.
  int pageGamma;
  // The highest media type code the output module maps to a paper type of the weave engine; 0: 31.
  int lastMediaCode;
  // The page end closes the weave engine even when its flushing write failed (the page still fails).
  bool closesEngineAfterFailedFlush;

  // ---- Engines: which halftoning and weaving run the pages.
  // Halftone kernels by dispatch slot on the framework's halftone engine; null: its first-generation set.
  const HT_KERNEL_TABLE* kernelTable;
  // A halftone engine of the model's own in place of the framework's; null: the framework's.
  const HT_ENGINE_TABLE* halftoneEngine;
  // Sees the parameter blocks a page's colour and halftone handles are created from; null: nothing.
  void (*traceHandles)(const HT_INFO* ht, const CMM_INFO* cmm);
  // A weave engine of the model's own in place of the framework's; null: the framework's.
  const WEAVE_ENGINE_TABLE* weaveEngine;
  // A revision of the framework weave engine that replaces some of its steps; null: the engine as it is.
  const ZB_OPS* weaveOps;
  // The model's own keyword look-up and job object behind the exports; null: the framework's.
  const JOB_ENTRY_TABLE* jobEntry;
  // Makes the job's printer-command object (throwing a constant message when the job has no printer
  // mode); null: the framework's command object.
  CJobCommand* (*newCommand)(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile);
  // The main and gap mechanism-sequence values by decisions of the model's own, in place of the framework's
  // decision tables; the printer-command constructor calls them (null: the framework's).
  void (*mechSeqMain)(const tagPRTSNSETSTRUCT* in, int* value);
  void (*mechSeqGap)(const tagPRTSNSETSTRUCT* in, int* value);
};
