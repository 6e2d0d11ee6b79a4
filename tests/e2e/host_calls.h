// How a host reaches a plug-in in the end-to-end tests: the five calls of its exports, or plugin_i's
// C-level job entry points behind the same five.
#pragma once
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "entry_points.h"
#include "libprt.h"
#include "plugin_i.h"
#include "print_record.h"

namespace plugin_i {
class CTarn;  // its job object, opaque to a host of its C-level entry points
}

struct Calls {
  std::function<int(LIBPRT_HANDLE**, const LIBPRT_JOB_PARAM*)> init;
  std::function<int(LIBPRT_HANDLE*, const LIBPRT_PAGE_PARAM*)> page_init;
  std::function<int(LIBPRT_HANDLE*, const LIBPRT_BAND*)> out;
  std::function<int(LIBPRT_HANDLE*, int)> page_end;
  std::function<int(LIBPRT_HANDLE*)> end;

  Calls() = default;
  Calls(const EntryPoints& e)  // NOLINT: every set of exports is a host's calls
      : init(e.init), page_init(e.page_init), out(e.out), page_end(e.page_end), end(e.end) {}
};

// The value of `keyword` in one of a profile's keyword lists; -1 when it holds none.
inline int KeywordValue(const ModelProfile& p, int list, const char* keyword) {
  for (const CONV_ENTRY* e = p.keywordLists[list]; keyword && e && e->name; ++e)
    if (std::string(e->name) == keyword) return e->value;
  return -1;
}

// Fills the settings record a job opens with from the host's job parameters; false refuses the job.
using PluginISettingsOf = std::function<bool(const LIBPRT_JOB_PARAM&, plugin_i::tagPRTSTRUCT3&)>;

// plugin_i's C-level job entry points, called through their own types (a call through any other function
// type is undefined): the job opens with the record `settings` makes, pages open with the page record
// libprt_page_init would make, and end with TerminatePage (the exports end them with TerminatePageEx).
// Empty when the loaded plug-in lacks them.
inline Calls PluginICEntryPoints(PluginISettingsOf settings) {
  void* so = dlopen((std::string(LIBPRT_PLUGIN_DIR) + "/plugin_i.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!so) return {};
  using plugin_i::CTarn;
  const auto initJob = reinterpret_cast<int (*)(CTarn**, const void*, tagOPTION*)>(dlsym(so, "InitJob"));
  const auto initPage = reinterpret_cast<int (*)(CTarn*, tagHTSTRUCT3*)>(dlsym(so, "InitPage"));
  const auto bandOut = reinterpret_cast<int (*)(CTarn*, const tagRECT*, tagBANDBMP*, tagBANDBMP*, const tagRECT*,
                                                void*)>(dlsym(so, "BandOut"));
  const auto terminatePage = reinterpret_cast<int (*)(CTarn*)>(dlsym(so, "TerminatePage"));
  const auto destroyJob = reinterpret_cast<int (*)(CTarn*)>(dlsym(so, "DestroyJob"));
  dlclose(so);  // the test's Plugin keeps it loaded
  if (!initJob || !initPage || !bandOut || !terminatePage || !destroyJob) return {};
  const auto job = [](LIBPRT_HANDLE* h) { return reinterpret_cast<CTarn*>(h); };
  Calls calls;
  calls.init = [initJob, settings](LIBPRT_HANDLE** h, const LIBPRT_JOB_PARAM* p) -> int {
    plugin_i::tagPRTSTRUCT3 record{};
    if (!settings(*p, record)) return LIBPRT_UNSUPPORTED;
    tagOPTION options{};
    options.callback = [](void* stream, char* data, unsigned length) -> int {
      return std::fwrite(data, 1, length, static_cast<FILE*>(stream)) == length ? 1 : 0;
    };
    options.context = p->stream;
    CTarn* j = nullptr;
    const int r = initJob(&j, &record, &options);
    *h = reinterpret_cast<LIBPRT_HANDLE*>(j);
    return r;
  };
  calls.page_init = [initPage, job](LIBPRT_HANDLE* h, const LIBPRT_PAGE_PARAM* p) {
    const ModelProfile& profile = plugin_i::profile;
    tagHTSTRUCT3 page{};
    page.version = 1;
    page.colorMode = KeywordValue(profile, LIST_COLOR_MODE, p->colorMode);
    page.halftone = KeywordValue(profile, LIST_HALFTONE, p->halftone);
    page.gamma = profile.pageGamma;
    std::copy_n(p->colorAdjust, 6, page.colorAdjust);
    return initPage(job(h), &page);
  };
  calls.out = [bandOut, job](LIBPRT_HANDLE* h, const LIBPRT_BAND* b) {
    const tagRECT rect{0, 0, b->width, b->lines};
    tagBANDBMP pixels{b->stride, b->pixels};
    return bandOut(job(h), &rect, &pixels, nullptr, &rect, nullptr);
  };
  calls.page_end = [terminatePage, job](LIBPRT_HANDLE* h, int) { return terminatePage(job(h)); };
  calls.end = [destroyJob, job](LIBPRT_HANDLE* h) { return destroyJob(job(h)); };
  return calls;
}
