// The third-generation line dispatch: checks the call and hands it unchanged to the one kernel that fits
// the bits per dot, colour mode, level format and resolution pair. Pixels are not replicated here: the
// kernels read the scale code themselves.
#include "ht3_colour.h"
#include "ht3_engine.h"

namespace plugin_i {

namespace {
constexpr HT3_KERNEL_TABLE BuiltKernels() {
  HT3_KERNEL_TABLE t{};
  t.kernel[HT3_edmono_1byte_1x1] = edmono_1byte_1x1;
  t.kernel[HT3_edmono_1byte_1x2] = edmono_1byte_1x2;
  t.kernel[HT3_edmono_2byte_1bit_2x1] = edmono_2byte_1bit_2x1;
  t.kernel[HT3_edmono_2byte_1bit] = edmono_2byte_1bit;
  t.kernel[HT3_edmono_2byte_2x1] = edmono_2byte_2x1;
  t.kernel[HT3_edmono_2byte_4x1] = edmono_2byte_4x1;
  t.kernel[HT3_mcdr_11] = mcdr_11;
  t.kernel[HT3_mcdr_12] = mcdr_12;
  t.kernel[HT3_edcolor_2bit] = edcolor_2bit;
  t.kernel[HT3_edcolor_360] = edcolor_360;
  t.kernel[HT3_edcolor_360x720] = edcolor_360x720;
  t.kernel[HT3_edcolor_1440x720] = edcolor_1440x720;
  t.kernel[HT3_edcolor_2880x720] = edcolor_2880x720;
  return t;
}
}  // namespace

const HT3_KERNEL_TABLE ht3_kernels = BuiltKernels();

int ht3_select_kernel(const HT3_STRUCT& ht) {
  const HT_INFO& info = ht.ht_info.base;
  const long long h = info.h_res, v = info.v_res;
  const bool mono = info.colour == 0;
  if (info.bits_per_dot == 18) {
    if (mono) return HT_ERR_METHOD;
    return 2 * h == v ? HT3_mcdr_12 : HT3_mcdr_11;
  }
  if (info.bits_per_dot == 2) {
    if (!mono) {
      if (h == 1440 && v == 720) return HT3_edcolor_1440x720;
      if (h == 360 && (v == 180 || v == 360)) return HT3_edcolor_360;
      if (h == 360 && v == 720) return HT3_edcolor_360x720;
      if (h == 2880 && v == 720) return HT3_edcolor_2880x720;
      return HT3_edcolor_2bit;
    }
    if (ht.level_format == HT3_LEVELS_DITHERED) {
      if (h == v) return HT3_edmono_1byte_1x1;
      if (2 * h == v) return HT3_edmono_1byte_1x2;
      if (h == 2 * v) return HT3_edmono_1byte_1x1;
      return HT_ERR_METHOD;
    }
    if (ht.level_format == HT3_LEVELS_V2) {
      if (h == 2 * v) return HT3_edmono_2byte_2x1;
      if (h == 4 * v) return HT3_edmono_2byte_4x1;
    }
    return HT_ERR_METHOD;
  }
  if (!mono || ht.level_format != HT3_LEVELS_V2) return HT_ERR_METHOD;
  return h == 2 * v ? HT3_edmono_2byte_1bit_2x1 : HT3_edmono_2byte_1bit;
}

int halftone_line(void* handle, const HT3_KERNEL_TABLE& kernels, const unsigned char* src, unsigned char* dst,
                  unsigned long planeStride, int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y,
                  int reserved, const void* extra) {
  if (!handle) return HT_ERR_PARAM;
  auto* ht = static_cast<HT3_STRUCT*>(handle);
  // Taken wide, so a first dot near the top of the range cannot wrap past the check.
  if (static_cast<unsigned long long>(x0) + width > static_cast<uint32_t>(ht->ht_info.base.plane_width))
    return HT_ERR_RANGE;
  if (reserved != 0) return HT_ERR_RESERVED_INT;
  // Before the chain has ended the tables the kernels read do not exist yet.
  if (!ht3_ready(handle)) return HT_ERR_RESOURCE;
  const int choice = ht3_select_kernel(*ht);
  if (choice == HT_ERR_METHOD) return HT_ERR_METHOD;
  const HalftoneKernel kernel = kernels.kernel[choice];
  if (!kernel) return HT_ERR_NO_KERNEL;
  return kernel(ht, src, dst, planeStride, firstDot, width, x0, lines, y, reserved, extra);
}

int Halftone(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
             unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra) {
  return halftone_line(handle, ht3_kernels, src, dst, planeStride, firstDot, width, x0, lines, y, reserved, extra);
}

}  // namespace plugin_i
