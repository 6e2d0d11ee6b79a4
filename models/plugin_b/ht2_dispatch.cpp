// The second-generation line dispatch: checks one line, widens a coarse source, and hands the line to
// the kernel that fits bits per dot, method, colour and resolution.
#include "ht2_engine.h"
#include "ht_internal.h"
#include "kernels/ht2_colour.h"
#include "ht_kernels.h"
#include "kernels/dither.h"
#include "kernels/mono_ed.h"

namespace plugin_b {
namespace {

int SelectTwoBit(const HT_INFO& info, int alt) {
  const long long h = info.h_res, v = info.v_res;
  const bool mono = info.colour == 0;
  const bool res2880 = h == 2880 && v == 720, res1440 = h == 1440 && v == 720;
  if (alt == 1) {
    // The alternate dot curve exists for the 2880x720 error-diffusion kernels alone.
    if (info.method != 1 || !res2880) return HT_ERR_METHOD;
    return mono ? HT2_KEdMono4x1_VD : HT2_K32Ed4x1c_VD;
  }
  if (info.method == 1) {
    if (res2880) return HT_ERR_METHOD;
    if (mono) {
      if (res1440) return HT2_KEdMono2x1_VD;
      if (v == 2 * h) return HT2_KEdMono1x2_VD;
      return HT2_KEdMono1x1_VD;
    }
    if (h == 2 * v) return HT2_K32Ed2x1c_VD;
    if (v == 2 * h) return HT2_K32Ed1x2c_VD;
    return HT2_K32Ed1x1c_VD;
  }
  if (info.method == 3) {
    if (mono) return v == 2 * h ? HT2_KDisMono1x2_VD : HT2_KDisMono_VD;
    return info.input_kind == 4 ? HT2_K32Dis1x1cCmyk_VD : HT2_K32Dis1x1c_VD;
  }
  return HT_ERR_METHOD;
}

int SelectOneBit(const HT_INFO& info) {
  const long long h = info.h_res, v = info.v_res;
  const bool mono = info.colour == 0;
  switch (info.method) {
    case 0: return mono ? HT2_KDisMonoBin : HT2_K32Bin1x1c;
    case 2: return HT_ERR_METHOD;
    case 3:
      if (mono) return HT2_KDisMono;
      return info.reserved1 == 0 || info.reserved1 == 2 ? HT2_K32Dis1x1c : HT2_K32Dis1x1cAlt;
    default: break;
  }
  const bool res1440 = h == 1440 && v == 720;
  if (mono) {
    if (v == 2 * h) return HT2_KHalftoneMono1x2;
    return res1440 ? HT2_KHalftoneMono2x1 : HT2_KHalftoneMono1x1;
  }
  // CMYK input and two source pixels a dot take the extended kernels.
  const bool extended = info.input_kind == 4 || info.hconv == -1;
  if (v == 2 * h) return HT2_K32Ed1x2c;
  if (res1440) return extended ? HT2_K32Ed2x1cEx : HT2_K32Ed2x1c;
  return extended ? HT2_K32Ed1x1cEx : HT2_K32Ed1x1c;
}

}  // namespace

int ht2_select_kernel(const HT2_STRUCT& ht) {
  return ht.ht_info.bits_per_dot == 2 ? SelectTwoBit(ht.ht_info, ht.alt_dot_curve) : SelectOneBit(ht.ht_info);
}

int halftone_line(void* handle, const HT2_KERNEL_TABLE& kernels, const unsigned char* src, unsigned char* dst,
                  unsigned long planeStride, int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y,
                  int reserved, const void* extra) {
  if (!handle) return HT_ERR_PARAM;
  auto* ht = static_cast<HT2_STRUCT*>(handle);
  // The sum is taken wide: a first dot near the top of the range must not wrap past the check.
  if (static_cast<unsigned long long>(x0) + width > static_cast<unsigned>(ht->ht_info.plane_width))
    return HT_ERR_RANGE;
  if (reserved != 0) return HT_ERR_RESERVED_INT;
  // Before the chain has ended the tables the kernels read do not exist yet.
  if (!ht2_ready(handle)) return HT_ERR_RESOURCE;
  if (ht->repl_factor != 1) {
    replicate_input_pixels(&ht->ht_info, ht->repl_factor, &ht->work_slots[HT2_SLOT_REPLICATION], src, width);
    src = static_cast<const unsigned char*>(ht->work_slots[HT2_SLOT_REPLICATION].ptr);
  }
  const int choice = ht2_select_kernel(*ht);
  if (choice == HT_ERR_METHOD) return HT_ERR_METHOD;
  const HalftoneKernel kernel = kernels.kernel[choice];
  if (!kernel) return HT_ERR_NO_KERNEL;
  return kernel(ht, src, dst, planeStride, firstDot, width, x0, lines, y, 0, extra);
}

int Halftone(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
             unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra) {
  return halftone_line(handle, ht2_kernels, src, dst, planeStride, firstDot, width, x0, lines, y, reserved, extra);
}

int KHalftoneMono1x1(void* state, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                     unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  auto* ht = static_cast<HT2_STRUCT*>(state);
  MONO1_VIEW v;
  v.levels = static_cast<const int16_t*>(ht->work_slots[HT2_SLOT_TABLE].ptr);
  v.err = static_cast<int32_t*>(ht->work_slots[HT2_SLOT_ERR_FIRST].ptr) + HT2_ERROR_MARGIN;
  v.matrix = static_cast<const uint16_t*>(ht->work_slots[HT2_SLOT_MATRIX].ptr);
  v.mat_w = ht->mat_w;
  v.mat_h = ht->mat_h;
  v.gain = static_cast<const int16_t*>(ht->work_slots[HT2_SLOT_GAIN].ptr);
  v.thr = static_cast<const int16_t*>(ht->work_slots[HT2_SLOT_ED_THRESH].ptr);
  v.t1 = ht->band_thr[0];
  v.t2 = ht->band_thr[1];
  v.hconv = ht->ht_info.hconv;
  v.plane_width = ht->ht_info.plane_width;
  v.last_y = &ht->last_y;
  v.last_x_end = &ht->last_x_end;
  return halftone_mono_1bit(v, src, dst, firstDot, width, x0, y, reserved, extra);
}

// Until the other second-generation kernels are built their lines are refused.
const HT2_KERNEL_TABLE ht2_kernels = []() constexpr {
  HT2_KERNEL_TABLE t{};
  t.kernel[HT2_KHalftoneMono1x1] = KHalftoneMono1x1;
  // Mono error diffusion, one and two bits per dot.
  t.kernel[HT2_KHalftoneMono2x1] = KHalftoneMono2x1;
  t.kernel[HT2_KHalftoneMono1x2] = KHalftoneMono1x2;
  t.kernel[HT2_KEdMono1x1_VD] = KEdMono1x1_VD;
  t.kernel[HT2_KEdMono2x1_VD] = KEdMono2x1_VD;
  t.kernel[HT2_KEdMono1x2_VD] = KEdMono1x2_VD;
  t.kernel[HT2_KEdMono4x1_VD] = KEdMono4x1_VD;
  // Matrix dither and bi-level.
  t.kernel[HT2_KDisMono] = KDisMono;
  t.kernel[HT2_KDisMonoBin] = KDisMono;
  t.kernel[HT2_KDisMono_VD] = KDisMono_VD;
  t.kernel[HT2_KDisMono1x2_VD] = KDisMono1x2_VD;
  t.kernel[HT2_K32Bin1x1c] = K32Bin1x1c;
  t.kernel[HT2_K32Dis1x1c] = K32Dis1x1c;
  t.kernel[HT2_K32Dis1x1cAlt] = K32Dis1x1cAlt;
  t.kernel[HT2_K32Dis1x1c_VD] = K32Dis1x1c_VD;
  t.kernel[HT2_K32Dis1x1cCmyk_VD] = K32Dis1x1cCmyk_VD;
  // Colour error diffusion: the two-bit bindings of the hybrid family and the one-bit members.
  t.kernel[HT2_K32Ed1x1c_VD] = K32EdSelect1x1_VD;
  t.kernel[HT2_K32Ed2x1c_VD] = K32EdSelect2x1_VD;
  t.kernel[HT2_K32Ed1x2c_VD] = K32EdSelect1x2_VD;
  t.kernel[HT2_K32Ed1x1c] = K32Ed1x1c;
  t.kernel[HT2_K32Ed2x1c] = K32Ed2x1c;
  t.kernel[HT2_K32Ed1x1cEx] = K32Ed1x1cEx;
  t.kernel[HT2_K32Ed2x1cEx] = K32Ed2x1cEx;
  t.kernel[HT2_K32Ed1x2c] = K32Ed1x2c;
  t.kernel[HT2_K32Ed4x1c_VD] = K32EdSelect4x1_VD;
  return t;
}();

}  // namespace plugin_b
