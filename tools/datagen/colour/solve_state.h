// What the stages of a colour table's solve share: the table's options, the state of the grid as far as it
// is solved, the aims, and the grid's indexing.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "aim.h"
#include "characterisation.h"
#include "colour_model.h"
#include "colourmodel/model.h"
#include "inversion.h"

namespace colourgen {

// Target chroma up to which a node takes the whole of the shadow's black, and from which it takes none.
constexpr double kGreyChroma = 16, kColourfulChroma = 48;
// Black never grows as an input lightens, but where the colour inks print a colour deeper than their
// darkest neutral it may fall a little below its lighter neighbours' on a grid line: held to the black of
// the near-grey nodes lighter along its lines, a dark purple or blue printed greyer and lighter than its
// aim (glossy 720 x 720: purple's nodes held 0.52 of full black where their aim is reached up to 0.40).
// By how many levels: a table line's black may rise by 12 in all, and the shipped bytes add a level or
// two (at 11 a dark teal line rose by 13). From what depth (L* below the neutral, see deeperAt): the grey
// axis reaches none, browns and greens under 0.9, and their aims the colour inks reach only under little
// black or much. Under a tighter ink limit (super fine paper) only cool colours fall, by how far their aim's
// b* lies below 0 (there the relaxation drew dark skin off its aim), and from some L* above the paper's
// darkest: the first nodes of the black-to-blue ramp, falling at once, printed a lighter step beside black.
// Held there, purple's nodes reach their aims under black up to 0.4 of full but held 0.64; they fall 11
// levels (at 12 a line's black rose by 13).
// At 360 dpi across, under the roomier limits, too: there purples and blues keep the grey's share of the
// shadow's black, and their nodes are held as well by a near-grey lighter on their lines (glossy 360 x 720:
// purple's main node solves its aim under 0.38 of full black and was raised to 0.58).
constexpr double kBlackFall = 10.0 / 255, kBlackFallDeep[2] = {1.5, 3}, kBlackFallLimit = 2.5;
constexpr double kBlackFallTight = 11.0 / 255, kBlackFallTightCool[2] = {0, 10}, kBlackFallTightAbove[2] = {3, 9};
// The regularised relaxation's ramp of black: from, to, and how many times over its lambda rises (see
// kRegulLambda).
constexpr double kRegulBlack[3] = {0.6, 1.0, 10};

// How a family's table is solved: the table's own kind and limit, and the steps its printing needs.
struct SolveOptions {
  double totalInk = 0;
  bool base = false;      // a BASE table (black earlier), not PHOTO
  bool uncoated = false;  // plain paper's black rule
  PageTone tone = {};     // the page tone the nodes are aimed for
  // Black raised again never to grow as the input lightens, after the grey nodes raised theirs.
  bool floorGreyBlack = false;
  // The dot-size table keeps its own dot shares: black's rule taken through its coverage, and the cube's
  // corners set to the solids.
  bool coverageBlack = false;
  // Grey nodes may give black back, and no node holds more black than its grey component's grey node.
  bool settleGreyBlack = false;
  // What sets each grey node apart from its neighbours carried onto the nodes near the axis.
  bool spreadGreyCorrection = false;
  // A shadow grey node's black no higher than midway between its neighbours'.
  bool evenShadowBlack = false;
  // The top of each colour ink's range relaxed on its printed scale; the cube's corners set to the solids.
  bool relaxByShade = false;
  // The relaxation draws each node toward its own solution where that solution can be trusted (see Solve).
  bool trustSolutions = false;
  // Trust fades where two colour inks of a solution are near full (kTrustTwoFull).
  bool fadeTwoFull = false;
  // Colourful nodes are trusted beyond their miss and room (kColourfulBeyondCorner).
  bool trustColourful = false;
  // Where a node's solution carries black, the relaxation is a regularised inversion rather than a screened
  // (or, without trustSolutions, a plain) diffusion (see Solve).
  bool regularise = false;
  // With regularise: colourful nodes are held whatever their black, out-of-reach aims at their solutions'
  // print (see kPlainHoldChroma).
  bool holdColours = false;
  // No node holds more black than the grey node of its lightest input once the grey nodes gave black back.
  bool capByLightestGrey = false;
  // With coverageBlack: a full share of black is the level where black's coverage saturates, not full
  // black, where a dot-size table's black covers the paper long before its top.
  bool saturatedBlack = false;
  // With coverageBlack: where a grey node's best bytes leave a visible cast, the bytes tried next to
  // them move black a level too.
  bool greyBlackStep = false;
  // With coverageBlack: each grey node tries the black levels near its own (see the grey pass).
  bool scanGreyBlack = false;
  // With spreadGreyCorrection: only cyan's share of the grey nodes' correction is carried.
  bool spreadGreyCyanOnly = false;
  // Each grey node measured as a page prints it: the colour module's tone resampling of the table, then
  // the engine's own look-up, at the page input the node stands for.
  bool pagePathGrey = false;
  // The black from which the regularised step's lambda rises for heavy black.
  double regulBlackFrom = kRegulBlack[0];
  // Where above 0, the regularised step's lambda rises for yellow near full beside cyan or magenta too
  // (kRegulYellowPairFrom).
  double regulYellowPairFrom = 0;
  // The target chroma from which a node takes none of the shadow's black.
  double colourfulChroma = kColourfulChroma;
  // Dark warm nodes under the shadow's black solved for the colour their bytes print, and held by the
  // regularised step (see kWarmShadowPasses).
  bool printedWarmShadows = false;
  // The grey nodes' colour inks moved so that the page between them prints near neutral where black's
  // error filter changes (see kFilterSwitchCast).
  bool greysAcrossFilterSwitch = false;
  // A light node whose solve from its neighbour misses its aim is solved from its other neighbours too
  // (see FirstSolve).
  bool nearestLanding = false;
};

// A node's bytes. Rounding up must not take it past the limit: the largest colour ink gives way. No two
// inks share a level between none and full: the kernels would lay them on the very same cells, a print
// lighter and of another hue than the characterisation holds (one of them moves a level down).
std::array<uint8_t, kChannels> ToBytes(const printsim::Demand& d, int limit);

// 0 up to `from`, 1 from `to`, rising smoothly between (a smoothstep): blends between a table's rules
// leave no edge where one takes over.
inline double Rise(double v, double from, double to) {
  const double t = std::clamp((v - from) / (to - from), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// What the printer's corners hold at hue `h` (`of`: their lightness or chroma), between the two corners it
// lies between.
inline double AtCorners(const Cusps& corners, double h, double LCh::*of) {
  const HueSector s = SectorOf(corners, h);
  return corners[std::size_t(s.i)].*of + s.t * (corners[std::size_t(s.i + 1) % corners.size()].*of - corners[std::size_t(s.i)].*of);
}

// The index of node (x, y, z) in a table.
inline std::size_t index(int x, int y, int z) { return (std::size_t(x) * kNodes + std::size_t(y)) * kNodes + std::size_t(z); }
// Each node next to (x, y, z) along a grid line, by its index.
template <typename F>
void forNeighbours(int x, int y, int z, F&& f) {
  const int p[3] = {x, y, z};
  for (int axis = 0; axis < 3; ++axis)
    for (int dir : {-1, 1}) {
      int q[3] = {p[0], p[1], p[2]};
      q[axis] += dir;
      if (q[axis] >= 0 && q[axis] < kNodes) f(index(q[0], q[1], q[2]));
    }
}

// What the stages of a solve share: the family and the table's options, the inverter under the limit, the
// faces the tone sets (see Solve) and the grid as far as it is solved.
struct SolveState {
  SolveState(const printsim::Characterisation& printed, const SolveOptions& options)
      : printed(printed),
        options(options),
        inverter(printed, options.totalInk),
        limit(static_cast<int>(std::floor(options.totalInk * 255 + 1e-9))),
        toned(!IsIdentity(options.tone)),
        solved(std::size_t(kNodes) * kNodes * kNodes),
        fixedInks(solved.size()),
        ruleOf(solved.size()) {}
  // The input a node stands for: the page level the colour module's tone (page gamma, contrast change)
  // brings to it.
  double input(int node) const {
    const double v = kGridNodes[node];
    return toned ? PageInputOf(options.tone, v) : v;
  }
  // The inks a node's face keeps off (see lowFace and highFace in Solve).
  unsigned fixedOf(int x, int y, int z) const {
    return (x >= highFace ? 1u : 0u) | (y >= highFace ? 2u : 0u) | (z >= highFace ? 4u : 0u);
  }
  // What a node's inks print once written as the table's bytes.
  colourmodel::Lab printOf(const printsim::Demand& d) const { return printed.printed(ToBytes(d, limit).data()); }
  const printsim::Characterisation& printed;
  const SolveOptions& options;
  const printsim::Inverter inverter;
  const int limit;   // the ink limit in levels
  const bool toned;  // the tone moves the nodes' inputs
  int lowFace = 0, highFace = kNodes - 1;
  std::vector<printsim::Demand> solved;  // each node's inks
  std::vector<unsigned> fixedInks;       // the inks each node's face keeps off (bits)
  std::vector<double> ruleOf;            // each node's black by the table's rule
  std::vector<colourmodel::Lab> aimAt;   // where each node is solved toward
  std::vector<double> black;             // each node's black
};

// What the nodes are aimed by: each node's input in CIELAB under the lightness knee (the corners' after
// them), the printer's corners and the solids that print them, and the gamut map.
struct Aims {
  std::vector<colourmodel::Lab> lab;
  Cusps printer;
  std::array<printsim::Demand, 6> solids;
  GamutMap map;
};

}  // namespace colourgen
