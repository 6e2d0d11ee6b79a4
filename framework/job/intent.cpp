#include "intent.h"

#include <climits>
#include <cstring>

#include "halftone.h"
#include "messages.h"

namespace {

constexpr int kPhotoAttribute = 3;  // attribute of PHOTO-class pixels; any other non-zero is GRAPH

bool ValidRect(const tagRECT* r) {
  return r->left >= 0 && r->top >= 0 && r->right >= r->left && r->bottom >= r->top;
}

unsigned long AbsStride(long stride) { return stride < 0 ? 0ul - static_cast<unsigned long>(stride) : stride; }

// A zero-filled block of n items of size bytes from the framework allocator.
PRT_ALLOC_HELPER unsigned char* AllocItems(unsigned long long n, unsigned size) {
  const unsigned long long bytes = n * size;
  if (bytes == 0 || bytes > static_cast<unsigned long long>(INT_MAX)) throw kMemoryAllocationException;
  auto* p = static_cast<unsigned char*>(Mem_AllocFor(static_cast<int>(bytes), PRT_HELPER_CALLER));
  if (!p) throw kMemoryAllocationException;
  return p;
}

}  // namespace

// ---- CIntentX ----

CIntentX::CIntentX(const tagHTINITSTRUCT* init, const ModelProfile* profile_) : CHalftone(init, profile_) {
  try {
    if (colorMode == kColourModeAuto) {
      // The GRAPH pair first, then the PHOTO pair, which the page starts with.
      if (!GetOLMHandle(&htHandles[1], &cmHandles[1], 2)) throw kOlmException;
      if (!GetOLMHandle(&htHandles[0], &cmHandles[0], 0)) throw kOlmException;
      current = 0;
      dual = 1;
    } else {
      current = colorMode == 2 ? 1 : 0;
      if (!GetOLMHandle(&htHandles[current], &cmHandles[current], colorMode)) throw kOlmException;
      dual = 0;
    }
    switch (init->srcFormat) {
      case 0:
        bytesPerPixel = 1;
        break;
      case 1:
      case 2:
        bytesPerPixel = 3;
        attrStep = 1;
        break;
      case 3:
      case 7:
        bytesPerPixel = 4;
        attrStep = 4;
        attrOffset = input_kind == 3 ? 0 : 3;
        break;
      default:
        throw kIllegalParameterException;
    }
    // The engine must never read more bytes a pixel than the host's pixels have.
    if (InputUnit() > static_cast<unsigned>(bytesPerPixel)) throw kIllegalParameterException;
  } catch (...) {
    // A page that cannot be set up keeps nothing: the handles made so far, with the colour handle's
    // table, go now.
    ReleaseHandles();
    throw;
  }
}

CIntentX::~CIntentX() { ReleaseHandles(); }

int CIntentX::ReInit(const tagHTINITSTRUCT* init) {
  linesSent = 0;
  return CHalftone::ReInit(init);
}

void CIntentX::ReleaseHandles() noexcept {
  for (int i = 0; i < 2; ++i) {
    if (htHandles[i] || cmHandles[i]) DeleteOLMHandle(htHandles[i], cmHandles[i]);
    htHandles[i] = nullptr;
    cmHandles[i] = nullptr;
  }
}

void CIntentX::SetRectPos(const tagRECT*, const tagRECT*, unsigned, unsigned*, unsigned*, unsigned*, unsigned*,
                          unsigned*, const tagBANDBMP*) {}
bool CIntentX::ExecBandOut(const tagRECT*) { return false; }
unsigned CIntentX::GetBandHeight(const tagRECT*) const { return 0; }

unsigned CIntentX::PrintableWidth() const {
  const unsigned page = pageWidth > 0 ? static_cast<unsigned>(pageWidth) : 0;
  const unsigned buf = static_cast<unsigned>(srcPrintAreaX);
  return page < buf ? page : buf;
}

unsigned CIntentX::InputUnit() const {
  // Grey widened to colour by the halftone stage arrives as one byte a pixel.
  return expansion ? 1u : static_cast<unsigned>(input_type2unit_bites(input_kind));
}

bool CIntentX::BandOut(const tagRECT* bandRect, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
                       void*) {
  // A rectangle turned inside out, or reaching left of or above the origin, describes no band.
  if (!bandRect || !page || !ValidRect(bandRect) || !ValidRect(page)) return false;
  lines = GetBandHeight(page);
  if (!pixels) return false;
  band = pixels;
  bandWidth = static_cast<unsigned>(bandRect->right);
  SetRectPos(bandRect, page, offset, &left, &right, &top, &bottom, &lines, pixels);
  if (dual == 1) {
    if (attrStep == 1) {
      if (!attributes || !attributes->pixels) return false;
      attrBand = attributes;
      if (attributes->stride == 0) {
        singleClass = 1;
        current = attributes->pixels[0] == kPhotoAttribute ? 0 : 1;
      }
    } else if (attrStep == 4) {
      attrBand = pixels;
    } else {
      return false;
    }
  }
  if (hconv == -1) left &= ~1u;  // a pixel pair makes one dot: start at an even pixel
  // A band that ends at or before its clipped start (a width of 0, or a start beyond the printable
  // width) has nothing to print.
  if ((right == 0 && bottom == 0) || right <= left) return EmptyBandOut(lines);
  // The host's lines must hold the pixels they declare: a shorter stride would read past the band.
  // (The line's byte count is taken at 64 bits: at 32 a huge width would wrap and pass the test.)
  if (!pixels->pixels ||
      AbsStride(pixels->stride) < static_cast<unsigned long long>(bandWidth) * static_cast<unsigned>(bytesPerPixel))
    return false;
  if (AutoRuns() && attrStep == 1 && AbsStride(attrBand->stride) < bandWidth) return false;
  InitOutBuffer();
  return ExecBandOut(page);
}

bool CIntentX::EmptyBandOut(unsigned long n) {
  for (int r = 0; r < vRepeat; ++r)
    if (!EmptyRasterOut(n)) return false;
  return true;
}

bool CIntentX::EmptyPageEndOut() {
  const unsigned length = pageLength > 0 ? static_cast<unsigned>(pageLength) : 0;
  if (linesSent < length && !EmptyBandOut(length - (linesSent - offset))) return false;
  linesSent = 0;
  return true;
}

void CIntentX::GetBmpParam(const tagBANDBMP* bitmap, unsigned n, unsigned x, unsigned count,
                           const unsigned char** first, long* stride) const {
  const unsigned char* p = bitmap->pixels + static_cast<unsigned long>(n) * x + static_cast<unsigned long>(n) * offset;
  long s = bitmap->stride;
  if (bottomUp && count > 0) {
    p += static_cast<long long>(count - 1) * s;
    s = -s;
  }
  *first = p;
  *stride = s;
}

void CIntentX::GetScanParam(unsigned count, unsigned* first, int* step) const {
  if (bottomUp) {
    *first = count - 1;
    *step = -1;
  } else {
    *first = 0;
    *step = 1;
  }
}

bool CIntentX::HalftoneLine(const unsigned char* src, unsigned char* dst, unsigned long firstDot, unsigned long x0,
                            unsigned long dw, const unsigned char* attributes, unsigned long count) {
  if (AutoRuns()) return RasterAuto(src, dst, firstDot, x0, attributes, count);
  return CallOLMHalftone(htHandles[current], src, dst, firstDot, dw, x0, count) != 0;
}

int CIntentX::GetAttributeValue(const unsigned char* a, const unsigned char* p) const {
  const int first = a[0], second = a[attrStep];
  if (first == second) return first;
  int r, g, b, unit;
  switch (input_kind) {
    case 1: r = 0, g = 1, b = 2, unit = 3; break;
    case 2: r = 2, g = 1, b = 0, unit = 3; break;
    case 3: r = 1, g = 2, b = 3, unit = 4; break;
    case 7: r = 0, g = 1, b = 2, unit = 4; break;
    default: return first;
  }
  const int lum0 = 3 * p[r] + 6 * p[g] + p[b];
  const int lum1 = 3 * p[unit + r] + 6 * p[unit + g] + p[unit + b];
  return lum1 < lum0 ? second : first;  // the darker pixel decides; the first wins a tie
}

bool CIntentX::RasterAuto(const unsigned char* src, unsigned char* dst, unsigned long firstDot, unsigned long x0,
                          const unsigned char* attributes, unsigned long count) {
  if (count == 0) return true;
  // With two pixels to a dot a pixel pair decides together; a last odd pixel decides alone, so no
  // attribute after the line is read.
  const unsigned long s = hconv == -1 ? 2 : 1;
  const unsigned long unit = InputUnit();
  const unsigned long aStep = static_cast<unsigned long>(attrStep);
  const unsigned char* a = attributes + attrOffset;
  auto unitAttribute = [&](const unsigned char* at, const unsigned char* px, unsigned long len) {
    return len == 2 ? GetAttributeValue(at, px) : at[0];
  };
  unsigned long runLen = count < s ? count : s;
  int prev = unitAttribute(a, src, runLen);
  current = prev == kPhotoAttribute ? 0 : 1;
  const unsigned char* runStart = src;
  unsigned long outX = x0;
  unsigned char* outByte = dst;
  unsigned long outDot = firstDot;
  for (unsigned long k = runLen; k < count;) {
    const unsigned long len = count - k < s ? count - k : s;
    a += aStep * s;
    const int value = unitAttribute(a, src + k * unit, len);
    const bool sameClass = current == 0 ? value == kPhotoAttribute : value != kPhotoAttribute;
    if (value == prev || value == 0 || sameClass) {
      runLen += len;
    } else {
      const unsigned long dw = GetHConversionValue(runLen, 1);
      if (!CallOLMHalftone(htHandles[current], runStart, outByte, outDot, dw, outX)) return false;
      outX += dw;
      GetOLMHalftoneParam(outX, &outByte, &outDot);
      runStart += runLen * unit;
      runLen = len;
      current ^= 1;
    }
    prev = value;
    k += len;
  }
  return CallOLMHalftone(htHandles[current], runStart, outByte, outDot, GetHConversionValue(runLen, 1), outX) != 0;
}

// ---- CIntentX_Portrait ----

CIntentX_Portrait::CIntentX_Portrait(const tagHTINITSTRUCT* init, const ModelProfile* profile_)
    : CIntentX(init, profile_) {
  if (hconv == -1) lineCopy = AllocItems(static_cast<unsigned long long>(PrintableWidth()) + 1, InputUnit());
}

CIntentX_Portrait::~CIntentX_Portrait() {
  if (lineCopy) Mem_Free(lineCopy);
}

unsigned CIntentX_Portrait::GetBandHeight(const tagRECT* r) const {
  return static_cast<unsigned>(r->bottom - r->top);
}

void CIntentX_Portrait::SetRectPos(const tagRECT* b, const tagRECT* page, unsigned, unsigned* l, unsigned* r,
                                   unsigned* t, unsigned* bt, unsigned*, const tagBANDBMP*) {
  *l = static_cast<unsigned>(b->left);
  *t = static_cast<unsigned>(b->top);
  *r = static_cast<unsigned>(b->right);
  *bt = static_cast<unsigned>(b->bottom);
  const unsigned pw = static_cast<unsigned>(page->right - page->left);
  const unsigned ph = static_cast<unsigned>(page->bottom - page->top);
  if (*r > pw) *r = pw;
  if (*bt > ph) *bt = ph;
  if (*r > PrintableWidth()) *r = PrintableWidth();
}

bool CIntentX_Portrait::ExecBandOut(const tagRECT*) {
  const unsigned w = right - left;
  const unsigned long x0 = GetHConversionValue(left, 0);
  const unsigned long dw = GetHConversionValue(w, 1);
  unsigned char* dst;
  unsigned long firstDot;
  GetOLMHalftoneParam(x0, &dst, &firstDot);
  const unsigned char* src;
  long stride;
  GetBmpParam(band, static_cast<unsigned>(bytesPerPixel), left, lines, &src, &stride);
  const unsigned char* attr = nullptr;
  long attrStride = 0;
  if (AutoRuns()) GetBmpParam(attrBand, static_cast<unsigned>(attrStep), left, lines, &attr, &attrStride);
  unsigned y;
  int step;
  GetScanParam(lines, &y, &step);
  // With two pixels to a dot, an odd run reads the pixel after it. When that pixel is not part of the
  // host's line the line is halftoned from a copy that ends in white.
  const unsigned long unit = InputUnit();
  const bool copyLine = hconv == -1 && w % 2 == 1 &&
                        (static_cast<unsigned long long>(w) + 1) * unit >
                            static_cast<unsigned long long>(bandWidth - left) * static_cast<unsigned>(bytesPerPixel);
  for (unsigned i = 0; i < lines; ++i, y += static_cast<unsigned>(step)) {
    if (y < top || y >= bottom) {
      for (int r = 0; r < vRepeat; ++r)
        if (!EmptyRasterOut(1)) return false;
      continue;
    }
    auto* line = const_cast<unsigned char*>(src + static_cast<long long>(i) * stride);
    converter->Convert(line, w);
    const unsigned char* in = line;
    if (copyLine) {
      std::memcpy(lineCopy, line, w * unit);
      std::memset(lineCopy + w * unit, 255, unit);
      in = lineCopy;
    }
    const unsigned char* at = attr ? attr + static_cast<long long>(i) * attrStride : nullptr;
    for (int r = 0; r < vRepeat; ++r) {
      if (!HalftoneLine(in, dst, firstDot, x0, dw, at, w)) return false;
      if (!RasterOut()) return false;
    }
  }
  return true;
}

// ---- CIntentX_Landscape ----

CIntentX_Landscape::CIntentX_Landscape(const tagHTINITSTRUCT* init, const ModelProfile* profile_)
    : CIntentX(init, profile_) {
  const unsigned long long n = static_cast<unsigned long long>(PrintableWidth()) + 1;
  rotPixels = AllocItems(n, static_cast<unsigned>(bytesPerPixel));
  if (dual == 1 && attrStep == 1) {
    try {
      rotAttr = AllocItems(n, 1);
    } catch (...) {
      Mem_Free(rotPixels);
      rotPixels = nullptr;
      throw;
    }
  }
}

CIntentX_Landscape::~CIntentX_Landscape() {
  if (rotAttr) Mem_Free(rotAttr);
  if (rotPixels) Mem_Free(rotPixels);
}

unsigned CIntentX_Landscape::GetBandHeight(const tagRECT* r) const {
  return static_cast<unsigned>(r->right - r->left);
}

void CIntentX_Landscape::SetRectPos(const tagRECT* b, const tagRECT* page, unsigned, unsigned* l, unsigned* r,
                                    unsigned* t, unsigned* bt, unsigned*, const tagBANDBMP*) {
  *l = static_cast<unsigned>(b->left);
  *t = static_cast<unsigned>(b->top);
  *r = static_cast<unsigned>(b->right);
  *bt = static_cast<unsigned>(b->bottom);
  const unsigned pw = static_cast<unsigned>(page->right - page->left);
  const unsigned ph = static_cast<unsigned>(page->bottom - page->top);
  if (*r > pw) *r = pw;
  if (*bt > ph) *bt = ph;
  // A band taller than the printable width loses its top rows.
  const long long width = PrintableWidth();
  if (width < page->bottom && *t < page->bottom - width) *t = static_cast<unsigned>(page->bottom - width);
}

void CIntentX_Landscape::GetLandBuffer(const tagBANDBMP* bitmap, unsigned n, unsigned x, unsigned char* buffer,
                                       unsigned d) const {
  unsigned char* out = buffer + static_cast<unsigned long>(d) * n;
  for (unsigned row = bottom; row-- > top;) {
    const unsigned char* p = bitmap->pixels + static_cast<long long>(row) * bitmap->stride +
                             static_cast<unsigned long>(x) * n;
    std::memcpy(out, p, n);
    out += n;
  }
  std::memset(out, 255, n);
}

bool CIntentX_Landscape::ExecBandOut(const tagRECT* page) {
  // Every column of a band without rows in the printable width is blank.
  if (bottom <= top) return EmptyBandOut(lines);
  const unsigned h = bottom - top;
  const unsigned d = static_cast<unsigned>(page->bottom) - bottom;
  const unsigned long x0 = GetHConversionValue(d, 0);
  const unsigned long dw = GetHConversionValue(h, 1);
  unsigned char* dst;
  unsigned long firstDot;
  GetOLMHalftoneParam(x0, &dst, &firstDot);
  unsigned char* line = rotPixels + static_cast<unsigned long>(d) * static_cast<unsigned>(bytesPerPixel);
  // Attributes held in the pixels themselves are read from the rotated, converted line.
  const unsigned char* attr = nullptr;
  if (AutoRuns()) attr = attrStep == 1 ? rotAttr + d : line;
  unsigned x;
  int step;
  GetScanParam(lines, &x, &step);
  for (unsigned i = 0; i < lines; ++i, x += static_cast<unsigned>(step)) {
    if (x < left || x >= right) {
      for (int r = 0; r < vRepeat; ++r)
        if (!EmptyRasterOut(1)) return false;
      continue;
    }
    GetLandBuffer(band, static_cast<unsigned>(bytesPerPixel), x, rotPixels, d);
    if (AutoRuns() && attrStep == 1) GetLandBuffer(attrBand, 1, x, rotAttr, d);
    converter->Convert(line, h);
    for (int r = 0; r < vRepeat; ++r) {
      if (!HalftoneLine(line, dst, firstDot, x0, dw, attr, h)) return false;
      if (!RasterOut()) return false;
    }
  }
  return true;
}

CIntentX* CreateIntent(const tagHTINITSTRUCT* init, const ModelProfile* profile) {
  if (!init || !init->page) throw kIllegalParameterException;
  if (init->page->orientation != 0) return new CIntentX_Landscape(init, profile);
  return new CIntentX_Portrait(init, profile);
}
