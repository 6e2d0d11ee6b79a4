// Plain paper's clip: the nearest colour the inks print to an aim out of their reach (see ClippedAim).
#pragma once

#include "characterisation.h"
#include "colourmodel/model.h"
#include "inversion.h"
#include "solve_state.h"

namespace colourgen {

// Only the dark aims are clipped, those at most kPlainClipAbove[0] L* above the lightness of the printer's
// cusp at their hue (between its corners), fading out by kPlainClipAbove[1]: clipped in the light tints too,
// a hue sweep printed a pale notch of azure above cyan, a hard cyan spot and a purple dome with a hard edge,
// and the near-greys (below the held chroma, kPlainHoldChroma) keep their aims as well. At 360 dpi across,
// where the relaxation draws no node toward its own solution, the tables keep their aims: clipped there,
// plugin_i's 360 x 720 table stepped steeply 73 times against the 55 allowed, its own inks rising by up
// to 75 levels as the input lightened (the solutions of a coarse dot are rough).
constexpr double kPlainClipAbove[2] = {4, 14};
// Nor where the inks' reach under the node's black keeps little of the aim's chroma (its share of it,
// fading in between these): there the nearest colour is near grey, and solved toward it plugin_a's dark
// red ramp printed greyer through its middle (its blue's aim went to 51.6/-0.1/-8.6 and the checker's
// worst patch, the blue, printed 1.5 further off its colour).
constexpr double kPlainClipKeeps[2] = {0.3, 0.5};
// An aim the inks come within this of (CIELAB) is reached and keeps its place.
constexpr double kClipReached = 0.5;

// The aim a node is solved toward: its mapped aim where the inks reach it under the node's black (and
// with the inks its face keeps off, bits of `fixed`, off), else the nearest colour they print there (by
// ClipCost): the best of several starts, the colour inks solved from the middle and from each pair of
// them near full, each then searched by ClipCost.
colourmodel::Lab ClippedAim(const printsim::Characterisation& printed, const printsim::Inverter& inverter,
                            const colourmodel::Lab& aim, double black, unsigned fixed);

// Plain paper's PHOTO tables: the dark mapped aims the inks do not reach under the node's black are
// clipped toward their reach there (ClippedAim), and the chart reads the shift with the figures.
void ClipDarkAims(SolveState& state, const Cusps& printer, AimFigures& aimFigures);

}  // namespace colourgen
