/*
 * Defines the words each setting accepts, plus helpers that test a word against a list and build
 * messages for a rejected one. Each word array ends with a null pointer, and every helper walks
 * its list up to that null. listHas matches exactly; the case-blind comparison is used only to
 * suggest a correction.
 */
#include "keywords.h"

#include <cctype>

namespace host {
namespace {
// Every array must end with nullptr, because the helpers stop only there.
const char* const kFormatWords[] = {"COLOR", "MONO", nullptr};
const char* const kResolutionWords[] = {"120", "180", "240", "360", "720", nullptr};
const char* const kHighSpeedWords[] = {"OFF", "ON", nullptr};
const char* const kWeaveWords[] = {"OFF", "ON", "SUPER", nullptr};
const char* const kBinWords[] = {"AUTO", nullptr};
const char* const kMediaTypeWords[] = {"PLAIN", "FINE", "SFINE", "OHP", "GFILM", "GPAPER", "RZMATT", "RZPHOTO", nullptr};
const char* const kLevelWords[] = {"DRAFT", "STD", "FINE", "SFINE", "PHOTO", "SPHOTO", nullptr};
const char* const kColourModeWords[] = {"PHOTO", "GRAPH", "AUTO", "NONE", nullptr};
const char* const kHalftoneWords[] = {"ED", nullptr};
}  // namespace

// Walks both strings until either ends. They are equal only when both end together, so "Photo"
// matches "PHOTO" but "PHOT" does not.
bool equalButForCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

const KeywordList kFormats = {"format", "formats", "-f", kFormatWords};
const KeywordList kResolutions = {"resolution", "resolutions", "-r", kResolutionWords};
const KeywordList kHighSpeeds = {"high speed", "high-speed settings", "--high-speed", kHighSpeedWords};
const KeywordList kWeaves = {"weave request", "weave requests", "--weave", kWeaveWords};
const KeywordList kBins = {"bin", "bins", "--bin", kBinWords};
const KeywordList kMediaTypes = {"media type", "media types", "-t", kMediaTypeWords};
const KeywordList kLevels = {"level", "levels", "-l", kLevelWords};
const KeywordList kColourModes = {"colour mode", "colour modes", "-c", kColourModeWords};
const KeywordList kHalftones = {"halftone", "halftones", "--halftone", kHalftoneWords};

bool listHas(const KeywordList& list, const std::string& word) {
  for (const char* const* w = list.words; *w; ++w)
    if (word == *w) return true;
  return false;
}

// Returns the first word in list order that matches, pointing into the static array.
const char* sameButForCase(const KeywordList& list, const std::string& word) {
  for (const char* const* w = list.words; *w; ++w)
    if (equalButForCase(word, *w)) return *w;
  return nullptr;
}

std::string joined(const KeywordList& list, const char* separator) {
  std::string s;
  for (const char* const* w = list.words; *w; ++w) {
    // The separator goes before every word but the first: "OFF, ON".
    if (w != list.words) s += separator;
    s += *w;
  }
  return s;
}

std::string caseHint(const KeywordList& list, const std::string& word) {
  bool letters = false;
  // The hint is given only for a word containing a letter, since case cannot matter otherwise:
  // "600" gives an empty string.
  for (char c : word) letters = letters || std::isalpha(static_cast<unsigned char>(c));
  if (!letters) return std::string();
  const char* near = sameButForCase(list, word);
  // The word "gpaper" against the media types gives " (keywords are case-sensitive; did you mean
  // GPAPER?)".
  return std::string(" (keywords are case-sensitive") + (near ? std::string("; did you mean ") + near + "?" : "") + ")";
}

std::string notInList(const KeywordList& list, const std::string& word) {
  return std::string(list.setting) + " '" + word + "' is not one of " + joined(list) + caseHint(list, word);
}

}  // namespace host
