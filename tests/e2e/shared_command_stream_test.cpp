// plugin_c, plugin_e and plugin_f loaded as a host loads them: the start of document, end of page and end of
// document of their shared printer-command object, and their time stamp, which reads the system clock
// even when the host offers its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "libprt.h"
#include "plugin.h"
#include "plugin_c.h"

// A host clock that must not be read: an odd date far from now.
extern "C" __attribute__((visibility("default"))) void GetLocalTime(LIBPRT_LOCALTIME* t) {
  *t = LIBPRT_LOCALTIME{1999, 11, 3, 17, 13, 31, 7, 0};
}

namespace {

std::string Hex(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    i += 2;
  }
  return out;
}

std::string ToHex(const std::string& bytes) {
  std::string s;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    s += b;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

// A4 at 720 pixels an inch, plain paper, PHOTO level.
LIBPRT_JOB_PARAM A4Job(const char* format) {
  LIBPRT_JOB_PARAM j{};
  j.mediaSize = "A4";
  j.colorFormat = format;
  j.resolution = "720";
  j.highSpeed = "OFF";
  j.bin = "AUTO";
  j.mediaType = "PLAIN";
  j.level = "PHOTO";
  j.topMargin = 84;
  j.paperWidth = 5953;
  j.paperLength = 8419;
  j.printAreaWidth = 5760;
  j.printAreaLength = 8224;
  return j;
}

// One job: its start of document, `pages` empty pages ended with `abort`, its end of document.
std::string JobBytes(Plugin& p, LIBPRT_JOB_PARAM j, int pages, int abort) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  if (!f) return {};
  j.stream = f;
  LIBPRT_HANDLE* h = nullptr;
  EXPECT_EQ(p.init(&h, &j), 0);
  for (int i = 0; i < pages; ++i) {
    const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(p.page_init(h, &page), 0);
    EXPECT_EQ(p.page_end(h, abort), 0);
  }
  EXPECT_EQ(p.end(h), 0);
  std::fclose(f);
  std::string got(buffer, size);
  std::free(buffer);
  return got;
}

const char* const kPreamble = "00 00 00 1B 01 40 51 5A 52 20 31 32 38 34 2E 34 0A 40 51 5A 52 20 20 20 20 20 0A ";
const char* const kEndDoc = "1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 4C 44 00 00 4A 45 01 00 00 1B 00 00 00";
constexpr size_t kTimeAt = 27 + 4 + 13 + 6;  // preamble, two resets, start of remote, "PM"

// The stream with the time stamp's seven date and time bytes zeroed.
std::string Masked(std::string s) {
  if (s.size() >= kTimeAt + 12) s.replace(kTimeAt + 5, 7, std::string(7, '\0'));
  return s;
}

std::string StartOfDocument(bool colour) {
  return Hex(std::string(kPreamble) + "1B 40 1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 50 4D 02 00 00 00 " +
             "54 49 08 00 00 00 00 00 00 00 00 00 " + "50 4E 02 00 00 01 53 4E 03 00 00 00 06 1B 00 00 00 " +
             "1B 28 47 01 00 01 1B 28 55 05 00 02 02 02 A0 05 1B 55 01 1B 28 69 01 00 00 1B 19 31 " +
             "1B 28 65 02 00 00 10 1B 28 43 04 00 E3 20 00 00 " +
             (colour ? "1B 28 63 08 00 3A FF FF FF 74 20 00 00 " : "1B 28 63 08 00 9A FF FF FF 74 20 00 00 ") +
             "1B 28 53 08 00 41 17 00 00 E3 20 00 00" + (colour ? "" : " 1B 28 4B 02 00 00 01"));
}

TEST(SharedCommandStream, StartAndEndOfDocument) {
  for (const char* name : {"plugin_e", "plugin_f"}) {
    Plugin p(name);
    ASSERT_TRUE(p.ok()) << p.error();
    for (bool colour : {true, false}) {
      SCOPED_TRACE(testing::Message() << name << " " << (colour ? "COLOR" : "MONO"));
      const std::string got = JobBytes(p, A4Job(colour ? "COLOR" : "MONO"), 0, 0);
      EXPECT_EQ(ToHex(Masked(got)), ToHex(StartOfDocument(colour) + Hex(kEndDoc)));
    }
  }
}

TEST(SharedCommandStream, PagesEndWithAFormFeedAbortedOrNot) {
  Plugin p("plugin_e");
  ASSERT_TRUE(p.ok()) << p.error();
  const std::string start = StartOfDocument(true);
  for (int abort : {0, 1}) {
    SCOPED_TRACE(abort ? "aborted" : "ended");
    const std::string got = Masked(JobBytes(p, A4Job("COLOR"), 2, abort));
    ASSERT_GT(got.size(), start.size());
    EXPECT_EQ(ToHex(got.substr(0, start.size())), ToHex(start));
    // Each empty page: a form feed, nothing else; then the end of document.
    EXPECT_EQ(ToHex(got.substr(start.size())), ToHex(Hex(std::string("0C 0C ") + kEndDoc)));
  }
}

TEST(SharedCommandStream, TimeStampReadsTheSystemClock) {
  setenv("TZ", "UTC0", 1);
  tzset();
  for (const char* name : {"plugin_f", "plugin_c"}) {
    SCOPED_TRACE(name);
    Plugin p(name);
    ASSERT_TRUE(p.ok()) << p.error();
    const std::time_t before = std::time(nullptr);
    const std::string got = JobBytes(p, A4Job("COLOR"), 0, 0);
    const std::time_t after = std::time(nullptr);
    ASSERT_GE(got.size(), kTimeAt + 12);
    const auto* ti = reinterpret_cast<const unsigned char*>(got.data() + kTimeAt);
    ASSERT_EQ(ToHex(got.substr(kTimeAt, 5)), "54 49 08 00 00");
    std::tm t{};
    t.tm_year = (ti[5] << 8 | ti[6]) - 1900;
    t.tm_mon = ti[7] - 1;
    t.tm_mday = ti[8];
    t.tm_hour = ti[9];
    t.tm_min = ti[10];
    t.tm_sec = ti[11];
    const std::time_t stamped = timegm(&t);
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
  }
}

// plugin_c: its start and end of document for a table of jobs, each picking a print mode of its own (mode
// flags 2, dot size, feed type 21's "SN" decision, units and page format of its printer-mode row).
struct PlugincJob {
  const char* format;
  const char* resolution;
  const char* media;
  const char* level;
  const char* highSpeed;
  std::string expected;  // the start of document after the time stamp's header, then the end of document
};

// The time stamp (masked), "IR" 3, then "SN" 0 with the decision of feed type 21.
std::string PlugincRemote(const char* sn) {
  return std::string("54 49 08 00 00 00 00 00 00 00 00 00 49 52 02 00 00 03 53 4E 03 00 00 00 ") + sn + " ";
}
// "IR" 2 before the load of defaults and the job end.
const char* const kPlugincEndDoc =
    "1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 49 52 02 00 00 02 4C 44 00 00 4A 45 01 00 00 1B 00 00 00";

// Little-endian bytes of a value, as hex text.
std::string LeHex(long v, int bytes) {
  std::string out;
  char b[4];
  for (int i = 0; i < bytes; ++i) {
    std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned>((v >> (8 * i)) & 0xFF));
    out += b;
  }
  return out;
}

// The page format: the top margin less the top offset of the weave at the printer's vertical resolution
// (1/360 inch, the weave's driver item 1), and the margin plus the printable length.
std::string PageFormat(long top, long length, int resY, bool weave, int bytes) {
  const RESOURCE_ENTRY* items = FindResource(plugin_c::profile.weaveTables, 1001);
  const long offset = weave && items ? static_cast<const int16_t*>(items->data)[2] * resY / 360 : 0;
  return "1B 28 63 " + LeHex(2 * bytes, 2) + LeHex(top - offset, bytes) + LeHex(top + length, bytes);
}

// Page length, format and paper size of an A4 job at 720 pixels an inch.
std::string A4At720() {
  return "1B 28 43 04 00 E3 20 00 00 " + PageFormat(84, 8224, 720, true, 4) + "1B 28 53 08 00 41 17 00 00 E3 20 00 00 ";
}

LIBPRT_JOB_PARAM PlugincJobParam(const PlugincJob& c) {
  LIBPRT_JOB_PARAM j = A4Job(c.format);
  j.resolution = c.resolution;
  j.mediaType = c.media;
  j.level = c.level;
  j.highSpeed = c.highSpeed;
  // The page in the job's pixels.
  const int res = std::atoi(c.resolution);
  for (int* v : {&j.topMargin, &j.paperWidth, &j.paperLength, &j.printAreaWidth, &j.printAreaLength})
    *v = *v * res / 720;
  return j;
}

TEST(SharedCommandStream, PlugincStartAndEndOfDocument) {
  Plugin p("plugin_c");
  ASSERT_TRUE(p.ok()) << p.error();
  const PlugincJob jobs[] = {
      // 720 x 720, dot size 16, the page format's top the weave's top offset above the margin.
      {"COLOR", "720", "PLAIN", "PHOTO", "OFF",
       PlugincRemote("06") + "1B 00 00 00 1B 28 47 01 00 01 1B 28 55 05 00 02 02 02 A0 05 1B 55 01 " +
           "1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 " + A4At720() + kPlugincEndDoc},
      {"MONO", "720", "PLAIN", "PHOTO", "OFF",
       PlugincRemote("06") + "1B 00 00 00 1B 28 47 01 00 01 1B 28 55 05 00 02 02 02 A0 05 1B 55 01 " +
           "1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 " + A4At720() + "1B 28 4B 02 00 00 01 " + kPlugincEndDoc},
      // The mono row of mode flags 1 0x1305: "PC", "MT", "PP" and "MS" in the remote block, no bin, a
      // one-byte unit, the two-byte page length and format.
      {"MONO", "360", "PLAIN", "STD", "OFF",
       PlugincRemote("06") + "50 43 02 00 00 00 4D 54 03 00 00 00 01 50 50 03 00 00 01 FF " +
           "4D 53 08 00 00 00 03 00 A0 0B 71 10 1B 00 00 00 1B 28 47 01 00 01 1B 28 55 01 00 0A 1B 55 01 " +
           "1B 28 69 01 00 00 1B 28 65 02 00 00 13 1B 28 43 02 00 71 10 " + PageFormat(42, 4112, 360, true, 2) +
           "1B 28 53 08 00 A0 0B 00 00 71 10 00 00 1B 28 4B 02 00 00 01 " + kPlugincEndDoc},
      {"COLOR", "360", "PLAIN", "STD", "OFF",
       PlugincRemote("06") + "1B 00 00 00 1B 28 47 01 00 01 1B 28 55 05 00 04 04 04 A0 05 1B 55 01 " +
           "1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 13 1B 28 43 04 00 71 10 00 00 " +
           PageFormat(42, 4112, 360, true, 4) + "1B 28 53 08 00 A0 0B 00 00 71 10 00 00 " + kPlugincEndDoc},
      // 360 x 120 without weave: bidirectional, dot size 2, no top offset.
      {"COLOR", "120", "PLAIN", "DRAFT", "ON",
       PlugincRemote("01") + "1B 00 00 00 1B 28 47 01 00 01 1B 28 55 05 00 0C 0C 04 A0 05 1B 55 00 " +
           "1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 02 1B 28 43 04 00 7B 05 00 00 " +
           PageFormat(14, 1370, 120, false, 4) + "1B 28 53 08 00 E0 03 00 00 7B 05 00 00 " + kPlugincEndDoc},
      // 2880 x 720: the horizontal unit 1/2880 inch.
      {"COLOR", "720", "GPAPER", "SPHOTO", "OFF",
       PlugincRemote("02") + "1B 00 00 00 1B 28 47 01 00 01 1B 28 55 05 00 04 04 01 40 0B 1B 55 01 " +
           "1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 " + A4At720() + kPlugincEndDoc},
      // The second weave at 720 x 720 (speed bit 1) keeps the first's printer-mode row.
      {"COLOR", "720", "RZPHOTO", "SFINE", "OFF",
       PlugincRemote("07") + "1B 00 00 00 1B 28 47 01 00 01 1B 28 55 05 00 02 02 02 A0 05 1B 55 01 " +
           "1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 " + A4At720() + kPlugincEndDoc},
  };
  for (const PlugincJob& c : jobs) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.resolution << " " << c.media << " " << c.level);
    const std::string got = Masked(JobBytes(p, PlugincJobParam(c), 0, 0));
    ASSERT_GT(got.size(), kTimeAt + 12);
    EXPECT_EQ(ToHex(got.substr(0, kTimeAt)), ToHex(StartOfDocument(true).substr(0, kTimeAt)));
    EXPECT_EQ(ToHex(got.substr(kTimeAt)), ToHex(Hex(c.expected)));
  }
}

}  // namespace
