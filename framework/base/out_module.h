// The output interface the halftone stage sees: it hands over finished rasters and knows nothing of
// the engine behind it.
#pragma once
#include "service.h"

class COutModule : public PrtObject {
 public:
  virtual ~COutModule() = default;
  // Takes the raster that now lies in the line buffer.
  virtual int RasterOut() = 0;
  // Takes n blank rasters.
  virtual int EmptyRasterOut(unsigned long n) = 0;
};
