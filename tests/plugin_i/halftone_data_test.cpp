// plugin_i's halftone resources as its engine reads them: the id list and grid, the generated matrices at
// their resource sizes, and dot-size tables whose versioned form passes the engine's amount checks with
// every threshold table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ht3_engine.h"
#include "plugin_i.h"
#include "service.h"

namespace {

struct Res {
  const unsigned char* data;
  uint32_t size;
};

Res Find(int id) {
  const RESOURCE_ENTRY* e = FindResource(plugin_i::profile.luts, id);
  if (!e) return {nullptr, 0};
  return {static_cast<const unsigned char*>(e->data), e->size};
}

int Le16(const unsigned char* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
unsigned U16(const unsigned char* p) { return static_cast<unsigned>(p[0] | p[1] << 8); }

TEST(PluginIHalftoneData, IdListAndGrid) {
  const Res list = Find(200);
  ASSERT_NE(list.data, nullptr);
  EXPECT_EQ(list.size, 32u);
  const int ids[] = {201, 202, 203, 204, 205, 206, -1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Le16(list.data + 2 * i), ids[i]);
  const Res grid = Find(201);
  ASSERT_NE(grid.data, nullptr);
  EXPECT_EQ(grid.size, 64u);
  EXPECT_EQ(U16(grid.data), 32u);
  const int nodes[] = {0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,  98,  107, 116, 125, 134,
                       143, 152, 161, 170, 179, 188, 197, 206, 215, 224, 233, 239, 244, 248, 252, 255};
  for (int i = 0; i < 32; ++i) EXPECT_EQ(grid.data[2 + i], nodes[i]) << i;
}

TEST(PluginIHalftoneData, MatricesArePermutationsAtTheirSizes) {
  const struct {
    int id, w, h;
    uint32_t size;
  } cases[] = {{202, 128, 128, 32800}, {203, 128, 128, 32800}, {204, 256, 128, 65568},
               {205, 128, 128, 32800}, {206, 256, 256, 131104}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const Res r = Find(c.id);
    ASSERT_NE(r.data, nullptr);
    EXPECT_EQ(r.size, c.size);
    EXPECT_EQ(r.data[0], c.w == 256 ? 255 : c.w);
    EXPECT_EQ(r.data[1], c.h == 256 ? 255 : c.h);
    const int n = c.w * c.h;
    ASSERT_GE(r.size, 4u + 2u * n);
    std::vector<int> seen(n, 0);
    for (int i = 0; i < n; ++i) ++seen[U16(r.data + 4 + 2 * i)];
    for (int s : seen) ASSERT_EQ(s, 1);
    // The sparsest dots keep apart on the torus, as blue noise does.
    std::vector<std::pair<int, int>> dots;
    for (int i = 0; i < n; ++i)
      if (static_cast<int>(U16(r.data + 4 + 2 * i)) < n / 64) dots.emplace_back(i % c.w, i / c.w);
    int best = 1 << 30;
    for (size_t a = 0; a < dots.size(); ++a)
      for (size_t b = a + 1; b < dots.size(); ++b) {
        int dx = std::abs(dots[a].first - dots[b].first), dy = std::abs(dots[a].second - dots[b].second);
        dx = std::min(dx, c.w - dx);
        dy = std::min(dy, c.h - dy);
        best = std::min(best, dx * dx + dy * dy);
      }
    EXPECT_GE(best, 16);
  }
}

// The six threshold tables, by horizontal resolution and alternate-curve flag.
const struct {
  int hRes;
  uint32_t alt;
} kThresholds[] = {{360, 0}, {720, 0}, {1440, 0}, {1440, 1}, {2880, 0}, {2880, 1}};

TEST(PluginIHalftoneData, DotSizeTablesInTheirTwoForms) {
  for (int id : {210, 211, 225, 226}) {
    SCOPED_TRACE(id);
    const Res r = Find(id);
    ASSERT_NE(r.data, nullptr);
    EXPECT_EQ(r.size, 800u);
    EXPECT_EQ(plugin_i::parse_dot_table_header(r.data), -1);
  }
  for (int id : {212, 213, 230, 231, 232, 236}) {
    SCOPED_TRACE(id);
    const Res r = Find(id);
    ASSERT_NE(r.data, nullptr);
    ASSERT_EQ(r.size, 1856u);
    EXPECT_EQ(r.data[0] | r.data[1] << 8, 1834);
    ASSERT_EQ(plugin_i::parse_dot_table_header(r.data), 2);
    EXPECT_EQ(r.data[17], 2);
    EXPECT_EQ(r.data[21], 2);
    for (const auto& t : kThresholds) {
      SCOPED_TRACE(testing::Message() << t.hRes << " alt " << t.alt);
      auto ht = std::make_unique<plugin_i::HT3_STRUCT>();
      ASSERT_EQ(plugin_i::select_ed_thresh_tbl(ht->ed_thresh, t.hRes, t.alt), 0);
      // The mono set-up's sums and their distance from the threshold of their level.
      unsigned prev = 0;
      for (int i = 0; i < 256; ++i) {
        const unsigned sum = U16(r.data + 800 + 4 * i) + U16(r.data + 802 + 4 * i);
        ASSERT_LE(sum, 65535u) << i;
        EXPECT_GE(sum, prev) << i;
        prev = sum;
        const unsigned k = sum >> 8 ? sum >> 8 : 1;
        EXPECT_LE(std::abs(ht->ed_thresh[k] * 256 - static_cast<int>(sum)), 32767) << i;
      }
      EXPECT_EQ(prev, 65535u);
      // The colour set-up's dot-size step takes the table whole (two bits a dot, and code 18).
      for (int bits : {2, 18}) {
        ht->ht_info.base.colour = 1;
        ht->ht_info.base.h_res = t.hRes;
        ht->ht_info.base.bits_per_dot = bits;
        ht->mat_size = 128 * 128;
        ht->call_count = 4;
        int next = 0;
        EXPECT_EQ(plugin_i::HalftoneSetResourceColor(ht.get(), r.data, &next), 0) << bits;
        EXPECT_EQ(next, -1);
      }
    }
  }
}

// A flat patch printed through plugin_i's own engine and kernels on its shipped resources: every pixel
// looks up the same four ink amounts (a colour table whose every node holds them), so each plane shows
// what one amount of the dot-size table prints under its kernel's rule.
struct FlatPatch {
  double ink[4] = {};  // mean dot value a cell (0..3) of cyan, magenta, yellow and black; code 18's black:
                       // one-bit dots a cell (0..2)
};

FlatPatch PrintFlat(int dotTable, int hRes, int vRes, uint8_t amount, int bits = 2) {
  constexpr unsigned kCols = 256, kRows = 96, kSettle = 16;
  LUT_STRUCT lut{};
  lut.ink_set = 1;
  lut.channels = 4;
  lut.dot_gain[0] = lut.dot_gain[1] = 100;
  for (int a = 0; a < 3; ++a) {
    lut.grid[a] = 2;
    lut.nodes[a][0] = 0;
    lut.nodes[a][1] = 255;
  }
  lut.grid[3] = 1;
  for (int i = 0; i < 256; ++i) lut.mono[i] = static_cast<uint8_t>(255 - i);
  std::vector<uint8_t> table(8 * 4, amount);
  lut.table = table.data();
  lut.table_handle = table.data();  // the engine only asks that the table came with a handle
  std::vector<uint8_t> trailer = {4, 0, 0, 0, 1, 0, static_cast<uint8_t>(dotTable & 0xFF),
                                  static_cast<uint8_t>(dotTable >> 8)};
  lut.trailer = trailer.data();
  lut.ht_id = 200;
  plugin_i::HT_INFO3 info{};
  info.base.method = 1;
  info.base.input_kind = 1;
  info.base.colour = 1;
  info.base.h_res = hRes;
  info.base.v_res = vRes;
  info.base.bits_per_dot = bits;
  info.base.plane_width = kCols;
  void* handle = nullptr;
  int id = 0;
  FlatPatch out;
  int rc = plugin_i::HalftoneNew(&info, &lut, 0, &id, &handle);
  while (rc == 0 && id >= 0) {
    const Res r = Find(id);
    if (!r.data) {
      ADD_FAILURE() << "no resource " << id;
      rc = -1;
      break;
    }
    rc = plugin_i::HalftoneSetResource(handle, r.data, &id);
  }
  if (rc == 0) rc = plugin_i::HalftoneLock(handle);
  EXPECT_EQ(rc, 0) << dotTable;
  if (rc == 0) {
    const std::vector<uint8_t> src(3 * kCols, 128);
    const unsigned long bytes = kCols / 4;
    std::vector<uint8_t> line(4 * bytes);
    long sum[4] = {};
    for (unsigned y = 0; y < kSettle + kRows && rc == 0; ++y) {
      std::fill(line.begin(), line.end(), 0);
      rc = plugin_i::Halftone(handle, src.data(), line.data(), bytes, 0, kCols, 0, 1, y, 0, nullptr);
      EXPECT_EQ(rc, 0) << "line " << y;
      if (y < kSettle) continue;
      for (int k = 0; k < 4; ++k)
        for (unsigned long b = 0; b < bytes; ++b) {
          const unsigned v = line[k * bytes + b];
          sum[k] += bits == 18 && k == 3 ? __builtin_popcount(v)
                                         : (v >> 6) + (v >> 4 & 3) + (v >> 2 & 3) + (v & 3);
        }
    }
    for (int k = 0; k < 4; ++k) out.ink[k] = double(sum[k]) / (kCols * kRows);
  }
  plugin_i::HalftoneDelete(handle);
  return out;
}

// Every colour grid prints each of its dot-size tables with ink that rises with the amount, up to the
// most at full: no amount just below full lays less ink (a lighter patch) than lower amounts, as a table
// whose medium share a kernel without medium dots drops would, or whose top levels code 18's black reads
// as white. Code 18's full black fills both one-bit dots of every cell.
TEST(PluginIHalftoneData, ColourInkRisesWithTheAmountUpToFull) {
  const struct {
    int dotTable, hRes, vRes, bits;
  } cases[] = {{210, 360, 360, 2},   {211, 360, 720, 2},   {225, 720, 720, 2},  {226, 720, 720, 2},
               {230, 1440, 720, 2},  {231, 1440, 720, 2},  {232, 2880, 720, 2}, {236, 2880, 720, 2},
               {212, 360, 720, 18},  {213, 720, 720, 18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "table " << c.dotTable << " at " << c.hRes << "x" << c.vRes << " code "
                                    << c.bits);
    double most[4] = {};
    for (int level = 4; level < 256; level += level < 160 ? 12 : 2) {
      const FlatPatch p = PrintFlat(c.dotTable, c.hRes, c.vRes, static_cast<uint8_t>(level), c.bits);
      for (int k = 0; k < 4; ++k) {
        EXPECT_GE(p.ink[k], most[k] - 0.02) << "ink " << k << " amount " << level;
        most[k] = std::max(most[k], p.ink[k]);
      }
    }
    const FlatPatch full = PrintFlat(c.dotTable, c.hRes, c.vRes, 255, c.bits);
    for (int k = 0; k < 4; ++k) EXPECT_GE(full.ink[k], most[k] - 0.02) << "ink " << k << " at full";
    if (c.bits == 18) {
      EXPECT_EQ(full.ink[3], 2.0);
    }
  }
}

}  // namespace
