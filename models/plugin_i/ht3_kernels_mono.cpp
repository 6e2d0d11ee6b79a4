// plugin_i's mono kernels. Two families, by the layout of the level table:
// - dithered level tables: the matrix places large and medium dots, error diffusion (1/32 level) only the
//   small dot; two bits per dot;
// - 16-bit amount records: a running error of the current dot and power-of-two filters; one bit per dot,
//   or two with the large dot placed by the matrix.
// Both families walk one error line (slot 1) and keep no state between calls beyond it, last_y and
// last_x_end.
#include <cstdint>

#include "ht3_engine.h"
#include "ht3_filters.h"
#include "ht_kernel_util.h"
#include "ht_kernels.h"

namespace plugin_i {
namespace {

using htk::ErrCursor;

struct Line {
  int32_t* err;             // entry of dot 0
  const uint16_t* row;      // matrix row of this line
  unsigned colMask;
};

// The frame every call shares: the call recorded, the stale part of the error line cleared, the matrix
// row found.
Line beginLine(HT3_STRUCT* s, unsigned x0, unsigned width, unsigned y) {
  int32_t* err = static_cast<int32_t*>(s->work_slots[HT3_SLOT_ERR_FIRST].ptr) + HT3_ERROR_MARGIN;
  const htk::PrevCall prev = htk::recordCall(&s->last_y, &s->last_x_end, y, x0, width);
  clear_err_line(prev.y, static_cast<int>(y), prev.end, x0, static_cast<unsigned>(s->ht_info.base.plane_width),
                 err);
  const auto* matrix = static_cast<const uint16_t*>(s->work_slots[HT3_SLOT_MATRIX].ptr);
  const unsigned w = static_cast<unsigned>(s->mat_w), h = static_cast<unsigned>(s->mat_h);
  return {err, matrix + static_cast<size_t>(y % h) * w, w - 1};
}

// Each source pixel serves scale + 1 dots; a scale below 0 serves one.
struct Repeat {
  int scale;
  int count = 0;
  HTK_INLINE unsigned take(const unsigned char*& src) {
    const unsigned v = *src;
    if (++count > scale) {
      count = 0;
      ++src;
    }
    return v;
  }
};

// The s = 0 case of the dithered kernels: the error at x stays for the next line, the carry waits for the
// next entry written.
HTK_INLINE void passOn(ErrCursor& E) {
  E.E[0] = E.cur;
  E.cur = E.E[1];
  ++E.E;
}

// Dithered level tables; the switched form of a filter is taken on odd matrix values.
template <class Bands>
int edmono_1byte(void* ht, const unsigned char* src, unsigned char* dst, int firstDot, unsigned width, unsigned x0,
                 unsigned y) {
  auto* s = static_cast<HT3_STRUCT*>(ht);
  const Line ln = beginLine(s, x0, width, y);
  const auto* levels = static_cast<const int16_t*>(s->work_slots[HT3_SLOT_TABLE].ptr);
  const unsigned rows = levels[0] > 0 ? static_cast<unsigned>(levels[0]) : 1u;
  const int scale = s->ht_info.base.hconv;
  htk::Packer<2> out(dst, firstDot);
  ErrCursor E(ln.err + x0);
  Repeat rep{scale};
  for (unsigned x = x0, end = x0 + width; x < end; ++x) {
    unsigned in;
    if (scale < 0) {
      in = (src[0] + src[1] + 1u) >> 1;
      src += 2;
    } else {
      in = rep.take(src);
    }
    if (in == 255) {
      E.drop();
      out.next();
      continue;
    }
    const unsigned j = ln.row[x & ln.colMask];
    const unsigned d = ln.row[(x + 24) & ln.colMask] % rows;
    const unsigned lvl = static_cast<unsigned>(levels[in + d + 1]) & 0xFFu;
    const unsigned sum = s->level_pair[lvl].ed_sum;
    const uint32_t bounds = s->mat_bounds[lvl];
    const unsigned lo = bounds & 0xFFFFu, hi = bounds >> 16;
    if (sum == 0) {
      out.put(j < lo ? htk::kLarge : j < hi ? htk::kMedium : htk::kNone);
      passOn(E);
    } else {
      const bool sw = (j & 1u) != 0;
      const int32_t e = static_cast<int32_t>(sum) + htk::levelRounded(E.cur);
      if (j < lo) {
        out.put(htk::kLarge);
        Bands::dot(E, e - 255, sw);
      } else if (j < hi) {
        out.put(htk::kMedium);
        Bands::dot(E, e - 255, sw);
      } else if (e >= s->ed_thresh[sum] - ed_mod_tbl[j & 0xFEu]) {
        out.put(htk::kSmall);
        Bands::small(sum, E, e - 255, sw);
      } else {
        Bands::none(sum, E, e, sw);
      }
    }
    out.next();
  }
  E.flush();
  out.finish();
  return 0;
}

// 16-bit amount records. Bits 1: a dot or none; bits 2: the matrix places large dots, error diffusion
// medium ones. Unit: the amount of one dot.
template <int Bits, class Bands, int32_t Unit>
int edmono_2byte(void* ht, const unsigned char* src, unsigned char* dst, int firstDot, unsigned width, unsigned x0,
                 unsigned y) {
  auto* s = static_cast<HT3_STRUCT*>(ht);
  const Line ln = beginLine(s, x0, width, y);
  const auto* recs = static_cast<const HT3_MONO_LEVEL*>(s->work_slots[HT3_SLOT_TABLE].ptr);
  constexpr unsigned kDot = Bits == 1 ? 0xFFu : htk::kMedium;
  htk::Packer<Bits> out(dst, firstDot);
  int32_t* e = ln.err + x0;
  int32_t h = 0;  // the error of the current dot; the entry of the first dot is never read
  Repeat rep{s->ht_info.base.hconv};
  for (unsigned x = x0, end = x0 + width; x < end; ++x, ++e) {
    const HT3_MONO_LEVEL rec = recs[rep.take(src)];
    const unsigned j = ln.row[x & ln.colMask];
    const bool large = Bits == 2 && j < static_cast<uint32_t>(rec.value);
    if (rec.packed == 0) {
      // No error-diffused part: h and the line stay as they are.
      if (large) out.put(htk::kLarge);
    } else {
      const uint32_t b = rec.packed & 0xFFFFu;
      const int32_t o = static_cast<int16_t>(rec.packed >> 16);
      const int32_t T = htk::sumWrap(h, b);
      if (large) {
        out.put(htk::kLarge);
        h = Bands::large(b, e, htk::sumWrap(T, static_cast<uint32_t>(-Unit)));
      } else if (htk::sumWrap(h, static_cast<uint32_t>(o)) < ed_mod_tbl[j & 0xFEu] * 256) {
        h = Bands::none(b, e, T);
      } else {
        out.put(kDot);
        h = Bands::dot(b, e, htk::sumWrap(T, static_cast<uint32_t>(-Unit)));
      }
    }
    out.next();
  }
  out.finish();
  return 0;
}

}  // namespace

#define HT3_MONO_KERNEL(Name, ...)                                                                            \
  int Name(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot, unsigned width, \
           unsigned x0, unsigned, unsigned y, int, const void*) {                                             \
    return __VA_ARGS__(ht, src, dst, firstDot, width, x0, y);                                                 \
  }

HT3_MONO_KERNEL(edmono_1byte_1x1, edmono_1byte<ht3f::Bands1x1>)
HT3_MONO_KERNEL(edmono_1byte_1x2, edmono_1byte<ht3f::Bands1x2>)
HT3_MONO_KERNEL(edmono_2byte_1bit_2x1, edmono_2byte<1, ht3f::Bands2x1, 65535>)
HT3_MONO_KERNEL(edmono_2byte_1bit, edmono_2byte<1, ht3f::Bands2Other, 65535>)
HT3_MONO_KERNEL(edmono_2byte_2x1, edmono_2byte<2, ht3f::Bands2x1, 65535>)
HT3_MONO_KERNEL(edmono_2byte_4x1, edmono_2byte<2, ht3f::Bands4x1, 131070>)

#undef HT3_MONO_KERNEL

}  // namespace plugin_i
