// The filter registry against the weights of the filter tables, and the three-dot-size step of the
// alternate-curve kernels called on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "ht_filters.h"
#include "ht_kernels.h"

namespace {
using namespace htk;

constexpr int kSpan = 2 * kMaxReach + 8;

// The filter's weights as "position:weight" from left to right, "c:" the carry, "h" for e >> 1, found by
// spreading e = 2 (so a weight w shows as 2w and h as 1).
template <class F>
std::string weights(bool sw) {
  std::vector<int32_t> line(2 * kSpan + 1, 0);
  int32_t carry = 0;
  applyAt<F>(line.data() + kSpan, 2, carry, sw);
  auto show = [](int32_t v) { return v == 1 ? std::string("h") : std::to_string(v / 2); };
  std::string s;
  for (int k = -kSpan; k <= kSpan; ++k) {
    const int32_t v = line[static_cast<size_t>(k + kSpan)];
    if (v != 0) s += std::to_string(k) + ":" + show(v) + " ";
  }
  return s + "c:" + show(carry);
}

// Spread of e = 64 (plain and switched form): the sum, in 1/32, of what lands on the line and in the carry.
template <class F>
int32_t total(bool sw) {
  std::vector<int32_t> line(2 * kSpan + 1, 0);
  int32_t carry = 0;
  applyAt<F>(line.data() + kSpan, 64, carry, sw);
  int32_t sum = carry;
  for (int32_t v : line) sum += v;
  return sum;
}

struct Row {
  const char* name;
  std::string plain, switched;
  int32_t totalPlain, totalSwitched;
  std::string expectPlain, expectSwitched;  // switched empty: same as plain
};

template <class F>
Row row(const char* name, std::string expectPlain, std::string expectSwitched = "") {
  return {name, weights<F>(false), weights<F>(true), total<F>(false), total<F>(true), std::move(expectPlain),
          std::move(expectSwitched)};
}

TEST(Filters, WeightsAsTabled) {
  const Row rows[] = {
      row<Reach2Carry4>("Reach2Carry4", "-2:4 -1:4 0:8 1:8 2:4 c:4"),
      row<Reach2Back>("Reach2Back", "-2:4 -1:8 0:8 1:8 2:4 c:0"),
      row<Reach2Centre12>("Reach2Centre12", "-2:4 -1:4 0:12 1:8 2:4 c:0"),
      row<Reach2Carry8>("Reach2Carry8", "-1:8 0:8 1:4 2:4 c:8"),
      row<Reach2Centre16>("Reach2Centre16", "-2:2 -1:4 0:16 1:4 2:2 c:4"),
      row<Reach1>("Reach1", "-1:8 0:16 1:8 c:0"),
      row<Reach3Switched>("Reach3Switched", "-3:4 -2:4 -1:4 0:8 1:8 2:4 c:0", "-2:4 -1:8 0:8 1:4 2:4 3:4 c:0"),
      row<Reach4Carry4>("Reach4Carry4", "-4:2 -3:2 -2:4 -1:4 0:4 1:4 2:4 3:2 4:2 c:4"),
      row<Reach4Carry6>("Reach4Carry6", "-4:2 -3:2 -2:2 -1:4 0:8 1:2 2:2 3:2 4:2 c:6"),
      row<Reach4Forward16>("Reach4Forward16", "-4:2 -3:2 -2:2 -1:2 0:4 1:16 2:2 3:2 c:0"),
      row<Reach4Forward8>("Reach4Forward8", "-4:2 -3:2 -2:2 -1:2 0:2 1:8 2:8 3:4 4:2 c:0"),
      row<Reach5Switched>("Reach5Switched", "-4:2 -3:2 -2:2 -1:4 0:4 1:4 2:4 3:2 4:2 5:2 c:4",
                          "-4:2 -3:2 -2:2 -1:4 0:6 1:4 2:4 3:2 4:2 c:4"),
      row<Reach5Carry2>("Reach5Carry2", "-5:2 -4:2 -3:2 -2:2 -1:4 0:4 1:4 2:4 3:2 4:2 5:2 c:2"),
      row<Reach7Carry3>("Reach7Carry3", "-7:1 -6:1 -5:2 -4:2 -3:2 -2:2 -1:3 0:3 1:3 2:3 3:3 4:1 5:1 6:1 7:1 c:3"),
      row<Reach7>("Reach7", "-7:1 -6:1 -5:2 -4:2 -3:3 -2:3 -1:3 0:2 1:3 2:3 3:3 4:2 5:2 6:1 7:1 c:0"),
      row<Reach10>("Reach10", "-10:1 -9:1 -8:1 -7:1 -6:1 -5:2 -4:2 -3:2 -2:2 -1:2 0:2 1:2 2:2 3:2 4:2 5:2 6:1 "
                              "7:1 8:1 9:1 10:1 c:0"),
      row<Reach10Forward>("Reach10Forward", "-10:1 -9:1 -8:1 -7:1 -6:1 -5:1 -4:1 -3:2 -2:2 -1:2 0:2 1:2 2:2 3:2 "
                                            "4:2 5:2 6:2 7:2 8:1 9:1 10:1 c:0"),
      row<Reach10Switched>("Reach10Switched", "-10:1 -9:1 -8:1 -7:1 -6:1 -5:1 -4:2 -3:2 -2:2 -1:2 0:2 1:2 2:2 "
                                              "3:2 4:2 5:1 6:1 7:1 8:1 9:1 10:1 c:2",
                           "-10:1 -9:1 -8:1 -7:1 -6:1 -5:1 -4:2 -3:2 -2:2 -1:2 0:2 1:2 2:2 3:2 4:2 5:1 6:1 7:1 "
                           "8:1 9:1 11:1 c:2"),
      row<Reach11Carry2>("Reach11Carry2", "-11:1 -10:1 -9:1 -8:1 -7:1 -6:1 -5:1 -4:2 -3:2 -2:2 -1:2 0:2 1:2 2:2 "
                                          "3:2 4:2 5:1 6:1 7:1 8:1 9:1 c:2"),
      row<Reach13Carry2>("Reach13Carry2", "-13:1 -12:1 -11:1 -10:1 -9:1 -8:1 -7:1 -6:1 -5:1 -4:1 -3:1 -2:1 -1:2 "
                                          "0:2 1:2 2:1 3:1 4:1 5:1 6:1 7:1 8:1 9:1 10:1 11:1 12:1 13:1 c:2"),
      row<Reach14Carry1>("Reach14Carry1", "-14:1 -13:1 -12:1 -11:1 -10:1 -9:1 -8:1 -7:1 -6:1 -5:1 -4:1 -3:1 -2:1 "
                                          "-1:2 0:1 1:2 2:1 3:1 4:1 5:1 6:1 7:1 8:1 9:1 10:1 11:1 12:1 13:1 14:1 "
                                          "c:1"),
      row<Reach15Lossy>("Reach15Lossy", "-15:1 -13:1 -12:1 -11:1 -10:1 -9:1 -8:1 -7:1 -6:1 -5:1 -4:1 -3:1 -2:1 "
                                        "-1:1 0:1 1:1 2:1 3:1 4:1 5:1 6:1 7:1 8:1 9:1 10:1 11:1 12:1 13:1 14:1 c:1",
                        "-14:1 -13:1 -12:1 -11:1 -10:1 -9:1 -8:1 -7:1 -6:1 -5:1 -4:1 -3:1 -2:1 -1:1 0:1 1:1 2:1 "
                        "3:1 4:1 5:1 6:1 7:1 8:1 9:1 10:1 11:1 12:1 13:1 14:1 c:1"),
      row<Reach23Half>("Reach23Half", "-23:h -22:h -21:h -20:h -19:h -18:h -17:h -16:h -15:h -14:h -13:h -12:h "
                                      "-11:h -10:h -9:1 -8:1 -7:1 -6:1 -5:1 -4:1 -3:1 -2:1 -1:1 0:h 1:1 2:1 3:1 "
                                      "4:1 5:1 6:1 7:1 8:1 9:1 10:h 11:h 12:h 13:h 14:h 15:h 16:h 17:h 18:h 19:h "
                                      "20:h 21:h c:h"),
      row<Reach23AheadHalf>("Reach23AheadHalf", "-21:h -20:h -19:h -18:h -17:h -16:h -15:h -14:h -13:h -12:h "
                                                "-11:h -10:h -9:1 -8:1 -7:1 -6:1 -5:1 -4:1 -3:1 -2:1 -1:1 0:h 1:1 "
                                                "2:1 3:1 4:1 5:1 6:1 7:1 8:1 9:1 10:h 11:h 12:h 13:h 14:h 15:h 16:h "
                                                "17:h 18:h 19:h 20:h 21:h 22:h 23:h c:h"),
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.plain, r.expectPlain);
    EXPECT_EQ(r.switched, r.expectSwitched.empty() ? r.expectPlain : r.expectSwitched);
    // Every filter passes on all of the error (32/32 of e = 64), but the flat reach-15 one, which drops 2/32.
    const int32_t whole = std::string(r.name) == "Reach15Lossy" ? 30 * 64 : 32 * 64;
    EXPECT_EQ(r.totalPlain, whole);
    EXPECT_EQ(r.totalSwitched, whole);
  }
}

// The store at x adds the incoming carry; the half weight is an arithmetic shift, so -255 gives -128.
TEST(Filters, CarryInAndHalfOfAnOddError) {
  std::vector<int32_t> line(2 * kSpan + 1, 0);
  int32_t carry = 7;
  applyAt<Reach23Half>(line.data() + kSpan, -255, carry, false);
  EXPECT_EQ(line[kSpan], 7 - 128);
  EXPECT_EQ(line[kSpan - 23], -128);
  EXPECT_EQ(line[kSpan + 21], -128);
  EXPECT_EQ(line[kSpan + 9], -255);
  EXPECT_EQ(carry, -128);
}

// The three ways an entry reads back as levels differ on negative and on half-way entries.
TEST(Filters, ErrorReaders) {
  const struct {
    int32_t entry, floor, towardZero, rounded;
  } cases[] = {{-1, -1, 0, 0}, {-31, -1, 0, -1}, {-32, -1, -1, -1}, {-33, -2, -1, -1},
               {31, 0, 0, 1},  {16, 0, 0, 1},    {15, 0, 0, 0},     {-17, -1, 0, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(levelTruncated(c.entry), c.floor) << c.entry;
    EXPECT_EQ(levelTowardZero(c.entry), c.towardZero) << c.entry;
    EXPECT_EQ(levelRounded(c.entry), c.rounded) << c.entry;
  }
}

// The masked choice of a switched filter's form leaves what the branch leaves, carry and x + 1 included.
template <class F>
void expectBlendMatches() {
  for (bool sw : {false, true})
    for (int32_t e : {-255, 77}) {
      std::vector<int32_t> a(2 * kSpan + 1, 3), b = a;
      ErrCursor ca(a.data() + kSpan), cb(b.data() + kSpan);
      ca.carry = cb.carry = 5;
      apply<F>(ca, e, sw);
      applyBlend<F>(cb, e, sw);
      ca.flush();
      cb.flush();
      EXPECT_EQ(a, b) << sw << " " << e;
      EXPECT_EQ(ca.carry, cb.carry);
    }
}

TEST(Filters, BlendedFormsMatchTheSwitchedForms) {
  expectBlendMatches<Reach3Switched>();
  expectBlendMatches<Reach5Switched>();
  expectBlendMatches<Reach10Switched>();
  expectBlendMatches<Reach15Lossy>();
}

// Entries wrap in 32 bits: a margin that has grown for a long page does not overflow.
TEST(Filters, ArithmeticWraps) {
  std::vector<int32_t> line(2 * kSpan + 1, INT32_MAX);
  int32_t carry = 0;
  applyAt<Reach2Carry4>(line.data() + kSpan, 1000, carry, false);
  EXPECT_EQ(line[kSpan + 1], static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) + 8000u));
}

// ed_func_l2x1 at x = 0 of three lines of 80 entries.
struct Step {
  std::vector<int32_t> L = std::vector<int32_t>(80, 0), M = L, S = L;
  int32_t cL = 0, cM = 0, cS = 0;
  unsigned code = 99;
  std::vector<int16_t> thr = std::vector<int16_t>(256, 100);
  void run(int K, unsigned aS, unsigned aM, unsigned aL, int mask) {
    ed_func_l2x1(&L[40], &M[40], &S[40], K, aS, aM, aL, cL, cM, cS, code, thr.data(), mask, 14, 3, 0);
  }
  // Positions of the non-zero entries of a line, relative to x.
  static std::pair<int, int> extent(const std::vector<int32_t>& v) {
    int lo = 99, hi = -99;
    for (int k = 0; k < 80; ++k)
      if (v[static_cast<size_t>(k)] != 0) {
        lo = std::min(lo, k - 40);
        hi = std::max(hi, k - 40);
      }
    return {lo, hi};
  }
};

TEST(AlternateCurveStep, ZeroAmountsDropAndTheSmallLineSpreads) {
  Step s;
  s.L[40] = 3200;
  s.M[40] = 3200;
  s.S[40] = 64;  // 2 levels: small value 0 + 2 stays below 100 + K
  s.cL = 5;
  s.cM = 6;
  s.run(10, 0, 0, 0, -1);
  EXPECT_EQ(s.code, 0u);
  EXPECT_EQ(s.L[40], 5);  // the carry took the error's place
  EXPECT_EQ(s.M[40], 6);
  EXPECT_EQ(s.cL, 0);
  EXPECT_EQ(s.cM, 0);
  // Short switched filter, plain form for an even matrix value: 8/32 of 2 below and at x + 1.
  EXPECT_EQ(s.S[40], 16);
  EXPECT_EQ(s.S[41], 16);
  EXPECT_EQ(s.S[43], 0);
  EXPECT_EQ(s.S[37], 8);
}

TEST(AlternateCurveStep, LargeDotReachByAmount) {
  const struct {
    unsigned aL;
    std::pair<int, int> extent;
  } cases[] = {{2, {-23, 21}}, {3, {-10, 10}}, {13, {-5, 5}}};
  for (const auto& c : cases) {
    Step s;
    s.thr.assign(256, -1000);
    s.M[40] = 7;
    s.S[40] = -9;
    s.run(0, 0, 0, c.aL, -1);
    EXPECT_EQ(s.code, 0xFFu);
    EXPECT_EQ(Step::extent(s.L), c.extent) << c.aL;
    // e = aL - 510; the medium and small errors at x are halved between x (next line) and x + 1.
    EXPECT_EQ(s.M[40], 3);
    EXPECT_EQ(s.M[41], 3);
    EXPECT_EQ(s.S[40], -5);
    EXPECT_EQ(s.S[41], -5);
  }
}

TEST(AlternateCurveStep, LargeTestIgnoresTheModulation) {
  for (int K : {-12, 12}) {
    Step s;
    s.thr[40] = 40;
    s.L[40] = 32;  // 40 + 1 > 40 whatever K
    s.run(K, 0, 0, 40, 0);
    EXPECT_EQ(s.code, 0xFFu) << K;
  }
}

}  // namespace
