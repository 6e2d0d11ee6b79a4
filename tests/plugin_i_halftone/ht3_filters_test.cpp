// plugin_i's filters: the shapes as tabled, and every filter passing its error on whole.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ht3_filters.h"

namespace {
namespace f = plugin_i::ht3f;

// The buffers reach kSpan on each side of the centre, four past htk::kMaxReach, so the widest
// tabled spread (M4, from -26 to 26) stays inside the buffer.
constexpr int kSpan = htk::kMaxReach + 4;

// A level filter's spread of e as "position:weight" and "c:" the carry, weights in 1/32 of e.
template <class F>
std::string levelShape(bool sw) {
  // Index kSpan is position 0, so the filter gets a pointer with kSpan writable entries on either
  // side of it.
  std::vector<int32_t> line(2 * kSpan + 1, 0);
  int32_t carry = 0;
  // Feeding e = 32 makes the line plus carry total 32·32 = 1024, so each entry divided by 32 is
  // its weight in 32nds. For 1x1 G, 4+4+8+8+4 on the line plus carry 4 gives 32.
  htk::applyAt<F>(line.data() + kSpan, 32, carry, sw);
  std::string s;
  for (int k = -kSpan; k <= kSpan; ++k)
    if (const int32_t v = line[static_cast<size_t>(k + kSpan)]) s += std::to_string(k) + ":" + std::to_string(v / 32) + " ";
  return s + "c:" + std::to_string(carry / 32);
}

// An amount filter's spread of T = 2^n (q = 1) as "position:share", "e1:" the share stored at x + 1
// and "h:" the next dot's part.
template <class F>
std::string amountShape() {
  std::vector<int32_t> line(2 * kSpan + 1, 0);
  // With T = 2^n the quotient q is 1, so each entry reads as a share count. For D1 the shares
  // 1+1+2+1, plus e1 1 and h 2, sum to 8, which makes n 3.
  const int32_t h = f::applyAmount<F>(line.data() + kSpan, 1 << F::n);
  std::string s;
  // Position 1 is skipped here because it is reported separately as e1, even when it is zero.
  for (int k = -kSpan; k <= kSpan; ++k)
    if (k != 1)
      if (const int32_t v = line[static_cast<size_t>(k + kSpan)]) s += std::to_string(k) + ":" + std::to_string(v) + " ";
  return s + "e1:" + std::to_string(line[kSpan + 1]) + " h:" + std::to_string(h);
}

TEST(Ht3Filters, ShapesAsTabled) {
  // Each want string lists the non-zero positions from left to right, then the carry (level
  // filters) or the e1 and h parts (amount filters). The shares in each row sum to 32 or 2^n
  // respectively.
  struct Case { const char* name; std::string got, want; } cases[] = {
      {"1x1 G", levelShape<f::f1x1::G>(false), "-2:4 -1:4 0:8 1:8 2:4 c:4"},
      {"1x1 Z", levelShape<f::f1x1::Z>(false), "-2:4 -1:8 0:8 1:8 2:4 c:0"},
      {"1x1 S16 even", levelShape<f::f1x1::S16>(false), "-4:2 -3:2 -2:2 -1:4 0:4 1:4 2:4 3:2 4:2 5:2 c:4"},
      {"1x1 S16 odd", levelShape<f::f1x1::S16>(true), "-4:2 -3:2 -2:2 -1:4 0:6 1:4 2:4 3:2 4:2 c:4"},
      {"1x1 S4", levelShape<f::f1x1::S4>(false),
       "-7:1 -6:1 -5:2 -4:2 -3:2 -2:2 -1:3 0:3 1:3 2:3 3:3 4:1 5:1 6:1 7:1 c:3"},
      {"1x1 S2 even", levelShape<f::f1x1::S2>(false),
       "-10:1 -9:1 -8:1 -7:1 -6:1 -5:1 -4:2 -3:2 -2:2 -1:2 0:2 1:2 2:2 3:2 4:2 5:1 6:1 7:1 8:1 9:1 10:1 c:2"},
      {"1x1 S2 odd", levelShape<f::f1x1::S2>(true),
       "-10:1 -9:1 -8:1 -7:1 -6:1 -5:1 -4:2 -3:2 -2:2 -1:2 0:2 1:2 2:2 3:2 4:2 5:1 6:1 7:1 8:1 9:1 11:1 c:2"},
      {"1x2 G", levelShape<f::f1x2::G>(false), "-2:4 -1:4 0:12 1:4 2:4 c:4"},
      {"1x2 N", levelShape<f::f1x2::N>(false), "-2:2 -1:4 0:16 1:4 2:2 c:4"},
      {"1x2 Z", levelShape<f::f1x2::Z>(false), "-1:8 0:16 1:8 c:0"},
      {"1x2 S8", levelShape<f::f1x2::S8>(false), "-4:2 -3:2 -2:2 -1:4 0:8 1:2 2:2 3:2 4:2 c:6"},
      {"1x2 S2", levelShape<f::f1x2::S2>(false),
       "-9:1 -8:1 -7:1 -6:1 -5:1 -4:2 -3:2 -2:2 -1:2 0:2 1:2 2:2 3:2 4:2 5:1 6:1 7:1 8:1 9:1 10:1 11:1 c:2"},
      {"N1", amountShape<f::N1>(), "-2:1 -1:1 0:2 2:1 e1:0 h:3"},
      {"N2", amountShape<f::N2>(), "-4:1 -3:1 -2:2 -1:2 0:2 2:2 3:1 4:1 e1:1 h:3"},
      {"D1", amountShape<f::D1>(), "-2:1 -1:1 0:2 2:1 e1:1 h:2"},
      {"D2", amountShape<f::D2>(), "-7:1 -6:1 -5:1 -4:1 -3:2 -2:2 -1:2 0:2 2:3 3:3 4:2 5:3 6:1 7:1 8:1 e1:3 h:3"},
      {"D3", amountShape<f::D3>(),
       "-12:1 -11:1 -10:1 -9:2 -8:2 -7:2 -6:2 -5:2 -4:2 -3:3 -2:3 -1:3 0:3 2:3 3:3 4:3 5:3 6:3 7:2 8:2 9:2 10:2 "
       "11:2 12:2 13:2 14:1 e1:3 h:4"},
      {"M1", amountShape<f::M1>(),
       "-10:1 -9:1 -8:1 -7:1 -6:1 -5:2 -4:2 -3:2 -2:2 -1:2 0:2 2:2 3:2 4:2 5:2 6:1 7:1 8:1 9:1 10:1 e1:0 h:2"},
      {"M3", amountShape<f::M3>(),
       "-14:1 -13:1 -12:1 -11:1 -10:1 -9:1 -8:1 -7:1 -6:1 -5:1 -4:1 -3:1 -2:1 -1:1 0:1 2:2 3:2 4:1 5:1 6:1 7:1 "
       "8:1 9:1 10:1 11:1 12:1 13:1 14:1 e1:0 h:2"},
      {"M4", amountShape<f::M4>(),
       "-26:1 -25:1 -24:1 -23:1 -22:1 -21:1 -20:1 -19:1 -18:1 -17:1 -16:1 -15:1 -14:1 -13:1 -12:1 -11:1 -10:1 "
       "-9:1 -8:1 -7:1 -6:1 -5:1 -4:2 -3:2 -2:2 -1:2 0:2 2:2 3:2 4:2 5:2 6:2 7:1 8:1 9:1 10:1 11:1 12:1 13:1 "
       "14:1 15:1 16:1 17:1 18:1 19:1 20:1 21:1 22:1 23:1 24:1 25:1 26:1 e1:0 h:2"},
      {"P1", amountShape<f::P1>(), "-4:1 -3:1 -2:1 -1:1 0:2 2:1 3:1 e1:0 h:8"},
      {"P2", amountShape<f::P2>(), "-2:1 -1:1 0:2 2:2 e1:0 h:2"},
      {"P3", amountShape<f::P3>(), "-4:1 -3:1 -2:1 -1:1 0:1 2:4 3:2 4:1 e1:0 h:4"},
      {"P4", amountShape<f::P4>(), "-4:1 -3:1 -2:2 -1:2 0:3 2:2 3:2 4:1 e1:0 h:2"},
  };
  // The case name is streamed so that a mismatch says which filter failed.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// Whatever the error, what a level filter puts on the line plus its carry is 32 times the error.
template <class F>
void levelConserves(std::mt19937& rng) {
  // Keeping |e| at or below 2^20 keeps 32·e at or below 2^25, so the expected total cannot
  // overflow; the sum itself is taken in int64.
  std::uniform_int_distribution<int32_t> dist(-(1 << 20), 1 << 20);
  for (int i = 0; i < 200; ++i) {
    const int32_t e = dist(rng);
    // Both switch states are checked for every filter, including those whose tabled shape does not
    // depend on it.
    for (bool sw : {false, true}) {
      std::vector<int32_t> line(2 * kSpan + 1, 0);
      int32_t carry = 0;
      htk::applyAt<F>(line.data() + kSpan, e, carry, sw);
      // The carry counts toward the total, because whatever the filter does not put on the line
      // must be in the carry.
      int64_t sum = carry;
      for (int32_t v : line) sum += v;
      ASSERT_EQ(sum, int64_t{32} * e) << "e " << e << " switched " << sw;
    }
  }
}

// An amount filter on a line already holding error: the next dot's h, the shares and the stored entry at
// x + 1 together are T plus what the line held, whatever T is.
template <class F>
void amountConserves(std::mt19937& rng) {
  // Prefilled entries are shifted down by 6 so their sum, and the filter's additions to them, stay
  // far below the int32 limit.
  std::uniform_int_distribution<int32_t> dist(-(1 << 22), 1 << 22);
  for (int i = 0; i < 200; ++i) {
    std::vector<int32_t> line(2 * kSpan + 1);
    int64_t before = 0;
    // The sum of the random values already on the line is recorded as the baseline.
    for (int32_t& v : line) before += v = dist(rng) >> 6;
    // The first round fixes T = -13, a negative total that is not a multiple of 2^n, so the
    // rounding of a negative split is always exercised.
    const int32_t T = i == 0 ? -13 : dist(rng);
    const int32_t h = f::applyAmount<F>(line.data() + kSpan, T);
    int64_t after = h;
    for (int32_t v : line) after += v;
    // The returned h is added to the line's total, because the filter's output and what the line
    // held must all be accounted for.
    ASSERT_EQ(after, before + T) << "T " << T;
  }
}

TEST(Ht3Filters, EveryFilterPassesItsErrorOnWhole) {
  // A fixed seed makes failures reproducible. The generator is shared, so reordering the calls
  // changes every later filter's draws.
  std::mt19937 rng(27);
  levelConserves<f::f1x1::G>(rng);
  levelConserves<f::f1x1::Z>(rng);
  levelConserves<f::f1x1::S16>(rng);
  levelConserves<f::f1x1::S4>(rng);
  levelConserves<f::f1x1::S2>(rng);
  levelConserves<f::f1x2::G>(rng);
  levelConserves<f::f1x2::N>(rng);
  levelConserves<f::f1x2::Z>(rng);
  levelConserves<f::f1x2::S8>(rng);
  levelConserves<f::f1x2::S2>(rng);
  amountConserves<f::N1>(rng);
  amountConserves<f::N2>(rng);
  amountConserves<f::D1>(rng);
  amountConserves<f::D2>(rng);
  amountConserves<f::D3>(rng);
  amountConserves<f::M1>(rng);
  amountConserves<f::M3>(rng);
  amountConserves<f::M4>(rng);
  amountConserves<f::P1>(rng);
  amountConserves<f::P2>(rng);
  amountConserves<f::P3>(rng);
  amountConserves<f::P4>(rng);
}

// T = -13 over n = 3: q = -2 (rounded toward minus infinity), remainder 3.
TEST(Ht3Filters, NegativeTotalSplitsDownWithAPositiveRemainder) {
  int32_t line[2 * kSpan + 1] = {};
  int32_t* e = line + kSpan;
  // D1's h takes the stored e[1] plus the remainder plus twice q, matching its tabled h:2.
  e[1] = 100;  // this line's error at x + 1, taken into the next h
  const int32_t h = f::applyAmount<f::D1>(e, -13);
  // -13 = 8·(-2) + 3, so h is 100 + 3 - 4 = 99. Together with the shares -2, -2, -4, -2 and e[1] =
  // -2, the total is 87, which is 100 - 13.
  EXPECT_EQ(h, 100 + 3 + 2 * -2);
  EXPECT_EQ(e[1], -2);
  EXPECT_EQ(e[-2], -2);
  EXPECT_EQ(e[-1], -2);
  // D1 places 2q at position 0, matching its tabled 0:2.
  EXPECT_EQ(e[0], -4);
  EXPECT_EQ(e[2], -2);
}

}  // namespace
