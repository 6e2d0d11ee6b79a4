// The plug-in entry points, written once for every deliverable and bound to its profile.
#pragma once
#include "libprt.h"
#include "profile.h"

int prt_init(const ModelProfile* profile, LIBPRT_HANDLE** handle, const LIBPRT_JOB_PARAM* job) noexcept;
int prt_page_init(const ModelProfile* profile, LIBPRT_HANDLE* handle, const LIBPRT_PAGE_PARAM* page) noexcept;
int prt_out(LIBPRT_HANDLE* handle, const LIBPRT_BAND* band) noexcept;
int prt_page_end(LIBPRT_HANDLE* handle, int abort) noexcept;
int prt_end(LIBPRT_HANDLE* handle) noexcept;
// A band with its attribute plane (null: none).
int prt_out_at(const ModelProfile* profile, LIBPRT_HANDLE* handle, const LIBPRT_ATTR_BAND* band) noexcept;
// The same through the profile's job entry, when it has one.
int prt_out(const ModelProfile* profile, LIBPRT_HANDLE* handle, const LIBPRT_BAND* band) noexcept;
int prt_page_end(const ModelProfile* profile, LIBPRT_HANDLE* handle, int abort) noexcept;
int prt_end(const ModelProfile* profile, LIBPRT_HANDLE* handle) noexcept;

// Defines the five exports of a deliverable whose profile is `profile`.
#define LIBPRT_DEFINE_EXPORTS(profile)                                                              \
  extern "C" LIBPRT_API int libprt_init(LIBPRT_HANDLE** h, const LIBPRT_JOB_PARAM* j) {             \
    return prt_init(&(profile), h, j);                                                              \
  }                                                                                                 \
  extern "C" LIBPRT_API int libprt_page_init(LIBPRT_HANDLE* h, const LIBPRT_PAGE_PARAM* p) {        \
    return prt_page_init(&(profile), h, p);                                                         \
  }                                                                                                 \
  extern "C" LIBPRT_API int libprt_out(LIBPRT_HANDLE* h, const LIBPRT_BAND* b) {                   \
    return prt_out(&(profile), h, b);                                                               \
  }                                                                                                 \
  extern "C" LIBPRT_API int libprt_page_end(LIBPRT_HANDLE* h, int a) {                              \
    return prt_page_end(&(profile), h, a);                                                          \
  }                                                                                                 \
  extern "C" LIBPRT_API int libprt_end(LIBPRT_HANDLE* h) { return prt_end(&(profile), h); }

// Defines the sixth export, of the deliverables that take an attribute plane.
#define LIBPRT_DEFINE_ATTR_EXPORT(profile)                                                          \
  extern "C" LIBPRT_API int libprt_out_at(LIBPRT_HANDLE* h, const LIBPRT_ATTR_BAND* b) {           \
    return prt_out_at(&(profile), h, b);                                                            \
  }
