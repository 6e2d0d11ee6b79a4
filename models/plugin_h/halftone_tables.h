// Halftone resources of plugin_h. The id list and the grid are fixed data (halftone_resources.cpp); the
// threshold matrices and dot-size tables are generated at build time by tools/datagen/halftone into the
// build tree.
#pragma once
#include <cstdint>

namespace plugin_h {

// 200: the halftone id list, int16 little-endian, ending in -1.
inline constexpr uint32_t kHalftoneIdListSize = 12;
extern const unsigned char halftone_id_list[kHalftoneIdListSize];
// 201: the 32-node grid, a 16-bit count and the node levels, padded with zeros.
inline constexpr uint32_t kGridResourceSize = 64;
extern const unsigned char grid_resource[kGridResourceSize];

// Threshold matrices: width and height bytes, two reserved bytes, then width x height uint16 values.
inline constexpr uint32_t kMatrix128Size = 4 + 2 * 128 * 128;
inline constexpr uint32_t kMatrix256x128Size = 4 + 2 * 256 * 128;
extern const unsigned char threshold_matrix_202[kMatrix128Size];
extern const unsigned char threshold_matrix_203[kMatrix128Size];
extern const unsigned char threshold_matrix_204[kMatrix256x128Size];
extern const unsigned char threshold_matrix_205[kMatrix128Size];

// Dot-size tables: 256 triples (small, medium, large), then 32 bytes not read.
inline constexpr uint32_t kDotSizeTableSize = 768 + 32;
extern const unsigned char dot_size_table_210[kDotSizeTableSize];
extern const unsigned char dot_size_table_220[kDotSizeTableSize];
extern const unsigned char dot_size_table_221[kDotSizeTableSize];
extern const unsigned char dot_size_table_222[kDotSizeTableSize];
extern const unsigned char dot_size_table_225[kDotSizeTableSize];
extern const unsigned char dot_size_table_226[kDotSizeTableSize];
extern const unsigned char dot_size_table_227[kDotSizeTableSize];
extern const unsigned char dot_size_table_228[kDotSizeTableSize];
extern const unsigned char dot_size_table_230[kDotSizeTableSize];
extern const unsigned char dot_size_table_231[kDotSizeTableSize];
extern const unsigned char dot_size_table_232[kDotSizeTableSize];
extern const unsigned char dot_size_table_233[kDotSizeTableSize];
extern const unsigned char dot_size_table_234[kDotSizeTableSize];
extern const unsigned char dot_size_table_240[kDotSizeTableSize];

}  // namespace plugin_h
