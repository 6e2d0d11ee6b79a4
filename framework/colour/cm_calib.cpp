// Calibration: one ink curve per table channel, chosen from the difference between the caller's
// calibration values and the model's reference values, applied to the finished colour table. Also the
// integer logarithm and power that the preview model's gamma tables use.
#include <cstring>

#include "colour_internal.h"
#include "service.h"

namespace {

// Resource ids that IcSetResource asks for in turn. The curve-index id is kCurveIndexOffset above
// the model's resource_base.
constexpr int kChannelMapId = 980;
constexpr int kReferenceId = 990;
constexpr int kCurveIndexOffset = 900;

// Calibration states, taken in this order, one per resource handed in.
enum { IC_MAP = 1, IC_REFERENCE = 2, IC_INDEX = 3, IC_CURVES = 4 };

// Primes up to 509 with round(5000 * ln p).
struct PrimeLog {
  int16_t prime;
  int16_t log;
};
constexpr PrimeLog kPrimeLog[] = {
    {2, 3466},    {3, 5493},    {5, 8047},    {7, 9730},    {11, 11989},  {13, 12825},  {17, 14166},  {19, 14722},
    {23, 15677},  {29, 16836},  {31, 17170},  {37, 18055},  {41, 18568},  {43, 18806},  {47, 19251},  {53, 19851},
    {59, 20388},  {61, 20554},  {67, 21023},  {71, 21313},  {73, 21452},  {79, 21847},  {83, 22094},  {89, 22443},
    {97, 22874},  {101, 23076}, {103, 23174}, {107, 23364}, {109, 23457}, {113, 23637}, {127, 24221}, {131, 24376},
    {137, 24600}, {139, 24672}, {149, 25020}, {151, 25086}, {157, 25281}, {163, 25469}, {167, 25590}, {173, 25766},
    {179, 25937}, {181, 25992}, {191, 26261}, {193, 26313}, {197, 26416}, {199, 26467}, {211, 26759}, {223, 27036},
    {227, 27125}, {229, 27169}, {233, 27255}, {239, 27382}, {241, 27424}, {251, 27627}, {257, 27745}, {263, 27861},
    {269, 27974}, {271, 28011}, {277, 28120}, {281, 28192}, {283, 28227}, {293, 28401}, {307, 28634}, {311, 28699},
    {313, 28731}, {317, 28795}, {331, 29011}, {337, 29100}, {347, 29247}, {349, 29275}, {353, 29332}, {359, 29417},
    {367, 29527}, {373, 29608}, {379, 29688}, {383, 29740}, {389, 29818}, {397, 29920}, {401, 29970}, {409, 30069},
    {419, 30189}, {421, 30213}, {431, 30331}, {433, 30354}, {439, 30422}, {443, 30468}, {449, 30535}, {457, 30623},
    {461, 30667}, {463, 30689}, {467, 30732}, {479, 30859}, {487, 30941}, {491, 30982}, {499, 31063}, {503, 31103},
    {509, 31162},
};
constexpr int kSmallPrimes = 9;  // 2 .. 23 are divided out; one larger prime factor may remain

// Unlike freeModel in the adjustments, a null handle is skipped here.
void freeBlock(void* handle) {
  if (!handle) return;
  MemUnlock(handle);
  MemFree(handle);
}

int channelCount(const IC_STRUCT* ic) { return ic->colour_handle->lut->channels; }

// Null when the settings carry no tags, so a job without tags has no calibration.
const uint8_t* calibrationBlock(const CMM_INFO& cmm) {
  if (!cmm.tag_list || cmm.tag_list->count == 0) return nullptr;
  return static_cast<const uint8_t*>(cmGetTagPointer(CM_TAG_CALIBRATION, cmm.tag_list));
}

// A calibration block: 'C', 'W', ':', a key byte, one value of 30..70 per channel, then FE, FF.
bool validBlock(const uint8_t* block, int n) {
  if (!block || block[0] != 'C' || block[1] != 'W' || block[2] != ':') return false;
  for (int c = 0; c < n; ++c)
    if (block[4 + c] < 30 || block[4 + c] > 70) return false;
  return block[4 + n] == 0xFE && block[5 + n] == 0xFF;
}

// Channel maps: records {key, one table channel per calibrated channel, FE}, then FF. The last record
// with the block's key wins. Its entries index rows of the curve block, so every one must name a
// channel of the table, and the record must hold one per channel.
int32_t readChannelMap(IC_STRUCT* ic, const uint8_t* data) {
  const int n = channelCount(ic);
  const uint8_t* block = calibrationBlock(ic->cmm);
  const uint8_t key = block[3];
  std::memcpy(ic->calib_value, block + 4, static_cast<size_t>(n));
  // Identity by default, for when no record carries the block's key.
  for (int c = 0; c < kCmMaxChannels; ++c) ic->channel_map[c] = static_cast<uint8_t>(c);

  const uint8_t* match = nullptr;
  size_t match_len = 0;
  // Each record is a key byte, entries up to FE; FF ends the list. The step skips the key, the
  // entries and the FE.
  for (const uint8_t* p = data; *p != 0xFF;) {
    size_t len = 0;
    while (p[1 + len] != 0xFE) ++len;
    if (p[0] == key) match = p + 1, match_len = len;
    p += len + 2;
  }
  if (match) {
    if (match_len < static_cast<size_t>(n)) return CM_ERR_RESOURCE;
    for (int c = 0; c < n; ++c)
      if (match[c] >= n) return CM_ERR_RESOURCE;
    std::memcpy(ic->channel_map, match, static_cast<size_t>(n));
  }
  return CM_OK;
}

void readReference(IC_STRUCT* ic, const uint8_t* data) {
  const int n = channelCount(ic);
  // A first byte of 30..70 is already a value: the record has no mode byte, and mode 1 is assumed.
  if (data[0] >= 30 && data[0] <= 70) {
    ic->ref_mode = 1;
    std::memcpy(ic->ref_value, data, static_cast<size_t>(n));
  } else {
    ic->ref_mode = data[0];
    std::memcpy(ic->ref_value, data + 1, static_cast<size_t>(n));
  }
}

void chooseCurves(IC_STRUCT* ic, const uint8_t* set) {
  const int n = channelCount(ic);
  const bool fine = ic->ref_mode == 2;  // 37 curves, one per unit of difference
  // Mode 2 picks from 37 curves, one per unit of difference. Other modes pick from 21 curves, one
  // per two units.
  const int step = fine ? 1 : 2, low = fine ? 32 : 30, highest = fine ? 36 : 20, tolerance = fine ? 0 : 3;
  bool all_close = true;
  for (int c = 0; c < n; ++c) {
    const int d = ic->calib_value[c] - ic->ref_value[c];
    // Fine mode has a tolerance of 0, so no difference passes and its values are never snapped.
    // Coarse mode snaps when every difference is within ±2.
    if (!(d < tolerance && d > -tolerance)) all_close = false;
  }
  if (all_close) std::memcpy(ic->calib_value, ic->ref_value, static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) {
    // A difference of 0 lands in the middle curve: (0 - 30 + 50) / 2 = 10 of 0..20, or (0 - 32 +
    // 50) = 18 of 0..36. A difference of +4 in coarse mode picks 12.
    int k = (ic->calib_value[c] - ic->ref_value[c] - low + 50) / step;
    k = k < 0 ? 0 : k > highest ? highest : k;
    // Each curve goes to the table channel that the map names for it.
    std::memcpy(ic->curves[ic->channel_map[c]], set + 256 * k, 256);
  }
}

}  // namespace

extern "C" {

int32_t IcNew(void* colour_handle, const CMM_INFO* cmm, const HT_INFO* ht, int32_t* next_id, void** ic_out) {
  auto* cm = static_cast<CM_STRUCT*>(colour_handle);
  *next_id = -1;
  void* self = MemAlloc(sizeof(IC_STRUCT), 0);
  if (!self) return CM_ERR_ALLOC;
  auto* ic = static_cast<IC_STRUCT*>(MemLock(self));
  if (!ic) {
    MemFree(self);
    return CM_ERR_LOCK;
  }
  const int n = cm->lut->channels;
  // One 256-byte curve per channel of the colour table.
  void* curves_handle = MemAlloc(static_cast<unsigned long>(n) * 256u, 0);
  if (!curves_handle) {
    freeBlock(self);
    return CM_ERR_ALLOC;
  }
  auto* curves = static_cast<uint8_t*>(MemLock(curves_handle));
  if (!curves) {
    MemFree(curves_handle);
    freeBlock(self);
    return CM_ERR_LOCK;
  }
  ic->self_handle = self;
  ic->curves_handle = curves_handle;
  ic->curves = reinterpret_cast<uint8_t(*)[256]>(curves);
  ic->cmm = *cmm;
  ic->ht = *ht;
  ic->colour_handle = cm;
  ic->ref_mode = 1;
  *ic_out = ic;
  if (validBlock(calibrationBlock(ic->cmm), n)) {
    ic->state = IC_MAP;
    *next_id = kChannelMapId;
  }
  return CM_OK;
}

int32_t IcSetResource(void* handle, const void* data, int32_t* next_id) {
  auto* ic = static_cast<IC_STRUCT*>(handle);
  const auto* bytes = static_cast<const uint8_t*>(data);
  CM_STRUCT* cm = ic->colour_handle;
  // Each call takes the data of the id handed back by the call before it, and moves one state on.
  switch (ic->state) {
    case IC_MAP: {
      const int32_t rc = readChannelMap(ic, bytes);
      if (rc != CM_OK) return rc;
      ic->state = IC_REFERENCE;
      *next_id = kReferenceId;
      return CM_OK;
    }
    case IC_REFERENCE:
      readReference(ic, bytes);
      ic->state = IC_INDEX;
      *next_id = cm->resource_base + kCurveIndexOffset;
      return CM_OK;
    case IC_INDEX: {
      ic->state = IC_CURVES;
      // The colour handle takes the calibration's settings before cmGetLutID chooses the curve
      // set. The id it returns is 0 when there is none and negative on an allocation failure.
      cm->cmm = ic->cmm;
      cm->ht = ic->ht;
      cm->row_doc_type = CM_DOC_PHOTO;
      const int32_t id = cmGetLutID(cm, static_cast<const char*>(data));
      *next_id = id;
      if (id == 0) return CM_ERR_RESOURCE;
      if (id < 0) return CM_ERR_ALLOC;
      return CM_OK;
    }
    default:
      if (ic->state < IC_CURVES) return CM_ERR_RESOURCE;  // not opened for calibration
      chooseCurves(ic, bytes);
      *next_id = -1;
      return CM_OK;
  }
}

int32_t Ic2Lut(void* handle, LUT_STRUCT* lut) {
  const auto* ic = static_cast<const IC_STRUCT*>(handle);
  const size_t nodes = static_cast<size_t>(lut->grid[0]) * static_cast<size_t>(lut->grid[1]) *
                       static_cast<size_t>(lut->grid[2]) * static_cast<size_t>(lut->grid[3]);
  const int channels = lut->channels;
  // With more than 7 channels, the variant can keep the last channel off the curves.
  const bool spare_last =
      channels > 7 && ic->colour_handle && ic->colour_handle->variant.calibration_spares_last_channel;
  const int curved = spare_last ? channels - 1 : channels;
  uint8_t* v = lut->table;
  // In place: every node of the four-dimensional grid passes each curved channel through its
  // curve.
  for (size_t i = 0; i < nodes; ++i, v += channels)
    for (int j = 0; j < curved; ++j) v[j] = ic->curves[j][v[j]];
  return CM_OK;
}

int32_t IcDelete(void* handle) {
  if (!handle) return CM_OK;
  auto* ic = static_cast<IC_STRUCT*>(handle);
  // The handle is read first: the IC_STRUCT lives in that block, which is freed last.
  void* self = ic->self_handle;
  freeBlock(ic->curves_handle);
  freeBlock(self);
  return CM_OK;
}

// Sums the table's logs of n's prime factors. For 12 = 2 · 2 · 3 the result is 3466 + 3466 + 5493
// = 12425, and for 1 it is 0.
long LogInt(long n) {
  if (n < 1) return 0;  // no factors to sum (and 0 would never divide out)
  long total = 0;
  for (int i = 0; i < kSmallPrimes; ++i) {
    const long p = kPrimeLog[i].prime;
    while (n % p == 0) {
      total += kPrimeLog[i].log;
      n /= p;
    }
    if (n == 1) return total;
  }
  // What remains is one prime of 29 to 509 when n was below 512; anything else adds nothing.
  for (const PrimeLog& e : kPrimeLog)
    if (e.prime == n) return total + e.log;
  return total;
}

// The ends are fixed: 0 stays 0 and 255 stays 255. Other values compare xs · LogInt(a) with
// thresholds built from LogInt of odd k. The first odd k whose threshold exceeds it gives k / 2; a
// value below c gives 0, and one that passes every k gives 255.
long IPower(long a, long x) {
  if (a == 0) return 0;
  if (a == 255) return 255;
  // x is in hundredths (100..300 from PreviewNew), so xs is 2048 at 100 and 4096 at 200.
  const long xs = 2048 * x / 100;
  const long c = 27706 * (xs - 2048) - 7113368;
  const long v = xs * LogInt(a);
  if (v < c) return 0;
  long result = 255;
  for (long k = 3; k <= 511; k += 2) {
    if (v < c + 2048 * LogInt(k)) {
      result = k / 2;
      break;
    }
  }
  return result < 0 ? 0 : result > 255 ? 255 : result;
}

}  // extern "C"
