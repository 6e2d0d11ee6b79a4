// Two-bit mono error diffusion: one frame (every-line reset of the large-, medium- and small-dot error
// lines, dithered level, dot amounts) and one cascade per resolution family.
#include "ht_kernel_util.h"

namespace {
using namespace htk;

// Cascade with the full-strength modulation and dot value 255.
template <class Choice>
struct Cascade255 {
  Choice choice;
  unsigned operator()(Lines3& ln, unsigned aL, unsigned aM, unsigned aS, unsigned M, const int16_t* thr) const {
    return cascade<255>(choice, ln, aL, aM, aS, modFull(M & 0xFE), (M & 1) != 0, thr);
  }
};

// The alternate-curve step: half-strength modulation, dot value 510 (the step of ed_func_l2x1, inline).
struct CascadeL2x1 {
  unsigned operator()(Lines3& ln, unsigned aL, unsigned aM, unsigned aS, unsigned M, const int16_t* thr) const {
    return cascade<510>(ChoiceL2x1{}, ln, aL, aM, aS, ed_mod_tbl_l2x1[M & 0xFE], (M & 1) != 0, thr);
  }
};

// PairSource: with hconv -1 two grey bytes feed one dot (the darker counts), and a complementary pair at
// level 0 prints a small dot.
template <bool PairSource, class Decide>
int runMono2(void* ht, const unsigned char* src, unsigned char* dst, int firstDot, unsigned width, unsigned x0,
             unsigned y, int reserved, const void* extra, const Decide& decideArg) {
  const Decide decide = decideArg;  // a local copy: error-line stores cannot alias its band bounds
  HT_STRUCT* s = state(ht);
  const unsigned planeWidth = static_cast<unsigned>(s->ht_info.plane_width);
  const int st = monoStatus(x0, width, s->ht_info.plane_width, reserved, extra);
  if (st != HT_OK) return st;
  const PrevCall prev = recordCall(&s->last_y, &s->last_x_end, y, x0, width);
  int32_t* base[3];
  for (int k = 0; k < 3; ++k) {
    base[k] = errLine(s, HT_SLOT_ERR_FIRST + k);
    clear_err_line(prev.y, static_cast<int>(y), prev.end, x0, planeWidth, base[k]);
  }
  Lines3 ln{ErrCursor(base[0] + x0), ErrCursor(base[1] + x0), ErrCursor(base[2] + x0)};

  const int16_t* levels = slot<const int16_t>(s, HT_SLOT_TABLE);
  const unsigned rows = levels[0] > 0 ? static_cast<unsigned>(levels[0]) : 1u;
  const int16_t* thr = slot<const int16_t>(s, HT_SLOT_ED_THRESH);
  const uint16_t* row = matrixRow(s, y);
  const unsigned colMask = static_cast<unsigned>(s->mat_w) - 1;
  // The dither offset of each column of this matrix row, worked out once per call rather than by a
  // division per dot. Matrices are at most 256 wide; a wider one is divided per dot.
  uint16_t offsets[256];
  const bool tabled = colMask < 256;
  if (tabled)
    for (unsigned c = 0; c <= colMask; ++c) offsets[c] = static_cast<uint16_t>(row[c] % rows);
  const int hconv = s->ht_info.hconv;
  const uint8_t(*ratio)[3] = s->dot_ratio;
  Packer<2> out(dst, firstDot);
  unsigned grey = 0;
  bool complementary = false;
  for (unsigned i = 0; i < width; ++i) {
    if (hconv == 1) {
      if ((i & 1) == 0) grey = *src++;
    } else if (PairSource && hconv == -1) {
      grey = src[0] < src[1] ? src[0] : src[1];
      complementary = (src[0] ^ src[1]) == 0xFF;
      src += 2;
    } else {
      grey = *src++;
    }
    if (grey == 255) {
      ln.white();
    } else {
      const unsigned x = x0 + i;
      const unsigned M = row[x & colMask];
      const unsigned col = (x + 24) & colMask;
      const unsigned dither = tabled ? offsets[col] : row[col] % rows;
      const int level = levels[dither + grey + 1];
      const uint8_t* amounts = ratio[static_cast<uint8_t>(level)];
      unsigned code = decide(ln, amounts[2], amounts[1], amounts[0], M, thr);
      if (PairSource && complementary && level == 0) code = kSmall;
      out.put(code);
    }
    out.next();
  }
  out.finish();
  ln.flush();
  return HT_OK;
}

}  // namespace

int KHalftoneMono1x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                        unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  const Cascade255<Choice1x1<false>> decide{Choice1x1<false>(state(ht)->band_thr)};
  return runMono2<false>(ht, src, dst, firstDot, width, x0, y, reserved, extra, decide);
}

int KHalftoneMono2x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                        unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  const Cascade255<Choice2x1> decide{Choice2x1(state(ht)->band_thr)};
  return runMono2<false>(ht, src, dst, firstDot, width, x0, y, reserved, extra, decide);
}

int KHalftoneMono2x1_VD2(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                         unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  return runMono2<false>(ht, src, dst, firstDot, width, x0, y, reserved, extra, CascadeL2x1{});
}

int KHalftoneMono4x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                        unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  return runMono2<false>(ht, src, dst, firstDot, width, x0, y, reserved, extra, Cascade255<Choice4x1>{});
}

int KHalftoneMono1x2_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                        unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  const Cascade255<Choice1x2> decide{Choice1x2(state(ht)->band_thr)};
  return runMono2<true>(ht, src, dst, firstDot, width, x0, y, reserved, extra, decide);
}
