// plugin_i through dlopen: refusals at libprt_init and at its C-level job entry points, and the start
// and end of document of jobs that pass. Its pages need the intent object, which is not built yet.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "../plugin_i/sn_blocks.h"
#include "plugin.h"

namespace plugin_i {
// Forward declarations only: the entry points' parameter types are needed as pointee types for the
// function-pointer casts below, and nothing here reads their members.
class CTarn;
}
struct tagOPTION;

namespace {
// Keywords for one libprt_init call; the defaults form a job that opens ("plain std" below returns
// LIBPRT_OK), so each case changes only the fields it tests, and name only labels failures.
struct Keywords {
  const char* name;
  const char* size = "A4";
  const char* format = "COLOR";
  const char* resolution = "360";
  const char* highSpeed = "OFF";
  const char* bin = "AUTO";
  const char* media = "PLAIN";
  const char* level = "STD";
  const char* weave = "OFF";
};

// Opens a job on a temporary stream with k's keywords and ends it again when a handle comes back;
// returns init's code. A null stream is only flagged, so the call still runs and fclose is
// skipped.
int Init(const Plugin& p, const Keywords& k) {
  FILE* stream = std::tmpfile();
  EXPECT_NE(stream, nullptr);
  LIBPRT_JOB_PARAM job{stream, k.size, k.format, k.resolution, k.highSpeed, k.bin, k.media, k.level,
                       42,     42,     2976,     4209,         2892,        4000,  k.weave};
  // A non-null placeholder: a refusing init must write null over it, which the check below could
  // not see if h started null.
  LIBPRT_HANDLE* h = reinterpret_cast<LIBPRT_HANDLE*>(&job);  // must be replaced
  const int code = p.init(&h, &job);
  if (code == LIBPRT_UNSUPPORTED) {
    EXPECT_EQ(h, nullptr) << k.name << ": no handle handed out";
  } else if (h) {
    EXPECT_EQ(p.end(h), LIBPRT_OK) << k.name;
  }
  if (stream) std::fclose(stream);
  return code;
}

TEST(PluginI, RefusesEveryUnknownKeywordAndClosedRow) {
  Plugin p("plugin_i");
  ASSERT_TRUE(p.ok()) << p.error();
  // One case per keyword, each with a single value outside its list.
  Keywords bad[] = {{"media size"}, {"colour format"}, {"resolution"}, {"high speed"}, {"bin"},
                    {"media type"}, {"level"},         {"weave"}};
  bad[0].size = "A3";
  bad[1].format = "GREY";
  bad[2].resolution = "240";
  bad[3].highSpeed = "YES";
  bad[4].bin = "TRAY";
  bad[5].media = "GLOSSY";
  bad[6].level = "BEST";
  bad[7].weave = "DOUBLE";
  for (const Keywords& k : bad) EXPECT_EQ(Init(p, k), LIBPRT_UNSUPPORTED) << k.name;

  // Values each accepted alone but refused by init, either because weave is null or empty or
  // because the combination selects no print-mode row.
  Keywords refused[] = {{"null weave"}, {"empty weave"}, {"draft without high speed"}, {"ohp fine with high speed"},
                        {"woven draft"}};
  refused[0].weave = nullptr;
  refused[1].weave = "";
  refused[2].resolution = "180";
  refused[2].level = "DRAFT";
  refused[3].media = "OHP";
  refused[3].level = "FINE";
  refused[3].highSpeed = "ON";
  refused[4].resolution = "180";
  refused[4].level = "DRAFT";
  refused[4].highSpeed = "ON";
  refused[4].weave = "ON";
  for (const Keywords& k : refused) EXPECT_EQ(Init(p, k), LIBPRT_UNSUPPORTED) << k.name;

  // Past the look-up: the job opens.
  Keywords draft{"draft with high speed"};
  // The same draft keywords as refused[2], but with high speed on, so a row matches and the job
  // opens.
  draft.resolution = "180";
  draft.level = "DRAFT";
  draft.highSpeed = "ON";
  EXPECT_EQ(Init(p, draft), LIBPRT_OK);
  EXPECT_EQ(Init(p, Keywords{"plain std"}), LIBPRT_OK);
}

TEST(PluginI, JobEntryPointsRefuseOldRecordsAndNoJob) {
  Plugin p("plugin_i");
  ASSERT_TRUE(p.ok()) << p.error();
  // RTLD_NOLOAD only returns a handle to the library Plugin has already loaded; this dlopen takes
  // one more reference, which the dlclose below drops.
  void* so = dlopen((std::string(LIBPRT_PLUGIN_DIR) + "/plugin_i.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(so, nullptr);
  // The entry points' own parameter types: a call through any other function type is undefined.
  using InitJobFn = int (*)(plugin_i::CTarn**, const void*, tagOPTION*);
  using DestroyJobFn = int (*)(plugin_i::CTarn*);
  auto initJob = reinterpret_cast<InitJobFn>(dlsym(so, "InitJob"));
  auto resetJob = reinterpret_cast<InitJobFn>(dlsym(so, "ResetJob"));
  auto destroyJob = reinterpret_cast<DestroyJobFn>(dlsym(so, "DestroyJob"));
  ASSERT_TRUE(initJob && resetJob && destroyJob);
  // Zeroed record: its first byte, 0, is the version the entry points read.
  unsigned char record[128] = {};  // version 0
  alignas(8) unsigned char options[64] = {};
  auto* opts = reinterpret_cast<tagOPTION*>(options);
  // job starts non-null so the check after initJob shows that a refused call clears it.
  auto* job = reinterpret_cast<plugin_i::CTarn*>(options);
  EXPECT_EQ(initJob(&job, record, opts), -1);
  EXPECT_EQ(job, nullptr);
  EXPECT_EQ(resetJob(&job, record, opts), -1);
  // With a version-3 record and the job still null, ResetJob fails with -5, the same code
  // DestroyJob gives for a null job.
  record[0] = 3;
  EXPECT_EQ(resetJob(&job, record, opts), -5);
  EXPECT_EQ(destroyJob(nullptr), -5);
  dlclose(so);
}

std::string Bytes(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }
// Each int is narrowed to one char, so values stay in 0..255 for the bytes to match.
std::string Hex(std::initializer_list<int> bytes) { return std::string(bytes.begin(), bytes.end()); }

// Both literals hold zero bytes, so their lengths are given; otherwise the string would end at the
// first NUL.
const std::string kRemote = std::string("\x1B(R\x08\x00\x00REMOTE1", 13);
const std::string kEndRemote = std::string("\x1B\x00\x00\x00", 4);

// The local time as "TI" carries it.
std::string TimeStamp(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  // The year goes into the stamp as two bytes, high then low; tm_mon is zero-based, hence the +1.
  const int year = tm.tm_year + 1900;
  return Hex({'T', 'I', 8, 0, 0, year >> 8, year & 0xFF, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

TEST(PluginI, StartAndEndOfDocument) {
  Plugin p("plugin_i");
  ASSERT_TRUE(p.ok()) << p.error();
  // The command carries the block's 92 bytes.
  const std::string sn360 = Hex({'S', 'N', 94, 0, 0, 0}) + Bytes(itest::SNBlock360x360()).substr(0, 92);
  const std::string sn720 = Hex({'S', 'N', 94, 0, 0, 0}) + Bytes(itest::SNBlock720x720()).substr(0, 92);
  const std::string sn180 = Hex({'S', 'N', 94, 0, 0, 0}) + Bytes(itest::SNBlock360x180()).substr(0, 92);
  // Expected only in draft cases, ahead of the IR block.
  const std::string dn = Hex({'D', 'N', 5, 0, 0, 0, 0, 0, 0});
  const std::string monoMode = Hex({0x1B, '(', 'K', 2, 0, 0, 1});
  // One job: its keywords, the exact bytes between the TI block and kEndRemote, and whether the
  // mono-mode command must appear anywhere.
  struct Case {
    Keywords k;
    std::string afterTime;  // the remote block after "PM" and "TI"
    bool mono;
  };
  Keywords draft{"colour draft"}, mono{"mono std"}, monoDraft{"mono draft"}, sfine{"colour 720"};
  draft.resolution = monoDraft.resolution = "180";
  draft.level = monoDraft.level = "DRAFT";
  draft.highSpeed = monoDraft.highSpeed = "ON";
  mono.format = monoDraft.format = "MONO";
  sfine.resolution = "720";
  sfine.level = "SFINE";
  const std::string ir3 = Hex({'I', 'R', 2, 0, 0, 3});
  const Case cases[] = {
      {Keywords{"colour std"}, ir3 + sn360, false},
      {sfine, ir3 + sn720, false},
      {mono, ir3 + sn360, true},
      {draft, dn + ir3 + sn180, false},
      {monoDraft, dn + ir3 + sn180, true},
  };
  // Every stream must end with exactly these bytes, whatever the mode.
  const std::string endDoc = Hex({0x1B, '@'}) + kRemote + Hex({'I', 'R', 2, 0, 0, 2, 'L', 'D', 0, 0, 'J', 'E', 1, 0, 0}) +
                             kEndRemote;
  for (const Case& c : cases) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    LIBPRT_JOB_PARAM job{f,  c.k.size, c.k.format, c.k.resolution, c.k.highSpeed, c.k.bin, c.k.media, c.k.level,
                         42, 42,       2976,       4209,           2892,           4000,   c.k.weave};
    LIBPRT_HANDLE* h = nullptr;
    // The time is read before and after init so that a stamp written during init matches one of
    // the two even if a second boundary passes.
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(p.init(&h, &job), LIBPRT_OK) << c.k.name;
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(p.end(h), LIBPRT_OK) << c.k.name;
    std::string s;
    std::rewind(f);
    for (int ch; (ch = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(ch));
    std::fclose(f);

    const size_t at = s.find(kRemote);
    ASSERT_NE(at, std::string::npos) << c.k.name;
    // Offsets from kRemote's start: it is 13 bytes, PM follows at +13 for 6 bytes, TI at +19 for
    // 12, so the rest starts at +31.
    const std::string ti = s.substr(at + 19, 12);
    EXPECT_TRUE(ti == TimeStamp(before) || ti == TimeStamp(after)) << c.k.name;
    EXPECT_EQ(s.substr(at + 13, 6), Hex({'P', 'M', 2, 0, 0, 0})) << c.k.name;
    const size_t tail = at + 31;
    // If no kEndRemote follows, npos minus tail takes the rest of the stream, and the comparison
    // fails.
    EXPECT_EQ(s.substr(tail, s.find(kEndRemote, tail) - tail), c.afterTime) << c.k.name;
    // The mono-mode command must appear exactly in the mono cases.
    EXPECT_EQ(s.find(monoMode) != std::string::npos, c.mono) << c.k.name;
    ASSERT_GE(s.size(), endDoc.size());
    EXPECT_EQ(s.substr(s.size() - endDoc.size()), endDoc) << c.k.name;
  }
}

// A blank page opens and ends; a mono job on glossy film prints as colour and takes no automatic mode.
TEST(PluginI, BlankPageAndColourForcedMonoJob) {
  Plugin p("plugin_i");
  ASSERT_TRUE(p.ok()) << p.error();
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  LIBPRT_JOB_PARAM job = DefaultJob(f);
  LIBPRT_HANDLE* h = nullptr;
  ASSERT_EQ(p.init(&h, &job), LIBPRT_OK);
  // A page with no bands: page_end right after page_init must still succeed.
  LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(p.page_init(h, &page), LIBPRT_OK);
  EXPECT_EQ(p.page_end(h, 0), LIBPRT_OK);
  EXPECT_EQ(p.end(h), LIBPRT_OK);

  // The second job reuses the record and the h variable, which init overwrites.
  job.colorFormat = "MONO";
  job.mediaType = "PSGLOS";
  job.resolution = "720";
  job.level = "SFINE";
  ASSERT_EQ(p.init(&h, &job), LIBPRT_OK);
  page.colorMode = "AUTO";
  // An AUTO page on this mono glossy-film job is refused, and ending the job then reports
  // LIBPRT_FAILED as well.
  EXPECT_EQ(p.page_init(h, &page), LIBPRT_FAILED);
  EXPECT_EQ(p.end(h), LIBPRT_FAILED);
  std::fclose(f);
}

}  // namespace
