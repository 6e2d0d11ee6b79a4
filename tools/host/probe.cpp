/*
 * Learns which print modes a plug-in accepts by opening trial jobs whose printer stream goes to an
 * in-memory buffer, and turns a refusal into lines for the user. probeJob is the one path to the
 * plug-in: callers build Options, withMode writing a ModeKeywords into them, and any job that
 * opened is ended at once. findPrintModes tries every combination of five keyword lists.
 * explainJobRefusal narrows a refusal from the weave request to the media size and bin, then to
 * each keyword alone, then to the nearest combinations. kFields lets one loop visit all five
 * keywords through member pointers.
 */
#include "probe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "keywords.h"
#include "media.h"

namespace host {
namespace {

// The five job keywords a print mode is chosen by, with their lists.
struct Field {
  const KeywordList* list;
  // A pointer to the ModeKeywords string this field reads and writes, used as m.*f.member.
  std::string ModeKeywords::*member;
};
const Field kFields[] = {
    {&kFormats, &ModeKeywords::format},   {&kResolutions, &ModeKeywords::resolution},
    {&kMediaTypes, &ModeKeywords::mediaType}, {&kLevels, &ModeKeywords::level},
    {&kHighSpeeds, &ModeKeywords::highSpeed},
};

Options withMode(Options o, const ModeKeywords& m) {
  o.colorFormat = m.format;
  // std::atoi gives 0 for a resolution that is not a number, which probeJob then refuses without
  // calling the plug-in.
  o.resolution = std::atoi(m.resolution.c_str());
  o.mediaType = m.mediaType;
  o.level = m.level;
  o.highSpeed = m.highSpeed;
  return o;
}

// Opens a job for `o` with the stream in memory, hands the handle to `use` when the job opened, and
// ends the job. Returns libprt_init's code.
template <typename Use>
int probeJob(const PluginApi& api, const Options& o, Use use) {
  const MediaSize* media = findMediaSize(o.mediaSize);
  // An unknown media size or a resolution below 1 is refused here, before any stream or job
  // exists.
  if (!media || o.resolution < 1) return LIBPRT_UNSUPPORTED;
  char* bytes = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&bytes, &size);
  if (!memory) return LIBPRT_NOMEM;
  const std::string resolution = std::to_string(o.resolution);
  const LIBPRT_JOB_PARAM job = jobRecord(o, computeGeometry(*media, o.resolution), resolution, memory);
  LIBPRT_HANDLE* handle = nullptr;
  const int code = api.init(&handle, &job);
  if (code == LIBPRT_OK) use(handle);
  // Ending the job before closing the stream lets the plug-in finish writing into memory; the
  // buffer is freed only after fclose, as open_memstream requires.
  if (handle) api.end(handle);
  std::fclose(memory);
  std::free(bytes);
  return code;
}

std::vector<std::string> acceptedHalftones(const PluginApi& api, LIBPRT_HANDLE* handle) {
  std::vector<std::string> out;
  // Each halftone is tried with a page opened in the first colour mode and ended at once; those
  // whose page opened are kept, in list order.
  for (const char* const* h = kHalftones.words; *h; ++h) {
    LIBPRT_PAGE_PARAM page{};
    page.colorMode = kColourModes.words[0];
    page.halftone = *h;
    if (api.pageInit(handle, &page) != LIBPRT_OK) continue;
    api.pageEnd(handle, 1);
    out.push_back(*h);
  }
  return out;
}

std::string describe(const ModeKeywords& m) {
  return "format " + m.format + ", resolution " + m.resolution + ", media type " + m.mediaType + ", level " +
         m.level + ", high speed " + m.highSpeed;
}

std::string asOptions(const ModeKeywords& m) {
  return "-f " + m.format + " -r " + m.resolution + " -t " + m.mediaType + " -l " + m.level + " --high-speed " +
         m.highSpeed;
}

bool anyHas(const std::vector<PrintMode>& modes, const Field& f, const std::string& value) {
  for (const PrintMode& m : modes)
    if (m.keywords.*f.member == value) return true;
  return false;
}

// The values of one keyword that print in some mode, in the list's order, then any others.
std::string valuesThatPrint(const std::vector<PrintMode>& modes, const Field& f) {
  std::vector<std::string> seen;
  for (const char* const* w = f.list->words; *w; ++w)
    if (anyHas(modes, f, *w)) seen.push_back(*w);
  // Values off the list are then added in the order the modes show them, each once; a keyword that
  // no mode has yields none.
  for (const PrintMode& m : modes) {
    const std::string& v = m.keywords.*f.member;
    if (!listHas(*f.list, v) && std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
  }
  std::string out;
  for (const std::string& v : seen) out += (out.empty() ? "" : ", ") + v;
  return out.empty() ? "none" : out;
}

// The weave request shapes which combinations print (plugin_i), so the listing asked for carries it.
std::string weaveOption(const Options& o) { return o.weave == kWeaves.words[0] ? "" : " --weave " + o.weave; }

// The command line to rerun with --list-modes, keeping the media size, the bin and any weave
// request that shaped the result.
std::string hintForAll(const Options& o) {
  return "every combination that prints: prt-host --plugin " + o.plugin + " -m " + o.mediaSize + " --bin " + o.bin +
         weaveOption(o) + " --list-modes";
}

}  // namespace

ModeKeywords modeKeywordsOf(const Options& o) {
  return {o.colorFormat, std::to_string(o.resolution), o.mediaType, o.level, o.highSpeed};
}

int tryJob(const PluginApi& api, const Options& options) {
  return probeJob(api, options, [](LIBPRT_HANDLE*) {});
}

// One probe job per combination: with lists of 2, 3, 2, 2 and 2 words, 48 jobs are opened and
// ended.
std::vector<PrintMode> findPrintModes(const PluginApi& api, const Options& base, bool withHalftones) {
  std::vector<PrintMode> modes;
  for (const char* const* f = kFormats.words; *f; ++f)
    for (const char* const* r = kResolutions.words; *r; ++r)
      for (const char* const* t = kMediaTypes.words; *t; ++t)
        for (const char* const* l = kLevels.words; *l; ++l)
          for (const char* const* s = kHighSpeeds.words; *s; ++s) {
            PrintMode mode;
            mode.keywords = {*f, *r, *t, *l, *s};
            // The lambda writes halftones into this mode by reference, so they are present when
            // the mode is kept.
            const int code = probeJob(api, withMode(base, mode.keywords), [&](LIBPRT_HANDLE* handle) {
              if (withHalftones) mode.halftones = acceptedHalftones(api, handle);
            });
            if (code == LIBPRT_OK) modes.push_back(mode);
          }
  return modes;
}

std::string modeTable(const std::vector<PrintMode>& modes, const Options& base) {
  std::string t = base.plugin + ": " + std::to_string(modes.size()) + " combinations print on media size " +
                  base.mediaSize + " from bin " + base.bin +
                  (weaveOption(base).empty() ? "" : " with weave request " + base.weave) +
                  " (keywords are case-sensitive)\n";
  // Columns are padded to fixed widths so that the header and rows line up.
  char line[160];
  std::snprintf(line, sizeof line, "%-7s %-11s %-11s %-7s %-11s %s\n", "format", "resolution", "media type", "level",
                "high speed", "halftones");
  t += line;
  for (const PrintMode& m : modes) {
    std::string halftones;
    for (const std::string& h : m.halftones) halftones += (halftones.empty() ? "" : " ") + h;
    const ModeKeywords& k = m.keywords;
    std::snprintf(line, sizeof line, "%-7s %-11s %-11s %-7s %-11s %s\n", k.format.c_str(), k.resolution.c_str(),
                  k.mediaType.c_str(), k.level.c_str(), k.highSpeed.c_str(),
                  halftones.empty() ? "none" : halftones.c_str());
    t += line;
  }
  return t;
}

std::string explainJobRefusal(const PluginApi& api, const Options& o) {
  // A combination that prints under another weave request is refused for the weave alone.
  std::string weaves;
  // Every other weave request is tried with all other options kept; if any of them opens the job,
  // the weave alone is blamed and nothing else is probed.
  for (const char* const* w = kWeaves.words; *w; ++w) {
    if (o.weave == *w) continue;
    Options other = o;
    other.weave = *w;
    if (tryJob(api, other) == LIBPRT_OK) weaves += (weaves.empty() ? "" : ", ") + std::string(*w);
  }
  if (!weaves.empty())
    return "the print mode of " + describe(modeKeywordsOf(o)) + " takes no weave request '" + o.weave + "'" +
           (listHas(kWeaves, o.weave) ? "" : caseHint(kWeaves, o.weave)) + "; it prints with --weave " + weaves;

  // Modes found here use the user's media size and bin, so an empty result points at one of those
  // two.
  std::vector<PrintMode> modes = findPrintModes(api, o, false);
  std::string lines;
  if (modes.empty()) {
    // Nothing prints with this media size and bin: find modes with listed ones, then try the media
    // size and the bin alone in one of them.
    Options listed = o;
    listed.mediaSize = "A4";
    listed.bin = kBins.words[0];
    modes = findPrintModes(api, listed, false);
    if (modes.empty()) return "the plug-in opens no job with any of the listed keywords";
    // The first mode found is a baseline that opens with A4 and the first bin; swapping in only
    // the media size, then only the bin, shows which of the two is refused.
    const Options good = withMode(listed, modes.front().keywords);
    Options trial = good;
    trial.mediaSize = o.mediaSize;
    if (tryJob(api, trial) != LIBPRT_OK) lines += "no print mode of the plug-in takes media size " + o.mediaSize + "\n";
    trial = good;
    trial.bin = o.bin;
    if (tryJob(api, trial) != LIBPRT_OK)
      lines += "no print mode of the plug-in takes bin '" + o.bin + "'" + caseHint(kBins, o.bin) + "; bins listed: " +
               joined(kBins) + "\n";
    // When both open alone, the search goes on with the modes found under A4 and the first bin.
    if (!lines.empty()) return lines + hintForAll(listed);
  }

  // A keyword no mode found takes: a listed word never prints; a word off the lists is tried in place
  // of its own keyword in every mode found, in case the plug-in knows more words than the lists.
  const ModeKeywords want = modeKeywordsOf(o);
  for (const Field& f : kFields) {
    const std::string& value = want.*f.member;
    bool taken = anyHas(modes, f, value);
    if (!taken && !listHas(*f.list, value)) {
      for (const PrintMode& m : modes) {
        ModeKeywords k = m.keywords;
        k.*f.member = value;
        if (tryJob(api, withMode(o, k)) == LIBPRT_OK) {
          modes.push_back({k, {}});
          taken = true;
        }
      }
    }
    if (taken) continue;
    // A listed value is a known word that no mode accepts; an off-list value is reported as
    // unknown, with caseHint's suggestion.
    if (listHas(*f.list, value))
      lines += "no print mode of the plug-in takes " + std::string(f.list->setting) + " " + value;
    else
      lines += std::string(f.list->setting) + " '" + value + "' is in none of the plug-in's lists" +
               caseHint(*f.list, value);
    // Each refused keyword's line ends with the values that do print, to choose from.
    lines += "; " + std::string(f.list->plural) + " that print: " + valuesThatPrint(modes, f) + "\n";
  }
  // All refused keywords are reported together, before any search for nearest modes.
  if (!lines.empty()) return lines + hintForAll(o);

  // Every keyword prints in some mode, but not together: the modes that differ in the fewest, and for
  // a keyword those all change, the nearest modes that keep it.
  auto distance = [&](const ModeKeywords& k) {
    // Counts the keywords, 0 to 5, in which a mode differs from the request.
    int d = 0;
    for (const Field& f : kFields) d += k.*f.member != want.*f.member;
    return d;
  };
  auto nearestOf = [&](const Field* keep) {
    std::vector<PrintMode> kept;
    for (const PrintMode& m : modes)
      if (!keep || m.keywords.*keep->member == want.*keep->member) kept.push_back(m);
    // Starts from the largest possible distance, the number of keywords; with no kept modes the
    // result is empty.
    int best = static_cast<int>(sizeof kFields / sizeof kFields[0]);
    for (const PrintMode& m : kept) best = std::min(best, distance(m.keywords));
    std::vector<PrintMode> out;
    for (const PrintMode& m : kept)
      if (distance(m.keywords) == best) out.push_back(m);
    return out;
  };
  auto listed = [](const std::vector<PrintMode>& some) {
    // At most eight modes are listed, then an ellipsis line.
    const size_t kMostShown = 8;
    std::string text;
    for (size_t i = 0; i < some.size() && i < kMostShown; ++i) text += "  " + asOptions(some[i].keywords) + "\n";
    if (some.size() > kMostShown) text += "  ...\n";
    return text;
  };
  const std::vector<PrintMode> nearest = nearestOf(nullptr);
  lines = "no print mode matches " + describe(want) + "; the nearest combinations that print:\n" + listed(nearest);
  // For each wanted keyword that no nearest mode keeps, a second search limited to modes that keep
  // it shows what else would have to change: if the nearest modes all change the level, the
  // closest modes with the wanted level follow.
  for (const Field& f : kFields)
    if (!anyHas(nearest, f, want.*f.member))
      lines += "the nearest with " + std::string(f.list->setting) + " " + want.*f.member + ":\n" + listed(nearestOf(&f));
  return lines + hintForAll(o);
}

std::string explainHalftoneRefusal(const PluginApi& api, const Options& o) {
  std::vector<std::string> halftones;
  // The code of probeJob is not checked: if the job does not open, no halftone is gathered and the
  // answer reads none.
  probeJob(api, o, [&](LIBPRT_HANDLE* handle) { halftones = acceptedHalftones(api, handle); });
  std::string list;
  for (const std::string& h : halftones) list += (list.empty() ? "" : ", ") + h;
  return "the print mode of " + describe(modeKeywordsOf(o)) + " takes the halftones: " + (list.empty() ? "none" : list);
}

}  // namespace host
