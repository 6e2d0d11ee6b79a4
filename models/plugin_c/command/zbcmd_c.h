// plugin_c's printer-command object: its start of document and remote block, its end of page with the
// roll-paper gap feed, and its end of document, switched by the two mode-flag words of the mode row.
// plugin_e and plugin_f use it as it is; plugin_d's start of document and plugin_i's gap feed reuse
// SendStartDocCmd and SendGapFeed.
#pragma once
#include "pcommand.h"
#include "printer_cmd_c.h"

namespace plugin_c {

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
  // The gap feed that ends a roll page: ESC + amount, LF, ESC + 60 for an amount of 0..255, else two LFs.
  void SendGapFeed(int32_t amount);

  // "MT" media code and "PH" thickness of a media type.
  static unsigned char MediaCode(int mediaType);
  static unsigned char PaperThickness(int mediaType, bool thickType2, int bin);

 private:
  void SendCom(int n);
  int64_t ScaleY(int64_t v) const { return v * scaleY10 / 10; }
  void SendPageLength();
  void SendPageFormat(int64_t top, int64_t bottom);

  CPCommandConv cmd;
  int64_t scaleY10 = 10;  // 10 x printer y / source y resolution
  int64_t scaleX10 = 10;  // 10 x printer y / source x resolution
};

// The command-object factory of the models that use this code.
CJobCommand* NewCommand(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile);

}  // namespace plugin_c
