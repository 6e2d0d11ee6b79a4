// plugin_i through dlopen: refusals at libprt_init and at its C-level job entry points. Its job object
// opens no job yet, so a job that passes the look-up ends with 4 and a handle that libprt_end releases.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <string>

#include "plugin.h"

namespace plugin_i {
class CTarn;
}
struct tagOPTION;

namespace {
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

int Init(const Plugin& p, const Keywords& k) {
  LIBPRT_JOB_PARAM job{nullptr, k.size, k.format, k.resolution, k.highSpeed, k.bin, k.media, k.level,
                       42,      42,     2976,     4209,         2892,        4000,  k.weave};
  LIBPRT_HANDLE* h = reinterpret_cast<LIBPRT_HANDLE*>(&job);  // must be replaced
  const int code = p.init(&h, &job);
  if (code == LIBPRT_UNSUPPORTED) {
    EXPECT_EQ(h, nullptr) << k.name << ": no handle handed out";
  } else if (h) {
    EXPECT_EQ(p.end(h), LIBPRT_FAILED) << k.name << ": no job to end";
  }
  return code;
}

TEST(PluginI, RefusesEveryUnknownKeywordAndClosedRow) {
  Plugin p("plugin_i");
  ASSERT_TRUE(p.ok()) << p.error();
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

  // Past the look-up: the job object, which opens no job yet.
  Keywords draft{"draft with high speed"};
  draft.resolution = "180";
  draft.level = "DRAFT";
  draft.highSpeed = "ON";
  EXPECT_EQ(Init(p, draft), LIBPRT_FAILED);
  EXPECT_EQ(Init(p, Keywords{"plain std"}), LIBPRT_FAILED);
}

TEST(PluginI, JobEntryPointsRefuseOldRecordsAndNoJob) {
  Plugin p("plugin_i");
  ASSERT_TRUE(p.ok()) << p.error();
  void* so = dlopen((std::string(LIBPRT_PLUGIN_DIR) + "/plugin_i.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(so, nullptr);
  // The entry points' own parameter types: a call through any other function type is undefined.
  using InitJobFn = int (*)(plugin_i::CTarn**, const void*, tagOPTION*);
  using DestroyJobFn = int (*)(plugin_i::CTarn*);
  auto initJob = reinterpret_cast<InitJobFn>(dlsym(so, "InitJob"));
  auto resetJob = reinterpret_cast<InitJobFn>(dlsym(so, "ResetJob"));
  auto destroyJob = reinterpret_cast<DestroyJobFn>(dlsym(so, "DestroyJob"));
  ASSERT_TRUE(initJob && resetJob && destroyJob);
  unsigned char record[128] = {};  // version 0
  alignas(8) unsigned char options[64] = {};
  auto* opts = reinterpret_cast<tagOPTION*>(options);
  auto* job = reinterpret_cast<plugin_i::CTarn*>(options);
  EXPECT_EQ(initJob(&job, record, opts), -1);
  EXPECT_EQ(job, nullptr);
  EXPECT_EQ(resetJob(&job, record, opts), -1);
  record[0] = 3;
  EXPECT_EQ(resetJob(&job, record, opts), -5);
  EXPECT_EQ(destroyJob(nullptr), -5);
  dlclose(so);
}
}  // namespace
