#include "node_black.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace colourgen {
namespace {

using printsim::Demand;
using colourmodel::Lab;

double CornerChroma(const Cusps& corners, double h) { return AtCorners(corners, h, &LCh::c); }

// Black by the table's rule, from the grey component of the input (the least of the three complements):
// nothing up to a start, then rising to full black at sRGB black. PHOTO tables start late, so that light
// and middle tones print with colour inks alone; BASE tables earlier. Plain paper takes so little ink
// that its darker tones need black sooner.
double BlackRule(double grey, bool base, bool uncoated) {
  const double start = base ? (uncoated ? 0.20 : 0.25) : (uncoated ? 0.40 : 0.55);
  const double power = base ? 1.1 : 1.5;
  const double t = std::clamp((grey - start) / (1 - start), 0.0, 1.0);
  return std::pow(t, power);
}

// The same for a colour the colour inks print deeper than their darkest neutral (purples, blues) in the
// tables whose solutions the relaxation trusts: a node with little black keeps its own solution there, while
// under the near-grey share of the shadow's black (0.3 to 0.7 of full) the colour inks cannot reach a dark
// purple's or blue's chroma and the node prints greyer and lighter. They take over by the time the colour
// inks reach a full L* deeper than the neutral. Browns and greens reach no deeper and keep the grey's range:
// given less, they fall to the black their lighter grey nodes hold, under which the colour inks print them
// lighter than their aims.
constexpr double kDeepGreyChroma = 4, kDeepColourfulChroma = 24, kDeepFull = 1;
// Under the roomier limits a cool node beside the axis whose colour inks reach deeper than a neutral (the
// near-grey (93,110,110) of purple's lines among them) is held below its lightest input's grey node and
// falls that far below its lighter neighbours: at 720 x 720 the colour inks under black between 0.3 and 0.7
// print no neutral darker than L* 40-43, so the grey axis keeps 0.5 of black at grey 110 and purple
// inherited it (0.46; it reaches its aim under 0.40). Glossy and matte paper's 720 x 720 tables (see
// kWarmShadowPasses) let it fall a level further than the rest: purple's main node 111 -> 110 and the
// relaxation around it give the chart's purple 2.85 -> 2.67 off its 1440 x 720 print, foliage 1.99 -> 1.70.
// At 9 levels plugin_a's glossy table stepped steeply 61 times against the 55 its smoothness check allows
// (at 10, 62): from 106 down purple's node stands a steep black step below (93,62,93), which holds 182
// under grey 93. At 360 dpi across as well: there purple's main node (93,62,110) asks
// 0.39 of full black and reaches its aim up to 0.39; held by its near-greys at grey 110's 0.51 it took
// 0.47, and their fall lets it down to 0.44. There the fall comes in with the black of the near-grey's grey
// node (shares of full): in the shadow, not in the middle tones, where it lowered the dark cyans' black by
// 11 levels below grey 144's 0.11 and the chart's cyan printed a b* bluer.
constexpr double kCoolNearGreyFall = 7.0 / 255, kCoolNearGreyFallPrinted = 8.0 / 255, kCoolNearGreyFallShadow[2] = {0.15, 0.35};
// Under super fine paper's limit the cool near-greys fall too, as far as they are capped (see
// kNearGreyCapTightCool), but only those of the grey nodes from input 93 to 162: purple's near-grey
// (93,110,110), held at grey 110's 159, held its main node at 148 (a line's black may rise by 12), where
// its aim is reached up to 102. Falling 10 levels, the chart's purple prints 4.93 -> 4.69 off its colour
// (on aim 5.16 -> 4.93). At 11 levels 4.49 (on aim 4.75), but super fine's table on plugin_e, f and h
// stepped steeply 56 times against the 55 allowed. Falling below every grey node it stepped steeply 14
// times more (68 on plugin_a), in the colour inks of the dark near-greys below grey 93.
constexpr double kCoolNearGreyFallTight = 10.0 / 255;
constexpr int kCoolNearGreyTightNodes[2] = {7, 11};
// Under the same limits a warm node's shadow black can fall where its colour inks reach no colour of its
// aim's (glossy 720 x 720: dark skin's cell (127, 77-93, 62-77) under 0.58 of black missed its aims by
// 1-2.5, reached under 0.62; (110,93,77) under 0.65 by 2.6, reached under 0.71): such a node takes the
// least more black, up to kLiftMost, under which they do (kLiftMiss, CIELAB units). Not beside the axis,
// where the chart's near-greys moved with it, nor in the light tones.
// Under super fine paper's limit the colour inks reach a dark warm aim only within a narrow band of black,
// and the shadow ramp set dark skin's nodes just past it (0.77 where its aim is reached under 0.73-0.75,
// 0.68 against 0.64-0.67): there a node takes the nearest black either way, falling at most kLiftFallTight
// (where no black down to kWarmShadowFall less lets its bytes, solved for their print, reach it).
// Off its aim by as little as that, the relaxation weighed its neighbours up to six times over its own
// solution and drew their cyan in (on aim 6.8 -> 6.2).
constexpr double kLiftMost = 25.0 / 255, kLiftMiss = 0.5, kLiftFrom = 0.3, kLiftFallTight = 12.0 / 255;
// Under super fine paper's limit the near-greys' cap (see below) holds the cool ones alone, by how far their
// aim's b* lies below 0: capped, the warm near-greys beside dark skin moved its nodes' neighbours and drew it
// off its aim (6.8 -> 7.2). The near-greys beside purple's nodes lie within 2 to 5 b* below the axis.
constexpr double kNearGreyCapTightCool[2] = {0, 2};
// The tables whose dark warm nodes are solved for their print (printedWarmShadows; see kWarmShadowPasses,
// relax.cpp):
// There a warm node that misses its aim under the shadow ramp's black takes the least black, up to
// kWarmShadowFall less, under which its bytes solved for their print land within kWarmShadowPrintMiss of
// it (dark skin's (110,77,62): 194, where its colour inks meet the aim with no cyan at all while its
// neighbours under 181-183 hold 83-94; it now takes 184, and cyan along its red line no longer dips).
constexpr double kWarmShadowFall = 16.0 / 255, kWarmShadowPrintMiss = 1.25;
// Where a chroma beyond the printer's corners at the hue counts as grey to the colourful trust (see
// kColourfulTrust, relax.cpp).
constexpr double kColourfulBeyondCorner[2] = {0.9, 1.3};

// Each node raised to the most black any lighter node on its grid lines holds, less its fall: against
// every lighter node of the line, not only the next, so that falls do not add up along a line.
void neverGrowsLighter(const SolveState& state, std::vector<double>& k, const std::vector<double>& falls) {
  for (int x = kNodes - 1; x >= 0; --x)
    for (int y = kNodes - 1; y >= 0; --y)
      for (int z = kNodes - 1; z >= 0; --z) {
        if (state.fixedOf(x, y, z)) continue;
        double& v = k[index(x, y, z)];
        const double f = falls[index(x, y, z)];
        for (int i = x + 1; i < kNodes; ++i) v = std::max(v, k[index(i, y, z)] - f);
        for (int i = y + 1; i < kNodes; ++i) v = std::max(v, k[index(x, i, z)] - f);
        for (int i = z + 1; i < kNodes; ++i) v = std::max(v, k[index(x, y, i)] - f);
      }
}

}  // namespace

BlackInputs ChooseBlack(SolveState& state, const BlackShade& shadow, const Aims& aimed) {
  const SolveOptions& options = state.options;
  const printsim::Characterisation& printed = state.printed;
  const printsim::Inverter& inverter = state.inverter;
  const double totalInk = options.totalInk;
  const bool base = options.base, uncoated = options.uncoated, floorGreyBlack = options.floorGreyBlack;
  const double darkestL = shadow.darkestL;
  const std::vector<Lab>& lab = aimed.lab;
  const Cusps& printer = aimed.printer;
  const GamutMap& map = aimed.map;
  auto input = [&state](int node) { return state.input(node); };
  auto fixedOf = [&state](int x, int y, int z) { return state.fixedOf(x, y, z); };
  auto printOf = [&state](const Demand& d) { return state.printOf(d); };
  // Purples and blues give way from a lower chroma in PHOTO tables on coated media whose solutions the
  // relaxation trusts, from 720 dpi across: at 360 the grey pass raises the shadow grey nodes far, and the
  // off-axis nodes that take the whole shadow black are what keeps black from stepping by 90 levels
  // between two grey nodes' lines.
  const bool deepColours = !base && !uncoated && !floorGreyBlack && options.trustSolutions;
  std::vector<double>& black = state.black;
  black.resize(state.solved.size());
  std::vector<double> colourful(state.solved.size());
  std::vector<double>& ruleOf = state.ruleOf;
  for (int x = 0; x < kNodes; ++x)
    for (int y = 0; y < kNodes; ++y)
      for (int z = 0; z < kNodes; ++z) {
        if (fixedOf(x, y, z)) continue;
        const std::size_t at = index(x, y, z);
        const double c = 1 - input(x) / 255.0, m = 1 - input(y) / 255.0, ye = 1 - input(z) / 255.0;
        const double most = std::max({c, m, ye});
        const Lab aim = map(lab[at]);
        const double deep = deepColours ? std::clamp(shadow.deeperAt(aim) / kDeepFull, 0.0, 1.0) : 0.0;
        const double greyChroma = kGreyChroma + deep * (kDeepGreyChroma - kGreyChroma);
        const double colourfulChroma = options.colourfulChroma + deep * (kDeepColourfulChroma - options.colourfulChroma);
        const double u = std::min(std::clamp((std::min({c, m, ye}) / most - 0.35) / 0.4, 0.0, 1.0),
                                  std::clamp((colourfulChroma - std::hypot(aim.a, aim.b)) / (colourfulChroma - greyChroma), 0.0, 1.0));
        ruleOf[at] = shadow.ruleBlack(BlackRule(std::min({c, m, ye}), base, uncoated));
        if (options.trustColourful)
          colourful[at] = 1 - std::max(Rise(u, 0, 1), Rise(std::hypot(aim.a, aim.b) / CornerChroma(printer, toLCh(aim).h),
                                                          kColourfulBeyondCorner[0], kColourfulBeyondCorner[1]));
        black[at] = std::max(ruleOf[at], Rise(u, 0, 1) * shadow.shadowBlack(aim.l + shadow.deeperAt(aim)));
      }
  // The black each node asked for itself, before its lighter neighbours held it higher (see missUnderAsked).
  const std::vector<double> asked = black;
  // How far below the black of the nodes lighter along its grid lines each node's may fall (see kBlackFall).
  // The same tables hold their near-greys' black to their grey node (below).
  const bool capNearGreys = !base && !uncoated && options.trustSolutions && (!floorGreyBlack || totalInk >= kBlackFallLimit);
  std::vector<double> fall(state.solved.size());
  if (capNearGreys)
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          if (x == y && y == z) continue;
          const Lab aim = map(lab[index(x, y, z)]);
          double share = Rise(shadow.deeperAt(aim), kBlackFallDeep[0], kBlackFallDeep[1]);
          if (totalInk < kBlackFallLimit)
            share *= Rise(-aim.b, kBlackFallTightCool[0], kBlackFallTightCool[1]) *
                     Rise(aim.l - darkestL, kBlackFallTightAbove[0], kBlackFallTightAbove[1]);
          fall[index(x, y, z)] = (totalInk < kBlackFallLimit ? kBlackFallTight : kBlackFall) * share;
        }
  // Where the colour inks reach deeper than a neutral, a node's own black is held to its lightest input's
  // grey node: beside the axis the shadow ramp asked more of a near-grey than that grey node holds (glossy
  // 720 x 720: (93,110,110) 132 against 125), and the purples darker along its lines inherited it. Under
  // the roomier limits a cool one is held below it and falls as far (see kCoolNearGreyFall); warm ones keep
  // it, or dark skin's nodes drop into the black where their aim is out of reach. By how much of the way
  // each node is held (see kNearGreyCapTightCool). At 360 dpi across, where purples and blues keep the
  // grey's share of the shadow's black, the same holds the bluish near-greys and dark cyan-blues whose
  // black the purples and blues inherit (glossy 360 x 720: (77,110,144) asked 0.35 of full black, grey 144
  // holds 0.11). There the cool nodes the colour inks reach no deeper are held too: the dark cyans lighter
  // along a blue's lines then held its black ((47,127,144) 0.19). The black they asked for is kept, for the
  // grey pass may raise the shadow grey nodes too far for the cap (see below). The cool ones fall there too.
  std::vector<double> capped(state.solved.size()), uncapped = black;
  if (capNearGreys)
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const std::size_t at = index(x, y, z);
          const int g = std::max({x, y, z});
          const Lab aim = map(lab[at]);
          if (g + 1 < kNodes && std::min({x, y, z}) < g && !fixedOf(x, y, z) && (shadow.deeperAt(aim) > 0 || (floorGreyBlack && aim.b < 0))) {
            const bool roomy = totalInk >= kBlackFallLimit, cool = roomy && (deepColours || floorGreyBlack) && aim.b < 0;
            capped[at] = roomy ? 1 : Rise(-aim.b, kNearGreyCapTightCool[0], kNearGreyCapTightCool[1]);
            if (cool)
              fall[at] = std::max(fall[at], (options.printedWarmShadows ? kCoolNearGreyFallPrinted : kCoolNearGreyFall) * (deepColours ? 1.0 : Rise(black[index(g, g, g)], kCoolNearGreyFallShadow[0], kCoolNearGreyFallShadow[1])));
            const bool coolTight = !roomy && deepColours && aim.b < 0 && g >= kCoolNearGreyTightNodes[0] && g <= kCoolNearGreyTightNodes[1];
            if (coolTight) fall[at] = std::max(fall[at], kCoolNearGreyFallTight * capped[at]);
            const double held = std::max(ruleOf[at], std::min(black[at], black[index(g, g, g)] - (cool || coolTight ? fall[at] : 0.0)));
            black[at] = capped[at] >= 1 ? held : black[at] + capped[at] * (held - black[at]);
          }
        }
  neverGrowsLighter(state, black, fall);
  if (floorGreyBlack) neverGrowsLighter(state, uncapped, fall);
  // A warm node whose black leaves its aim out of the colour inks' reach takes a little more (kLiftMost), or
  // under the tight limit the nearest black that reaches it (kLiftFallTight). Black never growing lighter
  // may raise it again.
  if (deepColours) {
    const double mostFall = totalInk < kBlackFallLimit ? kLiftFallTight : 0.0;
    bool lifted = false;
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const std::size_t at = index(x, y, z);
          if (fixedOf(x, y, z) || std::max({x, y, z}) - std::min({x, y, z}) < 2 || black[at] < kLiftFrom || black[at] >= 0.95) continue;
          const Lab aim = map(lab[at]);
          if (aim.b < 0) continue;
          const Demand from = {1 - input(x) / 255.0, 1 - input(y) / 255.0, 1 - input(z) / 255.0, 0};
          auto reaches = [&](double k) {
            Demand start = from;
            start[colourmodel::kBlack] = k;
            const Lab got = printed.lab(inverter.solve(aim, start));
            return std::hypot(got.l - aim.l, got.a - aim.a, got.b - aim.b) < kLiftMiss;
          };
          if (reaches(black[at])) continue;
          // Whether the node's bytes, solved for what they print under black k, reach its aim in print.
          auto printReaches = [&](double k) {
            Demand start = from;
            start[colourmodel::kBlack] = k;
            Demand d = inverter.solve(aim, start);
            Lab want = aim, got{};
            for (int pass = 0; pass < 2; ++pass) {
              got = printOf(d);
              want = {want.l - (got.l - aim.l), want.a - (got.a - aim.a), want.b - (got.b - aim.b)};
              d = inverter.solve(want, d);
            }
            got = printOf(d);
            return std::hypot(got.l - aim.l, got.a - aim.a, got.b - aim.b) < kWarmShadowPrintMiss;
          };
          if (options.printedWarmShadows) {
            double least = black[at];
            for (int step = 1; step / 128.0 <= kWarmShadowFall + 1e-9 && black[at] - step / 128.0 >= ruleOf[at] && printReaches(black[at] - step / 128.0); ++step)
              least = black[at] - step / 128.0;
            if (least < black[at]) {
              black[at] = least;
              lifted = true;
              continue;
            }
          }
          double higher = black[at];
          for (int step = 1; (higher += 1.0 / 128) <= black[at] + kLiftMost + 1e-9; ++step) {
            const double lower = black[at] - step / 128.0;
            const double k = step / 128.0 <= mostFall + 1e-9 && lower >= ruleOf[at] && reaches(lower) ? lower : reaches(higher) ? higher : -1;
            if (k >= 0) {
              black[at] = k;
              lifted = true;
              break;
            }
          }
        }
    if (lifted) neverGrowsLighter(state, black, fall);
  }
  // Black text and lines still print at full black.
  if (options.saturatedBlack) black[index(0, 0, 0)] = 1;
  return {deepColours, capNearGreys, std::move(colourful), asked, std::move(fall), std::move(capped), std::move(uncapped)};
}

void SettleBlack(SolveState& state, const BlackInputs& blacks, const NodeInks& out) {
  const SolveOptions& options = state.options;
  const printsim::Inverter& inverter = state.inverter;
  const double totalInk = options.totalInk;
  const bool floorGreyBlack = options.floorGreyBlack, settleGreyBlack = options.settleGreyBlack;
  const bool deepColours = blacks.deepColours, capNearGreys = blacks.capNearGreys;
  const std::vector<double>& fall = blacks.fall, &capped = blacks.capped, &uncapped = blacks.uncapped;
  const std::vector<double>& black = state.black;
  const std::vector<Lab>& aimAt = state.aimAt;
  const std::vector<unsigned>& fixedInks = state.fixedInks;
  std::vector<Demand>& solved = state.solved;
  std::vector<double> raised = black;
  for (int i = 0; i + 1 < kNodes; ++i) {
    const std::size_t at = index(i, i, i);
    raised[at] = std::max(raised[at], out[at][colourmodel::kBlack] / 255.0);
  }
  // Where grey nodes gave black back, no node holds more black than the grey node of its grey component
  // (the least of its inputs): the grey axis's black falls as it lightens, so black still never grows
  // as any input lightens, and the nodes lowered have their colour inks solved anew.
  if (settleGreyBlack)
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const int g = std::min({x, y, z});
          if (g + 1 < kNodes) raised[index(x, y, z)] = std::min(raised[index(x, y, z)], out[index(g, g, g)][colourmodel::kBlack] / 255.0);
        }
  // Where the colour inks alone print no neutral darker than the light tones (a dot-size table printed on
  // a coarser grid than its fit, under a limit counted in levels), the shadow black reaches the light grey
  // nodes and most of it is given back in the grey pass; the nodes darker along the lines keep what the
  // grey node first asked for, a step of about 90 levels to the next lighter node. They hold no more than
  // the grey node of their lightest input: black still never grows as an input lightens.
  if (options.capByLightestGrey)
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const int g = std::max({x, y, z});
          if (g + 1 < kNodes && std::min({x, y, z}) < g)
            raised[index(x, y, z)] = std::min(raised[index(x, y, z)], out[index(g, g, g)][colourmodel::kBlack] / 255.0);
        }
  // At 360 dpi across the grey pass may raise a shadow grey node by far more than a fall (glossy 360 x 720
  // under the 2.8 limit by 40 levels): the darker nodes on its lines are raised with it, and those beside
  // them that the cap held to their lighter grey node then stand a steep step below. There the nodes
  // take back the black they asked for.
  if (capNearGreys && floorGreyBlack) {
    double rose = 0;
    for (int i = 0; i + 1 < kNodes; ++i) rose = std::max(rose, out[index(i, i, i)][colourmodel::kBlack] / 255.0 - black[index(i, i, i)]);
    if (rose > kBlackFall)
      for (std::size_t at = 0; at < raised.size(); ++at) raised[at] = std::max(raised[at], uncapped[at]);
  }
  // Under super fine paper's limit the grey pass raises a shadow grey node (input 110: by 8 levels), and the
  // capped near-greys beside it, raised with it, held purple's nodes 8 levels above their fall. They keep
  // the black the grey node first asked for: below the raised node by the pass's rise, at most a fall's.
  std::vector<double> fallPastGreys = fall;
  if (deepColours && totalInk < kBlackFallLimit)
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const std::size_t at = index(x, y, z), grey = index(std::max({x, y, z}), std::max({x, y, z}), std::max({x, y, z}));
          if (capped[at] > 0)
            fallPastGreys[at] = std::max(fall[at], capped[at] * std::min(raised[grey] - black[grey], kBlackFallTight));
        }
  if (floorGreyBlack || deepColours) neverGrowsLighter(state, raised, fallPastGreys);
  for (int x = 0; x < kNodes; ++x)
    for (int y = 0; y < kNodes; ++y)
      for (int z = 0; z < kNodes; ++z) {
        const std::size_t at = index(x, y, z);
        if ((x == y && y == z) || raised[at] == black[at]) continue;
        solved[at][colourmodel::kBlack] = raised[at];
        solved[at] = inverter.solve(aimAt[at], solved[at], fixedInks[at]);
      }
}

}  // namespace colourgen
