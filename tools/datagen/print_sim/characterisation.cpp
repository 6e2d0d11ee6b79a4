/*
 * Prints a four-dimensional grid of patches once, at construction, and interpolates between them
 * on request. The constructor checks the node lists and staggers them. It prints one patch for
 * each node combination through the PatchPrinter and stores each patch's XYZ raised to 1/n. xyz()
 * finds the grid cell around a demand, blends its sixteen corners and raises the sum back to n.
 * printed() and printedThrough() measure a freshly printed patch instead, to check the
 * interpolation.
 */
#include "characterisation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace printsim {
namespace {

// Patch size: large enough that the error diffusion's pattern averages out over a patch.
constexpr long kCols = 96, kRows = 64;

}  // namespace

Characterisation::Characterisation(EngineSetup setup, colourmodel::Media media, const std::vector<uint8_t>& nodes,
                                   const std::vector<uint8_t>& blackNodes)
    : model_(media), printer_([&] {
        setup.colour = true;
        setup.keepEngine = true;  // black slowest: one engine handle a black level
        return setup;
      }()) {
  for (const std::vector<uint8_t>* list : {&nodes, &blackNodes})
    if (list->size() < 2 || list->front() != 0 || list->back() != 255 || !std::is_sorted(list->begin(), list->end()))
      throw std::invalid_argument("characterisation nodes must rise from 0 to 255");
  std::array<std::vector<uint8_t>, colourmodel::kInkCount> levels;
  for (int i = 0; i < colourmodel::kInkCount; ++i) {
    levels[std::size_t(i)] = i == colourmodel::kBlack ? blackNodes : Staggered(nodes, i);
    // Staggering can merge inner nodes. For example, {0, 253, 254, 255} becomes {0, 254, 254, 255}
    // for magenta, because both inner nodes are capped at 254.
    if (std::adjacent_find(levels[std::size_t(i)].begin(), levels[std::size_t(i)].end(), std::greater_equal<uint8_t>()) !=
        levels[std::size_t(i)].end())
      throw std::invalid_argument("characterisation nodes too close to stagger");
    for (uint8_t v : levels[std::size_t(i)]) nodes_[std::size_t(i)].push_back(v / 255.0);
  }
  // Only the inner black nodes are checked. Every ink shares 0 and 255, so the search runs between
  // each colour list's first and last node.
  for (std::size_t j = 1; j + 1 < blackNodes.size(); ++j)
    for (int i = 0; i < colourmodel::kBlack; ++i)
      if (std::find(levels[std::size_t(i)].begin() + 1, levels[std::size_t(i)].end() - 1, blackNodes[j]) != levels[std::size_t(i)].end() - 1)
        throw std::invalid_argument("black characterisation node on a colour ink's node");
  const std::size_t n = nodes.size(), nk = blackNodes.size();
  // One patch per grid entry. For example, 9 colour nodes and 9 black nodes make 9^4 = 6561
  // patches.
  grid_.resize(n * n * n * nk);
  // Black is the outermost loop, so a kept engine, rebuilt only when the black level changes, is
  // made nk times rather than once per patch.
  for (std::size_t k = 0; k < nk; ++k)
    for (std::size_t c = 0; c < n; ++c)
      for (std::size_t m = 0; m < n; ++m)
        for (std::size_t y = 0; y < n; ++y) {
          const uint8_t at[colourmodel::kInkCount] = {levels[0][c], levels[1][m], levels[2][y], levels[3][k]};
          const PrintedPatch patch = printer_.print(at, kCols, kRows);
          // Kept in Yule-Nielsen space, where colour is close to linear in the covered area.
          const colourmodel::Xyz v = model_.patch(patch.page());
          const double r = 1 / model_.yuleNielsenN();
          grid_[((c * n + m) * n + y) * nk + k] = {std::pow(v.x, r), std::pow(v.y, r), std::pow(v.z, r)};
        }
}

std::vector<uint8_t> Characterisation::Staggered(std::vector<uint8_t> nodes, int ink) {
  // The cap at 254 keeps the inner nodes below the final 255. For example, node 128 becomes 134
  // for yellow (ink 2).
  for (std::size_t j = 1; j + 1 < nodes.size(); ++j) nodes[j] = uint8_t(std::min(254, nodes[j] + kStagger * ink));
  return nodes;
}

colourmodel::Lab Characterisation::printed(const uint8_t levels[colourmodel::kInkCount]) const {
  return model_.lab(model_.patch(printer_.print(levels, kCols, kRows).page()));
}

colourmodel::Xyz Characterisation::xyz(const Demand& d) const {
  std::size_t at[4];
  double w[4];
  for (int i = 0; i < 4; ++i) {
    const double v = std::clamp(d[std::size_t(i)], 0.0, 1.0);
    const std::vector<double>& nodes = nodes_[std::size_t(i)];
    const std::size_t n = nodes.size();
    std::size_t j = std::size_t(std::upper_bound(nodes.begin(), nodes.end(), v) - nodes.begin());
    // upper_bound returns n for v = 1 and 1 for v = 0. The clamp keeps j inside the last or first
    // interval, so w becomes 1 or 0 there. For example, nodes {0, 0.5, 1} and v = 0.75 give j = 2,
    // at = 1 and w = 0.5.
    j = std::clamp<std::size_t>(j, 1, n - 1);
    at[i] = j - 1;
    w[i] = (v - nodes[j - 1]) / (nodes[j] - nodes[j - 1]);
  }
  colourmodel::Xyz out;  // in Yule-Nielsen space until the end
  // Bit i of corner picks ink i's upper node. idx is built with cyan slowest and black fastest,
  // matching grid_'s layout.
  for (int corner = 0; corner < 16; ++corner) {
    double weight = 1;
    std::size_t idx = 0;
    for (int i = 0; i < 4; ++i) {
      const bool up = corner >> i & 1;
      weight *= up ? w[i] : 1 - w[i];
      idx = idx * nodes_[std::size_t(i)].size() + at[i] + (up ? 1 : 0);
    }
    if (weight == 0) continue;
    const colourmodel::Xyz& g = grid_[idx];
    out.x += weight * g.x, out.y += weight * g.y, out.z += weight * g.z;
  }
  const double yn = model_.yuleNielsenN();
  return {std::pow(out.x, yn), std::pow(out.y, yn), std::pow(out.z, yn)};
}

}  // namespace printsim
