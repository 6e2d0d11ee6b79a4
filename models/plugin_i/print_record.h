// The job settings record of plugin_i as it crosses the C-level job entry points: versions 1 to 3 of one
// byte layout, whose first 96 bytes are the framework's tagPRTSTRUCT3 (version 1). Records of every
// version are normalised to version 3 before the job object sees them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records.h"

namespace plugin_i {

// A block of remote-mode bytes sent as it is; owned by the caller.
struct tagRAWDATASTRUCT {
  const uint8_t* data;
  uint32_t length;
};

// Paper cutting, lengths in source pixels of the y resolution; only kind 1 is acted on.
struct tagCUTSTRUCT {
  int16_t kind;
  uint16_t mode;  // 1, 2 or 3
  int32_t firstLength;
  int32_t secondLength;
};

// Version 3 of the settings record. Version 2 ends after `raw`, version 1 after `common`.
struct tagPRTSTRUCT3 {
  ::tagPRTSTRUCT3 common;         // version and the framework's settings
  const tagRAWDATASTRUCT* raw;    // versions 2 and 3, else null
  int32_t colourKey;              // version 3; else the printer colour type
  const tagCUTSTRUCT* cut;        // version 3, else null
};

static_assert(sizeof(::tagPRTSTRUCT3) == 96, "the common part is the framework's 96-byte record");
static_assert(offsetof(tagPRTSTRUCT3, raw) == 96, "version 2 adds its pointer after the common part");
#if defined(__i386__)
// The layout hosts of the 32-bit plug-in build against.
static_assert(sizeof(tagPRTSTRUCT3) == 108, "version 3 is 108 bytes");
static_assert(offsetof(tagPRTSTRUCT3, colourKey) == 100, "colour key at 100");
static_assert(offsetof(tagPRTSTRUCT3, cut) == 104, "cut record at 104");
#endif

// Normalises a record of any version to version 3: 1, or 0 for version 0 (refused). Versions above 3
// read as 3. Reads no byte beyond what the record's version has.
int upgrade_print_record(const void* in, tagPRTSTRUCT3* out);

}  // namespace plugin_i
