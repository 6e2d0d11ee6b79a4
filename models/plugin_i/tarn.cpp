/*
 * Runs one print job for plugin_i, from the settings record to the framework's band and page
 * calls. A settings record of any version is first upgraded to version 3. CTarn::InitJob builds
 * the printer parameters, then the spooler, command object, line buffer and output module from
 * them. Each page then gets an intent object built from the job's parameters and the page record.
 * Most flat wrappers trace their input and then hand over to CTarn or to the framework's Job*
 * functions; the expected order is InitJob, then per page InitPage, BandOut and TerminatePage,
 * then DestroyJob.
 */
#include "tarn.h"

#include <cstring>

#include "diagnostics.h"
#include "intent.h"
#include "messages.h"
#include "output.h"
#include "page_setup.h"
#include "plugin_i.h"
#include "printer_param.h"
#include "spooler.h"
#include "tarn_buffer.h"
#include "zbcmd_i.h"

namespace plugin_i {

// Reads the first two bytes as the version and returns 0 for version 0, else 1. Version 1 copies
// only the common part: raw and cut stay null and colourKey takes prtFormat. Version 2 also copies
// raw, and version 3 also copies colourKey and cut, each read at its offset in tagPRTSTRUCT3. For
// example, a version-2 record gets raw copied, colourKey equal to prtFormat and cut null.
int upgrade_print_record(const void* in, tagPRTSTRUCT3* out) {
  const auto* bytes = static_cast<const unsigned char*>(in);
  uint16_t version;
  std::memcpy(&version, bytes, sizeof version);
  if (version == 0) return 0;
  std::memcpy(&out->common, bytes, sizeof out->common);
  out->raw = nullptr;
  out->colourKey = out->common.prtFormat;
  out->cut = nullptr;
  if (version >= 2) std::memcpy(&out->raw, bytes + offsetof(tagPRTSTRUCT3, raw), sizeof out->raw);
  if (version >= 3) {
    std::memcpy(&out->colourKey, bytes + offsetof(tagPRTSTRUCT3, colourKey), sizeof out->colourKey);
    std::memcpy(&out->cut, bytes + offsetof(tagPRTSTRUCT3, cut), sizeof out->cut);
  }
  return 1;
}

namespace {
constexpr char kHtException[] = "HT Exception";
}  // namespace

CIntentX* NewPageIntent(const ::tagHTINITSTRUCT* init, const ModelProfile* model) {
  try {
    return CreateIntent(init, model);
  } catch (const char* message) {
    // This compares pointers, so only the kOlmException object itself becomes "HT Exception"; any
    // other message is rethrown unchanged.
    if (message == kOlmException) throw kHtException;
    throw;
  }
}

int CTarn::InitJob(const tagPRTSTRUCT3* s, const tagOPTION* options) {
  if (jobOpen) return Fail(JOB_ERR_STATE);
  if (!s || !options) return Fail(JOB_ERR_OUTPUT);
  try {
    // The parameter object comes first because every object built below reads its values.
    param = new CPrinterParam(s);
    const tagPRTPARAMSTRUCT& p = param->Param();
    const ::tagPRTSTRUCT3& job = param->Record().common;
    const bool area2 = p.ex[EXB_PRINT_AREA2] != 0;
    // Only after the parameter object, spooler, command object and line buffer exist can the
    // output module below be handed the spooler, send function and buffer.
    spooler = new CTarnSpooler(p.ex[EXB_HEADERS], options->callback, options->context);
    command = new CZBCmd(param, &p, spooler);
    buffer = new CTarnBuffer(p.planes, job.bitsPerPixel, static_cast<unsigned long>(job.leftMargin),
                             static_cast<unsigned long>(area2 ? job.printAreaWidth2 : job.printAreaWidth),
                             job.srcRes, job.prtRes, 1, 1);
    buffer->SetVerticalFactor();
    tagUZBINITSTRUCT rec{};
    rec.weaveOff = p.printerWeaveSwitch;
    rec.weave = p.weaveRequested;
    rec.modeFlag = p.superWeave;
    rec.rightToLeft = p.ex[EXB_RIGHT_TO_LEFT];
    rec.marginByHConv = p.leftOffsetMode;
    rec.continuous = p.ex[EXB_CONTINUOUS];
    rec.printAreaWidth = job.printAreaWidth;
    rec.printAreaLength = job.printAreaLength;
    rec.printAreaWidth2 = job.printAreaWidth2;
    rec.printAreaLength2 = job.printAreaLength2;
    rec.mediaType = p.weavePaperType;
    rec.paperTypeGiven = 1;
    rec.resetSelector = job.resetSelector;
    rec.spooler = spooler;
    rec.send = TNSpoolerSendData;
    rec.reserved = 0;
    rec.buffer = buffer;
    rec.scaledOffset = p.scaledOffset;
    rec.altAdjust = p.ex[EXB_ALT_ADJUST];
    // Bit 0 of the continuation word picks the bits: a word of 3 gives 0x2000 and a word of 2
    // gives 0x200.
    rec.continuationBits = (p.continuationWord & 1) ? 0x2000 : 0x200;
    rec.traceOpen = TraceEngineOpen;
    output = new CZBOutput(&rec, model);
  } catch (...) {
    // Any throw from the parameter object, the allocations or the constructors ends here. Objects
    // built before the throw stay in their members.
    return Fail(JOB_ERR_OUTPUT);
  }
  return StartDocument();
}

int CTarn::InitPage(tagHTSTRUCT3* page) {
  int refused = JOB_OK;
  if (PageRefused(page, &refused)) return refused;
  const tagPRTPARAMSTRUCT& p = param->Param();
  const ::tagPRTSTRUCT3& job = param->Record().common;
  const bool area2 = p.ex[EXB_PRINT_AREA2] != 0;
  tagHTINITSTRUCT rec{};
  rec.srcFormat = job.srcFormat;
  rec.prtFormat = job.prtFormat;
  rec.pageWidth = area2 ? job.printAreaWidth2 : job.printAreaWidth;
  rec.pageLength = area2 ? job.printAreaLength2 : job.printAreaLength;
  rec.cmMediaCode = p.cmMediaCode;
  rec.weave = p.weaveRequested;
  rec.superWeave = p.superWeave;
  rec.rightToLeft = p.ex[EXB_RIGHT_TO_LEFT];
  rec.bottomUp = p.ex[EXB_BOTTOM_UP];
  for (int i = 0; i < 3; ++i) rec.pageParam[i] = p.pageParam[i];
  rec.halftoneParam[0] = static_cast<uint16_t>(p.halftoneParam[0]);
  rec.halftoneParam[1] = static_cast<uint16_t>(p.halftoneParam[1]);
  rec.halftoneParam[2] = static_cast<uint16_t>(p.halftoneParam[2]);
  rec.buffer = buffer;
  rec.page = page;
  rec.output = output;
  rec.pageFlag = p.ex[EXB_PAGE_FLAG];
  rec.greyExpansion = p.ex[EXB_GREY_EXPANSION];
  // Rows that print mono input as colour take no automatic colour mode.
  if (rec.greyExpansion && (page->colorMode == 10 || page->colorMode == 11)) return Fail(JOB_ERR_MODE);
  // The page before's intent object is offered the page; it declines, so every page builds its own.
  HT_PAGE_SETUP setup{};
  const ::tagHTINITSTRUCT init = HalftonePageInit(rec, &setup);
  // OpenPage is given two callbacks: one builds a fresh intent, and one reports success when the
  // previous intent's ReInit returns nonzero.
  return OpenPage([&] { return NewPageIntent(&init, model); },
                  [&](CIntentX* last) { return last->ReInit(&init) != 0; });
}

int CTarn::ResetJob(const tagPRTSTRUCT3* s, const tagOPTION* options) {
  const int r = DestroyJob();
  if (r != JOB_OK) {
    // Ending a failed job's open page stops the end of the job before it closes; a failed reset leaves
    // the job closed all the same, sending nothing more of it.
    if (jobOpen) {
      FreeInstance();
      jobOpen = 0;
      pageOpen = 0;
    }
    return r;
  }
  // The job is started again with the new settings only after the destroy reported JOB_OK.
  return InitJob(s, options);
}

void CTarn::FreeInstance() noexcept {
  CJobBase::FreeInstance();
  delete param;
  // Nulled so that a later call, such as the destructor's after a reset, deletes nothing twice.
  param = nullptr;
}

namespace {
// The version-3 record of `record`; false for none or version 0.
bool upgrade(const void* record, tagPRTSTRUCT3* out) { return record && upgrade_print_record(record, out) == 1; }
}  // namespace

int InitJob(CTarn** out, const void* record, const tagOPTION* options) {
  if (!out) return JOB_ERR_NOJOB;
  *out = nullptr;
  tagPRTSTRUCT3 settings{};
  if (!upgrade(record, &settings)) return JOB_ERR_MODE;
  TraceJobRecord(&settings, options);
  if (settings.cut) TraceCutRecord(settings.cut);
  return OpenJobObject(out, [] { return new CTarn(); }, &settings, options);
}

int ResetJob(CTarn** job, const void* record, const tagOPTION* options) {
  tagPRTSTRUCT3 settings{};
  // The record is checked before the job, so a version-0 record reports JOB_ERR_MODE even when the
  // job is null.
  if (!upgrade(record, &settings)) return JOB_ERR_MODE;
  TraceJobRecord(&settings, options);
  if (settings.cut) TraceCutRecord(settings.cut);
  if (!job || !*job) return JOB_ERR_NOJOB;
  return (*job)->ResetJob(&settings, options);
}

int InitPage(CTarn* job, tagHTSTRUCT3* page) {
  // The page record is traced even when the job is null.
  TracePageRecord(page);
  return job ? job->InitPage(page) : JOB_ERR_NOJOB;
}

int BandOut(CTarn* job, const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
            void* reserved) {
  return JobBandOut(job, band, pixels, attributes, page, reserved);
}

int TerminatePage(CTarn* job) {
  // A null info marks a page ended without end-of-page information.
  TraceEndPage(nullptr);
  return JobTerminatePage(job);
}

int TerminatePageEx(CTarn* job, const tagTPINFOSTRUCT* info) {
  TraceEndPage(info);
  return JobTerminatePageEx(job, info);
}

int DestroyJob(CTarn* job) {
  TraceDestroyJob();
  return JobDestroy(job);
}

}  // namespace plugin_i
