// What the job object needs of its printer-command object, whichever model's layout is behind it: the
// plane count and printer-mode facts that set up the line buffer and the output module, the option bits,
// the converter mode, the abort flag and the four sequences.
#pragma once
#include "profile.h"
#include "records.h"
#include "service.h"

class CTarnSpooler;

class CJobCommand : public PrtObject {
 public:
  virtual ~CJobCommand() = default;

  virtual void SendStartDocCmd() = 0;
  virtual void SendStartPageCmd() = 0;
  virtual void SendEndPageCmd() = 0;
  virtual void SendEndDocCmd() = 0;

  virtual int GetNumPlane() const = 0;
  // The weave value of the job's printer-mode row (0: the printer weaves) and its mode flags 1.
  virtual int ModeWeave() const = 0;
  virtual uint16_t ModeFlags1() const = 0;
  virtual int GetOptionBit(int bit) const = 0;
  // The pixel converters' mode (1: the colour pre-pass runs); 0 where the model has none.
  virtual int ConverterMode() const { return 0; }
  virtual void SetAbort(int abort) = 0;
};

// The framework's command object for a job, as the profile's factory is called.
CJobCommand* NewFrameworkCommand(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile);
