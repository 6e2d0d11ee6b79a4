// The printer-command object that plugin_c, plugin_e and plugin_f share: its mechanism-sequence decisions,
// its constructor's look-ups and its job sequences, byte for byte, for what no keyword of those models
// reaches as well as for their shipped mode rows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "plugin_c.h"
#include "plugin_e.h"
#include "output.h"
#include "plugin_f.h"
#include "spooler.h"
#include "test_support.h"
#include "zbcmd.h"
#include "zbcmd_c.h"

using cmdtest::Capture;
using cmdtest::Hex;
using cmdtest::TestModel;
using cmdtest::Thrown;
using cmdtest::ToHex;
using namespace cmdtest::bytes;
using cmdtest::BaseJob;
using cmdtest::FixedTime;

namespace {

// ---- Mechanism-sequence decisions.

plugin_c::tagPRTSNSETSTRUCT Sn(int feed, int size, int media, int resY = 360, int weave = 0, int colour = 0,
                               uint16_t mf1 = 0x1805) {
  // Value-initialised, so fields not set here are zero. prtResX stays at 360, and the defaults
  // give a mono, non-weave job on the shipped mode flags 0x1805.
  plugin_c::tagPRTSNSETSTRUCT s{};
  s.feedSeqType = static_cast<int16_t>(feed);
  s.modeFlags1 = static_cast<int16_t>(mf1);
  s.mediaSize = size;
  s.mediaType = media;
  s.prtResX = 360;
  s.prtResY = resY;
  s.weave = weave;
  s.prtFormat = colour;
  return s;
}

// Starts at 99, so a call that leaves the output untouched shows up as 99 rather than as a
// plausible answer.
int Decide(const plugin_c::tagPRTSNSETSTRUCT& s) {
  int v = 99;
  plugin_c::GetSNParam(&s, &v);
  return v;
}

enum { PLAIN = 0, FINE = 1, GFILM = 4, GPAPER = 5, RZPHOTO = 18, RZMATT = 23 };
enum { LT = 1, LGL = 5, A4 = 9, B5 = 13, ENV10 = 20, ENVDL = 27, ENV5X8 = 271, A6 = 260, HLT = 266, INDEX5 = 267,
       INDEX8 = 268, PANORAM = 270, WX100 = 278, WX200 = 279, FULL4X6 = 285 };

// Expected results for one paper and media pair, for feed type 21 and feed type 20. Several pairs
// split, such as A4 on media 27 giving 2 and 0.
struct SnCase {
  int size, media;
  int type21, type20;
};

// Paper x media at 360 x 360, mono, without weave (the PLAIN rule's simple branch).
const SnCase kSnTable[] = {
    {A4, PLAIN, 1, 1},       {LT, PLAIN, 1, 1},       {A4, GPAPER, 2, 2},     {A4, RZMATT, 2, 2},
    {A4, 27, 2, 0},          {A4, 36, 2, 0},          {A4, 51, 2, 0},         {A4, RZPHOTO, 7, 0},
    {A4, GFILM, 0, 0},       {A4, FINE, 0, 0},        {LGL, PLAIN, 0, 0},     {B5, GPAPER, 2, 2},
    {HLT, RZPHOTO, 7, 0},    {ENV10, PLAIN, 4, 4},    {ENVDL, RZPHOTO, 4, 4}, {31, GFILM, 4, 4},
    {ENV5X8, PLAIN, 4, 4},   {A6, GFILM, 8, 8},       {A6, RZPHOTO, 7, 3},    {A6, PLAIN, 3, 3},
    {263, GFILM, 8, 8},      {FULL4X6, GFILM, 8, 0},  {FULL4X6, PLAIN, 3, 0}, {INDEX5, RZPHOTO, 7, 3},
    {WX100, PLAIN, 3, 3},    {264, GFILM, 3, 3},      {INDEX8, RZPHOTO, 7, 2}, {PANORAM, PLAIN, 2, 2},
    {WX200, GPAPER, 2, 2},   {272, PLAIN, 8, 7},      {273, GFILM, 8, 7},     {274, PLAIN, 5, 5},
    {277, RZPHOTO, 5, 5},    {278 + 100, PLAIN, 0, 0}, {281, PLAIN, 3, 0},    {281, GFILM, 8, 0},
    {281, GPAPER, 7, 0},     {282, PLAIN, 0, 0},      {283, PLAIN, 0, 0},     {284, PLAIN, 3, 0},
    {284, RZPHOTO, 7, 0},    {285, RZPHOTO, 7, 0},
};

// Both feed types run on the same paper and media, so each row checks where the two rules part.
TEST(SharedMechSeq, PaperByMediaForBothFeedTypes) {
  for (const SnCase& c : kSnTable) {
    SCOPED_TRACE(testing::Message() << "paper " << c.size << " media " << c.media);
    EXPECT_EQ(Decide(Sn(21, c.size, c.media)), c.type21);
    EXPECT_EQ(Decide(Sn(20, c.size, c.media)), c.type20);
  }
}

TEST(SharedMechSeq, PlainRuleTakesResolutionWeaveAndColour) {
  struct Case {
    int resY, weave, colour, expected;
  };
  // At 360 dpi a mono, non-weave job gives 1, while weave or colour gives 6. At 720 dpi colour 3
  // gives 6. At 120 dpi the result stays 1 even with weave and colour.
  const Case cases[] = {
      {360, 0, 0, 1}, {360, 1, 0, 6}, {360, 0, 1, 6}, {720, 0, 3, 6}, {120, 1, 1, 1}, {120, 0, 0, 1},
  };
  // Repeated for both feed types and for A4 and letter, which share this rule.
  for (int feed : {20, 21})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << feed << " " << c.resY << " " << c.weave << " " << c.colour);
      EXPECT_EQ(Decide(Sn(feed, A4, PLAIN, c.resY, c.weave, c.colour)), c.expected);
      EXPECT_EQ(Decide(Sn(feed, LT, PLAIN, c.resY, c.weave, c.colour)), c.expected);
    }
}

TEST(SharedMechSeq, WithoutSequenceCommandsOnlyEnvelopesAndCardsDiffer) {
  struct Case {
    uint16_t mf1;
    int size, expected;
  };
  // With mode flags 0x40, envelopes give 1, A6 and sizes 263 and 264 give 0, and the rest give -1.
  // Without bit 6, as 0x00 and 0x1804 show, every size gives 0.
  const Case cases[] = {
      {0x40, ENV10, 1}, {0x40, ENVDL, 1}, {0x40, A6, 0}, {0x40, 263, 0}, {0x40, 264, 0}, {0x40, A4, -1},
      {0x40, 31, -1},   {0x00, A4, 0},    {0x00, ENV10, 0}, {0x1804, ENV10, 0},
  };
  // Feed type 16 is included and gets the same answers here, while OtherFeedTypesSendNothing shows
  // 16 giving -1 under 0x1805.
  for (int feed : {20, 21, 16})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << feed << " " << c.mf1 << " " << c.size);
      EXPECT_EQ(Decide(Sn(feed, c.size, PLAIN, 360, 0, 0, c.mf1)), c.expected);
    }
}

TEST(SharedMechSeq, OtherFeedTypesSendNothing) {
  // Feed types other than 20 and 21 give -1 on the shipped mode flags.
  for (int feed : {16, 17, 18, 19, 22, 102}) EXPECT_EQ(Decide(Sn(feed, A4, PLAIN)), -1) << feed;
  int gap = 0;
  const plugin_c::tagPRTSNSETSTRUCT s = Sn(21, A4, PLAIN);
  // The gap decision gives -1 even for feed type 21 on A4 plain paper.
  plugin_c::GetSNParam_Gap(&s, &gap);
  EXPECT_EQ(gap, -1);
}

TEST(SharedMechSeq, FeedSpeedOfTheThreeValueDecision) {
  // Types 100 to 102 answer from resolution, dot size and weave; at 360 x 360 without weave, type
  // 102 gives 3 with dot 15 and 2 with dot 16. Feed type 21 gives -1.
  const struct {
    int type, x, y, dot, weave, expected;
  } cases[] = {
      {102, 120, 120, 2, 0, 3},  {102, 360, 360, 2, 1, 1},   {102, 360, 360, 15, 0, 3}, {102, 360, 360, 16, 0, 2},
      {102, 720, 720, 16, 1, 0}, {100, 180, 180, 16, 1, 3},  {100, 120, 120, 2, 0, 3},  {100, 360, 360, 2, 0, 2},
      {101, 1440, 720, 15, 1, 1}, {101, 2880, 720, 16, 1, 3}, {21, 360, 360, 16, 1, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plugin_c::GetFeedSpeed(static_cast<uint16_t>(c.type), tagPOINT{c.x, c.y}, static_cast<uint16_t>(c.dot),
                                     c.weave),
              c.expected)
        << c.type << " " << c.x << "x" << c.y << " dot " << c.dot << " weave " << c.weave;
}

// ---- Constructor.

void ShippedRow(TestModel& m, uint16_t mf1 = 0x1805, uint16_t mf2 = 0x2C, int16_t feed = 21, int16_t top = 0) {
  // Dot 0x13, weave 1 and bottom 0, with the shipped defaults of mode flags 0x1805 and 0x2C and
  // feed type 21; kDot13 in the sequence tables carries the same 13.
  m.SetModeRow(0x13, 1, mf1, mf2, top, 0, feed);
}

std::unique_ptr<plugin_c::CZBCmd> Make(const tagPRTSTRUCT3& s, const ModelProfile* p, CTarnSpooler* sp = nullptr) {
  // The spooler defaults to none, for tests that only read what the constructor looked up.
  return std::unique_ptr<plugin_c::CZBCmd>(new plugin_c::CZBCmd(&s, sp, p));
}

TEST(SharedCommandObject, PlanesAndRefusals) {
  TestModel m;
  ShippedRow(m);
  // prtFormat 0 to 4 give 1, 4, 3, 6 and 7 planes; the constructor refuses 5.
  const int planes[] = {1, 4, 3, 6, 7};
  for (int type = 0; type <= 4; ++type) {
    tagPRTSTRUCT3 s = BaseJob();
    s.prtFormat = type;
    EXPECT_EQ(Make(s, m.Profile())->GetNumPlane(), planes[type]) << type;
  }
  tagPRTSTRUCT3 s = BaseJob();
  s.prtFormat = 5;
  EXPECT_EQ(Thrown([&] { Make(s, m.Profile()); }), "Illegal Parameter Exception");
  TestModel none;
  // A profile holding only resource 10004 has no mode rows, and construction throws Load Resource
  // Exception.
  none.Set(10004, {21});
  EXPECT_EQ(Thrown([&] { Make(BaseJob(), none.Profile()); }), "Load Resource Exception");
}

TEST(SharedCommandObject, ModeRowTakesEightValuesAndTheOptionBits) {
  TestModel m;
  m.Set(10008, {1, 7, -1, -1, -1, -1, -1, -1, 1});
  m.Set(10007, {1, 7, -1, -1, -1, -1, -1, -1, 1});
  // Two rows nine values wide. The row used starts at 11; its eighth value, 18, lands in
  // altBottomAdjust, and the ninth, 19, is dropped.
  m.Set(10002, {2, 1, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  m.Set(10004, {21});
  tagPRTSTRUCT3 s = BaseJob();
  // Option bits follow exFlags bit for bit: 14 and 0 are set, 15 is clear. With bit 17 also set,
  // ConverterMode reports 1.
  s.exFlags = (1 << 17) | (1 << 14) | 1;
  auto cmd = Make(s, m.Profile());
  const plugin_c::tagMODEDATASTRUCT& d = cmd->GetModeData();
  EXPECT_EQ(d.dotSize, 11);
  EXPECT_EQ(d.altBottomAdjust, 18);  // a ninth value is not copied
  EXPECT_EQ(cmd->ConverterMode(), 1);
  EXPECT_EQ(cmd->GetOptionBit(14), 1);
  EXPECT_EQ(cmd->GetOptionBit(15), 0);
  EXPECT_EQ(cmd->GetOptionBit(0), 1);
  // With six-wide rows the sixth value, 16, becomes bottomAdjust, and both alternative adjusts
  // fall back to 0.
  m.Set(10002, {2, 1, 6, 1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16});  // the shipped six-wide rows
  cmd = Make(s, m.Profile());
  EXPECT_EQ(cmd->GetModeData().bottomAdjust, 16);
  EXPECT_EQ(cmd->GetModeData().altTopAdjust, 0);
  EXPECT_EQ(cmd->GetModeData().altBottomAdjust, 0);
}

TEST(SharedCommandObject, SizeOffsetAndGapFeed) {
  struct Case {
    int resY, size;
    bool table, bit16;
    int expected;
  };
  // Table offsets are scaled by the printer's y resolution over 360 and truncated. A4's 100
  // becomes 200 at 720 and 27 at 100 (27.7); A6's -7 becomes -14 and -1 (-1.94). Letter, a clear
  // option bit 16 or no table each give 0.
  const Case cases[] = {
      {720, A4, true, true, 200},   {720, A6, true, true, -14}, {100, A6, true, true, -1},
      {100, A4, true, true, 27},    {720, LT, true, true, 0},   {720, A4, true, false, 0},
      {720, A4, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.resY << " " << c.size << " " << c.table << c.bit16);
    TestModel m;
    ShippedRow(m);
    // A count of 2, then pairs of size and offset: A4 with 100 and A6 with -7.
    if (c.table) m.Set(plugin_c::MODE_SIZE_OFFSETS, {2, A4, 100, A6, -7});
    tagPRTSTRUCT3 s = BaseJob();
    s.prtRes = {360, c.resY};
    s.mediaSize = c.size;
    // Option bit 16 is what switches the offset on.
    if (c.bit16) s.exFlags = 1 << 16;
    EXPECT_EQ(Make(s, m.Profile())->SizeOffset(), c.expected);
  }
  TestModel m;
  ShippedRow(m);
  // Without MODE_GAP_FEED the gap feed reads -1; 0 is a real value, distinct from none.
  EXPECT_EQ(Make(BaseJob(), m.Profile())->GapFeed(), -1);
  m.Set(plugin_c::MODE_GAP_FEED, {0});
  EXPECT_EQ(Make(BaseJob(), m.Profile())->GapFeed(), 0);
}

TEST(SharedCommandObject, SlotsByModeFlags) {
  // The shipped rows: one value in slot 0, nothing else.
  TestModel m;
  ShippedRow(m);
  auto cmd = Make(BaseJob(), m.Profile());
  // The shipped rows put 6 in slot 0 and -1 in the other fifteen, and give no dry time.
  EXPECT_EQ(cmd->GetMechSeqValue(0), 6);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(cmd->GetMechSeqValue(i), -1) << i;
  EXPECT_EQ(cmd->GetDryTime(0), -1);
  // Gap decision on mode flags 2 bit 4: still no value for these feed types.
  ShippedRow(m, 0x1805, 0x3C);
  EXPECT_EQ(Make(BaseJob(), m.Profile())->GetMechSeqValue(1), -1);
  // The media-table decision of mode flags 2 bit 7 fills the slots the table names.
  ShippedRow(m, 0x1805, 0xAC);
  m.Set(10009, {3, 0, 2, 5, 1, 0, 4, 9, 6});
  cmd = Make(BaseJob(), m.Profile());
  EXPECT_EQ(cmd->GetMechSeqValue(0), 4);
  EXPECT_EQ(cmd->GetMechSeqValue(5), 6);
  // Dry times on mode flags 2 bit 8.
  ShippedRow(m, 0x1805, 0x12C);
  m.Set(10011, {2, 0, 1, 1, 0, 500, 7});
  cmd = Make(BaseJob(), m.Profile());
  EXPECT_EQ(cmd->GetDryTime(0), 500);
  EXPECT_EQ(cmd->GetDryTime(1), 7);
}

// ---- Sequences.

const char* const kTI = "54 49 08 00 00 07 E8 02 1D 17 3B 3A";
// Expected pieces shared by the rows built on the shipped mode row.
const char* const kUnitEx = "1B 28 55 05 00 04 04 04 A0 05";
const char* const kDot13 = "1B 28 65 02 00 00 13";
const char* const kLenEx = "1B 28 43 04 00 71 10 00 00";
const char* const kFmtEx = "1B 28 63 08 00 2A 00 00 00 2E 10 00 00";
const char* const kDim = "1B 28 53 08 00 A0 0B 00 00 71 10 00 00";
const char* const kIR3 = "49 52 02 00 00 03";

// GAP_FEED calls SendGapFeed directly rather than a method of the command object.
enum Sequence { START_DOC, REMOTE, END_PAGE, END_DOC, GAP_FEED };

// Hex pieces joined, and n zero bytes.
std::string H(std::initializer_list<std::string> pieces) {
  std::string out;
  for (const std::string& p : pieces) out += Hex(p.c_str());
  return out;
}
std::string Z(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += "00 ";
  return s;
}

// The trailing fields come in the order abort, gap, model, headers; a tail of 0, -1, nullptr, 1
// only switches header mode on.
struct SeqCase {
  const char* name;
  Sequence seq;
  uint16_t mf1, mf2;
  std::function<void(tagPRTSTRUCT3&)> job;
  std::string expected;
  int abort = 0;
  int32_t gap = -1;  // 10013, or -1 for none
  std::function<void(TestModel&)> model = nullptr;
  int headers = 0;   // the spooler's block-header mode
};

auto NoChange = [](tagPRTSTRUCT3&) {};

std::string Run(const SeqCase& c) {
  TestModel m;
  ShippedRow(m, c.mf1, c.mf2);
  // A gap of -1 leaves the resource out, so the object's GapFeed reads -1 in that case too.
  if (c.gap != -1) m.Set(plugin_c::MODE_GAP_FEED, {static_cast<int16_t>(c.gap)});
  if (c.model) c.model(m);
  tagPRTSTRUCT3 s = BaseJob();
  c.job(s);
  Capture cap;
  // Header mode 1 wraps each block in records, as the header-mode rows expect.
  CTarnSpooler spooler(c.headers, Capture::Callback, &cap);
  // The object is built for GAP_FEED rows as well, so its constructor's look-ups still run there.
  auto cmd = Make(s, m.Profile(FixedTime), &spooler);
  cmd->SetAbort(c.abort);
  switch (c.seq) {
    case START_DOC: cmd->SendStartDocCmd(); break;
    case REMOTE: cmd->SendStartDoc_RemoteCmd(); break;
    case END_PAGE: cmd->SendEndPageCmd(); break;
    case END_DOC: cmd->SendEndDocCmd(); break;
    case GAP_FEED: {
      CPCommandConv conv;
      // The amount is the row's gap value, not what the object read from the resource; the test
      // name refers to this.
      plugin_c::SendGapFeed(conv, &spooler, c.gap);
      break;
    }
  }
  spooler.Flush();
  return cap.All();
}

void RunTable(const SeqCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].name);
    std::string got;
    EXPECT_EQ(Thrown([&] { got = Run(cases[i]); }), "");
    EXPECT_EQ(ToHex(got), ToHex(cases[i].expected));
  }
}

// Mono with speedFlags 0, so the weave request in speedFlags bit 0 is off.
auto Mono = [](tagPRTSTRUCT3& s) {
  s.prtFormat = 0;
  s.speedFlags = 0;
};
// ORs bit 0 into exFlags and keeps BaseJob's other bits.
auto Roll = [](tagPRTSTRUCT3& s) { s.exFlags |= 1; };

// The shipped colour row leads with kPreamble and places kTI and kIR3 inside the remote block.
const SeqCase kStartDoc[] = {
    {"shipped colour row", START_DOC, 0x1805, 0x2C, NoChange,
     H({kPreamble, kReset, kReset, kSR, kPM, kTI, kIR3, "53 4E 03 00 00 00 06", kER, kGfx, kUnitEx, kUni1, kZB0,
        kBin31, kDot13, kLenEx, kFmtEx, kDim})},
    {"shipped mono row of two-byte page commands", START_DOC, 0x1305, 0x2D, Mono,
     H({kPreamble, kReset, kReset, kSR, kPM, kTI, kIR3, "53 4E 03 00 00 00 01", "50 43 02 00 00 00",
        "4D 54 03 00 00 00 01", "50 50 03 00 00 01 FF", "4D 53 08 00 00 00 03 00 A0 0B 71 10", kER, kGfx,
        kUnit10, kUni1, kZB0, kDot13, kLen, kFmt, kDim, "1B 28 4B 02 00 00 01"})},
    {"mono without mono mode selects colour 0", START_DOC, 0x0, 0x0, Mono,
     H({kReset, kReset, kSR, kPM, kER, kGfx, kUnit10, kUni1, kZB0, kBin31, kDot13, kLen, kFmt, "1B 72 00"})},
    {"alternative adjusts on option bit 16", START_DOC, 0x0, 0x0, [](tagPRTSTRUCT3& s) { s.exFlags = 1 << 16; },
     H({kReset, kReset, kSR, kPM, kER, kGfx, kUnit10, kUni1, kZB0, kBin31, kDot13, kLen,
        "1B 28 63 04 00 1F 00 32 10"}),
     0, -1,
     [](TestModel& m) { m.Set(10002, {2, 1, 8, 0x13, 1, 0, 0, 2, 1, 11, 4, 0x13, 1, 0, 0, 2, 1, 11, 4}); }},
    {"roll: the long relative move, then the length again", START_DOC, 0x0, 0x0, Roll,
     H({kReset, kReset, kSR, kPM, kER, kGfx, kUnit10, kUni1, kZB0, kBin31, kDot13, kLen,
        "1B 28 63 04 00 00 00 04 10", "1B 28 76 02 00 1B 01", kLen})},
    {"roll: the short move only without weave", START_DOC, 0x4002, 0x0,
     [](tagPRTSTRUCT3& s) {
       // Under 0x4002, a roll job with BaseJob's speed flags sends no move, as the next row shows.
       // With speedFlags 0 it sends the short 2A 00 move.
       s.exFlags = 1;
       s.speedFlags = 0;
     },
     H({kReset, kReset, kSR, kPM, kER, kGfx, kUnit10, kUni1, kZB0, kBin31, kDot13, kLen,
        "1B 28 63 04 00 00 00 04 10", "1B 28 76 02 00 2A 00", kLen})},
    {"roll without the relative move sends the length once", START_DOC, 0x4002, 0x0, Roll,
     H({kReset, kReset, kSR, kPM, kER, kGfx, kUnit10, kUni1, kZB0, kBin31, kDot13, kLen,
        "1B 28 63 04 00 00 00 04 10"})},
    {"roll with the cut-and-ink set: offset top, no weave switch, bin or dot size", START_DOC, 0x8000, 0x0, Roll,
     H({kReset, kReset, kSR, "49 4B 02 00 00 00", "45 58 06 00 00 00 00 00 14 00", "41 43 02 00 00 00",
        "41 43 02 00 00 40", "50 48 02 00 00 01", "50 50 03 00 00 01 FF", kER, kGfx, kUnit10, kUni1, kLen,
        "1B 28 63 04 00 2A 00 04 10"})},
    {"gap-sequence form and no spooler escapes", START_DOC, 0x81, 0x0, NoChange,
     H({kReset, kReset, kSR, kPM, "53 4E 03 00 00 01 06", kER, Z(24), kGfx, kUnit10, kUni1, kZB0, kBin31, kDot13,
        kLen, kFmt, "1B", Z(27)})},
    {"header mode: escapes 9 and 10 around it", START_DOC, 0x400, 0x0, NoChange,
     H({"00 00 09 00", "33 80", kReset, kReset, kGfx, kUnit10, kUni1, kZB0, kBin31, kDot13, kLen, kFmt,
        "00 00 0A 00"}),
     0, -1, nullptr, 1},
};

const SeqCase kRemote[] = {
    {"sheet", REMOTE, 0x1805, 0x2C, NoChange, H({kSR, kPM, kTI, kIR3, "53 4E 03 00 00 00 06", kER})},
    {"roll", REMOTE, 0x1805, 0x2C, Roll, H({kSR, kPM, kTI, "49 52 02 00 00 01", "53 4E 03 00 00 00 06", kER})},
    {"three slots, one negative: only the selectors mode flags 2 asks for", REMOTE, 0x2001, 0x1C00,
     [](tagPRTSTRUCT3& s) { s.exFlags = 1 << 12; },
     H({kSR, kPM, "44 50 02 00 00 01", "53 4E 03 00 00 06 00", "53 4E 03 00 00 07 01", "53 4E 03 00 00 09 00",
        "46 50 03 00 00 00 00", kER}),
     0, -1,
     [](TestModel& m) {
       // Both resources put -1 first. With one negative value, only the selectors that mode flags
       // 2 ask for are sent.
       m.Set(10005, {-1, 1, 0, 1, 9, 4});
       m.Set(10006, {-1, 1, 0, 1, 9, 6});
     }},
    {"every used slot of sixteen, duplex both sides, trim selector on bit 16", REMOTE, 0x1, 0x1480,
     [](tagPRTSTRUCT3& s) { s.exFlags = (1 << 12) | (1 << 13) | (1 << 16); },
     H({kSR, kPM, "44 50 02 00 00 01", "53 4E 03 00 00 00 04", "53 4E 03 00 00 02 09",
        "53 4E 03 00 00 05 06", "53 4E 03 00 00 07 02",
        "53 4E 03 00 00 09 01", "46 50 03 00 00 B0 FF", kER}),
     0, -1, [](TestModel& m) { m.Set(10009, {3, 0, 2, 5, 1, 0, 4, 9, 6}); }},
    {"feed mode, no-smear on transparency, copies", REMOTE, 0x51, 0x0,
     [](tagPRTSTRUCT3& s) {
       // Media 3 gives the no-smear record 01, and exFlags bit 2 with two copies adds 43 53.
       s.mediaType = 3;
       s.exFlags = 1 << 2;
       s.copies = 2;
     },
     H({kSR, kPM, "53 4E 03 00 00 00 00", "50 49 02 00 00 00", "4E 53 02 00 00 01", "43 53 02 00 00 00", kER})},
    {"banner and trim on roll: option bit 10", REMOTE, 0x4020, 0x0,
     [](tagPRTSTRUCT3& s) { s.exFlags = 1 | (1 << 10); },
     H({kSR, kPM, "45 58 06 00 00 00 00 00 05 01", "46 50 03 00 00 B0 FF", kER})},
    {"banner without trim under the cut-and-ink set", REMOTE, 0xC020, 0x0, NoChange,
     H({kSR, "45 58 06 00 00 00 00 00 05 00", "49 4B 02 00 00 00", "45 58 06 00 00 00 00 00 14 00",
        "41 43 02 00 00 00", "41 43 02 00 00 40", "50 48 02 00 00 01", "50 50 03 00 00 01 FF", kER})},
    {"cut-and-ink set: dry times, cut line, auto cut, thickness by paper source", REMOTE, 0x8000, 0x300,
     [](tagPRTSTRUCT3& s) {
       // exFlags bits 0, 6 and 11 with media 39 and bin 4; the thickness record reads 07 and the
       // paper path 02 00.
       s.exFlags = 1 | (1 << 6) | (1 << 11);
       s.mediaType = 39;
       s.bin = 4;
     },
     H({kSR, "44 52 04 00 00 40 F4 01", "44 52 04 00 00 01 07 00", "49 4B 02 00 00 01",
        "45 58 06 00 00 00 00 00 14 01", "41 43 02 00 00 02", "41 43 02 00 00 41", "50 48 02 00 00 07",
        "50 50 03 00 00 02 00", kER}),
     0, -1, [](TestModel& m) { m.Set(10011, {2, 0, 1, 1, 39, 500, 7}); }},
    {"glossy photo paper has media code 0, roll path 518", REMOTE, 0x100, 0x0,
     [](tagPRTSTRUCT3& s) {
       // This object sends media code 00 and path 03 00 here. The framework object in
       // sequences_test sends 0D for media 18 and 02 00 for bin 518.
       s.mediaType = 18;
       s.bin = 518;
       s.exFlags = 1 << 3;
     },
     H({kSR, kPM, "4D 54 03 00 00 00 00", "50 50 03 00 00 03 00", "4D 53 08 00 00 00 03 00 A0 0B 71 10", kER})},
};

// The shipped flags end a sheet with a form feed, and a roll with nothing.
const SeqCase kEndPage[] = {
    {"sheet", END_PAGE, 0x1805, 0x2C, NoChange, H({kFF})},
    {"sheet, line feed first", END_PAGE, 0x1805, 0x2C, [](tagPRTSTRUCT3& s) { s.exFlags = 1 << 9; }, H({kLF, kFF})},
    {"roll: nothing", END_PAGE, 0x1805, 0x2C, Roll, ""},
    {"roll banner: gap feed on option bit 11", END_PAGE, 0x4020, 0x0,
     [](tagPRTSTRUCT3& s) { s.exFlags = 1 | (1 << 11); }, H({"1B 2B 00", kLF, "1B 2B 3C"}), 0, 0},
    {"roll banner: form feed without it", END_PAGE, 0x4020, 0x0, Roll, H({kFF}), 0, 0},
    {"abort on a roll banner: the gap feed", END_PAGE, 0x4020, 0x0, Roll, H({kLF, kLF}), 1},
    {"abort under the cut-and-ink set", END_PAGE, 0x8000, 0x0, NoChange,
     H({kReset, kSR, "41 43 02 00 00 41", kER, kFF}), 1},
    {"cut-and-ink set: form feed alone, no copies", END_PAGE, 0x8000, 0x0,
     [](tagPRTSTRUCT3& s) {
       // Under the cut-and-ink set three copies still end on the form feed alone, unlike the
       // copies row below on the shipped flags.
       s.exFlags = 1 << 2;
       s.copies = 3;
     },
     H({kFF})},
    {"copies", END_PAGE, 0x1805, 0x2C,
     [](tagPRTSTRUCT3& s) {
       s.exFlags = 1 << 2;
       s.copies = 3;
     },
     H({kFF, kReset, kSR, "43 45 01 00 00", kER, Z(45), kSR, "43 47 03 00 00 02 00", kER, Z(24)})},
    {"header mode: escapes 3 and 4", END_PAGE, 0x1805, 0x2C, NoChange, H({"00 00 03 00", "01 80 0C", "00 00 04 00"}),
     0, -1, nullptr, 1},
};

// Every row opens with kReset and kSR; mode flags 2 bit 13 decides what follows the block.
const SeqCase kEndDoc[] = {
    {"shipped row", END_DOC, 0x1805, 0x2C, NoChange,
     H({kReset, kSR, "49 52 02 00 00 02", kLD, "4A 45 01 00 00", kER})},
    {"duplex job: nothing in step 4 on a normal end", END_DOC, 0x0, 0x400,
     [](tagPRTSTRUCT3& s) { s.exFlags = 1 << 12; }, H({kReset, kSR, kER})},
    {"duplex job: option bit 15", END_DOC, 0x0, 0x400,
     [](tagPRTSTRUCT3& s) { s.exFlags = (1 << 12) | (1 << 15); },
     H({kReset, kSR, "44 50 02 00 00 00", kLD, kER})},
    {"duplex job: abort", END_DOC, 0x0, 0x400, [](tagPRTSTRUCT3& s) { s.exFlags = 1 << 12; },
     H({kReset, kSR, "44 50 02 00 00 00", kLD, kER}), 1},
    {"bit 13 of mode flags 2 under the cut-and-ink set: three zero bytes", END_DOC, 0x8000, 0x2000, NoChange,
     H({kReset, kSR, kLD, kER, Z(3)})},
    {"bit 13: form feed on a roll banner without bit 14", END_DOC, 0x20, 0x2000, Roll,
     H({kReset, kSR, kLD, kER, kFF})},
    {"bit 13 clear: nothing after the block, even on a roll banner with option bit 11", END_DOC, 0x4020, 0x0,
     [](tagPRTSTRUCT3& s) { s.exFlags = 1 | (1 << 11); }, H({kReset, kSR, kLD, kER})},
};

// Amounts 0 to 255 go into the 1B 2B record before the line feed; 256 and -1 fall back to two line
// feeds.
const SeqCase kGapFeeds[] = {
    {"0", GAP_FEED, 0, 0, NoChange, H({"1B 2B 00", kLF, "1B 2B 3C"}), 0, 0},
    {"255", GAP_FEED, 0, 0, NoChange, H({"1B 2B FF", kLF, "1B 2B 3C"}), 0, 255},
    {"256", GAP_FEED, 0, 0, NoChange, H({kLF, kLF}), 0, 256},
    {"-1", GAP_FEED, 0, 0, NoChange, H({kLF, kLF}), 0, -1},
};

TEST(SharedSequences, StartOfDocument) { RunTable(kStartDoc, std::size(kStartDoc)); }
TEST(SharedSequences, RemoteBlock) { RunTable(kRemote, std::size(kRemote)); }
TEST(SharedSequences, EndOfPage) { RunTable(kEndPage, std::size(kEndPage)); }
TEST(SharedSequences, EndOfDocument) { RunTable(kEndDoc, std::size(kEndDoc)); }
TEST(SharedSequences, GapFeedTakesItsAmountFromTheCaller) { RunTable(kGapFeeds, std::size(kGapFeeds)); }

// The start of document runs on the framework's printer-command object as well, with that object's own
// remote block (as plugin_d sends it): the same bytes around it as from this code's object.
TEST(SharedSequences, StartOfDocumentOnTheFrameworkObject) {
  // Three shipped flag words; 0x4002 runs as roll paper.
  for (uint16_t mf1 : {0x1805, 0x1305, 0x4002}) {
    SCOPED_TRACE(mf1);
    TestModel m;
    ShippedRow(m, mf1, 0x2D);
    const ModelProfile* p = m.Profile(FixedTime);
    tagPRTSTRUCT3 s = BaseJob();
    s.exFlags = mf1 == 0x4002 ? 1 : 0;
    Capture framework, own;
    CTarnSpooler fs(0, Capture::Callback, &framework), os(0, Capture::Callback, &own);
    ::CZBCmd object(&s, &fs, p);
    // The inputs are copied from the framework object's mode data and option bits, so both paths
    // start from the same decisions.
    plugin_c::StartDocInputs in{};
    in.job = &object.Job();
    in.modeFlags1 = static_cast<uint16_t>(object.GetModeData().modeFlags1);
    in.modeFlags2 = static_cast<uint16_t>(object.GetModeData().modeFlags2);
    in.dotSize = object.GetModeData().dotSize;
    in.topAdjust = object.GetModeData().topAdjust;
    in.bottomAdjust = object.GetModeData().bottomAdjust;
    // Packs option bit i into bit i of options.
    for (int i = 0; i < ::CPrinterCmd::kOptionBits; ++i)
      in.options |= static_cast<uint32_t>(object.GetOptionBit(i)) << i;
    // The weave request is speedFlags bit 0.
    in.weaveRequested = s.speedFlags & 1;
    in.printerWeave = object.PrinterWeave();
    CPCommandConv conv;
    // The callback receives &object back as void* and sends the framework object's own remote
    // block inside the shared sequence.
    plugin_c::SendStartDocument(in, conv, &fs, [](void* o) { static_cast<::CZBCmd*>(o)->SendStartDoc_RemoteCmd(); },
                                &object);
    fs.Flush();
    auto shared = Make(s, p, &os);
    shared->SendStartDocCmd();
    os.Flush();
    // Apart from the remote blocks (each object's own) the bytes are the same.
    const auto outside = [](const std::string& b) {
      // Cuts from the start of kSR to four bytes past the start of the kER after it. If either is
      // absent, the string is compared whole.
      const size_t from = b.find(Hex(kSR)), to = b.find(Hex(kER), from);
      return from == std::string::npos || to == std::string::npos ? b : b.substr(0, from) + b.substr(to + 4);
    };
    EXPECT_EQ(ToHex(outside(framework.All())), ToHex(outside(own.All())));
    // Without this, two outputs that both lacked a remote block would pass the comparison above
    // trivially.
    EXPECT_NE(framework.All().find(Hex(kSR)), std::string::npos);
  }
}

}  // namespace

// ---- The printer-mode data of plugin_c, plugin_e and plugin_f.

namespace {

int16_t Word(const ModelProfile& p, int id, size_t i) {
  const RESOURCE_ENTRY* e = FindResource(p.modeData, id);
  // Returns -9999 when the resource is absent or i is past its size in 16-bit words, so a failed
  // look-up cannot equal a real value.
  return e && i < e->size / 2 ? static_cast<const int16_t*>(e->data)[i] : -9999;
}

// The job settings of a print-mode row, high speed on where the row asks for it.
tagPRTSTRUCT3 JobOfRow(const PRINT_MODE_ROW& m, bool colour) {
  tagPRTSTRUCT3 s = BaseJob();
  s.prtFormat = colour ? 1 : 0;
  s.srcRes = {m.srcRes, m.srcRes};
  s.prtRes = {m.prtResX, m.prtResY};
  s.mediaType = m.mediaType;
  s.bitsPerPixel = m.bitsPerPixel;
  // speedFlags is speedAdd plus 4 when speedGate is 1. Bit 0 of speedAdd is the weave, as the
  // d.weave checks expect.
  s.speedFlags = m.speedAdd + (m.speedGate == 1 ? 4 : 0);
  return s;
}

TEST(SharedModeData, EveryPrintModeRowFindsItsRowThroughTheWildcardIndexes) {
  for (const ModelProfile* p : {&plugin_e::profile, &plugin_f::profile}) {
    SCOPED_TRACE(p->name);
    // Neither profile holds resource 10001 or 10003.
    for (int id : {10001, 10003}) EXPECT_EQ(FindResource(p->modeData, id), nullptr) << id;
    EXPECT_EQ(Word(*p, 10007, 0), 18);
    EXPECT_EQ(Word(*p, 10008, 0), 17);
    EXPECT_EQ(Word(*p, 10002, 1), 6);  // rows a block
    EXPECT_EQ(Word(*p, 10004, 0), 20);
    for (bool colour : {false, true}) {
      const PRINT_MODE_TABLE& t = colour ? *p->colourModes : *p->monoModes;
      for (int r = 0; r < t.count; ++r) {
        const PRINT_MODE_ROW& m = t.rows[r];
        SCOPED_TRACE(testing::Message() << (colour ? "colour" : "mono") << " row " << r);
        std::unique_ptr<plugin_c::CZBCmd> cmd;
        // ASSERT, so a row that throws ends that model's checks before cmd is used.
        ASSERT_EQ(Thrown([&] { cmd = Make(JobOfRow(m, colour), p); }), "");
        const plugin_c::tagMODEDATASTRUCT& d = cmd->GetModeData();
        EXPECT_EQ(static_cast<uint16_t>(d.modeFlags1), 0x1805);
        EXPECT_EQ(static_cast<uint16_t>(d.modeFlags2), colour ? 0x64 : 0x65);
        EXPECT_GT(d.dotSize, 0);
        EXPECT_EQ(d.weave, m.speedAdd & 1);
        // Slot 0: plain paper gives 6 at 360 dpi and above when colour or speedAdd is set, and 1
        // otherwise. Media 5 and 23 give 2, and others give 0, matching the PLAIN rule and the
        // paper table above.
        EXPECT_EQ(cmd->GetMechSeqValue(0), m.mediaType == 0 ? (m.prtResY >= 360 && (colour || m.speedAdd) ? 6 : 1)
                                                            : m.mediaType == 5 || m.mediaType == 23 ? 2 : 0);
      }
    }
  }
}

// plugin_c: every row of both print-mode tables finds its printer-mode row through the wildcard indexes
// (24 entries each, seven rows a block), a print-index row of the weave tables for its paper type and
// printer resolution, and PHOTO and BASE colour tables through the index text; its top adjust is the top
// offset of its weave; the mono row of two-byte page commands (0x1305) is reached only by mono modes that
// print in place.
TEST(SharedModeData, EveryPlugincRowReachesItsDataAllTheWayDown) {
  const ModelProfile& p = plugin_c::profile;
  for (int id : {10001, 10003}) EXPECT_EQ(FindResource(p.modeData, id), nullptr) << id;
  EXPECT_EQ(Word(p, 10007, 0), 24);
  EXPECT_EQ(Word(p, 10008, 0), 24);
  EXPECT_EQ(Word(p, 10002, 1), 7);
  EXPECT_EQ(Word(p, 10004, 0), 21);
  EXPECT_EQ(p.colourModes->count, 40);
  EXPECT_EQ(p.monoModes->count, 28);
  // Indexed by media type; only the names the index keys use are filled in.
  const char* const kMediaNames[24] = {"PLAIN", "FINE", "SUPER", "TRANS", "G_FILM", "G_PAPER", "", "", "",
                                       "",      "",     "",      "",      "",       "",        "", "", "",
                                       "RC_PAPER", "", "", "", "", "MATTE_HW"};
  // Entry 0 of the look-up tables holds the tab-separated index text searched below.
  const std::string index(static_cast<const char*>(GetLut(&p, 0)));
  int inPlace1305 = 0;
  for (bool colour : {false, true}) {
    const PRINT_MODE_TABLE& t = colour ? *p.colourModes : *p.monoModes;
    for (int r = 0; r < t.count; ++r) {
      const PRINT_MODE_ROW& m = t.rows[r];
      SCOPED_TRACE(testing::Message() << (colour ? "colour" : "mono") << " row " << r);
      std::unique_ptr<plugin_c::CZBCmd> cmd;
      ASSERT_EQ(Thrown([&] { cmd = Make(JobOfRow(m, colour), &p); }), "");
      const plugin_c::tagMODEDATASTRUCT& d = cmd->GetModeData();
      // The two-byte row is told apart by its mode flags 1.
      const bool twoByte = static_cast<uint16_t>(d.modeFlags1) == 0x1305;
      EXPECT_EQ(static_cast<uint16_t>(d.modeFlags1), twoByte ? 0x1305 : 0x1805);
      if (twoByte) {
        EXPECT_FALSE(colour);
        // Such rows are mono and square, and print at one to two times the source resolution,
        // which is what in place means here.
        EXPECT_EQ(m.prtResX, m.prtResY);
        EXPECT_LE(m.srcRes, m.prtResY);
        EXPECT_LE(m.prtResY, 2 * m.srcRes);
        ++inPlace1305;
      }
      // Colour rows carry mode flags 2 of 0x2C and mono rows 0x2D.
      EXPECT_EQ(static_cast<uint16_t>(d.modeFlags2), colour ? 0x2C : 0x2D);
      EXPECT_GT(d.dotSize, 0);
      EXPECT_EQ(d.weave, m.speedAdd & 1);
      // The weave's top offset (1/360 inch, item 1 of the weave's driver items) in rasters with the weave
      // on, none without it.
      const RESOURCE_ENTRY* items = FindResource(p.weaveTables, 1001);
      ASSERT_NE(items, nullptr);
      // For example, a top-offset word of 30 on a 720 dpi row gives a topAdjust of 60 rasters.
      EXPECT_EQ(d.topAdjust, d.weave ? static_cast<const int16_t*>(items->data)[2] * m.prtResY / 360 : 0);

      const RESOURCE_ENTRY* rows = FindResource(p.weaveTables, colour ? 1102 : 1101);
      ASSERT_NE(rows, nullptr);
      const int16_t* w = static_cast<const int16_t*>(rows->data);
      TAG_PAPER_TYPE_DEF paper = 0;
      // Converts the row's media type into the paper type the weave rows list, bounded by
      // lastMediaCode.
      ASSERT_TRUE(CUZB::SetPaperType(&paper, m.mediaType, p.lastMediaCode));
      bool indexed = false;
      // w[0] counts rows of 13 words starting at w + 1. Paper, both resolutions, weave and bits
      // per pixel must all match within one row.
      for (int i = 0; i < w[0]; ++i) {
        const int16_t* row = w + 1 + 13 * i;
        indexed = indexed || (row[0] == paper && row[1] == m.prtResX && row[2] == m.prtResY &&
                              row[3] == (m.speedAdd & 1) && row[7] == m.bitsPerPixel);
      }
      EXPECT_TRUE(indexed) << "no print-index row for paper " << paper;

      for (const char* doc : {"PHOTO", "BASE"}) {
        // The key holds the media name, both resolutions, the document kind, 0 and bits per pixel,
        // each between tabs.
        const std::string key = std::string("\t") + kMediaNames[m.mediaType] + "\t" + std::to_string(m.prtResX) +
                                "\t" + std::to_string(m.prtResY) + "\t" + doc + "\t0\t" +
                                std::to_string(m.bitsPerPixel) + "\t";
        const size_t at = index.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        // Finds the start of the key's line. When no newline comes before it, npos + 1 wraps to 0,
        // the start of the text.
        const size_t line = index.rfind('\n', at) + 1;
        // The line's leading number is the table id, which must resolve to a table.
        EXPECT_NE(GetLut(&p, std::stoi(index.substr(line))), nullptr) << key;
      }
    }
  }
  // At least one mono mode reaches the 0x1305 row.
  EXPECT_GT(inPlace1305, 0);
}

}  // namespace
