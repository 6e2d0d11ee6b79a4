// Two-bit colour error diffusion: one front end (grid rounding with matrix dither, node look-up, smoothing
// against the previous dot, ink history) and, per ink, the three-line cascade of the member.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The general pair (H = V) and the 2880x720 member may also run with 256-bit lanes, compiled for AVX2 function by function and chosen
// at run time (the state's wide_lanes), so the build itself asks for no more than SSE2. The same lane code
// is also compiled a second time for 64-bit processors with AVX-512VL: still 256-bit lanes, but with 32
// vector registers the loop's state and decisions no longer spill to the stack (32-bit code has eight
// registers either way, so it keeps the AVX2 build).
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define HTK_WIDE 1
#define HTK_AVX2 __attribute__((target("avx2")))
#if defined(__x86_64__)
#define HTK_WIDE512 1
#define HTK_AVX512 __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq")))
#else
#define HTK_WIDE512 0
#endif
#include <cpuid.h>
#include <immintrin.h>
#else
#define HTK_WIDE 0
#endif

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

// By a mask of eight bits, two a plane (plane p at bits 2p and 2p + 1): the word with plane p's two bits in
// byte p.
struct CodeBytes {
  uint32_t of[256];
  constexpr CodeBytes() : of() {
    for (unsigned m = 0; m < 256; ++m)
      for (unsigned p = 0; p < 4; ++p) of[m] |= (m >> (2 * p) & 3u) << (8 * p);
  }
};
constexpr CodeBytes kCodeBytes{};

#if defined(__SSE2__)
// The general pair (H = V), the 1440x720 member of the alternate dot curve and the 2880x720 member run the
// cascades of the four inks side by side, an ink to a lane of SSE2 registers.
//
// The general pair: Every filter it uses after a dot of an amount above T1, after no dot, a white drop or a split
// reaches at most two entries either side (reach 2 with carry 4, reach 2 leaning back): one reach-2 step
// with its weights chosen by lane masks covers them, so the dot decisions, as good as random on a
// photograph, cost no branches. A dot of an amount at or below T1 takes a far-reaching filter; that lane
// alone (rare: a dot of a small amount is itself rare) runs the general cascade for that dot.
//
// The 1440x720 member: after no dot every line spreads with reach 3 in the form the matrix parity picks,
// and a dot of an amount of 13 or more spreads with reach 5 and carry 2; one reach-5 step with its weights
// chosen by lane masks covers them all (and the drops and splits). A dot of a smaller amount takes a
// far-reaching filter: that lane runs the general cascade for that dot, as above.
//
// The 2880x720 member likewise with one reach-10 step: after no dot reach 4 (two forms by the amount) or,
// below an amount of 2, reach 3 in the form the matrix parity picks; a dot of an amount of 16 or more
// spreads with reach 10 (weight 2 within five positions, 1 from six to ten). A dot of a smaller amount
// takes the general cascade.
//
// The error lines of a chunk are copied into a buffer that holds, per position, the four inks' entries
// side by side, and copied back after the chunk. The reach-2 step keeps the share for x + 2 in a register
// (ahead), as that entry is the next dot's x + 1, and adds it when it reads that entry. The reach-10 dot
// filter is two box sums over a ring of the last dots' errors (the five nearest and the five beyond): an
// entry behind gets the shares of the ten dots after it at once with the last of them, the entry read next
// the shares of the ten dots before it as it is read, and what is still held at the chunk's end goes into
// the buffer then. Only its centre weight is spread dot by dot.
//
// Wide (the general pair and the 2880x720 member on a processor with AVX2): the large- and medium-dot
// lines of the four inks share one 256-bit register, so their steps (and the reach-10 box sums) run once
// for both lines; their buffer holds eight entries a position in the register's order. The 2880x720
// member puts large in the low half and medium in the high, keeps the small-dot line's four-lane step
// and takes the four-lane decisions. The general pair interleaves them by plane and holds the small line
// in a 256-bit register too, so that its decisions stay within each half (see PairLanes). Both forms give
// the same values.
template <class Mem, bool Wide = false>
class FourInks {
  static constexpr bool kAlt = std::is_same<decltype(Mem::choice), ChoiceL2x1>::value;
  static constexpr bool kQuad = std::is_same<decltype(Mem::choice), Choice4x1>::value;
  static constexpr bool kPair = !kAlt && !kQuad;
  static constexpr bool kPairWide = kPair && Wide;
  static_assert(!Wide || ((kQuad || kPair) && HTK_WIDE), "the 1440x720 alternate member has no wide form");
  // The first line of the four-lane buffers and steps: the wide form keeps lines 0 and 1 in its own.
  static constexpr int kLane4First = Wide ? 2 : 0;

 public:
  // Buffer positions either side of a chunk: the farthest tap and one.
  static constexpr int kMargin = kAlt || kQuad ? 24 : 12;
  static constexpr unsigned kChunk = 128;
  static constexpr unsigned kMinRun = 32;  // shorter runs take the general path
  static constexpr bool kWide = Wide;

  FourInks(HT_STRUCT* s, unsigned x0, const decltype(Mem::choice)& choice, const int16_t* thr,
           const uint8_t (*ratio)[3])
      : choice_(choice) {
    for (int p = 0; p < 4; ++p)
      for (int k = 0; k < 3; ++k) lines_[k][p] = errLine(s, 3 * p + 1 + k) + x0;
    // Per amount, each with its threshold before the modulation: large, small, then medium, so that one
    // transpose of four planes' rows leaves large and medium side by side in the halves of a 256-bit
    // register (and the four-lane form needs no lane for padding but in the upper four).
    for (int v = 0; v < 256; ++v) {
      int32_t* e = byAmount_[v];
      const uint8_t* r = ratio[v];
      e[kAL] = r[2], e[kTL] = thr[r[2]], e[kAS] = r[0], e[kTS] = thr[r[0]];
      e[kAM] = r[1], e[kTM] = thr[r[1]];
      if constexpr (kPairWide) {
        // The threshold as a bound on the entry itself: a + ((x + 16) >> 5) > t exactly when
        // x > 32 (t - a) + 15, so the test needs no rounding and no amount on the way from entry to
        // decision (entries stay far inside 32 bits).
        for (int k : {kTL, kTM, kTS}) e[k] = 32 * (e[k] - e[k - 2]) + 15;
        e[kAS + 1] = e[kAS], e[kTS + 1] = e[kTS];
      } else {
        e[6] = e[7] = 0;
      }
    }
    if constexpr (kPairWide)
      for (unsigned m = 0; m < 16; ++m)
        for (int i = 0; i < 8; ++i) {
          const bool on = (m >> (i / 2) & 1) != 0;
          byDiffuse_[m].lanes[i] = on ? -1 : 0;
          byDiffuse_[m].floor[i] = on ? INT32_MIN : INT32_MAX;
        }
    // A dot of an amount below the bound takes a far-reaching filter: a <= T1 as a signed test (T1 is
    // unsigned and amounts stop at 255); the alternate member's bound is fixed.
    if constexpr (kAlt) {
      t1Plus1_ = 13;
    } else if constexpr (kQuad) {
      t1Plus1_ = 16;
    } else {
      t1Plus1_ = static_cast<int>(std::min(choice.t1, 255u)) + 1;
    }
    // A level's grid node is min(index + (F >= weight), 31) for the matrix value F (even, below 256). Held
    // as index * 256 + 256 - weight, with the index capped at 31 and then never stepped past, it is
    // (pre + F) >> 8: F + 256 - weight stays within 0 .. 510, so the shift carries exactly the test.
    const PRE_TBL_TYPE* pre = slot<const PRE_TBL_TYPE>(s, HT_SLOT_PRE_TABLE);
    for (int i = 0; i < 256; ++i) {
      const bool top = pre[i].index >= 31;
      preNode_[i] = (top ? 31 : pre[i].index) * 256 + 256 - (top ? 256 : pre[i].weight);
    }
    for (int k = 0; k < 3; ++k)
      for (int p = 0; p < 4; ++p) {
        st_.cur[k][p] = lines_[k][p][0];
        st_.carry[k][p] = st_.ahead[k][p] = 0;
      }
  }

  // Four 16-bit lanes of 0, 1; then masks of none and all (a load is shorter than a broadcast).
  static constexpr int16_t kLanes16[4][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {-1, -1, -1, -1}};

  // What the front end takes from each column of the call's matrix row, worked out once per call: the
  // rounding of its smoothing (1 on an even matrix value) in four 16-bit lanes, the matrix value F, and
  // the modulation and parity where they sit in an In's second word. The table runs on for a chunk past
  // the last column, repeating the row, so that a chunk reads its columns from one start without a mask.
  // colMask is below kMaxColumns.
  static constexpr unsigned kMaxColumns = 256;
  struct Column {
    int16_t bias[4];
    uint32_t F;
    uint32_t word;  // modulation in byte 1, parity in byte 2
  };
  void columns(const uint16_t* row, unsigned colMask, unsigned shift) {
    for (unsigned c = 0; c <= colMask; ++c) {
      const unsigned M = row[c];
      const unsigned F = (M >> shift) & 0xFE;
      const auto mod = static_cast<uint8_t>(Mem::kHalfMod ? ed_mod_tbl_l2x1[F] : ed_mod_tbl[F]);
      Column& k = columns_[c];
      for (int16_t& b : k.bias) b = static_cast<int16_t>(1 - (M & 1));
      k.F = F;
      k.word = static_cast<uint32_t>(mod) << 8 | (M & 1) << 16;
    }
    // A chunk starts at a column up to colMask and reads at most kChunk on.
    for (unsigned c = colMask + 1; c < colMask + kChunk; ++c) columns_[c] = columns_[c & colMask];
  }

  // The front end of the H = V member over dots [start, start + n) of the run, as the general front end
  // works it out, the four planes side by side: grid rounding with the matrix dither, node look-up,
  // smoothing against the previous dot, ink history. src advances over the pixels it reads.
  HTK_INLINE void frontEnd(unsigned start, unsigned n, const unsigned char*& src, const unsigned (&srcStep)[2],
                           unsigned x0, unsigned colMask, const uint8_t* table) {
    const __m128i zero = _mm_setzero_si128(), newest = _mm_set1_epi16(0x10);
    __m128i prev = prevAmount_, hist = history_;
    uint32_t before = prevNodes_;
    const unsigned char* in = src;
    const Column* column = columns_ + ((x0 + start) & colMask);
    for (unsigned j = 0; j < n; ++j) {
      const unsigned i = start + j;
      const unsigned r = in[0], g = in[1], b = in[2];
      in += srcStep[i & 1];
      if (r + g + b == 765) {
        std::memset(&ins_[j], 0, sizeof(In));
        continue;
      }
      const Column& c = column[j];
      // In address-sized arithmetic, so that the table index needs no widening.
      const ptrdiff_t F = c.F;
      const ptrdiff_t n0 = (ptrdiff_t{preNode_[r]} + F) >> 8;
      const ptrdiff_t n1 = (ptrdiff_t{preNode_[g]} + F) >> 8;
      const ptrdiff_t n2 = (ptrdiff_t{preNode_[b]} + F) >> 8;
      uint32_t inks;
      std::memcpy(&inks, table + ((n0 * 32 + n1) * 32 + n2) * 4, 4);
      // Near: every node within one of the previous dot's. The nodes go a byte each into one word; byte c
      // of e is then node - previous + 0x81, within 94 .. 160 (nodes stop at 31, the first previous is 35),
      // so no byte borrows from the next, and a byte is within 0x80 .. 0x82 when its top bit is set and
      // that of the byte less 3 is not.
      const uint32_t nodes =
          static_cast<uint32_t>(n0) << 16 | static_cast<uint32_t>(n1) << 8 | static_cast<uint32_t>(n2);
      const uint32_t e = nodes - before + 0x818181u;
      const bool near = (e & ~(e - 0x030303u) & 0x808080u) == 0x808080u;
      before = nodes;
      // Amounts in 16-bit lanes; next to a near node each is averaged with the previous dot's, rounded up
      // on an even matrix value.
      const __m128i fresh = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(inks)), zero);
      const __m128i bias = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c.bias));
      const __m128i mean = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(fresh, prev), bias), 1);
      const __m128i nearMask = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kLanes16[2 + near]));
      const __m128i v = _mm_or_si128(_mm_and_si128(nearMask, mean), _mm_andnot_si128(nearMask, fresh));
      prev = v;
      hist = _mm_or_si128(_mm_srli_epi16(hist, 1), _mm_and_si128(_mm_cmpgt_epi16(v, zero), newest));
      const __m128i live = _mm_cmpgt_epi16(hist, zero);
      const uint32_t diffuse = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(live, live)) & 0xF);
      const uint32_t amounts = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
      // amounts, diffuse, modulation, parity: the In in one store.
      const uint64_t d = amounts | static_cast<uint64_t>(c.word | diffuse) << 32;
      std::memcpy(&ins_[j], &d, sizeof d);
    }
    src = in;
    prevAmount_ = prev;
    history_ = hist;
    prevNodes_ = before;
  }

  // Runs the cascades across dots [start, start + n) after frontEnd() over them. codes receives the two-bit
  // code of every dot, plane p in byte p.
  void chunk(unsigned start, unsigned n, uint32_t* codes) {
    const int positions = static_cast<int>(n) + 2 * kMargin;
    copyIn(start, positions);
    Vectors v = load(st_);
    if constexpr (kQuad) openDotBoxes(v);
    if constexpr (kPair) openWindows(v, 0);
    for (unsigned j = 0; j < n; ++j) codes[j] = step(v, static_cast<int>(j), ins_[j]);
    if constexpr (kQuad) closeDotBoxes(v, static_cast<int>(n));
    if constexpr (kPair) closeWindows(v, static_cast<int>(n));
    aheadIntoBuffer(v, static_cast<int>(n));
    copyOut(start, positions);
    store(v, st_);
  }

#if HTK_WIDE
  // frontEnd() and chunk() in the wide form, compiled for AVX2 and again for AVX-512VL (the same code: the
  // front end and the 256-bit steps are inlined into each, so the second gets 32 registers to hold them in).
  HTK_AVX2 __attribute__((noinline)) void chunkWide(unsigned start, unsigned n, const unsigned char*& src,
                                                     const unsigned (&srcStep)[2], unsigned x0, unsigned colMask,
                                                     const uint8_t* table, uint32_t* codes) {
    frontEnd(start, n, src, srcStep, x0, colMask, table);
    chunkWideBody(start, n, codes);
  }
#if HTK_WIDE512
  HTK_AVX512 __attribute__((noinline)) void chunkWide512(unsigned start, unsigned n, const unsigned char*& src,
                                                          const unsigned (&srcStep)[2], unsigned x0, unsigned colMask,
                                                          const uint8_t* table, uint32_t* codes) {
    frontEnd(start, n, src, srcStep, x0, colMask, table);
    chunkWideBody(start, n, codes);
  }
#endif

 private:
  HTK_AVX2 HTK_INLINE void chunkWideBody(unsigned start, unsigned n, uint32_t* codes) {
    const int positions = static_cast<int>(n) + 2 * kMargin;
    copyIn(start, positions);
    if constexpr (kPair) {
      PairLanes w = loadPair(st_);
      openPair(w, 0);
      for (unsigned j = 0; j < n; ++j) codes[j] = stepPairWide(w, static_cast<int>(j), ins_[j]);
      closePair(w, static_cast<int>(n));
      // The shares held for the entry after the chunk.
      __m256i* E = at01(static_cast<int>(n) + 1);
      _mm256_storeu_si256(E, _mm256_add_epi32(_mm256_loadu_si256(E), w.ahead));
      __m128i* e = at(2, static_cast<int>(n) + 1);
      _mm_store_si128(e, _mm_add_epi32(_mm_load_si128(e), packS(w.aheadS)));
      w.ahead = w.aheadS = _mm256_setzero_si256();
      copyOut(start, positions);
      storePair(w, st_);
      return;
    } else {
      Vectors v = load(st_);
      WideLines w = loadWide(st_);
      openDotBoxes(v);
      std::memset(ring01_, 0, sizeof ring01_);
      w.fwd = w.back = _mm256_setzero_si256();
      for (unsigned j = 0; j < n; ++j) codes[j] = stepWide(v, w, static_cast<int>(j), ins_[j]);
      closeDotBoxes(v, static_cast<int>(n));
      for (int j = static_cast<int>(n); j < static_cast<int>(n) + 10; ++j) {
        const __m256i share = dotBoxesWide(w, j, _mm256_setzero_si256());
        __m256i* E = at01(j + 1);
        _mm256_storeu_si256(E, _mm256_add_epi32(_mm256_loadu_si256(E), share));
      }
      aheadIntoBuffer(v, static_cast<int>(n));
      copyOut(start, positions);
      store(v, st_);
      storeWide(w, st_);
    }
  }

 public:
#endif

  // Stores the value held for the entry after the run, at x0 + width.
  void finish(unsigned width) {
    for (int k = 0; k < 3; ++k)
      for (int p = 0; p < 4; ++p) lines_[k][p][width] = st_.cur[k][p];
  }

 private:
  // The cascade state of the three lines, in lanes and in memory.
  struct Vectors {
    __m128i cur[3], carry[3], ahead[3];
    // The reach-10 dot filter's box sums over the ring of dots' errors after dot x: fwd the errors of
    // x - 9 .. x - 5, back those of x - 4 .. x.
    __m128i fwd[3], back[3];
    // The pair member's entries behind x that its reach-2 step still adds to: before dot j, p1 holds
    // x - 2 and p0 x - 1, so that a step loads one entry and stores one.
    __m128i p1[3], p0[3];
  };
  struct alignas(16) Saved {
    int32_t cur[3][4], carry[3][4], ahead[3][4];
  };
  struct In {
    uint8_t amount[4];
    uint8_t diffuse;  // bit p: plane p diffuses
    int8_t modulation;
    bool odd;         // matrix parity
    uint8_t unused;   // eight bytes: the front end writes one word
  };
  static_assert(sizeof(In) == 8, "the front end writes an In as one 64-bit word");

  static Vectors load(const Saved& s) {
    Vectors v;
    for (int k = 0; k < 3; ++k) {
      v.cur[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(s.cur[k]));
      v.carry[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(s.carry[k]));
      v.ahead[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(s.ahead[k]));
      v.fwd[k] = v.back[k] = v.p1[k] = v.p0[k] = _mm_setzero_si128();
    }
    return v;
  }
  static void store(const Vectors& v, Saved& s) {
    for (int k = 0; k < 3; ++k) {
      _mm_store_si128(reinterpret_cast<__m128i*>(s.cur[k]), v.cur[k]);
      _mm_store_si128(reinterpret_cast<__m128i*>(s.carry[k]), v.carry[k]);
      _mm_store_si128(reinterpret_cast<__m128i*>(s.ahead[k]), v.ahead[k]);
    }
  }

  // The error lines of the chunk's positions into the buffers, and back.
  void copyIn(unsigned start, int positions) {
    if constexpr (kPairWide) {
      // Large and medium of planes 0 and 1, then of planes 2 and 3, interleaved.
      for (int h = 0; h < 2; ++h) {
        const int32_t* from[4] = {lines_[0][2 * h] + start - kMargin, lines_[1][2 * h] + start - kMargin,
                                  lines_[0][2 * h + 1] + start - kMargin, lines_[1][2 * h + 1] + start - kMargin};
        transpose(from, buf01() + 4 * h, positions, 8);
      }
    }
    for (int k = 0; k < 3; ++k) {
      if (kPairWide && k < 2) continue;
      const int32_t* from[4];
      for (int p = 0; p < 4; ++p) from[p] = lines_[k][p] + start - kMargin;
      if (k < kLane4First) {
        transpose(from, buf01() + 4 * k, positions, 8);
      } else {
        transpose(from, buf_[k], positions, 4);
      }
    }
  }
  void copyOut(unsigned start, int positions) {
    if constexpr (kPairWide) {
      for (int h = 0; h < 2; ++h) {
        int32_t* to[4] = {lines_[0][2 * h] + start - kMargin, lines_[1][2 * h] + start - kMargin,
                          lines_[0][2 * h + 1] + start - kMargin, lines_[1][2 * h + 1] + start - kMargin};
        untranspose(buf01() + 4 * h, to, positions, 8);
      }
    }
    for (int k = 0; k < 3; ++k) {
      if (kPairWide && k < 2) continue;
      int32_t* to[4];
      for (int p = 0; p < 4; ++p) to[p] = lines_[k][p] + start - kMargin;
      if (k < kLane4First) {
        untranspose(buf01() + 4 * k, to, positions, 8);
      } else {
        untranspose(buf_[k], to, positions, 4);
      }
    }
  }
  // The share held for the entry after the chunk goes into the buffer before it is copied back (the
  // wide lines hold none: the reach-10 step keeps no such share).
  void aheadIntoBuffer(Vectors& v, int n) {
    for (int k = kLane4First; k < 3; ++k) {
      __m128i* e = at(k, n + 1);
      _mm_store_si128(e, _mm_add_epi32(_mm_load_si128(e), v.ahead[k]));
      v.ahead[k] = _mm_setzero_si128();
    }
  }

  __m128i* at(int k, int pos) { return reinterpret_cast<__m128i*>(buf_[k] + 4 * (pos + kMargin)); }
  // Entry of plane p on line k at buffer index i (position i - kMargin), in either layout.
  int32_t& entry(int k, int i, int p) {
    if constexpr (kPairWide) return k < 2 ? buf01()[8 * i + 2 * p + k] : buf_[k][4 * i + p];
    return k < kLane4First ? buf01()[8 * i + 4 * k + p] : buf_[k][4 * i + p];
  }

  // rows[p][i] for i in [0, count) into out[stride i + p], and back; stride 4 or 8, out 16-byte aligned.
  static void transpose(const int32_t* const rows[4], int32_t* out, int count, int stride) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      __m128i r[4];
      for (int p = 0; p < 4; ++p) r[p] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[p] + i));
      quadTranspose(r);
      for (int c = 0; c < 4; ++c) _mm_store_si128(reinterpret_cast<__m128i*>(out + stride * (i + c)), r[c]);
    }
    for (; i < count; ++i)
      for (int p = 0; p < 4; ++p) out[stride * i + p] = rows[p][i];
  }
  static void untranspose(const int32_t* in, int32_t* const rows[4], int count, int stride) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      __m128i r[4];
      for (int c = 0; c < 4; ++c) r[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(in + stride * (i + c)));
      quadTranspose(r);
      for (int p = 0; p < 4; ++p) _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[p] + i), r[p]);
    }
    for (; i < count; ++i)
      for (int p = 0; p < 4; ++p) rows[p][i] = in[stride * i + p];
  }
  static HTK_INLINE void quadTranspose(__m128i (&r)[4]) {
    const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpacklo_epi32(r[2], r[3]);
    const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
    r[0] = _mm_unpacklo_epi64(t0, t1);
    r[1] = _mm_unpackhi_epi64(t0, t1);
    r[2] = _mm_unpacklo_epi64(t2, t3);
    r[3] = _mm_unpackhi_epi64(t2, t3);
  }

  // The reach-2 step on line k at position j: y = 4 e, hs the split half, back the second y at x - 1,
  // carryOut the new carry. The entries x - 2 and x - 1 are held in registers (see Vectors): x - 2 is
  // complete after this step and goes to the buffer.
  HTK_INLINE void reach2(Vectors& v, int k, int j, __m128i y, __m128i hs, __m128i back, __m128i carryOut) {
    const __m128i y2 = _mm_add_epi32(_mm_add_epi32(y, y), hs);
    _mm_store_si128(at(k, j - 2), _mm_add_epi32(v.p1[k], y));
    v.p1[k] = _mm_add_epi32(v.p0[k], _mm_add_epi32(y, back));
    v.p0[k] = _mm_add_epi32(v.carry[k], y2);
    v.carry[k] = carryOut;
    v.cur[k] = _mm_add_epi32(_mm_load_si128(at(k, j + 1)), _mm_add_epi32(v.ahead[k], y2));
    v.ahead[k] = y;
  }
  // The pair member's held entries from the buffer before dot j, and back after dot j - 1.
  void openWindows(Vectors& v, int j) {
    for (int k = 0; k < 3; ++k) {
      v.p1[k] = _mm_load_si128(at(k, j - 2));
      v.p0[k] = _mm_load_si128(at(k, j - 1));
    }
  }
  void closeWindows(const Vectors& v, int j) {
    for (int k = 0; k < 3; ++k) {
      _mm_store_si128(at(k, j - 2), v.p1[k]);
      _mm_store_si128(at(k, j - 1), v.p0[k]);
    }
  }

  // The reach-5 step of the alternate member on line k at position j, its weights by lane: dot lanes
  // (eD, the error of a dot) Reach5Carry2; no-dot lanes (eR) Reach3Switched, plain or switched (sw);
  // split lanes the half h at x and at x + 1; others (zero everywhere) drop.
  HTK_INLINE void reach5(Vectors& v, int k, int j, __m128i eD, __m128i eR, __m128i sw, __m128i h) {
    __m128i* E = at(k, j);
    const __m128i d2 = _mm_slli_epi32(eD, 1), d4 = _mm_slli_epi32(eD, 2);
    const __m128i r4 = _mm_slli_epi32(eR, 2), r8 = _mm_slli_epi32(eR, 3);
    const __m128i r4s = _mm_and_si128(sw, r4), r4p = _mm_andnot_si128(sw, r4);
    auto add = [](__m128i* e, __m128i x) { _mm_store_si128(e, _mm_add_epi32(_mm_load_si128(e), x)); };
    add(E - 5, d2);
    add(E - 4, d2);
    add(E - 3, _mm_add_epi32(d2, r4p));
    add(E - 2, _mm_add_epi32(d2, r4));
    add(E - 1, _mm_add_epi32(d4, _mm_add_epi32(r4, r4s)));
    _mm_store_si128(E, _mm_add_epi32(v.carry[k], _mm_add_epi32(_mm_add_epi32(d4, r8), h)));
    v.carry[k] = d2;
    v.cur[k] = _mm_add_epi32(_mm_load_si128(E + 1), _mm_add_epi32(_mm_add_epi32(d4, _mm_add_epi32(r4, r4p)), h));
    add(E + 2, _mm_add_epi32(d4, r4));
    add(E + 3, _mm_add_epi32(d2, r4s));
    add(E + 4, d2);
    add(E + 5, d2);
  }

  // The reach-10 step of the 2880x720 member on line k at position j: dot lanes (eD) Reach10; no-dot
  // lanes (eR) Reach4Forward8 at an amount a of 16 or more, Reach4Forward16 from 2, else Reach3Switched
  // in the form sw picks; split lanes the half h at x and at x + 1; others drop. None carries.
  HTK_INLINE void reach10(Vectors& v, int k, int j, __m128i eD, __m128i eR, __m128i a, __m128i sw, __m128i h) {
    __m128i* E = at(k, j);
    const __m128i wide = _mm_cmpgt_epi32(a, _mm_set1_epi32(15)), mid = _mm_cmpgt_epi32(a, _mm_set1_epi32(1));
    const __m128i f8 = _mm_and_si128(wide, eR), f16 = _mm_and_si128(_mm_andnot_si128(wide, mid), eR);
    const __m128i r = _mm_andnot_si128(mid, eR);
    const __m128i r4 = _mm_slli_epi32(r, 2), r4s = _mm_and_si128(sw, r4), r4p = _mm_andnot_si128(sw, r4);
    const __m128i f8x2 = _mm_slli_epi32(f8, 1), f16x2 = _mm_slli_epi32(f16, 1);
    // 2 a unit behind x for both reach-4 forms
    const __m128i two = _mm_add_epi32(f8x2, f16x2);
    auto add = [](__m128i* e, __m128i x) { _mm_store_si128(e, _mm_add_epi32(_mm_load_si128(e), x)); };
    const __m128i box = dotBoxes(v, k, j, eD);
    add(E - 4, two);
    add(E - 3, _mm_add_epi32(two, r4p));
    add(E - 2, _mm_add_epi32(two, r4));
    add(E - 1, _mm_add_epi32(two, _mm_add_epi32(r4, r4s)));
    const __m128i centre = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(eD, 1), f8x2),
                                         _mm_add_epi32(_mm_slli_epi32(f16, 2), _mm_slli_epi32(r4, 1)));
    _mm_store_si128(E, _mm_add_epi32(v.carry[k], _mm_add_epi32(centre, h)));
    v.carry[k] = _mm_setzero_si128();
    const __m128i f8x8 = _mm_slli_epi32(f8, 3);
    const __m128i next = _mm_add_epi32(f8x8, _mm_add_epi32(_mm_slli_epi32(f16, 4), _mm_add_epi32(r4, r4p)));
    v.cur[k] = _mm_add_epi32(_mm_load_si128(E + 1), _mm_add_epi32(_mm_add_epi32(next, h), box));
    add(E + 2, _mm_add_epi32(f8x8, _mm_add_epi32(f16x2, r4)));
    add(E + 3, _mm_add_epi32(_mm_slli_epi32(f8, 2), _mm_add_epi32(f16x2, r4s)));
    add(E + 4, f8x2);
  }

  // The reach-10 dot filter, all but its centre, on line k at dot j with a dot's error eD (weight 2 at
  // distances 1 to 5, 1 at 6 to 10): adds x - 10's whole share from the ten dots after it, the last of
  // which is this one, and returns the share of x + 1 from the ten dots before it, which the caller adds
  // as it reads that entry. The entries between get theirs in later steps.
  HTK_INLINE __m128i dotBoxes(Vectors& v, int k, int j, __m128i eD) {
    __m128i* ring = ring_[k];
    const __m128i e5 = _mm_load_si128(ring + ((j - 5) & 15)), e10 = _mm_load_si128(ring + ((j - 10) & 15));
    _mm_store_si128(ring + (j & 15), eD);
    const __m128i far = v.fwd[k] = _mm_add_epi32(v.fwd[k], _mm_sub_epi32(e5, e10));
    const __m128i near = v.back[k] = _mm_add_epi32(v.back[k], _mm_sub_epi32(eD, e5));
    __m128i* E = at(k, j - 10);
    _mm_store_si128(E, _mm_add_epi32(_mm_load_si128(E), _mm_add_epi32(near, _mm_add_epi32(far, far))));
    return aheadShare(v, k);
  }
  // The share of x + 1 from the dots x - 9 .. x: 2 from the five nearest, 1 from the five beyond.
  static HTK_INLINE __m128i aheadShare(const Vectors& v, int k) {
    return _mm_add_epi32(v.fwd[k], _mm_add_epi32(v.back[k], v.back[k]));
  }

  // Before a chunk: no dot of it has spread its box shares yet.
  void openDotBoxes(Vectors& v) {
    std::memset(ring_, 0, sizeof ring_);
    for (int k = 0; k < 3; ++k) v.fwd[k] = v.back[k] = _mm_setzero_si128();
  }
  // After a chunk of n dots: the box shares still held go into the buffer, as ten steps without a dot
  // would spread them.
  void closeDotBoxes(Vectors& v, int n) {
    for (int k = kLane4First; k < 3; ++k)
      for (int j = n; j < n + 10; ++j) {
        const __m128i share = dotBoxes(v, k, j, _mm_setzero_si128());
        __m128i* E = at(k, j + 1);
        _mm_store_si128(E, _mm_add_epi32(_mm_load_si128(E), share));
      }
  }

  // The dot decisions of the four inks at one dot from the lines' values cur: amounts and thresholds by
  // line, which line of a lane prints and which spreads without a dot, the lanes that take a far-reaching
  // filter, the split halves.
  struct Dots {
    __m128i a[3], t[3], val[3], low[3], dot[3], noDot[3], half[3], rare, live;
    int rareLanes;
  };
  HTK_INLINE Dots decide(const __m128i (&cur)[3], const In& in) const {
    static_assert(!kPairWide, "the pair member's wide form lays its rows out for decidePair()");
    const __m128i ones = _mm_set1_epi32(-1), zero = _mm_setzero_si128();
    const __m128i planeBit = _mm_setr_epi32(1, 2, 4, 8);
    const __m128i dif = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(in.diffuse), planeBit), planeBit);
    // Amounts and thresholds of the four planes; plane 0 subtracts the modulation, the others add it.
    __m128i a[3], t[3];
    {
      __m128i lo[4], hi[4];
      for (int p = 0; p < 4; ++p) {
        lo[p] = _mm_load_si128(reinterpret_cast<const __m128i*>(byAmount_[in.amount[p]]));
        hi[p] = _mm_load_si128(reinterpret_cast<const __m128i*>(byAmount_[in.amount[p]] + 4));
      }
      const __m128i ls01 = _mm_unpacklo_epi32(lo[0], lo[1]), ls23 = _mm_unpacklo_epi32(lo[2], lo[3]);
      const __m128i ss01 = _mm_unpackhi_epi32(lo[0], lo[1]), ss23 = _mm_unpackhi_epi32(lo[2], lo[3]);
      const __m128i ms01 = _mm_unpacklo_epi32(hi[0], hi[1]), ms23 = _mm_unpacklo_epi32(hi[2], hi[3]);
      a[0] = _mm_unpacklo_epi64(ls01, ls23), t[0] = _mm_unpackhi_epi64(ls01, ls23);
      a[1] = _mm_unpacklo_epi64(ms01, ms23), t[1] = _mm_unpackhi_epi64(ms01, ms23);
      a[2] = _mm_unpacklo_epi64(ss01, ss23), t[2] = _mm_unpackhi_epi64(ss01, ss23);
    }
    const __m128i K = _mm_setr_epi32(-in.modulation, in.modulation, in.modulation, in.modulation);
    t[1] = _mm_add_epi32(t[1], K);
    t[2] = _mm_add_epi32(t[2], K);
    Dots d;
    const __m128i t1Plus1 = _mm_set1_epi32(t1Plus1_);
    for (int k = 0; k < 3; ++k) {
      d.a[k] = a[k];
      d.t[k] = t[k];
      d.val[k] = _mm_add_epi32(a[k], _mm_srai_epi32(_mm_add_epi32(cur[k], _mm_set1_epi32(16)), 5));
      d.low[k] = _mm_cmpgt_epi32(t1Plus1, a[k]);
    }
    auto test = [&](int k) { return _mm_and_si128(dif, _mm_cmpgt_epi32(d.val[k], t[k])); };
    // Dot masks: at most one line of a lane prints.
    const __m128i mL = test(0);
    const __m128i mM = _mm_andnot_si128(mL, test(1));
    const __m128i split = _mm_or_si128(mL, mM);
    const __m128i mS = _mm_andnot_si128(split, test(2));
    d.rare = _mm_or_si128(_mm_or_si128(_mm_and_si128(mL, d.low[0]), _mm_and_si128(mM, d.low[1])),
                          _mm_and_si128(mS, d.low[2]));
    d.rareLanes = _mm_movemask_ps(_mm_castsi128_ps(d.rare));
    d.live = _mm_xor_si128(d.rare, ones);
    // Split halves: medium after a large dot, small after a large or medium one.
    d.half[0] = zero;
    d.half[1] = _mm_and_si128(_mm_and_si128(mL, d.live), _mm_srai_epi32(cur[1], 1));
    d.half[2] = _mm_and_si128(_mm_and_si128(split, d.live), _mm_srai_epi32(cur[2], 1));
    // Without a dot: no amount drops on the large and medium lines; the small line always spreads.
    d.noDot[0] = _mm_andnot_si128(_mm_or_si128(mL, _mm_cmpeq_epi32(a[0], zero)), dif);
    d.noDot[1] = _mm_andnot_si128(_mm_or_si128(split, _mm_cmpeq_epi32(a[1], zero)), dif);
    d.noDot[2] = _mm_andnot_si128(_mm_or_si128(split, mS), dif);
    d.dot[0] = mL, d.dot[1] = mM, d.dot[2] = mS;
    return d;
  }
  // The errors line k spreads, live lanes only: eD after a dot, eR without one.
  static HTK_INLINE __m128i dotError(const Dots& d, int k) {
    return _mm_and_si128(_mm_and_si128(d.dot[k], d.live), _mm_sub_epi32(d.val[k], _mm_set1_epi32(Mem::kDotValue)));
  }
  static HTK_INLINE __m128i restError(const Dots& d, int k) {
    return _mm_and_si128(_mm_and_si128(d.noDot[k], d.live), d.val[k]);
  }
  // The switched filter's form by the matrix parity: plane 2 as it is, the others inverted. Picked by a
  // mask, not a branch: the parity is as good as random from dot to dot.
  static HTK_INLINE __m128i switched(const In& in) {
    return _mm_xor_si128(_mm_setr_epi32(-1, -1, 0, -1), _mm_set1_epi32(-static_cast<int>(in.odd)));
  }
  // Codes 3, 2, 1 for large, medium, small, one byte a plane.
  static HTK_INLINE uint32_t codesOf(const Dots& d) {
    __m128i code = _mm_or_si128(_mm_or_si128(_mm_and_si128(d.dot[0], _mm_set1_epi32(3)),
                                             _mm_and_si128(d.dot[1], _mm_set1_epi32(2))),
                                _mm_and_si128(d.dot[2], _mm_set1_epi32(1)));
    code = _mm_packs_epi32(code, code);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(code, code)));
  }

  // One dot of the four inks; the two-bit codes, plane p in byte p. The cascade of cascadeWith() with the
  // member's dot value.
  HTK_INLINE uint32_t step(Vectors& v, int j, const In& in) {
    const Dots d = decide(v.cur, in);
    Saved before;
    if (d.rareLanes != 0) store(v, before);
    if constexpr (kAlt || kQuad) {
      const __m128i sw = switched(in);
      for (int k = 0; k < 3; ++k) {
        if constexpr (kQuad) {
          reach10(v, k, j, dotError(d, k), restError(d, k), d.a[k], sw, d.half[k]);
        } else {
          reach5(v, k, j, dotError(d, k), restError(d, k), sw, d.half[k]);
        }
      }
    } else {
      // Reach 2 with carry 4 after a dot or none; without a dot at or below T1 the medium and small lines
      // lean back instead of carrying.
      __m128i y[3];
      for (int k = 0; k < 3; ++k) y[k] = _mm_slli_epi32(_mm_or_si128(dotError(d, k), restError(d, k)), 2);
      reach2(v, 0, j, y[0], d.half[0], d.half[0], y[0]);
      for (int k = 1; k < 3; ++k) {
        const __m128i back = _mm_and_si128(d.noDot[k], d.low[k]);
        reach2(v, k, j, y[k], d.half[k], _mm_and_si128(back, y[k]), _mm_andnot_si128(back, y[k]));
      }
    }
    uint32_t codes = codesOf(d);
    if (d.rareLanes != 0) {
      if constexpr (kPair) closeWindows(v, j + 1);
      Saved after;
      store(v, after);
      codes = rareDot(j, in, d, before, after, codes);
      Vectors w = load(after);
      if constexpr (kPair) openWindows(w, j + 1);
      if constexpr (kQuad)
        for (int k = 0; k < 3; ++k) {
          w.fwd[k] = v.fwd[k];
          w.back[k] = v.back[k];
          // The general cascade read x + 1 without the outer taps' share that the step adds on reading.
          w.cur[k] = _mm_add_epi32(w.cur[k], _mm_and_si128(d.rare, aheadShare(v, k)));
        }
      v = w;
    }
    return codes;
  }

#if HTK_WIDE
  // The large- and medium-dot lines in one register: large in the low half, medium in the high.
  // ahead, p1 and p0 as in Vectors, for the pair member.
  struct WideLines {
    __m256i cur, carry, fwd, back, ahead, p1, p0;
  };
  int32_t* buf01() { return buf01_; }
  __m256i* at01(int pos) { return reinterpret_cast<__m256i*>(buf01_ + 8 * (pos + kMargin)); }
  static HTK_AVX2 HTK_INLINE __m256i pair(__m128i lo, __m128i hi) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
  }
  // Lines 0 and 1 of a saved state lie side by side there.
  static HTK_AVX2 HTK_INLINE WideLines loadWide(const Saved& s) {
    WideLines w;
    w.cur = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.cur[0]));
    w.carry = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.carry[0]));
    w.ahead = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.ahead[0]));
    w.fwd = w.back = w.p1 = w.p0 = _mm256_setzero_si256();
    return w;
  }
  static HTK_AVX2 HTK_INLINE void storeWide(const WideLines& w, Saved& s) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.cur[0]), w.cur);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.carry[0]), w.carry);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.ahead[0]), w.ahead);
  }

  // The pair member's wide form holds all three lines in 256-bit registers: a plane's large and medium
  // entries side by side (L0 M0 L1 M1 | L2 M2 L3 M3), its small entry twice (S0 S0 S1 S1 | S2 S2 S3 S3).
  // A large dot then reaches the medium lane, and a plane's dot its small lanes, by in-lane shifts and
  // shuffles: no decision crosses the halves of a register. The buffer of lines 0 and 1 holds eight entries
  // a position in that order; the small line's keeps four, spread as they are read and packed as written.
  struct PairLanes {
    __m256i cur, carry, ahead, p1, p0;       // large and medium
    __m256i curS, carryS, aheadS, p1S, p0S;  // small
  };
  static HTK_AVX2 HTK_INLINE __m256i spreadS(const int32_t* e) {
    const __m256i x = _mm256_cvtepu32_epi64(_mm_load_si128(reinterpret_cast<const __m128i*>(e)));
    return _mm256_shuffle_epi32(x, _MM_SHUFFLE(2, 2, 0, 0));
  }
  static HTK_AVX2 HTK_INLINE __m128i packS(__m256i x) {
    const __m256i q = _mm256_shuffle_epi32(x, _MM_SHUFFLE(2, 0, 2, 0));
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(q, _MM_SHUFFLE(3, 1, 2, 0)));
  }
  int32_t* bufS(int pos) { return buf_[2] + 4 * (pos + kMargin); }
  // A saved state's lines 0 and 1 (large, then medium, by plane) to the interleaved lanes, and back.
  static HTK_AVX2 HTK_INLINE PairLanes loadPair(const Saved& s) {
    const __m256i idx = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    PairLanes w;
    w.cur = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.cur[0])), idx);
    w.carry = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.carry[0])), idx);
    w.ahead = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.ahead[0])), idx);
    w.curS = spreadS(s.cur[2]);
    w.carryS = spreadS(s.carry[2]);
    w.aheadS = spreadS(s.ahead[2]);
    w.p1 = w.p0 = w.p1S = w.p0S = _mm256_setzero_si256();
    return w;
  }
  static HTK_AVX2 HTK_INLINE void storePair(const PairLanes& w, Saved& s) {
    const __m256i idx = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.cur[0]), _mm256_permutevar8x32_epi32(w.cur, idx));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.carry[0]), _mm256_permutevar8x32_epi32(w.carry, idx));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.ahead[0]), _mm256_permutevar8x32_epi32(w.ahead, idx));
    _mm_store_si128(reinterpret_cast<__m128i*>(s.cur[2]), packS(w.curS));
    _mm_store_si128(reinterpret_cast<__m128i*>(s.carry[2]), packS(w.carryS));
    _mm_store_si128(reinterpret_cast<__m128i*>(s.ahead[2]), packS(w.aheadS));
  }
  // The entries held in registers from the buffer before dot j, and back after dot j - 1.
  HTK_AVX2 HTK_INLINE void openPair(PairLanes& w, int j) {
    w.p1 = _mm256_loadu_si256(at01(j - 2));
    w.p0 = _mm256_loadu_si256(at01(j - 1));
    w.p1S = spreadS(bufS(j - 2));
    w.p0S = spreadS(bufS(j - 1));
  }
  HTK_AVX2 HTK_INLINE void closePair(const PairLanes& w, int j) {
    _mm256_storeu_si256(at01(j - 2), w.p1);
    _mm256_storeu_si256(at01(j - 1), w.p0);
    _mm_store_si128(at(2, j - 2), packS(w.p1S));
    _mm_store_si128(at(2, j - 1), packS(w.p0S));
  }

  // The dot decisions of the pair member's wide form, in the lanes of PairLanes: test the lanes whose
  // entry passes its threshold (diffusing lanes only), mL the large line's dots moved to the medium lanes,
  // split a plane's large or medium dot in its small lanes; val the dot value, u the value less the dot's
  // where the lane passed its test.
  struct PairDots {
    __m256i a, val, u, test, dot, mL, low, dif;
    __m256i aS, valS, uS, testS, dotS, split, lowS;
  };
  static HTK_AVX2 HTK_INLINE __m256i rowPair(const int32_t* lo, const int32_t* hi) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lo))),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(hi)), 1);
  }
  // The path from one dot's entries to the next's is the loop's critical path: the thresholds (bounds on
  // the entry, see the constructor; a lane that does not diffuse gets one no entry passes) and the
  // amounts less the dot value are worked out beside it, from the In alone.
  HTK_AVX2 HTK_INLINE PairDots decidePair(const PairLanes& w, const In& in) const {
    PairDots d;
    const int32_t* r0 = byAmount_[in.amount[0]];
    const int32_t* r1 = byAmount_[in.amount[1]];
    const int32_t* r2 = byAmount_[in.amount[2]];
    const int32_t* r3 = byAmount_[in.amount[3]];
    // Rows aL aM tL tM | aS aS tS tS: planes 0 and 2, 1 and 3 in the halves, then one unpack a pair.
    const __m256i x02 = rowPair(r0, r2), x13 = rowPair(r1, r3);
    const __m256i s02 = rowPair(r0 + 4, r2 + 4), s13 = rowPair(r1 + 4, r3 + 4);
    d.a = _mm256_unpacklo_epi64(x02, x13);
    d.aS = _mm256_unpacklo_epi64(s02, s13);
    d.dif = _mm256_load_si256(reinterpret_cast<const __m256i*>(byDiffuse_[in.diffuse].lanes));
    // The modulation, as the bounds count it: none on the large test; plane 0 subtracts it, the others
    // add it.
    const __m256i K = _mm256_set1_epi32(in.modulation * 32);
    const __m256i least = _mm256_load_si256(reinterpret_cast<const __m256i*>(byDiffuse_[in.diffuse].floor));
    const __m256i t =
        _mm256_add_epi32(_mm256_unpackhi_epi64(x02, x13), _mm256_sign_epi32(K, _mm256_setr_epi32(0, -1, 0, 1, 0, 1, 0, 1)));
    const __m256i tS =
        _mm256_add_epi32(_mm256_unpackhi_epi64(s02, s13), _mm256_sign_epi32(K, _mm256_setr_epi32(-1, -1, 1, 1, 1, 1, 1, 1)));
    d.test = _mm256_cmpgt_epi32(w.cur, _mm256_max_epi32(t, least));
    d.testS = _mm256_cmpgt_epi32(w.curS, _mm256_max_epi32(tS, least));
    const __m256i round = _mm256_set1_epi32(16), dotValue = _mm256_set1_epi32(Mem::kDotValue);
    const __m256i level = _mm256_srai_epi32(_mm256_add_epi32(w.cur, round), 5);
    const __m256i levelS = _mm256_srai_epi32(_mm256_add_epi32(w.curS, round), 5);
    d.val = _mm256_add_epi32(d.a, level);
    d.valS = _mm256_add_epi32(d.aS, levelS);
    d.u = _mm256_add_epi32(_mm256_blendv_epi8(d.a, _mm256_sub_epi32(d.a, dotValue), d.test), level);
    d.uS = _mm256_add_epi32(_mm256_blendv_epi8(d.aS, _mm256_sub_epi32(d.aS, dotValue), d.testS), levelS);
    // At most one line of a lane prints: large, else medium, else small.
    d.mL = _mm256_slli_epi64(d.test, 32);
    d.dot = _mm256_andnot_si256(d.mL, d.test);
    d.split = _mm256_or_si256(d.dot, _mm256_shuffle_epi32(d.dot, _MM_SHUFFLE(2, 3, 0, 1)));
    d.dotS = _mm256_andnot_si256(d.split, d.testS);
    const __m256i t1Plus1 = _mm256_set1_epi32(t1Plus1_);
    d.low = _mm256_cmpgt_epi32(t1Plus1, d.a);
    d.lowS = _mm256_cmpgt_epi32(t1Plus1, d.aS);
    return d;
  }
  // Lanes whose dot takes a far-reaching filter.
  static HTK_AVX2 HTK_INLINE __m256i rareOf(const PairDots& d) {
    return _mm256_or_si256(_mm256_and_si256(d.dot, d.low), _mm256_and_si256(d.dotS, d.lowS));
  }

  // The reach-2 step of decide() and reach2() on the held entries: live lanes only.
  HTK_AVX2 HTK_INLINE void spreadPair(PairLanes& w, int j, const PairDots& d, __m256i live, __m256i liveS) {
    const __m256i zero = _mm256_setzero_si256();
    // Lanes that spread: after a dot, and without one where a large or medium amount is not zero; the
    // small line always spreads.
    const __m256i difNz = _mm256_andnot_si256(_mm256_cmpeq_epi32(d.a, zero), d.dif);
    const __m256i spreads = _mm256_andnot_si256(d.mL, _mm256_or_si256(d.test, difNz));
    const __m256i spreadsS = _mm256_andnot_si256(d.split, d.dif);
    // The value less the dot's where it prints, the value where it spreads without one (q = y / 4).
    const __m256i q = _mm256_and_si256(_mm256_and_si256(live, spreads), d.u);
    const __m256i qS = _mm256_and_si256(_mm256_and_si256(liveS, spreadsS), d.uS);
    const __m256i y = _mm256_slli_epi32(q, 2), yS = _mm256_slli_epi32(qS, 2);
    // Split halves: medium after a large dot, small after a large or medium one.
    const __m256i hs = _mm256_and_si256(_mm256_and_si256(d.mL, live), _mm256_srai_epi32(w.cur, 1));
    const __m256i hsS = _mm256_and_si256(_mm256_and_si256(d.split, liveS), _mm256_srai_epi32(w.curS, 1));
    // Without a dot at or below T1 the medium and small lines lean back instead of carrying.
    const __m256i noDot = _mm256_andnot_si256(_mm256_or_si256(d.test, d.mL), difNz);
    const __m256i noDotS = _mm256_andnot_si256(_mm256_or_si256(d.split, d.testS), d.dif);
    const __m256i back = _mm256_and_si256(_mm256_and_si256(noDot, d.low),
                                          _mm256_and_si256(y, _mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1)));
    const __m256i backS = _mm256_and_si256(_mm256_and_si256(noDotS, d.lowS), yS);
    // 2 y + hs, the next entry's last term last.
    const __m256i y2 = _mm256_add_epi32(_mm256_slli_epi32(q, 3), hs);
    _mm256_storeu_si256(at01(j - 2), _mm256_add_epi32(w.p1, y));
    w.p1 = _mm256_add_epi32(w.p0, _mm256_add_epi32(y, back));
    w.p0 = _mm256_add_epi32(w.carry, y2);
    w.carry = _mm256_andnot_si256(back, y);
    w.cur = _mm256_add_epi32(_mm256_slli_epi32(q, 3),
                             _mm256_add_epi32(_mm256_add_epi32(_mm256_loadu_si256(at01(j + 1)), w.ahead), hs));
    w.ahead = y;
    const __m256i y2S = _mm256_add_epi32(_mm256_slli_epi32(qS, 3), hsS);
    _mm_store_si128(at(2, j - 2), packS(_mm256_add_epi32(w.p1S, yS)));
    w.p1S = _mm256_add_epi32(w.p0S, _mm256_add_epi32(yS, backS));
    w.p0S = _mm256_add_epi32(w.carryS, y2S);
    w.carryS = _mm256_andnot_si256(backS, yS);
    w.curS = _mm256_add_epi32(_mm256_slli_epi32(qS, 3),
                              _mm256_add_epi32(_mm256_add_epi32(spreadS(bufS(j + 1)), w.aheadS), hsS));
    w.aheadS = yS;
  }

  // Codes 3, 2, 1 for large, medium, small, one byte a plane: a plane's low lane takes large or small, its
  // high lane large or medium, so one mask gives the plane's two bits side by side.
  static HTK_AVX2 HTK_INLINE uint32_t pairCodes(const PairDots& d) {
    const __m256i bits = _mm256_blend_epi32(_mm256_or_si256(d.dot, d.dotS), d.split, 0xAA);
    return kCodeBytes.of[_mm256_movemask_ps(_mm256_castsi256_ps(bits))];
  }

  // step() of the pair member in the wide form.
  HTK_AVX2 HTK_INLINE uint32_t stepPairWide(PairLanes& w, int j, const In& in) {
    const PairDots d = decidePair(w, in);
    const __m256i rare = rareOf(d);
    if (__builtin_expect(_mm256_testz_si256(rare, rare), 1)) {
      spreadPair(w, j, d, _mm256_set1_epi32(-1), _mm256_set1_epi32(-1));
      return pairCodes(d);
    }
    // Through memory: the loop's state and decisions stay in registers.
    closePair(w, j);
    Saved st;
    storePair(w, st);
    const uint32_t codes = rarePairWide(st, j, in);
    w = loadPair(st);
    openPair(w, j + 1);
    return codes;
  }

  // A dot with lanes that take a far-reaching filter, from the state st before it (the held entries in
  // the buffer) to st after it. The decisions and codes are the lanes' own, and so is every line that does
  // not print; the line that prints with such a filter steps in its lane with no error, which leaves its
  // entries as the general cascade finds them, and then spreads its error through the member's filter on a
  // copy of its entries around the dot. Out of line, and working the decisions out again, so that the
  // loop's state and decisions need not live in memory.
  HTK_AVX2 __attribute__((noinline)) uint32_t rarePairWide(Saved& st, int j, const In& in) {
    PairLanes w = loadPair(st);
    openPair(w, j);
    const PairDots d = decidePair(w, in);
    const __m256i farL = _mm256_and_si256(d.dot, d.low), farS = _mm256_and_si256(d.dotS, d.lowS);
    const __m256i ones = _mm256_set1_epi32(-1);
    spreadPair(w, j, d, _mm256_xor_si256(farL, ones), _mm256_xor_si256(farS, ones));
    closePair(w, j + 1);
    storePair(w, st);
    alignas(32) int32_t val[8], valS[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(val), d.val);
    _mm256_store_si256(reinterpret_cast<__m256i*>(valS), d.valS);
    const int mL = _mm256_movemask_ps(_mm256_castsi256_ps(farL)), mS = _mm256_movemask_ps(_mm256_castsi256_ps(farS));
    for (int p = 0; p < 4; ++p) {
      int k, v;
      if ((mL >> (2 * p) & 3) != 0) {
        k = (mL >> (2 * p) & 1) != 0 ? 0 : 1;
        v = val[2 * p + k];
      } else if ((mS >> (2 * p) & 1) != 0) {
        k = 2;
        v = valS[2 * p];
      } else {
        continue;
      }
      const int32_t* amounts = byAmount_[in.amount[p]];
      const unsigned a = static_cast<unsigned>(amounts[k == 0 ? kAL : k == 1 ? kAM : kAS]);
      // Entries x - 11 .. x + 11 of the line; x holds the carry in, and x + 1 the value the lane holds
      // for it (the entry with the share the lane kept ahead), which the cursor takes over.
      constexpr int R = kMargin - 1;
      int32_t window[2 * R + 1];
      for (int i = -R; i <= R; ++i) window[R + i] = entry(k, j + i + kMargin, p);
      window[R + 1] = st.cur[k][p];
      ErrCursor cu(&window[R]);
      cu.carry = window[R];
      choice_.dot(a, cu, v - Mem::kDotValue, p == 2 ? in.odd : !in.odd);
      for (int i = -R; i <= 0; ++i) entry(k, j + i + kMargin, p) = window[R + i];
      for (int i = 2; i <= R; ++i) entry(k, j + i + kMargin, p) = window[R + i];
      st.cur[k][p] = cu.cur;
      st.carry[k][p] = cu.carry;
    }
    return pairCodes(d);
  }

  // step() in the wide form: the same decisions; lines 0 and 1 spread by one eight-lane reach-10 step.
  HTK_AVX2 HTK_INLINE uint32_t stepWide(Vectors& v, WideLines& w, int j, const In& in) {
    const __m128i cur[3] = {_mm256_castsi256_si128(w.cur), _mm256_extracti128_si256(w.cur, 1), v.cur[2]};
    const Dots d = decide(cur, in);
    Saved before;
    if (d.rareLanes != 0) {
      store(v, before);
      storeWide(w, before);
    }
    const __m128i sw = switched(in);
    reach10Wide(w, j, pair(dotError(d, 0), dotError(d, 1)), pair(restError(d, 0), restError(d, 1)),
                pair(d.a[0], d.a[1]), pair(sw, sw), pair(d.half[0], d.half[1]));
    reach10(v, 2, j, dotError(d, 2), restError(d, 2), d.a[2], sw, d.half[2]);
    uint32_t codes = codesOf(d);
    if (d.rareLanes != 0) {
      Saved after;
      store(v, after);
      storeWide(w, after);
      codes = rareDot(j, in, d, before, after, codes);
      Vectors nv = load(after);
      nv.fwd[2] = v.fwd[2];
      nv.back[2] = v.back[2];
      nv.cur[2] = _mm_add_epi32(nv.cur[2], _mm_and_si128(d.rare, aheadShare(v, 2)));
      v = nv;
      WideLines nw = loadWide(after);
      nw.fwd = w.fwd;
      nw.back = w.back;
      nw.cur = _mm256_add_epi32(nw.cur, _mm256_and_si256(pair(d.rare, d.rare), aheadShareWide(w)));
      w = nw;
    }
    return codes;
  }

  // reach10() on lines 0 and 1 at once.
  HTK_AVX2 HTK_INLINE void reach10Wide(WideLines& w, int j, __m256i eD, __m256i eR, __m256i a, __m256i sw, __m256i h) {
    __m256i* E = at01(j);
    const __m256i wide = _mm256_cmpgt_epi32(a, _mm256_set1_epi32(15)), mid = _mm256_cmpgt_epi32(a, _mm256_set1_epi32(1));
    const __m256i f8 = _mm256_and_si256(wide, eR), f16 = _mm256_and_si256(_mm256_andnot_si256(wide, mid), eR);
    const __m256i r = _mm256_andnot_si256(mid, eR);
    const __m256i r4 = _mm256_slli_epi32(r, 2), r4s = _mm256_and_si256(sw, r4), r4p = _mm256_andnot_si256(sw, r4);
    const __m256i f8x2 = _mm256_slli_epi32(f8, 1), f16x2 = _mm256_slli_epi32(f16, 1);
    const __m256i two = _mm256_add_epi32(f8x2, f16x2);
    const __m256i box = dotBoxesWide(w, j, eD);
    addWide(E - 4, two);
    addWide(E - 3, _mm256_add_epi32(two, r4p));
    addWide(E - 2, _mm256_add_epi32(two, r4));
    addWide(E - 1, _mm256_add_epi32(two, _mm256_add_epi32(r4, r4s)));
    const __m256i centre = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(eD, 1), f8x2),
                                            _mm256_add_epi32(_mm256_slli_epi32(f16, 2), _mm256_slli_epi32(r4, 1)));
    _mm256_storeu_si256(E, _mm256_add_epi32(w.carry, _mm256_add_epi32(centre, h)));
    w.carry = _mm256_setzero_si256();
    const __m256i f8x8 = _mm256_slli_epi32(f8, 3);
    const __m256i next = _mm256_add_epi32(f8x8, _mm256_add_epi32(_mm256_slli_epi32(f16, 4), _mm256_add_epi32(r4, r4p)));
    w.cur = _mm256_add_epi32(_mm256_loadu_si256(E + 1), _mm256_add_epi32(_mm256_add_epi32(next, h), box));
    addWide(E + 2, _mm256_add_epi32(f8x8, _mm256_add_epi32(f16x2, r4)));
    addWide(E + 3, _mm256_add_epi32(_mm256_slli_epi32(f8, 2), _mm256_add_epi32(f16x2, r4s)));
    addWide(E + 4, f8x2);
  }
  static HTK_AVX2 HTK_INLINE void addWide(__m256i* e, __m256i x) {
    _mm256_storeu_si256(e, _mm256_add_epi32(_mm256_loadu_si256(e), x));
  }
  // dotBoxes() on lines 0 and 1 at once.
  HTK_AVX2 HTK_INLINE __m256i dotBoxesWide(WideLines& w, int j, __m256i eD) {
    __m256i* ring = reinterpret_cast<__m256i*>(ring01_);
    const __m256i e5 = _mm256_loadu_si256(ring + ((j - 5) & 15)), e10 = _mm256_loadu_si256(ring + ((j - 10) & 15));
    _mm256_storeu_si256(ring + (j & 15), eD);
    const __m256i far = w.fwd = _mm256_add_epi32(w.fwd, _mm256_sub_epi32(e5, e10));
    const __m256i near = w.back = _mm256_add_epi32(w.back, _mm256_sub_epi32(eD, e5));
    addWide(at01(j - 10), _mm256_add_epi32(near, _mm256_add_epi32(far, far)));
    return aheadShareWide(w);
  }
  static HTK_AVX2 HTK_INLINE __m256i aheadShareWide(const WideLines& w) {
    return _mm256_add_epi32(w.fwd, _mm256_add_epi32(w.back, w.back));
  }
#else
  int32_t* buf01() { return nullptr; }
#endif

  // The lanes with a far-reaching filter at dot j run the general cascade from the state saved before the
  // step, on a copy of their entries around j; their state after the dot replaces the step's. Only the line
  // that prints takes the far-reaching filter; the others spread without a dot, split or drop, within
  // kNoDotReach, so only that much of them is copied.
  static constexpr int kNoDotReach = kQuad ? 4 : kAlt ? 3 : 2;
  uint32_t rareDot(int j, const In& in, const Dots& dots, const Saved& before, Saved& after, uint32_t codes) {
    alignas(16) int32_t t[3][4];
    for (int k = 0; k < 3; ++k) _mm_store_si128(reinterpret_cast<__m128i*>(t[k]), dots.t[k]);
    const int printsL = _mm_movemask_ps(_mm_castsi128_ps(dots.dot[0]));
    const int printsM = _mm_movemask_ps(_mm_castsi128_ps(dots.dot[1]));
    for (int p = 0; p < 4; ++p) {
      if ((dots.rareLanes & (1 << p)) == 0) continue;
      const int dotLine = (printsL >> p & 1) != 0 ? 0 : (printsM >> p & 1) != 0 ? 1 : 2;
      int reach[3];
      for (int k = 0; k < 3; ++k) reach[k] = k == dotLine ? kMargin - 1 : kNoDotReach;
      int32_t window[3][2 * kMargin];
      for (int k = 0; k < 3; ++k)
        for (int i = kMargin - reach[k]; i <= kMargin + reach[k]; ++i) window[k][i] = entry(k, j + i, p);
      Lines3 ln{ErrCursor(&window[0][kMargin]), ErrCursor(&window[1][kMargin]), ErrCursor(&window[2][kMargin])};
      ErrCursor* c[3] = {&ln.L, &ln.M, &ln.S};
      for (int k = 0; k < 3; ++k) {
        c[k]->cur = before.cur[k][p];
        c[k]->carry = before.carry[k][p];
        addWrap(window[k][kMargin + 1], static_cast<uint32_t>(before.ahead[k][p]));
      }
      const int32_t* amounts = byAmount_[in.amount[p]];
      const DotIn d{t[0][p], t[1][p], t[2][p], static_cast<uint8_t>(amounts[kAL]), static_cast<uint8_t>(amounts[kAM]),
                    static_cast<uint8_t>(amounts[kAS]), p == 2 ? in.odd : !in.odd};
      const unsigned code = cascade<Mem::kDotValue>(choice_, ln, d);
      for (int k = 0; k < 3; ++k) {
        for (int i = kMargin - reach[k]; i <= kMargin + reach[k]; ++i) entry(k, j + i, p) = window[k][i];
        after.cur[k][p] = c[k]->cur;
        after.carry[k][p] = c[k]->carry;
        after.ahead[k][p] = 0;
      }
      codes = (codes & ~(0xFFu << (8 * p))) | ((code & 3u) << (8 * p));
    }
    return codes;
  }

  const decltype(Mem::choice) choice_;
  int32_t* lines_[3][4];  // line k (large, medium, small) of plane p at x0
  int t1Plus1_;
  // Places in a byAmount_ row: amount and threshold of the large, small and medium dot. The pair
  // member's wide form: aL aM tL tM | aS aS tS tS (see decidePair()); the others: aL tL aS tS | aM tM 0 0.
  static constexpr int kAL = 0, kAM = kPairWide ? 1 : 4, kTL = kPairWide ? 2 : 1, kTM = kPairWide ? 3 : 5;
  static constexpr int kAS = kPairWide ? 4 : 2, kTS = kPairWide ? 6 : 3;
  Saved st_;
  __m128i prevAmount_ = _mm_setzero_si128(), history_ = _mm_setzero_si128();
  uint32_t prevNodes_ = 35;  // the previous dot's nodes, a byte each (first in byte 2): 0, 0, 35 is near none
  alignas(32) int32_t byAmount_[256][8];
  // By the four planes' diffuse bits, in the pair member's wide lanes (a plane's two lanes alike): all ones
  // where the plane diffuses, and the least bound of its tests (none where it diffuses, one no entry
  // passes where it does not).
  struct alignas(32) Diffuse {
    int32_t lanes[8], floor[8];
  };
  Diffuse byDiffuse_[kPairWide ? 16 : 1];
  int32_t preNode_[256];  // by level: its grid node before the matrix value is added (see the constructor)
  Column columns_[kMaxColumns + kChunk];  // see columns()
  In ins_[kChunk];
  alignas(16) int32_t buf_[3][4 * (kChunk + 2 * kMargin)];
  __m128i ring_[3][16];  // the reach-10 step's dots' errors of the last 16 dots, by line, at j mod 16
#if HTK_WIDE
  // The wide form's buffer and ring of lines 0 and 1, eight entries a position. Their 256-bit accesses are
  // unaligned ones: a stack object's 32-byte alignment is asked for but not relied on (sanitizer frames,
  // for one, do not always give it).
  alignas(Wide ? 32 : 16) int32_t buf01_[Wide ? 8 * (kChunk + 2 * kMargin) : 8];
  alignas(Wide ? 32 : 16) int32_t ring01_[Wide ? 16 : 1][8];
#endif
};
#endif

template <class T>
struct Form {
  using type = T;
};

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

  // The front end over dots [base, base + n).
  auto frontEnd = [&](unsigned base, unsigned n) {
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
  };

#if defined(__SSE2__)
  // The lanes build a table of 256 entries per call: a short run is quicker without it.
  if constexpr (std::is_same<Mem, Member<Choice1x1<true>, 255, false, false>>::value ||
                std::is_same<Mem, Member<ChoiceL2x1, 510, true, false>>::value ||
                std::is_same<Mem, Member<Choice4x1, 255, false, false>>::value) {
    auto lanes = [&](auto form) {
      using Lanes = typename decltype(form)::type;
      Lanes inks(s, x0, mem.choice, thr, ratio);
      inks.columns(row, colMask, shift);
      uint32_t codes[Lanes::kChunk];
      // The four planes' bytes side by side in one word, plane p in byte p; codes shift in from the right.
      // A first byte begun before the run keeps its earlier dots, shifted down to meet them.
      unsigned slot = static_cast<unsigned>(firstDot) % 4;
      uint32_t word = 0;
      if (slot != 0)
        for (int p = 0; p < 4; ++p) word |= (acc[p] >> (8 - 2 * slot)) << (8 * p);
      auto emit = [&]() {
        for (int p = 0; p < 4; ++p) *out[p] = static_cast<unsigned char>(word >> (8 * p));
      };
      for (unsigned base = 0; base < width; base += Lanes::kChunk) {
        const unsigned n = std::min(Lanes::kChunk, width - base);
#if HTK_WIDE
        if constexpr (Lanes::kWide) {
#if HTK_WIDE512
          if (s->wide_lanes >= 2) {
            inks.chunkWide512(base, n, src, srcStep, x0, colMask, table, codes);
          } else {
            inks.chunkWide(base, n, src, srcStep, x0, colMask, table, codes);
          }
#else
          inks.chunkWide(base, n, src, srcStep, x0, colMask, table, codes);
#endif
        } else {
          inks.frontEnd(base, n, src, srcStep, x0, colMask, table);
          inks.chunk(base, n, codes);
        }
#else
        inks.frontEnd(base, n, src, srcStep, x0, colMask, table);
        inks.chunk(base, n, codes);
#endif
        for (unsigned j = 0; j < n;) {
          // Four dots make a byte of each plane: at a byte's start they are taken at once.
          if (slot == 0 && n - j >= 4) {
            word = codes[j] << 6 | codes[j + 1] << 4 | codes[j + 2] << 2 | codes[j + 3];
            j += 4;
            slot = 4;
          } else {
            word = (word << 2) | codes[j++];
            ++slot;
          }
          if (slot == 4) {
            emit();
            for (int p = 0; p < 3; ++p) ++out[p];
            if (fourInks) ++out[3];
            word = 0;
            slot = 0;
          }
        }
      }
      if (slot != 0) {
        word <<= 2 * (4 - slot);
        emit();
      }
      inks.finish(width);
    };
    if (width >= FourInks<Mem>::kMinRun && colMask < FourInks<Mem>::kMaxColumns) {
#if HTK_WIDE
      if constexpr (std::is_same<decltype(Mem::choice), Choice4x1>::value ||
                    std::is_same<decltype(Mem::choice), Choice1x1<true>>::value) {
        if (s->wide_lanes != 0) {
          lanes(Form<FourInks<Mem, true>>{});
          return HT_OK;
        }
      }
#endif
      lanes(Form<FourInks<Mem>>{});
      return HT_OK;
    }
  }
#endif

  for (unsigned base = 0; base < width; base += kChunk) {
    const unsigned n = std::min(kChunk, width - base);
    frontEnd(base, n);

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

int ht_wide_lanes_available() {
#if HTK_WIDE
  unsigned a = 0, b = 0, c = 0, d = 0;
  // AVX, and the system saves the XMM and YMM registers (OSXSAVE, then XCR0 bits 1 and 2).
  const unsigned osxsave = 1u << 27, avx = 1u << 28;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & (osxsave | avx)) != (osxsave | avx)) return 0;
  unsigned xcr0 = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
  if ((xcr0 & 6u) != 6u) return 0;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0 || (b >> 5 & 1u) == 0) return 0;
#if HTK_WIDE512
  // AVX-512 F, DQ, BW and VL, and the system saves the mask and upper vector registers (XCR0 bits 5 to 7).
  const unsigned avx512 = 1u << 16 | 1u << 17 | 1u << 30 | 1u << 31;
  return (b & avx512) == avx512 && (xcr0 & 0xE0u) == 0xE0u ? 2 : 1;
#else
  return 1;
#endif
#else
  return 0;
#endif
}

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
