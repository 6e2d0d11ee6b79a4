// What goes on a page: a source of page lines, drawn on demand so that no whole page is ever held.
#pragma once
#include <cstdint>
#include <vector>

#include "image.h"
#include "options.h"

namespace host {

// The printable area in source pixels and the pixel layout the plug-in takes (1 grey, 3 RGB).
struct PageFormat {
  int width = 0;
  int height = 0;
  int channels = 3;
};

// Attributes of pixels for the plug-ins that take an attribute plane on colour mode AUTO.
enum : uint8_t { kPhotoAttribute = 3, kGraphicsAttribute = 1 };

class LineSource {
 public:
  virtual ~LineSource() = default;
  // Writes line y (0 at the top, below format().height) as format().width pixels.
  virtual void renderLine(int y, uint8_t* out) = 0;
  // Writes the attribute of each of the `width` pixels of line y; a picture is photo throughout.
  virtual void renderAttributes(int y, int width, uint8_t* out);
};

// Grey from red, green and blue, with the weights the plug-ins use for their own grey.
inline uint8_t luminance(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint8_t>((30 * r + 59 * g + 11 * b + 50) / 100);
}

// Where an image lands on a page, in page pixels: scaled to fit and centred (dpi 0), or at `dpi`
// pixels per inch and centred, when it may reach past the page (left and top negative).
struct Placement {
  int left = 0, top = 0, width = 1, height = 1;
};
Placement placeImage(int imageWidth, int imageHeight, const PageFormat& format, int resolution, int dpi);

// The share of a placed image that lies on the page, 0 to 1.
double visibleShare(const Placement& placement, const PageFormat& format);

// An image placed on the page as placeImage puts it, cropped to the page. The rest of the page is white.
class ImagePage : public LineSource {
 public:
  ImagePage(Image image, const PageFormat& format, int resolution, int dpi, ScaleFilter filter);
  void renderLine(int y, uint8_t* out) override;

  // Where the image lands on the page (left and top may be negative when it is cropped).
  int left() const { return left_; }
  int top() const { return top_; }
  int placedWidth() const { return placedWidth_; }
  int placedHeight() const { return placedHeight_; }

 private:
  struct Span {
    int first;  // source index; -1 outside the image
    int end;
  };
  Span sourceSpan(int placed, int placedSize, int sourceSize) const;

  Image image_;
  PageFormat format_;
  ScaleFilter filter_;
  int left_ = 0, top_ = 0, placedWidth_ = 1, placedHeight_ = 1;
  std::vector<Span> columns_;  // per page column
  std::vector<uint64_t> sums_;  // per page column and source channel
};

}  // namespace host
