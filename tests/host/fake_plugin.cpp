// A stand-in plug-in for the host tests. It writes one line per call to the job's stream, so a test
// reads back the calls, their arguments and their order, and it returns the codes that the job's
// `level` keyword plans: a comma-separated list of CALL[#N]=CODE, where N counts that call within the
// job (default 1) and a trailing 'h' on an init code still hands out a handle, e.g.
// "page_init#2=2,out#3=4" or "init=4h". Each band is checksummed and then overwritten, as a real
// plug-in rewrites band memory in place; a band with an attribute plane logs the plane's checksum first.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "libprt.h"

struct LIBPRT_HANDLE {
  FILE* stream;
  char plan[256];
  int bytesPerPixel;
  int pageInits;
  int outs;
  int pageEnds;
};

namespace {

// The planned code of the n-th call named `call`; sets *withHandle for a trailing 'h'.
int planned(const char* plan, const char* call, int n, bool* withHandle = nullptr) {
  const size_t callLength = std::strlen(call);
  for (const char* p = plan; p && *p;) {
    const char* end = std::strchr(p, ',');
    if (!end) end = p + std::strlen(p);
    const char* eq = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(end - p)));
    if (eq) {
      const char* hash = static_cast<const char*>(std::memchr(p, '#', static_cast<size_t>(eq - p)));
      const char* nameEnd = hash ? hash : eq;
      const int which = hash ? std::atoi(hash + 1) : 1;
      if (static_cast<size_t>(nameEnd - p) == callLength && std::strncmp(p, call, callLength) == 0 &&
          which == n) {
        if (withHandle) *withHandle = eq + 1 < end && end[-1] == 'h';
        return std::atoi(eq + 1);
      }
    }
    p = *end ? end + 1 : end;
  }
  return 0;
}

unsigned fnv1a(const unsigned char* p, size_t n, unsigned h) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

}  // namespace

extern "C" int libprt_init(LIBPRT_HANDLE** out, const LIBPRT_JOB_PARAM* job) {
  *out = nullptr;
  LIBPRT_LOCALTIME t{};
  GetLocalTime(&t);
  std::fprintf(job->stream,
               "init media=%s format=%s res=%s speed=%s bin=%s type=%s level=%s left=%d top=%d "
               "paper=%dx%d area=%dx%d time=%04u-%02u-%02u %02u:%02u:%02u wday=%u\n",
               job->mediaSize, job->colorFormat, job->resolution, job->highSpeed, job->bin, job->mediaType,
               job->level, job->leftMargin, job->topMargin, job->paperWidth, job->paperLength,
               job->printAreaWidth, job->printAreaLength, t.year, t.month, t.day, t.hour, t.minute, t.second,
               t.dayOfWeek);
  bool withHandle = false;
  const int code = planned(job->level, "init", 1, &withHandle);
  if (code != 0 && !withHandle) return code;
  auto* h = static_cast<LIBPRT_HANDLE*>(std::calloc(1, sizeof(LIBPRT_HANDLE)));
  if (!h) return LIBPRT_NOMEM;
  h->stream = job->stream;
  std::snprintf(h->plan, sizeof h->plan, "%s", job->level);
  h->bytesPerPixel = std::strcmp(job->colorFormat, "MONO") == 0 ? 1 : 3;
  *out = h;
  return code;
}

extern "C" int libprt_page_init(LIBPRT_HANDLE* h, const LIBPRT_PAGE_PARAM* page) {
  const int* a = page->colorAdjust;
  std::fprintf(h->stream, "page_init mode=%s halftone=%s adjust=%d,%d,%d,%d,%d,%d\n", page->colorMode,
               page->halftone, a[0], a[1], a[2], a[3], a[4], a[5]);
  return planned(h->plan, "page_init", ++h->pageInits);
}

extern "C" int libprt_out(LIBPRT_HANDLE* h, const LIBPRT_BAND* band) {
  const size_t lineBytes = static_cast<size_t>(band->width) * static_cast<size_t>(h->bytesPerPixel);
  unsigned hash = 2166136261u;
  bool padWhite = true;
  for (int y = 0; y < band->lines; ++y) {
    unsigned char* line = band->pixels + static_cast<size_t>(y) * static_cast<size_t>(band->stride);
    hash = fnv1a(line, lineBytes, hash);
    for (int i = 0; i < h->bytesPerPixel; ++i) padWhite = padWhite && line[lineBytes + static_cast<size_t>(i)] == 255;
    std::memset(line, 0x5a, lineBytes + static_cast<size_t>(h->bytesPerPixel));
  }
  std::fprintf(h->stream, "out width=%d stride=%d lines=%d hash=%08x pad=%s\n", band->width, band->stride,
               band->lines, hash, padWhite ? "white" : "dirty");
  return planned(h->plan, "out", ++h->outs);
}

// The band with its attribute plane: the plane's stride and checksum, then the band as libprt_out takes it.
extern "C" int libprt_out_at(LIBPRT_HANDLE* h, const LIBPRT_ATTR_BAND* band) {
  const LIBPRT_ATTR_BITMAP* a = band->attributes;
  unsigned hash = 2166136261u;
  for (int y = 0; a && y < band->lines; ++y)
    hash = fnv1a(a->pixels + static_cast<size_t>(y) * static_cast<size_t>(a->stride),
                 static_cast<size_t>(band->width), hash);
  std::fprintf(h->stream, "attributes stride=%d hash=%08x\n", a ? a->stride : -1, hash);
  const LIBPRT_BAND b{band->width, band->stride, band->lines, band->pixels};
  return libprt_out(h, &b);
}

extern "C" int libprt_page_end(LIBPRT_HANDLE* h, int abort) {
  std::fprintf(h->stream, "page_end abort=%d\n", abort);
  return planned(h->plan, "page_end", ++h->pageEnds);
}

#ifndef FAKE_WITHOUT_END
extern "C" int libprt_end(LIBPRT_HANDLE* h) {
  std::fprintf(h->stream, "end\n");
  const int code = planned(h->plan, "end", 1);
  std::free(h);
  return code;
}
#endif
