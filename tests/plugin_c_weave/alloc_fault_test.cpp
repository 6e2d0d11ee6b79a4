// Every allocation of the segmented engine's set-up refused in turn: the open fails with a null state
// and every block taken before is freed. Linked with the service layer's fault-injection copy.
#include <gtest/gtest.h>

#include <string>

#include "fault_hook.h"
#include "seg_fixture.h"

using namespace plugin_c;

namespace {

void ExpectEveryRefusalFailsTheOpen(const SegTables& t, const SegJob& job, const std::string& what) {
  TestHost host(nullptr);
  PrtFaultReset();
  SegState* g = OpenSeg(t, job, &host);
  ASSERT_NE(g, nullptr) << what;
  const long n = PrtFaultAllocations();
  EXPECT_GT(n, 10) << what;
  ZbEnd(g);
  EXPECT_EQ(PrtFaultLiveBlocks(), 0) << what;
  for (long i = 1; i <= n; ++i) {
    PrtFaultReset();
    PrtFaultFailAllocation(i, 0);
    EXPECT_EQ(OpenSeg(t, job, &host), nullptr) << what << ": allocation " << i << " of " << n;
    EXPECT_EQ(PrtFaultLiveBlocks(), 0) << what << ": allocation " << i << " of " << n;
  }
  PrtFaultReset();
}

}  // namespace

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
    ExpectEveryRefusalFailsTheOpen(t, job, c.what);
  }
}

// The modes the generated test set adds: segment mode (a block of print modes by segment of the page),
// mode select, and roll paper.
TEST(SegAllocFaults, SegmentModeAndModeSelectRowsFailTheOpenCleanly) {
  const SegTables t = GeneratedSegTables("plugin_c_test");
  int tried = 0;
  for (int id : {1101, 1102}) {
    const std::vector<int16_t> w = t.Copy(id);
    for (int r = 0; r < w[0]; ++r) {
      const int16_t* x = &w[static_cast<size_t>(1 + 13 * r)];
      const int16_t type = x[4];
      const bool segment = type == -8 || type == 8 || type == 9, select = type == 5 || type == 9;
      if (!segment && !select && x[11] != 1) continue;
      SegJob job;
      job.colorDef = id == 1101 ? ZB_COLOR_MONO : ZB_COLOR_CMYK;
      job.hRes = static_cast<uint16_t>(x[1]);
      job.vRes = static_cast<uint16_t>(x[2]);
      job.paper = x[0] < 0 ? 0 : x[0];
      job.option = ZB_OPT_DEFAULT_THRESHOLD | (x[3] ? uint32_t{ZB_OPT_WEAVE} : 0u) |
                   (x[7] == 2 ? uint32_t{ZB_OPT_TWO_BITS} : 0u) | (segment ? uint32_t{ZB_OPT_SEGMENT_MODE} : 0u) |
                   (select ? uint32_t{ZB_OPT_MODE_SELECT} : 0u) | (x[11] == 1 ? uint32_t{ZB_OPT_CONTINUOUS} : 0u);
      if (x[9] >= 0) job.printable = job.pageLength + 200;
      ExpectEveryRefusalFailsTheOpen(t, job, std::to_string(id) + " row " + std::to_string(r));
      tried += segment;
    }
  }
  EXPECT_GT(tried, 0);  // the set has segment-mode rows
}
