#include <ctime>

#include "ht2_engine.h"
#include "plugin_b.h"
#include "plugin_b_luts.h"
#include "weave_rev.h"

namespace plugin_b {
namespace {
// The printer's time stamp from the process's own clock and time zone; an unreadable clock gives a
// zeroed record.
void LocalTime(LIBPRT_LOCALTIME* t) {
  *t = LIBPRT_LOCALTIME{};
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &tm)) return;
  t->year = static_cast<uint16_t>(tm.tm_year + 1900);
  t->month = static_cast<uint16_t>(tm.tm_mon + 1);
  t->dayOfWeek = static_cast<uint16_t>(tm.tm_wday);
  t->day = static_cast<uint16_t>(tm.tm_mday);
  t->hour = static_cast<uint16_t>(tm.tm_hour);
  t->minute = static_cast<uint16_t>(tm.tm_min);
  t->second = static_cast<uint16_t>(tm.tm_sec);
}

constexpr ModelProfile MakeProfile() {
  ModelProfile p{};
  p.name = "plugin_b";
  p.keywordLists = master_param_list;
  p.colourModes = &colour_print_modes;
  p.monoModes = &mono_print_modes;
  p.luts = {lut_entries, kLutEntryCount};
  p.modeData = {mode_data_resources, kModeDataResourceCount};
  p.weaveTables = {weave_table_entries, kWeaveTableCount};
  p.halftoneHeader = {2001, plugin_a::halftone_header, plugin_a::kHalftoneHeaderSize};
  p.keepsHighResOnTractorBin = false;
  p.localTime = LocalTime;
  p.remoteTimeStamp = true;
  p.duplexWhateverOptionBit13 = true;
  p.halftoneEngine = &halftone_engine;
  p.weaveOps = &kWeaveOps;
  return p;
}
}  // namespace

constexpr ModelProfile profile = MakeProfile();
}  // namespace plugin_b
