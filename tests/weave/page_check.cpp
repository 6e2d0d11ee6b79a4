/*
 * Reads the decoder's geometry from an open engine and checks a decoded printer stream against the
 * rasters a page was given. GeometryOf copies resolution, offsets, per-ink nozzle offsets and bits
 * per dot from the engine's init and setting blocks. CheckPage sizes that geometry to the page,
 * decodes the bytes, and reports decoder errors and the report's overprinted, off-page and
 * backward-move counts. It then compares every dot of each caller plane and flags dots in inks the
 * job has no plane for, keeping at most 20 messages.
 */
#include "page_check.h"

#include <sstream>

namespace {

using prtdecode::kInkCount;

// The engine's printer planes (the order of the nozzle-spec pairs) are black, cyan, magenta, yellow, light cyan, light magenta.
constexpr int kInkOfPrinterPlane[kInkCount] = {prtdecode::kBlack,     prtdecode::kCyan,      prtdecode::kMagenta,
                                              prtdecode::kYellow,    prtdecode::kLightCyan, prtdecode::kLightMagenta};

// The ink of the caller's plane q: a mono job prints black; colour jobs hand the planes over as cyan,
// magenta, yellow, black, light cyan, light magenta.
int InkOfCallerPlane(TAG_COLOR_DEF c, int q) {
  // A mono job has one plane, so q is 0 and always maps to black.
  if (c == ZB_COLOR_MONO) return prtdecode::kBlack;
  constexpr int kInks[kInkCount] = {prtdecode::kCyan,  prtdecode::kMagenta,   prtdecode::kYellow,
                                    prtdecode::kBlack, prtdecode::kLightCyan, prtdecode::kLightMagenta};
  // q must stay below kInkCount; CheckPage passes only q below the job's plane count.
  return kInks[q];
}

}  // namespace

prtdecode::Geometry GeometryOf(const UNI_ZB_GLOBAL* g) {
  prtdecode::Geometry geo;
  geo.hRes = g->init.hRes;
  geo.vRes = g->init.vRes;
  geo.topOffset = g->init.topOffset;
  // The margin goes out with every horizontal position unless the stored rows carry it.
  geo.leftOffset = g->setting.trimLeft ? static_cast<long>(g->init.leftOffset) : 0;
  for (int p = 0; p < kInkCount; ++p)
    geo.nozzleOffset[kInkOfPrinterPlane[p]] = g->init.planeSkip[p] + g->init.planeGap[p];
  geo.shortHeaderBitsPerDot = g->init.bitsPerDot;
  return geo;
}

// For example, printable 600 on a 420-raster page gives 600, while printable -1 gives 420.
long PrintedRasters(const PageSpec& s) { return s.printable > s.pageLength ? s.printable : s.pageLength; }

std::vector<std::string> CheckPage(const std::vector<uint8_t>& bytes, const prtdecode::Geometry& geometry,
                                   const PageSpec& s, const Rasters& rasters, prtdecode::Report* report) {
  const int planes = PlanesOf(s.colorDef);
  const int bits = BitsOf(s);
  const int perByte = 8 / bits;
  // With two bits per dot, one byte holds four dots, so 40 row bytes make a page 160 dots wide.
  const long width = static_cast<long>(s.rowBytes) * perByte;
  const long height = PrintedRasters(s);
  const bool mirrored = (s.option & ZB_OPT_MIRROR) != 0;

  prtdecode::Geometry geo = geometry;
  geo.pageWidth = width;
  geo.pageHeight = height;
  const prtdecode::Result res = prtdecode::decode(bytes.data(), bytes.size(), geo);
  if (report) *report = res.report;

  std::vector<std::string> out;
  // Only the first 20 failures are kept, and the dot loops also stop there, so a badly broken page
  // stays cheap to report.
  auto fail = [&](const std::string& m) {
    if (out.size() < 20) out.push_back(m);
  };
  for (const prtdecode::DecodeError& e : res.errors)
    fail("decoder: " + e.message + " (byte " + std::to_string(e.offset) + ")");
  if (res.pages.size() > 1) fail("the stream holds " + std::to_string(res.pages.size()) + " pages");
  for (int i = 0; i < kInkCount; ++i) {
    const prtdecode::InkStats& st = res.report.ink[i];
    if (st.overprinted) fail(std::string(prtdecode::inkName(i)) + ": " + std::to_string(st.overprinted) + " dots printed twice");
    if (st.outside) fail(std::string(prtdecode::inkName(i)) + ": " + std::to_string(st.outside) + " dots off the page");
  }
  if (res.report.reverseMoves) fail(std::to_string(res.report.reverseMoves) + " backward paper moves");

  const prtdecode::Page* page = res.pages.empty() ? nullptr : &res.pages.front();
  bool used[kInkCount] = {};
  for (int q = 0; q < planes; ++q) {
    const int ink = InkOfCallerPlane(s.colorDef, q);
    used[ink] = true;
    const prtdecode::Plane* plane = page ? &page->planes[ink] : nullptr;
    if (plane && plane->bitsPerDot != 0 && plane->bitsPerDot != bits)
      fail(std::string(prtdecode::inkName(ink)) + " printed with " + std::to_string(plane->bitsPerDot) + " bits per dot");
    for (long y = 0; y < height && out.size() < 20; ++y) {
      // Rasters past those given are expected to come back blank.
      const bool given = static_cast<size_t>(y) < rasters.size();
      for (long x = 0; x < width && out.size() < 20; ++x) {
        // A mirrored page prints each row end for end, dot by dot.
        const long from = mirrored ? width - 1 - x : x;
        // Dots are packed from the high bits down: with two bits per dot, dot 1 of a byte gives
        // shift 8 - 2*2 = 4.
        const int shift = 8 - bits * (1 + static_cast<int>(from % perByte));
        const unsigned want = given ? (rasters[y][q][from / perByte] >> shift) & ((1u << bits) - 1) : 0u;
        // With no decoded page, every dot reads as 0.
        const unsigned got = plane ? plane->at(x, y) : 0u;
        if (want != got) {
          std::ostringstream o;
          o << "plane " << q << " (" << prtdecode::inkName(ink) << ") raster " << y << " dot " << x << ": want "
            << want << " got " << got;
          fail(o.str());
        }
      }
    }
  }
  // Only inks mapped from caller planes count as used, so any dot in another ink is a failure.
  for (int i = 0; i < kInkCount; ++i)
    if (!used[i] && res.report.ink[i].dots)
      fail(std::string(prtdecode::inkName(i)) + ": " + std::to_string(res.report.ink[i].dots) +
           " dots of an ink the job does not have");
  return out;
}
