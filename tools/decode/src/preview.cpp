// Colour preview and plane dumps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "colourmodel/model.h"
#include "prtdecode/preview.h"

namespace prtdecode {

namespace {

// Share of red, green and blue light that a full dot of each ink takes away.
const double kAbsorb[kInkCount][3] = {
    {1.0, 1.0, 1.0},  // K
    {1.0, 0.0, 0.0},  // C
    {0.0, 1.0, 0.0},  // M
    {0.0, 0.0, 1.0},  // Y
    {0.5, 0.0, 0.0},  // Lc
    {0.0, 0.5, 0.0},  // Lm
};

// Accepts one or two decimal digits with a value from 1 to 64: "07" gives 7, while "0", "100",
// "+4" and " 4" are rejected.
bool toFactor(const std::string& s, int& out) {
  if (s.empty() || s.size() > 2) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  const int v = std::atoi(s.c_str());
  if (v < 1 || v > 64) return false;
  out = v;
  return true;
}

}  // namespace

// "4" enlarges 4 times and "1/8" reduces 8 times; the part before the slash must be exactly 1, so
// "2/3" fails. out is only changed on success.
bool parseScale(const std::string& text, PreviewScale& out) {
  PreviewScale s;
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) {
    if (!toFactor(text, s.zoom)) return false;
  } else {
    int one = 0;
    if (!toFactor(text.substr(0, slash), one) || one != 1 || !toFactor(text.substr(slash + 1), s.shrink)) return false;
  }
  out = s;
  return true;
}

bool CoverageRows::open(const Page& page, const PreviewScale& scale, std::string& error, std::size_t maxPixels) {
  *this = CoverageRows();
  if (scale.zoom < 1 || scale.shrink < 1 || (scale.zoom > 1 && scale.shrink > 1)) {
    error = "a preview scale either enlarges or reduces";
    return false;
  }
  page_ = &page;
  // A page without dots opens successfully with no units allocated.
  if (page.width <= 0 || page.height <= 0) return true;
  // How many times finer one axis of the grid is than the other, when it is a whole number.
  long acrossFiner = 1, downFiner = 1;
  if (page.hRes > 0 && page.vRes > 0) {
    // Only whole-number ratios count. At 1440 x 720 dpi acrossFiner is 2: reducing by 1 averages
    // two columns into one pixel, and enlarging by 3 repeats each column 3 times and each row 6
    // times. Either way the pixels cover square areas of the sheet.
    if (page.hRes > page.vRes && page.hRes % page.vRes == 0) acrossFiner = long(page.hRes / page.vRes);
    if (page.vRes > page.hRes && page.vRes % page.hRes == 0) downFiner = long(page.vRes / page.hRes);
  }
  if (scale.zoom > 1) {
    zoomX_ = scale.zoom * downFiner;
    zoomY_ = scale.zoom * acrossFiner;
  } else {
    cellsX_ = scale.shrink * acrossFiner;
    cellsY_ = scale.shrink * downFiner;
  }
  // Ceiling division. The last unit of a row or column may cover fewer dots, and measure divides
  // by its real area.
  unitsWide_ = (page.width + cellsX_ - 1) / cellsX_;
  unitsHigh_ = (page.height + cellsY_ - 1) / cellsY_;
  // The product is taken in unsigned long long so a huge page cannot overflow it before the
  // comparison.
  if ((unsigned long long)width() * (unsigned long long)height() > maxPixels) {
    error = "preview of " + std::to_string(width()) + " x " + std::to_string(height()) +
            " pixels is too large; use a smaller scale";
    *this = CoverageRows();
    return false;
  }
  // Holds a single row of units, with each unit's kInkCount coverages next to each other.
  units_.assign(std::size_t(unitsWide_) * kInkCount, 0.0);
  return true;
}

// Sums each ink's dot shares over one row of units, then divides each sum by the unit's area in
// dots.
void CoverageRows::measure(long unitRow) {
  const Page& page = *page_;
  std::fill(units_.begin(), units_.end(), 0.0);
  const long y0 = unitRow * cellsY_, y1 = std::min(page.height, y0 + cellsY_);
  // A dotWidth below 1 is treated as 1.
  const long dotWidth = std::max(1, page.dotWidth);
  for (int k = 0; k < kInkCount; ++k) {
    const Plane& p = page.planes[k];
    // Planes without dots, without a stride, or with less data than stride * height are skipped.
    if (p.bitsPerDot <= 0 || p.stride <= 0 || p.data.size() < std::size_t(p.stride) * std::size_t(p.height)) continue;
    // full is 1 for a one-bit plane and 3 for a two-bit plane, so in a two-bit plane a value of 2
    // adds 2/3 of a dot.
    const double full = double((1u << p.bitsPerDot) - 1);
    const long width = std::min(page.width, p.width);
    // Four two-bit values a byte, so (width + 3) / 4 bytes span a row, limited to the stored
    // stride.
    const long bytes = std::min(p.stride, (width + 3) / 4);
    for (long y = y0; y < std::min(y1, p.height); ++y) {
      // Four dots a byte; most bytes of a page are blank.
      const std::uint8_t* line = p.data.data() + std::size_t(y) * std::size_t(p.stride);
      for (long bx = 0; bx < bytes; ++bx) {
        const unsigned byte = line[bx];
        if (!byte) continue;
        for (long i = 0; i < 4; ++i) {
          // Dot 0 of a byte is its top two bits and dot 3 its bottom two.
          const unsigned v = (byte >> (6 - 2 * i)) & 3u;
          const long x = bx * 4 + i;
          if (!v || x >= width) continue;
          const double share = v / full;
          // A dot spreads over dotWidth columns, each getting its full share, clipped at the
          // page's right edge.
          for (long c = x; c < std::min(page.width, x + dotWidth); ++c)
            units_[std::size_t(c / cellsX_) * kInkCount + std::size_t(k)] += share;
        }
      }
    }
  }
  for (long u = 0; u < unitsWide_; ++u) {
    const long x0 = u * cellsX_, x1 = std::min(page.width, x0 + cellsX_);
    // For a 5-dot-wide page with cellsX 2, units 0 and 1 have an area of 2 * rows, while unit 2 (x
    // 4 to 5) has only 1 * rows.
    const double area = double((x1 - x0) * (y1 - y0));
    for (int k = 0; k < kInkCount; ++k) {
      double& c = units_[std::size_t(u) * kInkCount + std::size_t(k)];
      // Capped at 1, since spread dots or dots printed twice can push a sum past the unit's area.
      c = std::min(1.0, c / area);
    }
  }
  // Caches the measured row, so row() measures only when its unit row changes.
  measuredRow_ = unitRow;
}

// Writes zoomX copies of each unit, each holding kInkCount coverages, so out needs unitsWide *
// zoomX * kInkCount doubles.
void CoverageRows::row(long y, double* out) {
  // With zoomY 6, output rows 0 to 5 all map to unit row 0.
  const long unitRow = y / zoomY_;
  if (unitRow != measuredRow_) measure(unitRow);
  for (long u = 0; u < unitsWide_; ++u)
    for (long z = 0; z < zoomX_; ++z)
      for (int k = 0; k < kInkCount; ++k) *out++ = units_[std::size_t(u) * kInkCount + std::size_t(k)];
}

// Each ink lets through 1 - coverage * absorb of each channel, and the shares multiply: cyan at
// 0.5 coverage leaves red at 0.5, which is 128, while green and blue stay at 255.
void inkColour(const double* coverage, std::uint8_t* rgb) {
  for (int ch = 0; ch < 3; ++ch) {
    double t = 1.0;
    for (int k = 0; k < kInkCount; ++k) t *= 1.0 - coverage[k] * kAbsorb[k][ch];
    rgb[ch] = static_cast<std::uint8_t>(std::lround(255.0 * t));
  }
}

namespace {

// The page as the printer model paints it: every plane page-sized with two bits a cell, a one-bit
// plane's dots made the largest size. Planes that already are so are used in place; `storage` holds the
// copies of the others. False when the model cannot paint the page.
bool modelPage(const Page& page, colourmodel::DotPage& out, std::vector<std::uint8_t> (&storage)[colourmodel::kInkCount]) {
  // Model ink i is taken from this decoder's plane kModelInk[i]; light inks have no model
  // counterpart and are rejected just below.
  static const int kModelInk[colourmodel::kInkCount] = {kCyan, kMagenta, kYellow, kBlack};
  if (page.planes[kLightCyan].bitsPerDot || page.planes[kLightMagenta].bitsPerDot) return false;
  // Both resolutions must be nonzero, which is checked before the modulo, and must divide
  // colourmodel::kSpotsPerInch / 2 exactly.
  if (!page.hRes || !page.vRes || (colourmodel::kSpotsPerInch / 2) % page.hRes || (colourmodel::kSpotsPerInch / 2) % page.vRes)
    return false;
  out = colourmodel::DotPage();
  out.hRes = page.hRes;
  out.vRes = page.vRes;
  out.width = page.width;
  out.height = page.height;
  const long bytes = (page.width + 3) / 4;
  for (int i = 0; i < colourmodel::kInkCount; ++i) {
    const Plane& p = page.planes[kModelInk[i]];
    if (p.bitsPerDot <= 0 || p.stride <= 0) continue;
    const std::size_t rows = std::min<std::size_t>(std::size_t(p.height), p.data.size() / std::size_t(p.stride));
    // A plane is used in place only when it is two-bit, wide enough, and has all the page's rows;
    // anything else is copied at a stride of bytes.
    if (p.bitsPerDot == 2 && p.stride >= bytes && rows >= std::size_t(page.height)) {
      out.ink[i] = {p.data.data(), p.stride};
      continue;
    }
    std::vector<std::uint8_t>& copy = storage[i];
    // The copy starts zeroed, so rows and columns missing from the source stay blank.
    copy.assign(std::size_t(bytes) * std::size_t(page.height), 0);
    const long take = std::min(bytes, p.stride);
    for (std::size_t y = 0; y < std::min(rows, std::size_t(page.height)); ++y) {
      const std::uint8_t* from = p.data.data() + y * std::size_t(p.stride);
      std::uint8_t* to = copy.data() + y * std::size_t(bytes);
      // The mask keeps the low bit of each pair and times 3 turns every 01 into 11 with no
      // carries: 0x41 becomes 0xC3.
      for (long x = 0; x < take; ++x) to[x] = p.bitsPerDot == 1 ? std::uint8_t((from[x] & 0x55) * 3) : from[x];
    }
    out.ink[i] = {copy.data(), bytes};
  }
  return true;
}

}  // namespace

bool renderPreview(const Page& page, const PreviewScale& scale, MediaClass media, Image& out, std::string& error,
                   std::size_t maxPixels, bool* proofed) {
  // Reset first, so a failure never leaves a partly filled image or a stale proofed flag.
  out = Image();
  if (proofed) *proofed = false;
  CoverageRows rows;
  if (!rows.open(page, scale, error, maxPixels)) return false;
  out.width = rows.width();
  out.height = rows.height();
  // Starts all white, the colour of paper where no ink falls.
  out.rgb.assign(std::size_t(out.width) * std::size_t(out.height) * 3, 255);
  // A page without dots yields an empty image and success.
  if (!out.width || !out.height) return true;

  // A proof pixel is a square of whole 720ths of an inch: the unit of the coverage rows, cellsY rows of
  // the grid high.
  colourmodel::DotPage dots;
  std::vector<std::uint8_t> storage[colourmodel::kInkCount];
  // The proof needs side / vRes to be a whole number: vRes 720 with cellsY 1 passes 1, and vRes
  // 360 reduced by 2 (cellsY 2) passes 4.
  const unsigned long side = 720ul * unsigned(rows.cellsY());
  if (modelPage(page, dots, storage) && side % page.vRes == 0) {
    try {
      const colourmodel::Model model(media == MediaClass::Uncoated ? colourmodel::Media::Uncoated
                                                                   : colourmodel::Media::Coated);
      const long zx = rows.zoomX(), zy = rows.zoomY();
      std::vector<std::uint8_t> rgb;
      // For each proof row y, converts it to sRGB and repeats each pixel zx times across and the
      // row zy times down, clipped to the image.
      model.proofRows(dots, int(side / page.vRes), [&](long y, const colourmodel::Xyz* xyz, long width) {
        rgb.resize(std::size_t(width) * 3);
        model.srgb(xyz, std::size_t(width), rgb.data());
        for (long r = y * zy; r < std::min(out.height, (y + 1) * zy); ++r) {
          std::uint8_t* px = &out.rgb[std::size_t(r) * std::size_t(out.width) * 3];
          for (long x = 0; x < std::min(width * zx, out.width); ++x) std::copy_n(&rgb[std::size_t(x / zx) * 3], 3, px + 3 * x);
        }
      });
      if (proofed) *proofed = true;
      return true;
    } catch (const std::exception& e) {
      error = std::string("soft proof: ") + e.what();
      out = Image();
      return false;
    }
  }

  // Coverage drawing, used when the model cannot paint the page.
  std::vector<double> coverage(std::size_t(out.width) * kInkCount);
  for (long y = 0; y < out.height; ++y) {
    rows.row(y, coverage.data());
    std::uint8_t* px = &out.rgb[std::size_t(y) * std::size_t(out.width) * 3];
    for (long x = 0; x < out.width; ++x) inkColour(&coverage[std::size_t(x) * kInkCount], px + 3 * x);
  }
  return true;
}

// Binary PGM (P5) with one byte a dot, whose maximum is 1 for one-bit planes and 3 for two-bit
// planes.
bool writePlaneDump(const Plane& plane, const std::string& path, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  // A plane without dots still gets a valid header, with a maximum value of 1.
  const unsigned maxValue = plane.bitsPerDot ? (1u << plane.bitsPerDot) - 1 : 1;
  std::fprintf(f, "P5\n%ld %ld\n%u\n", plane.width, plane.height, maxValue);
  std::vector<std::uint8_t> row(std::size_t(plane.width));
  for (long y = 0; y < plane.height; ++y) {
    for (long x = 0; x < plane.width; ++x) row[std::size_t(x)] = std::uint8_t(plane.at(x, y));
    // The first failed write stops the loop; ferror then turns it into the error result.
    if (!row.empty() && std::fwrite(row.data(), 1, row.size(), f) != row.size()) break;
  }
  const bool ok = !std::ferror(f);
  if (std::fclose(f) != 0 || !ok) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace prtdecode
