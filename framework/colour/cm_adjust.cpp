// User adjustments: the preview colour model (tone tables and saturation from the six host values),
// the ink corrections of GRAPH pages, and the rebuild of the colour table through both.
#include <cstring>
#include <initializer_list>

#include "colour_internal.h"
#include "service.h"

namespace {

constexpr int32_t kDefaultGamma = CM_DEFAULT_GAMMA;

// Both clamps pin a value to 0..255; the 64-bit form serves the tone table, the 32-bit form the
// per-pixel and ink work.
int64_t clamp255(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
int32_t clamp255i(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Fed values of -256..255 here, so a cube is at most 256³ in size and the product with a curve
// factor needs the 64 bits.
int64_t cube(int64_t v) { return v * v * v; }

}  // namespace

// Base tone curve from brightness and contrast. Computed in 64 bits: some allowed pairs push the
// cubic terms past 32 bits; where they do not, the result is the same.
void cmToneTable(int32_t brightness, int32_t contrast, int64_t t[256]) {
  // With brightness and contrast both 0 the table stays the identity: no branch below touches it.
  for (int i = 0; i < 256; ++i) t[i] = i;
  if (brightness > 0) {
    // Positive brightness lifts the low part on a straight line of slope c/100 up to index k, and
    // bends the rest on a cubic toward 256. For brightness 50: c = 200, k = 64, q = 118. t[63] =
    // 126, and t[64] = 118 · (-192)³ / 6553600 + 256 = 129, so the two pieces meet near 128.
    const int64_t c = 10000 / (100 - brightness);
    const int64_t k = (300 - c) * 256 / (2 * c);
    const int64_t q = 65536 * c / (3 * (k - 256) * (k - 256));
    for (int i = 0; i < 256; ++i) t[i] = i < k ? c * t[i] / 100 : q * cube(t[i] - 256) / 6553600 + 256;
  } else if (brightness < 0) {
    // Negative brightness mirrors the positive case: a cubic from 0 below k, then a line reaching
    // 256 at the top. For brightness -50: c = 200, k = 192, q = 118. t[191] = 125 and t[192] = 2 ·
    // 192 - 256 = 128.
    const int64_t c = 10000 / (100 + brightness);
    const int64_t k = (c - 100) * 768 / (2 * c);
    const int64_t q = 65536 * c / (3 * k * k);
    for (int i = 0; i < 256; ++i) t[i] = i < k ? q * cube(t[i]) / 6553600 : (c * t[i] + (100 - c) * 256) / 100;
  }
  // Clamping before the contrast step lets contrast work on values of 0..255 only.
  if (brightness != 0)
    for (int i = 0; i < 256; ++i) t[i] = clamp255(t[i]);

  // Positive contrast keeps a steep line through 128 between k1 and k2, and cubic ends below k1
  // and above k2. For contrast 50: c = 200, k1 = 96, k2 = 160, and the middle is 2t - 128. The
  // pieces are chosen by index i while the formulas read t[i], the value after brightness.
  if (contrast > 0) {
    const int64_t c = 10000 / (100 - contrast);
    const int64_t k1 = (c - 100) * 384 / (2 * c);
    const int64_t q1 = 65536 * c / (3 * k1 * k1);
    const int64_t k2 = (c + 300) * 128 / (2 * c);
    const int64_t q2 = 65536 * c / (3 * (k2 - 256) * (k2 - 256));
    for (int i = 0; i < 256; ++i) {
      if (i < k1)
        t[i] = q1 * cube(t[i]) / 6553600;
      else if (i < k2)
        t[i] = (c * t[i] + (100 - c) * 128) / 100;
      else
        t[i] = q2 * cube(t[i] - 256) / 6553600 + 256;
    }
  } else if (contrast < 0) {
    // Negative contrast pulls every value toward 128 by the factor c/100. For contrast -50, 0
    // becomes 64 and 255 becomes 191.
    const int64_t c = 100 + contrast;
    for (int i = 0; i < 256; ++i) t[i] = (c * t[i] + (100 - c) * 128) / 100;
  }
  if (contrast != 0)
    for (int i = 0; i < 256; ++i) t[i] = clamp255(t[i]);
}

namespace {

// Works in place, so each entry averages the already smoothed left neighbour. From 0,0,90,90: x[1]
// = 30, then x[2] = (30 + 90 + 90) / 3 = 70. Entries 0, 254 and 255 are only read, never
// rewritten.
void smooth(int32_t x[256]) {
  for (int i = 1; i <= 253; ++i) x[i] = (x[i - 1] + x[i] + x[i + 1]) / 3;
}

// Sets the size of one pixel and where its red, green and blue bytes sit. Only layouts 1, 2, 3 and
// 7 exist; any other id is refused. Layout 3 reads {unused, R, G, B}, the row form the table
// rebuilds below build.
bool setLayout(PREVIEW_STRUCT* p, int32_t layout) {
  switch (layout) {
    case 1: p->pixel_bytes = 3, p->red_at = 0, p->green_at = 1, p->blue_at = 2; return true;
    case 2: p->pixel_bytes = 3, p->red_at = 2, p->green_at = 1, p->blue_at = 0; return true;
    case 3: p->pixel_bytes = 4, p->red_at = 1, p->green_at = 2, p->blue_at = 3; return true;
    case 7: p->pixel_bytes = 4, p->red_at = 0, p->green_at = 1, p->blue_at = 2; return true;
    default: return false;
  }
}

// The six user adjustments must lie in -50..50. That keeps 100 ± brightness and 100 - contrast at
// 50 or more, so cmToneTable never divides by zero for a model made here.
bool inRange(int32_t v) { return v >= -50 && v <= 50; }

// Spreads the two values that are not the smallest away from it; k2 when blue is the smallest.
void saturate(const PREVIEW_STRUCT* p, int32_t& r, int32_t& g, int32_t& b) {
  // A grey pixel has no colour to spread, so it passes unchanged, as does a saturation of 0.
  if (p->saturation == 0 || (r == g && g == b)) return;
  // k1 and k2 are percentages: 50..150 for k1, and 60..140 for k2 over the allowed range.
  const int32_t k1 = p->saturation + 100;
  const int32_t k2 = p->saturation * 80 / 100 + 100;
  int32_t* v[3] = {&r, &g, &b};
  int min_at = 0;
  // The strict < keeps the first of equal smallest values as the minimum, so ties resolve to red,
  // then green.
  for (int i = 1; i < 3; ++i)
    if (*v[i] < *v[min_at]) min_at = i;
  const int32_t m = *v[min_at];
  const int32_t k = min_at == 2 ? k2 : k1;
  // Example at saturation 50 with r = 100, g = 150, b = 200: red is smallest and k = 150, so g =
  // 175 and b = 250. Since k ≥ 50 no value falls below the minimum, and only the top needs
  // clamping; results stay table indices.
  for (int i = 0; i < 3; ++i) {
    if (i == min_at) continue;
    const int32_t x = m + (*v[i] - m) * k / 100;
    *v[i] = x > 255 ? 255 : x;
  }
}

// Unlock and free results are ignored: this serves cleanup paths that already have a code to
// return.
void freeModel(void* handle) {
  MemUnlock(handle);
  MemFree(handle);
}

// Edge enhancement of a translated run by the luminance of its pixels.
int32_t enhance(const PREVIEW_STRUCT* p, int32_t count, const uint8_t* from, uint8_t* dst) {
  // At least one byte is asked for, so a count of 0 still gets a block to lock and free.
  void* handle = MemAlloc(static_cast<unsigned long>(count > 0 ? count : 1), 0);
  if (!handle) return CM_ERR_ALLOC;
  auto* lum = static_cast<uint8_t*>(MemLock(handle));
  if (!lum) {
    MemFree(handle);
    return CM_ERR_LOCK;
  }
  const int32_t step = p->pixel_bytes;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* px = from + static_cast<size_t>(i) * step;
    // Luminance as 30/59/11 hundredths of red/green/blue, computed for the whole run before any
    // pixel is written. That is why the pass may write into the same buffer it reads (from ==
    // dst).
    lum[i] = static_cast<uint8_t>((30 * px[p->red_at] + 59 * px[p->green_at] + 11 * px[p->blue_at]) / 100);
  }
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* px = from + static_cast<size_t>(i) * step;
    uint8_t* out = dst + static_cast<size_t>(i) * step;
    int32_t r = px[p->red_at], g = px[p->green_at], b = px[p->blue_at];
    int32_t e = 0;
    // The first two and last two pixels keep their colour: level 2 and 3 read neighbours two
    // pixels away.
    if (i > 1 && i < count - 2) {
      const int32_t l = lum[i];
      const int32_t dl = l - lum[i - 1], dr = l - lum[i + 1];
      // Only an edge is sharpened: a luminance step of more than 20 to either neighbour. Level 1
      // uses the near neighbours, level 2 the neighbours two away, and any other level all four.
      // With level 1 and luminance 70, 100, 70, e = 60 is added to each channel.
      if (dl > 20 || dl < -20 || dr > 20 || dr < -20) {
        if (p->enhance_level == 1)
          e = 2 * l - lum[i - 1] - lum[i + 1];
        else if (p->enhance_level == 2)
          e = 2 * l - lum[i - 2] - lum[i + 2];
        else
          e = 4 * l - lum[i - 1] - lum[i + 1] - lum[i - 2] - lum[i + 2];
      }
    }
    out[p->red_at] = static_cast<uint8_t>(clamp255i(r + e));
    out[p->green_at] = static_cast<uint8_t>(clamp255i(g + e));
    out[p->blue_at] = static_cast<uint8_t>(clamp255i(b + e));
  }
  // The output is already written when a failed unlock or free is reported.
  if (MemUnlock(handle) != 0) return CM_ERR_UNLOCK;
  if (MemFree(handle) != 0) return CM_ERR_FREE;
  return CM_OK;
}

}  // namespace

extern "C" {

// The model handed back is the handle, which by the allocator's rule is the block's address. The
// translate and delete calls therefore read the model straight through it.
int32_t PreviewNew(const CMM_INFO* cmm, const int32_t* enhance_level, int32_t layout, void** model) {
  if (!cmm || !model) return CM_ERR_PARAM;
  int32_t gamma = kDefaultGamma;
  const uint8_t* curves = nullptr;
  const int16_t* difference = nullptr;  // the gamma's, when the model gives it as a table
  void* handle = MemAlloc(sizeof(PREVIEW_STRUCT), 0);
  if (!handle) return CM_ERR_ALLOC;
  auto* p = static_cast<PREVIEW_STRUCT*>(MemLock(handle));
  if (!p) {
    MemFree(handle);
    return CM_ERR_LOCK;
  }
  // Kept inside the model so that PreviewDelete and PreviewTranslateColor can release the block
  // from the model pointer alone.
  p->self_handle = handle;
  *model = handle;

  // A refused model is released here: the caller never uses a handle after a failure.
  auto refuse = [&](int32_t code) {
    freeModel(handle);
    *model = nullptr;
    return code;
  };
  // The layout is checked before any tag is read, so a bad layout costs no tag lookups.
  if (!setLayout(p, layout)) return refuse(CM_ERR_LAYOUT);
  if (cmm->tag_list) {
    const auto* g = static_cast<const int32_t*>(cmGetTagPointer(CM_TAG_GAMMA, cmm->tag_list));
    // A missing or zero gamma tag means the default gamma. The 100..300 check below then applies
    // to the value chosen here.
    gamma = (g && *g != 0) ? *g : kDefaultGamma;
    curves = static_cast<const uint8_t*>(cmGetTagPointer(CM_TAG_RGB_CURVES, cmm->tag_list));
    difference = static_cast<const int16_t*>(cmGetTagPointer(CM_TAG_GAMMA_DIFFERENCE, cmm->tag_list));
  }
  // Mode must be 0, and each of the six values must pass inRange. PreviewNew is the one place that
  // checks them.
  if (cmm->mode != 0 || !inRange(cmm->brightness) || !inRange(cmm->contrast) || !inRange(cmm->saturation) ||
      !inRange(cmm->red_offset) || !inRange(cmm->green_offset) || !inRange(cmm->blue_offset))
    return refuse(CM_ERR_ADJUST);
  const int32_t level = enhance_level ? *enhance_level : 0;
  // Enhancement levels run 0..3. A null level pointer means 0: no enhancement.
  if (level < 0 || level > 3 || gamma < 100 || gamma > 300) return refuse(CM_ERR_ENHANCE);

  int64_t t[256];
  cmToneTable(cmm->brightness, cmm->contrast, t);
  for (int i = 0; i < 256; ++i) {
    // One gamma difference is shared by all three channels. It is 0 at the default gamma, the
    // tag's table entry when there is one, and otherwise the gap between the two IPower curves at
    // i.
    const int64_t d = gamma == kDefaultGamma ? 0
                      : difference           ? difference[i]
                                             : IPower(i, gamma) - IPower(i, kDefaultGamma);
    // Each channel adds its own offset to the shared tone value, then clamps to 0..255.
    p->red_table[i] = static_cast<int32_t>(clamp255(t[i] + cmm->red_offset + d));
    p->green_table[i] = static_cast<int32_t>(clamp255(t[i] + cmm->green_offset + d));
    p->blue_table[i] = static_cast<int32_t>(clamp255(t[i] + cmm->blue_offset + d));
  }
  // Smoothing follows the offsets and gamma, so it also softens the steps that clamping leaves.
  smooth(p->red_table);
  smooth(p->green_table);
  smooth(p->blue_table);
  // The curve block holds three 256-byte curves: red, green, blue. Table entries are already
  // 0..255, so every lookup stays inside its own curve.
  if (curves) {
    for (int i = 0; i < 256; ++i) {
      p->red_table[i] = curves[p->red_table[i]];
      p->green_table[i] = curves[256 + p->green_table[i]];
      p->blue_table[i] = curves[512 + p->blue_table[i]];
    }
  }
  // The settings are kept for PreviewTranslateColors, which uses them to decide where enhancement
  // reads from.
  p->mode = cmm->mode;
  p->brightness = cmm->brightness;
  p->contrast = cmm->contrast;
  p->saturation = cmm->saturation;
  p->red_offset = cmm->red_offset;
  p->green_offset = cmm->green_offset;
  p->blue_offset = cmm->blue_offset;
  p->enhance_level = level;
  p->layout = layout;
  return CM_OK;
}

int32_t PreviewTranslateColors(void* model, int32_t count, const uint8_t* src, uint8_t* dst, int32_t, void*) {
  if (!model) return CM_ERR_LOCK;
  const auto* p = static_cast<const PREVIEW_STRUCT*>(model);
  const int32_t step = p->pixel_bytes;
  // Here saturation works on the source values before the tables. PreviewTranslateColor applies it
  // after them.
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* px = src + static_cast<size_t>(i) * step;
    uint8_t* out = dst + static_cast<size_t>(i) * step;
    int32_t r = px[p->red_at], g = px[p->green_at], b = px[p->blue_at];
    saturate(p, r, g, b);
    out[p->red_at] = static_cast<uint8_t>(p->red_table[r]);
    out[p->green_at] = static_cast<uint8_t>(p->green_table[g]);
    out[p->blue_at] = static_cast<uint8_t>(p->blue_table[b]);
  }
  if (p->enhance_level == 0) return CM_OK;
  // Enhancement reads the translated pixels when any adjustment is set, and otherwise the source
  // pixels. In both cases it writes dst.
  const bool adjusted = p->brightness || p->contrast || p->saturation || p->red_offset || p->green_offset ||
                        p->blue_offset;
  return enhance(p, count, adjusted ? dst : src, dst);
}

int32_t PreviewTranslateColor(int32_t red, int32_t green, int32_t blue, int32_t* red_out, int32_t* green_out,
                              int32_t* blue_out, void* model) {
  if (!model) return CM_ERR_LOCK;
  // Unlike the run form, a single colour outside 0..255 is refused, because it indexes the tables
  // directly.
  if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255) return CM_ERR_PARAM;
  const auto* p = static_cast<const PREVIEW_STRUCT*>(model);
  int32_t r = p->red_table[red], g = p->green_table[green], b = p->blue_table[blue];
  saturate(p, r, g, b);
  *red_out = r;
  *green_out = g;
  *blue_out = b;
  // Unlocks the model's handle before returning and reports a failed unlock as the result.
  return MemUnlock(p->self_handle) != 0 ? CM_ERR_UNLOCK : CM_OK;
}

int32_t PreviewDelete(void* model) {
  // A null model counts as already deleted.
  if (!model) return CM_OK;
  void* handle = static_cast<PREVIEW_STRUCT*>(model)->self_handle;
  if (MemUnlock(handle) != 0) return CM_ERR_UNLOCK;
  if (MemFree(handle) != 0) return CM_ERR_FREE;
  return CM_OK;
}

// Acts only when one ink is strictly the largest. That ink drops by pct percent of its excess over
// the next largest, with a floor of 0. For c = 200, m = 120, y = 80 and pc = 50, c becomes 160.
// Ties change nothing.
void CcCMYReduce(int32_t* c, int32_t* m, int32_t* y, int32_t pc, int32_t pm, int32_t py) {
  auto lower = [](int32_t v, int32_t excess, int32_t pct) {
    const int32_t r = v - excess * pct / 100;
    return r < 0 ? 0 : r;
  };
  if (*c > *m && *c > *y)
    *c = lower(*c, *c - (*m > *y ? *m : *y), pc);
  else if (*m > *c && *m > *y)
    *m = lower(*m, *m - (*c > *y ? *c : *y), pm);
  else if (*y > *c && *y > *m)
    *y = lower(*y, *y - (*c > *m ? *c : *m), py);
}

// When one ink is strictly the smallest, the other two drop by pct percent of the gap between the
// smaller of them and it. For c = 40, m = 100, y = 160 and pc = 50: f = 30, so m = 70 and y = 130.
void CcRGBReduce(int32_t* c, int32_t* m, int32_t* y, int32_t pc, int32_t pm, int32_t py) {
  if (*c < *m && *c < *y) {
    const int32_t f = ((*m < *y ? *m : *y) - *c) * pc / 100;
    *m -= f, *y -= f;
  } else if (*m < *c && *m < *y) {
    const int32_t f = ((*c < *y ? *c : *y) - *m) * pm / 100;
    *c -= f, *y -= f;
  } else if (*y < *c && *y < *m) {
    const int32_t f = ((*c < *m ? *c : *m) - *y) * py / 100;
    *c -= f, *m -= f;
  }
  // Only the floor is clamped: both reductions only lower values.
  if (*c < 0) *c = 0;
  if (*m < 0) *m = 0;
  if (*y < 0) *y = 0;
}

void CcShift(int32_t* c, int32_t* m, int32_t* y, int32_t sc, int32_t sm, int32_t sy) {
  // Rounds d · s / 100 half away from zero. With d = 60: s = 25 gives 15, and s = -25 gives -15.
  auto amount = [](int32_t d, int32_t s) { return (d * s + (s < 0 ? -50 : 50)) / 100; };
  if (*c < *m && *c < *y) {
    const int32_t g = amount((*m < *y ? *m : *y) - *c, sc);
    // The sign of the shift picks the ink. A negative shift adds a negative amount to one ink; a
    // positive shift subtracts from the other. In both cases that ink is lowered.
    if (sc < 0)
      *y += g;
    else
      *m -= g;
  } else if (*m < *c && *m < *y) {
    const int32_t g = amount((*c < *y ? *c : *y) - *m, sm);
    if (sm < 0)
      *c += g;
    else
      *y -= g;
  } else if (*y < *c && *y < *m) {
    const int32_t g = amount((*c < *m ? *c : *m) - *y, sy);
    if (sy < 0)
      *m += g;
    else
      *c -= g;
  }
  *c = clamp255i(*c);
  *m = clamp255i(*m);
  *y = clamp255i(*y);
}

// Coefficients are in hundredths, so a diagonal of 100 leaves the inks unchanged. v is copied
// first, so every row works from the original three values; the +50 rounds a positive sum.
void CcMatrix(int32_t* c, int32_t* m, int32_t* y, const int16_t a[3][3]) {
  const int32_t v[3] = {*c, *m, *y};
  int32_t* out[3] = {c, m, y};
  for (int r = 0; r < 3; ++r)
    *out[r] = clamp255i((a[r][0] * v[0] + a[r][1] * v[1] + a[r][2] * v[2] + 50) / 100);
}

void CcTableAdjust(int32_t* c, int32_t* m, int32_t* y, const uint8_t neutral[256]) {
  // The minimum is taken once, before any channel changes, so each channel is mixed against the
  // same grey part.
  int32_t mn = *c < *m ? *c : *m;
  if (*y < mn) mn = *y;
  for (int32_t* v : {c, m, y}) {
    const int32_t x = *v;
    // Values outside a byte have no neutral entry; the corrections only pass bytes here.
    if (x <= 0 || x > 255) continue;
    *v = ((x - mn) * x + mn * neutral[x] + x / 2) / x;
  }
}

// The ink corrections of GRAPH pages as a pass of their own: every node's colour is corrected (its
// neutral part re-mapped first when the table has a neutral table) and translated through the table
// into a new one. A grey node the table keeps takes its stored composite grey back.
int32_t cmModify3DLutCMY(CM_STRUCT* cm) {
  LUT_STRUCT* lut = cm->lut;
  const int nx = lut->grid[0], ny = lut->grid[1], nz = lut->grid[2];
  const size_t channels = static_cast<size_t>(lut->channels);
  void* new_handle = nullptr;
  uint8_t* table = nullptr;
  // The new table is built beside the old one, so a failure leaves the LUT as it was.
  const int32_t alloc_rc = cmAllocLocked(cmTableBytes(lut), &new_handle, &table);
  if (alloc_rc != CM_OK) return alloc_rc;
  // Ink corrections run only on GRAPH pages without an override; other pages are just
  // re-translated.
  const bool correct = cm->cmm.doc_type == CM_DOC_GRAPH && cm->cmm.doc_override == 0;
  const bool restore_grey = lut->keep_grey == 1 && cm->grey_nodes_kept == 1;
  // One row of the grid at a time: nz nodes of four bytes, so nz may not exceed CM_MAX_NODES.
  uint8_t row[CM_MAX_NODES * 4];
  uint8_t* out = table;
  for (int x = 0; x < nx; ++x) {
    for (int y = 0; y < ny; ++y) {
      for (int z = 0; z < nz; ++z) {
        // Node values are inverted into ink amounts for the corrections, and inverted back when
        // the row is written.
        int32_t c = 255 - lut->nodes[0][x], m = 255 - lut->nodes[1][y], yy = 255 - lut->nodes[2][z];
        if (correct) {
          if (cm->has_neutral) CcTableAdjust(&c, &m, &yy, cm->neutral);
          CcCMYReduce(&c, &m, &yy, cm->cmy_reduce[0], cm->cmy_reduce[1], cm->cmy_reduce[2]);
          CcRGBReduce(&c, &m, &yy, cm->rgb_reduce[0], cm->rgb_reduce[1], cm->rgb_reduce[2]);
          CcShift(&c, &m, &yy, cm->shift[0], cm->shift[1], cm->shift[2]);
        }
        // Same byte order as preview layout 3: an unused first byte, then R, G, B.
        row[4 * z] = 0;
        row[4 * z + 1] = static_cast<uint8_t>(255 - c);
        row[4 * z + 2] = static_cast<uint8_t>(255 - m);
        row[4 * z + 3] = static_cast<uint8_t>(255 - yy);
      }
      // A failed translation frees the new table and keeps the old one.
      if (CmTranslateColors(cm, nz, row, out, 0, nullptr) != CM_OK) {
        freeModel(new_handle);
        return CM_ERR_TRANSLATE;
      }
      // On the diagonal x == y, node z = x is the grey node (x, x, x). It takes its stored
      // composite grey back.
      if (restore_grey && x == y && x < nz)
        std::memcpy(out + static_cast<size_t>(x) * channels, cm->grey_nodes + static_cast<size_t>(x) * channels,
                    channels);
      out += static_cast<size_t>(nz) * channels;
    }
  }
  // The old table is released only after every row has been translated.
  freeModel(lut->table_handle);
  lut->table_handle = new_handle;
  lut->table = table;
  return CM_OK;
}

int32_t cmModify3DLutRGB(CM_STRUCT* cm) {
  LUT_STRUCT* lut = cm->lut;
  // Changes go to a copy of the settings, so the colour handle's own settings stay as the user
  // gave them.
  CMM_INFO cmm = cm->cmm;
  const bool graph = cm->cmm.doc_type == CM_DOC_GRAPH && cm->cmm.doc_override == 0;
  if (graph) {
    cmm.saturation += cm->saturation_boost;
    // The boosted saturation is capped at 50, the limit PreviewNew accepts.
    if (cmm.saturation > 50) cmm.saturation = 50;
  }
  const int nx = lut->grid[0], ny = lut->grid[1], nz = lut->grid[2];
  const size_t channels = static_cast<size_t>(lut->channels);
  void* new_handle = nullptr;
  uint8_t* table = nullptr;
  const int32_t alloc_rc = cmAllocLocked(cmTableBytes(lut), &new_handle, &table);
  if (alloc_rc != CM_OK) return alloc_rc;
  const int32_t level = 0;
  void* model = nullptr;
  // Level 0 turns enhancement off. Layout 3 matches the rows built below.
  int32_t rc = PreviewNew(&cmm, &level, 3, &model);
  if (rc != CM_OK) {
    freeModel(new_handle);
    return rc;
  }

  uint8_t row[CM_MAX_NODES * 4];
  uint8_t* out = table;
  for (int x = 0; x < nx; ++x) {
    for (int y = 0; y < ny; ++y) {
      for (int z = 0; z < nz; ++z) {
        row[4 * z] = 0;
        row[4 * z + 1] = lut->nodes[0][x];
        row[4 * z + 2] = lut->nodes[1][y];
        row[4 * z + 3] = lut->nodes[2][z];
      }
      // The black and white nodes stay as the table has them.
      int first = 0, count = nz;
      // Node (0,0,0) and the last node of the last row are left out of the preview pass. Their row
      // entries reach the table translation unchanged.
      if (x == 0 && y == 0) first = 1, --count;
      if (x == nx - 1 && y == ny - 1) --count;
      // The preview translates the row in place.
      rc = PreviewTranslateColors(model, count, row + 4 * first, row + 4 * first, 0, nullptr);
      // The ink corrections follow the preview here unless the variant flag is set.
      if (rc == CM_OK && graph && !cm->variant.ink_pass_before_preview) {
        for (int z = 0; z < nz; ++z) {
          int32_t c = 255 - row[4 * z + 1], m = 255 - row[4 * z + 2], yy = 255 - row[4 * z + 3];
          CcCMYReduce(&c, &m, &yy, cm->cmy_reduce[0], cm->cmy_reduce[1], cm->cmy_reduce[2]);
          CcRGBReduce(&c, &m, &yy, cm->rgb_reduce[0], cm->rgb_reduce[1], cm->rgb_reduce[2]);
          CcShift(&c, &m, &yy, cm->shift[0], cm->shift[1], cm->shift[2]);
          row[4 * z + 1] = static_cast<uint8_t>(255 - c);
          row[4 * z + 2] = static_cast<uint8_t>(255 - m);
          row[4 * z + 3] = static_cast<uint8_t>(255 - yy);
        }
      }
      if (rc == CM_OK) rc = CmTranslateColors(cm, nz, row, out, 0, nullptr);
      // Any failure, the preview's included, is reported as CM_ERR_TRANSLATE after both the model
      // and the new table are released.
      if (rc != CM_OK) {
        PreviewDelete(model);
        freeModel(new_handle);
        return CM_ERR_TRANSLATE;
      }
      out += static_cast<size_t>(nz) * channels;
    }
  }
  PreviewDelete(model);
  freeModel(lut->table_handle);
  lut->table_handle = new_handle;
  lut->table = table;
  return CM_OK;
}

}  // extern "C"
