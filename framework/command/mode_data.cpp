/*
 * Reads the model's printer-mode tables of signed 16-bit words, fetched by id, and turns job
 * values into rows and values taken from them. GetModeTable pairs a table's words with their
 * count, and at and Require check every index and declared extent against that count before a word
 * is read. FindModeRow tries the wildcard index first, then falls back to a resolution pair plus a
 * three-dimensional index; ModeRowWords then copies the chosen row. GetM1MediaTable scatters one
 * media row into caller slots. The other look-ups return -1 or 0 when their table is absent, but
 * throw when a present table or a job value does not fit.
 */
#include "mode_data.h"

#include "messages.h"
#include "service.h"

int16_t ModeTable::at(int64_t i) const {
  // A negative index is rejected before the unsigned compare, and an empty table throws instead of
  // being dereferenced.
  if (!data || i < 0 || static_cast<uint64_t>(i) >= words) throw kIllegalParameterException;
  return data[i];
}

void ModeTable::Require(int64_t n) const {
  // Callers use this to check the whole extent a table header declares, once, before their loops
  // read it.
  if (n < 0 || static_cast<uint64_t>(n) > words) throw kIllegalParameterException;
}

ModeTable GetModeTable(const ModelProfile* profile, int id) {
  ModeTable t;
  if (!profile) return t;
  const RESOURCE_ENTRY* e = FindResource(profile->modeData, id);
  if (!e || !e->data) return t;
  t.data = Res_Get(profile, id, kModeDataBank);
  // The word count comes from the entry's byte size, so a 20-byte entry gives 10 words and an odd
  // trailing byte is dropped.
  t.words = t.data ? e->size / sizeof(int16_t) : 0;
  return t;
}

// Layout: k, then k destination slots, then n, then n media keys, then n rows of k values. For
// example, with k=2, slots {3,0}, n=2 and keys {7,9}, media type 9 gives key 1 and rowAt
// 3+1+2+2=8, so word 8 goes to destination[3] and word 9 to destination[0].
void GetM1MediaTable(const ModelProfile* profile, int id, int mediaType, int capacity, int* destination) {
  const ModeTable t = GetModeTable(profile, id);
  if (!t) throw kLoadResourceException;
  const int64_t k = t.at(0);
  // Bounding k keeps the row no wider than the destination, but each slot number still needs its
  // own check below.
  if (k < 0 || k > capacity) throw kIllegalParameterException;
  const int64_t keysAt = 1 + k;
  const int64_t n = t.at(keysAt);
  if (n < 0) throw kIllegalParameterException;
  int64_t key = 0;
  while (key < n && t.at(keysAt + 1 + key) != mediaType) ++key;
  // An unlisted media type fails the same way as a missing table.
  if (key == n) throw kLoadResourceException;
  const int64_t rowAt = keysAt + 1 + n + key * k;
  for (int64_t j = 0; j < k; ++j) {
    const int64_t slot = t.at(1 + j);
    if (slot < 0 || slot >= capacity) throw kIllegalParameterException;
    // Destination slots the table does not name keep whatever the caller left in them.
    destination[slot] = t.at(rowAt + j);
  }
}

namespace {
// Width of a wildcard mode-index entry: media type, x, y, weave, speed bit 1, bits per dot, 10002 row.
constexpr int64_t kIndexExStride = 7;

// -1 in an entry field matches any job value.
bool FieldMatches(int16_t field, int value) { return field == -1 || field == value; }
}  // namespace

int FindModeRow(const ModelProfile* profile, tagPOINT res, int mediaType, int prtFormat, int weave, int bit1,
                int bitsPerDot) {
  // A malformed wildcard table throws here and never reaches the fallback.
  const int row = GetModeDataIndexEx(profile, res, mediaType, prtFormat, weave, bit1, bitsPerDot);
  if (row != -1) return row;
  const int pair = GetResIndex(profile, res);
  if (pair == -1) return -1;
  return GetModeDataIndex(profile, weave, bit1, mediaType, pair);
}

int GetModeDataIndexEx(const ModelProfile* profile, tagPOINT res, int mediaType, int prtFormat, int weave, int bit1,
                       int bitsPerDot) {
  const ModeTable t = GetModeTable(profile, prtFormat == 0 ? MODE_INDEX_EX_MONO : MODE_INDEX_EX_COLOUR);
  if (!t) return -1;
  const int64_t count = t.at(0);
  const int64_t stride = t.at(1);
  // Each entry has six match fields and then the row; a stride above 7 leaves extra words that are
  // skipped.
  if (count < 0 || stride < kIndexExStride) throw kIllegalParameterException;
  t.Require(2 + count * stride);
  const int inputs[6] = {mediaType, res.x, res.y, weave, bit1, bitsPerDot};
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = 2 + i * stride;
    bool match = true;
    // Fields are compared in the order of inputs, stopping at the first mismatch, so the first
    // matching entry with a row wins.
    for (int f = 0; f < 6 && match; ++f) match = FieldMatches(t.at(at + f), inputs[f]);
    // A matching entry without a row lets the walk go on.
    if (match && t.at(at + 6) != -1) return t.at(at + 6);
  }
  return -1;
}

int GetResIndex(const ModelProfile* profile, tagPOINT res) {
  const ModeTable t = GetModeTable(profile, MODE_RESOLUTIONS);
  if (!t) return -1;
  const int64_t n = t.at(0);
  t.Require(1 + 2 * n);
  for (int64_t i = 0; i < n; ++i)
    if (t.at(1 + 2 * i) == res.x && t.at(2 + 2 * i) == res.y) return static_cast<int>(i);
  return -1;
}

int GetModeDataIndex(const ModelProfile* profile, int weave, int bit1, int mediaType, int pair) {
  const ModeTable t = GetModeTable(profile, MODE_INDEX);
  if (!t) return -1;
  const int64_t blocks = t.at(0), rows = t.at(1), columns = t.at(2);
  t.Require(3 + blocks * rows * columns);
  // weave 0 selects block 0; weave nonzero selects block 1 when bit1 is 0, else block 2. For
  // example, weave 1, bit1 1, pair 2 and mediaType 4 in a 5-row, 8-column table read word
  // 3+(2*5+2)*8+4=103.
  const int64_t block = weave == 0 ? 0 : bit1 == 0 ? 1 : 2;
  // The cell is addressed by job values: each must lie inside its own dimension, not merely inside
  // the table.
  if (block >= blocks || pair < 0 || pair >= rows || mediaType < 0 || mediaType >= columns)
    throw kIllegalParameterException;
  // The cell holds a 1-based row, where 0 means no mode; that 0 is passed through FindModeRow
  // unchanged.
  return t.at(3 + (block * rows + pair) * columns + mediaType);
}

int ModeRowWords(const ModelProfile* profile, int prtFormat, int row, int capacity, int16_t* out) {
  const ModeTable t = GetModeTable(profile, MODE_ROWS);
  // Row 0 means no mode, so nothing is copied.
  if (!t || row == 0) return 0;
  const int64_t blocks = t.at(0), rows = t.at(1), width = t.at(2);
  t.Require(3 + blocks * rows * width);
  const int64_t block = prtFormat != 0 ? 1 : 0;
  if (block >= blocks || row < 1 || row > rows || width < 1) throw kIllegalParameterException;
  // For example, a colour job, row 2, 4 rows and width 6 start at word 3+(1*4+1)*6=33.
  const int64_t at = 3 + (block * rows + (row - 1)) * width;
  const int64_t n = width < capacity ? width : capacity;
  for (int64_t i = 0; i < n; ++i) out[i] = t.at(at + i);
  return static_cast<int>(n);
}

int GetFeedSeqData(const ModelProfile* profile, short* out) {
  const ModeTable t = GetModeTable(profile, MODE_FEED_SEQ_TYPE);
  if (!t) return 0;
  *out = t.at(0);
  return 1;
}
