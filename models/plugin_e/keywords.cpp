// Keyword lists: plugin_a's, but for the media sizes (the wide papers WX100 and WX200 before PANORAM) and
// the print levels (no SFINE, no SPHOTO).
#include "plugin_e.h"

namespace plugin_e {
namespace {
const CONV_ENTRY wide_media_size_conv_list[] = {
    {260, "A6"},     {11, "A5"},      {9, "A4"},       {13, "B5"},      {5, "LGL"},      {1, "LT"},
    {269, "PHOTO"},  {7, "EXE"},      {266, "HLT"},    {267, "INDEX5"}, {268, "INDEX8"}, {20, "ENV10"},
    {27, "ENVDL"},   {31, "ENVC6"},   {271, "ENV5X8"}, {278, "WX100"},  {279, "WX200"},  {270, "PANORAM"},
    {0, nullptr}};
const CONV_ENTRY four_level_conv_list[] = {{0, "DRAFT"}, {1, "STD"}, {2, "FINE"}, {4, "PHOTO"}, {0, nullptr}};
}  // namespace

using namespace plugin_a;  // every other list is plugin_a's
const CONV_ENTRY* const master_param_list[] = {
    src_format_conv_list, prt_format_conv_list, wide_media_size_conv_list, resolution_conv_list,
    media_type_conv_list, color_mode_conv_list, halftone_conv_list,             high_speed_conv_list,
    bin_conv_list,        ex_bin_conv_list,     ex_media_type_conv_list,        four_level_conv_list,
    nullptr};
}  // namespace plugin_e
