// The five entry points of a plug-in: a loaded library's, or a profile's bound in a test program.
#pragma once
#include "libprt.h"

struct EntryPoints {
  int (*init)(LIBPRT_HANDLE**, const LIBPRT_JOB_PARAM*);
  int (*page_init)(LIBPRT_HANDLE*, const LIBPRT_PAGE_PARAM*);
  int (*out)(LIBPRT_HANDLE*, const LIBPRT_BAND*);
  int (*page_end)(LIBPRT_HANDLE*, int);
  int (*end)(LIBPRT_HANDLE*);
  int (*out_at)(LIBPRT_HANDLE*, const LIBPRT_ATTR_BAND*) = nullptr;  // where the plug-in exports it
};
