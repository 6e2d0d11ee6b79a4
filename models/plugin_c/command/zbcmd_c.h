// plugin_c's printer-command object: its start of document and remote block, its end of page with the
// roll-paper gap feed, and its end of document, switched by the two mode-flag words of the mode row.
// plugin_e and plugin_f use it as it is; plugin_d's start of document and plugin_i's gap feed are the
// functions below, which take what they read from the caller.
#pragma once
#include "pcommand.h"
#include "printer_cmd_c.h"

namespace plugin_c {

// What the start of document reads of a printer-command object, whichever layout holds it (plugin_d's
// framework object sends this start of document too).
struct StartDocInputs {
  const tagPRTSTRUCT3* job;
  uint16_t modeFlags1, modeFlags2;
  int16_t dotSize, topAdjust, bottomAdjust, altTopAdjust, altBottomAdjust;
  uint32_t options;  // option bits 0..17
  int weaveRequested, bidirectional, printerWeave;
  // Mono mode from the caller: ESC ( K with `monoMode` whenever it is 0 or more, else the colour select
  // for a mono job. Unset: the mode flags choose, for mono jobs only.
  bool ownMonoMode;
  int16_t monoMode;
};

// The start of document: job-language preamble, resets, the remote block (`remoteBlock`, the model's
// own, called with `context`), graphics mode, units, page length and format, paper dimension, print
// speed and mono mode, as the mode flags switch them. Throws "Illegal Parameter Exception" before the
// first byte for a resolution it cannot scale or a roll page without its offsets.
void SendStartDocument(const StartDocInputs& in, CPCommandConv& cmd, CTarnSpooler* spooler,
                       void (*remoteBlock)(void* context), void* context);

// The gap feed that ends a roll page, by the caller's amount: ESC + amount, LF, ESC + 60 for an amount of
// 0..255 taken unsigned, else two LFs.
void SendGapFeed(CPCommandConv& cmd, CTarnSpooler* spooler, int32_t amount);

// The paper-path command ("PP") of a bin, as plugin_c's and plugin_i's remote blocks send it: bin 7 as
// (1, 0xFF), bins 1 and 2 as (1, bin), bins 256 and 512..518 as (3, 0), any other as (2, 0). Returns the
// command's length in the converter's buffer.
int PaperPathCommand(CPCommandConv& cmd, int32_t bin);

class CZBCmd : public CPrinterCmd {
 public:
  CZBCmd(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile);
  ~CZBCmd() override = default;

  void SendStartDocCmd() override;
  void SendStartPageCmd() override;
  void SendEndPageCmd() override;
  void SendEndDocCmd() override;

  // The remote-mode block of the start of document.
  void SendStartDoc_RemoteCmd();

  // "MT" media code and "PH" thickness of a media type.
  static unsigned char MediaCode(int mediaType);
  static unsigned char PaperThickness(int mediaType, bool thickType2, int bin);

 private:
  void SendCom(int n);

  CPCommandConv cmd;
};

// The command-object factory of the models that use this code.
CJobCommand* NewCommand(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile);

}  // namespace plugin_c
