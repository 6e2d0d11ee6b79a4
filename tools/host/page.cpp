/*
 * Places an image on a page and renders it one page line at a time: each page pixel averages the
 * box of source pixels under it or, with the nearest filter, takes one of them. placeImage fixes
 * the scale and centring, and the constructor maps every page column to its source span once.
 * renderLine maps its own row to a source row span, sums those rows into sums_ column by column,
 * then divides and converts channels. visibleShare measures how much of a placement lands on the
 * page.
 */
#include "page.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace host {

void LineSource::renderAttributes(int, int width, uint8_t* out) {
  // Every pixel is marked photo, whatever the line.
  std::memset(out, kPhotoAttribute, static_cast<size_t>(width));
}
namespace {
// num / den rounded, kept within a size that later sums cannot overflow.
int roundedRatio(int64_t num, int64_t den) {
  // Adding den before dividing by 2·den rounds half up: 7/2 gives (14+2)/4 = 4.
  return static_cast<int>(std::min<int64_t>((2 * num + den) / (2 * den), int64_t{1} << 30));
}
}  // namespace

Placement placeImage(int imageWidth, int imageHeight, const PageFormat& format, int resolution, int dpi) {
  const int64_t iw = imageWidth, ih = imageHeight, pw = format.width, ph = format.height;
  Placement p;
  if (dpi > 0) {
    p.width = roundedRatio(iw * resolution, dpi);
    p.height = roundedRatio(ih * resolution, dpi);
  } else if (iw * ph <= ih * pw) {  // as tall as the page allows
    p.height = format.height;
    p.width = roundedRatio(iw * ph, ih);
  } else {
    p.width = format.width;
    p.height = roundedRatio(ih * pw, iw);
  }
  // A size of at least 1 keeps the divisions in sourceSpan and visibleShare off zero.
  p.width = std::max(p.width, 1);
  p.height = std::max(p.height, 1);
  // Negative when the image is larger than the page, so it is cropped evenly on both sides.
  p.left = (format.width - p.width) / 2;
  p.top = (format.height - p.height) / 2;
  return p;
}

double visibleShare(const Placement& p, const PageFormat& format) {
  const int64_t w = std::min<int64_t>(p.left + int64_t{p.width}, format.width) - std::max(p.left, 0);
  const int64_t h = std::min<int64_t>(p.top + int64_t{p.height}, format.height) - std::max(p.top, 0);
  if (w <= 0 || h <= 0) return 0.0;
  return double(w) / p.width * (double(h) / p.height);
}

ImagePage::ImagePage(Image image, const PageFormat& format, int resolution, int dpi, ScaleFilter filter)
    : image_(std::move(image)), format_(format), filter_(filter) {
  const Placement p = placeImage(image_.width, image_.height, format_, resolution, dpi);
  left_ = p.left;
  top_ = p.top;
  placedWidth_ = p.width;
  placedHeight_ = p.height;

  columns_.resize(static_cast<size_t>(format_.width));
  for (int x = 0; x < format_.width; ++x) columns_[x] = sourceSpan(x - left_, placedWidth_, image_.width);
  sums_.resize(static_cast<size_t>(format_.width) * static_cast<size_t>(image_.channels));
}

ImagePage::Span ImagePage::sourceSpan(int placed, int placedSize, int sourceSize) const {
  if (placed < 0 || placed >= placedSize) return {-1, -1};
  const int64_t n = sourceSize, d = placedSize;
  if (filter_ == ScaleFilter::Nearest) {
    // Picks the source pixel under the centre of the placed one: 3 source pixels over 6 placed
    // gives 3/12 = 0 for placed 0 and 33/12 = 2 for placed 5.
    const int s = static_cast<int>((2 * placed + 1) * n / (2 * d));
    return {s, s + 1};
  }
  const int first = static_cast<int>(placed * n / d);
  const int end = static_cast<int>((placed + 1) * n / d);
  // When enlarging, the box can come out empty (2 source over 6 placed, placed 1 gives 0 to 0), so
  // it is widened to one pixel.
  return {first, std::max(end, first + 1)};
}

void ImagePage::renderLine(int y, uint8_t* out) {
  const int pc = format_.channels, ic = image_.channels;
  const Span rows = sourceSpan(y - top_, placedHeight_, image_.height);
  if (rows.first < 0) {
    std::memset(out, 255, static_cast<size_t>(format_.width) * pc);
    return;
  }
  // Sum the box of every column row by row, so that the image is read in memory order.
  std::fill(sums_.begin(), sums_.end(), 0);
  const size_t imageStride = static_cast<size_t>(image_.width) * ic;
  for (int r = rows.first; r < rows.end; ++r) {
    const uint8_t* line = image_.pixels.data() + static_cast<size_t>(r) * imageStride;
    for (int x = 0; x < format_.width; ++x) {
      const Span& col = columns_[x];
      if (col.first < 0) continue;
      uint64_t* sum = &sums_[static_cast<size_t>(x) * ic];
      for (int s = col.first; s < col.end; ++s)
        for (int c = 0; c < ic; ++c) sum[c] += line[static_cast<size_t>(s) * ic + c];
    }
  }
  const uint64_t rowCount = static_cast<uint64_t>(rows.end - rows.first);
  for (int x = 0; x < format_.width; ++x, out += pc) {
    const Span& col = columns_[x];
    if (col.first < 0) {
      std::memset(out, 255, static_cast<size_t>(pc));
      continue;
    }
    const uint64_t area = rowCount * static_cast<uint64_t>(col.end - col.first);
    const uint64_t* sum = &sums_[static_cast<size_t>(x) * ic];
    uint8_t v[3];
    // Rounded mean; the area is never zero because every span holds at least one index.
    for (int c = 0; c < ic; ++c) v[c] = static_cast<uint8_t>((sum[c] + area / 2) / area);
    if (pc == ic) {
      std::memcpy(out, v, static_cast<size_t>(pc));
    } else if (pc == 1) {
      out[0] = luminance(v[0], v[1], v[2]);
    } else {
      out[0] = out[1] = out[2] = v[0];
    }
  }
}

}  // namespace host
