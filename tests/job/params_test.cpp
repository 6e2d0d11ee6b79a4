/*
 * Checks how a host job record becomes job settings for plugin_a's profile. lookup_param turns
 * keywords into list values. make_job_settings validates every keyword, picks a print-mode row by
 * format, resolution, media, level and speed, and fills the settings record. It returns 0 on
 * success and 2 when a keyword is unknown or no row matches. The margin, halftone, status and
 * stream helpers are checked on their own with worked values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "job_params.h"
#include "plugin_a.h"

// plugin_a takes its time stamp from the host, so the test supplies a fixed one.
extern "C" void GetLocalTime(LIBPRT_LOCALTIME* t) { *t = LIBPRT_LOCALTIME{2026, 12, 1, 14, 9, 30, 0, 0}; }

namespace {
const ModelProfile* A() { return &plugin_a::profile; }

// Every field except the four varied ones is fixed: A4, bin AUTO, zero margins, paper 2976 x 4209
// and print area 2880 x 4000, which the settings test reads back.
LIBPRT_JOB_PARAM Job(const char* format, const char* res, const char* media, const char* level,
                     const char* speed = "OFF") {
  return LIBPRT_JOB_PARAM{nullptr, "A4", format, res, speed, "AUTO", media, level, 0, 0, 2976, 4209, 2880, 4000, "OFF"};
}
}  // namespace

// Matching is exact: lower case, a trailing space or a null keyword gives -1, and so does list
// index 12.
TEST(JobParams, KeywordLookupIsExactAndCaseSensitive) {
  EXPECT_EQ(lookup_param(A(), LIST_MEDIA_SIZE, "A4"), 9);
  EXPECT_EQ(lookup_param(A(), LIST_MEDIA_SIZE, "PANORAM"), 270);
  EXPECT_EQ(lookup_param(A(), LIST_MEDIA_SIZE, "a4"), -1);
  EXPECT_EQ(lookup_param(A(), LIST_MEDIA_SIZE, "A4 "), -1);
  EXPECT_EQ(lookup_param(A(), LIST_MEDIA_SIZE, nullptr), -1);
  EXPECT_EQ(lookup_param(A(), LIST_HIGH_SPEED, "ON"), 4);
  EXPECT_EQ(lookup_param(A(), LIST_LEVEL, "SPHOTO"), 5);
  EXPECT_EQ(lookup_param(A(), 12, "A4"), -1);
}

// code 0 means a row was found and the settings were filled; 2 means no row. Only a successful
// case has its resolution, speed flags and bits a dot checked.
TEST(JobParams, PrintModeSelection) {
  struct Case {
    const char *format, *res, *media, *level, *speed;
    int code;
    int prtX, prtY, speedFlags, bits;
  };
  // A row's speed gate ties it to one high-speed setting: gate 1 rows match only ON and gate 0
  // rows only OFF, so flipping the setting turns a match into code 2.
  const Case cases[] = {
      {"MONO", "240", "PLAIN", "STD", "OFF", 0, 480, 240, 1, 2},   // only the mono table has 240
      {"COLOR", "240", "PLAIN", "STD", "OFF", 2, 0, 0, 0, 0},
      {"COLOR", "120", "PLAIN", "DRAFT", "ON", 0, 360, 120, 4, 1}, // speed gate 1
      {"COLOR", "120", "PLAIN", "DRAFT", "OFF", 2, 0, 0, 0, 0},
      {"COLOR", "360", "OHP", "STD", "OFF", 0, 360, 360, 1, 2},    // speed gate 0
      {"COLOR", "360", "OHP", "STD", "ON", 2, 0, 0, 0, 0},
      {"COLOR", "360", "PLAIN", "STD", "ON", 0, 360, 360, 5, 2},   // high speed plus weave
      {"COLOR", "360", "FINE", "STD", "OFF", 0, 360, 360, 1, 2},
      {"MONO", "360", "FINE", "STD", "ON", 0, 360, 360, 5, 2},
      {"COLOR", "720", "PLAIN", "PHOTO", "OFF", 0, 720, 720, 1, 2},
      {"COLOR", "360", "PLAIN", "SFINE", "OFF", 2, 0, 0, 0, 0},    // no level 3 rows
      {"COLOR", "360", "PLAIN", "SPHOTO", "OFF", 2, 0, 0, 0, 0},   // no level 5 rows
      {"COLOR", "360", "PLAIN", "BEST", "OFF", 2, 0, 0, 0, 0},
      {"COLOR", "360", "VELVET", "STD", "OFF", 2, 0, 0, 0, 0},
      {"COLOR", "300", "PLAIN", "STD", "OFF", 2, 0, 0, 0, 0},
      {"CMYK", "360", "PLAIN", "STD", "OFF", 2, 0, 0, 0, 0},
      {"COLOR", "360", "PLAIN", "STD", "FAST", 2, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.res << " " << c.media << " " << c.level << " "
                                    << c.speed);
    LIBPRT_JOB_PARAM p = Job(c.format, c.res, c.media, c.level, c.speed);
    tagPRTSTRUCT3 s{};
    const PRINT_MODE_ROW* row = nullptr;
    ASSERT_EQ(make_job_settings(A(), &p, &s, &row), c.code);
    if (c.code != 0) continue;
    EXPECT_EQ(s.prtRes.x, c.prtX);
    EXPECT_EQ(s.prtRes.y, c.prtY);
    EXPECT_EQ(s.speedFlags, c.speedFlags);
    EXPECT_EQ(s.bitsPerPixel, c.bits);
    // These three fields take the same values on every successful selection.
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(s.resetSelector, -1);
    EXPECT_EQ(s.copies, 0);
  }
}

// Each keyword field is spoiled in turn with null, empty, non-keyword bytes and a trailing
// newline, while the others stay valid; each spoiled field alone must give code 2.
TEST(JobParams, EveryKeywordMustBeKnown) {
  const char* LIBPRT_JOB_PARAM::*fields[] = {&LIBPRT_JOB_PARAM::mediaSize, &LIBPRT_JOB_PARAM::colorFormat,
                                             &LIBPRT_JOB_PARAM::resolution, &LIBPRT_JOB_PARAM::highSpeed,
                                             &LIBPRT_JOB_PARAM::bin, &LIBPRT_JOB_PARAM::mediaType,
                                             &LIBPRT_JOB_PARAM::level};
  for (auto f : fields) {
    for (const char* bad : {static_cast<const char*>(nullptr), "", "\xff\xfe", "AUTO\n"}) {
      LIBPRT_JOB_PARAM p = Job("COLOR", "360", "PLAIN", "STD");
      p.*f = bad;
      tagPRTSTRUCT3 s{};
      const PRINT_MODE_ROW* row = nullptr;
      EXPECT_EQ(make_job_settings(A(), &p, &s, &row), 2);
    }
  }
}

TEST(JobParams, Margins) {
  // The margin results never go below 0. At 720 dpi a left margin of 100 becomes 16 and 84 becomes
  // 0. Bins 257 to 259 always give a left margin of 0.
  EXPECT_EQ(adjust_left_margin(10, 7, 360), 0);
  EXPECT_EQ(adjust_left_margin(100, 7, 720), 16);
  EXPECT_EQ(adjust_left_margin(84, 7, 720), 0);
  EXPECT_EQ(adjust_left_margin(-5, 7, 360), 0);
  for (int bin : {257, 258, 259}) EXPECT_EQ(adjust_left_margin(500, bin, 360), 0);

  // The top margin is the requested one when that is larger: 0 becomes 84 at 720 dpi while 100
  // stays. Media 272 and 273 raise it to 396 and 594, bin 256 gives 0, and bin 259 gives 42 even
  // at 720 dpi.
  EXPECT_EQ(min_top_margin(0, 9, 7, 720), 84);
  EXPECT_EQ(min_top_margin(100, 9, 7, 720), 100);
  EXPECT_EQ(min_top_margin(10, 272, 7, 360), 396);
  EXPECT_EQ(min_top_margin(10, 273, 7, 720), 594);
  EXPECT_EQ(min_top_margin(0, 9, 256, 720), 0);
  EXPECT_EQ(min_top_margin(0, 9, 259, 720), 42);  // not scaled
}

TEST(JobParams, SettingsFromTheHostRecord) {
  LIBPRT_JOB_PARAM p = Job("COLOR", "720", "PLAIN", "PHOTO");
  p.leftMargin = 100;
  p.topMargin = 0;
  tagPRTSTRUCT3 s{};
  const PRINT_MODE_ROW* row = nullptr;
  ASSERT_EQ(make_job_settings(A(), &p, &s, &row), 0);
  EXPECT_EQ(s.srcRes.x, 720);
  EXPECT_EQ(s.srcRes.y, 720);
  // The values traced in Margins: left 100 at 720 dpi gives 16, and top 0 gives 84.
  EXPECT_EQ(s.leftMargin, 16);
  EXPECT_EQ(s.topMargin, 84);
  EXPECT_EQ(s.printAreaWidth, 2880);
  EXPECT_EQ(s.printAreaLength, 4000);
  EXPECT_EQ(s.printAreaLength2, 4000);
  EXPECT_EQ(s.mediaSize, 9);
  EXPECT_EQ(s.bin, 7);
  EXPECT_EQ(s.exFlags, 0);
  EXPECT_EQ(s.srcFormat, 1);
  EXPECT_EQ(s.prtFormat, 1);
  // The chosen row is handed back as a pointer into the profile's own colour table, not a copy.
  EXPECT_EQ(row, &plugin_a::colour_print_modes.rows[5]);
}

TEST(JobParams, TractorSourceRules) {
  // A profile with a tractor source and a 1440 row: the print length becomes the paper length, and the
  // 1440 resolution drops to 720 unless the model keeps it.
  static const CONV_ENTRY bins[] = {{259, "T4AUTO"}, {0, nullptr}};
  // The extended value for the tractor keyword is 0, so the rules below follow from the bin value
  // 259 itself.
  static const CONV_ENTRY exBins[] = {{0, "T4AUTO"}, {0, nullptr}};
  static const PRINT_MODE_ROW rows[] = {{0, 720, 1440, 720, 1, 2, 2, 2, 4}};
  static const PRINT_MODE_TABLE table = {1, rows};
  const CONV_ENTRY* lists[LIST_COUNT + 1];
  for (int i = 0; i < LIST_COUNT; ++i) lists[i] = plugin_a::master_param_list[i];
  lists[LIST_BIN] = bins;
  lists[LIST_EX_BIN] = exBins;
  // The keyword lists end with a null entry after the last list.
  lists[LIST_COUNT] = nullptr;
  ModelProfile prof = plugin_a::profile;
  prof.keywordLists = lists;
  prof.colourModes = &table;

  LIBPRT_JOB_PARAM p = Job("COLOR", "720", "PLAIN", "PHOTO");
  p.bin = "T4AUTO";
  p.leftMargin = 300;
  tagPRTSTRUCT3 s{};
  const PRINT_MODE_ROW* row = nullptr;
  ASSERT_EQ(make_job_settings(&prof, &p, &s, &row), 0);
  EXPECT_EQ(s.prtRes.x, 720);
  // With the tractor bin, the print length becomes the paper length of 4209; the second length
  // keeps the host's 4000.
  EXPECT_EQ(s.printAreaLength, 4209);
  EXPECT_EQ(s.printAreaLength2, 4000);
  EXPECT_EQ(s.leftMargin, 0);
  EXPECT_EQ(s.topMargin, 42);
  // The same record is run again with only this flag changed, so the 1440 resolution of the row is
  // then kept.
  prof.keepsHighResOnTractorBin = true;
  ASSERT_EQ(make_job_settings(&prof, &p, &s, &row), 0);
  EXPECT_EQ(s.prtRes.x, 1440);
}

TEST(JobParams, HalftoneAndStatusCodes) {
  const PRINT_MODE_ROW& row = plugin_a::colour_print_modes.rows[0];
  // check_halftone gives 0 when the row's halftone mask allows the requested halftone and 1
  // otherwise. The mask 2 row allows only 1; the mask 11 row allows 0 and 3.
  EXPECT_EQ(check_halftone(1, &row), 0);
  for (int h : {0, 2, 3, -1, 7}) EXPECT_EQ(check_halftone(h, &row), 1) << h;
  const PRINT_MODE_ROW all = {0, 360, 360, 360, 1, 11, 2, 2, 1};
  EXPECT_EQ(check_halftone(0, &all), 0);
  EXPECT_EQ(check_halftone(3, &all), 0);

  // Status 0 maps to 0, -4 to 1 and -2 to 3. Every other status shown, including the positive 7,
  // maps to 4.
  const int map[][2] = {{0, 0}, {-4, 1}, {-2, 3}, {-5, 4}, {-10, 4}, {-15, 4}, {-1, 4}, {7, 4}};
  for (const auto& m : map) EXPECT_EQ(map_job_status(m[0]), m[1]) << m[0];
}

TEST(JobParams, StreamWriteReportsAFailedWrite) {
  char data[] = "abc";
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(stream_write(f, data, 3), 1);
  std::rewind(f);
  char back[4] = {};
  ASSERT_EQ(std::fread(back, 1, 3, f), 3u);
  EXPECT_EQ(std::string(back), "abc");
  std::fclose(f);

  // A write to /dev/full fails, so stream_write must report 0. This case is skipped where that
  // device cannot be opened.
  FILE* full = std::fopen("/dev/full", "w");
  if (full) {
    EXPECT_EQ(stream_write(full, data, 3), 0);
    std::fclose(full);
  }
  // A null stream also reports 0 rather than writing.
  EXPECT_EQ(stream_write(nullptr, data, 3), 0);
}
