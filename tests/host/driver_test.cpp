/*
 * Drives host::runJob against a fake plug-in that writes a text log of its calls to the job
 * stream; each test reads that log back and compares call sequences, keywords and band checksums.
 * Pages come from PatternPages, whose bytes depend only on position, line and page, so bandHash
 * can recompute the expected checksum of any band on its own. Failures are planned through the
 * level keyword, which the fake plug-in reads. The tests cover band order, attribute planes on
 * AUTO, band slicing, error messages, unreadable pages, an empty print area, the local time and
 * plug-in loading.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "chart.h"
#include "driver.h"
#include "local_time.h"
#include "test_util.h"

using host::Options;
using host::PageFormat;
using host::PageGeometry;

namespace {

// Every byte depends on its place and page, so a band's checksum tells which lines it carried.
class PatternPage : public host::LineSource {
 public:
  PatternPage(const PageFormat& f, int page) : format_(f), page_(page) {}
  void renderLine(int y, uint8_t* out) override {
    // Byte value wraps modulo 256; e.g. i 1, y 2, page 1 gives 7 + 26 + 31 = 64.
    for (int i = 0; i < format_.width * format_.channels; ++i) out[i] = static_cast<uint8_t>(i * 7 + y * 13 + page_ * 31);
  }

 private:
  PageFormat format_;
  int page_;
};

class PatternPages : public host::PageProvider {
 public:
  // The default of -1 matches no page, since indexes start at 0.
  explicit PatternPages(int count, int unreadable = -1) : count_(count), unreadable_(unreadable) {}
  int pageCount() const override { return count_; }
  std::unique_ptr<host::LineSource> openPage(int index, const PageFormat& f, std::string& error) override {
    // A null source with an error text; the driver's message repeats this text.
    if (index == unreadable_) {
      error = "no such page";
      return nullptr;
    }
    return std::unique_ptr<host::LineSource>(new PatternPage(f, index));
  }

 private:
  int count_;
  int unreadable_;
};

// A 32-bit FNV-1a hash over lines first to first + lines - 1, taken row by row, so it matches only
// a band of exactly those lines.
unsigned bandHash(const PageFormat& f, int page, int first, int lines) {
  PatternPage source(f, page);
  std::vector<uint8_t> line(static_cast<size_t>(f.width) * f.channels);
  unsigned h = 2166136261u;
  for (int y = first; y < first + lines; ++y) {
    source.renderLine(y, line.data());
    for (uint8_t b : line) h = (h ^ b) * 16777619u;
  }
  return h;
}

std::string outLine(const PageFormat& f, int page, int first, int lines) {
  char text[128];
  // The expected stride is one pixel wider than the page, e.g. 153 for 50 colour pixels.
  std::snprintf(text, sizeof text, "out width=%d stride=%d lines=%d hash=%08x pad=white", f.width,
                (f.width + 1) * f.channels, lines, bandHash(f, page, first, lines));
  return text;
}

// A page 50 x 150 pixels: with bands of 64 lines, two full bands and one of 22.
PageGeometry smallPage() {
  PageGeometry g;
  g.paperWidth = 60;
  g.paperLength = 170;
  g.leftMargin = 5;
  g.topMargin = 6;
  g.printAreaWidth = 50;
  g.printAreaLength = 150;
  return g;
}

Options fakeOptions(const std::string& plan = "STD") {
  Options o;
  o.plugin = FAKE_PLUGIN;
  o.level = plan;  // the fake plug-in reads its planned codes from the level keyword
  return o;
}

struct JobRun {
  host::JobResult result;
  std::vector<std::string> log;  // the fake plug-in's record of its calls
};

// A failed load adds a non-fatal failure and returns an empty run. Otherwise the stream is rewound
// and read back whole, then split into log lines.
JobRun runFake(const Options& o, const PageGeometry& g, host::PageProvider& pages) {
  JobRun run;
  std::string error;
  std::unique_ptr<host::Plugin> plugin = host::Plugin::load(FAKE_PLUGIN, error);
  EXPECT_TRUE(plugin) << error;
  if (!plugin) return run;
  FILE* stream = std::tmpfile();
  run.result = host::runJob(plugin->api(), o, g, stream, pages, nullptr);
  std::string text;
  std::rewind(stream);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, stream)) > 0) text.append(buf, n);
  std::fclose(stream);
  run.log = host_test::lines(text);
  return run;
}

// The call names of the log, with page_end's abort flag.
std::vector<std::string> calls(const std::vector<std::string>& log) {
  std::vector<std::string> names;
  for (const std::string& line : log) {
    std::string name = line.substr(0, line.find(' '));
    if (name == "page_end") name = line;
    names.push_back(name);
  }
  return names;
}

}  // namespace

TEST(HostDriver, DrivesEveryPageBandByBandInOrder) {
  // A fixed local time makes the init line's time and weekday fields the same on every run.
  host::useFixedLocalTime(true);
  for (const char* format : {"COLOR", "MONO"}) {
    Options o = fakeOptions();
    o.colorFormat = format;
    o.colorMode = "GRAPH";
    const int adjust[6] = {-50, -1, 0, 1, 2, 50};
    for (int i = 0; i < 6; ++i) o.colorAdjust[i] = adjust[i];
    PatternPages pages(2);
    const JobRun run = runFake(o, smallPage(), pages);
    ASSERT_TRUE(run.result.ok) << run.result.message;
    EXPECT_EQ(run.result.message, "");
    EXPECT_EQ(run.result.pagesPrinted, 2);

    // MONO carries one byte per pixel, COLOR three.
    const PageFormat f{50, 150, std::string(format) == "MONO" ? 1 : 3};
    const std::string pageInit = "page_init mode=GRAPH halftone=ED adjust=-50,-1,0,1,2,50";
    const std::vector<std::string> expect = {
        std::string("init media=A4 format=") + format +
            " res=360 speed=OFF bin=AUTO type=PLAIN level=STD left=5 top=6 paper=60x170 area=50x150 "
            "time=2000-01-01 12:00:00 wday=6",
        pageInit,
        outLine(f, 0, 0, 64),
        outLine(f, 0, 64, 64),
        outLine(f, 0, 128, 22),
        "page_end abort=0",
        pageInit,
        outLine(f, 1, 0, 64),
        outLine(f, 1, 64, 64),
        outLine(f, 1, 128, 22),
        "page_end abort=0",
        "end",
    };
    EXPECT_EQ(run.log, expect) << format;
  }
}

// On colour mode AUTO a plug-in with the attribute export gets every band with an attribute plane: a
// picture is photo throughout; the chart marks its gradients photo and the rest graphics.
TEST(HostDriver, AutoBandsCarryTheirAttributes) {
  host::useFixedLocalTime(true);
  Options o = fakeOptions();
  o.colorMode = "AUTO";
  PatternPages pages(1);
  const JobRun run = runFake(o, smallPage(), pages);
  ASSERT_TRUE(run.result.ok) << run.result.message;
  const PageFormat f{50, 150, 3};
  // The expected attribute plane for a picture band is 64 lines of 50 photo bytes; its stride is
  // 51, one more than the width.
  std::vector<uint8_t> photo(50 * 64, host::kPhotoAttribute);
  unsigned hash = 2166136261u;
  for (uint8_t b : photo) hash = (hash ^ b) * 16777619u;
  char attributes[64];
  std::snprintf(attributes, sizeof attributes, "attributes stride=51 hash=%08x", hash);
  ASSERT_GE(run.log.size(), 4u);
  // The attribute line comes right after init and page_init, before the band's own out line.
  EXPECT_EQ(run.log[2], attributes);
  EXPECT_EQ(run.log[3], outLine(f, 0, 0, 64));

  const PageFormat chartFormat{100, 1000, 3};
  host::ChartPage chart(chartFormat);
  std::vector<uint8_t> line(100);
  const struct {
    int y;
    uint8_t attribute;
  } rows[] = {{100, host::kGraphicsAttribute}, {300, host::kPhotoAttribute}, {450, host::kPhotoAttribute},
              {620, host::kPhotoAttribute}, {800, host::kGraphicsAttribute}};
  // Each sampled chart line must be uniformly graphics or photo.
  for (const auto& r : rows) {
    chart.renderAttributes(r.y, 100, line.data());
    EXPECT_EQ(line, std::vector<uint8_t>(100, r.attribute)) << r.y;
  }
}

TEST(HostDriver, BandHeightSlicesThePage) {
  struct Case {
    int bandHeight;
    std::vector<int> bands;
  } cases[] = {{1, std::vector<int>(150, 1)}, {64, {64, 64, 22}}, {75, {75, 75}}, {149, {149, 1}}, {4096, {150}}};
  const PageFormat f{50, 150, 3};
  for (const Case& c : cases) {
    Options o = fakeOptions();
    o.bandHeight = c.bandHeight;
    PatternPages pages(1);
    const JobRun run = runFake(o, smallPage(), pages);
    ASSERT_TRUE(run.result.ok) << run.result.message;
    std::vector<std::string> expect;
    int y = 0;
    for (int lines : c.bands) {
      expect.push_back(outLine(f, 0, y, lines));
      y += lines;
    }
    // Drops init and page_init from the front and page_end and end from the back, leaving only the
    // out lines.
    const std::vector<std::string> outs(run.log.begin() + 2, run.log.end() - 2);
    EXPECT_EQ(outs, expect) << "band height " << c.bandHeight;
  }
}

TEST(HostDriver, NamesTheCallAndCodeOfEveryFailureAndStillEndsTheJob) {
  struct Case {
    const char* plan;
    std::vector<std::string> calls;
    std::vector<std::string> message;  // parts the message must hold
  } cases[] = {
      // No handle handed out: nothing to end.
      {"init=2",
       {"init"},
       {"libprt_init failed with code 2: ", "a job keyword is not in the plug-in's lists",
        "no print mode matches", "media size A4, format COLOR, resolution 360, high speed OFF, bin AUTO, "
                                 "media type PLAIN, level init=2"}},
      // A handle handed out with a failure is still ended.
      {"init=1h", {"init", "end"}, {"libprt_init failed with code 1: out of memory"}},
      {"init=4h", {"init", "end"}, {"libprt_init failed with code 4: failure inside the plug-in"}},
      {"page_init=4",
       {"init", "page_init", "end"},
       {"libprt_page_init failed on page 1 of 2 with code 4: failure inside the plug-in"}},
      {"page_init#2=2",
       {"init", "page_init", "out", "out", "out", "page_end abort=0", "page_init", "end"},
       {"libprt_page_init failed on page 2 of 2 with code 2: ", "halftone",
        "(colour mode PHOTO, halftone ED)"}},
      // A failed band aborts its page before the job ends.
      {"out#2=3",
       {"init", "page_init", "out", "out", "page_end abort=1", "end"},
       {"libprt_out failed on page 1 of 2, band 2 (lines 64-127) with code 3: called in the wrong state"}},
      {"out#6=1",
       {"init", "page_init", "out", "out", "out", "page_end abort=0", "page_init", "out", "out", "out",
        "page_end abort=1", "end"},
       {"libprt_out failed on page 2 of 2, band 3 (lines 128-149) with code 1: out of memory"}},
      {"page_end=4",
       {"init", "page_init", "out", "out", "out", "page_end abort=0", "end"},
       {"libprt_page_end failed on page 1 of 2 with code 4"}},
      {"end=4",
       {"init", "page_init", "out", "out", "out", "page_end abort=0", "page_init", "out", "out", "out",
        "page_end abort=0", "end"},
       {"libprt_end failed with code 4: failure inside the plug-in"}},
      {"out=9",
       {"init", "page_init", "out", "page_end abort=1", "end"},
       {"libprt_out failed on page 1 of 2, band 1 (lines 0-63) with code 9: unknown export code"}},
  };
  for (const Case& c : cases) {
    PatternPages pages(2);
    const JobRun run = runFake(fakeOptions(c.plan), smallPage(), pages);
    EXPECT_FALSE(run.result.ok) << c.plan;
    EXPECT_EQ(calls(run.log), c.calls) << c.plan;
    for (const std::string& part : c.message)
      EXPECT_NE(run.result.message.find(part), std::string::npos)
          << c.plan << "\n  message: " << run.result.message << "\n  lacks: " << part;
  }
  const std::pair<int, const char*> meanings[] = {
      {0, "success"}, {1, "out of memory"}, {2, "not supported"}, {3, "wrong state"}, {4, "failure inside"}};
  // Each code's meaning is matched by substring.
  for (const auto& m : meanings) EXPECT_NE(host::exportCodeMeaning(m.first).find(m.second), std::string::npos);
}

TEST(HostDriver, APageThatCannotBeReadEndsTheJobBetweenPages) {
  // Page index 1 is the second page, so only the first prints and no page_init follows its
  // page_end. The job is still ended.
  PatternPages pages(3, 1);
  const JobRun run = runFake(fakeOptions(), smallPage(), pages);
  EXPECT_FALSE(run.result.ok);
  EXPECT_EQ(run.result.pagesPrinted, 1);
  EXPECT_EQ(calls(run.log), (std::vector<std::string>{"init", "page_init", "out", "out", "out", "page_end abort=0", "end"}));
  EXPECT_EQ(run.result.message, "cannot print page 2 of 3: no such page");
}

TEST(HostDriver, AnEmptyPrintableAreaCallsNothing) {
  PageGeometry g = smallPage();
  // With zero length, the log shows that not even init was called.
  g.printAreaLength = 0;
  PatternPages pages(1);
  const JobRun run = runFake(fakeOptions(), g, pages);
  EXPECT_FALSE(run.result.ok);
  EXPECT_TRUE(run.log.empty());
  EXPECT_NE(run.result.message.find("no printable area"), std::string::npos) << run.result.message;
}

TEST(HostDriver, GetLocalTimeReportsTheClockOrTheFixedInstant) {
  host::useFixedLocalTime(false);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Only the date part is compared, since the clock moves between this reading and the job.
  localtime_r(&now, &local);
  PatternPages pages(1);
  JobRun run = runFake(fakeOptions(), smallPage(), pages);
  ASSERT_FALSE(run.log.empty());
  char date[32];
  std::snprintf(date, sizeof date, "time=%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  EXPECT_NE(run.log[0].find(date), std::string::npos) << run.log[0];

  host::useFixedLocalTime(true);
  run = runFake(fakeOptions(), smallPage(), pages);
  ASSERT_FALSE(run.log.empty());
  EXPECT_NE(run.log[0].find("time=2000-01-01 12:00:00 wday=6"), std::string::npos) << run.log[0];
}

TEST(HostDriver, LoadingRefusesMissingLibrariesAndMissingExports) {
  std::string error;
  EXPECT_FALSE(host::Plugin::load("/nonexistent/plugin.so", error));
  EXPECT_NE(error.find("cannot load plug-in /nonexistent/plugin.so"), std::string::npos) << error;
  // The library loads but lacks an export, and loading names the missing symbol.
  EXPECT_FALSE(host::Plugin::load(FAKE_INCOMPLETE_PLUGIN, error));
  EXPECT_NE(error.find("does not export libprt_end"), std::string::npos) << error;
}
