/* The C interface of a printer-model plug-in: the exports a host calls and the records it passes. */
#ifndef LIBPRT_H
#define LIBPRT_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define LIBPRT_API __attribute__((visibility("default")))
#else
#define LIBPRT_API
#endif

/* Export codes. */
enum {
  LIBPRT_OK = 0,
  LIBPRT_NOMEM = 1,        /* the handle or the job object cannot be allocated */
  LIBPRT_UNSUPPORTED = 2,  /* keyword not in its list, no print mode, halftone not allowed */
  LIBPRT_BADSTATE = 3,     /* called in the wrong state */
  LIBPRT_FAILED = 4        /* any other failure */
};

/* Job record of libprt_init. Keywords are NUL-terminated strings; sizes and margins in source pixels. */
typedef struct LIBPRT_JOB_PARAM {
  FILE* stream;             /* receives the printer stream */
  const char* mediaSize;
  const char* colorFormat;  /* source and printer format: COLOR or MONO */
  const char* resolution;   /* source resolution, both axes */
  const char* highSpeed;
  const char* bin;
  const char* mediaType;
  const char* level;
  int32_t leftMargin;
  int32_t topMargin;
  int32_t paperWidth;
  int32_t paperLength;
  int32_t printAreaWidth;
  int32_t printAreaLength;
  const char* weave;        /* weave request OFF, ON or SUPER, read by the models that offer the choice */
} LIBPRT_JOB_PARAM;

/* Page record of libprt_page_init. */
typedef struct LIBPRT_PAGE_PARAM {
  const char* colorMode;
  const char* halftone;
  int32_t colorAdjust[6]; /* brightness, contrast, saturation, red, green, blue; each -50..50 */
} LIBPRT_PAGE_PARAM;

/* One band of host pixels, lines top to bottom; rewritten in place during libprt_out. */
typedef struct LIBPRT_BAND {
  int32_t width;  /* pixels per line */
  int32_t stride; /* bytes from one line to the next */
  int32_t lines;
  unsigned char* pixels;
} LIBPRT_BAND;

/* One attribute byte per pixel of a band: lines `stride` bytes apart; a stride of 0 gives the whole band
   the attribute of the first byte. */
typedef struct LIBPRT_ATTR_BITMAP {
  int32_t stride;
  unsigned char* pixels;
} LIBPRT_ATTR_BITMAP;

/* A band with its attribute plane, for libprt_out_at. Without an attribute record the band goes on
   without attributes. */
typedef struct LIBPRT_ATTR_BAND {
  int32_t width;  /* pixels per line */
  int32_t stride; /* bytes from one line to the next */
  int32_t lines;
  unsigned char* pixels;
  const LIBPRT_ATTR_BITMAP* attributes;
} LIBPRT_ATTR_BAND;

/* Opaque job handle. */
typedef struct LIBPRT_HANDLE LIBPRT_HANDLE;

/* Local time as the host reports it to the plug-ins that import GetLocalTime. */
typedef struct LIBPRT_LOCALTIME {
  uint16_t year;  /* four digits */
  uint16_t month; /* 1..12 */
  uint16_t dayOfWeek;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
} LIBPRT_LOCALTIME;

LIBPRT_API int libprt_init(LIBPRT_HANDLE** handle, const LIBPRT_JOB_PARAM* job);
LIBPRT_API int libprt_page_init(LIBPRT_HANDLE* handle, const LIBPRT_PAGE_PARAM* page);
LIBPRT_API int libprt_out(LIBPRT_HANDLE* handle, const LIBPRT_BAND* band);
LIBPRT_API int libprt_page_end(LIBPRT_HANDLE* handle, int abort);
/* libprt_out with an attribute plane (photo or graphics per pixel, read on colour mode AUTO); exported by
   the plug-ins that take one. */
LIBPRT_API int libprt_out_at(LIBPRT_HANDLE* handle, const LIBPRT_ATTR_BAND* band);
LIBPRT_API int libprt_end(LIBPRT_HANDLE* handle);

/* Provided by the host for plug-ins that import it (plugin_a, plugin_h). */
void GetLocalTime(LIBPRT_LOCALTIME* time);

#ifdef __cplusplus
}
#endif

#endif
