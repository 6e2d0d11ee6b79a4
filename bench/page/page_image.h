// The benchmark page: an A4 sheet at 720 dpi covered edge to edge by a synthetic photograph (sky-like
// gradients, soft-edged shapes of several hues, a ripple of fine detail and film grain), so that every ink
// of every dot works as it would on a photograph. The page benchmark prints it in colour and in grey; the
// comparison script writes the grey page for the reference ditherer. Both come from Page here.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace page_image {

constexpr int kWidth = 5953;   // 8.27 in at 720 dpi
constexpr int kHeight = 8419;  // 11.69 in at 720 dpi

inline uint32_t grain(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  return x ^ (x >> 16);
}

struct Rgb {
  uint8_t r, g, b;
};

// Draws the page line by line; the terms that depend on the column alone are computed once.
class Page {
 public:
  Page() : swellSin_(kWidth), swellCos_(kWidth), rippleSin_(kWidth), rippleCos_(kWidth) {
    for (int x = 0; x < kWidth; ++x) {
      const double fx = x / double(kWidth);
      swellSin_[size_t(x)] = std::sin(5.0 * fx);
      swellCos_[size_t(x)] = std::cos(5.0 * fx);
      rippleSin_[size_t(x)] = std::sin(x * 0.21);
      rippleCos_[size_t(x)] = std::cos(x * 0.21);
    }
  }

  // Line y, kWidth pixels.
  void line(int y, Rgb* out) const {
    const double fy = y / double(kHeight);
    const double sy = std::sin(3.0 * fy), cy = std::cos(3.0 * fy);
    const double phase = 7 * std::sin(y * 0.013), sp = std::sin(phase), cp = std::cos(phase);
    const double strength = 18 * std::exp(-8 * (fy - 0.5) * (fy - 0.5));
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = size_t(x);
      const double fx = x / double(kWidth);
      // Background: a sky from deep blue at the top to a warm haze at the bottom, with a slow swell.
      double r = 60 + 150 * fy, g = 90 + 110 * fy, b = 200 - 80 * fy;
      const double swell = 25 * (swellSin_[i] * cy + swellCos_[i] * sy);
      r += swell, g += swell, b += swell;
      // Soft-edged discs of a few hues.
      for (const Disc& d : kDiscs) {
        const double dx = fx - d.cx, dy = (fy - d.cy) * kHeight / kWidth;
        const double t = std::clamp((d.radius - std::sqrt(dx * dx + dy * dy)) / (0.3 * d.radius), 0.0, 1.0);
        r += (d.r - r) * t, g += (d.g - g) * t, b += (d.b - b) * t;
      }
      // Fine detail: a ripple a few dots across, strongest in the middle band of the page.
      const double detail = strength * (rippleSin_[i] * cp + rippleCos_[i] * sp);
      r += detail, g += detail, b += detail;
      // Grain.
      const double gr = int(grain(uint32_t(y) * 7919u + uint32_t(x)) % 13) - 6;
      out[i] = {byte(r + gr), byte(g + gr), byte(b + gr)};
    }
  }

 private:
  struct Disc {
    double cx, cy, radius, r, g, b;
  };
  static constexpr Disc kDiscs[] = {{0.30, 0.30, 0.18, 200, 60, 40},  {0.70, 0.45, 0.22, 40, 150, 60},
                                    {0.45, 0.75, 0.25, 230, 200, 60}, {0.80, 0.85, 0.12, 20, 20, 30},
                                    {0.15, 0.65, 0.10, 120, 40, 160}};
  static uint8_t byte(double v) { return uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : int(v + 0.5)); }

  std::vector<double> swellSin_, swellCos_, rippleSin_, rippleCos_;
};

// The grey of a colour pixel, with the weights a host uses for its own grey.
inline uint8_t grey(Rgb c) { return uint8_t((30 * c.r + 59 * c.g + 11 * c.b + 50) / 100); }

}  // namespace page_image
