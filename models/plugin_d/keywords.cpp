// Keyword lists: plugin_a's, with photo and wide media sizes, plugin_g's resolutions, plugin_b's media
// types, three halftone keywords, the roll and tractor paper sources, and extended media types of its own.
#include "plugin_d.h"

namespace plugin_d {
namespace {
// Pairs framework codes with keywords, not in code order; the entry with a null keyword ends the
// list, whatever its code.
const CONV_ENTRY media_size_conv_list[] = {
    {260, "A6"},     {11, "A5"},      {9, "A4"},       {13, "B5"},     {5, "LGL"},     {1, "LT"},
    {269, "PHOTO"},  {280, "4X6"},    {281, "L"},      {282, "NC"},    {284, "2L"},    {283, "LL"},
    {7, "EXE"},      {266, "HLT"},    {267, "INDEX5"}, {268, "INDEX8"}, {20, "ENV10"},  {27, "ENVDL"},
    {31, "ENVC6"},   {271, "ENV5X8"}, {278, "WX100"},  {279, "WX200"}, {285, "4X6FULL"}, {270, "PANORAM"},
    {0, nullptr}};
// NONE has code 0 like the terminator, so only the null keyword tells them apart.
const CONV_ENTRY halftone_conv_list[] = {{1, "ED"}, {3, "DB"}, {0, "NONE"}, {0, nullptr}};
const CONV_ENTRY bin_conv_list[] = {{7, "AUTO"}, {256, "ROLL"}, {257, "TROLL"}, {258, "TAUTO"}, {259, "T4AUTO"},
                                    {0, nullptr}};
// The same five source keywords as bin_conv_list, with their extended codes: AUTO 0, ROLL 1, the
// tractor sources 1024 and above.
const CONV_ENTRY ex_bin_conv_list[] = {{0, "AUTO"},      {1, "ROLL"},      {1025, "TROLL"},
                                       {1024, "TAUTO"},  {65552, "T4AUTO"}, {0, nullptr}};
// Every extended media type carries code 0.
const CONV_ENTRY ex_media_type_conv_list[] = {
    {0, "PLAIN"},  {0, "FINE"}, {0, "SFINE"},   {0, "OHP"}, {0, "GFILM"}, {0, "GPAPER"}, {0, "BLFILM"},
    {0, "IRON"},   {0, "RZMATT"}, {0, "SGLOS"}, {0, "RZPHOTO"}, {0, "CDR"}, {0, "MBOARD"}, {0, nullptr}};
}  // namespace

// Twelve lists and a null end; beside plugin_g's order it swaps in this model's media sizes,
// halftones, both bin lists and extended media types.
const CONV_ENTRY* const master_param_list[] = {
    plugin_a::src_format_conv_list, plugin_a::prt_format_conv_list, media_size_conv_list,
    plugin_g::resolution_conv_list, plugin_b::media_type_conv_list, plugin_a::color_mode_conv_list,
    halftone_conv_list,             plugin_a::high_speed_conv_list, bin_conv_list,
    ex_bin_conv_list,               ex_media_type_conv_list,        plugin_a::level_conv_list,
    nullptr};
}  // namespace plugin_d
