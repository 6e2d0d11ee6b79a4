// plugin_i's printer-command object: the start of document with its remote block, the end of page and
// the end of document. Every decision comes from the settings record and the derived parameters, chiefly
// from the two mode-flag words of the command tables.
#pragma once
#include "job_command.h"
#include "libprt.h"
#include "pcommand.h"
#include "printer_param.h"

class CTarnSpooler;

namespace plugin_i {

using LocalTimeFn = void (*)(LIBPRT_LOCALTIME* time);

class CZBCmd : public CJobCommand {
 public:
  // Copies both records. Throws "Illegal Parameter Exception" for a job whose cut lengths would not fit
  // their command, so that a job is refused before any byte leaves. `clock` reads the local time for "TI".
  CZBCmd(const CPrinterParam* param, const tagPRTPARAMSTRUCT* derived, CTarnSpooler* spooler,
         LocalTimeFn clock = nullptr);
  ~CZBCmd() override = default;
  CZBCmd(const CZBCmd&) = delete;
  CZBCmd& operator=(const CZBCmd&) = delete;

  void SendStartDocCmd() override;
  void SendStartPageCmd() override {}
  void SendEndPageCmd() override;
  void SendEndDocCmd() override;
  void SendStartDoc_RemoteCmd();

  int GetNumPlane() const override { return param.planes; }
  int ModeWeave() const override { return param.printerWeave; }
  uint16_t ModeFlags1() const override { return param.modeFlags1; }
  int GetOptionBit(int bit) const override { return bit >= 0 && bit < 19 ? param.ex[bit] : 0; }
  void SetAbort(int abort) override { abortFlag = abort; }

 private:
  bool Mf1(int bit) const { return (param.modeFlags1 >> bit) & 1; }
  bool Mf2(int bit) const { return (param.modeFlags2 >> bit) & 1; }
  bool Ex(int bit) const { return param.ex[bit] != 0; }
  void SendCom(int n);
  // The cut commands of the remote block: whether they are sent, and their resolution code and lengths.
  bool CutCommands(int* code, int64_t* first, int64_t* second) const;

  tagPRTSTRUCT3 record;
  tagPRTPARAMSTRUCT param;
  int abortFlag = 0;
  CPCommandConv cmd;
  CTarnSpooler* spooler;
  LocalTimeFn clock;
};

}  // namespace plugin_i
