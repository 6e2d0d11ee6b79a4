// Pixel converters: rewrite a band line in place into the layout the halftone stage takes.
#pragma once
#include "service.h"

class CBMPFormat : public PrtObject {
 public:
  virtual ~CBMPFormat() = default;
  // The base leaves the pixels as they are.
  virtual void Convert(unsigned char* pixels, unsigned long count);
};

// B, G, R -> R, G, B.
class CBGRtoRGB : public CBMPFormat {
 public:
  void Convert(unsigned char* pixels, unsigned long count) override;
};

// R, G, B, X -> one grey byte per pixel packed from the start, closed by a 255 byte.
class CRGBXto8BITGRAY : public CBMPFormat {
 public:
  void Convert(unsigned char* pixels, unsigned long count) override;
};

// R, G, B, X -> X, R, G, B.
class CRGBXtoXRGB : public CBMPFormat {
 public:
  void Convert(unsigned char* pixels, unsigned long count) override;
};
