/*
 * Turns the host's job record of keyword strings into job settings. Each keyword is looked up in
 * one list of the model profile, and the values found select a print-mode row. That row, together
 * with the bin and media size, then decides printer resolution, speed flags and margins. Also maps
 * job status to export codes and writes output bytes to a host stream.
 */
#include "job_params.h"

#include <cstdio>
#include <cstring>

int lookup_param(const ModelProfile* profile, int list, const char* keyword) {
  // A list ends at its first entry with a null name; a null list pointer also gives -1 through the
  // loop condition.
  if (!keyword || list < 0 || list >= LIST_COUNT) return -1;
  const CONV_ENTRY* e = profile->keywordLists[list];
  for (; e && e->name; ++e)
    if (std::strcmp(e->name, keyword) == 0) return e->value;
  return -1;
}

const PRINT_MODE_ROW* lookup_print_mode(const ModelProfile* profile, const char* level,
                                        const tagPRTSTRUCT3* s) {
  // An unknown level gives -1, which still matches a row whose level is -1.
  const int lv = lookup_param(profile, LIST_LEVEL, level);
  const PRINT_MODE_TABLE* table = s->prtFormat ? profile->colourModes : profile->monoModes;
  const bool high = (s->speedFlags & SPEED_HIGH) != 0;
  for (int i = 0; i < table->count; ++i) {
    const PRINT_MODE_ROW& r = table->rows[i];
    if (r.mediaType != s->mediaType || r.srcRes != s->srcRes.x || r.level != lv) continue;
    // A gate of 0 admits the row only without high speed and a gate of 1 only with it; any other
    // gate value admits either.
    if ((r.speedGate == 0 && high) || (r.speedGate == 1 && !high)) continue;
    return &r;
  }
  return nullptr;
}

int check_halftone(int halftone, const PRINT_MODE_ROW* row) {
  int bit;
  switch (halftone) {
    // Halftones 0, 1 and 3 test mask bits 1, 2 and 8; any other halftone, or a null row, gives 1.
    case 0: bit = 1; break;
    case 1: bit = 2; break;
    case 3: bit = 8; break;
    default: return 1;
  }
  return row && (row->halftoneMask & bit) ? 0 : 1;
}

int adjust_left_margin(int margin, int bin, int resolution) {
  if (bin == 257 || bin == 258 || bin == 259 || margin == 0) return 0;
  // The 42 is in 1/360 inch, scaled to the resolution: at 720, k is 84, so a margin of 100 becomes
  // 16 and a margin of 50 becomes 0.
  const int k = 42 * resolution / 360;
  return margin >= k ? margin - k : 0;
}

int min_top_margin(int margin, int mediaSize, int bin, int resolution) {
  // This bin returns 42 unscaled, whatever the margin and resolution.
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
  // At 720 with media size 272, m is 792: a margin of 800 is kept, while 500 or 0 becomes 792.
  // With bins 256 and 257, m is 0 and the margin stays as given.
  const int m = k * resolution / 360;
  return margin != 0 && margin >= m ? margin : m;
}

int map_job_status(int status) {
  // Every other code, -5, -10 and -15 among them, becomes 4.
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
  // A zero length writes nothing but still flushes the stream.
  if (length && std::fwrite(data, 1, length, f) != length) return 0;
  // A full disk or a closed pipe shows only when the stream's buffer goes out: push it now, so the job
  // fails at the block that was lost.
  return std::fflush(f) == 0 && !std::ferror(f) ? 1 : 0;
}

int make_job_settings(const ModelProfile* profile, const LIBPRT_JOB_PARAM* p, tagPRTSTRUCT3* out,
                      const PRINT_MODE_ROW** mode) {
  tagPRTSTRUCT3 s{};
  s.version = 1;
  // The same colour keyword is looked up in two lists, as are the bin and media type below.
  s.srcFormat = lookup_param(profile, LIST_SRC_FORMAT, p->colorFormat);
  s.prtFormat = lookup_param(profile, LIST_PRT_FORMAT, p->colorFormat);
  const int res = lookup_param(profile, LIST_RESOLUTION, p->resolution);
  s.mediaType = lookup_param(profile, LIST_MEDIA_TYPE, p->mediaType);
  s.mediaSize = lookup_param(profile, LIST_MEDIA_SIZE, p->mediaSize);
  const int high = lookup_param(profile, LIST_HIGH_SPEED, p->highSpeed);
  s.bin = lookup_param(profile, LIST_BIN, p->bin);
  const int exBin = lookup_param(profile, LIST_EX_BIN, p->bin);
  const int exMedia = lookup_param(profile, LIST_EX_MEDIA_TYPE, p->mediaType);
  // Either half of exFlags missing is a missing keyword, whatever the other half holds.
  if (s.srcFormat == -1 || s.prtFormat == -1 || res == -1 || s.mediaType == -1 || s.mediaSize == -1 ||
      high == -1 || s.bin == -1 || exBin == -1 || exMedia == -1)
    return LIBPRT_UNSUPPORTED;
  s.exFlags = exBin + exMedia;
  s.srcRes = {res, res};
  s.speedFlags = high;  // the speed gate sees the high-speed value alone

  const PRINT_MODE_ROW* row = lookup_print_mode(profile, p->level, &s);
  if (!row) return LIBPRT_UNSUPPORTED;

  s.prtRes = {row->prtResX, row->prtResY};
  if (s.bin == 259 && row->prtResX == 1440 && !profile->keepsHighResOnTractorBin) s.prtRes.x = 720;
  // speedFlags held the high-speed value alone for the row search; the row's addend is added only
  // now.
  s.speedFlags = high + row->speedAdd;
  s.bitsPerPixel = row->bitsPerPixel;
  s.paperWidth = p->paperWidth;
  s.paperLength = p->paperLength;
  s.printAreaWidth = p->printAreaWidth;
  // With bin 259 the print area runs the paper's full length, while printAreaLength2 keeps the
  // host's print area.
  s.printAreaLength = s.bin == 259 ? p->paperLength : p->printAreaLength;
  s.printAreaWidth2 = p->printAreaWidth;
  s.printAreaLength2 = p->printAreaLength;
  // Both margins are scaled by the source resolution, not the printer resolution.
  s.leftMargin = adjust_left_margin(p->leftMargin, s.bin, s.srcRes.x);
  s.topMargin = min_top_margin(p->topMargin, s.mediaSize, s.bin, s.srcRes.x);
  s.copies = 0;
  s.reserved = 0;
  s.resetSelector = -1;
  *out = s;
  *mode = row;
  // out and mode are written only on this path; an unsupported job leaves them untouched.
  return LIBPRT_OK;
}
