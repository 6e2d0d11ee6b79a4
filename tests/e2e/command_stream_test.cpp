// plugin_a, plugin_h, plugin_b and plugin_g loaded as a host loads them: the bytes a job without pages writes to the
// host's stream.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "libprt.h"
#include "plugin.h"
#include "time_stamps.h"

// The host's clock: fixed, so that the stream is reproducible.
extern "C" void GetLocalTime(LIBPRT_LOCALTIME* t) { *t = LIBPRT_LOCALTIME{2024, 2, 4, 29, 23, 59, 58, 0}; }

namespace {

std::string Hex(const char* text) {
  std::string out;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(static_cast<char>(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
    p += 2;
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

LIBPRT_JOB_PARAM A4Job(FILE* stream, const char* format, const char* highSpeed) {
  LIBPRT_JOB_PARAM j{};
  j.stream = stream;
  j.mediaSize = "A4";
  j.colorFormat = format;
  j.resolution = "720";
  j.highSpeed = highSpeed;
  j.bin = "AUTO";
  j.mediaType = "PLAIN";
  j.level = "PHOTO";
  j.leftMargin = 0;
  j.topMargin = 84;
  j.paperWidth = 5953;
  j.paperLength = 8419;
  j.printAreaWidth = 5760;
  j.printAreaLength = 8224;
  return j;
}

// The same page at 360 pixels an inch.
LIBPRT_JOB_PARAM A4Job360(FILE* stream, const char* format, const char* highSpeed) {
  LIBPRT_JOB_PARAM j = A4Job(stream, format, highSpeed);
  j.resolution = "360";
  j.topMargin = 42;
  j.paperWidth = 2976;
  j.paperLength = 4209;
  j.printAreaWidth = 2880;
  j.printAreaLength = 4112;
  return j;
}

// The bytes one job without pages writes: its start and end of document.
std::string JobBytes(Plugin& p, const LIBPRT_JOB_PARAM& job, int* init, int* end) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  if (!f) return {};
  LIBPRT_JOB_PARAM j = job;
  j.stream = f;
  LIBPRT_HANDLE* h = nullptr;
  *init = p.init(&h, &j);
  *end = p.end(h);
  std::fclose(f);
  std::string got(buffer, size);
  std::free(buffer);
  return got;
}

const char* const kPreamble = "00 00 00 1B 01 40 51 5A 52 20 31 32 38 34 2E 34 0A 40 51 5A 52 20 20 20 20 20 0A ";
const char* const kRemote =
    "1B 40 1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 50 4D 02 00 00 00 50 4E 02 00 00 01 "
    "53 4E 03 00 00 00 00 1B 00 00 00 ";
const char* const kEndDoc = "1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 4C 44 00 00 4A 45 01 00 00 1B 00 00 00";
// plugin_b's mode flags 2 ask for no job end ("JE").
const char* const kEndDocB = "1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 4C 44 00 00 1B 00 00 00";

std::string StartOfDocument(bool colour, bool highSpeed) {
  std::string s = std::string(kPreamble) + kRemote + "1B 28 47 01 00 01 1B 28 55 05 00 02 02 02 A0 05 " +
                  (highSpeed ? "1B 55 00 " : "1B 55 01 ") +
                  "1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 1B 28 43 04 00 E3 20 00 00 " +
                  (colour ? "1B 28 63 08 00 3A FF FF FF 74 20 00 00 " : "1B 28 63 08 00 9A FF FF FF 74 20 00 00 ") +
                  "1B 28 53 08 00 41 17 00 00 E3 20 00 00" + (colour ? "" : " 1B 28 4B 02 00 00 01");
  return Hex(s.c_str());
}

// A job without pages and what it writes between the preamble and the end of document.
struct JobCase {
  const char* what;
  LIBPRT_JOB_PARAM job;
  std::string expect;
};

template <size_t N>
void ExpectJobs(Plugin& p, const JobCase (&cases)[N], const char* endOfDocument) {
  for (const JobCase& c : cases) {
    SCOPED_TRACE(c.what);
    int init = -1, end = -1;
    const std::string got = JobBytes(p, c.job, &init, &end);
    EXPECT_EQ(init, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(ToHex(got), ToHex(Hex(kPreamble) + Hex(c.expect.c_str()) + Hex(endOfDocument)));
  }
}

// plugin_h's printer-mode data give its 720 x 720 plain-paper modes plugin_a's values: the same bytes.
TEST(CommandStream, InitThenEndWritesStartAndEndOfDocument) {
  for (const char* name : {"plugin_a", "plugin_h"}) {
    Plugin p(name);
    ASSERT_TRUE(p.ok()) << p.error();
    for (bool colour : {true, false}) {
      for (bool high : {false, true}) {
        SCOPED_TRACE(testing::Message() << name << " " << (colour ? "COLOR" : "MONO") << " high speed " << high);
        int init = -1, end = -1;
        const std::string got = JobBytes(p, A4Job(nullptr, colour ? "COLOR" : "MONO", high ? "ON" : "OFF"), &init, &end);
        EXPECT_EQ(init, 0);
        EXPECT_EQ(end, 0);
        EXPECT_EQ(ToHex(got), ToHex(StartOfDocument(colour, high) + Hex(kEndDoc)));
      }
    }
  }
}

// plugin_h's own modes: fine paper at 360 x 720 (printer-mode row 4: dot size 19, top adjust 282) and
// glossy paper and film at 1440 x 720 (row 6: dot size 16, top adjust 282 in colour and 186 in mono, the
// weave's top offsets). The mechanism sequence is that of feed-sequence type 16 for A4: 2 for glossy
// paper, 0 for fine paper and film.
TEST(CommandStream, PluginHStartOfDocumentFollowsItsModeData) {
  Plugin p("plugin_h");
  ASSERT_TRUE(p.ok()) << p.error();
  const std::string remote = "1B 40 1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 50 4D 02 00 00 00 50 4E 02 00 00 01 ";
  const std::string endRemote = "1B 00 00 00 ";
  const std::string graphics = "1B 28 47 01 00 01 ";
  const JobCase cases[] = {
      {"colour, fine paper, 360 x 720",
       [] {
         LIBPRT_JOB_PARAM j = A4Job360(nullptr, "COLOR", "OFF");
         j.mediaType = "FINE";
         j.level = "STD";
         return j;
       }(),
       remote + "53 4E 03 00 00 00 00 " + endRemote + graphics + "1B 28 55 05 00 02 02 04 A0 05 1B 55 01 " +
           "1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 13 1B 28 43 04 00 E2 20 00 00 " +
           "1B 28 63 08 00 3A FF FF FF 74 20 00 00 1B 28 53 08 00 40 17 00 00 E2 20 00 00"},
      {"colour, glossy paper, 1440 x 720",
       [] {
         LIBPRT_JOB_PARAM j = A4Job(nullptr, "COLOR", "OFF");
         j.mediaType = "GPAPER";
         return j;
       }(),
       remote + "53 4E 03 00 00 00 02 " + endRemote + graphics + "1B 28 55 05 00 02 02 01 A0 05 1B 55 01 " +
           "1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 1B 28 43 04 00 E3 20 00 00 " +
           "1B 28 63 08 00 3A FF FF FF 74 20 00 00 1B 28 53 08 00 41 17 00 00 E3 20 00 00"},
      {"mono, glossy paper, 1440 x 720, high speed",
       [] {
         LIBPRT_JOB_PARAM j = A4Job(nullptr, "MONO", "ON");
         j.mediaType = "GPAPER";
         return j;
       }(),
       remote + "53 4E 03 00 00 00 02 " + endRemote + graphics + "1B 28 55 05 00 02 02 01 A0 05 1B 55 00 " +
           "1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 1B 28 43 04 00 E3 20 00 00 " +
           "1B 28 63 08 00 9A FF FF FF 74 20 00 00 1B 28 53 08 00 41 17 00 00 E3 20 00 00 1B 28 4B 02 00 00 01"},
      {"mono, glossy film, 1440 x 720",
       [] {
         LIBPRT_JOB_PARAM j = A4Job(nullptr, "MONO", "OFF");
         j.mediaType = "GFILM";
         return j;
       }(),
       remote + "53 4E 03 00 00 00 00 " + endRemote + graphics + "1B 28 55 05 00 02 02 01 A0 05 1B 55 01 " +
           "1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 1B 28 43 04 00 E3 20 00 00 " +
           "1B 28 63 08 00 9A FF FF FF 74 20 00 00 1B 28 53 08 00 41 17 00 00 E3 20 00 00 1B 28 4B 02 00 00 01"},
  };
  ExpectJobs(p, cases, kEndDoc);
  // Glossy film prints at 1440 x 720 only with high speed off.
  int init = -1, end = -1;
  LIBPRT_JOB_PARAM j = A4Job(nullptr, "COLOR", "ON");
  j.mediaType = "GFILM";
  JobBytes(p, j, &init, &end);
  EXPECT_EQ(init, 2);
}

// plugin_b's printer-mode data (mode flags 1 0x1801: no time stamp; mode flags 2 0x405 mono, 0x404
// colour), feed-sequence type 17 (A4 plain paper: 5 up to 360 dpi across, else 1; glossy paper 6) and
// its resolutions: units of 1/1440 inch, 1/2880 at 2880 dpi across. No "TI" in the remote block.
TEST(CommandStream, PluginBStartOfDocumentFollowsItsModeData) {
  Plugin p("plugin_b");
  ASSERT_TRUE(p.ok()) << p.error();
  const std::string remote = "1B 40 1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 50 4D 02 00 00 00 ";
  const std::string endRemote = "1B 00 00 00 ";
  const std::string graphics = "1B 28 47 01 00 01 ";
  auto job = [](const char* format, const char* resolution, const char* media, const char* level) {
    LIBPRT_JOB_PARAM j = std::string(resolution) == "360" ? A4Job360(nullptr, format, "OFF") : A4Job(nullptr, format, "OFF");
    if (std::string(resolution) == "180") {
      j = A4Job360(nullptr, format, "OFF");
      j.resolution = "180";
      j.topMargin = 21;
      j.paperWidth = 1488;
      j.paperLength = 2104;
      j.printAreaWidth = 1440;
      j.printAreaLength = 2056;
    }
    j.mediaType = media;
    j.level = level;
    return j;
  };
  const JobCase cases[] = {
      {"colour, plain paper, 720 x 720", job("COLOR", "720", "PLAIN", "SFINE"),
       remote + "53 4E 03 00 00 00 01 53 4E 03 00 00 07 00 " + endRemote + graphics +
           "1B 28 55 05 00 02 02 02 A0 05 1B 55 01 1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 "
           "1B 28 43 04 00 E3 20 00 00 1B 28 63 08 00 3A FF FF FF 74 20 00 00 1B 28 53 08 00 41 17 00 00 E3 20 00 00"},
      // Weave off: no top adjust.
      {"mono, plain paper, 180 x 180", job("MONO", "180", "PLAIN", "DRAFT"),
       remote + "53 4E 03 00 00 00 05 53 4E 03 00 00 07 00 " + endRemote + graphics +
           "1B 28 55 05 00 08 08 08 A0 05 1B 55 01 1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 02 "
           "1B 28 43 04 00 38 08 00 00 1B 28 63 08 00 15 00 00 00 1D 08 00 00 1B 28 53 08 00 D0 05 00 00 38 08 00 00 "
           "1B 28 4B 02 00 00 01"},
      {"mono, plain paper, 360 x 360", job("MONO", "360", "PLAIN", "STD"),
       remote + "53 4E 03 00 00 00 05 53 4E 03 00 00 07 00 " + endRemote + graphics +
           "1B 28 55 05 00 04 04 04 A0 05 1B 55 01 1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 13 "
           "1B 28 43 04 00 71 10 00 00 1B 28 63 08 00 9D FF FF FF 3A 10 00 00 1B 28 53 08 00 A0 0B 00 00 71 10 00 00 "
           "1B 28 4B 02 00 00 01"},
      {"colour, glossy paper, 2880 x 720", job("COLOR", "720", "GPAPER", "SPHOTO"),
       remote + "53 4E 03 00 00 00 06 53 4E 03 00 00 07 00 " + endRemote + graphics +
           "1B 28 55 05 00 04 04 01 40 0B 1B 55 01 1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 "
           "1B 28 43 04 00 E3 20 00 00 1B 28 63 08 00 3A FF FF FF 74 20 00 00 1B 28 53 08 00 41 17 00 00 E3 20 00 00"},
  };
  ExpectJobs(p, cases, kEndDocB);
}

// A stream that refuses every byte from a given one on.
struct FailingStream {
  size_t accepted = 0;
  size_t failFrom = 0;
  static ssize_t Write(void* cookie, const char*, size_t n) {
    auto* self = static_cast<FailingStream*>(cookie);
    if (self->accepted + n > self->failFrom) return -1;
    self->accepted += n;
    return static_cast<ssize_t>(n);
  }
};

TEST(CommandStream, StreamFailureAtAnyByteReportsFailure) {
  Plugin p("plugin_a");
  ASSERT_TRUE(p.ok()) << p.error();
  const size_t start = StartOfDocument(true, false).size();
  const size_t total = start + Hex(kEndDoc).size();
  for (size_t failFrom = 0; failFrom <= total; ++failFrom) {
    SCOPED_TRACE(failFrom);
    FailingStream state;
    state.failFrom = failFrom;
    cookie_io_functions_t io{};
    io.write = FailingStream::Write;
    FILE* f = fopencookie(&state, "w", io);
    ASSERT_NE(f, nullptr);
    std::setvbuf(f, nullptr, _IONBF, 0);  // every byte reaches the cookie at once
    const LIBPRT_JOB_PARAM j = A4Job(f, "COLOR", "OFF");
    LIBPRT_HANDLE* h = nullptr;
    const int init = p.init(&h, &j);
    const int end = p.end(h);
    std::fclose(f);
    EXPECT_EQ(init, failFrom < start ? 4 : 0);
    EXPECT_EQ(end, failFrom < total ? 4 : 0);
    EXPECT_EQ(state.accepted, failFrom < total ? failFrom : total);
  }
}

}  // namespace

// plugin_g's printer-mode data (mode flags 1 0x3801: three mechanism-sequence values from its tables
// 10005 and 10006 and the feed speed of type 102, no time stamp; mode flags 2 0x405 mono, 0x404 colour:
// "SN" 7 0 and no job end). No "TI" in the remote block.
TEST(CommandStream, PluginGStartOfDocumentFollowsItsModeData) {
  Plugin p("plugin_g");
  ASSERT_TRUE(p.ok()) << p.error();
  auto job = [](const char* format, const char* resolution, const char* size, const char* media, const char* level) {
    LIBPRT_JOB_PARAM j = std::string(resolution) == "720" ? A4Job(nullptr, format, "OFF") : A4Job360(nullptr, format, "OFF");
    if (std::string(resolution) == "120") {
      j.resolution = "120";
      j.topMargin = 14;
      j.paperWidth = 992;
      j.paperLength = 1403;
      j.printAreaWidth = 960;
      j.printAreaLength = 1370;
    }
    j.mediaSize = size;
    j.mediaType = media;
    j.level = level;
    return j;
  };
  const std::string remote = "1B 40 1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 50 4D 02 00 00 00 ";
  auto sn = [](int a, int b, int c) {
    char s[96];
    std::snprintf(s, sizeof s, "53 4E 03 00 00 00 %02X 53 4E 03 00 00 01 %02X 53 4E 03 00 00 02 %02X 53 4E 03 00 00 07 00 ",
                  a, b, c);
    return std::string(s);
  };
  const std::string endRemote = "1B 00 00 00 ";
  const std::string graphics = "1B 28 47 01 00 01 ";
  const std::string mono = " 1B 28 4B 02 00 00 01";
  const JobCase cases[] = {
      {"mono, plain A4, 360 x 360 with the weave", job("MONO", "360", "A4", "PLAIN", "STD"),
       remote + sn(1, 0, 1) + endRemote + graphics +
           "1B 28 55 05 00 04 04 04 A0 05 1B 55 01 1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 13 "
           "1B 28 43 04 00 71 10 00 00 1B 28 63 08 00 9D FF FF FF 3A 10 00 00 1B 28 53 08 00 A0 0B 00 00 71 10 00 00" +
           mono},
      // Weave off: no top adjust; 120 dpi across feeds at speed 3.
      {"colour, plain A4, 120 x 120 without the weave", job("COLOR", "120", "A4", "PLAIN", "DRAFT"),
       remote + sn(1, 0, 3) + endRemote + graphics +
           "1B 28 55 05 00 0C 0C 0C A0 05 1B 55 01 1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 02 "
           "1B 28 43 04 00 7B 05 00 00 1B 28 63 08 00 0E 00 00 00 68 05 00 00 1B 28 53 08 00 E0 03 00 00 7B 05 00 00"},
      {"colour, glossy paper A4, 1440 x 720", job("COLOR", "720", "A4", "GPAPER", "PHOTO"),
       remote + sn(8, 1, 0) + endRemote + graphics +
           "1B 28 55 05 00 02 02 01 A0 05 1B 55 01 1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 "
           "1B 28 43 04 00 E3 20 00 00 1B 28 63 08 00 3A FF FF FF 74 20 00 00 1B 28 53 08 00 41 17 00 00 E3 20 00 00"},
      {"mono, film on an envelope, 720 x 720", job("MONO", "720", "ENV10", "GFILM", "SFINE"),
       remote + sn(3, 2, 0) + endRemote + graphics +
           "1B 28 55 05 00 02 02 02 A0 05 1B 55 01 1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 "
           "1B 28 43 04 00 E3 20 00 00 1B 28 63 08 00 3A FF FF FF 74 20 00 00 1B 28 53 08 00 41 17 00 00 E3 20 00 00" +
           mono},
  };
  ExpectJobs(p, cases, kEndDocB);
}

// plugin_d: plugin_c's start of document around the framework's remote block, switched by plugin_d's mode
// data (mode flags 1 0x1805: "TI", "SN" 0 by its own decisions; mono 720 x 720 0x1305: "PC" 0, "MT", "PP",
// "MS", the short command forms and no paper source; mode flags 2 0x3D mono, 0x3C colour: "IR", "SN" 1, "JE").
TEST(CommandStream, PluginDStartAndEndOfDocument) {
  Plugin p("plugin_d");
  ASSERT_TRUE(p.ok()) << p.error();
  auto job = [](const char* format, const char* size, const char* bin, const char* media, const char* level) {
    LIBPRT_JOB_PARAM j = A4Job(nullptr, format, "OFF");
    j.mediaSize = size;
    j.bin = bin;
    j.mediaType = media;
    j.level = level;
    return j;
  };
  // The remote block up to "SN" (the time stamp masked: plugin_d reads its own clock), and its end.
  auto remote = [](int inkRest) {
    return std::string("1B 40 1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 50 4D 02 00 00 00 "
                       "54 49 08 00 00 00 00 00 00 00 00 00 49 52 02 00 00 0") +
           std::to_string(inkRest) + " ";
  };
  const std::string endRemote = "1B 00 00 00 1B 28 47 01 00 01 ";
  auto end = [](int inkRest) {
    return std::string("1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 49 52 02 00 00 0") + std::to_string(inkRest) +
           " 4C 44 00 00 4A 45 01 00 00 1B 00 00 00";
  };
  const struct {
    const char* what;
    LIBPRT_JOB_PARAM job;
    std::string expect;
  } cases[] = {
      {"colour, plain A4, 720 x 720 with the weave", job("COLOR", "A4", "AUTO", "PLAIN", "SFINE"),
       remote(3) + "53 4E 03 00 00 00 06 53 4E 03 00 00 01 00 " + endRemote +
           "1B 28 55 05 00 02 02 02 A0 05 1B 55 01 1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 "
           "1B 28 43 04 00 E3 20 00 00 1B 28 63 08 00 3A FF FF FF 74 20 00 00 1B 28 53 08 00 41 17 00 00 E3 20 00 00 " +
           end(2)},
      {"mono, plain A4, 720 x 720 (the mono row with the paper commands)", job("MONO", "A4", "AUTO", "PLAIN", "SFINE"),
       remote(3) + "53 4E 03 00 00 00 06 53 4E 03 00 00 01 00 50 43 02 00 00 00 4D 54 03 00 00 00 01 "
                   "50 50 03 00 00 01 FF 4D 53 08 00 00 00 03 00 A0 0B 71 10 " +
           endRemote +
           "1B 28 55 01 00 05 1B 55 01 1B 28 69 01 00 00 1B 28 65 02 00 00 10 1B 28 43 02 00 E3 20 "
           "1B 28 63 04 00 3A FF 74 20 1B 28 53 08 00 41 17 00 00 E3 20 00 00 1B 28 4B 02 00 00 01 " +
           end(2)},
      // Roll paper: the page format from 0, the relative move to the page's start and the page length again.
      {"mono, L on roll paper", job("MONO", "L", "ROLL", "PLAIN", "SFINE"),
       remote(1) + "53 4E 03 00 00 00 00 53 4E 03 00 00 01 00 50 43 02 00 00 00 4D 54 03 00 00 00 01 "
                   "50 50 03 00 00 03 00 4D 53 08 00 00 00 FF FF A0 0B 71 10 " +
           endRemote +
           "1B 28 55 01 00 05 1B 55 01 1B 28 69 01 00 00 1B 28 65 02 00 00 10 1B 28 43 02 00 E3 20 "
           "1B 28 63 04 00 00 00 20 20 1B 28 76 02 00 1C 01 1B 28 43 02 00 E3 20 "
           "1B 28 53 08 00 41 17 00 00 E3 20 00 00 1B 28 4B 02 00 00 01 " +
           end(0)},
      {"colour, glossy A4 on roll paper", job("COLOR", "A4", "ROLL", "GPAPER", "PHOTO"),
       remote(1) + "53 4E 03 00 00 00 02 53 4E 03 00 00 01 01 " + endRemote +
           "1B 28 55 05 00 02 02 01 A0 05 1B 55 01 1B 28 69 01 00 00 1B 19 31 1B 28 65 02 00 00 10 "
           "1B 28 43 04 00 E3 20 00 00 1B 28 63 08 00 00 00 00 00 20 20 00 00 1B 28 76 02 00 1C 01 "
           "1B 28 43 04 00 E3 20 00 00 1B 28 53 08 00 41 17 00 00 E3 20 00 00 " +
           end(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int init = -1, endCode = -1;
    const std::string got = MaskTimeStamps(JobBytes(p, c.job, &init, &endCode));
    EXPECT_EQ(init, 0);
    EXPECT_EQ(endCode, 0);
    EXPECT_EQ(ToHex(got), ToHex(Hex(kPreamble) + Hex(c.expect.c_str())));
    EXPECT_EQ(got.find("HS"), std::string::npos);
  }
}
