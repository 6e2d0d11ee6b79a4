// The grey pass of a colour table's solve: each grey node printed and brought onto the axis.
#pragma once
#include "colour_model.h"
#include "solve_state.h"

namespace colourgen {

// The grey nodes as they print: the interpolation between characterised nodes is off by an L* or two
// and a few a* and b* in the shadows, where several inks overlap, so each grey node is printed and
// measured, and its aim moved by what it missed until it prints neutral at its lightness. Where the
// colour inks cannot reach the aim, black rises a step. With `settleGreyBlack` black also falls a step
// where the node prints too dark to reach (black alone darker than the node: the colour inks that would
// neutralise its warmth darken it further), and never rises past the darker grey node's.
// With `greysAcrossFilterSwitch` the grey nodes' colour inks are then moved so that the page between them
// prints near neutral where black's error filter changes.
void GreyPass(SolveState& state, const Aims& aimed, NodeInks& out);

// What sets each grey node apart from its relaxed neighbours, spread onto the nodes near the axis.
void SpreadGreyCorrection(SolveState& state, const NodeInks& out);

}  // namespace colourgen
