// Each plug-in exports only its entry points and needs nothing but libc.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <set>
#include <string>

namespace {
std::string Capture(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
  return out;
}

const char* const kPlugins[] = {"plugin_a", "plugin_h", "plugin_b", "plugin_i", "plugin_e", "plugin_f", "plugin_g", "plugin_d", "plugin_c"};

// What each plug-in exports: the entry points, plugin_c's and plugin_i's band with an attribute plane,
// and plugin_i's C-level job entry points beside them.
std::set<std::string> Exports(const std::string& name) {
  std::set<std::string> names = {"libprt_init", "libprt_page_init", "libprt_out", "libprt_page_end", "libprt_end"};
  if (name == "plugin_c" || name == "plugin_i") names.insert("libprt_out_at");
  if (name == "plugin_i")
    names.insert({"InitJob", "InitPage", "BandOut", "TerminatePage", "TerminatePageEx", "DestroyJob", "ResetJob"});
  return names;
}
}  // namespace

TEST(Link, OnlyLibcIsNeeded) {
#if defined(LIBPRT_SANITIZE)
  GTEST_SKIP() << "sanitizer builds link their runtime";
#endif
  for (const char* name : kPlugins) {
    const std::string so = std::string(LIBPRT_PLUGIN_DIR) + "/" + name + ".so";
    const std::string dyn = Capture("readelf -d " + so);
    ASSERT_FALSE(dyn.empty()) << so;
    std::set<std::string> needed;
    std::istringstream lines(dyn);
    for (std::string line; std::getline(lines, line);) {
      const size_t open = line.find('['), close = line.rfind(']');
      if (line.find("(NEEDED)") != std::string::npos && open != std::string::npos && close > open)
        needed.insert(line.substr(open + 1, close - open - 1));
    }
    EXPECT_EQ(needed, std::set<std::string>{"libc.so.6"}) << name;
  }
}

TEST(Link, OnlyTheEntryPointsAreExported) {
  for (const char* name : kPlugins) {
    const std::string so = std::string(LIBPRT_PLUGIN_DIR) + "/" + name + ".so";
    const std::string syms = Capture("nm -D --defined-only " + so);
    ASSERT_FALSE(syms.empty()) << so;
    std::set<std::string> exported;
    // nm lines: address, type letter, name.
    std::istringstream lines(syms);
    for (std::string address, type, symbol; lines >> address >> type >> symbol;) exported.insert(symbol);
    EXPECT_EQ(exported, Exports(name)) << name;
  }
}

// plugin_b, plugin_g and plugin_d keep their own clock: they import no local-time function from their host.
TEST(Link, OwnClockImportsNoLocalTime) {
  for (const char* name : {"plugin_b", "plugin_g", "plugin_d"}) {
    const std::string so = std::string(LIBPRT_PLUGIN_DIR) + "/" + name + ".so";
    const std::string undefined = Capture("nm -D --undefined-only " + so);
    ASSERT_FALSE(undefined.empty()) << so;
    EXPECT_EQ(undefined.find("GetLocalTime"), std::string::npos) << name << ": " << undefined;
    EXPECT_NE(undefined.find("localtime_r"), std::string::npos) << name << ": " << undefined;
  }
}
