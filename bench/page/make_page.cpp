// Writes the benchmark page as a binary PNM: `make_page grey FILE` (PGM) or `make_page colour FILE` (PPM).
#include <cstdio>
#include <cstring>
#include <vector>

#include "page_image.h"

// Returns 2 on a bad command line, 1 when the file cannot be opened or closed, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "grey") != 0 && std::strcmp(argv[1], "colour") != 0)) {
    std::fprintf(stderr, "usage: make_page grey|colour FILE\n");
    return 2;
  }
  // The two accepted words differ in their first letter, so a leading 'c' alone selects colour.
  const bool colour = argv[1][0] == 'c';
  FILE* f = std::fopen(argv[2], "wb");
  if (!f) {
    std::perror(argv[2]);
    return 1;
  }
  // P6 means three bytes a pixel and P5 one, which matches how the line buffer below is sized.
  std::fprintf(f, "%s\n%d %d\n255\n", colour ? "P6" : "P5", page_image::kWidth, page_image::kHeight);
  const page_image::Page page;
  std::vector<page_image::Rgb> rgb(page_image::kWidth);
  std::vector<unsigned char> line(static_cast<size_t>(page_image::kWidth) * (colour ? 3 : 1));
  for (int y = 0; y < page_image::kHeight; ++y) {
    page.line(y, rgb.data());
    unsigned char* p = line.data();
    for (const page_image::Rgb& c : rgb) {
      if (colour) {
        *p++ = c.r;
        *p++ = c.g;
        *p++ = c.b;
      } else {
        *p++ = page_image::grey(c);
      }
    }
    std::fwrite(line.data(), 1, line.size(), f);
  }
  // Buffered writes may only fail when they are flushed at close, so this result is checked too.
  if (std::fclose(f) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
