// Printer-stream decoder: the bytes a plug-in sends, turned back into the dots each ink prints.
//
// Written from the printer command formats alone; it shares nothing with the engines that write the
// stream, so a mistake in one cannot hide in the other. The decoder is streaming (feed any number of
// chunks, then finish) and never reads outside its input: malformed input is reported with its byte
// offset and ends decoding, keeping what was decoded up to there.
#ifndef PRTDECODE_DECODE_H
#define PRTDECODE_DECODE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace prtdecode {

// Inks in the order a head's planes are sent.
enum Ink { kBlack, kCyan, kMagenta, kYellow, kLightCyan, kLightMagenta, kInkCount };

const char* inkName(int ink);                // "K", "C", "M", "Y", "Lc", "Lm"; "?" out of range
int inkFromName(const std::string& name);    // the inverse, case-insensitive; -1 when unknown

// A colour byte of the raster header that is not one of the six standard ones (0x00 K, 0x02 C, 0x01 M,
// 0x04 Y, 0x12 Lc, 0x11 Lm): the ink it prints and the nozzle-row offset of its nozzles.
struct ExtraColour {
  std::uint8_t code = 0;
  int ink = kBlack;
  int nozzleOffset = 0;
};

// Settings that differ between the dot grids and ink sets of a model: where its head starts, where
// column 0 lies and where each ink's nozzles sit. A page takes the entry of its dot grid and ink set.
struct GridGeometry {
  unsigned hRes = 0, vRes = 0;  // the dot grid of the stream's unit command
  bool mono = false;            // the stream selected mono printing (black nozzles alone)
  long topOffset = 0;
  long leftOffset = 0;
  int nozzleOffset[kInkCount] = {};
  int dotWidth = 1;
};

// The class of paper a soft proof of the pages assumes: the stream does not say what paper is loaded.
enum class MediaClass { Unknown, Coated, Uncoated };

// What the stream does not carry: the model's head and the page it was given.
struct Geometry {
  // Dot grid when the stream sends no unit command (dots per inch; 0 = the stream must set it).
  unsigned hRes = 0, vRes = 0;
  // Rasters between the head's position at the start of a sheet and raster 0 of the page.
  long topOffset = 0;
  // Columns between horizontal position 0 and column 0 of the page.
  long leftOffset = 0;
  // Per ink, in nozzle rows: row k of a band for this ink prints raster top + (k + offset) x row step.
  int nozzleOffset[kInkCount] = {};
  std::vector<ExtraColour> extraColours;
  // Page size in columns and rasters; dots beyond it count as outside. 0 = the page is as large as the
  // dots printed on it (only dots left of or above the page count as outside then).
  long pageWidth = 0, pageHeight = 0;
  // The short raster header carries no bits per dot; its rows are read with this many (1 or 2).
  int shortHeaderBitsPerDot = 1;
  // Columns a full dot covers: more than one where the grid is finer across than the dots are wide
  // (the 1440 x 720 modes place dots sized for 720 dpi on every other column).
  int dotWidth = 1;
  // Entries per dot grid and ink set. Each starts from the settings above and replaces top, left,
  // nozzle offsets and dot width. When there are entries and none fits a page, the page is placed
  // with the settings above and the result carries a warning.
  std::vector<GridGeometry> grids;
  MediaClass media = MediaClass::Unknown;
};

// Reads a geometry description: one setting per line, '#' starts a comment.
//   hres N | vres N | top N | left N | width N | height N | short-bpd N | dot-width N
//   media coated|uncoated     (the paper class a soft proof assumes)
//   offset INK N              (INK is K, C, M, Y, Lc or Lm)
//   colour CODE INK N         (CODE as 0x06 or 6: an extra raster colour byte, its ink and offset)
//   grid HxV colour|mono      (starts the entry of a dot grid and ink set; top, left, offset and
//                              dot-width lines after it belong to that entry)
// Returns false with a message naming the line on the first bad line; `out` keeps what came before.
bool parseGeometry(const std::string& text, Geometry& out, std::string& error);

struct Options {
  // Upper bound of the dot storage of one page (all inks together); a page that would need more ends
  // decoding with an error instead of exhausting memory.
  std::size_t maxPageBytes = std::size_t(256) << 20;
  // Places each page on its sheet: the page becomes the paper of the stream's paper-size command
  // (column 0 at the sheet's left edge, raster 0 at its top edge), and the head starts at the top
  // margin of the stream's page-format command. Without a paper-size command the page reaches as far
  // as its dots, measured from the same corner. Off, the page begins where the head starts.
  bool onSheet = false;
};

// One ink's dots on a page. Values are 0 (no dot) to 2^bitsPerDot - 1 (the largest dot).
struct Plane {
  int bitsPerDot = 0;           // 0: the ink prints nothing on this page
  long width = 0, height = 0;   // the page's size when the ink is used
  long stride = 0;              // bytes per row of `data`
  std::vector<std::uint8_t> data;  // 2 bits per dot whatever bitsPerDot is, leftmost dot in bits 7-6

  unsigned at(long x, long y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || (x >> 2) >= stride) return 0;
    const std::size_t i = std::size_t(y) * std::size_t(stride) + std::size_t(x >> 2);
    return i < data.size() ? (data[i] >> (6 - 2 * (x & 3))) & 3u : 0u;
  }
};

struct InkStats {
  std::uint64_t dots = 0;         // dots fired on the page, a dot fired twice counting twice
  std::uint64_t bySize[4] = {};   // the same by dot value (index 1..3)
  std::uint64_t overprinted = 0;  // dots fired where this ink had already printed
  std::uint64_t outside = 0;      // dots fired outside the page (not stored)
};

// The page-format command (ESC ( c): the top and bottom of the printed area, measured from the paper's
// top edge in the page unit of the unit command. The values are read as signed (a top above the edge is
// sent in two's complement).
struct PageFormat {
  bool set = false;               // false: no page format since the printer was reset
  long long top = 0, bottom = 0;
  unsigned unitDpi = 0;           // the page unit is 1/unitDpi inch; 0 when it is no such fraction
};

struct Page {
  long width = 0, height = 0;
  unsigned hRes = 0, vRes = 0;    // dot grid of the page
  PageFormat format;              // in force when the page began to print (else when it ended)
  bool sheet = false;             // the page is the whole sheet of the paper-size command
  bool mono = false;              // printed in mono mode
  int dotWidth = 1;               // columns a full dot covers (from the geometry)
  Plane planes[kInkCount];
  InkStats ink[kInkCount];
  bool endedByFormFeed = false;   // false: the stream stopped before the page's form feed
  std::uint64_t firstByte = 0;    // offset of the page's first raster block (0 when it has none)
  std::uint64_t endByte = 0;      // offset of its form feed, or of the stream's end
};

struct CommandStat {
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
};

// A band mono command (ESC ( K with three bytes): its flag and value, and the inks printed from it to the
// next one (bit i for ink i).
struct MonoCommand {
  unsigned flag = 0;
  unsigned value = 0;
  unsigned inks = 0;
  std::uint64_t offset = 0;
};

struct DecodeError {
  std::uint64_t offset = 0;       // byte of the stream where the fault begins
  std::string message;
};

struct Report {
  std::uint64_t streamBytes = 0;
  std::uint64_t commands = 0;     // commands seen, zero fill and raster rows not counted
  // Count and bytes per kind of command: "ESC @", "ESC ( v", "remote PM", "raster rows (run-length)",
  // "zero fill", ... Raster headers and their rows are separate kinds.
  std::map<std::string, CommandStat> byKind;
  std::uint64_t pages = 0;
  InkStats ink[kInkCount];        // over all pages
  std::uint64_t overprinted = 0;  // dots printed more than once, all inks
  std::uint64_t outside = 0;      // dots outside the page, all inks
  std::uint64_t reverseMoves = 0; // vertical moves upwards (paper does not feed backwards)
  std::vector<std::string> jobLanguage;  // lines of the job-language preamble
  bool jobEnd = false;            // the remote job-end command was seen
  std::vector<MonoCommand> monoCommands;  // band mono commands in stream order
};

struct Result {
  std::vector<Page> pages;
  Report report;
  std::vector<DecodeError> errors;  // empty for a sound stream; decoding ended at the first one
  // What was decoded but may be out of place: pages placed without a geometry entry of their own.
  std::vector<std::string> warnings;
  bool ok() const { return errors.empty(); }
};

class Decoder {
 public:
  explicit Decoder(const Geometry& geometry, const Options& options = Options());
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Takes the next bytes of the stream; a command may be split across calls anywhere.
  void feed(const std::uint8_t* data, std::size_t size);
  // Ends the stream and hands over everything decoded. Further feeds are ignored.
  Result finish();
  // True once an error has ended decoding (later bytes are only counted).
  bool stopped() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The whole stream in one buffer.
Result decode(const std::uint8_t* data, std::size_t size, const Geometry& geometry,
              const Options& options = Options());

// The report as text, one line per item, as prt-decode prints it.
std::string formatReport(const Result& result);

}  // namespace prtdecode

#endif
