// The job's only path to the host's output callback: one fixed buffer handed over in blocks, with
// optional 2-byte block headers and escape records.
#pragma once
#include "records.h"
#include "service.h"

class CTarnSpooler : public PrtObject {
 public:
  CTarnSpooler(int headerMode, PrtOutputCallback callback, void* context);
  virtual ~CTarnSpooler();
  CTarnSpooler(const CTarnSpooler&) = delete;
  CTarnSpooler& operator=(const CTarnSpooler&) = delete;

  void SendData(const char* data, unsigned length);
  void Flush();
  void SendEscape(unsigned short code);
  void SendHeader(unsigned short base, unsigned short length);
  void SendToSpoolFnc(const char* data, unsigned length);

  int Used() const { return used; }
  // The host's callback refused a block; nothing is handed over any more.
  bool Refused() const { return refused; }
  int Capacity() const { return capacity; }

 private:
  PrtOutputCallback callback;
  void* context;
  int used = 0;
  int headerMode;
  int headerSize;
  int capacity;
  int bufferSize;
  char* buffer = nullptr;
  char* headerPos = nullptr;
  char* dataPos = nullptr;
  bool refused = false;
};

// Escape codes that mark the job sequences in header mode.
enum SpoolEscapeCode : unsigned short {
  SPOOL_ESC_END_DOC_BEGIN = 1,
  SPOOL_ESC_END_DOC_END = 2,
  SPOOL_ESC_END_PAGE_BEGIN = 3,
  SPOOL_ESC_END_PAGE_END = 4,
  SPOOL_ESC_START_DOC_BEGIN = 9,
  SPOOL_ESC_START_DOC_END = 10,
};

// Send function of the weave engine: appends, and closes the block at the end of a line (flag 1).
extern "C" int TNSpoolerSendData(char* data, unsigned length, int endOfLine, void* spooler);
