// What one deliverable is: its model data and its variation points. Framework code asks the profile,
// never which plug-in it is running in.
#pragma once
#include <cstddef>
#include <cstdint>

#include "libprt.h"

struct HT_KERNEL_TABLE;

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

struct RESOURCE_DIR {
  const RESOURCE_ENTRY* entries;
  int count;
};

struct ModelProfile {
  const char* name;

  // master_param_list: LIST_COUNT lists, then null.
  const CONV_ENTRY* const* keywordLists;
  const PRINT_MODE_TABLE* colourModes;
  const PRINT_MODE_TABLE* monoModes;
  // A 1440-dpi row stays at 1440 on the tractor (bin 259) source instead of dropping to 720.
  bool keepsHighResOnTractorBin;

  // Resource directories.
  RESOURCE_DIR luts;            // colour tables, index text, halftone resources (GetLut)
  RESOURCE_DIR modeData;        // printer-mode data (Res_Get)
  RESOURCE_DIR weaveTables;     // weave tables (ZB_GetResource)
  RESOURCE_ENTRY halftoneHeader; // resource 2001

  // Local time for the printer's time stamp (imported from the host by some models).
  void (*localTime)(LIBPRT_LOCALTIME* time);

  // Halftone kernels by dispatch slot; null: the framework's first-generation kernels.
  const HT_KERNEL_TABLE* kernelTable;
};
