// Two-bit mono error diffusion: one frame (every-line reset of the large-, medium- and small-dot error
// lines, dithered level, dot amounts) and one cascade per resolution family.
#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// The general pair (H = V) runs its three lines side by side, a line to a lane of SSE2 registers (the
// fourth lane idles on a scratch line). As in the four-ink colour kernel, every filter it uses after a dot
// of an amount above T1, after no dot, a white drop or a split reaches at most two entries either side
// (reach 2 with carry 4, reach 2 leaning back, reach 2 with 12 below), so one reach-2 step with its weights
// chosen by lane masks covers them and the dot decisions cost no branches. A dot whose line takes a
// far-reaching filter (an amount at or below T1, rare) runs the general cascade.
//
// The lines of a chunk are copied into a buffer holding, per position, the three lines' entries side by
// side, and copied back after it. The share for x + 2 stays in a register (ahead) until that entry is read
// as the next dot's x + 1.
class ThreeLines1x1 {
 public:
  static constexpr int kMargin = 12;  // buffer positions either side of a chunk: the farthest tap and one
  static constexpr unsigned kChunk = 256;
  static constexpr unsigned kMinRun = 32;  // shorter runs take the general path
  static constexpr int kRow = MONO_LANE_ROW;  // words of the per-level table's row

  // cur is the entry at the dot plus the rounding 16, so that the dot's level is one shift away. The entries
  // two and one before the dot take shares from the dots still to come: they stay in registers (p2, p1)
  // until the last of those shares is in.
  struct Vectors {
    __m128i cur, carry, ahead, p2, p1;
  };

  ThreeLines1x1(int32_t* const (&lines)[3], unsigned x0, const Choice1x1<false>& choice, const int16_t* thr,
                const int32_t (*byLevel)[kRow])
      : choice_(choice), thr_(thr), byLevel_(byLevel) {
    for (int k = 0; k < 3; ++k) lines_[k] = lines[k] + x0;
    lines_[3] = scratch_;
  }

  // The per-level table of the state, built again only when the dot ratios, the thresholds or T1 differ
  // from those it was built with. Per level, four lanes each: every line's threshold before the modulation
  // less its amount, scaled to the entry (so that the entry itself is compared, not the level read off it;
  // the idle lane's is out of reach: it never prints); the amounts times 8 and times 4; the lines that spread
  // an error without a dot (large and medium with an amount, small always); where a line without a dot
  // leans back (medium with an amount at or below T1), and where it carries nothing (that or small); then,
  // one word, the lines whose amount is at or below T1 as bits (they take the rare dot's path).
  static const int32_t (*table(HT_STRUCT* s, unsigned t1, const int16_t* thr))[kRow] {
    MONO_LANE_TABLE& c = s->mono_lanes;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(c.rows_raw);
    auto* rows = reinterpret_cast<int32_t(*)[kRow]>(c.rows_raw + ((16 - (raw & 15)) & 15) / sizeof(int32_t));
    if (c.valid != 0 && c.t1 == static_cast<int32_t>(t1) && std::memcmp(c.ratio, s->dot_ratio, sizeof c.ratio) == 0 &&
        std::memcmp(c.thr, thr, sizeof c.thr) == 0)
      return rows;
    const uint8_t(*ratio)[3] = s->dot_ratio;
    for (int v = 0; v < 256; ++v) {
      int32_t* e = rows[v];
      const uint8_t* r = ratio[v];
      const int32_t a[4] = {r[2], r[1], r[0], 0};
      const bool has[4] = {a[0] != 0, a[1] != 0, true, false};
      int lowBits = 0;
      for (int k = 0; k < 4; ++k) {
        const bool low = static_cast<unsigned>(a[k]) <= t1;
        e[k] = k < 3 ? scaled(thr[a[k]] - a[k]) : INT32_MAX;
        e[4 + k] = 8 * a[k];
        e[8 + k] = 4 * a[k];
        e[12 + k] = has[k] ? -1 : 0;
        e[16 + k] = k == 1 && has[k] && low ? -1 : 0;
        e[20 + k] = e[16 + k] != 0 || k == 2 ? -1 : 0;
        if (low && k < 3) lowBits |= 1 << k;
      }
      e[24] = lowBits;
      for (int k = 25; k < kRow; ++k) e[k] = 0;
    }
    c.t1 = static_cast<int32_t>(t1);
    std::memcpy(c.ratio, s->dot_ratio, sizeof c.ratio);
    std::memcpy(c.thr, thr, sizeof c.thr);
    c.valid = 1;
    return rows;
  }

  // A level threshold t as the biased entry is compared with it: level > t exactly when entry > 32 t + 31.
  // The modulation is added to thresholds scaled alike (without the 31), so each term stays far from
  // overflow; the idle lane takes no modulation.
  static constexpr int32_t scaled(int32_t t) { return t * 32 + 31; }

  Vectors start() const {
    return Vectors{_mm_add_epi32(_mm_setr_epi32(lines_[0][0], lines_[1][0], lines_[2][0], 0), _mm_set1_epi32(16)),
                   _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  }

  // Copies entries around dots [from, from + n) into the buffer, and back.
  HTK_INLINE void load(Vectors& v, unsigned from, unsigned n) {
    const int32_t* rows[4];
    for (int k = 0; k < 4; ++k) rows[k] = k < 3 ? lines_[k] + from - kMargin : scratch_;
    const int count = static_cast<int>(n) + 2 * kMargin;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      __m128i r[4];
      for (int k = 0; k < 4; ++k) r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
      quadTranspose(r);
      for (int c = 0; c < 4; ++c) _mm_store_si128(reinterpret_cast<__m128i*>(buf_ + 4 * (i + c)), r[c]);
    }
    for (; i < count; ++i)
      for (int k = 0; k < 4; ++k) buf_[4 * i + k] = rows[k][i];
    v.p2 = _mm_load_si128(at(-2));
    v.p1 = _mm_load_si128(at(-1));
  }
  HTK_INLINE void store(Vectors& v, unsigned from, unsigned n) {
    // The entries held in registers and the share held for the entry after the chunk go into the buffer
    // first.
    _mm_store_si128(at(static_cast<int>(n) - 2), v.p2);
    _mm_store_si128(at(static_cast<int>(n) - 1), v.p1);
    __m128i* e = at(static_cast<int>(n) + 1);
    _mm_store_si128(e, _mm_add_epi32(_mm_load_si128(e), v.ahead));
    v.ahead = _mm_setzero_si128();
    int32_t* rows[4];
    for (int k = 0; k < 4; ++k) rows[k] = k < 3 ? lines_[k] + from - kMargin : scratch_;
    const int count = static_cast<int>(n) + 2 * kMargin;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      __m128i r[4];
      for (int c = 0; c < 4; ++c) r[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(buf_ + 4 * (i + c)));
      quadTranspose(r);
      for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[k] + i), r[k]);
    }
    for (; i < count; ++i)
      for (int k = 0; k < 4; ++k) rows[k][i] = buf_[4 * i + k];
  }

  // Stores the value held for the entry after the run, at x0 + width.
  void finish(const Vectors& v, unsigned width) {
    alignas(16) int32_t cur[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cur), _mm_sub_epi32(v.cur, _mm_set1_epi32(16)));
    for (int k = 0; k < 3; ++k) lines_[k][width] = cur[k];
  }

  // A white dot at chunk position j: every line drops.
  HTK_INLINE void white(Vectors& v, int j) {
    __m128i* E = at(j);
    _mm_store_si128(E - 2, v.p2);
    v.p2 = v.p1;
    v.p1 = v.carry;
    v.cur = _mm_add_epi32(_mm_load_si128(E + 1), _mm_add_epi32(v.ahead, _mm_set1_epi32(16)));
    v.carry = v.ahead = _mm_setzero_si128();
  }

  // The modulation K as it adds to the scaled thresholds: on the medium and small lines.
  static HTK_INLINE __m128i modulation(int K) {
    return _mm_and_si128(_mm_set1_epi32(K * 32), _mm_setr_epi32(0, -1, -1, 0));
  }

  // The dot at chunk position j of level `level`, modulation kMid (as modulation() gives it) from the matrix
  // entry at mAt, which the rare dot reads for its modulation and switched form: its code pattern.
  //
  // The step from one dot's entries to the next's is the loop's critical path, so it is kept short: a line
  // prints when its entry is above its scaled threshold (one compare, no shift first); the lines after the
  // first that prints (before) are exactly the split ones; the error e of a line is its level (amount
  // included) where it prints less the dot value, its level where it has an amount and is not split, else
  // 0. A line without an amount has none to add, so e = (over | has) x level + amount - over x 255 off the
  // split lines: the amount and the dot value go into the sums off the path, and the next entry, its sum
  // ahead plus 8e, is picked from that and the split form last (six steps from entry to entry).
  HTK_INLINE unsigned dot(Vectors& v, int j, unsigned level, __m128i kMid, const uint16_t* mAt) {
    const int32_t* tab = byLevel_[level];
    const __m128i t = _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(tab)), kMid);
    const __m128i over = _mm_cmpgt_epi32(v.cur, t);
    // A line prints when it is over its threshold and no line before it is; the lines after it are split.
    const __m128i before = _mm_or_si128(_mm_slli_si128(over, 4), _mm_slli_si128(over, 8));
    const __m128i m = _mm_andnot_si128(before, over);
    const int printed = _mm_movemask_ps(_mm_castsi128_ps(m));
    if ((printed & tab[24]) != 0) {
      // Through a copy: the vectors' address never escapes the loop, so they stay in registers.
      Vectors w = v;
      const unsigned code = rareDot(w, j, tab, ed_mod_tbl[*mAt & 0xFE], (*mAt & 1) != 0);
      v = w;
      return code;
    }
    const __m128i a8 = _mm_load_si128(reinterpret_cast<const __m128i*>(tab + 4));
    const __m128i has = _mm_load_si128(reinterpret_cast<const __m128i*>(tab + 12));
    __m128i* E = at(j);
    const __m128i lv = _mm_srai_epi32(v.cur, 5);
    const __m128i ohs = _mm_or_si128(over, has);
    const __m128i half = _mm_srai_epi32(_mm_sub_epi32(v.cur, _mm_set1_epi32(16)), 1);
    // y = 4e and 8e, wrapping as e << 2 and e << 3 would.
    const __m128i y = _mm_andnot_si128(
        before, _mm_add_epi32(_mm_sub_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(tab + 8)),
                                            _mm_and_si128(over, _mm_set1_epi32(4 * 255))),
                              _mm_and_si128(ohs, _mm_slli_epi32(lv, 2))));
    // No dot and not split (over or before clear): medium leans back where the table says; small puts 12
    // below; those two carry nothing.
    const __m128i dotOrSplit = _mm_or_si128(over, before);
    const __m128i back = _mm_andnot_si128(dotOrSplit, _mm_load_si128(reinterpret_cast<const __m128i*>(tab + 16)));
    const __m128i centre12 = _mm_andnot_si128(dotOrSplit, _mm_setr_epi32(0, 0, -1, 0));
    const __m128i noCarry = _mm_andnot_si128(dotOrSplit, _mm_load_si128(reinterpret_cast<const __m128i*>(tab + 20)));
    _mm_store_si128(E - 2, _mm_add_epi32(v.p2, y));
    v.p2 = _mm_add_epi32(v.p1, _mm_add_epi32(y, _mm_and_si128(back, y)));
    v.p1 = _mm_add_epi32(_mm_add_epi32(v.carry, _mm_and_si128(before, half)),
                         _mm_add_epi32(_mm_add_epi32(y, y), _mm_and_si128(centre12, y)));
    v.carry = _mm_andnot_si128(noCarry, y);
    // The next dot's entry: the entry ahead plus, on a split line, its half level, else 8e.
    const __m128i base = _mm_add_epi32(_mm_load_si128(E + 1), _mm_add_epi32(v.ahead, _mm_set1_epi32(16)));
    const __m128i split = _mm_add_epi32(base, half);
    const __m128i whole = _mm_add_epi32(
        settled(_mm_sub_epi32(_mm_add_epi32(base, a8), _mm_and_si128(over, _mm_set1_epi32(8 * 255)))),
        _mm_and_si128(ohs, _mm_slli_epi32(lv, 3)));
    v.cur = _mm_or_si128(_mm_and_si128(before, split), _mm_andnot_si128(before, whole));
    v.ahead = y;
    return kCode[printed & 7];
  }

 private:
  // The sum as it stands, kept whole: the compiler would otherwise regroup the terms of the next entry and
  // add the latest of them (the level's share) first, a step more on the path.
  static HTK_INLINE __m128i settled(__m128i sum) {
#if defined(__GNUC__)
    __asm__("" : "+x"(sum));
#endif
    return sum;
  }

  static constexpr unsigned kCode[8] = {kNone, kLarge, kMedium, kNone, kSmall, kNone, kNone, kNone};

  __m128i* at(int pos) { return reinterpret_cast<__m128i*>(buf_ + 4 * (pos + kMargin)); }

  static HTK_INLINE void quadTranspose(__m128i (&r)[4]) {
    const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpacklo_epi32(r[2], r[3]);
    const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
    r[0] = _mm_unpacklo_epi64(t0, t1);
    r[1] = _mm_unpackhi_epi64(t0, t1);
    r[2] = _mm_unpacklo_epi64(t2, t3);
    r[3] = _mm_unpackhi_epi64(t2, t3);
  }

  // A dot with a far-reaching filter: the general cascade on a copy of the entries around it.
  unsigned rareDot(Vectors& v, int j, const int32_t* tab, int K, bool sw) {
    alignas(16) int32_t cur[4], carry[4], ahead[4];
    _mm_store_si128(at(j - 2), v.p2);
    _mm_store_si128(at(j - 1), v.p1);
    _mm_store_si128(reinterpret_cast<__m128i*>(cur), _mm_sub_epi32(v.cur, _mm_set1_epi32(16)));
    _mm_store_si128(reinterpret_cast<__m128i*>(carry), v.carry);
    _mm_store_si128(reinterpret_cast<__m128i*>(ahead), v.ahead);
    int32_t window[3][2 * kMargin];
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 2 * kMargin; ++i) window[k][i] = buf_[4 * (j + i) + k];
    Lines3 ln{ErrCursor(&window[0][kMargin]), ErrCursor(&window[1][kMargin]), ErrCursor(&window[2][kMargin])};
    ErrCursor* c[3] = {&ln.L, &ln.M, &ln.S};
    for (int k = 0; k < 3; ++k) {
      c[k]->cur = cur[k];
      c[k]->carry = carry[k];
      addWrap(window[k][kMargin + 1], static_cast<uint32_t>(ahead[k]));
    }
    const uint8_t aL = static_cast<uint8_t>(tab[4] / 8), aM = static_cast<uint8_t>(tab[5] / 8), aS = static_cast<uint8_t>(tab[6] / 8);
    const DotIn d{thr_[aL], thr_[aM] + K, thr_[aS] + K, aL, aM, aS, sw};
    const unsigned code = cascade<255>(choice_, ln, d);
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < 2 * kMargin; ++i) buf_[4 * (j + i) + k] = window[k][i];
      cur[k] = c[k]->cur;
      carry[k] = c[k]->carry;
      ahead[k] = 0;
    }
    v.cur = _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(cur)), _mm_set1_epi32(16));
    v.carry = _mm_load_si128(reinterpret_cast<const __m128i*>(carry));
    v.ahead = _mm_load_si128(reinterpret_cast<const __m128i*>(ahead));
    v.p2 = _mm_load_si128(at(j - 1));
    v.p1 = _mm_load_si128(at(j));
    return code;
  }

  const Choice1x1<false> choice_;
  const int16_t* thr_;  // the threshold table, for the rare dot
  int32_t* lines_[4];  // the large, medium and small lines at x0, then the scratch line
  const int32_t (*byLevel_)[kRow];  // 16-byte aligned rows
  alignas(16) int32_t buf_[4 * (kChunk + 2 * kMargin)];
  int32_t scratch_[kChunk + 2 * kMargin] = {};
};
#endif

// n % d for n and d below 2^16 by two multiplications (exact for every such pair: the reciprocal has 32
// fraction bits, at least the 16 bits of n plus those of d), where a division per matrix column would cost
// more than the rest of a short line's set-up.
struct Mod16 {
  uint32_t inv, d;
  explicit Mod16(unsigned divisor) : inv(divisor > 1 ? static_cast<uint32_t>(0xFFFFFFFFu / divisor + 1) : 0), d(divisor) {}
  unsigned operator()(unsigned n) const {
    return static_cast<unsigned>((static_cast<uint64_t>(static_cast<uint32_t>(inv * n)) * d) >> 32);
  }
};

#if defined(__SSE2__)
// What the lane loop reads besides the lanes: the source, the matrix row, the level table and its number
// of dither rows.
struct LaneRow {
  const unsigned char* src;
  const uint16_t* row;
  const int16_t* levels;
  Mod16 rows;
  unsigned colMask, x0;
};

// The lane path over a whole call. HalfRate: one grey byte feeds two dots. The vectors are local so that
// they stay in registers.
template <bool HalfRate, bool Tabled>
void laneRun(ThreeLines1x1& lanes, Packer<2>& out, const LaneRow& r, unsigned width) {
  ThreeLines1x1::Vectors v = lanes.start();
  const unsigned char* src = r.src;
  const uint16_t* const row = r.row;
  const int16_t* const levels = r.levels;
  const Mod16 rows = r.rows;
  const unsigned colMask = r.colMask, x0 = r.x0;
  // With a tabled matrix, per column of the row: the modulation as the lanes add it, and the dither offset
  // of the column 24 on.
  alignas(16) int32_t kMid[Tabled ? 256 : 1][4];
  uint16_t dither24[Tabled ? 256 : 1];
  if (Tabled)
    for (unsigned c = 0; c <= colMask; ++c) {
      const int32_t K = ed_mod_tbl[row[c] & 0xFE] * 32;
      kMid[c][0] = 0, kMid[c][1] = K, kMid[c][2] = K, kMid[c][3] = 0;
      dither24[c] = static_cast<uint16_t>(rows(row[(c + 24) & colMask]));
    }
  unsigned grey = 0;
  for (unsigned from = 0; from < width; from += ThreeLines1x1::kChunk) {
    const unsigned n = std::min(ThreeLines1x1::kChunk, width - from);
    lanes.load(v, from, n);
    for (unsigned j = 0; j < n; ++j) {
      const unsigned i = from + j;
      if (!HalfRate || (i & 1) == 0) grey = *src++;
      if (grey == 255) {
        lanes.white(v, static_cast<int>(j));
      } else {
        const unsigned x = x0 + i;
        const unsigned c = x & colMask;
        unsigned dither;
        __m128i k;
        if (Tabled) {
          dither = dither24[c];
          k = _mm_load_si128(reinterpret_cast<const __m128i*>(kMid[c]));
        } else {
          dither = rows(row[(x + 24) & colMask]);
          k = ThreeLines1x1::modulation(ed_mod_tbl[row[c] & 0xFE]);
        }
        const int level = levels[dither + grey + 1];
        out.put(lanes.dot(v, static_cast<int>(j), static_cast<uint8_t>(level), k, row + c));
      }
      out.next();
    }
    lanes.store(v, from, n);
  }
  lanes.finish(v, width);
}
#endif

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
  const Mod16 mod(rows);
  const bool tabled = colMask < 256;
  const int hconv = s->ht_info.hconv;
  const uint8_t(*ratio)[3] = s->dot_ratio;
  Packer<2> out(dst, firstDot);
  unsigned grey = 0;
  bool complementary = false;
#if defined(__SSE2__)
  // The lanes set up a chunk buffer and a table per matrix column on every call: a short run is quicker
  // without them.
  if constexpr (!PairSource && std::is_same<Decide, Cascade255<Choice1x1<false>>>::value) {
    if (width >= ThreeLines1x1::kMinRun) {
      ThreeLines1x1 lanes(base, x0, decide.choice, thr, ThreeLines1x1::table(s, decide.choice.t1, thr));
      const LaneRow r{src, row, levels, mod, colMask, x0};
      // The source rate and the matrix form are fixed for the call: each form gets its own loop.
      if (hconv == 1) {
        if (tabled)
          laneRun<true, true>(lanes, out, r, width);
        else
          laneRun<true, false>(lanes, out, r, width);
      } else {
        if (tabled)
          laneRun<false, true>(lanes, out, r, width);
        else
          laneRun<false, false>(lanes, out, r, width);
      }
      out.finish();
      return HT_OK;
    }
  }
#endif
  // The dither offset of each column of this matrix row, worked out once per call rather than per dot.
  // Matrices are at most 256 wide; a wider one is worked out per dot.
  uint16_t offsets[256];
  if (tabled)
    for (unsigned c = 0; c <= colMask; ++c) offsets[c] = static_cast<uint16_t>(mod(row[c]));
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
      const unsigned dither = tabled ? offsets[col] : mod(row[col]);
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
