// Dots as discs: their sizes, the paper they cover, and the soft proof of a page of them.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "colourmodel/model.h"

using namespace colourmodel;

namespace {

// Dots of a small grid, one byte a cell, packed into planes as the model takes them.
struct Dots {
  unsigned hRes = 720, vRes = 720;
  long width = 0, height = 0;
  std::vector<std::uint8_t> size[kInkCount];  // empty: the ink prints nothing
  std::vector<std::uint8_t> packed[kInkCount];

  Dots(unsigned h, unsigned v, long w, long ht) : hRes(h), vRes(v), width(w), height(ht) {}
  std::uint8_t& at(int ink, long x, long y) {
    if (size[ink].empty()) size[ink].assign(std::size_t(width * height), 0);
    return size[ink][std::size_t(y * width + x)];
  }
  int get(int ink, long x, long y) const { return size[ink].empty() ? 0 : size[ink][std::size_t(y * width + x)]; }
  DotPage page() {
    DotPage p;
    p.hRes = hRes, p.vRes = vRes, p.width = width, p.height = height;
    const long stride = (width + 3) / 4;
    for (int ink = 0; ink < kInkCount; ++ink) {
      if (size[ink].empty()) continue;
      packed[ink].assign(std::size_t(stride * height), 0);
      for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x)
          packed[ink][std::size_t(y * stride + x / 4)] |= std::uint8_t(get(ink, x, y) << (6 - 2 * (x % 4)));
      }
      p.ink[ink] = {packed[ink].data(), stride};
    }
    return p;
  }
};

// A fixed pseudo-random sequence, so that every run paints the same dots.
struct Lcg {
  std::uint32_t s;
  explicit Lcg(std::uint32_t seed) : s(seed) {}
  unsigned next(unsigned n) {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) % n;
  }
};

// Random dots: each cell of each ink has a dot with the given chance (in per cent), of a random size.
void Scatter(Dots& d, const int (&percent)[kInkCount], std::uint32_t seed) {
  Lcg r(seed);
  for (int ink = 0; ink < kInkCount; ++ink) {
    for (long y = 0; y < d.height; ++y) {
      for (long x = 0; x < d.width; ++x) {
        if (int(r.next(100)) < percent[ink]) d.at(ink, x, y) = std::uint8_t(1 + r.next(3));
      }
    }
  }
}

// The areas of the primaries of a periodic pattern measured apart from the model's painter: points on a
// lattice far finer than its spots, each tested against the true disc of every nearby dot.
Areas Sampled(Media media, const Dots& d) {
  const std::array<double, 4> diameter = dotDiameters(media, d.hRes, d.vRes);
  const double px = 25400.0 / d.hRes, py = 25400.0 / d.vRes;
  const double step = std::min(px, py) / 48;
  const long nx = std::lround(d.width * px / step), ny = std::lround(d.height * py / step);
  const long ri = long(diameter[3] / 2 / px) + 1, rj = long(diameter[3] / 2 / py) + 1;
  std::vector<double> count(16);
  for (long j = 0; j < ny; ++j) {
    for (long i = 0; i < nx; ++i) {
      const double x = (i + 0.5) * step, y = (j + 0.5) * step;
      const long cx = long(x / px), cy = long(y / py);
      unsigned inks = 0;
      for (int ink = 0; ink < kInkCount; ++ink) {
        for (long dj = -rj; dj <= rj && !(inks >> ink & 1); ++dj) {
          for (long di = -ri; di <= ri; ++di) {
            const long ci = cx + di, cj = cy + dj;
            const int s = d.get(ink, (ci % d.width + d.width) % d.width, (cj % d.height + d.height) % d.height);
            const double ex = x - (ci + 0.5) * px, ey = y - (cj + 0.5) * py, r = diameter[std::size_t(s)] / 2;
            if (s && ex * ex + ey * ey <= r * r) {
              inks |= 1u << ink;
              break;
            }
          }
        }
      }
      count[inks] += 1;
    }
  }
  Areas a;
  for (unsigned s = 0; s < 16; ++s) a[s] = count[s] / double(nx * ny);
  return a;
}

double DeltaE(const Lab& a, const Lab& b) {
  const cmsCIELab x = {a.l, a.a, a.b}, y = {b.l, b.a, b.b};
  return cmsCIE2000DeltaE(&x, &y, 1, 1, 1);
}

struct Grid {
  unsigned hRes, vRes;
};
// Every grid the plug-ins print on, and the coarse and fine ends of the family's.
const Grid kGrids[] = {{720, 720}, {1440, 720}, {2880, 720}, {360, 720}, {360, 360}, {360, 120},
                       {480, 240}, {180, 180}, {360, 180}, {120, 120}};

TEST(Dots, DiscDiametersByGridAndMedia) {
  struct Case {
    Media media;
    unsigned hRes, vRes;
    double small, medium, large;
  } const cases[] = {
      {Media::Coated, 720, 720, 30, 42, 53},       {Media::Coated, 1440, 720, 30, 42, 53},
      {Media::Coated, 2880, 720, 30, 42, 53},      {Media::Uncoated, 720, 720, 34.5, 48.3, 60.95},
      {Media::Coated, 360, 720, 60, 84, 106},      {Media::Coated, 360, 360, 60, 84, 106},
      {Media::Uncoated, 360, 360, 69, 96.6, 121.9}, {Media::Coated, 180, 180, 120, 168, 212},
      {Media::Coated, 360, 180, 120, 168, 212},
  };
  for (const Case& c : cases) {
    const std::array<double, 4> d = dotDiameters(c.media, c.hRes, c.vRes);
    EXPECT_EQ(d[0], 0);
    EXPECT_NEAR(d[1], c.small, 1e-9) << c.hRes << " x " << c.vRes;
    EXPECT_NEAR(d[2], c.medium, 1e-9) << c.hRes << " x " << c.vRes;
    EXPECT_NEAR(d[3], c.large, 1e-9) << c.hRes << " x " << c.vRes;
  }
}

TEST(Dots, FullFillsCoverAsTheirSizesAllow) {
  for (Media media : {Media::Coated, Media::Uncoated}) {
    for (const Grid& g : kGrids) {
      SCOPED_TRACE(std::to_string(g.hRes) + " x " + std::to_string(g.vRes));
      const double small = fillCoverage(media, g.hRes, g.vRes, 1), medium = fillCoverage(media, g.hRes, g.vRes, 2);
      EXPECT_GT(small, 0.3);
      EXPECT_LE(small, medium);
      EXPECT_EQ(fillCoverage(media, g.hRes, g.vRes, 3), 1.0);
    }
  }
  // Small discs at 720 x 720 do not touch: the fill covers one disc's area a cell, within the spots'
  // rounding.
  const double cell = 25400.0 / 720 * 25400.0 / 720;
  EXPECT_NEAR(fillCoverage(Media::Coated, 720, 720, 1), 3.14159265 * 15 * 15 / cell, 0.01);
}

TEST(Dots, PatchAreasMatchTheDiscsTheyPaint) {
  struct Case {
    const char* name;
    Media media;
    unsigned hRes, vRes;
    long width, height;
    int fill;  // a uniform cyan fill of this size, or 0 for the mixed pattern
  } const cases[] = {
      {"small 720", Media::Coated, 720, 720, 1, 1, 1},
      {"medium 720 (discs overlap)", Media::Coated, 720, 720, 1, 1, 2},
      {"small 1440", Media::Coated, 1440, 720, 1, 1, 1},
      {"small 720 uncoated", Media::Uncoated, 720, 720, 1, 1, 1},
      {"medium 360", Media::Coated, 360, 360, 1, 1, 2},
      {"mixed 720", Media::Coated, 720, 720, 6, 6, 0},
      {"mixed 1440", Media::Coated, 1440, 720, 8, 4, 0},
      {"mixed 2880 uncoated", Media::Uncoated, 2880, 720, 12, 4, 0},
      {"mixed 360 x 120 (cells of six tiles)", Media::Coated, 360, 120, 6, 3, 0},
      {"mixed 480 x 240 (cells of one and a half tiles)", Media::Uncoated, 480, 240, 6, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dots d(c.hRes, c.vRes, c.width, c.height);
    if (c.fill) {
      d.at(kCyan, 0, 0) = std::uint8_t(c.fill);
    } else {
      for (long y = 0; y < c.height; ++y) {
        for (long x = 0; x < c.width; ++x) {
          if ((x + y) % 2 == 0) d.at(kCyan, x, y) = 3;         // checkerboard of large dots
          if (x % 3 == 1) d.at(kMagenta, x, y) = 2;            // every third column of medium dots
          if ((x * 7 + y * 3) % 5 == 0) d.at(kBlack, x, y) = 1;  // scattered small dots
        }
      }
    }
    const Areas got = patchAreas(c.media, d.page()), want = Sampled(c.media, d);
    double sum = 0;
    for (unsigned s = 0; s < 16; ++s) {
      EXPECT_NEAR(got[s], want[s], 0.008) << "inks " << s;
      sum += got[s];
    }
    EXPECT_NEAR(sum, 1, 1e-12);
  }
}

TEST(Dots, ProofPixelsInsideThePageHaveThePatchColour) {
  // A pattern of period 2 x 2 cells (4 x 2 at 1440 x 720), so that a pixel of four 720ths holds whole
  // periods; pixels at the page's edges lack the discs beyond it.
  for (const Grid g : {Grid{720, 720}, Grid{1440, 720}}) {
    SCOPED_TRACE(g.hRes);
    const long cellsX = g.hRes / 720;
    const long periodW = 2 * cellsX;
    auto pattern = [periodW](Dots& d) {
      for (long y = 0; y < d.height; ++y) {
        for (long x = 0; x < d.width; ++x) {
          const long px = x % periodW, py = y % 2;
          d.at(kCyan, x, y) = std::uint8_t((px + py) % 3);
          d.at(kMagenta, x, y) = std::uint8_t(px == 0 ? 3 : 0);
          d.at(kYellow, x, y) = std::uint8_t(py == 1 ? 1 : 0);
        }
      }
    };
    Dots patch(g.hRes, g.vRes, periodW, 2), page(g.hRes, g.vRes, 50 * cellsX, 30);
    pattern(patch);
    pattern(page);
    const Model model(Media::Coated);
    const Xyz want = model.patch(patch.page());
    const Proof proof = model.proof(page.page(), 4);
    ASSERT_EQ(proof.width, 13);  // 50 720ths in pixels of four
    ASSERT_EQ(proof.height, 8);
    ASSERT_EQ(proof.xyz.size(), std::size_t(13 * 8));
    for (long y = 1; y < 7; ++y) {
      for (long x = 1; x < 12; ++x) {
        const Xyz& got = proof.xyz[std::size_t(y * 13 + x)];
        EXPECT_NEAR(got.x, want.x, 1e-9) << x << "," << y;
        EXPECT_NEAR(got.y, want.y, 1e-9) << x << "," << y;
        EXPECT_NEAR(got.z, want.z, 1e-9) << x << "," << y;
      }
    }
    // The edge pixels are lighter: nothing beyond the page reaches into them.
    EXPECT_GT(proof.xyz[0].y, want.y);
  }
}

// The dots of a 720 x 720 patch printed at 1440 x 720: in the left one of the two finer columns of each
// cell they are the same discs a quarter cell to the left, and the colour is the same; moved at random
// into either column, they overlap differently, and the colour stays close.
TEST(Dots, Grids720And1440LookTheSame) {
  for (Media media : {Media::Coated, Media::Uncoated}) {
    const Model model(media);
    for (const auto& percent : {std::array<int, 4>{30, 30, 30, 0}, std::array<int, 4>{60, 20, 50, 10},
                                std::array<int, 4>{10, 70, 0, 40}}) {
      SCOPED_TRACE(std::to_string(percent[0]) + " " + std::to_string(percent[1]) + " " + std::to_string(percent[2]) +
                   " " + std::to_string(percent[3]));
      Dots coarse(720, 720, 64, 64), left(1440, 720, 128, 64), moved(1440, 720, 128, 64);
      Scatter(coarse, {percent[0], percent[1], percent[2], percent[3]}, 7);
      Lcg r(11);
      for (int ink = 0; ink < kInkCount; ++ink) {
        for (long y = 0; y < 64; ++y) {
          for (long x = 0; x < 64; ++x) {
            if (const int s = coarse.get(ink, x, y)) {
              left.at(ink, 2 * x, y) = std::uint8_t(s);
              moved.at(ink, 2 * x + long(r.next(2)), y) = std::uint8_t(s);
            }
          }
        }
      }
      const Lab want = model.lab(model.patch(coarse.page()));
      EXPECT_LT(DeltaE(want, model.lab(model.patch(left.page()))), 1e-9);
      EXPECT_LT(DeltaE(want, model.lab(model.patch(moved.page()))), 2.0);
    }
  }
}

TEST(Dots, ProofIsTheSameEveryTimeAndAnAbsentInkIsABlankOne) {
  Dots d(1440, 720, 300, 120);
  Scatter(d, {40, 25, 55, 0}, 3);
  const Model model(Media::Uncoated);
  DotPage withoutBlack = d.page();
  const Proof a = model.proof(withoutBlack, 3), b = model.proof(withoutBlack, 3);
  d.at(kBlack, 0, 0) = 0;  // black present, every cell blank
  const Proof c = model.proof(d.page(), 3);
  ASSERT_EQ(a.xyz.size(), b.xyz.size());
  ASSERT_EQ(a.xyz.size(), c.xyz.size());
  EXPECT_EQ(std::memcmp(a.xyz.data(), b.xyz.data(), a.xyz.size() * sizeof(Xyz)), 0);
  EXPECT_EQ(std::memcmp(a.xyz.data(), c.xyz.data(), a.xyz.size() * sizeof(Xyz)), 0);
  std::vector<std::uint8_t> rgbA(a.xyz.size() * 3), rgbB(a.xyz.size() * 3);
  model.srgb(a.xyz.data(), a.xyz.size(), rgbA.data());
  model.srgb(b.xyz.data(), b.xyz.size(), rgbB.data());
  EXPECT_EQ(rgbA, rgbB);
}

// A model keeps the painter of the last grid it painted: pages of other grids, in any order, and pages
// of several sizes on one grid come out exactly as a painter made for each page paints them.
TEST(Dots, AModelPaintsEveryGridAsAFreshPainter) {
  const Grid order[] = {{720, 720}, {1440, 720}, {720, 720}, {360, 360},
                        {360, 720}, {180, 180}, {720, 720}, {720, 720}};
  const Model model(Media::Uncoated);
  std::uint32_t seed = 1;
  for (const Grid& g : order) {
    SCOPED_TRACE(std::to_string(g.hRes) + " x " + std::to_string(g.vRes));
    Dots d(g.hRes, g.vRes, 24 + long(seed) * 4, 16 + long(seed));
    Scatter(d, {35, 20, 45, 10}, seed++);
    const DotPage page = d.page();
    const Xyz got = model.patch(page), want = model.mix(patchAreas(Media::Uncoated, page));
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
    const Proof kept = model.proof(page, 2), fresh = Model(Media::Uncoated).proof(page, 2);
    ASSERT_EQ(kept.xyz.size(), fresh.xyz.size());
    EXPECT_EQ(std::memcmp(kept.xyz.data(), fresh.xyz.data(), kept.xyz.size() * sizeof(Xyz)), 0);
  }
}

// A row callback that paints another grid through the same model replaces the kept painter while the
// page's own painter is still painting: the page must come out as a fresh model proofs it (the painter it
// paints with outlives the swap; under AddressSanitizer a freed one is a use after free).
TEST(Dots, APagesPainterOutlivesAnotherGridPaintedFromItsRows) {
  const Model model(Media::Coated);
  Dots page(720, 720, 40, 30), other(360, 360, 12, 10);
  Scatter(page, {35, 20, 45, 10}, 7);
  Scatter(other, {50, 50, 0, 20}, 8);
  const DotPage painted = page.page(), otherPage = other.page();
  const Proof fresh = Model(Media::Coated).proof(painted, 2);
  std::vector<Xyz> got;
  model.proofRows(painted, 2, [&](long, const Xyz* row, long width) {
    got.insert(got.end(), row, row + width);
    model.patch(otherPage);
  });
  ASSERT_EQ(got.size(), fresh.xyz.size());
  EXPECT_EQ(std::memcmp(got.data(), fresh.xyz.data(), got.size() * sizeof(Xyz)), 0);
}

TEST(Dots, RejectsWhatCannotBePainted) {
  const Model model(Media::Coated);
  const std::uint8_t cell = 0xC0;
  DotPage ok;
  ok.hRes = 720, ok.vRes = 720, ok.width = 1, ok.height = 1;
  ok.ink[kCyan] = {&cell, 1};
  EXPECT_NO_THROW(model.proof(ok, 1));
  DotPage page = ok;
  page.hRes = 300;  // cells of 19.2 spots
  EXPECT_THROW(model.patch(page), std::invalid_argument);
  page = ok;
  page.vRes = kSpotsPerInch;  // cells of one spot: no spot corner at their centres
  EXPECT_THROW(model.patch(page), std::invalid_argument);
  page = ok;
  page.width = 0;
  EXPECT_THROW(model.patch(page), std::invalid_argument);
  page = ok;
  page.width = 5;  // two bytes a row needed
  EXPECT_THROW(model.patch(page), std::invalid_argument);
  EXPECT_THROW(model.proof(ok, 0), std::invalid_argument);
  EXPECT_THROW(fillCoverage(Media::Coated, 720, 720, 4), std::invalid_argument);
}

}  // namespace
