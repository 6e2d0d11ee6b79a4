// plugin_g's kernel set on the framework's halftone engine.
#include "halftone.h"
#include "ht_kernel_util.h"
#include "plugin_g.h"

namespace plugin_g {
namespace {
using namespace htk;

// Level of a grey value: 255 - g, whatever the state's level table holds.
struct InverseGrey {
  int16_t level[256];
  constexpr InverseGrey() : level() {
    for (int g = 0; g < 256; ++g) level[g] = static_cast<int16_t>(255 - g);
  }
};
constexpr InverseGrey kInverseGrey;

}  // namespace

// One-bit mono for 360 x 120: every dot decided on its own against the error-diffusion threshold of its
// level and the matrix modulation; nothing is diffused and no error line is read, written or reset.
int KThresholdMono3x1(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                      unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  HT_STRUCT* const s = state(ht);
  const int st = monoStatus(x0, width, s->ht_info.plane_width, reserved, extra);
  if (st != HT_OK) return st;
  recordCall(&s->last_y, &s->last_x_end, y, x0, width);
  const int16_t* const thr = slot<const int16_t>(s, HT_SLOT_ED_THRESH);
  const uint16_t* const row = matrixRow(s, y);
  const unsigned colMask = static_cast<unsigned>(s->mat_w) - 1;
  const int hconv = s->ht_info.hconv;
  Packer<1> out(dst, firstDot);
  unsigned grey = 0;
  for (unsigned i = 0; i < width; ++i) {
    if (hconv == 1) {
      if ((i & 1) == 0) grey = *src++;
    } else if (hconv == -1) {
      grey = src[0] < src[1] ? src[0] : src[1];
      src += 2;
    } else {
      grey = *src++;
    }
    const int L = 255 - static_cast<int>(grey);
    if (L > 0 && L >= thr[L] + modFull(row[(x0 + i) & colMask] & 0xFEu)) out.put(0xFF);
    out.next();
  }
  out.finish();
  return HT_OK;
}

// One-bit mono error diffusion with the level taken as 255 - g.
int KHalftoneMono1x1(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                     unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  MONO1_VIEW v = mono1_view(state(ht));
  v.levels = kInverseGrey.level;
  return halftone_mono_1bit(v, src, dst, firstDot, width, x0, y, reserved, extra);
}

// The 1440 x 720 alternate-curve slots hold the kernels of a clear flag.
extern const HT_KERNEL_TABLE kernels = {
    {
        KHalftoneMono2x1_VD, KHalftoneMono2x1_VD, KHalftoneMono4x1_VD, KHalftoneMono1x2_VD, KHalftoneMono1x1_VD,
        K32Ht2x1c_VD,        K32Ht2x1c_VD,        K32Ht4x1c_VD,        K32Ht1x2c_VD,        K32Ht1x1c_VD,
        K32Ht3x1c,           K32Ht1x1c,           KThresholdMono3x1,   KHalftoneMono1x1,
    },
    true,
};
}  // namespace plugin_g
