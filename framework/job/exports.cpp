#include "exports.h"

#include "job_params.h"
#include "service.h"
#include "tarn.h"

struct LIBPRT_HANDLE {
  CTarn* job;
  const PRINT_MODE_ROW* mode;
};

int prt_init(const ModelProfile* profile, LIBPRT_HANDLE** out, const LIBPRT_JOB_PARAM* p) noexcept {
  if (!out) return LIBPRT_FAILED;
  *out = nullptr;
  if (!p) return LIBPRT_FAILED;
  auto* h = static_cast<LIBPRT_HANDLE*>(Mem_Alloc(sizeof(LIBPRT_HANDLE)));
  if (!h) return LIBPRT_NOMEM;

  tagPRTSTRUCT3 s{};
  s.version = 1;
  s.srcFormat = lookup_param(profile, LIST_SRC_FORMAT, p->colorFormat);
  s.prtFormat = lookup_param(profile, LIST_PRT_FORMAT, p->colorFormat);
  const int res = lookup_param(profile, LIST_RESOLUTION, p->resolution);
  s.mediaType = lookup_param(profile, LIST_MEDIA_TYPE, p->mediaType);
  s.mediaSize = lookup_param(profile, LIST_MEDIA_SIZE, p->mediaSize);
  const int high = lookup_param(profile, LIST_HIGH_SPEED, p->highSpeed);
  s.bin = lookup_param(profile, LIST_BIN, p->bin);
  const int exBin = lookup_param(profile, LIST_EX_BIN, p->bin);
  const int exMedia = lookup_param(profile, LIST_EX_MEDIA_TYPE, p->mediaType);
  if (s.srcFormat == -1 || s.prtFormat == -1 || res == -1 || s.mediaType == -1 || s.mediaSize == -1 ||
      high == -1 || s.bin == -1 || exBin == -1 || exMedia == -1) {
    Mem_Free(h);
    return LIBPRT_UNSUPPORTED;
  }
  s.exFlags = exBin + exMedia;
  s.srcRes = {res, res};
  s.speedFlags = high;

  const PRINT_MODE_ROW* row = lookup_print_mode(profile, p->level, &s);
  if (!row) {
    Mem_Free(h);
    return LIBPRT_UNSUPPORTED;
  }
  h->mode = row;

  s.prtRes = {row->prtResX, row->prtResY};
  if (s.bin == 259 && row->prtResX == 1440 && !profile->keepsHighResOnTractorBin) s.prtRes.x = 720;
  s.speedFlags = high + row->speedAdd;
  s.bitsPerPixel = row->bitsPerPixel;
  s.paperWidth = p->paperWidth;
  s.paperLength = p->paperLength;
  s.printAreaWidth = p->printAreaWidth;
  s.printAreaLength = s.bin == 259 ? p->paperLength : p->printAreaLength;
  s.printAreaWidth2 = p->printAreaWidth;
  s.printAreaLength2 = p->printAreaLength;
  s.leftMargin = adjust_left_margin(p->leftMargin, s.bin, s.srcRes.x);
  s.topMargin = min_top_margin(p->topMargin, s.mediaSize, s.bin, s.srcRes.x);
  s.copies = 0;
  s.reserved = 0;
  s.resetSelector = -1;

  tagOPTION o{};
  o.callback = stream_write;
  o.context = p->stream;

  const int r = InitJob(&h->job, &s, &o, profile);
  *out = h;  // handed out also when the job failed, so that libprt_end releases it
  return map_job_status(r);
}

int prt_page_init(const ModelProfile* profile, LIBPRT_HANDLE* h, const LIBPRT_PAGE_PARAM* p) noexcept {
  if (!h || !h->job || !p) return LIBPRT_FAILED;
  tagHTSTRUCT3 page{};
  page.version = 1;
  // A colour mode that is not in the list travels on as -1 and prints like PHOTO.
  page.colorMode = lookup_param(profile, LIST_COLOR_MODE, p->colorMode);
  page.orientation = 0;
  page.halftone = lookup_param(profile, LIST_HALFTONE, p->halftone);
  for (int i = 0; i < 6; ++i) page.colorAdjust[i] = p->colorAdjust[i];
  if (check_halftone(page.halftone, h->mode) != 0) return LIBPRT_UNSUPPORTED;
  return map_job_status(InitPage(h->job, &page));
}

int prt_out(LIBPRT_HANDLE* h, const LIBPRT_BAND* b) noexcept {
  if (!h || !h->job || !b) return LIBPRT_FAILED;
  tagRECT rect{0, 0, b->width, b->lines};
  tagBANDBMP bmp{b->stride, b->pixels};
  return map_job_status(BandOut(h->job, &rect, &bmp, nullptr, &rect, nullptr));
}

int prt_page_end(LIBPRT_HANDLE* h, int abort) noexcept {
  if (!h || !h->job) return LIBPRT_FAILED;
  tagTPINFOSTRUCT info{1, abort != 0 ? 1 : 0};
  return map_job_status(TerminatePageEx(h->job, &info));
}

int prt_end(LIBPRT_HANDLE* h) noexcept {
  if (!h) return LIBPRT_FAILED;
  const int r = DestroyJob(h->job);
  Mem_Free(h);
  return map_job_status(r);
}
