#include "black_shade.h"

#include <algorithm>
#include <cmath>

namespace colourgen {
namespace {

using printsim::Demand;
using colourmodel::Lab;

// The darkest neutral the colour inks print over the black of `start` under the limit, by bisection on
// lightness: a neutral is reached when the solver lands within a tenth of an L* unit of it.
Demand DarkestNeutral(const printsim::Inverter& inverter, const printsim::Characterisation& printed, Demand start) {
  Demand best = inverter.solve({printed.lab(start).l, 0, 0}, start);
  double lo = 0, hi = printed.lab(best).l;
  for (int i = 0; i < 14; ++i) {
    const double mid = (lo + hi) / 2;
    const Demand d = inverter.solve({mid, 0, 0}, best);
    const Lab got = printed.lab(d);
    if (std::hypot(got.l - mid, std::hypot(got.a, got.b)) < 0.1) {
      best = d, hi = mid;
    } else {
      lo = mid;
    }
  }
  return best;
}

}  // namespace

BlackShade::BlackShade(const printsim::Characterisation& printed, const printsim::Inverter& inverter, bool base, bool uncoated,
                       bool coverageBlack, bool saturatedBlack)
    : base(base), uncoated(uncoated), coverageBlack(coverageBlack), saturatedBlack(saturatedBlack), deeper(kHues * kDeepChroma.size()) {
  // The black rule speaks of the paper area black covers, which a fitted dot-size table's level is. Through
  // a table that keeps its own dot shares the rule's share is taken to the level whose black alone prints
  // as dark as that share of full black's area would (in Yule-Nielsen space).
  for (int k = 0; k < 256; ++k) blackShade[std::size_t(k)] = std::pow(printed.xyz({0, 0, 0, k / 255.0}).y, 1 / printed.model().yuleNielsenN());
  // The level past which more black prints no darker (within 1 % of full black's shade).
  while (saturated > 0 && blackShade[0] - blackShade[std::size_t(saturated - 1)] >= 0.99 * (blackShade[0] - blackShade[255]))
    --saturated;
  // The darkest neutral: full black, the colour inks that darken it most, then made neutral.
  const Demand darkest = inverter.solve({0, 0, 0}, {0.4, 0.3, 0.3, 1});
  const Demand neutral = inverter.solve({printed.lab(darkest).l, 0, 0}, darkest);
  // Black carries the shade where the colour inks cannot under the limit (paper showing between dots
  // lightens a tone more than any ink darkens it): the least black under which the colour inks still
  // print a neutral a little darker than the node, from the darkest neutrals at a ladder of black levels.
  // The darkest mix of colour inks is no measure: it is blue, and a neutral at that black lies lighter,
  // so a grey given that black lands off the axis.
  darkestL = std::max(printed.lab(darkest).l, printed.lab(neutral).l) + 0.2;
  Demand mix = {0.8, 0.8, 0.8, 0};
  for (int i = 0; i <= kSteps; ++i) {
    mix[colourmodel::kBlack] = double(i) / kSteps;
    mix = DarkestNeutral(inverter, printed, mix);
    darkestAt[std::size_t(i)] = std::min(printed.lab(mix).l, i ? darkestAt[std::size_t(i - 1)] : 100.0);
  }
  // A chromatic colour's shade lies within the colour inks' reach deeper than a neutral's where they print
  // it darker than their darkest neutral (on glossy paper purples and blues by up to 9 L*, browns and
  // greens by next to none). Black comes in for such a colour where it would for a neutral that much
  // lighter: its ramp starts where the colour inks run out at its own hue and chroma, not at the grey
  // axis's, so that a dark purple or blue does not print the black of its near-grey neighbours, under
  // which the colour inks cannot reach its chroma. How much deeper, on a polar grid of a* and b* (none on
  // the axis; a chroma the colour inks do not print keeps the figure of the chroma below it). PHOTO tables
  // on coated media only: BASE tables bring black in early by design, and plain paper's colour inks print
  // no colour much deeper than its grey.
  if (!uncoated && !base)
    for (int h = 0; h < kHues; ++h) {
      const double angle = 2 * std::acos(-1.0) * h / kHues;
      for (std::size_t ci = 1; ci < kDeepChroma.size(); ++ci) {
        const double a = kDeepChroma[ci] * std::cos(angle), b = kDeepChroma[ci] * std::sin(angle);
        auto reaches = [&](double l, Demand& from) {
          const Demand d = inverter.solve({l, a, b}, from);
          const Lab got = printed.lab(d);
          if (std::hypot(got.l - l, got.a - a, got.b - b) >= 0.5) return false;
          from = d;
          return true;
        };
        // Down from the light tones to a lightness the colour inks reach, then by bisection to the darkest.
        Demand from = {0.3, 0.3, 0.3, 0};
        double hi = -1;
        for (double l = 90; l > 0 && hi < 0; l -= 5)
          if (reaches(l, from)) hi = l;
        if (hi < 0) {  // nor any chroma beyond it
          for (std::size_t c = ci; c < kDeepChroma.size(); ++c)
            deeper[std::size_t(h) * kDeepChroma.size() + c] = deeper[std::size_t(h) * kDeepChroma.size() + ci - 1];
          break;
        }
        double& v = deeper[std::size_t(h) * kDeepChroma.size() + ci];
        double lo = 0;
        for (int i = 0; i < 10; ++i) {
          const double mid = (lo + hi) / 2;
          (reaches(mid, from) ? hi : lo) = mid;
        }
        v = std::max(0.0, darkestAt[0] - hi);
      }
    }
}

double BlackShade::ruleBlack(double share) const {
  if (coverageBlack && saturatedBlack && share >= 1) return saturated / 255.0;
  // Full black stays full black although the paper is covered some levels below it.
  if (!coverageBlack || share <= 0 || share >= 1) return share;
  const double want = blackShade[0] + share * (blackShade[255] - blackShade[0]);
  int k = 0;
  while (k < 255 && blackShade[std::size_t(k + 1)] > want) ++k;
  if (k == 255) return 1.0;
  const double a = blackShade[std::size_t(k)], b = blackShade[std::size_t(k + 1)];
  return (k + (a > b ? (a - want) / (a - b) : 1)) / 255;
}

// The other way: the share of full black's area a black level prints like.
double BlackShade::shareOf(double level) const {
  if (!coverageBlack) return level;
  const double at = std::clamp(level, 0.0, 1.0) * 255;
  const int k = std::min(254, int(at));
  const double shade = blackShade[std::size_t(k)] + (at - k) * (blackShade[std::size_t(k + 1)] - blackShade[std::size_t(k)]);
  return (blackShade[0] - shade) / (blackShade[0] - blackShade[255]);
}

double BlackShade::leastBlack(double l) const {
  constexpr double kRoom = 2.0;  // L* the colour inks keep in hand
  const double want = std::max(l - kRoom, darkestAt[kSteps]);
  if (darkestAt[0] <= want) return 0.0;
  int i = 1;
  while (i < kSteps && darkestAt[std::size_t(i)] > want) ++i;
  const double a = darkestAt[std::size_t(i - 1)], b = darkestAt[std::size_t(i)];
  return (i - 1 + (a > b ? (a - want) / (a - b) : 1)) / kSteps;
}

// The least black can rise steeply where more black leaves less room for the colour inks (on coated
// media at 720 x 720 it climbs from nothing to about 0.8 within 3 L* just below the darkest neutral of
// the colour inks alone); black comes in along a ramp that meets that step, starting some L* lighter, so
// that the colour inks it displaces change gently from node to node: BASE tables from 40 L* lighter,
// PHOTO tables, whose light tones print with colour inks alone, from 28. A shorter PHOTO ramp leaves
// black to climb a third of its range between two neighbouring grey nodes. On plain paper the colour
// inks alone print no neutral darker than about L* 50 under the limit, so a ramp that long would put
// black into the light tones (L* 75): there PHOTO black comes in over 10.
double BlackShade::shadowBlack(double l) const {
  const double kRamp = base ? 40 : uncoated ? 10 : 28;
  double most = 0;
  for (int i = 0; i <= 28; ++i) {
    const double up = kRamp * i / 28;
    most = std::max(most, shareOf(leastBlack(l - up)) * (1 - up / kRamp));
  }
  return ruleBlack(most);
}

double BlackShade::deeperAt(const Lab& aim) const {
  const LCh v = toLCh(aim);
  const double hAt = v.h / 360 * kHues;
  const int h0 = int(hAt) % kHues, h1 = (h0 + 1) % kHues;
  const double fh = hAt - std::floor(hAt);
  std::size_t ci = 0;
  while (ci + 2 < kDeepChroma.size() && kDeepChroma[ci + 1] < v.c) ++ci;
  const double fc = std::clamp((v.c - kDeepChroma[ci]) / (kDeepChroma[ci + 1] - kDeepChroma[ci]), 0.0, 1.0);
  auto at = [&](int h, std::size_t c) { return deeper[std::size_t(h) * kDeepChroma.size() + c]; };
  return (1 - fh) * ((1 - fc) * at(h0, ci) + fc * at(h0, ci + 1)) + fh * ((1 - fc) * at(h1, ci) + fc * at(h1, ci + 1));
}

}  // namespace colourgen
