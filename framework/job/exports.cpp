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
  const int code = make_job_settings(profile, p, &s, &h->mode);
  if (code != LIBPRT_OK) {
    Mem_Free(h);
    return code;
  }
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
