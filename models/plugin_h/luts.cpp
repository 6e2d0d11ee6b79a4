// The index text is generated with the colour tables (plugin_h_lut_index.h in the build tree).
#include "luts.h"

#include "colour_tables.h"
#include "halftone_tables.h"
#include "plugin_h_lut_index.h"

namespace plugin_h {

// Entries are in ascending id order: the index text (0), the PHOTO and BASE colour tables, table
// 60, then the halftone resources from 200. Each size is the declared length of its array. Tables
// 26, 27, 56 and 57 carry the kind-3 trailer sizes and every other colour table carries the kind-1
// size. A table whose trailer kind changes must therefore change both its declaration in
// colour_tables.h and its entry here, or the directory will state the wrong byte count for that
// table.
const RESOURCE_ENTRY lut_entries[] = {
    {0, lut_index_text, sizeof lut_index_text},
    {10, colour_table_10, kPhotoTableSize},
    {11, colour_table_11, kPhotoTableSize},
    {12, colour_table_12, kPhotoTableSize},
    {14, colour_table_14, kPhotoTableSize},
    {15, colour_table_15, kPhotoTableSize},
    {16, colour_table_16, kPhotoTableSize},
    {18, colour_table_18, kPhotoTableSize},
    {19, colour_table_19, kPhotoTableSize},
    {21, colour_table_21, kPhotoTableSize},
    {22, colour_table_22, kPhotoTableSize},
    {23, colour_table_23, kPhotoTableSize},
    {24, colour_table_24, kPhotoTableSize},
    {25, colour_table_25, kPhotoTableSize},
    {26, colour_table_26, kPhotoAltTableSize},
    {27, colour_table_27, kPhotoAltTableSize},
    {40, colour_table_40, kBaseTableSize},
    {41, colour_table_41, kBaseTableSize},
    {42, colour_table_42, kBaseTableSize},
    {44, colour_table_44, kBaseTableSize},
    {45, colour_table_45, kBaseTableSize},
    {46, colour_table_46, kBaseTableSize},
    {48, colour_table_48, kBaseTableSize},
    {49, colour_table_49, kBaseTableSize},
    {51, colour_table_51, kBaseTableSize},
    {52, colour_table_52, kBaseTableSize},
    {53, colour_table_53, kBaseTableSize},
    {54, colour_table_54, kBaseTableSize},
    {55, colour_table_55, kBaseTableSize},
    {56, colour_table_56, kBaseAltTableSize},
    {57, colour_table_57, kBaseAltTableSize},
    {60, colour_table_60, kPhotoTableSize},
    {200, halftone_id_list, kHalftoneIdListSize},
    {201, grid_resource, kGridResourceSize},
    {202, threshold_matrix_202, kMatrix128Size},
    {203, threshold_matrix_203, kMatrix128Size},
    {204, threshold_matrix_204, kMatrix256x128Size},
    {205, threshold_matrix_205, kMatrix128Size},
    {210, dot_size_table_210, kDotSizeTableSize},
    {220, dot_size_table_220, kDotSizeTableSize},
    {221, dot_size_table_221, kDotSizeTableSize},
    {222, dot_size_table_222, kDotSizeTableSize},
    {225, dot_size_table_225, kDotSizeTableSize},
    {226, dot_size_table_226, kDotSizeTableSize},
    {227, dot_size_table_227, kDotSizeTableSize},
    {228, dot_size_table_228, kDotSizeTableSize},
    {230, dot_size_table_230, kDotSizeTableSize},
    {231, dot_size_table_231, kDotSizeTableSize},
    {232, dot_size_table_232, kDotSizeTableSize},
    {233, dot_size_table_233, kDotSizeTableSize},
    {234, dot_size_table_234, kDotSizeTableSize},
    {240, dot_size_table_240, kDotSizeTableSize},
};
// The count here is 52: the index text, 15 PHOTO tables, 15 BASE tables, table 60, the id list and
// grid, 4 matrices and 14 dot-size tables. Adding or removing an entry without changing
// kLutEntryCount fails the build here. Otherwise the spans built from lut_entries and
// kLutEntryCount would cover the wrong number of entries.
static_assert(sizeof lut_entries / sizeof lut_entries[0] == kLutEntryCount, "update kLutEntryCount in luts.h");

}  // namespace plugin_h
