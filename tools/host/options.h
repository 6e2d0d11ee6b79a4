// Command line of the host program.
#pragma once
#include <string>
#include <vector>

namespace host {

enum class ScaleFilter { Nearest, Box };

// Adjustment names in the order of the page record.
extern const char* const kAdjustNames[6];

struct Options {
  std::string plugin;
  std::string output = "out.prn";  // "-": standard output
  // Job keywords. Only the media size and the format are checked here: the host needs the paper size
  // and the pixel layout; the plug-in judges every other job keyword. The page keywords are checked
  // against the documented lists, since a plug-in prints an unknown colour mode as PHOTO.
  std::string mediaSize = "A4";
  std::string colorFormat = "COLOR";
  int resolution = 360;
  std::string highSpeed = "OFF";
  std::string weave = "OFF";  // read by the plug-ins that offer the choice (plugin_i)
  std::string bin = "AUTO";
  std::string mediaType = "PLAIN";
  std::string level = "STD";
  // Page keywords.
  std::string colorMode = "PHOTO";
  std::string halftone = "ED";
  int colorAdjust[6] = {0, 0, 0, 0, 0, 0};
  // Host behaviour.
  int bandHeight = 64;
  int dpi = 0;  // 0: scale each image to fit the printable area
  ScaleFilter filter = ScaleFilter::Box;
  bool fixedTime = false;
  bool help = false;
  bool version = false;
  bool listModes = false;
  std::vector<std::string> inputs;  // none: the sample chart
};

// Parses argv[1..argc-1] into `out` (which starts from the defaults). On a bad command line returns
// false with a one-line message in `error`. --help and --version skip the remaining checks.
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error);

std::string usageText();

}  // namespace host
