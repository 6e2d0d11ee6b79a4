/*
 * Parses the command line into Options by way of a table of long and short option names.
 * parseOptions separates options from input paths, finds each option's spec, collects its value
 * from the same or the next argument, and hands it to apply, which checks and stores it. Parsing
 * stops early at --help or --version; otherwise a plug-in path is required. usageText is assembled
 * from the same keyword lists and media table the checks use.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "keywords.h"
#include "media.h"

namespace host {

// The index an adjustment option gets in apply is its offset from Opt::Adjust0, so this order, the
// enum's order and Options::colorAdjust must match.
const char* const kAdjustNames[6] = {"brightness", "contrast", "saturation", "red", "green", "blue"};

namespace {

// The upper bound for both --resolution and --dpi.
constexpr int kMaxResolution = 2880;
constexpr int kMaxBandHeight = 4096;

// Accepts only a base-10 number taking up the whole text, within lo..hi inclusive; strtol skips
// leading blanks and takes a sign, so " 5" and "+5" pass and "5x" fails. errno is cleared first so
// an out-of-range strtol result is caught. On failure `out` is left unchanged.
bool parseInt(const std::string& text, long lo, long hi, int& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

// Adjust0 to Adjust5 must stay consecutive: apply subtracts Adjust0 to index colorAdjust.
enum class Opt {
  Plugin, Output, MediaSize, Format, Resolution, HighSpeed, Weave, Bin, MediaType, Level, ColorMode,
  Halftone, Adjust0, Adjust1, Adjust2, Adjust3, Adjust4, Adjust5, BandHeight, Dpi, Scale,
  FixedTime, Help, Version, ListModes
};

struct OptSpec {
  const char* longName;
  char shortName;  // 0: none
  bool takesValue;
  Opt id;
};

// Two long names lead to ColorMode; each short letter appears at most once, so findShort's first
// match is the only one.
const OptSpec kOptions[] = {
    {"plugin", 'p', true, Opt::Plugin},
    {"output", 'o', true, Opt::Output},
    {"media-size", 'm', true, Opt::MediaSize},
    {"format", 'f', true, Opt::Format},
    {"resolution", 'r', true, Opt::Resolution},
    {"high-speed", 0, true, Opt::HighSpeed},
    {"weave", 0, true, Opt::Weave},
    {"bin", 0, true, Opt::Bin},
    {"media-type", 't', true, Opt::MediaType},
    {"level", 'l', true, Opt::Level},
    {"colour-mode", 'c', true, Opt::ColorMode},
    {"color-mode", 0, true, Opt::ColorMode},
    {"halftone", 0, true, Opt::Halftone},
    {"brightness", 0, true, Opt::Adjust0},
    {"contrast", 0, true, Opt::Adjust1},
    {"saturation", 0, true, Opt::Adjust2},
    {"red", 0, true, Opt::Adjust3},
    {"green", 0, true, Opt::Adjust4},
    {"blue", 0, true, Opt::Adjust5},
    {"band-height", 'b', true, Opt::BandHeight},
    {"dpi", 0, true, Opt::Dpi},
    {"scale", 0, true, Opt::Scale},
    {"fixed-time", 0, false, Opt::FixedTime},
    {"help", 'h', false, Opt::Help},
    {"version", 0, false, Opt::Version},
    {"list-modes", 0, false, Opt::ListModes},
};

// Names must match exactly: abbreviations such as --plug are unknown options.
const OptSpec* findLong(const std::string& name) {
  for (const OptSpec& s : kOptions)
    if (name == s.longName) return &s;
  return nullptr;
}

const OptSpec* findShort(char c) {
  for (const OptSpec& s : kOptions)
    if (s.shortName == c) return &s;
  return nullptr;
}

std::string displayName(const OptSpec& s) { return std::string("--") + s.longName; }

// Checks `value` for the option and stores it in `o`; on a bad value it returns false with `error`
// set and leaves the field as it was. Messages name the spec's long name, so -c is reported as
// --colour-mode.
bool apply(const OptSpec& opt, const std::string& value, Options& o, std::string& error) {
  const std::string name = displayName(opt);
  switch (opt.id) {
    case Opt::Plugin: o.plugin = value; break;
    case Opt::Output: o.output = value; break;
    case Opt::MediaSize:
      // Unsized keywords are tested first so they get their own message instead of "unknown".
      if (isUnsizedMediaSize(value)) {
        error = "media size '" + value + "' has no paper size the host knows, and the host takes no explicit "
                "size: it prints only on the sizes --help lists";
        return false;
      }
      if (!findMediaSize(value)) {
        error = "unknown media size '" + value + "' (keywords are case-sensitive";
        // Offers keywords that differ only in case: "a4" adds "did you mean A4?".
        for (const MediaSize* m = mediaSizes(); m->keyword; ++m)
          if (equalButForCase(value, m->keyword)) error += std::string("; did you mean ") + m->keyword + "?";
        error += "; --help lists the sizes)";
        return false;
      }
      o.mediaSize = value;
      break;
    case Opt::Format:
      if (value != "COLOR" && value != "MONO") {
        error = name + " must be COLOR or MONO, not '" + value + "'";
        return false;
      }
      o.colorFormat = value;
      break;
    case Opt::Resolution:
      // Any value in range passes here; whether a plug-in prints at that resolution is for the
      // plug-in to judge.
      if (!parseInt(value, 1, kMaxResolution, o.resolution)) {
        error = name + " must be a whole number of pixels per inch from 1 to " +
                std::to_string(kMaxResolution) + ", not '" + value + "'";
        return false;
      }
      break;
    case Opt::HighSpeed: o.highSpeed = value; break;
    case Opt::Weave: o.weave = value; break;
    case Opt::Bin: o.bin = value; break;
    case Opt::MediaType: o.mediaType = value; break;
    case Opt::Level: o.level = value; break;
    case Opt::ColorMode:
    case Opt::Halftone: {
      // One check serves both options: the list and the target field are chosen by id.
      const KeywordList& list = opt.id == Opt::ColorMode ? kColourModes : kHalftones;
      if (!listHas(list, value)) {
        error = notInList(list, value);
        return false;
      }
      (opt.id == Opt::ColorMode ? o.colorMode : o.halftone) = value;
      break;
    }
    case Opt::Adjust0: case Opt::Adjust1: case Opt::Adjust2:
    case Opt::Adjust3: case Opt::Adjust4: case Opt::Adjust5: {
      // --saturation is Adjust2, so i is 2 and the value goes to colorAdjust[2].
      const int i = static_cast<int>(opt.id) - static_cast<int>(Opt::Adjust0);
      if (!parseInt(value, -50, 50, o.colorAdjust[i])) {
        error = name + " must be a whole number from -50 to 50, not '" + value + "'";
        return false;
      }
      break;
    }
    case Opt::BandHeight:
      if (!parseInt(value, 1, kMaxBandHeight, o.bandHeight)) {
        error = name + " must be a number of lines from 1 to " + std::to_string(kMaxBandHeight) +
                ", not '" + value + "'";
        return false;
      }
      break;
    case Opt::Dpi:
      if (!parseInt(value, 1, kMaxResolution, o.dpi)) {
        error = name + " must be a whole number from 1 to " + std::to_string(kMaxResolution) + ", not '" +
                value + "'";
        return false;
      }
      break;
    case Opt::Scale:
      if (value == "nearest") {
        o.filter = ScaleFilter::Nearest;
      } else if (value == "box") {
        o.filter = ScaleFilter::Box;
      } else {
        error = name + " must be nearest or box, not '" + value + "'";
        return false;
      }
      break;
    case Opt::FixedTime: o.fixedTime = true; break;
    case Opt::Help: o.help = true; break;
    case Opt::Version: o.version = true; break;
    case Opt::ListModes: o.listModes = true; break;
  }
  return true;
}

}  // namespace

// Options and input paths may be mixed in any order. A repeated option replaces the earlier value;
// inputs accumulate in the order given.
bool parseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-", any one-character argument and anything not starting with '-' is an input path,
    // as is every argument after "--".
    if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      o.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const OptSpec* opt = nullptr;
    std::string value;
    bool haveValue = false;
    if (arg[1] == '-') {
      const size_t eq = arg.find('=');
      // The name ends at the first '=': "--dpi=300" gives name "dpi" and value "300"; "--dpi="
      // gives an empty value, which parseInt rejects.
      const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      opt = findLong(name);
      if (!opt) {
        error = "unknown option '--" + name + "'";
        return false;
      }
      if (eq != std::string::npos) {
        if (!opt->takesValue) {
          error = displayName(*opt) + " takes no value";
          return false;
        }
        value = arg.substr(eq + 1);
        haveValue = true;
      }
    } else {
      // Short options are not bundled: "-r720" gives -r the value "720", while "-hv" fails because
      // -h takes no value.
      opt = findShort(arg[1]);
      if (!opt) {
        error = "unknown option '" + arg.substr(0, 2) + "'";
        return false;
      }
      if (arg.size() > 2) {
        if (!opt->takesValue) {
          error = "option '" + arg.substr(0, 2) + "' takes no value";
          return false;
        }
        value = arg.substr(2);
        haveValue = true;
      }
    }
    // The next argument is taken as the value even when it starts with '-', so "-o -" names
    // standard output.
    if (opt->takesValue && !haveValue) {
      if (i + 1 >= argc) {
        error = displayName(*opt) + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    if (!apply(*opt, value, o, error)) return false;
    // Returning here skips the later arguments and the plug-in check: "prt-host --help --bogus"
    // still prints the help.
    if (o.help || o.version) return true;
  }
  // Every remaining mode, --list-modes included, loads a plug-in.
  if (o.plugin.empty()) {
    error = "no plug-in given: use --plugin PATH";
    return false;
  }
  return true;
}

std::string usageText() {
  std::string t =
      "Usage: prt-host --plugin PLUGIN.so [OPTIONS] [IMAGE...]\n"
      "       prt-host --plugin PLUGIN.so [-m SIZE] [--bin KW] [--weave KW] --list-modes\n"
      "\n"
      "Prints each IMAGE (PNM P1-P6 or PNG, colour or grey) on a page of its own through a printer\n"
      "plug-in and writes the printer stream to a file. Without an IMAGE it prints a sample chart.\n"
      "\n"
      "Plug-in and output:\n"
      "  -p, --plugin PATH       the plug-in shared library (required)\n"
      "  -o, --output FILE       where the printer stream goes (default out.prn; - is standard output).\n"
      "                          The stream goes to a temporary file beside FILE, which takes FILE's\n"
      "                          name only when the whole job has printed: a failed job leaves no\n"
      "                          partial file, and an earlier FILE as it was.\n"
      "      --list-modes        asks the plug-in which combinations of format, resolution, media type,\n"
      "                          level and high speed it prints (with the media size, bin and weave\n"
      "                          request given), and which halftones each takes; prints nothing\n"
      "\n"
      "Job keywords. Keywords are case-sensitive. The plug-in judges them: it prints only the\n"
      "combinations its print modes have (--list-modes shows them; a refused job names the keyword no\n"
      "mode takes, or the nearest combinations that print).\n"
      "  -m, --media-size SIZE   paper size, one of the sizes below (default A4)\n"
      "  -f, --format FMT        " + joined(kFormats, " or ") + ": 3 bytes a pixel, or 1 (colour images are turned\n"
      "                          grey) (default COLOR)\n"
      "  -r, --resolution DPI    pixels per inch of the page the host renders, both axes: " + joined(kResolutions, ", ") + "\n"
      "                          (default 360). The printer's dot grid follows from the print mode:\n"
      "                          120 prints at 360 x 120 dots per inch, only with --high-speed ON and\n"
      "                          -l DRAFT; 240 only in MONO, at 480 x 240 (plugin_a, plugin_h); 180\n"
      "                          prints at 180 x 180 with -l DRAFT (plugin_b). The 1440 x 720 modes (plugin_h:\n"
      "                          -t GPAPER or GFILM, -l PHOTO) take -r 720: each pixel spans two columns\n"
      "                          of the 1440 grid; plugin_b's 2880 x 720 modes (-l SPHOTO) four.\n"
      "      --high-speed KW     " + joined(kHighSpeeds, " or ") + " (default OFF)\n"
      "      --weave KW          OFF, ON or SUPER (default OFF): the weave request of plugin_i; the other\n"
      "                          plug-ins take no such keyword and ignore it\n"
      "      --bin KW            paper source: " + joined(kBins) + " (default AUTO)\n"
      "  -t, --media-type KW     " + joined(kMediaTypes) + " (default PLAIN)\n"
      "  -l, --level KW          print level: " + joined(kLevels) + " (default STD)\n"
      "\n"
      "Page keywords (checked against these lists before anything is printed):\n"
      "  -c, --colour-mode KW    " + joined(kColourModes) + " (default PHOTO; --color-mode also works)\n"
      "      --halftone KW       halftoning method: " + joined(kHalftones) + ", error diffusion (default ED)\n"
      "      --brightness N      colour adjustments, each -50 to 50 (default 0)\n"
      "      --contrast N\n"
      "      --saturation N\n"
      "      --red N\n"
      "      --green N\n"
      "      --blue N\n"
      "\n"
      "Image placement and host behaviour:\n"
      "      --dpi N             print images at N pixels per inch, centred and cropped to the\n"
      "                          printable area, with a warning when more than half is cut away\n"
      "                          (default: scale each to fit it, centred)\n"
      "      --scale KW          box (averages, default) or nearest\n"
      "  -b, --band-height N     lines handed to the plug-in per call (default 64)\n"
      "      --fixed-time        report 2000-01-01 12:00:00 as the local time, for reproducible output\n"
      "  -h, --help              this text\n"
      "      --version           the program's version\n"
      "\n"
      "Media sizes (printable area: the sheet less 3 mm left, right and top and 14 mm bottom):\n";
  // Each keyword is padded to ten columns; a longer one would be cut, and none in the table is.
  for (const MediaSize* m = mediaSizes(); m->keyword; ++m) {
    std::string k = m->keyword;
    k.resize(10, ' ');
    t += "  " + k + m->description + "\n";
  }
  t +=
      "\n"
      "A progress bar is drawn on stderr when it is a terminal.\n"
      "Exit status: 0 printed; 1 the job failed (the message names the plug-in call and its code, or\n"
      "the system's reason a write failed; no output file is left behind); 2 bad command line.\n";
  return t;
}

}  // namespace host
