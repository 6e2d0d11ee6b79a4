// Model data of plugin_g. What equals another model's is that model's: plugin_a's halftone id list, grid
// and header and weave dot-mask tables, plugin_b's media lists, named here for its resource directories.
#pragma once
#include "plugin_a.h"
#include "plugin_b.h"
#include "plugin_g_mode_tables.h"

struct HT_KERNEL_TABLE;

namespace plugin_g {
using plugin_a::halftone_list_entries;
using plugin_a::weave_mask_1bit;
using plugin_a::weave_mask_2bit;

extern const CONV_ENTRY* const master_param_list[];
// Source resolutions 120, 360 and 720 dpi, which later models share.
extern const CONV_ENTRY resolution_conv_list[];
extern const ModelProfile profile;

// Mechanism-sequence tables (10005, 10006): key-list selector -1 (keys inline), the media keys, the
// media-size keys, then one value per size and media. An unknown key takes the last one.
inline constexpr int kSnTableWords = 1 + 1 + 8 + 1 + 19 + 19 * 8;
extern const int16_t sn_table_10005[kSnTableWords];
extern const int16_t sn_table_10006[kSnTableWords];

// Its kernels on the framework's halftone engine: the first-generation set with a threshold-only kernel
// for one-bit mono at 360 x 120, a one-bit mono kernel that takes the level from the grey value alone,
// no alternate-curve kernels, and the threshold curves of a clear alternate-curve flag.
extern const HT_KERNEL_TABLE kernels;
// Its own kernels, with the kernel signature of the framework's engine.
int KThresholdMono3x1(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                      int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                      const void* extra);
int KHalftoneMono1x1(void* ht, const unsigned char* src, unsigned char* dst, unsigned long planeStride,
                     int firstDot, unsigned width, unsigned x0, unsigned lines, unsigned y, int reserved,
                     const void* extra);
}  // namespace plugin_g
