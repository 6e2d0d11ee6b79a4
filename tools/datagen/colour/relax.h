// The relaxation of a colour table's solve: each node's colour inks drawn toward its neighbours', held
// to its own solution or aim where that can be trusted, and what the relaxation reads beside the grid.
#pragma once
#include <array>
#include <vector>

#include "aim.h"
#include "black_shade.h"
#include "characterisation.h"
#include "colourmodel/model.h"
#include "node_black.h"
#include "solve_state.h"

namespace colourgen {

// PHOTO tables on coated media printed by the framework's engine start the heavy-black ramp later than
// kRegulBlack's: under a limit of at least kRegulRoomyLimit from kRegulBlackFromRoomy (at 720 dpi across and
// finer, at 360), under a lower one (super fine paper's 2.4) from kRegulBlackFromTight (at 720 and finer, at 360).
// From 0.6 the dark skin's nodes, at the limit under black 0.58-0.76, took cyan from their heavier-black
// neighbours (0.20 -> 0.37) and printed 5.9 off their aim on glossy paper at 720 x 720 (4.0 from 0.8; on
// super fine paper 8.3, 7.9 from 0.65). Later still, the tables' own inks roughened past the smoothness
// check: at 360 dpi across from 0.8 (table 21); under 2.4 from 0.7 as well, until its near-full ramp also
// read yellow beside cyan or magenta (kRegulYellowPairFrom). Through plugin_i's engine its dark skin lands
// within 3 already and its blue, out of reach, its neighbours pulled 0.1 further off.
constexpr double kRegulRoomyLimit = 2.5;
// At 360 dpi across under 2.4 (super fine paper at 360 x 720) the dark reds' cyan rose back by up to 40
// levels as black fell away, on a third more lines than at 720: the ramp starts there from 0.7 and, with
// yellow beside cyan or magenta, from 0.5 (rough lines 33 -> 19 of 867).
constexpr double kRegulBlackFromRoomy[2] = {0.8, 0.7}, kRegulBlackFromTight[2] = {0.8, 0.7};
// The aim's chroma from which plain paper's PHOTO tables hold a colourful node (see kPlainHoldLightness,
// relax.cpp); the clip holds the near-greys below it to their aims.
constexpr double kPlainHoldChroma[2] = {4, 10};

// What the relaxation reads beside the grid: each colour ink's printed scale (with relaxByShade), the
// colour the model must show for each node, how far the regularised step holds it, the nodes' own
// solutions and the trust in them, and the aims the regularised step holds with their misses.
struct RelaxInputs {
  std::array<std::array<double, 256>, 3> shade{};
  std::vector<colourmodel::Lab> modelAim;
  std::vector<double> warmHold;
  std::vector<printsim::Demand> exact;
  std::vector<double> trust;
  std::vector<colourmodel::Lab> aims;
  std::vector<double> missed, outOfReach;
};

// With `relaxByShade` the top of each colour ink's range is relaxed in how far the ink alone takes the
// print from the paper rather than in levels: where an ink's print stops changing some levels below
// full (plain paper at 360 dpi across), an average of levels lifts the nodes next to a full primary
// into that flat top, so that they all print the solid and the node beyond takes the whole step.
// Below the top the scale is the level itself, so the rest of the table relaxes as before.
void SetInkShades(const printsim::Characterisation& printed, std::array<std::array<double, 256>, 3>& shade);

// Each node's trust in its own solution (see Solve: the relaxation is screened).
void TrustSolutions(const SolveState& state, const std::vector<double>& colourful, RelaxInputs& relax);

// What the model must show for a node to print its aim: the aim itself, but for the dark warm nodes
// solved for their print (by their weight; see kWarmShadowPasses), and how far the relaxation holds each.
void HoldWarmShadows(SolveState& state, const Aims& aimed, const BlackShade& shadow, const BlackInputs& blacks,
                     RelaxInputs& relax);

// The aims the regularised step holds each node to and how far its solution misses them (see Relax).
void RegularisedAims(const SolveState& state, const BlackInputs& blacks, RelaxInputs& relax);

// Where the inks cannot print the target, the nearest colour the solver reaches depends on where it
// started, and where black carries most of the shade many mixes print nearly alike: neighbouring
// nodes can land far apart. The colour inks of every node but the grey axis are relaxed toward the
// mean of their neighbours, the grey nodes, the cube's corners (the printer's own primaries and
// secondaries) and the clean faces holding them in place.
void Relax(SolveState& state, const RelaxInputs& in);

}  // namespace colourgen
