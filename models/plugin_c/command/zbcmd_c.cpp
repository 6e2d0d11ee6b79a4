/*
 * Emits the command streams of a document for CZBCmd. Each command is built in cmd's buffer, and
 * its byte count goes to Send, which hands the bytes to the spooler. SendStartDocCmd packs the
 * mode row, option bits and weave state into StartDocInputs for SendStartDocument, which validates
 * the job before sending anything. It then calls back into SendStartDoc_RemoteCmd for the remote
 * block between the printer resets and graphics mode. Spooler escapes bracket the start, page-end
 * and document-end sections, and mode-flag and option bits pick which commands go out.
 */
#include "zbcmd_c.h"

#include "messages.h"
#include "spooler.h"
#include "zbcmd.h"

namespace plugin_c {
namespace {

// Hands the first n bytes of the command buffer to the spooler.
void Send(CPCommandConv& cmd, CTarnSpooler* spooler, int n) {
  // A byte count outside the buffer throws before anything reaches the spooler.
  if (n < 0 || n > CPCommandConv::kBufferSize) throw kIllegalParameterException;
  spooler->SendData(reinterpret_cast<const char*>(cmd.Buffer()), static_cast<unsigned>(n));
}

}  // namespace

CZBCmd::CZBCmd(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler_, const ModelProfile* profile_)
    : CPrinterCmd(settings, spooler_, profile_) {}

CJobCommand* NewCommand(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile) {
  // The caller owns the returned object; the constructor's exceptions propagate from here.
  return new CZBCmd(settings, spooler, profile);
}

void CZBCmd::SendCom(int n) { Send(cmd, spooler, n); }


void SendStartDocument(const StartDocInputs& in, CPCommandConv& cmd, CTarnSpooler* spooler,
                       void (*remoteBlock)(void* context), void* context) {
  const tagPRTSTRUCT3& job = *in.job;
  const auto mf1 = [&in](int bit) { return ((in.modeFlags1 >> bit) & 1) != 0; };
  const auto mf2 = [&in](int bit) { return ((in.modeFlags2 >> bit) & 1) != 0; };
  const auto opt = [&in](int bit) { return ((in.options >> bit) & 1) != 0; };
  const auto send = [&cmd, spooler](int n) { Send(cmd, spooler, n); };

  // Everything that can refuse the job is checked before the first byte leaves.
  const int32_t prtResY = job.prtRes.y;
  // Resolutions must be positive, and printer resolutions must fit 16 bits, because later commands
  // cast them to uint16_t.
  if (job.srcRes.x <= 0 || job.srcRes.y <= 0 || prtResY <= 0 || prtResY > 0xFFFF || job.prtRes.x <= 0 ||
      job.prtRes.x > 0xFFFF)
    throw kIllegalParameterException;
  const bool roll = opt(0);
  const RollOffset* rollOffset = nullptr;
  const bool shortMove = mf1(14) && mf1(1) && !in.weaveRequested;
  // Roll paper needs a table offset when flag 15 is set, when flag 14 is clear, or for the
  // short-move case.
  if (roll && (mf1(15) || !mf1(14) || shortMove)) {
    // Roll-paper offsets exist only for the resolutions of the offset table.
    rollOffset = FindRollOffset(job.srcRes.y);
    if (!rollOffset) throw kIllegalParameterException;
  }
  // The scale keeps one decimal, so results truncate. Example: prtResY 300 and srcRes.y 360 give
  // scaleY10 8, so scaleY(100) is 80, not 83.
  const int64_t scaleY10 = int64_t{prtResY} * 10 / job.srcRes.y;  // 10 x printer y / source y resolution
  const int64_t scaleX10 = int64_t{prtResY} * 10 / job.srcRes.x;  // 10 x printer y / source x resolution
  const auto scaleY = [scaleY10](int64_t v) { return v * scaleY10 / 10; };
  const int64_t top = in.topAdjust, bottom = in.bottomAdjust;
  const int64_t altTop = opt(16) ? in.altTopAdjust : top;
  const int64_t altBottom = opt(16) ? in.altBottomAdjust : bottom;
  const auto pageLength = [&] {
    const int64_t length = scaleY(job.paperLength);
    send(mf1(11) ? cmd.SetPageLengthEx(Low32(length)) : cmd.SetPageLength(Low16(length)));
  };
  const auto pageFormat = [&](int64_t t, int64_t b) {
    send(mf1(11) ? cmd.SetPageFormatEx(Low32(t), Low32(b)) : cmd.SetPageFormat(Low16(t), Low16(b)));
  };

  if (!mf1(7)) spooler->SendEscape(SPOOL_ESC_START_DOC_BEGIN);
  if (mf2(2)) send(cmd.SendD4OffMode());
  send(cmd.ResetPrinter());
  send(cmd.ResetPrinter());
  // The remote block runs only while mode-flag bit 10 is clear; bit 7 then adds a 24-byte blank
  // after it.
  if (!mf1(10)) {
    remoteBlock(context);
    if (mf1(7)) send(cmd.SendBlank(24));
  }
  send(cmd.SetGraphicsMode());
  if (mf1(11))
    send(cmd.SetUnitEx(static_cast<uint16_t>(prtResY), static_cast<uint16_t>(job.prtRes.x)));
  else
    send(cmd.SetUnit(static_cast<unsigned char>(3600 / prtResY)));
  send(cmd.SelectUnidir(in.bidirectional ? 0 : 1));
  if (!mf1(15)) send(cmd.SelectPrinterZB(static_cast<unsigned char>(in.printerWeave)));
  // Bin 2 selects 0x32, bin 8 selects 0x46 and every other bin selects 0x31.
  if (!mf1(8) && !mf1(15)) send(cmd.SelectBin(job.bin == 2 ? 0x32 : job.bin == 8 ? 0x46 : 0x31));
  if (!mf1(15) && in.dotSize != 0) {
    const auto dot = static_cast<unsigned short>(in.dotSize);
    send(mf1(11) ? cmd.SelectDotsizeEx(dot) : cmd.SelectDotsize(dot));
  }
  pageLength();

  const int64_t printLength = opt(4) ? job.printAreaLength2 : job.printAreaLength;
  // Roll paper with flag 15 offsets the top by the table value. Other roll paper starts the format
  // at 0 and may add a relative move and resend the page length. Sheets place the format from the
  // top margin and use the alternate adjusts under option 16.
  if (roll && mf1(15)) {
    pageFormat(scaleY(rollOffset->top) - top, scaleY(printLength) + bottom);
  } else if (roll) {
    pageFormat(0, scaleY(printLength));
    if (!mf1(14) || shortMove) {
      // With flag 14 set, this is the short-move case, which moves by the table's top value;
      // otherwise the move uses relMove.
      const int64_t u = mf1(14) ? rollOffset->top : rollOffset->relMove;
      send(cmd.SetRelVPos(Low16(scaleY(u) - top)));
      pageLength();
    }
  } else {
    pageFormat(scaleY(job.topMargin) - altTop, scaleY(int64_t{job.topMargin} + printLength) + altBottom);
  }
  if (mf1(12)) send(cmd.SetPaperDimension(Low32(job.paperWidth * scaleX10 / 10), Low32(scaleY(job.paperLength))));
  if (mf2(1)) send(cmd.SelectPrintSpeed(2));
  if (in.ownMonoMode) {
    if (in.monoMode >= 0)
      send(cmd.SelectMonoMode(static_cast<unsigned short>(in.monoMode)));
    else if (job.prtFormat == 0)
      send(cmd.SelectColor(CPCommandConv::PlaneToColor(3)));
  } else if (job.prtFormat == 0) {
    // Monochrome format without its own mono setting uses the mono mode under mode-flag 2 bit 0,
    // otherwise the colour of plane 3.
    send(mf2(0) ? cmd.SelectMonoMode(1) : cmd.SelectColor(CPCommandConv::PlaneToColor(3)));
  }
  if (mf1(7)) {
    send(cmd.SendESC());
    send(cmd.SendBlank(27));
  } else {
    spooler->SendEscape(SPOOL_ESC_START_DOC_END);
  }
}

int PaperPathCommand(CPCommandConv& cmd, int32_t bin) {
  // Bin 7 gives mode 1 with 0xFF, bins 1 and 2 give mode 1 with the bin, bin 256 or 512 to 518
  // give mode 3, and all others give mode 2.
  if (bin == 7) return cmd.SetPaperPathMode(1, 0xFF);
  if (bin == 1 || bin == 2) return cmd.SetPaperPathMode(1, static_cast<unsigned char>(bin));
  if (bin == 256 || (bin >= 512 && bin <= 518)) return cmd.SetPaperPathMode(3, 0);
  return cmd.SetPaperPathMode(2, 0);
}

void SendGapFeed(CPCommandConv& cmd, CTarnSpooler* spooler, int32_t amount) {
  // The unsigned cast sends negative amounts, such as the -1 of a model with no gap-feed table, to
  // the two-line-feed branch. A valid amount sets the spacing, feeds once, then restores a spacing
  // of 60.
  if (static_cast<uint32_t>(amount) <= 255) {
    Send(cmd, spooler, cmd.SetLineSpacing(static_cast<unsigned char>(amount)));
    Send(cmd, spooler, cmd.LineFeed());
    Send(cmd, spooler, cmd.SetLineSpacing(60));
  } else {
    Send(cmd, spooler, cmd.LineFeed());
    Send(cmd, spooler, cmd.LineFeed());
  }
}

void CZBCmd::SendStartDocCmd() {
  // The time stamp needs a clock; refused before the first byte leaves.
  if (!Mf1(10) && Mf1(2) && !profile->localTime) throw kIllegalParameterException;
  StartDocInputs in{};
  in.job = &job;
  in.modeFlags1 = static_cast<uint16_t>(modeData.modeFlags1);
  in.modeFlags2 = static_cast<uint16_t>(modeData.modeFlags2);
  in.dotSize = modeData.dotSize;
  in.topAdjust = modeData.topAdjust;
  in.bottomAdjust = modeData.bottomAdjust;
  in.altTopAdjust = modeData.altTopAdjust;
  in.altBottomAdjust = modeData.altBottomAdjust;
  // Option bit i becomes bit i of the packed options word read by SendStartDocument.
  for (int i = 0; i < kOptionBits; ++i) in.options |= static_cast<uint32_t>(option[i] != 0) << i;
  in.weaveRequested = weaveRequested;
  in.bidirectional = bidirectional;
  in.printerWeave = printerWeave;
  // The object itself is the callback context, so the remote block runs with this command's state
  // and buffer.
  SendStartDocument(in, cmd, spooler, [](void* self) { static_cast<CZBCmd*>(self)->SendStartDoc_RemoteCmd(); },
                    this);
}

void CZBCmd::SendStartDoc_RemoteCmd() {
  const bool roll = Opt(0);
  SendCom(cmd.StartRemote());
  if (!Mf1(15)) SendCom(cmd.SelectKOVR2());
  if (Mf1(2)) {
    LIBPRT_LOCALTIME now{};
    profile->localTime(&now);
    SendCom(cmd.SendRemoteTimeStamp(now.year, static_cast<unsigned char>(now.month),
                                    static_cast<unsigned char>(now.day), static_cast<unsigned char>(now.hour),
                                    static_cast<unsigned char>(now.minute), static_cast<unsigned char>(now.second)));
  }
  if (Mf2(10) && Opt(12)) SendCom(cmd.SetDuplex(1));
  if (Mf2(6)) SendCom(cmd.SetParaInOut(1));
  if (Mf1(3)) SendCom(cmd.SetCompKMode(0));
  if (Mf2(3)) SendCom(cmd.SetInkRest(roll ? 1 : 3));
  if (Mf1(0)) {
    SendMechSeqCommands(cmd, spooler, mechSeq, kMechSeqSlots, static_cast<uint16_t>(modeData.modeFlags1),
                        static_cast<uint16_t>(modeData.modeFlags2));
    if (Mf2(11)) SendCom(cmd.SelectMechSeq(6, job.prtRes.x > 720 ? 1 : 0));
    if (Mf2(10)) SendCom(cmd.SelectMechSeq(7, !Opt(12) ? 0 : Opt(13) ? 2 : 1));
    if (Mf2(12)) SendCom(cmd.SelectMechSeq(9, Opt(16) ? 1 : 0));
  }
  // The feed-mode command goes out only on the non-framework route and only when slot 0 holds a
  // sequence value.
  if (Mf1(6) && !Mf1(13) && mechSeq[0] >= 0) SendCom(cmd.SetFeedMode(static_cast<unsigned char>(mechSeq[0])));
  if (Mf1(4)) SendCom(cmd.SetNoSmearMode(job.mediaType == 3 ? 1 : 0));
  if (Mf1(5)) SendCom(cmd.SetBannerMode(roll ? 1 : 0));
  if ((Mf1(5) || Mf2(12)) && (Mf2(12) || (Mf1(14) && !Mf1(15))))
    SendCom(Opt(10) || Opt(16) ? cmd.SetTrimBannerMode(0xB0, 0xFF) : cmd.SetTrimBannerMode(0, 0));
  if (Mf1(15)) {
    // Dry-time slots still at -1 send nothing; slot 0 is tagged 0x40 and slot 1 is tagged 0x01.
    for (int i = 0; i < kDryTimes; ++i)
      if (dryTime[i] != -1) SendCom(cmd.SetDryTime(i == 0 ? 0x40 : 0x01, Low16(dryTime[i])));
    SendCom(cmd.SetInk(Mf2(9) ? 1 : 0));
    SendCom(cmd.SetCutLineMode(Opt(6) ? 1 : 0));
    SendCom(cmd.SetAutCutMode(Opt(5) ? 1 : Opt(6) ? 2 : 0));
    SendCom(cmd.SetAutCutMode(roll && Opt(11) ? 0x41 : 0x40));
    SendCom(cmd.SetPaperThick(PaperThickness(job.mediaType, Mf2(9), job.bin)));
  }
  if (Mf1(8)) {
    if (!Opt(3)) SendCom(cmd.SetPaperChkMode(0));
    SendCom(cmd.SetMedia(MediaCode(job.mediaType)));
  }
  if (Mf1(8) || Mf1(15)) SendCom(PaperPathCommand(cmd, job.bin));
  if (Mf1(8) || Mf1(9)) SendCom(PaperSizeCommand(cmd, job));
  if (Opt(2) && job.copies > 1) SendCom(cmd.SetSimmCopyMode());
  SendCom(cmd.EndRemote());
}

void CZBCmd::SendStartPageCmd() {}

void CZBCmd::SendEndPageCmd() {
  const bool roll = Opt(0);
  const bool bannerRoll = roll && Mf1(14) && Mf1(5);
  // An aborted page under flag 15 resets the printer, sets auto-cut 0x41 and ejects, then returns
  // before the copy count.
  if (abortFlag && Mf1(15)) {
    spooler->SendEscape(SPOOL_ESC_END_PAGE_BEGIN);
    SendCom(cmd.ResetPrinter());
    SendCom(cmd.StartRemote());
    SendCom(cmd.SetAutCutMode(0x41));
    SendCom(cmd.EndRemote());
    SendCom(cmd.FormFeed());
    spooler->SendEscape(SPOOL_ESC_END_PAGE_END);
    return;
  }
  // An aborted banner roll only feeds the gap and returns.
  if (abortFlag && bannerRoll) {
    spooler->SendEscape(SPOOL_ESC_END_PAGE_BEGIN);
    SendGapFeed(cmd, spooler, gapFeed);
    spooler->SendEscape(SPOOL_ESC_END_PAGE_END);
    return;
  }
  spooler->SendEscape(SPOOL_ESC_END_PAGE_BEGIN);
  if (Mf1(15)) {
    SendCom(cmd.FormFeed());
    spooler->SendEscape(SPOOL_ESC_END_PAGE_END);
    return;
  }
  // Sheets eject, with an extra line feed under option 9. Roll paper that is not a banner roll
  // sends no feed.
  if (!roll) {
    if (Opt(9)) SendCom(cmd.LineFeed());
    SendCom(cmd.FormFeed());
  } else if (bannerRoll) {
    if (Opt(11))
      SendGapFeed(cmd, spooler, gapFeed);
    else
      SendCom(cmd.FormFeed());
  }
  if (Opt(2) && job.copies > 1) SendCopyCount(cmd, spooler, job.copies);
  spooler->SendEscape(SPOOL_ESC_END_PAGE_END);
}

void CZBCmd::SendEndDocCmd() {
  spooler->SendEscape(SPOOL_ESC_END_DOC_BEGIN);
  SendCom(cmd.ResetPrinter());
  SendCom(cmd.StartRemote());
  if (Mf2(3)) SendCom(cmd.SetInkRest(Opt(0) ? 0 : 2));
  // With duplex active, defaults are reloaded only under option 15 or after an abort, and duplex
  // is switched off then. Otherwise they are always reloaded.
  if (Mf2(10) && Opt(12)) {
    if (Opt(15) || abortFlag) {
      SendCom(cmd.SetDuplex(0));
      SendCom(cmd.LoadDefault());
    }
  } else {
    SendCom(cmd.LoadDefault());
  }
  if (Mf2(5)) SendCom(cmd.JobEnd());
  SendCom(cmd.EndRemote());
  if (Mf2(13)) {
    if (Mf1(15))
      SendCom(cmd.SendBlank(3));
    else if (Opt(0) && Mf1(5) && !Mf1(14))
      SendCom(cmd.FormFeed());
  }
  spooler->SendEscape(SPOOL_ESC_END_DOC_END);
  // Flushes the spooler after the closing escape, so the whole document leaves here.
  spooler->Flush();
}

unsigned char CZBCmd::MediaCode(int mediaType) {
  // Unlisted media types map to code 0.
  switch (mediaType) {
    case 0: return 1;
    case 1: return 4;
    case 2: case 9: case 15: return 5;
    case 3: return 6;
    case 4: return 3;
    case 5: return 2;
    case 6: return 8;
    case 24: return 12;
    case 25: return 11;
    case 26: return 15;
    case 27: return 13;
    case 36: return 16;
    default: return 0;
  }
}

unsigned char CZBCmd::PaperThickness(int mediaType, bool thickType2, int bin) {
  switch (mediaType) {
    case 5: case 6: case 16: case 17: case 18: case 24: case 27: case 29: case 34: case 38:
    case 42: case 43: case 44: case 45:
      return 2;
    case 8: case 26: case 36: case 41: case 47: case 48:
      return 3;
    case 39: case 40:
      // Types 39 and 40 give 7 from bin 4 and 4 from any other bin; type 2 gives 2 only with the
      // thick-type flag.
      return bin == 4 ? 7 : 4;
    case 13:
      return 12;
    case 2:
      return thickType2 ? 2 : 1;
    default:
      return 1;
  }
}

}  // namespace plugin_c
