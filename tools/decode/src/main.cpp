// prt-decode: a printer stream file in, the report on stdout, pictures of its pages on request.
#include <getopt.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "prtdecode/decode.h"
#include "prtdecode/preview.h"

namespace {

// Printed to stdout by -V, after which the program exits with status 0.
const char kVersion[] = "prt-decode 1.0\n";

// Printed to stdout for -h (exit 0) and to stderr for any usage error (exit 2); the exit statuses
// listed at its end are the ones main computes after decoding.
const char kUsage[] =
    "usage: prt-decode [options] STREAM\n"
    "Decodes a printer stream and prints a report: commands, pages, dots per ink, errors.\n"
    "  -g, --geometry FILE     model geometry: what the stream does not carry (see below);\n"
    "                          models/MODEL/MODEL.geom for the plug-ins built here\n"
    "  -G, --geometry-text T   the same given inline, settings separated by ';'\n"
    "  -o, --preview FILE      write a PNG preview of every page to FILE; with several pages the\n"
    "                          page number is added: NAME-2.png\n"
    "  -s, --scale S           preview scale: N enlarges N times, 1/N reduces N times (default 1)\n"
    "  -m, --media CLASS       paper the preview proofs against: coated (glossy, film, super-fine,\n"
    "                          matte) or uncoated (plain, fine); default the geometry's, else coated\n"
    "  -p, --planes PREFIX     write every ink plane as PREFIX-PAGE-INK.pgm (dot values as grey levels)\n"
    "  -h, --help              this text\n"
    "  -V, --version           the program's version\n"
    "The preview is the whole sheet of the stream's paper-size command, white where nothing is\n"
    "printed, with the page where the stream and the geometry put it. It is a soft proof against a\n"
    "reference printer model, not a measurement of this printer: every dot is painted as a disc of its\n"
    "size, inks and paper take the colours of published offset-printing characterisation data (coated\n"
    "or uncoated paper), mixed as light scattered in paper mixes them, written as sRGB with the paper\n"
    "white. A page with light inks, which the model lacks, is drawn by ink coverage, inks as filters.\n"
    "Geometry settings, one a line ('#' comments):\n"
    "  hres N, vres N          dot grid when the stream sends no unit command\n"
    "  top N                   rasters between the page format's top margin and where the head starts\n"
    "  left N                  columns between position 0 and the sheet's left edge (negative: the\n"
    "                          edge lies left of position 0)\n"
    "  offset INK N            nozzle-row offset of an ink's nozzles (INK: K C M Y Lc Lm)\n"
    "  dot-width N             columns a full dot covers, in a coverage drawing (default 1)\n"
    "  media coated|uncoated   the paper class the preview proofs against\n"
    "  colour CODE INK N       a further raster colour byte, its ink and nozzle-row offset\n"
    "  width N, height N       page size in dots (default: the sheet, else as far as dots are printed)\n"
    "  short-bpd N             bits per dot of short raster headers (1 or 2)\n"
    "  grid HxV colour|mono    starts the settings of one dot grid and ink set: the top, left,\n"
    "                          offset and dot-width lines after it apply to pages printed so\n"
    "Exit status: 0 sound stream; 1 decoding errors; 2 usage or file error; 3 decoded, but placed\n"
    "without geometry (no -g for a stream of several inks, or no entry for a page's grid).\n";

// NAME.EXT -> NAME-N.EXT (when several pages share one name).
std::string numbered(const std::string& path, std::size_t page, std::size_t pages) {
  // A single page keeps the name exactly as given; numbering only starts when there are two or
  // more pages.
  if (pages <= 1) return path;
  // Only a dot after the last slash counts as an extension: "out/page.png", page 2 gives
  // "out/page-2.png", while "dir.v/out" has its dot before the slash and gives "dir.v/out-2".
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  const std::string n = "-" + std::to_string(page);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + n;
  return path.substr(0, dot) + n + path.substr(dot);
}

// Reads the whole file as raw bytes into out; false only when the file cannot be opened, since
// read errors after opening are not checked.
bool readText(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Each long option returns the same letter as its short form, so the switch below handles both
  // spellings the same way.
  static const option kLong[] = {
      {"geometry", required_argument, nullptr, 'g'}, {"geometry-text", required_argument, nullptr, 'G'},
      {"preview", required_argument, nullptr, 'o'},  {"scale", required_argument, nullptr, 's'},
      {"planes", required_argument, nullptr, 'p'},   {"media", required_argument, nullptr, 'm'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},        {nullptr, 0, nullptr, 0}};
  // Every -g and -G is parsed into this one object, in command-line order.
  prtdecode::Geometry geometry;
  prtdecode::PreviewScale scale;
  bool geometryGiven = false;
  // Unknown means -m was not given; after decoding it is replaced by the geometry's media class.
  prtdecode::MediaClass media = prtdecode::MediaClass::Unknown;
  std::string previewPath, planesPrefix, error;
  int c;
  while ((c = getopt_long(argc, argv, "g:G:o:s:p:m:hV", kLong, nullptr)) != -1) {
    // Set before parsing, but a parse failure exits at once, so the flag only matters once every
    // geometry option has parsed.
    if (c == 'g' || c == 'G') geometryGiven = true;
    switch (c) {
      case 'g': {
        std::string text;
        if (!readText(optarg, text)) {
          std::cerr << "prt-decode: cannot read " << optarg << "\n";
          return 2;
        }
        if (!prtdecode::parseGeometry(text, geometry, error)) {
          std::cerr << "prt-decode: " << optarg << ": " << error << "\n";
          return 2;
        }
        break;
      }
      case 'G':
        if (!prtdecode::parseGeometry(optarg, geometry, error)) {
          std::cerr << "prt-decode: " << error << "\n";
          return 2;
        }
        break;
      case 'o':
        previewPath = optarg;
        if (previewPath.empty()) {
          std::cerr << "prt-decode: the preview needs a file name\n";
          return 2;
        }
        break;
      case 's':
        if (!prtdecode::parseScale(optarg, scale)) {
          std::cerr << "prt-decode: bad scale '" << optarg << "' (N or 1/N, N from 1 to 64)\n";
          return 2;
        }
        break;
      case 'p':
        planesPrefix = optarg;
        break;
      case 'm':
        if (std::string(optarg) != "coated" && std::string(optarg) != "uncoated") {
          std::cerr << "prt-decode: bad media class '" << optarg << "' (coated or uncoated)\n";
          return 2;
        }
        media = std::string(optarg) == "coated" ? prtdecode::MediaClass::Coated : prtdecode::MediaClass::Uncoated;
        break;
      case 'h':
        std::cout << kUsage;
        return 0;
      case 'V':
        std::cout << kVersion;
        return 0;
      default:
        std::cerr << kUsage;
        return 2;
    }
  }
  // Exactly one operand, the stream path, must follow the options.
  if (optind + 1 != argc) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string streamPath = argv[optind];
  // Binary mode, so the decoder gets the stream's bytes untranslated.
  std::ifstream in(streamPath, std::ios::binary);
  if (!in) {
    std::cerr << "prt-decode: cannot read " << streamPath << "\n";
    return 2;
  }

  prtdecode::Options options;
  options.onSheet = true;
  prtdecode::Decoder decoder(geometry, options);
  // The stream is fed in 1 MiB pieces; the last read reaches end of file with a short count, and
  // those bytes are still fed before the loop ends.
  std::vector<char> chunk(1 << 20);
  while (in) {
    in.read(chunk.data(), std::streamsize(chunk.size()));
    const std::streamsize got = in.gcount();
    if (got > 0) decoder.feed(reinterpret_cast<const std::uint8_t*>(chunk.data()), std::size_t(got));
  }
  // bad() separates a real read error from the eof and fail flags that every complete read ends
  // with.
  if (in.bad()) {
    std::cerr << "prt-decode: cannot read " << streamPath << "\n";
    return 2;
  }
  // Called once, after every byte has been fed.
  prtdecode::Result result = decoder.finish();
  // Without the head's nozzle offsets the inks of a page land apart from one another.
  for (std::size_t i = 0; i < result.pages.size() && !geometryGiven; ++i) {
    // Counts the planes that carry dots at all, that is, those with a nonzero bitsPerDot.
    int inks = 0;
    for (const prtdecode::Plane& plane : result.pages[i].planes) inks += plane.bitsPerDot > 0;
    if (inks > 1)
      result.warnings.push_back("page " + std::to_string(i + 1) + " prints " + std::to_string(inks) +
                                " inks, but no geometry was given (-g): decoded, but placed without geometry, so "
                                "the inks may be out of register and the page off its place on the sheet");
  }
  std::cout << prtdecode::formatReport(result);

  // Errors outrank warnings: a stream with decode errors exits 1 even if it also has warnings. A
  // clean two-ink page decoded without -g exits 3 because of the warning added above. Output
  // failures below can still change the status to 2.
  int status = !result.ok() ? 1 : !result.warnings.empty() ? 3 : 0;
  // -m takes precedence over the geometry; if both are Unknown, the preview treats the paper as
  // coated, since only Uncoated selects uncoated.
  if (media == prtdecode::MediaClass::Unknown) media = geometry.media;
  if (!previewPath.empty()) {
    for (std::size_t i = 0; i < result.pages.size(); ++i) {
      const prtdecode::Page& page = result.pages[i];
      // Numbered against the total page count, blank pages included, so file numbers always match
      // the report's page numbers.
      const std::string path = numbered(previewPath, i + 1, result.pages.size());
      prtdecode::Image image;
      // A page without dots is reported on stdout and does not change the exit status.
      if (page.width <= 0 || page.height <= 0) {
        std::cout << "preview of page " << i + 1 << ": blank page, no picture\n";
        continue;
      }
      bool proofed = false;
      // 1 << 27, or 134,217,728 pixels, is the largest preview allowed; proofed reports whether
      // the soft proof or the coverage drawing was used.
      if (!prtdecode::renderPreview(page, scale, media, image, error, std::size_t(1) << 27, &proofed) ||
          !prtdecode::writePng(image, path, error)) {
        std::cerr << "prt-decode: page " << i + 1 << ": " << error << "\n";
        // A failed page sets status 2 but does not stop the remaining pages from being written.
        status = 2;
        continue;
      }
      std::cout << "preview of page " << i + 1 << ": " << path
                << (!proofed ? " (ink coverage: the printer model cannot proof this page)"
                    : media == prtdecode::MediaClass::Uncoated ? " (soft proof, uncoated paper)"
                                                               : " (soft proof, coated paper)")
                << "\n";
    }
  }
  // Writes one PGM for each ink a page carries, for example prefix "out", page 1, ink C as
  // "out-1-C.pgm", if inkName gives "C".
  if (!planesPrefix.empty()) {
    for (std::size_t i = 0; i < result.pages.size(); ++i)
      for (int k = 0; k < prtdecode::kInkCount; ++k) {
        const prtdecode::Plane& plane = result.pages[i].planes[k];
        if (!plane.bitsPerDot) continue;
        const std::string path = planesPrefix + "-" + std::to_string(i + 1) + "-" + prtdecode::inkName(k) + ".pgm";
        if (!prtdecode::writePlaneDump(plane, path, error)) {
          std::cerr << "prt-decode: " << error << "\n";
          status = 2;
          continue;
        }
        std::cout << "plane " << prtdecode::inkName(k) << " of page " << i + 1 << ": " << path << "\n";
      }
  }
  return status;
}
