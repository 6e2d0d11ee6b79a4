// The resource chain of a halftone handle (id list, grid, threshold matrix, dot-size table) and every
// table the kernels read, derived from those resources and the copied colour table.
#include <climits>
#include <cstring>

#include "ht_internal.h"
#include "lut_format.h"
#include "service.h"

namespace {

constexpr int kGridNodes = 32;
constexpr unsigned long kLineMargin = 2 * HT_ERROR_MARGIN;

// The four-byte tag of kind-3 colour-table trailers, length first.
constexpr unsigned char kKind3Tag[5] = {4, lutfmt::kKind3Tag[0], lutfmt::kKind3Tag[1], lutfmt::kKind3Tag[2],
                                        lutfmt::kKind3Tag[3]};

constexpr unsigned long RoundUp4(unsigned long n) { return (n + 3) & ~3ul; }

int16_t ClampI16(long long v) {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(v);
}

HT_ENGINE* EngineOf(HT_STRUCT* ht) { return reinterpret_cast<HT_ENGINE*>(ht); }

int16_t* SlotI16(HT_STRUCT* ht, int slot) { return static_cast<int16_t*>(ht->work_slots[slot].ptr); }

// Step 1: replication, id list and error lines.
int StepIdList(HT_STRUCT* ht, const unsigned char* data, int* next_id) {
  if (ht->ht_info.plane_width < 0) return HT_ERR_PARAM;
  int rc = set_repl_factor(&ht->ht_info, &ht->repl_factor, &ht->work_slots[HT_SLOT_REPLICATION]);
  if (rc != HT_OK) return rc;
  if (read_rsc_id_list(ht->rsc_ids, data) != HT_OK) return HT_ERR_RESOURCE;
  *next_id = ht->rsc_ids[0];

  int count;
  if (ht->ht_info.colour == 0)
    count = 4;
  else if (ht->ht_info.colour == 3)
    return HT_ERR_RESOURCE;
  else
    count = 12;
  ht->line_buf_count = count;
  const unsigned long line = (static_cast<unsigned long>(ht->ht_info.plane_width) + kLineMargin) * 4;
  if (line > 65535ul / static_cast<unsigned long>(count)) {
    for (int i = 1; i <= count; ++i) {
      rc = get_work_mem(&ht->work_slots[i], line, 1);
      if (rc != HT_OK) {
        free_all_work_mem(ht->work_slots);
        return rc;
      }
    }
  } else {
    rc = get_work_mem(&ht->work_slots[1], line * static_cast<unsigned long>(count), 1);
    if (rc != HT_OK) {
      free_all_work_mem(ht->work_slots);
      return rc;
    }
    auto* base = static_cast<unsigned char*>(ht->work_slots[1].ptr);
    for (int i = 2; i <= count; ++i)
      set_work_mem(&ht->work_slots[i], base + static_cast<unsigned long>(i - 1) * line, nullptr, line);
  }
  for (int i = count + 1; i <= HT_SLOT_ERR_LAST; ++i) set_work_mem(&ht->work_slots[i], nullptr, nullptr, 0);
  return HT_OK;
}

// Step 2: the matrix id for the resolution, and slot 0.
int StepGrid(HT_STRUCT* ht, const unsigned char* data, int* next_id) {
  int id;
  if (select_matrix_id(&id, ht->rsc_ids, ht->ht_info.h_res, ht->ht_info.v_res) != HT_OK) return HT_ERR_RESOURCE;
  *next_id = id;
  if (ht->ht_info.colour == 0)
    return set_mono_table(&ht->work_slots[HT_SLOT_TABLE], ht->lut_copy.mono, ht->ht_info.bits_per_dot);
  return regrid_color_lut(&ht->work_slots[HT_SLOT_TABLE], &ht->lut_copy, data, 1);
}

// Step 3: matrix, level scale, dot gain, error-diffusion thresholds, pre-table and filter bands.
int StepMatrix(HT_STRUCT* ht, const unsigned char* data, int* next_id) {
  const bool twoBit = ht->ht_info.bits_per_dot == 2;
  if (twoBit) {
    int id, alt;
    const int rc = get_dot_table_id(&id, &alt, ht->lut_copy.trailer, ht->ht_info.colour);
    *next_id = id;
    ht->alt_dot_curve = alt;
    if (rc != HT_OK) return rc;
  } else {
    *next_id = -1;
  }
  const int w = data[0] == 255 ? 256 : data[0];
  const int h = data[1] == 255 ? 256 : data[1];
  // The kernels take the column as x & (w - 1) and the row as y mod h, and the matrix must fit the
  // 16-bit cell count: anything else is not a matrix this engine can use.
  if (w == 0 || h == 0 || (w & (w - 1)) != 0 || w * h >= 65536) return HT_ERR_RESOURCE;
  ht->mat_w = w;
  ht->mat_h = h;
  ht->mat_size = static_cast<uint16_t>(w * h);
  const unsigned long cells = ht->mat_size;

  const unsigned long matBytes = RoundUp4(cells * 2);
  int rc = get_work_mem(&ht->work_slots[HT_SLOT_MATRIX], matBytes + 512, 0);
  if (rc != HT_OK) {
    free_all_work_mem(ht->work_slots);
    return rc;
  }
  auto* matrix = static_cast<uint16_t*>(ht->work_slots[HT_SLOT_MATRIX].ptr);
  set_work_mem(&ht->work_slots[HT_SLOT_LEVEL_SCALE], reinterpret_cast<unsigned char*>(matrix) + matBytes, nullptr,
               512);
  const unsigned char* p = data + 4;
  for (unsigned long i = 0; i < cells; ++i, p += 2) matrix[i] = static_cast<uint16_t>(p[0] | p[1] << 8);

  rc = get_work_mem(&ht->work_slots[HT_SLOT_DOT_GAIN], twoBit ? 2048 : 1536, 1);
  if (rc != HT_OK) {
    free_all_work_mem(ht->work_slots);
    return rc;
  }
  auto* gainBlock = static_cast<unsigned char*>(ht->work_slots[HT_SLOT_DOT_GAIN].ptr);
  set_work_mem(&ht->work_slots[HT_SLOT_ED_THRESH], gainBlock + 512, nullptr, 512);
  set_work_mem(&ht->work_slots[HT_SLOT_PRE_TABLE], gainBlock + (twoBit ? 1536 : 1024), nullptr, 512);

  int nodes = ht->lut_copy.grid[0];
  if (nodes < 1) nodes = 1;
  if (nodes > CM_MAX_NODES) nodes = CM_MAX_NODES;
  set_pre_tbl_thresh(static_cast<PRE_TBL_TYPE*>(ht->work_slots[HT_SLOT_PRE_TABLE].ptr), ht->lut_copy.nodes[0],
                     nodes);
  rc = set_kernel_param(ht, ht->ht_info.bits_per_dot);
  if (rc != HT_OK) return rc;
  int16_t* gain = SlotI16(ht, HT_SLOT_DOT_GAIN);
  set_gain_tbl(gain, ht->ht_info.bits_per_dot, ht->lut_copy.dot_gain[0], ht->lut_copy.dot_gain[1]);
  set_level_scale(SlotI16(ht, HT_SLOT_LEVEL_SCALE), ht->mat_size, gain);
  set_ed_thresh_tbl(SlotI16(ht, HT_SLOT_ED_THRESH), ht->ht_info.h_res, ht->ht_info.v_res, ht->ht_info.bits_per_dot,
                    gain);
  return HT_OK;
}

// Step 4: dot-size triples, final threshold curve and dot ratios.
int StepDotSize(HT_STRUCT* ht, const unsigned char* data, int* next_id) {
  *next_id = -1;
  const int rc = get_work_mem(&ht->work_slots[HT_SLOT_DOT_SIZE], 768, 0);
  if (rc != HT_OK) return rc;
  auto* triples = static_cast<unsigned char*>(ht->work_slots[HT_SLOT_DOT_SIZE].ptr);
  if (copy_dot_table(triples, data) != 0) return HT_ERR_DOT_SIZE;
  // A chain that failed in step 3 has no threshold table to replace.
  int16_t* thresholds = SlotI16(ht, HT_SLOT_ED_THRESH);
  if (!thresholds) return HT_ERR_RESOURCE;
  const bool plainCurves = reinterpret_cast<const HT_ENGINE*>(ht)->kernels->plainDotCurves;
  set_dot_curve(thresholds, ht->ht_info.h_res, plainCurves ? 0 : ht->alt_dot_curve);
  set_dot_ratio(triples, ht->dot_ratio);
  return HT_OK;
}

}  // namespace

namespace {

// Entry 0 and entries 1 to 9 and 255 of each curve are fixed; the entries in between rise smoothly
// from entry 9 to entry 255, continuing the slope at entry 9 and flattening towards the top:
// v(i) = v9 + a (i - 9) + b (i - 9) / (i - 9 + k), with a and b chosen for that slope and the top value.
struct CurveEnds {
  int32_t head[10];
  int32_t top;
};

constexpr CurveEnds kCurveEnds[HT_CURVE_COUNT] = {
    {{128, 30, 36, 39, 41, 43, 46, 48, 50, 52}, 193},  // 2880 dpi
    {{128, 25, 32, 34, 36, 39, 41, 43, 46, 48}, 298},  // 2880 dpi, alternate curve
    {{128, 29, 35, 36, 38, 39, 41, 42, 43, 45}, 215},  // 1440 dpi
    {{128, 27, 29, 32, 34, 37, 39, 41, 44, 46}, 243},  // 1440 dpi, alternate curve
};

constexpr HT_THRESH_CURVES BuildCurves() {
  HT_THRESH_CURVES c{};
  constexpr double k = 16.0;
  constexpr double span = 255 - 9;
  constexpr double f = span / (span + k);
  for (int n = 0; n < HT_CURVE_COUNT; ++n) {
    const CurveEnds& e = kCurveEnds[n];
    for (int i = 0; i < 10; ++i) c.curve[n][i] = e.head[i];
    const double v9 = e.head[9];
    const double slope = (e.head[9] - e.head[7]) / 2.0;
    // slope = a + b / k and top - v9 = a span + b f
    const double a = (e.top - v9 - k * slope * f) / (span - k * f);
    const double b = k * (slope - a);
    for (int i = 10; i < 255; ++i) {
      const double x = i - 9;
      c.curve[n][i] = static_cast<int32_t>(v9 + a * x + b * x / (x + k) + 0.5);
    }
    c.curve[n][255] = e.top;
  }
  return c;
}

}  // namespace

extern const HT_THRESH_CURVES ed_thresh_curve = BuildCurves();

extern "C" {

PRT_ALLOC_HELPER int set_repl_factor(HT_INFO* infoP, int32_t* replFactor, WORK_STRUCT* replSlot) {
  HT_INFO& info = *infoP;
  if (info.hconv <= 1) {
    *replFactor = 1;
    return HT_OK;
  }
  const int k = info.hconv + 1;  // dots per input pixel
  if (k % 2 == 0) {
    info.hconv = 1;
    *replFactor = k / 2;
  } else {
    info.hconv = 0;
    *replFactor = k;
  }
  const unsigned long bytes = static_cast<unsigned long>(input_type2unit_bites(info.input_kind)) *
                              static_cast<unsigned long>(info.plane_width);
  return get_work_mem_for(replSlot, bytes, 0, PRT_HELPER_CALLER);
}

int read_rsc_id_list(int16_t* ids, const unsigned char* data) {
  for (int i = 0; i < 15; ++i) {
    short id;
    read_i16(&id, data + 2 * i);
    if (id == -1) {
      for (int j = i; j < 16; ++j) ids[j] = -1;
      return HT_OK;
    }
    ids[i] = id;
  }
  return HT_ERR_RESOURCE;
}

int mono_dither_span(const unsigned char* mono) {
  // The row count follows the highest level where the black amount falls to 3 or less.
  int d = 255;
  while (d >= 1 && !(mono[d] <= 3 && mono[d - 1] > 3)) --d;
  if (d < 1) return 0;
  const int q = (2 * (256 - d)) / (mono[d] + mono[d - 1]);
  const int n = 2 * ((q + 1) / 2);
  return n > 0 ? n : 1;
}

// The two-bit mono level table, its block sited at `caller`.
static int mono_dither_tbl(WORK_STRUCT* levelSlot, const unsigned char* mono, int n, const void* caller) {
  const unsigned long entries = static_cast<unsigned long>(n) + 257;
  const int rc = get_work_mem_for(levelSlot, RoundUp4(entries * 2), 0, caller);
  if (rc != HT_OK) return rc;
  auto* t = static_cast<int16_t*>(levelSlot->ptr);
  t[0] = static_cast<int16_t>(n);
  for (int i = 1; i <= n / 2; ++i) t[i] = mono[0];
  for (int i = 0; i < 256; ++i) t[n / 2 + 1 + i] = mono[i];
  for (int i = n / 2 + 257; i <= n + 255; ++i) t[i] = mono[255];
  if (mono[255] == 0)
    for (int i = 256; i <= n + 255; ++i) t[i] = 0;
  return HT_OK;
}

PRT_ALLOC_HELPER int set_mono_dither_tbl(WORK_STRUCT* levelSlot, const unsigned char* mono, int n) {
  return mono_dither_tbl(levelSlot, mono, n, PRT_HELPER_CALLER);
}

PRT_ALLOC_HELPER int set_mono_table(WORK_STRUCT* levelSlot, const unsigned char* mono, int bitsPerDot) {
  if (bitsPerDot != 2) {
    const int rc = get_work_mem_for(levelSlot, 512, 0, PRT_HELPER_CALLER);
    if (rc != HT_OK) return rc;
    auto* t = static_cast<int16_t*>(levelSlot->ptr);
    for (int i = 0; i < 256; ++i) t[i] = mono[i];
    return HT_OK;
  }
  const int n = mono_dither_span(mono);
  if (n == 0) return HT_ERR_RESOURCE;  // a table that never falls to 3 has no row count
  return mono_dither_tbl(levelSlot, mono, n, PRT_HELPER_CALLER);
}

PRT_ALLOC_HELPER int regrid_color_lut(WORK_STRUCT* tableSlot, LUT_STRUCT* lut, const unsigned char* grid,
                                      int useGrid) {
  // The colour kernels read one 32-bit word per node.
  if (!lut->table || !lut->table_handle || lut->channels != 4) return HT_ERR_PARAM;
  static const unsigned char kCorners[2] = {0, 255};
  int count = 2;
  const unsigned char* nodes = kCorners;
  if (useGrid) {
    short stored;
    read_i16(&stored, grid);
    if (stored != kGridNodes) return HT_ERR_LUT;
    count = kGridNodes;
    nodes = grid + 2;
  }
  // Nodes that do not climb from 0 to 255 would break the pre-table and the resampling.
  if (nodes[0] != 0 || nodes[count - 1] != 255) return HT_ERR_LUT;
  for (int i = 1; i < count; ++i)
    if (nodes[i] <= nodes[i - 1]) return HT_ERR_LUT;
  const LUT_STRUCT source = *lut;
  for (int axis = 0; axis < 3; ++axis) {
    lut->grid[axis] = count;
    std::memcpy(lut->nodes[axis], nodes, static_cast<std::size_t>(count));
  }
  const unsigned long cells = static_cast<unsigned long>(count) * count * count;
  const unsigned long bytes = RoundUp4(cells * static_cast<unsigned long>(lut->channels));
  const int rc = get_work_mem_for(tableSlot, bytes, 0, PRT_HELPER_CALLER);
  if (rc != HT_OK) return rc;
  // The engine's copy now refers to its own table, not to the colour handle's.
  lut->table = static_cast<uint8_t*>(tableSlot->ptr);
  lut->table_handle = nullptr;
  return lut_rebuild(&source, lut) == 0 ? HT_OK : HT_ERR_RESOURCE;
}

int select_matrix_id(int* id, const int16_t* ids, int hRes, int vRes) {
  const long long h = hRes, v = vRes;
  if (h == 1440 && v == 720)
    *id = ids[3];
  else if (h >= 4 * v)
    *id = ids[3];
  else if (h == 2 * v || h > v)
    *id = ids[2];
  else if (2 * h == v)
    *id = ids[4];
  else
    *id = ids[1];
  return *id == -1 ? HT_ERR_RESOURCE : HT_OK;
}

int get_dot_table_id(int* id, int* alt, const unsigned char* trailer, int colour) {
  *id = -1;
  *alt = 0;
  if (!trailer) return HT_ERR_RESOURCE;
  int length;
  read_u32(&length, trailer);
  short kind;
  read_i16(&kind, trailer + 4);
  if (static_cast<uint32_t>(length) <= 3 || (kind != 1 && kind != 3)) return HT_ERR_RESOURCE;
  if (kind == 1) {
    *id = trailer[6] | trailer[7] << 8;
    return HT_OK;
  }
  if (!pstr_equal(kKind3Tag, trailer + 8) || static_cast<uint32_t>(length) <= 21) return HT_ERR_RESOURCE;
  short v;
  read_i16(&v, trailer + (colour != 0 ? 16 : 20));
  *id = v;
  read_i16(&v, trailer + (colour != 0 ? 18 : 22));
  *alt = v;
  return HT_OK;
}

void set_pre_tbl_thresh(PRE_TBL_TYPE* table, const unsigned char* nodes, int count) {
  int c = 0;
  for (int i = 0; i < 256; ++i) {
    // A node list that skips a level here is one whose nodes do not rise.
    while (c < count && nodes[c] < i) ++c;
    if (c < count && nodes[c] == i) {
      table[i] = {static_cast<uint8_t>(c), 255};
    } else if (c == 0) {
      table[i] = {0, 255};  // below the first node
    } else if (c == count) {
      table[i] = {static_cast<uint8_t>(count - 1), 255};  // above the last node
    } else {
      const int weight = (nodes[c] - i) * 255 / (nodes[c] - nodes[c - 1]);
      table[i] = {static_cast<uint8_t>(c - 1), static_cast<uint8_t>(weight)};
    }
  }
}

int set_kernel_param(HT_STRUCT* ht, int bitsPerDot) {
  int32_t* t = ht->band_thr;
  t[3] = 0;
  if (bitsPerDot != 2) {
    t[0] = 32, t[1] = 11, t[2] = 0;
    return HT_OK;
  }
  const long long h = ht->ht_info.h_res, v = ht->ht_info.v_res;
  if (h == 2880 && v == 720)
    t[0] = 0, t[1] = 0, t[2] = 0;
  else if (h == 1440 && v == 720)
    t[0] = 14, t[1] = 3, t[2] = 0;
  else if (h == v || h == 2 * v)
    t[0] = 15, t[1] = 3, t[2] = 1;
  else if (v == 2 * h)
    t[0] = 111, t[1] = 8, t[2] = 2;
  else
    return HT_ERR_PARAM;
  return HT_OK;
}

long long dot_gain_at(int level, int dbg0, int dbg255) {
  const long long r = 255 - level;
  return (static_cast<long long>(dbg255) * 255 + ((static_cast<long long>(dbg0) - dbg255) * r * r + 1) / 255) / 100;
}

void set_gain_tbl(int16_t* gain, int bitsPerDot, int dbg0, int dbg255) {
  for (int i = 0; i < 256; ++i) {
    long long g = bitsPerDot != 2 ? dot_gain_at(i, dbg0, dbg255) : 255;
    // Later tables divide by the gain and subtract it from the error: keep it a positive 16-bit value.
    if (g < 1) g = 1;
    gain[i] = ClampI16(g);
  }
}

void set_level_scale(int16_t* scale, unsigned matSize, const int16_t* gain) {
  const long long perLevel = matSize / 256;
  for (int i = 0; i < 256; ++i) scale[i] = ClampI16(perLevel * i * 255 / gain[i]);
  // Full black covers every cell of the matrix. For a 256 x 128 matrix that count does not fit the
  // signed 16-bit entry, so it stays at the largest value the entry holds instead of wrapping negative.
  scale[255] = ClampI16((static_cast<long long>(matSize) - 1) * 255 / gain[255] + 1);
}

void set_ed_thresh_base(int* v, int hRes, int bitsPerDot, const int16_t* gain) {
  for (int i = 1; i <= 254; ++i) v[i] = (2 * i + 128) / 3;
  for (int i = 1; i <= 9; ++i) {
    v[i] = 29 * i / 10 + 20;
    v[255 - i] = 255 - v[i];
  }
  for (int i = 1; i <= 254; ++i) v[i] = v[i] * ((gain[i] - 255) / 3 + 255) / 255 + 20 * (128 - i) / 128;
  v[0] = v[255] = 128;
  if (bitsPerDot == 2) {
    if (hRes == 1440)
      v[1] = 26, v[2] = 36;
    else
      v[1] = 30, v[2] = 38;
  }
}

void set_ed_thresh_tbl(int16_t* t, int hRes, int vRes, int bitsPerDot, const int16_t* gain) {
  int v[256];
  set_ed_thresh_base(v, hRes, bitsPerDot, gain);
  if (hRes == 720 && vRes == 720) {
    for (int i = 1; i <= 253; ++i) {
      const int d = (155 * i + 2000) / 100;
      if (d > v[i]) break;
      v[i] = d;
    }
  }
  for (int i = 0; i < 256; ++i) t[i] = ClampI16(v[i]);
}

int copy_dot_table(unsigned char* triples, const unsigned char* data) {
  for (int i = 0; i < 256; ++i) {
    const unsigned char* s = data + 3 * i;
    triples[3 * i] = s[0];
    triples[3 * i + 1] = s[1];
    triples[3 * i + 2] = s[2];
    if (s[0] + s[1] + s[2] >= 256) return 1;
  }
  return 0;
}

void set_dot_curve(int16_t* t, int hRes, int alt) {
  if (hRes == 1440 || hRes == 2880) {
    const int n = hRes == 2880 ? (alt ? HT_CURVE_2880_ALT : HT_CURVE_2880) : (alt ? HT_CURVE_1440_ALT : HT_CURVE_1440);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<int16_t>(ed_thresh_curve.curve[n][i]);
    return;
  }
  t[1] = 30;
  for (int i = 2; i <= 253 && t[i] <= 38; ++i) t[i] = 38;
}

void set_dot_ratio(const unsigned char* triples, unsigned char (*ratio)[3]) {
  for (int i = 0; i < 256; ++i) {
    const int s = triples[3 * i], m = triples[3 * i + 1], l = triples[3 * i + 2];
    if (l < 255) ratio[i][1] = static_cast<unsigned char>(255 * m / (255 - l));
    const int rest = 255 - l - m;
    ratio[i][0] = static_cast<unsigned char>(rest > 0 ? 255 * s / rest : 0);
    ratio[i][2] = static_cast<unsigned char>(l);
  }
}

int HalftoneSetResource(void* handle, const unsigned char* data, int* next_id) {
  if (!handle || !next_id) return HT_ERR_PARAM;
  auto* ht = static_cast<HT_STRUCT*>(handle);
  const int method = ht->ht_info.method;
  if (method == 0 || method == 2 || method == 3) return HT_ERR_METHOD;
  const int step = ++ht->call_count;
  if (step > 4) return HT_ERR_RESOURCE;
  if (!data) return HT_ERR_RESOURCE;
  int rc;
  switch (step) {
    case 1: rc = StepIdList(ht, data, next_id); break;
    case 2: rc = StepGrid(ht, data, next_id); break;
    case 3: rc = StepMatrix(ht, data, next_id); break;
    default: rc = StepDotSize(ht, data, next_id); break;
  }
  // The kernels may run once the step that ends the chain has built its tables.
  if (rc == HT_OK && *next_id < 0 && step >= 3) EngineOf(ht)->ready = 1;
  return rc;
}

}  // extern "C"
