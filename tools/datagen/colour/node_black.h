// Each node's black in a colour table's solve: chosen before the first solve, and settled after the grey
// pass.
#pragma once
#include <vector>

#include "black_shade.h"
#include "colour_model.h"
#include "solve_state.h"

namespace colourgen {

// What each node's black leaves for the stages after it: whether the purples and blues give way from a
// lower chroma (deepColours) and the near-greys are held to their grey node (capNearGreys); how colourful
// each node is, the black it asked for itself, how far below the lighter nodes on its lines its black
// may fall, how far it is held to its grey node, and its black before that hold.
struct BlackInputs {
  bool deepColours = false, capNearGreys = false;
  std::vector<double> colourful, asked, fall, capped, uncapped;
};

// Black first, for every node: the table's rule, raised in the shadows to what the node's lightness
// needs. Strong colours reach deeper with colour inks alone (blue darker than any neutral they make),
// so the shadow's black gives way to them by how far the input is from grey and by the chroma of its
// target (a dark purple or brown is near grey by its inputs' ratios, yet black at a neutral's share
// would print it nearly grey); a grey input takes the whole of it, or its shade lies beyond the colour
// inks and the solver leaves the axis. Then black is made never to grow as the input lightens by
// raising each node to the most any lighter node asks.
BlackInputs ChooseBlack(SolveState& state, const BlackShade& shadow, const Aims& aimed);

// A grey node that needed more black than its rule gave (the colour inks could not reach its shade)
// leaves its darker neighbours with less black than it. Where the grey pass raises black by much (at
// 360 dpi across, by up to 39 levels), black is made again never to grow as the input lightens and the
// nodes raised have their colour inks solved anew over it. At 720 and 1440 dpi the rises it leaves
// stay within 12 levels, and those tables keep their nodes as they were, but for the PHOTO tables whose
// purples and blues take less of the shadow's black: there a shadow grey node the pass raised (by about
// 16 levels) stands above its near-grey darker neighbours, which are raised with it.
void SettleBlack(SolveState& state, const BlackInputs& blacks, const NodeInks& out);

}  // namespace colourgen
