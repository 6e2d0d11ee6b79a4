// What a printing family (dot grid, kernels, dot-size table, matrix, media) lays for any demand of
// cyan, magenta, yellow and black: a grid of patches printed at build time through the framework's colour
// kernels and soft-proofed by the reference printer model, interpolated between its nodes. The colour
// tables are made by inverting it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "colourmodel/model.h"
#include "patch_printer.h"

namespace printsim {

using Demand = std::array<double, colourmodel::kInkCount>;  // cyan, magenta, yellow, black; 0..1 each

class Characterisation {
 public:
  // Prints every combination of `nodes` (levels 0..255, rising, first 0 and last 255) for the four
  // inks with the set-up's colour kernels (setup.colour is forced on). Throws std::runtime_error when
  // the engine refuses the set-up.
  Characterisation(EngineSetup setup, colourmodel::Media media, const std::vector<uint8_t>& nodes);

  const colourmodel::Model& model() const { return model_; }
  // The colour of a demand, interpolated between the printed nodes (multilinear in Yule-Nielsen space).
  colourmodel::Xyz xyz(const Demand& d) const;
  colourmodel::Lab lab(const Demand& d) const { return model_.lab(xyz(d)); }

 private:
  colourmodel::Model model_;
  std::vector<double> nodes_;          // 0..1
  std::vector<colourmodel::Xyz> grid_; // X, Y, Z to the power 1/n; index ((c * n + m) * n + y) * n + k
};

}  // namespace printsim
