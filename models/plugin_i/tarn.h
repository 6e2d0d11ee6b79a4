// The job object of plugin_i and its flat wrappers, which take a settings record of any version.
#pragma once
#include "job_base.h"
#include "plugin_i.h"
#include "print_record.h"
#include "records.h"

namespace plugin_i {

class CPrinterParam;
class CZBCmd;

enum JobStatus {
  JOB_OK = 0,
  JOB_ERR_MODE = -1,  // a record of version 0, or a colour mode the mode row refuses
  JOB_ERR_STATE = -2,
  JOB_ERR_NOMEM = -4,
  JOB_ERR_NOJOB = -5,
  JOB_ERR_OUTPUT = -10,
  JOB_ERR_COMMAND = -15,
};

// What a page's intent object is made from.
struct tagHTINITSTRUCT {
  int32_t srcFormat;
  int32_t prtFormat;
  int32_t pageWidth;
  int32_t pageLength;
  int32_t cmMediaCode;
  int32_t weave;
  int32_t superWeave;
  int32_t rightToLeft;
  int32_t bottomUp;
  int32_t pageParam[3];
  int32_t halftoneParam[3];
  CTarnBuffer* buffer;
  tagHTSTRUCT3* page;
  COutModule* output;
  int32_t pageFlag;        // ex bit 17
  int32_t greyExpansion;   // ex bit 18
};

// The job object: derives the printer parameters first and builds spooler, command object, line buffer
// and output module from them; a page's intent object stays for the next page to take over.
class CTarn : public ::CJobBase {
 public:
  // `model` is the profile its pages and output module are built with: plugin_i's own, or one with
  // stand-in engines for a test.
  explicit CTarn(const ModelProfile* model = &profile) : model(model) { keepsIntent = true; }
  ~CTarn() override { FreeInstance(); }

  int InitJob(const tagPRTSTRUCT3* settings, const tagOPTION* options);
  // Ends the job as DestroyJob does and, when that leaves no error, starts it again with `settings`.
  int ResetJob(const tagPRTSTRUCT3* settings, const tagOPTION* options);
  int InitPage(tagHTSTRUCT3* page);
  // The framework's members, then the parameter object.
  void FreeInstance() noexcept override;

  const CPrinterParam* Param() const { return param; }

 private:
  CPrinterParam* param = nullptr;
  const ModelProfile* model;
};

// The intent object of a page, as the framework builds it; a failed colour or halftone handle set-up
// throws "HT Exception".
CIntentX* NewPageIntent(const ::tagHTINITSTRUCT* init, const ModelProfile* model);

// Flat wrappers. InitJob and ResetJob upgrade the record first (JOB_ERR_MODE for version 0 or no
// record); the others refuse a null job with JOB_ERR_NOJOB. The plug-in exports them under these names
// with C linkage and calls them only through this namespace.
int InitJob(CTarn** out, const void* record, const tagOPTION* options);
int ResetJob(CTarn** job, const void* record, const tagOPTION* options);
int InitPage(CTarn* job, tagHTSTRUCT3* page);
int BandOut(CTarn* job, const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
            void* reserved);
int TerminatePage(CTarn* job);
int TerminatePageEx(CTarn* job, const tagTPINFOSTRUCT* info);
int DestroyJob(CTarn* job);

}  // namespace plugin_i
