/*
 * Runs the job object's life: InitJob builds the spooler, the printer-command object (the
 * profile's factory or the framework's), the line buffer and the output module, then starts the
 * document. InitPage fills a halftone init record from the stored copy of the settings and opens
 * the page through a new intent object. ResetJob frees the job and runs InitJob again on the same
 * object. The flat functions forward to the object or to shared job helpers; the ones that check
 * for a null job answer JOB_ERR_NOJOB.
 */
#include "tarn.h"

#include "spooler.h"
#include "tarn_buffer.h"
#include "job_command.h"

CTarn::CTarn(const ModelProfile* profile_) : profile(profile_) {}

CZBOutput* CTarn::NewOutput(const tagUZBINITSTRUCT* init) { return new CZBOutput(init, profile); }

CIntentX* CTarn::NewIntent(const tagHTINITSTRUCT* init) { return CreateIntent(init, profile); }

int CTarn::InitJob(const tagPRTSTRUCT3* s, const tagOPTION* options) {
  // A second InitJob on an open job is refused; ResetJob clears jobOpen first for exactly this
  // reason.
  if (jobOpen) return Fail(JOB_ERR_STATE);
  if (!s || !options) return Fail(JOB_ERR_OUTPUT);
  // Later pages read this copy, so the caller's struct need not outlive the call.
  settings = *s;
  const bool area2 = (settings.exFlags & EX_PRINT_AREA2) != 0;
  // Any exception thrown by the allocations or factories below comes back as JOB_ERR_OUTPUT
  // instead of leaving the call.
  try {
    spooler = new CTarnSpooler(settings.exFlags & EX_BLOCK_HEADERS, options->callback, options->context);
    command = (profile->newCommand ? profile->newCommand : NewFrameworkCommand)(&settings, spooler, profile);
    // The buffer takes its plane count from the command object, so the command must be built
    // first. Its width follows the same area choice that InitPage uses for the page width.
    buffer = new CTarnBuffer(command->GetNumPlane(), settings.bitsPerPixel,
                             static_cast<unsigned long>(settings.leftMargin),
                             static_cast<unsigned long>(area2 ? settings.printAreaWidth2 : settings.printAreaWidth),
                             settings.srcRes, settings.prtRes, 1, 1);
    tagUZBINITSTRUCT rec{};
    rec.weave = settings.speedFlags & SPEED_WEAVE ? 1 : 0;
    // weaveOff is 1 only when weave is asked for and the command object's ModeWeave is 0. For
    // example, SPEED_WEAVE set with ModeWeave 0 gives weave 1 and weaveOff 1.
    rec.weaveOff = rec.weave && command->ModeWeave() == 0 ? 1 : 0;
    rec.modeFlag = settings.speedFlags & SPEED_MODE2 ? 1 : 0;
    rec.rightToLeft = settings.exFlags & EX_RIGHT_TO_LEFT ? 1 : 0;
    // Bit 11 of ModeFlags1 alone decides: 0x0800 gives 1, and 0x07FF gives 0.
    rec.marginByHConv = (command->ModeFlags1() >> 11) & 1;
    rec.continuous = settings.exFlags & EX_CONTINUOUS ? 1 : 0;
    rec.printAreaWidth = settings.printAreaWidth;
    rec.printAreaLength = settings.printAreaLength;
    rec.printAreaWidth2 = settings.printAreaWidth2;
    rec.printAreaLength2 = settings.printAreaLength2;
    rec.mediaType = settings.mediaType;
    rec.resetSelector = settings.resetSelector;
    // The engine gets the spooler and the send function, so its output goes through this job's
    // spooler.
    rec.spooler = spooler;
    rec.send = TNSpoolerSendData;
    rec.buffer = buffer;
    output = NewOutput(&rec);
  } catch (...) {
    return Fail(JOB_ERR_OUTPUT);
  }
  return StartDocument();
}

int CTarn::InitPage(tagHTSTRUCT3* page) {
  int refused = JOB_OK;
  // PageRefused may veto the page; its code is returned unchanged.
  if (PageRefused(page, &refused)) return refused;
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
  // The lambda captures rec by reference, so rec must stay alive for as long as OpenPage may call
  // it.
  return OpenPage([&] { return NewIntent(&rec); });
}

int CTarn::ResetJob(const tagPRTSTRUCT3* s, const tagOPTION* options) {
  if (!jobOpen) return Fail(JOB_ERR_STATE);
  // A continuous job is not reset: the call returns through Fail with JOB_OK and the job is left
  // as it was.
  if (continuous) return Fail(JOB_OK);
  FreeInstance();
  jobOpen = 0;
  pageOpen = 0;
  // The flags are cleared before InitJob because InitJob refuses while jobOpen is set.
  status = JOB_OK;  // the new job's start replaces the old status
  return InitJob(s, options);
}

// C++ linkage: a deliverable with job entry points of its own exports these names with its signatures.

int InitJob(CTarn** out, const tagPRTSTRUCT3* settings, const tagOPTION* options, const ModelProfile* profile) {
  return OpenJobObject(out, [profile] { return new CTarn(profile); }, settings, options);
}

int InitPage(CTarn* job, tagHTSTRUCT3* page) { return job ? job->InitPage(page) : JOB_ERR_NOJOB; }

int BandOut(CTarn* job, const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
            void* reserved) {
  return JobBandOut(job, band, pixels, attributes, page, reserved);
}

int TerminatePage(CTarn* job) { return JobTerminatePage(job); }
int TerminatePageEx(CTarn* job, const tagTPINFOSTRUCT* info) { return JobTerminatePageEx(job, info); }
int DestroyJob(CTarn* job) { return JobDestroy(job); }

int ResetJob(CTarn** job, const tagPRTSTRUCT3* settings, const tagOPTION* options) {
  // Both the handle and the job it points to must be non-null.
  if (!job || !*job) return JOB_ERR_NOJOB;
  return (*job)->ResetJob(settings, options);
}
