// plugin_i through dlopen on pages with black stretches several bands tall, ending inside one: every
// woven colour mode prints them with no decoding error, no dot twice and none off the page, on plain and
// inkjet paper the same dots as the page printed with the weave keyword OFF (a raster a pass). Text and
// graphics tables print pure black with black ink alone, photo tables a rich black: where a stretch
// prints black alone the stream holds split bands of the second parameter set, every dot of them in a
// raster with no colour ink; a page with no black-only stretch holds none. A stream that refuses bytes
// while the page is flushed fails the page.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugin.h"
#include "prtdecode/decode.h"

namespace {

// The page in source lines: colour stretches an eighth of an inch tall, black stretches an inch (more
// than three bands of any of its weaves), the page ending inside one.
enum Stretch { kColour, kBlack };
constexpr struct {
  Stretch kind;
  int eighths;  // height in eighths of an inch
} kStretches[] = {{kColour, 1}, {kBlack, 8}, {kColour, 1}, {kBlack, 8}};
constexpr int kWidth = 48;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<uint8_t> ReadStream(FILE* f) {
  std::vector<uint8_t> bytes;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  return bytes;
}

// One RGB line of stretch `kind`: colours that reach every ink, or black.
void FillLine(Stretch kind, int y, std::vector<uint8_t>& line) {
  for (int x = 0; x < kWidth; ++x) {
    uint8_t* p = &line[3 * static_cast<size_t>(x)];
    if (kind == kBlack) {
      p[0] = p[1] = p[2] = 0;
    } else {
      p[0] = static_cast<uint8_t>(x * 7 + y * 3);
      p[1] = static_cast<uint8_t>(x * 3 + 128);
      p[2] = static_cast<uint8_t>(y * 5 + x);
    }
  }
}

struct Printed {
  int init = -1, page = -1;
  std::vector<uint8_t> stream;
};

// A stream that takes bytes until it is told to refuse them.
struct Refusing {
  bool refuse = false;
  size_t taken = 0;
};
ssize_t RefusingWrite(void* cookie, const char*, size_t n) {
  Refusing* r = static_cast<Refusing*>(cookie);
  if (r->refuse) return -1;
  r->taken += n;
  return static_cast<ssize_t>(n);
}

// Prints the page in bands of 32 lines with the job's keywords and weave keyword.
Printed PrintPage(const Plugin& p, const char* media, const char* resolution, const char* level, const char* weave,
                  const char* colourMode = "PHOTO", Refusing* refusing = nullptr) {
  Printed out;
  FILE* f = refusing ? fopencookie(refusing, "w", cookie_io_functions_t{nullptr, RefusingWrite, nullptr, nullptr})
                     : std::tmpfile();
  if (!f) return out;
  LIBPRT_JOB_PARAM job{f, "A4", "COLOR", resolution, "OFF", "AUTO", media, level, 42, 42, 2976, 4209, kWidth,
                       4000, weave};
  LIBPRT_HANDLE* h = nullptr;
  out.init = p.init(&h, &job);
  if (out.init == LIBPRT_OK) {
    LIBPRT_PAGE_PARAM page{colourMode, "ED", {0, 0, 0, 0, 0, 0}};
    out.page = p.page_init(h, &page);
    const int inch = std::atoi(resolution);
    std::vector<uint8_t> band(3 * static_cast<size_t>(kWidth) * 32);
    int y = 0, filled = 0;
    for (const auto& s : kStretches) {
      for (int k = 0; k < s.eighths * inch / 8; ++k, ++y) {
        std::vector<uint8_t> line(3 * static_cast<size_t>(kWidth));
        FillLine(s.kind, y, line);
        std::copy(line.begin(), line.end(), band.begin() + static_cast<long>(line.size()) * filled);
        if (++filled == 32) {
          LIBPRT_BAND b{kWidth, 3 * kWidth, filled, band.data()};
          if (out.page == LIBPRT_OK) out.page = p.out(h, &b);
          filled = 0;
        }
      }
    }
    if (filled > 0 && out.page == LIBPRT_OK) {
      LIBPRT_BAND b{kWidth, 3 * kWidth, filled, band.data()};
      out.page = p.out(h, &b);
    }
    // Everything so far fits the store: the page's bands go out when it ends.
    if (refusing) refusing->refuse = true;
    const int end = p.page_end(h, 0);
    if (out.page == LIBPRT_OK) out.page = end;
  }
  if (h) p.end(h);
  if (!refusing) out.stream = ReadStream(f);
  std::fclose(f);
  return out;
}

// Whether the rows of the first black stretch (an eighth of an inch in from each end) print black and
// no other ink.
bool BlackAloneInStretch(const prtdecode::Page& page) {
  long first = -1;
  for (long y = 0; y < page.height && first < 0; ++y)
    for (long x = 0; x < page.width && first < 0; ++x)
      for (int i = 0; i < prtdecode::kInkCount; ++i)
        if (page.planes[i].at(x, y)) first = y;
  if (first < 0) return false;
  const long top = first + page.vRes * 2 / 8, bottom = first + page.vRes * 8 / 8;
  bool black = false;
  for (long y = top; y < bottom; ++y)
    for (long x = 0; x < page.width; ++x)
      for (int i = 0; i < prtdecode::kInkCount; ++i)
        if (page.planes[i].at(x, y)) {
          if (i != prtdecode::kBlack) return false;
          black = true;
        }
  return black;
}

// Offsets of the raster headers with colour byte `colour` (0x06 opens a split band of the black head,
// 0x05 its second third).
std::vector<size_t> Headers(const std::vector<uint8_t>& b, uint8_t colour) {
  std::vector<size_t> at;
  for (size_t i = 0; i + 9 <= b.size(); ++i)
    if (b[i] == 0x1B && b[i + 1] == 'i' && b[i + 2] == colour) at.push_back(i);
  return at;
}

// Whether a raster of the page holds a dot of a colour ink.
std::vector<bool> ColourRasters(const prtdecode::Page& page) {
  std::vector<bool> colour(static_cast<size_t>(page.height));
  for (long y = 0; y < page.height; ++y)
    for (long x = 0; x < page.width && !colour[static_cast<size_t>(y)]; ++x)
      for (int i = 0; i < prtdecode::kInkCount; ++i)
        if (i != prtdecode::kBlack && page.planes[i].at(x, y)) colour[static_cast<size_t>(y)] = true;
  return colour;
}

// The stream decoded again with the first two thirds of every split band as inks of their own (light cyan
// and light magenta; the second third placed a third's rows below the first, the height every split band
// of a page shares): `thirds` counts their dots, the result those in a raster where the whole page prints
// colour ink.
long SplitDotsOverColour(const std::vector<uint8_t>& stream, const prtdecode::Page& whole,
                         const prtdecode::Geometry& geo, long& thirds) {
  thirds = 0;
  const std::vector<size_t> firsts = Headers(stream, 0x06);
  if (firsts.empty()) return 0;
  const int rows = stream[firsts[0] + 7] | stream[firsts[0] + 8] << 8;
  prtdecode::Geometry own = geo;
  own.extraColours.push_back({0x06, prtdecode::kLightCyan, 0});
  own.extraColours.push_back({0x05, prtdecode::kLightMagenta, rows});
  const prtdecode::Result r = prtdecode::decode(stream.data(), stream.size(), own);
  EXPECT_TRUE(r.ok()) << (r.ok() ? std::string() : r.errors.front().message);
  if (r.pages.size() != 1) return 0;
  const std::vector<bool> colour = ColourRasters(whole);
  const prtdecode::Page& page = r.pages[0];
  long over = 0;
  for (int ink : {prtdecode::kLightCyan, prtdecode::kLightMagenta})
    for (long y = 0; y < page.height; ++y)
      for (long x = 0; x < page.width; ++x)
        if (page.planes[ink].at(x, y)) {
          ++thirds;
          over += y >= static_cast<long>(colour.size()) || colour[static_cast<size_t>(y)];
        }
  return over;
}

// Decodes a stream of one page with no error, no dot twice, none off the page and no backward move.
const prtdecode::Page* DecodedPage(const std::vector<uint8_t>& stream, const prtdecode::Geometry& geo,
                                   prtdecode::Result& r, const std::string& name) {
  r = prtdecode::decode(stream.data(), stream.size(), geo);
  EXPECT_TRUE(r.ok()) << name << ": " << (r.ok() ? std::string() : r.errors.front().message);
  EXPECT_EQ(0u, r.report.overprinted) << name;
  EXPECT_EQ(0u, r.report.outside) << name;
  EXPECT_EQ(0u, r.report.reverseMoves) << name;
  EXPECT_EQ(1u, r.pages.size()) << name;
  return r.ok() && r.pages.size() == 1 ? &r.pages[0] : nullptr;
}

TEST(PluginIBlackRuns, WovenColourModesPrintBlackStretchesWithTheSecondSet) {
  Plugin p("plugin_i");
  ASSERT_TRUE(p.ok()) << p.error();
  prtdecode::Geometry geo;
  std::string error;
  ASSERT_TRUE(prtdecode::parseGeometry(ReadText(PLUGIN_I_GEOMETRY), geo, error)) << error;
  // Plain and inkjet paper have rows without the weave, which the keyword OFF selects: their pages are
  // the reference. The other media weave whatever the keyword. Plain and inkjet paper match graphics as
  // photographs.
  const struct {
    const char* media;
    bool unwovenTwin;
  } media[] = {{"PLAIN", true},   {"BWIP", true},    {"SFINE", false},  {"RZMATT", false}, {"DBSMATT", false},
               {"ARCMATT", false}, {"PSGLOS", false}, {"RZPHOTO", false}, {"OHP", false}};
  const char* levels[] = {"STD", "FINE", "SFINE", "PHOTO", "SPHOTO"};
  int printed = 0, compared = 0;
  for (const auto& m : media) {
    for (const char* res : {"360", "720"}) {
      for (const char* level : levels) {
        for (const char* colourMode : {"PHOTO", "GRAPH", "NONE"}) {
          const std::string name = std::string(m.media) + " " + res + " " + level + " " + colourMode;
          const Printed on = PrintPage(p, m.media, res, level, "ON", colourMode);
          if (on.init != LIBPRT_OK) break;  // no such mode
          ASSERT_EQ(LIBPRT_OK, on.page) << name;
          prtdecode::Result got;
          const prtdecode::Page* a = DecodedPage(on.stream, geo, got, name);
          if (!a) continue;
          ++printed;
          if (m.unwovenTwin) {
            // Every dot once, where the page without the weave puts it.
            const Printed off = PrintPage(p, m.media, res, level, "OFF", colourMode);
            ASSERT_EQ(LIBPRT_OK, off.page) << name;
            prtdecode::Result ref;
            const prtdecode::Page* b = DecodedPage(off.stream, geo, ref, name + " OFF");
            if (b) {
              for (int ink = 0; ink < prtdecode::kInkCount; ++ink)
                EXPECT_EQ(b->planes[ink].data, a->planes[ink].data) << name << " ink " << ink;
              ++compared;
            }
          }
          // Set 1 takes the black-only stretches, in split bands that print no dot beside colour ink.
          const bool photo = std::string(colourMode) == "PHOTO" || (m.unwovenTwin && std::string(colourMode) == "GRAPH");
          const bool blackAlone = BlackAloneInStretch(*a);
          EXPECT_EQ(!photo, blackAlone) << name;
          if (!blackAlone) {
            EXPECT_TRUE(Headers(on.stream, 0x06).empty()) << name;
            continue;
          }
          long thirds = 0;
          EXPECT_EQ(0, SplitDotsOverColour(on.stream, *a, geo, thirds)) << name;
          EXPECT_GT(thirds, 0) << name;
        }
      }
    }
  }
  EXPECT_GT(printed, 0);
  EXPECT_GT(compared, 0);
}

// The flush at the page's end writes the bands the store held; a stream refusing them fails the page
// (the job object's -10), and the job still ends.
TEST(PluginIBlackRuns, AStreamRefusingTheFlushFailsThePage) {
  Plugin p("plugin_i");
  ASSERT_TRUE(p.ok()) << p.error();
  Refusing refusing;
  const Printed refused = PrintPage(p, "SFINE", "720", "PHOTO", "ON", "PHOTO", &refusing);
  ASSERT_EQ(LIBPRT_OK, refused.init);
  EXPECT_GT(refusing.taken, 0u);
  EXPECT_EQ(LIBPRT_FAILED, refused.page);
  EXPECT_EQ(LIBPRT_OK, PrintPage(p, "SFINE", "720", "PHOTO", "ON").page);
}

}  // namespace
