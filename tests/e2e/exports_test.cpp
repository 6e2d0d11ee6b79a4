// Export codes and call order of every plug-in, driven through dlopen: the host's mistakes and hostile
// input are answered alike by every model built on the framework.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "plugin.h"
#include "plugin_c.h"
#include "records.h"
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
    {"plugin_i",
     {{"draft with high speed", 2},
      {"transparency without high speed", 2},
      {"fine paper", 2},
      {"240 mono", 2},
      {"null weave", 2},
      {"empty weave", 2},
      {"unknown weave", 2},
      {"weave in lower case", 2}}},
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
      // The weave request, which only the models that offer the choice read.
      {"null weave", [](LIBPRT_JOB_PARAM& p) { p.weave = nullptr; }, 0},
      {"empty weave", [](LIBPRT_JOB_PARAM& p) { p.weave = ""; }, 0},
      {"unknown weave", [](LIBPRT_JOB_PARAM& p) { p.weave = "DOUBLE"; }, 0},
      {"weave in lower case", [](LIBPRT_JOB_PARAM& p) { p.weave = "on"; }, 0},
      {"super weave", [](LIBPRT_JOB_PARAM& p) { p.weave = "SUPER"; }, 0},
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
  std::vector<const char*> names = {"plugin_a", "plugin_h", "plugin_b", "plugin_e", "plugin_f",
                                    "plugin_g", "plugin_d", "plugin_c", "plugin_i"};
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
std::vector<const char*> AttributePlugins() { return {"plugin_c", "plugin_i"}; }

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
// end's. An AUTO page reads an attribute a pixel and must never read outside the plane's lines. A mono
// job takes an AUTO page, whose classes grey pixels cannot carry: every band of it fails, with a plane or
// without, and the page and the job end with that failure.
TEST_P(AttributeBands, Codes) {
  constexpr int kWidth = 96, kLines = 8;
  struct Case {
    const char* what;
    const char* colourMode;
    bool band, plane, attributePixels;
    int attributeStride;
    int code, after;  // the band's code, and page end's and end's
    const char* format = "COLOR";
    bool bandExport = false;  // sent with libprt_out, no plane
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
      {"mono job, AUTO page", "AUTO", true, true, true, kWidth, 4, 4, "MONO"},
      {"mono job, AUTO page, band export", "AUTO", true, true, true, kWidth, 4, 4, "MONO", true},
      {"mono job, PHOTO page", "PHOTO", true, true, true, kWidth, 0, 0, "MONO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LIBPRT_JOB_PARAM p = DefaultJob(stream);
    p.colorFormat = c.format;
    p.level = std::string(GetParam()) == "plugin_i" ? "STD" : "PHOTO";  // a 360 dpi row of each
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
    const LIBPRT_BAND plain{kWidth, 3 * kWidth, kLines, px.data()};
    EXPECT_EQ(c.bandExport ? plugin.out(h, &plain) : plugin.out_at(h, c.band ? &band : nullptr), c.code);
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

// plugin_i's C-level job entry points, called through the built plug-in as a host linked against them
// calls them: settings records laid out byte by byte, each exactly as long as its version, so that the
// sanitizer build sees any read past a record; raw and cut records; calls out of order. Every call
// answers a status and leaves nothing allocated (the leak checks of the sanitizer build).
namespace plugin_i {
class CTarn;
}

namespace {

struct JobEntryPoints {
  using Job = plugin_i::CTarn;
  // The entry points' own parameter types: a call through any other function type is undefined.
  int (*initJob)(Job**, const void*, tagOPTION*) = nullptr;
  int (*resetJob)(Job**, const void*, tagOPTION*) = nullptr;
  int (*initPage)(Job*, tagHTSTRUCT3*) = nullptr;
  int (*bandOut)(Job*, const tagRECT*, tagBANDBMP*, tagBANDBMP*, const tagRECT*, void*) = nullptr;
  int (*terminatePage)(Job*) = nullptr;
  int (*terminatePageEx)(Job*, const tagTPINFOSTRUCT*) = nullptr;
  int (*destroyJob)(Job*) = nullptr;

  // Looks each up in the loaded library `so`; false when one is missing.
  bool Load(void* so) {
    auto find = [so](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(so, name));
      return fn != nullptr;
    };
    return find(initJob, "InitJob") && find(resetJob, "ResetJob") && find(initPage, "InitPage") &&
           find(bandOut, "BandOut") && find(terminatePage, "TerminatePage") &&
           find(terminatePageEx, "TerminatePageEx") && find(destroyJob, "DestroyJob");
  }
};

// The record's tail after its 96 common bytes, at the host's alignment: the raw block (version 2),
// then the colour key and the cut record (version 3).
struct RecordTail {
  unsigned char common[96];
  const void* raw;
  int32_t colourKey;
  const void* cut;
};
struct RawBlock {
  const uint8_t* data;
  uint32_t length;
};
struct CutRecord {
  int16_t kind;
  uint16_t mode;
  int32_t firstLength;
  int32_t secondLength;
};

// A colour job at 360 dpi on plain paper, weave off, as the host's record gives it.
struct Settings {
  uint16_t version = 3;
  int32_t srcResY = 360;
  int32_t prtResY = 360;
  int32_t exWord = INT_MIN;  // bit 31: the ex-bin "AUTO"
  const RawBlock* raw = nullptr;
  const CutRecord* cut = nullptr;
};

void Put32(std::vector<unsigned char>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, sizeof v); }

// The record, exactly as long as its version: version 0 is its version field alone.
std::vector<unsigned char> RecordBytes(const Settings& s) {
  const size_t length = s.version == 0   ? 2
                        : s.version == 1 ? 96
                        : s.version == 2 ? offsetof(RecordTail, colourKey)
                                         : sizeof(RecordTail);
  std::vector<unsigned char> b(sizeof(RecordTail));
  std::memcpy(&b[0], &s.version, sizeof s.version);
  const int32_t fields[][2] = {{4, 1},     {8, 1},       {12, 360},  {16, s.srcResY}, {20, 360},      {24, s.prtResY},
                               {28, 400},  {32, 600},    {36, 200},  {40, 96},        {44, 200},      {48, 96},
                               {52, 42},   {56, 42},     {60, 1},    {64, 2},         {68, 0},        {72, 0},
                               {76, s.exWord}, {80, 0}, {84, 7},  {88, 9}};
  for (const auto& f : fields) Put32(b, static_cast<size_t>(f[0]), f[1]);
  const int16_t selector = -1;
  std::memcpy(&b[92], &selector, sizeof selector);
  std::memcpy(&b[offsetof(RecordTail, raw)], &s.raw, sizeof s.raw);
  const int32_t colourKey = 1;
  std::memcpy(&b[offsetof(RecordTail, colourKey)], &colourKey, sizeof colourKey);
  std::memcpy(&b[offsetof(RecordTail, cut)], &s.cut, sizeof s.cut);
  b.resize(length);
  b.shrink_to_fit();
  return b;
}

struct Capture {
  std::string bytes;
  static int Write(void* context, char* data, unsigned length) {
    static_cast<Capture*>(context)->bytes.append(data, length);
    return 1;
  }
};

class PluginiEntryPoints : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    so = dlopen((std::string(LIBPRT_PLUGIN_DIR) + "/plugin_i.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(so, nullptr);
    ASSERT_TRUE(x.Load(so));
  }
  void TearDown() override {
    if (so) dlclose(so);
  }
  // InitJob on `s`'s record; a job that opens is destroyed at once. The status, and what was sent.
  std::pair<int, std::string> Open(const Settings& s) {
    Capture sent;
    tagOPTION o{{0, 0, 0, 0}, Capture::Write, &sent};
    const std::vector<unsigned char> record = RecordBytes(s);
    plugin_i::CTarn* job = reinterpret_cast<plugin_i::CTarn*>(&o);  // must be replaced
    const int r = x.initJob(&job, record.data(), &o);
    if (r == 0) {
      EXPECT_NE(job, nullptr);
      EXPECT_EQ(x.destroyJob(job), 0);
    } else {
      EXPECT_EQ(job, nullptr);
    }
    return {r, sent.bytes};
  }
  Plugin plugin{"plugin_i"};
  void* so = nullptr;
  JobEntryPoints x;
};

const uint8_t kRawBytes[] = {'X', 'R', 7, 0, 0, 'r', 'a', 'w', '!'};
const RawBlock kRaw{kRawBytes, sizeof kRawBytes};

}  // namespace

TEST_F(PluginiEntryPoints, RecordVersionsAndRawBlocks) {
  const RawBlock nullData{nullptr, 5}, empty{kRawBytes, 0};
  const CutRecord badCut{1, 1, -1, -1};  // refused wherever it is read
  struct Case {
    const char* what;
    uint16_t version;
    const RawBlock* raw;
    const CutRecord* cut;
    int status;
    bool rawSent;
  };
  const Case cases[] = {
      {"version 0", 0, &kRaw, nullptr, -1, false},
      {"version 1: no raw block, nothing read past 96 bytes", 1, &kRaw, &badCut, 0, false},
      {"version 2: the raw block, no cut record", 2, &kRaw, &badCut, 0, true},
      {"version 3", 3, &kRaw, nullptr, 0, true},
      {"version 7 reads as 3", 7, &kRaw, nullptr, 0, true},
      {"version 7 reads the cut record", 7, &kRaw, &badCut, -10, false},
      {"null raw block", 3, nullptr, nullptr, 0, false},
      {"raw block with null data", 3, &nullData, nullptr, 0, false},
      {"raw block of no bytes", 3, &empty, nullptr, 0, false},
  };
  const std::string raw(reinterpret_cast<const char*>(kRawBytes), sizeof kRawBytes);
  std::string v3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings s;
    s.version = c.version;
    s.raw = c.raw;
    s.cut = c.cut;
    s.exWord = INT_MIN | 1 | 1 << 5;  // continuous paper, cut automatically: the cut record is read
    const auto [status, sent] = Open(s);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(sent.find(raw) != std::string::npos, c.rawSent);
    if (status != 0) {
      EXPECT_TRUE(sent.empty()) << "refused before any byte";
    }
    if (c.version == 3 && c.raw == &kRaw) v3 = sent;
    if (c.version == 7 && status == 0) {
      EXPECT_EQ(MaskTimeStamps(sent), MaskTimeStamps(v3));
    }
  }
}

TEST_F(PluginiEntryPoints, CutRecords) {
  struct Case {
    const char* what;
    CutRecord cut;
    int32_t srcResY, prtResY;
    int status;
    bool cutSent;
  };
  const Case cases[] = {
      {"kind 1, mode 1", {1, 1, 300, 200}, 360, 360, 0, true},
      {"kind 0 is not acted on", {0, 1, 300, 200}, 360, 360, 0, false},
      {"kind 2", {2, 1, -1, -1}, 360, 360, 0, false},
      {"negative kind", {-1, 1, -1, -1}, 360, 360, 0, false},
      {"mode 0", {1, 0, -1, -1}, 360, 360, 0, false},
      {"mode 4", {1, 4, -1, -1}, 360, 360, 0, false},
      {"greatest mode", {1, 0xFFFF, -1, -1}, 360, 360, 0, false},
      {"negative first length", {1, 2, -1, 200}, 360, 360, -10, false},
      {"least second length", {1, 3, 200, INT_MIN}, 360, 360, -10, false},
      {"greatest lengths, the command's greatest value", {1, 3, INT_MAX, INT_MAX}, 360, 720, 0, true},
      {"a length past what the command carries", {1, 1, INT_MAX, 0}, 180, 720, -10, false},
      {"a printer resolution with no cut unit", {1, 1, -1, -1}, 360, 180, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings s;
    s.exWord = INT_MIN | 1 | 1 << 5;
    s.cut = &c.cut;
    s.srcResY = c.srcResY;
    s.prtResY = c.prtResY;
    const auto [status, sent] = Open(s);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(sent.find(std::string("CO", 2)) != std::string::npos, c.cutSent);
  }
  // Without the ex word's automatic cut the record is never acted on, nor without bit 31 a job opened.
  Settings s;
  const CutRecord bad{1, 1, -1, -1};
  s.cut = &bad;
  EXPECT_EQ(Open(s).first, 0);
  s.exWord = 1 | 1 << 5;
  EXPECT_EQ(Open(s).first, -10);
  s.exWord = 0;
  EXPECT_EQ(Open(s).first, -10);
}

TEST_F(PluginiEntryPoints, NullArgumentsAndCallsOutOfOrder) {
  Capture sent;
  tagOPTION o{{0, 0, 0, 0}, Capture::Write, &sent};
  const std::vector<unsigned char> record = RecordBytes(Settings{});
  EXPECT_EQ(x.initJob(nullptr, record.data(), &o), -5);
  plugin_i::CTarn* job = reinterpret_cast<plugin_i::CTarn*>(&o);
  EXPECT_EQ(x.initJob(&job, nullptr, &o), -1);
  EXPECT_EQ(job, nullptr);
  EXPECT_EQ(x.initJob(&job, record.data(), nullptr), -10);
  EXPECT_EQ(job, nullptr);
  EXPECT_EQ(x.resetJob(nullptr, record.data(), &o), -5);
  EXPECT_EQ(x.resetJob(&job, record.data(), &o), -5);
  EXPECT_EQ(x.initPage(nullptr, nullptr), -5);
  EXPECT_EQ(x.bandOut(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -5);
  EXPECT_EQ(x.terminatePage(nullptr), -5);
  EXPECT_EQ(x.terminatePageEx(nullptr, nullptr), -5);
  EXPECT_EQ(x.destroyJob(nullptr), -5);
  EXPECT_TRUE(sent.bytes.empty());

  constexpr int kWidth = 64, kLines = 8;
  std::vector<unsigned char> px(3 * kWidth * kLines, 120);
  const tagRECT rect{0, 0, kWidth, kLines};
  tagBANDBMP bmp{3 * kWidth, px.data()};
  tagHTSTRUCT3 page{};
  page.version = 1;
  page.halftone = 1;
  const tagTPINFOSTRUCT info{1, 0};
  using Job = plugin_i::CTarn;
  enum Kind { Page, NullPage, Band, NullBand, NullPixels, PageEnd, PageEndEx, NullInfo, Reset, VersionZeroReset };
  auto call = [&](Job*& j, Kind k) {
    switch (k) {
      case Page: return x.initPage(j, &page);
      case NullPage: return x.initPage(j, nullptr);
      case Band: return x.bandOut(j, &rect, &bmp, nullptr, &rect, nullptr);
      case NullBand: return x.bandOut(j, nullptr, &bmp, nullptr, &rect, nullptr);
      case NullPixels: return x.bandOut(j, &rect, nullptr, nullptr, &rect, nullptr);
      case PageEnd: return x.terminatePage(j);
      case PageEndEx: return x.terminatePageEx(j, &info);
      case NullInfo: return x.terminatePageEx(j, nullptr);
      case Reset: return x.resetJob(&j, record.data(), &o);
      case VersionZeroReset: {
        const uint16_t zero = 0;
        return x.resetJob(&j, &zero, &o);
      }
    }
    return 99;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<Kind, int>> calls;
    int destroy;  // DestroyJob's status
  };
  const Case cases[] = {
      {"a page", {{Page, 0}, {Band, 0}, {PageEndEx, 0}}, 0},
      {"two pages, the second ended without a record", {{Page, 0}, {PageEnd, 0}, {Page, 0}, {Band, 0}, {NullInfo, 0}}, 0},
      {"band before the page", {{Band, -2}, {Page, -2}}, -2},
      {"page end before the page", {{PageEnd, -2}}, -2},
      {"page opened twice", {{Page, 0}, {Page, -2}, {Band, -2}}, -2},
      {"band after the page", {{Page, 0}, {PageEnd, 0}, {Band, -2}}, -2},
      {"page ended twice", {{Page, 0}, {PageEnd, 0}, {PageEndEx, -2}}, -2},
      {"destroyed with the page open", {{Page, 0}, {Band, 0}}, 0},
      {"null page record", {{NullPage, -10}, {Page, -10}}, -10},
      {"null band rectangle", {{Page, 0}, {NullBand, -10}, {PageEnd, -10}}, -10},
      {"null pixels", {{Page, 0}, {NullPixels, -10}}, -10},
      {"reset with the page open", {{Page, 0}, {Band, 0}, {Reset, 0}, {Page, 0}, {PageEnd, 0}}, 0},
      {"reset a failed job: it stays closed", {{Page, 0}, {PageEnd, 0}, {NullPage, -10}, {Reset, -10}, {Reset, -2}, {Page, -2}}, -2},
      // Ending the open page of a failed job fails the reset before the old job has ended.
      {"reset a failed job with its page open: it stays closed",
       {{Page, 0}, {NullBand, -10}, {Reset, -10}, {Page, -2}, {Band, -2}, {Reset, -2}}, -2},
      {"reset with a version-0 record leaves the job as it was", {{VersionZeroReset, -1}, {Page, 0}, {PageEnd, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sent.bytes.clear();
    Job* j = nullptr;
    ASSERT_EQ(x.initJob(&j, record.data(), &o), 0);
    for (size_t i = 0; i < c.calls.size(); ++i) EXPECT_EQ(call(j, c.calls[i].first), c.calls[i].second) << "call " << i;
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(x.destroyJob(j), c.destroy);
    EXPECT_FALSE(sent.bytes.empty());
  }
}

// A blank band too long to number after the lines before it fails at once on both paper kinds, and the
// inked band after it fails too. On sheets the page's status stays; on continuous paper ending the page
// goes on with it, and the job's end sends the lines before the band once, as a job without it would.
TEST_F(PluginiEntryPoints, HugeBlankBandThenInk) {
  constexpr int kWidth = 64, kLines = 8;
  std::vector<unsigned char> px(3 * kWidth * kLines, 120);
  const tagRECT rect{0, 0, kWidth, kLines};
  tagBANDBMP bmp{3 * kWidth, px.data()};
  const tagRECT blankRect{0, 0, 0, INT_MAX};
  tagBANDBMP blank{0, nullptr};
  tagHTSTRUCT3 page{};
  page.version = 1;
  page.halftone = 1;
  struct Case {
    const char* what;
    int32_t exWord;
    int pageEnd, destroy;
  };
  const Case cases[] = {
      {"sheet", INT_MIN, -10, -10},
      {"continuous paper", INT_MIN | 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings s;
    s.exWord = c.exWord;
    const std::vector<unsigned char> record = RecordBytes(s);
    auto print = [&](bool hugeBlank) {
      Capture sent;
      tagOPTION o{{0, 0, 0, 0}, Capture::Write, &sent};
      plugin_i::CTarn* j = nullptr;
      EXPECT_EQ(x.initJob(&j, record.data(), &o), 0);
      EXPECT_EQ(x.initPage(j, &page), 0);
      EXPECT_EQ(x.bandOut(j, &rect, &bmp, nullptr, &rect, nullptr), 0);
      if (hugeBlank) {
        EXPECT_EQ(x.bandOut(j, &blankRect, &blank, nullptr, &blankRect, nullptr), -10);
        EXPECT_EQ(x.bandOut(j, &rect, &bmp, nullptr, &rect, nullptr), -10);
      }
      EXPECT_EQ(x.terminatePage(j), hugeBlank ? c.pageEnd : 0);
      EXPECT_EQ(x.destroyJob(j), hugeBlank ? c.destroy : 0);
      return MaskTimeStamps(sent.bytes);
    };
    const std::string whole = print(false), cut = print(true);
    if (c.destroy == 0) {
      EXPECT_EQ(cut, whole);
    }
    EXPECT_GT(whole.size(), 200u);
  }
}
