// The second-generation mono error-diffusion kernels. Each shares one frame (statuses, call record,
// sixteen-line reset of the single error line, grey input) and differs in its dot rule and filters.
#include "mono_ed.h"

#include "ht2_engine.h"
#include "slots.h"
#include "ht_kernel_util.h"

namespace plugin_b {
namespace {
using namespace htk;

// Statuses, then the call record and the reset of the error line; line receives the entry of dot 0.
int BeginCall(HT2_STRUCT* ht, unsigned x0, unsigned width, unsigned y, int reserved, const void* extra,
              int32_t*& line) {
  const int st = monoStatus(x0, width, ht->ht_info.plane_width, reserved, extra);
  if (st != HT_OK) return st;
  const PrevCall prev = recordCall(&ht->last_y, &ht->last_x_end, y, x0, width);
  line = SlotOf<int32_t>(ht, HT2_SLOT_ERR_FIRST) + HT2_ERROR_MARGIN;
  clear_err_line16(prev.y, y, prev.end, x0, static_cast<unsigned>(ht->ht_info.plane_width), line);
  return HT_OK;
}

const uint16_t* MatrixRow(HT2_STRUCT* ht, unsigned y) {
  return SlotOf<const uint16_t>(ht, HT2_SLOT_MATRIX) +
         static_cast<size_t>(y % static_cast<unsigned>(ht->mat_h)) * static_cast<unsigned>(ht->mat_w);
}

// Grey input by hconv: 1 a pixel for two dots (a new one at even offsets from x0), -1 two pixels a dot (the
// darker, or the lighter where the kernel says so), anything else one pixel a dot.
template <bool Lighter>
class GreyIn {
 public:
  GreyIn(const unsigned char* p, int hconv) : p_(p), hconv_(hconv) {}
  HTK_INLINE unsigned next(unsigned i) {
    if (hconv_ == 1) {
      if ((i & 1) == 0) grey_ = *p_++;
    } else if (hconv_ == -1) {
      const unsigned a = p_[0], b = p_[1];
      grey_ = (a < b) != Lighter ? a : b;
      pair_ = a ^ b;
      p_ += 2;
    } else {
      grey_ = *p_++;
    }
    return grey_;
  }
  // The last two pixels read were bitwise complements.
  bool complementary() const { return pair_ == 0xFF; }

 private:
  const unsigned char* p_;
  int hconv_;
  unsigned grey_ = 0;
  unsigned pair_ = 0;
};

struct Bands4 {
  int32_t t1, t2, t3, t4;
  explicit Bands4(const int32_t* t) : t1(t[0]), t2(t[1]), t3(t[2]), t4(t[3]) {}
};

// One bit per dot. K gives the input pixel of a pair, whether a level of 0 also drops the carry, and the
// filter after each dot (sw: bit 0 of the matrix value set).
template <class K>
int RunOneBit(void* state, const unsigned char* src, unsigned char* dst, int firstDot, unsigned width,
              unsigned x0, unsigned y, int reserved, const void* extra) {
  auto* ht = static_cast<HT2_STRUCT*>(state);
  int32_t* line = nullptr;
  const int st = BeginCall(ht, x0, width, y, reserved, extra, line);
  if (st != HT_OK) return st;
  const int16_t* const levels = SlotOf<const int16_t>(ht, HT2_SLOT_TABLE);
  const int16_t* const gain = SlotOf<const int16_t>(ht, HT2_SLOT_GAIN);
  const int16_t* const thr = SlotOf<const int16_t>(ht, HT2_SLOT_ED_THRESH);
  const uint16_t* const row = MatrixRow(ht, y);
  const unsigned colMask = static_cast<unsigned>(ht->mat_w) - 1;
  const Bands4 t(ht->band_thr);
  GreyIn<K::kLighter> in(src, ht->ht_info.hconv);
  Packer<1> out(dst, firstDot);
  ErrCursor E(line + x0);
  for (unsigned i = 0; i < width; ++i) {
    const int L = levels[in.next(i)];
    if (L == 0) {
      if (K::kZeroDropsCarry) E.carry = 0;
      E.drop();
    } else {
      const unsigned m = row[(x0 + i) & colMask];
      const unsigned li = static_cast<uint8_t>(L);
      const int32_t v = L + levelTruncated(E.cur);
      const bool dot = v >= thr[li] + modFull(m & 0xFE);
      K::spread(t, L, dot, (m & 1) != 0, E, dot ? v - gain[li] : v);
      if (dot) out.put(0xFF);
    }
    out.next();
  }
  out.finish();
  E.flush();
  return HT_OK;
}

// 1440x720: the lighter pixel of a pair; a white dot drops the carry as well.
struct Mono2x1 {
  static constexpr bool kLighter = true, kZeroDropsCarry = true;
  static HTK_INLINE void spread(const Bands4& t, int L, bool dot, bool sw, ErrCursor& E, int32_t e) {
    if (!dot) {
      apply<Reach3Switched>(E, e, sw);
    } else if (L > t.t1) {
      apply<Reach4Carry4>(E, e, sw);
    } else if (L > t.t2) {
      apply<Reach7>(E, e, sw);
    } else if (L > t.t3) {
      apply<Reach10>(E, e, sw);
    } else if (L > t.t4) {
      apply<Reach14Carry1>(E, e, sw);
    } else {
      apply<Reach23AheadHalf>(E, e, sw);
    }
  }
};

// V == 2H: the darker pixel of a pair; the lowest band moves by the matrix parity.
struct Mono1x2 {
  static constexpr bool kLighter = false, kZeroDropsCarry = false;
  static HTK_INLINE void spread(const Bands4& t, int L, bool dot, bool sw, ErrCursor& E, int32_t e) {
    if (L > t.t1) {
      apply<Reach2Carry8>(E, e, sw);
    } else if (L > t.t2) {
      apply<Reach2Centre16>(E, e, sw);
    } else if (!dot) {
      apply<Reach1>(E, e, sw);
    } else if (L > t.t3) {
      apply<Reach4Carry6>(E, e, sw);
    } else if (L > t.t4 - (sw ? 0 : 1)) {
      apply<Reach7Carry3>(E, e, sw);
    } else {
      apply<Reach10Switched>(E, e, sw);
    }
  }
};

// What the two-bit kernels need of a level, gathered once per call.
struct Level {
  int32_t tL, tLM;  // matrix bounds of the large and large + medium dots
  int32_t ts;       // small-dot threshold
  int32_t tot;      // small + medium + large amount
  uint32_t S;       // small amount
  bool lm;          // a large or medium amount
};

// Two bits per dot. K gives the input pixel of a pair, the error read, the modulation, the dot value, the
// filter after each dot and whether a complementary pair over black forces a small dot.
template <class K>
int RunTwoBit(void* state, const unsigned char* src, unsigned char* dst, int firstDot, unsigned width,
              unsigned x0, unsigned y, int reserved, const void* extra) {
  auto* ht = static_cast<HT2_STRUCT*>(state);
  int32_t* line = nullptr;
  const int st = BeginCall(ht, x0, width, y, reserved, extra, line);
  if (st != HT_OK) return st;
  const int16_t* const dither = SlotOf<const int16_t>(ht, HT2_SLOT_TABLE);
  const unsigned span = dither[0] > 0 ? static_cast<unsigned>(dither[0]) : 1u;
  const uint8_t* const triples = SlotOf<const uint8_t>(ht, HT2_SLOT_DOT_TRIPLES);
  const uint16_t* const scale = SlotOf<const uint16_t>(ht, HT2_SLOT_LEVEL_SCALE);
  const int16_t* const thr = SlotOf<const int16_t>(ht, HT2_SLOT_ED_THRESH);
  Level lv[256];
  for (int k = 0; k < 256; ++k) {
    const uint8_t* tr = triples + 3 * k;
    const unsigned S = tr[0], M = tr[1], L = tr[2];
    lv[k] = Level{scale[L], scale[L] + scale[M], thr[k], static_cast<int32_t>(S + M + L), S, L != 0 || M != 0};
  }
  const uint16_t* const row = MatrixRow(ht, y);
  const unsigned colMask = static_cast<unsigned>(ht->mat_w) - 1;
  // The dither offset of each column, once per call rather than a division per dot.
  uint16_t offsets[512];
  const bool tabled = colMask < 512 && width > colMask;
  if (tabled)
    for (unsigned c = 0; c <= colMask; ++c) offsets[c] = static_cast<uint16_t>(row[c] % span);
  const Bands4 t(ht->band_thr);
  GreyIn<false> in(src, ht->ht_info.hconv);
  Packer<2> out(dst, firstDot);
  ErrCursor E(line + x0);
  for (unsigned i = 0; i < width; ++i) {
    const unsigned grey = in.next(i);
    if (grey == 255) {
      E.drop();
      out.next();
      continue;
    }
    const unsigned x = x0 + i;
    const unsigned m = row[x & colMask];
    const unsigned col = (x + 24) & colMask;
    const unsigned r = tabled ? offsets[col] : row[col] % span;
    const Level& l = lv[static_cast<uint8_t>(dither[1 + grey + r])];
    const int32_t total = l.tot + K::read(E.cur);
    unsigned code = kNone;
    if (static_cast<int32_t>(m) < l.tL) {
      code = kLarge;
    } else if (static_cast<int32_t>(m) < l.tLM) {
      code = kMedium;
    } else if (l.S != 0 && total >= l.ts + K::mod(m & 0xFE)) {
      code = kSmall;
    }
    K::spread(t, l, code != kNone, (m & 1) != 0, E, code != kNone ? total - K::kDot : total);
    if (K::kComplement && grey == 0 && in.complementary()) code = kSmall;
    out.put(code);
    out.next();
  }
  out.finish();
  E.flush();
  return HT_OK;
}

// The error read, modulation and dot value of the kernels below 2880 dpi.
struct Hybrid255 {
  static constexpr int32_t kDot = 255;
  static constexpr bool kComplement = false;
  static HTK_INLINE int32_t read(int32_t e) { return e / 32; }
  static HTK_INLINE int32_t mod(unsigned g) { return modFull(g); }
};

struct Ed1x1 : Hybrid255 {
  static HTK_INLINE void spread(const Bands4& t, const Level& l, bool dot, bool sw, ErrCursor& E, int32_t e) {
    if (l.lm || l.S > static_cast<uint32_t>(t.t1)) {
      apply<Reach2Carry4>(E, e, sw);
    } else if (!dot) {
      apply<Reach2Back>(E, e, sw);
    } else if (l.S > static_cast<uint32_t>(t.t2)) {
      apply<Reach5Switched>(E, e, sw);
    } else if (l.S > static_cast<uint32_t>(t.t3)) {
      apply<Reach7Carry3>(E, e, sw);
    } else {
      apply<Reach10Switched>(E, e, sw);
    }
  }
};

struct Ed2x1 : Hybrid255 {
  static HTK_INLINE void spread(const Bands4& t, const Level& l, bool dot, bool sw, ErrCursor& E, int32_t e) {
    if (!dot) {
      apply<Reach3Switched>(E, e, sw);
    } else if (l.lm || l.S > static_cast<uint32_t>(t.t1)) {
      apply<Reach4Carry4>(E, e, sw);
    } else if (l.S > static_cast<uint32_t>(t.t2)) {
      apply<Reach7>(E, e, sw);
    } else {
      apply<Reach10>(E, e, sw);
    }
  }
};

struct Ed1x2 : Hybrid255 {
  static constexpr bool kComplement = true;
  static HTK_INLINE void spread(const Bands4& t, const Level& l, bool dot, bool sw, ErrCursor& E, int32_t e) {
    if (l.lm || l.S > static_cast<uint32_t>(t.t1)) {
      apply<Reach2Centre12Carry4>(E, e, sw);
    } else if (l.S > static_cast<uint32_t>(t.t2)) {
      apply<Reach2Centre16>(E, e, sw);
    } else if (!dot) {
      apply<Reach1>(E, e, sw);
    } else if (l.S > static_cast<uint32_t>(t.t3)) {
      apply<Reach4Carry6>(E, e, sw);
    } else {
      apply<Reach7Carry3>(E, e, sw);
    }
  }
};

// 2880x720: a dot counts twice, half the modulation, fixed bands of the small amount.
struct Ed4x1 {
  static constexpr int32_t kDot = 510;
  static constexpr bool kComplement = false;
  static HTK_INLINE int32_t read(int32_t e) { return levelRead2880(e); }
  static HTK_INLINE int32_t mod(unsigned g) { return noise2_table[g]; }
  static HTK_INLINE void spread(const Bands4&, const Level& l, bool dot, bool, ErrCursor& E, int32_t e) {
    spread2880(l.S, dot, E, e);
  }
};

}  // namespace

int KHalftoneMono2x1(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                     unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  return RunOneBit<Mono2x1>(ht, src, dst, firstDot, width, x0, y, reserved, extra);
}

int KHalftoneMono1x2(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                     unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  return RunOneBit<Mono1x2>(ht, src, dst, firstDot, width, x0, y, reserved, extra);
}

int KEdMono1x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                  unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  return RunTwoBit<Ed1x1>(ht, src, dst, firstDot, width, x0, y, reserved, extra);
}

int KEdMono2x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                  unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  return RunTwoBit<Ed2x1>(ht, src, dst, firstDot, width, x0, y, reserved, extra);
}

int KEdMono1x2_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                  unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  return RunTwoBit<Ed1x2>(ht, src, dst, firstDot, width, x0, y, reserved, extra);
}

int KEdMono4x1_VD(void* ht, const unsigned char* src, unsigned char* dst, unsigned long, int firstDot,
                  unsigned width, unsigned x0, unsigned, unsigned y, int reserved, const void* extra) {
  return RunTwoBit<Ed4x1>(ht, src, dst, firstDot, width, x0, y, reserved, extra);
}

}  // namespace plugin_b
