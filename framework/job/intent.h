// Intent objects turn the bands of one page into printer raster lines: they clip each band to the
// printable area, read its lines (portrait) or columns (landscape) in order, convert the pixels in place,
// halftone each line once or twice into the line buffer through their CHalftone part, and hand every
// raster to the output module. In colour mode AUTO two colour/halftone handle pairs take turns along
// the line by the host's per-pixel attribute.
#pragma once
#include "chalftone.h"
#include "profile.h"
#include "records.h"
#include "service.h"

class CIntentX : public CHalftone {
 public:
  ~CIntentX() override;
  // Prints one band; false when it fails. The rasters handed on before a failure stay handed on.
  virtual bool BandOut(const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
                       void* reserved);
  // A reused object starts its page with no raster sent.
  int ReInit(const tagHTINITSTRUCT* init) override;

  // Colour mode of the page that keeps two handle pairs.
  static constexpr int kColourModeAuto = 10;

 protected:
  // Builds the handle pairs; throws one of the constant messages when the page cannot be set up.
  CIntentX(const tagHTINITSTRUCT* init, const ModelProfile* profile);
  // Only for stand-ins that replace the whole band pipeline.
  CIntentX() = default;

  // Every intent class overrides these three; the base forms serve stand-ins that replace BandOut.
  virtual void SetRectPos(const tagRECT* band, const tagRECT* page, unsigned offset, unsigned* left,
                          unsigned* right, unsigned* top, unsigned* bottom, unsigned* lines,
                          const tagBANDBMP* pixels);
  virtual bool ExecBandOut(const tagRECT* page);
  virtual unsigned GetBandHeight(const tagRECT* r) const;

  bool EmptyBandOut(unsigned long n);
  bool EmptyPageEndOut();
  // Halftones one line of count pixels in runs of one attribute class.
  bool RasterAuto(const unsigned char* src, unsigned char* dst, unsigned long firstDot, unsigned long x0,
                  const unsigned char* attributes, unsigned long count);
  // The attribute of a pixel pair: the shared one, or the darker pixel's.
  int GetAttributeValue(const unsigned char* attributes, const unsigned char* pixels) const;
  void GetBmpParam(const tagBANDBMP* bitmap, unsigned n, unsigned x, unsigned count, const unsigned char** first,
                   long* stride) const;
  void GetScanParam(unsigned count, unsigned* first, int* step) const;
  // Halftones one line with the pair in use, or by attribute in AUTO mode.
  bool HalftoneLine(const unsigned char* src, unsigned char* dst, unsigned long firstDot, unsigned long x0,
                    unsigned long dw, const unsigned char* attributes, unsigned long count);
  bool AutoRuns() const { return dual == 1 && singleClass == 0; }
  // Printable width in source pixels: the page's, never more than the line buffer holds.
  unsigned PrintableWidth() const;
  // Bytes of one pixel as the halftone engine reads it after conversion.
  unsigned InputUnit() const;

  void* htHandles[2] = {nullptr, nullptr};  // 0: PHOTO class, 1: GRAPH class
  void* cmHandles[2] = {nullptr, nullptr};
  int current = 0;
  int dual = 0;
  tagBANDBMP* band = nullptr;
  int bytesPerPixel = 0;
  unsigned left = 0, right = 0, top = 0, bottom = 0;
  unsigned lines = 0;
  unsigned linesSent = 0;
  unsigned offset = 0;
  tagBANDBMP* attrBand = nullptr;
  int attrStep = 0;
  int attrOffset = 0;
  int singleClass = 0;
  unsigned bandWidth = 0;  // pixels of the host's band line

 private:
  void ReleaseHandles() noexcept;
};

class CIntentX_Portrait : public CIntentX {
 public:
  CIntentX_Portrait(const tagHTINITSTRUCT* init, const ModelProfile* profile);
  ~CIntentX_Portrait() override;

 protected:
  void SetRectPos(const tagRECT* band, const tagRECT* page, unsigned offset, unsigned* left, unsigned* right,
                  unsigned* top, unsigned* bottom, unsigned* lines, const tagBANDBMP* pixels) override;
  bool ExecBandOut(const tagRECT* page) override;
  unsigned GetBandHeight(const tagRECT* r) const override;

 private:
  // A line whose last pixel pair would need the pixel after the host's line is halftoned from this copy,
  // which ends in a white pixel.
  unsigned char* lineCopy = nullptr;
};

class CIntentX_Landscape : public CIntentX {
 public:
  CIntentX_Landscape(const tagHTINITSTRUCT* init, const ModelProfile* profile);
  ~CIntentX_Landscape() override;

 protected:
  void SetRectPos(const tagRECT* band, const tagRECT* page, unsigned offset, unsigned* left, unsigned* right,
                  unsigned* top, unsigned* bottom, unsigned* lines, const tagBANDBMP* pixels) override;
  bool ExecBandOut(const tagRECT* page) override;
  unsigned GetBandHeight(const tagRECT* r) const override;
  // Copies column x from row bottom - 1 up to row top into buffer from pixel d on, then one white pixel.
  void GetLandBuffer(const tagBANDBMP* bitmap, unsigned n, unsigned x, unsigned char* buffer, unsigned d) const;

 private:
  unsigned char* rotPixels = nullptr;
  unsigned char* rotAttr = nullptr;
};

// Builds the intent object of a page (portrait or landscape by the page's orientation); throws one of
// the constant messages when the page cannot be set up.
CIntentX* CreateIntent(const tagHTINITSTRUCT* init, const ModelProfile* profile);
