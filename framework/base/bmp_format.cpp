#include "bmp_format.h"

void CBMPFormat::Convert(unsigned char*, unsigned long) {}

void CBGRtoRGB::Convert(unsigned char* p, unsigned long count) {
  for (unsigned long i = 0; i < count; ++i, p += 3) {
    const unsigned char b = p[0];
    p[0] = p[2];
    p[2] = b;
  }
}

void CRGBXto8BITGRAY::Convert(unsigned char* pixels, unsigned long count) {
  // Reading runs four bytes ahead of writing, so the line converts in place.
  const unsigned char* src = pixels;
  for (unsigned long i = 0; i < count; ++i, src += 4) {
    const unsigned r = src[0], g = src[1], b = src[2];
    unsigned char grey;
    if (r == 0 && g == 0 && b == 0)
      grey = 0;
    else if (r == 255 && g == 255 && b == 255)
      grey = 255;
    else
      grey = static_cast<unsigned char>((30 * r + 59 * g + 11 * b) / 100);
    pixels[i] = grey;
  }
  pixels[count] = 255;
}

void CRGBXtoXRGB::Convert(unsigned char* p, unsigned long count) {
  for (unsigned long i = 0; i < count; ++i, p += 4) {
    const unsigned char x = p[3];
    p[3] = p[2];
    p[2] = p[1];
    p[1] = p[0];
    p[0] = x;
  }
}
