// Every cell of the command tables that follows a rule, checked against that rule, read through the
// table formats (not through the interpreter).
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <vector>

#include "cmd_tables.h"

namespace {
using plugin_i::CMD_TABLE;
using plugin_i::FindCmdTable;

// Builds the inclusive range from..to, so Range(0, 22) holds 23 values; it is empty when from
// exceeds to.
std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}
// Takes the first list by value and appends the second to that copy, keeping order, so the
// caller's vectors stay unchanged.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
bool In(int v, const std::vector<int>& set) { return std::find(set.begin(), set.end(), v) != set.end(); }
bool In(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// A two-dimensional value table as its format lays it out.
struct ValueTable {
  // Reads the format as words[0] the fallback, words[1] the dimension count (expected 2), then per
  // dimension a key id, a value count n and n values, and finally the cells. A missing table
  // records a failure and leaves every member at its default.
  explicit ValueTable(int id) {
    const CMD_TABLE t = FindCmdTable(id);
    EXPECT_NE(t.words, nullptr) << id;
    if (!t.words) return;
    fallback = t.words[0];
    EXPECT_EQ(t.words[1], 2) << id;
    int at = 2;
    for (int d = 0; d < 2; ++d) {
      key[d] = t.words[at];
      for (int i = 0; i < t.words[at + 1]; ++i) values[d].push_back(t.words[at + 2 + i]);
      // Skips the key id, the count and the n values to reach the next dimension or, after the
      // second, the first cell.
      at += 2 + t.words[at + 1];
    }
    cells.assign(t.words + at, t.words + t.count);
    // With 25 media and 43 paper values this expects 1075 cells.
    EXPECT_EQ(cells.size(), values[0].size() * values[1].size()) << id;
  }
  // Cells are stored with the first dimension varying fastest: a cell sits at i2 * size of
  // values[0] + i1. cells.at bounds-checks only that final index, not each dimension's index.
  int Cell(int v1, int v2) const {
    const auto i1 = std::find(values[0].begin(), values[0].end(), v1) - values[0].begin();
    const auto i2 = std::find(values[1].begin(), values[1].end(), v2) - values[1].begin();
    return cells.at(static_cast<size_t>(i2) * values[0].size() + static_cast<size_t>(i1));
  }
  int fallback = 0;
  int key[2] = {0, 0};
  std::vector<int> values[2];
  std::vector<int> cells;
};

// A row table's header and rows.
struct RowTable {
  // Reads words[2] as the row count, words[3] as the key-column count and words[4] as the
  // output-column count; words[0] and words[1] are not read here. Then come the key ids, the
  // output ids and the rows, each k keys followed by v outputs.
  explicit RowTable(int id) {
    const CMD_TABLE t = FindCmdTable(id);
    EXPECT_NE(t.words, nullptr) << id;
    if (!t.words) return;
    const int r = t.words[2], k = t.words[3], v = t.words[4];
    keyIds.assign(t.words + 5, t.words + 5 + k);
    outIds.assign(t.words + 5 + k, t.words + 5 + k + v);
    for (int i = 0; i < r; ++i) {
      const int16_t* row = t.words + 5 + k + v + i * (k + v);
      keys.emplace_back(row, row + k);
      outs.emplace_back(row + k, row + k + v);
    }
    // The header and rows must use every word of the table, so a wrong count in the header shows
    // up here.
    EXPECT_EQ(5 + k + v + r * (k + v), t.count) << id;
  }
  std::vector<int> keyIds, outIds;
  std::vector<std::vector<int>> keys, outs;
};

// Media classes in table order: 0 to 22 and then 91 and 99, 25 values in all; kMediaTo91 drops 99.
const std::vector<int> kMedia = Join(Range(0, 22), {91, 99});
const std::vector<int> kMediaTo91 = Join(Range(0, 22), {91});
// Resolution codes as ResolutionCodes derives them, for example 360x180 gives 1539 and 720x720
// gives 3084.
const std::vector<int> kCodes = {1539, 1542, 1548, 3078, 3084, 6156, 12300};

TEST(CmdTableRules, ResolutionCodes) {
  const RowTable t(20051);
  EXPECT_EQ(t.keyIds, (std::vector<int>{3, 4}));
  EXPECT_EQ(t.outIds, (std::vector<int>{10100}));
  const std::vector<std::vector<int>> res = {{120, 120}, {180, 180}, {360, 120}, {360, 180},
                                             {360, 360}, {360, 720}, {480, 240}, {720, 360},
                                             {720, 720}, {1440, 720}, {2880, 720}, {2880, 1440}};
  EXPECT_EQ(t.keys, res);
  // Each code packs x/60 into the high byte and y/60 into the low byte: 360x180 gives 6 * 256 + 3
  // = 1539.
  for (size_t i = 0; i < t.keys.size(); ++i)
    EXPECT_EQ(t.outs[i][0], (t.keys[i][0] / 60) * 256 + t.keys[i][1] / 60) << i;
}

TEST(CmdTableRules, MediaAndPaperClass) {
  const ValueTable t(25021);
  EXPECT_EQ(t.fallback, -1);
  EXPECT_EQ(t.key[0], 10002);
  EXPECT_EQ(t.key[1], 20000);
  EXPECT_EQ(t.values[0], kMedia);
  EXPECT_EQ(t.values[1], Join(Range(0, 33), Join(Range(61, 68), {99})));
  for (int paper : t.values[1]) {
    for (int m : kMedia) {
      // Paper 4 with media 21 traces as 4021.
      SCOPED_TRACE(paper * 1000 + m);
      int want;
      // The groups are tested in this order and the first match wins. For example, paper 4 with
      // media 10 is neither 2 nor 4 and is at most 21, so it expects 4, while paper 33 with media
      // 4 expects 2.
      if (In(paper, {0, 1, 2, 3, 5, 6, 7, 99}))
        want = m == 2 ? 2 : m <= 4 ? 1 : 2;
      else if (In(paper, {4, 9, 10, 13, 15, 16, 33}))
        want = m == 2 ? 2 : m == 4 ? (paper == 33 ? 2 : 1) : m <= 21 ? 4 : 2;
      else if (In(paper, {8, 17}))
        want = m <= 2 ? 2 : m <= 4 ? 1 : 2;
      else if (In(paper, {11, 12, 14}))
        want = m == 4 ? 1 : 2;
      else if (paper == 28)
        want = 2;
      else if (paper >= 61)
        want = 0;
      else  // 18-27, 29-32
        want = In(m, {19, 20, 21, 91, 99}) ? 2 : 3;
      EXPECT_EQ(t.Cell(m, paper), want);
    }
  }
}

TEST(CmdTableRules, FirstSnWord) {
  const ValueTable t(26001);
  EXPECT_EQ(t.fallback, -1);
  EXPECT_EQ(t.key[0], 10002);
  EXPECT_EQ(t.key[1], 20000);
  EXPECT_EQ(t.values[0], kMedia);
  EXPECT_EQ(t.values[1], Join(Range(0, 34), Join(Range(61, 68), {99})));
  // Indexed by the position in kMedia, so base[23] belongs to media 91 and base[24] to media 99.
  // Paper 34 is a table value but matches no override and keeps these values with factor 1.
  const int base[25] = {11, 11, 18, 13, 19, 23, 23, 13, 19, 13, 16, 27, 27, 27, 22, 25, 29, 22, 128, 17, 22, 11, 25, 250, 28};
  for (int paper : t.values[1]) {
    std::vector<int> want(base, base + 25);
    if (In(paper, {4, 11, 12, 33})) {
      want[0] = 23;
      want[3] = paper == 33 ? 23 : 21;
    }
    if (paper == 11 || paper == 12) want[7] = 23;
    if (paper == 16 || paper == 17) want[0] = want[1] = 23;
    if (paper == 16) want[3] = 21;
    // The overrides above are applied before scaling. Paper 18 therefore expects 11 * 4 = 44 for
    // media 0.
    const int factor = In(paper, Join(Range(18, 21), Join(Range(24, 27), Range(29, 32)))) ? 4
                       : paper == 22 || paper == 23                                   ? 3
                                                                                      : 1;
    // Positions 18, 23 and 24 (media 18, 91 and 99) are left out and never scaled.
    for (int i : Join(Range(0, 17), Range(19, 22))) want[static_cast<size_t>(i)] *= factor;
    for (size_t i = 0; i < kMedia.size(); ++i) EXPECT_EQ(t.Cell(kMedia[i], paper), want[i]) << paper << " " << i;
  }
}

TEST(CmdTableRules, SnValueTables) {
  const RowTable ids(26011);
  EXPECT_EQ(ids.keyIds, (std::vector<int>{20003, 0}));
  EXPECT_EQ(ids.outIds, (std::vector<int>{21001, 21002, 22007, 22009}));
  EXPECT_EQ(ids.keys, (std::vector<std::vector<int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  // Indexed by media class for m below 10; it is named after the fourth output id, which `which ==
  // 3` selects.
  const std::vector<int> row22009 = {2, 0, 0, 1, 0, 1, 1, 1, 0, 1};
  for (int base : {26020, 26030, 26040, 26050}) {
    // Row i of the id table names the four tables base to base + 3, with base = 26020 + 10 * i.
    // Tables for which 0 and 1 expect 0 in every cell.
    EXPECT_EQ(ids.outs[static_cast<size_t>((base - 26020) / 10)], (std::vector<int>{base, base + 1, base + 2, base + 3}));
    for (int which = 0; which < 4; ++which) {
      const int id = base + which;
      const ValueTable t(id);
      EXPECT_EQ(t.fallback, -1);
      EXPECT_EQ(t.key[0], 10002);
      EXPECT_EQ(t.key[1], 10100);
      EXPECT_EQ(t.values[0], kMediaTo91);
      EXPECT_EQ(t.values[1], kCodes);
      for (int code : kCodes) {
        for (int m : kMediaTo91) {
          int want = 0;
          const bool low = code == 1539 || code == 1542;
          if (which == 2) {
            const bool media = (m >= 4 && m <= 18) || m == 21 || m == 22 || (base >= 26040 && (m == 0 || m == 3));
            want = media && In(code, {3084, 6156, 12300}) ? 1 : 0;
          } else if (which == 3) {
            // The checks after this one override it. For example, base 26030 with code 1542 and
            // media 0 first takes row22009[0] = 2, then 1.
            if (low && m < 10) want = row22009[static_cast<size_t>(m)];
            if (low && m == 0 && (base >= 26040 || (base == 26030 && code == 1542))) want = 1;
            if (m == 0 && base == 26020 && In(code, {1548, 3078, 3084})) want = 1;
            if (m == 0 && base == 26030 && In(code, {1548, 3078})) want = 1;
          }
          EXPECT_EQ(t.Cell(m, code), want) << id << " class " << m << " code " << code;
        }
      }
    }
  }
}

TEST(CmdTableRules, SnWordsAndBytes) {
  const RowTable t(26061);
  EXPECT_EQ(t.keyIds, (std::vector<int>{0, 20002}));
  // Eleven word columns followed by fourteen byte and tail columns, 25 outputs per row.
  std::vector<int> outs = Range(21005, 21015);
  outs = Join(outs, Range(22032, 22045));
  EXPECT_EQ(t.outIds, outs);
  ASSERT_EQ(t.keys.size(), 24u);
  const std::vector<int> A = {25, 24, 25, 25, 25, 25, 4, 52, 52, 52, 4, 4};
  const std::vector<int> B = {21, 20, 21, 21, 21, 21, 3, 50, 50, 50, 3, 3};
  const std::vector<int> C = {17, 16, 17, 17, 17, 17, 0, 48, 48, 48, 0, 0};
  const std::vector<int> words[4] = {{838, 170, 1463, 1236, 1060, 1137, 2223, 150, 1232, 150, 381},
                                     {850, 170, 1463, 1224, 1060, 1149, 2223, 150, 1215, 150, 398},
                                     {872, 170, 1463, 1202, 1060, 1171, 2223, 150, 1214, 150, 399},
                                     {848, 170, 1463, 1226, 1060, 1147, 2223, 150, 1216, 150, 397}};
  for (size_t r = 0; r < 24; ++r) {
    // Rows are ordered pass-major: row 13 is pass 1, v 1.
    const int pass = static_cast<int>(r / 12), v = static_cast<int>(r % 12);
    SCOPED_TRACE(r);
    EXPECT_EQ(t.keys[r], (std::vector<int>{pass, v}));
    const std::vector<int>& row = t.outs[r];
    // For v below 6 the row uses words[0]; 6 and 7 map to words[1], 8 and 9 to words[2], and 10
    // and 11 to words[3].
    EXPECT_EQ(std::vector<int>(row.begin(), row.begin() + 11), words[v < 6 ? 0 : (v - 4) / 2]);
    std::vector<int> bytes;
    if (v >= 6)
      bytes = v % 2 == 0 ? B : A;
    else if (v == 0 || v == 5)
      bytes = A;
    else if (v == 1 || v == 4 || (v == 3 && pass == 1))
      bytes = B;
    else
      bytes = C;
    // Only pass 0 with v 3 takes C with its zeros raised to 1, at byte positions 6, 10 and 11;
    // pass 1 with v 3 uses B.
    if (v == 3 && pass == 0)
      for (int& b : bytes) b = b == 0 ? 1 : b;
    EXPECT_EQ(std::vector<int>(row.begin() + 11, row.begin() + 23), bytes);
    // The last two outputs, at columns 23 and 24, per v.
    const int tails[12][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0},
                              {0, 0}, {0, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 0}};
    EXPECT_EQ(row[23], tails[v][0]);
    EXPECT_EQ(row[24], tails[v][1]);
  }
}

// The mode-word tables: 36 rows, constant outputs, and the rules of the varying ones.
TEST(CmdTableRules, ModeWords) {
  for (int id : {20501, 20521}) {
    const bool mono = id == 20521;
    const RowTable t(id);
    SCOPED_TRACE(id);
    EXPECT_EQ(t.keyIds, (std::vector<int>{1, 3, 4, 7, 8, 6}));
    EXPECT_EQ(t.outIds, Range(11000, 11015));
    ASSERT_EQ(t.keys.size(), 36u);
    std::set<std::vector<int>> seen;
    for (size_t r = 0; r < 36; ++r) {
      const std::vector<int>& k = t.keys[r];
      const std::vector<int>& o = t.outs[r];
      SCOPED_TRACE(r);
      // A repeated key would match an earlier row first, so every key must be distinct for each
      // row to be reachable.
      EXPECT_TRUE(seen.insert(k).second) << "a row no earlier row hides";
      const int media = k[0], x = k[1], y = k[2], weave = k[3], bits = k[5];
      const bool plain = media == 1 || media == 302;
      // The fifth key column holds -1 in every row of both tables.
      EXPECT_EQ(k[4], -1);
      EXPECT_EQ(o[1], weave);
      EXPECT_EQ(o[2], 24);
      EXPECT_EQ(o[3], 5);
      EXPECT_EQ(o[4], x == 360 && y == 180 ? 196 : 68);
      EXPECT_EQ(o[5], mono ? 45 : 44);
      for (int i : {6, 7, 8, 9, 11, 12, 13}) EXPECT_EQ(o[static_cast<size_t>(i)], 0);
      EXPECT_EQ(o[14], -1);
      int dot;
      // The order decides overlaps: y 180 wins before everything else. Mono plain media at 720x720
      // gets 20, and colour plain media at 360x720 gets 20 through the x == 360 case.
      if (y == 180) dot = 19;
      else if (x == 360 && y == 360) dot = 16;
      else if (plain && mono) dot = x == 720 ? 20 : bits == 1 ? 21 : 18;
      else if (x == 360) dot = plain ? 20 : 16;
      else if (x == 720) dot = plain ? 21 : 17;
      else dot = 18;
      EXPECT_EQ(o[0], dot);
      // In the mono table this depends on weave and resolution, giving 0 without weave, 42 at
      // 360x360 and 84 otherwise; the colour table uses the y resolution.
      const int top = mono ? (weave == 0 ? 0 : x == 360 && y == 360 ? 42 : 84)
                           : (y == 180 ? 180 : y == 360 ? 360 : 720);
      EXPECT_EQ(o[10], top);
      // Only colour rows with plain media, y 720 and x at most 720 carry 18 here; all others carry
      // -1.
      EXPECT_EQ(o[15], !mono && plain && y == 720 && x <= 720 ? 18 : -1);
    }
  }
}
}  // namespace
