#include "chart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {
using Rgb = ChartPage::Rgb;

constexpr double kPi = 3.14159265358979323846;
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// Solid colours of the first patch row; the second row holds their half tints.
constexpr Rgb kPatches[8] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {255, 0, 0},
                             {0, 255, 0},   {0, 0, 255},   {0, 0, 0},     {128, 128, 128}};

uint8_t clamp255(double v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : std::lround(v)); }

Rgb hue(double h) {  // h in [0, 1): fully saturated colour around the wheel
  const double s = h * 6;
  const int sector = static_cast<int>(s) % 6;
  const double f = s - std::floor(s);
  const uint8_t up = clamp255(255 * f), down = clamp255(255 * (1 - f));
  switch (sector) {
    case 0: return {255, up, 0};
    case 1: return {down, 255, 0};
    case 2: return {0, 255, up};
    case 3: return {0, down, 255};
    case 4: return {up, 0, 255};
    default: return {255, 0, down};
  }
}

Rgb mix(Rgb a, Rgb b, double t) {
  return {clamp255(a.r + (b.r - a.r) * t), clamp255(a.g + (b.g - a.g) * t), clamp255(a.b + (b.b - a.b) * t)};
}

// Vertical bars of `ink` pixels then `gap` pixels.
bool bars(int x, int ink, int gap) { return x % (ink + gap) < ink; }
}  // namespace

void ChartPage::renderAttributes(int y, int width, uint8_t* out) {
  const double fy = format_.height > 0 ? static_cast<double>(y) / format_.height : 0;
  // The smooth grey ramp, the colour field and the colour ramps.
  const bool photo = (fy >= 0.29 && fy < 0.35) || (fy >= 0.37 && fy < 0.57) || (fy >= 0.59 && fy < 0.68);
  std::memset(out, photo ? kPhotoAttribute : kGraphicsAttribute, static_cast<size_t>(width));
}

Rgb ChartPage::colourAt(int x, int y) const {
  const int w = format_.width, h = format_.height;
  if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return kBlack;  // shows where the printable area ends
  const int margin = std::max(2, w / 40);
  const int innerW = w - 2 * margin;
  if (x < margin || x >= w - margin || innerW < 8) return kWhite;
  const int ix = x - margin;
  const double fx = static_cast<double>(ix) / innerW;
  const double fy = static_cast<double>(y) / h;

  // Colour patches: solids above, half tints below.
  if (fy >= 0.03 && fy < 0.21) {
    const double row = (fy - 0.03) / 0.09;
    const int col = ix * 8 / innerW;
    const double inCol = fx * 8 - col, inRow = row - std::floor(row);
    if (inCol > 0.9 || inRow > 0.9) return kWhite;
    const Rgb solid = kPatches[col];
    return row < 1 ? solid : mix(solid, kWhite, 0.5);
  }
  // Grey: 17 steps from black to white, then a smooth ramp.
  if (fy >= 0.23 && fy < 0.29) {
    const uint8_t v = clamp255(std::min(16, ix * 17 / innerW) * 255.0 / 16);
    return {v, v, v};
  }
  if (fy >= 0.29 && fy < 0.35) {
    const uint8_t v = clamp255(255.0 * ix / (innerW - 1));
    return {v, v, v};
  }
  // Hue around the wheel across, from white through the full colour to black downwards.
  if (fy >= 0.37 && fy < 0.57) {
    const double t = (fy - 0.37) / 0.2;
    const Rgb c = hue(fx);
    return t < 0.5 ? mix(kWhite, c, t * 2) : mix(c, kBlack, (t - 0.5) * 2);
  }
  // Red, green and blue ramps.
  if (fy >= 0.59 && fy < 0.68) {
    const uint8_t v = clamp255(255.0 * ix / (innerW - 1));
    const int band = static_cast<int>((fy - 0.59) / 0.03);
    if (band == 0) return {v, 0, 0};
    if (band == 1) return {0, v, 0};
    return {0, 0, v};
  }
  // Fine lines: vertical and horizontal bar groups on the left, a fan of spokes on the right.
  if (fy >= 0.70 && fy < 0.97) {
    const int top = static_cast<int>(0.70 * h), bottom = static_cast<int>(0.97 * h);
    const int height = bottom - top;
    const int halfW = innerW / 2;
    if (ix < halfW) {
      static constexpr int kPatterns[5][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 2}, {3, 3}};
      const int cell = ix * 5 / halfW;
      const int cellLeft = cell * halfW / 5, cellRight = (cell + 1) * halfW / 5;
      if (ix >= cellRight - std::max(1, halfW / 60)) return kWhite;  // gap between cells
      const int ink = kPatterns[cell][0], gap = kPatterns[cell][1];
      const int ly = y - top;
      if (ly < height / 2 - 1) return bars(ix - cellLeft, ink, gap) ? kBlack : kWhite;
      if (ly < height / 2 + 1) return kWhite;
      return bars(ly, ink, gap) ? kBlack : kWhite;
    }
    const double cx = margin + halfW + (innerW - halfW) / 2.0, cy = top + height / 2.0;
    const double radius = std::min((innerW - halfW) / 2.0, height / 2.0) - 1;
    const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
    if (r > radius) return kWhite;
    constexpr int kSpokes = 72;
    const double step = 2 * kPi / kSpokes;
    const double a = std::atan2(dy, dx);
    const double nearest = std::round(a / step) * step;
    return r * std::fabs(std::sin(a - nearest)) < 0.5 ? kBlack : kWhite;
  }
  return kWhite;
}

void ChartPage::renderLine(int y, uint8_t* out) {
  for (int x = 0; x < format_.width; ++x) {
    const Rgb c = colourAt(x, y);
    if (format_.channels == 1) {
      *out++ = luminance(c.r, c.g, c.b);
    } else {
      *out++ = c.r;
      *out++ = c.g;
      *out++ = c.b;
    }
  }
}

}  // namespace host
