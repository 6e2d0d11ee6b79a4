// Tetrahedral translation through a colour table: exact on the table's own nodes, and the 7-bit
// resampling that rebuilds a table on the halftone engine's regular grid.
#include <cstddef>

#include "colour_internal.h"

namespace {

int32_t clampLevel(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Upper node of the cell that holds the level; the lower node is one below.
int upperNode(const uint8_t* nodes, int n, int32_t level) {
  int i = 1;
  while (i < n - 1 && level > nodes[i]) ++i;
  return i;
}

// One of the six tetrahedra of a cube: four weights and the byte offsets of four corners from the
// lower corner. The weights sum to the cell width.
struct Tetrahedron {
  uint32_t w[4];
  size_t corner[4];
};

// Chooses the tetrahedron by the order of the fractions; ties favour red, then green, then blue.
Tetrahedron chooseTetrahedron(uint32_t fx, uint32_t fy, uint32_t fz, uint32_t d, size_t sx, size_t sy, size_t sz) {
  Tetrahedron t{};
  t.corner[0] = 0;
  t.corner[3] = sx + sy + sz;
  if (!(fx < fy)) {
    if (fx < fz) {  // fz > fx >= fy
      t.w[0] = d - fz, t.w[1] = fz - fx, t.w[2] = fx - fy, t.w[3] = fy;
      t.corner[1] = sz, t.corner[2] = sx + sz;
    } else if (fy < fz) {  // fx >= fz > fy
      t.w[0] = d - fx, t.w[1] = fx - fz, t.w[2] = fz - fy, t.w[3] = fy;
      t.corner[1] = sx, t.corner[2] = sx + sz;
    } else {  // fx >= fy >= fz
      t.w[0] = d - fx, t.w[1] = fx - fy, t.w[2] = fy - fz, t.w[3] = fz;
      t.corner[1] = sx, t.corner[2] = sx + sy;
    }
  } else {
    if (!(fx < fz)) {  // fy > fx >= fz
      t.w[0] = d - fy, t.w[1] = fy - fx, t.w[2] = fx - fz, t.w[3] = fz;
      t.corner[1] = sy, t.corner[2] = sx + sy;
    } else if (fy < fz) {  // fz > fy > fx
      t.w[0] = d - fz, t.w[1] = fz - fy, t.w[2] = fy - fx, t.w[3] = fx;
      t.corner[1] = sz, t.corner[2] = sy + sz;
    } else {  // fy >= fz > fx
      t.w[0] = d - fy, t.w[1] = fy - fz, t.w[2] = fz - fx, t.w[3] = fx;
      t.corner[1] = sy, t.corner[2] = sy + sz;
    }
  }
  return t;
}

uint32_t weightedSum(const Tetrahedron& t, const uint8_t* base, int c) {
  return t.w[0] * base[t.corner[0] + c] + t.w[1] * base[t.corner[1] + c] + t.w[2] * base[t.corner[2] + c] +
         t.w[3] * base[t.corner[3] + c];
}

// Cells and fractions of the three colour axes, the fractions scaled to the red cell's width.
struct Cells {
  int x1, y1, z1;
  uint32_t dx, fx, fy, fz;
};

Cells findCells(const LUT_STRUCT* lut, int32_t red, int32_t green, int32_t blue) {
  Cells k{};
  const uint8_t* nx = lut->nodes[0];
  const uint8_t* ny = lut->nodes[1];
  const uint8_t* nz = lut->nodes[2];
  k.x1 = upperNode(nx, lut->grid[0], red);
  k.y1 = upperNode(ny, lut->grid[1], green);
  k.z1 = upperNode(nz, lut->grid[2], blue);
  k.dx = static_cast<uint32_t>(nx[k.x1] - nx[k.x1 - 1]);
  const uint32_t dy = static_cast<uint32_t>(ny[k.y1] - ny[k.y1 - 1]);
  const uint32_t dz = static_cast<uint32_t>(nz[k.z1] - nz[k.z1 - 1]);
  k.fx = static_cast<uint32_t>(red - nx[k.x1 - 1]);
  k.fy = static_cast<uint32_t>(green - ny[k.y1 - 1]) * k.dx / dy;
  k.fz = static_cast<uint32_t>(blue - nz[k.z1 - 1]) * k.dx / dz;
  return k;
}

}  // namespace

extern "C" {

int32_t cmTranslateColor(const LUT_STRUCT* lut, int32_t red, int32_t green, int32_t blue, uint8_t* out) {
  const Cells k = findCells(lut, clampLevel(red), clampLevel(green), clampLevel(blue));
  const size_t ch = static_cast<size_t>(lut->channels);
  const size_t sz = ch;
  const size_t sy = static_cast<size_t>(lut->grid[2]) * sz;
  const size_t sx = static_cast<size_t>(lut->grid[1]) * sy;
  const uint8_t* base = lut->table + static_cast<size_t>(k.x1 - 1) * sx + static_cast<size_t>(k.y1 - 1) * sy +
                        static_cast<size_t>(k.z1 - 1) * sz;
  const Tetrahedron t = chooseTetrahedron(k.fx, k.fy, k.fz, k.dx, sx, sy, sz);
  for (int c = 0; c < lut->channels; ++c) out[c] = static_cast<uint8_t>(weightedSum(t, base, c) / k.dx);
  return CM_OK;
}

int32_t cmTranslateColor4D(const LUT_STRUCT* lut, int32_t red, int32_t green, int32_t blue, int32_t fourth,
                           uint8_t* out) {
  const Cells k = findCells(lut, clampLevel(red), clampLevel(green), clampLevel(blue));
  fourth = clampLevel(fourth);
  const uint8_t* nw = lut->nodes[3];
  const int w1 = upperNode(nw, lut->grid[3], fourth);
  const uint32_t dw = static_cast<uint32_t>(nw[w1] - nw[w1 - 1]);
  const uint32_t fw = static_cast<uint32_t>(fourth - nw[w1 - 1]);
  const size_t ch = static_cast<size_t>(lut->channels);
  const size_t sw = ch;
  const size_t sz = static_cast<size_t>(lut->grid[3]) * sw;
  const size_t sy = static_cast<size_t>(lut->grid[2]) * sz;
  const size_t sx = static_cast<size_t>(lut->grid[1]) * sy;
  const uint8_t* base0 = lut->table + static_cast<size_t>(k.x1 - 1) * sx + static_cast<size_t>(k.y1 - 1) * sy +
                         static_cast<size_t>(k.z1 - 1) * sz + static_cast<size_t>(w1 - 1) * sw;
  const uint8_t* base1 = base0 + sw;
  const Tetrahedron t = chooseTetrahedron(k.fx, k.fy, k.fz, k.dx, sx, sy, sz);
  for (int c = 0; c < lut->channels; ++c) {
    const uint64_t s0 = weightedSum(t, base0, c);
    const uint64_t s1 = weightedSum(t, base1, c);
    out[c] = static_cast<uint8_t>((s1 * fw + s0 * (dw - fw)) / (static_cast<uint64_t>(k.dx) * dw));
  }
  return CM_OK;
}

int32_t CmTranslateColors(void* handle, int32_t count, const uint8_t* src, uint8_t* dst, int32_t, void*) {
  const auto* cm = static_cast<const CM_STRUCT*>(handle);
  const LUT_STRUCT* lut = cm->lut;
  const bool four_axis = lut->grid[3] > 1;
  for (int32_t i = 0; i < count; ++i) {
    // RGB input meets a four-axis table with no black of its own.
    if (four_axis)
      cmTranslateColor4D(lut, src[cm->red_at], src[cm->green_at], src[cm->blue_at], 0, dst);
    else
      cmTranslateColor(lut, src[cm->red_at], src[cm->green_at], src[cm->blue_at], dst);
    src += cm->pixel_bytes;
    dst += lut->channels;
  }
  return CM_OK;
}

void Interp3D_init(const uint8_t* nodes, int32_t node_count, int32_t channels, GRID_STRUCT* grid,
                   const uint8_t* table) {
  int32_t i = 0;
  for (int32_t b = 1; b < node_count && i < 256; ++b) {
    const int32_t lo = nodes[b - 1];
    const int32_t width = nodes[b] - lo;
    while (i < 256 && (i < nodes[b] || i == 255)) {
      grid->cell[i] = b - 1;
      grid->weight[i] = width > 0 ? ((i - lo) * 128 + width / 2) / width : 0;
      ++i;
    }
  }
  for (; i < 256; ++i) {  // a node list that stops short of 255
    grid->cell[i] = node_count - 2;
    grid->weight[i] = 128;
  }
  grid->node_count = node_count;
  grid->channels = channels;
  grid->source = table;
}

void Interp3D(int32_t red, int32_t green, int32_t blue, const GRID_STRUCT* grid, uint32_t* out) {
  red = clampLevel(red), green = clampLevel(green), blue = clampLevel(blue);
  const uint32_t wx = static_cast<uint32_t>(grid->weight[red]);
  const uint32_t wy = static_cast<uint32_t>(grid->weight[green]);
  const uint32_t wz = static_cast<uint32_t>(grid->weight[blue]);
  const size_t n = static_cast<size_t>(grid->node_count);
  const size_t sz = static_cast<size_t>(grid->channels);
  const size_t sy = n * sz;
  const size_t sx = n * sy;
  const uint8_t* base = grid->source + static_cast<size_t>(grid->cell[red]) * sx +
                        static_cast<size_t>(grid->cell[green]) * sy + static_cast<size_t>(grid->cell[blue]) * sz;
  // The same tetrahedra as the exact translation, on weights that share the width 128.
  const Tetrahedron t = chooseTetrahedron(wx, wy, wz, 128, sx, sy, sz);
  const int channels = grid->channels < 4 ? grid->channels : 4;
  uint32_t packed = 0;
  for (int c = 0; c < channels; ++c) packed |= ((weightedSum(t, base, c) + 64) >> 7) << (8 * c);
  *out = packed;
}

int32_t lut_rebuild(const LUT_STRUCT* source, LUT_STRUCT* destination) {
  GRID_STRUCT grid;
  Interp3D_init(source->nodes[0], source->grid[0], source->channels, &grid, source->table);
  uint8_t* out = destination->table;
  for (int32_t x = 0; x < destination->grid[0]; ++x)
    for (int32_t y = 0; y < destination->grid[1]; ++y)
      for (int32_t z = 0; z < destination->grid[2]; ++z) {
        uint32_t v = 0;
        Interp3D(destination->nodes[0][x], destination->nodes[1][y], destination->nodes[2][z], &grid, &v);
        for (int c = 0; c < 4; ++c) *out++ = static_cast<uint8_t>(v >> (8 * c));
      }
  return CM_OK;
}

}  // extern "C"
