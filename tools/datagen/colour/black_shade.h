// Black by lightness in a family: black's own shade, the table's rule taken through it, the least black
// under which the colour inks still print a neutral darker than a node, and how much deeper than their
// darkest neutral they print each chromatic colour. Solve sets each node's black from these.
#pragma once
#include <array>
#include <vector>

#include "aim.h"
#include "characterisation.h"
#include "colourmodel/model.h"
#include "inversion.h"

namespace colourgen {

struct BlackShade {
  BlackShade(const printsim::Characterisation& printed, const printsim::Inverter& inverter, bool base, bool uncoated,
             bool coverageBlack, bool saturatedBlack);

  // A share of full black by the table's rule as a black level: through a dot-size table that keeps its
  // own dot shares, the level whose black alone prints as dark as that share of full black's area would.
  double ruleBlack(double share) const;
  double shareOf(double level) const;
  // The least black under which the colour inks still print a neutral a little darker than L* `l`.
  double leastBlack(double l) const;
  // The shadow's black at L* `l`: the least black, met by a ramp from lighter tones.
  double shadowBlack(double l) const;
  // How much deeper than their darkest neutral the colour inks print `aim`'s hue and chroma (L*).
  double deeperAt(const colourmodel::Lab& aim) const;

  static constexpr int kSteps = 32;
  static constexpr int kHues = 36;
  static constexpr std::array<double, 7> kDeepChroma = {0, 8, 16, 24, 32, 48, 64};

  bool base, uncoated, coverageBlack, saturatedBlack;
  std::array<double, 256> blackShade{};  // black alone's shade at each level, in Yule-Nielsen space
  int saturated = 255;
  double darkestL = 0;  // the darkest neutral's lightness, a little lifted: the lightness knee's floor
  std::array<double, kSteps + 1> darkestAt{};  // the darkest neutral under black i / kSteps
  std::vector<double> deeper;  // deeperAt's grid: by hue, then chroma
};

}  // namespace colourgen
