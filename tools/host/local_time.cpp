// Built with default visibility: the program exports GetLocalTime to the plug-ins it loads.
#include "local_time.h"

#include <ctime>

namespace {
// GetLocalTime takes no context, so the one choice it depends on is process-wide: set once from the
// command line before any plug-in is loaded, and only read after that.
bool reportFixedTime = false;
}  // namespace

#pragma GCC visibility push(hidden)
namespace host {

LIBPRT_LOCALTIME fixedLocalTime() {
  LIBPRT_LOCALTIME t{};
  t.year = 2000;
  t.month = 1;
  t.dayOfWeek = 6;
  t.day = 1;
  t.hour = 12;
  return t;
}

void useFixedLocalTime(bool fixed) { reportFixedTime = fixed; }

}  // namespace host
#pragma GCC visibility pop

extern "C" void GetLocalTime(LIBPRT_LOCALTIME* time) {
  if (!time) return;
  if (reportFixedTime) {
    *time = host::fixedLocalTime();
    return;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  time->year = static_cast<uint16_t>(local.tm_year + 1900);
  time->month = static_cast<uint16_t>(local.tm_mon + 1);
  time->dayOfWeek = static_cast<uint16_t>(local.tm_wday);  // 0 Sunday
  time->day = static_cast<uint16_t>(local.tm_mday);
  time->hour = static_cast<uint16_t>(local.tm_hour);
  time->minute = static_cast<uint16_t>(local.tm_min);
  time->second = static_cast<uint16_t>(local.tm_sec);
  time->milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
}
