// Whole pages through the dlopen'd plugin_a: every row of both print-mode tables sets up a page, takes
// bands and ends the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plugin.h"
#include "plugin_a.h"

namespace {

const char* Keyword(int list, int value) {
  for (const CONV_ENTRY* e = plugin_a::master_param_list[list]; e && e->name; ++e)
    if (e->value == value) return e->name;
  return nullptr;
}

}  // namespace

TEST(PluginAPages, EveryPrintModeRowPrintsAPage) {
  Plugin plugin("plugin_a");
  ASSERT_TRUE(plugin.ok()) << plugin.error();
  for (const char* format : {"COLOR", "MONO"}) {
    const PRINT_MODE_TABLE& table =
        format[0] == 'C' ? *plugin_a::profile.colourModes : *plugin_a::profile.monoModes;
    for (int r = 0; r < table.count; ++r) {
      const PRINT_MODE_ROW& row = table.rows[r];
      SCOPED_TRACE(testing::Message() << format << " row " << r);
      FILE* stream = std::tmpfile();
      ASSERT_NE(stream, nullptr);
      LIBPRT_JOB_PARAM job = DefaultJob(stream);
      const std::string resolution = std::to_string(row.srcRes);
      job.colorFormat = format;
      job.resolution = resolution.c_str();
      job.mediaType = Keyword(LIST_MEDIA_TYPE, row.mediaType);
      job.level = Keyword(LIST_LEVEL, row.level);
      job.highSpeed = row.speedGate == 1 ? "ON" : "OFF";
      job.printAreaWidth = 203;
      job.printAreaLength = 400;  // long enough for every weave's header and footer phases
      LIBPRT_HANDLE* h = nullptr;
      ASSERT_EQ(plugin.init(&h, &job), 0);
      const int bytes = format[0] == 'C' ? 3 : 1;
      for (const char* mode : {"PHOTO", "GRAPH", "NONE"}) {
        SCOPED_TRACE(mode);
        const LIBPRT_PAGE_PARAM page{mode, "ED", {0, 0, 0, 0, 0, 0}};
        ASSERT_EQ(plugin.page_init(h, &page), 0);
        for (int b = 0; b < 2; ++b) {
          // A grey ramp, rewritten in place by the plug-in, so made afresh for every band.
          std::vector<unsigned char> px(static_cast<size_t>(203) * 16 * bytes);
          for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>((i / bytes) % 203 + 26);
          const LIBPRT_BAND band{203, 203 * bytes, 16, px.data()};
          ASSERT_EQ(plugin.out(h, &band), 0);
        }
        ASSERT_EQ(plugin.page_end(h, 0), 0);
      }
      EXPECT_EQ(plugin.end(h), 0);
      EXPECT_GT(std::ftell(stream), 0);
      std::fclose(stream);
    }
  }
}
