#include "tarn_buffer.h"

#include <climits>

#include "messages.h"

// Its lines are asked for on behalf of whoever creates the buffer.
PRT_ALLOC_HELPER CTarnBuffer::CTarnBuffer(int numPlane_, int bitsPerPixel_, unsigned long srcMarginX_,
                                          unsigned long srcPrintAreaX_, tagPOINT srcRes_, tagPOINT prtRes_,
                                          int lineCount_, int allocate)
    : srcRes(srcRes_),
      prtRes(prtRes_),
      numPlane(numPlane_),
      bitsPerPixel(bitsPerPixel_),
      srcMarginX(static_cast<unsigned>(srcMarginX_)),
      srcPrintAreaX(static_cast<unsigned>(srcPrintAreaX_)),
      lineCount(lineCount_) {
  if (numPlane < 1 || srcPrintAreaX == 0 || lineCount < 1) throw kIllegalParameterException;
  // A resolution of 0 or less has no conversion; a dot of more than 8 bits fits no packing.
  if (srcRes.x <= 0 || srcRes.y <= 0 || prtRes.x <= 0 || prtRes.y <= 0 || bitsPerPixel < 1 ||
      bitsPerPixel > 8)
    throw kIllegalParameterException;
  SetHConversion(srcRes.x, prtRes.x);
  SetFDetail(srcRes.y, prtRes.y);
  // Printer-dot geometry must fit 32 bits; a host width or margin beyond that is no page.
  const unsigned long long limit = static_cast<unsigned long long>(INT_MAX) / 2;
  if (static_cast<unsigned long long>(srcMarginX) * static_cast<unsigned>(ratio) > limit ||
      static_cast<unsigned long long>(srcPrintAreaX) * static_cast<unsigned>(ratio) > limit)
    throw kIllegalParameterException;
  prtMarginX = static_cast<unsigned>(GetHConversionValue(srcMarginX, 0));
  prtPrintAreaX = static_cast<unsigned>(GetHConversionValue(srcPrintAreaX, 1));
  planeOffset = prtMarginX % 8;
  planeWidth = planeOffset + prtPrintAreaX;
  // Keep the byte count of the whole line inside what the allocator can hand out.
  unsigned long long bits = static_cast<unsigned long long>(planeWidth) * static_cast<unsigned>(bitsPerPixel);
  unsigned long long bytes = (bits + 7) / 8;
  if (bytes * static_cast<unsigned>(numPlane) * static_cast<unsigned>(lineCount) >
      static_cast<unsigned long long>(INT_MAX))
    throw kMemoryAllocationException;
  planeBits = static_cast<unsigned>(bits);
  planeBytes = static_cast<unsigned>(bytes);
  leftPad = planeOffset * static_cast<unsigned>(bitsPerPixel);
  rightPad = 8 * planeBytes - planeBits;
  // Without storage the buffer only describes the geometry.
  if (allocate == 0) return;
  lineSize = planeBytes * static_cast<unsigned>(numPlane);
  total = lineSize * static_cast<unsigned>(lineCount);
  line = static_cast<unsigned char*>(Mem_AllocFor(static_cast<int>(total), PRT_HELPER_CALLER));
  if (!line) throw kMemoryAllocationException;
}

CTarnBuffer::~CTarnBuffer() {
  if (line) Mem_Free(line);
}

void CTarnBuffer::ClearBuffer() {
  if (line) Mem_Zero(line, static_cast<int>(total));
}

void CTarnBuffer::SetHConversion(long src, long prt) {
  if (src > prt) {
    ratio = static_cast<int>(src / prt);
    hconv = -(ratio - 1);
  } else {
    ratio = static_cast<int>(prt / src);
    hconv = ratio - 1;
  }
}

void CTarnBuffer::SetFDetail(long src, long prt) { fdetail = src < prt ? 1 : 0; }

unsigned long CTarnBuffer::GetHConversionValue(unsigned long x, int flag) const {
  const unsigned long r = static_cast<unsigned long>(ratio);
  if (hconv >= 0) return x * r;
  // The width rounds up so that a halved line keeps its last half pixel.
  return flag == 1 ? (x + 1) / r : x / r;
}

unsigned long CTarnBuffer::GetFDetailValue(unsigned long y) const {
  if (vfactor) return y * static_cast<unsigned long>(vfactor);
  return fdetail == 1 ? y * 2 : y;
}

void CTarnBuffer::SetVerticalFactor() {
  // A source finer than the printer keeps its rasters: a factor of 0 would make every page empty.
  vfactor = prtRes.y > srcRes.y ? prtRes.y / srcRes.y : 1;
}
