// The line dispatch: checks one line, widens a coarse source, and hands the line to the kernel that
// fits the job's bits per dot, colour and resolution.
#include "ht_internal.h"
#include "ht_kernels.h"

extern "C" {

int ht_select_kernel(const HT_STRUCT* ht) {
  const HT_INFO& info = ht->ht_info;
  const long long h = info.h_res, v = info.v_res;
  const bool colour = info.colour != 0;
  if (info.bits_per_dot == 2) {
    int slot;
    if (h == 1440 && v == 720)
      slot = ht->alt_dot_curve != 0 ? HT_KERNEL_MONO2_1440X720_ALT : HT_KERNEL_MONO2_1440X720;
    else if (h == 2880 && v == 720)
      slot = HT_KERNEL_MONO2_2880X720;
    else if (2 * h == v)
      slot = HT_KERNEL_MONO2_V_TWICE_H;
    else
      slot = HT_KERNEL_MONO2_OTHER;
    return colour ? slot + (HT_KERNEL_COLOUR2_1440X720 - HT_KERNEL_MONO2_1440X720) : slot;
  }
  const bool res360x120 = h == 360 && v == 120;
  if (colour) return res360x120 ? HT_KERNEL_COLOUR1_360X120 : HT_KERNEL_COLOUR1_OTHER;
  return res360x120 ? HT_KERNEL_MONO1_360X120 : HT_KERNEL_MONO1_OTHER;
}

int Halftone(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
             unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra) {
  if (!handle) return HT_ERR_PARAM;
  auto* ht = static_cast<HT_STRUCT*>(handle);
  // The sum is taken wide: a first dot near the top of the range must not wrap past the check.
  if (static_cast<unsigned long long>(x0) + width > static_cast<unsigned>(ht->ht_info.plane_width))
    return HT_ERR_RANGE;
  if (reserved != 0) return HT_ERR_RESERVED_INT;
  const HT_ENGINE* engine = reinterpret_cast<const HT_ENGINE*>(handle);
  // Before the chain has ended the tables the kernels read do not exist yet.
  if (!engine->ready) return HT_ERR_RESOURCE;
  const HalftoneKernel kernel = engine->kernels->kernel[ht_select_kernel(ht)];
  if (!kernel) return HT_ERR_NO_KERNEL;
  if (ht->repl_factor != 1) {
    replicate_input_pixels(&ht->ht_info, ht->repl_factor, &ht->work_slots[HT_SLOT_REPLICATION], src, width);
    src = static_cast<const unsigned char*>(ht->work_slots[HT_SLOT_REPLICATION].ptr);
  }
  return kernel(ht, src, dst, planeStride, firstDot, width, x0, lines, y, 0, extra);
}

}  // extern "C"
