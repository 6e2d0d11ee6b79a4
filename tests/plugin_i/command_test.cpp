// plugin_i's command builders and its end-of-page and end-of-document sequences at the command object,
// with mode flags set as tables other than the shipped ones would give them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../command/test_support.h"
#include "job_support.h"
#include "messages.h"
#include "pcommand.h"
#include "spooler.h"
#include "zbcmd_i.h"

namespace {
using cmdtest::Capture;
using cmdtest::Hex;
using cmdtest::ToHex;
using itest::Job;
using itest::Record;

// Builders return how many bytes they wrote into the command object's buffer. This copies exactly
// that many bytes out, so each result can be compared as hex.
std::string Bytes(const CPCommandConv& c, int n) { return std::string(reinterpret_cast<const char*>(c.Buffer()), n); }

// All builders share the one buffer of `c`, so each check reads its bytes before the next call
// overwrites them. Multi-byte arguments come out low byte first: 0x1234 and 0xABCD give 34 12 CD
// AB, and 0x01020304 gives 04 03 02 01.
TEST(PluginICommands, Builders) {
  CPCommandConv c;
  std::vector<unsigned char> block(92);
  for (int i = 0; i < 92; ++i) block[i] = static_cast<unsigned char>(i + 1);
  std::string sn = Hex("53 4E 5E 00 00 00");
  sn.append(block.begin(), block.end());
  EXPECT_EQ(ToHex(Bytes(c, c.SelectMechSeqData(0, 92, block.data()))), ToHex(sn));
  EXPECT_EQ(ToHex(Bytes(c, c.SetDataNum(0, 0))), "44 4E 05 00 00 00 00 00 00");
  EXPECT_EQ(ToHex(Bytes(c, c.SendCOCommand(0, 1, 1, 200))), "43 4F 08 00 00 00 01 01 C8 00 00 00");
  EXPECT_EQ(ToHex(Bytes(c, c.SetDataNum(0x1234, 0xABCD))), "44 4E 05 00 00 34 12 CD AB");
  EXPECT_EQ(ToHex(Bytes(c, c.SendCOCommand(0, 2, 2, 0x01020304))), "43 4F 08 00 00 00 02 02 04 03 02 01");
  // The largest block the 128-byte buffer holds, and one more.
  std::vector<unsigned char> big(123, 0xAB);
  // The 122 block bytes plus the 6 header bytes give the 128 returned. The first argument, 7,
  // lands at byte 5.
  EXPECT_EQ(c.SelectMechSeqData(7, 122, big.data()), 128);
  EXPECT_EQ(c.Buffer()[5], 7);
  // A block one byte longer is refused with kIllegalParameterException rather than written.
  EXPECT_EQ(itest::Thrown([&] { c.SelectMechSeqData(7, 123, big.data()); }), kIllegalParameterException);
}

const std::string kRemote = Hex("1B 28 52 08 00 00 52 45 4D 4F 54 45 31");
const std::string kEndRemote = Hex("1B 00 00 00");

// The bytes of one sequence of a command object made from `job` with mode flags 1 `f1`.
struct Sequence {
  Job job;
  // Passed to Record with the job. The cases set bits such as roll and copies here.
  int32_t ex = 0;
  int copies = 0;
  uint16_t f1 = 0x1805;
  // -1 gives no gap amount. The roll banner gap-feed case then writes two 0A bytes in place of the
  // gap command.
  int32_t gapFeed = -1;
  int abort = 0;

  // The copy count is set on the record after Record builds it. The flag overrides go into a copy
  // of the derived parameters, handed to the command object beside `pp`. The spooler is flushed
  // before the capture is read, so the result holds the whole sequence.
  std::string Run(void (plugin_i::CZBCmd::*seq)()) const {
    plugin_i::tagPRTSTRUCT3 rec = Record(job, ex);
    rec.common.copies = copies;
    const plugin_i::CPrinterParam pp(&rec);
    plugin_i::tagPRTPARAMSTRUCT p = pp.Param();
    p.modeFlags1 = f1;
    p.gapFeed = gapFeed;
    Capture cap;
    CTarnSpooler spooler(0, Capture::Callback, &cap);
    plugin_i::CZBCmd cmd(&pp, &p, &spooler);
    cmd.SetAbort(abort);
    (cmd.*seq)();
    spooler.Flush();
    return cap.All();
  }
};

// Case initialisers follow Sequence's field order: job, ex, copies, f1, gapFeed, abort. A gap of
// 30 appears as the 1E byte in gap30. An abort changes the output only with the simplified or
// banner flags. The copy tail needs both the copies bit and more than one copy.
TEST(PluginICommands, EndOfPage) {
  constexpr int32_t roll = 1 << 0, copies = 1 << 2, lineFeed = 1 << 9, cutVariant = 1 << 11;
  constexpr uint16_t banner = 0x1805 | (1 << 14) | (1 << 5), simple = 0x1805 | (1 << 15);
  const std::string gap30 = Hex("1B 2B 1E 0A 1B 2B 3C");
  const std::string acAbort = Hex("1B 40") + kRemote + Hex("41 43 02 00 00 41") + kEndRemote + Hex("0C");
  std::string copyTail = Hex("1B 40") + kRemote + Hex("43 45 01 00 00") + kEndRemote + std::string(45, '\0') +
                         kRemote + Hex("43 47 03 00 00 02 00") + kEndRemote + std::string(24, '\0');
  struct Case {
    const char* name;
    Sequence s;
    std::string bytes;
  } const cases[] = {
      {"sheet", {{}}, Hex("0C")},
      {"sheet, line feed", {{}, lineFeed}, Hex("0A 0C")},
      {"roll without banner flags", {{}, roll | cutVariant}, ""},
      {"roll, banner, form feed", {{}, roll, 0, banner, 30}, Hex("0C")},
      {"roll, banner, gap feed", {{}, roll | cutVariant, 0, banner, 30}, gap30},
      {"roll, banner, no gap amount", {{}, roll | cutVariant, 0, banner, -1}, Hex("0A 0A")},
      {"abort, simplified", {{}, 0, 0, simple, 30, 1}, acAbort},
      {"abort, banner roll", {{}, roll, 0, banner, 30, 1}, gap30},
      {"abort, sheet: as no abort", {{}, 0, 0, 0x1805, 30, 1}, Hex("0C")},
      {"simplified, no abort", {{}, copies, 3, simple}, Hex("0C")},
      {"copies", {{}, copies, 3}, Hex("0C") + copyTail},
      {"one copy", {{}, copies, 1}, Hex("0C")},
  };
  for (const Case& c : cases) EXPECT_EQ(ToHex(c.s.Run(&plugin_i::CZBCmd::SendEndPageCmd)), ToHex(c.bytes)) << c.name;
}

// Roll turns the last ir byte from 02 to 00. Duplex alone drops ld, while the reset bit or an
// abort puts dp0 before it.
TEST(PluginICommands, EndOfDocument) {
  constexpr int32_t roll = 1 << 0, duplex = 1 << 12, reset = 1 << 15;
  const std::string ld = Hex("4C 44 00 00"), je = Hex("4A 45 01 00 00"), dp0 = Hex("44 50 02 00 00 00");
  auto doc = [&](const char* ir, const std::string& mid) {
    return Hex("1B 40") + kRemote + Hex(ir) + mid + je + kEndRemote;
  };
  struct Case {
    const char* name;
    Sequence s;
    std::string bytes;
  } const cases[] = {
      {"sheet", {{}}, doc("49 52 02 00 00 02", ld)},
      {"roll", {{}, roll}, doc("49 52 02 00 00 00", ld)},
      {"duplex kept", {{}, duplex}, doc("49 52 02 00 00 02", "")},
      {"duplex reset", {{}, duplex | reset}, doc("49 52 02 00 00 02", dp0 + ld)},
      {"duplex, aborted", {{}, duplex, 0, 0x1805, -1, 1}, doc("49 52 02 00 00 02", dp0 + ld)},
  };
  for (const Case& c : cases) EXPECT_EQ(ToHex(c.s.Run(&plugin_i::CZBCmd::SendEndDocCmd)), ToHex(c.bytes)) << c.name;
}

}  // namespace
