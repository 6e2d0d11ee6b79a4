// Pixel converters: rewrite a band line in place into the layout the halftone stage takes. In mode 1 a
// colour pre-pass (PreConvert) runs on every pixel's R, G and B first, whatever the layout.
#pragma once
#include <cstdint>

#include "service.h"

// Codes of PreConvert.
enum { PRECONVERT_NO_SOURCE = 513, PRECONVERT_NO_TARGET = 514, PRECONVERT_NO_PIXELS = 515 };

// The colour pre-pass over `count` 3-byte R, G, B pixels: lifts reds a little toward yellow and away from
// blue where red dominates, then pushes each channel away from the pixel's mean (more in dark pixels).
// Greys are left as they are. `src` and `dst` may be the same. 0, or one of the codes above.
int PreConvert(const uint8_t* src, uint8_t* dst, uint32_t count);

class CBMPFormat : public PrtObject {
 public:
  explicit CBMPFormat(int mode = 0) : mode(mode) {}
  virtual ~CBMPFormat() = default;
  // The base runs only the pre-pass of mode 1 on 3-byte pixels.
  virtual void Convert(unsigned char* pixels, unsigned long count);
  int Mode() const { return mode; }

 protected:
  // The pre-pass of mode 1 on pixels `stride` bytes apart whose first three bytes are R, G, B.
  void PrePass(unsigned char* pixels, unsigned long count, int stride) const;

 private:
  int mode;
};

// B, G, R -> R, G, B.
class CBGRtoRGB : public CBMPFormat {
 public:
  using CBMPFormat::CBMPFormat;
  void Convert(unsigned char* pixels, unsigned long count) override;
};

// R, G, B, X -> one grey byte per pixel packed from the start, closed by a 255 byte.
class CRGBXto8BITGRAY : public CBMPFormat {
 public:
  using CBMPFormat::CBMPFormat;
  void Convert(unsigned char* pixels, unsigned long count) override;
};

// R, G, B, X -> X, R, G, B.
class CRGBXtoXRGB : public CBMPFormat {
 public:
  using CBMPFormat::CBMPFormat;
  void Convert(unsigned char* pixels, unsigned long count) override;
};
