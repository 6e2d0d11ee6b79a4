// Records that travel between the exports, the job object and the engines.
#pragma once
#include <cstdint>

#include "libprt.h"

struct tagPOINT {
  int32_t x;
  int32_t y;
};

struct tagRECT {
  int32_t left;
  int32_t top;
  int32_t right;  // exclusive
  int32_t bottom; // exclusive
};

struct tagBANDBMP {
  int32_t stride;
  unsigned char* pixels;
};

// Job settings, built by libprt_init; the printer-command object keeps a copy.
struct tagPRTSTRUCT3 {
  int16_t version;
  int32_t srcFormat;
  int32_t prtFormat;
  tagPOINT srcRes;
  tagPOINT prtRes;
  int32_t paperWidth;
  int32_t paperLength;
  int32_t printAreaWidth;
  int32_t printAreaLength;
  int32_t printAreaWidth2;
  int32_t printAreaLength2;
  int32_t leftMargin;
  int32_t topMargin;
  int32_t mediaType;
  int32_t bitsPerPixel;
  int32_t copies;
  int32_t speedFlags; // bit 0 weave, bit 1 second mode flag, bit 2 high speed
  int32_t exFlags;    // bit 0 continuous, 1 block headers, 4 second print area, 7 right-to-left, 8 bottom-up
  int32_t reserved;
  int32_t bin;
  int32_t mediaSize;
  int16_t resetSelector;
};

enum : int32_t {
  SPEED_WEAVE = 1 << 0,
  SPEED_MODE2 = 1 << 1,
  SPEED_HIGH = 1 << 2,
  EX_CONTINUOUS = 1 << 0,
  EX_BLOCK_HEADERS = 1 << 1,
  EX_PRINT_AREA2 = 1 << 4,
  EX_RIGHT_TO_LEFT = 1 << 7,
  EX_BOTTOM_UP = 1 << 8,
};

typedef int (*PrtOutputCallback)(void* context, char* data, unsigned length);

struct tagOPTION {
  int32_t reserved[4];
  PrtOutputCallback callback;
  void* context;
};

// Page settings, built by libprt_page_init.
struct tagHTSTRUCT3 {
  int16_t version;
  int32_t colorMode;
  int32_t orientation;
  int32_t halftone;
  int32_t colorAdjust[6];
  int32_t gamma;
  int32_t reserved;
  void* calibration;
  int32_t reserved2;
};

// End-of-page record.
struct tagTPINFOSTRUCT {
  int16_t version;
  int32_t abort;
};

class CTarnBuffer;
class CTarnSpooler;
class COutModule;
struct WEAVE_OPEN_REC;

typedef int (*PrtSendFunction)(char* data, unsigned length, int endOfLine, void* context);

// Output-module initialisation, built by CTarn::InitJob.
struct tagUZBINITSTRUCT {
  int32_t weaveOff;
  int32_t weave;
  int32_t modeFlag;
  int32_t rightToLeft;
  int32_t marginByHConv;
  int32_t continuous;
  int32_t printAreaWidth;
  int32_t printAreaLength;
  int32_t printAreaWidth2;
  int32_t printAreaLength2;
  int32_t mediaType;
  int32_t resetSelector;
  CTarnSpooler* spooler;
  PrtSendFunction send;
  int32_t reserved;
  CTarnBuffer* buffer;
  // Where a model's job gives more than the framework's: 1 when `mediaType` already is the weave
  // engine's paper type (no mapping); the option bits that mark a continuous page (0: 0x200); a hook
  // that sees what the engine is opened with; and two values kept for the engine, which the output
  // module does not read (a top offset in printer rasters, the alternative-adjust flag).
  int32_t paperTypeGiven;
  uint32_t continuationBits;
  void (*traceOpen)(const WEAVE_OPEN_REC* rec);
  int32_t scaledOffset;
  int32_t altAdjust;
};

// A page's halftone set-up as a model's job resolves it from its command tables, in place of the
// halftone header resource and the sub-type rule.
struct HT_PAGE_SETUP {
  int32_t inputKind;      // input kind of colour printers
  int32_t altEnable;      // 1: the alternate flag follows altBits and the conversion code
  int32_t altBits;
  int32_t colourMode;     // -1: the printer colour type
  int32_t bitsCode;       // -1: the line buffer's bits per dot
  int32_t subType;        // -1: 0
  int32_t greyExpansion;  // 1: grey source lines are widened to the input kind's colour pixels
};

// Intent and halftone initialisation, built by CTarn::InitPage.
struct tagHTINITSTRUCT {
  int32_t srcFormat;
  int32_t prtFormat;
  int32_t pageWidth;
  int32_t pageLength;
  int32_t mediaType;
  int32_t weave;
  int32_t modeFlag;
  int32_t rightToLeft;
  int32_t bottomUp;
  CTarnBuffer* buffer;
  tagHTSTRUCT3* page;
  COutModule* output;
  int32_t converterMode;  // 1: the pixel converters run the colour pre-pass
  const HT_PAGE_SETUP* setup;  // null: from the halftone header resource; raster lines counted from 1
};
