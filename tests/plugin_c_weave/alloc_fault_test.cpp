// Every allocation of the segmented engine's set-up refused in turn: the open fails with a null state
// and every block taken before is freed. Linked with the service layer's fault-injection copy.
#include <gtest/gtest.h>

#include "fault_hook.h"
#include "seg_fixture.h"

using namespace plugin_c;

TEST(SegAllocFaults, EveryRefusedAllocationFailsTheOpenCleanly) {
  struct Case {
    const char* what;
    std::vector<int16_t> row;  // print-mode row; empty: plugin_a's row 75 with extended row 41
    uint32_t option;
  };
  const uint32_t two = ZB_OPT_WEAVE | ZB_OPT_TWO_BITS;
  const Case cases[] = {
      {"split nozzles and mask patterns", {7, 7, 0, 0, -4, 2, -1, 2, -4, -1, 100, -1, 1, -1}, two},
      {"an extended weave", {}, two},
  };
  for (const Case& c : cases) {
    SegTables t;
    SegIndexRow row;
    SegJob job;
    job.option = c.option;
    if (c.row.empty()) {
      row.mode = 75;
      row.hRes = job.hRes = 480;
      row.vRes = job.vRes = 240;
      row.ext = 41;
      job.printable = 600;
    } else {
      row.mode = t.AddModeRow(c.row);
    }
    t.mono = t.colour = {row};
    t.SetIndexRows();
    TestHost host(nullptr);
    PrtFaultReset();
    SegState* g = OpenSeg(t, job, &host);
    ASSERT_NE(g, nullptr) << c.what;
    const long n = PrtFaultAllocations();
    EXPECT_GT(n, 10) << c.what;
    ZbEnd(g);
    EXPECT_EQ(PrtFaultLiveBlocks(), 0) << c.what;
    for (long i = 1; i <= n; ++i) {
      PrtFaultReset();
      PrtFaultFailAllocation(i, 0);
      EXPECT_EQ(OpenSeg(t, job, &host), nullptr) << c.what << ": allocation " << i << " of " << n;
      EXPECT_EQ(PrtFaultLiveBlocks(), 0) << c.what << ": allocation " << i << " of " << n;
    }
    PrtFaultReset();
  }
}
