// LUT index text: the tab-separated table of print modes that names the colour table (CMM-ID) and the
// halftone set (HT-ID) of every combination of halftone method, media, resolution and document type.
#include <cstring>

#include "colour_internal.h"
#include "service.h"

namespace {

constexpr char kEof = 0x1A;

bool endsLine(char c) { return c == '\r' || c == '\n' || c == '\0' || c == kEof; }
bool endsWord(char c) { return c == '\t' || c == ' ' || endsLine(c); }

// One name list of the text (halftone methods, media, document types). In the framework's text a name
// longer than the row fields hold keeps its position but matches no row, and names past the list's room
// are never matched; in the wide text either is an overflow, which refuses the whole text.
template <int N, int Size>
struct NameList {
  struct Slot {
    char name[Size];
    bool usable;
  };
  Slot slot[N];
  int count = 0;
  int capacity = N;
  size_t longest = Size - 1;  // characters a usable name may have
  bool strict = false;
  bool overflow = false;

  NameList(int room, size_t longestName, bool strictRoom)
      : capacity(room < N ? room : N), longest(longestName < Size ? longestName : Size - 1), strict(strictRoom) {}

  void add(const char* word) {
    if (count >= capacity) {
      overflow = overflow || strict;
      return;
    }
    Slot& s = slot[count++];
    s.usable = std::strlen(word) <= longest;
    if (!s.usable) overflow = overflow || strict;
    s.name[0] = '\0';
    if (s.usable) stringcpy(s.name, word);
  }

  // Position of the name; the later of two equal names counts; -1 when absent.
  int position(const char* name) const {
    int found = -1;
    for (int i = 0; i < count; ++i)
      if (slot[i].usable && stringcmp(slot[i].name, name) == 0) found = i;
    return found;
  }
};

// Media lists hold up to 80 names of 11 characters in some models, 64 of 49 in the wide text; method and
// document-type lists 12 of 11.
constexpr int kMediaNames = 80;
constexpr int kWideMediaNames = 64;
constexpr int kShortNames = 12;
using ShortNames = NameList<kShortNames, kIndexNameSize>;
using MediaNames = NameList<kMediaNames, kIndexMediaNameSize>;

// Copies a row's name when it fits `longest` characters; otherwise leaves it empty (it matches nothing)
// and reports the overflow to a strict reader.
template <size_t N>
bool copyName(char (&dst)[N], const char* word, size_t longest) {
  dst[0] = '\0';
  if (std::strlen(word) > longest || longest >= N) return false;
  stringcpy(dst, word);
  return true;
}

// Reads the words of one line into the list until a word is empty, then skips the rest of the line.
template <int N, int Size>
void readNames(const char** cursor, NameList<N, Size>& list, char* word, char* line) {
  for (;;) {
    get1word(cursor, word, kIndexWordSize);
    if (word[0] == '\0') break;
    list.add(word);
  }
  get1line(cursor, line, kIndexWordSize);
}

}  // namespace

extern "C" {

void get1line(const char** cursor, char* line, size_t size) {
  const char* p = *cursor;
  size_t n = 0;
  while (!endsLine(*p)) {
    if (n + 1 < size) line[n++] = *p;
    ++p;
  }
  if (size > 0) line[n] = '\0';
  while (*p == '\r' || *p == '\n') ++p;
  *cursor = p;
}

void get1word(const char** cursor, char* word, size_t size) {
  const char* p = *cursor;
  while (*p == '\t' || *p == ' ') ++p;
  size_t n = 0;
  while (!endsWord(*p)) {
    if (n + 1 < size) word[n++] = *p;
    ++p;
  }
  if (size > 0) word[n] = '\0';
  *cursor = p;
}

int32_t a2i(const char* text) {
  // Unsigned so that an over-long number wraps instead of overflowing.
  uint32_t value = 0;
  bool negative = false;
  for (const char* p = text; *p; ++p) {
    if (*p == '-')
      negative = true;
    else
      value = value * 10u + static_cast<uint32_t>(static_cast<int32_t>(*p) - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

void stringcpy(char* dst, const char* src) {
  while ((*dst++ = *src++) != '\0') {
  }
}

int32_t stringcmp(const char* a, const char* b) { return std::strcmp(a, b) == 0 ? 0 : 1; }

int32_t cmSetIndex(INDEX_STRUCT* rows, const char* text, CM_STRUCT* cm) {
  const bool wide = cm->variant.wide_index_text != 0;
  const size_t name_longest = kIndexNameSize - 1;
  const size_t media_longest = wide ? kIndexWideMediaName : name_longest;
  char word[kIndexWordSize];
  char line[kIndexWordSize];
  const char* p = text;
  bool overflow = false;

  while (*p && !(p[0] == '/' && p[1] == '/')) ++p;
  if (*p) p += 2;
  int32_t version = 200;
  if (wide ? static_cast<unsigned char>(*p) > '2' : *p == '3') {
    get1word(&p, word, sizeof word);
    version = a2i(word);
  }
  get1line(&p, line, sizeof line);
  get1line(&p, line, sizeof line);

  // Row names are resolved to positions once the name lists below the rows are read.
  int32_t count = 0;
  for (;;) {
    get1word(&p, word, sizeof word);
    if (word[0] == '/') break;
    if (word[0] == '\0' && (*p == '\0' || *p == kEof)) break;  // a text without its list lines
    INDEX_STRUCT scratch;
    INDEX_STRUCT& row = count < kIndexMaxRows ? rows[count] : scratch;  // rows beyond the block are dropped
    if (count >= kIndexMaxRows) overflow = overflow || wide;
    row = INDEX_STRUCT{};
    row.cmm_id = a2i(word);
    get1word(&p, word, sizeof word);
    row.ht_id = a2i(word);
    if (row.ht_id == 0) row.ht_id = -1;
    bool fits = true;
    get1word(&p, word, sizeof word);
    fits = copyName(row.halftone_name, word, name_longest) && fits;
    get1word(&p, word, sizeof word);
    fits = copyName(row.media_name, word, media_longest) && fits;
    get1word(&p, word, sizeof word);
    row.h_res = a2i(word);
    get1word(&p, word, sizeof word);
    row.v_res = a2i(word);
    get1word(&p, word, sizeof word);
    fits = copyName(row.doc_name, word, name_longest) && fits;
    if (!fits) overflow = overflow || wide;
    get1word(&p, word, sizeof word);
    row.sub_type = a2i(word);
    get1word(&p, word, sizeof word);
    row.out_bit = a2i(word);
    get1line(&p, line, sizeof line);
    if (count < kIndexMaxRows) ++count;
  }
  get1line(&p, line, sizeof line);  // rest of the column-number line

  ShortNames halftones(kShortNames, name_longest, wide);
  readNames(&p, halftones, word, line);

  MediaNames media(wide ? kWideMediaNames : kMediaNames, media_longest, wide);
  int32_t media_base = 0;
  const char* media_line = p;
  get1word(&p, word, sizeof word);
  if (word[0] != 'P')
    media_base = a2i(word);
  else
    p = media_line;
  readNames(&p, media, word, line);

  ShortNames docs(kShortNames, name_longest, wide);
  readNames(&p, docs, word, line);

  get1word(&p, word, sizeof word);
  cm->ca_flag = (word[0] == 'C' && word[1] == 'A') ? 1 : 0;
  if (wide && !cm->ca_flag) {
    const int d = docs.position(word);
    cm->grey_doc_type = static_cast<int16_t>(d < 0 ? 0 : d);
  }
  cm->index_version = static_cast<int16_t>(version);
  if (overflow || halftones.overflow || media.overflow || docs.overflow) return -1;

  for (int32_t i = 0; i < count; ++i) {
    INDEX_STRUCT& row = rows[i];
    const int h = halftones.position(row.halftone_name);
    const int m = media.position(row.media_name);
    const int d = docs.position(row.doc_name);
    row.halftone_index = h < 0 ? 0 : h;
    row.media_index = m < 0 ? 0 : media_base + m;
    row.doc_index = d < 0 ? 0 : d;
  }
  return count;
}

int32_t cmGetLutID(CM_STRUCT* cm, const char* text) {
  void* block = MemAlloc(sizeof(INDEX_STRUCT) * kIndexMaxRows, 0);
  if (!block) return -1;
  auto* rows = static_cast<INDEX_STRUCT*>(MemLock(block));
  if (!rows) {
    MemFree(block);
    return -1;
  }
  const int32_t count = cmSetIndex(rows, text, cm);
  // The wide text says which rows grey input reads; up to version 300 the PHOTO rows.
  if (cm->variant.wide_index_text && cm->ht.input_kind == 0)
    cm->row_doc_type = cm->index_version <= 300 ? static_cast<int16_t>(CM_DOC_PHOTO) : cm->grey_doc_type;
  int32_t id = 0;
  for (int32_t i = 0; i < count; ++i) {
    const INDEX_STRUCT& row = rows[i];
    if (row.halftone_index != cm->ht.method) continue;
    if (row.doc_index != cm->row_doc_type) continue;
    if (row.media_index != cm->cmm.media) continue;
    if (row.sub_type != cm->cmm.sub_type) continue;
    if (row.h_res != cm->ht.h_res || row.v_res != cm->ht.v_res) continue;
    if (cm->index_version > 299 && row.out_bit != cm->ht.bits_per_dot) continue;
    id = row.cmm_id;
    cm->cmm_id = row.cmm_id;
    cm->ht_id = row.ht_id;
  }
  MemUnlock(block);
  MemFree(block);
  return id;
}

}  // extern "C"
