// Pictures of a decoded page: a colour preview for a person, and per-ink plane dumps for tools.
#ifndef PRTDECODE_PREVIEW_H
#define PRTDECODE_PREVIEW_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "prtdecode/decode.h"

namespace prtdecode {

struct Image {
  long width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
};

// zoom > 1 draws every dot as zoom x zoom pixels; shrink > 1 averages shrink x shrink dots into one.
// On a grid finer one way than the other (1440 x 720, 360 x 720) the finer axis takes that many more
// dots a pixel, or the coarser axis that many more pixels a dot, so that the picture keeps the page's
// proportions.
struct PreviewScale {
  int zoom = 1;
  int shrink = 1;
};

// "4" enlarges four times, "1/4" reduces four times, "1" keeps one pixel a dot (factors 1..64).
bool parseScale(const std::string& text, PreviewScale& out);

// A preview is made in two steps.
//
// Step 1, where the ink lies: every pixel of the picture stands for a rectangle of the page (a square
// when the grid allows).
//
// Step 2, how it looks: a soft proof by the reference printer model (tools/colourmodel): every dot is
// painted as its disc on a grid of a few micrometres, each spot takes the measured colour of the inks
// covering it, and the spots of a pixel are averaged in Yule-Nielsen space and written as sRGB relative
// to the paper's white. Dots of a one-bit plane are the mode's largest. The model is a stated reference
// (offset inks on coated or uncoated paper), not a measurement of this printer.
//
// A page the model cannot proof (light inks, which the model does not have, or a dot grid it cannot
// paint) is drawn by coverage instead: each ink covers a pixel by the area its dots cover there, the
// inks acting as filters on white (CoverageRows and inkColour).

// Coverage by area: each ink's coverage of a pixel is the area its dots cover there divided by its area,
// at most 1. A full dot covers page.dotWidth cells of the dot grid (from its own cell rightwards),
// whatever the grid, so that a page printed solid covers its pixels fully at every resolution; a
// smaller dot covers its share by value (value divided by the plane's largest value).
class CoverageRows {
 public:
  // Fails (with a message) when the scale both enlarges and reduces, or when the picture would exceed
  // maxPixels.
  bool open(const Page& page, const PreviewScale& scale, std::string& error,
            std::size_t maxPixels = std::size_t(1) << 27);
  long width() const { return unitsWide_ * zoomX_; }
  long height() const { return unitsHigh_ * zoomY_; }
  long zoomX() const { return zoomX_; }  // pixels per unit across and down
  long zoomY() const { return zoomY_; }
  long cellsY() const { return cellsY_; }  // dot rows per unit
  // Row y of the picture: kInkCount coverages (0..1) for each of width() pixels, left to right.
  void row(long y, double* out);

 private:
  void measure(long unitRow);

  const Page* page_ = nullptr;
  long cellsX_ = 1, cellsY_ = 1;  // dot cells per unit, across and down
  long zoomX_ = 1, zoomY_ = 1;    // pixels per unit
  long unitsWide_ = 0, unitsHigh_ = 0;
  long measuredRow_ = -1;
  std::vector<double> units_;     // kInkCount coverages per unit of measuredRow_
};

// The colour of a pixel from its inks' coverages, the inks acting as filters on white paper: cyan,
// magenta and yellow take away red, green and blue, the light inks about half as much, black all three.
void inkColour(const double* coverage, std::uint8_t* rgb);

// Both steps over the whole page, proofed on `media` (Unknown: coated). An empty page gives an empty
// picture. `proofed` (when given) tells whether the soft proof drew it.
bool renderPreview(const Page& page, const PreviewScale& scale, MediaClass media, Image& out, std::string& error,
                   std::size_t maxPixels = std::size_t(1) << 27, bool* proofed = nullptr);

bool writePng(const Image& image, const std::string& path, std::string& error);

// Binary PGM, one byte per dot holding the dot value, largest value 2^bitsPerDot - 1.
bool writePlaneDump(const Plane& plane, const std::string& path, std::string& error);

}  // namespace prtdecode

#endif
