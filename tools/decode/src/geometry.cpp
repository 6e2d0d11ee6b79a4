// The geometry description: the few values of a model that its stream does not carry.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "prtdecode/decode.h"

namespace prtdecode {

namespace {

// Parses s as a whole long in any base strtol accepts with base 0, so "0x10" and "010" work too,
// and range-checks it inclusively against lo and hi. It fails on an empty string, leftover
// characters, overflow or an out-of-range value, and leaves out untouched on failure.
bool toLong(const std::string& s, long lo, long hi, long& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 0);
  if (errno || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// "720x720" -> 720, 720.
bool toGrid(const std::string& s, unsigned& h, unsigned& v) {
  // Splits at the first 'x', so a hex first number cannot work: in "0x2Dx720" the split gives "0",
  // which is below the minimum of 1.
  const std::size_t x = s.find('x');
  long a = 0, b = 0;
  if (x == std::string::npos || !toLong(s.substr(0, x), 1, 65535, a) || !toLong(s.substr(x + 1), 1, 65535, b)) return false;
  h = unsigned(a);
  v = unsigned(b);
  return true;
}

}  // namespace

// Settings are applied as each line is read, so when a later line fails, out keeps the earlier
// changes and error names the failing line. Empty text returns true and leaves out unchanged.
bool parseGeometry(const std::string& text, Geometry& out, std::string& error) {
  // Lines end at a newline or a semicolon, so a description fits on a command line as well.
  std::string normalized = text;
  for (char& c : normalized)
    if (c == ';') c = '\n';
  std::istringstream lines(normalized);
  std::string line;
  int number = 0;
  // 2^24 = 16777216 bounds offsets and page sizes on both sides.
  const long kBig = 1L << 24;
  while (std::getline(lines, line)) {
    ++number;
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    auto bad = [&](const std::string& why) {
      error = "geometry line " + std::to_string(number) + ": " + why;
      return false;
    };
    const std::string& key = w[0];
    // After a grid line, the placement settings belong to that grid's entry.
    GridGeometry* entry = out.grids.empty() ? nullptr : &out.grids.back();
    long& top = entry ? entry->topOffset : out.topOffset;
    long& left = entry ? entry->leftOffset : out.leftOffset;
    int* nozzles = entry ? entry->nozzleOffset : out.nozzleOffset;
    int& dotWidth = entry ? entry->dotWidth : out.dotWidth;
    long v = 0;
    if (key == "top" || key == "left" || key == "dot-width") {
      if (w.size() != 2) return bad(key + " takes one number");
      const bool width = key == "dot-width";
      // dot-width must be 1 to 8, while top and left may be -16777216 to 16777216.
      if (!toLong(w[1], width ? 1 : -kBig, width ? 8 : kBig, v)) return bad("bad number '" + w[1] + "'");
      if (key == "top")
        top = v;
      else if (key == "left")
        left = v;
      else
        dotWidth = int(v);
    } else if (key == "offset") {
      if (w.size() != 3) return bad("offset takes an ink and a number");
      const int ink = inkFromName(w[1]);
      if (ink < 0) return bad("unknown ink '" + w[1] + "'");
      if (!toLong(w[2], -65536, 65536, v)) return bad("bad number '" + w[2] + "'");
      nozzles[ink] = int(v);
    } else if (key == "grid") {
      // A new grid starts from the stream-level placement values as they stand now, so
      // stream-level top or offset lines must come before the first grid to be inherited.
      GridGeometry g;
      if (w.size() != 3 || !toGrid(w[1], g.hRes, g.vRes) || (w[2] != "colour" && w[2] != "color" && w[2] != "mono"))
        return bad("grid takes a dot grid and an ink set, as in 'grid 1440x720 colour' or 'grid 360x360 mono'");
      g.mono = w[2] == "mono";
      // "colour" and "color" set mono the same way, so "grid 720x720 color" after "grid 720x720
      // colour" counts as a repeat.
      for (const GridGeometry& e : out.grids)
        if (e.hRes == g.hRes && e.vRes == g.vRes && e.mono == g.mono) return bad("grid " + w[1] + " " + w[2] + " given twice");
      g.topOffset = out.topOffset;
      g.leftOffset = out.leftOffset;
      for (int k = 0; k < kInkCount; ++k) g.nozzleOffset[k] = out.nozzleOffset[k];
      g.dotWidth = out.dotWidth;
      out.grids.push_back(g);
    } else if (key == "media") {  // no placement setting: anywhere
      if (w.size() != 2 || (w[1] != "coated" && w[1] != "uncoated")) return bad("media is coated or uncoated");
      out.media = w[1] == "coated" ? MediaClass::Coated : MediaClass::Uncoated;
    } else if (entry) {
      return bad("'" + key + "' applies to the whole stream: give it before the first grid line");
    } else if (key == "hres" || key == "vres" || key == "width" || key == "height" || key == "short-bpd") {
      if (w.size() != 2) return bad(key + " takes one number");
      // hres and vres allow 0 to 65535, while width, height and short-bpd allow 0 to 16777216
      // before short-bpd's own check.
      if (!toLong(w[1], 0, key == "hres" || key == "vres" ? 65535 : kBig, v)) return bad("bad number '" + w[1] + "'");
      if (key == "hres") out.hRes = unsigned(v);
      if (key == "vres") out.vRes = unsigned(v);
      if (key == "width") out.pageWidth = v;
      if (key == "height") out.pageHeight = v;
      if (key == "short-bpd") {
        if (v != 1 && v != 2) return bad("short-bpd must be 1 or 2");
        out.shortHeaderBitsPerDot = int(v);
      }
    } else if (key == "colour" || key == "color") {
      if (w.size() != 4) return bad("colour takes a code, an ink and a number");
      long code = 0;
      if (!toLong(w[1], 0, 255, code)) return bad("bad colour code '" + w[1] + "'");
      const int ink = inkFromName(w[2]);
      if (ink < 0) return bad("unknown ink '" + w[2] + "'");
      if (!toLong(w[3], -65536, 65536, v)) return bad("bad number '" + w[3] + "'");
      // Entries are appended without checking for a repeated code, so the same code can appear
      // several times.
      out.extraColours.push_back(ExtraColour{std::uint8_t(code), ink, int(v)});
    } else {
      return bad("unknown setting '" + key + "'");
    }
  }
  return true;
}

}  // namespace prtdecode
