// The job's printer-command object: derives plane count, option flags and mode data from the job
// settings and sends the job command sequences through the spooler.
#pragma once
#include <cstdint>

#include "profile.h"
#include "records.h"
#include "service.h"

class CTarnSpooler;

// The job's printer-mode row.
struct tagMODEDATASTRUCT {
  int16_t dotSize;
  int16_t weave; // 0: the plug-in does not weave in software
  int16_t modeFlags1;
  int16_t modeFlags2;
  int16_t topAdjust;
  int16_t bottomAdjust;
};

class CZBCmd : public PrtObject {
 public:
  CZBCmd(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile);
  virtual ~CZBCmd() = default;

  int GetNumPlane() const { return planeCount; }
  int GetOptionBit(int bit) const { return (job.exFlags >> bit) & 1; }
  const tagMODEDATASTRUCT& GetModeData() const { return modeData; }

  void SetAbort(int abort) { abortFlag = abort; }
  void SendStartDocCmd();
  void SendEndPageCmd();
  void SendEndDocCmd();

 private:
  CTarnSpooler* spooler;
  const ModelProfile* profile;
  tagPRTSTRUCT3 job;
  int planeCount;
  tagMODEDATASTRUCT modeData{};
  int abortFlag = 0;
};
