// Base of the job's printer-command object. Its constructor does all the deciding: it copies the job
// settings, derives the plane count and option flags, finds the job's printer-mode row in the model's
// printer-mode data and chooses the mechanism-sequence values and dry times. The sequences of the
// derived class only carry those decisions out.
#pragma once
#include "job_command.h"
#include "mechseq.h"
#include "mode_data.h"
#include "profile.h"
#include "records.h"
#include "service.h"

class CTarnSpooler;

class CPrinterCmd : public CJobCommand {
 public:
  static constexpr int kOptionBits = 14;
  static constexpr int kMechSeqValues = 6;
  static constexpr int kDryTimes = 2;

  // Throws "Illegal Parameter Exception" or "Load Resource Exception" when the job has no printer mode.
  CPrinterCmd(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile);
  ~CPrinterCmd() override = default;
  CPrinterCmd(const CPrinterCmd&) = delete;
  CPrinterCmd& operator=(const CPrinterCmd&) = delete;

  // Planes of a printer format: 0 -> 1, 1 -> 4, 2 -> 3, 3 -> 6, any other -> 0.
  static int GetNumPlane(int colourType);
  int GetNumPlane() const override { return planeCount; }
  int ModeWeave() const override { return modeData.weave; }
  uint16_t ModeFlags1() const override { return static_cast<uint16_t>(modeData.modeFlags1); }
  int GetOptionBit(int bit) const override { return bit >= 0 && bit < kOptionBits ? option[bit] : 0; }
  const tagMODEDATASTRUCT& GetModeData() const { return modeData; }
  int GetMechSeqValue(int i) const { return i >= 0 && i < kMechSeqValues ? mechSeq[i] : -1; }
  int GetDryTime(int i) const { return i >= 0 && i < kDryTimes ? dryTime[i] : -1; }
  int PrinterWeave() const { return printerWeave; }
  int ExtendedCommands() const { return extendedCmd; }
  const tagPRTSTRUCT3& Job() const { return job; }

  void SetAbort(int abort) override { abortFlag = abort; }

  // Printer-mode look-ups; see mode_data.h for the tables.
  int GetZBResource(tagMODEDATASTRUCT* mode, unsigned short* feedType, tagPOINT resolution, int mediaType,
                    int prtFormat, int weave, int speedBit1, int bitsPerDot) const;
  int GetModeDataIndexEx(tagPOINT resolution, int mediaType, int prtFormat, int weave, int speedBit1,
                         int bitsPerDot) const;
  int GetResIndex(tagPOINT resolution) const;
  int GetModeDataIndex(int weave, int speedBit1, int mediaType, int pairIndex) const;
  int GetModeDataValue(int prtFormat, int row, tagMODEDATASTRUCT* out) const;
  int GetFeedSeqData(short* out) const;
  void GetM1MediaTable(int id, int mediaType, int capacity, int* destination) const;

 protected:
  bool Mf1(int bit) const { return (static_cast<uint16_t>(modeData.modeFlags1) >> bit) & 1; }
  bool Mf2(int bit) const { return (static_cast<uint16_t>(modeData.modeFlags2) >> bit) & 1; }
  bool Opt(int bit) const { return option[bit] != 0; }

  CTarnSpooler* spooler;
  const ModelProfile* profile;
  tagPRTSTRUCT3 job;
  int planeCount = 0;
  int weaveRequested = 0;
  int speedBit1 = 0;
  int bidirectional = 0;
  int option[kOptionBits] = {};
  tagMODEDATASTRUCT modeData{};
  int mechSeq[kMechSeqValues] = {-1, -1, -1, -1, -1, -1};
  int dryTime[kDryTimes] = {-1, -1};
  int extendedCmd = 0;
  int printerWeave = 0;
  int abortFlag = 0;
};
