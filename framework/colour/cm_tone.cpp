// Tone curves of the tag list. The builders derive per-ink tables scaled to the table's ink limit; the
// step leaves the colour table, the LUT_STRUCT and the handle as they were.
#include "colour_internal.h"

namespace {

// Curve of one ink scaled to the per-ink limit L: t[i] = curve[255*i/L] scaled by L, and L above L.
void scaledCurve(const uint8_t curve[256], int32_t limit, int32_t t[256]) {
  for (int32_t i = 0; i < 256; ++i) {
    if (i > limit || limit <= 0)  // a limit of 0 or less leaves nothing to scale
      t[i] = limit;
    else
      t[i] = (curve[255 * i / limit] * limit + 128) / 255;
  }
}

void deriveCmy(const TONE_CURVE_CMYK_TAG& curves, const LUT_STRUCT* lut, int32_t t[3][256]) {
  for (int ink = 0; ink < 3; ++ink) scaledCurve(curves.curve[ink], lut->ink_limit[0], t[ink]);
}

}  // namespace

extern "C" {

void cmToneCurveCMYK_Photo(TONE_CURVE_CMYK_TAG curves, const LUT_STRUCT* lut) {
  int32_t t[3][256];
  deriveCmy(curves, lut, t);  // the tables are not applied to the grid
}

void cmToneCurveCcMmYK_Photo(TONE_CURVE_CMYK_TAG curves, const LUT_STRUCT* lut) {
  int32_t t[3][256];
  deriveCmy(curves, lut, t);
}

void cmToneCurve_Base(TONE_CURVE_CMYK_TAG curves, const LUT_STRUCT* lut) {
  int32_t t[3][256];
  deriveCmy(curves, lut, t);
}

void cmToneCurve(void* colour_handle) {
  const auto* cm = static_cast<const CM_STRUCT*>(colour_handle);
  if (!cm->cmm.tag_list) return;
  const auto* tag = static_cast<const TONE_CURVE_CMYK_TAG*>(cmGetTagPointer(CM_TAG_TONE_CURVE, cm->cmm.tag_list));
  if (!tag) return;
  const TONE_CURVE_CMYK_TAG curves = *tag;
  if (cm->cmm.doc_type == CM_DOC_PHOTO) {
    if (cm->lut->ink_set == 1)
      cmToneCurveCMYK_Photo(curves, cm->lut);
    else if (cm->lut->ink_set == 3)
      cmToneCurveCcMmYK_Photo(curves, cm->lut);
  } else {
    cmToneCurve_Base(curves, cm->lut);
  }
}

}  // extern "C"
