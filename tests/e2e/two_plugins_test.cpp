// Several plug-ins loaded into one host process: each plug-in keeps to its own code, data and job state,
// so printing through all of them, their jobs driven in turn call by call, gives the same bytes as
// printing through each plug-in in a process that has loaded it alone (the printer's time stamp "TI"
// masked: it reads the clock). They are loaded into the global scope, as some hosts load plug-ins, where
// names one exported could bind another's calls; and the host itself defines functions named like
// plugin_i's C-level entry points, which must not capture plugin_i's own calls.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plugin.h"
#include "plugin_c.h"
#include "time_stamps.h"

namespace plugin_i {
class CTarn;
}
struct tagOPTION;

// The host's own functions named like plugin_i's C-level entry points, exported from the program and so
// first in the global scope. Each call is counted: none may come from plugin_i.
namespace {
int hostEntryCalls = 0;
}
extern "C" {
int InitJob(void*, const void*, void*) { return ++hostEntryCalls, 99; }
int ResetJob(void*, const void*, void*) { return ++hostEntryCalls, 99; }
int InitPage(void*, void*) { return ++hostEntryCalls, 99; }
int BandOut(void*, const void*, void*, void*, const void*, void*) { return ++hostEntryCalls, 99; }
int TerminatePage(void*) { return ++hostEntryCalls, 99; }
int TerminatePageEx(void*, const void*) { return ++hostEntryCalls, 99; }
int DestroyJob(void*) { return ++hostEntryCalls, 99; }
}

namespace {

struct JobSpec {
  const char* plugin;
  const char* format;
  const char* resolution;
  const char* media;
  const char* level;
  int pages = 2;
};

const char* const kPlugins[] = {"plugin_a", "plugin_h", "plugin_b", "plugin_e", "plugin_f",
                                "plugin_g", "plugin_d", "plugin_c", "plugin_i"};

// The plug-ins in a mode they share, and each in modes of its own (fine paper at 360 x 720 exists in
// plugin_h only, 1440 x 720 in plugin_h and plugin_f; fine paper prints at 360 x 360 in the others);
// plugin_b in mono and colour modes of its own engines; plugin_g, which shares plugin_b's weave revision,
// beside it in colour and in its 120 x 120 mono mode; plugin_d on the same revision behind its own
// printer-command object; plugin_c on its segmented weave engine; plugin_i on its own engines, in colour
// and in its mono mode of super weave.
const JobSpec kAllJobs[] = {
    {"plugin_a", "COLOR", "360", "PLAIN", "STD"},    {"plugin_h", "COLOR", "360", "PLAIN", "STD"},
    {"plugin_e", "COLOR", "360", "PLAIN", "STD"},    {"plugin_f", "COLOR", "360", "PLAIN", "STD"},
    {"plugin_h", "COLOR", "720", "GPAPER", "PHOTO"}, {"plugin_a", "MONO", "720", "PLAIN", "PHOTO"},
    {"plugin_h", "MONO", "360", "FINE", "STD"},      {"plugin_a", "COLOR", "360", "FINE", "STD"},
    {"plugin_f", "COLOR", "720", "GPAPER", "PHOTO"}, {"plugin_e", "MONO", "720", "PLAIN", "PHOTO"},
    {"plugin_f", "MONO", "360", "FINE", "STD"},      {"plugin_b", "MONO", "360", "PLAIN", "STD"},
    {"plugin_b", "MONO", "180", "PLAIN", "DRAFT"},    {"plugin_b", "COLOR", "720", "GPAPER", "PHOTO"},
    {"plugin_b", "COLOR", "360", "PLAIN", "FINE"},   {"plugin_g", "COLOR", "720", "GPAPER", "PHOTO"},
    {"plugin_g", "MONO", "120", "PLAIN", "DRAFT"},    {"plugin_g", "COLOR", "360", "PLAIN", "FINE"},
    {"plugin_d", "COLOR", "720", "GPAPER", "PHOTO"},  {"plugin_d", "MONO", "720", "PLAIN", "SFINE"},
    {"plugin_c", "COLOR", "360", "PLAIN", "STD"},     {"plugin_c", "MONO", "720", "GPAPER", "SPHOTO"},
    {"plugin_c", "COLOR", "720", "RZPHOTO", "SFINE"}, {"plugin_i", "COLOR", "360", "PLAIN", "STD"},
    {"plugin_i", "MONO", "720", "PLAIN", "PHOTO"},
};
constexpr size_t kPluginCount = sizeof kPlugins / sizeof kPlugins[0];

// The jobs of the plug-ins whose pages print.
const std::vector<JobSpec>& Jobs() {
  static const std::vector<JobSpec> jobs = [] {
    std::vector<JobSpec> out;
    for (const JobSpec& s : kAllJobs)
      out.push_back(s);
    return out;
  }();
  return jobs;
}

size_t PluginIndex(const char* name) {
  size_t i = 0;
  while (i < kPluginCount && std::strcmp(kPlugins[i], name) != 0) ++i;
  return i;
}


constexpr int kWidth = 240, kLength = 360, kBand = 24;

// One job, driven one call at a time.
class Job {
 public:
  Job(Plugin& p, const JobSpec& s) : p_(p), spec_(s) {}
  ~Job() {
    if (stream_) std::fclose(stream_);
    std::free(buffer_);
  }

  // The next call of the job; false once the job has ended. A call that fails is recorded.
  bool Step() {
    if (ended_) return false;
    const int colour = spec_.format[0] == 'C';
    const int bytes = colour ? 3 : 1;
    if (step_ == 0) {
      stream_ = open_memstream(&buffer_, &size_);
      LIBPRT_JOB_PARAM j = DefaultJob(stream_);
      j.colorFormat = spec_.format;
      j.resolution = spec_.resolution;
      j.mediaType = spec_.media;
      j.level = spec_.level;
      j.leftMargin = 0;
      j.printAreaWidth = kWidth;
      j.printAreaLength = kLength;
      Check("init", p_.init(&h_, &j));
    } else {
      const int perPage = kLength / kBand + 2;
      const int page = (step_ - 1) / perPage, at = (step_ - 1) % perPage;
      if (page == spec_.pages) {
        Check("end", p_.end(h_));
        ended_ = true;
        return false;
      }
      if (at == 0) {
        const LIBPRT_PAGE_PARAM pp{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
        Check("page init", p_.page_init(h_, &pp));
      } else if (at == perPage - 1) {
        Check("page end", p_.page_end(h_, 0));
      } else {
        // A colour sweep over a grey ramp, different on every page.
        const int top = (at - 1) * kBand;
        std::vector<unsigned char> px(static_cast<size_t>(kWidth) * kBand * bytes);
        for (int y = 0; y < kBand; ++y)
          for (int x = 0; x < kWidth; ++x)
            for (int k = 0; k < bytes; ++k)
              px[(static_cast<size_t>(y) * kWidth + x) * bytes + k] =
                  static_cast<unsigned char>((x * (k + 1) + (top + y) * (3 - k) + 37 * page) % 256);
        const LIBPRT_BAND band{kWidth, kWidth * bytes, kBand, px.data()};
        Check("band", p_.out(h_, &band));
      }
    }
    ++step_;
    return true;
  }

  std::string Bytes() { return MaskTimeStamps(Unmasked()); }
  std::string Unmasked() {
    if (stream_) std::fflush(stream_);
    return std::string(buffer_ ? buffer_ : "", size_);
  }
  const std::string& Failure() const { return failure_; }

 private:
  void Check(const char* what, int rc) {
    if (rc != 0 && failure_.empty()) failure_ = std::string(what) + " returned " + std::to_string(rc);
  }

  Plugin& p_;
  JobSpec spec_;
  int step_ = 0;
  bool ended_ = false;
  LIBPRT_HANDLE* h_ = nullptr;
  FILE* stream_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::string failure_;
};

// Each of the plug-in's jobs, one after the other, in a child process that loads that plug-in alone.
// The bytes of job i come back as a length and the bytes, in job order; a failed job sends nothing.
std::vector<std::string> Alone(const char* plugin) {
  std::vector<std::string> out;
  int fd[2];
  if (pipe(fd) != 0) return out;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    Plugin p(plugin);
    if (!p.ok()) _exit(2);
    for (const JobSpec& s : Jobs()) {
      if (std::string(s.plugin) != plugin) continue;
      Job job(p, s);
      while (job.Step()) {
      }
      const std::string b = job.Failure().empty() ? job.Bytes() : std::string();
      const uint32_t n = static_cast<uint32_t>(b.size());
      if (write(fd[1], &n, sizeof n) != sizeof n || write(fd[1], b.data(), n) != static_cast<ssize_t>(n)) _exit(1);
    }
    close(fd[1]);
    _exit(0);
  }
  close(fd[1]);
  std::string all;
  char chunk[65536];
  for (ssize_t n; (n = read(fd[0], chunk, sizeof chunk)) > 0;) all.append(chunk, static_cast<size_t>(n));
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << plugin << " alone";
  for (size_t at = 0; at + 4 <= all.size();) {
    uint32_t n;
    std::memcpy(&n, all.data() + at, 4);
    out.push_back(all.substr(at + 4, n));
    at += 4 + n;
  }
  return out;
}

TEST(SeveralPlugins, PrintingThroughAllGivesTheBytesOfEachAlone) {
  std::vector<std::string> expected[kPluginCount];
  for (size_t i = 0; i < kPluginCount; ++i) expected[i] = Alone(kPlugins[i]);

  std::vector<std::unique_ptr<Plugin>> plugins;
  for (const char* name : kPlugins) {
    plugins.push_back(std::make_unique<Plugin>(name, RTLD_GLOBAL));
    ASSERT_TRUE(plugins.back()->ok()) << plugins.back()->error();
  }
  std::vector<std::unique_ptr<Job>> jobs;
  for (const JobSpec& s : Jobs()) jobs.push_back(std::make_unique<Job>(*plugins[PluginIndex(s.plugin)], s));
  // Every job one call at a time, in turn, until all have ended.
  for (bool busy = true; busy;) {
    busy = false;
    for (auto& j : jobs) busy = j->Step() || busy;
  }

  size_t next[kPluginCount] = {};
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "job " << i << " through " << Jobs()[i].plugin);
    const size_t which = PluginIndex(Jobs()[i].plugin);
    EXPECT_EQ(jobs[i]->Failure(), "");
    const std::string got = jobs[i]->Bytes();
    EXPECT_GT(got.size(), 10000u);
    ASSERT_LT(next[which], expected[which].size());
    const std::string& alone = expected[which][next[which]++];
    EXPECT_EQ(got.size(), alone.size());
    EXPECT_TRUE(got == alone) << "the bytes differ from those of the plug-in alone";
  }
  EXPECT_EQ(hostEntryCalls, 0) << "plugin_i called the host's functions of its entry points' names";
  // The same settings give streams of their own through plugin_a, plugin_h and plugin_e (plugin_f prints
  // this mode as plugin_e does).
  EXPECT_TRUE(jobs[0]->Bytes() != jobs[1]->Bytes());
  EXPECT_TRUE(jobs[1]->Bytes() != jobs[2]->Bytes());
}

// A stream's time stamp: the date and time of its first remote "TI" (the year in two bytes, high
// first) or else of its first escape-form stamp (the year less 1900), each with its command's name so
// that the two forms never compare equal; empty when it sends neither.
std::string TimeStampOf(const std::string& bytes) {
  const std::string remote("TI\x08\x00\x00", 5), escape("\x1B|\x00\x09\x00\x80\x2A\x2C", 8);
  size_t at = bytes.find(remote);
  if (at != std::string::npos && at + 12 <= bytes.size()) return "TI" + bytes.substr(at + 5, 7);
  at = bytes.find(escape);
  if (at != std::string::npos && at + 14 <= bytes.size()) return "ESC" + bytes.substr(at + 8, 6);
  return "";
}
// A date and time as a stamp of either form.
struct When {
  int year, month, day, hour, minute, second;
};
When WhenOf(const std::tm& t) { return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec}; }
bool Stamped(const std::string& stamp, const When& w) {
  const std::string time{static_cast<char>(w.month), static_cast<char>(w.day), static_cast<char>(w.hour),
                         static_cast<char>(w.minute), static_cast<char>(w.second)};
  return stamp == "TI" + std::string{static_cast<char>(w.year >> 8), static_cast<char>(w.year & 0xFF)} + time ||
         stamp == "ESC" + std::string(1, static_cast<char>(w.year - 1900)) + time;
}

// The printer's time stamp, with all nine loaded into the global scope: plugin_a and plugin_h import the
// host's clock (GetLocalTime, this program's fixed date) and their printer-mode data send no stamp, nor do
// plugin_b's and plugin_g's; every other plug-in stamps from the process's clock, so none shows the host's
// date, whichever plug-in came first. The first plug-in loaded into a process stays first, so each order
// runs in a fresh copy of this program, which names the order (and a file for its answers) in its
// environment.
constexpr char kOrderVariable[] = "LIBPRT_TEST_LOAD_ORDER";

enum class Stamp { None, HostDate, Clock, Other };
// The plug-ins whose printer-mode data send no time stamp: plugin_a and plugin_h, and plugin_b and plugin_g.
const std::set<std::string> kUnstamped = {"plugin_a", "plugin_h", "plugin_b", "plugin_g"};

// Each plug-in of `order`, loaded in that order, stamps a page-less job: what its stamp showed.
std::vector<Stamp> StampsInOrder(const std::vector<std::string>& order) {
  LIBPRT_LOCALTIME host{};
  GetLocalTime(&host);
  const When fixed{host.year, host.month, host.day, host.hour, host.minute, host.second};
  std::vector<std::unique_ptr<Plugin>> loaded;
  for (const std::string& name : order) {
    if (dlopen((std::string(LIBPRT_PLUGIN_DIR) + "/" + name + ".so").c_str(), RTLD_NOW | RTLD_NOLOAD)) return {};
    loaded.push_back(std::make_unique<Plugin>(name, RTLD_GLOBAL));
    if (!loaded.back()->ok()) return {};
  }
  std::vector<Stamp> stamps;
  for (size_t i = 0; i < order.size(); ++i) {
    Job job(*loaded[i], JobSpec{order[i].c_str(), "COLOR", "360", "PLAIN", "STD", 0});
    const std::time_t before = std::time(nullptr);
    while (job.Step()) {
    }
    const std::time_t after = std::time(nullptr);
    const std::string stamp = TimeStampOf(job.Unmasked());
    std::tm b{}, a{};
    localtime_r(&before, &b);
    localtime_r(&after, &a);
    stamps.push_back(!job.Failure().empty()         ? Stamp::Other
                     : stamp.empty()                ? Stamp::None
                     : Stamped(stamp, fixed)        ? Stamp::HostDate
                     : Stamped(stamp, WhenOf(b)) || Stamped(stamp, WhenOf(a)) ? Stamp::Clock
                                                    : Stamp::Other);
  }
  return stamps;
}

TEST(SeveralPlugins, TimeStampsKeepTheirSourceWhicheverPluginCameFirst) {
  if (const char* named = std::getenv(kOrderVariable)) {
    // "name,name,...;answer file"
    std::string rest = named;
    const size_t semicolon = rest.find(';');
    const std::string answers = rest.substr(semicolon + 1);
    rest = rest.substr(0, semicolon);
    std::vector<std::string> order;
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      order.push_back(rest.substr(0, comma));
      rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    std::string out;
    for (Stamp s : StampsInOrder(order)) out.push_back(static_cast<char>('0' + static_cast<int>(s)));
    FILE* f = std::fopen(answers.c_str(), "w");
    const bool written = f && std::fputs(out.c_str(), f) >= 0 && std::fclose(f) == 0;
    std::fflush(nullptr);
    _exit(written ? 0 : 1);
  }
  std::vector<std::string> forward(std::begin(kPlugins), std::end(kPlugins));
  std::vector<std::string> backward(forward.rbegin(), forward.rend());
  for (const std::vector<std::string>& order : {forward, backward}) {
    std::string names;
    for (const std::string& n : order) names += (names.empty() ? "" : ",") + n;
    SCOPED_TRACE(names);
    char answers[] = "/tmp/libprt_stamps_XXXXXX";
    const int fd = mkstemp(answers);
    ASSERT_GE(fd, 0);
    close(fd);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv(kOrderVariable, (names + ";" + answers).c_str(), 1);
      execl("/proc/self/exe", "two_plugins", "--gtest_filter=SeveralPlugins.TimeStampsKeepTheirSourceWhicheverPluginCameFirst",
            static_cast<char*>(nullptr));
      _exit(65);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    char got[16] = {};
    FILE* f = std::fopen(answers, "r");
    const size_t n = f ? std::fread(got, 1, sizeof got - 1, f) : 0;
    if (f) std::fclose(f);
    std::remove(answers);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program could not run the order";
    ASSERT_EQ(n, order.size()) << "a plug-in was loaded before its turn, or did not load";
    for (size_t i = 0; i < order.size(); ++i) {
      const bool none = kUnstamped.count(order[i]) != 0;
      EXPECT_EQ(got[i] - '0', static_cast<int>(none ? Stamp::None : Stamp::Clock)) << order[i];
    }
  }
}

// plugin_i's jobs, through libprt_* and through its C-level entry points, answer with its own code while
// the host's functions of the same names come first in the global scope.
TEST(SeveralPlugins, HostFunctionsNamedLikePluginIEntryPointsCaptureNothing) {
  ASSERT_EQ(dlsym(RTLD_DEFAULT, "InitJob"), reinterpret_cast<void*>(&InitJob)) << "the host's name comes first";
  Plugin p("plugin_i", RTLD_GLOBAL);
  ASSERT_TRUE(p.ok()) << p.error();
  hostEntryCalls = 0;
  // Two jobs open at once, their calls in turn.
  Job job(p, JobSpec{"plugin_i", "COLOR", "360", "PLAIN", "STD"});
  Job mono(p, JobSpec{"plugin_i", "MONO", "720", "PLAIN", "PHOTO"});
  for (bool busy = true; busy;) {
    const bool first = job.Step(), second = mono.Step();
    busy = first || second;
  }
  for (Job* j : {&job, &mono}) {
    EXPECT_EQ(j->Failure(), "");
    EXPECT_FALSE(j->Bytes().empty());
  }

  void* so = dlopen((std::string(LIBPRT_PLUGIN_DIR) + "/plugin_i.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(so, nullptr);
  // The entry points' own parameter types: a call through any other function type is undefined.
  using InitJobFn = int (*)(plugin_i::CTarn**, const void*, tagOPTION*);
  using DestroyJobFn = int (*)(plugin_i::CTarn*);
  auto initJob = reinterpret_cast<InitJobFn>(dlsym(so, "InitJob"));
  auto destroyJob = reinterpret_cast<DestroyJobFn>(dlsym(so, "DestroyJob"));
  ASSERT_TRUE(initJob && destroyJob);
  ASSERT_NE(reinterpret_cast<void*>(initJob), reinterpret_cast<void*>(&InitJob));
  unsigned char record[128] = {};  // version 0: refused
  alignas(8) unsigned char options[64] = {};
  auto* out = reinterpret_cast<plugin_i::CTarn*>(options);
  EXPECT_EQ(initJob(&out, record, reinterpret_cast<tagOPTION*>(options)), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(destroyJob(nullptr), -5);
  dlclose(so);
  EXPECT_EQ(hostEntryCalls, 0);
}

}  // namespace
