// plugin_i's job object through its C-level entry points: the start- and end-of-document bytes over job
// settings and records, the output module and line buffer it builds, ResetJob and the job statuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../command/test_support.h"
#include "../e2e/time_stamps.h"
#include "diagnostics.h"
#include "job_support.h"
#include "output.h"
#include "printer_param.h"
#include "tarn.h"
#include "tarn_buffer.h"

namespace {
using cmdtest::Capture;
using cmdtest::Hex;
using cmdtest::ToHex;
using itest::Job;
using itest::Record;
using plugin_i::CTarn;

// The bytes that open a remote block, each start and end of document sending one.
const std::string kRemote = Hex("1B 28 52 08 00 00 52 45 4D 4F 54 45 31");
// The bytes that close a remote block; RemoteTail cuts there.
const std::string kEndRemote = Hex("1B 00 00 00");

// The four leading fields are zero; Capture::Callback records each block the job writes, with cap
// as its context.
tagOPTION Options(Capture* cap) { return tagOPTION{{0, 0, 0, 0}, Capture::Callback, cap}; }

// Opens and ends a job over `rec`; the bytes, time stamps masked, and the statuses.
struct JobRun {
  std::string bytes;
  int init = 0, end = 0;
};
// A local Capture is used when the caller passes none; bytes are read after DestroyJob so they
// include the end of document, and masked so time stamps do not break the comparison.
JobRun JobBytes(const plugin_i::tagPRTSTRUCT3& rec, Capture* cap = nullptr) {
  Capture own;
  if (!cap) cap = &own;
  const tagOPTION o = Options(cap);
  CTarn* job = nullptr;
  JobRun r;
  r.init = plugin_i::InitJob(&job, &rec, &o);
  // DestroyJob runs only when InitJob handed out a job; otherwise end stays 0.
  if (job) r.end = plugin_i::DestroyJob(job);
  r.bytes = MaskTimeStamps(cap->All());
  return r;
}

// The remote block's commands after "PM" and "TI" (the first 23 bytes), up to its end.
std::string RemoteTail(const std::string& s) {
  const size_t at = s.find(kRemote);
  if (at == std::string::npos) return "no remote block";
  // Skips the remote opening, then the 6-byte "PM" command and the 12-byte "TI" command, as laid
  // out in StartAndEndOfDocument.
  const size_t from = at + kRemote.size() + 6 + 12;
  // When no close is found, find returns npos and the tail runs to the end of the string.
  return s.substr(from, s.find(kEndRemote, from) - from);
}

// The "SN" command built from the record's printer parameters: a 6-byte header and 92 bytes of SN
// data, so tests need not spell out those bytes.
std::string SNCommand(const plugin_i::tagPRTSTRUCT3& rec) {
  const plugin_i::CPrinterParam pp(&rec);
  return Hex("53 4E 5E 00 00 00") + std::string(reinterpret_cast<const char*>(pp.Param().snData), 92);
}

TEST(PluginIJob, StartAndEndOfDocument) {
  const plugin_i::tagPRTSTRUCT3 rec = Record({"360", "STD"});
  const JobRun r = JobBytes(rec);
  EXPECT_EQ(r.init, 0);
  EXPECT_EQ(r.end, 0);
  // The start: remote block with "PM", "TI", "IR" 3 and "SN", then the page set-up; the end: reset
  // and a remote block with "IR" 2, "LD" and "JE".
  const std::string expected =
      Hex("00 00 00 1B 01") + "@QZR 1284.4\n@QZR     \n" + Hex("1B 40 1B 40") + kRemote + Hex("50 4D 02 00 00 00") +
      Hex("54 49 08 00 00 00 00 00 00 00 00 00") + Hex("49 52 02 00 00 03") + SNCommand(rec) + kEndRemote +
      Hex("1B 28 47 01 00 01") +                              // graphics mode
      Hex("1B 28 55 05 00 04 04 04 A0 05") +                  // units of 1/360 inch
      Hex("1B 55 01 1B 28 69 01 00 00 1B 19 31") +            // unidirectional, no printer weave, bin
      Hex("1B 28 65 02 00 00 10") +                           // dot size 16
      Hex("1B 28 43 04 00 71 10 00 00") +                     // page length 4209
      Hex("1B 28 63 08 00 C2 FE FF FF CA 0F 00 00") +         // top 42 - 360, bottom 42 + 4000
      Hex("1B 28 53 08 00 A0 0B 00 00 71 10 00 00") +         // paper 2976 x 4209
      Hex("1B 40") + kRemote + Hex("49 52 02 00 00 02 4C 44 00 00 4A 45 01 00 00") + kEndRemote;
  // Compared as hex text so a mismatch prints readable bytes.
  EXPECT_EQ(ToHex(r.bytes), ToHex(expected));
}

TEST(PluginIJob, RemoteBlockAndPageFormat) {
  // The ex bits the cases set: roll paper, copies, auto cut, duplex and the alternative margin
  // adjustment.
  constexpr int32_t roll = 1 << 0, copies = 1 << 2, autoCut = 1 << 5, duplex = 1 << 12, alt = 1 << 16;
  // Five literal bytes the job must pass on unchanged after the SN command.
  static const plugin_i::tagRAWDATASTRUCT raw = {reinterpret_cast<const uint8_t*>("ZZ\x01\x00\x07"), 5};
  // A length with no data: nothing is sent.
  static const plugin_i::tagRAWDATASTRUCT noData = {nullptr, 5};
  // Keeps each cut in a static ring of eight slots, so the pointers stored in the cases outlive
  // the lambda.
  const auto cut = [](int16_t kind, uint16_t mode) {
    static plugin_i::tagCUTSTRUCT store[8];
    static int next = 0;
    plugin_i::tagCUTSTRUCT* c = &store[next++ % 8];
    *c = {kind, mode, 100, 200};
    return c;
  };
  // One "CO" command: header, two bytes b and r, then len in four little-endian bytes; co(1, 0,
  // 100) ends 01 00 64 00 00 00.
  const auto co = [](int b, int r, int len) {
    std::string s = Hex("43 4F 08 00 00 00");
    s += static_cast<char>(b);
    s += static_cast<char>(r);
    for (int i = 0; i < 4; ++i) s += static_cast<char>((len >> (8 * i)) & 0xFF);
    return s;
  };
  const std::string ir1 = Hex("49 52 02 00 00 01"), ir3 = Hex("49 52 02 00 00 03"), cs = Hex("43 53 02 00 00 00");
  struct Case {
    const char* name;
    Job job;
    int32_t ex;
    const plugin_i::tagCUTSTRUCT* cut;
    const plugin_i::tagRAWDATASTRUCT* raw;
    int copies;
    std::string after;  // the remote block's commands after the SN command
    std::string before = "";  // and before it, after "IR"
  };
  // Cut lengths scale with printer over source vertical resolution: at 360 x 720 they double, 100
  // and 200 becoming 200 and 400; cut kind 0, mode 4, no auto cut, sheets or a 180 printer y send
  // no "CO".
  const Case cases[] = {
      {"sheet", {"360", "STD"}, 0, nullptr, nullptr, 0, ""},
      {"cut mode 1", {"360", "STD"}, roll | autoCut, cut(1, 1), nullptr, 0, co(1, 0, 100) + co(0, 0, 200)},
      {"cut mode 2", {"360", "STD"}, roll | autoCut, cut(1, 2), nullptr, 0, co(0, 0, 100) + co(0, 0, 200)},
      {"cut mode 3 at 720", {"720", "SFINE"}, roll | autoCut, cut(1, 3), nullptr, 0, co(1, 1, 100) + co(2, 1, 200)},
      {"cut mode 3 at 360 x 720", {"360", "FINE"}, roll | autoCut, cut(1, 3), nullptr, 0, co(1, 1, 200) + co(2, 1, 400)},
      {"cut kind 0", {"360", "STD"}, roll | autoCut, cut(0, 1), nullptr, 0, ""},
      {"cut mode 4", {"360", "STD"}, roll | autoCut, cut(1, 4), nullptr, 0, ""},
      {"cut at printer y 180", {"180", "DRAFT", "PLAIN", "COLOR", "OFF", "ON"}, roll | autoCut, cut(1, 1), nullptr, 0,
       "", Hex("44 4E 05 00 00 00 00 00 00")},  // the 360 x 180 modes send "DN"
      {"cut without auto cut", {"360", "STD"}, roll, cut(1, 1), nullptr, 0, ""},
      {"cut on sheets", {"360", "STD"}, autoCut, cut(1, 1), nullptr, 0, ""},
      {"raw block", {"360", "STD"}, 0, nullptr, &raw, 0, "ZZ" + Hex("01 00 07")},
      {"raw block without data", {"360", "STD"}, 0, nullptr, &noData, 0, ""},
      {"copies", {"360", "STD"}, copies, nullptr, &raw, 3, cs + "ZZ" + Hex("01 00 07")},
      {"one copy", {"360", "STD"}, copies, nullptr, nullptr, 1, ""},
      {"duplex", {"360", "STD"}, duplex, nullptr, nullptr, 0, "", Hex("44 50 02 00 00 01")},
      {"alternative adjust", {"360", "STD"}, alt, nullptr, nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    // Built per case from its keywords and ex bits, then given its cut, raw block and copies.
    plugin_i::tagPRTSTRUCT3 rec = Record(c.job, c.ex);
    rec.cut = c.cut;
    rec.raw = c.raw;
    rec.common.copies = c.copies;
    const JobRun r = JobBytes(rec);
    ASSERT_EQ(r.init, 0) << c.name;
    // Picks "IR" by the roll bit alone, as the expected bytes do.
    const std::string ir = (c.ex & roll) ? ir1 : ir3;
    EXPECT_EQ(ToHex(RemoteTail(r.bytes)), ToHex(c.before + ir + SNCommand(rec) + c.after)) << c.name;
  }
}

// Checks the page-format commands that vary with roll paper, vertical resolution and ex bit 16.
TEST(PluginIJob, PageFormatOnRollPaperAndWithAlternativeAdjust) {
  // Roll: page format from 0, a relative move of 283 - 360 (wrapped to two bytes), the page length again.
  JobRun r = JobBytes(Record({"360", "STD"}, 1));
  EXPECT_NE(r.bytes.find(Hex("1B 28 43 04 00 71 10 00 00 1B 28 63 08 00 00 00 00 00 A0 0F 00 00 "
                             "1B 28 76 02 00 B3 FF 1B 28 43 04 00 71 10 00 00")),
            std::string::npos);
  // 360 x 720: c = 20, so top 84 - 720 and bottom 84 + 8000.
  r = JobBytes(Record({"360", "FINE"}));
  EXPECT_NE(r.bytes.find(Hex("1B 28 63 08 00 84 FD FF FF 94 1F 00 00")), std::string::npos);
  // Ex bit 16 takes the alternative adjusts, 0 in the shipped tables.
  r = JobBytes(Record({"360", "STD"}, 1 << 16));
  // Top is 42 without the 360 taken off; bottom stays 42 + 4000 = 4042.
  EXPECT_NE(r.bytes.find(Hex("1B 28 63 08 00 2A 00 00 00 CA 0F 00 00")), std::string::npos);
}

TEST(PluginIJob, MonoModeAndHeaderMode) {
  JobRun r = JobBytes(Record({"360", "STD", "PLAIN", "MONO"}));
  // A mono job adds one command right after the paper size.
  EXPECT_NE(r.bytes.find(Hex("1B 28 53 08 00 A0 0B 00 00 71 10 00 00 1B 28 4B 02 00 00 01")), std::string::npos);
  Capture cap;
  // With ex bit 1 the job also writes 4-byte escape blocks of the form 00 00 n 00, first 9 and
  // last 2.
  r = JobBytes(Record({"360", "STD"}, 1 << 1), &cap);
  ASSERT_GE(cap.calls.size(), 4u);
  EXPECT_EQ(ToHex(cap.calls.front()), "00 00 09 00");
  EXPECT_EQ(ToHex(cap.calls.back()), "00 00 02 00");
  int escapes = 0;
  // Counts the calls that are exactly such 4-byte escapes.
  for (const std::string& c : cap.calls) escapes += c.size() == 4 && c[0] == 0 && c[1] == 0 && c[3] == 0;
  EXPECT_EQ(escapes, 4);  // start of document 9 and 10, end of document 1 and 2
}

TEST(PluginIJob, DuplexResetAtTheEndOfDocument) {
  const std::string dp1 = Hex("44 50 02 00 00 01"), endDoc = Hex("1B 40") + kRemote + Hex("49 52 02 00 00 02");
  const std::string je = Hex("4A 45 01 00 00") + kEndRemote;
  // Duplex kept: neither "DP" 0 nor "LD"; reset by ex bit 15: both.
  const JobRun kept = JobBytes(Record({"360", "STD"}, 1 << 12));
  const JobRun reset = JobBytes(Record({"360", "STD"}, (1 << 12) | (1 << 15)));
  for (const JobRun* r : {&kept, &reset}) {
    EXPECT_EQ(r->init, 0);
    EXPECT_EQ(r->end, 0);
    EXPECT_NE(r->bytes.find(dp1), std::string::npos);
  }
  // rfind takes the last match: endDoc includes "IR" 2, which only the end of document sends.
  EXPECT_EQ(ToHex(kept.bytes.substr(kept.bytes.rfind(endDoc))), ToHex(endDoc + je));
  EXPECT_EQ(ToHex(reset.bytes.substr(reset.bytes.rfind(endDoc))),
            ToHex(endDoc + Hex("44 50 02 00 00 00 4C 44 00 00") + je));
}

// Each case gives the output module's option bits, left offset and paper type and the line
// buffer's vertical factor for one record.
TEST(PluginIJob, OutputModuleAndLineBuffer) {
  struct Case {
    const char* name;
    Job job;
    int32_t ex;
    unsigned long option;
    unsigned long leftOffset;
    int paperType;
    int vfactor;
  };
  // Left margin 42 at 360: 0 after the margin adjustment, so the offsets come from a margin set below.
  const Case cases[] = {
      {"plain 360", {"360", "STD"}, 0, 0xC0, 40, 0, 1},
      {"woven, right to left", {"360", "STD", "PLAIN", "COLOR", "ON"}, 1 << 7, 0xD4, 40, 0, 1},
      {"super weave, continuous", {"360", "STD", "PLAIN", "COLOR", "SUPER"}, 1, 0x2D1, 40, 0, 1},
      {"360 x 720", {"360", "FINE"}, 0, 0xC0, 40, 0, 2},
      {"mono one bit", {"720", "FINE", "PLAIN", "MONO"}, 0, 0x50, 80, 0, 1},
      {"bwip", {"720", "SFINE", "BWIP"}, 0, 0xD0, 80, 46, 1},
      {"psglos", {"720", "SPHOTO", "PSGLOS", "MONO"}, 0, 0xD0, 328, 25, 1},
  };
  for (const Case& c : cases) {
    plugin_i::tagPRTSTRUCT3 rec = Record(c.job, c.ex);
    // Set after Record so the margin is the same in inches, 40/360 inch plus 3 source pixels,
    // whatever the source resolution.
    rec.common.leftMargin = 40 * rec.common.srcRes.x / 360 + 3;  // 43 or 83 source pixels
    Capture cap;
    const tagOPTION o = Options(&cap);
    CTarn* job = nullptr;
    ASSERT_EQ(plugin_i::InitJob(&job, &rec, &o), 0) << c.name;
    // The output module's adapter, whose settings come from the record handed to InitJob.
    const CUZB* uzb = job->Output()->Adapter();
    EXPECT_EQ(uzb->Option(), c.option) << c.name;
    EXPECT_EQ(uzb->LeftOffset(), c.leftOffset) << c.name;
    EXPECT_EQ(uzb->PaperType(), c.paperType) << c.name;
    // 2 for 360 FINE, whose printer prints 720 lines for each 360 of the source.
    EXPECT_EQ(job->Buffer()->GetVerticalFactor(), c.vfactor) << c.name;
    EXPECT_EQ(plugin_i::DestroyJob(job), 0);
  }
}

TEST(PluginIJob, OutputModuleForm) {
  // A 360 to 720 buffer with two bits, and a 180 source printing at 360 x 720 with one bit; both
  // have the 21 and 100 arguments.
  CTarnBuffer twoBit(4, 2, 21, 100, {360, 360}, {720, 720});
  CTarnBuffer oneBit(1, 1, 21, 100, {180, 180}, {360, 720});
  // In the cases the one-bit buffer starts from 0x40 and the two-bit one from 0xC0; weave adds
  // 0x10, super weave 0x01 only with weave, printer weave 0x20 in place of 0x10, right to left
  // 0x04, continuous 0x200, and continuation bits 0x2000 only when continuous.
  struct Case {
    const char* name;
    CTarnBuffer* buffer;
    int32_t weaveOff, weave, superWeave, rightToLeft, byHConv, continuous;
    uint32_t continuationBits;
    unsigned long option, leftOffset;
  } const cases[] = {
      {"no weave", &twoBit, 0, 0, 0, 0, 1, 0, 0x200, 0xC0, 40},
      {"no weave, super weave bit", &twoBit, 0, 0, 1, 0, 1, 0, 0x200, 0xC0, 40},
      {"weave", &twoBit, 0, 1, 0, 0, 1, 0, 0x200, 0xD0, 40},
      {"super weave", &twoBit, 0, 1, 1, 0, 1, 0, 0x200, 0xD1, 40},
      {"printer weave", &twoBit, 1, 1, 0, 0, 1, 0, 0x200, 0xE0, 40},
      {"printer weave, super weave", &twoBit, 1, 1, 1, 0, 1, 0, 0x200, 0xE1, 40},
      {"right to left", &oneBit, 0, 1, 0, 1, 1, 0, 0x200, 0x54, 40},
      {"continuous", &oneBit, 0, 0, 0, 0, 1, 1, 0x200, 0x240, 40},
      {"continuous, continuation", &oneBit, 0, 0, 0, 0, 1, 1, 0x2000, 0x2040, 40},
      {"continuation bits on a sheet", &oneBit, 0, 0, 0, 0, 1, 0, 0x2000, 0x40, 40},
      // Left offset by the vertical factor: 21 x 4 = 84.
      {"left offset by the vertical factor", &oneBit, 0, 0, 0, 0, 0, 0, 0x200, 0x40, 80},
  };
  // Set before the loop so every oneBit case converts 180 to 720 lines, four times: 50 lines
  // become 200, while twoBit's framework conversion doubles 50 to 100.
  oneBit.SetVerticalFactor();
  for (const Case& c : cases) {
    tagUZBINITSTRUCT rec{};
    rec.weaveOff = c.weaveOff;
    rec.weave = c.weave;
    rec.modeFlag = c.superWeave;
    rec.rightToLeft = c.rightToLeft;
    rec.marginByHConv = c.byHConv;
    rec.continuous = c.continuous;
    rec.printAreaWidth = rec.printAreaWidth2 = 100;
    rec.printAreaLength = rec.printAreaLength2 = 50;
    rec.mediaType = 47;  // a paper type no media code maps to: handed on as it is
    // With this flag set the media type is taken as the paper type.
    rec.paperTypeGiven = 1;
    rec.buffer = c.buffer;
    rec.continuationBits = c.continuationBits;
    // Built straight from the init record, with no job, to test the module's own reading of it.
    const CUZB uzb(&rec, &plugin_i::profile);
    EXPECT_EQ(uzb.Option(), c.option) << c.name;
    EXPECT_EQ(uzb.LeftOffset(), c.leftOffset) << c.name;
    EXPECT_EQ(uzb.PaperType(), 47) << c.name;
    EXPECT_EQ(uzb.GetPageLength(50), c.buffer == &oneBit ? 200u : 100u) << c.name;
  }
}

// The framework conversion scales at most twice, 180 to 720 giving 200 for 100; after
// SetVerticalFactor the full ratio applies, giving 400, and conversion down to a lower resolution
// leaves 100 in both.
TEST(PluginIJob, VerticalConversionByFactor) {
  struct {
    int src, prt;
    unsigned long framework, factor;
  } const cases[] = {{180, 720, 200, 400}, {360, 720, 200, 200}, {720, 720, 100, 100}, {180, 360, 200, 200},
                     {720, 360, 100, 100}, {360, 1440, 200, 400}};
  for (const auto& c : cases) {
    CTarnBuffer b(1, 1, 0, 100, {c.src, c.src}, {c.src, c.prt});
    EXPECT_EQ(b.GetFDetailValue(100), c.framework) << c.src << " " << c.prt;
    b.SetVerticalFactor();
    EXPECT_EQ(b.GetFDetailValue(100), c.factor) << c.src << " " << c.prt;
    EXPECT_EQ(b.GetFDetail(), c.src < c.prt ? 1 : 0);  // what the line doubling of the halftone stage reads
  }
}

TEST(PluginIJob, ResetJob) {
  Capture cap;
  const tagOPTION o = Options(&cap);
  const plugin_i::tagPRTSTRUCT3 colour = Record({"360", "STD"}), mono = Record({"360", "STD", "PLAIN", "MONO"});
  CTarn* job = nullptr;
  ASSERT_EQ(plugin_i::InitJob(&job, &colour, &o), 0);
  // The calls are cleared between phases so each string holds only its own phase's bytes.
  const std::string start = MaskTimeStamps(cap.All());
  cap.calls.clear();
  ASSERT_EQ(plugin_i::ResetJob(&job, &mono, &o), 0);
  const std::string reset = MaskTimeStamps(cap.All());
  cap.calls.clear();
  ASSERT_EQ(plugin_i::DestroyJob(job), 0);
  const std::string end = cap.All();
  // The old job's end of document, then the new job's start.
  const JobRun monoRun = JobBytes(mono);
  // The mono job's start, found by cutting off a trailing end of document the same length as the
  // colour job's.
  const std::string monoStart = monoRun.bytes.substr(0, monoRun.bytes.size() - end.size());
  EXPECT_EQ(ToHex(reset), ToHex(end + monoStart));
  // The starts differ, so the reset above must have used the new record.
  EXPECT_NE(start, monoStart);

  // A job whose status is not 0 ends and stays closed with that status.
  cap.calls.clear();
  ASSERT_EQ(plugin_i::InitJob(&job, &colour, &o), 0);
  tagHTSTRUCT3 page{};
  page.version = 1;
  // A version-1 page fails at its intent object and leaves the job with status -10.
  EXPECT_EQ(plugin_i::InitPage(job, &page), -10);
  // ResetJob returns the failed job's status instead of starting anew.
  EXPECT_EQ(plugin_i::ResetJob(&job, &mono, &o), -10);
  EXPECT_FALSE(job->JobOpen());
  EXPECT_NE(MaskTimeStamps(cap.All()).find(end), std::string::npos);  // the end of document was sent
  // Once closed, later calls return -2.
  EXPECT_EQ(plugin_i::ResetJob(&job, &mono, &o), -2);
  EXPECT_EQ(plugin_i::DestroyJob(job), -2);
}

TEST(PluginIJob, Statuses) {
  Capture cap;
  tagOPTION o = Options(&cap);
  CTarn* job = nullptr;
  tagHTSTRUCT3 page{};
  page.version = 1;

  // A colour-forcing row refuses automatic colour modes; other pages fail at their intent object.
  const plugin_i::tagPRTSTRUCT3 forced = Record({"720", "SFINE", "PSGLOS", "MONO"});
  // The forced row of a mono job carries 0x00040000 in its ex flags.
  ASSERT_EQ(forced.common.exFlags & (1 << 18), 1 << 18);
  ASSERT_EQ(plugin_i::InitJob(&job, &forced, &o), 0);
  // Automatic colour modes 10 and 11 are refused on a colour-forcing row.
  for (int mode : {10, 11}) {
    page.colorMode = mode;
    EXPECT_EQ(plugin_i::InitPage(job, &page), -1) << mode;
  }
  page.colorMode = 0;
  // Mode 0 is taken and gets as far as the intent object, which fails with -10.
  EXPECT_EQ(plugin_i::InitPage(job, &page), -10);
  EXPECT_EQ(plugin_i::TerminatePage(job), -2);
  EXPECT_EQ(job->InitJob(&forced, &o), -2);
  EXPECT_EQ(plugin_i::DestroyJob(job), -2);

  // A colour job takes AUTO up to its intent object.
  const plugin_i::tagPRTSTRUCT3 colour = Record({"360", "STD"});
  ASSERT_EQ(plugin_i::InitJob(&job, &colour, &o), 0);
  page.colorMode = 10;
  // A colour job takes mode 10 as far as the intent object; DestroyJob then returns the -10 it
  // left.
  EXPECT_EQ(plugin_i::InitPage(job, &page), -10);
  EXPECT_EQ(plugin_i::DestroyJob(job), -10);

  // Each page-level entry point gives -5 for a null job.
  EXPECT_EQ(plugin_i::InitPage(nullptr, &page), -5);
  EXPECT_EQ(plugin_i::BandOut(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -5);
  EXPECT_EQ(plugin_i::TerminatePage(nullptr), -5);
  EXPECT_EQ(plugin_i::TerminatePageEx(nullptr, nullptr), -5);
  EXPECT_EQ(plugin_i::DestroyJob(nullptr), -5);

  // Refused while the job is built: no byte leaves.
  plugin_i::tagPRTSTRUCT3 rec = Record({"360", "STD"});
  // Clearing the top bit, which every record from Record carries, gets the job refused before a
  // job is handed out.
  rec.common.exFlags &= 0x7FFFFFFF;
  cap.calls.clear();
  EXPECT_EQ(plugin_i::InitJob(&job, &rec, &o), -10);
  EXPECT_EQ(job, nullptr);
  // A negative first cut length is refused while the job is built.
  plugin_i::tagCUTSTRUCT cut{1, 1, -1, 200};
  rec = Record({"360", "STD"}, (1 << 0) | (1 << 5));
  rec.cut = &cut;
  EXPECT_EQ(plugin_i::InitJob(&job, &rec, &o), -10);
  EXPECT_TRUE(cap.calls.empty());
  cut = {1, 2, 100, 1 << 30};
  rec = Record({"360", "FINE"}, (1 << 0) | (1 << 5));
  rec.common.srcRes.y = 180;  // c = 40: 2^32, one more than the command carries
  rec.cut = &cut;
  EXPECT_EQ(plugin_i::InitJob(&job, &rec, &o), -10);
  // One less than 2^30 times four fits the command, so the job opens.
  cut = {1, 2, 100, (1 << 30) - 1};
  EXPECT_EQ(plugin_i::InitJob(&job, &rec, &o), 0);
  EXPECT_EQ(plugin_i::DestroyJob(job), 0);
  cap.calls.clear();
  // 7 planes have no plane layout in the output module.
  rec = Record({"360", "STD"});
  rec.common.prtFormat = 4;
  EXPECT_EQ(plugin_i::InitJob(&job, &rec, &o), -10);
  EXPECT_TRUE(cap.calls.empty());

  // The host refuses the first block of the start of document.
  cap.failAt = 0;
  EXPECT_EQ(plugin_i::InitJob(&job, &colour, &o), -15);
  EXPECT_EQ(job, nullptr);
}

TEST(PluginIJob, MessageBoxAppendsOneLine) {
  char dir[] = "/tmp/plugin_i_log_XXXXXX";
  // Run in a fresh temporary directory, since the log file is written to the current directory.
  ASSERT_NE(mkdtemp(dir), nullptr);
  char* const old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir), 0);
  char b[] = "B";
  // Returns the bytes appended: "A", the marker and "B" with tabs and newline make 8; with both
  // null the empty line makes 6.
  EXPECT_EQ(plugin_i::_MessageBox("A", b), 8);
  EXPECT_EQ(plugin_i::_MessageBox(nullptr, nullptr), 6);
  std::FILE* f = std::fopen("error.txt", "r");
  ASSERT_NE(f, nullptr);
  char text[64] = {};
  const size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  // Both calls appended to the same file, a null argument written as empty.
  EXPECT_EQ(std::string(text, n), "A\t>>>\tB\n\t>>>\t\n");
  std::remove("error.txt");
  ASSERT_EQ(chdir(old), 0);
  // getcwd with a null buffer allocates it, so it is freed here.
  std::free(old);
  // Removed after error.txt, as rmdir needs the directory empty.
  rmdir(dir);
}

}  // namespace
