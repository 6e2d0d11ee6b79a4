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
struct PreviewScale {
  int zoom = 1;
  int shrink = 1;
};

// "4" enlarges four times, "1/4" reduces four times, "1" keeps one pixel a dot (factors 1..64).
bool parseScale(const std::string& text, PreviewScale& out);

// Composites the inks on white as filters: each dot covers its pixel by its size (dot value divided by
// the largest value of its plane), cyan, magenta and yellow take away red, green and blue, the light
// inks about half as much, black all three. Fails (with a message) when the picture would exceed
// maxPixels.
bool renderPreview(const Page& page, const PreviewScale& scale, Image& out, std::string& error,
                   std::size_t maxPixels = std::size_t(1) << 27);

bool writePng(const Image& image, const std::string& path, std::string& error);

// Binary PGM, one byte per dot holding the dot value, largest value 2^bitsPerDot - 1.
bool writePlaneDump(const Plane& plane, const std::string& path, std::string& error);

}  // namespace prtdecode

#endif
