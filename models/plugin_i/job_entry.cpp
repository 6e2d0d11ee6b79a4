// How plugin_i's exports turn the host's job record into settings, and the job entry that hands them to
// its own job object.
#include <cstring>

#include "job_params.h"
#include "plugin_i.h"
#include "tarn.h"

namespace plugin_i {

// Walks the list up to its null-name terminator and returns the value of the first entry whose
// name matches the keyword exactly, with case counted. A null keyword, a list index outside 0 to
// kListCount - 1, or no match gives -1, which callers treat as "unsupported".
int lookup_param(int list, const char* keyword) {
  if (!keyword || list < 0 || list >= kListCount) return -1;
  for (const CONV_ENTRY* e = master_param_list[list]; e->name; ++e)
    if (std::strcmp(e->name, keyword) == 0) return e->value;
  return -1;
}

// The job record arrives by value and is left untouched. A non-zero prtFormat picks the colour
// table. The first row in table order that passes every test wins, so row order decides between
// rows that overlap.
const PRINT_MODE_ROW_I* lookup_print_mode(const char* level, ::tagPRTSTRUCT3 s) {
  const int lv = lookup_param(LIST_LEVEL, level);
  const PRINT_MODE_TABLE_I& table = s.prtFormat ? colour_print_modes : mono_print_modes;
  const bool weave = (s.speedFlags & (SPEED_WEAVE | SPEED_MODE2)) != 0;
  const bool high = (s.speedFlags & SPEED_HIGH) != 0;
  for (int i = 0; i < table.count; ++i) {
    const PRINT_MODE_ROW_I& row = table.rows[i];
    const PRINT_MODE_ROW& r = row.base;
    if (r.mediaType != s.mediaType || r.srcRes != s.srcRes.x || r.level != lv) continue;
    if (weave && r.speedAdd == 0) continue;  // a weave request skips the rows that cannot weave
    // A gate of 0 serves only requests without SPEED_HIGH, a gate of 1 only requests with it, and
    // any other gate serves both.
    if ((r.speedGate == 0 && high) || (r.speedGate == 1 && !high)) continue;
    return &row;
  }
  return nullptr;
}

namespace {
// Speed bits of a row's weave capability: super weave is weave with the second mode flag.
int32_t weave_bits(int16_t capability) {
  // A capability of 2 becomes both flag bits. Any other capability, 0 included, is ORed in as it
  // stands.
  return capability == 2 ? SPEED_WEAVE | SPEED_MODE2 : capability;
}
}  // namespace

// The row's weave bits are ORed into the requested speed flags rather than replacing them. A
// forced row switches the print format to the COLOR keyword's value, 1 in the format list.
void apply_mode_row(const PRINT_MODE_ROW_I& row, ::tagPRTSTRUCT3* s) {
  s->prtRes = {row.base.prtResX, row.base.prtResY};
  s->bitsPerPixel = row.base.bitsPerPixel;
  s->speedFlags |= weave_bits(row.base.speedAdd);
  if (row.colourForce == 1) {
    s->exFlags |= EX_COLOUR_FORCED;
    s->prtFormat = lookup_param(LIST_PRT_FORMAT, "COLOR");
  }
}

// Nothing is written to out or mode unless the job resolves. Every failure returns
// LIBPRT_UNSUPPORTED.
int resolve_job(const ModelProfile*, const LIBPRT_JOB_PARAM* p, ::tagPRTSTRUCT3* out, const PRINT_MODE_ROW** mode) {
  ::tagPRTSTRUCT3 s{};
  s.version = 1;
  // The same colour keyword is looked up in both the source and print format lists, and the bin
  // keyword below in both bin lists.
  s.srcFormat = lookup_param(LIST_SRC_FORMAT, p->colorFormat);
  s.prtFormat = lookup_param(LIST_PRT_FORMAT, p->colorFormat);
  const int res = lookup_param(LIST_RESOLUTION, p->resolution);
  s.mediaType = lookup_param(LIST_MEDIA_TYPE, p->mediaType);
  s.mediaSize = lookup_param(LIST_MEDIA_SIZE, p->mediaSize);
  const int high = lookup_param(LIST_HIGH_SPEED, p->highSpeed);
  const int weave = lookup_param(LIST_WEAVE, p->weave);
  s.bin = lookup_param(LIST_BIN, p->bin);
  const int exBin = lookup_param(LIST_EX_BIN, p->bin);
  const int exMedia = lookup_param(LIST_EX_MEDIA_TYPE, p->mediaType);
  // Only -1 marks an unknown keyword, so the ex-bin value INT_MIN and the ex-media values of 0
  // pass this test.
  if (s.srcFormat == -1 || s.prtFormat == -1 || res == -1 || s.mediaType == -1 || s.mediaSize == -1 ||
      high == -1 || weave == -1 || s.bin == -1 || exBin == -1 || exMedia == -1)
    return LIBPRT_UNSUPPORTED;
  // The mode row may OR the colour-forced flag into this word later.
  s.exFlags = exBin | exMedia;
  s.srcRes = {res, res};
  s.speedFlags = high | weave;

  const PRINT_MODE_ROW_I* row = lookup_print_mode(p->level, s);
  if (!row) return LIBPRT_UNSUPPORTED;

  apply_mode_row(*row, &s);
  s.paperWidth = p->paperWidth;
  s.paperLength = p->paperLength;
  s.printAreaWidth = p->printAreaWidth;
  // With bin 259 the print area length takes the full paper length. The second copy of the area
  // stays as requested.
  s.printAreaLength = s.bin == 259 ? p->paperLength : p->printAreaLength;
  s.printAreaWidth2 = p->printAreaWidth;
  s.printAreaLength2 = p->printAreaLength;
  s.leftMargin = adjust_left_margin(p->leftMargin, s.bin, s.srcRes.x);
  s.topMargin = min_top_margin(p->topMargin, s.mediaSize, s.bin, s.srcRes.x);
  s.copies = 0;
  s.reserved = 0;
  s.resetSelector = -1;
  *out = s;
  *mode = &row->base;
  return LIBPRT_OK;
}

namespace {
// The job pointer is stored whatever InitJob returns, so on failure the caller gets whatever
// InitJob left there, starting from null.
int entry_init_job(void** job, const ::tagPRTSTRUCT3* settings, const tagOPTION* options) {
  CTarn* j = nullptr;
  const int r = InitJob(&j, settings, options);
  *job = j;
  return r;
}
int entry_init_page(void* job, tagHTSTRUCT3* page) { return InitPage(static_cast<CTarn*>(job), page); }
int entry_band_out(void* job, const tagRECT* band, tagBANDBMP* pixels, tagBANDBMP* attributes, const tagRECT* page,
                   void* reserved) {
  return BandOut(static_cast<CTarn*>(job), band, pixels, attributes, page, reserved);
}
int entry_terminate_page(void* job, const tagTPINFOSTRUCT* info) {
  return TerminatePageEx(static_cast<CTarn*>(job), info);
}
int entry_destroy_job(void* job) { return DestroyJob(static_cast<CTarn*>(job)); }
}  // namespace

// The entries are listed in the order of the entry table's fields.
const JOB_ENTRY_TABLE job_entry = {resolve_job,      entry_init_job,       entry_init_page,
                                   entry_band_out,   entry_terminate_page, entry_destroy_job};

}  // namespace plugin_i
