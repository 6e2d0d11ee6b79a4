// Images the host prints: PNM (P1-P6) and PNG, read into 8-bit grey or RGB.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;  // 1 grey, 3 red, green, blue
  std::vector<uint8_t> pixels;  // rows top to bottom, width * channels bytes each
};

// Largest image the host takes, in decoded bytes; it keeps a 32-bit build within its address space.
constexpr size_t kMaxImageBytes = size_t{256} << 20;

// Reads a PNM or PNG file, told apart by its first bytes. Alpha is laid over white; 16-bit samples
// are scaled to 8 bits. On failure returns false with a message and leaves `out` empty.
bool readImage(const std::string& path, Image& out, std::string& error);

// The PNM decoder on bytes in memory.
bool decodePnm(const uint8_t* data, size_t size, Image& out, std::string& error);

}  // namespace host
