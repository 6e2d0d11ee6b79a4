/*
 * Loads a printer plug-in with dlopen, binds its exports into a PluginApi, and drives one print
 * job through them. runJob calls init once. For each page it calls pageInit, then out or outAt
 * once per band of lines drawn from that page's LineSource, then pageEnd. It calls end whenever
 * init handed out a handle. The first failure stops the job and fills the JobResult with the
 * export's name, its code and a readable message, and the cleanup calls that follow never replace
 * it. Band buffers are allocated once per job and redrawn before every band.
 */
#include "driver.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace host {
namespace {

// Looks up one export and stores it as a function pointer of type F; when the symbol is absent, fn
// is left untouched and error names the missing export. Pending dlerror state is cleared before
// the lookup.
template <typename F>
bool bind(void* library, const char* name, F& fn, std::string& error) {
  dlerror();
  void* symbol = dlsym(library, name);
  if (!symbol) {
    error = std::string("the plug-in does not export ") + name;
    return false;
  }
  fn = reinterpret_cast<F>(symbol);
  return true;
}

// "CALL failed [on WHERE] with code N: meaning [(detail)]".
std::string callFailure(const char* call, int code, const std::string& where, const std::string& meaning,
                        const std::string& detail) {
  std::string m = std::string(call) + " failed";
  if (!where.empty()) m += " on " + where;
  // An empty meaning falls back to the generic text for the code, so callFailure("libprt_out",
  // code, "page 1 of 2", "", "") reads "libprt_out failed on page 1 of 2 with code N: " followed
  // by exportCodeMeaning(N).
  m += " with code " + std::to_string(code) + ": " + (meaning.empty() ? exportCodeMeaning(code) : meaning);
  if (!detail.empty()) m += " (" + detail + ")";
  return m;
}

// Names every job value handed to libprt_init, so an unsupported-combination message shows exactly
// what was tried.
std::string jobKeywords(const Options& o) {
  return "media size " + o.mediaSize + ", format " + o.colorFormat + ", resolution " +
         std::to_string(o.resolution) + ", high speed " + o.highSpeed + ", bin " + o.bin + ", media type " +
         o.mediaType + ", level " + o.level;
}

// The page counterpart of jobKeywords: the two values libprt_page_init receives that the user
// picked by keyword.
std::string pageKeywords(const Options& o) { return "colour mode " + o.colorMode + ", halftone " + o.halftone; }

// Pages are counted from zero in the job loop but named from one: page 0 of 3 reads "page 1 of 3".
std::string pageName(int page, int pages) {
  return "page " + std::to_string(page + 1) + " of " + std::to_string(pages);
}

}  // namespace

// Returns a plug-in with all five required exports bound, or null with error set. Once dlopen
// succeeds, the unique_ptr owns the handle, so every early return closes the library through the
// destructor. The optional libprt_out_at stays null when absent.
std::unique_ptr<Plugin> Plugin::load(const std::string& path, std::string& error) {
  // A path without a slash would make dlopen search the library path instead of the file named.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // The constructor is private, so std::make_unique cannot reach it and plain new is used instead.
  std::unique_ptr<Plugin> plugin(new Plugin);
  // The plug-in stays mapped after dlclose: its C++ runtime keeps one allocation for the life of the
  // module, which would read as a leak once the module were gone.
  plugin->library_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather than in
  // the middle of a job. dlerror is read at once because the next dl call would replace its
  // message.
  if (!plugin->library_) {
    const char* why = dlerror();
    error = "cannot load plug-in " + path + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  PluginApi& a = plugin->api_;
  if (!bind(plugin->library_, "libprt_init", a.init, error) ||
      !bind(plugin->library_, "libprt_page_init", a.pageInit, error) ||
      !bind(plugin->library_, "libprt_out", a.out, error) ||
      !bind(plugin->library_, "libprt_page_end", a.pageEnd, error) ||
      !bind(plugin->library_, "libprt_end", a.end, error)) {
    // The binding error already names the export; the path is put in front so the user knows which
    // file lacked it.
    error = path + ": " + error;
    return nullptr;
  }
  // Optional: the band export with an attribute plane.
  a.outAt = reinterpret_cast<decltype(a.outAt)>(dlsym(plugin->library_, "libprt_out_at"));
  return plugin;
}

// With RTLD_NODELETE, dlclose only drops the reference and leaves the module mapped.
Plugin::~Plugin() {
  if (library_) dlclose(library_);
}

std::string exportCodeMeaning(int code) {
  switch (code) {
    case LIBPRT_OK: return "success";
    case LIBPRT_NOMEM: return "out of memory";
    case LIBPRT_UNSUPPORTED:
      return "not supported (a keyword is not in the plug-in's lists, no print mode matches the "
             "combination, or the halftone is not allowed)";
    case LIBPRT_BADSTATE: return "called in the wrong state";
    case LIBPRT_FAILED: return "failure inside the plug-in";
    default: return "unknown export code";
  }
}

// The record points into the strings of o and into resolution rather than copying them, so all of
// them must stay alive and unchanged while the plug-in may read the record. The margins and sizes
// are copied from g as they are.
LIBPRT_JOB_PARAM jobRecord(const Options& o, const PageGeometry& g, const std::string& resolution, FILE* stream) {
  LIBPRT_JOB_PARAM job{};
  job.stream = stream;
  job.mediaSize = o.mediaSize.c_str();
  job.colorFormat = o.colorFormat.c_str();
  job.resolution = resolution.c_str();
  job.highSpeed = o.highSpeed.c_str();
  job.bin = o.bin.c_str();
  job.mediaType = o.mediaType.c_str();
  job.level = o.level.c_str();
  job.weave = o.weave.c_str();
  job.leftMargin = g.leftMargin;
  job.topMargin = g.topMargin;
  job.paperWidth = g.paperWidth;
  job.paperLength = g.paperLength;
  job.printAreaWidth = g.printAreaWidth;
  job.printAreaLength = g.printAreaLength;
  return job;
}

// The page is the printable area, not the paper. MONO gives one grey byte per pixel and any other
// format gives three.
PageFormat pageFormatFor(const Options& options, const PageGeometry& geometry) {
  PageFormat f;
  f.width = geometry.printAreaWidth;
  f.height = geometry.printAreaLength;
  f.channels = options.colorFormat == "MONO" ? 1 : 3;
  return f;
}

JobResult runJob(const PluginApi& api, const Options& o, const PageGeometry& g, FILE* stream,
                 PageProvider& pages, ProgressSink* progress) {
  JobResult result;
  const PageFormat format = pageFormatFor(o, g);
  // A media size whose margins leave nothing at this resolution stops the job before any
  // allocation or plug-in call, with failedCall left null.
  if (format.width <= 0 || format.height <= 0) {
    result.message = "media size " + o.mediaSize + " leaves no printable area at " +
                     std::to_string(o.resolution) + " pixels per inch";
    return result;
  }
  const int pageCount = pages.pageCount();
  // Clamped to the page: a band height of 64 on a 40-line page gives 40, and 0 or a negative value
  // gives 1.
  const int bandHeight = std::max(1, std::min(o.bandHeight, format.height));
  // One spare pixel closes every line: when two source pixels make one printer dot, the plug-in reads
  // the pixel after an odd-length run.
  const size_t stride = (static_cast<size_t>(format.width) + 1) * static_cast<size_t>(format.channels);
  // On colour mode AUTO a plug-in that takes an attribute plane gets one with every band.
  const bool attributes = api.outAt && o.colorMode == "AUTO";
  // Attribute rows carry the same spare position as pixel rows. For a width of 1000 in RGB, stride
  // is 3003 bytes and attrStride is 1001.
  const size_t attrStride = static_cast<size_t>(format.width) + 1;
  std::vector<uint8_t> scratch, attrPlane;
  // Both buffers are sized for a full band once and reused for every band of every page. A failed
  // allocation becomes a message instead of an escaping exception.
  try {
    scratch.resize(stride * static_cast<size_t>(bandHeight));
    if (attributes) attrPlane.resize(attrStride * static_cast<size_t>(bandHeight));
  } catch (const std::bad_alloc&) {
    result.message = "out of memory for a band of " + std::to_string(bandHeight) + " lines";
    return result;
  }

  // Kept as a local for the whole job because the job record points into this string.
  const std::string resolution = std::to_string(o.resolution);
  const LIBPRT_JOB_PARAM job = jobRecord(o, g, resolution, stream);

  LIBPRT_PAGE_PARAM page{};
  page.colorMode = o.colorMode.c_str();
  page.halftone = o.halftone.c_str();
  for (int i = 0; i < 6; ++i) page.colorAdjust[i] = o.colorAdjust[i];

  LIBPRT_HANDLE* handle = nullptr;
  // init may hand back a handle even when it fails, so the failure path below still releases it.
  int code = api.init(&handle, &job);
  if (code != LIBPRT_OK) {
    result.failedCall = "libprt_init";
    result.code = code;
    result.message =
        code == LIBPRT_UNSUPPORTED
            ? callFailure("libprt_init", code, "",
                          "a job keyword is not in the plug-in's lists, or no print mode matches the combination",
                          jobKeywords(o))
            : callFailure("libprt_init", code, "", "", "");
    if (handle) api.end(handle);  // the handle is released even when the job could not be set up
    return result;
  }

  // Computed in 64 bits because the page count times the height can exceed an int.
  const int64_t linesTotal = int64_t{pageCount} * format.height;
  std::string failure;
  // The loop also tests failure, so once any step fails no further page is started.
  for (int p = 0; p < pageCount && failure.empty(); ++p) {
    std::string error;
    // A page that cannot be opened stops the job before libprt_page_init, so no page is open and
    // pageEnd is not called for it.
    std::unique_ptr<LineSource> source = pages.openPage(p, format, error);
    if (!source) {
      failure = "cannot print " + pageName(p, pageCount) + ": " + error;
      break;
    }
    code = api.pageInit(handle, &page);
    if (code != LIBPRT_OK) {
      result.failedCall = "libprt_page_init";
      result.code = code;
      failure = code == LIBPRT_UNSUPPORTED
                    ? callFailure("libprt_page_init", code, pageName(p, pageCount),
                                  "the halftone is not in the plug-in's list or not allowed with this print mode",
                                  pageKeywords(o))
                    : callFailure("libprt_page_init", code, pageName(p, pageCount), "", "");
      break;
    }
    int band = 0;
    // The last band may be shorter: a height of 100 with bands of 32 gives bands at 0, 32, 64 and
    // 96 holding 32, 32, 32 and 4 lines.
    for (int y = 0; y < format.height; y += bandHeight, ++band) {
      const int lines = std::min(bandHeight, format.height - y);
      // The plug-in rewrites the band in place, so every band is drawn afresh.
      for (int i = 0; i < lines; ++i) {
        uint8_t* line = scratch.data() + static_cast<size_t>(i) * stride;
        source->renderLine(y + i, line);
        // The spare pixel at the end of each line is made white, 255 in every channel.
        std::memset(line + stride - format.channels, 255, static_cast<size_t>(format.channels));
      }
      const char* call = "libprt_out";
      if (attributes) {
        for (int i = 0; i < lines; ++i)
          source->renderAttributes(y + i, format.width, attrPlane.data() + static_cast<size_t>(i) * attrStride);
        const LIBPRT_ATTR_BITMAP plane{static_cast<int32_t>(attrStride), attrPlane.data()};
        // Rows are stride bytes apart, so the plug-in is told width pixels but steps over the
        // spare pixel between lines.
        const LIBPRT_ATTR_BAND b{format.width, static_cast<int32_t>(stride), lines, scratch.data(), &plane};
        call = "libprt_out_at";
        code = api.outAt(handle, &b);
      } else {
        const LIBPRT_BAND b{format.width, static_cast<int32_t>(stride), lines, scratch.data()};
        code = api.out(handle, &b);
      }
      if (code != LIBPRT_OK) {
        result.failedCall = call;
        result.code = code;
        failure = callFailure(call, code,
                              pageName(p, pageCount) + ", band " + std::to_string(band + 1) + " (lines " +
                                  std::to_string(y) + "-" + std::to_string(y + lines - 1) + ")",
                              "", "");
        break;
      }
      if (progress) progress->update(p, pageCount, int64_t{p} * format.height + y + lines, linesTotal);
    }
    if (!failure.empty()) {
      // Passing 1 aborts the page. Its return code is ignored, so result.failedCall and code keep
      // naming the output call.
      api.pageEnd(handle, 1);  // abort the page; the failure already reported is the one that counts
      break;
    }
    // Passing 0 ends the page normally. If this call fails, the page is not counted as printed.
    code = api.pageEnd(handle, 0);
    if (code != LIBPRT_OK) {
      result.failedCall = "libprt_page_end";
      result.code = code;
      failure = callFailure("libprt_page_end", code, pageName(p, pageCount), "", "");
      break;
    }
    ++result.pagesPrinted;
  }
  // Reached on every path past a successful init, including after failures. The code end returns
  // is reported only when nothing failed earlier.
  code = api.end(handle);
  if (failure.empty() && code != LIBPRT_OK) {
    result.failedCall = "libprt_end";
    result.code = code;
    failure = callFailure("libprt_end", code, "", "", "");
  }
  // finish is called whether the job succeeded or not, but the early returns before this point
  // skip it.
  if (progress) progress->finish();
  result.ok = failure.empty();
  result.message = failure;
  return result;
}

}  // namespace host
