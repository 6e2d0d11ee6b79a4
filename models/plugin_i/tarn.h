// The job object of plugin_i and its flat wrappers, which take a settings record of any version.
#pragma once
#include "print_record.h"
#include "records.h"
#include "service.h"

namespace plugin_i {

enum JobStatus {
  JOB_OK = 0,
  JOB_ERR_MODE = -1,  // a record of version 0, or a colour mode the mode row refuses
  JOB_ERR_STATE = -2,
  JOB_ERR_NOMEM = -4,
  JOB_ERR_NOJOB = -5,
  JOB_ERR_OUTPUT = -10,
  JOB_ERR_COMMAND = -15,
};

// The job object. Its members (printer parameters from the command tables, command sequences, line
// buffer, output module, pages) are not part of it yet: it opens no job, so every job that passes the
// look-up fails at set-up, and a page finds no job open.
class CTarn : public PrtObject {
 public:
  CTarn() = default;
  virtual ~CTarn() = default;
  CTarn(const CTarn&) = delete;
  CTarn& operator=(const CTarn&) = delete;

  int InitJob(const tagPRTSTRUCT3* settings, const tagOPTION* options);
  int ResetJob(const tagPRTSTRUCT3* settings, const tagOPTION* options);
  int InitPage(tagHTSTRUCT3* page);
  int BandOut(const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
              void* reserved);
  int TerminatePage();
  int TerminatePageEx(const tagTPINFOSTRUCT* info);
  int DestroyJob();

 private:
  int status = JOB_OK;
};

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
