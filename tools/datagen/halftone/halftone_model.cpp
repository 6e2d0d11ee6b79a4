#include "halftone_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "patch_printer.h"

namespace htgen {
namespace {

// Small deterministic generator, so every build writes the same matrices.
struct Random {
  uint32_t state;
  uint32_t Next() {
    uint32_t z = (state += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
  }
};

// Void-and-cluster on a w x h torus. The energy of a cell is the Gaussian-weighted count of the dots
// around it, kept in integers so that every build makes the same choices. Each row remembers its
// tightest cluster (the dot of highest energy) and its largest void (the empty cell of lowest energy),
// so a query scans the rows, and a change refreshes only the rows within the kernel's reach.
class Field {
 public:
  Field(int w, int h, uint32_t seed) : w_(w), h_(h), n_(w * h), energy_(n_), dot_(n_), tie_(n_) {
    constexpr double kSigma = 1.5;
    for (int dy = -kReach; dy <= kReach; ++dy)
      for (int dx = -kReach; dx <= kReach; ++dx)
        kernel_[(dy + kReach) * kSide + dx + kReach] =
            static_cast<int32_t>(std::lround(std::exp(-(dx * dx + dy * dy) / (2 * kSigma * kSigma)) * (1 << 16)));
    Random r{seed};
    for (uint32_t& t : tie_) t = r.Next();
    cluster_.assign(h_, -1);
    void_.assign(h_, -1);
    random_ = r;
  }

  int Count() const { return count_; }
  bool Dot(int i) const { return dot_[i] != 0; }

  void Set(int i, bool on) {
    if (Dot(i) == on) return;
    dot_[i] = on ? 1 : 0;
    count_ += on ? 1 : -1;
    const int x = i % w_, y = i / w_;
    for (int dy = -kReach; dy <= kReach; ++dy) {
      const int yy = (y + dy + h_) % h_;
      for (int dx = -kReach; dx <= kReach; ++dx) {
        const int xx = (x + dx + w_) % w_;
        const int32_t k = kernel_[(dy + kReach) * kSide + dx + kReach];
        energy_[yy * w_ + xx] += on ? k : -k;
      }
    }
    for (int dy = -kReach; dy <= kReach; ++dy) Refresh((y + dy + h_) % h_);
  }

  void RefreshAll() {
    for (int y = 0; y < h_; ++y) Refresh(y);
  }

  int TightestCluster() const { return Best(cluster_, true); }
  int LargestVoid() const { return Best(void_, false); }

  // A tenth of the cells, placed at random.
  void Seed() {
    const int want = n_ / 10;
    while (count_ < want) Set(static_cast<int>(random_.Next() % static_cast<uint32_t>(n_)), true);
  }

  std::vector<int32_t> energy_copy() const { return energy_; }
  std::vector<uint8_t> dots_copy() const { return dot_; }
  void Restore(const std::vector<int32_t>& e, const std::vector<uint8_t>& d, int count) {
    energy_ = e;
    dot_ = d;
    count_ = count;
    RefreshAll();
  }

 private:
  static constexpr int kReach = 6;
  static constexpr int kSide = 2 * kReach + 1;

  // Higher energy first for clusters, lower for voids; the tie value breaks equal energies.
  bool Before(int a, int b, bool higher) const {
    if (energy_[a] != energy_[b]) return higher ? energy_[a] > energy_[b] : energy_[a] < energy_[b];
    return tie_[a] < tie_[b];
  }

  void Refresh(int y) {
    int c = -1, v = -1;
    for (int i = y * w_, end = i + w_; i < end; ++i) {
      if (dot_[i]) {
        if (c < 0 || Before(i, c, true)) c = i;
      } else if (v < 0 || Before(i, v, false)) {
        v = i;
      }
    }
    cluster_[y] = c;
    void_[y] = v;
  }

  int Best(const std::vector<int>& rows, bool higher) const {
    int best = -1;
    for (int i : rows)
      if (i >= 0 && (best < 0 || Before(i, best, higher))) best = i;
    return best;
  }

  int w_, h_, n_;
  int count_ = 0;
  int32_t kernel_[kSide * kSide];
  std::vector<int32_t> energy_;
  std::vector<uint8_t> dot_;
  std::vector<uint32_t> tie_;
  std::vector<int> cluster_, void_;
  Random random_{0};
};

[[noreturn]] void Fail(const char* what, int id) {
  std::fprintf(stderr, "halftone generator: %s (resource %d)\n", what, id);
  std::exit(1);
}

double Clamp01(double t) { return t < 0 ? 0 : t > 1 ? 1 : t; }

int Share(double f) { return static_cast<int>(std::floor(Clamp01(f) * 255 + 0.5)); }

}  // namespace

std::vector<uint16_t> BlueNoiseRanks(int w, int h, uint32_t seed) {
  const int n = w * h;
  Field f(w, h, seed);
  f.Seed();
  // Move the tightest cluster into the largest void until that puts the dot back where it was.
  for (int guard = 0; guard < 8 * n; ++guard) {
    const int c = f.TightestCluster();
    f.Set(c, false);
    const int v = f.LargestVoid();
    f.Set(v, true);
    if (v == c) break;
  }
  std::vector<uint16_t> rank(n);
  const auto energy = f.energy_copy();
  const auto dots = f.dots_copy();
  const int seeded = f.Count();
  // The seed pattern's dots take the low ranks, the tightest cluster going first from the top.
  for (int r = seeded - 1; r >= 0; --r) {
    const int c = f.TightestCluster();
    f.Set(c, false);
    rank[c] = static_cast<uint16_t>(r);
  }
  f.Restore(energy, dots, seeded);
  // Every other cell fills the largest void in turn; past half the filling the largest void is the
  // tightest cluster of the remaining empty cells.
  for (int r = seeded; r < n; ++r) {
    const int v = f.LargestVoid();
    f.Set(v, true);
    rank[v] = static_cast<uint16_t>(r);
  }
  return rank;
}

std::vector<uint8_t> BuildMatrix(const MatrixSpec& s) {
  if (s.width < 1 || s.width > 512 || (s.width & (s.width - 1)) != 0 || s.height < 1 || s.height > 256 ||
      s.width * s.height > 65536)
    Fail("matrix size out of range", s.id);
  const std::vector<uint16_t> ranks = BlueNoiseRanks(s.width, s.height, s.seed);
  std::vector<uint8_t> out;
  out.reserve(4 + 2 * ranks.size());
  out.push_back(static_cast<uint8_t>(s.width == 512 ? 239 : s.width == 256 ? 255 : s.width));
  out.push_back(static_cast<uint8_t>(s.height == 256 ? 255 : s.height));
  out.push_back(s.reserved[0]);
  out.push_back(s.reserved[1]);
  for (uint16_t v : ranks) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  out.resize(out.size() + static_cast<size_t>(s.trailer), 0);
  return out;
}

namespace {

// The cumulative shares "any dot", "medium or large" and "large" (0..255) a way q (0 no dot .. 1 one
// large dot) along the table's handovers.
struct Shares {
  int any, ml, large;
};

Shares ShapeAt(const DotTableSpec& s, double q, int largeTop = 255) {
  // Any dot: rises from the first level on and levels out at full coverage.
  const double ta = Clamp01(q / s.anyDotFull);
  const int any = Share(1 - (1 - ta) * (1 - ta));
  // Medium or large: an S-curve from its start to full.
  const double tm = Clamp01((q - s.mediumStart) / (s.mediumFull - s.mediumStart));
  int ml = Share(tm * tm * (3 - 2 * tm));
  // Large: starts flat and rises to its top share at the end (every dot, unless the kernels' rule
  // prints more ink with some medium dots among them).
  const double tl = Clamp01((q - s.largeStart) / (1 - s.largeStart));
  int large = Share((s.twoSizes ? tl : tl * tl) * largeTop / 255);
  if (s.twoSizes) ml = large;
  if (ml > any) ml = any;
  if (large > ml) large = ml;
  return {any, ml, large};
}

void PutShares(std::vector<uint8_t>& out, int level, const Shares& sh) {
  out[3 * level] = static_cast<uint8_t>(sh.any - sh.ml);
  out[3 * level + 1] = static_cast<uint8_t>(sh.ml - sh.large);
  out[3 * level + 2] = static_cast<uint8_t>(sh.large);
}

// Mean dot value (0..3) of a printed patch's black plane.
double MeanDot(const printsim::PrintedPatch& patch) {
  const std::vector<uint8_t>& plane = patch.planes[colourmodel::kBlack];
  long sum = 0;
  for (uint8_t b : plane) sum += (b >> 6) + (b >> 4 & 3) + (b >> 2 & 3) + (b & 3);
  return double(sum) / double(patch.width * patch.height);
}

// The fitting of a table: the way along the handovers at each level, and the large-dot share at its
// end. Unfitted, the way is level / 255 and the end one large dot. Fitted, trial patches are printed
// through the framework's kernels (each trial table holds one point of the way at every level) and
// painted by the printer model; the level is the paper area covered, and the ink goes on to the end over
// the top levels. On the alternate curve, whose kernels count a dot 510 and fire dots at a rate
// the shares do not simply give, the end is the mix of large and medium dots that prints the most ink.
struct Fitting {
  std::vector<double> way;
  int largeTop = 255;
};

Fitting Fit(const DotTableSpec& s, const std::vector<uint8_t>* matrix) {
  Fitting f;
  f.way.resize(256);
  for (int level = 0; level < 256; ++level) f.way[level] = level / 255.0;
  if (s.fit.hRes == 0) return f;
  if (!matrix) Fail("no threshold matrix for the fitted dot-size table", s.id);
  constexpr int kTrials = 96;
  constexpr long kCols = 256, kRows = 128;
  std::vector<double> q(kTrials + 1), cover(kTrials + 1);
  try {
    printsim::EngineSetup setup;
    setup.hRes = s.fit.hRes;
    setup.vRes = s.fit.vRes;
    setup.altCurve = s.fit.altCurve;
    setup.matrix = *matrix;
    setup.engine = s.fit.engine;
    auto print = [&](const Shares& sh, int level) {
      setup.dotTable.assign(kDotTableSize, 0);
      // Level 0 stays without dots for a model's own engine, which reads a table whose first triple is
      // not zero as one with a header.
      for (int l = setup.engine ? 1 : 0; l < 256; ++l) PutShares(setup.dotTable, l, sh);
      const printsim::PatchPrinter printer(setup);
      uint8_t levels[colourmodel::kInkCount] = {};
      levels[colourmodel::kBlack] = static_cast<uint8_t>(std::max(1, level));
      return printer.print(levels, kCols, kRows);
    };
    if (s.fit.altCurve) {
      double most = -1;
      for (int top = 255; top >= 180; top -= 5) {
        const double ink = MeanDot(print({255, 255, top}, 255));
        if (ink > most) most = ink, f.largeTop = top;
      }
    }
    for (int j = 0; j <= kTrials; ++j) {
      q[j] = double(j) / kTrials;
      const printsim::PrintedPatch patch = print(ShapeAt(s, q[j], f.largeTop), int(std::lround(255 * q[j])));
      cover[j] = j == 0 ? 0 : std::max(cover[j - 1], 1 - colourmodel::patchAreas(s.fit.media, patch.page())[0]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "halftone generator: %s (resource %d)\n", e.what(), s.id);
    std::exit(1);
  }
  // Coverage within this of the top counts as the paper covered.
  const double top = cover[kTrials] - 0.002;
  int j = 1;
  int lastInverted = 0;
  for (int level = 1; level < 256; ++level) {
    const double t = level / 255.0;
    if (t >= top) break;
    while (j < kTrials && cover[j] < t) ++j;
    const double span = cover[j] - cover[j - 1];
    f.way[level] = q[j - 1] + (span > 0 ? (t - cover[j - 1]) / span : 0) * (q[j] - q[j - 1]);
    lastInverted = level;
  }
  // Past the covered paper the way goes on to its end evenly over the levels left (at least the last).
  // Where the dots cover the paper well before one large dot a cell (dots much wider than their
  // cells), that is a large step in ink at the top, and no colour step: the discs have no thickness.
  // Spreading it over a band of levels below would cover the paper early and print that band alike.
  for (int level = lastInverted + 1; level < 256; ++level)
    f.way[level] = f.way[lastInverted] + (1 - f.way[lastInverted]) * (level - lastInverted) / (255 - lastInverted);
  if (s.fit.inkBandBelowTop) {
    // The way goes on to its end at most a few times as fast as it moves on average.
    constexpr double kSteepest = 6.0 / 255;
    for (int level = 0; level < 256; ++level) f.way[level] = std::max(f.way[level], 1 - (255 - level) * kSteepest);
  }
  return f;
}

void PutLe(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The versioned table of a plain one: header, the same triples, the amount pairs, the same trailer.
// Diffused: the first amount is the level itself, so one-bit dots rise in proportion to it up to every
// position at the top (the triples' shares level out where every cell has a dot); the second is 0.
std::vector<uint8_t> WithAmounts(const std::vector<uint8_t>& plain, bool diffused) {
  std::vector<uint8_t> out(kDotTableV2Size, 0);
  PutLe(out, 0, kDotTableV2Size - 22, 4);  // the size the header states; nothing reads it
  const uint8_t signature[4] = {0xFB, 0x69, 0xF7, 0xDC};
  std::copy(signature, signature + 4, out.begin() + 4);
  PutLe(out, 8, 2, 4);  // version
  out[16] = 3;
  out[17] = 2;          // amount pairs present
  PutLe(out, 18, 256, 2);
  out[20] = 1;
  out[21] = 2;
  std::copy(plain.begin(), plain.begin() + 768, out.begin() + 32);
  for (int level = 0; level < 256; ++level) {
    const uint32_t small = plain[3 * level], medium = plain[3 * level + 1], large = plain[3 * level + 2];
    PutLe(out, 800 + 4 * level, (diffused ? level : small + medium) * 257, 2);
    PutLe(out, 802 + 4 * level, diffused ? 0 : large * 257, 2);
  }
  std::copy(plain.begin() + 768, plain.end(), out.begin() + 1824);
  return out;
}

}  // namespace

std::vector<uint8_t> BuildDotSizeTable(const DotTableSpec& s, const std::vector<uint8_t>* matrix) {
  if (!(0 < s.mediumStart && s.mediumStart < s.anyDotFull && s.anyDotFull < s.mediumFull && s.mediumFull <= 1 &&
        s.mediumStart < s.largeStart && s.largeStart < s.mediumFull))
    Fail("dot-table handovers out of order", s.id);
  const Fitting fitting = Fit(s, matrix);
  const bool fitted = s.fit.hRes != 0;
  std::vector<uint8_t> out(kDotTableSize, 0);
  Shares prev{0, 0, 0};
  for (int level = 0; level < 256; ++level) {
    Shares sh = ShapeAt(s, fitting.way[level], fitting.largeTop);
    // A fitted way may move less than a share's rounding between two levels where one dot in 255 cells
    // covers more than 1/255 of the paper (dots wider than their cells): such levels print alike.
    if (level > 0 && sh.any + sh.ml + sh.large <= prev.any + prev.ml + prev.large &&
        !(fitted && sh.any == prev.any && sh.ml == prev.ml && sh.large == prev.large))
      Fail("ink does not grow at every level", s.id);
    if (sh.any < prev.any || sh.ml < prev.ml || sh.large < prev.large) Fail("a dot share falls", s.id);
    prev = sh;
    PutShares(out, level, sh);
  }
  // The trailer notes the handover levels; nothing reads it.
  const double marks[4] = {s.anyDotFull, s.mediumStart, s.mediumFull, s.largeStart};
  for (int i = 0; i < 4; ++i) {
    const int v = Share(marks[i]);
    out[768 + 2 * i] = static_cast<uint8_t>(v & 0xFF);
    out[768 + 2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  return s.amounts ? WithAmounts(out, s.diffusedAmounts) : out;
}

const std::vector<uint8_t>* ShippedResources::matrix(int id) {
  const auto built = matrices_.find(id);
  if (built != matrices_.end()) return &built->second;
  for (const MatrixSpec& m : model_.matrices)
    if (m.id == id) return &(matrices_[id] = BuildMatrix(m));
  return nullptr;
}

std::vector<uint8_t> ShippedResources::dotSizeTable(const DotTableSpec& table) {
  return BuildDotSizeTable(table, matrix(table.fit.matrixId));
}

}  // namespace htgen
