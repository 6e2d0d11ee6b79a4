// PNG output through libpng. libpng reports errors by longjmp, so the frame that calls setjmp holds
// nothing that needs a destructor.
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "prtdecode/preview.h"

namespace prtdecode {

namespace {

// Returns 0 on success, 1 when libpng fails.
int writeRows(std::FILE* f, const std::uint8_t* rgb, long width, long height) {
  // With no custom error handlers, libpng's default error handling longjmps to the buffer set
  // below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return 1;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return 1;
  }
  // setjmp returns nonzero when libpng jumps back after an error; both structs are then freed, and
  // the file is left for the caller to close.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 1;
  }
  png_init_io(png, f);
  // 8 bits a channel, three channels a pixel: each row is width * 3 bytes.
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (long y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb + std::size_t(y) * std::size_t(width) * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return 0;
}

}  // namespace

bool writePng(const Image& image, const std::string& path, std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = "an empty page has no preview";
    return false;
  }
  // The image is checked first, so an empty image never creates or truncates a file.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  const int failed = writeRows(f, image.rgb.data(), image.width, image.height);
  // The file is closed even when writing failed; checking fclose also catches errors in data that
  // was buffered and only flushed on close.
  if (std::fclose(f) != 0 || failed) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace prtdecode
