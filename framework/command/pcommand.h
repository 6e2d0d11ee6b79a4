// Printer command encoder: each method writes one printer command at the start of a 128-byte buffer
// and returns its byte count. The caller hands exactly that many bytes on; whatever an earlier, longer
// command left behind them is never sent.
#pragma once
#include <cstdint>

class CPCommandConv {
 public:
  static constexpr int kBufferSize = 128;

  const unsigned char* Buffer() const { return buf; }

  // Device commands.
  int ResetPrinter();
  int SelectUnidir(unsigned char n);
  int SetUnit(unsigned char n);
  int SetUnitEx(unsigned short v, unsigned short h);
  int SelectBin(unsigned char n);
  int SelectPrinterZB(unsigned char n);
  int SelectDotsize(unsigned short n);
  int SelectDotsizeEx(unsigned short n);
  int SelectMonoMode(unsigned short n);
  int SetPageLength(unsigned short n);
  int SetPageLengthEx(uint32_t n);
  int SetPageFormat(unsigned short top, unsigned short bottom);
  int SetPageFormatEx(uint32_t top, uint32_t bottom);
  int SetPaperDimension(uint32_t width, uint32_t length);
  int SetRelFineHPos(unsigned short n);
  int CarriageReturn();
  int FormFeed();
  int LineFeed();
  // Line spacing of the following line feeds, in 1/360 inch: ESC + n.
  int SetLineSpacing(unsigned char n);
  int SetAbsHPos(unsigned short n);
  int SetRelHPos(unsigned short n);
  int SetAbsVPos(unsigned short n);
  int SetRelVPos(unsigned short n);
  int SelectColorLt(unsigned short w);
  int ForcePrint();
  int SetGraphicsMode();
  int SelectPrintSpeed(unsigned char n);
  int PrintRasterGraphics(unsigned char a, unsigned char b, unsigned char c, unsigned char d, unsigned short n);
  int SelectColor(unsigned char n);
  int SendTimeStamp(unsigned char year, unsigned char month, unsigned char day, unsigned char hour,
                    unsigned char minute, unsigned char second);
  // The time stamp as a remote command ("TI"), with the full year.
  int SendRemoteTimeStamp(unsigned short year, unsigned char month, unsigned char day, unsigned char hour,
                          unsigned char minute, unsigned char second);
  int StartRemote();
  int EndRemote();
  int SendD4OffMode();
  // n zero bytes; a count outside 0..128 throws "Illegal Parameter Exception".
  int SendBlank(int n);
  int SendESC();

  // Remote-mode commands (only between StartRemote and EndRemote).
  int LoadDefault();
  int SetMechSeq(unsigned char n);
  int SetGapSeq(unsigned char n);
  int SelectMechSeq(unsigned char selector, unsigned char n);
  int SelectKOVR2();
  int SelectMonoHS(unsigned char n);
  int SetCompKMode(unsigned char n);
  int SetFeedMode(unsigned char n);
  int SetNoSmearMode(unsigned char n);
  int SetBannerMode(unsigned char n);
  int SetCutLineMode(unsigned char n);
  int SetTrimBannerMode(unsigned char a, unsigned char b);
  int SetAutoTearOffMode(unsigned char n);
  int SetPaperChkMode(unsigned char n);
  int SetMedia(unsigned char n);
  int SetPaperSize(unsigned char code, unsigned char variant, unsigned short width, unsigned short length);
  int SetPaperPathMode(unsigned char a, unsigned char b);
  int SetSimmCopyMode();
  int EndSimmCopyMode();
  int SetCopyNum(unsigned short n);
  int SetInkRest(unsigned char n);
  int JobEnd();
  int SetParaInOut(unsigned char n);
  int SetDuplex(unsigned char n);
  int SetInk(unsigned char n);
  int SetAutCutMode(unsigned char n);
  int SetPaperThick(unsigned char n);
  int SetDryTime(unsigned char selector, unsigned short n);
  // "SN" with a data block of n bytes after the selector; more than the buffer holds (n > 122) throws
  // "Illegal Parameter Exception".
  int SelectMechSeqData(unsigned char selector, unsigned short n, const unsigned char* data);
  int SetDataNum(unsigned short a, unsigned short b);
  int SendCOCommand(unsigned char a, unsigned char b, unsigned char c, uint32_t d);

  // Colour code of SelectColor for ink planes 0..3, and the SelectColorLt word for planes 0..5; a plane
  // outside throws "Illegal Parameter Exception".
  static unsigned char PlaneToColor(unsigned char plane);
  static unsigned short PlaneToWColor(unsigned char plane);

 private:
  unsigned char buf[kBufferSize] = {};
};
