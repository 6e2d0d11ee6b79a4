// Colour tables of plugin_h: generated at build time by tools/datagen/colour into the build tree.
// Every table has 17 nodes per axis and 4 channels (C, M, Y, K). The tables of glossy paper and film at
// 1440 x 720 end in a 24-byte kind-3 trailer (dot-size tables and alternate dot curves for colour and
// mono jobs), every other table in an 8-byte trailer naming the dot-size table of two-bit printing.
#pragma once
#include <cstdint>

#include "lut_format.h"

namespace plugin_h {

constexpr uint32_t kPhotoBody = lutfmt::BodySize(17, 4, lutfmt::kKindPhoto);
constexpr uint32_t kBaseBody = lutfmt::BodySize(17, 4, lutfmt::kKindBaseNeutral);
constexpr uint32_t kPhotoTableSize = kPhotoBody + lutfmt::kTrailerKind1Size;
constexpr uint32_t kBaseTableSize = kBaseBody + lutfmt::kTrailerKind1Size;
constexpr uint32_t kPhotoAltTableSize = kPhotoBody + lutfmt::kTrailerKind3Size;
constexpr uint32_t kBaseAltTableSize = kBaseBody + lutfmt::kTrailerKind3Size;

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
extern const unsigned char colour_table_26[kPhotoAltTableSize];
extern const unsigned char colour_table_27[kPhotoAltTableSize];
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
extern const unsigned char colour_table_56[kBaseAltTableSize];
extern const unsigned char colour_table_57[kBaseAltTableSize];

}  // namespace plugin_h
