// Colour-table resource: loading into the LUT_STRUCT, the grey axis, the grey-to-black table, the
// inverse dot-gain edit and resampling onto new nodes.
#include <cstring>

#include "colour_internal.h"
#include "lut_format.h"
#include "service.h"

namespace {

// Little-endian, used for the trailer offset and length.
uint32_t readU32LE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Big-endian and signed: bytes FF 9C give -100.
int32_t readI16BE(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1]));
}

uint8_t clampByte(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The dot-gain correction of one level: (c*255 + G/2) / G, kept in byte range.
uint8_t dotGainInverse(int32_t dbg0, int32_t dbg255, int32_t level) {
  // With both gains at 100, the divisor is 255 and each level maps to itself. With both gains at
  // 200, the divisor is 510, so level 200 gives (51000+255)/510 = 100.
  const int64_t g = cmDotGainDivisor(dbg0, dbg255, level);
  return clampByte((static_cast<int64_t>(level) * 255 + g / 2) / g);
}

// The list must start at 0, end at 255 and rise strictly. This keeps every cell width positive,
// and findCells divides by those widths.
bool validNodeList(const uint8_t* nodes, int n) {
  if (nodes[0] != 0 || nodes[n - 1] != 255) return false;
  for (int i = 1; i < n; ++i)
    if (nodes[i] <= nodes[i - 1]) return false;
  return true;
}

// The layout facts the loader relies on. A table that breaks them would index outside the record's
// node lists or the calibration arrays, or divide by zero while translating or correcting.
bool validTable(const uint8_t* res) {
  const bool four_axis = res[lutfmt::kKindAt] == lutfmt::kKindFourAxis;
  const int nx = res[lutfmt::kGridAt], ny = res[lutfmt::kGridAt + 1], nz = res[lutfmt::kGridAt + 2];
  const int nw = four_axis ? res[lutfmt::kGridAt + 3] : 1;
  const int channels = four_axis ? res[lutfmt::kGridAt + 4] : res[lutfmt::kGridAt + 3];
  // All three colour axes share one node count, because the loader copies nx nodes for each axis
  // and steps along the diagonal using nx.
  if (nx != ny || ny != nz || nx < 2 || nx > CM_MAX_NODES) return false;
  if (four_axis && (nw < 2 || nw > CM_MAX_NODES)) return false;
  if (channels < 1 || channels > kCmMaxChannels) return false;
  // A four-axis resource has one more grid byte, so its node lists start one byte later.
  const uint8_t* nodes = res + lutfmt::kNodesAt + (four_axis ? 1 : 0);
  for (int axis = 0; axis < 3; ++axis)
    if (!validNodeList(nodes + axis * nx, nx)) return false;
  if (four_axis && !validNodeList(nodes + 3 * nx, nw)) return false;
  // The grey-axis and inverse dot-gain formulas divide by the gain of every level they meet.
  const int32_t dbg0 = readI16BE(res + lutfmt::kDotGainAt);
  const int32_t dbg255 = readI16BE(res + lutfmt::kDotGainAt + 2);
  // All 256 levels are checked, because cmDotGainDivisor is called with arbitrary table bytes
  // later.
  for (int32_t level = 0; level < 256; ++level)
    if (cmDotGainDivisor(dbg0, dbg255, level) == 0) return false;
  return true;
}


// The inverse dot-gain curve of a four-axis table's black: inv[K] is the level whose gained value is K,
// interpolated between the two levels around it. False when a gain or a step of the gained values is 0
// (the curve would divide by it).
bool inverseDotGainCurve(int32_t dbg0, int32_t dbg255, uint8_t inv[256]) {
  // v[n] is the gained value of level n. For each target k, the first level whose gained value
  // reaches k is found, and the position is interpolated back toward the level below it. With
  // gains of 100, v[n] = n, so inv[k] = k.
  double v[256];
  v[0] = 0;
  for (int n = 1; n < 256; ++n) {
    const int64_t gain = cmDotGainDivisor(dbg0, dbg255, n);
    if (gain <= 0) return false;
    v[n] = n * 255.0 / static_cast<double>(gain);
  }
  inv[0] = 0;
  int n = 0;
  for (int k = 1; k < 256; ++k) {
    while (n < 255 && v[n] < k) ++n;
    // When no level below 255 reaches k, the curve saturates at 255.
    if (n == 255) {
      inv[k] = 255;
      continue;
    }
    const double step = v[n] - v[n - 1];
    if (step == 0) return false;
    const double x = n - (v[n] - k) / step;
    inv[k] = clampByte(static_cast<int64_t>(x));
  }
  return true;
}

// The variant's load of the grey axis: the black channel by ink set; black-only grey nodes in every table
// of ink set 1, 3 or 4 (the black of ink sets 3 and 4 through the inverse dot gain in colour jobs; a
// four-axis table's first nodes through its inverse dot-gain curve); a BASE table's grey nodes and
// neutral table kept aside for the ink pass of GRAPH pages.
int32_t keepGreyAside(CM_STRUCT* cm, const uint8_t* res, const uint8_t* grey_axis) {
  LUT_STRUCT* lut = cm->lut;
  const uint8_t kind = res[lutfmt::kKindAt];
  const bool four_axis = kind == lutfmt::kKindFourAxis;
  const int nx = lut->grid[0];
  const int channels = lut->channels;
  // Ink set 4 keeps black in channel 5, so it needs at least six channels.
  if (lut->ink_set == 4 && channels < 6) return CM_ERR_RESOURCE;  // black is channel 5
  const int black = lut->ink_set == 4 ? 5 : channels - 1;
  cm->black_channel = static_cast<int16_t>(black);

  // One node of channels bytes for each of the nx grey nodes.
  const size_t block = static_cast<size_t>(channels) * static_cast<size_t>(nx);
  const int32_t rc = cmAllocLocked(block, &cm->grey_nodes_handle, &cm->grey_nodes);
  if (rc != CM_OK) return rc;
  // The buffer is zeroed so the kept grey nodes are defined even when nothing is copied into them
  // below.
  std::memset(cm->grey_nodes, 0, block);

  const bool inks = lut->ink_set == 1 || lut->ink_set == 3 || lut->ink_set == 4;
  if (lut->keep_grey == 0 && inks && !four_axis) {
    // Node (i,i,i) of a cube with nx nodes per axis lies i·(nx²+nx+1) nodes from the origin. For
    // example, with nx 17 and 4 channels the step is 4·307 = 1228 bytes.
    const size_t grey_step = static_cast<size_t>(channels) * static_cast<size_t>(nx * nx + nx + 1);
    for (int i = 0; i < nx; ++i) {
      uint8_t* node = lut->table + static_cast<size_t>(i) * grey_step;
      for (int c = 0; c < channels; ++c) node[c] = c == black ? grey_axis[i] : 0;
    }
    // Only colour jobs pass the black of ink sets 3 and 4 through the inverse dot gain.
    if ((lut->ink_set == 3 || lut->ink_set == 4) && cm->ht.colour != 0)
      for (int i = 0; i < nx; ++i) {
        uint8_t& k = lut->table[static_cast<size_t>(i) * grey_step + static_cast<size_t>(black)];
        k = dotGainInverse(lut->dot_gain[0], lut->dot_gain[1], k);
      }
  } else if (lut->keep_grey == 0 && inks) {
    uint8_t inv[256];
    if (!inverseDotGainCurve(lut->dot_gain[0], lut->dot_gain[1], inv)) return CM_ERR_RESOURCE;
    const int last = channels - 1;
    // These are the first grid[3] nodes, at the colour origin along the fourth axis. Their last
    // channel goes through the inverse curve and the rest are zeroed.
    for (int w = 0; w < lut->grid[3]; ++w) {
      uint8_t* node = lut->table + static_cast<size_t>(w) * static_cast<size_t>(channels);
      for (int c = 0; c < last; ++c) node[c] = 0;
      node[last] = inv[node[last]];
    }
  }

  const bool base = kind == lutfmt::kKindBaseDiagonal || kind == lutfmt::kKindBaseNeutral;
  if (cm->cmm.doc_type == CM_DOC_GRAPH && !four_axis) {
    if (lut->keep_grey == 1 && base && cm->cmm.doc_override == 0) {
      // After the nx grey levels, the resource holds one diagonal node per grey level, and base
      // tables keep these nodes for the GRAPH ink pass.
      std::memcpy(cm->grey_nodes, grey_axis + nx, block);
      cm->grey_nodes_kept = 1;
    }
    if (kind == lutfmt::kKindBaseNeutral) {
      // The neutral table follows the diagonal nodes, and only the base-neutral kind carries one.
      std::memcpy(cm->neutral, grey_axis + nx + block, sizeof cm->neutral);
      cm->has_neutral = 1;
    }
  }
  return CM_OK;
}

}  // namespace

// The outputs are written only on success, and a block that fails to lock is freed at once.
PRT_ALLOC_HELPER int32_t cmAllocLocked(size_t size, void** handle, uint8_t** data) {
  void* h = MemAllocFor(static_cast<unsigned long>(size), 0, PRT_HELPER_CALLER);
  if (!h) return CM_ERR_ALLOC;
  auto* p = static_cast<uint8_t*>(MemLock(h));
  if (!p) {
    MemFree(h);
    return CM_ERR_LOCK;
  }
  *handle = h;
  *data = p;
  return CM_OK;
}

size_t cmTableBytes(const LUT_STRUCT* lut) {
  // Three-axis tables have grid[3] set to 1, so the same product covers both layouts. For example,
  // 17³·1·4 gives 19652 bytes.
  return static_cast<size_t>(lut->channels) * static_cast<size_t>(lut->grid[0]) *
         static_cast<size_t>(lut->grid[1]) * static_cast<size_t>(lut->grid[2]) * static_cast<size_t>(lut->grid[3]);
}

int64_t cmDotGainDivisor(int32_t dbg0, int32_t dbg255, int32_t level) {
  const int64_t d = 255 - level;
  // The result is 2.55 times a gain that runs from dbg0 at level 0 to dbg255 at level 255 along
  // (d/255)². Both gains at 100 give 255 at every level.
  return (static_cast<int64_t>(dbg255) * 255 + (static_cast<int64_t>(dbg0 - dbg255) * d * d + 1) / 255) / 100;
}

extern "C" {

int32_t cmSetLut(CM_STRUCT* cm, const uint8_t* res) {
  // Validation comes before any allocation, so a rejected table leaves the LUT untouched.
  if (!validTable(res)) return CM_ERR_RESOURCE;
  LUT_STRUCT* lut = cm->lut;
  const uint8_t kind = res[lutfmt::kKindAt];
  const bool four_axis = kind == lutfmt::kKindFourAxis;

  // These ids are the ones cmGetLutID stored from the matched index row.
  lut->cmm_id = cm->cmm_id;
  lut->ht_id = cm->ht_id;
  // tableStep reads the kind to decide whether the table edits run.
  cm->table_kind = kind;

  const uint32_t trailer_at = readU32LE(res + lutfmt::kTrailerOffsetAt);
  const uint32_t trailer_len = readU32LE(res + lutfmt::kTrailerLengthAt);
  lut->trailer_handle = nullptr;
  lut->trailer = nullptr;
  // The trailer is copied into a block of its own, which CmDelete releases.
  if (trailer_len != 0) {
    void* h = nullptr;
    uint8_t* p = nullptr;
    const int32_t rc = cmAllocLocked(trailer_len, &h, &p);
    if (rc != CM_OK) return rc;
    std::memcpy(p, res + trailer_at, trailer_len);
    lut->trailer_handle = h;
    lut->trailer = p;
  }

  // Ink set 2 is loaded as ink set 1.
  lut->ink_set = res[lutfmt::kInkSetAt] == 2 ? 1 : res[lutfmt::kInkSetAt];

  for (int i = 0; i < 4; ++i) cm->cmy_reduce[i] = res[lutfmt::kCmyReduceAt + i];
  for (int i = 0; i < 3; ++i) {
    cm->shift[i] = static_cast<int8_t>(res[lutfmt::kShiftAt + i]);
    cm->rgb_reduce[i] = static_cast<int8_t>(res[lutfmt::kRgbReduceAt + i]);
  }
  cm->saturation_boost = static_cast<int8_t>(res[lutfmt::kSaturationBoostAt]);

  // dot_gain[0] and dot_gain[1] are the gains at levels 0 and 255 that every dot-gain correction
  // here uses.
  for (int i = 0; i < 5; ++i) lut->dot_gain[i] = readI16BE(res + lutfmt::kDotGainAt + 2 * i);
  for (int i = 0; i < 4; ++i) lut->ink_limit[i] = readI16BE(res + lutfmt::kInkLimitAt + 2 * i);

  const int nx = res[lutfmt::kGridAt];
  lut->grid[0] = nx;
  lut->grid[1] = res[lutfmt::kGridAt + 1];
  lut->grid[2] = res[lutfmt::kGridAt + 2];
  // A grid[3] of 1 marks a three-axis table, both for cmTableBytes and for the grid[3] > 1 tests
  // elsewhere.
  lut->grid[3] = four_axis ? res[lutfmt::kGridAt + 3] : 1;
  lut->channels = four_axis ? res[lutfmt::kGridAt + 4] : res[lutfmt::kGridAt + 3];
  const uint8_t* nodes = res + lutfmt::kNodesAt + (four_axis ? 1 : 0);
  for (int axis = 0; axis < 3; ++axis) std::memcpy(lut->nodes[axis], nodes + axis * nx, static_cast<size_t>(nx));
  if (four_axis) std::memcpy(lut->nodes[3], nodes + 3 * nx, static_cast<size_t>(lut->grid[3]));

  // keep_grey 1 keeps the table's own grey axis. It is set for nonzero input kinds unless the grey
  // mode is 50, and also by override 1. A value of 0 lets the rewrite below replace the grey axis.
  lut->keep_grey = (cm->ht.input_kind != 0 && cm->cmm.grey_mode != 50) ? 1 : 0;
  if (cm->cmm.doc_override == 1) lut->keep_grey = 1;

  // The table data follows the three colour node lists and, in a four-axis table, the fourth node
  // list.
  const uint8_t* table = nodes + 3 * nx + (four_axis ? lut->grid[3] : 0);
  const size_t size = cmTableBytes(lut);
  {
    void* h = nullptr;
    uint8_t* p = nullptr;
    const int32_t rc = cmAllocLocked(size, &h, &p);
    if (rc != CM_OK) return rc;
    std::memcpy(p, table, size);
    lut->table_handle = h;
    lut->table = p;
  }

  const int channels = lut->channels;
  // The grey axis is stored after the table: nx grey levels, then the diagonal nodes and the
  // neutral table that keepGreyAside reads.
  const uint8_t* grey_axis = table + size;
  const size_t grey_step = static_cast<size_t>(channels) * static_cast<size_t>(nx * nx + nx + 1);
  // The ink-set variant does all its grey handling in keepGreyAside and skips the rest of this
  // function.
  if (cm->variant.black_channel_by_ink_set) return keepGreyAside(cm, res, grey_axis);
  cm->black_channel = static_cast<int16_t>(channels - 1);
  // The grey nodes of a four-axis table are not on this diagonal; such a table keeps its own.
  if (lut->keep_grey == 0 && (lut->ink_set == 1 || lut->ink_set == 3) && !four_axis) {
    for (int i = 0; i < nx; ++i) {
      uint8_t* node = lut->table + static_cast<size_t>(i) * grey_step;
      const uint8_t g = grey_axis[i];
      // The DA method puts the grey level into every channel. Other methods set only the last
      // channel and zero the rest.
      for (int c = 0; c < channels - 1; ++c) node[c] = cm->ht.method == CM_HT_DA ? g : 0;
      node[channels - 1] = g;
    }
    if (lut->ink_set == 3 && cm->ht.colour != 0) {
      for (int i = 0; i < nx; ++i) {
        uint8_t& k = lut->table[static_cast<size_t>(i) * grey_step + static_cast<size_t>(channels - 1)];
        k = dotGainInverse(lut->dot_gain[0], lut->dot_gain[1], k);
      }
    }
  }

  // GRAPH pages of the base-diagonal kind with a kept grey axis get their diagonal nodes from the
  // resource instead.
  if (cm->cmm.doc_type == CM_DOC_GRAPH && lut->keep_grey == 1 && kind == lutfmt::kKindBaseDiagonal &&
      cm->cmm.doc_override == 0) {
    const uint8_t* diagonal = grey_axis + nx;
    for (int i = 0; i < nx; ++i)
      std::memcpy(lut->table + static_cast<size_t>(i) * grey_step, diagonal + i * channels,
                  static_cast<size_t>(channels));
  }
  return CM_OK;
}

int32_t cmSetMonoTable(CM_STRUCT* cm) {
  LUT_STRUCT* lut = cm->lut;
  uint8_t out[kCmMaxChannels];
  // The ink-set variant reads the black channel chosen in keepGreyAside instead of the last
  // channel.
  const int last = cm->variant.black_channel_by_ink_set ? cm->black_channel : lut->channels - 1;
  for (int32_t i = 0; i < 256; ++i) {
    if (lut->grid[3] > 1)
      cmTranslateColor4D(lut, i, i, i, 0, out);
    else
      cmTranslateColor(lut, i, i, i, out);
    lut->mono[i] = out[last];
  }
  // Entry 255 is left as translated. Below it, ink set 0 pulls 255 down to 254 and other ink sets
  // lift 0 up to 1.
  for (int i = 0; i < 255; ++i) {
    if (lut->ink_set == 0) {
      if (lut->mono[i] == 255) lut->mono[i] = 254;
    } else if (lut->mono[i] == 0) {
      lut->mono[i] = 1;
    }
  }
  return CM_OK;
}

int32_t cmDgcfuncInv(CM_STRUCT* cm) {
  LUT_STRUCT* lut = cm->lut;
  const size_t size = cmTableBytes(lut);
  // Every byte of every channel is corrected, whatever the table holds.
  for (size_t i = 0; i < size; ++i) lut->table[i] = dotGainInverse(lut->dot_gain[0], lut->dot_gain[1], lut->table[i]);
  return CM_OK;
}

int32_t CmResizeLut(LUT_STRUCT* lut, int32_t n, const int32_t* nodes) {
  if (!lut || !nodes || n < 2 || n > CM_MAX_NODES) return CM_ERR_PARAM;
  uint8_t levels[CM_MAX_NODES];
  // Only the low byte of each node is used, and the resulting list must still be a valid node
  // list. The same n applies to every axis, including the fourth.
  for (int32_t i = 0; i < n; ++i) levels[i] = static_cast<uint8_t>(nodes[i] & 0xFF);
  if (!validNodeList(levels, n)) return CM_ERR_PARAM;

  const bool four_axis = lut->grid[3] > 1;
  const size_t channels = static_cast<size_t>(lut->channels);
  size_t count = static_cast<size_t>(n) * static_cast<size_t>(n) * static_cast<size_t>(n);
  if (four_axis) count *= static_cast<size_t>(n);
  void* handle = nullptr;
  uint8_t* table = nullptr;
  const int32_t rc = cmAllocLocked(count * channels, &handle, &table);
  if (rc != CM_OK) return rc;

  uint8_t* out = table;
  // The loops run x slowest and z or w fastest, matching the layout that cmTranslateColor indexes.
  for (int32_t x = 0; x < n; ++x)
    for (int32_t y = 0; y < n; ++y)
      for (int32_t z = 0; z < n; ++z) {
        if (!four_axis) {
          cmTranslateColor(lut, levels[x], levels[y], levels[z], out);
          out += channels;
          continue;
        }
        for (int32_t w = 0; w < n; ++w) {
          cmTranslateColor4D(lut, levels[x], levels[y], levels[z], levels[w], out);
          out += channels;
        }
      }

  // The nodes and grid sizes are replaced only after sampling, because the translation reads the
  // old ones.
  const int axes = four_axis ? 4 : 3;
  for (int a = 0; a < axes; ++a) {
    std::memcpy(lut->nodes[a], levels, static_cast<size_t>(n));
    lut->grid[a] = n;
  }
  // The old table is released only once the new one is complete, so a failed allocation leaves the
  // LUT unchanged.
  if (lut->table_handle) {
    MemUnlock(lut->table_handle);
    MemFree(lut->table_handle);
  }
  lut->table_handle = handle;
  lut->table = table;
  return CM_OK;
}

}  // extern "C"
