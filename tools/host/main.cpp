// prt-host: prints images, or a sample chart, through a printer plug-in into a printer-stream file.
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "driver.h"
#include "image.h"
#include "local_time.h"
#include "media.h"
#include "options.h"
#include "progress.h"
#include "sources.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "prt-host: %s\n", message.c_str());
  return 1;
}

int run(int argc, char** argv) {
  host::Options options;
  std::string error;
  if (!host::parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "prt-host: %s\nTry 'prt-host --help'.\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(host::usageText().c_str(), stdout);
    return 0;
  }
  host::useFixedLocalTime(options.fixedTime);
  const host::PageGeometry geometry =
      host::computeGeometry(*host::findMediaSize(options.mediaSize), options.resolution);

  // A bad image stops the job before any byte is written.
  for (const std::string& path : options.inputs) {
    host::Image image;
    if (!host::readImage(path, image, error)) return fail(path + ": " + error);
  }

  std::unique_ptr<host::Plugin> plugin = host::Plugin::load(options.plugin, error);
  if (!plugin) return fail(error);

  FILE* out = std::fopen(options.output.c_str(), "wb");
  if (!out) return fail("cannot create " + options.output + ": " + std::strerror(errno));

  std::unique_ptr<host::PageProvider> pages;
  if (options.inputs.empty())
    pages.reset(new host::ChartPages);
  else
    pages.reset(new host::ImagePages(options.inputs, options.resolution, options.dpi, options.filter));

  const bool terminal = isatty(fileno(stderr)) != 0;
  host::TerminalProgress bar(stderr);
  const host::JobResult result =
      host::runJob(plugin->api(), options, geometry, out, *pages, terminal ? &bar : nullptr);

  bool writeFailed = std::ferror(out) != 0;
  const off_t bytes = ftello(out);
  if (std::fclose(out) != 0) writeFailed = true;
  if (!result.ok) return fail(result.message);
  if (writeFailed) return fail("writing " + options.output + " failed");
  if (terminal)
    std::fprintf(stderr, "prt-host: %d page%s, %lld bytes written to %s\n", result.pagesPrinted,
                 result.pagesPrinted == 1 ? "" : "s", static_cast<long long>(bytes), options.output.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
}
