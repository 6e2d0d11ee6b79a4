// Keyword lists: plugin_a's, with plugin_b's media sizes, media types and extended media types, and
// source resolutions of 120, 360 and 720 dpi.
#include "plugin_g.h"

namespace plugin_g {
const CONV_ENTRY resolution_conv_list[] = {{120, "120"}, {360, "360"}, {720, "720"}, {0, nullptr}};

const CONV_ENTRY* const master_param_list[] = {
    plugin_a::src_format_conv_list, plugin_a::prt_format_conv_list, plugin_b::media_size_conv_list,
    resolution_conv_list,           plugin_b::media_type_conv_list, plugin_a::color_mode_conv_list,
    plugin_a::halftone_conv_list,   plugin_a::high_speed_conv_list, plugin_a::bin_conv_list,
    plugin_a::ex_bin_conv_list,     plugin_b::ex_media_type_conv_list, plugin_a::level_conv_list,
    nullptr};
}  // namespace plugin_g
