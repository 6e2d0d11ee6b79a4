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

// Pieces of the sequences that the model revisions of this object send as well.

// The low 16 or 32 bits of a value, as the two- and four-byte command forms carry it.
inline uint16_t Low16(int64_t v) { return static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu); }
inline uint32_t Low32(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu); }

// Roll-paper offsets in source pixels by source y resolution; null for a resolution without them.
struct RollOffset {
  int16_t srcResY;
  int16_t top;      // top of the page format with the cut-and-ink command set, and the short move
  int16_t relMove;  // relative vertical move before the page starts
};
const RollOffset* FindRollOffset(int srcResY);

// Writes "MS" for the job's paper into the command buffer: its size code and the paper's width and
// length, doubled from a 180-dpi source and halved from a 720-dpi one; the byte count.
int PaperSizeCommand(CPCommandConv& cmd, const tagPRTSTRUCT3& job);

// The mechanism-sequence commands of the remote block, from the object's `slots` decided values (-1: none):
// with mode flags 2 bit 7 every value as "SN" of its slot; with mode flags 1 bit 13 the first three
// together or none; else the first as the gap sequence (mode flags 1 bit 7) or "SN" 0, and with mode flags
// 2 bit 4 the second.
void SendMechSeqCommands(CPCommandConv& cmd, CTarnSpooler* spooler, const int* mechSeq, int slots, uint16_t modeFlags1,
                         uint16_t modeFlags2);

// After a page of a multi-copy job: ends the simultaneous copies and sets the count still to print.
void SendCopyCount(CPCommandConv& cmd, CTarnSpooler* spooler, int32_t copies);
