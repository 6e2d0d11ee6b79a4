/*
 * Implements the plug-in entry points on top of either a profile's job entry table or the
 * framework's own job functions. prt_init resolves the job settings and print mode, allocates the
 * handle and creates the job. The later calls take that handle in order: page init, one output
 * call per band, page end, then end, which frees the handle. Each later call forwards to the entry
 * table when the profile has one, else to the framework's CTarn.
 */
#include "exports.h"

#include "job_params.h"
#include "service.h"
#include "tarn.h"

struct LIBPRT_HANDLE {
  void* job;  // the framework's CTarn, or the job object of the profile's job entry
  // Filled in by prt_init while resolving the settings; prt_page_init checks the page's halftone
  // against it.
  const PRINT_MODE_ROW* mode;
};

namespace {
CTarn* framework_job(const LIBPRT_HANDLE* h) { return static_cast<CTarn*>(h->job); }
}  // namespace

int prt_init(const ModelProfile* profile, LIBPRT_HANDLE** out, const LIBPRT_JOB_PARAM* p) noexcept {
  if (!out) return LIBPRT_FAILED;
  *out = nullptr;
  if (!p) return LIBPRT_FAILED;
  // Allocated before the settings are resolved and freed again if resolving fails.
  auto* h = static_cast<LIBPRT_HANDLE*>(Mem_Alloc(sizeof(LIBPRT_HANDLE)));
  if (!h) return LIBPRT_NOMEM;
  const JOB_ENTRY_TABLE* entry = profile->jobEntry;
  tagPRTSTRUCT3 s{};
  const int code = entry ? entry->resolve(profile, p, &s, &h->mode) : make_job_settings(profile, p, &s, &h->mode);
  if (code != LIBPRT_OK) {
    Mem_Free(h);
    return code;
  }
  tagOPTION o{};
  // All job output is written through stream_write, with the caller's stream as its context.
  o.callback = stream_write;
  o.context = p->stream;
  int r;
  if (entry) {
    r = entry->initJob(&h->job, &s, &o);
  } else {
    CTarn* job = nullptr;
    r = InitJob(&job, &s, &o, profile);
    h->job = job;
  }
  *out = h;  // handed out also when the job failed, so that libprt_end releases it
  return map_job_status(r);
}

int prt_page_init(const ModelProfile* profile, LIBPRT_HANDLE* h, const LIBPRT_PAGE_PARAM* p) noexcept {
  // A handle whose job was never created is refused here, as it is by every later call except
  // end_job.
  if (!h || !h->job || !p) return LIBPRT_FAILED;
  tagHTSTRUCT3 page{};
  page.version = 1;
  // A colour mode that is not in the list travels on as -1 and prints like PHOTO.
  page.colorMode = lookup_param(profile, LIST_COLOR_MODE, p->colorMode);
  page.orientation = 0;
  page.gamma = profile->pageGamma;
  page.halftone = lookup_param(profile, LIST_HALFTONE, p->halftone);
  for (int i = 0; i < 6; ++i) page.colorAdjust[i] = p->colorAdjust[i];
  // The check runs before any page is started, so an unsupported halftone leaves the job without
  // an open page.
  if (check_halftone(page.halftone, h->mode) != 0) return LIBPRT_UNSUPPORTED;
  const JOB_ENTRY_TABLE* entry = profile->jobEntry;
  return map_job_status(entry ? entry->initPage(h->job, &page) : InitPage(framework_job(h), &page));
}

namespace {
// The last three exports, through `entry` when the profile has one, else the framework's job object.
int band_out(const JOB_ENTRY_TABLE* entry, LIBPRT_HANDLE* h, const LIBPRT_BAND* b,
             const LIBPRT_ATTR_BITMAP* attributes = nullptr) {
  if (!h || !h->job || !b) return LIBPRT_FAILED;
  // The band rectangle starts at the origin and is passed as both the band and the page rectangle.
  tagRECT rect{0, 0, b->width, b->lines};
  tagBANDBMP bmp{b->stride, b->pixels};
  tagBANDBMP attr{};
  tagBANDBMP* at = nullptr;
  if (attributes) {
    attr = {attributes->stride, attributes->pixels};
    at = &attr;
  }
  return map_job_status(entry ? entry->bandOut(h->job, &rect, &bmp, at, &rect, nullptr)
                              : BandOut(framework_job(h), &rect, &bmp, at, &rect, nullptr));
}

int page_end(const JOB_ENTRY_TABLE* entry, LIBPRT_HANDLE* h, int abort) {
  if (!h || !h->job) return LIBPRT_FAILED;
  // Any non-zero abort is passed on as 1.
  tagTPINFOSTRUCT info{1, abort != 0 ? 1 : 0};
  return map_job_status(entry ? entry->terminatePageEx(h->job, &info) : TerminatePageEx(framework_job(h), &info));
}

int end_job(const JOB_ENTRY_TABLE* entry, LIBPRT_HANDLE* h) {
  if (!h) return LIBPRT_FAILED;
  const int r = entry ? entry->destroyJob(h->job) : DestroyJob(framework_job(h));
  // The handle is freed even when destroying the job fails, so it must not be used after this
  // call.
  Mem_Free(h);
  return map_job_status(r);
}
}  // namespace

// These overloads pass no entry table, so they always use the framework's job object.
int prt_out(LIBPRT_HANDLE* h, const LIBPRT_BAND* b) noexcept { return band_out(nullptr, h, b); }
int prt_page_end(LIBPRT_HANDLE* h, int abort) noexcept { return page_end(nullptr, h, abort); }
int prt_end(LIBPRT_HANDLE* h) noexcept { return end_job(nullptr, h); }

int prt_out(const ModelProfile* profile, LIBPRT_HANDLE* h, const LIBPRT_BAND* b) noexcept {
  return band_out(profile->jobEntry, h, b);
}
int prt_out_at(const ModelProfile* profile, LIBPRT_HANDLE* h, const LIBPRT_ATTR_BAND* b) noexcept {
  // A null attribute band reaches band_out as a null band, which it refuses.
  if (!b) return band_out(profile->jobEntry, h, nullptr);
  const LIBPRT_BAND band{b->width, b->stride, b->lines, b->pixels};
  return band_out(profile->jobEntry, h, &band, b->attributes);
}
int prt_page_end(const ModelProfile* profile, LIBPRT_HANDLE* h, int abort) noexcept {
  return page_end(profile->jobEntry, h, abort);
}
int prt_end(const ModelProfile* profile, LIBPRT_HANDLE* h) noexcept { return end_job(profile->jobEntry, h); }
