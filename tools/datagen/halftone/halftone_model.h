// Halftone-resource generator: threshold matrices and dot-size tables in the byte formats the halftone
// engine reads (values little-endian).
//
// What every resource it writes must have (tests/halftone checks the resources built into each model):
// - a threshold matrix of W x H cells holds every value from 0 to W x H - 1 exactly once, W a power of two;
// - its rank order is blue noise, made by void-and-cluster on the torus: every threshold level gives a
//   dot pattern whose low spatial frequencies carry far less power than white noise and whose sparse
//   levels keep their dots apart;
// - the low byte of the values (the kernels' dither value) and the odd/even bit (their filter switch)
//   are well mixed: every tile of the matrix holds a fair share of each, and neighbouring cells are no
//   more alike in them than chance;
// - a dot-size table moves smoothly from no dot at level 0 through small, medium and large dots to one
//   large dot at level 255; the shares of "any dot", "medium or large dot" and "large dot" each only grow
//   with the level and at least one of them grows at every level, so a grey ramp prints with strictly
//   more ink at every step whatever the ink volumes of the three dot sizes, and no level asks for more
//   than full coverage;
// - a table fitted to the printer model (its description names a dot grid and media) makes level / 255
//   the paper area its dots cover, as printed through the framework's own kernels or the engine the fit
//   names (a flat patch per trial, its dots painted as discs by the reference printer model), for the
//   kernels' rule of the table's dot curve (the alternate curve counts a dot 510, so it fires half as
//   many): coverage rises with the level up to the top, and where the dots would cover the paper before
//   one large dot a cell (a medium fill already covers it on some grids: the model has no ink thickness)
//   the rest of the ink comes at the top level (or over a band below it, see DotFit::inkBandBelowTop).
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "colourmodel/model.h"

struct HT_ENGINE_TABLE;

namespace htgen {

// Ranks 0 .. w x h - 1 of a blue-noise matrix, row by row.
std::vector<uint16_t> BlueNoiseRanks(int w, int h, uint32_t seed);

struct MatrixSpec {
  int id;
  int width;           // a power of two, at most 512
  int height;          // at most 256; width x height at most 65536
  uint8_t reserved[2]; // bytes 2 and 3 of the resource, not read by the engine
  uint32_t seed;
  int trailer = 0;     // zero bytes after the values, which no engine reads
};

// The matrix resource: width and height bytes (255 for 256, and for the width 239 for 512), two reserved
// bytes, the values, the trailer.
std::vector<uint8_t> BuildMatrix(const MatrixSpec& matrix);

// The printing a dot-size table is fitted for: dot grid, media and dot curve. hRes 0: not fitted, the
// handovers are spread over the level range as they are.
struct DotFit {
  unsigned hRes = 0, vRes = 0;
  colourmodel::Media media = colourmodel::Media::Coated;
  bool altCurve = false;
  int matrixId = 0;  // the model's threshold matrix for the grid
  const HT_ENGINE_TABLE* engine = nullptr;  // the model's own halftone engine (null: the framework's)
  // Where the dots cover the paper before one large dot a cell, the ink past that point rises over a
  // band of levels below the top (up to a few times the average pace) instead of at the top level
  // alone. The band prints alike on the table's own grid; a table that is also printed on a coarser
  // grid, where that ink still covers paper, keeps it so that the tone there rises evenly to the top.
  bool inkBandBelowTop = false;
};

// Where the three cumulative dot shares change, as fractions of the way from no dot to one large dot.
struct DotTableSpec {
  int id;
  double anyDotFull;   // "any dot" reaches full coverage
  double mediumStart;  // medium dots begin to replace small ones
  double mediumFull;   // every dot is at least medium
  double largeStart;   // large dots begin to replace medium ones; all dots are large at the end
  DotFit fit = {};
  bool amounts = false;  // the versioned form with amount pairs
  // For kernels that print no medium dots: small and large dots only, the large share rising evenly from
  // largeStart (early enough that the ink grows at every level) to every dot at the end; the medium
  // handovers are not used. Such a kernel drops a medium share wherever the small share is 0, so a table
  // with one would print less ink just below full than lower levels.
  bool twoSizes = false;
  // With amounts, for kernels that decide one-bit dots on the amounts' sum alone, by error diffusion, and
  // print nothing at a level whose first amount is 0: the first amount is the level (level x 257) and the
  // second 0, so the top levels (all large dots) print too and the dots rise evenly up to the top.
  bool diffusedAmounts = false;
};

constexpr int kDotTableSize = 768 + 32;
// The versioned form: a 32-byte header, the triples, 256 amount pairs, 32 bytes not read.
constexpr int kDotTableV2Size = 32 + 768 + 1024 + 32;

// The dot-size resource: 256 triples (small, medium, large), then 32 bytes the engine does not read. A
// fitted table prints its trial patches with `matrix` (the resource of fit.matrixId).
//
// With amounts, a header of version 2 comes first and the amount pairs follow the triples, on a scale
// of 0..65535 for one large dot: the first amount, error-diffused, is the small and medium share, the
// second, placed by the matrix, the large share. Their sum is the table's ink share at the level and
// never passes 65535.
std::vector<uint8_t> BuildDotSizeTable(const DotTableSpec& table, const std::vector<uint8_t>* matrix = nullptr);

struct ModelTables {
  const char* model;
  const char* name_space;
  std::vector<MatrixSpec> matrices;
  std::vector<DotTableSpec> dotTables;
};

// A model's resources as it ships them: each threshold matrix built once, and each dot-size table built
// through the matrix of its fit, whatever grid a page later prints it on. Everything that prints or
// characterises a model's dot-size table takes it from here.
class ShippedResources {
 public:
  explicit ShippedResources(const ModelTables& model) : model_(model) {}
  // The matrix resource of `id`; null when the model has no such matrix.
  const std::vector<uint8_t>* matrix(int id);
  std::vector<uint8_t> dotSizeTable(const DotTableSpec& table);

 private:
  const ModelTables& model_;
  std::map<int, std::vector<uint8_t>> matrices_;
};

const ModelTables* FindModel(const char* model);
// The models whose resources are made from another's (shared_cmd_tables.cpp); null for any other.
const ModelTables* FindDerivedModel(const char* model);

}  // namespace htgen
