// Colour tables of plugin_a: generated at build time by tools/datagen/colour into the build tree.
// Every table has 17 nodes per axis and 4 channels (C, M, Y, K) and ends in an 8-byte trailer naming
// the dot-size table of two-bit printing.
#pragma once
#include <cstdint>

#include "lut_format.h"

namespace plugin_a {

constexpr uint32_t kPhotoTableSize = lutfmt::BodySize(17, 4, lutfmt::kKindPhoto) + lutfmt::kTrailerKind1Size;
constexpr uint32_t kBaseTableSize = lutfmt::BodySize(17, 4, lutfmt::kKindBaseNeutral) + lutfmt::kTrailerKind1Size;

// PHOTO tables.
extern const unsigned char colour_table_10[kPhotoTableSize];
extern const unsigned char colour_table_11[kPhotoTableSize];
extern const unsigned char colour_table_12[kPhotoTableSize];
extern const unsigned char colour_table_14[kPhotoTableSize];
extern const unsigned char colour_table_15[kPhotoTableSize];
extern const unsigned char colour_table_16[kPhotoTableSize];
extern const unsigned char colour_table_18[kPhotoTableSize];
extern const unsigned char colour_table_19[kPhotoTableSize];
extern const unsigned char colour_table_21[kPhotoTableSize];
extern const unsigned char colour_table_22[kPhotoTableSize];
extern const unsigned char colour_table_23[kPhotoTableSize];
extern const unsigned char colour_table_24[kPhotoTableSize];
extern const unsigned char colour_table_25[kPhotoTableSize];
extern const unsigned char colour_table_60[kPhotoTableSize];
// BASE tables.
extern const unsigned char colour_table_40[kBaseTableSize];
extern const unsigned char colour_table_41[kBaseTableSize];
extern const unsigned char colour_table_42[kBaseTableSize];
extern const unsigned char colour_table_44[kBaseTableSize];
extern const unsigned char colour_table_45[kBaseTableSize];
extern const unsigned char colour_table_46[kBaseTableSize];
extern const unsigned char colour_table_48[kBaseTableSize];
extern const unsigned char colour_table_49[kBaseTableSize];
extern const unsigned char colour_table_51[kBaseTableSize];
extern const unsigned char colour_table_52[kBaseTableSize];
extern const unsigned char colour_table_53[kBaseTableSize];
extern const unsigned char colour_table_54[kBaseTableSize];
extern const unsigned char colour_table_55[kBaseTableSize];

}  // namespace plugin_a
