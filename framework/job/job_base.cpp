/*
 * Carries out the calls every job object shares: starting the document, passing bands to the
 * page's intent object, ending a page through the output module and the command object, and ending
 * the job. Each call first checks jobOpen and pageOpen, then records its outcome through Fail. The
 * flat Job* functions turn a null job into JOB_ERR_NOJOB.
 */
#include "job_base.h"

#include "intent.h"
#include "job_command.h"
#include "spooler.h"
#include "tarn_buffer.h"

CJobBase::~CJobBase() { CJobBase::FreeInstance(); }

int CJobBase::Fail(int code) {
  // Only JOB_OK is checked against the spooler; an error code is stored as given, and the stored
  // value is what the call returns.
  if (code == JOB_OK && spooler && spooler->Refused()) code = JOB_ERR_OUTPUT;
  return status = code;
}

void CJobBase::DeleteIntent() noexcept {
  delete intent;
  intent = nullptr;
}

bool CJobBase::PageRefused(const tagHTSTRUCT3* page, int* result) {
  // A closed job is checked before an open page, and an open page on continuous paper ends the
  // call with JOB_OK rather than an error.
  if (!jobOpen)
    *result = Fail(JOB_ERR_STATE);
  else if (pageOpen)
    *result = continuous ? Fail(JOB_OK) : Fail(JOB_ERR_STATE);
  else if (!page)
    *result = Fail(JOB_ERR_OUTPUT);
  else
    return false;
  return true;
}

int CJobBase::StartDocument() {
  try {
    command->SendStartDocCmd();
  } catch (...) {
    return Fail(JOB_ERR_COMMAND);
  }
  // The job opens only after the start command went out, so after a failed start every page call
  // gets JOB_ERR_STATE.
  jobOpen = 1;
  continuous = command->GetOptionBit(0);
  return status;
}

int CJobBase::BandOut(const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
                      void* reserved) {
  if (!pageOpen) return Fail(JOB_ERR_STATE);
  bool ok = false;
  try {
    ok = intent->BandOut(band, pixels, attributes, page, reserved);
  } catch (...) {
    ok = false;  // a spooler failure during a band fails the band
  }
  if (!ok) return Fail(JOB_ERR_OUTPUT);
  return status;
}

int CJobBase::TerminatePage() {
  if (!pageOpen) return Fail(JOB_ERR_STATE);
  // On continuous paper pageOpen stays set, so the next page start is turned away by PageRefused
  // and its bands go on into this same open page.
  if (continuous) return Fail(JOB_OK);
  bool flushed = false;
  try {
    flushed = output->EndUZB();
  } catch (...) {
    flushed = false;
  }
  // After a failed flush the page stays open, the intent object is kept and no end-page command is
  // sent.
  if (!flushed) return Fail(JOB_ERR_OUTPUT);
  int result = status;
  try {
    command->SetAbort(abort);
    command->SendEndPageCmd();
  } catch (...) {
    result = Fail(JOB_ERR_COMMAND);
  }
  // The engine is closed either way, so the page ends even when its closing commands failed.
  if (!keepsIntent) DeleteIntent();
  pageOpen = 0;
  return result;
}

int CJobBase::TerminatePageEx(const tagTPINFOSTRUCT* info) {
  if (info) {
    tpVersion = info->version;
    abort = info->abort;
  }
  return TerminatePage();
}

int CJobBase::DestroyJob() {
  if (!jobOpen) return Fail(JOB_ERR_STATE);
  // An open page is ended before the end of document, so its last bands and its end-of-page sequence
  // reach the host in order.
  if (pageOpen) {
    // Cleared so that TerminatePage closes the page instead of returning early.
    continuous = 0;
    const int r = TerminatePage();
    // The end of document is not sent and nothing is freed here; the members wait for the
    // destructor's FreeInstance.
    if (r != JOB_OK) return Fail(r);
  }
  try {
    command->SendEndDocCmd();
  } catch (...) {
    // A failed end-of-document command is recorded, but the members are freed and the job is
    // closed all the same.
    Fail(JOB_ERR_COMMAND);
  }
  FreeInstance();
  jobOpen = 0;
  return status;
}

// Every pointer is nulled after its delete, so DestroyJob followed by the destructor deletes
// nothing twice.
void CJobBase::FreeInstance() noexcept {
  DeleteIntent();
  delete output;
  output = nullptr;
  delete buffer;
  buffer = nullptr;
  delete command;
  command = nullptr;
  delete spooler;
  spooler = nullptr;
  pageOpen = 0;
}

int JobBandOut(CJobBase* job, const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
               void* reserved) {
  return job ? job->BandOut(band, pixels, attributes, page, reserved) : JOB_ERR_NOJOB;
}

int JobTerminatePage(CJobBase* job) { return job ? job->TerminatePage() : JOB_ERR_NOJOB; }

int JobTerminatePageEx(CJobBase* job, const tagTPINFOSTRUCT* info) {
  return job ? job->TerminatePageEx(info) : JOB_ERR_NOJOB;
}

int JobDestroy(CJobBase* job) {
  if (!job) return JOB_ERR_NOJOB;
  const int r = job->DestroyJob();
  // The object is deleted whatever DestroyJob returned.
  delete job;
  return r;
}
