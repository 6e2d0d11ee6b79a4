#include "tarn.h"

#include "spooler.h"
#include "tarn_buffer.h"
#include "job_command.h"

CTarn::CTarn(const ModelProfile* profile_) : profile(profile_) {}

CTarn::~CTarn() { FreeInstance(); }

int CTarn::Fail(int code) {
  if (code == JOB_OK && spooler && spooler->Refused()) code = JOB_ERR_OUTPUT;
  return status = code;
}

CZBOutput* CTarn::NewOutput(const tagUZBINITSTRUCT* init) { return new CZBOutput(init, profile); }

CIntentX* CTarn::NewIntent(const tagHTINITSTRUCT* init) { return CreateIntent(init, profile); }

int CTarn::InitJob(const tagPRTSTRUCT3* s, const tagOPTION* options) {
  if (jobOpen) return Fail(JOB_ERR_STATE);
  if (!s || !options) return Fail(JOB_ERR_OUTPUT);
  settings = *s;
  const bool area2 = (settings.exFlags & EX_PRINT_AREA2) != 0;
  try {
    spooler = new CTarnSpooler(settings.exFlags & EX_BLOCK_HEADERS, options->callback, options->context);
    command = (profile->newCommand ? profile->newCommand : NewFrameworkCommand)(&settings, spooler, profile);
    buffer = new CTarnBuffer(command->GetNumPlane(), settings.bitsPerPixel,
                             static_cast<unsigned long>(settings.leftMargin),
                             static_cast<unsigned long>(area2 ? settings.printAreaWidth2 : settings.printAreaWidth),
                             settings.srcRes, settings.prtRes, 1, 1);
    tagUZBINITSTRUCT rec{};
    rec.weave = settings.speedFlags & SPEED_WEAVE ? 1 : 0;
    rec.weaveOff = rec.weave && command->ModeWeave() == 0 ? 1 : 0;
    rec.modeFlag = settings.speedFlags & SPEED_MODE2 ? 1 : 0;
    rec.rightToLeft = settings.exFlags & EX_RIGHT_TO_LEFT ? 1 : 0;
    rec.marginByHConv = (command->ModeFlags1() >> 11) & 1;
    rec.continuous = settings.exFlags & EX_CONTINUOUS ? 1 : 0;
    rec.printAreaWidth = settings.printAreaWidth;
    rec.printAreaLength = settings.printAreaLength;
    rec.printAreaWidth2 = settings.printAreaWidth2;
    rec.printAreaLength2 = settings.printAreaLength2;
    rec.mediaType = settings.mediaType;
    rec.resetSelector = settings.resetSelector;
    rec.spooler = spooler;
    rec.send = TNSpoolerSendData;
    rec.buffer = buffer;
    output = NewOutput(&rec);
  } catch (...) {
    return Fail(JOB_ERR_OUTPUT);
  }
  try {
    command->SendStartDocCmd();
  } catch (...) {
    return Fail(JOB_ERR_COMMAND);
  }
  jobOpen = 1;
  continuous = command->GetOptionBit(0);
  return status;
}

void CTarn::DeleteIntent() noexcept {
  delete intent;
  intent = nullptr;
}

int CTarn::InitPage(tagHTSTRUCT3* page) {
  if (!jobOpen) return Fail(JOB_ERR_STATE);
  if (pageOpen) return continuous ? Fail(JOB_OK) : Fail(JOB_ERR_STATE);
  if (!page) return Fail(JOB_ERR_OUTPUT);
  const bool area2 = (settings.exFlags & EX_PRINT_AREA2) != 0;
  tagHTINITSTRUCT rec{};
  rec.srcFormat = settings.srcFormat;
  rec.prtFormat = settings.prtFormat;
  rec.pageWidth = area2 ? settings.printAreaWidth2 : settings.printAreaWidth;
  rec.pageLength = area2 ? settings.printAreaLength2 : settings.printAreaLength;
  rec.mediaType = settings.mediaType;
  rec.weave = settings.speedFlags & SPEED_WEAVE ? 1 : 0;
  rec.modeFlag = settings.speedFlags & SPEED_MODE2 ? 1 : 0;
  rec.rightToLeft = settings.exFlags & EX_RIGHT_TO_LEFT ? 1 : 0;
  rec.bottomUp = settings.exFlags & EX_BOTTOM_UP ? 1 : 0;
  rec.buffer = buffer;
  rec.page = page;
  rec.output = output;
  rec.converterMode = command->ConverterMode();
  DeleteIntent();
  try {
    intent = NewIntent(&rec);
  } catch (...) {
    return Fail(JOB_ERR_OUTPUT);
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

int CTarn::BandOut(const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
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

int CTarn::TerminatePage() {
  if (!pageOpen) return Fail(JOB_ERR_STATE);
  if (continuous) return Fail(JOB_OK);
  bool flushed = false;
  try {
    flushed = output->EndUZB();
  } catch (...) {
    flushed = false;
  }
  if (!flushed) return Fail(JOB_ERR_OUTPUT);
  int result = status;
  try {
    command->SetAbort(abort);
    command->SendEndPageCmd();
  } catch (...) {
    result = Fail(JOB_ERR_COMMAND);
  }
  // The engine is closed either way, so the page ends even when its closing commands failed.
  DeleteIntent();
  pageOpen = 0;
  return result;
}

int CTarn::TerminatePageEx(const tagTPINFOSTRUCT* info) {
  if (info) {
    tpVersion = info->version;
    abort = info->abort;
  }
  return TerminatePage();
}

int CTarn::DestroyJob() {
  if (!jobOpen) return Fail(JOB_ERR_STATE);
  // An open page is ended before the end of document, so its last bands and its end-of-page sequence
  // reach the host in order.
  if (pageOpen) {
    continuous = 0;
    const int r = TerminatePage();
    if (r != JOB_OK) return Fail(r);
  }
  try {
    command->SendEndDocCmd();
  } catch (...) {
    Fail(JOB_ERR_COMMAND);
  }
  FreeInstance();
  jobOpen = 0;
  return status;
}

int CTarn::ResetJob(const tagPRTSTRUCT3* s, const tagOPTION* options) {
  if (!jobOpen) return Fail(JOB_ERR_STATE);
  if (continuous) return Fail(JOB_OK);
  FreeInstance();
  jobOpen = 0;
  pageOpen = 0;
  status = JOB_OK;  // the new job's start replaces the old status
  return InitJob(s, options);
}

void CTarn::FreeInstance() noexcept {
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

// C++ linkage: a deliverable with job entry points of its own exports these names with its signatures.

int InitJob(CTarn** out, const tagPRTSTRUCT3* settings, const tagOPTION* options, const ModelProfile* profile) {
  if (!out) return JOB_ERR_NOJOB;
  *out = nullptr;
  CTarn* job = nullptr;
  try {
    job = new CTarn(profile);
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

int InitPage(CTarn* job, tagHTSTRUCT3* page) { return job ? job->InitPage(page) : JOB_ERR_NOJOB; }

int BandOut(CTarn* job, const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
            void* reserved) {
  return job ? job->BandOut(band, pixels, attributes, page, reserved) : JOB_ERR_NOJOB;
}

int TerminatePage(CTarn* job) { return job ? job->TerminatePage() : JOB_ERR_NOJOB; }

int TerminatePageEx(CTarn* job, const tagTPINFOSTRUCT* info) {
  return job ? job->TerminatePageEx(info) : JOB_ERR_NOJOB;
}

int DestroyJob(CTarn* job) {
  if (!job) return JOB_ERR_NOJOB;
  const int r = job->DestroyJob();
  delete job;
  return r;
}

int ResetJob(CTarn** job, const tagPRTSTRUCT3* settings, const tagOPTION* options) {
  if (!job || !*job) return JOB_ERR_NOJOB;
  return (*job)->ResetJob(settings, options);
}
