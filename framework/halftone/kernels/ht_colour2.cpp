// Two-bit colour error diffusion: one front end (grid rounding with matrix dither, node look-up, smoothing
// against the previous dot, ink history) and, per ink, the three-line cascade of the member.
#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "ht_kernel_util.h"

namespace {
using namespace htk;

// Number of significant bits of v.
unsigned bitLength(unsigned v) {
  unsigned n = 0;
  for (; v != 0; v >>= 1) ++n;
  return n;
}

// Member: its cascade (filters, dot value), its modulation strength, and whether two source pixels may
// feed one dot (the V == 2H member, with its black-edge rule).
template <class Choice, int D, bool HalfMod, bool PairSource>
struct Member {
  Choice choice;
  static constexpr int kDotValue = D;
  static constexpr bool kHalfMod = HalfMod;
  static constexpr bool kPairSource = PairSource;
};

// What the front end leaves for one plane at one dot.
enum : uint8_t { kIdle = 0, kDiffuse = 1, kBlackEdge = 2 };

// The call runs in chunks of dots: the front end first walks a chunk and records, per dot, the matrix
// parity and modulation and, per plane, the smoothed amount and whether the plane diffuses, idles (also
// white dots) or prints the black-edge dot; then each plane runs its cascade across the chunk. The planes
// are independent of one another, so this gives the values of a dot-by-dot walk with far fewer live
// registers.
constexpr unsigned kChunk = 256;

template <class Mem>
int runColour2(const Mem& memArg, void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
               int firstDot, unsigned width, unsigned x0, unsigned y) {
  const Mem mem = memArg;  // a local copy: error-line stores cannot alias its band bounds
  HT_STRUCT* s = state(ht);
  const unsigned planeWidth = static_cast<unsigned>(s->ht_info.plane_width);
  const PrevCall prev = recordCall(&s->last_y, &s->last_x_end, y, x0, width);
  for (int k = HT_SLOT_ERR_FIRST; k <= HT_SLOT_ERR_LAST; ++k)
    clear_err_line(prev.y, static_cast<int>(y), prev.end, x0, planeWidth, errLine(s, k));
  // Plane p owns the large-, medium- and small-dot lines of slots 3p + 1, 3p + 2, 3p + 3; addressed at x0.
  auto lines = [&](int p) {
    return Lines3{ErrCursor(errLine(s, 3 * p + 1) + x0), ErrCursor(errLine(s, 3 * p + 2) + x0),
                  ErrCursor(errLine(s, 3 * p + 3) + x0)};
  };
  Lines3 line[4] = {lines(0), lines(1), lines(2), lines(3)};

  // Output. Three inks: the fourth plane's bytes go to a scratch byte that never advances.
  unsigned char scratch = 0;
  const bool fourInks = s->ht_info.colour != 2;
  unsigned char* out[4] = {dst, dst + planeStride, dst + 2 * planeStride, fourInks ? dst + 3 * planeStride : &scratch};
  const unsigned firstShift = static_cast<unsigned>(firstDot) % 4 * 2;
  unsigned mask = 0xC0u >> firstShift;
  unsigned acc[4];
  for (int p = 0; p < 4; ++p) acc[p] = firstShift != 0 ? (*out[p] & ~(0xFFu >> firstShift)) & 0xFFu : 0u;

  const unsigned shift = bitLength((static_cast<unsigned>(s->mat_size) + 1) >> 9);
  const uint16_t* row = matrixRow(s, y);
  const unsigned colMask = static_cast<unsigned>(s->mat_w) - 1;
  const uint8_t* table = slot<const uint8_t>(s, HT_SLOT_TABLE);
  const int16_t* thr = slot<const int16_t>(s, HT_SLOT_ED_THRESH);
  const uint8_t(*ratio)[3] = s->dot_ratio;
  int preIndex[256];
  int preWeight[256];
  {
    const PRE_TBL_TYPE* pre = slot<const PRE_TBL_TYPE>(s, HT_SLOT_PRE_TABLE);
    for (int i = 0; i < 256; ++i) {
      preIndex[i] = pre[i].index;
      preWeight[i] = pre[i].weight;
    }
  }
  const int hconv = s->ht_info.hconv;
  const bool pairs = Mem::kPairSource && hconv == -1;
  const unsigned srcStep[2] = {pairs ? 6u : hconv == 1 ? 0u : 3u, pairs ? 6u : 3u};

  int prevNode[3] = {0, 0, 35};  // no grid cell neighbours it
  int prevAmount[4] = {0, 0, 0, 0};
  unsigned history[4] = {0, 0, 0, 0};  // by plane: five bits, newest in bit 4
  uint8_t amount[4][kChunk];
  uint8_t what[4][kChunk];
  int8_t modulation[kChunk];
  bool oddValue[kChunk];

  for (unsigned base = 0; base < width; base += kChunk) {
    const unsigned n = std::min(kChunk, width - base);
    for (unsigned j = 0; j < n; ++j) {
      const unsigned i = base + j;
      unsigned rgb[3];
      bool blackEdge = false;
      if (pairs) {
        const unsigned s0 = src[0] + src[1] + src[2];
        const unsigned s1 = src[3] + src[4] + src[5];
        blackEdge = (s0 == 0 || s1 == 0) && s0 != s1;
        for (int c = 0; c < 3; ++c) rgb[c] = blackEdge ? 0u : (src[c] + src[c + 3] + 1u) >> 1;
      } else {
        for (int c = 0; c < 3; ++c) rgb[c] = src[c];
      }
      src += srcStep[i & 1];
      if (rgb[0] + rgb[1] + rgb[2] == 765) {
        for (int p = 0; p < 4; ++p) what[p][j] = kIdle;
        continue;
      }
      const unsigned M = row[(x0 + i) & colMask];
      const bool odd = (M & 1) != 0;
      const unsigned F = (M >> shift) & 0xFE;
      oddValue[j] = odd;
      modulation[j] = static_cast<int8_t>(Mem::kHalfMod ? ed_mod_tbl_l2x1[F] : modFull(F));
      int node[3];
      for (int c = 0; c < 3; ++c)
        node[c] = std::min(preIndex[rgb[c]] + (static_cast<int>(F) >= preWeight[rgb[c]] ? 1 : 0), 31);
      const uint8_t* entry = table + ((static_cast<size_t>(node[0]) * 32 + node[1]) * 32 + node[2]) * 4;
      const bool near = std::abs(node[0] - prevNode[0]) <= 1 && std::abs(node[1] - prevNode[1]) <= 1 &&
                        std::abs(node[2] - prevNode[2]) <= 1;
      for (int c = 0; c < 3; ++c) prevNode[c] = node[c];
      for (int p = 0; p < 4; ++p) {
        int v = entry[p];
        if (near) v = (v + prevAmount[p] + (odd ? 0 : 1)) >> 1;
        prevAmount[p] = v;
        amount[p][j] = static_cast<uint8_t>(v);
        history[p] >>= 1;
        if (Mem::kPairSource && blackEdge && p == 3) {
          what[p][j] = kBlackEdge;  // its history bit is not set for this dot
          continue;
        }
        if (v != 0) history[p] |= 0x10;
        what[p][j] = history[p] != 0 ? kDiffuse : kIdle;
      }
    }

    // Plane 2 takes the matrix parity as it is and the modulation added; plane 0 the inverted parity and
    // the modulation subtracted; planes 1 and 3 the inverted parity, added.
    unsigned endMask = mask;
    auto plane = [&](auto which) {
      constexpr int p = decltype(which)::value;
      Lines3 ln = line[p];
      unsigned a = acc[p];
      unsigned m = mask;
      unsigned char* o = out[p];
      const bool advance = p != 3 || fourInks;
      for (unsigned j = 0; j < n; ++j) {
        if (what[p][j] == kDiffuse) {
          const uint8_t* r = ratio[amount[p][j]];
          const int mod = modulation[j];
          const bool odd = oddValue[j];
          a |= cascade<Mem::kDotValue>(mem.choice, ln, r[2], r[1], r[0], p == 0 ? -mod : mod, p == 2 ? odd : !odd,
                                       thr) &
               m;
        } else {
          ln.white();
          if (Mem::kPairSource && p == 3 && what[p][j] == kBlackEdge) a |= kSmall & m;
        }
        m >>= 2;
        if (m == 0) {
          *o = static_cast<unsigned char>(a);
          if (advance) ++o;
          a = 0;
          m = 0xC0;
        }
      }
      line[p] = ln;
      acc[p] = a;
      out[p] = o;
      endMask = m;
    };
    plane(std::integral_constant<int, 2>{});
    plane(std::integral_constant<int, 0>{});
    plane(std::integral_constant<int, 1>{});
    plane(std::integral_constant<int, 3>{});
    mask = endMask;
  }
  if (mask != 0xC0)
    for (int p = 0; p < 4; ++p) *out[p] = static_cast<unsigned char>(acc[p]);
  for (const auto& ln : line) ln.flush();
  return HT_OK;
}

}  // namespace

int K32Ht1x1c_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  const Member<Choice1x1<true>, 255, false, false> mem{Choice1x1<true>(state(ht)->band_thr)};
  return runColour2(mem, ht, src, dst, planeStride, firstDot, width, x0, y);
}

int K32Ht2x1c_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  const Member<Choice2x1, 255, false, false> mem{Choice2x1(state(ht)->band_thr)};
  return runColour2(mem, ht, src, dst, planeStride, firstDot, width, x0, y);
}

int K32Ht2x1c_VD2(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                  unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  const Member<ChoiceL2x1, 510, true, false> mem{ChoiceL2x1{}};
  return runColour2(mem, ht, src, dst, planeStride, firstDot, width, x0, y);
}

int K32Ht4x1c_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  const Member<Choice4x1, 255, false, false> mem{Choice4x1{}};
  return runColour2(mem, ht, src, dst, planeStride, firstDot, width, x0, y);
}

int K32Ht1x2c_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
                 unsigned width, unsigned x0, unsigned, unsigned y, int, const void*) {
  const Member<Choice1x2, 255, false, true> mem{Choice1x2(state(ht)->band_thr)};
  return runColour2(mem, ht, src, dst, planeStride, firstDot, width, x0, y);
}
