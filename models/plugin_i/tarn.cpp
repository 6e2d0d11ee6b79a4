#include "tarn.h"

#include <cstring>

namespace plugin_i {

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

int CTarn::InitJob(const tagPRTSTRUCT3*, const tagOPTION*) {
  status = JOB_ERR_OUTPUT;  // set-up fails at its first member
  return status;
}

int CTarn::ResetJob(const tagPRTSTRUCT3*, const tagOPTION*) { return JOB_ERR_STATE; }
int CTarn::InitPage(tagHTSTRUCT3*) { return JOB_ERR_STATE; }
int CTarn::BandOut(const tagRECT*, tagBANDBMP*, tagBANDBMP*, const tagRECT*, void*) { return JOB_ERR_STATE; }
int CTarn::TerminatePage() { return JOB_ERR_STATE; }
int CTarn::TerminatePageEx(const tagTPINFOSTRUCT*) { return JOB_ERR_STATE; }
int CTarn::DestroyJob() { return JOB_ERR_STATE; }

namespace {
// The version-3 record of `record`; false for none or version 0.
bool upgrade(const void* record, tagPRTSTRUCT3* out) { return record && upgrade_print_record(record, out) == 1; }
}  // namespace

int InitJob(CTarn** out, const void* record, const tagOPTION* options) {
  if (!out) return JOB_ERR_NOJOB;
  *out = nullptr;
  tagPRTSTRUCT3 settings{};
  if (!upgrade(record, &settings)) return JOB_ERR_MODE;
  CTarn* job = nullptr;
  try {
    job = new CTarn();
  } catch (...) {
    return JOB_ERR_NOMEM;
  }
  const int r = job->InitJob(&settings, options);
  if (r != JOB_OK) {
    delete job;
    return r;
  }
  *out = job;
  return JOB_OK;
}

int ResetJob(CTarn** job, const void* record, const tagOPTION* options) {
  tagPRTSTRUCT3 settings{};
  if (!upgrade(record, &settings)) return JOB_ERR_MODE;
  if (!job || !*job) return JOB_ERR_NOJOB;
  return (*job)->ResetJob(&settings, options);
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

}  // namespace plugin_i
