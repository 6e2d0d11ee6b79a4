// Colour preview and plane dumps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

bool toFactor(const std::string& s, int& out) {
  if (s.empty() || s.size() > 2) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  const int v = std::atoi(s.c_str());
  if (v < 1 || v > 64) return false;
  out = v;
  return true;
}

// Mixes one pixel from the inks' coverages (0..1 each).
void mix(const double* coverage, std::uint8_t* px) {
  for (int ch = 0; ch < 3; ++ch) {
    double t = 1.0;
    for (int k = 0; k < kInkCount; ++k) t *= 1.0 - coverage[k] * kAbsorb[k][ch];
    px[ch] = static_cast<std::uint8_t>(std::lround(255.0 * t));
  }
}

}  // namespace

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

bool renderPreview(const Page& page, const PreviewScale& scale, Image& out, std::string& error, std::size_t maxPixels) {
  out = Image();
  if (scale.zoom < 1 || scale.shrink < 1 || (scale.zoom > 1 && scale.shrink > 1)) {
    error = "a preview scale either enlarges or reduces";
    return false;
  }
  if (page.width <= 0 || page.height <= 0) return true;
  const long z = scale.zoom, s = scale.shrink;
  // A reduced preview shows the page in its true proportions: the finer axis of a non-square dot grid
  // is reduced that much more.
  long sx = s, sy = s;
  if (z == 1 && page.hRes > 0 && page.vRes > 0) {
    if (page.hRes > page.vRes && page.hRes % page.vRes == 0) sx = s * long(page.hRes / page.vRes);
    if (page.vRes > page.hRes && page.vRes % page.hRes == 0) sy = s * long(page.vRes / page.hRes);
  }
  const long ow = z > 1 ? page.width * z : (page.width + sx - 1) / sx;
  const long oh = z > 1 ? page.height * z : (page.height + sy - 1) / sy;
  if ((unsigned long long)ow * (unsigned long long)oh > maxPixels) {
    error = "preview of " + std::to_string(ow) + " x " + std::to_string(oh) + " pixels is too large; use a smaller scale";
    return false;
  }
  out.width = ow;
  out.height = oh;
  out.rgb.assign(std::size_t(ow) * std::size_t(oh) * 3, 255);

  double full[kInkCount] = {};
  bool used[kInkCount] = {};
  for (int k = 0; k < kInkCount; ++k) {
    const Plane& p = page.planes[k];
    used[k] = p.bitsPerDot > 0 && p.stride > 0 && p.data.size() >= std::size_t(p.stride) * std::size_t(p.height);
    if (used[k]) full[k] = double((1u << p.bitsPerDot) - 1);
  }

  // Coverage sums of one row of output pixels, per ink.
  const long cols = z > 1 ? page.width : ow;
  std::vector<double> acc(std::size_t(cols) * kInkCount);
  std::vector<std::uint8_t> row(std::size_t(cols) * 3);
  const long rowsOut = z > 1 ? page.height : oh;
  for (long ry = 0; ry < rowsOut; ++ry) {
    std::fill(acc.begin(), acc.end(), 0.0);
    const long y0 = ry * sy, y1 = std::min(page.height, y0 + sy);
    for (int k = 0; k < kInkCount; ++k) {
      if (!used[k]) continue;
      const Plane& p = page.planes[k];
      const long width = std::min(page.width, p.width);
      const long bytes = std::min(p.stride, (width + 3) / 4);
      for (long y = y0; y < std::min(y1, p.height); ++y) {
        // Four dots a byte; most bytes of a page are blank.
        const std::uint8_t* line = p.data.data() + std::size_t(y) * std::size_t(p.stride);
        for (long bx = 0; bx < bytes; ++bx) {
          const unsigned byte = line[bx];
          if (!byte) continue;
          for (long i = 0; i < 4; ++i) {
            const unsigned v = (byte >> (6 - 2 * i)) & 3u;
            const long x = bx * 4 + i;
            if (v && x < width) acc[std::size_t(x / sx) * kInkCount + std::size_t(k)] += v / full[k];
          }
        }
      }
    }
    for (long c = 0; c < cols; ++c) {
      const long x0 = c * sx, x1 = std::min(page.width, x0 + sx);
      const double area = double((x1 - x0) * (y1 - y0));
      double cov[kInkCount];
      for (int k = 0; k < kInkCount; ++k) cov[k] = acc[std::size_t(c) * kInkCount + std::size_t(k)] / area;
      mix(cov, &row[std::size_t(c) * 3]);
    }
    for (long rz = 0; rz < z; ++rz) {
      std::uint8_t* dst = &out.rgb[std::size_t(ry * z + rz) * std::size_t(ow) * 3];
      for (long c = 0; c < cols; ++c)
        for (long cz = 0; cz < z; ++cz)
          for (int ch = 0; ch < 3; ++ch) dst[std::size_t(c * z + cz) * 3 + std::size_t(ch)] = row[std::size_t(c) * 3 + std::size_t(ch)];
    }
  }
  return true;
}

bool writePlaneDump(const Plane& plane, const std::string& path, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  const unsigned maxValue = plane.bitsPerDot ? (1u << plane.bitsPerDot) - 1 : 1;
  std::fprintf(f, "P5\n%ld %ld\n%u\n", plane.width, plane.height, maxValue);
  std::vector<std::uint8_t> row(std::size_t(plane.width));
  for (long y = 0; y < plane.height; ++y) {
    for (long x = 0; x < plane.width; ++x) row[std::size_t(x)] = std::uint8_t(plane.at(x, y));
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
