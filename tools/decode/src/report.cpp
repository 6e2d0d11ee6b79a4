// The report as text.
#include <cstdio>
#include <string>

#include "prtdecode/decode.h"

namespace prtdecode {

namespace {

// Formats an unsigned count as decimal text.
std::string u(std::uint64_t v) { return std::to_string(v); }

// Sizes are listed only for two-bit inks: bySize[1] to [3] count small, medium and large dots.
void inkLine(std::string& out, const char* indent, int ink, const InkStats& s, int bitsPerDot) {
  out += indent;
  out += inkName(ink);
  out += ": " + u(s.dots) + " dots";
  if (bitsPerDot == 2) out += " (small " + u(s.bySize[1]) + ", medium " + u(s.bySize[2]) + ", large " + u(s.bySize[3]) + ")";
  out += ", printed more than once " + u(s.overprinted) + ", outside the page " + u(s.outside) + "\n";
}

}  // namespace

std::string formatReport(const Result& result) {
  const Report& r = result.report;
  std::string out;
  out += "stream bytes: " + u(r.streamBytes) + "\n";
  out += "commands seen: " + u(r.commands) + "\n";
  out += "bytes per kind of command:\n";
  for (const auto& kv : r.byKind) {
    // snprintf truncates a line longer than 159 characters rather than overflowing the buffer.
    char line[160];
    std::snprintf(line, sizeof line, "  %-32s %10llu x %12llu bytes\n", kv.first.c_str(),
                  static_cast<unsigned long long>(kv.second.count), static_cast<unsigned long long>(kv.second.bytes));
    out += line;
  }
  for (const std::string& l : r.jobLanguage) out += "job language: \"" + l + "\"\n";
  out += std::string("job end: ") + (r.jobEnd ? "yes" : "no") + "\n";
  for (const MonoCommand& m : r.monoCommands) {
    out += "band mono command at byte " + u(m.offset) + ": flag " + std::to_string(m.flag) + ", value " +
           std::to_string(m.value) + ", inks printed until the next:";
    for (int i = 0; i < kInkCount; ++i)
      if (m.inks & (1u << i)) out += std::string(" ") + inkName(i);
    out += "\n";
  }
  out += "pages: " + u(r.pages) + "\n";
  for (std::size_t i = 0; i < result.pages.size(); ++i) {
    const Page& p = result.pages[i];
    out += "page " + u(i + 1) + ": " + std::to_string(p.width) + " x " + std::to_string(p.height) + " dots at " +
           u(p.hRes) + " x " + u(p.vRes) + " dpi" + (p.sheet ? " (the whole sheet)" : "") + (p.mono ? ", mono" : "") +
           ", " + (p.endedByFormFeed ? "ended by a form feed" : "not ended by a form feed") + "\n";
    if (p.format.set)
      out += "  page format: top " + std::to_string(p.format.top) + ", bottom " + std::to_string(p.format.bottom) +
             (p.format.unitDpi ? " (1/" + u(p.format.unitDpi) + " inch)" : std::string(" (page unit no 1/N inch)")) + "\n";
    // An ink is listed if its plane has dots or it has any counted or outside dots, so stray dots
    // in an empty plane still show.
    for (int k = 0; k < kInkCount; ++k)
      if (p.planes[k].bitsPerDot || p.ink[k].dots || p.ink[k].outside)
        inkLine(out, "  ", k, p.ink[k], p.planes[k].bitsPerDot);
  }
  out += "dots per ink:\n";
  for (int k = 0; k < kInkCount; ++k) {
    // Totals use the widest bitsPerDot of any page, so sizes are listed if any page printed the
    // ink with two bits.
    int bits = 0;
    for (const Page& p : result.pages)
      if (p.planes[k].bitsPerDot > bits) bits = p.planes[k].bitsPerDot;
    if (bits || r.ink[k].dots || r.ink[k].outside) inkLine(out, "  ", k, r.ink[k], bits);
  }
  out += "dots printed more than once: " + u(r.overprinted) + "\n";
  out += "dots outside the page: " + u(r.outside) + "\n";
  out += "vertical moves upwards: " + u(r.reverseMoves) + "\n";
  for (const std::string& w : result.warnings) out += "warning: " + w + "\n";
  // With errors, their count is followed by one line each, giving its byte offset in the stream.
  if (result.errors.empty()) {
    out += "errors: none\n";
  } else {
    out += "errors: " + u(result.errors.size()) + "\n";
    for (const DecodeError& e : result.errors) out += "  at byte " + u(e.offset) + ": " + e.message + "\n";
  }
  return out;
}

}  // namespace prtdecode
