// Halftoned raster lines of every ink plane at printer resolution (the job keeps one line); also where
// the job's geometry turns from source pixels into printer dots.
#pragma once
#include "records.h"
#include "service.h"

class CTarnBuffer : public PrtObject {
 public:
  CTarnBuffer(int numPlane, int bitsPerPixel, unsigned long srcMarginX, unsigned long srcPrintAreaX,
              tagPOINT srcRes, tagPOINT prtRes, int lineCount = 1, int allocate = 1);
  virtual ~CTarnBuffer();
  CTarnBuffer(const CTarnBuffer&) = delete;
  CTarnBuffer& operator=(const CTarnBuffer&) = delete;

  void ClearBuffer();
  void SetHConversion(long src, long prt);
  void SetFDetail(long src, long prt);
  unsigned long GetHConversionValue(unsigned long x, int flag) const;
  unsigned long GetFDetailValue(unsigned long y) const;
  // From now on the vertical conversion multiplies by printer y / source y resolution (at least 1)
  // instead of doubling whenever the source is coarser.
  void SetVerticalFactor();
  int GetVerticalFactor() const { return vfactor; }

  tagPOINT GetSrcRes() const { return srcRes; }
  tagPOINT GetPrtRes() const { return prtRes; }
  int GetHConversion() const { return hconv; }
  int GetFDetail() const { return fdetail; }
  int GetNumPlane() const { return numPlane; }
  int GetBitPerPixel() const { return bitsPerPixel; }
  unsigned GetSrcMarginX() const { return srcMarginX; }
  unsigned GetSrcPrintAreaX() const { return srcPrintAreaX; }
  unsigned GetPrtMarginX() const { return prtMarginX; }
  unsigned GetPrtPrintAreaX() const { return prtPrintAreaX; }
  unsigned GetPlaneOffset() const { return planeOffset; }
  unsigned GetPlaneWidth() const { return planeWidth; }
  unsigned GetBufPlaneLeftOffset() const { return leftPad; }
  unsigned GetBufPlaneRightOffset() const { return rightPad; }
  unsigned GetBufPlaneWidth() const { return planeBits; }
  unsigned GetBufPlaneWidthBytes() const { return planeBytes; }
  unsigned char* GetBuffer() const { return line; }
  // Plane row `index` counted through the whole buffer (line l, plane k: l x planes + k).
  unsigned char* GetBuffer(unsigned long index) const { return line ? line + index * planeBytes : nullptr; }
  int GetLineNum() const { return lineCount; }
  // Bytes of one line of every plane, and of the whole buffer; 0 when it was built without storage.
  unsigned GetLineSize() const { return lineSize; }
  unsigned GetTotalSize() const { return total; }

 private:
  tagPOINT srcRes;
  tagPOINT prtRes;
  int numPlane;
  int bitsPerPixel;
  unsigned srcMarginX;
  unsigned srcPrintAreaX;
  int lineCount;
  int hconv = 0;
  int ratio = 1;
  int fdetail = 0;
  int vfactor = 0;  // 0: the doubling
  unsigned prtMarginX = 0;
  unsigned prtPrintAreaX = 0;
  unsigned planeOffset = 0;
  unsigned planeWidth = 0;
  unsigned leftPad = 0;
  unsigned rightPad = 0;
  unsigned planeBits = 0;
  unsigned planeBytes = 0;
  unsigned lineSize = 0;
  unsigned total = 0;
  unsigned char* line = nullptr;
};
