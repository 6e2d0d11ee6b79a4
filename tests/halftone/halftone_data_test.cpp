// The halftone resources of plugin_a, plugin_h, plugin_e and plugin_c: the fixed id list and grid, and the generated threshold
// matrices and dot-size tables with the properties their generator promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "plugin_a.h"
#include "plugin_c.h"
#include "plugin_e.h"
#include "plugin_h.h"
#include "service.h"

namespace {

struct Model {
  const ModelProfile* profile;
  std::vector<int> dotTables, colourTables;
  // Dot-size tables fitted to the printer model (dot_coverage_test.cpp prints them), and of those the
  // alternate curve's, whose last level mixes medium dots among the large.
  std::vector<int> fitted, altCurve;
  // Threshold matrices after the grid in the id list.
  std::vector<int> matrices = {202, 203, 204, 205};
};

const Model kModels[] = {
    {&plugin_a::profile,
     {210, 220, 221, 222, 225, 226, 227, 228, 230, 231, 232, 233, 234},
     {10, 11, 12, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 40, 41, 42, 44, 45, 46, 48, 49, 51, 52, 53, 54, 55, 60},
     {220, 222, 226, 228, 231, 232},
     {}},
    {&plugin_h::profile,
     {210, 220, 221, 222, 225, 226, 227, 228, 230, 231, 232, 233, 234, 240},
     {10, 11, 12, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 27, 40, 41, 42, 44, 45, 46, 48, 49, 51, 52, 53, 54,
      55, 56, 57, 60},
     {220, 222, 226, 228, 231, 232, 240},
     {240}},
    {&plugin_e::profile,
     {210, 220, 221, 222, 225, 226, 227, 228, 230, 231, 232, 233, 234, 240},
     {10, 11, 12, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 40, 41, 42, 44, 45, 46, 48, 49, 51, 52,
      53, 54, 55, 56, 57, 58, 59, 60},
     {220, 222, 226, 228, 231, 232, 240},
     {240}},
    {&plugin_c::profile,
     {210, 211, 212, 213, 215, 216, 217, 218, 220, 221, 230, 231, 240, 241, 242},
     {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
      40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61},
     {240},
     {240},
     {202, 203, 204, 205, 206}},
};

// Every model with each of the resource ids `ids` gives for it.
template <typename F>
std::vector<std::pair<Model, int>> Each(F ids) {
  std::vector<std::pair<Model, int>> out;
  for (const Model& m : kModels)
    for (int id : ids(m)) out.emplace_back(m, id);
  return out;
}

const unsigned char* Resource(const Model& m, int id) { return static_cast<const unsigned char*>(GetLut(m.profile, id)); }

int I16(const unsigned char* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

struct Matrix {
  int w = 0, h = 0;
  std::vector<int> v;
  int At(int x, int y) const { return v[static_cast<size_t>(((y % h) + h) % h) * w + ((x % w) + w) % w]; }
};

Matrix ReadMatrix(const Model& model, int id) {
  const unsigned char* p = Resource(model, id);
  Matrix m;
  m.w = p[0] == 255 ? 256 : p[0] == 239 ? 512 : p[0];
  m.h = p[1] == 255 ? 256 : p[1];
  for (int i = 0; i < m.w * m.h; ++i) m.v.push_back(static_cast<uint16_t>(p[4 + 2 * i] | p[5 + 2 * i] << 8));
  return m;
}

// Mean power of the dot pattern {value < level} at low spatial frequencies (radius up to four cycles
// across a 128-cell span), relative to what white noise of the same density has on average. The mean
// has no power at any frequency counted, so a frequency's amplitude is the sum of its wave over the dots,
// or minus that over the empty cells: whichever are fewer. The wave of frequency (u, v) is the product
// of a wave along x and one along y: each row's cells are summed against the x wave once for each u, and
// those sums against the y wave for each v.
double LowFrequencyPower(const Matrix& m, int level) {
  const double n = m.w * m.h, p = level / n;
  const bool dots = 2 * level <= n;
  std::vector<std::vector<int>> cells(m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if ((m.At(x, y) < level) == dots) cells[y].push_back(x);
  // cos and sin of -2 pi k / size for k < size: a frequency f at position i takes entry f * i mod size.
  struct Wave {
    std::vector<double> re, im;
  };
  const auto wave = [](int size) {
    Wave e{std::vector<double>(size), std::vector<double>(size)};
    for (int k = 0; k < size; ++k) {
      e.re[k] = std::cos(-2 * M_PI * k / size);
      e.im[k] = std::sin(-2 * M_PI * k / size);
    }
    return e;
  };
  const Wave ex = wave(m.w), ey = wave(m.h);
  const int ur = 4 * m.w / 128, vr = 4 * m.h / 128;
  double sum = 0;
  int count = 0;
  for (int u = -ur; u <= ur; ++u) {
    const int ku = (u + m.w) % m.w;
    std::vector<double> rowRe(m.h, 0.0), rowIm(m.h, 0.0);
    for (int y = 0; y < m.h; ++y)
      for (int x : cells[y]) {
        const int k = ku * x % m.w;
        rowRe[y] += ex.re[k];
        rowIm[y] += ex.im[k];
      }
    for (int v = 0; v <= vr; ++v) {
      const double fu = 128.0 * u / m.w, fv = 128.0 * v / m.h;
      const double r2 = fu * fu + fv * fv;
      if (r2 == 0 || r2 > 16 || (v == 0 && u < 0)) continue;
      double re = 0, im = 0;
      for (int y = 0; y < m.h; ++y) {
        const int k = v * y % m.h;
        re += rowRe[y] * ey.re[k] - rowIm[y] * ey.im[k];
        im += rowRe[y] * ey.im[k] + rowIm[y] * ey.re[k];
      }
      sum += re * re + im * im;
      ++count;
    }
  }
  return sum / count / (n * p * (1 - p));
}

// Smallest squared distance on the torus between two cells of the pattern {value < level}.
int MinDistance2(const Matrix& m, int level) {
  std::vector<std::pair<int, int>> dots;
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (m.At(x, y) < level) dots.emplace_back(x, y);
  int best = 1 << 30;
  for (size_t i = 0; i < dots.size(); ++i)
    for (size_t j = i + 1; j < dots.size(); ++j) {
      int dx = std::abs(dots[i].first - dots[j].first), dy = std::abs(dots[i].second - dots[j].second);
      dx = std::min(dx, m.w - dx);
      dy = std::min(dy, m.h - dy);
      best = std::min(best, dx * dx + dy * dy);
    }
  return best;
}

}  // namespace

TEST(HalftoneData, IdListAndGrid) {
  for (const Model& m : kModels) {
    SCOPED_TRACE(m.profile->name);
    const unsigned char* list = Resource(m, 200);
    ASSERT_NE(list, nullptr);
    std::vector<int> ids;
    std::vector<int> expected = {201};
    expected.insert(expected.end(), m.matrices.begin(), m.matrices.end());
    expected.push_back(-1);
    for (size_t i = 0; i < expected.size(); ++i) ids.push_back(I16(list + 2 * i));
    EXPECT_EQ(ids, expected);
    const unsigned char* grid = Resource(m, 201);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(I16(grid), 32);
    const std::vector<int> nodes(grid + 2, grid + 34);
    EXPECT_EQ(nodes, (std::vector<int>{0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,  98,  107, 116, 125, 134,
                                       143, 152, 161, 170, 179, 188, 197, 206, 215, 224, 233, 239, 244, 248, 252, 255}));
  }
}

TEST(HalftoneData, DirectoryRanges) {
  for (const Model& m : kModels) {
    SCOPED_TRACE(m.profile->name);
    EXPECT_EQ(Resource(m, 43) != nullptr, std::count(m.colourTables.begin(), m.colourTables.end(), 43) != 0);
    EXPECT_EQ(Resource(m, 62), nullptr);
    EXPECT_NE(Resource(m, 44), nullptr);
    EXPECT_NE(Resource(m, 203), nullptr);
    EXPECT_NE(Resource(m, 204), nullptr);
    EXPECT_EQ(Resource(m, 206) != nullptr, m.matrices.back() == 206);
    EXPECT_EQ(Resource(m, 999), nullptr);
    EXPECT_EQ(Resource(m, -1), nullptr);
    EXPECT_EQ(Resource(m, 1000), nullptr);
    EXPECT_EQ(Resource(m, 2001), nullptr);  // only Res_Open answers the halftone header
    EXPECT_NE(Res_Open(m.profile, 2001), nullptr);
    for (int id : m.dotTables) EXPECT_NE(Resource(m, id), nullptr) << id;
    for (int id : {211, 223, 229, 235, 241})
      if (!std::count(m.dotTables.begin(), m.dotTables.end(), id)) {
        EXPECT_EQ(Resource(m, id), nullptr) << id;
      }
  }
  EXPECT_EQ(Resource(kModels[0], 240), nullptr);  // plugin_a has no alternate dot curve
}

TEST(HalftoneData, MatricesArePermutationsWithBlueNoiseRanks) {
  for (const Model& model : kModels) {
    SCOPED_TRACE(model.profile->name);
    const struct {
      int id, w, h, reserved0, reserved1;
    } cases[] = {{202, 128, 128, 0x02, 0x4E}, {203, 128, 128, 0x02, 0x4E}, {204, 256, 128, 0x02, 0x02},
                 {205, 128, 128, 0x02, 0x4E}, {206, 512, 128, 0x02, 0x02}};
    std::vector<std::vector<int>> all;
    for (const auto& c : cases) {
      if (!std::count(model.matrices.begin(), model.matrices.end(), c.id)) continue;
      SCOPED_TRACE(c.id);
      const unsigned char* p = Resource(model, c.id);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p[2], c.reserved0);
      EXPECT_EQ(p[3], c.reserved1);
      const Matrix m = ReadMatrix(model, c.id);
      ASSERT_EQ(m.w, c.w);
      ASSERT_EQ(m.h, c.h);
      const int n = m.w * m.h;
      std::vector<int> seen(n, 0);
      for (int v : m.v) {
        ASSERT_LT(v, n);
        ++seen[v];
      }
      for (int s : seen) ASSERT_EQ(s, 1);
      // Every density from sparse to dense is blue noise: white noise would give about 1.
      for (int level : {n / 64, n / 32, n / 8, n / 4, n / 2, 3 * n / 4, 7 * n / 8, 31 * n / 32})
        EXPECT_LT(LowFrequencyPower(m, level), 0.15) << "level " << level;
      // Sparse dots keep apart, and so do the last empty cells.
      EXPECT_GE(MinDistance2(m, n / 64), 16);
      EXPECT_GE(MinDistance2(m, n / 32), 9);
      all.push_back(m.v);
    }
    // The three 128 x 128 matrices differ from each other.
    EXPECT_NE(all[0], all[1]);
    EXPECT_NE(all[0], all[3]);
    EXPECT_NE(all[1], all[3]);
  }
  // Each model has matrices of its own.
  EXPECT_NE(ReadMatrix(kModels[0], 202).v, ReadMatrix(kModels[1], 202).v);
}

TEST(HalftoneData, LowByteAndParityAreWellMixed) {
  for (const auto& [model, id] : Each([](const Model& m) { return m.matrices; })) {
    SCOPED_TRACE(testing::Message() << model.profile->name << " " << id);
    const Matrix m = ReadMatrix(model, id);
    // Every 16 x 16 tile holds about as many low bytes below 128, and as many odd values, as it holds
    // cells above; chance keeps them within five standard deviations of half.
    for (int ty = 0; ty < m.h; ty += 16)
      for (int tx = 0; tx < m.w; tx += 16) {
        int low = 0, odd = 0;
        for (int y = ty; y < ty + 16; ++y)
          for (int x = tx; x < tx + 16; ++x) {
            low += (m.At(x, y) & 0xFF) < 128;
            odd += m.At(x, y) & 1;
          }
        EXPECT_GE(low, 88);
        EXPECT_LE(low, 168);
        EXPECT_GE(odd, 88);
        EXPECT_LE(odd, 168);
      }
    // Neighbours are no more alike in parity or low byte than chance.
    double sameH = 0, sameV = 0, cov = 0, var = 0;
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x) {
        sameH += (m.At(x, y) & 1) == (m.At(x + 1, y) & 1);
        sameV += (m.At(x, y) & 1) == (m.At(x, y + 1) & 1);
        const double a = (m.At(x, y) & 0xFF) - 127.5, b = (m.At(x + 1, y) & 0xFF) - 127.5;
        cov += a * b;
        var += a * a;
      }
    const double n = m.w * m.h;
    EXPECT_NEAR(sameH / n, 0.5, 0.03);
    EXPECT_NEAR(sameV / n, 0.5, 0.03);
    EXPECT_LT(std::fabs(cov / var), 0.05);
  }
}

TEST(HalftoneData, DotSizeTablesRampFromNoDotToTheirLastMix) {
  for (const auto& [model, id] : Each([](const Model& m) { return m.dotTables; })) {
    SCOPED_TRACE(testing::Message() << model.profile->name << " " << id);
    const unsigned char* t = Resource(model, id);
    ASSERT_NE(t, nullptr);
    auto s = [t](int l) { return static_cast<int>(t[3 * l]); };
    auto m = [t](int l) { return static_cast<int>(t[3 * l + 1]); };
    auto L = [t](int l) { return static_cast<int>(t[3 * l + 2]); };
    const bool fitted = std::count(model.fitted.begin(), model.fitted.end(), id) != 0;
    const bool alt = std::count(model.altCurve.begin(), model.altCurve.end(), id) != 0;
    EXPECT_EQ(s(0) + m(0) + L(0), 0);
    EXPECT_EQ(s(255), 0);
    EXPECT_EQ(m(255) + L(255), 255);
    if (alt) {
      EXPECT_GE(L(255), 180);
    } else {
      EXPECT_EQ(L(255), 255);
    }
    int peakS = 0, peakM = 0;
    for (int l = 0; l < 256; ++l) {
      ASSERT_LE(s(l) + m(l) + L(l), 255) << l;
      if (s(l) > s(peakS)) peakS = l;
      if (m(l) > m(peakM)) peakM = l;
    }
    // Small dots first, then medium, then large.
    EXPECT_GT(s(1), 0);
    EXPECT_EQ(m(1) + L(1), 0);
    EXPECT_LT(peakS, peakM);
    EXPECT_LT(peakM, 255);
    for (int l = 1; l < 256; ++l) {
      // The shares of any dot, of medium-or-large and of large each grow, and one of them strictly:
      // whatever ink the three sizes carry (small < medium < large), a grey ramp prints more ink at
      // every step. A fitted table may repeat a level where one dot more in 255 cells would cover more
      // than a level's area (dots wider than their cells), never twice in a row.
      const int any = s(l) + m(l) + L(l), anyPrev = s(l - 1) + m(l - 1) + L(l - 1);
      const int ml = m(l) + L(l), mlPrev = m(l - 1) + L(l - 1);
      ASSERT_GE(any, anyPrev) << l;
      ASSERT_GE(ml, mlPrev) << l;
      ASSERT_GE(L(l), L(l - 1)) << l;
      const bool repeats = any == anyPrev && ml == mlPrev && L(l) == L(l - 1);
      if (fitted && repeats && l >= 2) {
        ASSERT_FALSE(s(l - 2) == s(l) && m(l - 2) == m(l) && L(l - 2) == L(l)) << l;
      } else {
        ASSERT_GT(any + ml + L(l), anyPrev + mlPrev + L(l - 1)) << l;
      }
      // Smooth: small steps that change slowly (a fitted table follows the coverage its dots give).
      if (fitted) continue;
      for (auto f : {+[](const unsigned char* p, int i) { return static_cast<int>(p[3 * i]); },
                     +[](const unsigned char* p, int i) { return static_cast<int>(p[3 * i + 1]); },
                     +[](const unsigned char* p, int i) { return static_cast<int>(p[3 * i + 2]); }}) {
        ASSERT_LE(std::abs(f(t, l) - f(t, l - 1)), 6) << l;
        if (l >= 2) {
          ASSERT_LE(std::abs(f(t, l) - 2 * f(t, l - 1) + f(t, l - 2)), 3) << l;
        }
      }
    }
    // Monotone ink for a few choices of dot volumes.
    for (const auto& vol : {std::vector<double>{1, 2, 4}, std::vector<double>{1, 1.5, 2}, std::vector<double>{1, 3, 10}}) {
      double prev = -1;
      for (int l = 0; l < 256; ++l) {
        const double ink = vol[0] * s(l) + vol[1] * m(l) + vol[2] * L(l);
        if (fitted) {
          ASSERT_GE(ink, prev) << l;  // a repeated level
        } else {
          ASSERT_GT(ink, prev) << l;
        }
        prev = ink;
      }
    }
  }
}

TEST(HalftoneData, ColourTablesNameShippedDotTables) {
  // Every two-bit colour table's trailer names a dot-size table that exists: kind 1 one for all jobs,
  // kind 3 one for colour and one for mono jobs.
  for (const Model& m : kModels) {
    for (int id : m.colourTables) {
      SCOPED_TRACE(testing::Message() << m.profile->name << " " << id);
      const RESOURCE_ENTRY* e = FindResource(m.profile->luts, id);
      ASSERT_NE(e, nullptr);
      const auto* p = static_cast<const unsigned char*>(e->data);
      const unsigned offset = p[16] | p[17] << 8 | p[18] << 16 | static_cast<unsigned>(p[19]) << 24;
      ASSERT_LE(offset + 8, e->size);
      const int kind = I16(p + offset + 4);
      if (kind == 1) {
        EXPECT_NE(Resource(m, p[offset + 6] | p[offset + 7] << 8), nullptr);
      } else {
        ASSERT_EQ(kind, 3);
        ASSERT_LE(offset + 24, e->size);
        EXPECT_NE(Resource(m, I16(p + offset + 16)), nullptr);
        EXPECT_NE(Resource(m, I16(p + offset + 20)), nullptr);
      }
    }
  }
}
