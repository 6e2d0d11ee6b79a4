// plugin_i's halftone id list and grid, as its engine reads them.
#include "halftone_resources.h"

namespace plugin_i {

// int16 little-endian: the grid, the matrices for H = V, for H = 2V, for 1440 x 720, for V = 2H, and one
// no resolution chooses, then -1; zero bytes to the resource's size.
const unsigned char halftone_id_list[kHalftoneIdListSize] = {
    0xC9, 0x00, 0xCA, 0x00, 0xCB, 0x00, 0xCC, 0x00, 0xCD, 0x00, 0xCE, 0x00, 0xFF, 0xFF};

// The node count (little-endian 32), the 32 nodes, zero bytes to the resource's size.
const unsigned char grid_resource[kGridResourceSize] = {
    0x20, 0x00, 0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,  98,  107, 116, 125,
    134,  143,  152, 161, 170, 179, 188, 197, 206, 215, 224, 233, 239, 244, 248, 252, 255};

}  // namespace plugin_i
