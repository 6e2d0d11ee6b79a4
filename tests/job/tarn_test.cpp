// The job object's states and sticky status, with a fake intent and output module in place of the
// halftone stage and the weave engine.
#include <gtest/gtest.h>

#include <string>

#include "messages.h"
#include "plugin_a.h"
#include "spooler.h"
#include "tarn.h"

namespace {

// Counters and switches shared by reference with every fake, so a test can change a switch in the
// middle of a job and then read what CTarn built, called and destroyed.
struct Script {
  bool initOk = true;        // InitUZB result
  bool endOk = true;         // EndUZB result
  bool bandOk = true;        // intent BandOut result
  bool intentThrows = false; // intent constructor throws
  // intents counts constructions and intentsAlive counts constructions minus destructions, so
  // intentsAlive is back at 0 only when every intent made has been deleted.
  int intents = 0, intentsAlive = 0, inits = 0, ends = 0, bands = 0;
};

class FakeIntent : public CIntentX {
 public:
  explicit FakeIntent(Script& s) : s_(s) {
    ++s_.intents;
    ++s_.intentsAlive;
  }
  ~FakeIntent() override { --s_.intentsAlive; }
  // Each band is counted before bandOk is returned; the arguments are ignored.
  bool BandOut(const tagRECT*, tagBANDBMP*, tagBANDBMP*, const tagRECT*, void*) override {
    ++s_.bands;
    return s_.bandOk;
  }

 private:
  Script& s_;
};

class FakeOutput : public CZBOutput {
 public:
  // The init struct and the plugin profile go to the real CZBOutput base; only InitUZB and EndUZB
  // are replaced.
  FakeOutput(const tagUZBINITSTRUCT* init, Script& s) : CZBOutput(init, &plugin_a::profile), s_(s) {}
  bool InitUZB() override {
    ++s_.inits;
    return s_.initOk;
  }
  bool EndUZB() override {
    ++s_.ends;
    return s_.endOk;
  }

 private:
  Script& s_;
};

// Overrides the two factories so that CTarn builds the fakes; all three classes share the one
// Script.
class TestTarn : public CTarn {
 public:
  explicit TestTarn(Script& s) : CTarn(&plugin_a::profile), s_(s) {}

 protected:
  CZBOutput* NewOutput(const tagUZBINITSTRUCT* init) override { return new FakeOutput(init, s_); }
  CIntentX* NewIntent(const tagHTINITSTRUCT*) override {
    // The throw comes before any intent exists, which is why PageSetUpFailures can expect InitUZB
    // never to have run.
    if (s_.intentThrows) throw kOlmException;
    return new FakeIntent(s_);
  }

 private:
  Script& s_;
};

// Output callback that appends each block to the std::string passed as context and returns 1;
// ContinuousPaperDoesNotHideALostBlock replaces it with one that returns 0.
int Accept(void* context, char* data, unsigned length) {
  static_cast<std::string*>(context)->append(data, length);
  return 1;
}

// Members are built in declaration order, so script exists before tarn binds its reference to it.
// They are destroyed in reverse order, so fakes deleted while tarn is torn down can still update
// the counters.
struct Job {
  Script script;
  std::string out;
  tagPRTSTRUCT3 settings{};
  tagOPTION options{};
  tagHTSTRUCT3 page{};
  TestTarn tarn{script};
  tagRECT rect{0, 0, 10, 2};
  tagBANDBMP bmp{30, nullptr};

  // These settings are what InitJob accepts; BuildFailuresAreStatusMinus10 shows that prtFormat 9
  // or printAreaWidth 0 makes it fail. exFlags lets a test pass EX_CONTINUOUS.
  explicit Job(int exFlags = 0) {
    settings.version = 1;
    settings.srcFormat = 1;
    settings.prtFormat = 1;
    settings.srcRes = {360, 360};
    settings.prtRes = {360, 720};
    settings.printAreaWidth = settings.printAreaWidth2 = 100;
    settings.printAreaLength = settings.printAreaLength2 = 100;
    settings.bitsPerPixel = 2;
    settings.speedFlags = SPEED_WEAVE;
    settings.exFlags = exFlags;
    settings.resetSelector = -1;
    options.callback = Accept;
    options.context = &out;
    page.version = 1;
  }
  // Passes rect as both rectangles and no second bitmap, and returns the job's status.
  int Band() { return tarn.BandOut(&rect, &bmp, nullptr, &rect, nullptr); }
};

}  // namespace

// Calls made out of order return JOB_ERR_STATE without changing the job's state.
TEST(JobObject, OrderOfCalls) {
  {
    Job none;
    // A TestTarn that was never given InitJob refuses both page and destroy calls.
    EXPECT_EQ(none.tarn.InitPage(&none.page), JOB_ERR_STATE);  // no job yet
    EXPECT_EQ(none.tarn.DestroyJob(), JOB_ERR_STATE);
  }
  Job j;
  ASSERT_EQ(j.tarn.InitJob(&j.settings, &j.options), JOB_OK);
  EXPECT_EQ(j.tarn.InitJob(&j.settings, &j.options), JOB_ERR_STATE);
  EXPECT_EQ(j.Band(), JOB_ERR_STATE);
  EXPECT_EQ(j.tarn.TerminatePage(), JOB_ERR_STATE);
  // A refusal is sticky like any status: the next successful call still reports it.
  EXPECT_EQ(j.tarn.InitPage(&j.page), JOB_ERR_STATE);
  EXPECT_EQ(j.tarn.Status(), JOB_ERR_STATE);
}

// Each of three pages builds exactly one intent and calls EndUZB once. Abort returns 1 only after
// the page whose info had true as its second member.
TEST(JobObject, PagesOpenAndCloseWithOneIntentEach) {
  Job j;
  ASSERT_EQ(j.tarn.InitJob(&j.settings, &j.options), JOB_OK);
  for (int page = 0; page < 3; ++page) {
    ASSERT_EQ(j.tarn.InitPage(&j.page), JOB_OK);
    EXPECT_EQ(j.script.intentsAlive, 1);
    EXPECT_EQ(j.Band(), JOB_OK);
    // The second member is true only for page 1.
    tagTPINFOSTRUCT info{1, page == 1};
    EXPECT_EQ(j.tarn.TerminatePageEx(&info), JOB_OK);
    EXPECT_EQ(j.tarn.Abort(), page == 1 ? 1 : 0);
    // The intent is gone and forgotten, so nothing deletes it twice later.
    EXPECT_EQ(j.script.intentsAlive, 0);
    EXPECT_FALSE(j.tarn.PageOpen());
  }
  EXPECT_EQ(j.script.intents, 3);
  EXPECT_EQ(j.script.ends, 3);
  EXPECT_EQ(j.tarn.DestroyJob(), JOB_OK);
  EXPECT_FALSE(j.tarn.JobOpen());
  EXPECT_EQ(j.tarn.DestroyJob(), JOB_ERR_STATE);
}

// After one failed BandOut the error stays. A later band still reaches the intent (bands is 2) but
// reports the old error, and so do TerminatePage and DestroyJob.
TEST(JobObject, FailedBandIsStickyUntilAStatusIsWritten) {
  Job j;
  ASSERT_EQ(j.tarn.InitJob(&j.settings, &j.options), JOB_OK);
  ASSERT_EQ(j.tarn.InitPage(&j.page), JOB_OK);
  j.script.bandOk = false;
  EXPECT_EQ(j.Band(), JOB_ERR_OUTPUT);
  j.script.bandOk = true;
  EXPECT_EQ(j.Band(), JOB_ERR_OUTPUT);
  EXPECT_EQ(j.script.bands, 2);
  EXPECT_EQ(j.tarn.TerminatePage(), JOB_ERR_OUTPUT);
  EXPECT_FALSE(j.tarn.PageOpen());
  EXPECT_EQ(j.tarn.DestroyJob(), JOB_ERR_OUTPUT);
}

// An intent that throws, an InitUZB that fails and an EndUZB that fails all report JOB_ERR_OUTPUT.
// The first two leave the page closed; the last leaves it open.
TEST(JobObject, PageSetUpFailures) {
  {
    Job j;
    j.script.intentThrows = true;
    ASSERT_EQ(j.tarn.InitJob(&j.settings, &j.options), JOB_OK);
    EXPECT_EQ(j.tarn.InitPage(&j.page), JOB_ERR_OUTPUT);
    EXPECT_FALSE(j.tarn.PageOpen());
    EXPECT_EQ(j.script.inits, 0);
  }
  {
    Job j;
    j.script.initOk = false;
    ASSERT_EQ(j.tarn.InitJob(&j.settings, &j.options), JOB_OK);
    EXPECT_EQ(j.tarn.InitPage(&j.page), JOB_ERR_OUTPUT);
    EXPECT_FALSE(j.tarn.PageOpen());
    // The next attempt replaces the intent of the failed one.
    j.script.initOk = true;
    // This retry does open the page, yet it still returns the earlier error. intentsAlive of 1
    // shows the failed attempt's intent was freed rather than leaked.
    EXPECT_EQ(j.tarn.InitPage(&j.page), JOB_ERR_OUTPUT);  // sticky
    EXPECT_TRUE(j.tarn.PageOpen());
    EXPECT_EQ(j.script.intentsAlive, 1);
  }
  {
    Job j;
    j.script.endOk = false;
    ASSERT_EQ(j.tarn.InitJob(&j.settings, &j.options), JOB_OK);
    ASSERT_EQ(j.tarn.InitPage(&j.page), JOB_OK);
    EXPECT_EQ(j.tarn.TerminatePage(), JOB_ERR_OUTPUT);
    EXPECT_TRUE(j.tarn.PageOpen());  // the page stays open when its flush fails
  }
}

// DestroyJob on an open page runs EndUZB and frees the intent first; a failure of EndUZB becomes
// its return value.
TEST(JobObject, DestroyEndsAnOpenPageFirst) {
  Job j;
  ASSERT_EQ(j.tarn.InitJob(&j.settings, &j.options), JOB_OK);
  ASSERT_EQ(j.tarn.InitPage(&j.page), JOB_OK);
  EXPECT_EQ(j.tarn.DestroyJob(), JOB_OK);
  EXPECT_EQ(j.script.ends, 1);
  EXPECT_EQ(j.script.intentsAlive, 0);

  Job k;
  k.script.endOk = false;
  ASSERT_EQ(k.tarn.InitJob(&k.settings, &k.options), JOB_OK);
  ASSERT_EQ(k.tarn.InitPage(&k.page), JOB_OK);
  EXPECT_EQ(k.tarn.DestroyJob(), JOB_ERR_OUTPUT);
}

// With EX_CONTINUOUS, TerminatePage leaves the page open, and the next InitPage reuses the same
// intent and engine (both counts stay 1). ResetJob leaves everything alone; only DestroyJob ends
// the page.
TEST(JobObject, ContinuousPaperKeepsThePageOpen) {
  Job j(EX_CONTINUOUS);
  ASSERT_EQ(j.tarn.InitJob(&j.settings, &j.options), JOB_OK);
  EXPECT_TRUE(j.tarn.Continuous());
  ASSERT_EQ(j.tarn.InitPage(&j.page), JOB_OK);
  EXPECT_EQ(j.tarn.TerminatePage(), JOB_OK);
  EXPECT_TRUE(j.tarn.PageOpen());
  EXPECT_EQ(j.tarn.InitPage(&j.page), JOB_OK);  // the same page and engine go on
  EXPECT_EQ(j.script.intents, 1);
  EXPECT_EQ(j.script.inits, 1);
  EXPECT_EQ(j.tarn.ResetJob(&j.settings, &j.options), JOB_OK);  // does nothing
  EXPECT_EQ(j.script.intentsAlive, 1);
  EXPECT_EQ(j.script.ends, 0);
  EXPECT_EQ(j.tarn.DestroyJob(), JOB_OK);
  EXPECT_EQ(j.script.ends, 1);
  EXPECT_EQ(j.script.intentsAlive, 0);
}

// Once the host has refused a block, the paths of continuous paper that write status 0 keep the failure.
TEST(JobObject, ContinuousPaperDoesNotHideALostBlock) {
  // The host accepts blocks until refuse is set, then returns 0 for each one.
  struct Host {
    bool refuse = false;
    static int Send(void* context, char*, unsigned) { return static_cast<Host*>(context)->refuse ? 0 : 1; }
  } host;
  Job j(EX_CONTINUOUS);
  j.options.callback = Host::Send;
  j.options.context = &host;
  ASSERT_EQ(j.tarn.InitJob(&j.settings, &j.options), JOB_OK);
  ASSERT_EQ(j.tarn.InitPage(&j.page), JOB_OK);
  host.refuse = true;
  // SendData only buffers the block; the refusal shows when Flush hands it to the host and throws.
  j.tarn.Spooler()->SendData("x", 1);
  EXPECT_ANY_THROW(j.tarn.Spooler()->Flush());
  EXPECT_EQ(j.tarn.TerminatePage(), JOB_ERR_OUTPUT);
  EXPECT_TRUE(j.tarn.PageOpen());
  EXPECT_EQ(j.tarn.InitPage(&j.page), JOB_ERR_OUTPUT);
  EXPECT_EQ(j.tarn.ResetJob(&j.settings, &j.options), JOB_ERR_OUTPUT);
  // Whatever status DestroyJob reports, the intent must still be freed.
  EXPECT_NE(j.tarn.DestroyJob(), JOB_OK);
  EXPECT_EQ(j.script.intentsAlive, 0);
}

// ResetJob drops both the open page and the sticky output error, and leaves the job open.
TEST(JobObject, ResetJobStartsAgain) {
  Job j;
  ASSERT_EQ(j.tarn.InitJob(&j.settings, &j.options), JOB_OK);
  ASSERT_EQ(j.tarn.InitPage(&j.page), JOB_OK);
  j.script.bandOk = false;
  EXPECT_EQ(j.Band(), JOB_ERR_OUTPUT);
  EXPECT_EQ(j.tarn.ResetJob(&j.settings, &j.options), JOB_OK);  // the new start replaces the status
  EXPECT_EQ(j.script.intentsAlive, 0);
  EXPECT_TRUE(j.tarn.JobOpen());
  EXPECT_FALSE(j.tarn.PageOpen());
  EXPECT_EQ(j.tarn.DestroyJob(), JOB_OK);
}

// A failure while InitJob builds the engine reports JOB_ERR_OUTPUT and leaves no job open.
TEST(JobObject, BuildFailuresAreStatusMinus10) {
  Job j;
  j.settings.prtFormat = 9;  // no plane count
  EXPECT_EQ(j.tarn.InitJob(&j.settings, &j.options), JOB_ERR_OUTPUT);
  EXPECT_FALSE(j.tarn.JobOpen());
  Job k;
  k.settings.printAreaWidth = 0;  // no line buffer
  EXPECT_EQ(k.tarn.InitJob(&k.settings, &k.options), JOB_ERR_OUTPUT);
}

// Each free-function wrapper answers JOB_ERR_NOJOB when given a null job handle.
TEST(JobObject, Wrappers) {
  EXPECT_EQ(InitPage(nullptr, nullptr), JOB_ERR_NOJOB);
  EXPECT_EQ(BandOut(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), JOB_ERR_NOJOB);
  EXPECT_EQ(TerminatePage(nullptr), JOB_ERR_NOJOB);
  EXPECT_EQ(TerminatePageEx(nullptr, nullptr), JOB_ERR_NOJOB);
  EXPECT_EQ(DestroyJob(nullptr), JOB_ERR_NOJOB);
  EXPECT_EQ(ResetJob(nullptr, nullptr, nullptr), JOB_ERR_NOJOB);

  Job j;
  // A non-null placeholder shows that a failed InitJob writes nullptr into the handle.
  CTarn* job = reinterpret_cast<CTarn*>(1);
  j.settings.prtFormat = 9;
  EXPECT_EQ(InitJob(&job, &j.settings, &j.options, &plugin_a::profile), JOB_ERR_OUTPUT);
  EXPECT_EQ(job, nullptr);
  j.settings.prtFormat = 1;
  ASSERT_EQ(InitJob(&job, &j.settings, &j.options, &plugin_a::profile), JOB_OK);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(DestroyJob(job), JOB_OK);
}
