/*
 * Decodes PNM and PNG files into 8-bit grey or RGB images. readImage reads the first eight bytes
 * to choose a decoder. A PNG signature goes to readPng, whose libpng calls run inside small setjmp
 * functions because libpng reports errors by longjmp. P1 to P6 go to readFile, which loads the
 * whole file, and then to decodePnm. Both decoders check the decoded size against kMaxImageBytes
 * before allocating pixels and scale samples to 0..255, and PNG alpha is laid over white. A
 * failure leaves the output empty and sets a message.
 */
#include "image.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace host {
namespace {

// The product is taken in 64 bits, so even PNM dimensions of 2^30 each times three channels cannot
// wrap before the comparison. A zero dimension fails.
bool fitsLimit(uint64_t width, uint64_t height, uint64_t channels) {
  return width > 0 && height > 0 && width * height * channels <= kMaxImageBytes;
}

// ---- PNM ----

class PnmParser {
 public:
  // Keeps a cursor over a byte range. Every read is checked against the end, and a failed read
  // leaves the cursor where it stopped.
  PnmParser(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  // Skips whitespace and comments; a header field must follow.
  bool skipSpace() {
    while (p_ < end_) {
      // A '#' comment runs up to the line end, and that line end is then skipped as whitespace on
      // the next pass.
      if (*p_ == '#') {
        while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
      } else if (isSpace(*p_)) {
        ++p_;
      } else {
        return true;
      }
    }
    // Running out of bytes is a failure because every caller needs another field next.
    return false;
  }

  // A decimal number of at most `max`; false on anything else.
  bool number(uint32_t max, uint32_t& out) {
    // The value is kept in 64 bits and checked after each digit. With a max of 65535, "70000"
    // fails at its fifth digit before anything can overflow. Leading zeros are accepted.
    if (!skipSpace() || *p_ < '0' || *p_ > '9') return false;
    uint64_t v = 0;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
      v = v * 10 + static_cast<uint32_t>(*p_ - '0');
      if (v > max) return false;
      ++p_;
    }
    out = static_cast<uint32_t>(v);
    return true;
  }

  // One '0' or '1' of an ASCII bitmap, which may stand without separators.
  bool bit(uint32_t& out) {
    // P1 digits may run together: "0110" yields four bits, one per call.
    if (!skipSpace() || (*p_ != '0' && *p_ != '1')) return false;
    out = static_cast<uint32_t>(*p_++ - '0');
    return true;
  }

  // The single whitespace character between the header and binary data.
  bool endOfHeader() {
    // Exactly one whitespace byte is consumed, because the first binary sample may itself have a
    // whitespace value.
    if (p_ >= end_ || !isSpace(*p_)) return false;
    ++p_;
    return true;
  }

  size_t remaining() const { return static_cast<size_t>(end_ - p_); }
  const uint8_t* here() const { return p_; }

 private:
  static bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
  const uint8_t* p_;
  const uint8_t* end_;
};

// Rounds to nearest. For a maxval of 65535, a v of 32768 gives (32768*255 + 32767) / 65535 = 128.
// For a maxval of 1, v 1 gives 255. v times 255 fits in 32 bits because v never exceeds 65535.
uint8_t scaleSample(uint32_t v, uint32_t maxval) {
  return static_cast<uint8_t>((v * 255u + maxval / 2) / maxval);
}

// Reads the whole file in 64 KiB chunks, up to four times kMaxImageBytes. The limit is checked
// before each append, so the buffer never grows past it.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) {
    error = "cannot open: " + std::string(std::strerror(errno));
    return false;
  }
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
    // ASCII files take up to about four bytes per sample.
    if (bytes.size() + n > 4 * kMaxImageBytes) {
      error = "file too large";
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // A zero-length read ends the loop both at end of file and on a read error; ferror tells the two
  // apart.
  if (std::ferror(f.get())) {
    error = "read error: " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

// ---- PNG ----

struct PngFailure {
  // Reaches pngError through libpng's error pointer. The message is written before the jump, so
  // the caller can still read it after setjmp returns.
  std::jmp_buf jump;
  char message[200];
};

// Copies libpng's message, cut to fit the buffer, then jumps back to the last setjmp on
// failure.jump, so control never returns to libpng.
void pngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

// Warnings are dropped; only errors stop decoding.
void pngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp. The functions that call setjmp hold nothing with a destructor, so
// the jump skips no clean-up; everything that allocates runs in readPng between them.
bool pngReadHeader(FILE* f, png_structp png, png_infop info, PngFailure& failure) {
  // Returns false when pngError jumps back here.
  if (setjmp(failure.jump)) return false;
  png_init_io(png, f);
  // Width and height are each capped at 2^20, so png_read_info rejects larger images before
  // anything is allocated for them.
  png_set_user_limits(png, 1u << 20, 1u << 20);
  png_read_info(png, info);
  png_set_expand(png);  // palette to RGB, low-depth grey to 8 bits, transparency to alpha
  // 16-bit samples are reduced to 8 bits.
  png_set_scale_16(png);
  // Lets a single png_read_image call read an interlaced image completely.
  png_set_interlace_handling(png);
  // From here on, the width, channel count and row size describe the transformed rows that will
  // actually be read.
  png_read_update_info(png, info);
  return true;
}

bool pngReadRows(png_structp png, png_bytepp rows, PngFailure& failure) {
  if (setjmp(failure.jump)) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

// The pixel and row buffers are allocated here, outside both setjmp functions, so a longjmp never
// skips their destructors.
bool decodePng(FILE* f, png_structp png, png_infop info, PngFailure& failure, Image& out) {
  if (!pngReadHeader(f, png, info, failure)) return false;
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int inChannels = png_get_channels(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  // The size is checked before allocating. After expansion there are 1 to 4 channels.
  if (!fitsLimit(width, height, static_cast<uint64_t>(inChannels))) {
    std::snprintf(failure.message, sizeof failure.message, "image of %ux%u pixels is too large",
                  static_cast<unsigned>(width), static_cast<unsigned>(height));
    return false;
  }
  // After the transforms, each row must be exactly width times channels bytes of 8-bit samples;
  // any other layout stops decoding before rows are read.
  if (png_get_bit_depth(png, info) != 8 || rowBytes != size_t{width} * static_cast<size_t>(inChannels)) {
    std::snprintf(failure.message, sizeof failure.message, "unexpected PNG row layout");
    return false;
  }
  std::vector<uint8_t> pixels(rowBytes * height);
  std::vector<png_bytep> rows(height);
  // Row pointers into one contiguous buffer, so the decoded rows end up packed top to bottom as
  // Image expects.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + size_t{y} * rowBytes;
  if (!pngReadRows(png, rows.data(), failure)) return false;

  // Two channels are grey plus alpha; four are RGB plus alpha.
  const bool alpha = inChannels == 2 || inChannels == 4;
  const int channels = inChannels >= 3 ? 3 : 1;
  if (alpha) {  // lay the image over white paper, in place: the result is never longer than the source
    const size_t count = size_t{width} * height;
    uint8_t* dst = pixels.data();
    const uint8_t* src = pixels.data();
    // The write position never passes the read position because channels is less than inChannels.
    // With alpha 128, a sample of 0 becomes (0 + 255*127 + 127) / 255 = 127. Alpha 255 keeps the
    // sample, and alpha 0 gives 255.
    for (size_t i = 0; i < count; ++i, src += inChannels) {
      const unsigned a = src[inChannels - 1];
      for (int c = 0; c < channels; ++c)
        *dst++ = static_cast<uint8_t>((src[c] * a + 255u * (255u - a) + 127u) / 255u);
    }
    // Drops the bytes the alpha channel left at the end.
    pixels.resize(count * static_cast<size_t>(channels));
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.channels = channels;
  out.pixels = std::move(pixels);
  return true;
}

bool readPng(const std::string& path, Image& out, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) {
    error = "cannot open: " + std::string(std::strerror(errno));
    return false;
  }
  PngFailure failure{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // If png is null, info is null too, so this one check covers both creations.
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  bool ok = false;
  // A bad_alloc from the buffers in decodePng is caught here, so the libpng structures below are
  // still destroyed.
  try {
    ok = decodePng(f.get(), png, info, failure, out);
  } catch (const std::bad_alloc&) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
  }
  // Both structures are destroyed whether decoding succeeded or failed.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    error = std::string("bad PNG: ") + failure.message;
    out = Image{};
  }
  return ok;
}

}  // namespace

// P1 to P3 are ASCII and P4 to P6 binary. Kinds 1 and 4 are bitmaps, and 3 and 6 are RGB.
bool decodePnm(const uint8_t* data, size_t size, Image& out, std::string& error) {
  out = Image{};
  if (size < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6') {
    error = "not a PNM file";
    return false;
  }
  const int kind = data[1] - '0';
  const bool ascii = kind <= 3;
  const bool bitmap = kind == 1 || kind == 4;
  const int channels = (kind == 3 || kind == 6) ? 3 : 1;
  PnmParser p(data + 2, size - 2);
  uint32_t width = 0, height = 0, maxval = 1;
  // Bitmaps have no maximum-value field, so maxval stays 1 for them.
  if (!p.number(1u << 30, width) || !p.number(1u << 30, height) || (!bitmap && !p.number(65535, maxval))) {
    error = "bad PNM header";
    return false;
  }
  if (width == 0 || height == 0 || maxval == 0) {
    error = "bad PNM header: zero size or maximum value";
    return false;
  }
  if (!fitsLimit(width, height, static_cast<uint64_t>(channels))) {
    error = "image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is too large";
    return false;
  }
  // Binary kinds need exactly one whitespace byte after the last header field. ASCII kinds skip
  // whitespace before each sample instead.
  if (!ascii && !p.endOfHeader()) {
    error = "bad PNM header";
    return false;
  }

  const size_t samples = size_t{width} * height * static_cast<size_t>(channels);
  // Check the data is all there before allocating, so a lying header costs nothing.
  if (!ascii) {
    // P4 packs eight pixels per byte, with each row padded to whole bytes: a width of 10 needs 2
    // bytes per row. A maxval above 255 means two bytes per sample.
    const uint64_t need = kind == 4 ? uint64_t{(width + 7) / 8} * height
                                    : uint64_t{samples} * (maxval > 255 ? 2 : 1);
    if (p.remaining() < need) {
      error = "truncated PNM data";
      return false;
    }
  } else if (p.remaining() < samples) {  // at least one character per sample
    error = "truncated PNM data";
    return false;
  }

  std::vector<uint8_t> pixels(samples);
  if (kind == 1) {
    for (size_t i = 0; i < samples; ++i) {
      uint32_t b;
      if (!p.bit(b)) {
        error = "bad or truncated PNM data";
        return false;
      }
      pixels[i] = b ? 0 : 255;  // 1 is black
    }
  } else if (ascii) {
    for (size_t i = 0; i < samples; ++i) {
      uint32_t v;
      if (!p.number(maxval, v)) {
        error = "bad or truncated PNM data (or a sample above the maximum value)";
        return false;
      }
      pixels[i] = scaleSample(v, maxval);
    }
  } else if (kind == 4) {
    const uint8_t* src = p.here();
    const size_t rowBytes = (width + 7) / 8;
    for (uint32_t y = 0; y < height; ++y, src += rowBytes)
      for (uint32_t x = 0; x < width; ++x)
        pixels[size_t{y} * width + x] = (src[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
  } else {
    const uint8_t* src = p.here();
    for (size_t i = 0; i < samples; ++i) {
      uint32_t v;
      if (maxval > 255) {
        // Two-byte samples are big-endian.
        v = static_cast<uint32_t>(src[0] << 8 | src[1]);
        src += 2;
      } else {
        v = *src++;
      }
      // Binary samples are not limited by the header, so any sample above maxval is rejected here.
      if (v > maxval) {
        error = "PNM sample above the maximum value";
        return false;
      }
      pixels[i] = scaleSample(v, maxval);
    }
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.channels = channels;
  out.pixels = std::move(pixels);
  return true;
}

bool readImage(const std::string& path, Image& out, std::string& error) {
  out = Image{};
  try {
    uint8_t magic[8] = {};
    {
      // The probe file is closed at the end of this block, before the decoders open the path
      // again.
      std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
      if (!f) {
        error = "cannot open: " + std::string(std::strerror(errno));
        return false;
      }
      const size_t n = std::fread(magic, 1, sizeof magic, f.get());
      // Only a full eight-byte signature selects PNG; a shorter file is then judged by its first
      // two bytes.
      if (n == sizeof magic && png_sig_cmp(magic, 0, sizeof magic) == 0) return readPng(path, out, error);
      // Applies decodePnm's own magic test, so any other file is rejected without reading it
      // whole.
      if (n < 2 || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6') {
        error = "not a PNM or PNG image";
        return false;
      }
    }
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes, error)) return false;
    return decodePnm(bytes.data(), bytes.size(), out, error);
  } catch (const std::bad_alloc&) {
    out = Image{};
    error = "out of memory";
    return false;
  }
}

}  // namespace host
