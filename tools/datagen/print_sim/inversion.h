// Inverting a characterised printing family: the demand of colour inks that prints a colour, black given,
// under the media's total-ink limit. The colour-table generator's solver for each table node, started
// from the node's solved neighbours so that the table comes out smooth.
#pragma once
#include "characterisation.h"

namespace printsim {

class Inverter {
 public:
  // totalInk: the most ink a spot may take, 1.0 = one full ink (the index text's Ink_T / 100).
  Inverter(const Characterisation& printed, double totalInk) : printed_(printed), totalInk_(totalInk) {}

  // The cyan, magenta and yellow (black kept as start[kBlack]) whose colour is nearest `target` in
  // CIELAB, within 0..1 each and the total-ink limit; from `start` (its colour inks clipped into the
  // limit), by damped Gauss-Newton steps projected back into the limits. A target outside what the
  // inks can print gives the nearest printable colour the steps reach. The colour inks whose bits
  // (1 << ink) are set in `fixed` keep their start values.
  Demand solve(const colourmodel::Lab& target, const Demand& start, unsigned fixed = 0) const;

  // The demand clipped into the limits: each ink into 0..1, and colour inks scaled down together until
  // the total fits (black is kept).
  Demand limit(Demand d) const;

 private:
  const Characterisation& printed_;
  double totalInk_;
};

}  // namespace printsim
