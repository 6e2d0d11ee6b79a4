/*
 * Rewrites band lines in place between pixel layouts, with a colour pre-pass that runs only in
 * mode 1. PrePixel blends compile-time green and blue curves in by how far red exceeds the other
 * two channels, then pulls each channel toward the pixel's mean. Each converter runs the pre-pass
 * while R, G, B still sit in a pixel's first three bytes.
 */
#include "bmp_format.h"

namespace {

// Offsets of the pre-pass's green and blue curves from the identity, by channel value: (last value of the
// range, offset), ranges in order; green falls to 0 at 0 by itself.
struct CurveRange {
  uint8_t last;
  int8_t offset;
};
constexpr CurveRange kGreenCurve[] = {{4, 0}, {44, -5}, {166, -6}, {191, -5}, {210, -4}, {226, -3},
                                      {240, -2}, {254, -1}, {255, 0}};
constexpr CurveRange kBlueCurve[] = {{0, 0},    {21, 8},   {44, 9},   {73, 10},  {143, 11}, {166, 10},
                                     {180, 9},  {192, 8},  {201, 7},  {210, 6},  {218, 5},  {226, 4},
                                     {233, 3},  {240, 2},  {247, 1},  {255, 0}};

struct PreTables {
  uint8_t green[256];
  uint8_t blue[256];
};

template <size_t N>
constexpr void FillCurve(uint8_t (&table)[256], const CurveRange (&ranges)[N]) {
  int v = 0;
  for (const CurveRange& r : ranges)
    for (; v <= r.last; ++v) table[v] = static_cast<uint8_t>(v + r.offset);
}

constexpr PreTables MakePreTables() {
  PreTables t{};
  FillCurve(t.green, kGreenCurve);
  // Values 0 to 5 map to 0; without this, 1 to 4 would keep their identity values from the first
  // range.
  for (int v = 0; v <= 5; ++v) t.green[v] = 0;
  FillCurve(t.blue, kBlueCurve);
  return t;
}
constexpr PreTables kPre = MakePreTables();

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

void PrePixel(const uint8_t* in, uint8_t* out) {
  // All three channels are read before any write, so `in` and `out` may be the same pixel.
  int r = in[0], g = in[1], b = in[2];
  // Example: R 150, G 100, B 50 gives d 150, so green blends to (100*106 + 94*150)/256 = 96 and
  // blue to (50*106 + 60*150)/256 = 55.
  const int d = 2 * r - g - b;
  if (d >= 1 && d <= 256) {
    // The red curve is the identity.
    r = (r * (256 - d) + r * d) / 256;
    g = (g * (256 - d) + kPre.green[g] * d) / 256;
    b = (b * (256 - d) + kPre.blue[b] * d) / 256;
  }
  const int m = (r + g + b) / 3;
  // k is negative, so channels move toward the mean: 12/256 of the gap from m 64 up, 48/256 below
  // 16, and -768/m between (m 32 gives -24).
  const int k = m >= 64 ? -12 : m >= 16 ? -768 / m : -48;
  // Continuing the example, m is 100 and red becomes 150 + 50*(-12)/256 = 148.
  out[0] = static_cast<uint8_t>(Clamp255(r + (r - m) * k / 256));
  out[1] = static_cast<uint8_t>(Clamp255(g + (g - m) * k / 256));
  out[2] = static_cast<uint8_t>(Clamp255(b + (b - m) * k / 256));
}

}  // namespace

int PreConvert(const uint8_t* src, uint8_t* dst, uint32_t count) {
  if (!src) return PRECONVERT_NO_SOURCE;
  if (!dst) return PRECONVERT_NO_TARGET;
  if (count == 0) return PRECONVERT_NO_PIXELS;
  for (uint32_t i = 0; i < count; ++i) PrePixel(src + 3 * i, dst + 3 * i);
  return 0;
}

void CBMPFormat::PrePass(unsigned char* p, unsigned long count, int stride) const {
  if (mode != 1) return;
  for (unsigned long i = 0; i < count; ++i, p += stride) PrePixel(p, p);
}

void CBMPFormat::Convert(unsigned char* pixels, unsigned long count) { PrePass(pixels, count, 3); }

void CBGRtoRGB::Convert(unsigned char* p, unsigned long count) {
  unsigned char* first = p;
  for (unsigned long i = 0; i < count; ++i, p += 3) {
    const unsigned char b = p[0];
    p[0] = p[2];
    p[2] = b;
  }
  // The pre-pass reads R, G, B, so it runs after the swap.
  PrePass(first, count, 3);
}

void CRGBXto8BITGRAY::Convert(unsigned char* pixels, unsigned long count) {
  PrePass(pixels, count, 4);
  // Reading runs four bytes ahead of writing, so the line converts in place.
  const unsigned char* src = pixels;
  for (unsigned long i = 0; i < count; ++i, src += 4) {
    const unsigned r = src[0], g = src[1], b = src[2];
    unsigned char grey;
    // Weights sum to 100; R 200, G 100, B 50 gives 12450/100 = 124.
    if (r == 0 && g == 0 && b == 0)
      grey = 0;
    else if (r == 255 && g == 255 && b == 255)
      grey = 255;
    else
      grey = static_cast<unsigned char>((30 * r + 59 * g + 11 * b) / 100);
    pixels[i] = grey;
  }
  // The closing byte lands one past the last of the count grey bytes.
  pixels[count] = 255;
}

void CRGBXtoXRGB::Convert(unsigned char* p, unsigned long count) {
  // The rotation moves R, G, B to bytes 1 to 3, so the pre-pass has to run first.
  PrePass(p, count, 4);
  for (unsigned long i = 0; i < count; ++i, p += 4) {
    const unsigned char x = p[3];
    p[3] = p[2];
    p[2] = p[1];
    p[1] = p[0];
    p[0] = x;
  }
}
