// The printer-command object's decisions: mode rows, flags and mechanism-sequence values, with
// plugin_a's printer-mode data, plugin_h's generated ones and tables written by the test.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "plugin_a.h"
#include "plugin_h.h"
#include "spooler.h"
#include "test_support.h"
#include "zbcmd.h"

using cmdtest::Capture;
using cmdtest::TestModel;
using cmdtest::Thrown;

// Any code linked into these tests that asks for the local time gets this same fixed record on
// every run.
extern "C" void GetLocalTime(LIBPRT_LOCALTIME* t) { *t = LIBPRT_LOCALTIME{2024, 2, 4, 29, 23, 59, 58, 0}; }

namespace {

// Any nonzero print format gets source format 1, and both source resolutions take the vertical
// print resolution.
tagPRTSTRUCT3 Job(int prtFormat, int x, int y, int media, int speedFlags, int bits = 2) {
  tagPRTSTRUCT3 s{};
  s.version = 1;
  s.srcFormat = prtFormat ? 1 : 0;
  s.prtFormat = prtFormat;
  s.srcRes = {y, y};
  s.prtRes = {x, y};
  s.mediaType = media;
  s.mediaSize = 9;
  s.bin = 7;
  s.bitsPerPixel = bits;
  s.speedFlags = speedFlags;
  return s;
}

// Each Make replaces cmd and destroys the previous object, so a pointer from an earlier Make must
// not be used after the next one. The spooler passes its output to cap through Capture::Callback.
class CommandObject : public testing::Test {
 protected:
  CZBCmd* Make(const tagPRTSTRUCT3& s, const ModelProfile* p = &plugin_a::profile) {
    cmd.reset(new CZBCmd(&s, &spooler, p));
    return cmd.get();
  }
  // Returns the message of the exception that building the object throws, or an empty string when
  // it builds.
  std::string Refusal(const tagPRTSTRUCT3& s, const ModelProfile* p = &plugin_a::profile) {
    return Thrown([&] { Make(s, p); });
  }

  Capture cap;
  CTarnSpooler spooler{0, Capture::Callback, &cap};
  std::unique_ptr<CZBCmd> cmd;
};

// Speed flags 1 asks for the weave. Plain paper at 720 dpi gives mechanism-sequence slot 0 the
// value 0, and the other five slots hold -1.
TEST_F(CommandObject, PluginAColour720WithWeave) {
  const CZBCmd* c = Make(Job(1, 720, 720, 0, 1));
  EXPECT_EQ(c->GetNumPlane(), 4);
  EXPECT_EQ(c->GetModeData().dotSize, 16);
  EXPECT_EQ(c->GetModeData().weave, 1);
  EXPECT_EQ(c->GetModeData().modeFlags1, 0x1801);
  EXPECT_EQ(c->GetModeData().modeFlags2, 0x64);
  EXPECT_EQ(c->GetModeData().topAdjust, 282);
  EXPECT_EQ(c->PrinterWeave(), 0);
  EXPECT_EQ(c->ExtendedCommands(), 1);
  EXPECT_EQ(c->GetMechSeqValue(0), 0);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(c->GetMechSeqValue(i), -1);
  EXPECT_TRUE(cap.calls.empty());  // building the object sends nothing
}

TEST_F(CommandObject, PluginAMono360x120WithoutWeave) {
  const CZBCmd* c = Make(Job(0, 360, 120, 0, 4));
  EXPECT_EQ(c->GetNumPlane(), 1);
  EXPECT_EQ(c->GetModeData().dotSize, 2);
  EXPECT_EQ(c->GetModeData().weave, 0);
  EXPECT_EQ(c->GetModeData().modeFlags2, 0x65);
  EXPECT_EQ(c->GetModeData().topAdjust, 0);
  EXPECT_EQ(c->PrinterWeave(), 0);
  // Media 0 below 360 dpi down the page gives 1, the rule the row-by-row test below spells out.
  EXPECT_EQ(c->GetMechSeqValue(0), 1);
}

TEST_F(CommandObject, MonoAndColourBlocksDifferInTopAdjust) {
  EXPECT_EQ(Make(Job(0, 720, 720, 0, 1))->GetModeData().topAdjust, 186);
  EXPECT_EQ(Make(Job(2, 720, 720, 0, 1))->GetModeData().topAdjust, 282);
  EXPECT_EQ(Make(Job(1, 360, 120, 0, 0))->GetModeData().topAdjust, 32);
  EXPECT_EQ(Make(Job(3, 360, 360, 1, 3))->GetModeData().dotSize, 19);  // speed bit 1: third block
  // Print format 3 gives six planes where 1 gave four and 0 gave one.
  EXPECT_EQ(cmd->GetNumPlane(), 6);
}

// Every print-mode row of plugin_a and plugin_h must find its printer mode, with every high-speed value
// the row's gate admits.
TEST_F(CommandObject, EveryPrintModeRowHasAPrinterMode) {
  for (const ModelProfile* p : {&plugin_a::profile, &plugin_h::profile}) {
    for (int colour : {1, 0}) {
      const PRINT_MODE_TABLE* t = colour ? p->colourModes : p->monoModes;
      for (int i = 0; i < t->count; ++i) {
        const PRINT_MODE_ROW& r = t->rows[i];
        for (int high : {0, 4}) {
          // Gate 0 rows serve only jobs without the high-speed value 4, and gate 1 rows only jobs
          // with it; any other gate is tried both ways.
          if ((r.speedGate == 0 && high) || (r.speedGate == 1 && !high)) continue;
          SCOPED_TRACE(testing::Message() << p->name << (colour ? " colour" : " mono") << " row " << i << " high "
                                          << high);
          tagPRTSTRUCT3 s = Job(colour, r.prtResX, r.prtResY, r.mediaType, high + r.speedAdd, r.bitsPerPixel);
          s.srcRes = {r.srcRes, r.srcRes};
          const CZBCmd* c = nullptr;
          // A throw counts as a failed expectation and leaves c null, so the loop moves on to the
          // next row instead of stopping.
          EXPECT_EQ(Thrown([&] { c = Make(s, p); }), "");
          if (!c) continue;
          // Only the no-weave row prints without software weaving, and it is never asked to weave.
          EXPECT_EQ(c->GetModeData().weave != 0, r.speedAdd != 0);
          EXPECT_EQ(c->PrinterWeave(), 0);
          // Media 5 and 23 give 2, media 0 below 360 dpi down the page gives 1, and every other
          // row gives 0.
          const int sn = r.mediaType == 5 || r.mediaType == 23 ? 2 : r.mediaType == 0 && r.prtResY < 360 ? 1 : 0;
          EXPECT_EQ(c->GetMechSeqValue(0), sn);
        }
      }
    }
  }
}

// plugin_h's own modes: fine paper at 360 x 720 and glossy paper and film at 1440 x 720 (printer-mode
// row 6, whose top adjusts are the weave's top offsets: 282 rasters in colour, 186 in mono).
TEST_F(CommandObject, PluginHModesOfItsOwn) {
  const ModelProfile* h = &plugin_h::profile;
  EXPECT_EQ(Make(Job(1, 360, 720, 1, 1), h)->GetModeData().dotSize, 19);
  EXPECT_EQ(Make(Job(1, 360, 720, 1, 1), h)->GetModeData().topAdjust, 282);
  // Both media at 1440 x 720 must reach the same colour and mono printer-mode rows, so every mode
  // value matches between them.
  for (int media : {4, 5}) {
    const CZBCmd* c = Make(Job(1, 1440, 720, media, 1), h);
    EXPECT_EQ(c->GetModeData().dotSize, 16);
    EXPECT_EQ(c->GetModeData().weave, 1);
    EXPECT_EQ(c->GetModeData().modeFlags1, 0x1801);
    EXPECT_EQ(c->GetModeData().modeFlags2, 0x64);
    EXPECT_EQ(c->GetModeData().topAdjust, 282);
    EXPECT_EQ(Make(Job(0, 1440, 720, media, 1), h)->GetModeData().modeFlags2, 0x65);
    EXPECT_EQ(Make(Job(0, 1440, 720, media, 1), h)->GetModeData().topAdjust, 186);
  }
  // plugin_a has no 1440 x 720 mode, nor fine paper at 360 x 720; plugin_h no fine paper at 360 x 360.
  EXPECT_EQ(Refusal(Job(1, 1440, 720, 5, 1)), "Load Resource Exception");
  EXPECT_EQ(Refusal(Job(1, 360, 720, 1, 1)), "Load Resource Exception");
  EXPECT_EQ(Refusal(Job(1, 360, 360, 1, 1), h), "Load Resource Exception");
  EXPECT_EQ(Refusal(Job(1, 1440, 720, 0, 1), h), "Load Resource Exception");
}

TEST_F(CommandObject, JobsWithoutAPrinterModeAreRefused) {
  EXPECT_EQ(Refusal(Job(1, 360, 360, 2, 1)), "Load Resource Exception");     // cell 0
  EXPECT_EQ(Refusal(Job(1, 1440, 720, 0, 1)), "Load Resource Exception");    // pair not in 10003
  EXPECT_EQ(Refusal(Job(1, 360, 120, 0, 1)), "Load Resource Exception");     // weave row of pair 0 empty
  EXPECT_EQ(Refusal(Job(5, 720, 720, 0, 1), nullptr), "Illegal Parameter Exception");  // before any table
  EXPECT_EQ(Refusal(Job(-1, 720, 720, 0, 1)), "Illegal Parameter Exception");
  TestModel empty;
  // A model with no tables cannot find any mode.
  EXPECT_EQ(Refusal(Job(1, 720, 720, 0, 1), empty.Profile()), "Load Resource Exception");
}

// Media 24 and above, and negative media, are refused as illegal parameters, not as missing modes.
TEST_F(CommandObject, JobValuesOutsideTheModeIndexAreRefused) {
  EXPECT_EQ(Refusal(Job(1, 720, 720, 24, 1)), "Illegal Parameter Exception");
  EXPECT_EQ(Refusal(Job(1, 720, 720, -1, 1)), "Illegal Parameter Exception");
  EXPECT_EQ(Refusal(Job(1, 720, 720, 1000, 1)), "Illegal Parameter Exception");
}

// Tables that declare more than they hold, or point outside each other, fail clearly.
TEST_F(CommandObject, InconsistentModeTablesAreRefused) {
  // 10002 holds a block count of 2, one row per block and a row width of 6, then the mono row and
  // the colour row. Each case below replaces one of these four tables.
  auto base = [](TestModel& m) {
    m.Set(10001, {1, 1, 2, 1, 1});
    m.Set(10002, {2, 1, 6, 2, 0, 0x1801, 0x64, 0, 0, 3, 0, 0x1801, 0x64, 0, 0});
    m.Set(10003, {1, 360, 360});
    m.Set(10004, {16});
  };
  const tagPRTSTRUCT3 s = Job(1, 360, 360, 1, 0);
  {
    TestModel m;
    base(m);
    EXPECT_EQ(Thrown([&] { Make(s, m.Profile()); }), "");
    // The colour job takes the colour block's only row, whose first word 3 becomes the dot size.
    EXPECT_EQ(cmd->GetModeData().dotSize, 3);
  }
  struct Case {
    const char* what;
    int id;
    std::vector<int16_t> words;
    int speedFlags;
  };
  // A 10002 row width of 5 is refused, so mode rows need six words. A wildcard index with width 6
  // is refused where the later test's width 7 works.
  const Case cases[] = {
      {"10001 shorter than declared", 10001, {1, 1, 4, 1, 1}, 0},
      {"negative 10001 dimensions", 10001, {-1, -1, 2, 1, 1}, 0},
      {"weave block beyond 10001", 10001, {1, 1, 2, 1, 1}, 1},
      {"10002 row beyond its block", 10001, {1, 1, 2, 2, 2}, 0},
      {"negative 10002 row", 10001, {1, 1, 2, -3, -3}, 0},
      {"10002 rows narrower than a mode row", 10002, {2, 1, 5, 2, 0, 1, 0, 0, 3, 0, 1, 0, 0}, 0},
      {"10002 without a colour block", 10002, {1, 1, 6, 2, 0, 0x1801, 0x64, 0, 0}, 0},
      {"10003 shorter than declared", 10003, {3, 100, 100}, 0},
      {"resolution pair beyond the rows of 10001", 10003, {2, 100, 100, 360, 360}, 0},
      {"wildcard index with a short stride", 10008, {1, 6, -1, -1, -1, -1, -1, -1}, 0},
      {"wildcard index shorter than declared", 10008, {2, 7, 5, -1, -1, -1, -1, -1, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestModel m;
    base(m);
    m.Set(c.id, c.words);
    tagPRTSTRUCT3 job = s;
    // Only the weave-block case changes the job: speed flags 1 asks for a block the baseline 10001
    // does not provide.
    job.speedFlags = c.speedFlags;
    EXPECT_EQ(Thrown([&] { Make(job, m.Profile()); }), "Illegal Parameter Exception");
  }
}

TEST_F(CommandObject, WildcardIndexComesFirstAndFallsBackToTheModeIndex) {
  TestModel m;
  m.Set(10001, {1, 1, 1, 1});
  // The first word of each row becomes the dot size: 1 to 3 in mono, 11 to 13 in colour. The
  // result therefore shows which row was taken.
  m.Set(10002, {2, 3, 6, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0,  // mono
                11, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 13, 0, 0, 0, 0, 0});       // colour
  m.Set(10003, {1, 360, 360});
  m.Set(10004, {16});
  // media, x, y, weave, speed bit 1, bits per dot, row: a -1 row lets the walk go on.
  m.Set(10008, {3, 7, 0, 720, 720, -1, -1, -1, -1, 0, -1, -1, 1, -1, 2, 2, -1, -1, -1, -1, -1, -1, 3});
  // 10008 holds three entries. The first is media 0 at 720 x 720 with row -1. The second is media
  // 0 with weave 1 and 2 bits per dot at any resolution, row 2. The third is all -1, row 3. Rows
  // count from 1 within the colour block, so row 2 gives dot size 12.
  const ModelProfile* p = m.Profile();
  EXPECT_EQ(Make(Job(1, 720, 720, 0, 1), p)->GetModeData().dotSize, 12);  // past the first entry's -1
  // Without speed bit 0 the weave is 0, the second entry fails, and the catch-all third entry
  // gives row 3, dot size 13.
  EXPECT_EQ(Make(Job(1, 720, 720, 0, 0), p)->GetModeData().dotSize, 13);
  EXPECT_EQ(Make(Job(1, 360, 720, 4, 3), p)->GetModeData().dotSize, 13);
  EXPECT_EQ(Make(Job(1, 999, 999, 4, 0, 1), p)->GetModeData().dotSize, 13);  // no resolution pair needed
  // No wildcard index for mono: the 10001 path.
  EXPECT_EQ(Make(Job(0, 360, 360, 0, 0), p)->GetModeData().dotSize, 1);
}

TEST_F(CommandObject, MechanismSequenceChoices) {
  TestModel m;
  m.Set(10005, {-1, 1, 0, 1, 9, 4});
  m.Set(10006, {-1, 1, 0, 1, 9, 6});
  m.Set(10009, {2, 3, 1, 1, 0, 8, 9});
  m.Set(10011, {2, 1, 0, 1, 0, 300, 45});
  tagPRTSTRUCT3 s = Job(1, 360, 360, 0, 1);

  // The last argument acts as the feed type. Type 100 at 360 x 360 with the weave gives
  // GetFeedSpeed's 1 as the third value; 4 and 6 are the size 9, media 0 cells of 10005 and 10006.
  m.SetModeRow(16, 1, 0x2001, 0, 0, 0, 100);  // three values
  Make(s, m.Profile());
  EXPECT_EQ((std::vector<int>{cmd->GetMechSeqValue(0), cmd->GetMechSeqValue(1), cmd->GetMechSeqValue(2)}),
            (std::vector<int>{4, 6, 1}));

  // 10009 names slots 3 and 1 and one media key 0 holding 8 and 9, so slot 3 gets 8, slot 1 gets 9
  // and slot 0 is -1.
  m.SetModeRow(16, 1, 0x2001, 0x80, 0, 0, 100);  // media table wins over the three-value choice
  Make(s, m.Profile());
  EXPECT_EQ(cmd->GetMechSeqValue(3), 8);
  EXPECT_EQ(cmd->GetMechSeqValue(1), 9);
  EXPECT_EQ(cmd->GetMechSeqValue(0), -1);

  s.mediaSize = 260;
  // Feed type 15, size 260, media 0 gives main value 2 and gap value 1, the same cells the
  // decision-table tests read.
  m.SetModeRow(16, 1, 0x0001, 0x10, 0, 0, 15);  // one value and the gap value
  Make(s, m.Profile());
  EXPECT_EQ(cmd->GetMechSeqValue(0), 2);
  EXPECT_EQ(cmd->GetMechSeqValue(1), 1);
  // With bits 0 and 6 of the mode flags clear the main value is 0.
  m.SetModeRow(16, 1, 0x0000, 0x10, 0, 0, 15);  // no gap value without mechanism-sequence commands
  Make(s, m.Profile());
  EXPECT_EQ(cmd->GetMechSeqValue(0), 0);
  EXPECT_EQ(cmd->GetMechSeqValue(1), -1);

  // 10011 names slots 1 and 0 for media 0, holding 300 and 45, so dry time 1 is 300 and dry time 0
  // is 45.
  m.SetModeRow(16, 1, 0x0001, 0x100, 0, 0, 16);  // dry times from the media table
  Make(s, m.Profile());
  EXPECT_EQ(cmd->GetDryTime(0), 45);
  EXPECT_EQ(cmd->GetDryTime(1), 300);
  // Media 3 has no row in 10011, so building the object fails.
  s.mediaType = 3;
  EXPECT_EQ(Refusal(s, m.Profile()), "Load Resource Exception");
}

TEST(MediaTable, BoundsOfTheDestination) {
  TestModel m;
  m.Set(10009, {3, 0, 1, 2, 1, 0, 1, 2, 3});
  m.Set(10010, {2, 0, 6, 1, 0, 1, 2});
  m.Set(10011, {2, 0, -1, 1, 0, 1, 2});
  m.Set(10006, {2, 0, 1, 3, 0, 1, 2});  // three keys declared, rows missing
  const ModelProfile* p = m.Profile();
  int dest[6] = {-1, -1, -1, -1, -1, -1};
  // The fourth argument is the destination's slot count. 10009 names slots 0, 1 and 2, so two
  // slots are refused and three slots take 1, 2 and 3.
  EXPECT_EQ(Thrown([&] { GetM1MediaTable(p, 10009, 0, 2, dest); }), "Illegal Parameter Exception");
  EXPECT_EQ(Thrown([&] { GetM1MediaTable(p, 10009, 0, 3, dest); }), "");
  EXPECT_EQ(std::vector<int>(dest, dest + 3), (std::vector<int>{1, 2, 3}));
  // Slot 6 in a six-slot destination and slot -1 are refused alike.
  EXPECT_EQ(Thrown([&] { GetM1MediaTable(p, 10010, 0, 6, dest); }), "Illegal Parameter Exception");
  EXPECT_EQ(Thrown([&] { GetM1MediaTable(p, 10011, 0, 6, dest); }), "Illegal Parameter Exception");
  // 10006 declares three media keys but holds no rows, so key 2 is an illegal parameter rather
  // than a missing row.
  EXPECT_EQ(Thrown([&] { GetM1MediaTable(p, 10006, 2, 6, dest); }), "Illegal Parameter Exception");
  // A media key the table lacks and a table the model lacks both raise Load Resource.
  EXPECT_EQ(Thrown([&] { GetM1MediaTable(p, 10009, 5, 3, dest); }), "Load Resource Exception");
  EXPECT_EQ(Thrown([&] { GetM1MediaTable(p, 10005, 0, 3, dest); }), "Load Resource Exception");
}

}  // namespace
