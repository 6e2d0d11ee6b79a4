// Printer-mode data: the model's read-only tables of signed 16-bit values reached by id (10001-10011).
// Every reader checks the counts a table declares against the table's real size and every index it
// is given, so that a bad table or an unexpected job value fails clearly instead of reading outside.
#pragma once
#include <cstddef>
#include <cstdint>

#include "profile.h"
#include "records.h"

enum ModeDataId {
  MODE_INDEX = 10001,            // B, R, C, then B x R x C rows of 10002 (1-based, 0 = no mode)
  MODE_ROWS = 10002,             // 2 blocks (mono, colour) of R rows of W values
  MODE_RESOLUTIONS = 10003,      // n, then n (x, y) pairs
  MODE_FEED_SEQ_TYPE = 10004,    // one value
  MODE_SN_TABLE_0 = 10005,       // mechanism-sequence tables by media size and media type
  MODE_SN_TABLE_1 = 10006,
  MODE_INDEX_EX_MONO = 10007,    // wildcard mode index, mono
  MODE_INDEX_EX_COLOUR = 10008,  // wildcard mode index, colour
  MODE_SN_MEDIA = 10009,         // mechanism-sequence values by media type
  MODE_SN_MEDIA_SOURCE4 = 10010, // the same for paper source 4
  MODE_DRY_TIMES = 10011,        // dry times by media type
};

// The resource bank the printer-mode look-ups name.
inline constexpr int kModeDataBank = 3000;

// The job's printer-mode row: the first six values of a 10002 row.
struct tagMODEDATASTRUCT {
  int16_t dotSize;
  int16_t weave;  // 0: the plug-in does not weave in software
  int16_t modeFlags1;
  int16_t modeFlags2;
  int16_t topAdjust;
  int16_t bottomAdjust;
};

// One printer-mode table: its words and how many there are.
struct ModeTable {
  const int16_t* data = nullptr;
  size_t words = 0;
  explicit operator bool() const { return data != nullptr; }
  // Word i; an index outside the table throws "Illegal Parameter Exception".
  int16_t at(int64_t i) const;
  // Throws "Illegal Parameter Exception" unless the table holds at least n words.
  void Require(int64_t n) const;
};

// The table of that id, or an empty one when the model has none.
ModeTable GetModeTable(const ModelProfile* profile, int id);

// Media-table look-up (10009, 10010, 10011): writes the row of `mediaType` into the destination slots
// the table names. Throws "Load Resource Exception" when the table is missing or does not list the
// media type, "Illegal Parameter Exception" when it is wider than `capacity` or names a slot outside it.
void GetM1MediaTable(const ModelProfile* profile, int id, int mediaType, int capacity, int* destination);

// The 1-based 10002 row of a job: through the wildcard index (10007/10008) when the model has one and it
// matches, else through the resolution pairs (10003) and the index table (10001); -1 when none names one.
int FindModeRow(const ModelProfile* profile, tagPOINT resolution, int mediaType, int prtFormat, int weave, int bit1,
                int bitsPerDot);
int GetModeDataIndexEx(const ModelProfile* profile, tagPOINT resolution, int mediaType, int prtFormat, int weave,
                       int bit1, int bitsPerDot);
int GetResIndex(const ModelProfile* profile, tagPOINT resolution);
int GetModeDataIndex(const ModelProfile* profile, int weave, int bit1, int mediaType, int pair);
// Copies up to `capacity` values of 10002 row `row` (1-based) of the job's block (mono, colour) and
// returns how many: the row's width when it is narrower. 0 without the table or for row 0.
int ModeRowWords(const ModelProfile* profile, int prtFormat, int row, int capacity, int16_t* out);
// The feed-sequence type (10004); 0 when the model has none.
int GetFeedSeqData(const ModelProfile* profile, short* out);
