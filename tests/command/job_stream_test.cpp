// The command sequences as the job object sends them, with plugin_a's model and a capturing callback:
// header-mode block boundaries, and a callback that refuses any one of its calls.
#include <gtest/gtest.h>

#include "plugin_a.h"
#include "tarn.h"
#include "test_support.h"

using cmdtest::Capture;
using cmdtest::Hex;
using cmdtest::ToHex;

namespace {

tagPRTSTRUCT3 PluginAJob(int colour, int exFlags) {
  tagPRTSTRUCT3 s{};
  s.version = 1;
  s.srcFormat = colour;
  s.prtFormat = colour;
  s.srcRes = {720, 720};
  s.prtRes = {720, 720};
  s.paperWidth = 5953;
  s.paperLength = 8419;
  s.printAreaWidth = 5760;
  s.printAreaLength = 8224;
  s.printAreaWidth2 = 5760;
  s.printAreaLength2 = 8224;
  s.topMargin = 84;
  s.mediaType = 0;
  s.mediaSize = 9;
  s.bin = 7;
  s.bitsPerPixel = 2;
  s.speedFlags = 1;
  s.exFlags = exFlags;
  s.resetSelector = -1;
  return s;
}

TEST(JobStream, HeaderModeBlocksOfStartAndEndOfDocument) {
  for (int colour : {1, 0}) {
    SCOPED_TRACE(colour);
    const tagPRTSTRUCT3 s = PluginAJob(colour, EX_BLOCK_HEADERS);
    Capture cap;
    tagOPTION o{};
    o.callback = Capture::Callback;
    o.context = &cap;
    CTarn* job = nullptr;
    ASSERT_EQ(InitJob(&job, &s, &o, &plugin_a::profile), JOB_OK);
    ASSERT_EQ(cap.calls.size(), 3u);
    EXPECT_EQ(ToHex(cap.calls[0]), "00 00 09 00");
    // 137 bytes in colour; mono adds the mono-mode command.
    EXPECT_EQ(ToHex(cap.calls[1].substr(0, 2)), colour ? "89 80" : "90 80");
    EXPECT_EQ(ToHex(cap.calls[2]), "00 00 0A 00");
    EXPECT_EQ(DestroyJob(job), JOB_OK);
    ASSERT_EQ(cap.calls.size(), 6u);
    EXPECT_EQ(ToHex(cap.calls[3]), "00 00 01 00");
    EXPECT_EQ(ToHex(cap.calls[4]), ToHex(Hex({"1C 80 1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 4C 44 00 00",
                                              "4A 45 01 00 00 1B 00 00 00"})));
    EXPECT_EQ(ToHex(cap.calls[5]), "00 00 02 00");
  }
}

// Whichever call the host refuses, the job reports the failure of the sequence that was sending and
// leaves nothing allocated.
TEST(JobStream, RefusedCallAtAnyPointFailsTheSequence) {
  for (int header : {0, int{EX_BLOCK_HEADERS}}) {
    const int calls = header ? 6 : 2;
    for (int failAt = 0; failAt < calls; ++failAt) {
      SCOPED_TRACE(testing::Message() << "header " << header << " call " << failAt);
      const tagPRTSTRUCT3 s = PluginAJob(1, header);
      Capture cap;
      cap.failAt = failAt;
      tagOPTION o{};
      o.callback = Capture::Callback;
      o.context = &cap;
      CTarn* job = nullptr;
      const int start = InitJob(&job, &s, &o, &plugin_a::profile);
      const int startCalls = header ? 3 : 1;
      if (failAt < startCalls) {
        EXPECT_EQ(start, JOB_ERR_COMMAND);
        EXPECT_EQ(job, nullptr);
        continue;
      }
      ASSERT_EQ(start, JOB_OK);
      EXPECT_EQ(DestroyJob(job), JOB_ERR_COMMAND);
    }
  }
}

}  // namespace
