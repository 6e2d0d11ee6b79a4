// The halftone generator's description of plugin_b, whose model is not yet assembled: its matrix ids and
// sizes (the 512-wide matrix in the engine's width code 239) and its dot-size tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "halftone_model.h"

TEST(HalftoneGenerator, PluginBMatricesUpTo512Wide) {
  const htgen::ModelTables* model = htgen::FindModel("plugin_b");
  ASSERT_NE(model, nullptr);
  const struct {
    int id, w, h, wCode, hCode;
  } want[] = {{202, 128, 128, 128, 128}, {203, 128, 128, 128, 128}, {204, 256, 128, 255, 128},
              {205, 128, 128, 128, 128}, {206, 512, 128, 239, 128}};
  ASSERT_EQ(model->matrices.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const htgen::MatrixSpec& matrix = model->matrices[i];
    SCOPED_TRACE(matrix.id);
    EXPECT_EQ(matrix.id, want[i].id);
    const std::vector<uint8_t> r = htgen::BuildMatrix(matrix);
    const int n = want[i].w * want[i].h;
    ASSERT_EQ(r.size(), 4u + 2u * n);
    EXPECT_EQ(r[0], want[i].wCode);
    EXPECT_EQ(r[1], want[i].hCode);
    // Every value 0 .. cells - 1 once: 65536 cells fill the 16-bit range exactly.
    std::vector<int> seen(n, 0);
    for (int c = 0; c < n; ++c) ++seen[r[4 + 2 * c] | r[5 + 2 * c] << 8];
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; }));
    if (matrix.id != 206) continue;
    // The sparsest dots of the wide matrix keep apart on the torus, as blue noise does.
    std::vector<std::pair<int, int>> dots;
    for (int c = 0; c < n; ++c)
      if ((r[4 + 2 * c] | r[5 + 2 * c] << 8) < n / 64) dots.emplace_back(c % 512, c / 512);
    int best = 1 << 30;
    for (size_t a = 0; a < dots.size(); ++a)
      for (size_t b = a + 1; b < dots.size(); ++b) {
        int dx = std::abs(dots[a].first - dots[b].first), dy = std::abs(dots[a].second - dots[b].second);
        dx = std::min(dx, 512 - dx);
        dy = std::min(dy, 128 - dy);
        best = std::min(best, dx * dx + dy * dy);
      }
    EXPECT_GE(best, 16);
  }
}

TEST(HalftoneGenerator, PluginBDotSizeTables) {
  const htgen::ModelTables* model = htgen::FindModel("plugin_b");
  ASSERT_NE(model, nullptr);
  std::vector<int> ids;
  for (const htgen::DotTableSpec& d : model->dotTables) {
    ids.push_back(d.id);
    const std::vector<uint8_t> t = htgen::BuildDotSizeTable(d);
    for (int l = 0; l < 256; ++l) ASSERT_LE(t[3 * l] + t[3 * l + 1] + t[3 * l + 2], 255) << d.id << " " << l;
    EXPECT_EQ(t[3 * 255 + 2], 255) << d.id;
  }
  EXPECT_EQ(ids, (std::vector<int>{210, 220, 221, 222, 223, 224, 230, 231, 233, 252}));
}
