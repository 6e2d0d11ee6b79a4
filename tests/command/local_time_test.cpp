// plugin_b's own local time for the printer's time stamp: the process's clock in its time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "plugin_b.h"

namespace {

// The record read back as seconds since the epoch, as if its fields were UTC.
long long AsUtcSeconds(const LIBPRT_LOCALTIME& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  return static_cast<long long>(timegm(&tm));
}

TEST(PluginBLocalTime, WithinASecondOfTheClockInTheProcesssZone) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  // UTC, and a zone five hours east of it: the record follows the zone.
  for (const auto& zone : {std::make_pair("UTC0", 0), std::make_pair("XST-5", 5 * 3600)}) {
    SCOPED_TRACE(zone.first);
    setenv("TZ", zone.first, 1);
    tzset();
    const long long before = static_cast<long long>(std::time(nullptr));
    LIBPRT_LOCALTIME t{};
    plugin_b::profile.localTime(&t);
    const long long after = static_cast<long long>(std::time(nullptr));
    const long long at = AsUtcSeconds(t) - zone.second;
    EXPECT_GE(at, before);
    EXPECT_LE(at, after + 1);
    EXPECT_EQ(t.milliseconds, 0);
    std::tm tm{};
    const std::time_t now = static_cast<std::time_t>(at + zone.second);
    gmtime_r(&now, &tm);
    EXPECT_EQ(t.dayOfWeek, tm.tm_wday);
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
