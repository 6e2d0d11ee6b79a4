// Inside of the colour module: the colour handle, the index-text rows, the preview model, the
// calibration object and the steps of the resource chain.
#pragma once
#include <cstddef>
#include <cstdint>

#include "colour.h"

// Channels a table may have: the calibration object keeps per-channel arrays of this size.
constexpr int kCmMaxChannels = 20;

struct IC_STRUCT;

struct CM_STRUCT {
  void* self_handle;
  CM_VARIANT variant;
  CMM_INFO cmm;
  HT_INFO ht;
  int32_t state;
  LUT_STRUCT* lut;
  void* lut_handle;
  IC_STRUCT* calib;
  uint8_t* grey_nodes;  // channels x nodes: a BASE table's composite grey nodes, kept aside (variant)
  void* grey_nodes_handle;
  int16_t grey_nodes_kept;  // 1 when grey_nodes holds the table's block
  int16_t row_doc_type;
  int16_t table_kind;
  int16_t grey_doc_type;    // document type of grey input named by the index text (variant)
  int16_t black_channel;
  int16_t pixel_bytes;
  int16_t red_at;
  int16_t green_at;
  int16_t blue_at;
  int16_t cmy_reduce[4];
  int16_t rgb_reduce[3];
  int16_t shift[3];
  int16_t saturation_boost;
  int16_t ca_flag;
  int16_t index_version;
  int16_t has_neutral;      // 1 when neutral holds a kind-3 table's neutral table (variant)
  uint8_t neutral[256];
  int32_t resource_base;
  int32_t cmm_id;
  int32_t ht_id;
};

// One parsed row of the LUT index text.
constexpr int kIndexNameSize = 12;  // names of at most 11 characters
constexpr int kIndexMaxRows = 200;
constexpr int kIndexMediaNameSize = 52;  // room for the wide index text's names of up to 49 characters
constexpr int kIndexWideMediaName = 49;
struct INDEX_STRUCT {
  int32_t cmm_id;
  int32_t ht_id;
  int32_t halftone_index;
  char halftone_name[kIndexNameSize];
  int32_t doc_index;
  char doc_name[kIndexNameSize];
  int32_t media_index;
  char media_name[kIndexMediaNameSize];
  int32_t sub_type;
  int32_t h_res;
  int32_t v_res;
  int32_t out_bit;
};

struct PREVIEW_STRUCT {
  int32_t mode;
  int32_t brightness;
  int32_t contrast;
  int32_t saturation;
  int32_t red_offset;
  int32_t green_offset;
  int32_t blue_offset;
  int32_t enhance_level;
  int32_t red_table[256];
  int32_t green_table[256];
  int32_t blue_table[256];
  int32_t red_at;
  int32_t green_at;
  int32_t blue_at;
  int32_t pixel_bytes;
  int32_t layout;
  void* self_handle;
};

struct IC_STRUCT {
  void* self_handle;
  void* curves_handle;
  uint8_t (*curves)[256];  // one curve per table channel
  CMM_INFO cmm;
  HT_INFO ht;
  int32_t state;  // 1 channel map, 2 reference values, 3 ink-curve index text, 4 ink-curve set
  CM_STRUCT* colour_handle;
  uint8_t calib_value[kCmMaxChannels];
  uint8_t channel_map[kCmMaxChannels];
  int32_t ref_mode;
  uint8_t ref_value[kCmMaxChannels];
};

// Index text (resource 0, and the calibration chain's second text).
constexpr size_t kIndexWordSize = 256;  // words and lines of at most 255 characters

extern "C" {
int32_t cmGetLutID(CM_STRUCT* cm, const char* text);
int32_t cmSetIndex(INDEX_STRUCT* rows, const char* text, CM_STRUCT* cm);
void get1line(const char** cursor, char* line, size_t size);
void get1word(const char** cursor, char* word, size_t size);
int32_t a2i(const char* text);
void stringcpy(char* dst, const char* src);
int32_t stringcmp(const char* a, const char* b);

// Colour-table loading and derived tables.
int32_t cmSetLut(CM_STRUCT* cm, const uint8_t* resource);
int32_t cmSetMonoTable(CM_STRUCT* cm);
int32_t cmDgcfuncInv(CM_STRUCT* cm);

// User adjustments and ink corrections rebuild the table.
int32_t cmModify3DLutRGB(CM_STRUCT* cm);
int32_t cmModify3DLutCMY(CM_STRUCT* cm);

// Tone curves: derived and dropped again (the step has no lasting effect).
void cmToneCurve(void* colour_handle);
void cmToneCurveCMYK_Photo(TONE_CURVE_CMYK_TAG curves, const LUT_STRUCT* lut);
void cmToneCurveCcMmYK_Photo(TONE_CURVE_CMYK_TAG curves, const LUT_STRUCT* lut);
void cmToneCurve_Base(TONE_CURVE_CMYK_TAG curves, const LUT_STRUCT* lut);
}  // extern "C"

// Dot-gain divisor G of a level under the percentages DbG0 and DbG255; the loader refuses tables
// whose divisor is 0 at any level.
int64_t cmDotGainDivisor(int32_t dbg0, int32_t dbg255, int32_t level);

// A locked block of `size` bytes from the handle allocator: 257 or 258 when it cannot be had.
int32_t cmAllocLocked(size_t size, void** handle, uint8_t** data);
// Bytes of the table of a loaded colour-table record.
size_t cmTableBytes(const LUT_STRUCT* lut);

// Tone curve of the preview model from brightness and contrast, before offsets, gamma and smoothing.
void cmToneTable(int32_t brightness, int32_t contrast, int64_t t[256]);
