// The dot painter the model's patches, coverages and soft proofs share.
#ifndef COLOURMODEL_DOTS_H
#define COLOURMODEL_DOTS_H

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "colourmodel/model.h"

namespace colourmodel {

// Per set of inks S, the spots under every ink of S (so [0] counts all spots).
using SpotCounts = std::array<std::uint64_t, kPrimaryCount>;

// The area of each primary from the counts.
Areas areasOf(const SpotCounts& counts);

using CountedRow = std::function<void(long, long, const std::vector<SpotCounts>&)>;

// The painting of one media's dots on one grid that depends on no page: the discs and what they paint
// on a tile by where it lies in its cell. A caller painting many pages of one grid keeps a painter.
class DotPainter {
 public:
  // Throws std::invalid_argument for an unusable grid.
  DotPainter(Media media, unsigned hRes, unsigned vRes);
  ~DotPainter();
  DotPainter(const DotPainter&) = delete;
  DotPainter& operator=(const DotPainter&) = delete;

  bool paints(Media media, unsigned hRes, unsigned vRes) const;
  // Paints the page's dots and counts the spots of every output pixel, a square of `pixelSize` / 720
  // inch (the spots inside the page only), handing over one output row at a time: row(y, number of
  // rows, counts of the row's pixels). With `wrap` the page is a patch repeated in both directions, and
  // one pixel covers it. Throws std::invalid_argument for a page of another grid, an empty page or an
  // unusable pixel size.
  void paint(const DotPage& page, bool wrap, long pixelSize, const CountedRow& row) const;
  // The areas of a patch (see patchAreas).
  Areas patchAreas(const DotPage& patch) const;

 private:
  struct Tables;
  Media media_;
  unsigned hRes_, vRes_;
  std::unique_ptr<const Tables> tables_;
};

}  // namespace colourmodel

#endif
