// Print-mode rows. One bit a dot at 180 x 180 and 360 x 360, two bits at 720 x 360, 720 x 720,
// 1440 x 720 and 2880 x 720. Every row prints its source's lines once or twice (never merges them) and
// takes at most two source pixels a dot across; no source of 120 dpi reaches a row. Mono jobs print in
// the same modes as colour jobs.
#include "plugin_b.h"

namespace plugin_b {
namespace {
// Columns: media type, source resolution, printer x and y resolution, speed addend, halftone mask, bits
// per dot, speed gate, level.
constexpr PRINT_MODE_ROW rows[] = {
    {0, 180, 180, 180, 0, 2, 1, 2, 0},    {0, 180, 360, 360, 1, 2, 1, 2, 1},    {0, 360, 360, 360, 1, 2, 1, 2, 1},
    {0, 360, 720, 360, 1, 2, 2, 2, 2},    {0, 180, 720, 360, 1, 2, 2, 2, 2},    {0, 360, 720, 720, 1, 2, 2, 2, 3},
    {0, 720, 720, 720, 1, 2, 2, 2, 3},    {1, 360, 360, 360, 1, 2, 1, 2, 1},    {1, 360, 720, 360, 1, 2, 2, 2, 2},
    {3, 360, 360, 360, 1, 2, 1, 0, 1},    {2, 360, 720, 720, 1, 2, 2, 2, 3},    {2, 720, 720, 720, 1, 2, 2, 2, 3},
    {2, 720, 1440, 720, 1, 2, 2, 2, 4},   {23, 720, 720, 720, 1, 2, 2, 2, 3},   {5, 720, 720, 720, 1, 2, 2, 2, 3},
    {5, 720, 1440, 720, 1, 2, 2, 2, 4},   {5, 720, 2880, 720, 1, 2, 2, 2, 5},   {4, 720, 1440, 720, 1, 2, 2, 0, 4},
    {18, 360, 1440, 720, 1, 2, 2, 2, 4},  {18, 720, 1440, 720, 1, 2, 2, 2, 4},  {18, 720, 2880, 720, 1, 2, 2, 2, 5},
};
}  // namespace

const PRINT_MODE_TABLE colour_print_modes = plugin_a::TableOf(rows);
const PRINT_MODE_TABLE mono_print_modes = plugin_a::TableOf(rows);
}  // namespace plugin_b
