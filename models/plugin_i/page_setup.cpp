/*
 * Copies the halftone and page words that the command tables resolved into setup, then builds a
 * fresh framework initialisation record from the page record's fields, pointing at setup.
 */
#include "page_setup.h"

namespace plugin_i {

::tagHTINITSTRUCT HalftonePageInit(const tagHTINITSTRUCT& page, HT_PAGE_SETUP* setup) {
  setup->inputKind = page.halftoneParam[0];  // 12000
  setup->altEnable = page.halftoneParam[1];  // 12001
  setup->altBits = page.halftoneParam[2];    // 12002 x 256 + 12003
  setup->subType = page.pageParam[0];        // 11014
  setup->bitsCode = page.pageParam[1];       // 11015
  setup->colourMode = page.pageParam[2];     // 11016
  setup->greyExpansion = page.greyExpansion;
  ::tagHTINITSTRUCT rec{};
  rec.srcFormat = page.srcFormat;
  rec.prtFormat = page.prtFormat;
  rec.pageWidth = page.pageWidth;
  rec.pageLength = page.pageLength;
  rec.mediaType = page.cmMediaCode;
  rec.weave = page.weave;
  rec.modeFlag = page.superWeave;
  rec.rightToLeft = page.rightToLeft;
  rec.bottomUp = page.bottomUp;
  rec.buffer = page.buffer;
  rec.page = page.page;
  rec.output = page.output;
  rec.converterMode = page.pageFlag;
  rec.setup = setup;
  return rec;
}

}  // namespace plugin_i
