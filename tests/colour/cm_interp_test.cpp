// Tetrahedral translation: exact at the nodes, inside the tetrahedron's range between them, the
// tetrahedron chosen by the order of the fractions; the 7-bit regular-grid rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "colour_internal.h"
#include "plugin_a.h"
#include "service.h"
#include "test_tables.h"

namespace {

constexpr int N = 17;

// plugin_a's table 10 as a colour job loads it.
struct Table10 {
  Chain chain;
  Table10() {
    const auto* p = static_cast<const uint8_t*>(GetLut(&plugin_a::profile, 10));
    RunChain(chain, TestCmm(), TestHt(), std::vector<uint8_t>(p, p + 19804));
  }
  const LUT_STRUCT* lut() const { return chain.lut(); }
  const uint8_t* node(int x, int y, int z) const { return lut()->table + ((x * N + y) * N + z) * 4; }
};

TEST(Translation, ExactAtEveryNode) {
  Table10 t;
  ASSERT_EQ(t.chain.rc, CM_OK);
  const uint8_t* nodes = t.lut()->nodes[0];
  int wrong = 0;
  uint8_t out[4];
  for (int x = 0; x < N; ++x)
    for (int y = 0; y < N; ++y)
      for (int z = 0; z < N; ++z) {
        cmTranslateColor(t.lut(), nodes[x], nodes[y], nodes[z], out);
        if (!std::equal(out, out + 4, t.node(x, y, z))) ++wrong;
      }
  EXPECT_EQ(wrong, 0);
}

// Between nodes every channel lies within the values of the cell's corners; a sampled check of all
// three orders of fractions over the whole cube.
TEST(Translation, BetweenNodesStaysWithinTheCell) {
  Table10 t;
  ASSERT_EQ(t.chain.rc, CM_OK);
  const uint8_t* nodes = t.lut()->nodes[0];
  uint8_t out[4];
  int outside = 0;
  for (int r = 0; r < 256; r += 7)
    for (int g = 3; g < 256; g += 11)
      for (int b = 5; b < 256; b += 13) {
        cmTranslateColor(t.lut(), r, g, b, out);
        const int x = static_cast<int>(std::upper_bound(nodes + 1, nodes + N - 1, r - 1) - nodes);
        const int y = static_cast<int>(std::upper_bound(nodes + 1, nodes + N - 1, g - 1) - nodes);
        const int z = static_cast<int>(std::upper_bound(nodes + 1, nodes + N - 1, b - 1) - nodes);
        for (int c = 0; c < 4; ++c) {
          int lo = 255, hi = 0;
          for (int i = 0; i < 8; ++i) {
            const int v = t.node(x - 1 + (i >> 2), y - 1 + ((i >> 1) & 1), z - 1 + (i & 1))[c];
            lo = std::min(lo, v), hi = std::max(hi, v);
          }
          if (out[c] < lo || out[c] > hi) ++outside;
        }
      }
  EXPECT_EQ(outside, 0);
}

// One cell whose corners hold distinct powers of two in channel 0 shows which four corners and
// weights each order of fractions uses.
TEST(Translation, TetrahedronByOrderOfFractions) {
  TestTable t;
  t.nodes = {0, 100, 255};
  t.channels = 1;
  // Corner (x, y, z) of the first cell holds a value of its own (index 4x + 2y + z).
  t.value = [](int, int r, int g, int b, int) -> uint8_t {
    const int x = r > 0, y = g > 0, z = b > 0;
    const uint8_t v[8] = {0, 3, 6, 12, 25, 50, 100, 200};  // index 4x + 2y + z
    return v[4 * x + 2 * y + z];
  };
  Chain chain;
  RunChain(chain, TestCmm(), TestHt(), t.build());
  ASSERT_EQ(chain.rc, CM_OK);
  const struct {
    int r, g, b;
    int expect;
  } cases[] = {
      // fx >= fy >= fz: (dX-fx)*0 + (fx-fy)*T(100) + (fy-fz)*T(110) + fz*T(111)
      {50, 50, 50, 100},               // equal fractions: only the far corner counts, 50 * 200 / 100
      {60, 30, 10, (30 * 25 + 20 * 100 + 10 * 200) / 100},
      {60, 10, 30, (30 * 25 + 20 * 50 + 10 * 200) / 100},  // fx >= fz > fy
      {30, 10, 60, (30 * 3 + 20 * 50 + 10 * 200) / 100},   // fz > fx >= fy
      {30, 60, 10, (30 * 6 + 20 * 100 + 10 * 200) / 100},  // fy > fx >= fz
      {10, 60, 30, (30 * 6 + 20 * 12 + 10 * 200) / 100},   // fy >= fz > fx
      {10, 30, 60, (30 * 3 + 20 * 12 + 10 * 200) / 100},   // fz > fy > fx
  };
  for (const auto& c : cases) {
    uint8_t out[1];
    cmTranslateColor(chain.lut(), c.r, c.g, c.b, out);
    EXPECT_EQ(out[0], c.expect) << c.r << " " << c.g << " " << c.b;
  }
}

TEST(Translation, PixelLayoutFollowsTheInputKind) {
  const struct {
    int kind;
    std::vector<uint8_t> pixel;
  } cases[] = {{1, {10, 20, 30}}, {2, {30, 20, 10}}, {3, {9, 10, 20, 30}}, {7, {10, 20, 30, 9}}};
  for (const auto& c : cases) {
    HT_INFO ht = TestHt();
    ht.input_kind = c.kind;
    Chain chain;
    RunChain(chain, TestCmm(), ht, TestTable{}.build());
    ASSERT_EQ(chain.rc, CM_OK);
    std::vector<uint8_t> two = c.pixel;
    two.insert(two.end(), c.pixel.begin(), c.pixel.end());
    uint8_t out[8];
    EXPECT_EQ(CmTranslateColors(chain.handle, 2, two.data(), out, 0, nullptr), CM_OK);
    // The test table is 255 minus each input in channels 0..2 and 255 minus the smallest in 3.
    EXPECT_EQ(std::vector<int>(out, out + 8), (std::vector<int>{245, 235, 225, 245, 245, 235, 225, 245}))
        << "input kind " << c.kind;
  }
}

TEST(Resampling, LookupRecord) {
  const uint8_t nodes[N] = {0, 8, 20, 33, 47, 62, 77, 93, 110, 127, 144, 162, 180, 198, 217, 235, 255};
  GRID_STRUCT g;
  Interp3D_init(nodes, N, 4, &g, nullptr);
  const struct {
    int level, cell, weight;
  } cases[] = {{0, 0, 0}, {4, 0, 64}, {8, 1, 0}, {14, 1, 64}, {127, 9, 0}, {254, 15, 122}, {255, 15, 128}};
  for (const auto& c : cases) {
    EXPECT_EQ(g.cell[c.level], c.cell) << c.level;
    EXPECT_EQ(g.weight[c.level], c.weight) << c.level;
  }
  EXPECT_EQ(g.node_count, N);
  EXPECT_EQ(g.channels, 4);
}

// The halftone engine's 32-node grid: the rebuilt table agrees with the exact translation to within
// rounding (7-bit weights here; there, green and blue fractions in steps of the red cell, which is
// 8 levels wide in the darkest cell), and matches the source exactly where the grids share nodes.
TEST(Resampling, RebuildOntoTheHalftoneGrid) {
  Table10 t;
  ASSERT_EQ(t.chain.rc, CM_OK);
  const uint8_t grid[32] = {0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,  98,  107, 116, 125, 134,
                            143, 152, 161, 170, 179, 188, 197, 206, 215, 224, 233, 239, 244, 248, 252, 255};
  LUT_STRUCT dst = *t.lut();
  std::vector<uint8_t> table(32 * 32 * 32 * 4);
  for (int a = 0; a < 3; ++a) {
    dst.grid[a] = 32;
    std::copy(grid, grid + 32, dst.nodes[a]);
  }
  dst.table = table.data();
  ASSERT_EQ(lut_rebuild(t.lut(), &dst), CM_OK);
  // A fraction's step, at most an eighth of the cell, misses by up to a sixteenth of how far the channel
  // moves across the cell: a steep cell is allowed that much more than the flat ones' 3.
  const uint8_t* nodes = t.lut()->nodes[0];
  auto cellOf = [nodes](int v) { return int(std::upper_bound(nodes + 1, nodes + N - 1, v) - nodes) - 1; };
  int far = 0;
  uint8_t exact[4];
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 32; ++y)
      for (int z = 0; z < 32; ++z) {
        cmTranslateColor(t.lut(), grid[x], grid[y], grid[z], exact);
        const uint8_t* v = &table[((x * 32 + y) * 32 + z) * 4];
        const int cx = cellOf(grid[x]), cy = cellOf(grid[y]), cz = cellOf(grid[z]);
        for (int c = 0; c < 4; ++c) {
          int lo = 255, hi = 0;
          for (int corner = 0; corner < 8; ++corner) {
            const int w = t.node(cx + (corner & 1), cy + (corner >> 1 & 1), cz + (corner >> 2))[c];
            lo = std::min(lo, w), hi = std::max(hi, w);
          }
          if (std::abs(v[c] - exact[c]) > 3 + (hi - lo) / 16) ++far;
        }
      }
  EXPECT_EQ(far, 0);
  // (0, 8, 255) and (255, 255, 255) are nodes of both grids.
  EXPECT_TRUE(std::equal(t.node(0, 1, N - 1), t.node(0, 1, N - 1) + 4, &table[((0 * 32 + 1) * 32 + 31) * 4]));
  EXPECT_TRUE(std::equal(t.node(N - 1, N - 1, N - 1), t.node(N - 1, N - 1, N - 1) + 4, &table.back() - 3));
  // One packed value: channel 0 in the lowest byte.
  GRID_STRUCT g;
  Interp3D_init(t.lut()->nodes[0], N, 4, &g, t.lut()->table);
  uint32_t packed = 0;
  Interp3D(0, 0, 0, &g, &packed);
  const uint8_t* black = t.node(0, 0, 0);
  EXPECT_EQ(packed, black[0] | black[1] << 8 | black[2] << 16 | static_cast<uint32_t>(black[3]) << 24);
}

}  // namespace
