// What a printing family (dot grid, kernels, dot-size table, matrix, media) lays for any demand of
// cyan, magenta, yellow and black: a grid of patches printed at build time through the set-up's colour
// kernels (the framework's, or a model's own engine) and soft-proofed by the reference printer model,
// interpolated between its nodes. The colour tables are made by inverting it.
#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "colourmodel/model.h"
#include "patch_printer.h"

namespace printsim {

using Demand = std::array<double, colourmodel::kInkCount>;  // cyan, magenta, yellow, black; 0..1 each

class Characterisation {
 public:
  // Prints every combination of `nodes` (levels 0..255, rising, first 0 and last 255) for the three
  // colour inks and of `blackNodes` (likewise) for black, with the set-up's colour kernels (setup.colour
  // is forced on). The kernels lay two inks asked for the same level on the very same cells, a dot-on-dot
  // print that is lighter and of another hue than the same inks a level apart, so nodes shared by several
  // inks would characterise that coincidence instead of the printing between them: the colour inks' inner
  // nodes are staggered (colour ink i at node + kStagger * i), and black, printed at its own levels where
  // its effect bends, may share none with them. Throws std::invalid_argument for nodes that break these
  // rules, std::runtime_error when the engine refuses the set-up.
  Characterisation(EngineSetup setup, colourmodel::Media media, const std::vector<uint8_t>& nodes,
                   const std::vector<uint8_t>& blackNodes);
  // The same nodes for black, staggered a step past yellow's.
  Characterisation(EngineSetup setup, colourmodel::Media media, const std::vector<uint8_t>& nodes)
      : Characterisation(std::move(setup), media, nodes, Staggered(nodes, colourmodel::kBlack)) {}

  const colourmodel::Model& model() const { return model_; }
  // The colour of a demand, interpolated between the printed nodes (multilinear in Yule-Nielsen space).
  colourmodel::Xyz xyz(const Demand& d) const;
  colourmodel::Lab lab(const Demand& d) const { return model_.lab(xyz(d)); }
  // The colour the levels print, measured on a patch printed now (the interpolation's check).
  colourmodel::Lab printed(const uint8_t levels[colourmodel::kInkCount]) const;
  // The colour a flat patch of `rgb` prints through a colour table (see PatchPrinter::printThrough), on a
  // patch of cols x rows cells.
  colourmodel::Lab printedThrough(const std::vector<uint8_t>& axis, const std::vector<uint8_t>& table,
                                  const uint8_t rgb[3], long cols, long rows) const {
    return model_.lab(model_.patch(printer_.printThrough(axis, table, rgb, cols, rows).page()));
  }

  static constexpr int kStagger = 3;
  // `nodes` as ink `ink` prints them: the inner ones kStagger * ink levels up.
  static std::vector<uint8_t> Staggered(std::vector<uint8_t> nodes, int ink);

 private:
  colourmodel::Model model_;
  PatchPrinter printer_;
  std::array<std::vector<double>, colourmodel::kInkCount> nodes_;  // each ink's, 0..1
  std::vector<colourmodel::Xyz> grid_; // X, Y, Z to the power 1/n; index ((c * n + m) * n + y) * nk + k
};

}  // namespace printsim
