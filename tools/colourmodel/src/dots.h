// The dot painter the model's patches, coverages and soft proofs share.
#ifndef COLOURMODEL_DOTS_H
#define COLOURMODEL_DOTS_H

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "colourmodel/model.h"

namespace colourmodel {

// Per set of inks S, the spots under every ink of S (so [0] counts all spots).
using SpotCounts = std::array<std::uint64_t, kPrimaryCount>;

// The area of each primary from the counts.
Areas areasOf(const SpotCounts& counts);

// Paints the page's dots and counts the spots of every output pixel, a square of `pixelSize` / 720 inch
// (the spots inside the page only), handing over one output row at a time: row(y, number of rows,
// counts of the row's pixels). With `wrap` the page is a patch repeated in both directions, and one pixel covers it.
void paintDots(Media media, const DotPage& page, bool wrap, long pixelSize,
               const std::function<void(long, long, const std::vector<SpotCounts>&)>& row);

}  // namespace colourmodel

#endif
