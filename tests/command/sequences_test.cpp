// The job command sequences, byte for byte, for the flag combinations of every model that uses them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "plugin_a.h"
#include "spooler.h"
#include "test_support.h"
#include "zbcmd.h"

using cmdtest::Capture;
using cmdtest::Hex;
using cmdtest::TestModel;
using cmdtest::Thrown;
using cmdtest::ToHex;
using namespace cmdtest::bytes;
using cmdtest::BaseJob;
using cmdtest::FixedTime;

namespace {

// Builds n raw NUL bytes to append after Hex pieces, for rows whose expected output has zero fill
// in place of escapes, such as the gap-sequence start and the copies end of page.
std::string Zeros(size_t n) { return std::string(n, '\0'); }

// Picks which of the four send methods RunSequence calls on the command object.
enum Sequence { START_DOC, REMOTE, END_PAGE, END_DOC };

// One table row: a name for SCOPED_TRACE, the sequence, the two mode-flag words, a mutator applied
// to BaseJob and the expected bytes. The trailing fields have defaults, so a row lists only as
// many of them as it changes, in declaration order.
struct SeqCase {
  const char* name;
  Sequence seq;
  uint16_t mf1;
  uint16_t mf2;
  std::function<void(tagPRTSTRUCT3&)> job;
  std::string expected;
  // Handed to SetAbort before the sequence runs. The abort rows of the end-of-page and
  // end-of-document tables set it to 1.
  int abort = 0;
  // The remaining SetModeRow arguments beside the two flag words. A row tail of 0, 16, 1, 282, -1
  // means abort 0, dot 16, weave 1, top 282 and bottom -1, with feed left at 16. A weave of 0 is
  // how the printer-weave row gets a mode that does not weave.
  int16_t dot = 0, weave = 1, top = 0, bottom = 0, feed = 16;
  // Runs after the fixed resources are installed, so it can set model switches such as
  // remoteTimeStamp or replace any of those resources.
  std::function<void(TestModel&)> model = nullptr;
};

// Leaves the BaseJob settings as they are.
auto NoChange = [](tagPRTSTRUCT3&) {};

// Runs one sequence on a fresh command object without block headers; what the host receives.
std::string RunSequence(const SeqCase& c) {
  TestModel m;
  // Sets the row's own mode row before the fixed resources below are added to the same TestModel.
  m.SetModeRow(c.dot, c.weave, c.mf1, c.mf2, c.top, c.bottom, c.feed);
  // Resources 10005, 10006, 10009 and 10011 get the same values in every row, so whether their
  // bytes appear depends only on the row's flags and job. The media-table row, for one, shows
  // slots 0, 2 and 5 as 04, 09 and 06.
  m.Set(10005, {-1, 1, 0, 1, 9, 4});
  m.Set(10006, {-1, 1, 0, 1, 9, 6});
  m.Set(10009, {3, 0, 2, 5, 1, 0, 4, 9, 6});
  m.Set(10011, {2, 0, 1, 1, 2, 500, 7});
  // The model hook runs last, so its settings win over the defaults above.
  if (c.model) c.model(m);
  tagPRTSTRUCT3 s = BaseJob();
  // The mutator edits a fresh BaseJob copy, so no row sees another row's changes.
  c.job(s);
  Capture cap;
  // Mode 0 gives the header-less capture. The tests further down pass 1 and see four-byte records
  // such as 00 00 09 00 around each block.
  CTarnSpooler spooler(0, Capture::Callback, &cap);
  // FixedTime makes time-stamp records the same bytes on every run. RefusedStartSendsNothing shows
  // that a profile without a clock makes a time-stamp start throw.
  std::unique_ptr<CZBCmd> cmd(new CZBCmd(&s, &spooler, m.Profile(FixedTime)));
  // Set before the send, because the end-of-page and end-of-document sequences read it when
  // choosing their bytes.
  cmd->SetAbort(c.abort);
  switch (c.seq) {
    case START_DOC: cmd->SendStartDocCmd(); break;
    case REMOTE: cmd->SendStartDoc_RemoteCmd(); break;
    case END_PAGE: cmd->SendEndPageCmd(); break;
    case END_DOC: cmd->SendEndDocCmd(); break;
  }
  // The spooler buffers bytes; NoEscapeRecordsWhenTheModeFillsWithZeros sees nothing before the
  // end of document. Without the flush the capture would come out short.
  spooler.Flush();
  // All joins every callback's bytes in order, so each row compares a single string.
  return cap.All();
}

// Rows build their expected bytes from the shared named pieces and spell out in hex only the
// records their flags change, so a difference points at one piece.
const SeqCase kStartDoc[] = {
    {"plain", START_DOC, 0, 0, NoChange,
     Hex({kReset, kReset, kSR, kPM, kER, kGfx, kUnit10, kUni1, kZB0, kBin31, kLen, kFmt})},
    {"extended commands take the adjusts as unsigned 16-bit values", START_DOC, 0x1800, 0,
     [](tagPRTSTRUCT3& s) { s.prtRes = {720, 360}; },
     Hex({kReset, kReset, kSR, kPM, kER, kGfx, "1B 28 55 05 00 04 04 02 A0 05", kUni1, kZB0, kBin31,
          "1B 28 65 02 00 00 10", "1B 28 43 04 00 71 10 00 00", "1B 28 63 08 00 10 FF FF FF 2D 10 01 00",
          "1B 28 53 08 00 A0 0B 00 00 71 10 00 00"}),
     0, 16, 1, 282, -1},
    {"16-bit page format wraps modulo 65536", START_DOC, 0, 0, NoChange,
     Hex({kReset, kReset, kSR, kPM, kER, kGfx, kUnit10, kUni1, kZB0, kBin31, "1B 28 65 02 00 00 12", kLen,
          "1B 28 63 04 00 C6 FF 2D 10"}),
     0, 18, 1, 100, -1},
    {"printer finer than the source", START_DOC, 0x1000, 0, [](tagPRTSTRUCT3& s) { s.prtRes = {720, 720}; },
     Hex({kReset, kReset, kSR, kPM, kER, kGfx, "1B 28 55 01 00 05", kUni1, kZB0, kBin31, "1B 28 43 02 00 E2 20",
          "1B 28 63 04 00 54 00 5C 20", "1B 28 53 08 00 40 17 00 00 E2 20 00 00"})},
    {"source finer than the printer truncates", START_DOC, 0, 0, [](tagPRTSTRUCT3& s) { s.srcRes = {720, 720}; },
     Hex({kReset, kReset, kSR, kPM, kER, kGfx, kUnit10, kUni1, kZB0, kBin31, "1B 28 43 02 00 38 08",
          "1B 28 63 04 00 15 00 17 08"})},
    {"paper width scales by the source x resolution", START_DOC, 0x1000, 0,
     [](tagPRTSTRUCT3& s) { s.srcRes = {720, 360}; },
     Hex({kReset, kReset, kSR, kPM, kER, kGfx, kUnit10, kUni1, kZB0, kBin31, kLen, kFmt,
          "1B 28 53 08 00 D0 05 00 00 71 10 00 00"})},
    {"time stamp", START_DOC, 0x4, 0, NoChange,
     Hex({kReset, kReset, "1B 7C 00 09 00 80 2A 2C 7C 02 1D 17 3B 3A", kSR, kPM, kER, kGfx, kUnit10, kUni1, kZB0,
          kBin31, kLen, kFmt})},
    {"remote time stamp: none before the remote block", START_DOC, 0x4, 0, NoChange,
     Hex({kReset, kReset, kSR, kPM, "54 49 08 00 00 07 E8 02 1D 17 3B 3A", kER, kGfx, kUnit10, kUni1, kZB0, kBin31,
          kLen, kFmt}),
     0, 0, 1, 0, 0, 16, [](TestModel& m) { m.remoteTimeStamp = true; }},
    {"no remote block and no time stamp", START_DOC, 0x404, 0, NoChange,
     Hex({kReset, kReset, kGfx, kUnit10, kUni1, kZB0, kBin31, kLen, kFmt})},
    {"preamble, print speed and mono mode", START_DOC, 0, 0x7, [](tagPRTSTRUCT3& s) { s.prtFormat = 0; },
     Hex({kPreamble, kReset, kReset, kSR, kPM, kER, kGfx, kUnit10, kUni1, kZB0, kBin31, kLen, kFmt,
          "1B 28 73 01 00 02", "1B 28 4B 02 00 00 01"})},
    {"mono without mono mode selects colour 0; bidirectional", START_DOC, 0, 0,
     [](tagPRTSTRUCT3& s) {
       // prtFormat 0 makes the job mono. With mode flags 2 of 0 the bytes end with 1B 72 00,
       // whereas the row with mode flags 2 of 0x7 sends 1B 28 4B 02 00 00 01 instead.
       s.prtFormat = 0;
       // speedFlags 5 is what turns kUni1 into 1B 55 00 in this row's expected bytes.
       s.speedFlags = 5;
     },
     Hex({kReset, kReset, kSR, kPM, kER, kGfx, kUnit10, "1B 55 00", kZB0, kBin31, kLen, kFmt, "1B 72 00"})},
    {"gap sequence and zero fill in place of escapes", START_DOC, 0x81, 0, NoChange,
     Hex({kReset, kReset, kSR, kPM, "53 4E 03 00 00 01 00", kER}) + Zeros(24) +
         Hex({kGfx, kUnit10, kUni1, kZB0, kBin31, kLen, kFmt, "1B"}) + Zeros(27)},
    {"the printer weaves when the mode does not", START_DOC, 0, 0, NoChange,
     Hex({kReset, kReset, kSR, kPM, kER, kGfx, kUnit10, kUni1, "1B 28 69 01 00 01", kBin31, kLen, kFmt}), 0, 0, 0},
    {"roll paper: relative move and page length again", START_DOC, 0, 0x8,
     [](tagPRTSTRUCT3& s) { s.exFlags = 0x11; },
     Hex({kReset, kReset, kSR, kPM, "49 52 02 00 00 01", kER, kGfx, kUnit10, kUni1, kZB0, kBin31, kLen,
          "1B 28 63 04 00 00 00 B8 0B", "1B 28 76 02 00 EF FF", kLen}),
     0, 0, 1, 300},
    {"roll paper at 720 dpi", START_DOC, 0, 0,
     [](tagPRTSTRUCT3& s) {
       // Roll paper (exFlags bit 0) at 720 x 720. The expected bytes repeat the length record
       // after the relative move, as the roll row with top 300 does with kLen.
       s.exFlags = 0x1;
       s.srcRes = {720, 720};
       s.prtRes = {720, 720};
     },
     Hex({kReset, kReset, kSR, kPM, kER, kGfx, "1B 28 55 01 00 05", kUni1, kZB0, kBin31, "1B 28 43 02 00 71 10",
          "1B 28 63 04 00 00 00 04 10", "1B 28 76 02 00 36 02", "1B 28 43 02 00 71 10"})},
    {"roll banner with trim", START_DOC, 0x4020, 0, [](tagPRTSTRUCT3& s) { s.exFlags = 0x401; },
     Hex({kReset, kReset, kSR, kPM, "45 58 06 00 00 00 00 00 05 01", "46 50 03 00 00 B0 FF", kER, kGfx, kUnit10,
          kUni1, kZB0, kBin31, kLen, "1B 28 63 04 00 00 00 04 10"})},
    {"roll banner needs no offset table", START_DOC, 0x4020, 0,
     [](tagPRTSTRUCT3& s) {
       // exFlags bit 0 at a source resolution of 240. RefusedStartSendsNothing shows the same job
       // refused without mode flags 0x4020, while the banner mode here still sends, with a zero
       // trim record.
       s.exFlags = 0x1;
       s.srcRes = {240, 240};
     },
     Hex({kReset, kReset, kSR, kPM, "45 58 06 00 00 00 00 00 05 01", "46 50 03 00 00 00 00", kER, kGfx, kUnit10,
          kUni1, kZB0, kBin31, "1B 28 43 02 00 A9 18", "1B 28 63 04 00 00 00 06 18"})},
    {"cut-and-ink command set on roll paper", START_DOC, 0x8000, 0x300,
     [](tagPRTSTRUCT3& s) {
       // exFlags 0x821 sets bits 0, 5 and 11, with media type 2. This runs under the cut-and-ink
       // mode flags 0x8000 and mode flags 2 of 0x300, which bring in the two 44 52 dry-time
       // records.
       s.exFlags = 0x821;
       s.mediaType = 2;
     },
     Hex({kReset, kReset, kSR, "44 52 04 00 00 40 F4 01", "44 52 04 00 00 01 07 00", "49 4B 02 00 00 01",
          "45 58 06 00 00 00 00 00 14 00", "41 43 02 00 00 01", "41 43 02 00 00 41", "50 48 02 00 00 02",
          "50 50 03 00 00 01 FF", kER, kGfx, kUnit10, kUni1, kLen, "1B 28 63 04 00 20 00 09 10"}),
     0, 16, 1, 10, 5},
    {"paper commands replace the bin command", START_DOC, 0x100, 0, NoChange,
     Hex({kReset, kReset, kSR, kPM, "50 43 02 00 00 00", "4D 54 03 00 00 00 01", "50 50 03 00 00 01 FF",
          "4D 53 08 00 00 00 03 00 A0 0B 71 10", kER, kGfx, kUnit10, kUni1, kZB0, kLen, kFmt})},
    {"copies", START_DOC, 0, 0,
     [](tagPRTSTRUCT3& s) {
       // Copies reach the start of document only with exFlags bit 2 set; the remote block then
       // gains the 43 53 record.
       s.exFlags = 0x4;
       s.copies = 3;
     },
     Hex({kReset, kReset, kSR, kPM, "43 53 02 00 00 00", kER, kGfx, kUnit10, kUni1, kZB0, kBin31, kLen, kFmt})},
};

// Remote-block rows start at kSR and end at kER, without the kReset or graphics records that the
// start of document adds around the block.
const SeqCase kRemote[] = {
    {"remote flags", REMOTE, 0x5B, 0x858, [](tagPRTSTRUCT3& s) { s.mediaSize = 260; },
     Hex({kSR, kPM, "50 4E 02 00 00 01", "43 42 02 00 00 00", "49 52 02 00 00 03", "53 4E 03 00 00 00 02",
          "53 4E 03 00 00 01 01", "53 4E 03 00 00 06 00", "50 49 02 00 00 02", "48 53 02 00 00 00",
          "4E 53 02 00 00 00", kER}),
     0, 0, 1, 0, 0, 15},
    {"fast mono on plain paper", REMOTE, 0x12, 0,
     [](tagPRTSTRUCT3& s) {
       // The same mono, bidirectional job as the start-of-document row. Under mode flags 0x12 it
       // sends 48 53 with 01, where the default job sends 00.
       s.prtFormat = 0;
       s.speedFlags = 5;
     },
     Hex({kSR, kPM, "48 53 02 00 00 01", "4E 53 02 00 00 00", kER})},
    {"no smear on media 3", REMOTE, 0x12, 0, [](tagPRTSTRUCT3& s) { s.mediaType = 3; },
     Hex({kSR, kPM, "48 53 02 00 00 00", "4E 53 02 00 00 01", kER})},
    {"feed mode without mechanism-sequence commands", REMOTE, 0x40, 0, [](tagPRTSTRUCT3& s) { s.mediaSize = 20; },
     Hex({kSR, kPM, "50 49 02 00 00 01", kER})},
    {"no feed mode without a value", REMOTE, 0x40, 0, NoChange, Hex({kSR, kPM, kER})},
    {"media-table values skip -1", REMOTE, 0x1, 0x80, NoChange,
     Hex({kSR, kPM, "53 4E 03 00 00 00 04", "53 4E 03 00 00 02 09", "53 4E 03 00 00 05 06", kER})},
    {"three values, no feed mode", REMOTE, 0x2041, 0, NoChange,
     Hex({kSR, kPM, "53 4E 03 00 00 00 04", "53 4E 03 00 00 01 06", "53 4E 03 00 00 02 01", kER}), 0, 0, 1, 0, 0,
     100},
    {"three values, one missing: none", REMOTE, 0x2001, 0, NoChange, Hex({kSR, kPM, kER}), 0, 0, 1, 0, 0, 16},
    {"duplex, first mode", REMOTE, 0x1, 0x400, [](tagPRTSTRUCT3& s) { s.exFlags = 0x1000; },
     Hex({kSR, kPM, "44 50 02 00 00 01", "53 4E 03 00 00 00 00", "53 4E 03 00 00 07 01", kER})},
    {"duplex, second mode", REMOTE, 0x1, 0x400, [](tagPRTSTRUCT3& s) { s.exFlags = 0x3000; },
     Hex({kSR, kPM, "53 4E 03 00 00 00 00", "53 4E 03 00 00 07 02", kER})},
    {"duplex commands, simplex job", REMOTE, 0x1, 0x400, NoChange,
     Hex({kSR, kPM, "53 4E 03 00 00 00 00", "53 4E 03 00 00 07 00", kER})},
    {"duplex on option bit 12 whatever bit 13 says", REMOTE, 0x1, 0x400, [](tagPRTSTRUCT3& s) { s.exFlags = 0x3000; },
     Hex({kSR, kPM, "44 50 02 00 00 01", "53 4E 03 00 00 00 00", "53 4E 03 00 00 07 02", kER}), 0, 0, 1, 0, 0, 16,
     [](TestModel& m) { m.duplexWhateverOptionBit13 = true; }},
    {"duplex on option bit 12 alone, switch set", REMOTE, 0x1, 0x400, [](tagPRTSTRUCT3& s) { s.exFlags = 0x1000; },
     Hex({kSR, kPM, "44 50 02 00 00 01", "53 4E 03 00 00 00 00", "53 4E 03 00 00 07 01", kER}), 0, 0, 1, 0, 0, 16,
     [](TestModel& m) { m.duplexWhateverOptionBit13 = true; }},
    {"no duplex without option bit 12, switch set", REMOTE, 0x1, 0x400, [](tagPRTSTRUCT3& s) { s.exFlags = 0x2000; },
     Hex({kSR, kPM, "53 4E 03 00 00 00 00", "53 4E 03 00 00 07 00", kER}), 0, 0, 1, 0, 0, 16,
     [](TestModel& m) { m.duplexWhateverOptionBit13 = true; }},
    {"remote time stamp right after PM on a leap day", REMOTE, 0x4, 0, NoChange,
     Hex({kSR, kPM, "54 49 08 00 00 07 E8 02 1D 17 3B 3A", kER}), 0, 0, 1, 0, 0, 16,
     [](TestModel& m) { m.remoteTimeStamp = true; }},
    {"remote time stamp first without PM", REMOTE, 0x8004, 0, NoChange,
     Hex({kSR, "54 49 08 00 00 07 E8 02 1D 17 3B 3A", "49 4B 02 00 00 00", "45 58 06 00 00 00 00 00 14 00",
          "41 43 02 00 00 00", "41 43 02 00 00 40", "50 48 02 00 00 01", "50 50 03 00 00 01 FF", kER}),
     0, 0, 1, 0, 0, 16,
     [](TestModel& m) { m.remoteTimeStamp = true; }},
    {"mechanism sequence 6 above 720 dpi", REMOTE, 0x1, 0x800, [](tagPRTSTRUCT3& s) { s.prtRes = {1440, 720}; },
     Hex({kSR, kPM, "53 4E 03 00 00 00 00", "53 4E 03 00 00 06 01", kER})},
    {"cut line and second cut mode", REMOTE, 0x8000, 0x200, [](tagPRTSTRUCT3& s) { s.exFlags = 0x841; },
     Hex({kSR, "49 4B 02 00 00 01", "45 58 06 00 00 00 00 00 14 01", "41 43 02 00 00 02", "41 43 02 00 00 41",
          "50 48 02 00 00 01", "50 50 03 00 00 01 FF", kER})},
    {"no paper check with option 3", REMOTE, 0x100, 0,
     [](tagPRTSTRUCT3& s) {
       // Option 3 (exFlags bit 3) with media 18, bin 1 and size 293 under mode flags 0x100. The 50
       // 43 check record is absent, and the media record carries 0D, as MediaCode(18) gives 13.
       // The size record carries code 08 variant 01, as PaperSizeCodes lists for 293.
       s.exFlags = 0x8;
       s.mediaType = 18;
       s.bin = 1;
       s.mediaSize = 293;
     },
     Hex({kSR, kPM, "4D 54 03 00 00 00 0D", "50 50 03 00 00 01 01", "4D 53 08 00 00 00 08 01 A0 0B 71 10", kER})},
    {"paper size doubled at 180 dpi", REMOTE, 0x200, 0, [](tagPRTSTRUCT3& s) { s.srcRes = {180, 180}; },
     Hex({kSR, kPM, "4D 53 08 00 00 00 03 00 40 17 E2 20", kER})},
    {"paper size halved at 720 dpi, unknown size", REMOTE, 0x200, 0,
     [](tagPRTSTRUCT3& s) {
       // Source 720 x 720 with paper size 271, which PaperSizeCodes maps to 255 and 255, hence FF
       // FF before the two dimension words.
       s.srcRes = {720, 720};
       s.mediaSize = 271;
     },
     Hex({kSR, kPM, "4D 53 08 00 00 00 FF FF D0 05 38 08", kER})},
};

// A cut sheet ends with a form feed and roll paper sends nothing. Among these rows the abort flag
// changes output only on the roll banner and under the cut-and-ink set.
const SeqCase kEndPage[] = {
    {"cut sheet", END_PAGE, 0, 0, NoChange, Hex(kFF)},
    {"line feed first", END_PAGE, 0, 0, [](tagPRTSTRUCT3& s) { s.exFlags = 0x200; }, Hex({kLF, kFF})},
    {"abort without a special case", END_PAGE, 0, 0, NoChange, Hex(kFF), 1},
    {"roll paper", END_PAGE, 0, 0, [](tagPRTSTRUCT3& s) { s.exFlags = 0x1; }, ""},
    {"roll banner", END_PAGE, 0x4020, 0, [](tagPRTSTRUCT3& s) { s.exFlags = 0x1; }, Hex(kFF)},
    {"roll banner end", END_PAGE, 0x4020, 0, [](tagPRTSTRUCT3& s) { s.exFlags = 0x801; }, ""},
    {"roll banner abort", END_PAGE, 0x4020, 0, [](tagPRTSTRUCT3& s) { s.exFlags = 0x1; }, "", 1},
    {"cut-and-ink set", END_PAGE, 0x8000, 0, [](tagPRTSTRUCT3& s) { s.exFlags = 0x4; s.copies = 2; }, Hex(kFF)},
    {"cut-and-ink set, abort", END_PAGE, 0x8000, 0, NoChange, Hex({kReset, kSR, "41 43 02 00 00 41", kER, kFF}), 1},
    {"copies", END_PAGE, 0, 0,
     [](tagPRTSTRUCT3& s) {
       // Three copies: after the form feed come a reset, a block with 43 45 and 45 zero bytes,
       // then a second block with 43 47 and 24 zero bytes.
       s.exFlags = 0x4;
       s.copies = 3;
     },
     Hex({kFF, kReset, kSR, "43 45 01 00 00", kER}) + Zeros(45) + Hex({kSR, "43 47 03 00 00 02 00", kER}) + Zeros(24)},
    {"one copy", END_PAGE, 0, 0,
     [](tagPRTSTRUCT3& s) {
       // With one copy, bit 2 changes nothing and the page ends on the form feed alone.
       s.exFlags = 0x4;
       s.copies = 1;
     },
     Hex(kFF)},
};

// Every row here opens with kReset and kSR. Mode flags 2 decide the ink-rest and job-end records,
// and the roll-banner end and abort rows add two line feeds after the block.
const SeqCase kEndDoc[] = {
    {"plain", END_DOC, 0, 0, NoChange, Hex({kReset, kSR, kLD, kER})},
    {"ink rest and job end", END_DOC, 0, 0x28, NoChange, Hex({kReset, kSR, "49 52 02 00 00 02", kLD, kJE, kER})},
    {"ink rest on roll paper", END_DOC, 0, 0x8, [](tagPRTSTRUCT3& s) { s.exFlags = 0x1; },
     Hex({kReset, kSR, "49 52 02 00 00 00", kLD, kER})},
    {"duplex, first mode", END_DOC, 0, 0x400, [](tagPRTSTRUCT3& s) { s.exFlags = 0x1000; }, Hex({kReset, kSR, kER})},
    {"duplex, second mode", END_DOC, 0, 0x400, [](tagPRTSTRUCT3& s) { s.exFlags = 0x3000; },
     Hex({kReset, kSR, "44 50 02 00 00 00", kLD, kER})},
    {"duplex option without duplex commands", END_DOC, 0, 0, [](tagPRTSTRUCT3& s) { s.exFlags = 0x1000; },
     Hex({kReset, kSR, kLD, kER})},
    {"roll banner end", END_DOC, 0x4020, 0, [](tagPRTSTRUCT3& s) { s.exFlags = 0x801; },
     Hex({kReset, kSR, kLD, kER, kLF, kLF})},
    {"roll banner after abort", END_DOC, 0x4020, 0, [](tagPRTSTRUCT3& s) { s.exFlags = 0x1; },
     Hex({kReset, kSR, kLD, kER, kLF, kLF}), 1},
    {"roll banner", END_DOC, 0x4020, 0, [](tagPRTSTRUCT3& s) { s.exFlags = 0x1; }, Hex({kReset, kSR, kLD, kER})},
    {"cut-and-ink set", END_DOC, 0xC020, 0, [](tagPRTSTRUCT3& s) { s.exFlags = 0x801; },
     Hex({kReset, kSR, kLD, kER})},
};

// Runs every row even after one fails, each under its own name in SCOPED_TRACE.
void RunTable(const SeqCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].name);
    std::string got;
    // Thrown returns the exception text, or an empty string when nothing is thrown. A throwing row
    // therefore fails with its message instead of ending the loop.
    EXPECT_EQ(Thrown([&] { got = RunSequence(cases[i]); }), "");
    // Compared as hex text, so a failure prints readable bytes on both sides.
    EXPECT_EQ(ToHex(got), ToHex(cases[i].expected));
  }
}

TEST(Sequences, StartOfDocument) { RunTable(kStartDoc, std::size(kStartDoc)); }
TEST(Sequences, RemoteBlock) { RunTable(kRemote, std::size(kRemote)); }
TEST(Sequences, EndOfPage) { RunTable(kEndPage, std::size(kEndPage)); }
TEST(Sequences, EndOfDocument) { RunTable(kEndDoc, std::size(kEndDoc)); }

// For each paper source, the start of document must carry the given bin-select escape. Under mode
// flags 0x8000 the remote block must carry the given paper-path record; bins 256, 512 and 517
// share one path and bin 518 takes another.
TEST(Sequences, BinAndPaperPathBySource) {
  struct Case {
    int bin;
    const char* selectBin;
    const char* paperPath;
  };
  const Case cases[] = {
      {7, "1B 19 31", "50 50 03 00 00 01 FF"}, {1, "1B 19 31", "50 50 03 00 00 01 01"},
      {2, "1B 19 32", "50 50 03 00 00 01 02"}, {8, "1B 19 46", "50 50 03 00 00 02 00"},
      {256, "1B 19 31", "50 50 03 00 00 03 00"}, {512, "1B 19 31", "50 50 03 00 00 03 00"},
      {517, "1B 19 31", "50 50 03 00 00 03 00"}, {518, "1B 19 31", "50 50 03 00 00 02 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bin);
    // The mutator captures c by reference. RunSequence calls it before the loop moves on, so the
    // reference still holds.
    SeqCase start{"", START_DOC, 0, 0, [&](tagPRTSTRUCT3& s) { s.bin = c.bin; }, ""};
    // A substring search, since only that one record is checked here; the tables above cover the
    // rest of the output.
    EXPECT_NE(RunSequence(start).find(Hex(c.selectBin)), std::string::npos);
    SeqCase remote{"", REMOTE, 0x8000, 0, [&](tagPRTSTRUCT3& s) { s.bin = c.bin; }, ""};
    EXPECT_NE(RunSequence(remote).find(Hex(c.paperPath)), std::string::npos);
  }
}

TEST(Sequences, MediaCodesAndThickness) {
  // media and codes are parallel arrays of equal length; media 7, 23 and -1 all give code 0.
  const int media[] = {0, 1, 2, 3, 4, 5, 6, 9, 15, 18, 24, 25, 26, 7, 23, -1};
  const int codes[] = {1, 4, 5, 6, 3, 2, 8, 5, 5, 13, 12, 11, 15, 0, 0, 0};
  for (size_t i = 0; i < std::size(media); ++i) EXPECT_EQ(CZBCmd::MediaCode(media[i]), codes[i]) << media[i];
  // With the flag false each of these gives thickness 2, while 13 gives 12, 26 gives 3 and 2 gives
  // 1. With the flag true, 2 gives 2 and 0 gives 1.
  for (int m : {5, 16, 17, 18, 24, 27, 29}) EXPECT_EQ(CZBCmd::PaperThickness(m, false), 2) << m;
  EXPECT_EQ(CZBCmd::PaperThickness(13, false), 12);
  EXPECT_EQ(CZBCmd::PaperThickness(26, false), 3);
  EXPECT_EQ(CZBCmd::PaperThickness(2, false), 1);
  EXPECT_EQ(CZBCmd::PaperThickness(2, true), 2);
  EXPECT_EQ(CZBCmd::PaperThickness(0, true), 1);
}

TEST(Sequences, PaperSizeCodes) {
  struct Case {
    int id;
    unsigned char code, variant;
  };
  // Known ids give a code with variant 0, except 288, 292 and 293 with variant 1. Ids 271, 278,
  // 285 and 0 give 255 for both.
  const Case cases[] = {{1, 8, 0},    {5, 10, 0},   {7, 28, 0},   {8, 1, 0},    {9, 3, 0},    {11, 5, 0},
                        {12, 2, 0},   {13, 4, 0},   {20, 35, 0},  {27, 39, 0},  {28, 42, 0},  {31, 43, 0},
                        {258, 32, 0}, {260, 12, 0}, {262, 45, 0}, {263, 6, 0},  {264, 7, 0},  {266, 9, 0},
                        {267, 47, 0}, {268, 48, 0}, {269, 51, 0}, {270, 52, 0}, {288, 3, 1},  {292, 4, 1},
                        {293, 8, 1},  {271, 255, 255}, {278, 255, 255}, {285, 255, 255}, {0, 255, 255}};
  for (const Case& c : cases) {
    // Both start at 0, so a call that wrote neither value would fail the 255 rows.
    unsigned char code = 0, variant = 0;
    CZBCmd::GetPaperSizeCommand(c.id, &code, &variant);
    EXPECT_EQ(code, c.code) << c.id;
    EXPECT_EQ(variant, c.variant) << c.id;
  }
}

// Jobs the start of document cannot express fail before the first byte leaves.
TEST(Sequences, RefusedStartSendsNothing) {
  // Two roll jobs at 240 dpi and two jobs with a zero resolution axis, each expected to throw
  // before any output.
  const SeqCase cases[] = {
      {"roll paper at a resolution without offsets", START_DOC, 0, 0,
       [](tagPRTSTRUCT3& s) {
         s.exFlags = 1;
         s.srcRes = {240, 240};
       },
       ""},
      {"cut-and-ink roll paper at a resolution without offsets", START_DOC, 0xC000, 0,
       [](tagPRTSTRUCT3& s) {
         s.exFlags = 1;
         s.srcRes = {240, 240};
       },
       ""},
      {"no source resolution", START_DOC, 0, 0, [](tagPRTSTRUCT3& s) { s.srcRes = {360, 0}; }, ""},
      {"no printer resolution", START_DOC, 0, 0, [](tagPRTSTRUCT3& s) { s.prtRes = {360, 0}; }, ""},
  };
  for (const SeqCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestModel m;
    // Weave 1, top and bottom 0 and feed 16 match RunSequence's defaults, but none of its fixed
    // resources are added.
    m.SetModeRow(0, 1, c.mf1, c.mf2, 0, 0, 16);
    tagPRTSTRUCT3 s = BaseJob();
    c.job(s);
    Capture cap;
    // Header mode 1, so even the 00 00 09 00 record that opens a block in header mode would show
    // up in calls.
    CTarnSpooler spooler(1, Capture::Callback, &cap);
    CZBCmd cmd(&s, &spooler, m.Profile());
    EXPECT_EQ(Thrown([&] { cmd.SendStartDocCmd(); }), "Illegal Parameter Exception");
    spooler.Flush();
    // Checked after a flush, so nothing was left in the buffer either.
    EXPECT_TRUE(cap.calls.empty());
  }
  // A time stamp without a clock.
  TestModel m;
  // Mode flags 0x4 ask for a time stamp, and Profile(nullptr) gives no clock to read it from.
  m.SetModeRow(0, 1, 0x4, 0, 0, 0, 16);
  tagPRTSTRUCT3 s = BaseJob();
  Capture cap;
  CTarnSpooler spooler(1, Capture::Callback, &cap);
  CZBCmd cmd(&s, &spooler, m.Profile(nullptr));
  EXPECT_EQ(Thrown([&] { cmd.SendStartDocCmd(); }), "Illegal Parameter Exception");
  EXPECT_TRUE(cap.calls.empty());
  // The same object also refuses SendCom(129) afterwards, with the same message.
  EXPECT_EQ(Thrown([&] { cmd.SendCom(129); }), "Illegal Parameter Exception");
}

// plugin_a's colour job at 720 dpi, in header mode: where the blocks and escape records fall.
TEST(Sequences, PluginAJobInHeaderMode) {
  tagPRTSTRUCT3 s = BaseJob();
  // Source and printer both at 720, so neither side is scaled.
  s.srcRes = {720, 720};
  s.prtRes = {720, 720};
  s.paperWidth = 5953;
  s.paperLength = 8419;
  s.printAreaLength = 8224;
  s.topMargin = 84;
  s.exFlags = 0x2;
  Capture cap;
  CTarnSpooler spooler(1, Capture::Callback, &cap);
  // The shipped plugin_a profile instead of a TestModel, so the mode row and flags are that
  // model's own.
  CZBCmd cmd(&s, &spooler, &plugin_a::profile);

  cmd.SendStartDocCmd();
  // Header mode yields three callbacks per sequence: an opening record, the block and a closing
  // record.
  ASSERT_EQ(cap.calls.size(), 3u);
  EXPECT_EQ(ToHex(cap.calls[0]), "00 00 09 00");
  EXPECT_EQ(ToHex(cap.calls[1]),
            ToHex(Hex({"89 80", kPreamble, kReset, kReset, kSR, kPM, "50 4E 02 00 00 01", "53 4E 03 00 00 00 00", kER,
                       kGfx, "1B 28 55 05 00 02 02 02 A0 05", kUni1, kZB0, kBin31, "1B 28 65 02 00 00 10",
                       "1B 28 43 04 00 E3 20 00 00", "1B 28 63 08 00 3A FF FF FF 74 20 00 00",
                       "1B 28 53 08 00 41 17 00 00 E3 20 00 00"})));
  EXPECT_EQ(ToHex(cap.calls[2]), "00 00 0A 00");

  // Cleared so each count and index below covers one sequence only.
  cap.calls.clear();
  // The same object carries on from the start of document, and abort 0 keeps the end of page to
  // its form feed.
  cmd.SetAbort(0);
  cmd.SendEndPageCmd();
  ASSERT_EQ(cap.calls.size(), 3u);
  // The end of page uses records 03 and 04, the end of document 01 and 02, and the start of
  // document 09 and 0A.
  EXPECT_EQ(ToHex(cap.calls[0]), "00 00 03 00");
  EXPECT_EQ(ToHex(cap.calls[1]), "01 80 0C");
  EXPECT_EQ(ToHex(cap.calls[2]), "00 00 04 00");

  cap.calls.clear();
  cmd.SendEndDocCmd();
  ASSERT_EQ(cap.calls.size(), 3u);
  EXPECT_EQ(ToHex(cap.calls[0]), "00 00 01 00");
  EXPECT_EQ(ToHex(cap.calls[1]), ToHex(Hex({"1C 80", kReset, kSR, kLD, kJE, kER})));
  EXPECT_EQ(ToHex(cap.calls[2]), "00 00 02 00");
}

TEST(Sequences, NoEscapeRecordsWhenTheModeFillsWithZeros) {
  TestModel m;
  // Mode flags 0x80 is the zero-fill form seen in the gap-sequence row of kStartDoc.
  m.SetModeRow(0, 1, 0x80, 0, 0, 0, 16);
  tagPRTSTRUCT3 s = BaseJob();
  s.exFlags = 0x2;
  Capture cap;
  CTarnSpooler spooler(1, Capture::Callback, &cap);
  CZBCmd cmd(&s, &spooler, m.Profile());
  cmd.SendStartDocCmd();
  EXPECT_TRUE(cap.calls.empty());  // all of it still in the buffer
  cmd.SendEndDocCmd();             // the end of document keeps its escapes
  // The buffered start block leaves first, followed by the end of document's three callbacks;
  // index 2, the end block, is not checked here.
  ASSERT_EQ(cap.calls.size(), 4u);
  EXPECT_EQ(ToHex(cap.calls[0].substr(0, 2)), "77 80");  // the 119 bytes of the start
  EXPECT_EQ(ToHex(cap.calls[1]), "00 00 01 00");
  EXPECT_EQ(ToHex(cap.calls[3]), "00 00 02 00");
}

}  // namespace
