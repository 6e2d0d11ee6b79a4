// Output failures through each built plug-in, loaded as a host loads it: the host's stream refuses each
// write of a whole job in turn. The rule: the export during which the write failed reports 4; from
// then on no export of the job reports success, and the stream is never written again, so the host holds
// a clean prefix of the stream and knows that the job failed; libprt_end still frees everything.
#include <gtest/gtest.h>

#include <string>

#include "job_driver.h"
#include "leak_check.h"
#include "plugin.h"

using namespace robust;

namespace {

class OutputFailure : public testing::TestWithParam<ModelFamily> {
 protected:
  void SetUp() override { ASSERT_TRUE(plugin.ok()) << plugin.error(); }
  Plugin plugin{GetParam().Of().plugin};
};

}  // namespace

TEST_P(OutputFailure, EveryWriteOfAJob) {
  const Family& family = GetParam().Mode();
  SCOPED_TRACE(std::string(GetParam().Of().plugin) + ", " + family.name);
  const Exports x = plugin.entryPoints();
  Sink clean;
  FILE* f = OpenSink(&clean);
  ASSERT_NE(f, nullptr);
  const JobResult ok = RunJob(x, family, f, OnFailure::End);
  std::fclose(f);
  ASSERT_EQ(ok.FirstFailure(), 0);
  ASSERT_GT(clean.writes, 3);

  int faults = 0;
  for (long n = 1; n <= clean.writes && faults < 10; ++n) {
    for (OnFailure host : {OnFailure::End, OnFailure::Carry}) {
      Sink sink;
      sink.failAt = n;
      f = OpenSink(&sink);
      const JobResult r = RunJob(x, family, f, host);
      const long after = sink.writesAfterFailure;  // before fclose, which may try a held byte once more
      std::fclose(f);
      std::string fault;
      if (r.FirstFailure() != 4) fault = "the failure reported as " + std::to_string(r.FirstFailure());
      if (r.SuccessAfterFailure()) fault = "success reported after the failure";
      if (after != 0) fault = std::to_string(after) + " writes after the failure";
      if (MaskTimeStamps(clean.bytes.substr(0, sink.bytes.size())) != MaskTimeStamps(sink.bytes))
        fault = "the bytes received are not the stream's";
      if (!fault.empty()) {
        std::string codes;
        for (int c : r.codes) codes += std::to_string(c) + " ";
        ADD_FAILURE() << "write " << n << " of " << clean.writes << (host == OnFailure::End ? ", host ends" : ", host carries on")
                      << ": " << fault << " (codes " << codes << ")";
        ++faults;
      }
    }
    EXPECT_FALSE(HeapHasLeaks()) << "write " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, OutputFailure, testing::ValuesIn(AllFamilies()),
                         [](const testing::TestParamInfo<ModelFamily>& i) { return FamilyName(i.param); });
