// A small decoder of the printer stream that the weave engine writes, from the command formats alone:
// it replays vertical moves, horizontal positions, raster units and raster blocks into dot planes and
// reports any dot printed twice or off the page. It stands in for the project's stream decoder until
// that one is on this branch; the round-trip tests only use the interface below.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct DecodeGeometry {
  int hRes = 720;
  int vRes = 720;
  int topOffset = 0;          // rasters between the paper's position 0 and the page's first raster
  uint32_t leftOffset = 0;    // dots added to every horizontal position
  int widthDots = 0;          // dots of a page row
  int rasters = 0;            // rows of the page
  int bitsPerDot = 1;
  std::map<int, int> nozzleOffset;  // colour byte -> rows of the nozzle offset (times the row pitch)
};

struct DecodedPage {
  std::map<int, std::vector<std::vector<uint8_t>>> planes;  // colour byte -> [raster][dot] values
  std::vector<std::string> errors;
  int bands = 0;
  bool rasterUnitFirst = false;  // the raster unit came before the first raster block
};

DecodedPage DecodeStream(const std::vector<uint8_t>& bytes, const DecodeGeometry& geo);

// Decodes one run-length coded row into `out` (exactly n bytes); false when the coding is broken.
bool DecodeRunLength(const uint8_t* data, size_t size, size_t n, std::vector<uint8_t>* out, size_t* used);
