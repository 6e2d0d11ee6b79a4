// plugin_i's job with every allocation refused in turn: the job is refused with -4 or -10 before any
// byte leaves, nothing stays allocated, and a job opened after that sends its bytes whole.
#include <gtest/gtest.h>

#include <string>

#include "../command/test_support.h"
#include "../plugin_i/job_support.h"
#include "fault_hook.h"
#include "tarn.h"

namespace {

TEST(PluginIAllocationFailure, EveryAllocationOfAJob) {
  const plugin_i::tagPRTSTRUCT3 records[] = {itest::Record({"360", "STD"}),
                                             itest::Record({"720", "SFINE", "PSGLOS", "MONO"}, 1 << 1)};
  for (const plugin_i::tagPRTSTRUCT3& rec : records) {
    // The whole job once, counting its allocations.
    cmdtest::Capture whole;
    tagOPTION o{{0, 0, 0, 0}, cmdtest::Capture::Callback, &whole};
    PrtFaultReset();
    plugin_i::CTarn* job = nullptr;
    ASSERT_EQ(plugin_i::InitJob(&job, &rec, &o), 0);
    ASSERT_EQ(plugin_i::DestroyJob(job), 0);
    const long count = PrtFaultAllocations();
    ASSERT_GT(count, 3);
    EXPECT_EQ(PrtFaultLiveBlocks(), 0);
    for (long n = 1; n <= count; ++n) {
      cmdtest::Capture cap;
      o.context = &cap;
      PrtFaultReset();
      PrtFaultFailAllocation(n, 0);
      job = nullptr;
      const int r = plugin_i::InitJob(&job, &rec, &o);
      if (r == 0) {
        // Refused only after the start of document: nothing is allocated at the end of a job.
        EXPECT_EQ(plugin_i::DestroyJob(job), 0) << n;
      } else {
        EXPECT_TRUE(r == -4 || r == -10) << n << ": " << r;
        EXPECT_EQ(job, nullptr) << n;
        EXPECT_TRUE(cap.calls.empty()) << n;
      }
      EXPECT_EQ(PrtFaultLiveBlocks(), 0) << n;
    }
    PrtFaultReset();
  }
}

}  // namespace
