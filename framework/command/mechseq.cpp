/*
 * Works out a job's feed (mechanism-sequence) parameters from its media type, media size,
 * resolutions and mode flags. Built-in decision tables, picked by feed-sequence type, map a media
 * type to a column and a media size to a row. Each cell is a constant or a pair chosen by
 * resolution. The profile's mode tables work the same way on numbers read at run time, using
 * inline or built-in key lists. In both kinds, a key that matches nothing falls to the last column
 * or row, and feed speed comes from a switch on type and resolution.
 */
#include "mechseq.h"

#include <cstddef>
#include <initializer_list>

#include "messages.h"
#include "mode_data.h"

namespace {

// An inclusive range of ids; the default one is empty.
struct Range {
  // The default has lo above hi, so no id falls inside it; a one-id range has lo equal to hi.
  int16_t lo = 1;
  int16_t hi = 0;
  constexpr Range() = default;
  constexpr Range(int id) : lo(static_cast<int16_t>(id)), hi(static_cast<int16_t>(id)) {}
  constexpr Range(int first, int last) : lo(static_cast<int16_t>(first)), hi(static_cast<int16_t>(last)) {}
};

// A set of ids; a set without ranges stands for "every other id".
template <size_t N>
struct KeySet {
  // Matches tests the ranges in order and stops at the first hit. An empty set matches every id,
  // which is how {} stands for all remaining ids; {{0, 2}, 14} holds ids 0, 1, 2 and 14.
  Range ranges[N] = {};
  size_t count = 0;
  constexpr KeySet() = default;
  constexpr KeySet(std::initializer_list<Range> list) {
    for (const Range& r : list) ranges[count++] = r;
  }
  bool Matches(int id) const {
    if (count == 0) return true;
    for (size_t i = 0; i < count; ++i)
      if (id >= ranges[i].lo && id <= ranges[i].hi) return true;
    return false;
  }
};

// One cell of a decision table: a constant, or a choice between two values by resolution.
struct Cell {
  // A cell built from one int is CONSTANT and holds the value in both a and b; the other kinds
  // pick a or b at lookup time.
  enum Kind : uint8_t {
    CONSTANT,
    BELOW_Y360,           // a when the printer y resolution is below 360, else b
    BELOW_Y360_OR_BIDIR,  // a when the printer y resolution is below 360 or printing is bidirectional
    UP_TO_X360,           // a when the printer x resolution is 360 or less
  };
  Kind kind = CONSTANT;
  int8_t a = 0;
  int8_t b = 0;
  constexpr Cell() = default;
  constexpr Cell(int v) : a(static_cast<int8_t>(v)), b(static_cast<int8_t>(v)) {}
  constexpr Cell(Kind k, int first, int second)
      : kind(k), a(static_cast<int8_t>(first)), b(static_cast<int8_t>(second)) {}

  // Example: Y360(5, 1) gives 5 at a printer y resolution of 180 and 1 at 360. Y360Bidir(5, 1)
  // also gives 5 at 720 when printing is bidirectional.
  int Value(const tagPRTSNSETSTRUCT& in) const {
    switch (kind) {
      case BELOW_Y360: return in.prtResY < 360 ? a : b;
      case BELOW_Y360_OR_BIDIR: return in.prtResY < 360 || in.bidirectional ? a : b;
      case UP_TO_X360: return in.prtResX <= 360 ? a : b;
      default: return a;
    }
  }
};

constexpr Cell Y360(int below, int from) { return Cell(Cell::BELOW_Y360, below, from); }
constexpr Cell Y360Bidir(int below, int from) { return Cell(Cell::BELOW_Y360_OR_BIDIR, below, from); }
constexpr Cell X360(int upTo, int above) { return Cell(Cell::UP_TO_X360, upTo, above); }

// Table rejects more columns than this at compile time. Cells past a table's column count stay
// constant 0 and are never read, because Lookup keeps c below columnCount.
constexpr size_t kMaxColumns = 6;
using MediaColumn = KeySet<4>;

// One row of a decision table: the media sizes it holds and one cell per media column.
struct Row {
  // Rows are tried in order, so a size named in an earlier row wins over any later row.
  KeySet<8> sizes;
  Cell cells[kMaxColumns];
};

struct DecisionTable {
  const MediaColumn* columns;
  size_t columnCount;
  const Row* rows;
  size_t rowCount;

  // Both searches stop one short of the end, so the last column and the last row are taken
  // whenever nothing before them matches, whatever their own keys. Example with type2: media type
  // 4 misses {0} and stops at {3, 4}, column 1. Media size 20 misses {1, 5, 9} and hits the second
  // row, so the result is 3.
  int Lookup(const tagPRTSNSETSTRUCT& in) const {
    size_t c = 0;
    while (c + 1 < columnCount && !columns[c].Matches(in.mediaType)) ++c;
    size_t r = 0;
    while (r + 1 < rowCount && !rows[r].sizes.Matches(in.mediaSize)) ++r;
    return rows[r].cells[c].Value(in);
  }
};

// Takes the counts from the array lengths, so a table's counts always match its arrays.
template <size_t C, size_t R>
constexpr DecisionTable Table(const MediaColumn (&columns)[C], const Row (&rows)[R]) {
  static_assert(C <= kMaxColumns, "too many media columns");
  return {columns, C, rows, R};
}

// Decision tables by feed-sequence type: columns are media types, rows media sizes; the last column
// and the last row take every id not named before them.
constexpr MediaColumn type1Media[] = {{3}, {4}, {}};
constexpr Row type1[] = {
    {{20, 27, 31, 260, {263, 264}, {267, 269}}, {3, 1, 2}},
    {{}, {3, 1, 1}},
};

constexpr MediaColumn type2Media[] = {{0}, {3, 4}, {}};
constexpr Row type2[] = {
    {{1, 5, 9}, {1, 3, 0}},
    {{20, 27, 31, 260, {263, 264}, {267, 269}}, {2, 3, 2}},
    {{}, {0, 3, 0}},
};

constexpr MediaColumn anyMedia[] = {{}};
constexpr Row type3[] = {
    {{20, 27, 28}, {2}},
    {{}, {0}},
};

constexpr MediaColumn type4Media[] = {{5}, {}};
constexpr Row type4[] = {
    {{20, 27, 28}, {3, 3}},
    {{260, 267, 268}, {4, 4}},
    {{263, 264}, {2, 2}},
    {{}, {4, 0}},
};

constexpr MediaColumn type5Media[] = {{3, 4}, {6}, {}};
constexpr Row type5[] = {
    {{20, 27, 31, 269, 271, 279}, {3, 4, 3}},
    {{260, 263, 264, 267, 268, 278}, {3, 4, 2}},
    {{}, {3, 4, 1}},
};

constexpr MediaColumn type6Media[] = {{0, 6}, {1, 2}, {}};
constexpr Row type6[] = {
    {{20, 27, 28, 31}, {2, 2, 2}},
    {{288, 292, 293}, {2, 2, 1}},
    {{}, {2, 1, 1}},
};

constexpr Row type8[] = {
    {{20, 27, 260, 263, 264, 269}, {2}},
    {{}, {0}},
};

// The columns are media types 0, 1, 2 and 14, then 3 and 4, then 6, then 23, then all others.
constexpr MediaColumn type9Media[] = {{{0, 2}, 14}, {3, 4}, {6}, {23}, {}};
constexpr Row type9[] = {
    {{1, 9}, {Y360(5, 1), 3, 6, 3, 0}},
    {{20, 27, 31, 271}, {4, 3, 6, 4, 4}},
    {{260, 267, 268, 278}, {2, 3, 6, 2, 2}},
    {{263, 264}, {2, 3, 6, 3, 2}},
    {{{274, 277}}, {4, 3, 6, 3, 4}},
    {{}, {0, 3, 6, 3, 0}},
};

constexpr MediaColumn type11Media[] = {{{0, 2}, 14}, {3, 4}, {6}, {}};
constexpr Row type11[] = {
    {{1, 9}, {Y360(5, 1), 3, 6, 0}},
    {{20, 27, 31, 271, {274, 277}}, {4, 3, 6, 4}},
    {{260, 263, 264, 267, 268, 272, 273}, {2, 3, 6, 2}},
    {{}, {0, 3, 6, 0}},
};

constexpr MediaColumn type12Media[] = {{0}, {1, 2, 14}, {3, 4}, {5}, {6}, {}};
constexpr Row type12[] = {
    {{1, 9}, {Y360Bidir(5, 1), 1, 3, 6, 6, 0}},
    {{20, 27, 31, 271, {274, 277}}, {4, 4, 3, 4, 6, 4}},
    {{260, 263, 264, {267, 270}, 272, 273}, {7, 7, 3, 7, 6, 7}},
    {{}, {0, 0, 3, 0, 6, 0}},
};

constexpr MediaColumn type13Media[] = {{{0, 2}}, {3, 4}, {23}, {}};
constexpr Row type13[] = {
    {{1, 9}, {Y360(5, 1), 3, 6, 0}},
    {{20, 27, 31, 271}, {4, 3, 4, 4}},
    {{260, 263, 264, 267, 268, 278}, {2, 3, 2, 2}},
    {{}, {0, 3, 6, 0}},
};

constexpr MediaColumn type14Media[] = {{0}, {1, 2, 14}, {3, 4}, {6}, {23}, {}};
constexpr Row type14[] = {
    {{1, 9}, {Y360(5, 1), 1, 3, 6, 7, 0}},
    {{20, 27, 31, 271, {274, 277}}, {4, 4, 3, 6, 7, 4}},
    {{263, 264, 267, 268, 272, 273, 278}, {2, 2, 3, 6, 7, 2}},
    {{}, {0, 0, 3, 6, 7, 0}},
};
// These are type14's rows except that size 260 joins the third row. Here 260 gives 2, 2, 3, 6, 7,
// 2 instead of the last row's 0, 0, 3, 6, 7, 0.
constexpr Row type15[] = {
    {{1, 9}, {Y360(5, 1), 1, 3, 6, 7, 0}},
    {{20, 27, 31, 271, {274, 277}}, {4, 4, 3, 6, 7, 4}},
    {{263, 264, 267, 268, 272, 273, 278, 260}, {2, 2, 3, 6, 7, 2}},
    {{}, {0, 0, 3, 6, 7, 0}},
};

constexpr MediaColumn type16Media[] = {{0}, {4}, {5, 23}, {}};
// In the first row, media type 0 at sizes 1 or 9 gives 1 below a printer y resolution of 360 and 0
// from 360 up.
constexpr Row type16[] = {
    {{1, 9}, {Y360(1, 0), 0, 2, 0}},
    {{5, 7, 11, 13, 266}, {0, 0, 2, 0}},
    {{20, 27, 31, 271}, {4, 4, 4, 4}},
    {{260, 263}, {3, 7, 3, 3}},
    {{264, 267, 268}, {3, 3, 3, 3}},
    {{269, 270, 278, 279}, {2, 2, 2, 2}},
    {{272, 273}, {6, 6, 6, 6}},
    {{{274, 277}}, {5, 5, 5, 5}},
    {{}, {0, 0, 0, 0}},
};

constexpr MediaColumn type17Media[] = {{0}, {1, 2, 14}, {3, 4}, {5, 18, 23}, {}};
constexpr Row type17[] = {
    {{1, 9}, {X360(5, 1), 1, 3, 6, 0}},
    {{20, 27, 31, 271}, {4, 4, 3, 4, 4}},
    {{260, {267, 270}, 278, 279}, {7, 7, 3, 7, 7}},
    {{}, {0, 0, 3, 6, 0}},
};

// The table of a feed-sequence type; false for a type that has none.
bool FindDecisionTable(uint16_t type, DecisionTable* out) {
  // Types 5 and 7 share one table, and type 15 uses type 14's media columns with its own rows.
  // Types 3 and 8 have one column for every media type. Type 10, type 0 and any type above 17 have
  // no table.
  switch (type) {
    case 1: *out = Table(type1Media, type1); return true;
    case 2: *out = Table(type2Media, type2); return true;
    case 3: *out = Table(anyMedia, type3); return true;
    case 4: *out = Table(type4Media, type4); return true;
    case 5:
    case 7: *out = Table(type5Media, type5); return true;
    case 6: *out = Table(type6Media, type6); return true;
    case 8: *out = Table(anyMedia, type8); return true;
    case 9: *out = Table(type9Media, type9); return true;
    case 11: *out = Table(type11Media, type11); return true;
    case 12: *out = Table(type12Media, type12); return true;
    case 13: *out = Table(type13Media, type13); return true;
    case 14: *out = Table(type14Media, type14); return true;
    case 15: *out = Table(type14Media, type15); return true;
    case 16: *out = Table(type16Media, type16); return true;
    case 17: *out = Table(type17Media, type17); return true;
    default: return false;
  }
}

// Built-in key lists of the mechanism-sequence tables (selectors 0, 1, 2).
const int16_t list0Media[] = {0, 1, 2, 23, 5, 4, 3, 6};
const int16_t list0Sizes[] = {5,   1,   9,   11,  13,  7,   266, 270, 269, 260, 267, 268, 278, 279,
                              263, 264, 20,  31,  27,  271, 274, 275, 276, 277, 272, 273, 256};
const int16_t list1Sizes[] = {5,   1,   258, 8,   9,   11,  12,  13,  7,   266, 262, 270, 269, 260, 267, 268,
                              278, 279, 263, 264, 20,  31,  27,  271, 274, 275, 276, 277, 272, 273, 256};
const int16_t list2Media[] = {0, 1, 2, 15, 23, 5, 4, 3, 6, 14, 18};
const int16_t list2Sizes[] = {5,   1,   258, 8,   9,   11,  12,  13,  7,   266, 262, 270, 269, 260, 267, 268, 278,
                              279, 263, 264, 20,  31,  27,  271, 274, 275, 276, 277, 272, 273, 280, 281, 282, 256};
// With the 8 media keys of list 0, selectors 0 and 1 index 8 x 27 and 8 x 31 values; list 2 has 11
// media keys, giving 11 x 34.
static_assert(sizeof list0Sizes / sizeof list0Sizes[0] == 27, "list 0 has 27 size keys");
static_assert(sizeof list1Sizes / sizeof list1Sizes[0] == 31, "list 1 has 31 size keys");
static_assert(sizeof list2Sizes / sizeof list2Sizes[0] == 34, "list 2 has 34 size keys");

// Counts are int64_t to match the indices GetSNRscTable computes with.
struct KeyList {
  const int16_t* media;
  int64_t mediaCount;
  const int16_t* sizes;
  int64_t sizeCount;
};

template <size_t M, size_t N>
constexpr KeyList Keys(const int16_t (&media)[M], const int16_t (&sizes)[N]) {
  return {media, static_cast<int64_t>(M), sizes, static_cast<int64_t>(N)};
}

bool IsOneOf(int v, std::initializer_list<int> ids) {
  for (int id : ids)
    if (v == id) return true;
  return false;
}

}  // namespace

// Bit 0x0001 of modeFlags1 is checked before 0x0040. The first looks up the table of feedSeqType
// and gives -1 when the type has none. The second knows only sizes 20 and 27 (1) and 260, 263 and
// 264 (0), giving -1 for any other size. With neither bit set the value is 0.
void GetSNParam(const tagPRTSNSETSTRUCT* in, int* value) {
  if (in->modeFlags1 & 0x0001) {
    DecisionTable t{};
    *value = FindDecisionTable(in->feedSeqType, &t) ? t.Lookup(*in) : -1;
  } else if (in->modeFlags1 & 0x0040) {
    if (IsOneOf(in->mediaSize, {20, 27}))
      *value = 1;
    else if (IsOneOf(in->mediaSize, {260, 263, 264}))
      *value = 0;
    else
      *value = -1;
  } else {
    *value = 0;
  }
}

// A gap value exists only for feed-sequence types 14 and 15; any other type gives -1. Size 260 is
// the one size where they differ: 0 for type 14 and 1 for type 15. A size in none of the lists
// gives 1 on media types 5 and 23, else 0.
void GetSNParam_Gap(const tagPRTSNSETSTRUCT* in, int* value) {
  const uint16_t type = in->feedSeqType;
  if (type != 14 && type != 15) {
    *value = -1;
    return;
  }
  const int size = in->mediaSize;
  if (IsOneOf(size, {20, 27, 31}) || (size >= 271 && size <= 277))
    *value = 2;
  else if (size == 260)
    *value = type == 14 ? 0 : 1;
  else if (IsOneOf(size, {263, 264, 278, 279}) || (size >= 267 && size <= 270))
    *value = 1;
  else
    *value = IsOneOf(in->mediaType, {5, 23}) ? 1 : 0;
}

// Throws kLoadResourceException when the profile has no such mode table. Throws
// kIllegalParameterException when the first value is outside -1..2 or when either key count is not
// positive.
int GetSNRscTable(const ModelProfile* profile, int id, int mediaSize, int mediaType) {
  const ModeTable t = GetModeTable(profile, id);
  if (!t) throw kLoadResourceException;
  const int selector = t.at(0);
  if (selector < -1 || selector > 2) throw kIllegalParameterException;
  int64_t m, n, valuesAt;
  // Key i of the media or size list, read inline from the table or from the built-in list.
  int64_t mediaAt = 0, sizesAt = 0;
  KeyList builtIn{};
  // The inline layout is -1, m, the m media keys, n, the n size keys, then n rows of m values.
  // Example: [-1, 2, 3, 4, 1, 20, 7, 8] has media keys 3 and 4, size key 20, and values from index
  // 6. Media type 4 with size 99 gives column 1 and row 0, the only row, so it returns t.at(7) =
  // 8.
  if (selector == -1) {
    m = t.at(1);
    mediaAt = 2;
    n = t.at(mediaAt + m);
    sizesAt = mediaAt + m + 1;
    valuesAt = sizesAt + n;
  } else {
    // With built-in keys the table holds only the selector, followed by its values from index 1.
    builtIn = selector == 0   ? Keys(list0Media, list0Sizes)
              : selector == 1 ? Keys(list0Media, list1Sizes)
                              : Keys(list2Media, list2Sizes);
    m = builtIn.mediaCount;
    n = builtIn.sizeCount;
    valuesAt = 1;
  }
  if (m <= 0 || n <= 0) throw kIllegalParameterException;
  // These lambdas read keys from the table or the built-in arrays alike, so the searches below
  // need not know the selector.
  auto mediaKey = [&](int64_t i) { return selector == -1 ? t.at(mediaAt + i) : builtIn.media[i]; };
  auto sizeKey = [&](int64_t i) { return selector == -1 ? t.at(sizesAt + i) : builtIn.sizes[i]; };
  // As in DecisionTable::Lookup, an unmatched media type or size takes the last column or row
  // rather than failing.
  int64_t column = 0;
  while (column < m - 1 && mediaKey(column) != mediaType) ++column;
  int64_t row = 0;
  while (row < n - 1 && sizeKey(row) != mediaSize) ++row;
  // Values are row-major, with m values for each media-size row.
  return t.at(valuesAt + row * m + column);
}

// Returns -1 for a type other than 100, 101 or 102, and 0 for a resolution the type does not name.
// Example: type 102 at 360 x 360 unweaved gives 3 for dotSize 8 and 2 for 16; weaved, it gives 1.
int GetFeedSpeed(uint16_t type, tagPOINT res, uint16_t dotSize, int weave) {
  switch (type) {
    case 100:
      if (res.x == 120) return 3;
      if (res.x == 360 && res.y == 360) return weave ? 1 : 2;
      return 0;
    case 101:
      if (res.x == 2880 && res.y == 720) return 3;
      if (res.x == 1440 && res.y == 720) return dotSize < 16 ? 1 : 2;
      return 0;
    case 102:
      if (res.x == 120) return 3;
      if (res.x == 360 && res.y == 360) return weave ? 1 : dotSize < 16 ? 3 : 2;
      return 0;
    default:
      return -1;
  }
}

// The outputs are filled in order, so a throw from the second table lookup leaves value0 set and
// value2 untouched.
void GetSNParam(const ModelProfile* profile, const tagPRTSNSETSTRUCT* in, int* value0, int* value1, int* value2) {
  *value0 = GetSNRscTable(profile, MODE_SN_TABLE_0, in->mediaSize, in->mediaType);
  *value1 = GetSNRscTable(profile, MODE_SN_TABLE_1, in->mediaSize, in->mediaType);
  *value2 = GetFeedSpeed(in->feedSeqType, tagPOINT{in->prtResX, in->prtResY}, in->dotSize, in->weave);
}

// All six values are preset to -1, so any entry GetM1MediaTable leaves unwritten reads as -1. Bin
// 4 selects the source-4 media table instead of the general one.
void GetSNParamLFP(const ModelProfile* profile, const tagPRTSNSETSTRUCT* in, int* values) {
  for (int i = 0; i < 6; ++i) values[i] = -1;
  GetM1MediaTable(profile, in->bin == 4 ? MODE_SN_MEDIA_SOURCE4 : MODE_SN_MEDIA, in->mediaType, 6, values);
}
