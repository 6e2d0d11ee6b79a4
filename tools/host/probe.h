// What a plug-in prints, found by asking it: libprt_init, and libprt_page_init for the halftones, with
// the printer stream going to memory. The keyword lists tell which words to try; the plug-in alone
// says which combinations open a job.
#pragma once
#include <string>
#include <vector>

#include "driver.h"
#include "options.h"

namespace host {

// The job keywords that choose a print mode.
struct ModeKeywords {
  std::string format, resolution, mediaType, level, highSpeed;
};

struct PrintMode {
  ModeKeywords keywords;
  std::vector<std::string> halftones;  // halftone keywords libprt_page_init takes with this mode
};

ModeKeywords modeKeywordsOf(const Options& options);

// libprt_init's code for a job with these options; an opened job is ended at once.
int tryJob(const PluginApi& api, const Options& options);

// Every combination of the listed formats, resolutions, media types, levels and high-speed settings
// for which libprt_init opens a job with the media size and bin of `base`, in the lists' order; with
// the halftones each takes when `withHalftones`.
std::vector<PrintMode> findPrintModes(const PluginApi& api, const Options& base, bool withHalftones);

// What --list-modes prints.
std::string modeTable(const std::vector<PrintMode>& modes, const Options& base);

// Why libprt_init refused the job of `options` with code 2, in lines for the user: the keywords that
// no print mode takes, or, when each is taken in some mode, the nearest combinations that print.
std::string explainJobRefusal(const PluginApi& api, const Options& options);

// The halftones that the print mode of `options` takes, when libprt_page_init refused its halftone.
std::string explainHalftoneRefusal(const PluginApi& api, const Options& options);

}  // namespace host
