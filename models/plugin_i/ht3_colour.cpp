// The colour kernels with three dot sizes: one skeleton (source stepping, node rounding, look-up,
// smoothing, four matrix positions, output packing) over each member's ink decisions.
#include "ht3_colour.h"

#include <type_traits>

#include "ht_kernel_util.h"

namespace plugin_i {
namespace {

using namespace ht3c;

// Ink 3 by the 16-bit decision: its amount bands and what one dot counts.
template <class B, int32_t Unit>
struct Black {
  using Bands = B;
  // The amount one placed dot takes from the running error in wideStep; the 2880 kernel uses twice
  // the 1440 value.
  static constexpr int32_t kUnit = Unit;
};

// The caller must name the type that slot n actually holds.
template <class T>
T* SlotOf(HT3_STRUCT* s, int n) {
  return static_cast<T*>(s->work_slots[n].ptr);
}

// The returned pointer is HT3_ERROR_MARGIN entries into the slot, so that margin entries lie
// before entry 0 of the line.
int32_t* ErrLine(HT3_STRUCT* s, int n) { return SlotOf<int32_t>(s, n) + HT3_ERROR_MARGIN; }

// Medium selects whether the tables give medium dots. Ink2Matrix decides ink 2 by the matrix
// alone. PairAverage averages two source pixels when hconv is -1. Wide is void for a level ink 3,
// or Black<> for the 16-bit decision.
template <class Set, int D, bool Medium, bool Ink2Matrix, bool PairAverage, class Wide>
int ColourKernel(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned y) {
  auto* s = static_cast<HT3_STRUCT*>(handle);
  const HT_INFO& info = s->ht_info.base;
  // Returns the previous call's row and end, which clear_err_line compares with this call's to
  // reset each error line.
  const htk::PrevCall prev = htk::recordCall(&s->last_y, &s->last_x_end, y, x0, width);
  const unsigned planeWidth = static_cast<unsigned>(info.plane_width);
  int32_t* line[4];
  for (int k = 0; k < 4; ++k) {
    line[k] = ErrLine(s, HT3_SLOT_ERR_FIRST + k);
    clear_err_line(prev.y, static_cast<int>(y), prev.end, x0, planeWidth, line[k]);
  }

  PlanePacker out(dst, planeStride, firstDot);

  const NodeLookup grid(*s);

  // colMask works only when the matrix width is a power of two; for example, width 128 gives mask
  // 127, so x = 130 reads column 2.
  const uint32_t matW = static_cast<uint32_t>(s->mat_w), colMask = matW - 1;
  const uint16_t* row = SlotOf<uint16_t>(s, HT3_SLOT_MATRIX) + static_cast<size_t>(y % static_cast<uint32_t>(s->mat_h)) * matW;
  // nLast - value mirrors a matrix value, giving inks 0 and 3 positions different from inks 1 and
  // 2.
  const uint32_t nLast = static_cast<uint32_t>(s->mat_size) - 1u;
  const int32_t scale = info.hconv;
  // Without PairAverage, a scale of -1 advances one pixel per dot.
  const bool pairs = PairAverage && scale == -1;

  const InkTables tables(*s, Medium);
  htk::ErrCursor E0(line[0] + x0), E1(line[1] + x0), E2(line[2] + x0), E3(line[3] + x0);
  int32_t* wideE = line[3] + x0;
  int32_t h = 0;

  Sample previous = Sample::none();
  int32_t repeat = 0;

  for (unsigned i = 0; i < width; ++i) {
    const uint32_t x = x0 + i;
    const uint32_t c = x & colMask;
    // K reads the mirrored column; for example, with width 128, column 2 gives K from column 125.
    const uint32_t L = row[c], K = row[colMask - c];
    // t is the value with bit 0 cleared and serves as both node dither and modulation index. Bit 0
    // decides the smoothing rounding and the alternate tap.
    const uint32_t t = L & 0xFEu;
    const int32_t J = ed_mod_tbl[t];
    const uint32_t b0 = L & 1u;

    unsigned s0, s1, s2;
    if (pairs) {
      const unsigned a0 = src[0], a1 = src[1], a2 = src[2], c0 = src[3], c1 = src[4], c2 = src[5];
      src += 6;
      // If either pixel is black on all three bytes, the dot is 0. Otherwise each byte is the
      // rounded mean; for example, 10 and 13 give 12.
      if (a0 + a1 + a2 == 0 || c0 + c1 + c2 == 0) {
        s0 = s1 = s2 = 0;
      } else {
        s0 = (a0 + c0 + 1) >> 1, s1 = (a1 + c1 + 1) >> 1, s2 = (a2 + c2 + 1) >> 1;
      }
    } else {
      s0 = src[0], s1 = src[1], s2 = src[2];
      // A pixel serves scale + 1 dots; for example, with scale 1, dots 0 and 1 share a pixel
      // before src moves on.
      if (++repeat > scale) {
        src += 3;
        repeat = 0;
      }
    }

    Sample a = grid.at(s0, s1, s2, t);
    smooth(a, previous, b0);
    // The smoothed sample becomes the next dot's neighbour, so the averaging carries along the
    // row.
    previous = a;

    const unsigned v0 = a.a.ink(0), v1 = a.a.ink(1), v2 = a.a.ink(2), v3 = a.a.ink(3);
    const bool odd = b0 != 0;
    unsigned code0, code1, code2, code3;
    if (v0 == 0) {
      E0.drop();
      code0 = kNone;
    } else {
      // Each ink uses its own matrix position, and inks 1 and 2 use the opposite sign of J. Ink 1
      // also takes the other tap.
      code0 = inkStep<Set, D>(tables, E0, v0, nLast - L, J, odd);
    }
    if (v1 == 0) {
      E1.drop();
      code1 = kNone;
    } else {
      code1 = inkStep<Set, D>(tables, E1, v1, L, -J, !odd);
    }
    if constexpr (Ink2Matrix) {
      // By the matrix alone; the line is not used.
      code2 = K < s->level_pair[v2].scaled_sum ? (K < tables.level[v2].TL ? kLarge : kSmall) : kNone;
    } else {
      if (v2 == 0) {
        E2.drop();
        code2 = kNone;
      } else {
        code2 = inkStep<Set, D>(tables, E2, v2, K, -J, odd);
      }
    }
    if constexpr (std::is_void<Wide>::value) {
      if (v3 == 0) {
        E3.drop();
        code3 = kNone;
      } else {
        code3 = inkStep<Set, D>(tables, E3, v3, nLast - K, -J, odd);
      }
    } else {
      // h carries ink 3's running error from dot to dot and starts at 0 on each call.
      code3 = wideStep<typename Wide::Bands, Wide::kUnit>(*s, wideE, h, v3, nLast - K, J);
      ++wideE;
    }

    out.put(code0 | code1 << 8 | code2 << 16 | code3 << 24);
  }
  // Only the cursors the kernel used are flushed.
  out.finish();
  E0.flush();
  E1.flush();
  if constexpr (!Ink2Matrix) E2.flush();
  if constexpr (std::is_void<Wide>::value) E3.flush();
  return HT_OK;
}

}  // namespace

int edcolor_2bit(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  // Bands1x1, with medium dots.
  return ColourKernel<ht3f::Bands1x1, 255, true, false, false, void>(ht, src, dst, planeStride, firstDot, width, x0, y);
}

int edcolor_360(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  // No medium dots; ink 2 is decided by the matrix alone.
  return ColourKernel<ht3f::Bands1x1, 255, false, true, false, void>(ht, src, dst, planeStride, firstDot, width, x0, y);
}

int edcolor_360x720(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                    unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  // Bands1x2; pixel pairs are averaged when hconv is -1.
  return ColourKernel<ht3f::Bands1x2, 255, false, false, true, void>(ht, src, dst, planeStride, firstDot, width, x0, y);
}

int edcolor_1440x720(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                     int firstDot, unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  // Ink 3 takes the 16-bit decision with unit 65535.
  return ColourKernel<ht3f::Bands2x1Colour, 255, true, false, false, Black<ht3f::Bands2x1, 65535>>(ht, src, dst, planeStride, firstDot, width, x0, y);
}

int edcolor_2880x720(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                     int firstDot, unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  // The dot value and ink 3's unit are double those of the 1440 kernel.
  return ColourKernel<ht3f::Bands4x1Colour, 510, true, false, false, Black<ht3f::Bands4x1, 131070>>(ht, src, dst, planeStride, firstDot, width, x0, y);
}

}  // namespace plugin_i
