// The third-generation engine's handle and resource chains: colour (id list, grid, matrix, dot-size
// table) and mono (id list, matrix, dot-size table), and the per-level tables the kernels read.
#include "ht3_engine.h"

#include <climits>
#include <cstring>

#include "ht_internal.h"
#include "service.h"

namespace plugin_i {
namespace {

// The block behind a handle: the state the kernels see, then what only the engine reads.
struct HT3_ENGINE {
  // The state comes first, so the handle, the HT3_STRUCT pointer and the engine block are one
  // address. StateOf, ht3_ready and HalftoneSetResource all rely on that when they cast between
  // them.
  HT3_STRUCT ht;
  // Set by HalftoneSetResource when a step returns HT_OK with a negative next id. Nothing in this
  // file clears it.
  int32_t ready;  // 1 once the chain has ended
};

// The handle is the block itself; the cast is valid only because ht is the block's first member.
HT3_STRUCT* StateOf(void* handle) { return static_cast<HT3_STRUCT*>(handle); }

template <typename T>
T* Slot(HT3_STRUCT* ht, int slot) {
  // No check that the slot has been filled; callers read a slot only after the step that allocates
  // or points it.
  return static_cast<T*>(ht->work_slots[slot].ptr);
}

const HT_INFO& Info(const HT3_STRUCT* ht) { return ht->ht_info.base; }

// Little-endian: the bytes 02 00 00 00 read as 2.
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// Signed: 00 01 reads as 256 and FF FF as -1. The header check compares this against 256.
int16_t Le16(const unsigned char* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
uint32_t LeU16(const unsigned char* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }

// Keeps a value within 16 bits so that mat_bounds can pack two of them into one word.
uint32_t Sat16(uint32_t v) { return v > 65535 ? 65535 : v; }

// Error lines for the colour mode: 1 mono, 5 colour.
int SetLineCount(HT3_STRUCT* ht) {
  // Colour codes other than 0 and 1 are refused here, before either chain allocates its error
  // lines.
  switch (Info(ht).colour) {
    case 0: ht->line_buf_count = 1; return HT_OK;
    case 1: ht->line_buf_count = 5; return HT_OK;
    default: return HT_ERR_METHOD;
  }
}

// The matrix into slot 13 and the 512 bytes behind its values into slot 14.
int ReadMatrix(HT3_STRUCT* ht, const unsigned char* data) {
  // The code 255 stands for 256, so a matrix is at most 256 x 256 = 65536 cells; a code of 0 is
  // refused.
  auto dimension = [](unsigned char code) { return code == 255 ? 256 : static_cast<int>(code); };
  const int w = dimension(data[0]);
  const int h = dimension(data[1]);
  if (w == 0 || h == 0) return HT_ERR_RESOURCE;
  ht->mat_w = w;
  ht->mat_h = h;
  ht->mat_size = w * h;
  const unsigned long cells = static_cast<unsigned long>(ht->mat_size);
  // Rounds the 2-byte-per-cell area up to a multiple of 4: 3 cells give ((6 - 1) & ~3) + 4 = 8
  // bytes, 2 cells give 4.
  const unsigned long head = ((2 * cells - 1) & ~3ul) + 4;
  const int rc = get_work_mem(&ht->work_slots[HT3_SLOT_MATRIX], head + 512, 0);
  if (rc != HT_OK) return rc;
  auto* matrix = Slot<uint16_t>(ht, HT3_SLOT_MATRIX);
  // Cell values start at byte 4, little-endian, row by row; bytes 2 and 3 are not read.
  const unsigned char* p = data + 4;
  for (unsigned long i = 0; i < cells; ++i, p += 2) matrix[i] = static_cast<uint16_t>(LeU16(p));
  // Slot 14 is not a separate allocation: it points into slot 13's block just past the rounded
  // values.
  set_work_mem(&ht->work_slots[HT3_SLOT_MATRIX_TAIL], reinterpret_cast<unsigned char*>(matrix) + head, nullptr, 512);
  return HT_OK;
}

int AllocPreTable(HT3_STRUCT* ht) {
  const int rc = get_work_mem(&ht->work_slots[HT3_SLOT_PRE_BLOCK], 1024, 1);
  if (rc != HT_OK) return rc;
  // Only the second 512 bytes become slot 17; the first half is not used in this file.
  set_work_mem(&ht->work_slots[HT3_SLOT_PRE_TABLE], Slot<unsigned char>(ht, HT3_SLOT_PRE_BLOCK) + 512, nullptr, 512);
  return HT_OK;
}

// The matrix step shared by both chains; the colour chain fills the pre-table too.
int StepMatrix(HT3_STRUCT* ht, const unsigned char* data, int* nextId, bool colour) {
  int id, alt;
  // nextId and alt_dot_curve are stored even when the lookup fails. The mono chain passes 0 in
  // place of the colour mode.
  int rc = get_dot_table_id(&id, &alt, ht->lut_copy.trailer, colour ? Info(ht).colour : 0);
  *nextId = id;
  ht->alt_dot_curve = static_cast<uint32_t>(alt);
  if (rc != HT_OK) return rc;
  rc = ReadMatrix(ht, data);
  if (rc != HT_OK) return rc;
  rc = AllocPreTable(ht);
  if (rc != HT_OK) return rc;
  if (colour) {
    int nodes = ht->lut_copy.grid[0];
    // The node count is clamped to 1..CM_MAX_NODES before it reaches set_pre_tbl_thresh.
    if (nodes < 1) nodes = 1;
    if (nodes > CM_MAX_NODES) nodes = CM_MAX_NODES;
    set_pre_tbl_thresh(Slot<PRE_TBL_TYPE>(ht, HT3_SLOT_PRE_TABLE), ht->lut_copy.nodes[0], nodes);
  }
  // The step's result comes from the threshold choice, so an unsupported horizontal resolution
  // fails the matrix step.
  return select_ed_thresh_tbl(ht->ed_thresh, Info(ht).h_res, ht->alt_dot_curve);
}

uint32_t LevelScaleSize(const HT3_STRUCT* ht) {
  const uint32_t n = static_cast<uint32_t>(ht->mat_size);
  // At 2880 only half the cells count: a 256 x 256 matrix gives 32768.
  return Info(ht).h_res == 2880 ? n / 2 : n;
}

// The first and second amounts of a version-2 table; false unless its format bytes are both 2.
bool ReadV2Pairs(const unsigned char* data, uint32_t* first, uint32_t* second) {
  // The pairs sit from byte 800, four bytes per level, so 256 pairs reach up to byte 1823.
  if (data[17] != 2 || data[21] != 2) return false;
  for (int i = 0; i < 256; ++i) {
    first[i] = LeU16(data + 800 + 4 * i);
    second[i] = LeU16(data + 802 + 4 * i);
  }
  return true;
}

void ScaleV2Large(HT3_STRUCT* ht, const uint32_t* second) {
  const unsigned long long n = LevelScaleSize(ht);
  // Wide arithmetic is needed because n can reach 65536. With n = 65536 and second = 32768 the
  // result is 2147483648 / 65535 = 32768.
  for (int i = 0; i < 256; ++i) ht->v2_large_scaled[i] = static_cast<uint32_t>(n * second[i] / 65535);
}

int32_t Thr256(const HT3_STRUCT* ht, uint32_t sum) {
  // The index is sum / 256 clamped to 1..255, so entry 0 is never read here. A sum of 0x1234 reads
  // entry 18, and a sum below 256 reads entry 1.
  const uint32_t k = sum >> 8;
  return ht->ed_thresh[k == 0 ? 1 : (k > 255 ? 255 : k)] * 256;
}

bool BuildV2SumTables(const HT3_STRUCT* ht, const uint32_t* first, const uint32_t* second, uint32_t* sum,
                      int32_t* thr256) {
  for (int i = 0; i < 256; ++i) {
    sum[i] = first[i] + second[i];
    // Both the sum and its distance from the threshold must fit 16 bits, because
    // build_mono_v2_table packs them into one word.
    if (sum[i] > 65535) return false;
    thr256[i] = Thr256(ht, sum[i]);
    const long long d = static_cast<long long>(thr256[i]) - sum[i];
    if (d > 32767 || d < -32767) return false;
  }
  return true;
}

bool BuildColorV2Table(HT3_STRUCT* ht, const uint32_t* first, const uint32_t* second) {
  bool hasEd = false;
  // If any level has an error-diffused amount, that amount decides which levels get a record;
  // otherwise the large amount decides.
  for (int i = 0; i < 256; ++i) hasEd = hasEd || first[i] != 0;
  ht->v2_ed_rec[0] = 0;
  for (int i = 1; i < 256; ++i) {
    if ((hasEd && first[i] == 0) || (!hasEd && second[i] == 0)) {
      ht->v2_ed_rec[i] = 0;
      continue;
    }
    const uint32_t s = first[i] + second[i];
    if (s > 65535) return false;
    const long long d = static_cast<long long>(s) - Thr256(ht, s);
    if (d > 32767 || d < -32767) return false;
    // For s = 0x1000 and ed_thresh[16] = 20, d = 4096 - 5120 = -1024, so the record is 0xFC001000.
    ht->v2_ed_rec[i] = s | (static_cast<uint32_t>(d) & 0xFFFFu) << 16;
  }
  return true;
}

// The triples of a dot-size table and its header; HT_OK, HT_ERR_RESOURCE or HT_ERR_DOT_SIZE. *v2 is set
// for a version-2 table whose format byte asks for amount pairs.
int ReadTriples(HT3_STRUCT* ht, const unsigned char* data, bool* v2) {
  const int version = parse_dot_table_header(data);
  if (version == -2) return HT_ERR_RESOURCE;
  // Without a header the triples start at byte 0; with one they start after its 32 bytes.
  if (copy_dot_table(&ht->dot_triples[0][0], data + (version == -1 ? 0 : 32)) != 0) return HT_ERR_DOT_SIZE;
  *v2 = version == 2 && data[17] == 2;
  return HT_OK;
}

int ColourStepDotSize(HT3_STRUCT* ht, const unsigned char* data, const uint32_t* scale, bool v2) {
  if (v2) {
    // Only the low four bits are tested, so code 18 (0x12) passes as well as 2.
    if ((Info(ht).bits_per_dot & 0xF) != 2) return HT_ERR_METHOD;
    uint32_t first[256], second[256];
    if (!ReadV2Pairs(data, first, second)) return HT_ERR_RESOURCE;
    ScaleV2Large(ht, second);
    if (!BuildColorV2Table(ht, first, second)) return HT_ERR_RESOURCE;
  }
  // These run for both table versions of the colour chain.
  set_matrix_bounds(ht, scale);
  set_scaled_sum(ht, scale);
  return HT_OK;
}

int MonoStepDotSize(HT3_STRUCT* ht, const unsigned char* data, const uint32_t* scale, bool v2) {
  if (v2) {
    // The format is set before the pairs are checked; ht3_select_kernel picks the mono kernel
    // family from it.
    ht->level_format = HT3_LEVELS_V2;
    uint32_t first[256], second[256], sum[256];
    int32_t thr256[256];
    if (!ReadV2Pairs(data, first, second)) return HT_ERR_RESOURCE;
    ScaleV2Large(ht, second);
    if (!BuildV2SumTables(ht, first, second, sum, thr256)) return HT_ERR_RESOURCE;
    // defaultA is threshold entry 0 x 256, the one entry Thr256 never reads.
    return build_mono_v2_table(ht, sum, thr256, ht->ed_thresh[0] * 256);
  }
  ht->level_format = HT3_LEVELS_DITHERED;
  set_matrix_bounds(ht, scale);
  // Any failure of the dithered table is reported as HT_ERR_DOT_SIZE.
  return set_mono_table(&ht->work_slots[HT3_SLOT_TABLE], ht->lut_copy.mono, 2) == HT_OK ? HT_OK : HT_ERR_DOT_SIZE;
}

// The dot-size step of both chains: the level scale, the header and triples, then the chain's tables.
int StepDotSize(HT3_STRUCT* ht, const unsigned char* data, int* nextId, bool colour) {
  *nextId = -1;
  uint32_t scale[256];
  // Relies on mat_size from the matrix step, so this step must come after it. With n = 65536,
  // scale[128] = 8388608 / 255 = 32896.
  make_level_scale(scale, LevelScaleSize(ht));
  bool v2 = false;
  const int rc = ReadTriples(ht, data, &v2);
  if (rc != HT_OK) return rc;
  return colour ? ColourStepDotSize(ht, data, scale, v2) : MonoStepDotSize(ht, data, scale, v2);
}

}  // namespace

// One zeroed block for all error lines, owned by slot 1; slots 2.. point at the further lines.
PRT_ALLOC_HELPER int AllocLineBufs(HT3_STRUCT* ht, int lines) {
  if (Info(ht).plane_width < 0) return HT_ERR_PARAM;
  // Each line holds 4 bytes per dot plus 256 bytes of margin: a plane width of 1000 gives 4256
  // bytes, and five lines give 21280.
  const unsigned long long line = static_cast<unsigned long long>(Info(ht).plane_width) * 4 + 8 * HT3_ERROR_MARGIN;
  const unsigned long long total = line * static_cast<unsigned long long>(lines);
  if (total > ULONG_MAX) return HT_ERR_ALLOC;
  const int rc = get_work_mem_for(&ht->work_slots[HT3_SLOT_ERR_FIRST], static_cast<unsigned long>(total), 1,
                                  PRT_HELPER_CALLER);
  if (rc != HT_OK) return rc;
  auto* base = Slot<unsigned char>(ht, HT3_SLOT_ERR_FIRST);
  // Lines after the first are only pointers into slot 1's block, at multiples of the line size.
  for (int i = 1; i < lines; ++i)
    set_work_mem(&ht->work_slots[HT3_SLOT_ERR_FIRST + i], base + static_cast<unsigned long>(i * line), nullptr,
                 static_cast<unsigned long>(line));
  return HT_OK;
}

int parse_dot_table_header(const unsigned char* data) {
  // Three zero bytes mean the data has no header.
  if (data[0] == 0 && data[1] == 0 && data[2] == 0) return -1;
  static const unsigned char kSignature[] = {4, 0xFB, 0x69, 0xF7, 0xDC};
  if (!pstr_equal(kSignature, data + 4)) return -2;
  const uint32_t version = Le32(data + 8);
  // Any version other than 0 or 2 returns 0 without the field checks below.
  if (version != 0 && version != 2) return 0;
  // Byte 16 must be 3 and the 16-bit count at 18 must be 256; version 0 also needs byte 17 to be
  // 0.
  if (data[16] != 3 || (version == 0 && data[17] != 0) || Le16(data + 18) != 256) return -2;
  return static_cast<int>(version);
}

void make_level_scale(uint32_t* scale, uint32_t n) {
  // A 64-bit product avoids overflow: with n = 65536, i = 255 gives 65536.
  for (uint32_t i = 0; i < 256; ++i) scale[i] = static_cast<uint32_t>(static_cast<unsigned long long>(i) * n / 255);
}

void set_matrix_bounds(HT3_STRUCT* ht, const uint32_t* scale) {
  for (int i = 0; i < 256; ++i) {
    // A triple holds small, medium and large amounts in that order.
    const uint32_t s = ht->dot_triples[i][0], m = ht->dot_triples[i][1], l = ht->dot_triples[i][2];
    ht->level_pair[i].ed_sum = s != 0 ? s + m + l : 0;
    // With n = 65536, l = 255 and m = 10: scale[l] = 65536 saturates to 65535, and 65536 + 2570
    // saturates too.
    ht->mat_bounds[i] = Sat16(scale[l]) | Sat16(scale[l] + scale[m]) << 16;
  }
}

void set_scaled_sum(HT3_STRUCT* ht, const uint32_t* scale) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t* t = ht->dot_triples[i];
    // Unlike mat_bounds, this sum is not saturated.
    ht->level_pair[i].scaled_sum = scale[t[1]] + scale[t[2]] + scale[t[0]];
  }
}

int grey_node_level(const LUT_STRUCT& lut, int n, int count) {
  if (n < 0 || n >= count) return -2;
  // This is the node (n, n, n) of a count^3 grid. With count 17 and n = 2 it is (34 + 2) x 17 + 2
  // = 614, whose fourth byte is table[2459].
  const unsigned long node = (static_cast<unsigned long>(n) * count + n) * count + n;
  const int k = lut.table[node * 4 + 3];
  if (n == count - 1) return k == 0 ? 0 : -1;
  return k != 0 ? k : -1;
}

int build_mono_v2_table(HT3_STRUCT* ht, const uint32_t* sum, const int32_t* thr256, int32_t defaultA) {
  const LUT_STRUCT& lut = ht->lut_copy;
  const int count = lut.grid[0];
  // The grey nodes are read from a table of four bytes a node, equal node counts on the three axes.
  if (!lut.table || lut.channels != 4 || count < 1 || count > CM_MAX_NODES || lut.grid[1] != count ||
      lut.grid[2] != count)
    return HT_ERR_RESOURCE;
  // 2048 bytes hold 256 eight-byte records, one per input level.
  const int rc = get_work_mem(&ht->work_slots[HT3_SLOT_TABLE], 2048, 0);
  if (rc != HT_OK) return rc;
  auto* rec = Slot<HT3_MONO_LEVEL>(ht, HT3_SLOT_TABLE);
  auto put = [rec](int j, long long a, long long b, long long value) {
    // The low half is b and the high half is b - a, cut to 16 bits.
    rec[j].packed = static_cast<uint32_t>(b) | (static_cast<uint32_t>(b - a) & 0xFFFFu) << 16;
    rec[j].value = static_cast<int32_t>(value);
  };
  int n = 0;
  // Input level j takes exact node values at each node position f and interpolates linearly
  // between neighbouring nodes.
  int f = lut.nodes[0][0];
  int k = grey_node_level(lut, 0, count);
  if (k < 0) return HT_ERR_RESOURCE;
  long long c = sum[k], d = ht->v2_large_scaled[k], e = thr256[k];
  int h = -1;
  long long ch = 0, dh = 0, eh = 0;
  for (int j = 0; j < 256; ++j) {
    if (j == f) {
      put(j, c != 0 ? e : defaultA, c, d);
      // The last node must fall on level 255; running out of nodes earlier fails.
      if (++n >= count) return j == 255 ? HT_OK : HT_ERR_RESOURCE;
      h = f, ch = c, dh = d, eh = e;
      f = lut.nodes[0][n];
      k = grey_node_level(lut, n, count);
      // Node positions must rise strictly.
      if (k < 0 || f <= h) return HT_ERR_RESOURCE;
      c = sum[k], d = ht->v2_large_scaled[k], e = thr256[k];
    } else {
      if (h < 0) return HT_ERR_RESOURCE;  // a level below the first node
      const long long g = f - h, t = j - h;
      // With h = 0, f = 16 and j = 4, a sum going from 0 to 4096 gives 0 + 4096 x 4 / 16 = 1024.
      const long long a = (ch != 0 || c != 0) ? eh + (e - eh) * t / g : defaultA;
      put(j, a, ch + (c - ch) * t / g, dh + (d - dh) * t / g);
    }
  }
  // Reached when the level range ends before every node has been placed.
  return HT_ERR_RESOURCE;
}

int HalftoneSetResourceColor(HT3_STRUCT* ht, const unsigned char* data, int* nextId) {
  // Steps are numbered from 1 by call_count: id list, re-gridded colour table, matrix, then dot
  // sizes.
  switch (ht->call_count) {
    case 1: {
      if (read_rsc_id_list(ht->rsc_ids, data) != HT_OK) return HT_ERR_RESOURCE;
      *nextId = ht->rsc_ids[0];
      const int rc = SetLineCount(ht);
      if (rc != HT_OK) return rc;
      return AllocLineBufs(ht, 5);
    }
    case 2: {
      if (select_matrix_id(nextId, ht->rsc_ids, Info(ht).h_res, Info(ht).v_res) != HT_OK) return HT_ERR_RESOURCE;
      // The re-gridded table goes into slot 0, which the mono chain uses for its level table
      // instead.
      return regrid_color_lut(&ht->work_slots[HT3_SLOT_TABLE], &ht->lut_copy, data, Info(ht).method);
    }
    case 3: return StepMatrix(ht, data, nextId, true);
    case 4: return StepDotSize(ht, data, nextId, true);
    default: return HT_ERR_RESOURCE;
  }
}

int HalftoneSetResourceMono(HT3_STRUCT* ht, const unsigned char* data, int* nextId) {
  // The mono chain has no grid step, so step 1 already asks for the matrix.
  switch (ht->call_count) {
    case 1: {
      if (read_rsc_id_list(ht->rsc_ids, data) != HT_OK) return HT_ERR_RESOURCE;
      if (select_matrix_id(nextId, ht->rsc_ids, Info(ht).h_res, Info(ht).v_res) != HT_OK) return HT_ERR_RESOURCE;
      const int rc = SetLineCount(ht);
      if (rc != HT_OK) return rc;
      return AllocLineBufs(ht, 1);
    }
    case 2: return StepMatrix(ht, data, nextId, false);
    case 3: return StepDotSize(ht, data, nextId, false);
    default: return HT_ERR_RESOURCE;
  }
}

int HalftoneNew(const HT_INFO3* info, const LUT_STRUCT* lut, int reserved, int* nextId, void** handle) {
  void* block = nullptr;
  // The block is sized for HT3_ENGINE, so the ready field sits behind the state.
  const int rc = new_state_block(info ? &info->base : nullptr, lut, reserved, nextId, handle, sizeof(HT3_ENGINE),
                                 &block);
  if (rc != HT_OK) return rc;
  HT3_STRUCT* ht = StateOf(*handle);
  // Kept so that HalftoneDelete can hand the block back.
  ht->self_handle = block;
  ht->ht_info = *info;
  ht->lut_copy = *lut;
  clear_work_slots(ht->work_slots);
  return check_input_kind(&info->base);
}

int HalftoneSetResource(void* handle, const unsigned char* data, int* nextId) {
  if (!handle || !nextId) return HT_ERR_PARAM;
  HT3_STRUCT* ht = StateOf(handle);
  if (Info(ht).method != 1) return HT_ERR_METHOD;
  // The count rises before the data is checked, so a call with null data still uses up a step.
  ++ht->call_count;
  if (!data) return HT_ERR_RESOURCE;
  const int rc =
      Info(ht).colour != 0 ? HalftoneSetResourceColor(ht, data, nextId) : HalftoneSetResourceMono(ht, data, nextId);
  // Both chains set a negative next id only in their dot-size step, so ready marks the end of the
  // whole chain.
  if (rc == HT_OK && *nextId < 0) reinterpret_cast<HT3_ENGINE*>(ht)->ready = 1;
  return rc;
}

// A null handle gets its own error code from each of these entries, while HalftoneWorkSize reports
// 0.
int HalftoneLock(void* handle) { return handle ? lock_all_work_mem(StateOf(handle)->work_slots) : HT_ERR_LOCK; }

int HalftoneUnlock(void* handle) {
  return handle ? unlock_all_work_mem(StateOf(handle)->work_slots) : HT_ERR_UNLOCK;
}

unsigned long HalftoneWorkSize(void* handle) { return handle ? work_mem_size(StateOf(handle)->work_slots) : 0; }

int HalftoneDelete(void* handle) {
  // Deleting a null handle succeeds and does nothing.
  if (!handle) return HT_OK;
  HT3_STRUCT* ht = StateOf(handle);
  return delete_state_block(ht->work_slots, ht->self_handle);
}

// There is no null check; halftone_line tests the handle before calling this.
bool ht3_ready(const void* handle) { return static_cast<const HT3_ENGINE*>(handle)->ready != 0; }

namespace {
// The table's create entry takes the framework's eleven words; the two further words, which only
// CHalftone reads, arrive as 0.
int CreateFromTable(const HT_INFO* info, const LUT_STRUCT* lut, int reserved, int* nextId, void** handle) {
  if (!info) return HalftoneNew(static_cast<const HT_INFO3*>(nullptr), lut, reserved, nextId, handle);
  // Words 11 and 12 arrive as 0 because the table's create entry carries only HT_INFO.
  const HT_INFO3 full = {*info, 0, 0};
  return HalftoneNew(&full, lut, reserved, nextId, handle);
}
}  // namespace

// The create entry is CreateFromTable rather than HalftoneNew, because the table's signature takes
// HT_INFO.
const HT_ENGINE_TABLE halftone_engine = {
    CreateFromTable, HalftoneSetResource, Halftone, HalftoneLock, HalftoneUnlock, HalftoneWorkSize, HalftoneDelete,
};

}  // namespace plugin_i
