// LUT index text: the tab-separated table of print modes that names the colour table (CMM-ID) and the
// halftone set (HT-ID) of every combination of halftone method, media, resolution and document type.
#include <cstring>

#include "colour_internal.h"
#include "service.h"

namespace {

constexpr char kEof = 0x1A;

bool endsLine(char c) { return c == '\r' || c == '\n' || c == '\0' || c == kEof; }
bool endsWord(char c) { return c == '\t' || c == ' ' || endsLine(c); }

// One name list of the text (halftone methods, media, document types). A name longer than the row
// fields hold keeps its position but matches no row.
struct NameSlot {
  char name[kIndexNameSize];
  bool usable;
};

template <int N>
struct NameList {
  NameSlot slot[N];
  int count = 0;

  void add(const char* word) {
    if (count >= N) return;  // positions beyond the list's room are never matched
    NameSlot& s = slot[count++];
    s.usable = std::strlen(word) < sizeof s.name;
    s.name[0] = '\0';
    if (s.usable) stringcpy(s.name, word);
  }

  // Position of the name; the later of two equal names counts; 0 when absent.
  int position(const char* name) const {
    int found = -1;
    for (int i = 0; i < count; ++i)
      if (slot[i].usable && stringcmp(slot[i].name, name) == 0) found = i;
    return found;
  }
};

// Media lists hold up to 80 names in some models; method and document-type lists 12.
using HalftoneNames = NameList<12>;
using MediaNames = NameList<80>;
using DocNames = NameList<12>;

void copyName(char (&dst)[kIndexNameSize], const char* word) {
  dst[0] = '\0';
  if (std::strlen(word) < sizeof dst) stringcpy(dst, word);
}

// Reads the words of one line into the list until a word is empty, then skips the rest of the line.
template <int N>
void readNames(const char** cursor, NameList<N>& list, char* word, char* line) {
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
  char word[kIndexWordSize];
  char line[kIndexWordSize];
  const char* p = text;

  while (*p && !(p[0] == '/' && p[1] == '/')) ++p;
  if (*p) p += 2;
  int32_t version = 200;
  if (*p == '3') {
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
    row = INDEX_STRUCT{};
    row.cmm_id = a2i(word);
    get1word(&p, word, sizeof word);
    row.ht_id = a2i(word);
    if (row.ht_id == 0) row.ht_id = -1;
    get1word(&p, word, sizeof word);
    copyName(row.halftone_name, word);
    get1word(&p, word, sizeof word);
    copyName(row.media_name, word);
    get1word(&p, word, sizeof word);
    row.h_res = a2i(word);
    get1word(&p, word, sizeof word);
    row.v_res = a2i(word);
    get1word(&p, word, sizeof word);
    copyName(row.doc_name, word);
    get1word(&p, word, sizeof word);
    row.sub_type = a2i(word);
    get1word(&p, word, sizeof word);
    row.out_bit = a2i(word);
    get1line(&p, line, sizeof line);
    if (count < kIndexMaxRows) ++count;
  }
  get1line(&p, line, sizeof line);  // rest of the column-number line

  HalftoneNames halftones;
  readNames(&p, halftones, word, line);

  MediaNames media;
  int32_t media_base = 0;
  const char* media_line = p;
  get1word(&p, word, sizeof word);
  if (word[0] != 'P')
    media_base = a2i(word);
  else
    p = media_line;
  readNames(&p, media, word, line);

  DocNames docs;
  readNames(&p, docs, word, line);

  get1word(&p, word, sizeof word);
  cm->ca_flag = (word[0] == 'C' && word[1] == 'A') ? 1 : 0;
  cm->index_version = static_cast<int16_t>(version);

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
