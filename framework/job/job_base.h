// What every job object shares, whichever members its model builds: the sticky status, the order of
// page calls, the road of a band and of a page's end through the output module and the command object,
// the end of the job, and the flat wrappers' handling of a missing job.
#pragma once
#include "output.h"
#include "records.h"
#include "service.h"

class CTarnSpooler;
class CJobCommand;
class CTarnBuffer;
class CIntentX;

enum JobStatus {
  JOB_OK = 0,
  JOB_ERR_STATE = -2,
  JOB_ERR_NOMEM = -4,
  JOB_ERR_NOJOB = -5,
  JOB_ERR_OUTPUT = -10,
  JOB_ERR_COMMAND = -15,
};

class CJobBase : public PrtObject {
 public:
  CJobBase() = default;
  virtual ~CJobBase();
  CJobBase(const CJobBase&) = delete;
  CJobBase& operator=(const CJobBase&) = delete;

  int BandOut(const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
              void* reserved);
  int TerminatePage();
  int TerminatePageEx(const tagTPINFOSTRUCT* info);
  // Ends an open page first, then sends the end of document and frees every member.
  int DestroyJob();
  virtual void FreeInstance() noexcept;

  int Status() const { return status; }
  bool JobOpen() const { return jobOpen != 0; }
  bool PageOpen() const { return pageOpen != 0; }
  bool Continuous() const { return continuous != 0; }
  int Abort() const { return abort; }
  CTarnBuffer* Buffer() const { return buffer; }
  CJobCommand* Command() const { return command; }
  CTarnSpooler* Spooler() const { return spooler; }
  CZBOutput* Output() const { return output; }

 protected:
  // Records a status. Once the host has refused a block the job has failed for good: the continuous-paper
  // paths, which write 0, cannot make it look whole again.
  int Fail(int code);
  void DeleteIntent() noexcept;
  // The order rules of a page start: true when the call ends here with *result (no job, a page already
  // open, no page record).
  bool PageRefused(const tagHTSTRUCT3* page, int* result);
  // Sends the start of document once every member is built; the job is open unless it fails (-15).
  int StartDocument();
  // The page's intent object (`make` builds it, the last one deleted first), then its weave engine.
  template <class Make>
  int OpenPage(Make make) {
    return OpenPage(make, [](CIntentX*) { return false; });
  }
  // As above, but the last intent object is kept when `reuse` takes it over for this page.
  template <class Make, class Reuse>
  int OpenPage(Make make, Reuse reuse);

  int status = JOB_OK;
  CTarnSpooler* spooler = nullptr;
  CJobCommand* command = nullptr;
  CTarnBuffer* buffer = nullptr;
  CZBOutput* output = nullptr;
  CIntentX* intent = nullptr;
  int jobOpen = 0;
  int pageOpen = 0;
  int continuous = 0;
  int16_t tpVersion = 1;
  int abort = 0;
  // The intent object outlives its page, for the next page to take over.
  bool keepsIntent = false;
};

template <class Make, class Reuse>
int CJobBase::OpenPage(Make make, Reuse reuse) {
  if (intent && !reuse(intent)) DeleteIntent();
  if (!intent) {
    try {
      intent = make();
    } catch (...) {
      return Fail(JOB_ERR_OUTPUT);
    }
  }
  bool opened = false;
  try {
    opened = output->InitUZB();
  } catch (...) {
    opened = false;
  }
  if (!opened) return Fail(JOB_ERR_OUTPUT);
  pageOpen = 1;
  return status;
}

// Creates a job object with `make` and opens it; the object is deleted again when it cannot open.
template <class Job, class Make, class Settings>
int OpenJobObject(Job** out, Make make, const Settings* settings, const tagOPTION* options) {
  if (!out) return JOB_ERR_NOJOB;
  *out = nullptr;
  Job* job = nullptr;
  try {
    job = make();
  } catch (...) {
    return JOB_ERR_NOMEM;
  }
  const int r = job->InitJob(settings, options);
  if (r != JOB_OK) {
    delete job;
    return r;
  }
  *out = job;
  return JOB_OK;
}

// The wrappers' calls on a job that may be missing (JOB_ERR_NOJOB).
int JobBandOut(CJobBase* job, const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
               void* reserved);
int JobTerminatePage(CJobBase* job);
int JobTerminatePageEx(CJobBase* job, const tagTPINFOSTRUCT* info);
// Ends the job and deletes the object.
int JobDestroy(CJobBase* job);
