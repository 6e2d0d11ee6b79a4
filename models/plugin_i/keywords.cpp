// The keyword lists of plugin_i, in the order of master_param_list.
#include <climits>

#include "plugin_i.h"

namespace plugin_i {
namespace {
// Each list maps a keyword to its setting and ends with a null name, where lookup_param stops.
// When a name repeats within a list, the first entry wins.
constexpr CONV_ENTRY src_format_conv_list[] = {{1, "COLOR"}, {0, "MONO"}, {0, nullptr}};
constexpr CONV_ENTRY prt_format_conv_list[] = {{1, "COLOR"}, {0, "MONO"}, {0, nullptr}};
constexpr CONV_ENTRY media_size_conv_list[] = {
    {260, "A6"},     {11, "A5"},      {9, "A4"},       {13, "B5"},     {5, "LGL"},      {1, "LT"},
    {269, "PHOTO"},  {281, "L"},      {284, "2L"},     {7, "EXE"},     {266, "HLT"},    {267, "INDEX5"},
    {268, "INDEX8"}, {20, "ENV10"},   {27, "ENVDL"},   {31, "ENVC6"},  {271, "ENV5X8"}, {278, "WX100"},
    {279, "WX200"},  {285, "4X6FULL"}, {270, "PANORAM"}, {0, nullptr}};
constexpr CONV_ENTRY resolution_conv_list[] = {{180, "180"}, {360, "360"}, {720, "720"}, {0, nullptr}};
constexpr CONV_ENTRY media_type_conv_list[] = {
    {1, "PLAIN"},     {260, "SFINE"},   {2, "OHP"},       {271, "RZMATT"}, {272, "RZPHOTO"},
    {302, "BWIP"},    {303, "DBSMATT"}, {274, "ARCMATT"}, {275, "PSGLOS"}, {0, nullptr}};
constexpr CONV_ENTRY color_mode_conv_list[] = {{0, "PHOTO"}, {2, "GRAPH"}, {10, "AUTO"}, {4, "NONE"}, {0, nullptr}};
constexpr CONV_ENTRY halftone_conv_list[] = {{1, "ED"}, {0, nullptr}};
constexpr CONV_ENTRY high_speed_conv_list[] = {{0, "OFF"}, {4, "ON"}, {0, nullptr}};
constexpr CONV_ENTRY bin_conv_list[] = {{7, "AUTO"}, {0, nullptr}};
// Bit 31 of the ex word: the printer-parameter set-up refuses a job without it.
constexpr CONV_ENTRY ex_bin_conv_list[] = {{INT_MIN, "AUTO"}, {0, nullptr}};
// Every entry is 0, so this list adds no flag bits. It only limits which media keywords a job may
// name, since an unlisted one gives -1 and is rejected.
constexpr CONV_ENTRY ex_media_type_conv_list[] = {
    {0, "PLAIN"}, {0, "SFINE"},   {0, "OHP"},     {0, "RZMATT"}, {0, "RZPHOTO"},
    {0, "BWIP"},  {0, "DBSMATT"}, {0, "ARCMATT"}, {0, "PSGLOS"}, {0, nullptr}};
// These values are compared with the level field of the print mode rows.
constexpr CONV_ENTRY level_conv_list[] = {{0, "DRAFT"}, {1, "STD"}, {2, "FINE"}, {3, "SFINE"},
                                          {4, "PHOTO"}, {5, "SPHOTO"}, {0, nullptr}};
constexpr CONV_ENTRY zb_conv_list[] = {{0, "OFF"}, {1, "ON"}, {2, "SUPER"}, {0, nullptr}};
}  // namespace

// Lists are indexed by their LIST_ constants, so their order here must match those constants. The
// trailing null closes the array.
const CONV_ENTRY* const master_param_list[] = {
    src_format_conv_list, prt_format_conv_list, media_size_conv_list, resolution_conv_list,
    media_type_conv_list, color_mode_conv_list, halftone_conv_list,   high_speed_conv_list,
    bin_conv_list,        ex_bin_conv_list,     ex_media_type_conv_list, level_conv_list,
    zb_conv_list,         nullptr};
// The check catches only a count mismatch, not two lists swapped.
static_assert(sizeof(master_param_list) / sizeof(master_param_list[0]) == kListCount + 1, "lists, then null");
}  // namespace plugin_i
