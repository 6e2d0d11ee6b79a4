/*
 * Sends a job's printer command sequences through the spooler. Each CPCommandConv method builds
 * one command in the cmd buffer and returns its byte count, and SendCom hands that many bytes to
 * the spooler; the flag words, option bits and mechanism-sequence values decided by CPrinterCmd
 * choose which commands go out. SendStartDocCmd checks the job, sets the scale factors its length
 * conversions use and calls SendStartDoc_RemoteCmd for the remote block. SendEndPageCmd closes
 * each page, with shorter paths after an abort, and SendEndDocCmd closes the job. Escape records
 * bracket the sequences, and small tables turn media sizes and types into command codes.
 */
#include "zbcmd.h"

#include "messages.h"
#include "spooler.h"

namespace {

// A media size id and the two bytes the paper-size command carries for it.
struct PaperSizeCode {
  int16_t mediaSize;
  uint8_t code;
  uint8_t variant;
};

// "MS" size code and variant by media size id.
constexpr PaperSizeCode kPaperSizeCodes[] = {
    {1, 8, 0},     // LT
    {5, 10, 0},    // LGL
    {7, 28, 0},    // EXE
    {8, 1, 0},
    {9, 3, 0},     // A4
    {11, 5, 0},    // A5
    {12, 2, 0},
    {13, 4, 0},    // B5
    {20, 35, 0},   // ENV10
    {27, 39, 0},   // ENVDL
    {28, 42, 0},
    {31, 43, 0},   // ENVC6
    {258, 32, 0},
    {260, 12, 0},  // A6
    {262, 45, 0},
    {263, 6, 0},
    {264, 7, 0},
    {266, 9, 0},   // HLT
    {267, 47, 0},  // INDEX5
    {268, 48, 0},  // INDEX8
    {269, 51, 0},  // PHOTO
    {270, 52, 0},  // PANORAM
    {288, 3, 1},
    {292, 4, 1},
    {293, 8, 1},
};

struct MediaCodeEntry {
  int16_t mediaType;
  uint8_t code;
};

// "MT" media code by media type; every other type is 0.
constexpr MediaCodeEntry kMediaCodes[] = {
    {0, 1}, {1, 4}, {2, 5}, {3, 6}, {4, 3}, {5, 2}, {6, 8}, {9, 5}, {15, 5}, {18, 13}, {24, 12}, {25, 11}, {26, 15},
};

}  // namespace

namespace {
// Roll-paper offsets in source pixels by source y resolution.
constexpr RollOffset kRollOffsets[] = {
    {120, 14, 94},
    {180, 21, 141},
    {360, 42, 283},
    {720, 84, 566},
    {1440, 168, 1133},
};
}  // namespace

// Linear search; returns a pointer into the static table, or null for any y resolution not listed,
// e.g. 300.
const RollOffset* FindRollOffset(int srcResY) {
  for (const RollOffset& r : kRollOffsets)
    if (r.srcResY == srcResY) return &r;
  return nullptr;
}

// An unlisted media size still sends the command, with code and variant 255. Width and length keep
// their low 16 bits; e.g. width 1000 goes out as 2000 from a 180-dpi source, 500 from a 720-dpi
// one, unchanged from any other.
int PaperSizeCommand(CPCommandConv& cmd, const tagPRTSTRUCT3& job) {
  unsigned char code = 0, variant = 0;
  CZBCmd::GetPaperSizeCommand(job.mediaSize, &code, &variant);
  uint16_t width = Low16(job.paperWidth);
  uint16_t length = Low16(job.paperLength);
  if (job.srcRes.x == 180) {
    width = static_cast<uint16_t>(width * 2);
    length = static_cast<uint16_t>(length * 2);
  } else if (job.srcRes.x == 720) {
    width = static_cast<uint16_t>(width >> 1);
    length = static_cast<uint16_t>(length >> 1);
  }
  return cmd.SetPaperSize(code, variant, width, length);
}

void SendMechSeqCommands(CPCommandConv& cmd, CTarnSpooler* spooler, const int* mechSeq, int slots, uint16_t modeFlags1,
                         uint16_t modeFlags2) {
  // Each command method overwrites cmd's buffer and returns its length, so every command is sent
  // before the next one is built.
  auto send = [&](int n) { spooler->SendData(reinterpret_cast<const char*>(cmd.Buffer()), static_cast<unsigned>(n)); };
  const auto slot = [](int i) { return static_cast<unsigned char>(i); };
  // Here the slot number is the array index, so index 4 goes out as slot 4; undecided -1 slots are
  // skipped.
  if (modeFlags2 & (1u << 7)) {
    for (int i = 0; i < slots; ++i)
      if (mechSeq[i] != -1) send(cmd.SelectMechSeq(slot(i), slot(mechSeq[i])));
  } else if (modeFlags1 & (1u << 13)) {
    // All three must be decided; a single -1 suppresses the whole group, so no partial set goes
    // out.
    if (mechSeq[0] >= 0 && mechSeq[1] >= 0 && mechSeq[2] >= 0)
      for (int i = 0; i < 3; ++i) send(cmd.SelectMechSeq(slot(i), slot(mechSeq[i])));
  } else {
    if (mechSeq[0] >= 0) send(modeFlags1 & (1u << 7) ? cmd.SetGapSeq(slot(mechSeq[0])) : cmd.SetMechSeq(slot(mechSeq[0])));
    if ((modeFlags2 & (1u << 4)) && mechSeq[1] >= 0) send(cmd.SelectMechSeq(1, slot(mechSeq[1])));
  }
}

void SendCopyCount(CPCommandConv& cmd, CTarnSpooler* spooler, int32_t copies) {
  auto send = [&](int n) { spooler->SendData(reinterpret_cast<const char*>(cmd.Buffer()), static_cast<unsigned>(n)); };
  // Simultaneous-copy mode is ended in one remote block and the count set in a second. The count
  // is copies - 1, widened to 64 bits before subtracting; e.g. 3 copies send 2.
  send(cmd.ResetPrinter());
  send(cmd.StartRemote());
  send(cmd.EndSimmCopyMode());
  send(cmd.EndRemote());
  send(cmd.SendBlank(45));
  send(cmd.StartRemote());
  send(cmd.SetCopyNum(Low16(int64_t{copies} - 1)));
  send(cmd.EndRemote());
  send(cmd.SendBlank(24));
}

CZBCmd::CZBCmd(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler_, const ModelProfile* profile_)
    : CPrinterCmd(settings, spooler_, profile_) {}

// Allocated with new; construction throws when the job has no printer mode.
CJobCommand* NewFrameworkCommand(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile) {
  return new CZBCmd(settings, spooler, profile);
}

void CZBCmd::SendCom(unsigned short n) {
  // Rejects a byte count past the command buffer, so SendData never reads beyond it.
  if (n > CPCommandConv::kBufferSize) throw kIllegalParameterException;
  spooler->SendData(reinterpret_cast<const char*>(cmd.Buffer()), n);
}

// Factors are in tenths. E.g. a 720-dpi printer with a 360-dpi source gives 20, so 100 pixels
// become 100 × 20 / 10 = 200; the product is taken in 64 bits and the result keeps its low 32
// bits.
int32_t CZBCmd::ScaleY(int32_t v) const { return static_cast<int32_t>(Low32(int64_t{v} * scaleY10 / 10)); }
int32_t CZBCmd::ScaleX(int32_t v) const { return static_cast<int32_t>(Low32(int64_t{v} * scaleX10 / 10)); }

void CZBCmd::SendPageLength() {
  const int32_t length = ScaleY(job.paperLength);
  // extendedCmd picks the 4-byte form; the 2-byte form keeps only the low 16 bits.
  SendCom(extendedCmd ? cmd.SetPageLengthEx(Low32(length)) : cmd.SetPageLength(Low16(length)));
}

// The 32-bit form takes the adjusts as unsigned 16-bit values; the 16-bit form keeps the low 16 bits,
// which come out the same whichever way the adjusts are read.
void CZBCmd::SendPageFormat(int64_t top, int64_t bottom) {
  if (extendedCmd)
    SendCom(cmd.SetPageFormatEx(Low32(top), Low32(bottom)));
  else
    SendCom(cmd.SetPageFormat(Low16(top), Low16(bottom)));
}

void CZBCmd::SendStartDocCmd() {
  // Everything that can refuse the job is checked before the first byte leaves.
  const uint16_t prtResY = static_cast<uint16_t>(job.prtRes.y);
  // prtRes.y counts by its low 16 bits; zero resolutions would divide by zero in the scale
  // factors.
  if (job.srcRes.x <= 0 || job.srcRes.y <= 0 || prtResY == 0) throw kIllegalParameterException;
  const bool roll = Opt(0);
  const RollOffset* rollOffset = nullptr;
  // Offsets are needed exactly in the two roll cases that read them below: mode flags 1 bit 15 set
  // uses the top offset, bits 14 and 15 both clear use the relative move.
  if (roll && (Mf1(15) || !Mf1(14))) {
    // Roll-paper offsets exist only for the resolutions of the offset table.
    rollOffset = FindRollOffset(job.srcRes.y);
    if (!rollOffset) throw kIllegalParameterException;
  }
  // Without bit 10, a time stamp (bit 2) needs the profile's clock function.
  if (!Mf1(10) && Mf1(2) && !profile->localTime) throw kIllegalParameterException;
  // Integer division truncates: a 720-dpi printer over a 300-dpi source gives 24, a factor of 2.4.
  scaleY10 = static_cast<int32_t>(prtResY) * 10 / job.srcRes.y;
  scaleX10 = static_cast<int32_t>(prtResY) * 10 / job.srcRes.x;
  const int64_t topAdjust = static_cast<uint16_t>(modeData.topAdjust);
  const int64_t bottomAdjust = static_cast<uint16_t>(modeData.bottomAdjust);

  // With mode flags 1 bit 7 the block ends with ESC and blank commands instead, so neither
  // start-of-document escape is sent.
  if (!Mf1(7)) spooler->SendEscape(SPOOL_ESC_START_DOC_BEGIN);
  if (Mf2(2)) SendCom(cmd.SendD4OffMode());
  SendCom(cmd.ResetPrinter());
  SendCom(cmd.ResetPrinter());
  // Bit 10 leaves out the time stamp and the whole remote block. Without the profile's remote flag
  // the stamp goes out here directly, the year as one byte less 1900, e.g. 2000 gives 100.
  if (!Mf1(10)) {
    if (Mf1(2) && !profile->remoteTimeStamp) {
      LIBPRT_LOCALTIME now{};
      profile->localTime(&now);
      SendCom(cmd.SendTimeStamp(static_cast<unsigned char>(now.year - 1900), static_cast<unsigned char>(now.month),
                                static_cast<unsigned char>(now.day), static_cast<unsigned char>(now.hour),
                                static_cast<unsigned char>(now.minute), static_cast<unsigned char>(now.second)));
    }
    SendStartDoc_RemoteCmd();
    if (Mf1(7)) SendCom(cmd.SendBlank(24));
  }
  SendCom(cmd.SetGraphicsMode());
  // The short form sends 3600 over the y resolution, e.g. 720 gives 5 and 360 gives 10.
  if (Mf1(11))
    SendCom(cmd.SetUnitEx(prtResY, static_cast<uint16_t>(job.prtRes.x)));
  else
    SendCom(cmd.SetUnit(static_cast<unsigned char>(3600 / prtResY)));
  // The command takes 1 for one-direction printing, so bidirectional sends 0.
  SendCom(cmd.SelectUnidir(bidirectional ? 0 : 1));
  if (!Mf1(15)) SendCom(cmd.SelectPrinterZB(static_cast<unsigned char>(printerWeave)));
  if (!Mf1(8) && !Mf1(15)) SendCom(cmd.SelectBin(job.bin == 2 ? 0x32 : job.bin == 8 ? 0x46 : 0x31));
  if (modeData.dotSize != 0 && !Mf1(15)) {
    const auto dot = static_cast<unsigned short>(modeData.dotSize);
    SendCom(Mf1(11) ? cmd.SelectDotsizeEx(dot) : cmd.SelectDotsize(dot));
  }
  SendPageLength();

  // Option 4 selects the second print-area length.
  const int32_t printLength = Opt(4) ? job.printAreaLength2 : job.printAreaLength;
  // Roll paper: with bit 15 the format starts at the table's top offset less the top adjust;
  // otherwise it starts at 0 and, unless bit 14 is set, the table's relative move follows and the
  // page length is sent again.
  if (roll) {
    if (Mf1(15))
      SendPageFormat(ScaleY(rollOffset->top) - topAdjust, ScaleY(printLength) + bottomAdjust);
    else
      SendPageFormat(0, ScaleY(printLength));
    if (!Mf1(14) && !Mf1(15)) {
      SendCom(cmd.SetRelVPos(Low16(ScaleY(rollOffset->relMove) - topAdjust)));
      SendPageLength();
    }
  } else {
    // Cut sheet: the format runs from the top margin to margin plus print length; e.g. margin 60
    // and length 3000 at factor 20 give 120 and 6120 before the adjusts.
    const int64_t bottom = int64_t{printLength} + job.topMargin;
    SendPageFormat(ScaleY(job.topMargin) - topAdjust, ScaleY(static_cast<int32_t>(Low32(bottom))) + bottomAdjust);
  }
  if (Mf1(12)) SendCom(cmd.SetPaperDimension(Low32(ScaleX(job.paperWidth)), Low32(ScaleY(job.paperLength))));
  if (Mf2(1)) SendCom(cmd.SelectPrintSpeed(2));
  // Format 0 sends mono mode with mode flags 2 bit 0, else the colour of plane 3.
  if (job.prtFormat == 0) SendCom(Mf2(0) ? cmd.SelectMonoMode(1) : cmd.SelectColor(CPCommandConv::PlaneToColor(3)));
  if (Mf1(7)) {
    SendCom(cmd.SendESC());
    SendCom(cmd.SendBlank(27));
  } else {
    spooler->SendEscape(SPOOL_ESC_START_DOC_END);
  }
}

void CZBCmd::SendStartDoc_RemoteCmd() {
  SendCom(cmd.StartRemote());
  if (!Mf1(15)) SendCom(cmd.SelectKOVR2());
  // Only with the profile's remote flag does the stamp go here, with the year sent whole.
  if (Mf1(2) && profile->remoteTimeStamp) {
    LIBPRT_LOCALTIME now{};
    profile->localTime(&now);
    SendCom(cmd.SendRemoteTimeStamp(now.year, static_cast<unsigned char>(now.month),
                                    static_cast<unsigned char>(now.day), static_cast<unsigned char>(now.hour),
                                    static_cast<unsigned char>(now.minute), static_cast<unsigned char>(now.second)));
  }
  // Option 13 blocks duplex unless the profile's duplexWhateverOptionBit13 is set.
  if (Mf2(10) && Opt(12) && (profile->duplexWhateverOptionBit13 || !Opt(13))) SendCom(cmd.SetDuplex(1));
  if (Mf2(6)) SendCom(cmd.SetParaInOut(1));
  if (Mf1(3)) SendCom(cmd.SetCompKMode(0));
  if (Mf2(3)) SendCom(cmd.SetInkRest(Opt(0) ? 1 : 3));
  // Mode flags 1 bit 0 gates every mechanism-sequence command. Slot 6 gets 1 above 720 dpi across;
  // slot 7 gets 0 without option 12, 2 with options 12 and 13, 1 with option 12 alone.
  if (Mf1(0)) {
    SendMechSeqCommands(cmd, spooler, mechSeq, kMechSeqValues, static_cast<uint16_t>(modeData.modeFlags1),
                        static_cast<uint16_t>(modeData.modeFlags2));
    if (Mf2(11)) SendCom(cmd.SelectMechSeq(6, job.prtRes.x > 720 ? 1 : 0));
    if (Mf2(10)) SendCom(cmd.SelectMechSeq(7, !Opt(12) ? 0 : Opt(13) ? 2 : 1));
  }
  // Skipped in the three-value case of bit 13 and when the first value is undecided.
  if (Mf1(6) && !Mf1(13) && mechSeq[0] >= 0) SendCom(cmd.SetFeedMode(static_cast<unsigned char>(mechSeq[0])));
  if (Mf1(1)) {
    // Any job other than format 0, bidirectional, 360 × 360 and media type 0 sends 0.
    const bool fastMono = job.prtFormat == 0 && bidirectional && job.prtRes.x == 360 && job.prtRes.y == 360 &&
                          job.mediaType == 0;
    SendCom(cmd.SelectMonoHS(fastMono ? 1 : 0));
  }
  if (Mf1(4)) SendCom(cmd.SetNoSmearMode(job.mediaType == 3 ? 1 : 0));
  if (Mf1(5)) {
    SendCom(cmd.SetBannerMode(Opt(0) ? 1 : 0));
    if (Mf1(14) && !Mf1(15)) SendCom(Opt(10) ? cmd.SetTrimBannerMode(0xB0, 0xFF) : cmd.SetTrimBannerMode(0, 0));
  }
  // Undecided dry times are skipped; the first goes out with 0x40, the second with 0x01. The first
  // auto-cut command sends 1 with option 5, 2 with option 6, else 0; the second 0x41 only with
  // options 0 and 11.
  if (Mf1(15)) {
    if (Mf2(8))
      for (int i = 0; i < kDryTimes; ++i)
        if (dryTime[i] != -1) SendCom(cmd.SetDryTime(i == 0 ? 0x40 : 0x01, Low16(dryTime[i])));
    SendCom(cmd.SetInk(Mf2(9) ? 1 : 0));
    SendCom(cmd.SetCutLineMode(Opt(6) ? 1 : 0));
    SendCom(cmd.SetAutCutMode(Opt(5) ? 1 : Opt(6) ? 2 : 0));
    SendCom(cmd.SetAutCutMode(Opt(0) && Opt(11) ? 0x41 : 0x40));
    SendCom(cmd.SetPaperThick(PaperThickness(job.mediaType, Mf2(9))));
  }
  if (Mf1(8)) {
    if (!Opt(3)) SendCom(cmd.SetPaperChkMode(0));
    SendCom(cmd.SetMedia(MediaCode(job.mediaType)));
  }
  if (Mf1(8) || Mf1(15)) {
    // 256 and 512 to 517 share path mode 3; every unlisted bin falls to mode 2.
    switch (job.bin) {
      case 7: SendCom(cmd.SetPaperPathMode(1, 0xFF)); break;
      case 1: SendCom(cmd.SetPaperPathMode(1, 1)); break;
      case 2: SendCom(cmd.SetPaperPathMode(1, 2)); break;
      case 256:
      case 512: case 513: case 514: case 515: case 516: case 517:
        SendCom(cmd.SetPaperPathMode(3, 0));
        break;
      default: SendCom(cmd.SetPaperPathMode(2, 0)); break;
    }
  }
  // SendCom throws if the returned byte count exceeds the command buffer.
  if (Mf1(8) || Mf1(9)) SendCom(static_cast<unsigned short>(PaperSizeCommand(cmd, job)));
  if (Opt(2) && job.copies > 1) SendCom(cmd.SetSimmCopyMode());
  SendCom(cmd.EndRemote());
}

void CZBCmd::SendStartPageCmd() {}

void CZBCmd::SendEndPageCmd() {
  // After an abort, bit 15 models get a reset and an auto-cut of 0x41 before the form feed, and
  // banner roll jobs (bits 5 and 14, option 0) get only the empty escape pair; both skip the copy
  // sequence. Any other abort takes the normal path.
  if (abortFlag) {
    if (Mf1(15)) {
      spooler->SendEscape(SPOOL_ESC_END_PAGE_BEGIN);
      SendCom(cmd.ResetPrinter());
      SendCom(cmd.StartRemote());
      SendCom(cmd.SetAutCutMode(0x41));
      SendCom(cmd.EndRemote());
      SendCom(cmd.FormFeed());
      spooler->SendEscape(SPOOL_ESC_END_PAGE_END);
      return;
    }
    if (Mf1(5) && Mf1(14) && Opt(0)) {
      spooler->SendEscape(SPOOL_ESC_END_PAGE_BEGIN);
      spooler->SendEscape(SPOOL_ESC_END_PAGE_END);
      return;
    }
  }
  spooler->SendEscape(SPOOL_ESC_END_PAGE_BEGIN);
  if (Mf1(15)) {
    SendCom(cmd.FormFeed());
  } else {
    // Cut sheets always form-feed, with a line feed first under option 9; roll paper feeds only
    // for banner models without option 11.
    if (!Opt(0)) {
      if (Opt(9)) SendCom(cmd.LineFeed());
      SendCom(cmd.FormFeed());
    } else if (Mf1(5) && Mf1(14) && !Opt(11)) {
      SendCom(cmd.FormFeed());
    }
    // Runs after every page, inside the escape pair, only with option 2 and more than one copy.
    if (Opt(2) && job.copies > 1) SendCopyCount(cmd, spooler, job.copies);
  }
  spooler->SendEscape(SPOOL_ESC_END_PAGE_END);
}

void CZBCmd::SendEndDocCmd() {
  spooler->SendEscape(SPOOL_ESC_END_DOC_BEGIN);
  SendCom(cmd.ResetPrinter());
  SendCom(cmd.StartRemote());
  // Sends 0 on roll paper and 2 otherwise, against 1 and 3 at the start of the document.
  if (Mf2(3)) SendCom(cmd.SetInkRest(Opt(0) ? 0 : 2));
  // With option 12 on a duplex mode, defaults load only after option 13 turns duplex off; option
  // 12 alone sends neither.
  if (Mf2(10) && Opt(12)) {
    if (Opt(13)) {
      SendCom(cmd.SetDuplex(0));
      SendCom(cmd.LoadDefault());
    }
  } else {
    SendCom(cmd.LoadDefault());
  }
  if (Mf2(5)) SendCom(cmd.JobEnd());
  SendCom(cmd.EndRemote());
  // A banner roll job that used option 11 or was aborted gets two line feeds after the remote
  // block.
  if (Mf1(5) && Mf1(14) && !Mf1(15) && Opt(0) && (Opt(11) || abortFlag)) {
    SendCom(cmd.LineFeed());
    SendCom(cmd.LineFeed());
  }
  spooler->SendEscape(SPOOL_ESC_END_DOC_END);
  spooler->Flush();
}

void CZBCmd::GetPaperSizeCommand(int mediaSize, unsigned char* code, unsigned char* variant) {
  for (const PaperSizeCode& p : kPaperSizeCodes) {
    if (p.mediaSize == mediaSize) {
      *code = p.code;
      *variant = p.variant;
      return;
    }
  }
  *code = 255;
  *variant = 255;
}

unsigned char CZBCmd::MediaCode(int mediaType) {
  for (const MediaCodeEntry& m : kMediaCodes)
    if (m.mediaType == mediaType) return m.code;
  return 0;
}

// Only type 2 depends on mode flags 2 bit 9: 2 when set, 1 when clear.
unsigned char CZBCmd::PaperThickness(int mediaType, bool thickType2) {
  switch (mediaType) {
    case 5: case 16: case 17: case 18: case 24: case 27: case 29: return 2;
    case 13: return 12;
    case 26: return 3;
    case 2: return thickType2 ? 2 : 1;
    default: return 1;
  }
}
