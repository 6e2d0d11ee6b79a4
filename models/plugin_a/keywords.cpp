// Keyword lists of the host's settings.
#include "plugin_a.h"

namespace plugin_a {
// Each entry pairs a value with its keyword, and every list ends in an entry whose keyword is
// null.
const CONV_ENTRY src_format_conv_list[] = {{1, "COLOR"}, {0, "MONO"}, {0, nullptr}};
const CONV_ENTRY prt_format_conv_list[] = {{1, "COLOR"}, {0, "MONO"}, {0, nullptr}};
// The entries are listed by keyword, not in value order, and no two keywords here share a value.
const CONV_ENTRY media_size_conv_list[] = {
    {260, "A6"},     {11, "A5"},     {9, "A4"},      {13, "B5"},    {5, "LGL"},     {1, "LT"},
    {269, "PHOTO"},  {7, "EXE"},     {266, "HLT"},   {267, "INDEX5"}, {268, "INDEX8"}, {20, "ENV10"},
    {27, "ENVDL"},   {31, "ENVC6"},  {271, "ENV5X8"}, {270, "PANORAM"}, {0, nullptr}};
const CONV_ENTRY resolution_conv_list[] = {{120, "120"}, {240, "240"}, {360, "360"}, {720, "720"}, {0, nullptr}};
// RZMATT takes 23, the last of the 24 media columns (0 to 23) of the mode-data index 10001.
const CONV_ENTRY media_type_conv_list[] = {{0, "PLAIN"}, {1, "FINE"},   {2, "SFINE"},   {3, "OHP"},
                                           {4, "GFILM"}, {5, "GPAPER"}, {23, "RZMATT"}, {0, nullptr}};
const CONV_ENTRY color_mode_conv_list[] = {{0, "PHOTO"}, {2, "GRAPH"}, {4, "NONE"}, {0, nullptr}};
const CONV_ENTRY halftone_conv_list[] = {{1, "ED"}, {0, nullptr}};
const CONV_ENTRY high_speed_conv_list[] = {{0, "OFF"}, {4, "ON"}, {0, nullptr}};
const CONV_ENTRY bin_conv_list[] = {{7, "AUTO"}, {0, nullptr}};
const CONV_ENTRY ex_bin_conv_list[] = {{0, "AUTO"}, {0, nullptr}};
// Every keyword maps to 0 here, unlike the same keywords in media_type_conv_list.
const CONV_ENTRY ex_media_type_conv_list[] = {{0, "PLAIN"}, {0, "FINE"},   {0, "SFINE"},  {0, "OHP"},
                                              {0, "GFILM"}, {0, "GPAPER"}, {0, "RZMATT"}, {0, nullptr}};
// The level column of the print-mode rows uses the values 0, 1, 2 and 4 from this list.
const CONV_ENTRY level_conv_list[] = {{0, "DRAFT"}, {1, "STD"},   {2, "FINE"},
                                      {3, "SFINE"}, {4, "PHOTO"}, {5, "SPHOTO"}, {0, nullptr}};

// The twelve lists follow the order plugin_a.h declares, ended by a null pointer;
// TableVariantProfile gives this array to each profile it builds as keywordLists.
const CONV_ENTRY* const master_param_list[] = {
    src_format_conv_list, prt_format_conv_list, media_size_conv_list, resolution_conv_list,
    media_type_conv_list, color_mode_conv_list, halftone_conv_list,   high_speed_conv_list,
    bin_conv_list,        ex_bin_conv_list,     ex_media_type_conv_list, level_conv_list,
    nullptr};
}  // namespace plugin_a
