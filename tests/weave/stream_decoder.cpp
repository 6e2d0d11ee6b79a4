/*
 * Replays a byte stream of printer commands into per-colour dot planes and records every
 * inconsistency it meets. DecodeStream walks the bytes once, keeping a running vertical position,
 * a horizontal position and the raster unit as state; each raster block is expanded row by row
 * (through DecodeRunLength when compressed) and its dots are placed using that state and the
 * caller's geometry. Position commands must therefore come before the blocks they place, and a
 * raster unit is expected before the first block.
 */
#include "stream_decoder.h"

#include <sstream>

namespace {

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

}  // namespace

// A header byte below 128 copies the next h+1 bytes; one above 128 repeats the following byte
// 257-h times (0xFE gives 3 copies); 128 is refused. A run that overshoots n makes the final size
// check fail, e.g. n=4 built from a run of 3 and a literal of 2.
bool DecodeRunLength(const uint8_t* data, size_t size, size_t n, std::vector<uint8_t>* out, size_t* used) {
  out->clear();
  size_t i = 0;
  while (out->size() < n) {
    if (i >= size) return false;
    const uint8_t h = data[i++];
    if (h < 128) {
      const size_t k = h + 1u;
      if (i + k > size) return false;
      out->insert(out->end(), data + i, data + i + k);
      i += k;
    } else if (h > 128) {
      if (i >= size) return false;
      out->insert(out->end(), 257u - h, data[i++]);
    } else {
      return false;
    }
  }
  *used = i;
  return out->size() == n;
}

DecodedPage DecodeStream(const std::vector<uint8_t>& b, const DecodeGeometry& geo) {
  DecodedPage page;
  // At most 20 messages are kept, so a badly broken stream cannot flood the report.
  auto err = [&](const std::string& s, size_t at) {
    if (page.errors.size() < 20) {
      std::ostringstream o;
      o << s << " at byte " << at;
      page.errors.push_back(o.str());
    }
  };
  int64_t V = 0;
  int64_t X = 0;
  int unitV = 0;
  int unitH = 0;
  bool sawUnit = false;
  size_t i = 0;
  while (i < b.size()) {
    const size_t at = i;
    if (b[i] == 0x0D) {
      X = 0;
      ++i;
      continue;
    }
    if (b[i] == 0x0C) {
      ++i;
      continue;
    }
    // A lone escape at the very end of the stream also lands here, since it has no command byte.
    if (b[i] != 0x1B || i + 1 >= b.size()) {
      err("stray byte", at);
      ++i;
      continue;
    }
    const uint8_t c = b[i + 1];
    if (c == 0x28) {
      if (i + 4 >= b.size()) { err("short command", at); break; }
      const uint8_t k = b[i + 2];
      const uint32_t n = Le16(&b[i + 3]);
      // The payload length n comes from the two little-endian bytes after the command letter; the
      // payload starts 5 bytes after the escape.
      if (i + 5 + n > b.size()) { err("short command", at); break; }
      const uint8_t* p = &b[i + 5];
      if (k == 0x44 && n == 4) {
        if (Le16(p) != 14400) err("raster unit base", at);
        unitV = p[2];
        unitH = p[3];
        sawUnit = true;
      } else if (k == 0x76 && n == 4) {
        V += Le32(p);
      } else if (k == 0x76 && n == 2) {
        V += static_cast<int16_t>(Le16(p));
      } else if (k == 0x24 && n == 4) {
        X = Le32(p);
      } else {
        err("unexpected command", at);
      }
      i += 5 + n;
      continue;
    }
    if (c == 0x69) {
      if (i + 9 > b.size()) { err("short raster header", at); break; }
      const int colour = b[i + 2];
      const int comp = b[i + 3];
      const int bits = b[i + 4];
      const uint32_t n = Le16(&b[i + 5]);
      const uint32_t rows = Le16(&b[i + 7]);
      i += 9;
      if (!sawUnit) err("raster before raster unit", at);
      if (page.bands == 0) page.rasterUnitFirst = sawUnit;
      ++page.bands;
      if (bits != geo.bitsPerDot) err("bits per dot", at);
      // Dot pitch and row pitch in output dots, e.g. unitH 20 at 720 dpi gives 20*720/14400 = 1,
      // and unitV 40 gives 2 rows per nozzle. A zero result would stack every dot on one spot, so
      // decoding stops.
      const int P = unitH * geo.hRes / 14400;
      const int pitch = unitV * geo.vRes / 14400;
      if (P < 1 || pitch < 1) { err("raster unit", at); break; }
      auto& plane = page.planes[colour];
      if (plane.empty()) plane.assign(geo.rasters, std::vector<uint8_t>(geo.widthDots, 0));
      const int off = geo.nozzleOffset.count(colour) ? geo.nozzleOffset.at(colour) : 0;
      std::vector<uint8_t> row;
      for (uint32_t r = 0; r < rows; ++r) {
        if (comp) {
          size_t used = 0;
          // A broken row leaves the stream offset unknown, so decoding ends instead of resyncing.
          if (!DecodeRunLength(&b[i], b.size() - i, n, &row, &used)) { err("broken run-length row", i); return page; }
          i += used;
        } else {
          if (i + n > b.size()) { err("short row", i); return page; }
          row.assign(b.begin() + i, b.begin() + i + n);
          i += n;
        }
        // Nozzle row r of the block lands at V, minus the top offset, plus (r + nozzle offset)
        // times the row pitch.
        const int64_t y = V - geo.topOffset + (int64_t{r} + off) * pitch;
        const int perByte = 8 / bits;
        for (uint32_t j = 0; j < n * perByte; ++j) {
          // Dots are read from the most significant bits first: with 2 bits per dot, j%4 = 0 gives
          // shift 6 and j%4 = 3 gives shift 0.
          const int shift = 8 - bits * (1 + static_cast<int>(j % perByte));
          const uint8_t v = (row[j / perByte] >> shift) & ((1 << bits) - 1);
          if (!v) continue;
          const int64_t x = X - geo.leftOffset + int64_t{j} * P;
          if (y < 0 || y >= geo.rasters || x < 0 || x >= geo.widthDots) {
            err("dot off the page", at);
            continue;
          }
          uint8_t& d = plane[y][x];
          if (d) err("dot printed twice", at);
          d = v;
        }
      }
      continue;
    }
    err("unknown escape", at);
    i += 2;
  }
  return page;
}
