// Diagnostic hooks: points in the job where a developer build can look at the records that pass by. The
// shipped hooks do nothing. The error-log appender is kept for such builds; nothing in the job calls it.
#pragma once
#include "records.h"

struct tagUZBINITSTRUCT;
struct WEAVE_OPEN_REC;
struct HT_INFO;
struct CMM_INFO;

namespace plugin_i {

struct tagPRTSTRUCT3;
struct tagCUTSTRUCT;
struct tagPRTPARAMSTRUCT;

inline void TraceJobRecord(const tagPRTSTRUCT3*, const tagOPTION*) noexcept {}
inline void TraceCutRecord(const tagCUTSTRUCT*) noexcept {}
inline void TracePageRecord(const tagHTSTRUCT3*) noexcept {}
inline void TraceEndPage(const tagTPINFOSTRUCT*) noexcept {}
inline void TraceDestroyJob() noexcept {}
inline void TraceDerivedRecord(const tagPRTPARAMSTRUCT*) noexcept {}
inline void TraceEngineOpen(const WEAVE_OPEN_REC*) noexcept {}
inline void TraceHandles(const HT_INFO*, const CMM_INFO*) noexcept {}
// The band-output hook: nothing calls it.
inline void TraceBand(const tagBANDBMP*) noexcept {}

// Appends "caption\t>>>\ttext\n" to error.txt in the working directory, opening and closing it on each
// call (a null string is written as empty); the character count, or 0 when the file cannot be opened.
int _MessageBox(const char* caption, char* text);

}  // namespace plugin_i
