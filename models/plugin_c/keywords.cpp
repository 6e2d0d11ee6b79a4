// Keyword lists: plugin_a's, with more media sizes, three source resolutions, RZPHOTO paper, colour mode
// AUTO, and plugin_b's extended media types.
#include "plugin_c.h"

namespace plugin_c {
namespace {
const CONV_ENTRY media_size_conv_list[] = {
    {260, "A6"},      {11, "A5"},       {9, "A4"},        {13, "B5"},       {5, "LGL"},      {1, "LT"},
    {269, "PHOTO"},   {7, "EXE"},       {266, "HLT"},     {267, "INDEX5"},  {268, "INDEX8"}, {20, "ENV10"},
    {27, "ENVDL"},    {31, "ENVC6"},    {271, "ENV5X8"},  {278, "WX100"},   {279, "WX200"},  {285, "4X6FULL"},
    {270, "PANORAM"}, {0, nullptr}};
const CONV_ENTRY resolution_conv_list[] = {{120, "120"}, {360, "360"}, {720, "720"}, {0, nullptr}};
const CONV_ENTRY color_mode_conv_list[] = {{0, "PHOTO"}, {2, "GRAPH"}, {10, "AUTO"}, {4, "NONE"}, {0, nullptr}};
}  // namespace

const CONV_ENTRY* const master_param_list[] = {
    plugin_a::src_format_conv_list, plugin_a::prt_format_conv_list,    media_size_conv_list,
    resolution_conv_list,           plugin_b::media_type_conv_list,    color_mode_conv_list,
    plugin_a::halftone_conv_list,   plugin_a::high_speed_conv_list,    plugin_a::bin_conv_list,
    plugin_a::ex_bin_conv_list,     plugin_b::ex_media_type_conv_list, plugin_a::level_conv_list,
    nullptr};
}  // namespace plugin_c
