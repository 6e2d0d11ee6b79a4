// Intent objects turn the bands of one page into printer raster lines.
#pragma once
#include "profile.h"
#include "records.h"
#include "service.h"

class CIntentX : public PrtObject {
 public:
  virtual ~CIntentX() = default;
  // Prints one band; false when it fails.
  virtual bool BandOut(const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
                       void* reserved) = 0;
};

// Builds the intent object of a page (portrait or landscape by the page's orientation); throws one of
// the constant messages when the page cannot be set up.
CIntentX* CreateIntent(const tagHTINITSTRUCT* init, const ModelProfile* profile);
