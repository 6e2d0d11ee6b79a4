// Helpers of plugin_i's job tests: settings records resolved from host keywords as libprt_init resolves
// them, and a table directory whose tables a test overrides.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cmd_tables.h"
#include "plugin_i.h"
#include "print_record.h"

namespace itest {

struct Job {
  const char* resolution = "360";
  const char* level = "STD";
  const char* media = "PLAIN";
  const char* format = "COLOR";
  const char* weave = "OFF";
  const char* highSpeed = "OFF";
};

// The version-3 record libprt_init would hand the job object, with `ex` ORed into the ex word.
inline plugin_i::tagPRTSTRUCT3 Record(const Job& j, int32_t ex = 0) {
  LIBPRT_JOB_PARAM p{nullptr, "A4", j.format, j.resolution, j.highSpeed, "AUTO", j.media, j.level,
                     42,      42,   2976,     4209,         2892,        4000,   j.weave};
  ::tagPRTSTRUCT3 s{};
  const PRINT_MODE_ROW* row = nullptr;
  EXPECT_EQ(plugin_i::resolve_job(&plugin_i::profile, &p, &s, &row), 0)
      << j.resolution << " " << j.level << " " << j.media << " " << j.format;
  plugin_i::tagPRTSTRUCT3 r{};
  r.common = s;
  r.common.version = 3;
  r.common.exFlags |= ex;
  r.colourKey = s.prtFormat;
  return r;
}

// The shipped tables, with the ones a test sets in their place.
inline std::map<int, std::vector<int16_t>>& Overrides() {
  static std::map<int, std::vector<int16_t>> tables;
  return tables;
}
inline plugin_i::CMD_TABLE TestTables(int id) {
  const auto it = Overrides().find(id);
  if (it != Overrides().end()) return {it->second.data(), static_cast<int>(it->second.size())};
  return plugin_i::FindCmdTable(id);
}
// Chain `id` as links of literal (key, value) pairs, the links numbered from `spare` on.
inline void SetChain(int id, const std::vector<std::pair<int16_t, int16_t>>& pairs, int spare) {
  int at = id;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const int next = i + 1 < pairs.size() ? spare + static_cast<int>(i) : -1;
    Overrides()[at] = {pairs[i].first, pairs[i].second, static_cast<int16_t>(next)};
    at = next;
  }
}

// The message a call throws; empty when it throws none.
template <typename F>
std::string Thrown(F f) {
  try {
    f();
  } catch (const char* m) {
    return m;
  }
  return "";
}

}  // namespace itest
