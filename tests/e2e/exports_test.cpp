// Export codes and call order of plugin_a, driven through dlopen.
#include <gtest/gtest.h>

#include <cstdio>

#include "plugin.h"

namespace {

class PluginA : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
  }
  void TearDown() override {
    if (stream) std::fclose(stream);
  }
  Plugin plugin{"plugin_a"};
  FILE* stream = nullptr;
};

}  // namespace

TEST_F(PluginA, InitCodes) {
  struct Case {
    const char* what;
    void (*edit)(LIBPRT_JOB_PARAM&);
    int code;
  };
  const Case cases[] = {
      {"defaults", [](LIBPRT_JOB_PARAM&) {}, 0},
      {"mono", [](LIBPRT_JOB_PARAM& p) { p.colorFormat = "MONO"; }, 0},
      {"unknown media size", [](LIBPRT_JOB_PARAM& p) { p.mediaSize = "A3"; }, 2},
      {"unknown format", [](LIBPRT_JOB_PARAM& p) { p.colorFormat = "color"; }, 2},
      {"unknown resolution", [](LIBPRT_JOB_PARAM& p) { p.resolution = "300"; }, 2},
      {"unknown speed", [](LIBPRT_JOB_PARAM& p) { p.highSpeed = "MAX"; }, 2},
      {"unknown bin", [](LIBPRT_JOB_PARAM& p) { p.bin = "ROLL"; }, 2},
      {"unknown media", [](LIBPRT_JOB_PARAM& p) { p.mediaType = "IRON"; }, 2},
      {"unknown level", [](LIBPRT_JOB_PARAM& p) { p.level = "BEST"; }, 2},
      {"null keyword", [](LIBPRT_JOB_PARAM& p) { p.level = nullptr; }, 2},
      {"odd bytes", [](LIBPRT_JOB_PARAM& p) { p.mediaSize = "A4\xff"; }, 2},
      {"level without rows", [](LIBPRT_JOB_PARAM& p) { p.level = "SFINE"; }, 2},
      {"level without rows 2", [](LIBPRT_JOB_PARAM& p) { p.level = "SPHOTO"; }, 2},
      {"draft needs high speed",
       [](LIBPRT_JOB_PARAM& p) {
         p.resolution = "120";
         p.level = "DRAFT";
       },
       2},
      {"draft with high speed",
       [](LIBPRT_JOB_PARAM& p) {
         p.resolution = "120";
         p.level = "DRAFT";
         p.highSpeed = "ON";
       },
       0},
      {"transparency without high speed", [](LIBPRT_JOB_PARAM& p) { p.mediaType = "OHP"; }, 0},
      {"transparency refuses high speed",
       [](LIBPRT_JOB_PARAM& p) {
         p.mediaType = "OHP";
         p.highSpeed = "ON";
       },
       2},
      {"fine paper", [](LIBPRT_JOB_PARAM& p) { p.mediaType = "FINE"; }, 0},
      {"240 is mono only", [](LIBPRT_JOB_PARAM& p) { p.resolution = "240"; }, 2},
      {"240 mono",
       [](LIBPRT_JOB_PARAM& p) {
         p.resolution = "240";
         p.colorFormat = "MONO";
       },
       0},
      {"no printable width", [](LIBPRT_JOB_PARAM& p) { p.printAreaWidth = 0; }, 4},
      {"negative printable width", [](LIBPRT_JOB_PARAM& p) { p.printAreaWidth = -5; }, 4},
      {"huge margins", [](LIBPRT_JOB_PARAM& p) { p.leftMargin = 0x7fffffff; }, 4},
      {"negative margins",
       [](LIBPRT_JOB_PARAM& p) {
         p.leftMargin = -100;
         p.topMargin = -100;
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LIBPRT_JOB_PARAM p = DefaultJob(stream);
    c.edit(p);
    LIBPRT_HANDLE* h = reinterpret_cast<LIBPRT_HANDLE*>(&p);  // must be overwritten
    EXPECT_EQ(plugin.init(&h, &p), c.code);
    if (c.code == 2) {
      EXPECT_EQ(h, nullptr);  // no handle for a refused job
    } else {
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(plugin.end(h), c.code);  // a failed job ends with the same failure
    }
  }
}

TEST_F(PluginA, NullArguments) {
  LIBPRT_JOB_PARAM p = DefaultJob(stream);
  EXPECT_EQ(plugin.init(nullptr, &p), 4);
  LIBPRT_HANDLE* h = nullptr;
  EXPECT_EQ(plugin.init(&h, nullptr), 4);
  EXPECT_EQ(h, nullptr);
  LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
  LIBPRT_BAND band{10, 30, 1, nullptr};
  EXPECT_EQ(plugin.page_init(nullptr, &page), 4);
  EXPECT_EQ(plugin.out(nullptr, &band), 4);
  EXPECT_EQ(plugin.page_end(nullptr, 0), 4);
  EXPECT_EQ(plugin.end(nullptr), 4);

  ASSERT_EQ(plugin.init(&h, &p), 0);
  EXPECT_EQ(plugin.page_init(h, nullptr), 4);
  EXPECT_EQ(plugin.out(h, nullptr), 4);
  EXPECT_EQ(plugin.end(h), 0);  // a refused null record leaves the job as it was
}

TEST_F(PluginA, WrongOrderAndStickyStatus) {
  LIBPRT_JOB_PARAM p = DefaultJob(stream);
  LIBPRT_HANDLE* h = nullptr;
  ASSERT_EQ(plugin.init(&h, &p), 0);
  unsigned char pixels[30] = {};
  LIBPRT_BAND band{10, 30, 1, pixels};
  EXPECT_EQ(plugin.out(h, &band), 3);    // no page yet
  EXPECT_EQ(plugin.page_end(h, 0), 3);
  LIBPRT_PAGE_PARAM page{"PHOTO", "XX", {0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(plugin.page_init(h, &page), 2);  // halftone not allowed; the job is untouched
  page.halftone = "ED";
  page.colorAdjust[0] = 60;                  // out of range: the page cannot be set up
  EXPECT_EQ(plugin.page_init(h, &page), 4);
  EXPECT_EQ(plugin.out(h, &band), 3);        // still no page
  EXPECT_EQ(plugin.end(h), 3);               // the last status written stays
}

TEST_F(PluginA, JobsAreIndependent) {
  LIBPRT_JOB_PARAM p = DefaultJob(stream);
  LIBPRT_HANDLE* a = nullptr;
  LIBPRT_HANDLE* b = nullptr;
  ASSERT_EQ(plugin.init(&a, &p), 0);
  p.colorFormat = "MONO";
  ASSERT_EQ(plugin.init(&b, &p), 0);
  unsigned char pixels[30] = {};
  LIBPRT_BAND band{10, 30, 1, pixels};
  EXPECT_EQ(plugin.out(a, &band), 3);  // a's refusal does not touch b
  EXPECT_EQ(plugin.end(b), 0);
  EXPECT_EQ(plugin.end(a), 3);
}
