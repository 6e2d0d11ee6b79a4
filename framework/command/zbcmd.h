// The job's printer-command object: sends the start-of-document, end-of-page and end-of-document
// sequences through the spooler, as the decisions of CPrinterCmd direct.
#pragma once
#include "pcommand.h"
#include "printer_cmd.h"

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
  // Hands the first n bytes of the command buffer to the spooler.
  void SendCom(unsigned short n);

  // Size code and variant of the "MS" command; (255, 255) for a size without one.
  static void GetPaperSizeCommand(int mediaSize, unsigned char* code, unsigned char* variant);
  // "MT" media code and "PH" thickness of a media type.
  static unsigned char MediaCode(int mediaType);
  static unsigned char PaperThickness(int mediaType, bool thickType2);

 private:
  // Source pixels to the command unit, 1/(printer y resolution) inch.
  int32_t ScaleY(int32_t v) const;
  int32_t ScaleX(int32_t v) const;
  void SendPageFormat(int64_t top, int64_t bottom);
  void SendPageLength();

  CPCommandConv cmd;
  int32_t scaleY10 = 10;
  int32_t scaleX10 = 10;
};
