// Dots painted as discs on the spot grid, counted by the set of inks covering each spot.
//
// The grid is worked in tiles of 16 x 8 spots (1/720 x 1/1440 inch), each ink's part of a tile held as
// two 64-bit masks, of its left and right 8 x 8 blocks: the OR of what the discs of the nearby cells
// cover of the tile. Which cells reach a tile, and the masks each dot size paints there, depend only on
// where the tile lies in its cell, so they are tabled once per grid.
//
// Why that shape: counting spends its time on the table look-ups, one an ink for each run of cells (a
// reach) of each row of cells that reaches a tile. The largest discs of a row reach a 16-spot-wide tile
// from three cells at 720 dpi across and four at 1440 (an 8-spot-wide one from two and three), so a
// reach of four cells serves the two blocks with the look-ups one block took; the blocks' masks sit side
// by side, one 128-bit load. Four cells' dot sizes, a byte an ink, fill the 32 bits a cell holds.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "dots.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace colourmodel {
namespace {

constexpr double kMicronsPerInch = 25400;
constexpr double kSpotMicrons = kMicronsPerInch / kSpotsPerInch;
constexpr double kPi = 3.14159265358979323846;
constexpr int kBlock = 8;                            // spots a block side: one 64-bit mask, bit y * 8 + x
constexpr int kTileW = 2 * kBlock, kTileH = kBlock;  // spots a tile across and down
constexpr int kReachCells = 4;
constexpr long kTilesAcross720th = kSpotsPerInch / 720 / kTileW, kTilesDown720th = kSpotsPerInch / 720 / kTileH;
static_assert(kTilesAcross720th * 720 * kTileW == kSpotsPerInch && kTilesDown720th * 720 * kTileH == kSpotsPerInch,
              "a 720th of an inch is a whole number of tiles");
constexpr long kMaxSpots = 1L << 30;

void CheckGrid(unsigned hRes, unsigned vRes) {
  for (unsigned res : {hRes, vRes}) {
    if (res == 0 || (kSpotsPerInch / 2) % res != 0)
      throw std::invalid_argument("dot grid of " + std::to_string(hRes) + " x " + std::to_string(vRes) +
                                  " dpi: each resolution must divide " + std::to_string(kSpotsPerInch / 2));
  }
}

// The spots of a disc, as the offsets of their top-left corners from its centre (a spot corner). The
// spots nearest the centre are taken four at a time, one quarter turn apart, for as long as that brings
// their area closer to the disc's, so that small discs keep their area within a few per cent.
std::vector<std::pair<int, int>> DiscSpots(double diameter) {
  const double r = diameter / 2 / kSpotMicrons;
  const double target = kPi * r * r;
  const int reach = int(r) + 2;
  std::vector<std::tuple<double, int, int, int>> near;  // of equal distance, the more compact first
  for (int i = 0; i < reach; ++i) {
    for (int j = 0; j < reach; ++j)
      near.emplace_back((i + 0.5) * (i + 0.5) + (j + 0.5) * (j + 0.5), std::max(i, j), i, j);
  }
  std::sort(near.begin(), near.end());
  std::vector<std::pair<int, int>> spots;
  for (const auto& [d, far, i, j] : near) {
    const double count = double(spots.size());
    if (std::fabs(count + 4 - target) >= std::fabs(count - target)) break;
    spots.insert(spots.end(), {{i, j}, {-j - 1, i}, {-i - 1, -j - 1}, {j, -i - 1}});
  }
  return spots;
}

// A tile's masks of one ink: its left and right blocks.
struct BlockPair {
  std::uint64_t block[2];
};

// Four neighbouring cells of a row that reach a tile, from where the tile lies in its cell: the first
// one's offset from the tile's cell, and the masks painted on the tile by each combination of their dot
// sizes (index: the sizes of the first to the fourth cell in bits 7-6, 5-4, 3-2 and 1-0).
struct Reach {
  long di, dj;
  BlockPair mask[256];
};

// One grid axis: the tiles' positions in their cells repeat every `period` tiles.
struct Axis {
  long tile;    // spots a tile
  long cell;    // spots a cell
  long period;  // tiles
  long cellsPerPeriod;
  long baseCell(long t) const { return t / period * cellsPerPeriod + t % period * tile / cell; }
  long offset(long t) const { return t % period * tile % cell; }  // spots from the cell's edge
};

Axis MakeAxis(unsigned res, long tile) {
  const long cell = long(kSpotsPerInch / res);
  const long span = std::lcm(tile, cell);
  return {tile, cell, span / tile, span / cell};
}

// A column of tiles: its cell, where it lies in the cell (its phase), its output pixel, and its spots
// inside the page.
struct Column {
  long cell, phase, pixel;
  std::uint64_t valid[2];  // by block
};

// One reach of a tile row, as the count reads it: the row of cells it starts in, offset by its first
// cell (index it by the tile's cell), and its masks.
struct Lookup {
  const std::uint32_t* at;
  const BlockPair* mask;
};

// A pixel's counts under every set of inks, summed in registers, and the inks' masks of a tile as they
// are gathered (Mask). The spots under every ink of a set are the spots under every ink of the set
// without its highest ink, under that ink too.
struct ScalarSets {
  using Mask = BlockPair;
  std::uint64_t sum[kPrimaryCount] = {};
  static void orIn(Mask& m, const BlockPair& entry) {
    m.block[0] |= entry.block[0];
    m.block[1] |= entry.block[1];
  }
  static bool any(const Mask* m) {
    std::uint64_t inked = 0;
    for (int ink = 0; ink < kInkCount; ++ink) inked |= m[ink].block[0] | m[ink].block[1];
    return inked != 0;
  }
  void addValid(const std::uint64_t* valid) {
    sum[0] += std::uint64_t(__builtin_popcountll(valid[0]) + __builtin_popcountll(valid[1]));
  }
  void addSets(const std::uint64_t* valid, const Mask* m) {
    for (int b = 0; b < 2; ++b) {
      std::uint64_t under[kPrimaryCount];
      under[0] = valid[b];
#pragma GCC unroll 16
      for (int s = 1; s < kPrimaryCount; ++s) {
        const int top = s >= 8 ? 3 : s >= 4 ? 2 : s >= 2 ? 1 : 0;
        under[s] = under[s ^ (1 << top)] & m[top].block[b];
        sum[s] += std::uint64_t(__builtin_popcountll(under[s]));
      }
    }
  }
  void addTo(SpotCounts& c) const {
    for (int s = 0; s < kPrimaryCount; ++s) c[std::size_t(s)] += sum[s];
  }
};

#if defined(__x86_64__) || defined(__i386__)
#define LIBPRT_VECTOR_SETS 1
// The same with a tile's two blocks in a 128-bit lane and four sets a 512-bit vector: the first vector
// holds sets 0-3, each of the first two inks' masks ANDed into the lanes of the sets that hold it; sets
// 4-7 are those lanes under the third ink, and sets 8-15 sets 0-7 under the fourth.
#define LIBPRT_VECTOR_TARGET __attribute__((target("avx512f,avx512vl,avx512vpopcntdq,popcnt")))
struct VectorSets {
  using Mask = __m128i;
  __m512i sum[4];  // sets 0-3, 4-7, 8-11 and 12-15
  std::uint64_t valid0 = 0;
  LIBPRT_VECTOR_TARGET VectorSets() {
    for (__m512i& s : sum) s = _mm512_setzero_si512();
  }
  LIBPRT_VECTOR_TARGET static void orIn(Mask& m, const BlockPair& entry) {
    m = _mm_or_si128(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry.block)));
  }
  LIBPRT_VECTOR_TARGET static bool any(const Mask* m) {
    const __m128i inked = _mm_or_si128(_mm_or_si128(m[0], m[1]), _mm_or_si128(m[2], m[3]));
    return !_mm_testz_si128(inked, inked);
  }
  LIBPRT_VECTOR_TARGET void addValid(const std::uint64_t* valid) {
    valid0 += std::uint64_t(__builtin_popcountll(valid[0]) + __builtin_popcountll(valid[1]));
  }
  // A tile's two blocks in every lane. (The zero-masked form: GCC 12 takes the plain one's undefined
  // source for a read of an uninitialised value.)
  LIBPRT_VECTOR_TARGET static __m512i everyLane(__m128i blocks) { return _mm512_maskz_broadcast_i32x4(0xffff, blocks); }
  LIBPRT_VECTOR_TARGET void addSets(const std::uint64_t* valid, const Mask* m) {
    __m512i low = everyLane(_mm_loadu_si128(reinterpret_cast<const __m128i*>(valid)));
    low = _mm512_mask_and_epi64(low, 0xcc, low, everyLane(m[0]));
    low = _mm512_mask_and_epi64(low, 0xf0, low, everyLane(m[1]));
    const __m512i third = _mm512_and_si512(low, everyLane(m[2]));
    const __m512i fourth = everyLane(m[3]);
    sum[0] = _mm512_add_epi64(sum[0], _mm512_popcnt_epi64(low));
    sum[1] = _mm512_add_epi64(sum[1], _mm512_popcnt_epi64(third));
    sum[2] = _mm512_add_epi64(sum[2], _mm512_popcnt_epi64(_mm512_and_si512(low, fourth)));
    sum[3] = _mm512_add_epi64(sum[3], _mm512_popcnt_epi64(_mm512_and_si512(third, fourth)));
  }
  LIBPRT_VECTOR_TARGET void addTo(SpotCounts& c) const {
    std::uint64_t lane[2 * kPrimaryCount];
    for (int v = 0; v < 4; ++v) _mm512_storeu_si512(lane + 8 * v, sum[v]);
    c[0] += valid0;  // the vectors saw only the tiles some dot reaches
    for (int s = 1; s < kPrimaryCount; ++s) c[std::size_t(s)] += lane[2 * s] + lane[2 * s + 1];
  }
};
#endif

// Counts the spots of one row of tiles into the pixels, under every set of inks. `phaseFirst` (null when
// no dot reaches the row) gives, for each column phase p, the row's lookups phaseFirst[p] up to
// phaseFirst[p + 1]; a lookup's `at`, indexed by a cell, holds a reach's index into its masks for each
// ink in byte `ink`: the dot sizes of the cell and of its three right neighbours. The columns come pixel by
// pixel, and a pixel's counts are summed apart before they are added, free of the tables' reads. The
// body is flattened into one loop per instruction set below.
template <class Sets>
void CountRowBody(const std::vector<Column>& columns, std::uint64_t validY, const Lookup* lookups,
                  const std::uint32_t* phaseFirst, SpotCounts* counts) noexcept {
  for (std::size_t i = 0; i < columns.size();) {
    const long pixel = columns[i].pixel;
    Sets sets;
    for (; i < columns.size() && columns[i].pixel == pixel; ++i) {
      const Column& col = columns[i];
      const std::uint64_t valid[2] = {validY & col.valid[0], validY & col.valid[1]};
      sets.addValid(valid);
      if (!phaseFirst) continue;
      typename Sets::Mask m[kInkCount] = {};
      for (std::uint32_t k = phaseFirst[col.phase], end = phaseFirst[col.phase + 1]; k < end; ++k) {
        const std::uint32_t at = lookups[k].at[col.cell];
        const BlockPair* mask = lookups[k].mask;
#pragma GCC unroll 4
        for (int ink = 0; ink < kInkCount; ++ink) Sets::orIn(m[ink], mask[at >> (8 * ink) & 0xff]);
      }
      if (Sets::any(m)) sets.addSets(valid, m);
    }
    sets.addTo(counts[pixel]);
  }
}

// The loop built for each instruction set; PickCountRow picks the best one the processor runs. Nothing
// may be thrown through that choice, and nothing here throws.
using CountRowFn = void (*)(const std::vector<Column>&, std::uint64_t, const Lookup*, const std::uint32_t*,
                            SpotCounts*) noexcept;

__attribute__((flatten)) void CountRowPortable(const std::vector<Column>& columns, std::uint64_t validY,
                                               const Lookup* lookups, const std::uint32_t* phaseFirst,
                                               SpotCounts* counts) noexcept {
  CountRowBody<ScalarSets>(columns, validY, lookups, phaseFirst, counts);
}

#ifdef LIBPRT_VECTOR_SETS
__attribute__((target("popcnt"), flatten)) void CountRowPopcnt(const std::vector<Column>& columns,
                                                               std::uint64_t validY, const Lookup* lookups,
                                                               const std::uint32_t* phaseFirst,
                                                               SpotCounts* counts) noexcept {
  CountRowBody<ScalarSets>(columns, validY, lookups, phaseFirst, counts);
}

LIBPRT_VECTOR_TARGET __attribute__((flatten)) void CountRowVector(
    const std::vector<Column>& columns, std::uint64_t validY, const Lookup* lookups, const std::uint32_t* phaseFirst,
    SpotCounts* counts) noexcept {
  CountRowBody<VectorSets>(columns, validY, lookups, phaseFirst, counts);
}
#endif

CountRowFn PickCountRow() {
#ifdef LIBPRT_VECTOR_SETS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("avx512vl")) return CountRowVector;
  if (__builtin_cpu_supports("popcnt")) return CountRowPopcnt;
#endif
  return CountRowPortable;
}

}  // namespace

std::array<double, 4> dotDiameters(Media media, unsigned hRes, unsigned vRes) {
  CheckGrid(hRes, vRes);
  const unsigned coarser = std::min(hRes, vRes);
  const double scale = (coarser >= 720 ? 1.0 : 720.0 / coarser) * (media == Media::Uncoated ? 1.15 : 1.0);
  return {0, 30 * scale, 42 * scale, 53 * scale};
}

Areas areasOf(const SpotCounts& counts) {
  // counts[S] is the number of spots under every ink of S; undo the inclusion to get the spots under
  // exactly the inks of S.
  std::array<std::int64_t, kPrimaryCount> exact;
  for (int s = 0; s < kPrimaryCount; ++s) exact[std::size_t(s)] = std::int64_t(counts[std::size_t(s)]);
  for (int ink = 0; ink < kInkCount; ++ink) {
    for (int s = 0; s < kPrimaryCount; ++s) {
      if (!(s & (1 << ink))) exact[std::size_t(s)] -= exact[std::size_t(s | (1 << ink))];
    }
  }
  Areas areas;
  for (int s = 0; s < kPrimaryCount; ++s) areas[std::size_t(s)] = double(exact[std::size_t(s)]) / double(counts[0]);
  return areas;
}

struct DotPainter::Tables {
  Axis ax, ay;
  // By tile phase (row phase * ax.period + column phase), the reaches of the cells around the tile.
  std::vector<std::vector<Reach>> reaches;
  long diMin, diMax, djMin, djMax;  // the cells the reaches span, from the tile's
};

DotPainter::DotPainter(Media media, unsigned hRes, unsigned vRes) : media_(media), hRes_(hRes), vRes_(vRes) {
  CheckGrid(hRes, vRes);
  const Axis ax = MakeAxis(hRes, kTileW), ay = MakeAxis(vRes, kTileH);

  // What the dots of four neighbouring cells of a row paint on a tile, by where the tile lies in its
  // cell.
  const std::array<double, 4> diameters = dotDiameters(media, hRes, vRes);
  // Each size's disc as a map of the spots it covers, `side` spots square around its centre.
  int radius = 0;
  std::vector<std::pair<int, int>> spots[4];
  for (int size = 1; size <= 3; ++size) {
    spots[size] = DiscSpots(diameters[std::size_t(size)]);
    for (const auto& [x, y] : spots[size]) radius = std::max({radius, x + 1, -x, y + 1, -y});
  }
  const long side = 2 * radius;
  std::vector<std::uint8_t> disc[4];
  for (int size = 1; size <= 3; ++size) {
    disc[size].assign(static_cast<std::size_t>(side * side), 0);
    for (const auto& [x, y] : spots[size]) disc[size][std::size_t((y + radius) * side + x + radius)] = 1;
  }
  std::vector<std::vector<Reach>> reaches(static_cast<std::size_t>(ax.period * ay.period));
  long diMin = 0, diMax = 0, djMin = 0, djMax = 0;
  const long ri = (radius + kTileW) / ax.cell + 2, rj = (radius + kTileH) / ay.cell + 2;
  for (long py = 0; py < ay.period; ++py) {
    for (long px = 0; px < ax.period; ++px) {
      const long fx = ax.offset(px), fy = ay.offset(py);
      auto paints = [&](long di, long dj, int size) {
        BlockPair mask{};
        const long cx = di * ax.cell + ax.cell / 2 - fx - radius, cy = dj * ay.cell + ay.cell / 2 - fy - radius;
        for (long y = std::max(0L, cy); y < std::min<long>(kTileH, cy + side); ++y) {
          for (long x = std::max(0L, cx); x < std::min<long>(kTileW, cx + side); ++x) {
            if (disc[size][std::size_t((y - cy) * side + x - cx)])
              mask.block[x / kBlock] |= std::uint64_t(1) << (y * kBlock + x % kBlock);
          }
        }
        return mask;
      };
      for (long dj = -rj; dj <= rj; ++dj) {
        long first = ri + 1, last = -ri - 1;  // the cells of the row whose largest dot reaches the tile
        for (long di = -ri; di <= ri; ++di) {
          const BlockPair large = paints(di, dj, 3);
          if (large.block[0] | large.block[1]) first = std::min(first, di), last = std::max(last, di);
        }
        for (long di = first; di <= last; di += kReachCells) {
          BlockPair single[kReachCells][4] = {};
          for (int k = 0; k < kReachCells && di + k <= last; ++k) {
            for (int size = 1; size <= 3; ++size) single[k][size] = paints(di + k, dj, size);
          }
          Reach r{di, dj, {}};
          for (unsigned sizes = 0; sizes < 256; ++sizes) {
            for (int b = 0; b < 2; ++b)
              r.mask[sizes].block[b] = single[0][sizes >> 6].block[b] | single[1][sizes >> 4 & 3].block[b] |
                                       single[2][sizes >> 2 & 3].block[b] | single[3][sizes & 3].block[b];
          }
          reaches[std::size_t(py * ax.period + px)].push_back(r);
          diMin = std::min(diMin, di), diMax = std::max(diMax, di + kReachCells - 1);
          djMin = std::min(djMin, dj), djMax = std::max(djMax, dj);
        }
      }
    }
  }
  tables_ = std::make_unique<const Tables>(Tables{ax, ay, std::move(reaches), diMin, diMax, djMin, djMax});
}

DotPainter::~DotPainter() = default;

bool DotPainter::paints(Media media, unsigned hRes, unsigned vRes) const {
  return media == media_ && hRes == hRes_ && vRes == vRes_;
}

void DotPainter::paint(const DotPage& page, bool wrap, long pixelSize, const CountedRow& row) const {
  if (page.hRes != hRes_ || page.vRes != vRes_) throw std::invalid_argument("a dot page of another grid");
  if (page.width <= 0 || page.height <= 0) throw std::invalid_argument("a dot page needs cells");
  if (pixelSize < 1) throw std::invalid_argument("an output pixel needs a size");
  for (const DotPlane& plane : page.ink) {
    if (plane.bits && plane.stride < (page.width + 3) / 4) throw std::invalid_argument("dot plane rows too short");
  }
  const Axis& ax = tables_->ax;
  const Axis& ay = tables_->ay;
  if (page.width > kMaxSpots / ax.cell || page.height > kMaxSpots / ay.cell)
    throw std::invalid_argument("dot page too large");
  const long spotsW = page.width * ax.cell, spotsH = page.height * ay.cell;
  const long tilesW = (spotsW + kTileW - 1) / kTileW, tilesH = (spotsH + kTileH - 1) / kTileH;
  // A patch is one output pixel however large.
  const long pixelW = wrap ? tilesW : pixelSize * kTilesAcross720th;
  const long pixelH = wrap ? tilesH : pixelSize * kTilesDown720th;
  const std::vector<std::vector<Reach>>& reaches = tables_->reaches;
  const long diMin = tables_->diMin, diMax = tables_->diMax, djMin = tables_->djMin, djMax = tables_->djMax;

  // The cells the tiles reach, as the count reads them; a ring holds the rows one tile row reaches,
  // refilled as the tiles move down.
  const long xFirst = diMin, xLast = ax.baseCell(tilesW - 1) + diMax;
  const long rowLen = xLast - xFirst + 1;
  const long ring = djMax - djMin + 1;
  std::vector<std::uint32_t> cells(static_cast<std::size_t>(ring * rowLen));
  std::vector<std::uint8_t> sizes(static_cast<std::size_t>(rowLen + kReachCells - 1));
  std::vector<long> ringRow(static_cast<std::size_t>(ring), std::numeric_limits<long>::min());
  std::vector<std::uint8_t> ringAny(static_cast<std::size_t>(ring));
  std::vector<const std::uint32_t*> rows(static_cast<std::size_t>(ring));
  auto wrapped = [wrap](long i, long n) { return wrap ? (i % n + n) % n : i; };
  auto fill = [&](long cellRow, long slot) {
    std::uint32_t* out = &cells[std::size_t(slot * rowLen)];
    std::fill(out, out + rowLen, 0);
    const long y = wrapped(cellRow, page.height);
    std::uint8_t any = 0;
    for (int ink = 0; ink < kInkCount; ++ink) {
      const DotPlane& plane = page.ink[ink];
      if (!plane.bits || y < 0 || y >= page.height) continue;
      const std::uint8_t* bits = plane.bits + y * plane.stride;
      auto dot = [&](long x) { return std::uint8_t(bits[x >> 2] >> (6 - 2 * (x & 3)) & 3); };
      std::uint8_t* size = sizes.data() - xFirst;  // size[xFirst..xLast + 3]
      std::fill(sizes.begin(), sizes.end(), 0);
      if (wrap) {
        // A running index rather than a division a cell: this fill is a fifth of a patch's painting.
        for (long x = xFirst, w = wrapped(xFirst, page.width); x <= xLast; ++x) {
          size[x] = dot(w);
          if (++w == page.width) w = 0;
        }
      } else {
        for (long x = std::max(0L, xFirst), end = std::min(page.width - 1, xLast); x <= end; ++x) size[x] = dot(x);
      }
      for (long x = xFirst; x <= xLast; ++x) {
        any |= size[x];
        const std::uint32_t reach = std::uint32_t(size[x] << 6 | size[x + 1] << 4 | size[x + 2] << 2 | size[x + 3]);
        out[x - xFirst] |= reach << (8 * ink);
      }
    }
    ringRow[std::size_t(slot)] = cellRow;
    ringAny[std::size_t(slot)] = any;
  };

  std::vector<Column> columns(static_cast<std::size_t>(tilesW));
  // The spots of a block's first n columns.
  auto firstColumns = [](long n) { return std::uint64_t(0x0101010101010101) * ((1u << n) - 1); };
  for (long tx = 0; tx < tilesW; ++tx) {
    const long cols = std::min<long>(kTileW, spotsW - tx * kTileW);
    const long left = std::min<long>(cols, kBlock);
    columns[std::size_t(tx)] = {ax.baseCell(tx), tx % ax.period, tx / pixelW,
                                {firstColumns(left), firstColumns(cols - left)}};
  }

  std::vector<Lookup> lookups;
  std::vector<std::uint32_t> phaseFirst(static_cast<std::size_t>(ax.period + 1));
  std::vector<SpotCounts> counts(static_cast<std::size_t>((tilesW + pixelW - 1) / pixelW));
  const CountRowFn countRow = PickCountRow();
  for (long ty = 0; ty < tilesH; ++ty) {
    const long by = ay.baseCell(ty);
    bool blank = true;
    for (long dj = djMin; dj <= djMax; ++dj) {
      const long slot = ((by + dj) % ring + ring) % ring;
      if (ringRow[std::size_t(slot)] != by + dj) fill(by + dj, slot);
      rows[std::size_t(dj - djMin)] = cells.data() + slot * rowLen - xFirst;
      blank = blank && !ringAny[std::size_t(slot)];
    }
    const long validRows = std::min<long>(kTileH, spotsH - ty * kTileH);
    const std::uint64_t validY =
        validRows == kBlock ? ~std::uint64_t(0) : (std::uint64_t(1) << (validRows * kBlock)) - 1;
    if (!blank) {
      lookups.clear();
      const std::vector<Reach>* phases = &reaches[std::size_t(ty % ay.period * ax.period)];
      for (long p = 0; p < ax.period; ++p) {
        phaseFirst[std::size_t(p)] = std::uint32_t(lookups.size());
        for (const Reach& r : phases[p]) lookups.push_back({rows[std::size_t(r.dj - djMin)] + r.di, r.mask});
      }
      phaseFirst[std::size_t(ax.period)] = std::uint32_t(lookups.size());
    }
    countRow(columns, validY, lookups.data(), blank ? nullptr : phaseFirst.data(), counts.data());
    if ((ty + 1) % pixelH == 0 || ty + 1 == tilesH) {
      row(ty / pixelH, (tilesH + pixelH - 1) / pixelH, counts);
      std::fill(counts.begin(), counts.end(), SpotCounts{});
    }
  }
}

Areas DotPainter::patchAreas(const DotPage& patch) const {
  Areas areas{};
  paint(patch, true, 1, [&](long, long, const std::vector<SpotCounts>& counts) { areas = areasOf(counts[0]); });
  return areas;
}

Areas patchAreas(Media media, const DotPage& patch) {
  return DotPainter(media, patch.hRes, patch.vRes).patchAreas(patch);
}

double fillCoverage(Media media, unsigned hRes, unsigned vRes, int dotSize) {
  if (dotSize < 1 || dotSize > 3) throw std::invalid_argument("dot sizes are 1 to 3");
  const std::uint8_t cell = std::uint8_t(dotSize << 6);
  DotPage fill;
  fill.hRes = hRes, fill.vRes = vRes, fill.width = 1, fill.height = 1;
  fill.ink[kCyan] = {&cell, 1};
  return 1 - patchAreas(media, fill)[0];
}

}  // namespace colourmodel
