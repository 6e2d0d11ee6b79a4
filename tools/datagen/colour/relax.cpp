#include "relax.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace colourgen {
namespace {

using printsim::Demand;
using colourmodel::Lab;

// Glossy paper's limit at 720 x 720: each step of black there pushes colour ink out under the limit, so the
// colour inks reach a dark warm aim only within a narrow band of black (dark skin's cell: 0.71-0.76), at
// the limit, where the model misses the print by 1-2 L* (the print lighter, less chroma; a colour ink's
// top interpolated between 192 and full). Each such node is solved for the colour its bytes print
// (kWarmShadowPasses prints, its aim moved by what each missed), and the regularised step holds it:
// lambda eased by kWarmShadowHold, and the step kept on the limit rather than scaled back under it
// (scaling every colour ink down took the magenta and yellow the node's chroma rests on, while the
// neighbours' mean, under less black, drew cyan in: dark skin's nodes printed 1.4-6.5 off their aims,
// the chart's patch 3.4, now 1.7). Which nodes, by weights rising and falling smoothly: their black, a warm hue (a*
// and b* above 0) and chroma from a near-grey's to a brown's (dark reds and greens keep their tables:
// held, their complementary ink fell by 40-60 levels, a darker red band in a hue sweep).
constexpr int kWarmShadowPasses = 6;
constexpr double kWarmShadowBlack[4] = {0.3, 0.4, 0.85, 0.95}, kWarmShadowHue = 4, kWarmShadowChroma[4] = {5, 10, 28, 40};
constexpr double kWarmShadowHold = 0.9;
// Nor a node whose solution for its print runs its least colour ink out (the dark reds and browns under
// black 0.76-0.84 lose all their cyan): held, it stood up to 60 levels of cyan below the lighter nodes of
// its line. A weight rising over this least ink.
constexpr double kWarmShadowLeastInk[2] = {10.0 / 255, 40.0 / 255};
// The passes that spread the hold over neighbouring nodes.
constexpr int kWarmShadowSpread = 2;
// The same tables hold a dark cool node whose black its lighter neighbours raised above what it asked for,
// half as far (lambda eased by kWarmShadowHold * kCoolShadowHold). Purple's main node (93,62,110) asks
// almost no black but holds 111 under its near-grey (93,110,110) at 121 (a line's black may rise by 12);
// its colour inks reach its aim up to 100, where yellow runs out, and under 111 miss it by 1.5 in the
// model, the print 1 L* lighter still, well under the ink limit (600 of 663). Magenta near full raised
// lambda twelvefold and the step drew its neighbours' yellow in (0 -> 55: printed b* -18.8 against
// -22.7, the chart's purple 3.5 off its 1440 x 720 print, which holds 68 and prints its aim). Held half
// way it keeps 40 (b* -19.9; the chart's purple 2.85 off); held fully, 2 (-20.5; 2.4 off), but the
// tables then stepped steeply 80-84 times against the 55 allowed. By weights: a cool aim the colour inks
// reach deeper than a neutral, the black it was raised by (levels) and its own black: from 0.45 of full
// its exact solution's yellow falls to nothing beside neighbours holding 100 or more ((93,62,93) at 0.65).
constexpr double kCoolShadowHold = 0.5, kCoolShadowHue[2] = {2, 6}, kCoolShadowAbove[2] = {4.0 / 255, 12.0 / 255};
constexpr double kCoolShadowBlack[2] = {0.45, 0.55};

// How often the nodes are relaxed toward their neighbours.
constexpr int kRelaxPasses = 24;
// How strongly a trusted node holds to its own solution against its neighbours' mean (coated media, and
// plain paper from 720 dpi across), and where that trust fades: the node's black (a share of full), its
// solution's miss of the aim (CIELAB units), the room left under the ink limit and how far its colour inks
// stand from their neighbours' mean (shares of one ink in full). PHOTO tables trust deeper into the black
// than BASE tables: their dark colours (dark skin, foliage) print their aims under up to about 0.7 of full
// black once their own solutions are let through, while BASE tables carry black earlier by design and,
// trusted as deep, their 720 x 720 and 1440 x 720 families part further on those colours.
constexpr double kTrust = 6;
constexpr double kTrustPhotoBlack[2] = {0.05, 0.5}, kTrustBaseBlack[2] = {0.05, 0.3};
constexpr double kTrustMiss[2] = {0.5, 2.0}, kTrustApart[2] = {0.02, 0.06};
constexpr double kTrustRoom = 0.3;
// Under super fine paper's lower limit: the second largest colour ink of a solution over which its trust
// fades. Dark reds and greens, two inks near full, hold a third ink (cyan under red) that rises as black
// falls away along the lighter nodes; trusted, it rose there by up to twice a relaxed table's step.
constexpr double kTrustTwoFull[2] = {0.7, 0.9};
// The share of its least trusted neighbour's shortfall a node takes (coated media, plain paper), and the
// passes that then spread the trust over neighbouring nodes. Plain paper takes the whole: with half, the
// trusted dark cyans below the cyan corner showed as a soft teal tongue below cyan in a hue sweep.
constexpr double kTrustErode = 0.5, kTrustErodePlain = 1;
constexpr int kTrustSpread = 2;
// Plain paper's PHOTO tables from 720 dpi across: a colourful node is trusted whatever its miss and room.
// Its aim lies outside the thin gamut, its solution sits at the ink limit (black by never-grows-lighter
// takes much of it), and relaxed alone its colour inks drifted toward the near-grey neighbours: red,
// green and purple printed greyer than the inks at their black allow. How colourful is the black's own
// chroma ramp, and a chroma well beyond the printer's corners at the hue (dark blues, which only black
// takes to their lightness) counts as grey from 0.9 of the corner's chroma (from 1.2, the dark cyans held
// below cyan showed as a darker blue cloud in a hue sweep). The trust fades under heavy black, where held
// nodes showed as darker blue and mauve clouds at the foot of a hue sweep. It fades over the darker aims
// too (L* 62 down to 48): held there, the dark magentas ran as an outlined crimson lobe into the sweep's
// dark band, where a relaxed table fades evenly into grey.
// The colourful trust is weighed lighter than a solution's (kColourfulTrust against kTrust) and smoothed on
// its own before it joins the rest: a node holds t / (1 + t) of its solution, 0.86 at kTrust's 6 until
// its trust has all but gone, so the held colours stood as a plateau with an edge where it ended (a
// crimson lobe under magenta, a darker green oval on plugin_i's plain paper) however smooth the field.
// At 2 they hold 0.67, and each node first takes its least trusted neighbour's trust and then kColourfulSmooth
// passes of the mean of itself and its neighbours' mean.
constexpr double kColourfulBlack[2] = {0.45, 0.8}, kColourfulLightness[2] = {48, 62};
constexpr double kColourfulTrust = 2;
constexpr int kColourfulSmooth = 6;
// The regularised relaxation (see Solve): lambda, the smoothness term's weight against the print's miss of
// its aim (CIELAB units squared against shares of one ink squared), and how many times over it rises (the
// third figure) between the two ends of each ramp: the node's black, its solution's miss of the aim and
// the node's largest colour ink.
// Plain paper's lambda is five times over: its aims lie further outside the gamut and its tables roughen
// sooner. Then the finite difference of the Jacobian and the most a colour ink moves in one pass.
constexpr double kRegulLambda = 200, kRegulPlainLambda = 1000;
// The black ramp, kRegulBlack, is in solve_state.h (SolveOptions' default starts it).
constexpr double kRegulMiss[3] = {1, 4, 10};
// Under super fine paper's limit the miss up to which a purple node held above the black it asked for reads
// its miss under that black from kRegulMiss's top (see missUnderAsked). Its lighter neighbours in green
// miss by 1.3-4.8 under the black they are held to: read under theirs wherever the ramp rises, they dropped
// their yellow (51 -> 12, 59 -> 3) while the next nodes in green kept 93-103, and the table took 5 steps
// steeper than the smoothness check allows (for purple on aim 4.95 against 5.11).
constexpr double kAskedMissTight = 6;
constexpr double kRegulFull[3] = {0.85, 1.0, 30};
// The yellow-pair ramp starts at kRegulYellowPairFrom (inverted_tables.cpp: the table's options set it).
// Dark browns (dark skin) spared it: their aims need magenta and yellow near 0.8 beside no cyan under
// 0.68-0.75 of black, and the ramp raised lambda nine- to fifteenfold, so that the step drew in their
// neighbours' cyan (0 -> 33-35) and dark skin's nodes printed up to 3.5 L* light and 6-7 a* and b* short
// (the chart's patch 4.95 off). Spared, cyan stays at 22-23 and the patch lands 3.6 off (purple, its
// nodes' neighbours moved, 5.05 -> 5.16 on aim). Which nodes: a warm aim of less chroma
// than a dark red's, under black from 0.6 (from lighter black the line's lighter nodes, holding 55-64
// cyan, stood more than 48 levels above a spared node's) to 0.76 (the dark reds and browns under
// 0.76-0.84, whose cyan runs out).
constexpr double kRegulYellowPairBrownChroma[2] = {28, 36}, kRegulYellowPairBrownBlack[4] = {0.6, 0.7, 0.76, 0.84};
// BASE tables' near-full ramp starts lower: along the cyan input under deep reds their rule's black falls
// away over a few nodes and cyan, held to the aim from 0.85, rose back by up to 32 levels toward red.
constexpr double kRegulBaseFullFrom = 0.7;
// The miss of a BASE node's solution (CIELAB units) over which the node keeps to the screened step (see
// Solve): the dark blues under the shadow's black miss by 20 to 55. A narrower ramp (from 4 or 8) split
// more neighbours between the two steps and roughened the deep reds' own inks.
constexpr double kRegulBaseMiss[2] = {16, 40};
constexpr double kRegulStep = 0.01, kRegulMostStep = 0.1;
// The black (of the node's own solution; in BASE tables what it holds over their rule's) over which the
// regularised step takes over from the screened one.
constexpr double kRegulFrom[2] = {0.2, 0.45};
// Plain paper's PHOTO tables: the regularised step holds every colourful node, whatever its black,
// and a node whose aim lies beyond the inks' reach is held to what its own solution prints (the nearest
// colour the solver found) rather than to the aim. Relaxed toward their neighbours alone (at 720 dpi across
// too: the trust fades beside every out-of-reach neighbour, and most of the purples and blues are), the
// purple nodes took 25-47 levels of yellow from the nodes toward grey and red where their solutions hold
// none, and printed b* -5 to -12 against aims of -16 to -27 (plugin_i's chart purple 9.7 off its aim at
// 720 x 720, 13.3 at 360 x 720; the solutions of its nodes meet their aims under the black they hold, or
// come within 4-5 where out of reach; held, 4.5 and 2.7 off). Which nodes, by the aim's chroma and
// lightness: the near-greys keep the screened step, and so do the light tones, where held nodes printed the
// chart's white patch at b* 7.7 (up to L* 95) and a light cyan wedge with a hard edge into the cyan corner
// in a hue sweep (up to L* 85; from 75 the sweep's light half prints as before). Held from 75 to 85 as
// well, plugin_i's 360 x 720 table printed bluish green 7.8 off its aim against 9.6 (13.8 relaxed).
// Held fully and at the plain lambda, the nodes out of reach followed their solutions' clipping from node
// to node: the tables stepped steeply up to 77 times (plugin_e's plain 720 x 720; plugin_i's 360 x 360 60)
// against the 55 the smoothness check allows. They are held half as far, all under three times the
// lambda (plugin_i's purple then 5.0 off at 720 x 720, its rows on aim 2.3, 2.8, 2.3 and 2.6).
// The chroma ramp, kPlainHoldChroma, is in relax.h (the clip reads it too).
constexpr double kPlainHoldLightness[2] = {60, 75};
constexpr double kPlainHoldOutOfReach = 0.5, kPlainHoldLambda = 3;

}  // namespace

void SetInkShades(const printsim::Characterisation& printed, std::array<std::array<double, 256>, 3>& shade) {
  constexpr int kShadeFrom = 224;
  const Lab paper = printed.lab(Demand{});
  for (int ink = 0; ink < colourmodel::kBlack; ++ink) {
    auto& s = shade[std::size_t(ink)];
    for (int v = 0; v < 256; ++v) {
      Demand d{};
      d[std::size_t(ink)] = v / 255.0;
      const Lab got = printed.lab(d);
      s[std::size_t(v)] = std::max(v ? s[std::size_t(v - 1)] : 0.0, std::hypot(got.l - paper.l, got.a - paper.a, got.b - paper.b));
    }
    const double from = s[kShadeFrom], span = s[255] - from;
    // An ink that prints nothing new above the top's start keeps the level scale there.
    for (int v = 0; v < 256; ++v)
      s[std::size_t(v)] = v <= kShadeFrom || span <= 0
                              ? v / 255.0
                              : (kShadeFrom + (255.0 - kShadeFrom) * (s[std::size_t(v)] - from) / span) / 255;
  }
}

void TrustSolutions(const SolveState& state, const std::vector<double>& colourful, RelaxInputs& relax) {
  const SolveOptions& options = state.options;
  const printsim::Characterisation& printed = state.printed;
  const double totalInk = options.totalInk;
  const std::vector<Demand>& exact = relax.exact;
  const std::vector<Lab>& modelAim = relax.modelAim;
  std::vector<double>& trust = relax.trust;
  auto fade = [](double v, double from, double to) { return 1 - Rise(v, from, to); };
  std::vector<double> colourfulTrust(options.trustColourful ? state.solved.size() : 0);
  for (int x = 0; x < kNodes; ++x)
    for (int y = 0; y < kNodes; ++y)
      for (int z = 0; z < kNodes; ++z) {
        const std::size_t at = index(x, y, z);
        const Demand& e = exact[at];
        const Lab got = printed.lab(e), aim = modelAim[at];
        const double miss = std::hypot(got.l - aim.l, got.a - aim.a, got.b - aim.b);
        const double room = totalInk - (e[0] + e[1] + e[2] + e[3]);
        // How far the solution stands apart from its neighbours' (the most of any colour ink): where the
        // solver jumped between mixes, or a node beside the cube's fixed corners aims elsewhere.
        Demand mean{};
        int n = 0;
        forNeighbours(x, y, z, [&](std::size_t q) {
          for (int i = 0; i < colourmodel::kBlack; ++i) mean[std::size_t(i)] += exact[q][std::size_t(i)];
          ++n;
        });
        double apart = 0;
        for (int i = 0; i < colourmodel::kBlack; ++i) apart = std::max(apart, std::fabs(e[std::size_t(i)] - mean[std::size_t(i)] / n));
        const double* trustBlack = options.base ? kTrustBaseBlack : kTrustPhotoBlack;
        // The second largest colour ink: two near full make a dark red, green or blue.
        double inks[3] = {e[0], e[1], e[2]};
        std::sort(inks, inks + 3);
        const double twoFull = options.fadeTwoFull ? fade(inks[1], kTrustTwoFull[0], kTrustTwoFull[1]) : 1.0;
        trust[at] = kTrust * twoFull * fade(e[colourmodel::kBlack], trustBlack[0], trustBlack[1]) *
                    fade(miss, kTrustMiss[0], kTrustMiss[1]) * (1 - fade(room, 0, kTrustRoom)) *
                    fade(apart, kTrustApart[0], kTrustApart[1]);
        if (options.trustColourful)
          colourfulTrust[at] = kColourfulTrust * colourful[at] * fade(e[colourmodel::kBlack], kColourfulBlack[0], kColourfulBlack[1]) *
                               Rise(aim.l, kColourfulLightness[0], kColourfulLightness[1]) * fade(apart, kTrustApart[0], kTrustApart[1]);
      }
  // A field over the nodes spread: first each node gives up `erode` of what it holds above its least
  // neighbour, then `passes` times takes the mean of itself and its neighbours' mean.
  auto spread = [&](std::vector<double>& field, int passes, double erode) {
    std::vector<double> next(field.size());
    for (int pass = 0; pass <= passes; ++pass) {
      for (int x = 0; x < kNodes; ++x)
        for (int y = 0; y < kNodes; ++y)
          for (int z = 0; z < kNodes; ++z) {
            const std::size_t at = index(x, y, z);
            double least = field[at], sum = 0;
            int n = 0;
            forNeighbours(x, y, z, [&](std::size_t q) {
              least = std::min(least, field[q]);
              sum += field[q];
              ++n;
            });
            next[at] = pass > 0 ? (field[at] + sum / n) / 2 : field[at] + erode * (least - field[at]);
          }
      field.swap(next);
    }
  };
  if (options.trustColourful) {
    spread(colourfulTrust, kColourfulSmooth, 1);
    for (std::size_t at = 0; at < trust.size(); ++at) trust[at] = std::max(trust[at], colourfulTrust[at]);
  }
  // Each node gives up part of what it holds above its least trusted neighbour, and the trust is then
  // spread: it changes gently from node to node, so that held and relaxed nodes blend without an edge.
  spread(trust, kTrustSpread, options.uncoated ? kTrustErodePlain : kTrustErode);
}

void Relax(SolveState& state, const RelaxInputs& in) {
  const SolveOptions& options = state.options;
  const printsim::Characterisation& printed = state.printed;
  const printsim::Inverter& inverter = state.inverter;
  const double totalInk = options.totalInk;
  const bool base = options.base, relaxByShade = options.relaxByShade;
  const int lowFace = state.lowFace, highFace = state.highFace;
  std::vector<Demand>& solved = state.solved;
  const std::vector<unsigned>& fixedInks = state.fixedInks;
  const std::vector<double>& ruleOf = state.ruleOf;
  const std::array<std::array<double, 256>, 3>& shade = in.shade;
  const std::vector<Lab>& modelAim = in.modelAim;
  const std::vector<double>& warmHold = in.warmHold;
  const std::vector<Demand>& exact = in.exact;
  const std::vector<double>& trust = in.trust;
  const std::vector<Lab>& aims = in.aims;
  const std::vector<double>& missed = in.missed, &outOfReach = in.outOfReach;
  auto toShade = [&shade](int ink, double level) {
    const double at = std::clamp(level, 0.0, 1.0) * 255;
    const int k = std::min(254, int(at));
    const auto& s = shade[std::size_t(ink)];
    return s[std::size_t(k)] + (at - k) * (s[std::size_t(k + 1)] - s[std::size_t(k)]);
  };
  auto fromShade = [&shade](int ink, double want) {  // the least level that prints that shade
    const auto& s = shade[std::size_t(ink)];
    if (want <= 0) return 0.0;
    const int k = int(std::lower_bound(s.begin(), s.end(), want) - s.begin());
    if (k == 0) return 0.0;
    if (k > 255) return 1.0;
    const double a = s[std::size_t(k - 1)], b = s[std::size_t(k)];
    return (k - 1 + (b > a ? (want - a) / (b - a) : 1)) / 255;
  };
  // How far a node is a dark brown the yellow-pair ramp spares (see kRegulYellowPairBrown).
  auto brownShadow = [](const Demand& d, const Lab& aim) {
    const double k = d[colourmodel::kBlack];
    return Rise(k, kRegulYellowPairBrownBlack[0], kRegulYellowPairBrownBlack[1]) * (1 - Rise(k, kRegulYellowPairBrownBlack[2], kRegulYellowPairBrownBlack[3])) *
           Rise(aim.a, 0, kWarmShadowHue) * Rise(aim.b, 0, kWarmShadowHue) *
           (1 - Rise(std::hypot(aim.a, aim.b), kRegulYellowPairBrownChroma[0], kRegulYellowPairBrownChroma[1]));
  };
  // The regularised relaxation (PHOTO tables on coated media, BASE tables on coated media whose limit
  // leaves room, and plain and fine paper at 360 dpi across): each pass takes one damped Gauss-Newton step
  // on a node's colour inks (black held) toward the least of
  //   |print - aim|^2 + lambda |inks - neighbours' mean|^2,
  // linearised at the node. Where the colour inks move the print the node holds its aim; where black
  // carries the shade they barely move it, the smoothness term rules and the node follows its neighbours.
  // The trust fades by black and cut dark colours (dark skin, purple, blue) off from their aims; this step
  // takes over from the screened one as the node's own solution carries black. In the light tones the
  // screened step stays: held there, aims along the gamut's surface printed a hard-edged cyan ridge in a
  // hue sweep. Lambda rises where holding the aim roughens the table: under heavy black (the darkest
  // near-greys, whose neighbours' aims lie chroma apart over inks that barely move them; a hundred times
  // over left an edge where the colours meet the dark band), where the solution misses its aim (outside
  // the gamut the aim's pull never ends and the node runs to the ink's end) and where a colour ink is near
  // full (dark reds and greens, whose two saturated inks leave the third to rise where black falls away).
  // `hold`: how far the node is held (see kWarmShadowHold).
  auto regularised = [&](Demand d, const Lab& aim, double miss, unsigned fixed, const Demand& sum, int n, double hold) {
    const double lambda = (options.holdColours ? kPlainHoldLambda : 1.0) * (1 - kWarmShadowHold * hold) * (options.uncoated ? kRegulPlainLambda : kRegulLambda) * (1 + kRegulBlack[2] * Rise(d[colourmodel::kBlack], options.regulBlackFrom, kRegulBlack[1])) *
                          (1 + kRegulMiss[2] * Rise(miss, kRegulMiss[0], kRegulMiss[1])) *
                          (1 + kRegulFull[2] * std::max(Rise(std::max({d[0], d[1], d[2]}), base ? kRegulBaseFullFrom : kRegulFull[0], kRegulFull[1]),
                                                        options.regulYellowPairFrom > 0
                                                            ? Rise(std::min(d[2], std::max(d[0], d[1])), options.regulYellowPairFrom, kRegulFull[1]) * (1 - brownShadow(d, aim))
                                                            : 0.0));
    const Lab got = printed.lab(d);
    const double r[3] = {aim.l - got.l, aim.a - got.a, aim.b - got.b};
    double jac[3][3] = {};  // jac[k][i]: CIELAB component k per unit of colour ink i
    for (int i = 0; i < 3; ++i) {
      if (fixed >> i & 1) continue;
      const double h = d[std::size_t(i)] + kRegulStep <= 1 ? kRegulStep : -kRegulStep;
      Demand e = d;
      e[std::size_t(i)] += h;
      const Lab g = printed.lab(e);
      jac[0][i] = (g.l - got.l) / h, jac[1][i] = (g.a - got.a) / h, jac[2][i] = (g.b - got.b) / h;
    }
    double a[3][4] = {};
    for (int i = 0; i < 3; ++i) {
      if (fixed >> i & 1) {
        a[i][i] = 1;
        continue;
      }
      for (int j = 0; j < 3; ++j)
        if (!(fixed >> j & 1)) a[i][j] = jac[0][i] * jac[0][j] + jac[1][i] * jac[1][j] + jac[2][i] * jac[2][j];
      a[i][i] += lambda;
      a[i][3] = jac[0][i] * r[0] + jac[1][i] * r[1] + jac[2][i] * r[2] + lambda * (sum[std::size_t(i)] / n - d[std::size_t(i)]);
    }
    // Gaussian elimination; the system is symmetric and positive definite.
    auto solve3 = [](double m[3][4]) {
      for (int c = 0; c < 3; ++c)
        for (int r2 = c + 1; r2 < 3; ++r2) {
          const double f = m[r2][c] / m[c][c];
          for (int k = c; k < 4; ++k) m[r2][k] -= f * m[c][k];
        }
      std::array<double, 3> x{};
      for (int c = 2; c >= 0; --c) {
        double v = m[c][3];
        for (int k = c + 1; k < 3; ++k) v -= m[c][k] * x[std::size_t(k)];
        x[std::size_t(c)] = v / m[c][c];
      }
      return x;
    };
    double ones[3][4];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) ones[i][j] = a[i][j];
      ones[i][3] = fixed >> i & 1 ? 0.0 : 1.0;
    }
    std::array<double, 3> step = solve3(a);
    // A held node's step past the limit is taken on it: the least of the same sum whose colour inks add up
    // to the room left (a Lagrange multiplier on their total), as far as the node is held.
    const double room = totalInk - (d[0] + d[1] + d[2] + d[3]);
    if (hold > 0 && step[0] + step[1] + step[2] > room) {
      const std::array<double, 3> w = solve3(ones);
      const double mu = (step[0] + step[1] + step[2] - room) / (w[0] + w[1] + w[2]);
      for (int i = 0; i < 3; ++i) step[std::size_t(i)] -= hold * mu * w[std::size_t(i)];
    }
    for (int i = 0; i < 3; ++i) d[std::size_t(i)] += std::clamp(step[std::size_t(i)], -kRegulMostStep, kRegulMostStep);
    return inverter.limit(d);
  };
  for (int pass = 0; pass < kRelaxPasses; ++pass)
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const std::size_t at = (std::size_t(x) * kNodes + std::size_t(y)) * kNodes + std::size_t(z);
          auto corner = [&](int v) { return v <= lowFace || v >= highFace; };
          if ((x == y && y == z) || (corner(x) && corner(y) && corner(z))) continue;
          Demand mean{}, inkMean{};
          int n = 0;
          forNeighbours(x, y, z, [&](std::size_t q) {
            const Demand& o = solved[q];
            for (int i = 0; i < colourmodel::kInkCount; ++i) {
              mean[std::size_t(i)] += relaxByShade && i != colourmodel::kBlack ? toShade(i, o[std::size_t(i)]) : o[std::size_t(i)];
              inkMean[std::size_t(i)] += o[std::size_t(i)];
            }
            ++n;
          });
          Demand& d = solved[at];
          auto relaxed = [&](int i) {
            return relaxByShade ? fromShade(i, (toShade(i, d[std::size_t(i)]) + mean[std::size_t(i)] / n) / 2)
                   : trust.empty()
                       ? (d[std::size_t(i)] + mean[std::size_t(i)] / n) / 2
                       : (d[std::size_t(i)] + (trust[at] * exact[at][std::size_t(i)] + mean[std::size_t(i)] / n) / (1 + trust[at])) / 2;
          };
          if (options.regularise) {
            const Demand held = regularised(d, aims[at], missed[at], fixedInks[at], inkMean, n, warmHold[at]);
            // BASE tables carry black early by their rule: gated by their own black, the step took over from
            // black to deep red, where cyan rose back by up to 36 levels as the rule's black fell away, and
            // beside the dark grey nodes, whose yellow then dipped below their neighbours'. Only the black
            // above the rule (dark colours raised toward the shadow's black) hands the node over there.
            const double k = exact[at][colourmodel::kBlack] - (base ? ruleOf[at] : 0.0);
            // Plain paper's PHOTO tables hold their colourful nodes, the aims out of reach moved to
            // their solutions' print (see kPlainHoldChroma): held to such an aim itself, the pull never ends,
            // and it drew dark blues and magentas into the dark band as edged patches. BASE tables hand
            // over only nodes whose solutions come within reach of their aims: the dark blues, under the
            // shadow's black and at the ink limit, were drawn to their aims' lightness wherever black left
            // the colour inks room, and the black-to-blue ramp swung through a darker violet band.
            // Fine paper at 360 dpi across holds only nodes whose solutions meet their aims.
            const double off = options.uncoated ? Rise(missed[at], kRegulMiss[0], kRegulMiss[1])
                               : base           ? Rise(missed[at], kRegulBaseMiss[0], kRegulBaseMiss[1])
                                                : 0.0;
            const double g = options.holdColours ? Rise(std::hypot(modelAim[at].a, modelAim[at].b), kPlainHoldChroma[0], kPlainHoldChroma[1]) *
                                                       (1 - Rise(modelAim[at].l, kPlainHoldLightness[0], kPlainHoldLightness[1])) *
                                                       (1 - kPlainHoldOutOfReach * outOfReach[at])
                                                 : Rise(k, kRegulFrom[0], kRegulFrom[1]) * (1 - off);
            Demand next = d;
            for (int i = 0; i < colourmodel::kBlack; ++i)
              if (!(fixedInks[at] >> i & 1)) next[std::size_t(i)] = g * held[std::size_t(i)] + (1 - g) * relaxed(i);
            d = inverter.limit(next);
            continue;
          }
          for (int i = 0; i < colourmodel::kInkCount; ++i)
            if (!(fixedInks[at] >> i & 1) && i != colourmodel::kBlack) d[std::size_t(i)] = relaxed(i);
          d = inverter.limit(d);
        }
}

void HoldWarmShadows(SolveState& state, const Aims& aimed, const BlackShade& shadow, const BlackInputs& blacks,
                     RelaxInputs& relax) {
  const SolveOptions& options = state.options;
  const printsim::Characterisation& printed = state.printed;
  const printsim::Inverter& inverter = state.inverter;
  const double totalInk = options.totalInk;
  const std::vector<Lab>& lab = aimed.lab;
  const GamutMap& map = aimed.map;
  const std::vector<double>& asked = blacks.asked;
  std::vector<Demand>& solved = state.solved;
  const std::vector<unsigned>& fixedInks = state.fixedInks;
  auto printOf = [&state](const Demand& d) { return state.printOf(d); };
  std::vector<Lab>& modelAim = relax.modelAim;
  modelAim.resize(solved.size());
  for (std::size_t at = 0; at < solved.size(); ++at) modelAim[at] = map(lab[at]);
  std::vector<double>& warmHold = relax.warmHold;
  warmHold.resize(solved.size());
  if (options.printedWarmShadows) {
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const std::size_t at = index(x, y, z);
          const double k = solved[at][colourmodel::kBlack];
          const Lab target = modelAim[at];
          const double chroma = std::hypot(target.a, target.b);
          double w = Rise(k, kWarmShadowBlack[0], kWarmShadowBlack[1]) * (1 - Rise(k, kWarmShadowBlack[2], kWarmShadowBlack[3])) *
                     Rise(target.a, 0, kWarmShadowHue) * Rise(target.b, 0, kWarmShadowHue) *
                     Rise(chroma, kWarmShadowChroma[0], kWarmShadowChroma[1]) * (1 - Rise(chroma, kWarmShadowChroma[2], kWarmShadowChroma[3]));
          if (fixedInks[at] || w <= 0) continue;
          Lab aim = target;
          Demand d = solved[at], best = d;
          Lab shift{};  // the model's colour less the print's, for the best bytes
          double bestErr = 1e9;
          for (int pass = 0; pass < kWarmShadowPasses; ++pass) {
            const Lab got = printOf(d), model = printed.lab(d);
            const double err = std::hypot(got.l - target.l, got.a - target.a, got.b - target.b);
            if (err < bestErr) best = d, bestErr = err, shift = {model.l - got.l, model.a - got.a, model.b - got.b};
            if (err < 0.25) break;
            aim = {aim.l - (got.l - target.l), aim.a - (got.a - target.a), aim.b - (got.b - target.b)};
            d = inverter.solve(aim, d, fixedInks[at]);
          }
          w *= Rise(std::min({best[0], best[1], best[2]}), kWarmShadowLeastInk[0], kWarmShadowLeastInk[1]);
          if (w <= 0) continue;
          modelAim[at] = {target.l + w * shift.l, target.a + w * shift.a, target.b + w * shift.b};
          solved[at] = w < 1 ? inverter.solve(modelAim[at], solved[at], fixedInks[at]) : best;
          warmHold[at] = w;
        }
    // Dark cool nodes held above the black they asked for (see kCoolShadowHold), under the roomier limits.
    for (std::size_t at = 0; totalInk >= kRegulRoomyLimit && at < solved.size(); ++at) {
      const Lab target = modelAim[at];
      const double k = solved[at][colourmodel::kBlack];
      const double w = kCoolShadowHold * (1 - Rise(k, kCoolShadowBlack[0], kCoolShadowBlack[1])) *
                       Rise(-target.b, kCoolShadowHue[0], kCoolShadowHue[1]) *
                       Rise(k - asked[at], kCoolShadowAbove[0], kCoolShadowAbove[1]) *
                       Rise(shadow.deeperAt(target), kBlackFallDeep[0], kBlackFallDeep[1]);
      if (!fixedInks[at]) warmHold[at] = std::max(warmHold[at], w);
    }
    std::vector<double> next(warmHold.size());
    for (int pass = 0; pass < kWarmShadowSpread; ++pass) {
      for (int x = 0; x < kNodes; ++x)
        for (int y = 0; y < kNodes; ++y)
          for (int z = 0; z < kNodes; ++z) {
            double sum = 0;
            int n = 0;
            forNeighbours(x, y, z, [&](std::size_t q) {
              sum += warmHold[q];
              ++n;
            });
            next[index(x, y, z)] = (warmHold[index(x, y, z)] + sum / n) / 2;
          }
      warmHold.swap(next);
    }
  }
}

void RegularisedAims(const SolveState& state, const BlackInputs& blacks, RelaxInputs& relax) {
  const SolveOptions& options = state.options;
  const printsim::Characterisation& printed = state.printed;
  const printsim::Inverter& inverter = state.inverter;
  const double totalInk = options.totalInk;
  const bool deepColours = blacks.deepColours;
  const std::vector<double>& asked = blacks.asked, &fall = blacks.fall;
  const std::vector<Demand>& solved = state.solved;
  const std::vector<unsigned>& fixedInks = state.fixedInks;
  const std::vector<Lab>& modelAim = relax.modelAim;
  // In PHOTO tables on coated media at 360 dpi across a dark purple misses its aim because the black of its
  // near-grey neighbours holds it above its own (purple's main node, (93,62,110): 2.1 off under 0.44 of full
  // black, on its aim under the 0.39 it asked for), not because the aim lies outside the inks' reach. Read
  // as out of reach, its lambda rose fourfold and the relaxation drew in its neighbours' yellow (0 -> 47;
  // printed b* -15 against -22). There a node's miss is the lesser of its solution's and that of a solution
  // under the black it asked for. The same holds glossy and matte paper's 720 x 720 PHOTO tables, where
  // purple's main node reaches its aim under the black it asked for and misses it by 1.5 under 111, the
  // black of its near-grey neighbours (see kCoolShadowHold).
  // Under super fine paper's limit the same holds purple's nodes (held 0.58-0.75 of full black, 6-14 off;
  // within 0-2 under the little they asked for; printed b* -11 against -22), as far as they may fall (see
  // kBlackFallTight) and over a miss from the top of kRegulMiss's ramp (see kAskedMissTight).
  const bool roomyPrinted = options.printedWarmShadows && totalInk >= kRegulRoomyLimit;
  const bool tightAsked = deepColours && totalInk < kBlackFallLimit;
  const bool missUnderAsked = (options.floorGreyBlack || roomyPrinted || tightAsked) && !options.base && !options.uncoated;
  auto askedShare = [&](std::size_t at, double miss) {
    return tightAsked ? fall[at] / kBlackFallTight * Rise(miss, kRegulMiss[1], kAskedMissTight) : 1.0;
  };
  std::vector<Lab>& aims = relax.aims;
  std::vector<double>& missed = relax.missed, &outOfReach = relax.outOfReach;
  if (options.regularise)
    for (std::size_t at = 0; at < solved.size(); ++at) {
      const Lab aim = modelAim[at], got = printed.lab(solved[at]);
      aims.push_back(aim);
      double miss = std::hypot(got.l - aim.l, got.a - aim.a, got.b - aim.b);
      if (missUnderAsked && miss > kRegulMiss[0] && asked[at] < solved[at][colourmodel::kBlack]) {
        Demand own = solved[at];
        own[colourmodel::kBlack] = asked[at];
        const Lab reached = printed.lab(inverter.solve(aim, own, fixedInks[at]));
        miss -= askedShare(at, miss) * std::max(0.0, miss - std::hypot(reached.l - aim.l, reached.a - aim.a, reached.b - aim.b));
      }
      if (options.holdColours) {
        const double w = Rise(miss, kRegulMiss[0], kRegulMiss[1]);
        aims.back() = {aim.l + w * (got.l - aim.l), aim.a + w * (got.a - aim.a), aim.b + w * (got.b - aim.b)};
        outOfReach.push_back(w);
        miss = 0;
      }
      missed.push_back(miss);
    }
}

}  // namespace colourgen
