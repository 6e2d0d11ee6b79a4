// Loads a built plug-in with dlopen, as a host does, and runs jobs through its exports.
#pragma once
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "libprt.h"
#include "entry_points.h"

class Plugin {
 public:
  // `scope`: RTLD_LOCAL, or RTLD_GLOBAL as some hosts load their plug-ins.
  explicit Plugin(const std::string& name, int scope = RTLD_LOCAL) {
    const std::string path = std::string(LIBPRT_PLUGIN_DIR) + "/" + name + ".so";
    // Kept mapped after dlclose: the C++ runtime inside a plug-in holds a small allocation for its whole
    // life, which would otherwise read as a leak once the module is gone.
    handle_ = dlopen(path.c_str(), RTLD_NOW | scope | RTLD_NODELETE);
    if (!handle_) {
      error_ = dlerror();
      return;
    }
    init = reinterpret_cast<decltype(init)>(dlsym(handle_, "libprt_init"));
    page_init = reinterpret_cast<decltype(page_init)>(dlsym(handle_, "libprt_page_init"));
    out = reinterpret_cast<decltype(out)>(dlsym(handle_, "libprt_out"));
    page_end = reinterpret_cast<decltype(page_end)>(dlsym(handle_, "libprt_page_end"));
    end = reinterpret_cast<decltype(end)>(dlsym(handle_, "libprt_end"));
    out_at = reinterpret_cast<decltype(out_at)>(dlsym(handle_, "libprt_out_at"));  // null where not exported
    if (!init || !page_init || !out || !page_end || !end) error_ = "missing export";
  }
  ~Plugin() {
    if (handle_) dlclose(handle_);
  }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  EntryPoints entryPoints() const { return {init, page_init, out, page_end, end, out_at}; }

  int (*init)(LIBPRT_HANDLE**, const LIBPRT_JOB_PARAM*) = nullptr;
  int (*page_init)(LIBPRT_HANDLE*, const LIBPRT_PAGE_PARAM*) = nullptr;
  int (*out)(LIBPRT_HANDLE*, const LIBPRT_BAND*) = nullptr;
  int (*page_end)(LIBPRT_HANDLE*, int) = nullptr;
  int (*end)(LIBPRT_HANDLE*) = nullptr;
  int (*out_at)(LIBPRT_HANDLE*, const LIBPRT_ATTR_BAND*) = nullptr;

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// A stream in memory whose bytes can be looked at between calls.
struct Memory {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  Memory() = default;
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;
  ~Memory() {
    if (f) std::fclose(f);
    std::free(buffer);
  }
  size_t Sent() {
    std::fflush(f);
    return size;
  }
  std::string Bytes() {
    std::fflush(f);
    return std::string(buffer, size);
  }
};

// An A4 job at 360 dpi on plain paper, as a host would fill it.
inline LIBPRT_JOB_PARAM DefaultJob(FILE* stream) {
  return LIBPRT_JOB_PARAM{stream, "A4", "COLOR", "360", "OFF", "AUTO", "PLAIN", "STD",
                          42, 42, 2976, 4209, 2892, 4000, "OFF"};
}
