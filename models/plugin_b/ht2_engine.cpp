// The second-generation engine's handle and resource steps: id list and error lines, grid or mono table,
// threshold matrix with its level scale and the per-level tables, and the dot-size table.
#include "ht2_engine.h"

#include <cstring>

#include "ht_internal.h"

namespace plugin_b {
namespace {

// The block behind a handle: the state the kernels see, then what only the engine reads.
struct HT2_ENGINE {
  HT2_STRUCT ht;
  int32_t ready;  // 1 once the chain has ended: every table the kernels read exists
};

constexpr unsigned long RoundUp4(unsigned long n) { return (n + 3) & ~3ul; }

HT2_STRUCT* StateOf(void* handle) { return static_cast<HT2_STRUCT*>(handle); }
HT2_ENGINE* EngineOf(HT2_STRUCT* ht) { return reinterpret_cast<HT2_ENGINE*>(ht); }

template <typename T>
T* Slot(HT2_STRUCT* ht, int slot) {
  return static_cast<T*>(ht->work_slots[slot].ptr);
}

// Error diffusion runs for method 1 alone; 0, 2 and 3 threshold against the matrix.
bool NoDiffusion(const HT_INFO& info) { return info.method == 0 || info.method == 2 || info.method == 3; }

// Allocation failures of the set-up leave nothing behind.
int FreeAllOn(HT2_STRUCT* ht, int rc) {
  if (rc != HT_OK) free_all_work_mem(ht->work_slots);
  return rc;
}

int LineBufCount(const HT_INFO& info) {
  if (NoDiffusion(info)) {
    if (info.colour == 0) return 0;
    return info.reserved1 == 0 || info.reserved1 == 2 ? 1 : 0;
  }
  return info.colour == 0 ? 1 : 4;
}

// Step 1: id list, error lines and replication.
int StepIdList(HT2_STRUCT* ht, const unsigned char* data, int* nextId) {
  if (ht->ht_info.plane_width < 0) return HT_ERR_PARAM;
  const int count = LineBufCount(ht->ht_info);
  ht->line_buf_count = count;
  if (read_rsc_id_list(ht->rsc_ids, data) != HT_OK) return HT_ERR_RESOURCE;
  *nextId = ht->rsc_ids[0];

  // Set-ups without error lines (thresholding alone) clear the line slots and go on.
  const unsigned long line = (static_cast<unsigned long>(ht->ht_info.plane_width) + 2 * HT2_ERROR_MARGIN) * 4;
  if (count > 0 && line <= 65535ul / static_cast<unsigned long>(count)) {
    const int rc = get_work_mem(&ht->work_slots[HT2_SLOT_ERR_FIRST], line * static_cast<unsigned long>(count), 1);
    if (rc != HT_OK) return FreeAllOn(ht, rc);
    auto* base = Slot<unsigned char>(ht, HT2_SLOT_ERR_FIRST);
    for (int i = 1; i < count; ++i)
      set_work_mem(&ht->work_slots[HT2_SLOT_ERR_FIRST + i], base + static_cast<unsigned long>(i) * line, nullptr,
                   line);
  } else {
    for (int i = 0; i < count; ++i) {
      const int rc = get_work_mem(&ht->work_slots[HT2_SLOT_ERR_FIRST + i], line, 1);
      if (rc != HT_OK) return FreeAllOn(ht, rc);
    }
  }
  for (int i = HT2_SLOT_ERR_FIRST + count; i <= HT2_SLOT_ERR_LAST; ++i)
    set_work_mem(&ht->work_slots[i], nullptr, nullptr, 0);
  return FreeAllOn(ht, set_repl_factor(&ht->ht_info, &ht->repl_factor, &ht->work_slots[HT2_SLOT_REPLICATION]));
}

// Step 2: slot 0, the re-gridded colour table or the mono table.
int StepGrid(HT2_STRUCT* ht, const unsigned char* data) {
  WORK_STRUCT* slot = &ht->work_slots[HT2_SLOT_TABLE];
  const unsigned char* mono = ht->lut_copy.mono;
  if (ht->ht_info.colour != 0)
    return FreeAllOn(ht, regrid_color_lut(slot, &ht->lut_copy, data, ht->ht_info.method != 0));
  if (ht->ht_info.bits_per_dot != 2) return FreeAllOn(ht, set_mono_table(slot, mono, 1));
  // A grey-to-black table that never steps down to 3 or less dithers over a single row.
  const int span = mono_dither_span(mono);
  return FreeAllOn(ht, set_mono_dither_tbl(slot, mono, span > 0 ? span : 1));
}

int SetBandThr(HT2_STRUCT* ht) {
  const long long h = ht->ht_info.h_res, v = ht->ht_info.v_res;
  int32_t* t = ht->band_thr;
  auto set = [t](int a, int b, int c, int d) { t[0] = a, t[1] = b, t[2] = c, t[3] = d; };
  if (ht->ht_info.bits_per_dot == 2) {
    if (h == 2 * v)
      set(14, 3, 0, 0);
    else if (h == v)
      set(15, 3, 1, 0);
    else if (v == 2 * h)
      set(111, 8, 2, 0);
    else if (h == 2880 && v == 720)
      set(0, 0, 0, 0);
    else
      return HT_ERR_PARAM;
    return HT_OK;
  }
  static const int32_t kBands[4][3][4] = {
      {{32, 9, 4, 2}, {37, 20, 5, 2}, {55, 22, 8, 3}},     // H == V
      {{30, 8, 5, 2}, {35, 18, 6, 3}, {52, 20, 9, 4}},     // 1440x720, error diffusion
      {{40, 23, 6, 1}, {47, 30, 13, 2}, {63, 39, 14, 3}},  // V == 2H
      {{56, 22, 11, 4}, {59, 27, 12, 5}, {60, 32, 14, 7}}, // any other
  };
  int column;
  switch (ht->lut_copy.dot_gain[0]) {
    case 250: column = 0; break;
    case 350: column = 1; break;
    case 500: column = 2; break;
    default: return HT_ERR_RESOURCE;
  }
  int row = 3;
  if (h == v)
    row = 0;
  else if (h == 1440 && v == 720 && ht->ht_info.method == 1)
    row = 1;
  else if (v == 2 * h)
    row = 2;
  std::memcpy(t, kBands[row][column], sizeof ht->band_thr);
  return HT_OK;
}

// Gain per level; HT_ERR_RESOURCE for a colour table whose gain falls to 0 or below, which the level
// scale would divide by.
int SetGain(HT2_STRUCT* ht, int16_t* gain) {
  for (int i = 0; i < 256; ++i) {
    const long long g =
        ht->ht_info.bits_per_dot == 2 ? 255 : dot_gain_at(i, ht->lut_copy.dot_gain[0], ht->lut_copy.dot_gain[1]);
    if (g <= 0 || g > INT16_MAX) return HT_ERR_RESOURCE;
    gain[i] = static_cast<int16_t>(g);
  }
  return HT_OK;
}

// Matrix cells per level; an entry past 16 bits holds the largest value it can.
void SetLevelScale(HT2_STRUCT* ht, uint16_t* scale, const int16_t* gain) {
  const unsigned long cells = static_cast<unsigned long>(ht->mat_size);
  const unsigned long perLevel = cells / 256 * 255;
  const bool halve = ht->ht_info.h_res >= 2880;
  for (int i = 0; i < 256; ++i) {
    const unsigned long g = static_cast<unsigned long>(gain[i]);
    unsigned long s = i < 255 ? static_cast<unsigned long>(i) * perLevel / g : (cells - 1) * 255 / g + 1;
    if (halve) s >>= 1;
    scale[i] = static_cast<uint16_t>(s > 65535 ? 65535 : s);
  }
}

// Step 3: matrix, level scale, gain, thresholds, pre-table and bands.
int StepMatrix(HT2_STRUCT* ht, const unsigned char* data, int* nextId) {
  const HT_INFO& info = ht->ht_info;
  const bool twoBit = info.bits_per_dot == 2;
  const bool neMono = NoDiffusion(info) && info.colour == 0;
  if (twoBit) {
    int id, alt;
    const int rc = get_dot_table_id(&id, &alt, ht->lut_copy.trailer, info.colour);
    *nextId = id;
    ht->alt_dot_curve = alt;
    if (rc != HT_OK) return rc;
  } else {
    *nextId = -1;
  }
  auto dimension = [](unsigned char code) { return code == 255 ? 256 : code == 239 ? 512 : code; };
  const int w = dimension(data[0]);
  const int h = dimension(data[1]);
  // The kernels take the column as x & (w - 1) and the row as y mod h.
  if (h == 0 || w == 0 || (w & (w - 1)) != 0) return HT_ERR_RESOURCE;
  ht->mat_w = w;
  ht->mat_h = h;
  ht->mat_size = w * h;
  const unsigned long cells = static_cast<unsigned long>(ht->mat_size);
  const unsigned long matBytes = RoundUp4(cells * 2);
  const unsigned long tail = neMono ? 1024 : 512;
  int rc = get_work_mem(&ht->work_slots[HT2_SLOT_MATRIX], matBytes + tail, 0);
  if (rc != HT_OK) return FreeAllOn(ht, rc);
  auto* matrix = Slot<uint16_t>(ht, HT2_SLOT_MATRIX);
  set_work_mem(&ht->work_slots[HT2_SLOT_LEVEL_SCALE], reinterpret_cast<unsigned char*>(matrix) + matBytes, nullptr,
               tail);
  const unsigned char* p = data + 4;
  for (unsigned long i = 0; i < cells; ++i, p += 2) matrix[i] = static_cast<uint16_t>(p[0] | p[1] << 8);

  const unsigned long gainBytes = info.colour == 3 ? 1024 : 512;
  const unsigned long threshBytes = twoBit ? 1024 : 512;
  rc = get_work_mem(&ht->work_slots[HT2_SLOT_GAIN], gainBytes + threshBytes + 512, 1);
  if (rc != HT_OK) return FreeAllOn(ht, rc);
  auto* block = Slot<unsigned char>(ht, HT2_SLOT_GAIN);
  set_work_mem(&ht->work_slots[HT2_SLOT_ED_THRESH], block + gainBytes, nullptr, threshBytes);
  set_work_mem(&ht->work_slots[HT2_SLOT_PRE_TABLE], block + gainBytes + threshBytes, nullptr, 512);

  int nodes = ht->lut_copy.grid[0];
  if (nodes < 1) nodes = 1;
  if (nodes > CM_MAX_NODES) nodes = CM_MAX_NODES;
  set_pre_tbl_thresh(Slot<PRE_TBL_TYPE>(ht, HT2_SLOT_PRE_TABLE), ht->lut_copy.nodes[0], nodes);
  rc = SetBandThr(ht);
  if (rc != HT_OK) return rc;
  auto* gain = Slot<int16_t>(ht, HT2_SLOT_GAIN);
  rc = SetGain(ht, gain);
  if (rc != HT_OK) return rc;
  auto* scale = Slot<uint16_t>(ht, HT2_SLOT_LEVEL_SCALE);
  SetLevelScale(ht, scale, gain);
  if (neMono && !twoBit) {
    // Threshold dither of grey compares the matrix with the scale of the grey's ink amount.
    const int16_t* k = Slot<int16_t>(ht, HT2_SLOT_TABLE);
    uint16_t* byInk = scale + 256;
    for (int i = 0; i < 256; ++i) byInk[i] = scale[static_cast<uint8_t>(k[i])];
    std::memcpy(scale, byInk, 512);
  }
  int t[256];
  set_ed_thresh_base(t, info.h_res, info.bits_per_dot, gain);
  auto* thresh = Slot<int16_t>(ht, HT2_SLOT_ED_THRESH);
  for (int i = 0; i < 256; ++i) thresh[i] = static_cast<int16_t>(t[i]);
  return HT_OK;
}

// Step 4: dot triples, thresholds by total dot amount, and the per-level dot tables.
int StepDotSize(HT2_STRUCT* ht, const unsigned char* data, int* nextId) {
  *nextId = -1;
  int16_t* t = Slot<int16_t>(ht, HT2_SLOT_ED_THRESH);
  const uint16_t* s = Slot<const uint16_t>(ht, HT2_SLOT_LEVEL_SCALE);
  // A chain that failed in step 3 has no tables to finish.
  if (!t || !s) return HT_ERR_RESOURCE;
  int rc = get_work_mem(&ht->work_slots[HT2_SLOT_DOT_TRIPLES], 768, 0);
  if (rc != HT_OK) return FreeAllOn(ht, rc);
  auto* triples = Slot<unsigned char>(ht, HT2_SLOT_DOT_TRIPLES);
  if (copy_dot_table(triples, data) != 0) return HT_ERR_DOT_SIZE;
  int16_t byAmount[256];
  for (int i = 0; i < 256; ++i) byAmount[i] = t[triples[3 * i] + triples[3 * i + 1] + triples[3 * i + 2]];
  std::memcpy(t, byAmount, sizeof byAmount);
  if (ht->ht_info.h_res == 2880)
    for (int i = 0; i < 256; ++i) t[i] = static_cast<int16_t>(ed_thresh_curve.curve[HT_CURVE_2880_ALT][i]);
  for (int i = 0; i < 256; ++i) {
    const uint32_t S = triples[3 * i], M = triples[3 * i + 1], L = triples[3 * i + 2];
    ht->mat_bounds[i] = s[L] | static_cast<uint32_t>(s[L] + s[M]) << 16;
    ht->dot_sums[i] = S | (S + M + L) << 16;
    ht->mat_sum[i] = static_cast<uint32_t>(s[L]) + s[M] + s[S];
  }
  return HT_OK;
}

}  // namespace

int ht2_select_matrix_id(const int16_t* ids, int hRes, int vRes) {
  const long long h = hRes, v = vRes;
  if (h == 1440 && v == 720) return ids[3];
  if (h == 2 * v) return ids[2];
  if (2 * h == v) return ids[4];
  if (h >= 4 * v) return ids[5];
  return ids[1];
}

int HalftoneNew(const HT_INFO* info, const LUT_STRUCT* lut, int reserved, int* nextId, void** handle) {
  void* block = nullptr;
  const int rc = new_state_block(info, lut, reserved, nextId, handle, sizeof(HT2_ENGINE), &block);
  if (rc != HT_OK) return rc;
  HT2_STRUCT* ht = StateOf(*handle);
  ht->self_handle = block;
  ht->ht_info = *info;
  ht->lut_copy = *lut;
  clear_work_slots(ht->work_slots);
  return check_input_kind(info);
}

int HalftoneSetResource(void* handle, const unsigned char* data, int* nextId) {
  if (!handle || !nextId) return HT_ERR_PARAM;
  HT2_STRUCT* ht = StateOf(handle);
  const int step = ++ht->call_count;
  if (step > 4 || !data) return HT_ERR_RESOURCE;
  int rc;
  if (step == 1) {
    rc = StepIdList(ht, data, nextId);
  } else {
    const int matrixId = ht2_select_matrix_id(ht->rsc_ids, ht->ht_info.h_res, ht->ht_info.v_res);
    if (matrixId == -1) return HT_ERR_RESOURCE;
    if (step == 2) {
      *nextId = matrixId;
      rc = StepGrid(ht, data);
    } else if (step == 3) {
      rc = StepMatrix(ht, data, nextId);
    } else {
      // One-bit set-ups end with the matrix.
      if (ht->ht_info.bits_per_dot != 2) return HT_ERR_RESOURCE;
      rc = StepDotSize(ht, data, nextId);
    }
  }
  if (rc == HT_OK && *nextId < 0 && step >= 3) EngineOf(ht)->ready = 1;
  return rc;
}

int HalftoneLock(void* handle) {
  if (!handle) return HT_ERR_LOCK;
  return lock_all_work_mem(StateOf(handle)->work_slots);
}

int HalftoneUnlock(void* handle) {
  if (!handle) return HT_ERR_UNLOCK;
  return unlock_all_work_mem(StateOf(handle)->work_slots);
}

unsigned long HalftoneWorkSize(void* handle) { return handle ? work_mem_size(StateOf(handle)->work_slots) : 0; }

int HalftoneDelete(void* handle) {
  if (!handle) return HT_OK;
  HT2_STRUCT* ht = StateOf(handle);
  return delete_state_block(ht->work_slots, ht->self_handle);
}

bool ht2_ready(const void* handle) { return reinterpret_cast<const HT2_ENGINE*>(handle)->ready != 0; }

const HT_ENGINE_TABLE halftone_engine = {
    HalftoneNew, HalftoneSetResource, Halftone, HalftoneLock, HalftoneUnlock, HalftoneWorkSize, HalftoneDelete,
};

}  // namespace plugin_b
