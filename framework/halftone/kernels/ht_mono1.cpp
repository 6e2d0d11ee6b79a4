// One-bit mono error diffusion: the general kernel and the 360x120 kernel. Both keep one error line with
// the sixteen-line reset and differ in their filters.
#include "ht_kernel_util.h"

namespace {
using namespace htk;

// Filters of the general kernel: above T1 the same filter with or without a dot.
struct General {
  // The gain table is read as unsigned 16-bit here, so a stored -1 counts as 65535. The 360x120
  // variant reads the same table signed.
  static int32_t gain(const int16_t* g, unsigned L) { return static_cast<uint16_t>(g[L]); }
  // The T1 test comes first, so above T1 a dot and no dot spread with the same filter. Only at or
  // below T1 does the dot decide, and then T2 chooses among the dot filters.
  static void spread(const MONO1_VIEW& v, int L, bool dot, ErrCursor& E, int32_t e, bool odd) {
    if (L > v.t1) {
      apply<Reach2Carry4>(E, e, odd);
    } else if (!dot) {
      apply<Reach2Back>(E, e, odd);
    } else if (L > v.t2) {
      apply<Reach5Switched>(E, e, odd);
    } else {
      apply<Reach7Carry3>(E, e, odd);
    }
  }
};

// Filters of the 360x120 kernel.
struct Mono360x120 {
  static int32_t gain(const int16_t* g, unsigned L) { return g[L]; }
  static void spread(const MONO1_VIEW& v, int L, bool dot, ErrCursor& E, int32_t e, bool odd) {
    // Here the no-dot test comes first, so no dot takes the switched reach-3 filter at any level.
    // The bands then choose only among the dot filters.
    if (!dot) {
      apply<Reach3Switched>(E, e, odd);
    } else if (L > v.t1) {
      apply<Reach7>(E, e, odd);
    } else if (L > v.t2) {
      apply<Reach10>(E, e, odd);
    } else {
      apply<Reach14Carry1>(E, e, odd);
    }
  }
};

template <class Variant>
int runMono1(const MONO1_VIEW& v, const unsigned char* src, unsigned char* dst, int firstDot, unsigned width,
             unsigned x0, unsigned y, int reserved, const void* extra) {
  // The status is tested before recordCall, so a rejected call leaves last_y, last_x_end and the
  // error line unchanged.
  const int st = monoStatus(x0, width, v.plane_width, reserved, extra);
  if (st != HT_OK) return st;
  // recordCall hands back last_y and last_x_end as they were before this call, and
  // clear_err_line16 needs exactly those values.
  const PrevCall prev = recordCall(v.last_y, v.last_x_end, y, x0, width);
  clear_err_line16(prev.y, y, prev.end, x0, static_cast<unsigned>(v.plane_width), v.err);

  // Locals, so that stores into the error line cannot be taken for changes to them.
  const MONO1_VIEW view = v;
  const int16_t* const levels = view.levels;
  const int16_t* const thr = view.thr;
  const int16_t* const gain = view.gain;
  const int hconv = view.hconv;
  // The row is y modulo mat_h, and the column is a mask because mat_w is a power of two. With
  // mat_w 64 the mask is 63, so x 130 reads column 2.
  const uint16_t* const row = view.matrix + static_cast<size_t>(y % static_cast<unsigned>(view.mat_h)) *
                                                static_cast<unsigned>(view.mat_w);
  const unsigned colMask = static_cast<unsigned>(view.mat_w) - 1;
  Packer<1> out(dst, firstDot);
  ErrCursor E(v.err + x0);
  unsigned grey = 0;
  for (unsigned i = 0; i < width; ++i) {
    // With hconv 1 a byte is read only on even i and reused on the following odd dot, so a width
    // of 5 reads 3 bytes.
    if (hconv == 1) {
      if ((i & 1) == 0) grey = *src++;
    } else if (hconv == -1) {
      grey = src[0] < src[1] ? src[0] : src[1];
      src += 2;
    } else {
      grey = *src++;
    }
    const int L = levels[grey];
    // Level 0 takes no matrix entry and no decision, and leaves the dot clear.
    if (L == 0) {
      E.drop();
    } else {
      const unsigned M = row[(x0 + i) & colMask];
      // The low 8 bits of the level index the threshold and gain tables, while the band tests use
      // the full L.
      const unsigned li = static_cast<uint8_t>(L);
      const int32_t val = L + levelTruncated(E.cur);
      // Worked example: L 100 plus a truncated error of 20 gives val 120. Against a threshold of
      // 128 with modulation 0 there is no dot, and all 120 is spread.
      const bool dot = val >= thr[li] + modFull(M & 0xFE);
      const int32_t e = dot ? val - Variant::gain(gain, li) : val;
      Variant::spread(view, L, dot, E, e, (M & 1) != 0);
      if (dot) out.put(0xFF);
    }
    out.next();
  }
  // Both finish and flush run after the loop, so the trailing bits and the held error entries are
  // settled only at the end.
  out.finish();
  E.flush();
  return HT_OK;
}

}  // namespace

MONO1_VIEW mono1_view(HT_STRUCT* s) {
  MONO1_VIEW v;
  v.levels = slot<const int16_t>(s, HT_SLOT_TABLE);
  v.err = errLine(s, HT_SLOT_ERR_FIRST);
  v.matrix = slot<const uint16_t>(s, HT_SLOT_MATRIX);
  v.mat_w = s->mat_w;
  v.mat_h = s->mat_h;
  v.gain = slot<const int16_t>(s, HT_SLOT_DOT_GAIN);
  v.thr = slot<const int16_t>(s, HT_SLOT_ED_THRESH);
  v.t1 = s->band_thr[0];
  v.t2 = s->band_thr[1];
  v.hconv = s->ht_info.hconv;
  v.plane_width = s->ht_info.plane_width;
  // These fields point into the state, so recordCall updates the state's own last_y and
  // last_x_end.
  v.last_y = &s->last_y;
  v.last_x_end = &s->last_x_end;
  return v;
}

int halftone_mono_1bit(const MONO1_VIEW& v, const unsigned char* src, unsigned char* dst, int firstDot,
                       unsigned width, unsigned x0, unsigned y, int reserved, const void* extra) {
  return runMono1<General>(v, src, dst, firstDot, width, x0, y, reserved, extra);
}

// A single one-bit plane is written, so the plane stride and line count are not read.
int KHalftoneMono1x1(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                     unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  return runMono1<General>(mono1_view(state(ht)), src, dst, firstDot, width, x0, y, reserved, extra);
}

int KHalftoneMono3x1(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                     unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  return runMono1<Mono360x120>(mono1_view(state(ht)), src, dst, firstDot, width, x0, y, reserved, extra);
}
