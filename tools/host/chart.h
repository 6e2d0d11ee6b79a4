// The built-in sample chart: colour patches, grey ramps, smooth gradients and fine lines, laid out in
// proportion to the page so that it fills any media size at any resolution.
#pragma once
#include "page.h"

namespace host {

class ChartPage : public LineSource {
 public:
  explicit ChartPage(const PageFormat& format) : format_(format) {}
  void renderLine(int y, uint8_t* out) override;
  // The gradients are photo, the patches, steps and fine lines graphics.
  void renderAttributes(int y, int width, uint8_t* out) override;

  struct Rgb {
    uint8_t r, g, b;
  };
  // The chart's colour at a page pixel.
  Rgb colourAt(int x, int y) const;

 private:
  PageFormat format_;
};

}  // namespace host
