// Export codes and call order of every plug-in, driven through dlopen: the host's mistakes and hostile
// input are answered alike by every model built on the framework.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugin.h"
#include "plugin_c.h"
#include "time_stamps.h"

namespace {

class PluginExports : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
  }
  void TearDown() override {
    if (stream) std::fclose(stream);
  }
  LIBPRT_JOB_PARAM Job(FILE* out) const { return DefaultJob(out); }
  int BytesPerPixel() const { return 3; }
  Plugin plugin{GetParam()};
  FILE* stream = nullptr;
};

// Where a model's tables answer a case of InitCodes otherwise: plugin_b has no 120 or 240 dpi rows, and
// prints the SFINE level from a 360 dpi source; plugin_g has no 240 dpi keyword, prints the SFINE level
// from a 360 dpi source, and prints 120 dpi drafts and transparencies at either speed; plugin_d as plugin_g,
// and it has a roll-paper source; plugin_c has no 240 dpi source, and prints the SFINE level from a 360 dpi
// source.
const std::map<std::string, std::map<std::string, int>> kInitCodesOf = {
    {"plugin_b", {{"level without rows", 0}, {"draft with high speed", 2}, {"240 mono", 2}}},
    {"plugin_g",
     {{"level without rows", 0}, {"draft needs high speed", 0}, {"transparency refuses high speed", 0}, {"240 mono", 2}}},
    {"plugin_d",
     {{"level without rows", 0},
      {"draft needs high speed", 0},
      {"transparency refuses high speed", 0},
      {"240 mono", 2},
      {"unknown bin", 0}}},
    {"plugin_c", {{"level without rows", 0}, {"240 mono", 2}}},
};

void ExpectInitCodes(const Plugin& plugin, FILE* stream, const std::string& name) {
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
      {"no stream", [](LIBPRT_JOB_PARAM& p) { p.stream = nullptr; }, 4},  // the first block cannot go out
      {"null media size", [](LIBPRT_JOB_PARAM& p) { p.mediaSize = nullptr; }, 2},
      {"null format", [](LIBPRT_JOB_PARAM& p) { p.colorFormat = nullptr; }, 2},
      {"null resolution", [](LIBPRT_JOB_PARAM& p) { p.resolution = nullptr; }, 2},
      {"null speed", [](LIBPRT_JOB_PARAM& p) { p.highSpeed = nullptr; }, 2},
      {"null bin", [](LIBPRT_JOB_PARAM& p) { p.bin = nullptr; }, 2},
      {"null media", [](LIBPRT_JOB_PARAM& p) { p.mediaType = nullptr; }, 2},
      {"empty keyword", [](LIBPRT_JOB_PARAM& p) { p.mediaType = ""; }, 2},
      {"keyword in lower case", [](LIBPRT_JOB_PARAM& p) { p.colorFormat = "mono"; }, 2},
      {"keyword with a space after it", [](LIBPRT_JOB_PARAM& p) { p.resolution = "360 "; }, 2},
      {"control bytes", [](LIBPRT_JOB_PARAM& p) { p.bin = "\x01\x02\x7f"; }, 2},
      {"bytes of another encoding", [](LIBPRT_JOB_PARAM& p) { p.level = "ST\xc3\x84" "D"; }, 2},
      {"very long keyword",
       [](LIBPRT_JOB_PARAM& p) {
         static const std::string longWord(1 << 16, 'A');
         p.mediaSize = longWord.c_str();
       },
       2},
      {"least printable width", [](LIBPRT_JOB_PARAM& p) { p.printAreaWidth = INT_MIN; }, 4},
      {"greatest printable width", [](LIBPRT_JOB_PARAM& p) { p.printAreaWidth = INT_MAX; }, 4},
      {"least left margin", [](LIBPRT_JOB_PARAM& p) { p.leftMargin = INT_MIN; }, 0},
      {"extreme top margins", [](LIBPRT_JOB_PARAM& p) { p.topMargin = INT_MAX; }, 0},
      {"least top margin", [](LIBPRT_JOB_PARAM& p) { p.topMargin = INT_MIN; }, 0},
      {"negative paper",
       [](LIBPRT_JOB_PARAM& p) {
         p.paperWidth = -1;
         p.paperLength = INT_MIN;
       },
       0},
      {"greatest paper",
       [](LIBPRT_JOB_PARAM& p) {
         p.paperWidth = INT_MAX;
         p.paperLength = INT_MAX;
       },
       0},
      {"greatest printable length", [](LIBPRT_JOB_PARAM& p) { p.printAreaLength = INT_MAX; }, 0},
      {"negative printable length", [](LIBPRT_JOB_PARAM& p) { p.printAreaLength = INT_MIN; }, 0},
      // Media types only an extended media list names.
      {"extended media only", [](LIBPRT_JOB_PARAM& p) { p.mediaType = "BLFILM"; }, 2},
      {"extended media only 2", [](LIBPRT_JOB_PARAM& p) { p.mediaType = "MBOARD"; }, 2},
  };
  const auto own = kInitCodesOf.find(name);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int code = c.code;
    if (own != kInitCodesOf.end() && own->second.count(c.what)) code = own->second.at(c.what);
    LIBPRT_JOB_PARAM p = DefaultJob(stream);
    c.edit(p);
    LIBPRT_HANDLE* h = reinterpret_cast<LIBPRT_HANDLE*>(&p);  // must be overwritten
    EXPECT_EQ(plugin.init(&h, &p), code);
    if (code == 2) {
      EXPECT_EQ(h, nullptr);  // no handle for a refused job
    } else {
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(plugin.end(h), code);  // a failed job ends with the same failure
    }
  }
}

void ExpectNullArgumentsRefused(const Plugin& plugin, FILE* stream) {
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

}  // namespace

// Every plug-in whose pages print.
std::vector<const char*> PrintingPlugins() {
  std::vector<const char*> names = {"plugin_a", "plugin_h", "plugin_b", "plugin_e", "plugin_f", "plugin_g", "plugin_d", "plugin_c"};
  return names;
}

INSTANTIATE_TEST_SUITE_P(Plugins, PluginExports, testing::ValuesIn(PrintingPlugins()),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST_P(PluginExports, InitCodes) { ExpectInitCodes(plugin, stream, GetParam()); }

TEST_P(PluginExports, NullArguments) { ExpectNullArgumentsRefused(plugin, stream); }

// plugin_c answers the job's keywords and the host's null arguments as every model does; its band with an
// attribute plane refuses what the band export refuses.
TEST(PlugincExports, JobCodesAndTheAttributeBand) {
  Plugin plugin("plugin_c");
  ASSERT_TRUE(plugin.ok()) << plugin.error();
  FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  ExpectInitCodes(plugin, stream, "plugin_c");
  ExpectNullArgumentsRefused(plugin, stream);
  ASSERT_NE(plugin.out_at, nullptr);
  unsigned char pixels[30] = {};
  unsigned char attributes[10] = {};
  const LIBPRT_ATTR_BITMAP plane{10, attributes};
  const LIBPRT_ATTR_BAND band{10, 30, 1, pixels, &plane};
  EXPECT_EQ(plugin.out_at(nullptr, &band), 4);
  LIBPRT_JOB_PARAM p = DefaultJob(stream);
  p.level = "PHOTO";
  LIBPRT_HANDLE* h = nullptr;
  ASSERT_EQ(plugin.init(&h, &p), 0);
  EXPECT_EQ(plugin.out_at(h, nullptr), 4);  // as the band export answers a null band
  EXPECT_EQ(plugin.out_at(h, &band), 3);    // no page yet
  EXPECT_EQ(plugin.end(h), 3);               // the last status written stays
  std::fclose(stream);
}

// The plug-ins that take an attribute plane with a band (libprt_out_at).
std::vector<const char*> AttributePlugins() { return {"plugin_c"}; }

class AttributeBands : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    ASSERT_NE(plugin.out_at, nullptr);
    stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
  }
  void TearDown() override {
    if (stream) std::fclose(stream);
  }
  Plugin plugin{GetParam()};
  FILE* stream = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Plugins, AttributeBands, testing::ValuesIn(AttributePlugins()),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// Attribute bands the host may get wrong, each in a job of its own: the band's code, then page end's and
// end's. An AUTO page reads an attribute a pixel and must never read outside the plane's lines.
TEST_P(AttributeBands, Codes) {
  constexpr int kWidth = 96, kLines = 8;
  struct Case {
    const char* what;
    const char* colourMode;
    bool band, plane, attributePixels;
    int attributeStride;
    int code, after;  // the band's code, and page end's and end's
  };
  const Case cases[] = {
      {"attribute a pixel", "AUTO", true, true, true, kWidth, 0, 0},
      {"null band", "AUTO", false, true, true, kWidth, 4, 0},  // refused as the band export refuses it
      {"null attribute record", "AUTO", true, false, true, kWidth, 4, 4},
      {"null attribute record, the page takes none", "PHOTO", true, false, true, kWidth, 0, 0},
      {"null attribute pixels", "AUTO", true, true, false, kWidth, 4, 4},
      {"attribute stride 0: the first attribute for the band", "AUTO", true, true, true, 0, 0, 0},
      {"attribute stride shorter than a line", "AUTO", true, true, true, kWidth - 1, 4, 4},
      {"negative attribute stride shorter than a line", "AUTO", true, true, true, 1 - kWidth, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LIBPRT_JOB_PARAM p = DefaultJob(stream);
    p.level = "PHOTO";
    p.printAreaWidth = kWidth;
    p.printAreaLength = 200;
    LIBPRT_HANDLE* h = nullptr;
    ASSERT_EQ(plugin.init(&h, &p), 0);
    const LIBPRT_PAGE_PARAM page{c.colourMode, "ED", {0, 0, 0, 0, 0, 0}};
    ASSERT_EQ(plugin.page_init(h, &page), 0);
    std::vector<unsigned char> px(3 * kWidth * kLines, 90), at(kWidth * kLines);
    for (size_t i = 0; i < at.size(); ++i) at[i] = i % 7 < 3 ? 3 : 1;
    const LIBPRT_ATTR_BITMAP plane{c.attributeStride, c.attributePixels ? at.data() : nullptr};
    const LIBPRT_ATTR_BAND band{kWidth, 3 * kWidth, kLines, px.data(), c.plane ? &plane : nullptr};
    EXPECT_EQ(plugin.out_at(h, c.band ? &band : nullptr), c.code);
    EXPECT_EQ(plugin.page_end(h, 0), c.after);
    EXPECT_EQ(plugin.end(h), c.after);
  }
}

TEST_P(PluginExports, WrongOrderAndStickyStatus) {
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

TEST_P(PluginExports, JobsAreIndependent) {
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

namespace {

// Runs a job through its pages and returns every export's code in order.
struct Call {
  enum Kind { PageInit, Out, PageEnd, End } kind;
  int code;
};

const char* CallName(Call::Kind k) {
  switch (k) {
    case Call::PageInit: return "page_init";
    case Call::Out: return "out";
    case Call::PageEnd: return "page_end";
    case Call::End: return "end";
  }
  return "?";
}

// The stream's bytes, time stamps masked: two runs compared may read the clock in different seconds.
std::string StreamBytes(FILE* stream) {
  std::string bytes;
  std::fflush(stream);
  const long n = std::ftell(stream);
  if (n <= 0) return bytes;
  bytes.resize(static_cast<size_t>(n));
  std::rewind(stream);
  if (std::fread(&bytes[0], 1, bytes.size(), stream) != bytes.size()) bytes.clear();
  return MaskTimeStamps(bytes);
}

}  // namespace

// Page records the host may get wrong: null or odd keywords and adjustments out of their range.
TEST_P(PluginExports, PageCodes) {
  struct Case {
    const char* what;
    const char* colorMode;
    const char* halftone;
    int adjust;  // every one of the six
    int code;
  };
  const Case cases[] = {
      {"null colour mode prints as PHOTO", nullptr, "ED", 0, 0},
      {"unknown colour mode prints as PHOTO", "\xff\xfe", "ED", 0, 0},
      {"null halftone", "PHOTO", nullptr, 0, 2},
      {"halftone in lower case", "PHOTO", "ed", 0, 2},
      {"halftone with odd bytes", "PHOTO", "ED\x01", 0, 2},
      {"adjustments at the low end", "GRAPH", "ED", -50, 0},
      {"adjustments at the high end", "NONE", "ED", 50, 0},
      {"adjustments below the range", "PHOTO", "ED", -51, 4},
      {"adjustments above the range", "PHOTO", "ED", 51, 4},
      {"least adjustments", "PHOTO", "ED", INT_MIN, 4},
      {"greatest adjustments", "PHOTO", "ED", INT_MAX, 4},
      // Halftones some models' lists hold without printing them.
      {"halftone DB", "PHOTO", "DB", 0, 2},
      {"halftone NONE", "PHOTO", "NONE", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LIBPRT_JOB_PARAM p = DefaultJob(stream);
    LIBPRT_HANDLE* h = nullptr;
    ASSERT_EQ(plugin.init(&h, &p), 0);
    LIBPRT_PAGE_PARAM page{c.colorMode, c.halftone, {c.adjust, c.adjust, c.adjust, c.adjust, c.adjust, c.adjust}};
    EXPECT_EQ(plugin.page_init(h, &page), c.code);
    // A page that was set up ends; one that was not leaves nothing to end.
    EXPECT_EQ(plugin.page_end(h, 0), c.code == 0 ? 0 : 3);
    EXPECT_EQ(plugin.end(h), c.code == 0 ? 0 : 3);
  }
}

// Bands the host may get wrong, each in a job of its own: the band's code, then page end's and end's.
// A band must never make the plug-in read outside the lines it declares (the sanitizer build checks).
TEST_P(PluginExports, BandCodes) {
  constexpr int kWidth = 96, kLines = 8;
  const int B = BytesPerPixel();
  struct Case {
    const char* what;
    int width, stride, lines;
    enum { Pixels, Null } pixels;
    int code;
  };
  const Case cases[] = {
      {"no width, no pixels", 0, 0, kLines, Case::Null, 0},
      {"no lines", kWidth, B * kWidth, 0, Case::Pixels, 0},
      {"nothing at all", 0, 0, 0, Case::Null, 0},
      {"no width, greatest lines", 0, 0, INT_MAX, Case::Null, 0},  // blank past the page: only numbered
      {"narrower than the page", kWidth / 2, B * kWidth, kLines, Case::Pixels, 0},
      {"wider than the page", kWidth, B * kWidth, kLines, Case::Pixels, 0},  // the page is narrower, below
      {"null pixels", kWidth, B * kWidth, kLines, Case::Null, 4},
      {"negative width", -1, B * kWidth, kLines, Case::Pixels, 4},
      {"least width", INT_MIN, B * kWidth, kLines, Case::Pixels, 4},
      {"greatest width", INT_MAX, B * kWidth, kLines, Case::Pixels, 4},
      // At one byte a pixel the line fits its stride, and only the page's width of it is read.
      {"greatest width and stride, one line", INT_MAX, INT_MAX, 1, Case::Pixels, B == 1 ? 0 : 4},
      // Three bytes a pixel make 2^32 + 2 bytes a line, which a 32-bit count wraps to 2 (one byte a pixel:
      // a line longer than its stride).
      {"width whose line does not fit 32 bits", 0x55555556, 2, kLines, Case::Pixels, 4},
      {"negative lines", kWidth, B * kWidth, -1, Case::Pixels, 4},
      {"least lines", kWidth, B * kWidth, INT_MIN, Case::Pixels, 4},
      {"stride shorter than a line", kWidth, B * kWidth - 1, kLines, Case::Pixels, 4},
      {"no stride", kWidth, 0, kLines, Case::Pixels, 4},
      {"negative stride shorter than a line", kWidth, -(B * kWidth - 1), kLines, Case::Pixels, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LIBPRT_JOB_PARAM p = Job(stream);
    p.printAreaWidth = std::string(c.what) == "wider than the page" ? kWidth / 3 : kWidth;
    p.printAreaLength = 200;
    LIBPRT_HANDLE* h = nullptr;
    ASSERT_EQ(plugin.init(&h, &p), 0);
    const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
    ASSERT_EQ(plugin.page_init(h, &page), 0);
    std::vector<unsigned char> px(B * kWidth * kLines, 90);
    const LIBPRT_BAND band{c.width, c.stride, c.lines, c.pixels == Case::Pixels ? px.data() : nullptr};
    EXPECT_EQ(plugin.out(h, &band), c.code);
    EXPECT_EQ(plugin.page_end(h, 0), c.code);  // a failed band stays the page's result
    EXPECT_EQ(plugin.end(h), c.code);
  }
}

// Job sizes that libprt_init accepts, however odd, carried through a page of bands.
TEST_P(PluginExports, OddSizesThroughAPage) {
  struct Case {
    const char* what;
    void (*edit)(LIBPRT_JOB_PARAM&);
    int pageInit, out, pageEnd, end;
  };
  const Case cases[] = {
      {"no printable length", [](LIBPRT_JOB_PARAM& p) { p.printAreaLength = 0; }, 0, 0, 0, 0},
      {"negative printable length", [](LIBPRT_JOB_PARAM& p) { p.printAreaLength = -5; }, 0, 0, 0, 0},
      // Twice that many rasters at the printer's vertical resolution is no page the engine can open.
      {"greatest printable length", [](LIBPRT_JOB_PARAM& p) { p.printAreaLength = INT_MAX; }, 4, 3, 3, 3},
      {"very wide page", [](LIBPRT_JOB_PARAM& p) { p.printAreaWidth = 1 << 18; }, 0, 0, 0, 0},
      {"greatest top margin", [](LIBPRT_JOB_PARAM& p) { p.topMargin = INT_MAX; }, 0, 0, 0, 0},
      {"least top margin", [](LIBPRT_JOB_PARAM& p) { p.topMargin = INT_MIN; }, 0, 0, 0, 0},
      {"least left margin", [](LIBPRT_JOB_PARAM& p) { p.leftMargin = INT_MIN; }, 0, 0, 0, 0},
      {"left margin past the page", [](LIBPRT_JOB_PARAM& p) { p.leftMargin = 1 << 20; }, 0, 0, 0, 0},
      {"negative paper",
       [](LIBPRT_JOB_PARAM& p) {
         p.paperWidth = -1;
         p.paperLength = INT_MIN;
       },
       0, 0, 0, 0},
      {"greatest paper",
       [](LIBPRT_JOB_PARAM& p) {
         p.paperWidth = INT_MAX;
         p.paperLength = INT_MAX;
       },
       0, 0, 0, 0},
  };
  std::vector<unsigned char> px(3 * 200 * 16, 100);
  const LIBPRT_BAND band{200, 600, 16, px.data()};
  const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LIBPRT_JOB_PARAM p = Job(stream);
    p.printAreaWidth = 200;
    p.printAreaLength = 240;
    c.edit(p);
    LIBPRT_HANDLE* h = nullptr;
    ASSERT_EQ(plugin.init(&h, &p), 0);
    EXPECT_EQ(plugin.page_init(h, &page), c.pageInit);
    EXPECT_EQ(plugin.out(h, &band), c.out);
    EXPECT_EQ(plugin.page_end(h, 0), c.pageEnd);
    EXPECT_EQ(plugin.end(h), c.end);
  }
}

// Lines may run upwards in memory: a negative stride from the top line prints what the same lines
// stored downwards print.
TEST_P(PluginExports, NegativeStrideReadsLinesUpwards) {
  constexpr int kWidth = 64, kLines = 12;
  auto print = [&](bool upwards) {
    FILE* out = std::tmpfile();
    LIBPRT_JOB_PARAM p = Job(out);
    p.printAreaWidth = kWidth;
    p.printAreaLength = 120;
    LIBPRT_HANDLE* h = nullptr;
    EXPECT_EQ(plugin.init(&h, &p), 0);
    const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(plugin.page_init(h, &page), 0);
    std::vector<unsigned char> px(3 * kWidth * kLines);
    for (int y = 0; y < kLines; ++y)
      for (int x = 0; x < 3 * kWidth; ++x) {
        const int row = upwards ? kLines - 1 - y : y;  // where line y of the picture lies in memory
        px[static_cast<size_t>(row) * 3 * kWidth + x] = static_cast<unsigned char>(y * 20 + x);
      }
    const LIBPRT_BAND band = upwards ? LIBPRT_BAND{kWidth, -3 * kWidth, kLines, px.data() + 3 * kWidth * (kLines - 1)}
                                     : LIBPRT_BAND{kWidth, 3 * kWidth, kLines, px.data()};
    EXPECT_EQ(plugin.out(h, &band), 0);
    EXPECT_EQ(plugin.page_end(h, 0), 0);
    EXPECT_EQ(plugin.end(h), 0);
    const std::string bytes = StreamBytes(out);
    std::fclose(out);
    return bytes;
  };
  const std::string down = print(false);
  EXPECT_GT(down.size(), 500u);
  EXPECT_EQ(print(true), down);
}

// Lines past the printable length print nothing: a page given more bands than it holds, or a blank band
// of all the lines left to number, sends what the page holds; a blank band past the last line the page
// can number fails the page.
TEST_P(PluginExports, BandsPastThePageEndPrintNothing) {
  constexpr int kWidth = 64, kLines = 16, kLength = 96;
  enum Blank { None, ToTheLastLine, ThenInk };
  auto print = [&](int bands, Blank hugeBlank = None) {
    FILE* out = std::tmpfile();
    LIBPRT_JOB_PARAM p = Job(out);
    p.printAreaWidth = kWidth;
    p.printAreaLength = kLength;
    LIBPRT_HANDLE* h = nullptr;
    EXPECT_EQ(plugin.init(&h, &p), 0);
    const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(plugin.page_init(h, &page), 0);
    std::vector<unsigned char> px(3 * kWidth * kLines);
    for (int b = 0; b < bands; ++b) {
      for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 7 + b);
      const LIBPRT_BAND band{kWidth, 3 * kWidth, kLines, px.data()};
      EXPECT_EQ(plugin.out(h, &band), 0) << b;
    }
    if (hugeBlank == ToTheLastLine) {
      // As many lines as the page's rasters can be numbered by (one raster a line at 360 x 360).
      const LIBPRT_BAND blank{0, 0, INT_MAX - bands * kLines, nullptr};
      EXPECT_EQ(plugin.out(h, &blank), 0);
    }
    // A blank band whose lines run past the last raster a page can number (2^31 - 1) fails, and the
    // inked line after it prints nothing.
    const int failed = hugeBlank == ThenInk ? 4 : 0;
    if (hugeBlank == ThenInk) {
      const LIBPRT_BAND blank{0, 0, INT_MAX, nullptr};
      EXPECT_EQ(plugin.out(h, &blank), failed);
      const LIBPRT_BAND ink{kWidth, 3 * kWidth, 1, px.data()};
      EXPECT_EQ(plugin.out(h, &ink), failed);
    }
    EXPECT_EQ(plugin.page_end(h, 0), failed);
    EXPECT_EQ(plugin.end(h), failed);
    const std::string bytes = StreamBytes(out);
    std::fclose(out);
    return bytes;
  };
  const std::string page = print(kLength / kLines);
  EXPECT_EQ(print(3 * kLength / kLines), page);
  EXPECT_EQ(print(kLength / kLines, ToTheLastLine), page);
  const std::string cut = print(kLength / kLines, ThenInk);
  EXPECT_EQ(page.compare(0, cut.size(), cut), 0) << "the failed page sends only what the page holds";
}

// Every export called where it does not belong. A refusal is 3 and is sticky like any status; a handle
// whose job could not be created answers 4 to everything. Not tested: libprt_end twice. The first call
// frees the handle, so the second reads freed memory; telling a stale handle from a live one would need
// a registry of live handles, which is mutable global state that a plug-in must not keep. That the
// first libprt_end frees everything is what the leak checks of the sanitizer build show.
namespace {
struct CallCase {
  const char* what;
  bool jobFails;  // libprt_init hands out a handle without a job
  std::vector<Call> calls;
};

void ExpectCallCodes(const Plugin& plugin, FILE* stream, const char* bin, const std::vector<CallCase>& cases) {
  unsigned char pixels[3 * 16] = {};
  const LIBPRT_BAND band{16, 3 * 16, 1, pixels};
  const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.what);
    LIBPRT_JOB_PARAM p = DefaultJob(stream);
    p.bin = bin;
    if (c.jobFails) p.printAreaWidth = 0;
    LIBPRT_HANDLE* h = nullptr;
    ASSERT_EQ(plugin.init(&h, &p), c.jobFails ? 4 : 0);
    ASSERT_NE(h, nullptr);
    for (size_t i = 0; i < c.calls.size(); ++i) {
      const Call& call = c.calls[i];
      int code = -1;
      switch (call.kind) {
        case Call::PageInit: code = plugin.page_init(h, &page); break;
        case Call::Out: code = plugin.out(h, &band); break;
        case Call::PageEnd: code = plugin.page_end(h, 0); break;
        case Call::End: code = plugin.end(h); break;
      }
      EXPECT_EQ(code, call.code) << "call " << i << ": " << CallName(call.kind);
    }
  }
}

using C = Call;
// The state table of a job on sheets.
const std::vector<CallCase> kCallCases = {
      {"band before the page", false, {{C::Out, 3}, {C::PageInit, 3}, {C::End, 3}}},
      {"page end before the page", false, {{C::PageEnd, 3}, {C::End, 3}}},
      {"page opened twice", false, {{C::PageInit, 0}, {C::PageInit, 3}, {C::Out, 3}, {C::PageEnd, 3}, {C::End, 3}}},
      {"band after the page", false, {{C::PageInit, 0}, {C::PageEnd, 0}, {C::Out, 3}, {C::End, 3}}},
      {"page ended twice", false, {{C::PageInit, 0}, {C::PageEnd, 0}, {C::PageEnd, 3}, {C::End, 3}}},
      {"end with the page open", false, {{C::PageInit, 0}, {C::Out, 0}, {C::End, 0}}},
      {"end with no page", false, {{C::End, 0}}},
      {"two pages", false, {{C::PageInit, 0}, {C::PageEnd, 0}, {C::PageInit, 0}, {C::Out, 0}, {C::PageEnd, 0}, {C::End, 0}}},
      {"no job", true, {{C::PageInit, 4}, {C::Out, 4}, {C::PageEnd, 4}, {C::End, 4}}},
};
}  // namespace

TEST_P(PluginExports, CallsOutOfOrder) { ExpectCallCodes(plugin, stream, "AUTO", kCallCases); }

// On roll paper the pages of a job are one continuous page: once open, the page stays open until the
// job ends, and opening or ending it again goes on with it.
const std::vector<CallCase> kContinuousCallCases = {
    {"band before the page", false, {{C::Out, 3}, {C::PageInit, 3}, {C::End, 3}}},
    {"page end before the page", false, {{C::PageEnd, 3}, {C::End, 3}}},
    {"page opened twice", false, {{C::PageInit, 0}, {C::PageInit, 0}, {C::Out, 0}, {C::PageEnd, 0}, {C::End, 0}}},
    {"band after the page", false, {{C::PageInit, 0}, {C::PageEnd, 0}, {C::Out, 0}, {C::End, 0}}},
    {"page ended twice", false, {{C::PageInit, 0}, {C::PageEnd, 0}, {C::PageEnd, 0}, {C::End, 0}}},
    {"end with the page open", false, {{C::PageInit, 0}, {C::Out, 0}, {C::End, 0}}},
    {"two pages", false, {{C::PageInit, 0}, {C::PageEnd, 0}, {C::PageInit, 0}, {C::Out, 0}, {C::PageEnd, 0}, {C::End, 0}}},
    {"no job", true, {{C::PageInit, 4}, {C::Out, 4}, {C::PageEnd, 4}, {C::End, 4}}},
};

TEST(PlugindExports, CallsOutOfOrderOnRollPaper) {
  Plugin plugin("plugin_d");
  ASSERT_TRUE(plugin.ok()) << plugin.error();
  FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  for (const char* bin : {"ROLL", "TROLL"}) {
    SCOPED_TRACE(bin);
    ExpectCallCodes(plugin, stream, bin, kContinuousCallCases);
  }
  std::fclose(stream);
}
