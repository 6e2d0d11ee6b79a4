// Printer streams built byte by byte from the command tables, for the decoder's tests and its fuzz
// corpus. Nothing here comes from the engines that write streams.
#ifndef TESTS_DECODE_STREAM_BUILDER_H
#define TESTS_DECODE_STREAM_BUILDER_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct StreamBuilder {
  std::vector<std::uint8_t> b;

  StreamBuilder& raw(std::initializer_list<int> v) {
    for (int x : v) b.push_back(std::uint8_t(x));
    return *this;
  }
  StreamBuilder& bytes(const std::vector<std::uint8_t>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
  StreamBuilder& text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  StreamBuilder& u16(unsigned v) { return raw({int(v & 0xFF), int((v >> 8) & 0xFF)}); }
  StreamBuilder& u32(std::uint32_t v) {
    return raw({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int((v >> 24) & 0xFF)});
  }
  StreamBuilder& zeros(int n) {
    b.insert(b.end(), std::size_t(n), 0);
    return *this;
  }

  // Job-language preamble: 00 00 00 ESC 01 "@QZR 1284.4" LF "@QZR" five blanks LF.
  StreamBuilder& preamble() { return zeros(3).raw({0x1B, 0x01}).text("@QZR 1284.4\n@QZR     \n"); }
  StreamBuilder& reset() { return raw({0x1B, 0x40}); }
  StreamBuilder& startRemote() { return raw({0x1B, 0x28, 0x52, 0x08, 0x00, 0x00}).text("REMOTE1"); }
  StreamBuilder& remote(const char* two, std::initializer_list<int> data) {
    raw({two[0], two[1]}).u16(unsigned(data.size()));
    return raw(data);
  }
  StreamBuilder& endRemote() { return raw({0x1B, 0x00, 0x00, 0x00}); }
  StreamBuilder& graphicsMode() { return raw({0x1B, 0x28, 0x47, 0x01, 0x00, 0x01}); }
  // ESC ( U 05 00 P V H base:16
  StreamBuilder& unitEx(int p, int v, int h, unsigned base) { return raw({0x1B, 0x28, 0x55, 0x05, 0x00, p, v, h}).u16(base); }
  // ESC ( U 01 00 n: n/3600 inch for every unit
  StreamBuilder& unit(int n) { return raw({0x1B, 0x28, 0x55, 0x01, 0x00, n}); }
  // The unit command for a grid of h x v dots per inch (both dividing 1440).
  StreamBuilder& grid(unsigned h, unsigned v) { return unitEx(int(1440 / v), int(1440 / v), int(1440 / h), 1440); }
  // ESC ( D 04 00 r:16 v h: rows v/r inch apart, dots h/r inch apart
  StreamBuilder& rasterUnit(unsigned r, int v, int h) { return raw({0x1B, 0x28, 0x44, 0x04, 0x00}).u16(r).raw({v, h}); }
  // ESC ( v 04 00 d:32 (relative vertical move)
  StreamBuilder& vmove(std::int32_t d) { return raw({0x1B, 0x28, 0x76, 0x04, 0x00}).u32(std::uint32_t(d)); }
  // ESC ( v 02 00 d:16
  StreamBuilder& vmove16(int d) { return raw({0x1B, 0x28, 0x76, 0x02, 0x00}).u16(unsigned(d) & 0xFFFF); }
  // ESC ( $ 04 00 x:32 (horizontal position)
  StreamBuilder& hpos(std::uint32_t x) { return raw({0x1B, 0x28, 0x24, 0x04, 0x00}).u32(x); }
  // ESC i colour compression bits rowBytes:16 rows:16, the extended raster header
  StreamBuilder& raster(int colour, int compressed, int bitsPerDot, unsigned rowBytes, unsigned rows) {
    return raw({0x1B, 0x69, colour, compressed, bitsPerDot}).u16(rowBytes).u16(rows);
  }
  // ESC . compression v h rows width:16, the short raster header (units in 1/3600 inch)
  StreamBuilder& shortRaster(int compressed, int v, int h, int rows, unsigned width) {
    return raw({0x1B, 0x2E, compressed, v, h, rows}).u16(width);
  }
  // ESC ( S 08 00 width:32 length:32, the paper size in page units
  StreamBuilder& paperSize(std::uint32_t width, std::uint32_t length) {
    return raw({0x1B, 0x28, 0x53, 0x08, 0x00}).u32(width).u32(length);
  }
  // ESC ( c 08 00 top:32 bottom:32, the page format in page units (a negative top in two's complement)
  StreamBuilder& pageFormat(std::int32_t top, std::int32_t bottom) {
    return raw({0x1B, 0x28, 0x63, 0x08, 0x00}).u32(std::uint32_t(top)).u32(std::uint32_t(bottom));
  }
  // ESC ( K 02 00 00 01: mono printing
  StreamBuilder& monoMode() { return raw({0x1B, 0x28, 0x4B, 0x02, 0x00, 0x00, 0x01}); }
  StreamBuilder& colour(int n) { return raw({0x1B, 0x72, n}); }
  StreamBuilder& colourLong(unsigned w) { return raw({0x1B, 0x28, 0x72, 0x02, 0x00}).u16(w); }
  StreamBuilder& cr() { return raw({0x0D}); }
  StreamBuilder& ff() { return raw({0x0C}); }
};

// Colour bytes of the extended raster header.
enum : int { kRasterK = 0x00, kRasterC = 0x02, kRasterM = 0x01, kRasterY = 0x04, kRasterLc = 0x12, kRasterLm = 0x11 };

#endif
