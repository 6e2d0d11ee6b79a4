#include "grey_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "colour.h"

namespace colourgen {
namespace {

using printsim::Demand;
using colourmodel::Lab;

// Prints of a grey node to bring it onto the axis.
constexpr int kGreyPasses = 10;
// A grey node measured on the page path also answers for half the cast its bytes print alone: on the page
// alone, plugin_i's plain 360 x 360 greys zigzagged (cyan 65, 44, 38 over three nodes) to casts of 1.7
// printed alone, neighbours cancelling each other at the nodes' own inputs; weighted so, they stay
// within 0.8 alone and within 0.5 on the page.
constexpr double kAloneCastWeight = 0.5;
// The cast (a* or b* off a grey node's aim) from which its byte search moves black a level too: a grey
// that far off the axis shows its hue.
constexpr double kGreyBlackStepFrom = 1.5;
// Off its dot-size table's grid, a grey node's bytes are chosen among those that print it within
// kGreyMixMiss of neutral (a* and b*) and kGreyMixLightness of its lightness, by how near their colour inks
// lie to its neighbours' plus kGreyMixPerL levels an L* of lightness missed; they are sought at the black
// levels within kScanGreyBlack of its own, aimed at its lightness and at the kGreyMixShifts off it.
constexpr double kGreyMixMiss = 0.5, kGreyMixLightness = 0.75, kGreyMixPerL = 100;
constexpr double kGreyMixShifts[] = {0, -0.5, 0.5, -1.0};
constexpr int kScanGreyBlack = 6;
// On the 360 x 720 grid the kernels diffuse a dot's error far where its dot share is at most 111 and near
// above it: black's dots then fall otherwise among the colour inks', and a grey mix moves at the same
// coverage (glossy paper, grey node 110's colour inks over black at small shares 111 and 119, which print
// alike alone: a* 1.9 and -0.3, b* 1.2 and -0.2). Dot-size table 228 passes that share between its levels
// 123 and 124. The grey nodes either side print neutral, each under its own filter, but the greys between
// take the darker node's colour inks across the switch: on the page input 112 printed a* 1.3, 120 0.8.
// Where the page between a grey node's neighbours strays this far from the axis (a* or b*), the node's
// colour inks are moved, a few levels an ink at a time, to the mix whose worst grey there is nearest
// neutral, its own lightness on the page kept within kFilterSwitchL (there: cyan 145 -> 154; the page's
// 112 then prints a* 0.6, the node alone a* -1.0 and b* -0.8). From 0.8 the lighter nodes' pages, which
// strayed 0.6 to 0.7, kept their casts (grey node 144's page a* -0.67, now within 0.41 with cyan and yellow a level
// down and magenta a level up).
constexpr double kFilterSwitchCast = 0.6, kFilterSwitchL = 0.5;
// The moves tried, in levels, and the greys printed between the neighbours (every few input levels).
constexpr int kFilterSwitchMoves[] = {-6, -3, -1, 1, 3, 6};
constexpr int kFilterSwitchEvery = 3;

// A grey page through the tables it meets: the colour module rebuilds the table at the toned node levels
// (its look-up drops what the interpolation leaves below a level), and the engine looks the page's level up
// in that table. Only the grey nodes take part in a grey's look-up, so the rest of the table is the nearest
// grey node. Patches the size of a half-inch wedge step at 360 dpi, where a level of light ink shows.
class PagePathGrey {
 public:
  PagePathGrey(const printsim::Characterisation& printed, const PageTone& tone) : printed_(printed), tone_(tone) {
    axis_.assign(kGridNodes, kGridNodes + kNodes);
  }
  // The grey `node` printed through a table whose grey nodes are `greys` (black to white).
  Lab operator()(const std::vector<std::array<uint8_t, kChannels>>& greys, int node) const {
    return at(greys, kGridNodes[node]);
  }
  // The grey a table level `v` stands for, likewise: between nodes the page meets two grey nodes' bytes.
  Lab at(const std::vector<std::array<uint8_t, kChannels>>& greys, double v) const {
    const std::vector<uint8_t> stored = Table(greys);
    LUT_STRUCT lut{};
    lut.channels = kChannels;
    for (int a = 0; a < 3; ++a) {
      lut.grid[a] = kNodes;
      for (int i = 0; i < kNodes; ++i) lut.nodes[a][i] = kGridNodes[i];
    }
    lut.grid[3] = 1;
    lut.table = const_cast<uint8_t*>(stored.data());
    std::vector<std::array<uint8_t, kChannels>> page(kNodes);
    for (int k = 0; k < kNodes; ++k) {
      // The black and white nodes stay as the table has them.
      if (k == 0 || k + 1 == kNodes) {
        page[std::size_t(k)] = greys[std::size_t(k)];
        continue;
      }
      const int t = int(tone_[kGridNodes[k]]);
      cmTranslateColor(&lut, t, t, t, page[std::size_t(k)].data());
    }
    const uint8_t level = uint8_t(std::lround(PageInputOf(tone_, v)));
    const uint8_t rgb[3] = {level, level, level};
    return printed_.printedThrough(axis_, Table(page), rgb, kPatch, kPatch);
  }

 private:
  static constexpr long kPatch = 180;
  static std::vector<uint8_t> Table(const std::vector<std::array<uint8_t, kChannels>>& greys) {
    std::vector<uint8_t> out;
    out.reserve(std::size_t(kNodes) * kNodes * kNodes * kChannels);
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const auto& v = greys[std::size_t(std::lround((x + y + z) / 3.0))];
          out.insert(out.end(), v.begin(), v.end());
        }
    return out;
  }
  const printsim::Characterisation& printed_;
  PageTone tone_;
  std::vector<uint8_t> axis_;
};

// The grey nodes' colour inks moved where black's error filter changes (see kFilterSwitchCast).
void GreysAcrossFilterSwitch(const SolveState& state, const PagePathGrey& throughPage, NodeInks& out) {
  const int limit = state.limit;
  std::vector<std::array<uint8_t, kChannels>> greys(kNodes);
  for (int k = 0; k < kNodes; ++k) greys[std::size_t(k)] = out[index(k, k, k)];
  // A page is a 180 x 180-cell print: the search meets the same grey nodes again (a move undone, the
  // pages a node shares with the next), so each is printed once.
  std::map<std::pair<std::vector<std::array<uint8_t, kChannels>>, int>, Lab> pages;
  auto page = [&](int v) {
    const auto key = std::make_pair(greys, v);
    const auto hit = pages.find(key);
    return hit != pages.end() ? hit->second : pages[key] = throughPage.at(greys, v);
  };
  // The worst cast of the page from grey node i - 1 to i + 1, read no further than `enough` (a move is
  // kept only under a bound, and one page over it settles that), from the page worst before.
  int worstAt = 0;
  auto worst = [&](int i, double enough) {
    const int first = kGridNodes[i - 1] + kFilterSwitchEvery, count = (kGridNodes[i + 1] - 1 - first) / kFilterSwitchEvery + 1;
    double most = 0;
    int at = 0;
    for (int n = 0; n < count && most < enough; ++n) {
      const int v = first + (worstAt + n) % count * kFilterSwitchEvery;
      const Lab got = page(v);
      const double cast = got.l > 20 ? std::max(std::fabs(got.a), std::fabs(got.b)) : 0;
      if (cast > most) most = cast, at = (v - first) / kFilterSwitchEvery;
    }
    return std::make_pair(most, at);
  };
  for (int i = 1; i + 2 < kNodes; ++i) {
    std::array<uint8_t, kChannels>& node = greys[std::size_t(i)];
    worstAt = 0;
    double least;
    std::tie(least, worstAt) = worst(i, 1e9);
    if (least < kFilterSwitchCast) continue;
    const double lightness = page(kGridNodes[i]).l;
    for (bool moved = true; moved;) {
      moved = false;
      for (int ink = 0; ink < colourmodel::kBlack; ++ink) {
        const std::array<uint8_t, kChannels> from = node;
        std::array<uint8_t, kChannels> best = from;
        for (int step : kFilterSwitchMoves) {
          const int level = from[std::size_t(ink)] + step;
          if (level < 1 || level > 254) continue;
          node = from;
          node[std::size_t(ink)] = uint8_t(level);
          // No two inks at one level (dot on dot), and within the limit.
          bool usable = node[0] + node[1] + node[2] + node[3] <= limit;
          for (int other = 0; other < kChannels; ++other)
            usable = usable && (other == ink || node[std::size_t(other)] != node[std::size_t(ink)]);
          if (!usable) continue;
          // The worst page first: most moves fail there, before their lightness is printed.
          const auto w = worst(i, least - 0.05);
          if (w.first >= least - 0.05 || std::fabs(page(kGridNodes[i]).l - lightness) > kFilterSwitchL) continue;
          least = w.first, best = node, moved = true, worstAt = w.second;
        }
        node = best;
      }
    }
    out[index(i, i, i)] = node;
  }
}

}  // namespace

void GreyPass(SolveState& state, const Aims& aimed, NodeInks& out) {
  const SolveOptions& options = state.options;
  const printsim::Characterisation& printed = state.printed;
  const printsim::Inverter& inverter = state.inverter;
  const int limit = state.limit;
  const bool settleGreyBlack = options.settleGreyBlack, evenShadowBlack = options.evenShadowBlack;
  const bool coverageBlack = options.coverageBlack;
  const PageTone& tone = options.tone;
  std::vector<Demand>& solved = state.solved;
  const std::vector<double>& black = state.black;
  const std::vector<Lab>& lab = aimed.lab;
  const GamutMap& map = aimed.map;
  auto fixedOf = [&state](int x, int y, int z) { return state.fixedOf(x, y, z); };
  double ceiling = 1;  // the black of the darker grey node before
  const PagePathGrey throughPage(printed, tone);
  for (int i = 0; i + 1 < kNodes; ++i) {
    const std::size_t at = index(i, i, i);
    if (fixedOf(i, i, i) == 7) continue;  // white
    // How the node prints with these bytes: directly, or on the page, its darker neighbours as made and
    // its lighter ones as solved. A print is a patch through the engine, and the searches below meet the
    // same bytes again and again: each is printed once.
    std::map<std::array<uint8_t, kChannels>, Lab> seen;
    auto measure = [&](const std::array<uint8_t, kChannels>& v) {
      const auto hit = seen.find(v);
      if (hit != seen.end()) return hit->second;
      Lab got;
      if (!options.pagePathGrey) {
        got = printed.printed(v.data());
      } else {
        std::vector<std::array<uint8_t, kChannels>> greys(kNodes);
        for (int k = 0; k < kNodes; ++k)
          greys[std::size_t(k)] = k < i ? out[index(k, k, k)] : k == i ? v : k + 1 < kNodes ? ToBytes(solved[index(k, k, k)], limit) : std::array<uint8_t, kChannels>{};
        got = throughPage(greys, i);
      }
      return seen[v] = got;
    };
    const Lab target = map(lab[at]);
    // How far bytes that print `got` miss the target. On the page a grey input between nodes meets this
    // node's bytes and its neighbours': bytes printed alone must stay near neutral too, or the page's
    // neutrality rests on neighbours cancelling each other's casts.
    auto missOf = [&](const std::array<uint8_t, kChannels>& v, const Lab& got) {
      double err = std::max({std::fabs(got.l - target.l), std::fabs(got.a - target.a), std::fabs(got.b - target.b)});
      if (options.pagePathGrey) {
        const Lab alone = printed.printed(v.data());
        err = std::max(err, kAloneCastWeight * std::max(std::fabs(alone.a - target.a), std::fabs(alone.b - target.b)));
      }
      return err;
    };
    Lab aim = target;
    Demand d = solved[at];
    const bool settle = settleGreyBlack && i > 0;  // the black corner stays full black
    const double most = settle ? ceiling : 1.0;
    if (settle) {
      d[colourmodel::kBlack] = std::min(d[colourmodel::kBlack], most);
      d = inverter.solve(aim, d);
    }
    // With `evenShadowBlack` a shadow grey node's black lies no higher than midway between its darker
    // neighbour's (as printed) and its lighter one's: a node that takes nearly the darker one's black
    // needs little colour ink to reach its lightness while both neighbours carry much, and the pages
    // between it and its lighter neighbour print darker than either.
    if (evenShadowBlack && i > 1) {
      const double even = (out[index(i - 1, i - 1, i - 1)][colourmodel::kBlack] / 255.0 + black[index(i + 1, i + 1, i + 1)]) / 2;
      if (d[colourmodel::kBlack] > even) {
        d[colourmodel::kBlack] = even;
        d = inverter.solve(aim, d);
      }
    }
    std::array<uint8_t, kChannels> best = ToBytes(d, limit);
    double bestErr = 1e9;
    Lab bestAim = aim;
    Demand bestDemand = d;
    // Each pass moves the aim by `gain` times what the print missed.
    auto correct = [&](double gain) {
      for (int pass = 0; pass < kGreyPasses; ++pass) {
        const std::array<uint8_t, kChannels> v = ToBytes(d, limit);
        const Lab got = measure(v);
        const double dl = got.l - target.l, da = got.a - target.a, db = got.b - target.b;
        const double err = missOf(v, got);
        if (err < bestErr) best = v, bestErr = err, bestAim = aim, bestDemand = d;
        if (err < 0.25) break;
        aim = {aim.l - gain * dl, aim.a - gain * da, aim.b - gain * db};
        const Demand next = inverter.solve(aim, d);
        const Lab reached = printed.lab(next);
        if (reached.l > aim.l + 0.5 && d[colourmodel::kBlack] < most) {
          d[colourmodel::kBlack] = std::min(most, d[colourmodel::kBlack] + 1.0 / 32);
          d = inverter.solve(aim, d);
        } else if (settle && reached.l < aim.l - 0.5 && d[colourmodel::kBlack] > 0) {
          d[colourmodel::kBlack] = std::max(0.0, d[colourmodel::kBlack] - 1.0 / 64);
          d = inverter.solve(aim, d);
        } else {
          d = next;
        }
      }
    };
    correct(1.0);
    // Where the print moves faster over a few levels than the model holds, the full correction swings
    // back and forth across them (super fine paper's BASE grey node 10 at 360 x 720: yellow 104 <-> 121,
    // b* -2.0 <-> +2.0 for all ten passes). A node left with a visible cast is corrected again from its
    // best by half steps (on coated media: plain and fine paper's grey nodes settle their own way below).
    if (!options.uncoated) {
      const Lab left = measure(best);
      if (std::max(std::fabs(left.a - target.a), std::fabs(left.b - target.b)) >= kGreyBlackStepFrom) {
        aim = bestAim, d = bestDemand;
        correct(0.5);
      }
    }
    // A table byte moves a light grey by up to a b* through such a table's steep coverage, and two inks
    // may not share a level: the bytes next to the best are tried too (the colour inks, or all four).
    auto tryNext = [&](int moved) {
      const std::array<uint8_t, kChannels> centre = best;
      int tries = 1;
      for (int i = 0; i < moved; ++i) tries *= 3;
      for (int step = 0; bestErr >= 0.25 && step < tries; ++step) {
        std::array<uint8_t, kChannels> v = centre;
        bool usable = step != tries / 2;
        for (int i = 0, code = step; i < moved; ++i, code /= 3) {
          const int level = v[std::size_t(i)] + code % 3 - 1;
          usable = usable && level >= 0 && level <= 255;
          v[std::size_t(i)] = uint8_t(std::clamp(level, 0, 255));
        }
        // Black rises no higher than the darker grey node's.
        usable = usable && (!settle || v[colourmodel::kBlack] <= std::lround(most * 255));
        for (int i = 0; i < kChannels; ++i)
          for (int j = 0; j < i; ++j)
            usable = usable && !(v[std::size_t(i)] == v[std::size_t(j)] && v[std::size_t(i)] > 1 && v[std::size_t(i)] < 255);
        if (!usable || v[0] + v[1] + v[2] + v[3] > limit) continue;
        const double err = missOf(v, measure(v));
        if (err < bestErr) best = v, bestErr = err;
      }
    };
    // Off the grid its dot-size table is fitted to, black darkens a mid grey by about 2 L* a level where
    // its coverage bends (levels 228 to 235), more than the colour inks under it reach: there often a
    // single black level lets a node print neutral at its lightness, under a mix of its own (cyan alone
    // under 230, about 50 of magenta and yellow on the nodes either side), and the steps above, moving
    // black by an eighth of that band, found it only by chance (grey nodes 2 L* off with a cast).
    // Elsewhere several levels do, under mixes far apart, and the steps above took whichever they met
    // first (magenta 94, 27, 115, 43 on consecutive nodes). Both left the lines through the axis rough.
    // So each black level near the node's own is tried, aimed at the node's lightness and a little off
    // it, the colour inks corrected over it as above, and the bytes kept are those nearest the
    // neighbours' mix (the darker as made, the lighter as solved) among those near enough the aim (see
    // kGreyMixMiss); failing all, the least miss.
    if (options.scanGreyBlack && i > 0 && best[colourmodel::kBlack] > 0) {
      const std::array<uint8_t, kChannels> lighter = ToBytes(solved[index(i + 1, i + 1, i + 1)], limit);
      const std::array<uint8_t, kChannels>& darker = out[index(i - 1, i - 1, i - 1)];
      auto apart = [&](const std::array<uint8_t, kChannels>& v) {
        int sum = 0;
        for (int ink = 0; ink < colourmodel::kBlack; ++ink)
          sum += std::abs(2 * v[std::size_t(ink)] - darker[std::size_t(ink)] - lighter[std::size_t(ink)]);
        return sum;
      };
      // A candidate's cost: how far its colour inks lie from the neighbours', and what it misses the
      // node's lightness by, in levels of ink.
      std::array<uint8_t, kChannels> bestMix = best;
      double bestCost = 1e9;
      Demand mixDemand = d;
      auto offer = [&](const std::array<uint8_t, kChannels>& v, const Demand& e) {
        const Lab got = measure(v);
        const double cast = std::max(std::fabs(got.a - target.a), std::fabs(got.b - target.b));
        const double dl = std::fabs(got.l - target.l);
        if (cast >= kGreyMixMiss || dl >= kGreyMixLightness) return;
        const double cost = apart(v) + kGreyMixPerL * dl;
        if (cost < bestCost) bestMix = v, bestCost = cost, mixDemand = e;
      };
      if (bestErr < kGreyMixMiss) offer(best, d);
      const int own = best[colourmodel::kBlack];
      const int highest = settle ? int(std::lround(most * 255)) : 255;
      std::array<uint8_t, kChannels> leastMiss = best;
      double leastErr = bestErr;
      Demand leastDemand = d;
      for (int k = std::max(1, own - kScanGreyBlack); k <= std::min(highest, own + kScanGreyBlack); ++k)
        for (double shift : kGreyMixShifts) {
          if (k == own && shift == 0) continue;
          const Lab want = {target.l + shift, target.a, target.b};
          Demand e = d;
          e[colourmodel::kBlack] = k / 255.0;
          Lab aimK = want;
          e = inverter.solve(aimK, e);
          std::array<uint8_t, kChannels> kBest{};
          double kErr = 1e9;
          Demand kDemand = e;
          for (int pass = 0; pass < kGreyPasses; ++pass) {
            const std::array<uint8_t, kChannels> v = ToBytes(e, limit);
            const Lab got = measure(v);
            const double err = std::max({std::fabs(got.l - want.l), std::fabs(got.a - want.a), std::fabs(got.b - want.b)});
            if (err < kErr) kBest = v, kErr = err, kDemand = e;
            if (err < 0.25) break;
            aimK = {aimK.l - (got.l - want.l), aimK.a - (got.a - want.a), aimK.b - (got.b - want.b)};
            e = inverter.solve(aimK, e);
          }
          offer(kBest, kDemand);
          const double trueErr = missOf(kBest, measure(kBest));
          if (trueErr < leastErr) leastMiss = kBest, leastErr = trueErr, leastDemand = kDemand;
        }
      if (bestCost < 1e9) {
        best = bestMix, d = mixDemand;
        bestErr = missOf(best, measure(best));
      } else {
        best = leastMiss, bestErr = leastErr, d = leastDemand;
      }
    }
    if (coverageBlack) tryNext(3);
    // Where the colour inks alone leave a visible cast, black moves a level as well (the black corner
    // stays full black). The lighter grey nodes keep the ceiling they had without it, so that a rise here
    // changes this node alone.
    const uint8_t colourInksBlack = best[colourmodel::kBlack];
    if (options.greyBlackStep && i > 0) {
      const Lab got = measure(best);
      const double cast = std::max(std::fabs(got.a - target.a), std::fabs(got.b - target.b));
      if (cast >= kGreyBlackStepFrom) tryNext(4);
    }
    solved[at] = d;
    out[at] = best;
    ceiling = std::min(best[colourmodel::kBlack], colourInksBlack) / 255.0;
  }
  if (options.greysAcrossFilterSwitch) GreysAcrossFilterSwitch(state, throughPage, out);
}

// The grey nodes are printed and corrected onto the axis, their neighbours only solved and relaxed: in
// the shadows the two part ways (on plain paper at 360 x 360 a dark grey node neutralises its warm black
// with about 50 levels more cyan than its neighbours hold, a step of over 50 along the cyan input, and
// the nodes beside it print warmer than the grey). What sets each grey node apart from its relaxed
// neighbours is carried onto the nodes within four grid steps of the axis, fading with the distance and
// taken between the grey nodes at the node's mean input, so the correction blends into the table.
void SpreadGreyCorrection(SolveState& state, const NodeInks& out) {
  const SolveOptions& options = state.options;
  const printsim::Inverter& inverter = state.inverter;
  std::vector<Demand>& solved = state.solved;
  const std::vector<unsigned>& fixedInks = state.fixedInks;
  std::vector<Demand> apart(kNodes);
  for (int g = 0; g + 1 < kNodes; ++g) {
    Demand mean{};
    int n = 0;
    forNeighbours(g, g, g, [&](std::size_t q) {
      for (int ink = 0; ink < colourmodel::kBlack; ++ink) mean[std::size_t(ink)] += solved[q][std::size_t(ink)];
      ++n;
    });
    for (int ink = 0; ink < colourmodel::kBlack; ++ink)
      apart[std::size_t(g)][std::size_t(ink)] = out[index(g, g, g)][std::size_t(ink)] / 255.0 - mean[std::size_t(ink)] / n;
  }
  // Off its dot-size table's grid the grey nodes' magenta and yellow step with the black level each
  // takes (see the grey pass: one node neutral under almost none, its neighbours under about 50), a
  // step the colours beside the axis do not take: carried onto them it drew a fifth of a dark
  // purple's magenta away. There only cyan, which neutralises the warm black, is carried.
  if (options.spreadGreyCyanOnly)
    for (Demand& v : apart) v[colourmodel::kMagenta] = v[colourmodel::kYellow] = 0;
  constexpr double kReach = 5;  // grid steps from the axis where the correction has faded out
  for (int x = 0; x < kNodes; ++x)
    for (int y = 0; y < kNodes; ++y)
      for (int z = 0; z < kNodes; ++z) {
        const int spread = std::max({x, y, z}) - std::min({x, y, z});
        if (spread == 0 || spread >= kReach) continue;
        const std::size_t at = index(x, y, z);
        const double w = 1 - spread / kReach, mean = (x + y + z) / 3.0;
        const int g = std::min(int(mean), kNodes - 2);
        const double f = mean - g;
        Demand& d = solved[at];
        for (int ink = 0; ink < colourmodel::kBlack; ++ink)
          if (!(fixedInks[at] >> ink & 1))
            d[std::size_t(ink)] += w * ((1 - f) * apart[std::size_t(g)][std::size_t(ink)] + f * apart[std::size_t(g + 1)][std::size_t(ink)]);
        d = inverter.limit(d);
      }
}

}  // namespace colourgen
