// The output module: the seam between the halftone stage and the interleaved-printing engine.
#pragma once
#include "profile.h"
#include "records.h"
#include "service.h"

class COutModule : public PrtObject {
 public:
  virtual ~COutModule() = default;
  // Takes the raster that now lies in the line buffer.
  virtual int RasterOut() = 0;
  // Takes n blank rasters.
  virtual int EmptyRasterOut(unsigned long n) = 0;
};

class CZBOutput : public COutModule {
 public:
  CZBOutput(const tagUZBINITSTRUCT* init, const ModelProfile* profile);
  ~CZBOutput() override;
  int RasterOut() override;
  int EmptyRasterOut(unsigned long n) override;
  // Opens the engine for a page; false when it cannot.
  virtual bool InitUZB();
  // Flushes every pending raster and closes the engine; false on failure.
  virtual bool EndUZB();
};
