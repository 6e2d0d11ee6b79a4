// Halftone resources given in full: the id list and grid of the resource directory, and the halftone
// header.
#include "plugin_a.h"

namespace plugin_a {

// Grid 201, then the matrices for H = V, for H > V, for 1440 x 720 and H >= 4V, and for V = 2H.
const unsigned char halftone_id_list[kHalftoneIdListSize] = {
    201 & 0xFF, 201 >> 8, 202 & 0xFF, 202 >> 8, 203 & 0xFF, 203 >> 8,
    204 & 0xFF, 204 >> 8, 205 & 0xFF, 205 >> 8, 0xFF,       0xFF,
};

const unsigned char grid_resource[kGridResourceSize] = {
    32,  0,
    0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,  98,  107, 116, 125, 134,
    143, 152, 161, 170, 179, 188, 197, 206, 215, 224, 233, 239, 244, 248, 252, 255,
};

// A 16-bit count and that many 16-bit values, little-endian: colour input kind 1 (RGB), the rest 0.
const unsigned char halftone_header[kHalftoneHeaderSize] = {5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace plugin_a
