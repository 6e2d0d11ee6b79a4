// Allocation failures through a whole job. plugin_a's objects and the framework are linked into this
// program with the fault-injection copy of the service layer, whose Mem_Alloc every allocator ends in:
// for each print-mode family, each allocation of the job is refused in turn, and the exports must report
// it (1 or 4), never report success afterwards, free every block and still end the job.
#include <gtest/gtest.h>

#include <string>

#include "fault_hook.h"
#include "job_driver.h"
#include "leak_check.h"

using namespace robust;

namespace {

const Exports kStatic{libprt_init, libprt_page_init, libprt_out, libprt_page_end, libprt_end};

struct Refusal {
  bool onward;  // every allocation from the refused one on fails too
  OnFailure host;
  const char* what;
};
const Refusal kRefusals[] = {
    {false, OnFailure::End, "one refused, the host ends the job"},
    {false, OnFailure::Carry, "one refused, the host carries on"},
    {true, OnFailure::Carry, "all refused from then on, the host carries on"},
};

class AllocationFailure : public testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(AllocationFailure, EveryAllocationOfAJob) {
  const Family& family = Families()[GetParam()];
  SCOPED_TRACE(family.name);
  PrtFaultReset();
  Sink clean;
  FILE* f = OpenSink(&clean);
  ASSERT_NE(f, nullptr);
  const JobResult ok = RunJob(kStatic, family, f, OnFailure::End);
  std::fclose(f);
  ASSERT_EQ(ok.FirstFailure(), 0);
  const long count = PrtFaultAllocations();
  ASSERT_GT(count, 10);
  ASSERT_EQ(PrtFaultLiveBlocks(), 0);
  ASSERT_GT(clean.bytes.size(), 500u);

  int faults = 0;
  for (long n = 1; n <= count && faults < 10; ++n) {
    for (const Refusal& how : kRefusals) {
      PrtFaultReset();
      PrtFaultFailAllocation(n, how.onward);
      Sink sink;
      f = OpenSink(&sink);
      const JobResult r = RunJob(kStatic, family, f, how.host);
      std::fclose(f);
      const int first = r.FirstFailure();
      std::string fault;
      if (first == 0 && sink.bytes != clean.bytes) fault = "success reported with a different stream";
      if (first != 0 && first != 1 && first != 4) fault = "failure reported as " + std::to_string(first);
      if (r.SuccessAfterFailure()) fault = "success reported after the failure";
      if (PrtFaultLiveBlocks() != 0) fault = std::to_string(PrtFaultLiveBlocks()) + " blocks kept after the job";
      if (!fault.empty()) {
        std::string codes;
        for (int c : r.codes) codes += std::to_string(c) + " ";
        ADD_FAILURE() << "allocation " << n << " of " << count << ", " << how.what << ": " << fault
                      << " (codes " << codes << ")";
        ++faults;
      }
    }
  }
  EXPECT_FALSE(HeapHasLeaks());
}

INSTANTIATE_TEST_SUITE_P(PluginA, AllocationFailure, testing::Range<size_t>(0, Families().size()));
