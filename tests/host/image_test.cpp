/*
 * Tests host::readImage on PNM and PNG files. Each case writes bytes to a file in a temporary
 * directory, reads it back and compares width, height, channel count and the 8-bit samples. For
 * refused files it checks three things: the call returns false, the error contains an expected
 * phrase, and the Image is left with zero width and no pixels. Good PNGs are made with libpng so
 * that any colour type, depth and interlacing can be tested. Bad PNGs come from cutting or
 * altering bytes of a good file, or from chunks assembled by hand with appendChunk.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "image.h"
#include "test_util.h"

using host::Image;
using host_test::TempDir;
using host_test::writeFile;

namespace {

// Lets the case tables write sample values as plain ints; each int keeps only its low 8 bits.
std::vector<uint8_t> bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

// A PNG written with libpng's full interface, so that every colour type, depth and interlacing can be
// made. `samples` are the packed rows as libpng takes them.
struct PngSpec {
  // colorType and bitDepth go straight to png_set_IHDR, so they must form a pair libpng accepts.
  int width, height, colorType, bitDepth;
  bool interlaced;
  // All rows have equal length; the size must be a whole multiple of height, since writePng
  // divides by height to find the row length.
  std::vector<uint8_t> samples;
  // Set only when non-empty; a PNG_COLOR_TYPE_PALETTE image needs one.
  std::vector<png_color> palette;
};

// Returns false if the file cannot be opened or libpng raises an error; either way the libpng
// structs and the file are released.
bool writePng(const std::string& path, const PngSpec& s) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // For example, a 2 x 1 RGB 8-bit image has 6 samples, so each row is 6 bytes.
  const size_t rowBytes = s.samples.size() / static_cast<size_t>(s.height);
  std::vector<png_bytep> rows(static_cast<size_t>(s.height));
  // png_write_image takes non-const row pointers, hence the cast.
  for (int y = 0; y < s.height; ++y) rows[y] = const_cast<uint8_t*>(s.samples.data()) + y * rowBytes;
  bool ok = false;
  // setjmp returns 0 on the first pass; a libpng error jumps back here with a non-zero value,
  // which skips the writes and leaves ok false.
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
      png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    ok = true;
  }
  // Runs on both the success and the error path.
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return ok;
}

// Appends one PNG chunk: the data length as 4 big-endian bytes, the 4-byte type, the data, then a
// zlib CRC-32 over type and data but not the length.
void appendChunk(std::string& out, const char* type, const std::string& data) {
  auto be32 = [&out](uint32_t v) {
    // Big-endian: 13 becomes the bytes 00 00 00 0D.
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>(v >> s & 0xff);
  };
  be32(static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

TEST(HostImage, ReadsEveryPnmKind) {
  // Samples are scaled to 0..255 and rounded; P2 7 of 15 gives 119, and P5 500 of 1000 gives
  // 127.5, which rounds to 128. In P1 and P4, 1 is black (0). A P4 row of width 10 takes 2 bytes:
  // 0xA0 and 0x40 give bits 1010000001, and the last 6 bits are padding.
  struct Case {
    const char* name;
    std::string file;
    int width, height, channels;
    std::vector<uint8_t> pixels;
  } cases[] = {
      {"P1 with comment and packed digits", "P1\n# a comment\n3 2\n1 0 1\n010\n", 3, 2, 1, bytes({0, 255, 0, 255, 0, 255})},
      {"P2 scaled from maxval 15", "P2 3 1 15 0 7 15", 3, 1, 1, bytes({0, 119, 255})},
      {"P3", "P3 1 1 255 10 20 30\n", 1, 1, 3, bytes({10, 20, 30})},
      {"P4 with row padding", std::string("P4 10 1\n") + "\xA0\x40", 10, 1, 1,
       bytes({0, 255, 0, 255, 255, 255, 255, 255, 255, 0})},
      {"P4 two rows", std::string("P4 3 2\n") + "\x80\x20", 3, 2, 1, bytes({0, 255, 255, 255, 255, 0})},
      {"P5 with a comment between fields", std::string("P5 # width next\n2 2 255\n") + "\x01\x02\x03\xff", 2, 2, 1,
       bytes({1, 2, 3, 255})},
      {"P5 16-bit", std::string("P5 3 1 65535\n") + std::string("\xff\xff\x00\x00\x80\x80", 6), 3, 1, 1,
       bytes({255, 0, 128})},
      {"P5 16-bit maxval 1000", std::string("P5 1 1 1000\n") + std::string("\x01\xf4", 2), 1, 1, 1, bytes({128})},
      {"P6", std::string("P6\n#c\n2 1\n255\n") + std::string("\x00\x10\x20\x30\x40\x50", 6), 2, 1, 3,
       bytes({0, 16, 32, 48, 64, 80})},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Each case reuses the same name, so every write replaces the previous file.
    const std::string path = dir.file("image.pnm");
    writeFile(path, c.file);
    Image image;
    std::string error;
    ASSERT_TRUE(host::readImage(path, image, error)) << c.name << ": " << error;
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
    EXPECT_EQ(image.channels, c.channels) << c.name;
    EXPECT_EQ(image.pixels, c.pixels) << c.name;
  }
}

TEST(HostImage, RefusesMalformedPnmCleanly) {
  // The limits are told apart. A width above any header limit is a header error. 16384 x 16384
  // passes the size limit but the data runs short, giving "truncated". 100000 x 100000 x 3 is "too
  // large".
  struct Case {
    const char* name;
    std::string file;
    const char* expect;
  } cases[] = {
      {"empty file", "", "not a PNM or PNG"},
      {"magic only", "P", "not a PNM or PNG"},
      {"unknown kind", "P7 1 1 255\n\x01", "not a PNM or PNG"},
      {"no size", "P5\n", "bad PNM header"},
      {"no maximum value", "P5 2 2\n", "bad PNM header"},
      {"negative width", "P5 -1 1 255\n\x01", "bad PNM header"},
      {"width past any limit", "P6 4294967295 1 255\n", "bad PNM header"},
      {"maximum value too large", "P5 1 1 65536\n\x01\x01", "bad PNM header"},
      {"zero width", "P5 0 2 255\n\x01\x01", "zero size"},
      {"zero maximum value", "P5 1 1 0\n\x01", "zero size or maximum value"},
      {"no whitespace before data", "P5 1 1 255", "bad PNM header"},
      {"truncated binary data", "P5 2 2 255\n\x01\x02\x03", "truncated"},
      {"truncated 16-bit data", "P5 2 1 65535\n\x01\x02\x03", "truncated"},
      {"truncated bitmap", "P4 9 2\n\x01\x02\x03", "truncated"},
      {"header far larger than the file", "P5 16384 16384 255\n\x01\x02", "truncated"},
      {"image over the size limit", "P6 100000 100000 255\n\x01\x02", "too large"},
      {"binary sample above the maximum", "P5 1 1 100\n\xc8", "above the maximum"},
      {"ASCII sample above the maximum", "P2 2 1 15 3 16", "bad or truncated"},
      {"ASCII garbage", "P2 2 1 255 3 x", "bad or truncated"},
      {"truncated ASCII data", "P3 1 2 255 10 20 30 40 50", "bad or truncated"},
      {"bad bitmap digit", "P1 2 1 1 2", "bad or truncated"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.file("bad.pnm");
    writeFile(path, c.file);
    Image image;
    // A non-zero width beforehand shows that a failed read resets the Image rather than merely
    // leaving it untouched.
    image.width = 7;  // must be cleared
    std::string error;
    EXPECT_FALSE(host::readImage(path, image, error)) << c.name;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(image.width, 0) << c.name;
    EXPECT_TRUE(image.pixels.empty()) << c.name;
  }
  Image image;
  std::string error;
  // A file that does not exist fails before any format is detected.
  EXPECT_FALSE(host::readImage(dir.file("missing.png"), image, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST(HostImage, ReadsPngColourTypesDepthsAndInterlacing) {
  std::vector<uint8_t> rgb5x5;
  // 75 samples are a 5 x 5 RGB image; i * 3 peaks at 222, so each fits in a byte.
  for (int i = 0; i < 75; ++i) rgb5x5.push_back(static_cast<uint8_t>(i * 3));
  // PNG 1-bit grey is the reverse of PNM: 0xa0 gives 1,0,1, which is white, black, white. Alpha is
  // blended onto white: black at alpha 128 gives 255 * 127 / 255 = 127. Palette 0x24 holds the
  // 2-bit indices 0, 2, 1. The interlaced case shows Adam7 is unwound into plain rows.
  struct Case {
    const char* name;
    PngSpec png;
    int channels;
    std::vector<uint8_t> pixels;
  } cases[] = {
      {"grey 8", {2, 2, PNG_COLOR_TYPE_GRAY, 8, false, bytes({0, 64, 128, 255}), {}}, 1, bytes({0, 64, 128, 255})},
      {"grey 1-bit", {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, bytes({0xa0}), {}}, 1, bytes({255, 0, 255})},
      {"grey 16", {3, 1, PNG_COLOR_TYPE_GRAY, 16, false, bytes({0, 0, 0xff, 0xff, 0x80, 0x80}), {}}, 1,
       bytes({0, 255, 128})},
      {"RGB 8", {2, 1, PNG_COLOR_TYPE_RGB, 8, false, bytes({1, 2, 3, 4, 5, 6}), {}}, 3, bytes({1, 2, 3, 4, 5, 6})},
      // Transparent pixels land on white paper; half cover mixes with it.
      {"RGBA over white", {3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, bytes({255, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 128}), {}},
       3, bytes({255, 255, 255, 0, 0, 255, 127, 127, 127})},
      {"grey and alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, bytes({0, 255, 0, 0}), {}}, 1, bytes({0, 255})},
      {"palette 2-bit", {3, 1, PNG_COLOR_TYPE_PALETTE, 2, false, bytes({0x24}), {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}},
       3, bytes({10, 20, 30, 70, 80, 90, 40, 50, 60})},
      {"interlaced RGB", {5, 5, PNG_COLOR_TYPE_RGB, 8, true, rgb5x5, {}}, 3, rgb5x5},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.file("image.png");
    ASSERT_TRUE(writePng(path, c.png)) << c.name;
    Image image;
    std::string error;
    ASSERT_TRUE(host::readImage(path, image, error)) << c.name << ": " << error;
    EXPECT_EQ(image.width, c.png.width) << c.name;
    EXPECT_EQ(image.height, c.png.height) << c.name;
    EXPECT_EQ(image.channels, c.channels) << c.name;
    EXPECT_EQ(image.pixels, c.pixels) << c.name;
  }
}

TEST(HostImage, RefusesMalformedPngCleanly) {
  TempDir dir;
  std::vector<uint8_t> samples(64 * 64 * 3);
  // Varied bytes keep the compressed data large, so the middle of the file, altered below, falls
  // inside the image data.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7919 >> 3);
  ASSERT_TRUE(writePng(dir.file("good.png"), {64, 64, PNG_COLOR_TYPE_RGB, 8, false, samples, {}}));
  const std::string good = host_test::readFile(dir.file("good.png"));
  // The first 8 bytes of any PNG are its signature.
  const std::string signature = good.substr(0, 8);

  std::string corrupt = good;
  corrupt[good.size() / 2] = static_cast<char>(corrupt[good.size() / 2] ^ 0x55);  // inside the image data

  // The width and height are written as big-endian 32-bit values, each 100000.
  std::string ihdr;  // a header whose size passes libpng's own limits but not the host's
  for (uint32_t v : {100000u, 100000u}) {
    for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>(v >> s & 0xff);
  }
  // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace all 0.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  std::string huge = signature;
  appendChunk(huge, "IHDR", ihdr);
  // An empty IDAT, so the refusal must come from the header alone.
  appendChunk(huge, "IDAT", "");

  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"signature only", signature},
      {"signature and garbage", signature + "garbage that is not a chunk"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"corrupted data", corrupt},
      {"image over the size limit", huge},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("bad.png");
    writeFile(path, c.file);
    Image image;
    std::string error;
    EXPECT_FALSE(host::readImage(path, image, error)) << c.name;
    // Every PNG failure is expected to carry the phrase "bad PNG", whatever its cause.
    EXPECT_NE(error.find("bad PNG"), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(image.width, 0) << c.name;
    EXPECT_TRUE(image.pixels.empty()) << c.name;
  }
}
