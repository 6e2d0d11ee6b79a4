/*
 * Turns the copied settings record and derived parameters into plugin_i's printer commands at
 * document start, page end and document end. Each command is built in the `cmd` buffer, and
 * SendCom passes the byte count the builder returned to the spooler. SendStartDocCmd gives the job
 * values to plugin_c's shared start-of-document sender, which calls back into
 * SendStartDoc_RemoteCmd to write this model's remote block. The constructor checks the cut
 * lengths so an unfit job throws before any byte is sent. The end-of-page and end-of-document
 * methods wrap their commands in spooler escapes, and both take a different path once SetAbort has
 * set `abortFlag`.
 */
#include "zbcmd_i.h"

#include "messages.h"
#include "spooler.h"
#include "zbcmd.h"
#include "zbcmd_c.h"

namespace plugin_i {

CZBCmd::CZBCmd(const CPrinterParam* owner, const tagPRTPARAMSTRUCT* derived, CTarnSpooler* spooler_,
               LocalTimeFn clock_)
    : spooler(spooler_), clock(clock_ ? clock_ : SystemLocalTime) {
  // All three pointers must be given. The settings record and the derived parameters are assigned
  // into members, so later calls read these members.
  if (!owner || !derived || !spooler) throw kIllegalParameterException;
  record = owner->Record();
  param = *derived;
  int code = 0;
  int64_t first = 0, second = 0;
  // A length the four-byte command cannot carry refuses the job instead of printing a wrapped one.
  if (CutCommands(&code, &first, &second) &&
      (first < 0 || second < 0 || first > int64_t{0xFFFFFFFF} || second > int64_t{0xFFFFFFFF}))
    throw kIllegalParameterException;
}

void CZBCmd::SendCom(int n) {
  // `n` is the byte count the last `cmd` builder returned for the command now in its buffer. A
  // negative count or one past the buffer size throws instead of sending.
  if (n < 0 || n > CPCommandConv::kBufferSize) throw kIllegalParameterException;
  spooler->SendData(reinterpret_cast<const char*>(cmd.Buffer()), static_cast<unsigned>(n));
}

bool CZBCmd::CutCommands(int* code, int64_t* first, int64_t* second) const {
  const ::tagPRTSTRUCT3& job = record.common;
  const tagCUTSTRUCT* cut = record.cut;
  // Cut commands need Mf1 bit 15 clear, the continuous and auto-cut options on, a cut record of
  // kind 1 with mode 1..3 and a positive source resolution. Any other print resolution than 360,
  // 720 or 1440 also gives false.
  if (Mf1(15) || !Ex(EXB_CONTINUOUS) || !Ex(EXB_AUTO_CUT) || !cut || cut->kind != 1) return false;
  if (cut->mode < 1 || cut->mode > 3 || job.srcRes.y <= 0) return false;
  switch (job.prtRes.y) {
    case 360: *code = 0; break;
    case 720: *code = 1; break;
    case 1440: *code = 2; break;
    default: return false;
  }
  // The scale is kept in tenths and truncated. 720 over 300 gives c = 24, so a first length of
  // 1000 becomes 2400. 360 over 1000 gives c = 3, a scale of 0.3 rather than 0.36.
  const int64_t c = int64_t{job.prtRes.y} * 10 / job.srcRes.y;
  *first = c * cut->firstLength / 10;
  *second = c * cut->secondLength / 10;
  return true;
}

void CZBCmd::SendStartDocCmd() {
  plugin_c::StartDocInputs in{};
  in.job = &record.common;
  in.modeFlags1 = param.modeFlags1;
  in.modeFlags2 = param.modeFlags2;
  in.dotSize = param.dotSize;
  in.topAdjust = param.topAdjust;
  in.bottomAdjust = param.bottomAdjust;
  in.altTopAdjust = param.altTopAdjust;
  in.altBottomAdjust = param.altBottomAdjust;
  // Option bytes 0..18 become bits 0..18 of `options`, set where the byte is nonzero.
  for (int b = 0; b < 19; ++b) in.options |= static_cast<uint32_t>(param.ex[b] != 0) << b;
  in.weaveRequested = param.weaveRequested;
  in.bidirectional = param.highSpeed;
  in.printerWeave = param.printerWeaveSwitch;
  in.ownMonoMode = true;
  in.monoMode = param.monoMode;
  // The captureless lambda receives `this` as its argument, so plugin_c can start this object's
  // remote block at its own point in the sequence.
  plugin_c::SendStartDocument(in, cmd, spooler,
                              [](void* self) { static_cast<CZBCmd*>(self)->SendStartDoc_RemoteCmd(); }, this);
}

void CZBCmd::SendStartDoc_RemoteCmd() {
  const ::tagPRTSTRUCT3& job = record.common;
  const bool roll = Ex(EXB_CONTINUOUS);
  SendCom(cmd.StartRemote());
  if (!Mf1(15)) SendCom(cmd.SelectKOVR2());
  // The time stamp is read through the injected clock, which is the system local time when none
  // was given.
  if (Mf1(2)) {
    LIBPRT_LOCALTIME now{};
    clock(&now);
    SendCom(cmd.SendRemoteTimeStamp(now.year, static_cast<unsigned char>(now.month),
                                    static_cast<unsigned char>(now.day), static_cast<unsigned char>(now.hour),
                                    static_cast<unsigned char>(now.minute), static_cast<unsigned char>(now.second)));
  }
  const bool duplex = Mf2(10) && Ex(EXB_DUPLEX);
  if (duplex) SendCom(cmd.SetDuplex(1));
  if (Mf2(15)) SendCom(cmd.SetDataNum(Low16(job.copies), 0));
  if (Mf2(6)) SendCom(cmd.SetParaInOut(1));
  if (Mf1(3)) SendCom(cmd.SetCompKMode(0));
  if (Mf2(3)) SendCom(cmd.SetInkRest(roll ? 1 : 3));
  if (Mf1(0)) {
    // With Mf2 bit 14 the mechanism sequence goes as one data block. Otherwise pairs from
    // `snSelections` are sent up to the first selector of -1, followed by the resolution, duplex
    // and adjustment selections whose flags are set.
    if (Mf2(14)) {
      SendCom(cmd.SelectMechSeqData(static_cast<unsigned char>(param.snDataMode),
                                    static_cast<unsigned short>(param.snDataLength), param.snData));
    } else {
      for (const tagSELECTPAIR& p : param.snSelections) {
        if (p.selector == -1) break;
        SendCom(cmd.SelectMechSeq(static_cast<unsigned char>(p.selector), static_cast<unsigned char>(p.value)));
      }
      if (Mf2(11)) SendCom(cmd.SelectMechSeq(6, job.prtRes.x > 720 ? 1 : 0));
      if (Mf2(10)) SendCom(cmd.SelectMechSeq(7, static_cast<unsigned char>(DuplexCode(param))));
      if (Mf2(12)) SendCom(cmd.SelectMechSeq(9, Ex(EXB_ALT_ADJUST) ? 1 : 0));
    }
  }
  if (Mf1(4)) SendCom(cmd.SetNoSmearMode(job.mediaType == 2 ? 1 : 0));
  if (Mf1(5)) SendCom(cmd.SetBannerMode(roll ? 1 : 0));
  // The trim/banner mode is sent when Mf2 bit 12 is set, or when Mf1 bits 5 and 14 are set with
  // bit 15 clear. It is 0xB0/0xFF with trim or alternate adjustment on, zeros otherwise.
  if ((Mf1(5) || Mf2(12)) && (Mf2(12) || (Mf1(14) && !Mf1(15))))
    SendCom(Ex(EXB_TRIM) || Ex(EXB_ALT_ADJUST) ? cmd.SetTrimBannerMode(0xB0, 0xFF) : cmd.SetTrimBannerMode(0, 0));
  if (Mf1(15)) {
    if (Mf2(8))
      for (const tagSELECTPAIR& p : param.dryTimes) {
        if (p.selector == -1) break;
        SendCom(cmd.SetDryTime(static_cast<unsigned char>(p.selector), static_cast<unsigned short>(p.value)));
      }
    SendCom(cmd.SetInk(Mf2(9) ? 1 : 0));
    SendCom(cmd.SetCutLineMode(Ex(EXB_CUT_LINE) ? 1 : 0));
    SendCom(cmd.SetAutCutMode(Ex(EXB_AUTO_CUT) ? 1 : Ex(EXB_CUT_LINE) ? 2 : 0));
    // A second auto-cut mode always follows the first: 0x41 for a roll with the cut variant, else
    // 0x40.
    SendCom(cmd.SetAutCutMode(roll && Ex(EXB_CUT_VARIANT) ? 0x41 : 0x40));
    SendCom(cmd.SetPaperThick(static_cast<unsigned char>(param.paperThickness == -1 ? 1 : param.paperThickness)));
  }
  if (Mf1(8)) {
    if (!Ex(EXB_PAPER_CHECK)) SendCom(cmd.SetPaperChkMode(0));
    SendCom(cmd.SetMedia(static_cast<unsigned char>(param.printerMediaCode == -1 ? 0 : param.printerMediaCode)));
  }
  if (Mf1(8) || Mf1(15)) SendCom(plugin_c::PaperPathCommand(cmd, job.bin));
  if (Mf1(8) || Mf1(9)) SendCom(PaperSizeCommand(cmd, job));
  if (Ex(EXB_COPIES) && job.copies > 1) SendCom(cmd.SetSimmCopyMode());
  int code = 0;
  int64_t first = 0, second = 0;
  if (CutCommands(&code, &first, &second)) {
    const auto r = static_cast<unsigned char>(code);
    const auto l1 = static_cast<uint32_t>(first), l2 = static_cast<uint32_t>(second);
    // Each mode sends the first length, then the second. Mode 1 uses sub-codes 1 then 0, mode 2
    // uses 0 twice and mode 3 uses 1 then 2.
    switch (record.cut->mode) {
      case 1: SendCom(cmd.SendCOCommand(0, 1, r, l1)); SendCom(cmd.SendCOCommand(0, 0, r, l2)); break;
      case 2: SendCom(cmd.SendCOCommand(0, 0, r, l1)); SendCom(cmd.SendCOCommand(0, 0, r, l2)); break;
      default: SendCom(cmd.SendCOCommand(0, 1, r, l1)); SendCom(cmd.SendCOCommand(0, 2, r, l2)); break;
    }
  }
  // The host's own remote commands, as it gave them.
  if (record.raw && record.raw->data && record.raw->length > 0)
    spooler->SendData(reinterpret_cast<const char*>(record.raw->data), record.raw->length);
  // The host's bytes go before EndRemote, so they sit inside the remote block.
  SendCom(cmd.EndRemote());
}

void CZBCmd::SendEndPageCmd() {
  const bool roll = Ex(EXB_CONTINUOUS);
  const bool bannerRoll = roll && Mf1(14) && Mf1(5);
  spooler->SendEscape(SPOOL_ESC_END_PAGE_BEGIN);
  // An abort with Mf1 bit 15 resets the printer and sets auto-cut mode 0x41 before the form feed.
  // An aborted banner roll gets only the gap feed. No aborted branch sends the copy count.
  if (abortFlag && Mf1(15)) {
    SendCom(cmd.ResetPrinter());
    SendCom(cmd.StartRemote());
    SendCom(cmd.SetAutCutMode(0x41));
    SendCom(cmd.EndRemote());
    SendCom(cmd.FormFeed());
  } else if (abortFlag && bannerRoll) {
    plugin_c::SendGapFeed(cmd, spooler, param.gapFeed);
  } else if (Mf1(15)) {
    SendCom(cmd.FormFeed());
  } else {
    // A sheet job gets an optional line feed and a form feed. A roll without banner mode gets no
    // feed here.
    if (!roll) {
      if (Ex(EXB_LINE_FEED)) SendCom(cmd.LineFeed());
      SendCom(cmd.FormFeed());
    } else if (bannerRoll) {
      if (Ex(EXB_CUT_VARIANT))
        plugin_c::SendGapFeed(cmd, spooler, param.gapFeed);
      else
        SendCom(cmd.FormFeed());
    }
    if (Ex(EXB_COPIES) && record.common.copies > 1) SendCopyCount(cmd, spooler, record.common.copies);
  }
  spooler->SendEscape(SPOOL_ESC_END_PAGE_END);
}

void CZBCmd::SendEndDocCmd() {
  spooler->SendEscape(SPOOL_ESC_END_DOC_BEGIN);
  SendCom(cmd.ResetPrinter());
  SendCom(cmd.StartRemote());
  if (Mf2(3)) SendCom(cmd.SetInkRest(Ex(EXB_CONTINUOUS) ? 0 : 2));
  // With duplex on, the duplex is switched off and defaults loaded only for the duplex-reset
  // option or an aborted job. Without duplex, defaults are always loaded.
  if (Mf2(10) && Ex(EXB_DUPLEX)) {
    if (Ex(EXB_DUPLEX_RESET) || abortFlag) {
      SendCom(cmd.SetDuplex(0));
      SendCom(cmd.LoadDefault());
    }
  } else {
    SendCom(cmd.LoadDefault());
  }
  if (Mf2(5)) SendCom(cmd.JobEnd());
  SendCom(cmd.EndRemote());
  if (Mf2(13)) SendCom(cmd.SendBlank(3));
  spooler->SendEscape(SPOOL_ESC_END_DOC_END);
  // The flush follows the closing escape, so the whole end-of-document sequence leaves the
  // spooler.
  spooler->Flush();
}

}  // namespace plugin_i
