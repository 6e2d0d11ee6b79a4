// The band export with an attribute plane: what it hands the job, the codes it returns, and a page on
// colour mode AUTO through the framework's job.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "exports.h"
#include "plugin_a.h"
#include "tarn.h"

namespace {

// A job entry that records the band it is given and answers with a chosen job status.
struct Seen {
  int calls = 0;
  tagRECT band{};
  tagBANDBMP pixels{};
  bool attributes = false;
  tagBANDBMP attr{};
  int status = 0;
};
Seen seen;

int Resolve(const ModelProfile*, const LIBPRT_JOB_PARAM*, tagPRTSTRUCT3*, const PRINT_MODE_ROW** mode) {
  *mode = nullptr;
  return LIBPRT_OK;
}
int InitJobEntry(void** job, const tagPRTSTRUCT3*, const tagOPTION*) {
  *job = &seen;
  return 0;
}
int InitPageEntry(void*, tagHTSTRUCT3*) { return 0; }
int BandOutEntry(void*, const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT*, void*) {
  ++seen.calls;
  seen.band = *band;
  seen.pixels = *pixels;
  seen.attributes = attributes != nullptr;
  if (attributes) seen.attr = *attributes;
  return seen.status;
}
int TerminateEntry(void*, const tagTPINFOSTRUCT*) { return 0; }
int DestroyEntry(void*) { return 0; }
constexpr JOB_ENTRY_TABLE kRecordingEntry = {Resolve, InitJobEntry, InitPageEntry, BandOutEntry, TerminateEntry,
                                             DestroyEntry};

TEST(BandWithAttributes, HandsTheJobTheBandAndItsAttributePlane) {
  ModelProfile profile{};
  profile.jobEntry = &kRecordingEntry;
  LIBPRT_JOB_PARAM job{};
  LIBPRT_HANDLE* h = nullptr;
  ASSERT_EQ(prt_init(&profile, &h, &job), LIBPRT_OK);
  unsigned char pixels[24] = {}, attr[6] = {3, 3, 0, 1, 1, 3};
  const LIBPRT_ATTR_BITMAP plane{0, attr};
  const LIBPRT_ATTR_BAND band{6, 12, 2, pixels, &plane};
  seen = Seen{};
  EXPECT_EQ(prt_out_at(&profile, h, &band), LIBPRT_OK);
  EXPECT_EQ(seen.band.right, 6);
  EXPECT_EQ(seen.band.bottom, 2);
  EXPECT_EQ(seen.pixels.stride, 12);
  EXPECT_EQ(seen.pixels.pixels, pixels);
  ASSERT_TRUE(seen.attributes);
  EXPECT_EQ(seen.attr.stride, 0);
  EXPECT_EQ(seen.attr.pixels, attr);
  // Without an attribute record the band goes on without attributes.
  const LIBPRT_ATTR_BAND bare{6, 12, 2, pixels, nullptr};
  EXPECT_EQ(prt_out_at(&profile, h, &bare), LIBPRT_OK);
  EXPECT_FALSE(seen.attributes);
  // The job's status as every export maps it; no band is what libprt_out says to none.
  const struct {
    int status, code;
  } codes[] = {{0, 0}, {-4, 1}, {-2, 3}, {-10, 4}, {-15, 4}, {-5, 4}, {-1, 4}};
  for (const auto& c : codes) {
    seen.status = c.status;
    EXPECT_EQ(prt_out_at(&profile, h, &band), c.code) << c.status;
  }
  const int calls = seen.calls;
  EXPECT_EQ(prt_out_at(&profile, h, nullptr), prt_out(&profile, h, nullptr));
  EXPECT_EQ(prt_out_at(&profile, h, nullptr), LIBPRT_FAILED);
  EXPECT_EQ(seen.calls, calls);
  EXPECT_EQ(prt_out_at(&profile, nullptr, &band), LIBPRT_FAILED);
  EXPECT_EQ(prt_end(&profile, h), LIBPRT_OK);
}

// plugin_a's model with AUTO in its colour modes, printing through the framework's job.
const CONV_ENTRY kColourModes[] = {{0, "PHOTO"}, {2, "GRAPH"}, {10, "AUTO"}, {4, "NONE"}, {0, nullptr}};

TEST(BandWithAttributes, AutoPagesSplitRunsByAttribute) {
  const CONV_ENTRY* lists[LIST_COUNT + 1];
  for (int i = 0; i <= LIST_COUNT; ++i) lists[i] = plugin_a::master_param_list[i];
  lists[LIST_COLOR_MODE] = kColourModes;
  ModelProfile profile = plugin_a::profile;
  profile.keywordLists = lists;
  FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  LIBPRT_JOB_PARAM job{stream, "A4", "COLOR", "360", "OFF", "AUTO", "PLAIN", "STD", 0, 0, 2976, 4209, 64, 8, nullptr};
  LIBPRT_HANDLE* h = nullptr;
  ASSERT_EQ(prt_init(&profile, &h, &job), LIBPRT_OK);
  LIBPRT_PAGE_PARAM page{"AUTO", "ED", {0, 0, 0, 0, 0, 0}};
  ASSERT_EQ(prt_page_init(&profile, h, &page), LIBPRT_OK);
  std::vector<unsigned char> pixels(64 * 3 * 2, 90);
  std::vector<unsigned char> attr(64 * 2, 1);
  for (int i = 0; i < 6; ++i) attr[static_cast<size_t>(i)] = static_cast<unsigned char>("\3\3\0\1\1\3"[i]);
  LIBPRT_ATTR_BITMAP plane{64, attr.data()};
  LIBPRT_ATTR_BAND band{64, 64 * 3, 2, pixels.data(), &plane};
  EXPECT_EQ(prt_out_at(&profile, h, &band), LIBPRT_OK);
  plane.stride = 0;  // one attribute for the whole band
  EXPECT_EQ(prt_out_at(&profile, h, &band), LIBPRT_OK);
  band.attributes = nullptr;  // AUTO cannot split a band without attributes
  EXPECT_EQ(prt_out_at(&profile, h, &band), LIBPRT_FAILED);
  EXPECT_EQ(prt_page_end(&profile, h, 0), LIBPRT_FAILED);  // the job has failed for good
  EXPECT_EQ(prt_end(&profile, h), LIBPRT_FAILED);
  std::fclose(stream);
}

}  // namespace
