#include "job_params.h"

#include <cstdio>
#include <cstring>

int lookup_param(const ModelProfile* profile, int list, const char* keyword) {
  if (!keyword || list < 0 || list >= LIST_COUNT) return -1;
  const CONV_ENTRY* e = profile->keywordLists[list];
  for (; e && e->name; ++e)
    if (std::strcmp(e->name, keyword) == 0) return e->value;
  return -1;
}

const PRINT_MODE_ROW* lookup_print_mode(const ModelProfile* profile, const char* level,
                                        const tagPRTSTRUCT3* s) {
  const int lv = lookup_param(profile, LIST_LEVEL, level);
  const PRINT_MODE_TABLE* table = s->prtFormat ? profile->colourModes : profile->monoModes;
  const bool high = (s->speedFlags & SPEED_HIGH) != 0;
  for (int i = 0; i < table->count; ++i) {
    const PRINT_MODE_ROW& r = table->rows[i];
    if (r.mediaType != s->mediaType || r.srcRes != s->srcRes.x || r.level != lv) continue;
    if ((r.speedGate == 0 && high) || (r.speedGate == 1 && !high)) continue;
    return &r;
  }
  return nullptr;
}

int check_halftone(int halftone, const PRINT_MODE_ROW* row) {
  int bit;
  switch (halftone) {
    case 0: bit = 1; break;
    case 1: bit = 2; break;
    case 3: bit = 8; break;
    default: return 1;
  }
  return row && (row->halftoneMask & bit) ? 0 : 1;
}

int adjust_left_margin(int margin, int bin, int resolution) {
  if (bin == 257 || bin == 258 || bin == 259 || margin == 0) return 0;
  const int k = 42 * resolution / 360;
  return margin >= k ? margin - k : 0;
}

int min_top_margin(int margin, int mediaSize, int bin, int resolution) {
  if (bin == 259) return 42;
  int k;
  if (bin == 256 || bin == 257)
    k = 0;
  else if (mediaSize == 272)
    k = 396;
  else if (mediaSize == 273)
    k = 297;
  else
    k = 42;
  const int m = k * resolution / 360;
  return margin != 0 && margin >= m ? margin : m;
}

int map_job_status(int status) {
  switch (status) {
    case 0: return 0;
    case -4: return 1;
    case -2: return 3;
    default: return 4;
  }
}

int stream_write(void* context, char* data, unsigned length) {
  FILE* f = static_cast<FILE*>(context);
  if (!f) return 0;
  for (unsigned i = 0; i < length; ++i)
    if (std::fputc(static_cast<unsigned char>(data[i]), f) == EOF) return 0;
  return 1;
}
