/*
 * Encodes printer commands into the object's 128-byte buffer. Each method makes a fresh Writer at
 * the buffer's start, appends the command's bytes and returns how many it wrote, so each call
 * overwrites the last and its bytes must be sent before the next call. Two framings recur. The
 * first is ESC ( letter followed by a 16-bit data length; the second is the remote form of two
 * letters and that length, where every remote command with data begins that data with a zero byte.
 * Multi-byte values go low byte first. Only SetUnitEx, SendBlank, SelectMechSeqData and the two
 * plane look-ups check their input, throwing "Illegal Parameter Exception".
 */
#include "pcommand.h"

#include <cstring>

#include "messages.h"

namespace {
constexpr unsigned char ESC = 0x1B;

// Appends bytes at the start of the command buffer; multi-byte numbers go low byte first.
class Writer {
 public:
  explicit Writer(unsigned char* at) : p(at) {}
  Writer& b(unsigned v) {
    // Only the low 8 bits are kept, so w16(1440) writes 0xA0 then 0x05.
    p[n++] = static_cast<unsigned char>(v & 0xFF);
    return *this;
  }
  Writer& w16(unsigned v) { return b(v).b(v >> 8); }
  // The low word goes first, so 0x12345678 is written as 78 56 34 12.
  Writer& w32(uint32_t v) { return w16(v & 0xFFFF).w16(v >> 16); }
  Writer& str(const char* s) {
    while (*s) b(static_cast<unsigned char>(*s++));
    return *this;
  }
  // ESC ( letter, then the 16-bit count of the data that follows.
  Writer& paren(char letter, unsigned count) { return b(ESC).b('(').b(static_cast<unsigned char>(letter)).w16(count); }
  // Remote-mode command: two letters and the 16-bit count of the data that follows.
  Writer& remote(const char* letters, unsigned count) { return str(letters).w16(count); }
  // Every Writer starts at offset 0, so this count is the length of the one command just written.
  int count() const { return n; }

 private:
  unsigned char* p;
  int n = 0;
};
}  // namespace

int CPCommandConv::ResetPrinter() { return Writer(buf).b(ESC).b('@').count(); }
int CPCommandConv::SelectUnidir(unsigned char n) { return Writer(buf).b(ESC).b('U').b(n).count(); }
// ESC ( U, a data length of 1 and n make 6 bytes.
int CPCommandConv::SetUnit(unsigned char n) { return Writer(buf).paren('U', 1).b(n).count(); }

int CPCommandConv::SetUnitEx(unsigned short v, unsigned short h) {
  if (v == 0 || h == 0) throw kIllegalParameterException;
  // The base unit is 1/1440 inch unless a resolution is finer than that.
  const unsigned base = (v > 1440 || h > 1440) ? (v > h ? v : h) : 1440u;
  const unsigned pv = base / v;
  // The vertical divisor is written twice and the horizontal once, then the base. For example,
  // v=720 and h=360 give 02 02 04 A0 05 after the 5-byte header, 10 bytes in all.
  return Writer(buf).paren('U', 5).b(pv).b(pv).b(base / h).w16(base).count();
}

int CPCommandConv::SelectBin(unsigned char n) { return Writer(buf).b(ESC).b(0x19).b(n).count(); }
int CPCommandConv::SelectPrinterZB(unsigned char n) { return Writer(buf).paren('i', 1).b(n).count(); }
// After the zero byte, only the low byte of n is sent.
int CPCommandConv::SelectDotsize(unsigned short n) { return Writer(buf).paren('e', 2).b(0).b(n).count(); }
int CPCommandConv::SelectDotsizeEx(unsigned short n) { return SelectDotsize(n); }
int CPCommandConv::SelectMonoMode(unsigned short n) { return Writer(buf).paren('K', 2).b(0).b(n).count(); }
int CPCommandConv::SetPageLength(unsigned short n) { return Writer(buf).paren('C', 2).w16(n).count(); }
// This is the 32-bit form of SetPageLength: the data length is 4 instead of 2.
int CPCommandConv::SetPageLengthEx(uint32_t n) { return Writer(buf).paren('C', 4).w32(n).count(); }

int CPCommandConv::SetPageFormat(unsigned short top, unsigned short bottom) {
  return Writer(buf).paren('c', 4).w16(top).w16(bottom).count();
}

int CPCommandConv::SetPageFormatEx(uint32_t top, uint32_t bottom) {
  return Writer(buf).paren('c', 8).w32(top).w32(bottom).count();
}

int CPCommandConv::SetPaperDimension(uint32_t width, uint32_t length) {
  return Writer(buf).paren('S', 8).w32(width).w32(length).count();
}

// The constant 1440 always comes before n in the data.
int CPCommandConv::SetRelFineHPos(unsigned short n) { return Writer(buf).paren('\\', 4).w16(1440).w16(n).count(); }
int CPCommandConv::CarriageReturn() { return Writer(buf).b(0x0D).count(); }
int CPCommandConv::FormFeed() { return Writer(buf).b(0x0C).count(); }
int CPCommandConv::LineFeed() { return Writer(buf).b(0x0A).count(); }
int CPCommandConv::SetLineSpacing(unsigned char n) { return Writer(buf).b(ESC).b('+').b(n).count(); }
int CPCommandConv::SetAbsHPos(unsigned short n) { return Writer(buf).b(ESC).b('$').w16(n).count(); }
int CPCommandConv::SetRelHPos(unsigned short n) { return Writer(buf).b(ESC).b('\\').w16(n).count(); }
int CPCommandConv::SetAbsVPos(unsigned short n) { return Writer(buf).paren('V', 2).w16(n).count(); }
int CPCommandConv::SetRelVPos(unsigned short n) { return Writer(buf).paren('v', 2).w16(n).count(); }
int CPCommandConv::SelectColorLt(unsigned short w) { return Writer(buf).paren('r', 2).w16(w).count(); }
int CPCommandConv::ForcePrint() { return Writer(buf).b(ESC).b(0x06).count(); }
int CPCommandConv::SetGraphicsMode() { return Writer(buf).paren('G', 1).b(1).count(); }
int CPCommandConv::SelectPrintSpeed(unsigned char n) { return Writer(buf).paren('s', 1).b(n).count(); }

int CPCommandConv::PrintRasterGraphics(unsigned char a, unsigned char b, unsigned char c, unsigned char d,
                                       unsigned short n) {
  // This command has no length field: ESC, '.', four bytes and n, 8 bytes in all.
  return Writer(buf).b(ESC).b('.').b(a).b(b).b(c).b(d).w16(n).count();
}

int CPCommandConv::SelectColor(unsigned char n) { return Writer(buf).b(ESC).b('r').b(n).count(); }

int CPCommandConv::SendTimeStamp(unsigned char year, unsigned char month, unsigned char day, unsigned char hour,
                                 unsigned char minute, unsigned char second) {
  // The length 9 covers the three fixed bytes and the six time bytes; here the year is a single
  // byte.
  return Writer(buf)
      .b(ESC).b('|').b(0).w16(9)
      .b(0x80).b(0x2A).b(0x2C)
      .b(year).b(month).b(day).b(hour).b(minute).b(second)
      .count();
}

int CPCommandConv::SendRemoteTimeStamp(unsigned short year, unsigned char month, unsigned char day,
                                       unsigned char hour, unsigned char minute, unsigned char second) {
  // The year goes high byte first, unlike every other value of the remote commands.
  return Writer(buf)
      .remote("TI", 8)
      .b(0).b(year >> 8).b(year & 0xFF)
      .b(month).b(day).b(hour).b(minute).b(second)
      .count();
}

// The length 8 counts the zero byte and the seven letters; str stops at the terminator, so no NUL
// is written. The command is 13 bytes in all.
int CPCommandConv::StartRemote() { return Writer(buf).paren('R', 8).b(0).str("REMOTE1").count(); }
// This writes 4 bytes: ESC and three zero bytes.
int CPCommandConv::EndRemote() { return Writer(buf).b(ESC).b(0).b(0).b(0).count(); }

int CPCommandConv::SendD4OffMode() {
  // The sequence is fixed at 27 bytes and has no length field.
  return Writer(buf).b(0).b(0).b(0).b(ESC).b(0x01).str("@QZR 1284.4").b(0x0A).str("@QZR     ").b(0x0A).count();
}

int CPCommandConv::SendBlank(int n) {
  // A count of 0 is accepted and sends nothing.
  if (n < 0 || n > kBufferSize) throw kIllegalParameterException;
  std::memset(buf, 0, static_cast<size_t>(n));
  return n;
}

int CPCommandConv::SendESC() { return Writer(buf).b(ESC).count(); }

int CPCommandConv::LoadDefault() { return Writer(buf).remote("LD", 0).count(); }
int CPCommandConv::SetMechSeq(unsigned char n) { return SelectMechSeq(0, n); }
// Selector 0 is used by SetMechSeq and selector 1 by SetGapSeq; both go through the same "SN"
// command.
int CPCommandConv::SetGapSeq(unsigned char n) { return SelectMechSeq(1, n); }

int CPCommandConv::SelectMechSeq(unsigned char selector, unsigned char n) {
  // For example, SetGapSeq(5) writes 'S' 'N' 03 00 00 01 05 and returns 7.
  return Writer(buf).remote("SN", 3).b(0).b(selector).b(n).count();
}

int CPCommandConv::SelectKOVR2() { return Writer(buf).remote("PM", 2).b(0).b(0).count(); }
int CPCommandConv::SelectMonoHS(unsigned char n) { return Writer(buf).remote("HS", 2).b(0).b(n).count(); }
int CPCommandConv::SetCompKMode(unsigned char n) { return Writer(buf).remote("CB", 2).b(0).b(n).count(); }
int CPCommandConv::SetFeedMode(unsigned char n) { return Writer(buf).remote("PI", 2).b(0).b(n).count(); }
int CPCommandConv::SetNoSmearMode(unsigned char n) { return Writer(buf).remote("NS", 2).b(0).b(n).count(); }

int CPCommandConv::SetBannerMode(unsigned char n) {
  return Writer(buf).remote("EX", 6).b(0).b(0).b(0).b(0).b(0x05).b(n).count();
}

int CPCommandConv::SetCutLineMode(unsigned char n) {
  // This is the same "EX" command as SetBannerMode; only the fifth data byte differs.
  return Writer(buf).remote("EX", 6).b(0).b(0).b(0).b(0).b(0x14).b(n).count();
}

int CPCommandConv::SetTrimBannerMode(unsigned char a, unsigned char b) {
  return Writer(buf).remote("FP", 3).b(0).b(a).b(b).count();
}

int CPCommandConv::SetAutoTearOffMode(unsigned char n) { return Writer(buf).remote("TO", 2).b(0).b(n).count(); }
int CPCommandConv::SetPaperChkMode(unsigned char n) { return Writer(buf).remote("PC", 2).b(0).b(n).count(); }
int CPCommandConv::SetMedia(unsigned char n) { return Writer(buf).remote("MT", 3).b(0).b(0).b(n).count(); }

int CPCommandConv::SetPaperSize(unsigned char code, unsigned char variant, unsigned short width,
                                unsigned short length) {
  // The length 8 counts the zero byte, the fixed zero, code, variant and the two 16-bit values.
  return Writer(buf).remote("MS", 8).b(0).b(0).b(code).b(variant).w16(width).w16(length).count();
}

int CPCommandConv::SetPaperPathMode(unsigned char a, unsigned char b) {
  return Writer(buf).remote("PP", 3).b(0).b(a).b(b).count();
}

int CPCommandConv::SetSimmCopyMode() { return Writer(buf).remote("CS", 2).b(0).b(0).count(); }
int CPCommandConv::EndSimmCopyMode() { return Writer(buf).remote("CE", 1).b(0).count(); }
// The length 3 counts the zero byte and the 16-bit copy count.
int CPCommandConv::SetCopyNum(unsigned short n) { return Writer(buf).remote("CG", 3).b(0).w16(n).count(); }
int CPCommandConv::SetInkRest(unsigned char n) { return Writer(buf).remote("IR", 2).b(0).b(n).count(); }
int CPCommandConv::JobEnd() { return Writer(buf).remote("JE", 1).b(0).count(); }
int CPCommandConv::SetParaInOut(unsigned char n) { return Writer(buf).remote("PN", 2).b(0).b(n).count(); }
int CPCommandConv::SetDuplex(unsigned char n) { return Writer(buf).remote("DP", 2).b(0).b(n).count(); }
int CPCommandConv::SetInk(unsigned char n) { return Writer(buf).remote("IK", 2).b(0).b(n).count(); }
int CPCommandConv::SetAutCutMode(unsigned char n) { return Writer(buf).remote("AC", 2).b(0).b(n).count(); }
int CPCommandConv::SetPaperThick(unsigned char n) { return Writer(buf).remote("PH", 2).b(0).b(n).count(); }

int CPCommandConv::SetDryTime(unsigned char selector, unsigned short n) {
  return Writer(buf).remote("DR", 4).b(0).b(selector).w16(n).count();
}

int CPCommandConv::SelectMechSeqData(unsigned char selector, unsigned short n, const unsigned char* data) {
  // The header takes 6 bytes ("SN", the length, the zero byte and the selector), so n=122 fills
  // the buffer exactly. n=0 is accepted with a null data pointer.
  if (n > kBufferSize - 6 || (n > 0 && !data)) throw kIllegalParameterException;
  Writer w(buf);
  // The length n+2 also counts the zero byte and the selector.
  w.remote("SN", n + 2u).b(0).b(selector);
  for (unsigned i = 0; i < n; ++i) w.b(data[i]);
  return w.count();
}

int CPCommandConv::SetDataNum(unsigned short a, unsigned short b) {
  // The length 5 counts the zero byte and the two 16-bit values.
  return Writer(buf).remote("DN", 5).b(0).w16(a).w16(b).count();
}

int CPCommandConv::SendCOCommand(unsigned char a, unsigned char b, unsigned char c, uint32_t d) {
  // The length 8 counts the zero byte, three single bytes and a 32-bit value.
  return Writer(buf).remote("CO", 8).b(0).b(a).b(b).b(c).w32(d).count();
}

unsigned char CPCommandConv::PlaneToColor(unsigned char plane) {
  static constexpr unsigned char kColour[4] = {2, 1, 4, 0};
  // The plane indexes the table directly, so 4 or above throws before the table is read.
  if (plane >= 4) throw kIllegalParameterException;
  return kColour[plane];
}

unsigned short CPCommandConv::PlaneToWColor(unsigned char plane) {
  static constexpr unsigned short kWord[6] = {0x200, 0x100, 0x400, 0x000, 0x201, 0x101};
  if (plane >= 6) throw kIllegalParameterException;
  return kWord[plane];
}
