// plugin_i's colour kernels for three colour inks with three dot sizes and black at twice the horizontal
// resolution. Each output position takes two samples of the colour table: the colour inks see their mean
// and are decided with the dithered-level rule of the mono kernels, black decides each sample on its own
// with the 16-bit rule, on a black error line of two entries per position, giving two one-bit dots in the
// position's two-bit field (first sample in the high bit).
#include <cstdint>

#include "ht3_colour.h"
#include "ht3_engine.h"
#include "ht3_filters.h"
#include "ht_kernel_util.h"
#include "ht_kernels.h"

namespace plugin_i {
namespace {

using ht3c::InkTables;
using ht3c::Sample;

// One black sample on entry e of the black line; h runs from sample to sample. Gives 1 for a dot.
template <class Bands>
HTK_INLINE unsigned blackSample(const uint32_t* recs, int32_t* e, int32_t& h, unsigned v, int32_t mod256) {
  const uint32_t rec = recs[v];
  if (rec == 0) return 0;
  const uint32_t b = rec & 0xFFFFu;
  const int32_t o = static_cast<int16_t>(rec >> 16);
  const int32_t T = htk::sumWrap(h, b);
  if (htk::sumWrap(h, static_cast<uint32_t>(o)) >= mod256) {
    h = Bands::dot(b, e, htk::sumWrap(T, static_cast<uint32_t>(-65535)));
    return 1;
  }
  h = Bands::none(b, e, T);
  return 0;
}

// Set: the colour inks' level bands; Black: the black amount bands; Mirror: channels 0 and 2 take the
// switched form of a filter where channel 1 takes the plain one (the H = V and H = 2V member).
template <class Set, class Black, bool Mirror>
int Code18Kernel(void* handle, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned y) {
  auto* s = static_cast<HT3_STRUCT*>(handle);
  const HT_INFO& info = s->ht_info.base;
  const htk::PrevCall prev = htk::recordCall(&s->last_y, &s->last_x_end, y, x0, width);
  const unsigned planeWidth = static_cast<unsigned>(info.plane_width);
  auto errLine = [s](int slot) { return static_cast<int32_t*>(s->work_slots[slot].ptr) + HT3_ERROR_MARGIN; };
  int32_t* colourLine[3];
  for (int c = 0; c < 3; ++c) {
    colourLine[c] = errLine(HT3_SLOT_ERR_FIRST + c);
    clear_err_line(prev.y, static_cast<int>(y), prev.end, x0, planeWidth, colourLine[c]);
  }
  // Two entries per position; the line runs on into the memory of the fifth line.
  int32_t* blackLine = errLine(HT3_SLOT_ERR_FIRST + 3);
  clear_err_line(prev.y, static_cast<int>(y), prev.end * 2u, x0 * 2u, planeWidth * 2u, blackLine);

  ht3c::PlanePacker out(dst, planeStride, firstDot);

  const ht3c::NodeLookup nodes(*s);
  const uint32_t colMask = static_cast<uint32_t>(s->mat_w) - 1u;
  const uint16_t* row = static_cast<const uint16_t*>(s->work_slots[HT3_SLOT_MATRIX].ptr) +
                        static_cast<size_t>(y % static_cast<uint32_t>(s->mat_h)) * static_cast<uint32_t>(s->mat_w);
  const uint32_t nLast = static_cast<uint32_t>(s->mat_size) - 1u;
  const int32_t scale = info.hconv;
  const InkTables tables(*s);

  htk::ErrCursor E0(colourLine[0] + x0), E1(colourLine[1] + x0), E2(colourLine[2] + x0);
  int32_t* eK = blackLine + 2 * x0;
  int32_t h = 0;
  unsigned hist0 = 0, hist1 = 0, hist2 = 0;  // five dots, newest in bit 0
  Sample previous = Sample::none();  // the first sample of a call is never smoothed
  int32_t repeat = 0;

  for (unsigned i = 0; i < width; ++i) {
    const uint32_t x = x0 + i;
    const uint32_t c = x & colMask;
    const uint32_t j = row[c], jm = row[colMask - c];
    const uint32_t d = j & 0xFEu;
    const int32_t mod = ed_mod_tbl[d];

    Sample v1 = nodes.at(src[0], src[1], src[2], d);
    ht3c::smooth(v1, previous, j & 1u);
    if (scale == -1) src += 3;
    Sample v2 = nodes.at(src[0], src[1], src[2], d);
    ht3c::smooth(v2, v1, j & 1u);
    previous = v2;
    if (++repeat > scale) {
      repeat = 0;
      src += 3;
    }

    const ht3c::Lanes mean{((v1.a.a02 + v2.a.a02) >> 1) & 0x00FF00FFu, ((v1.a.a13 + v2.a.a13) >> 1) & 0x00FF00FFu};
    const unsigned c0 = mean.ink(0), c1 = mean.ink(1), c2 = mean.ink(2);
    const bool odd = (j & 1u) != 0;
    // inkStep's last argument is "plain form"; channel 1 takes the switched form on odd matrix values.
    const bool plain1 = !odd, plainMirror = Mirror ? odd : !odd;
    hist1 = ((hist1 << 1) | (c1 != 0)) & 0x1Fu;
    hist0 = ((hist0 << 1) | (c0 != 0)) & 0x1Fu;
    hist2 = ((hist2 << 1) | (c2 != 0)) & 0x1Fu;
    unsigned code0 = ht3c::kNone, code1 = ht3c::kNone, code2 = ht3c::kNone;
    if (hist1 == 0) {
      E1.drop();
    } else {
      code1 = ht3c::inkStep<Set, 255>(tables, E1, c1, j, -mod, plain1);
    }
    if (hist0 == 0) {
      E0.drop();
    } else {
      code0 = ht3c::inkStep<Set, 255>(tables, E0, c0, nLast - j, mod, plainMirror);
    }
    if (hist2 == 0) {
      E2.drop();
    } else {
      code2 = ht3c::inkStep<Set, 255>(tables, E2, c2, jm, -mod, plainMirror);
    }

    const unsigned k1 = blackSample<Black>(s->v2_ed_rec, eK, h, v1.a.ink(3), mod * 256);
    const unsigned k2 = blackSample<Black>(s->v2_ed_rec, eK + 1, h, v2.a.ink(3), mod * 256);
    eK += 2;

    out.put(code0 | code1 << 8 | code2 << 16 | ((k1 << 1) | k2) << 24);
  }
  out.finish();
  E0.flush();
  E1.flush();
  E2.flush();
  return HT_OK;
}

}  // namespace

int mcdr_11(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
            unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  return Code18Kernel<ht3f::Bands1x1, ht3f::Bands2x1, true>(ht, src, dst, planeStride, firstDot, width, x0, y);
}

int mcdr_12(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
            unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  return Code18Kernel<ht3f::Bands1x2, ht3f::Bands2Other, false>(ht, src, dst, planeStride, firstDot, width, x0, y);
}

}  // namespace plugin_i
