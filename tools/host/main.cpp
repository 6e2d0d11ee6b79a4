// prt-host: prints images, or a sample chart, through a printer plug-in into a printer-stream file.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "driver.h"
#include "image.h"
#include "local_time.h"
#include "media.h"
#include "options.h"
#include "output.h"
#include "probe.h"
#include "progress.h"
#include "sources.h"

namespace {

const char kVersion[] = "prt-host 1.0\n";

// Prints each line of `message` as one of the program's; lines that begin with blanks continue the one
// before.
void report(const std::string& message) {
  // Splits on newlines; a final newline adds no empty line, and an empty message prints nothing.
  // "a\n  b" prints "prt-host: a" then "  b".
  size_t start = 0;
  while (start < message.size()) {
    size_t end = message.find('\n', start);
    if (end == std::string::npos) end = message.size();
    const std::string line = message.substr(start, end - start);
    std::fprintf(stderr, "%s%s\n", line.compare(0, 2, "  ") == 0 ? "" : "prt-host: ", line.c_str());
    start = end + 1;
  }
}

// Returns 1, the exit status of a failed job, so callers can write return fail(...).
int fail(const std::string& message) {
  report(message);
  return 1;
}

// One decimal place: 720 pixels at 360 pixels per inch gives "2.0". parseOptions keeps the
// resolution at 1 or more.
std::string inches(double pixels, int resolution) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", pixels / resolution);
  return text;
}

// Warns when --dpi leaves less than half of an image on the page.
void warnIfMostlyCropped(const std::string& path, const host::Image& image, const host::Options& o,
                         const host::PageFormat& format) {
  // A dpi of 0 means the image is fitted to the page, so nothing is cropped.
  if (o.dpi <= 0) return;
  const host::Placement placed = host::placeImage(image.width, image.height, format, o.resolution, o.dpi);
  const double share = host::visibleShare(placed, format);
  if (share >= 0.5) return;
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.3g%%", 100.0 * share);
  report("warning: " + path + " at --dpi " + std::to_string(o.dpi) + " is " + inches(placed.width, o.resolution) +
         " x " + inches(placed.height, o.resolution) + " inches; the printable area of " +
         inches(format.width, o.resolution) + " x " + inches(format.height, o.resolution) + " inches shows " + percent +
         " of it (a larger --dpi makes it smaller; without --dpi it is fitted to the page)");
}

// Exit status 2 for a bad command line, 0 for --help, --version or a printed job, and 1 for a
// failed job or when --list-modes finds no mode.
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
  if (options.version) {
    std::fputs(kVersion, stdout);
    return 0;
  }
  // A closed pipe or a file-size limit fails the write, which is then reported with its reason.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Set before either place below that loads the plug-in.
  host::useFixedLocalTime(options.fixedTime);
  // Dereferencing is sound because parseOptions accepts only sizes findMediaSize knows, and the
  // default A4 is one of them.
  const host::PageGeometry geometry =
      host::computeGeometry(*host::findMediaSize(options.mediaSize), options.resolution);

  if (options.listModes) {
    std::unique_ptr<host::Plugin> plugin = host::Plugin::load(options.plugin, error);
    if (!plugin) return fail(error);
    // Lists modes without opening any output or reading any image.
    const std::vector<host::PrintMode> modes = host::findPrintModes(plugin->api(), options, true);
    std::fputs(host::modeTable(modes, options).c_str(), stdout);
    return modes.empty() ? 1 : 0;
  }

  // A bad image stops the job before any byte is written.
  const host::PageFormat format = host::pageFormatFor(options, geometry);
  // Each image is read here only to check it and to warn; the pages are built later from
  // options.inputs.
  for (const std::string& path : options.inputs) {
    host::Image image;
    if (!host::readImage(path, image, error)) return fail(path + ": " + error);
    // A format without area gives nothing to measure the image against.
    if (format.width > 0 && format.height > 0) warnIfMostlyCropped(path, image, options, format);
  }

  std::unique_ptr<host::Plugin> plugin = host::Plugin::load(options.plugin, error);
  if (!plugin) return fail(error);

  std::unique_ptr<host::Output> output = host::Output::open(options.output, error);
  if (!output) return fail(error);

  std::unique_ptr<host::PageProvider> pages;
  if (options.inputs.empty())
    pages.reset(new host::ChartPages);
  else
    pages.reset(new host::ImagePages(options.inputs, options.resolution, options.dpi, options.filter));

  // The progress bar and the closing summary appear only when stderr is a terminal.
  const bool terminal = isatty(fileno(stderr)) != 0;
  host::TerminalProgress bar(stderr);
  const host::JobResult result =
      host::runJob(plugin->api(), options, geometry, output->stream(), *pages, terminal ? &bar : nullptr);

  if (!result.ok) {
    std::string message = result.message;
    // failedCall may be null; an empty string lets the comparisons below run.
    const std::string calledAs = result.failedCall ? result.failedCall : "";
    if (!output->writeError().empty()) {
      // The plug-in stopped because its stream could not be written: that is the reason to give.
      message = "cannot write to " + output->name() + ": " + output->writeError();
      if (output->bytesWritten() > 0) message += " (after " + std::to_string(output->bytesWritten()) + " bytes)";
    } else if (calledAs == "libprt_init" && result.code == LIBPRT_UNSUPPORTED) {
      message += "\n" + host::explainJobRefusal(plugin->api(), options);
    } else if (calledAs == "libprt_page_init" && result.code == LIBPRT_UNSUPPORTED) {
      message += "\n" + host::explainHalftoneRefusal(plugin->api(), options);
    }
    // What abandon reports about the target becomes the message's last line.
    return fail(message + "\n" + output->abandon());
  }
  if (!output->finish(error)) return fail(error + "\n" + output->abandon());
  const uint64_t bytes = output->bytesWritten();
  // The summary is printed only on a terminal.
  if (terminal)
    std::fprintf(stderr, "prt-host: %d page%s, %llu bytes written to %s\n", result.pagesPrinted,
                 result.pagesPrinted == 1 ? "" : "s", static_cast<unsigned long long>(bytes), output->name().c_str());
  return 0;
}

}  // namespace

// An allocation failure anywhere in run ends with exit status 1 and a message; other exceptions
// are not caught here.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
}
