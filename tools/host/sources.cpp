/*
 * Opens one page source on request: the chart page for any index, or the index-th image file read
 * and wrapped in an ImagePage, with read errors and allocation failure returned as text prefixed
 * by the path.
 */
#include "sources.h"

#include <new>

#include "chart.h"

namespace host {

std::unique_ptr<LineSource> ChartPages::openPage(int, const PageFormat& format, std::string&) {
  return std::unique_ptr<LineSource>(new ChartPage(format));
}

std::unique_ptr<LineSource> ImagePages::openPage(int index, const PageFormat& format, std::string& error) {
  const std::string& path = paths_.at(static_cast<size_t>(index));
  try {
    Image image;
    if (!readImage(path, image, error)) {
      error = path + ": " + error;
      return nullptr;
    }
    return std::unique_ptr<LineSource>(new ImagePage(std::move(image), format, resolution_, dpi_, filter_));
  } catch (const std::bad_alloc&) {
    error = path + ": out of memory";
    return nullptr;
  }
}

}  // namespace host
