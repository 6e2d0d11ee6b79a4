// --list-modes asks the plug-in; its answer must be exactly what the print-mode tables allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "driver.h"
#include "plugin_a.h"
#include "plugin_h.h"
#include "probe.h"

namespace {

// Equality and ordering compare all six strings, so two sorted vectors of modes can be compared
// whole.
struct Mode {
  std::string format, resolution, mediaType, level, highSpeed, halftones;
  bool operator<(const Mode& o) const { return key() < o.key(); }
  bool operator==(const Mode& o) const { return key() == o.key(); }
  std::tuple<std::string, std::string, std::string, std::string, std::string, std::string> key() const {
    return std::tie(format, resolution, mediaType, level, highSpeed, halftones);
  }
};

// Googletest calls this to print a Mode in failure messages.
void PrintTo(const Mode& m, std::ostream* os) {
  *os << m.format << " " << m.resolution << " " << m.mediaType << " " << m.level << " " << m.highSpeed << " ["
      << m.halftones << "]";
}

// Scans a list ended by a null name. "?" for a missing list or an absent value makes a bad table
// value show up as a mismatch.
const char* keyword(const CONV_ENTRY* const* lists, int list, int value) {
  for (const CONV_ENTRY* e = lists[list]; e && e->name; ++e)
    if (e->value == value) return e->name;
  return "?";
}

// What the tables promise: a job opens when some row matches media type, resolution and level and its
// speed gate lets the high-speed setting through; the first such row decides the halftones.
std::vector<Mode> fromTables(const ModelProfile& profile) {
  const CONV_ENTRY* const* lists = profile.keywordLists;
  const PRINT_MODE_TABLE& colour = *profile.colourModes;
  const PRINT_MODE_TABLE& mono = *profile.monoModes;
  std::vector<Mode> modes;
  for (const PRINT_MODE_TABLE* table : {&colour, &mono})
    for (int i = 0; i < table->count; ++i) {
      const PRINT_MODE_ROW& r = table->rows[i];
      for (const char* speed : {"OFF", "ON"}) {
        const bool high = std::string(speed) == "ON";
        // speedGate 0 admits only OFF and 1 only ON; any other value admits both.
        if ((r.speedGate == 0 && high) || (r.speedGate == 1 && !high)) continue;
        // Only bit value 2 of the mask is modelled, as "ED"; any other bits give no halftone.
        Mode m{table == &colour ? "COLOR" : "MONO", std::to_string(r.srcRes), keyword(lists, LIST_MEDIA_TYPE, r.mediaType),
               keyword(lists, LIST_LEVEL, r.level), speed, r.halftoneMask & 2 ? "ED" : ""};
        // The first row wins: a later row with the same five keywords is skipped, halftones
        // included, and colour rows are checked before mono rows.
        const bool earlier = std::any_of(modes.begin(), modes.end(), [&](const Mode& o) {
          return o.format == m.format && o.resolution == m.resolution && o.mediaType == m.mediaType &&
                 o.level == m.level && o.highSpeed == m.highSpeed;
        });
        if (!earlier) modes.push_back(m);
      }
    }
  std::sort(modes.begin(), modes.end());
  return modes;
}

std::vector<Mode> fromPlugin(const std::string& name) {
  std::string error;
  // EXPECT rather than ASSERT, since ASSERT cannot return a vector; an empty result on failure
  // then fails the comparison too.
  std::unique_ptr<host::Plugin> plugin = host::Plugin::load(std::string(LIBPRT_PLUGIN_DIR) + "/" + name + ".so", error);
  EXPECT_TRUE(plugin) << error;
  std::vector<Mode> modes;
  if (!plugin) return modes;
  host::Options base;
  base.plugin = name;
  for (const host::PrintMode& p : host::findPrintModes(plugin->api(), base, true)) {
    std::string halftones;
    // Names are joined with single spaces, the same form fromTables builds.
    for (const std::string& h : p.halftones) halftones += (halftones.empty() ? "" : " ") + h;
    const host::ModeKeywords& k = p.keywords;
    modes.push_back({k.format, k.resolution, k.mediaType, k.level, k.highSpeed, halftones});
  }
  std::sort(modes.begin(), modes.end());
  return modes;
}

}  // namespace

TEST(HostListModes, FindsExactlyTheCombinationsThePrintModeTablesOpen) {
  const std::vector<Mode> a = fromPlugin("plugin_a");
  EXPECT_EQ(a, fromTables(plugin_a::profile));
  const std::vector<Mode> h = fromPlugin("plugin_h");
  EXPECT_EQ(h, fromTables(plugin_h::profile));
  // plugin_h has the 1440 x 720 modes, plugin_a has not.
  const Mode glossyPhoto{"COLOR", "720", "GPAPER", "PHOTO", "OFF", "ED"};
  EXPECT_EQ(std::count(a.begin(), a.end(), glossyPhoto), 0);
  EXPECT_EQ(std::count(h.begin(), h.end(), glossyPhoto), 1);
}
