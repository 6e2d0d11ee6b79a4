/*
 * Fills a LIBPRT_LOCALTIME with the current local date and time; every field stays zero when the
 * clock or the conversion fails.
 */
#include <ctime>

#include "plugin_b.h"

namespace plugin_b {
void LocalTime(LIBPRT_LOCALTIME* t) {
  *t = LIBPRT_LOCALTIME{};
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &tm)) return;
  // tm counts years from 1900 and months from 0.
  t->year = static_cast<uint16_t>(tm.tm_year + 1900);
  t->month = static_cast<uint16_t>(tm.tm_mon + 1);
  t->dayOfWeek = static_cast<uint16_t>(tm.tm_wday);
  t->day = static_cast<uint16_t>(tm.tm_mday);
  t->hour = static_cast<uint16_t>(tm.tm_hour);
  t->minute = static_cast<uint16_t>(tm.tm_min);
  t->second = static_cast<uint16_t>(tm.tm_sec);
}
}  // namespace plugin_b
