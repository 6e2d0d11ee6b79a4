// plugin_i's job with every allocation refused in turn: the job is refused with -4 or -10 before any
// byte leaves, nothing stays allocated, and a job opened after that sends its bytes whole. Its pages
// likewise: a refused page set-up fails the page with -10 and holds nothing.
#include <gtest/gtest.h>

#include <string>

#include "../command/test_support.h"
#include "../plugin_i/job_support.h"
#include "../plugin_i/page_support.h"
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

// One empty page on the stand-in weave engine; the status of the first call that failed.
int EmptyPage(const ModelProfile& p, const plugin_i::tagPRTSTRUCT3& rec, const tagOPTION& o, int colourMode) {
  plugin_i::CTarn* job = nullptr;
  try {
    job = new plugin_i::CTarn(&p);
  } catch (...) {
    return -4;
  }
  int r = job->InitJob(&rec, &o);
  if (r == 0) {
    tagHTSTRUCT3 page = itest::Page(colourMode, 0);
    r = job->InitPage(&page);
    if (r == 0) r = job->TerminatePage();
    const int end = job->DestroyJob();
    EXPECT_EQ(end, r);
  }
  delete job;
  return r;
}

TEST(PluginIAllocationFailure, EveryAllocationOfAPage) {
  const ModelProfile p = itest::StandInProfile();
  const struct {
    plugin_i::tagPRTSTRUCT3 rec;
    int colourMode;
  } cases[] = {{itest::Record({"360", "STD"}), 0},
               {itest::Record({"720", "FINE", "SFINE"}), 10},
               {itest::Record({"360", "STD", "PLAIN", "MONO"}), 0},
               {itest::Record({"720", "SFINE", "PSGLOS", "MONO"}), 0}};  // grey widened to colour
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases << " colour mode " << c.colourMode);
    cmdtest::Capture whole;
    tagOPTION o{{0, 0, 0, 0}, cmdtest::Capture::Callback, &whole};
    PrtFaultReset();
    ASSERT_EQ(EmptyPage(p, c.rec, o, c.colourMode), 0);
    const long count = PrtFaultAllocations();
    EXPECT_EQ(PrtFaultLiveBlocks(), 0);
    int pageFailures = 0;
    for (long n = 1; n <= count; ++n) {
      cmdtest::Capture cap;
      o.context = &cap;
      itest::weave = {};
      PrtFaultReset();
      PrtFaultFailAllocation(n, 0);
      const int r = EmptyPage(p, c.rec, o, c.colourMode);
      EXPECT_TRUE(r == 0 || r == -4 || r == -10) << n << ": " << r;
      if (r == -10 && !cap.calls.empty()) ++pageFailures;
      EXPECT_EQ(PrtFaultLiveBlocks(), 0) << n;
      EXPECT_EQ(itest::weave.alive, 0) << n;
    }
    // The page's own set-up allocates: refusing its allocations fails pages, not only jobs.
    EXPECT_GT(pageFailures, 3);
    PrtFaultReset();
  }
}

}  // namespace
