// Printer-mode data: signed 16-bit tables reached by id through Res_Get.
#include "plugin_a.h"

namespace plugin_a {
namespace {
// 10001: mode-data index. 3 blocks (weave), 5 rows (resolution pairs of 10003), 24 columns (media types
// 0 to 23); each cell is a 1-based row of 10002, 0 when the combination has no mode.
const int16_t mode_index[] = {
    3, 5, 24,
    // weave not requested
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // weave requested, speed bit 1 clear
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    3, 3, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    4, 0, 4, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4,
    5, 0, 5, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5,
    // weave requested, speed bit 1 set
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    3, 3, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    4, 0, 4, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4,
    5, 0, 5, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5,
};

// 10002: mode-data rows. 2 blocks (mono, colour) of 5 rows of 6 values: dot size, weave value, mode
// flags 1, mode flags 2, top adjust, bottom adjust.
const int16_t mode_rows[] = {
    2, 5, 6,
    // mono
    2, 0, 0x1801, 0x65, 0, 0,
    18, 1, 0x1801, 0x65, 94, 0,
    19, 1, 0x1801, 0x65, 141, 0,
    19, 1, 0x1801, 0x65, 282, 0,
    16, 1, 0x1801, 0x65, 186, 0,
    // colour
    2, 0, 0x1801, 0x64, 32, 0,
    18, 1, 0x1801, 0x64, 94, 0,
    19, 1, 0x1801, 0x64, 141, 0,
    19, 1, 0x1801, 0x64, 282, 0,
    16, 1, 0x1801, 0x64, 282, 0,
};

// 10003: printer resolution pairs (x, y).
const int16_t resolutions[] = {
    5,
    360, 120,
    480, 240,
    360, 360,
    360, 720,
    720, 720,
};

// 10004: feed-sequence type.
const int16_t feed_seq_type[] = {16};
}  // namespace

const RESOURCE_ENTRY mode_data_resources[] = {
    {10001, mode_index, sizeof mode_index},
    {10002, mode_rows, sizeof mode_rows},
    {10003, resolutions, sizeof resolutions},
    {10004, feed_seq_type, sizeof feed_seq_type},
};
static_assert(sizeof mode_data_resources / sizeof mode_data_resources[0] == kModeDataResourceCount,
              "count of the printer-mode data");
}  // namespace plugin_a
