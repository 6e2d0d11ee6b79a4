/*
 * Checks CPCommandConv's encoders byte for byte. Each method writes one command at the start of
 * the object's buffer and returns how many bytes it wrote. A table pairs each call with its
 * expected bytes, written as spaced hex, and the main test runs every entry on a fresh object,
 * checking the count and then the bytes. Further tests show three things: a call leaves buffer
 * bytes past its own length untouched, SendBlank accepts only counts from 0 to 128, and the static
 * plane-to-colour lookups refuse planes past their tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pcommand.h"
#include "test_support.h"

using cmdtest::Hex;
using cmdtest::Thrown;
using cmdtest::ToHex;

namespace {

// One table entry. The name labels the failure trace, and write makes a single encoder call on the
// given object and returns that call's result. The bytes are two-digit hex values separated by
// spaces, which Hex turns into raw bytes.
struct EncoderCase {
  const char* name;
  std::function<int(CPCommandConv&)> write;
  const char* bytes;
};

// Every encoder writes from offset 0, so passing the count a call returned yields exactly that
// call's output; a larger n also shows bytes that earlier calls left behind.
std::string Written(CPCommandConv& c, int n) { return std::string(reinterpret_cast<const char*>(c.Buffer()), n); }

// Values wider than a byte go out low byte first: SetPageLength(0x1234) ends in 34 12, and
// SetPaperDimension(5953, ...) gives 41 17 00 00 because 5953 is 0x1741. SelectDotsize,
// SelectDotsizeEx and SelectMonoMode keep only the low byte after a 00, so 0x1231 becomes 00 31.
// SendRemoteTimeStamp alone puts its year high byte first, so 2001 becomes 07 D1, and the
// remaining fields are single bytes.
const EncoderCase kCases[] = {
    // Device commands.
    {"ResetPrinter", [](CPCommandConv& c) { return c.ResetPrinter(); }, "1B 40"},
    {"SelectUnidir", [](CPCommandConv& c) { return c.SelectUnidir(1); }, "1B 55 01"},
    {"SetUnit", [](CPCommandConv& c) { return c.SetUnit(10); }, "1B 28 55 01 00 0A"},
    {"SetUnitEx 720x720", [](CPCommandConv& c) { return c.SetUnitEx(720, 720); }, "1B 28 55 05 00 02 02 02 A0 05"},
    {"SetUnitEx 720x360", [](CPCommandConv& c) { return c.SetUnitEx(720, 360); }, "1B 28 55 05 00 02 02 04 A0 05"},
    {"SetUnitEx 720x2880", [](CPCommandConv& c) { return c.SetUnitEx(720, 2880); }, "1B 28 55 05 00 04 04 01 40 0B"},
    {"SetUnitEx 1440x1440", [](CPCommandConv& c) { return c.SetUnitEx(1440, 1440); }, "1B 28 55 05 00 01 01 01 A0 05"},
    {"SetUnitEx 2880x720", [](CPCommandConv& c) { return c.SetUnitEx(2880, 720); }, "1B 28 55 05 00 01 01 04 40 0B"},
    {"SelectBin", [](CPCommandConv& c) { return c.SelectBin(0x31); }, "1B 19 31"},
    {"SelectPrinterZB", [](CPCommandConv& c) { return c.SelectPrinterZB(1); }, "1B 28 69 01 00 01"},
    {"SelectDotsize", [](CPCommandConv& c) { return c.SelectDotsize(0x1231); }, "1B 28 65 02 00 00 31"},
    {"SelectDotsizeEx", [](CPCommandConv& c) { return c.SelectDotsizeEx(0x1231); }, "1B 28 65 02 00 00 31"},
    {"SelectMonoMode", [](CPCommandConv& c) { return c.SelectMonoMode(0x0201); }, "1B 28 4B 02 00 00 01"},
    {"SetPageLength", [](CPCommandConv& c) { return c.SetPageLength(0x1234); }, "1B 28 43 02 00 34 12"},
    {"SetPageLengthEx", [](CPCommandConv& c) { return c.SetPageLengthEx(0x12345678); }, "1B 28 43 04 00 78 56 34 12"},
    {"SetPageFormat", [](CPCommandConv& c) { return c.SetPageFormat(0x1231, 0x1232); }, "1B 28 63 04 00 31 12 32 12"},
    {"SetPageFormatEx", [](CPCommandConv& c) { return c.SetPageFormatEx(0xFFFFFF3A, 0x2074); },
     "1B 28 63 08 00 3A FF FF FF 74 20 00 00"},
    {"SetPaperDimension", [](CPCommandConv& c) { return c.SetPaperDimension(5953, 0x01020304); },
     "1B 28 53 08 00 41 17 00 00 04 03 02 01"},
    {"SetRelFineHPos", [](CPCommandConv& c) { return c.SetRelFineHPos(0x0102); }, "1B 28 5C 04 00 A0 05 02 01"},
    {"CarriageReturn", [](CPCommandConv& c) { return c.CarriageReturn(); }, "0D"},
    {"FormFeed", [](CPCommandConv& c) { return c.FormFeed(); }, "0C"},
    {"LineFeed", [](CPCommandConv& c) { return c.LineFeed(); }, "0A"},
    {"SetAbsHPos", [](CPCommandConv& c) { return c.SetAbsHPos(0x0102); }, "1B 24 02 01"},
    {"SetRelHPos", [](CPCommandConv& c) { return c.SetRelHPos(0x0102); }, "1B 5C 02 01"},
    {"SetAbsVPos", [](CPCommandConv& c) { return c.SetAbsVPos(0x0102); }, "1B 28 56 02 00 02 01"},
    {"SetRelVPos", [](CPCommandConv& c) { return c.SetRelVPos(0xFFFE); }, "1B 28 76 02 00 FE FF"},
    {"SelectColorLt", [](CPCommandConv& c) { return c.SelectColorLt(0x0201); }, "1B 28 72 02 00 01 02"},
    {"ForcePrint", [](CPCommandConv& c) { return c.ForcePrint(); }, "1B 06"},
    {"SetGraphicsMode", [](CPCommandConv& c) { return c.SetGraphicsMode(); }, "1B 28 47 01 00 01"},
    {"SelectPrintSpeed", [](CPCommandConv& c) { return c.SelectPrintSpeed(2); }, "1B 28 73 01 00 02"},
    {"PrintRasterGraphics", [](CPCommandConv& c) { return c.PrintRasterGraphics(1, 2, 3, 4, 0x0506); },
     "1B 2E 01 02 03 04 06 05"},
    {"SelectColor", [](CPCommandConv& c) { return c.SelectColor(4); }, "1B 72 04"},
    {"SendTimeStamp", [](CPCommandConv& c) { return c.SendTimeStamp(124, 2, 29, 23, 59, 58); },
     "1B 7C 00 09 00 80 2A 2C 7C 02 1D 17 3B 3A"},
    {"SendRemoteTimeStamp", [](CPCommandConv& c) { return c.SendRemoteTimeStamp(2001, 3, 30, 14, 5, 9); },
     "54 49 08 00 00 07 D1 03 1E 0E 05 09"},
    {"SendRemoteTimeStamp at a year end", [](CPCommandConv& c) { return c.SendRemoteTimeStamp(1999, 12, 31, 23, 59, 59); },
     "54 49 08 00 00 07 CF 0C 1F 17 3B 3B"},
    {"StartRemote", [](CPCommandConv& c) { return c.StartRemote(); }, "1B 28 52 08 00 00 52 45 4D 4F 54 45 31"},
    {"EndRemote", [](CPCommandConv& c) { return c.EndRemote(); }, "1B 00 00 00"},
    {"SendD4OffMode", [](CPCommandConv& c) { return c.SendD4OffMode(); },
     "00 00 00 1B 01 40 51 5A 52 20 31 32 38 34 2E 34 0A 40 51 5A 52 20 20 20 20 20 0A"},
    {"SendBlank 0", [](CPCommandConv& c) { return c.SendBlank(0); }, ""},
    {"SendBlank 3", [](CPCommandConv& c) { return c.SendBlank(3); }, "00 00 00"},
    {"SendESC", [](CPCommandConv& c) { return c.SendESC(); }, "1B"},
    // Remote-mode commands.
    {"LoadDefault", [](CPCommandConv& c) { return c.LoadDefault(); }, "4C 44 00 00"},
    {"SetMechSeq", [](CPCommandConv& c) { return c.SetMechSeq(5); }, "53 4E 03 00 00 00 05"},
    {"SetGapSeq", [](CPCommandConv& c) { return c.SetGapSeq(5); }, "53 4E 03 00 00 01 05"},
    {"SelectMechSeq", [](CPCommandConv& c) { return c.SelectMechSeq(7, 2); }, "53 4E 03 00 00 07 02"},
    {"SelectKOVR2", [](CPCommandConv& c) { return c.SelectKOVR2(); }, "50 4D 02 00 00 00"},
    {"SelectMonoHS", [](CPCommandConv& c) { return c.SelectMonoHS(1); }, "48 53 02 00 00 01"},
    {"SetCompKMode", [](CPCommandConv& c) { return c.SetCompKMode(0); }, "43 42 02 00 00 00"},
    {"SetFeedMode", [](CPCommandConv& c) { return c.SetFeedMode(3); }, "50 49 02 00 00 03"},
    {"SetNoSmearMode", [](CPCommandConv& c) { return c.SetNoSmearMode(1); }, "4E 53 02 00 00 01"},
    {"SetBannerMode", [](CPCommandConv& c) { return c.SetBannerMode(1); }, "45 58 06 00 00 00 00 00 05 01"},
    {"SetCutLineMode", [](CPCommandConv& c) { return c.SetCutLineMode(1); }, "45 58 06 00 00 00 00 00 14 01"},
    {"SetTrimBannerMode", [](CPCommandConv& c) { return c.SetTrimBannerMode(0xB0, 0xFF); }, "46 50 03 00 00 B0 FF"},
    {"SetAutoTearOffMode", [](CPCommandConv& c) { return c.SetAutoTearOffMode(1); }, "54 4F 02 00 00 01"},
    {"SetPaperChkMode", [](CPCommandConv& c) { return c.SetPaperChkMode(0); }, "50 43 02 00 00 00"},
    {"SetMedia", [](CPCommandConv& c) { return c.SetMedia(13); }, "4D 54 03 00 00 00 0D"},
    {"SetPaperSize", [](CPCommandConv& c) { return c.SetPaperSize(0x11, 0x12, 0x1233, 0x1234); },
     "4D 53 08 00 00 00 11 12 33 12 34 12"},
    {"SetPaperPathMode", [](CPCommandConv& c) { return c.SetPaperPathMode(1, 0xFF); }, "50 50 03 00 00 01 FF"},
    {"SetSimmCopyMode", [](CPCommandConv& c) { return c.SetSimmCopyMode(); }, "43 53 02 00 00 00"},
    {"EndSimmCopyMode", [](CPCommandConv& c) { return c.EndSimmCopyMode(); }, "43 45 01 00 00"},
    {"SetCopyNum", [](CPCommandConv& c) { return c.SetCopyNum(0x0102); }, "43 47 03 00 00 02 01"},
    {"SetInkRest", [](CPCommandConv& c) { return c.SetInkRest(3); }, "49 52 02 00 00 03"},
    {"JobEnd", [](CPCommandConv& c) { return c.JobEnd(); }, "4A 45 01 00 00"},
    {"SetParaInOut", [](CPCommandConv& c) { return c.SetParaInOut(1); }, "50 4E 02 00 00 01"},
    {"SetDuplex", [](CPCommandConv& c) { return c.SetDuplex(1); }, "44 50 02 00 00 01"},
    {"SetInk", [](CPCommandConv& c) { return c.SetInk(1); }, "49 4B 02 00 00 01"},
    {"SetAutCutMode", [](CPCommandConv& c) { return c.SetAutCutMode(0x41); }, "41 43 02 00 00 41"},
    {"SetPaperThick", [](CPCommandConv& c) { return c.SetPaperThick(12); }, "50 48 02 00 00 0C"},
    {"SetDryTime", [](CPCommandConv& c) { return c.SetDryTime(0x40, 0x0102); }, "44 52 04 00 00 40 02 01"},
};

// Commands that begin 1B 28, and all the remote-mode ones, carry a two-byte low-byte-first length
// that counts only the bytes after it. SetMechSeq(5) writes 03 00 followed by 00 00 05, and
// LoadDefault writes 00 00 with nothing after. SendBlank(0) writes nothing and returns 0.
TEST(Encoder, EveryMethodWritesItsBytesAndReturnsTheirCount) {
  for (const EncoderCase& k : kCases) {
    SCOPED_TRACE(k.name);
    CPCommandConv c;
    const int n = k.write(c);
    // SetUnitEx ends in a low-byte-first base: 1440 (A0 05), or 2880 (40 0B) when either
    // resolution is 2880. Its first two parameter bytes are the base divided by x and the third is
    // the base divided by y. So 720 x 360 gives 1440/720 = 2 twice, then 1440/360 = 4.
    const std::string expected = Hex(k.bytes);
    // ASSERT ends the test on a wrong count, so Written is never asked to read a length the call
    // did not report.
    ASSERT_EQ(n, static_cast<int>(expected.size()));
    EXPECT_EQ(ToHex(Written(c, n)), ToHex(expected));
  }
}

// StartRemote writes 13 bytes, and ResetPrinter then replaces only the first two, so bytes 2 to 5
// still hold StartRemote's 52 08 00 00. The buffer is not cleared between calls; only the returned
// count marks where the current command ends.
TEST(Encoder, EachCallOverwritesOnlyItsOwnBytes) {
  CPCommandConv c;
  c.StartRemote();
  ASSERT_EQ(c.ResetPrinter(), 2);
  EXPECT_EQ(ToHex(Written(c, 6)), "1B 40 52 08 00 00");
}

TEST(Encoder, BlankCountIsBoundedByTheBuffer) {
  CPCommandConv c;
  c.FormFeed();
  EXPECT_EQ(c.SendBlank(45), 45);
  // The zeros have overwritten the 0C that FormFeed left at offset 0.
  EXPECT_EQ(c.Buffer()[0], 0);
  EXPECT_EQ(c.SendBlank(128), 128);
  // 128 is the largest count accepted; counts above it or below zero throw instead of writing.
  EXPECT_EQ(Thrown([&] { c.SendBlank(129); }), "Illegal Parameter Exception");
  EXPECT_EQ(Thrown([&] { c.SendBlank(-1); }), "Illegal Parameter Exception");
  // A zero resolution is refused the same way rather than producing a command.
  EXPECT_EQ(Thrown([&] { c.SetUnitEx(0, 720); }), "Illegal Parameter Exception");
}

// Both lookups are static and need no object. The first four word values are the byte table's
// values moved into the high byte, and the last two add 1 to the low byte of the first two.
TEST(Encoder, PlaneToColourTables) {
  const unsigned char colours[] = {2, 1, 4, 0};
  for (unsigned char p = 0; p < 4; ++p) EXPECT_EQ(CPCommandConv::PlaneToColor(p), colours[p]);
  const unsigned short words[] = {0x200, 0x100, 0x400, 0x000, 0x201, 0x101};
  for (unsigned char p = 0; p < 6; ++p) EXPECT_EQ(CPCommandConv::PlaneToWColor(p), words[p]);
  EXPECT_EQ(Thrown([] { CPCommandConv::PlaneToColor(4); }), "Illegal Parameter Exception");
  EXPECT_EQ(Thrown([] { CPCommandConv::PlaneToWColor(6); }), "Illegal Parameter Exception");
}

}  // namespace
