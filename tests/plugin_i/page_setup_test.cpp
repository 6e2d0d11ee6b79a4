// What plugin_i's halftone stage is built from: the resolved table outputs carried into the halftone
// set-up, and the outputs of a few mode rows that decide it.
#include <gtest/gtest.h>

#include "job_support.h"
#include "page_setup.h"
#include "printer_param.h"

namespace {
using itest::Job;
using itest::Record;

TEST(PageSetup, TableOutputsReachTheHalftoneSetUp) {
  plugin_i::tagHTINITSTRUCT page{};
  page.srcFormat = 1, page.prtFormat = 1, page.pageWidth = 2, page.pageLength = 3, page.cmMediaCode = 4;
  page.weave = 5, page.superWeave = 6, page.rightToLeft = 7, page.bottomUp = 8;
  page.pageParam[0] = 9, page.pageParam[1] = 18, page.pageParam[2] = -1;
  page.halftoneParam[0] = 1, page.halftoneParam[1] = 0, page.halftoneParam[2] = 0x0102;
  page.pageFlag = 1, page.greyExpansion = 1;
  HT_PAGE_SETUP setup{};
  const ::tagHTINITSTRUCT rec = plugin_i::HalftonePageInit(page, &setup);
  EXPECT_EQ(rec.setup, &setup);
  EXPECT_EQ(rec.mediaType, 4);
  EXPECT_EQ(rec.modeFlag, 6);
  EXPECT_EQ(rec.converterMode, 1);
  EXPECT_EQ(rec.bottomUp, 8);
  EXPECT_EQ(setup.inputKind, 1);
  EXPECT_EQ(setup.altEnable, 0);
  EXPECT_EQ(setup.altBits, 0x0102);
  EXPECT_EQ(setup.subType, 9);
  EXPECT_EQ(setup.bitsCode, 18);
  EXPECT_EQ(setup.colourMode, -1);
  EXPECT_EQ(setup.greyExpansion, 1);
}

TEST(PageSetup, ModeRowsThatDecideIt) {
  struct Case {
    Job job;
    int bitsCode, greyExpansion;
  } cases[] = {
      {{"720", "SFINE", "PLAIN", "COLOR"}, 18, 0},   // code 18 on plain paper at 720 x 720
      {{"720", "PHOTO", "PLAIN", "MONO"}, -1, 0},    // the line buffer's bits per dot
      {{"720", "SFINE", "RZPHOTO", "MONO"}, -1, 1},  // mono printed as colour: grey widened
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.job.resolution) + " " + c.job.level + " " + c.job.media + " " + c.job.format);
    const plugin_i::tagPRTSTRUCT3 rec = Record(c.job);
    const plugin_i::CPrinterParam pp(&rec);
    EXPECT_EQ(pp.Param().pageParam[1], c.bitsCode);
    EXPECT_EQ(pp.Param().ex[plugin_i::EXB_GREY_EXPANSION], c.greyExpansion);
  }
}

}  // namespace
