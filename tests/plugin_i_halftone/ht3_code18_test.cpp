// plugin_i's code-18 colour kernels (three colour inks with three dot sizes, black as two one-bit dots per
// position): the plane order and the black field, and a literal model of the rules on random states and
// lines, with guards around every error line (the black line runs on through the fifth line's memory).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ht3_engine.h"
#include "ht3_ref_filters.h"
#include "ht_kernels.h"

namespace pi = plugin_i;
using namespace ht3ref;

namespace {

// Room before and after each error line; line(k)[x] addresses plane position x with 32 entries to
// spare on either side.
constexpr int kMargin = 32;
// Sentinel entries placed before and after each guard group; guardsIntact() checks that every one
// still holds kSentinel.
constexpr int kGuard = 8;
constexpr int32_t kSentinel = 0x6B6B6B6B;

using Kernel = int (*)(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned, unsigned,
                       unsigned, int, const void*);

// Lines 1-3 each between guards; lines 4 and 5 one after the other as the engine lays them out, with
// guards before 4 and after 5.
struct State {
  pi::HT3_STRUCT s{};
  std::vector<uint8_t> table = std::vector<uint8_t>(32 * 32 * 32 * 4, 0);
  std::vector<uint16_t> matrix;
  std::vector<PRE_TBL_TYPE> pre = std::vector<PRE_TBL_TYPE>(256);
  std::vector<int32_t> err;
  int pw, lineLen;

  State(int planeWidth, int matW, int matH, int hconv) : pw(planeWidth), lineLen(planeWidth + 2 * kMargin) {
    err.assign(static_cast<size_t>(3 * (lineLen + 2 * kGuard) + 2 * lineLen + 2 * kGuard), 0);
    for (int g = 0; g < 4; ++g)
      std::fill_n(err.begin() + guardAt(g), kGuard, kSentinel), std::fill_n(err.begin() + guardAt(g) + kGuard + (g < 3 ? lineLen : 2 * lineLen), kGuard, kSentinel);
    s.ht_info.base.colour = 1;
    s.ht_info.base.bits_per_dot = 18;
    s.ht_info.base.plane_width = planeWidth;
    s.ht_info.base.hconv = hconv;
    s.mat_w = matW, s.mat_h = matH, s.mat_size = matW * matH;
    matrix.assign(static_cast<size_t>(matW * matH), 0);
    for (auto& t : s.ed_thresh) t = 128;
    s.last_y = -10;
    // d = j & 0xFE is at most 254, so a weight of 255 never rounds up. Byte i therefore lands
    // exactly on node i up to 31, which is what the pinned test depends on.
    for (int i = 0; i < 256; ++i) pre[static_cast<size_t>(i)] = {static_cast<uint8_t>(std::min(i, 31)), 255};
    // Must follow every vector's sizing, since the slots hold raw pointers into them.
    bind();
  }
  // Rebinding makes the copy's slots point at its own buffers. The kernel and the model can then
  // advance separate copies from one starting state.
  State(const State& o) : s(o.s), table(o.table), matrix(o.matrix), pre(o.pre), err(o.err), pw(o.pw), lineLen(o.lineLen) {
    bind();
  }
  // Copies are made only by construction, which rebinds the slots.
  State& operator=(const State&) = delete;

  // Start of guard group g (0..2: lines 1..3; 3: the pair 4 and 5).
  int guardAt(int g) const { return g * (lineLen + 2 * kGuard); }
  void bind() {
    s.work_slots[pi::HT3_SLOT_TABLE].ptr = table.data();
    s.work_slots[pi::HT3_SLOT_MATRIX].ptr = matrix.data();
    s.work_slots[pi::HT3_SLOT_PRE_TABLE].ptr = pre.data();
    for (int k = 0; k < 4; ++k) s.work_slots[pi::HT3_SLOT_ERR_FIRST + k].ptr = err.data() + guardAt(k) + kGuard;
    s.work_slots[pi::HT3_SLOT_ERR_FIRST + 4].ptr = err.data() + guardAt(3) + kGuard + lineLen;
  }
  int32_t* line(int k) { return static_cast<int32_t*>(s.work_slots[pi::HT3_SLOT_ERR_FIRST + k].ptr) + kMargin; }
  // Three 5-bit cell indices select a node of four channel bytes; node(1, 1, 1) starts at ((32 +
  // 1) * 32 + 1) * 4 = 4228.
  uint8_t* node(int i0, int i1, int i2) { return &table[static_cast<size_t>(((i0 * 32 + i1) * 32 + i2) * 4)]; }
  bool guardsIntact() const {
    for (int g = 0; g < 4; ++g)
      for (int i = 0; i < kGuard; ++i)
        if (err[static_cast<size_t>(guardAt(g) + i)] != kSentinel ||
            err[static_cast<size_t>(guardAt(g) + kGuard + (g < 3 ? lineLen : 2 * lineLen) + i)] != kSentinel)
          return false;
    return true;
  }
  int run(Kernel k, const unsigned char* src, unsigned char* dst, unsigned long stride, int firstDot, unsigned width,
          unsigned x0, unsigned y) {
    // The remaining kernel arguments are fixed at 1, 0 and nullptr throughout.
    return k(&s, src, dst, stride, firstDot, width, x0, 1, y, 0, nullptr);
  }
};

std::string hex(const unsigned char* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  // Two digits per byte, high nibble first.
  for (size_t i = 0; i < n; ++i) (s += d[p[i] >> 4]) += d[p[i] & 15];
  return s;
}

// Table channel c prints in plane c; black's first sample is the high bit of its field. Node A holds
// {10, 20, 30, 40}, node B {10, 20, 30, 0}: levels 10, 20 and 30 are large, medium and no dot by the
// matrix alone; black 40 is a whole dot (T = 0, nothing diffused) and 0 none. With scale code -1 the two
// pixels of a position are its two samples, in order.
TEST(Ht3Code18, PlaneOrderAndBlackField) {
  for (Kernel k : {pi::mcdr_11, pi::mcdr_12}) {
    State st(16, 8, 1, -1);
    const uint8_t a[4] = {10, 20, 30, 40}, b[4] = {10, 20, 30, 0};
    std::copy(a, a + 4, st.node(1, 1, 1));
    std::copy(b, b + 4, st.node(5, 5, 5));
    // ed_sum is zero for these levels, so the matrix alone decides. Level 10 has both bounds at
    // 0xFFFF, so every m is below lo and the code is large (3). Level 20 has lo 0 and hi 0xFFFF,
    // giving medium (2). Level 30 has bounds 0 and prints nothing.
    st.s.mat_bounds[10] = 0xFFFFu | (0xFFFFu << 16);
    st.s.mat_bounds[20] = 0u | (0xFFFFu << 16);
    // T = h + 65535 less 65535 for the dot leaves 0, so nothing spreads.
    st.s.v2_ed_rec[40] = 65535u | (0x7FFFu << 16);
    const unsigned char A[3] = {1, 1, 1}, B[3] = {5, 5, 5};
    std::vector<unsigned char> src;
    // Positions pair the pixels as (A,B), (B,A), (A,A), (B,B).
    for (const unsigned char* p : {A, B, B, A, A, A, B, B}) src.insert(src.end(), p, p + 3);
    unsigned char dst[4 * 2] = {};
    ASSERT_EQ(st.run(k, src.data(), dst, 2, 0, 4, 0, 0), 0);
    // The black fields are 10, 01, 11 and 00, packing to 0x9c. Plane 0 is all 3 (ff), plane 1 all
    // 2 (aa) and plane 2 all 0.
    EXPECT_EQ(hex(dst, 8), "ff00aa0000009c00");
    // Without amount records (a dot-size table that is not version 2) black prints nothing.
    std::fill(std::begin(st.s.v2_ed_rec), std::end(st.s.v2_ed_rec), 0u);
    ASSERT_EQ(st.run(k, src.data(), dst, 2, 0, 4, 0, 1), 0);
    EXPECT_EQ(hex(dst, 8), "ff00aa0000000000");
  }
}

// ---- The model, one channel and one sample at a time.

struct Sample {
  int cell[3];
  int v[4];
};

Sample sampleAt(State& st, const unsigned char* p, unsigned d) {
  Sample a{};
  for (int k = 0; k < 3; ++k) {
    const PRE_TBL_TYPE& e = st.pre[p[k]];
    // Rounds up to the next node once the matrix value reaches the byte's weight.
    a.cell[k] = e.index + (d >= e.weight ? 1 : 0);
  }
  const uint8_t* n = st.node(a.cell[0], a.cell[1], a.cell[2]);
  for (int k = 0; k < 4; ++k) a.v[k] = n[k];
  return a;
}

bool near(const Sample& a, const Sample& b) {
  for (int k = 0; k < 3; ++k)
    if (a.cell[k] - b.cell[k] > 1 || b.cell[k] - a.cell[k] > 1) return false;
  return true;
}

void smooth(Sample& a, const Sample& prev, int r) {
  // Averages with the earlier sample, adding r for rounding. For 101 and 140, r = 1 gives 121 and
  // r = 0 gives 120.
  for (int k = 0; k < 4; ++k) a.v[k] = (a.v[k] + prev.v[k] + r) >> 1;
}

// codes[plane][dot]
void refCall(bool m12, State& st, const unsigned char* src, unsigned width, unsigned x0, unsigned y,
             std::vector<std::vector<int>>& codes) {
  pi::HT3_STRUCT& s = st.s;
  // The previous call's y and end are read before being overwritten, since clear_err_line needs
  // both.
  const int prevY = s.last_y;
  const unsigned prevEnd = static_cast<unsigned>(s.last_x_end);
  s.last_y = static_cast<int32_t>(y);
  s.last_x_end = static_cast<int32_t>(x0 + width);
  const unsigned pw = static_cast<unsigned>(s.ht_info.base.plane_width);
  for (int c = 0; c < 3; ++c) clear_err_line(prevY, static_cast<int>(y), prevEnd, x0, pw, st.line(c));
  // The black line holds two samples per position, so its ends and width are doubled.
  clear_err_line(prevY, static_cast<int>(y), 2 * prevEnd, 2 * x0, 2 * pw, st.line(3));
  const unsigned w = static_cast<unsigned>(s.mat_w);
  const uint16_t* row = st.matrix.data() + (y % static_cast<unsigned>(s.mat_h)) * w;
  const int scale = s.ht_info.base.hconv;
  codes.assign(4, std::vector<int>(width, 0));
  int32_t t[3] = {0, 0, 0}, h = 0;
  int hist[3] = {0, 0, 0};
  bool first = true;
  Sample prev{};
  int count = 0;
  for (unsigned i = 0; i < width; ++i) {
    const unsigned x = x0 + i;
    // jm mirrors the column: with w 16 and x 3, j = row[3] and jm = row[12].
    const unsigned j = row[x & (w - 1)], jm = row[(w - 1) - (x & (w - 1))];
    const unsigned d = j & 0xFE;
    const int mod = ed_mod_tbl[d];
    // Rounding for smoothing is 1 only on even matrix values.
    const int r = (j & 1) ? 0 : 1;
    Sample a = sampleAt(st, src, d);
    // The first position of a call is never smoothed against earlier data; b is always smoothed
    // against a.
    if (!first && near(a, prev)) smooth(a, prev, r);
    if (scale == -1) src += 3;
    Sample b = sampleAt(st, src, d);
    if (near(b, a)) smooth(b, a, r);
    prev = b;
    first = false;
    // With scale s, each pixel covers s + 1 positions; scale 2 advances on every third. With scale
    // -1 the test always passes, so together with the step above each position consumes two
    // pixels.
    if (++count > scale) count = 0, src += 3;
    for (int ch : {1, 0, 2}) {
      const int v = (a.v[ch] + b.v[ch]) >> 1;
      int32_t* e = st.line(ch);
      // These are the nonzero flags of the last five positions. When all five are zero, the carry
      // is written into e[x], dropped, and nothing prints.
      hist[ch] = ((hist[ch] << 1) | (v >= 1 ? 1 : 0)) & 31;
      if (hist[ch] == 0) {
        e[x] = t[ch];
        t[ch] = 0;
        continue;
      }
      const int sum = static_cast<int>(s.level_pair[v].ed_sum);
      const unsigned lo = s.mat_bounds[v] & 0xFFFF, hi = s.mat_bounds[v] >> 16;
      // Channel 1 uses j, channel 0 its inverse mat_size - 1 - j, and channel 2 the mirrored
      // value.
      const unsigned m = ch == 1 ? j : ch == 0 ? static_cast<unsigned>(s.mat_size) - 1 - j : jm;
      // A zero sum prints by the matrix alone and leaves the error line untouched.
      if (sum == 0) {
        codes[static_cast<size_t>(ch)][i] = m < lo ? 3 : m < hi ? 2 : 0;
        continue;
      }
      // Error is held in 32nds and rounded to whole levels: e = 48 adds 2.
      const int32_t E = sum + ((e[x] + 16) >> 5);
      const int32_t thr = s.ed_thresh[sum] + (ch == 0 ? mod : -mod);
      int outcome;
      int32_t F;
      if (m < lo || m < hi) {
        codes[static_cast<size_t>(ch)][i] = m < lo ? 3 : 2;
        outcome = 2, F = E - 255;
      } else if (E >= thr) {
        codes[static_cast<size_t>(ch)][i] = 1;
        outcome = 1, F = E - 255;
      } else {
        outcome = 0, F = E;
      }
      const char which = pickLevel(!m12, outcome, sum);
      // Channel 1 takes the switched form on odd matrix values, channels 0 and 2 on even ones.
      const bool switched = ch == 1 ? (j & 1) != 0 : (j & 1) == 0;
      const RefFilter1 f = m12 ? ref1x2(which) : ref1x1(which, switched);
      for (const Span& sp : f.taps)
        for (int k = sp.from; k <= sp.to; ++k) e[static_cast<int>(x) + k] += sp.w * F;
      // The centre takes the previous position's carry plus its own share; the carry then passes
      // to the next position.
      e[x] = t[ch] + f.centre * F;
      t[ch] = f.carry * F;
    }
    int32_t* e = st.line(3);
    int field = 0;
    for (int k = 0; k < 2; ++k) {
      const unsigned at = 2 * x + static_cast<unsigned>(k);
      // The first sample of a position uses a's black value and the second uses b's.
      const uint32_t rec = s.v2_ed_rec[(k == 0 ? a : b).v[3]];
      if (rec == 0) continue;
      const int32_t bb = static_cast<int32_t>(rec & 0xFFFF);
      // The low half is the amount and the high half a signed offset.
      const int32_t o = static_cast<int16_t>(rec >> 16);
      int32_t T = h + bb;
      const bool dot = h + o >= mod * 256;
      if (dot) T -= 65535, field |= k == 0 ? 2 : 1;
      const RefFilter2 f = ref2(pickAmount(m12, dot, static_cast<unsigned>(bb)));
      // An arithmetic shift floors q. With n 3 and T 20, q is 2 and remainder 4 stays in h
      // together with the old e[at + 1] and c * q.
      const int32_t q = T >> f.n;
      h = e[at + 1] + (T - q * (1 << f.n)) + f.c * q;
      e[at + 1] = f.e1 * q;
      for (const Span& sp : f.taps)
        for (int kk = sp.from; kk <= sp.to; ++kk) e[static_cast<int>(at) + kk] += sp.w * q;
    }
    // The first sample is the high bit (2) and the second the low bit (1).
    codes[3][i] = field;
  }
}

State randomState(std::mt19937& rng, int pw, int hconv) {
  std::uniform_int_distribution<int> byte(0, 255);
  State st(pw, 16, 4, hconv);
  // Matrix values 0..63 on a 16x4 matrix, with thresholds from 25 to 298.
  for (auto& v : st.matrix) v = static_cast<uint16_t>(byte(rng) % 64);
  for (auto& t : st.s.ed_thresh) t = static_cast<int16_t>(std::uniform_int_distribution<int>(25, 298)(rng));
  // Bytes onto nodes 0..31 in steps of eight, rounding up at a random weight (never past the last node).
  for (int i = 0; i < 256; ++i) {
    // Eight bytes per node, e.g. byte 100 maps to node 12. Node 31's weight of 255 keeps any index
    // from passing 31.
    const int idx = std::min(i / 8, 31);
    st.pre[static_cast<size_t>(i)] = {static_cast<uint8_t>(idx), static_cast<uint8_t>(idx == 31 ? 255 : byte(rng))};
  }
  // Amounts drawn mostly small, with zeros, so that every band and the white path come up.
  for (auto& n : st.table) {
    const int u = byte(rng);
    // About 50 in 256 amounts are zero and 130 in 256 are below 20.
    n = static_cast<uint8_t>(u < 50 ? 0 : u < 180 ? byte(rng) % 20 : byte(rng));
  }
  static const int sums[] = {0, 1, 2, 3, 4, 8, 9, 15, 16, 111, 112, 200};
  // Pairs one unit apart, so both sides of each value are drawn.
  static const uint32_t amounts[] = {0x80, 0x100, 0x101, 0x300, 0x301, 0x500, 0x501, 0xA00, 0xA01,
                                     0xC00, 0xC01, 0x1800, 0x1801, 0x8000, 0xFFF0};
  for (int l = 0; l < 256; ++l) {
    st.s.level_pair[l].ed_sum = static_cast<uint32_t>(sums[byte(rng) % 12]);
    const uint32_t lo = static_cast<uint32_t>(byte(rng) % 24), hi = lo + static_cast<uint32_t>(byte(rng) % 24);
    st.s.mat_bounds[l] = lo | (hi << 16);
    // Level 0 and about 30 in 256 other levels keep record 0, so black prints nothing for them.
    if (l == 0 || byte(rng) < 30) continue;
    const uint32_t b = amounts[byte(rng) % 15];
    // The offset is the amount less 256 times 25..140; only its low 16 bits enter the record.
    const int32_t o = static_cast<int32_t>(b) - 256 * std::uniform_int_distribution<int>(25, 140)(rng);
    st.s.v2_ed_rec[l] = b | (static_cast<uint32_t>(o) << 16);
  }
  return st;
}

// Lines of 8 to 32 positions with scale codes -1 to 2, anywhere on the plane, some in two calls: all four
// planes, every error line (guards included) and the call record agree with the model.
TEST(Ht3Code18, AgreesWithTheRulesOnRandomLines) {
  // A fixed seed keeps every failure repeatable.
  std::mt19937 rng(18);
  for (bool m12 : {false, true}) {
    for (int hconv = -1; hconv <= 2; ++hconv) {
      for (int round = 0; round < 5; ++round) {
        const int pw = 40;
        State k = randomState(rng, pw, hconv);
        // The kernel runs on k and the model on r, each advancing its own error lines and call
        // record.
        State r(k);
        unsigned y = 1;
        for (int line = 0; line < 5; ++line) {
          // y takes the values 2, 3, 4, 6, 6: one row is skipped, and the last line repeats the
          // previous y.
          y += line == 3 ? 2u : line == 4 ? 0u : 1u;
          const unsigned len = 8 + static_cast<unsigned>(rng() % 25);
          // Keeps x0 + len within the plane width.
          const unsigned x0 = static_cast<unsigned>(rng() % static_cast<unsigned>(pw - static_cast<int>(len) + 1));
          std::vector<unsigned char> src(3 * (2 * len + 2));
          for (auto& v : src) v = static_cast<unsigned char>(rng() % 256);
          // Odd lines run as two calls, e.g. length 13 splits into 6 and 7.
          const unsigned split = (line & 1) ? len / 2 : len;
          for (int part = 0; part < 2; ++part) {
            const unsigned start = part == 0 ? 0 : split, w = part == 0 ? split : len - split;
            if (part == 1 && w == 0) continue;
            // Scale -1 uses two pixels per position; otherwise a pixel covers scale + 1 positions,
            // so scale 2 with start 6 begins at pixel 2.
            const size_t srcAt = 3 * (hconv < 0 ? 2 * start : start / static_cast<unsigned>(hconv + 1));
            const int fd = part == 0 ? static_cast<int>(rng() % 4) : 0;
            // Pre-filled so that bits the kernel leaves alone show up in the comparison.
            std::vector<unsigned char> dst(4 * 10, 0x96);
            const std::vector<unsigned char> before = dst;
            ASSERT_EQ(k.run(m12 ? pi::mcdr_12 : pi::mcdr_11, src.data() + srcAt, dst.data(), 10, fd, w, x0 + start, y), 0);
            std::vector<std::vector<int>> codes;
            refCall(m12, r, src.data() + srcAt, w, x0 + start, y, codes);
            for (int p = 0; p < 4; ++p) {
              std::vector<unsigned char> want(before.begin() + 10 * p, before.begin() + 10 * p + 10);
              for (unsigned i = 0; i < w; ++i) {
                // Dot pos takes a 2-bit slot from the high end: pos 5 goes to byte 1 at shift 4.
                const unsigned pos = static_cast<unsigned>(fd) + i, shift = 6 - 2 * (pos % 4);
                want[pos / 4] = static_cast<unsigned char>((want[pos / 4] & ~(3u << shift)) |
                                                           (static_cast<unsigned>(codes[static_cast<size_t>(p)][i]) << shift));
              }
              const unsigned endPos = static_cast<unsigned>(fd) + w;
              // Bits after the last dot in a partial byte are expected to be zero. endPos 6 keeps
              // mask 0xF0 on byte 1.
              if (endPos % 4 != 0) want[endPos / 4] &= static_cast<unsigned char>(0xFF00 >> (2 * (endPos % 4)));
              ASSERT_EQ(hex(dst.data() + 10 * p, 10), hex(want.data(), 10))
                  << "m12 " << m12 << " scale " << hconv << " round " << round << " line " << line << " plane " << p;
            }
            // The whole error buffer is compared, guards included.
            ASSERT_EQ(k.err, r.err) << "m12 " << m12 << " scale " << hconv << " round " << round << " line " << line;
            ASSERT_EQ(k.s.last_x_end, r.s.last_x_end);
          }
          // Checked after both calls of a line.
          ASSERT_TRUE(k.guardsIntact());
        }
      }
    }
  }
}

}  // namespace
