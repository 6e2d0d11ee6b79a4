// Keyword lists: plugin_a's, with more media sizes, 180 dpi in place of 240, RZPHOTO paper, and the
// extended media types it names.
#include "plugin_b.h"

namespace plugin_b {
namespace {
// Each entry pairs a numeric code with its keyword; the {0, nullptr} entry ends the list.
const CONV_ENTRY media_size_conv_list[] = {
    {260, "A6"},     {11, "A5"},     {9, "A4"},      {13, "B5"},    {5, "LGL"},     {1, "LT"},
    {269, "PHOTO"},  {7, "EXE"},     {266, "HLT"},   {267, "INDEX5"}, {268, "INDEX8"}, {20, "ENV10"},
    {27, "ENVDL"},   {31, "ENVC6"},  {271, "ENV5X8"}, {278, "WX100"}, {279, "WX200"}, {270, "PANORAM"},
    {0, nullptr}};
// Each code equals the dots per inch its keyword names.
const CONV_ENTRY resolution_conv_list[] = {{120, "120"}, {180, "180"}, {360, "360"}, {720, "720"}, {0, nullptr}};
}  // namespace

// PLAIN also has code 0, so the end of the list is known by its null name, not by a zero code.
const CONV_ENTRY media_type_conv_list[] = {{0, "PLAIN"}, {1, "FINE"},     {2, "SFINE"},   {3, "OHP"},
                                           {4, "GFILM"}, {5, "GPAPER"},   {23, "RZMATT"}, {18, "RZPHOTO"},
                                           {0, nullptr}};
// Every code is 0, so entries differ only by name and position.
const CONV_ENTRY ex_media_type_conv_list[] = {{0, "PLAIN"}, {0, "FINE"},  {0, "SFINE"},  {0, "OHP"},
                                              {0, "GFILM"}, {0, "GPAPER"}, {0, "IRON"},  {0, "RZMATT"},
                                              {0, "RZPHOTO"}, {0, nullptr}};

// This model's lists take the third, fourth, fifth and eleventh places among plugin_a's; the
// trailing nullptr ends the array.
const CONV_ENTRY* const master_param_list[] = {
    plugin_a::src_format_conv_list, plugin_a::prt_format_conv_list, media_size_conv_list,
    resolution_conv_list,           media_type_conv_list,           plugin_a::color_mode_conv_list,
    plugin_a::halftone_conv_list,   plugin_a::high_speed_conv_list, plugin_a::bin_conv_list,
    plugin_a::ex_bin_conv_list,     ex_media_type_conv_list,        plugin_a::level_conv_list,
    nullptr};
}  // namespace plugin_b
