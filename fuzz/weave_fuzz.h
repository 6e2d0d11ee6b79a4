// What the weave engines' libFuzzer targets share: reading the input, the page and bands an input asks
// for, the tables it breaks, and the checks on the stream an engine sent.
//
// Every target reads its input the same way (a missing byte reads as 0):
//   u8  kind: bit 0 clear, a print-index row of the engine's generated tables on a page within the rules
//       (the engine may refuse the page, at set-up or with a status, as it refuses pages too short for
//       its weave; a page it prints must give back every dot exactly once, every store slot freed);
//       bit 0 set, the same row on tables whose words the input overwrites (see Break: a refused set-up,
//       or a page that ends or fails with a status, and a blank page prints no dot); bit 1 the page is
//       blank; bit 2 the page is on roll paper where the engine is given roll paper; bit 7 (where the
//       target has a model description, and LIBPRT_FUZZ_DESCRIBED is set) the tables are made from the
//       description with numbers changed by the input (weave_describe.h: read after the row byte), the
//       row is one of theirs, and a page printed on them is held to exactly once as in exact mode; the
//       rest are the target's own
//   u8  row, modulo the rows
//   page (see ShapePage), bands (see ShapeBands), then for broken tables the overwrites (see Break)
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_reader.h"
#include "page_check.h"

namespace weavefuzz {

enum Kind : uint8_t { kBroken = 1, kBlank = 2, kContinuous = 4, kDescribed = 128 };

using Reader = FuzzReader;

// The page of an input, for the report of a finding.
inline std::string Describe(const PageSpec& s) {
  return "planes " + std::to_string(PlanesOf(s.colorDef)) + ", " + std::to_string(s.hRes) + "x" + std::to_string(s.vRes) +
         ", paper " + std::to_string(s.paper) + ", option 0x" + [&] {
           char b[16];
           std::snprintf(b, sizeof b, "%x", static_cast<unsigned>(s.option));
           return std::string(b);
         }() + ", page " + std::to_string(s.pageLength) + ", printable " + std::to_string(s.printable) + ", written " +
         std::to_string(s.rastersWritten) + ", row bytes " + std::to_string(s.rowBytes) + ", left " +
         std::to_string(s.leftOffset);
}

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "weave fuzz: %s\n", what.c_str());
  std::abort();
}

// The page around a row, as the output module may give it:
//   u8 flags: bit 0 a printable length (at least the page's: the engine refuses a shorter one), bit 1 a
//      count of rasters the host writes (short of the page or past it), bit 2 a left margin, bit 3
//      mirrored (where `mirror` allows)
//   u16 page length (1..600)   [u16 printable (page + 0..299)]   [u16 rasters written (0..899)]
//   u8 row bytes (1..48)       [u16 left margin (0..1199)]
// On roll paper the output module gives the page length as the printable length, the step by which an
// engine that grows its window on roll paper (`grows`) takes rasters past the page; into any other
// engine the host writes no raster past the page there.
inline void ShapePage(Reader& in, PageSpec& s, bool mirror, bool roll = false, bool grows = false) {
  const uint8_t f = in.U8();
  s.pageLength = 1 + in.U16() % 600;
  if (roll)
    s.printable = s.pageLength;
  else if (f & 1)
    s.printable = s.pageLength + in.U16() % 300;
  if (f & 2) s.rastersWritten = in.U16() % 900;
  if (roll && !grows && s.rastersWritten > s.pageLength) s.rastersWritten = s.pageLength;
  s.rowBytes = 1u + in.U8() % 48u;
  if (f & 4) s.leftOffset = in.U16() % 1200u;
  if (mirror && (f & 8)) s.option |= ZB_OPT_MIRROR;
}

// Random rasters of the page, then the bands: up to eight (u8 length, u8 kind) pairs laid from raster 0
// on, kind modulo 4: 0 as drawn, 1 blank, 2 black alone (the caller's black plane), 3 one plane alone.
// A u32 seed comes first.
inline Rasters ShapeBands(Reader& in, const PageSpec& s, bool blank) {
  uint32_t seed = in.U16();
  seed |= static_cast<uint32_t>(in.U16()) << 16;
  Rasters r = RandomRasters(s, seed);
  const size_t black = s.colorDef == ZB_COLOR_MONO ? 0 : s.colorDef == ZB_COLOR_CMY ? 99 : 3;
  size_t y = 0;
  for (int band = 0; band < 8 && y < r.size(); ++band) {
    const size_t length = in.U8();
    const int kind = in.U8() % 4;
    const size_t keep = kind == 3 ? in.U8() % r[y].size() : black;
    for (size_t end = y + length; y < end && y < r.size(); ++y)
      for (size_t p = 0; p < r[y].size(); ++p)
        if (kind == 1 || (kind >= 2 && p != keep)) std::fill(r[y][p].begin(), r[y][p].end(), 0);
  }
  if (blank)
    for (auto& raster : r)
      for (auto& plane : raster) std::fill(plane.begin(), plane.end(), 0);
  return r;
}

// Overwrites up to eight words of the tables named in `ids`: u8 count, then per word u8 table, u16 word
// (modulo the table's length), u16 value.
template <typename Tables>
void Break(Reader& in, Tables& t, const std::vector<int>& ids) {
  const int words = 1 + in.U8() % 8;
  for (int i = 0; i < words; ++i) {
    const int id = ids[in.U8() % ids.size()];
    std::vector<int16_t> w = t.Copy(id);
    const uint16_t at = in.U16();
    const auto value = static_cast<int16_t>(in.U16());
    if (w.empty()) continue;
    w[at % w.size()] = value;
    t.Set(id, std::move(w));
  }
  t.Refresh();
}

// A page the engine did not print must have failed with a status (`failedAt`: the raster it failed on,
// -1 the flush).
inline void ExpectStatus(bool printed, int32_t status, const std::string& what, int32_t failedAt = -1) {
  if (!printed && status == 0)
    Fail(what + ": a page failed without a status at " + (failedAt < 0 ? "the flush" : "raster " + std::to_string(failedAt)));
}

// The failures of a page the engine sent in full, read back by the decoder; a failure ends the run.
inline void ExpectExact(const std::vector<std::string>& failures, const char* engine) {
  if (failures.empty()) return;
  std::string all;
  for (const std::string& f : failures) all += "\n  " + f;
  Fail(std::string(engine) + ": the page did not print exactly what was written:" + all);
}

// Broken tables: a stream of a blank page prints no dot, whatever the engine made of the tables.
inline void ExpectNoDots(const std::vector<uint8_t>& bytes, const prtdecode::Geometry& geo, const char* engine) {
  const prtdecode::Result res = prtdecode::decode(bytes.data(), bytes.size(), geo);
  for (int i = 0; i < prtdecode::kInkCount; ++i)
    if (res.report.ink[i].dots)
      Fail(std::string(engine) + ": " + std::to_string(res.report.ink[i].dots) + " dots of ink " + prtdecode::inkName(i) +
           " printed on a blank page");
}

}  // namespace weavefuzz
