// The job object: builds and owns everything that lives for a job, creates the intent object of each
// page, keeps the sticky job status and enforces the order of calls.
#pragma once
#include "intent.h"
#include "output.h"
#include "profile.h"
#include "records.h"
#include "service.h"

class CTarnSpooler;
class CJobCommand;
class CTarnBuffer;

enum JobStatus {
  JOB_OK = 0,
  JOB_ERR_STATE = -2,
  JOB_ERR_NOMEM = -4,
  JOB_ERR_NOJOB = -5,
  JOB_ERR_OUTPUT = -10,
  JOB_ERR_COMMAND = -15,
};

class CTarn : public PrtObject {
 public:
  explicit CTarn(const ModelProfile* profile);
  virtual ~CTarn();
  CTarn(const CTarn&) = delete;
  CTarn& operator=(const CTarn&) = delete;

  int InitJob(const tagPRTSTRUCT3* settings, const tagOPTION* options);
  int InitPage(tagHTSTRUCT3* page);
  int BandOut(const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
              void* reserved);
  int TerminatePage();
  int TerminatePageEx(const tagTPINFOSTRUCT* info);
  int DestroyJob();
  int ResetJob(const tagPRTSTRUCT3* settings, const tagOPTION* options);
  void FreeInstance() noexcept;

  int Status() const { return status; }
  bool JobOpen() const { return jobOpen != 0; }
  bool PageOpen() const { return pageOpen != 0; }
  bool Continuous() const { return continuous != 0; }
  int Abort() const { return abort; }
  CTarnBuffer* Buffer() const { return buffer; }
  CJobCommand* Command() const { return command; }
  CTarnSpooler* Spooler() const { return spooler; }

 protected:
  // Factories of the per-job output module and the per-page intent object; tests put their own in.
  virtual CZBOutput* NewOutput(const tagUZBINITSTRUCT* init);
  virtual CIntentX* NewIntent(const tagHTINITSTRUCT* init);

 private:
  // Records a status. Once the host has refused a block the job has failed for good: the continuous-paper
  // paths, which write 0, cannot make it look whole again.
  int Fail(int code);
  void DeleteIntent() noexcept;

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

  const ModelProfile* profile;
  tagPRTSTRUCT3 settings{};
};

// Flat wrappers around the job object. C++ linkage: a deliverable with job entry points of its own exports
// these names with its signatures.
int InitJob(CTarn** out, const tagPRTSTRUCT3* settings, const tagOPTION* options, const ModelProfile* profile);
int InitPage(CTarn* job, tagHTSTRUCT3* page);
int BandOut(CTarn* job, const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
            void* reserved);
int TerminatePage(CTarn* job);
int TerminatePageEx(CTarn* job, const tagTPINFOSTRUCT* info);
int DestroyJob(CTarn* job);
int ResetJob(CTarn** job, const tagPRTSTRUCT3* settings, const tagOPTION* options);
