// Loads a plug-in and drives one job through its exports, page by page and band by band.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "libprt.h"
#include "media.h"
#include "options.h"
#include "page.h"

namespace host {

struct PluginApi {
  int (*init)(LIBPRT_HANDLE**, const LIBPRT_JOB_PARAM*) = nullptr;
  int (*pageInit)(LIBPRT_HANDLE*, const LIBPRT_PAGE_PARAM*) = nullptr;
  int (*out)(LIBPRT_HANDLE*, const LIBPRT_BAND*) = nullptr;
  // Null when the plug-in takes no attribute plane.
  int (*outAt)(LIBPRT_HANDLE*, const LIBPRT_ATTR_BAND*) = nullptr;
  int (*pageEnd)(LIBPRT_HANDLE*, int) = nullptr;
  int (*end)(LIBPRT_HANDLE*) = nullptr;
};

// A loaded plug-in; unloaded when destroyed.
class Plugin {
 public:
  // Null with a message when the library cannot be loaded or lacks an export.
  static std::unique_ptr<Plugin> load(const std::string& path, std::string& error);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  const PluginApi& api() const { return api_; }

 private:
  Plugin() = default;
  void* library_ = nullptr;
  PluginApi api_;
};

// The pages of a job.
class PageProvider {
 public:
  virtual ~PageProvider() = default;
  virtual int pageCount() const = 0;
  // The source of page `index`, or null with a message.
  virtual std::unique_ptr<LineSource> openPage(int index, const PageFormat& format, std::string& error) = 0;
};

// Told after every band.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void update(int page, int pages, int64_t linesDone, int64_t linesTotal) = 0;
  virtual void finish() = 0;
};

struct JobResult {
  bool ok = false;
  std::string message;  // what went wrong; empty on success
  int pagesPrinted = 0;
  const char* failedCall = nullptr;  // the export that failed ("libprt_init", ...), or null
  int code = 0;                      // its export code
};

// What an export code means, in a few words.
std::string exportCodeMeaning(int code);

// The job record libprt_init receives for these options. `resolution` holds the resolution keyword
// the record points to, so it must outlive the record.
LIBPRT_JOB_PARAM jobRecord(const Options& options, const PageGeometry& geometry, const std::string& resolution,
                           FILE* stream);

// The page layout the plug-in receives for these options.
PageFormat pageFormatFor(const Options& options, const PageGeometry& geometry);

// Runs the whole job: libprt_init; per page libprt_page_init, libprt_out per band, libprt_page_end;
// libprt_end whenever a handle was handed out. The plug-in writes the printer stream to `stream`.
JobResult runJob(const PluginApi& api, const Options& options, const PageGeometry& geometry, FILE* stream,
                 PageProvider& pages, ProgressSink* progress);

}  // namespace host
