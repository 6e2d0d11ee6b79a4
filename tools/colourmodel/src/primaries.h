// The measured paper white and solid overprints the model mixes, generated at build time from the
// characterisation data sets (make_primaries.cpp).
#ifndef COLOURMODEL_PRIMARIES_H
#define COLOURMODEL_PRIMARIES_H

#include <array>

#include "colourmodel/dataset.h"

namespace colourmodel {

struct Primaries {
  const char* dataSet;         // the data set's DESCRIPTOR
  std::array<Xyz, 16> solids;  // by the set of inks at 100 %, bit 0 cyan, 1 magenta, 2 yellow, 3 black
};

extern const Primaries kCoatedPrimaries;    // FOGRA39L
extern const Primaries kUncoatedPrimaries;  // FOGRA29L

}  // namespace colourmodel

#endif
