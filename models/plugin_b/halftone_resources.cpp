/*
 * Lists halftone resource ids 201 to 206 as little-endian int16 values, ending in -1.
 */
#include "plugin_b.h"

namespace plugin_b {
const unsigned char halftone_id_list[kHalftoneIdListSize] = {
    201 & 0xFF, 201 >> 8, 202 & 0xFF, 202 >> 8, 203 & 0xFF, 203 >> 8, 204 & 0xFF,
    204 >> 8,   205 & 0xFF, 205 >> 8, 206 & 0xFF, 206 >> 8, 0xFF,       0xFF,
};
}  // namespace plugin_b
