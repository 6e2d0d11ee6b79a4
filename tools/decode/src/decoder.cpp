// The stream parser and the head model.
//
// The parser is a small state machine over a buffer that holds at most the one command it has not
// finished yet: whole commands are taken as they arrive, raster rows record by record, so any chunking
// of the input gives the same result. Every read is checked against the bytes present first; a command
// that is cut off waits for more input, and at the end of the stream it becomes a "truncated" error.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "prtdecode/decode.h"

namespace prtdecode {

namespace {

// Short names indexed by the Ink enum. inkName and inkFromName both read this table, so its order
// must follow the enum.
const char* const kInkNames[kInkCount] = {"K", "C", "M", "Y", "Lc", "Lm"};

// Colour bytes of the extended raster header; the colour commands are mapped onto the same bytes.
struct StandardColour {
  std::uint8_t code;
  int ink;
};
// Searched by lookupColour only after the geometry's extra colours, so an extra colour with one of
// these codes takes its place. ESC ( r builds its code as d[1] with 0x10 added when d[0] is 1, so
// {1, 2} gives 0x12, light cyan.
const StandardColour kStandardColours[] = {
    {0x00, kBlack}, {0x02, kCyan}, {0x01, kMagenta}, {0x04, kYellow}, {0x12, kLightCyan}, {0x11, kLightMagenta},
};

// Largest column or raster a page may reach: far beyond any sheet at any resolution, and small enough
// that no position arithmetic can overflow.
constexpr long long kMaxCoord = 1LL << 24;
// Positions saturate here, so that no sequence of moves can overflow.
constexpr long long kMaxPosition = 1LL << 50;
// Longest job-language line accepted, not counting its LF. jobLanguageLine waits for more input
// while no LF has arrived within this many bytes, and fails beyond it.
constexpr std::size_t kMaxJobLanguageLine = 256;
// Only this many lines are kept in the report. Later lines are still parsed and counted, but not
// stored.
constexpr std::size_t kMaxJobLanguageLines = 32;
// validateGeometry rejects any nozzle offset, general, per grid or per extra colour, whose
// magnitude exceeds 65536 rows.
constexpr int kMaxNozzleOffset = 1 << 16;

// The low byte as "0x" and two uppercase hex digits. sanitize drops the prefix with substr(2).
std::string hex2(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%02X", v & 0xFFu);
  return b;
}

std::string num(unsigned long long v) { return std::to_string(v); }

// A command byte as it is named in the report: the character when printable, else its hex value.
std::string byteName(std::uint8_t c) {
  // Space and DEL count as unprintable, so every name shows a visible character or a hex value:
  // 0x28 is named "(", 0x1B is named "0x1B".
  if (c > 0x20 && c < 0x7F) return std::string(1, char(c));
  return hex2(c);
}

// Little-endian reads. Every caller has checked that the bytes are buffered. For example, bytes
// {0x10, 0x0E} give 0x0E10, which is 3600.
unsigned u16(const std::uint8_t* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }
std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
// Reinterpreted through int16_t, so bytes {0xFE, 0xFF} give -2. Relative moves and page-format
// margins sent in two's complement are read this way.
long long s16(const std::uint8_t* p) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16(p))); }
long long s32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32(p)); }

// Clamps a position to ±2^50. A relative move applied to a position already at the bound stays at
// the bound, so repeated moves cannot overflow long long.
long long saturate(long long v) { return std::max(-kMaxPosition, std::min(kMaxPosition, v)); }

// Remote-mode command names are two uppercase letters. Any other byte there ends decoding.
bool isRemoteLetter(std::uint8_t c) { return c >= 'A' && c <= 'Z'; }

// Compares exactly two bytes. An unknown name is still skipped by its length, but it is counted
// under its name with " (unknown)" added.
bool knownRemote(const char* two) {
  static const char* const kKnown[] = {"LD", "SN", "PM", "HS", "CB", "PI", "NS", "EX", "FP", "TO", "PC", "MT", "MS",
                                       "PP", "CS", "CE", "CG", "IR", "JE", "PN", "DP", "IK", "AC", "PH", "DR", "TI",
                                       "DN", "CO"};
  for (const char* k : kKnown)
    if (k[0] == two[0] && k[1] == two[1]) return true;
  return false;
}

// Printable ASCII is kept and every other byte is written as \x and two hex digits: byte 0x0D
// becomes "\x0D". The report never holds raw control bytes.
std::string sanitize(const std::uint8_t* p, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] >= 0x20 && p[i] < 0x7F)
      s += char(p[i]);
    else
      s += "\\x" + hex2(p[i]).substr(2);
  }
  return s;
}

// kDone means bytes were consumed and run loops again. kMore means the buffer ends inside a
// command and run waits for the next feed. kStop means fail has ended decoding.
enum class Step { kDone, kMore, kStop };

}  // namespace

// Negative or too-large values give "?" instead of indexing past the table.
const char* inkName(int ink) { return ink >= 0 && ink < kInkCount ? kInkNames[ink] : "?"; }

// The lengths must match, then each character is compared lowercased. So "lc", "LC" and "Lc" all
// give kLightCyan, and "" gives -1.
int inkFromName(const std::string& name) {
  for (int i = 0; i < kInkCount; ++i) {
    const char* n = kInkNames[i];
    if (name.size() != std::strlen(n)) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size(); ++k)
      if (std::tolower(static_cast<unsigned char>(name[k])) != std::tolower(static_cast<unsigned char>(n[k]))) same = false;
    if (same) return i;
  }
  return -1;
}

// All decoder state. feed appends bytes and run dispatches on mode. Each step consumes one whole
// command or one raster record from buf[pos..]. Raster headers set up rows, rowData fills them,
// placeRow stores the dots in page, and a form feed or finish hands the page to res through
// closePage.
struct Decoder::Impl {
  Geometry geo;
  Options opt;

  // Holds unconsumed bytes. Until the next feed it also holds the consumed bytes before pos. feed
  // erases that prefix and adds its length to base, so base + pos is always the stream offset.
  std::vector<std::uint8_t> buf;
  std::size_t pos = 0;
  std::uint64_t base = 0;  // stream offset of buf[0]
  // Set by fail. From then on feed only adds to streamBytes, and run's loop ends at once.
  bool stopped = false;
  // Set by finish. Later feeds are dropped uncounted, and later finish calls return an empty
  // Result.
  bool finished = false;
  Result res;

  // What the parser waits for when the buffer ends inside a command.
  std::uint64_t needAt = 0;
  // Set by more() whenever a step waits. If the stream ends while bytes remain unconsumed, finish
  // reports this message at needAt.
  std::string needWhat;

  // kTop parses commands. kRemote runs from ESC ( R until ESC 00 00 00. kRows reads the row data
  // of the block described by rows until its last row is complete.
  enum class Mode { kTop, kRemote, kRows } mode = Mode::kTop;
  // Offset of the ESC ( R, used when the stream ends inside remote mode.
  std::uint64_t remoteAt = 0;
  // Lets a zero run that is split across feeds add its bytes to the one "zero fill" item instead
  // of counting a second one.
  bool zeroRun = false;      // the previous item was zero fill
  // Set by ESC 01. The first top-level byte that is neither '@' nor zero fill clears it.
  bool jobLanguage = false;  // lines of the job-language preamble may follow

  // Printer state set by the stream.
  unsigned hDpi = 0, vDpi = 0;             // dot grid of the unit command (0 = none yet)
  // The latest page-format command. A page copies it at its first raster header, or at closePage
  // when it got no raster.
  PageFormat format;
  // ruBase 0 means no ESC ( D yet. An ESC i header then fails.
  unsigned ruBase = 0, ruV = 0, ruH = 0;   // raster unit: row step ruV/ruBase, dot pitch ruH/ruBase inch
  // Set by ESC r and ESC ( r, each checked through lookupColour first. ESC @ resets it to 0x00,
  // black.
  std::uint8_t colour = 0;                 // colour byte for the short raster header
  // A split band: the black head sent in thirds, colour bytes 06, 05 and 00, each of splitRows rows.
  unsigned splitRows = 0;
  int splitStage = 0;                      // 0 none, 1 after the 06 block, 2 after the 05 block
  int splitShift = 0;                      // nozzle rows the block being read starts below the head's first
  long long dotOrigin = 0;                 // columns, from the dot-control command
  unsigned pageUnit = 0;                   // page unit of the unit command, per inch (0 = none yet)
  // Used only by sheetSize, so it matters only with Options::onSheet.
  long long paperWidth = -1, paperLength = -1;  // paper-size command, in page units (-1 = none)
  long long formatTop = 0;                 // top margin of the page-format command, in page units
  bool monoMode = false;                   // the stream selected mono printing
  // Reset by CR, ESC @ and every form feed. Moved by the horizontal commands and by each raster
  // header.
  long long x = 0;                         // horizontal position in columns
  // Reset only by closePage. ESC @ leaves it, so a reset inside a sheet keeps the paper position.
  long long y = 0;                         // vertical position in rasters since the sheet began

  // The page being printed.
  Page page;
  // Becomes true at the page's first raster header, through startPage. finish emits a last page
  // only when this is true.
  bool pageHasRaster = false;
  // Constant for the decoder. pageFixed is per page: resetPageStorage copies this value into it,
  // and a sheet from the paper-size command can also set it.
  bool fixedPage = false;     // the geometry fixes the page size
  bool pageFixed = false;     // this page has a fixed size: the geometry's or the sheet's
  // Nonzero only with onSheet and a page unit. It is added to every block's y0.
  long long sheetTop = 0;     // rasters from the page's top edge to where the head starts
  // Where this page's head puts its dots: the geometry's general settings or its grid's entry.
  long topOffset = 0, leftOffset = 0;
  // The chosen entry's offsets per ink. lookupColour gives them for standard codes, while an extra
  // colour keeps its own offset whatever the entry.
  int nozzleOffsets[kInkCount] = {};
  // On a fixed page this is the page size from the start. Otherwise prepare grows it and closePage
  // fits it to the stored dots.
  long capW = 0, capH = 0;    // storage size of the page's planes
  // -1 means no dot was stored. A page without a fixed size then closes as 0 x 0.
  long maxX = -1, maxY = -1;  // extent of the dots stored

  // The raster block being read.
  struct Rows {
    int ink = 0;
    int bpd = 1;
    std::size_t rowBytes = 0;
    // Rows in the block. k is the row being filled, counted from 0.
    unsigned count = 0;
    unsigned k = 0;
    bool compressed = false;
    // Dots per row. For ESC . this is fewer than rowBytes holds when the bit width is not a
    // multiple of 8. The padding bits are never read.
    std::size_t dots = 0;
    // Grid cells between a row's dots across (pitch) and between its rows down (rowStep).
    long long pitch = 1, rowStep = 1;
    // Page cell of row 0's first dot, with the offsets already applied.
    long long x0 = 0, y0 = 0;
    std::uint64_t header = 0;
    std::vector<std::uint8_t> row;
    // Bytes of `row` filled so far. This lets a row span any number of feeds.
    std::size_t have = 0;
  } rows;

  // A geometry that fails validation records one error at offset 0 and leaves stopped set. Every
  // feed is then only counted, and finish returns that error.
  Impl(const Geometry& g, const Options& o) : geo(g), opt(o) {
    fixedPage = geo.pageWidth > 0 && geo.pageHeight > 0;
    std::string bad = validateGeometry();
    if (!bad.empty()) {
      fail(0, "geometry: " + bad);
      return;
    }
    resetPageStorage();
  }

  // Returns the first problem as a message, or an empty string when the geometry is usable. It
  // checks page size up to 2^24, paired width and height, offsets within ±2^24, dot widths 1..8,
  // and each extra colour naming a real ink.
  std::string validateGeometry() const {
    if (geo.pageWidth < 0 || geo.pageHeight < 0 || geo.pageWidth > kMaxCoord || geo.pageHeight > kMaxCoord)
      return "page size outside 0.." + num(kMaxCoord);
    if ((geo.pageWidth > 0) != (geo.pageHeight > 0)) return "page width and height must be given together";
    if (geo.shortHeaderBitsPerDot != 1 && geo.shortHeaderBitsPerDot != 2) return "short-header bits per dot must be 1 or 2";
    if (geo.topOffset < -kMaxCoord || geo.topOffset > kMaxCoord || geo.leftOffset < -kMaxCoord || geo.leftOffset > kMaxCoord)
      return "offset outside -" + num(kMaxCoord) + ".." + num(kMaxCoord);
    for (int off : geo.nozzleOffset)
      if (off < -kMaxNozzleOffset || off > kMaxNozzleOffset) return "nozzle offset out of range";
    if (geo.dotWidth < 1 || geo.dotWidth > 8) return "dot width outside 1..8";
    for (const GridGeometry& g : geo.grids) {
      if (g.topOffset < -kMaxCoord || g.topOffset > kMaxCoord || g.leftOffset < -kMaxCoord || g.leftOffset > kMaxCoord)
        return "offset outside -" + num(kMaxCoord) + ".." + num(kMaxCoord);
      for (int off : g.nozzleOffset)
        if (off < -kMaxNozzleOffset || off > kMaxNozzleOffset) return "nozzle offset out of range";
      if (g.dotWidth < 1 || g.dotWidth > 8) return "dot width outside 1..8";
    }
    for (const ExtraColour& c : geo.extraColours) {
      if (c.ink < 0 || c.ink >= kInkCount) return "extra colour " + hex2(c.code) + " names no ink";
      if (c.nozzleOffset < -kMaxNozzleOffset || c.nozzleOffset > kMaxNozzleOffset) return "nozzle offset out of range";
    }
    return std::string();
  }

  // Bytes left to parse, their stream offset, and a pointer to them. A step reads through at()
  // only within avail().
  std::size_t avail() const { return buf.size() - pos; }
  std::uint64_t off() const { return base + pos; }
  const std::uint8_t* at() const { return buf.data() + pos; }

  // The unit command's grid wins. The geometry's resolution serves only streams that send no unit
  // command. 0 means neither gives one.
  unsigned gridH() const { return hDpi ? hDpi : geo.hRes; }
  unsigned gridV() const { return vDpi ? vDpi : geo.vRes; }

  // Only the first error is kept, since later steps never run once stopped is set. The result is
  // kStop, so callers can return it directly.
  Step fail(std::uint64_t offset, const std::string& message) {
    if (!stopped) res.errors.push_back(DecodeError{offset, message});
    stopped = true;
    return Step::kStop;
  }

  // Leaves pos untouched, so the whole command is parsed again from its start after the next feed.
  // needAt points at the command's first byte.
  Step more(std::uint64_t offset, const std::string& what) {
    needAt = offset;
    needWhat = what;
    return Step::kMore;
  }

  // Zero fill and raster rows update their byKind entries directly, so they never raise the
  // commands total.
  void count(const std::string& kind, std::size_t bytes, bool isCommand = true) {
    CommandStat& s = res.report.byKind[kind];
    s.count++;
    s.bytes += bytes;
    if (isCommand) res.report.commands++;
  }

  // Counts and consumes a whole command. The caller must already have checked that `bytes` bytes
  // are buffered.
  Step take(const std::string& kind, std::size_t bytes) {
    count(kind, bytes);
    pos += bytes;
    return Step::kDone;
  }

  // Returns false for an unknown code, leaving ink and nozzleOffset unchanged. Extra colours are
  // searched first, with their own offsets. Standard codes take the page's current nozzleOffsets.
  bool lookupColour(std::uint8_t code, int& ink, int& nozzleOffset) const {
    for (const ExtraColour& c : geo.extraColours)
      if (c.code == code) {
        ink = c.ink;
        nozzleOffset = c.nozzleOffset;
        return true;
      }
    for (const StandardColour& c : kStandardColours)
      if (c.code == code) {
        ink = c.ink;
        nozzleOffset = nozzleOffsets[c.ink];
        return true;
      }
    return false;
  }

  // ---------------------------------------------------------------- input

  void feed(const std::uint8_t* data, std::size_t size) {
    // After a stop the bytes still go into streamBytes, so the report gives the stream's full
    // length. After finish they do not.
    if (finished) return;
    res.report.streamBytes += size;
    if (stopped || size == 0) return;
    try {
      // Dropping the consumed prefix before appending keeps buf to the one unfinished command plus
      // the new chunk. Moving base keeps every offset absolute.
      if (pos > 0) {
        buf.erase(buf.begin(), buf.begin() + std::ptrdiff_t(pos));
        base += pos;
        pos = 0;
      }
      buf.insert(buf.end(), data, data + size);
      run();
    } catch (const std::bad_alloc&) {
      // An allocation failure during parsing ends decoding with an error at the current offset
      // instead of leaving the call as an exception.
      fail(off(), "out of memory");
    }
  }

  // Each step consumes bytes, waits with kMore, or stops. So the loop ends when the buffer is used
  // up, input runs short, or an error occurs.
  void run() {
    while (!stopped && pos < buf.size()) {
      Step s = Step::kStop;
      switch (mode) {
        case Mode::kTop: s = topLevel(); break;
        case Mode::kRemote: s = remote(); break;
        case Mode::kRows: s = rowData(); break;
      }
      // Leaves the unfinished command in buf, and feed keeps it when it erases the consumed
      // prefix.
      if (s == Step::kMore) break;
    }
  }

  // Leftover bytes mean a cut-off command and are reported with more()'s message. Otherwise an
  // open raster block or remote block is the error. A page that got a raster is still emitted,
  // with endedByFormFeed false and endByte the stream length.
  Result finish() {
    if (finished) return Result();
    finished = true;
    try {
      if (!stopped) {
        if (pos < buf.size())
          fail(needAt, needWhat);
        else if (mode == Mode::kRows)
          fail(rows.header, "stream ends inside a raster block: row " + num(rows.k + 1) + " of " + num(rows.count) +
                                " incomplete");
        else if (mode == Mode::kRemote)
          fail(remoteAt, "stream ends inside the remote-mode block");
      }
      if (pageHasRaster) closePage(false, res.report.streamBytes);
    } catch (const std::bad_alloc&) {
      fail(off(), "out of memory");
    }
    // Frees the input buffer. res is moved out, so this Impl keeps no pages afterwards.
    std::vector<std::uint8_t>().swap(buf);
    return std::move(res);
  }

  // ---------------------------------------------------------------- top level

  Step topLevel() {
    const std::uint8_t b = *at();
    // A run of zero bytes counts as one item, however long.
    if (b == 0x00) {
      std::size_t n = 1;
      while (n < avail() && at()[n] == 0) ++n;
      CommandStat& s = res.report.byKind["zero fill"];
      if (!zeroRun) s.count++;
      s.bytes += n;
      zeroRun = true;
      pos += n;
      return Step::kDone;
    }
    zeroRun = false;
    // After ESC 01, each line starting with '@' is a job-language line. Any other byte ends the
    // preamble.
    if (jobLanguage && b == '@') return jobLanguageLine();
    jobLanguage = false;
    switch (b) {
      case 0x0D:
        // CR sends the head to column 0. LF moves nothing: vertical position comes only from ESC (
        // V and ESC ( v.
        x = 0;
        return take("CR", 1);
      case 0x0A:
        return take("LF", 1);
      case 0x0C:
        // The page closes at the form feed's own offset, before the byte is consumed, so endByte
        // points at the FF.
        count("FF", 1);
        closePage(true, off());
        pos += 1;
        return Step::kDone;
      case 0x1B:
        return escape();
      default:
        // Nothing is skipped to find the next command: any other byte ends decoding.
        return fail(off(), "unexpected byte " + hex2(b) + " outside a command");
    }
  }

  Step jobLanguageLine() {
    // Looks for the LF in at most 257 bytes. A 256-byte line with its LF is accepted. Waiting goes
    // on while at most 256 bytes without an LF are buffered, and more than that fails.
    const std::size_t limit = std::min(avail(), kMaxJobLanguageLine + 1);
    const std::uint8_t* lf = static_cast<const std::uint8_t*>(std::memchr(at(), 0x0A, limit));
    if (!lf) {
      if (avail() <= kMaxJobLanguageLine) return more(off(), "truncated job-language line");
      return fail(off(), "job-language line longer than " + num(kMaxJobLanguageLine) + " bytes");
    }
    const std::size_t n = std::size_t(lf - at());
    // Stored without its LF and sanitised. The count below includes the LF.
    if (res.report.jobLanguage.size() < kMaxJobLanguageLines) res.report.jobLanguage.push_back(sanitize(at(), n));
    return take("job language", n + 1);
  }

  // ESC @ clears the printer settings but not y, the page in progress or the split-band state. The
  // short-header colour returns to 0x00, black.
  void resetPrinter() {
    hDpi = vDpi = 0;
    format = PageFormat();
    pageUnit = 0;
    paperWidth = paperLength = -1;
    formatTop = 0;
    monoMode = false;
    ruBase = ruV = ruH = 0;
    colour = 0;
    dotOrigin = 0;
    x = 0;
  }

  Step escape() {
    const std::uint64_t here = off();
    if (avail() < 2) return more(here, "truncated escape command");
    const std::uint8_t c = at()[1];
    const std::string name = "ESC " + byteName(c);
    // Each case checks the length it reads before reading it, and waits for more bytes otherwise.
    auto need = [&](std::size_t n) { return avail() >= n; };
    switch (c) {
      case '@':
        resetPrinter();
        return take(name, 2);
      case 0x01:
        jobLanguage = true;
        return take(name, 2);
      // Two-byte commands that change nothing the decoder models.
      case 0x00:
      case 0x06:
        return take(name, 2);
      // Three-byte commands, consumed without effect.
      case 'U':
      case 0x19:
      case '+':
        if (!need(3)) return more(here, "truncated " + name);
        return take(name, 3);
      // The colour is checked here, so a bad code fails at its own command rather than at the next
      // short raster header.
      case 'r': {
        if (!need(3)) return more(here, "truncated " + name);
        int ink, offset;
        if (!lookupColour(at()[2], ink, offset)) return fail(here, name + ": unknown colour " + hex2(at()[2]));
        colour = at()[2];
        return take(name, 3);
      }
      // Absolute column, 0..65535.
      case '$':
        if (!need(4)) return more(here, "truncated " + name);
        x = u16(at() + 2);
        return take(name, 4);
      // Relative, signed and saturating: bytes {0xF6, 0xFF} move 10 columns left.
      case '\\':
        if (!need(4)) return more(here, "truncated " + name);
        x = saturate(x + s16(at() + 2));
        return take(name, 4);
      // Bytes 3-4 give the length of the data that follows. The whole command is skipped once all
      // of it is buffered.
      case '|': {
        if (!need(5)) return more(here, "truncated " + name);
        const std::size_t len = u16(at() + 3);
        if (!need(5 + len)) return more(here, name + ": length " + num(len) + " points past the end of the stream");
        return take(name, 5 + len);
      }
      case '.':
        return shortRasterHeader();
      case 'i':
        return extRasterHeader();
      case '(':
        return parenthesised();
      default:
        return fail(here, "unknown escape command ESC " + hex2(c));
    }
  }

  // The layout is ESC ( letter, a 16-bit length, then that many bytes. The whole command is
  // buffered before any case runs, so no case checks availability again.
  Step parenthesised() {
    const std::uint64_t here = off();
    if (avail() < 5) return more(here, "truncated command ESC (");
    const std::uint8_t letter = at()[2];
    const std::size_t len = u16(at() + 3);
    const std::string name = "ESC ( " + byteName(letter);
    if (avail() < 5 + len) return more(here, name + ": length " + num(len) + " points past the end of the stream");
    const std::uint8_t* d = at() + 5;
    auto badLength = [&]() { return fail(here, name + ": unexpected length " + num(len)); };

    switch (letter) {
      case 'R':
        // Only the 8 bytes NUL "REMOTE1" enter remote mode. remote() then parses two-letter
        // commands until ESC 00 00 00.
        if (len != 8 || std::memcmp(d, "\0REMOTE1", 8) != 0) return fail(here, name + ": not the remote-mode entry");
        mode = Mode::kRemote;
        remoteAt = here;
        break;
      case 'U':
        // One byte gives one unit in 1/3600 inch for both axes and the page: 10 gives 360 dpi.
        // 3600 % n rejects units such as 7 that give no whole dpi.
        if (len == 1) {
          const unsigned n = d[0];
          if (n == 0 || 3600 % n) return fail(here, name + ": unit " + num(n) + "/3600 inch is no whole dot pitch");
          hDpi = vDpi = pageUnit = 3600 / n;
        } else if (len == 5) {
          const unsigned page = d[0], v = d[1], h = d[2], unitBase = u16(d + 3);
          if (!page || !v || !h || unitBase % v || unitBase % h)
            return fail(here, name + ": units " + num(v) + "/" + num(unitBase) + " and " + num(h) + "/" + num(unitBase) +
                                  " inch are no whole dot pitches");
          vDpi = unitBase / v;
          hDpi = unitBase / h;
          pageUnit = unitBase % page ? 0 : unitBase / page;
        } else {
          return badLength();
        }
        break;
      // Checked for length only.
      case 'i':
      case 'G':
      case 's':
        if (len != 1) return badLength();
        break;
      case 'K':
        if (len != 2 && len != 3) return badLength();
        // The two-byte form decides which mono entry of the geometry a page takes. The three-byte
        // form is recorded only. placeRow marks in the latest one each ink printed after it.
        if (len == 2) monoMode = d[1] == 1;  // mono mode: the black nozzles print alone
        if (len == 3) {
          // Per band: whether only black follows.
          MonoCommand m;
          m.flag = d[1];
          m.value = d[2];
          m.offset = here;
          res.report.monoCommands.push_back(m);
        }
        break;
      case 'C':
        if (len != 2 && len != 4) return badLength();
        break;
      case 'c':
        // Page format: the top margin, where the head starts. It comes out negative when the mode's
        // top adjustment exceeds the job's margin (two's complement in either form).
        if (len != 4 && len != 8) return badLength();
        // unitDpi is the unit command's page unit once one has been seen, else the geometry's
        // vertical resolution.
        format.set = true;
        format.top = len == 4 ? s16(d) : s32(d);
        format.bottom = len == 4 ? s16(d + 2) : s32(d + 4);
        format.unitDpi = hDpi ? pageUnit : geo.vRes;
        formatTop = len == 4 ? s16(d) : s32(d);
        break;
      case 'S':
        if (len != 8) return badLength();
        // Unsigned 32-bit values in page units, read by sheetSize.
        paperWidth = u32(d);
        paperLength = u32(d + 4);
        break;
      case 'd':
        if (len != 4) return badLength();
        break;
      case 'e': {
        // Dot control: the first byte places the band's dots, in 1/1440 inch; the second is the dot size.
        if (len != 2) return badLength();
        if (d[0] == 0) {
          dotOrigin = 0;
          break;
        }
        // The 1/1440-inch position must land on a whole column. At 720 dpi, 3 gives 3 × 720 / 1440
        // = 1.5 and fails, while 4 gives 2 columns. Position 0 clears the origin even before any
        // unit command.
        const unsigned h = gridH();
        if (!h) return fail(here, name + ": position before any unit command");
        if ((unsigned long long)d[0] * h % 1440) return fail(here, name + ": position " + num(d[0]) + "/1440 inch is no whole column");
        dotOrigin = (long long)d[0] * h / 1440;
        break;
      }
      // A signed move of n/unitBase inch. At 360 dpi with base 1440, n = 40 moves 40 × 360 / 1440
      // = 10 columns, while n = 30 gives 7.5 and fails.
      case '\\': {
        if (len != 4) return badLength();
        const unsigned unitBase = u16(d);
        const long long n = s16(d + 2);
        const unsigned h = gridH();
        if (!unitBase) return fail(here, name + ": unit 0");
        if (!h) return fail(here, name + ": move before any unit command");
        if ((n * (long long)h) % (long long)unitBase)
          return fail(here, name + ": move " + std::to_string(n) + "/" + num(unitBase) + " inch is no whole column");
        x = saturate(x + n * (long long)h / (long long)unitBase);
        break;
      }
      case '$':
        if (len != 4) return badLength();
        // Absolute column from an unsigned 32-bit value. It is not saturated, since it fits long
        // long.
        x = u32(d);
        break;
      case 'V': {
        long long to;
        if (len == 2)
          to = u16(d);
        else if (len == 4)
          to = u32(d);
        else
          return badLength();
        // A move upwards is counted but still taken. Both vertical commands end any split band, so
        // a following 0x05 block fails.
        if (to < y) res.report.reverseMoves++;
        y = to;
        splitStage = 0;
        break;
      }
      case 'v': {
        long long dy;
        if (len == 2)
          dy = s16(d);
        else if (len == 4)
          dy = s32(d);
        else
          return badLength();
        if (dy < 0) res.report.reverseMoves++;
        y = saturate(y + dy);
        splitStage = 0;
        break;
      }
      case 'r': {
        if (len != 2) return badLength();
        // d[0] may only be 0 or 1. It selects the light variant, bit 0x10 of the code.
        if (d[0] > 1) return fail(here, name + ": unknown colour " + hex2(d[1]) + hex2(d[0]).substr(2));
        const std::uint8_t code = std::uint8_t(d[1] | (d[0] ? 0x10 : 0));
        int ink, offset;
        if (!lookupColour(code, ink, offset)) return fail(here, name + ": unknown colour " + hex2(d[1]) + hex2(d[0]).substr(2));
        colour = code;
        break;
      }
      case 'D':
        if (len != 4) return badLength();
        // Zero values are accepted here. rasterGrid rejects them when an ESC i block uses them.
        ruBase = u16(d);
        ruV = d[2];
        ruH = d[3];
        break;
      default:
        // Unknown parenthesised commands are skipped by their length and counted under their own
        // kind, so they never stop decoding.
        return take(name + " (skipped)", 5 + len);
    }
    return take(name, 5 + len);
  }

  // ---------------------------------------------------------------- remote mode

  Step remote() {
    const std::uint64_t here = off();
    // Remote mode ends only with ESC 00 00 00. Any other ESC fails.
    if (at()[0] == 0x1B) {
      if (avail() < 4) return more(here, "truncated end of remote mode");
      if (at()[1] || at()[2] || at()[3]) return fail(here, "remote mode: ESC " + hex2(at()[1]) + " is not its end");
      mode = Mode::kTop;
      return take("end remote", 4);
    }
    // The first letter is checked as soon as it is buffered and the second when present, so a bad
    // byte fails without waiting for the length.
    if (!isRemoteLetter(at()[0])) return fail(here, "remote mode: bad command byte " + hex2(at()[0]));
    if (avail() >= 2 && !isRemoteLetter(at()[1]))
      return fail(here, "remote mode: bad command bytes " + hex2(at()[0]) + " " + hex2(at()[1]));
    if (avail() < 4) return more(here, "truncated remote command");
    const char two[2] = {char(at()[0]), char(at()[1])};
    const std::size_t len = u16(at() + 2);
    const std::string name = std::string("remote ") + two[0] + two[1];
    if (avail() < 4 + len) return more(here, name + ": length " + num(len) + " points past the end of the stream");
    // The report notes that the job-end command was seen.
    if (two[0] == 'J' && two[1] == 'E') res.report.jobEnd = true;
    return take(knownRemote(two) ? name : name + " (unknown)", 4 + len);
  }

  // ---------------------------------------------------------------- raster blocks

  // Row step and dot pitch of a raster block from its units (in 1/base inch) on the page's grid.
  bool rasterGrid(std::uint64_t here, unsigned unitBase, unsigned v, unsigned h, long long& rowStep, long long& pitch) {
    // Converts block units into grid cells and requires whole cells. With base 1440 and v 4 on a
    // 720 dpi grid, rowStep = 4 × 720 / 1440 = 2. With h 1 on 1440 across, pitch = 1.
    const unsigned gh = gridH(), gv = gridV();
    if (!gh || !gv) {
      fail(here, "raster block before any unit command");
      return false;
    }
    if (!unitBase || !v || !h) {
      fail(here, "raster block with a zero raster unit");
      return false;
    }
    const unsigned long long vs = (unsigned long long)v * gv, hs = (unsigned long long)h * gh;
    if (vs % unitBase || hs % unitBase) {
      fail(here, "raster unit " + num(v) + "/" + num(unitBase) + " x " + num(h) + "/" + num(unitBase) +
                     " inch does not fit the " + num(gh) + " x " + num(gv) + " dpi grid");
      return false;
    }
    rowStep = (long long)(vs / unitBase);
    pitch = (long long)(hs / unitBase);
    return true;
  }

  // Bytes after ESC i are colour, compression, bits per dot, bytes per row (16-bit) and rows
  // (16-bit). Dots per row are n × 8 / bpd: 90 bytes at 2 bits give 360 dots.
  Step extRasterHeader() {
    const std::uint64_t here = off();
    if (avail() < 9) return more(here, "truncated raster header ESC i");
    const std::uint8_t* h = at();
    const unsigned code = h[2], comp = h[3], bpd = h[4], n = u16(h + 5), m = u16(h + 7);
    int ink, offset;
    std::uint8_t colourCode = std::uint8_t(code);
    // Runs before the colour lookup so that split codes 06 and 05 resolve to black. It fails only
    // on a 0x05 out of order.
    if (!splitBlock(here, colourCode, m)) return Step::kStop;
    if (!lookupColour(colourCode, ink, offset)) return fail(here, "raster header: unknown raster colour " + hex2(code));
    // The block's rows start splitShift nozzle rows below the head's first row.
    offset += splitShift;
    if (comp > 1) return fail(here, "raster header: compression flag " + num(comp));
    if (bpd != 1 && bpd != 2) return fail(here, "raster header: " + num(bpd) + " bits per dot");
    if (!n || !m) return fail(here, "raster header: empty block of " + num(m) + " rows of " + num(n) + " bytes");
    if (!ruBase) return fail(here, "raster header before the raster-unit command");
    long long rowStep, pitch;
    if (!rasterGrid(here, ruBase, ruV, ruH, rowStep, pitch)) return Step::kStop;
    return beginRows(here, "ESC i", 9, colourCode, ink, offset, int(bpd), n, m, comp != 0,
                     std::size_t(n) * 8 / bpd, rowStep, pitch);
  }

  // Colour bytes 06 and 05, unless the geometry names them, and the 00 block after them are the thirds
  // of a split band of the black head: the block's code becomes black's and splitShift its first row.
  bool splitBlock(std::uint64_t here, std::uint8_t& code, unsigned rowCount) {
    // Reset first, so a header that is not part of a split starts at shift 0.
    splitShift = 0;
    // A code the geometry names stays its own colour and never joins a split.
    for (const ExtraColour& c : geo.extraColours)
      if (c.code == code) return true;
    if (code == 0x06) {
      splitRows = rowCount;
      splitStage = 1;
    } else if (code == 0x05) {
      if (splitStage != 1) {
        fail(here, "raster header: colour 0x05 without the first third of a split band");
        return false;
      }
      splitStage = 2;
      splitShift = int(splitRows);
    } else if (code == 0x00 && splitStage == 2) {
      splitStage = 0;
      splitShift = 2 * int(splitRows);
    } else {
      return true;
    }
    code = 0x00;
    return true;
  }

  // Bytes after ESC . are compression, vertical and horizontal unit in 1/3600 inch, rows, and
  // width in bit columns (16-bit). The ink comes from the last colour command. A width of 720
  // gives 90-byte rows: 720 dots at one bit, 360 at two.
  Step shortRasterHeader() {
    const std::uint64_t here = off();
    if (avail() < 8) return more(here, "truncated raster header ESC .");
    const std::uint8_t* h = at();
    const unsigned comp = h[2], v = h[3], hu = h[4], m = h[5], n = u16(h + 6);
    // A short header never belongs to a split band.
    splitShift = 0;
    int ink, offset;
    if (!lookupColour(colour, ink, offset)) return fail(here, "raster header: unknown raster colour " + hex2(colour));
    if (comp > 1) return fail(here, "raster header: compression flag " + num(comp));
    if (!n || !m) return fail(here, "raster header: empty block of " + num(m) + " rows of " + num(n) + " dots");
    long long rowStep, pitch;
    if (!rasterGrid(here, 3600, v, hu, rowStep, pitch)) return Step::kStop;
    // The width counts bit columns; the rows are whole bytes.
    const int bpd = geo.shortHeaderBitsPerDot;
    return beginRows(here, "ESC .", 8, colour, ink, offset, bpd, (n + 7) / 8, m, comp != 0,
                     std::size_t(n) / unsigned(bpd), rowStep, pitch);
  }

  // Shared by both headers. It consumes the header, sets up rows and switches to kRows; rowData
  // reads the data.
  Step beginRows(std::uint64_t here, const char* kind, std::size_t headerBytes, std::uint8_t code, int ink,
                 int nozzleOffset, int bpd, std::size_t rowBytes, unsigned rowCount, bool compressed, std::size_t dots,
                 long long rowStep, long long pitch) {
    const unsigned gh = gridH(), gv = gridV();
    if (!pageHasRaster) {
      page.format = format;
      if (!startPage(here, gh, gv)) return Step::kStop;
      // The nozzle offset is the one of the entry the page just took.
      lookupColour(code, ink, nozzleOffset);
      nozzleOffset += splitShift;
    } else if (page.hRes != gh || page.vRes != gv) {
      return fail(here, "the dot grid changes inside a page, from " + num(page.hRes) + " x " + num(page.vRes) + " to " +
                            num(gh) + " x " + num(gv) + " dpi");
    }
    Plane& plane = page.planes[ink];
    // An ink's first block on a page fixes its bits per dot, and a later block with another depth
    // fails.
    if (plane.bitsPerDot && plane.bitsPerDot != bpd)
      return fail(here, std::string("ink ") + inkName(ink) + " changes from " + num(plane.bitsPerDot) + " to " + num(bpd) +
                            " bits per dot inside a page");
    plane.bitsPerDot = bpd;

    rows.ink = ink;
    rows.bpd = bpd;
    rows.rowBytes = rowBytes;
    rows.count = rowCount;
    rows.k = 0;
    rows.compressed = compressed;
    rows.dots = dots;
    rows.pitch = pitch;
    rows.rowStep = rowStep;
    // e.g. y 100, top offset 20, nozzle offset 3 and rowStep 2 give y0 = 100 - 20 + 6 = 86. Nozzle
    // rows are scaled by the block's row step.
    rows.x0 = x + dotOrigin - leftOffset;
    rows.y0 = y + sheetTop - topOffset + (long long)nozzleOffset * rowStep;
    rows.header = here;
    rows.row.assign(rowBytes, 0);
    rows.have = 0;
    // The print position moves past the printed dots.
    x = saturate(x + (long long)dots * pitch);
    mode = Mode::kRows;
    return take(kind, headerBytes);
  }

  // The sheet of the paper-size command in columns and rasters of the grid, when the page goes on it.
  bool sheetSize(unsigned gh, unsigned gv, long& w, long& h) const {
    if (!opt.onSheet || paperWidth < 0 || !pageUnit || !gh || !gv) return false;
    const long long cw = paperWidth * gh / pageUnit, ch = paperLength * gv / pageUnit;
    if (cw > kMaxCoord || ch > kMaxCoord) return false;
    w = long(cw);
    h = long(ch);
    return true;
  }

  // The first raster of a page: takes the geometry entry of its dot grid and ink set, and the sheet.
  bool startPage(std::uint64_t here, unsigned gh, unsigned gv) {
    pageHasRaster = true;
    page.hRes = gh;
    page.vRes = gv;
    page.mono = monoMode;
    page.firstByte = here;
    const GridGeometry* entry = nullptr;
    for (const GridGeometry& g : geo.grids)
      if (g.hRes == gh && g.vRes == gv && g.mono == monoMode) entry = &g;
    topOffset = entry ? entry->topOffset : geo.topOffset;
    leftOffset = entry ? entry->leftOffset : geo.leftOffset;
    for (int k = 0; k < kInkCount; ++k) nozzleOffsets[k] = entry ? entry->nozzleOffset[k] : geo.nozzleOffset[k];
    page.dotWidth = entry ? entry->dotWidth : geo.dotWidth;
    // Only a geometry with entries warns. Without entries the general settings are the intended
    // ones.
    if (!geo.grids.empty() && !entry)
      res.warnings.push_back("page " + num(res.pages.size() + 1) + ": the geometry has no entry for the " + num(gh) + " x " +
                             num(gv) + " dpi grid in " + (monoMode ? "mono" : "colour") +
                             "; placed with its general settings");
    if (!opt.onSheet) return true;
    // The head starts at the page format's top margin, below the sheet's top edge.
    if (pageUnit) sheetTop = formatTop * (long long)gv / (long long)pageUnit;
    long w = 0, h = 0;
    // A page size in the geometry takes precedence over the sheet.
    if (!fixedPage && sheetSize(gh, gv, w, h)) {
      if (w == 0 || h == 0) {
        fail(here, "the paper-size command gives an empty sheet");
        return false;
      }
      pageFixed = true;
      page.sheet = true;
      capW = w;
      capH = h;
    }
    return true;
  }

  std::string rowPlace() const {
    return "row " + num(rows.k + 1) + " of " + num(rows.count) + " of the raster block at byte " + num(rows.header);
  }

  // Raw rows take whatever is buffered, up to the row's end. Bytes are counted as they arrive, but
  // a row is counted only when complete.
  Step rowData() {
    if (!rows.compressed) {
      const std::size_t n = std::min(avail(), rows.rowBytes - rows.have);
      std::memcpy(rows.row.data() + rows.have, at(), n);
      rows.have += n;
      pos += n;
      CommandStat& s = res.report.byKind["raster rows (raw)"];
      s.bytes += n;
      if (rows.have == rows.rowBytes) {
        s.count++;
        return rowDone();
      }
      return Step::kDone;
    }
    // Run-length records: a header below 128 is followed by h + 1 literal bytes. A header above
    // 128 repeats the next byte 257 - h times, so 0xFE gives 3 copies.
    const std::uint64_t here = off();
    const std::uint8_t h = at()[0];
    std::size_t recordBytes, produced;
    if (h == 128) return fail(here, "run-length header 128 in " + rowPlace());
    if (h < 128) {
      produced = std::size_t(h) + 1;
      recordBytes = produced + 1;
    } else {
      produced = 257 - std::size_t(h);
      recordBytes = 2;
    }
    // Checked before availability, so a record that overruns its row fails even before its data
    // arrives.
    if (rows.have + produced > rows.rowBytes)
      return fail(here, "run-length record of " + num(produced) + " bytes overruns " + rowPlace() + " (" +
                            num(rows.rowBytes - rows.have) + " bytes left)");
    if (avail() < recordBytes) return more(here, "truncated run-length record in " + rowPlace());
    if (h < 128)
      std::memcpy(rows.row.data() + rows.have, at() + 1, produced);
    else
      std::memset(rows.row.data() + rows.have, at()[1], produced);
    rows.have += produced;
    pos += recordBytes;
    CommandStat& s = res.report.byKind["raster rows (run-length)"];
    s.bytes += recordBytes;
    if (rows.have == rows.rowBytes) {
      s.count++;
      return rowDone();
    }
    return Step::kDone;
  }

  // After the block's last row, parsing returns to the top level.
  Step rowDone() {
    if (!placeRow()) return Step::kStop;
    rows.have = 0;
    if (++rows.k == rows.count) mode = Mode::kTop;
    return Step::kDone;
  }

  // ---------------------------------------------------------------- the page's dots

  unsigned dotAt(std::size_t j) const {
    // Dots are packed from the high bits down. At 2 bits, dot 5 starts at bit 10: byte 1, shift 8
    // - 2 - 2 = 4.
    const std::size_t bit = j * std::size_t(rows.bpd);
    const unsigned shift = unsigned(8 - rows.bpd - int(bit & 7));
    return (rows.row[bit >> 3] >> shift) & ((1u << rows.bpd) - 1);
  }

  // Trailing zero bytes, then zero dots, are trimmed first, so prepare sizes storage only for the
  // last printed dot. An all-blank row touches neither storage nor statistics.
  bool placeRow() {
    const long long yRow = rows.y0 + (long long)rows.k * rows.rowStep;
    // Dots beyond the last byte that holds one need no look.
    std::size_t last = rows.rowBytes;
    while (last > 0 && rows.row[last - 1] == 0) --last;
    if (last == 0) return true;
    const std::size_t dotsPerByte = std::size_t(8 / rows.bpd);
    std::size_t end = std::min(rows.dots, last * dotsPerByte);
    while (end > 0 && dotAt(end - 1) == 0) --end;
    if (end == 0) return true;
    const long long xLast = rows.x0 + (long long)(end - 1) * rows.pitch;
    if (!prepare(rows.ink, xLast, yRow)) return false;

    Plane& plane = page.planes[rows.ink];
    InkStats& st = page.ink[rows.ink];
    if (!res.report.monoCommands.empty()) res.report.monoCommands.back().inks |= 1u << rows.ink;
    // On a growing page prepare has already made room up to the last dot. So only dots left of or
    // above the page land here as outside.
    const bool rowInside = yRow >= 0 && yRow < capH;
    for (std::size_t j = 0; j < end; ++j) {
      const unsigned v = dotAt(j);
      if (!v) continue;
      const long long cx = rows.x0 + (long long)j * rows.pitch;
      if (!rowInside || cx < 0 || cx >= capW) {
        st.outside++;
        continue;
      }
      std::uint8_t& cell = plane.data[std::size_t(yRow) * std::size_t(plane.stride) + std::size_t(cx >> 2)];
      const unsigned shift = unsigned(6 - 2 * (cx & 3));
      const unsigned old = (cell >> shift) & 3u;
      if (old) st.overprinted++;
      // Overlapping dots keep the larger value. Every firing is still counted, and counted as
      // overprinted when the cell already held a dot.
      if (v > old) cell = std::uint8_t((cell & ~(3u << shift)) | (v << shift));
      st.dots++;
      st.bySize[v]++;
      maxX = std::max(maxX, long(cx));
      maxY = std::max(maxY, long(yRow));
    }
    return true;
  }

  std::size_t planesAllocated() const {
    std::size_t n = 0;
    for (const Plane& p : page.planes)
      if (!p.data.empty()) ++n;
    return n;
  }

  // Four dots a byte: 10 columns need 3 bytes.
  static std::size_t strideOf(long w) { return std::size_t((w + 3) / 4); }

  // Byte cost of `planes` planes at w x h, computed in unsigned long long before comparing with
  // the limit.
  bool fitsLimit(std::size_t planes, long w, long h) const {
    const unsigned long long bytes = (unsigned long long)planes * strideOf(w) * (unsigned long long)h;
    return bytes <= opt.maxPageBytes;
  }

  // Resizes every allocated plane while keeping dots at their coordinates. With the same stride
  // only the row count changes. Otherwise each row is copied into a new buffer, cutting what no
  // longer fits when closePage shrinks the page.
  void relayout(long w, long h) {
    for (Plane& p : page.planes) {
      if (p.data.empty()) continue;
      const std::size_t ns = strideOf(w);
      if (ns == std::size_t(p.stride)) {
        p.data.resize(ns * std::size_t(h), 0);
      } else {
        std::vector<std::uint8_t> d(ns * std::size_t(h), 0);
        const std::size_t copy = std::min(ns, std::size_t(p.stride));
        // The old buffer has capH rows, so no more are read from it.
        const long rowsToCopy = std::min(h, capH);
        for (long r = 0; r < rowsToCopy; ++r)
          std::memcpy(d.data() + std::size_t(r) * ns, p.data.data() + std::size_t(r) * std::size_t(p.stride), copy);
        p.data.swap(d);
      }
      p.stride = long(ns);
    }
    capW = w;
    capH = h;
  }

  // Makes room for a row of `ink` whose last dot is at (xLast, y): allocates the ink's plane and, on a
  // page without a fixed size, grows the page. Dots outside the storage are counted as outside.
  bool prepare(int ink, long long xLast, long long yRow) {
    Plane& plane = page.planes[ink];
    if (pageFixed) {
      if (plane.data.empty()) {
        if (!fitsLimit(planesAllocated() + 1, capW, capH)) return storageFull();
        plane.stride = long(strideOf(capW));
        plane.data.assign(std::size_t(plane.stride) * std::size_t(capH), 0);
      }
      return true;
    }
    if (yRow < 0 || xLast < 0) return true;  // every dot of the row lies left of or above the page
    if (xLast >= kMaxCoord || yRow >= kMaxCoord) {
      fail(rows.header, "dots at column " + std::to_string(xLast) + ", raster " + std::to_string(yRow) +
                            " lie beyond the decoder's page limit");
      return false;
    }
    long w = capW, h = capH;
    if (xLast >= w) w = long(std::max<long long>({xLast + 1, (long long)w + w / 2, 256}));
    if (yRow >= h) h = long(std::max<long long>({yRow + 1, (long long)h + h / 2, 256}));
    w = long(std::min<long long>(w, kMaxCoord));
    h = long(std::min<long long>(h, kMaxCoord));
    const std::size_t planes = planesAllocated() + (plane.data.empty() ? 1 : 0);
    if (!fitsLimit(planes, w, h)) {
      // When the geometric growth is over the limit, only the exact need is tried. The row fails
      // only if that is over the limit too.
      w = long(std::max<long long>(capW, xLast + 1));
      h = long(std::max<long long>(capH, yRow + 1));
      if (!fitsLimit(planes, w, h)) return storageFull();
    }
    if (w != capW || h != capH) relayout(w, h);
    if (plane.data.empty()) {
      plane.stride = long(strideOf(capW));
      plane.data.assign(std::size_t(plane.stride) * std::size_t(capH), 0);
    }
    return true;
  }

  bool storageFull() {
    fail(rows.header, "page needs more than " + num(opt.maxPageBytes) + " bytes of dot storage");
    return false;
  }

  // Runs at construction and after each page. With a fixed page size, storage starts at that size.
  void resetPageStorage() {
    page = Page();
    pageHasRaster = false;
    maxX = maxY = -1;
    pageFixed = fixedPage;
    sheetTop = 0;
    capW = fixedPage ? geo.pageWidth : 0;
    capH = fixedPage ? geo.pageHeight : 0;
  }

  // Every form feed emits a page, even one without dots. Without dots and with onSheet and a paper
  // size, that page becomes a blank sheet on the current grid.
  void closePage(bool byFormFeed, std::uint64_t at) {
    if (!pageHasRaster) page.format = format;
    page.endedByFormFeed = byFormFeed;
    page.endByte = at;
    // A sheet that got no dot is still a sheet of paper.
    if (!pageHasRaster && !fixedPage && sheetSize(gridH(), gridV(), capW, capH)) {
      pageFixed = true;
      page.sheet = true;
      page.hRes = gridH();
      page.vRes = gridV();
      page.mono = monoMode;
    }
    if (pageFixed) {
      page.width = capW;
      page.height = capH;
    } else {
      // A growing page shrinks to its dots' extent. With no dot, maxX and maxY are -1, which gives
      // 0 x 0.
      page.width = maxX + 1;
      page.height = maxY + 1;
      if (page.width != capW || page.height != capH) relayout(page.width, page.height);
    }
    // Unused inks become empty Planes. Used ones take the page's size and stride, and lose their
    // data when the page is empty.
    for (Plane& p : page.planes) {
      if (!p.bitsPerDot) {
        p = Plane();
        continue;
      }
      p.width = page.width;
      p.height = page.height;
      p.stride = long(strideOf(page.width));
      if (p.width == 0 || p.height == 0) std::vector<std::uint8_t>().swap(p.data);
    }
    // The page's statistics are added to the stream totals before the page is moved out.
    Report& r = res.report;
    for (int i = 0; i < kInkCount; ++i) {
      const InkStats& s = page.ink[i];
      r.ink[i].dots += s.dots;
      for (int k = 0; k < 4; ++k) r.ink[i].bySize[k] += s.bySize[k];
      r.ink[i].overprinted += s.overprinted;
      r.ink[i].outside += s.outside;
      r.overprinted += s.overprinted;
      r.outside += s.outside;
    }
    r.pages++;
    res.pages.push_back(std::move(page));
    resetPageStorage();
    // The next sheet starts at column 0 and raster 0.
    x = 0;
    y = 0;
  }
};

Decoder::Decoder(const Geometry& geometry, const Options& options) : impl_(new Impl(geometry, options)) {}
Decoder::~Decoder() = default;

void Decoder::feed(const std::uint8_t* data, std::size_t size) {
  // Null data with a nonzero size is dropped without being counted. A zero size reaches Impl,
  // which returns without changing anything.
  if (data || size == 0) impl_->feed(data, size);
}

Result Decoder::finish() { return impl_->finish(); }

bool Decoder::stopped() const { return impl_->stopped; }

// One feed and then finish. The result is the same as feeding the bytes in any chunks.
Result decode(const std::uint8_t* data, std::size_t size, const Geometry& geometry, const Options& options) {
  Decoder d(geometry, options);
  d.feed(data, size);
  return d.finish();
}

}  // namespace prtdecode
