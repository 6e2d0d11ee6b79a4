// Patches printed at build time through the framework's own halftone engine and kernels (or a model's own
// engine), and measured by the reference printer model: what the generators of dot-size and colour tables
// invert.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "colourmodel/model.h"

struct HT_ENGINE_TABLE;

namespace printsim {

// One print set-up of the halftone engine: dot grid, kernels (mono or colour) and the resources a
// colour table's trailer and header would give it.
struct EngineSetup {
  unsigned hRes = 720, vRes = 720;
  bool colour = false;       // colour kernels (cyan, magenta, yellow, black) or mono (black)
  bool altCurve = false;     // the alternate dot curve (kernels counting a dot 510)
  int dotGain0 = 100, dotGain255 = 100;  // the colour table header's DbG0 and DbG255
  std::vector<uint8_t> matrix;            // threshold-matrix resource
  std::vector<uint8_t> dotTable;          // dot-size resource
  // The halftone engine that prints: the framework's when null, else a model's own (its set-up chain asks
  // for the same resources).
  const HT_ENGINE_TABLE* engine = nullptr;
  // Print patches of one black level through one engine handle, its error-diffusion state running on
  // from patch to patch (the settling rows absorb it), instead of a fresh handle a patch: much faster
  // where many patches are printed, and the same for the same sequence of patches.
  bool keepEngine = false;
  // Bits-per-dot code of the print mode: 2, 1 (mono kernels only; each dot the largest), or a model's own
  // code (plugin_i's 18: colour inks two bits a dot, black two one-bit dots a position in the same two-bit
  // field).
  int bitsPerDot = 2;
};

// The dots of a printed patch, in the model's layout (two bits a cell), one plane per model ink (empty:
// the ink prints nothing).
struct PrintedPatch {
  unsigned hRes = 0, vRes = 0;
  long width = 0, height = 0;
  std::vector<uint8_t> planes[colourmodel::kInkCount];
  // The patch as the model reads it; valid while the patch lives.
  colourmodel::DotPage page() const;
};

class PatchPrinter {
 public:
  // Throws std::runtime_error when the engine refuses the set-up.
  explicit PatchPrinter(const EngineSetup& setup);
  ~PatchPrinter();
  PatchPrinter(const PatchPrinter&) = delete;
  PatchPrinter& operator=(const PatchPrinter&) = delete;

  // A flat patch of cols x rows cells, every pixel asking for the ink levels 0..255 (cyan, magenta,
  // yellow, black; mono prints black alone). The first `settle` rows are printed and dropped, so that
  // the error diffusion has reached its steady state.
  PrintedPatch print(const uint8_t levels[colourmodel::kInkCount], long cols, long rows, long settle = 16) const;
  // A flat patch of one RGB colour printed through a colour table of n x n x n nodes (`axis`, the n node
  // levels of every axis; `table`, four bytes a node, red slowest), as a page reaches the engine.
  PrintedPatch printThrough(const std::vector<uint8_t>& axis, const std::vector<uint8_t>& table, const uint8_t rgb[3],
                            long cols, long rows, long settle = 16) const;

 private:
  struct Engine;
  PrintedPatch run(Engine& engine, const uint8_t source[3], long cols, long rows, long settle) const;
  EngineSetup setup_;
  mutable std::unique_ptr<Engine> kept_;  // with setup.keepEngine: the handle of the last black level
  mutable int keptBlack_ = -1;
  mutable long keptCols_ = 0;  // the widest patch its lines hold
};

}  // namespace printsim
