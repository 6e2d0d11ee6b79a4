// plugin_i's engines with every allocation refused in turn, on the service layer's fault-injection
// copy: the derivation of its printer parameters through the command-table chains, and its weave on
// two parameter sets from the open through a page to the close. A refusal fails with the engine's code
// (the chains throw "Memory Allocation Exception"; the weave refuses the open or fails the page with a
// status) and nothing stays allocated; a page that does not fail prints what it prints without the
// refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_hook.h"
#include "job_support.h"
#include "messages.h"
#include "printer_param.h"
#include "weave_fixture.h"
#include "weave_sets.h"

namespace {

TEST(PluginIEngineAllocation, CommandTableChains) {
  // Colour and mono, woven and not, high speed, media of each paper class, a forced colour row.
  const itest::Job jobs[] = {
      {"180", "DRAFT", "PLAIN", "COLOR", "OFF", "ON"}, {"360", "STD", "PLAIN", "COLOR", "ON"},
      {"720", "SPHOTO", "RZPHOTO"},                   {"360", "FINE", "OHP"},
      {"720", "PHOTO", "PLAIN", "MONO"},              {"720", "SFINE", "RZPHOTO", "MONO"},
  };
  for (const itest::Job& j : jobs) {
    const std::string what = std::string(j.resolution) + " " + j.level + " " + j.media + " " + j.format;
    const plugin_i::tagPRTSTRUCT3 rec = itest::Record(j);
    PrtFaultReset();
    { const plugin_i::CPrinterParam whole(&rec); }
    const long count = PrtFaultAllocations();
    EXPECT_GT(count, 5) << what;
    EXPECT_EQ(PrtFaultLiveBlocks(), 0) << what;
    for (long n = 1; n <= count; ++n) {
      PrtFaultReset();
      PrtFaultFailAllocation(n, 0);
      EXPECT_EQ(itest::Thrown([&] { plugin_i::CPrinterParam p(&rec); }), kMemoryAllocationException)
          << what << ": allocation " << n << " of " << count;
      EXPECT_EQ(PrtFaultLiveBlocks(), 0) << what << ": allocation " << n << " of " << count;
    }
  }
  PrtFaultReset();
}

TEST(PluginIEngineAllocation, WeaveOpenPageAndClose) {
  const ZB_OPS& ops = plugin_i::kWeaveOps;
  const TestTables tables(plugin_i::weave_table_entries, plugin_i::kWeaveTableCount);
  // A woven colour row (two sets), a woven mono row and an unwoven mono row (block mode).
  struct Row {
    int table;
    bool woven;
  };
  for (const Row want : {Row{1102, true}, Row{1101, true}, Row{1101, false}}) {
    const std::vector<int16_t> rows = tables.Copy(want.table);
    const int16_t* x = nullptr;
    for (int r = 0; r < rows[0] && !x; ++r)
      if ((rows[1 + 13 * r + 3] == 1) == want.woven) x = &rows[1 + 13 * r];
    ASSERT_NE(x, nullptr) << want.table << (want.woven ? " woven" : " unwoven");
    PageSpec s;
    s.pageLength = 200;
    s.colorDef = want.table == 1101 ? ZB_COLOR_MONO : ZB_COLOR_CMYK;
    s.paper = x[0];
    s.hRes = static_cast<uint16_t>(x[1]);
    s.vRes = static_cast<uint16_t>(x[2]);
    s.option = ZB_OPT_DEFAULT_THRESHOLD | (want.woven ? uint32_t{ZB_OPT_WEAVE} : 0u) | (x[7] == 2 ? uint32_t{ZB_OPT_TWO_BITS} : 0u);
    const Rasters rasters = RandomRasters(s, 5);
    const std::string what = std::to_string(want.table) + " " + std::to_string(s.hRes) + "x" + std::to_string(s.vRes);

    PrtFaultReset();
    TestHost whole(&tables.profile);
    UNI_ZB_GLOBAL* g = Open(s, &whole.host, &ops);
    ASSERT_NE(g, nullptr) << what;
    const long opening = PrtFaultAllocations();
    ASSERT_TRUE(WritePage(g, s, rasters)) << what;
    ZbEnd(g);
    const long count = PrtFaultAllocations();
    EXPECT_EQ(PrtFaultLiveBlocks(), 0) << what;
    EXPECT_GT(opening, 3) << what;
    for (long n = 1; n <= count; ++n) {
      const std::string at = what + ": allocation " + std::to_string(n) + " of " + std::to_string(count);
      PrtFaultReset();
      PrtFaultFailAllocation(n, 0);
      TestHost th(&tables.profile);
      g = Open(s, &th.host, &ops);
      if (!g) {
        EXPECT_LE(n, opening) << at;
      } else {
        EXPECT_GT(n, opening) << at << ": the open did not fail";
        if (!WritePage(g, s, rasters)) {
          EXPECT_NE(g->status.error, 0) << at << ": the page failed without a status";
        } else {
          EXPECT_EQ(th.capture.bytes, whole.capture.bytes) << at << ": the page printed otherwise";
        }
        ZbEnd(g);
      }
      EXPECT_EQ(PrtFaultLiveBlocks(), 0) << at;
    }
  }
  PrtFaultReset();
}

}  // namespace
