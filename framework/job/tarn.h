// The job object: builds and owns everything that lives for a job, creates the intent object of each
// page, keeps the sticky job status and enforces the order of calls.
#pragma once
#include "intent.h"
#include "job_base.h"
#include "output.h"
#include "profile.h"
#include "records.h"
#include "service.h"

// The framework's job object: builds its printer-command object from the model's printer-mode data
// and a new intent object for every page.
class CTarn : public CJobBase {
 public:
  explicit CTarn(const ModelProfile* profile);
  ~CTarn() override = default;

  int InitJob(const tagPRTSTRUCT3* settings, const tagOPTION* options);
  int InitPage(tagHTSTRUCT3* page);
  int ResetJob(const tagPRTSTRUCT3* settings, const tagOPTION* options);

 protected:
  // Factories of the per-job output module and the per-page intent object; tests put their own in.
  virtual CZBOutput* NewOutput(const tagUZBINITSTRUCT* init);
  virtual CIntentX* NewIntent(const tagHTINITSTRUCT* init);

 private:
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
