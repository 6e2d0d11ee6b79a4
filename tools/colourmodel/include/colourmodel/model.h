// The reference printer model: what a page of dots looks like on paper.
//
// Ink on paper is modelled as Yule-Nielsen modified Neugebauer mixing in XYZ. The paper and the 16
// overprints of cyan, magenta, yellow and black (the Neugebauer primaries) are measured solids of
// published characterisation data for offset printing: FOGRA39L (Fogra, coated paper, ISO 12647-2
// paper type 1 or 2) for coated media, FOGRA29L (Fogra, uncoated paper, type 4) for uncoated media, as
// Debian's icc-profiles-free package ships them. These are offset inks, a stated reference until
// measured inks of the printer exist; the model is the printer as it would print with them.
//
// Dots are discs centred on their cells, the same for every ink. They are painted on a grid of spots
// of 1/11520 inch (2.2 micrometres); each spot takes the primary of the inks covering it, and colours are
// averaged over an area in Yule-Nielsen space, (mean of primary^(1/n))^n, which accounts for the light
// that paper scatters from under the ink into its bare neighbourhood.
#ifndef COLOURMODEL_MODEL_H
#define COLOURMODEL_MODEL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "colourmodel/dataset.h"

namespace colourmodel {

enum class Media {
  Coated,    // glossy paper, film, super-fine and matte paper
  Uncoated,  // plain and fine paper
};

// Inks of the model; a Neugebauer primary is the set of inks covering a spot, bit (1 << ink) each.
enum Ink { kCyan, kMagenta, kYellow, kBlack, kInkCount };
constexpr int kPrimaryCount = 1 << kInkCount;

// Paper-area fraction of each primary (index: set of inks); the fractions add up to 1.
using Areas = std::array<double, kPrimaryCount>;

// CIELAB, D50.
struct Lab {
  double l = 0, a = 0, b = 0;
};

// Spots per inch of the grid dots are painted on. A dot grid's resolutions must divide half of it, so
// that every cell is a whole, even number of spots wide and high and its centre lies on a spot corner.
constexpr unsigned kSpotsPerInch = 11520;

// One ink's dots: per cell a dot size, 0 none, 1 small, 2 medium, 3 large, two bits a cell with the
// leftmost cell of a byte in bits 7-6 (as the printer's rasters carry them). A mode with one dot size
// passes it as the size it fires.
struct DotPlane {
  const std::uint8_t* bits = nullptr;  // null: the ink prints nothing
  std::ptrdiff_t stride = 0;           // bytes from one row to the next
};

// A page (or a patch) of dots: width x height cells of a grid of hRes x vRes dots per inch.
struct DotPage {
  unsigned hRes = 0, vRes = 0;
  long width = 0, height = 0;
  DotPlane ink[kInkCount];
};

// Disc diameters in micrometres of dot sizes 0..3 on a grid. Grids of 720 dpi and finer in both
// directions (720 x 720, 1440 x 720, 2880 x 720) fire 30, 42 and 53 um on coated media. Coarser grids
// scale the three by 720 / (the coarser resolution), so that a large dot covers its cell to the corners
// and a full large fill covers the paper: 360-class grids (360 x 360, 360 x 720) 60, 84 and 106 um,
// 180-class grids (180 x 180, 360 x 180) 120, 168 and 212 um. Uncoated paper spreads every dot 1.15
// times as wide. Throws std::invalid_argument for a resolution that does not divide kSpotsPerInch / 2.
std::array<double, 4> dotDiameters(Media media, unsigned hRes, unsigned vRes);

// The paper area each primary covers in a patch: the page's dots repeated in both directions, one
// period averaged; 1 - areas[0] is the paper the dots cover. Throws std::invalid_argument for an empty
// page or an unusable grid.
Areas patchAreas(Media media, const DotPage& patch);

// The fraction of paper covered by a fill of dots of one size (1..3) in every cell.
double fillCoverage(Media media, unsigned hRes, unsigned vRes, int dotSize);

// A soft proof: the colour of each output pixel, rows top to bottom, as Model::mix gives it.
struct Proof {
  long width = 0, height = 0;
  std::vector<Xyz> xyz;
};

class DotPainter;

class Model {
 public:
  // Throws std::runtime_error when LittleCMS cannot make the sRGB transform.
  explicit Model(Media media);
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  Media media() const { return media_; }
  // The Yule-Nielsen n: 1.75 for the coated data set, 3.0 for the uncoated one, each fitted to its
  // data set.
  double yuleNielsenN() const { return n_; }
  // The measured colour of a primary (a set of inks); primary(0) is the paper.
  const Xyz& primary(unsigned inks) const { return primaries_[inks & (kPrimaryCount - 1)]; }

  // The colour of an area in which each primary covers its fraction, on the data sets' scale.
  Xyz mix(const Areas& areas) const;
  // CIELAB relative to the media white (the paper is L* 100, a* = b* = 0).
  Lab lab(const Xyz& xyz) const;
  // sRGB, 8 bits a channel, through LittleCMS, relative to the media white (the paper is 255, 255, 255):
  // `count` colours into 3 x count bytes.
  void srgb(const Xyz* xyz, std::size_t count, std::uint8_t* rgb) const;

  // The colour of a patch (see patchAreas).
  Xyz patch(const DotPage& patch) const;
  // The page soft-proofed: one output pixel a square of `pixelSize` / 720 inch, its colour averaged over
  // the part of the square inside the page. Throws std::invalid_argument for an unusable grid or size.
  Proof proof(const DotPage& page, int pixelSize) const;
  // The same a row of output pixels at a time, top to bottom, for pages whose proof is too large to
  // hold: row(y, the row's colours, their count).
  void proofRows(const DotPage& page, int pixelSize,
                 const std::function<void(long, const Xyz*, long)>& row) const;

 private:
  Media media_;
  double n_;
  std::array<Xyz, kPrimaryCount> primaries_;
  std::array<std::array<double, 3>, kPrimaryCount> yn_;  // each primary's X, Y and Z raised to 1/n
  struct Transform;
  std::unique_ptr<Transform> srgb_;
  // The painter of the last grid painted, kept for the next page: a generator paints thousands of
  // patches on one grid. Shared with whoever paints with it, so that a page painted through the model
  // while another page's rows are being handed over (a row callback painting another grid) replaces the
  // kept painter without pulling it from under the first page.
  std::shared_ptr<const DotPainter> painter(unsigned hRes, unsigned vRes) const;
  mutable std::shared_ptr<const DotPainter> painter_;
};

}  // namespace colourmodel

#endif
