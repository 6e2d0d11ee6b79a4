// plugin_d's paper sources through the loaded plug-in, read back with the printer-stream decoder: roll
// paper prints the images of a job as one continuous page, each at its own rasters; the tractor sources
// print sheets, with the extended area as long as the printable length the host passes; keywords that
// name nothing it prints are refused.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "plugin.h"
#include "prtdecode/decode.h"

namespace {

constexpr int kWidth = 96;  // source pixels, 720 dpi: the printer's dots at 720 x 720

LIBPRT_JOB_PARAM Job(FILE* f, const char* bin, int paperLength, int printLength) {
  LIBPRT_JOB_PARAM j{};
  j.stream = f;
  j.mediaSize = "A4";
  j.colorFormat = "MONO";
  j.resolution = "720";
  j.highSpeed = "OFF";
  j.bin = bin;
  j.mediaType = "PLAIN";
  j.level = "SFINE";  // 720 x 720 with the weave
  j.leftMargin = 0;
  j.topMargin = 84;
  j.paperWidth = kWidth + 48;
  j.paperLength = paperLength;
  j.printAreaWidth = kWidth;
  j.printAreaLength = printLength;
  return j;
}

// An image: runs of black and white lines, black first.
using Runs = std::vector<int>;

int Lines(const Runs& r) {
  int n = 0;
  for (int v : r) n += v;
  return n;
}

// Sends an image in bands of 32 lines; false when a band is refused.
bool SendImage(const Plugin& p, LIBPRT_HANDLE* h, const Runs& runs) {
  std::vector<unsigned char> lines;
  for (size_t i = 0; i < runs.size(); ++i) lines.insert(lines.end(), static_cast<size_t>(runs[i]) * kWidth, i % 2 ? 255 : 0);
  const int total = Lines(runs);
  for (int y = 0; y < total; y += 32) {
    const int n = std::min(32, total - y);
    std::vector<unsigned char> band(lines.begin() + static_cast<long>(y) * kWidth,
                                    lines.begin() + static_cast<long>(y + n) * kWidth);
    const LIBPRT_BAND b{kWidth, kWidth, n, band.data()};
    if (p.out(h, &b) != LIBPRT_OK) return false;
  }
  return true;
}

prtdecode::Result Decode(const std::string& bytes) {
  prtdecode::Geometry geo;
  geo.topOffset = 0;
  return prtdecode::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), geo);
}

// The rasters of a page that hold black dots, as runs of inked and blank rasters from the first inked one.
Runs InkedRuns(const prtdecode::Page& page) {
  const prtdecode::Plane& k = page.planes[prtdecode::kBlack];
  Runs runs;
  bool inked = false;
  int count = 0;
  long last = -1;
  for (long y = 0; y < k.height; ++y) {
    bool any = false;
    for (long x = 0; x < k.width && !any; ++x) any = k.at(x, y) != 0;
    if (any) last = y;
  }
  for (long y = 0; y <= last; ++y) {
    bool any = false;
    for (long x = 0; x < k.width && !any; ++x) any = k.at(x, y) != 0;
    if (runs.empty() && count == 0 && !inked && !any) continue;  // before the first inked raster
    if (any != inked && count > 0) {
      runs.push_back(count);
      count = 0;
    }
    inked = any;
    ++count;
  }
  if (count > 0) runs.push_back(count);
  return runs;
}

}  // namespace

// Three images of different lengths, with white runs between and inside them longer than the engine's
// window grows by, print as one page: each image's black lines at its own rasters, in order, no dot twice;
// the end of each image answers 0 and sends nothing.
TEST(PluginDPaperSource, RollPaperPrintsTheImagesAsOnePage) {
  Plugin p("plugin_d");
  ASSERT_TRUE(p.ok()) << p.error();
  const std::vector<Runs> images = {{40, 900, 30, 600}, {25, 1100}, {60, 500, 10}};
  Runs expected;
  for (const Runs& image : images)
    for (size_t i = 0; i < image.size(); ++i) {
      if (!expected.empty() && (i % 2 == 1) == (expected.size() % 2 == 0)) expected.back() += image[i];
      else expected.push_back(image[i]);
    }
  while (expected.size() % 2 == 0) expected.pop_back();  // trailing white prints nothing
  for (const char* bin : {"ROLL", "TROLL"}) {
    SCOPED_TRACE(bin);
    Memory m;
    const LIBPRT_JOB_PARAM job = Job(m.f, bin, 8419, 8224);
    LIBPRT_HANDLE* h = nullptr;
    ASSERT_EQ(p.init(&h, &job), LIBPRT_OK);
    const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
    for (const Runs& image : images) {
      ASSERT_EQ(p.page_init(h, &page), LIBPRT_OK);
      ASSERT_TRUE(SendImage(p, h, image));
      const size_t before = m.Sent();
      EXPECT_EQ(p.page_end(h, 0), LIBPRT_OK);
      EXPECT_EQ(m.Sent(), before) << "the end of an image sent bytes";
    }
    ASSERT_EQ(p.end(h), LIBPRT_OK);
    const prtdecode::Result r = Decode(m.Bytes());
    ASSERT_TRUE(r.ok()) << r.errors.front().message;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].ink[prtdecode::kBlack].overprinted, 0u);
    EXPECT_EQ(r.pages[0].ink[prtdecode::kBlack].outside, 0u);
    EXPECT_EQ(InkedRuns(r.pages[0]), expected);
  }
}

// The tractor sources: TAUTO prints a sheet; T4AUTO prints a 1440 x 720 row 720 across, into the extended
// area when the printable length the host passes reaches past the sheet's, and refuses the page cleanly
// (4 at the first band, nothing more sent) when it is shorter than the paper.
TEST(PluginDPaperSource, TractorSources) {
  Plugin p("plugin_d");
  ASSERT_TRUE(p.ok()) << p.error();
  const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
  const Runs image = {200, 100, 50};
  const struct {
    const char* bin;
    const char* media;
    const char* level;
    int paperLength, printLength;
    unsigned hRes;  // of the page read back
    int pageStart;  // code of the page start or its first band
  } cases[] = {
      {"TAUTO", "PLAIN", "SFINE", 8419, 8224, 720, LIBPRT_OK},
      {"T4AUTO", "GPAPER", "PHOTO", 8419, 8419, 720, LIBPRT_OK},  // a 1440 row, 720 across
      {"T4AUTO", "GPAPER", "PHOTO", 8419, 9000, 720, LIBPRT_OK},  // the extended area
      {"T4AUTO", "PLAIN", "SFINE", 8419, 8000, 720, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bin << " " << c.media << " printable " << c.printLength);
    Memory m;
    LIBPRT_JOB_PARAM job = Job(m.f, c.bin, c.paperLength, c.printLength);
    job.mediaType = c.media;
    job.level = c.level;
    LIBPRT_HANDLE* h = nullptr;
    ASSERT_EQ(p.init(&h, &job), LIBPRT_OK);
    int code = p.page_init(h, &page);
    if (code == LIBPRT_OK) code = SendImage(p, h, image) ? LIBPRT_OK : 4;
    EXPECT_EQ(code, c.pageStart);
    if (code != LIBPRT_OK) {
      p.end(h);  // answers the job's last status; the job is ended whatever it says
      const prtdecode::Result r = Decode(m.Bytes());
      for (const prtdecode::Page& pg : r.pages) EXPECT_EQ(pg.ink[prtdecode::kBlack].dots, 0u);
      continue;
    }
    ASSERT_EQ(p.page_end(h, 0), LIBPRT_OK);
    ASSERT_EQ(p.end(h), LIBPRT_OK);
    const prtdecode::Result r = Decode(m.Bytes());
    ASSERT_TRUE(r.ok()) << r.errors.front().message;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].hRes, c.hRes);
    EXPECT_EQ(r.pages[0].ink[prtdecode::kBlack].overprinted, 0u);
    EXPECT_EQ(InkedRuns(r.pages[0]), (Runs{200, 100, 50}));
  }
}

// Keywords that name nothing plugin_d prints: halftones DB and NONE at the page start, and media types
// only its extended list names at the job's start.
TEST(PluginDPaperSource, KeywordsItDoesNotPrint) {
  Plugin p("plugin_d");
  ASSERT_TRUE(p.ok()) << p.error();
  for (const char* halftone : {"DB", "NONE"}) {
    Memory m;
    const LIBPRT_JOB_PARAM job = Job(m.f, "AUTO", 8419, 8224);
    LIBPRT_HANDLE* h = nullptr;
    ASSERT_EQ(p.init(&h, &job), LIBPRT_OK);
    const LIBPRT_PAGE_PARAM page{"PHOTO", halftone, {0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(p.page_init(h, &page), LIBPRT_UNSUPPORTED) << halftone;
    EXPECT_EQ(p.end(h), LIBPRT_OK);
  }
  for (const char* media : {"BLFILM", "IRON", "SGLOS", "CDR", "MBOARD"}) {
    Memory m;
    LIBPRT_JOB_PARAM job = Job(m.f, "AUTO", 8419, 8224);
    job.mediaType = media;
    LIBPRT_HANDLE* h = nullptr;
    EXPECT_EQ(p.init(&h, &job), LIBPRT_UNSUPPORTED) << media;
    EXPECT_EQ(h, nullptr);
  }
}

// Runs `job` on both roll sources, each in a job of its own whose page `job` is handed open: a 200-line
// printable length on a 400-line sheet.
static void OnRollPaper(const std::function<void(const Plugin&, LIBPRT_HANDLE*, Memory&)>& job) {
  Plugin p("plugin_d");
  ASSERT_TRUE(p.ok()) << p.error();
  const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
  for (const char* bin : {"ROLL", "TROLL"}) {
    SCOPED_TRACE(bin);
    Memory m;
    const LIBPRT_JOB_PARAM j = Job(m.f, bin, 400, 200);
    LIBPRT_HANDLE* h = nullptr;
    ASSERT_EQ(p.init(&h, &j), LIBPRT_OK);
    ASSERT_EQ(p.page_init(h, &page), LIBPRT_OK);
    job(p, h, m);
  }
}

// Lines past the printable length on roll paper: the page grows with them, so inked bands past it print,
// each line once.
TEST(PluginDPaperSource, RollPaperPastThePrintableLength) {
  OnRollPaper([](const Plugin& p, LIBPRT_HANDLE* h, Memory& m) {
    ASSERT_TRUE(SendImage(p, h, {40, 300, 30}));
    EXPECT_EQ(p.page_end(h, 0), LIBPRT_OK);
    ASSERT_EQ(p.end(h), LIBPRT_OK);
    const prtdecode::Result r = Decode(m.Bytes());
    ASSERT_TRUE(r.ok()) << r.errors.front().message;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].ink[prtdecode::kBlack].overprinted, 0u);
    EXPECT_EQ(InkedRuns(r.pages[0]), (Runs{40, 300, 30}));
  });
}

// A blank band of 2^31 - 1 lines on roll paper cannot be numbered whole after the image's lines: it fails
// at once, before the page grows, and the inked line after it prints nothing; the image before it prints
// once when the job ends.
TEST(PluginDPaperSource, RollPaperHugeBlankBandThenInk) {
  OnRollPaper([](const Plugin& p, LIBPRT_HANDLE* h, Memory& m) {
    ASSERT_TRUE(SendImage(p, h, {40}));
    const size_t before = m.Sent();
    const LIBPRT_BAND blank{0, 0, INT_MAX, nullptr};
    EXPECT_EQ(p.out(h, &blank), 4);
    EXPECT_EQ(m.Sent(), before) << "the failing band sent nothing";
    std::vector<unsigned char> ink(kWidth, 0);
    const LIBPRT_BAND line{kWidth, kWidth, 1, ink.data()};
    EXPECT_EQ(p.out(h, &line), 4);
    EXPECT_EQ(p.page_end(h, 0), LIBPRT_OK);  // on roll paper the page goes on, and the status with it
    EXPECT_EQ(p.end(h), LIBPRT_OK);
    const prtdecode::Result r = Decode(m.Bytes());
    ASSERT_TRUE(r.ok()) << r.errors.front().message;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].ink[prtdecode::kBlack].overprinted, 0u);
    EXPECT_EQ(InkedRuns(r.pages[0]), Runs{40});
  });
}

// A stream that takes bytes until it is told to refuse them.
struct Refusing {
  bool refuse = false;
  static ssize_t Write(void* cookie, const char*, size_t n) {
    return static_cast<Refusing*>(cookie)->refuse ? -1 : static_cast<ssize_t>(n);
  }
};

// On roll paper a band that fails to reach the stream answers 4, and so does every later call, each for
// its own failure: ending the page (which only goes on with the continuous page, but finds the stream
// refused) and the job's end, whose final flush fails.
TEST(PluginDPaperSource, RollPaperStreamFailureReportedByTheBandAndTheEnd) {
  Plugin p("plugin_d");
  ASSERT_TRUE(p.ok()) << p.error();
  const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
  for (const char* bin : {"ROLL", "TROLL"}) {
    SCOPED_TRACE(bin);
    Refusing state;
    FILE* f = fopencookie(&state, "w", cookie_io_functions_t{nullptr, Refusing::Write, nullptr, nullptr});
    ASSERT_NE(f, nullptr);
    std::setvbuf(f, nullptr, _IONBF, 0);
    const LIBPRT_JOB_PARAM j = Job(f, bin, 400, 200);
    LIBPRT_HANDLE* h = nullptr;
    ASSERT_EQ(p.init(&h, &j), LIBPRT_OK);
    ASSERT_EQ(p.page_init(h, &page), LIBPRT_OK);
    ASSERT_TRUE(SendImage(p, h, {40}));
    state.refuse = true;
    // Ink goes on until a band's passes reach the stream.
    std::vector<unsigned char> ink(static_cast<size_t>(kWidth) * 32, 0);
    const LIBPRT_BAND band{kWidth, kWidth, 32, ink.data()};
    int code = LIBPRT_OK, bands = 0;
    while (code == LIBPRT_OK && bands < 64) {
      code = p.out(h, &band);
      ++bands;
    }
    EXPECT_EQ(code, 4) << "after " << bands << " bands";
    EXPECT_EQ(p.page_end(h, 0), 4);
    EXPECT_EQ(p.end(h), 4);
    std::fclose(f);
  }
}
