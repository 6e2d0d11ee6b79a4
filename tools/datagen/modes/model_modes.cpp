// The print modes of each model whose printer-mode data and weave tables are generated.
#include <algorithm>
#include <cstring>

#include "mode_model.h"
#include "seg_modes.h"

namespace modegen {
namespace {

// The family's weave rows, by their numbers in resource 1 and 105, and the patterns they name.
const std::vector<Row> kModeRows = {
    //   N   O  F  E  header    middle    footer   rule  overlap
    {0, {1, 0, 0, 0, -1, -1, -1, -1, -1, -1, 100, -1}},    // no weave: one raster a pass
    {31, {47, 0, 0, 0, -3, -1, -1, -1, -3, -1, 100, -1}},  // one pass a raster, 47 nozzles
    {32, {47, 0, 0, 0, -3, -1, -1, -1, -3, -1, 100, -1}},
    {71, {15, 0, 0, 0, 14, -1, 17, -1, -4, -1, 100, -1}},  // one pass a raster, patterned feeds
    {72, {15, 0, 0, 0, 15, -1, 18, -1, -4, -1, 100, -1}},
    {74, {7, 7, 0, 0, -4, -1, -1, -1, -4, -1, 100, -1}},  // two passes a raster
    {75, {47, 0, 0, 0, -2, -1, -1, -1, -2, -1, 100, -1}},
    {76, {0, 14, 0, 0, 21, 23, 22, 24, -4, -1, 100, 4}},  // four passes a raster, each its quarter of the dots
};
const std::vector<Row> kExtRows = {
    //  N  O  F   E  move mask start
    {2, {13, 0, 31, 0, -1, -1, 1}},
    {3, {31, 0, 12, 0, -1, -1, 4}},
    {41, {9, 0, 37, 0, -1, -1, 0}},
};
const std::vector<Row> kMovePatterns = {
    {14, {14, 14, 17}},
    {15, {14, 15, 16, 16, 15, 14}},
    {17, {17, 14, 14}},
    {18, {14, 14, 15, 16, 16, 15}},
    {21, {3, 8, 3, 2, 3, 2}},
    {22, {2, 3, 8, 3, 2, 3}},
};
// Two-bit dot masks of four sub-passes (the low byte; the engine repeats it in the high byte).
const std::vector<Row> kMaskPatterns = {
    {23, {0xC0, 0x30, 0xC,  0x3,  0xC0, 0x30, 0xC,  0x30, 0xC0, 0x3,  0xC,  0x30,
          0xC,  0x3,  0xC0, 0x30, 0xC,  0x3,  0xC0, 0x3,  0xC,  0x30, 0xC0, 0x3}},
    {24, {0xC0, 0x30, 0xC,  0x3,  0xC0, 0x30, 0xC,  0x30, 0xC0, 0x3,  0xC,  0x30,
          0xC,  0x3,  0xC0, 0x30, 0xC,  0x3,  0xC0, 0x3,  0xC,  0x30, 0xC0, 0x3}},
};

// plugin_h (the M15 tables): plugin_a's head and weaves, FINE paper at 360 x 720, and glossy paper and
// film at 1440 x 720 with four passes a raster, each printing every fourth column.
const ModelModes kPluginH = {
    "plugin_h", "plugin_h",
    16,                  // feed-sequence type
    0x1801, 0x65, 0x64,  // mode flags 1, mode flags 2 of mono and of colour jobs
    24,                  // media columns of 10001
    {
        //  H    V   bits weave dot  media                mono {mode, ext, nozzles, top}  colour
        {360, 120, 1, false, 2, {0}, {0, -1002, 63, -1}, {0, -1002, 0, 32}, -1, 0},
        {480, 240, 2, true, 18, {0}, {75, 41, 63, 94}, {}, -1, 0},
        {360, 360, 2, true, 19, {0, 3}, {31, 2, 63, -1}, {71, -1002, 0, -1}, -1, 0},
        {360, 720, 2, true, 19, {0, 1, 2, 5, 23}, {32, 3, 63, -1}, {72, -1002, 0, -1}, -1, 0},
        {720, 720, 2, true, 16, {0, 2, 4, 5, 23}, {74, -1002, 1, 186}, {74, -1002, 0, -1}, -1, 0},
        {1440, 720, 2, true, 16, {4, 5}, {76, -1002, 1, 186}, {76, -1002, 0, -1}, -1, 0},
    },
    {{0, 0}, {1, 2}, {2, 3}, {3, 1}, {4, 4}, {5, 5}, {23, 16}},  // media -> paper type
    120,                                                         // interval divisor: 1/120 inch nozzle pitch
    {4, -3, 141, 0, 0},                   // threshold 0xFD, top offset 141/360 inch, no bottom offsets
    {10, 11, 1, 0, 1, 1, 1, 1, 0, 0, 0},  // extended raster header, 32-bit positions, no rescaling
    {{0, 47, {{16, 0}, {0, 0}, {16, 0}, {32, 0}}}, {1, 30, {{16, 0}}}},
    kModeRows, kExtRows, kMovePatterns, kMaskPatterns, {}, {}, false,
};

// plugin_b's print-mode rows, the same for colour and mono jobs. Each prints its source's lines once or
// twice and takes at most two source pixels a dot across; no 120 dpi source reaches a row.
const std::vector<ModeRow> kPluginBRows = {
    // media source  printer    gate level
    {0, 180, 180, 180, 2, 0},   {0, 180, 360, 360, 2, 1},   {0, 360, 360, 360, 2, 1},
    {0, 360, 720, 360, 2, 2},   {0, 180, 720, 360, 2, 2},   {0, 360, 720, 720, 2, 3},
    {0, 720, 720, 720, 2, 3},   {1, 360, 360, 360, 2, 1},   {1, 360, 720, 360, 2, 2},
    {3, 360, 360, 360, 0, 1},   {2, 360, 720, 720, 2, 3},   {2, 720, 720, 720, 2, 3},
    {2, 720, 1440, 720, 2, 4},  {23, 720, 720, 720, 2, 3},  {5, 720, 720, 720, 2, 3},
    {5, 720, 1440, 720, 2, 4},  {5, 720, 2880, 720, 2, 5},  {4, 720, 1440, 720, 0, 4},
    {18, 360, 1440, 720, 2, 4}, {18, 720, 1440, 720, 2, 4}, {18, 720, 2880, 720, 2, 5},
};

// plugin_b, in the layouts of its weave-engine revision: one bit a dot at 180 x 180 (weave off, on the
// head's 1/180-inch pitch) and 360 x 360, two bits at 720 x 360, 720 x 720, 1440 x 720 and 2880 x 720;
// two passes a raster at 360 x 360 (one sub-pass on transparencies, paper type 1) and 720 x 720, four at
// 1440 and 2880.
const ModelModes kPluginB = {
    "plugin_b", "plugin_b",
    17,                    // feed-sequence type
    0x1801, 0x405, 0x404,  // mode flags 1, mode flags 2 of mono and of colour jobs
    24,                    // media columns of 10001
    {
        //  H    V   bits weave dot  media            mono {mode, ext}  colour    value  divisor
        {180, 180, 1, false, 2, {0}, {0, -1002, 63, -1}, {0, -1002, 63, -1}, 0, 180},
        {360, 360, 1, true, 19, {0, 1, 3}, {74, -1002, 63, -1}, {74, -1002, 63, -1}, 1, 0},
        {720, 360, 2, true, 19, {0, 1}, {31, -1002, 63, -1}, {71, -1002, 63, -1}, 2, 0},
        {720, 720, 2, true, 16, {0, 2, 5, 23}, {74, -1002, 63, -1}, {74, -1002, 63, -1}, 3, 0},
        {1440, 720, 2, true, 16, {2, 4, 5, 18}, {76, -1002, 63, -1}, {76, -1002, 63, -1}, 4, 0},
        {2880, 720, 2, true, 16, {5, 18}, {76, -1002, 63, -1}, {76, -1002, 63, -1}, 5, 0},
    },
    {{0, 0}, {1, 2}, {2, 3}, {3, 1}, {4, 4}, {5, 5}, {18, 17}, {23, 16}},  // media -> paper type
    120,                                   // interval divisor: 1/120 inch nozzle pitch
    {5, -3, 141, 0, 0, 1},                 // threshold 0xFD, top offset 141/360 inch, no bottom offsets, item 4
    {10, 11, 1, 0, 1, 1, 1, 1, 0, 0, 0},   // extended raster header, 32-bit positions in printer dots
    {},
    kModeRows, kExtRows, kMovePatterns, kMaskPatterns, kPluginBRows, kPluginBRows, true,
};

// plugin_g's print-mode rows. One bit a dot at 120 x 120 (a 120 dpi source, one pixel a dot) and 360 x
// 360; two bits at 720 x 360, 720 x 720, 1440 x 720 and 2880 x 720. Its colour rows add high-speed rows
// and rows with the second mode flag.
const std::vector<ModeRow> kPluginGMonoRows = {
    // media source  printer    gate level
    {0, 120, 120, 120, 2, 0},   {0, 120, 120, 120, 2, 1},   {0, 360, 360, 360, 2, 0},
    {0, 360, 360, 360, 2, 1},   {0, 360, 720, 360, 2, 2},   {0, 360, 720, 720, 2, 3},
    {0, 720, 720, 720, 2, 3},   {1, 360, 360, 360, 2, 1},   {1, 360, 720, 360, 2, 2},
    {1, 360, 720, 720, 2, 3},   {1, 720, 720, 720, 2, 3},   {3, 360, 360, 360, 2, 0},
    {3, 360, 360, 360, 2, 1},   {2, 360, 720, 360, 2, 2},   {2, 360, 720, 720, 2, 3},
    {2, 720, 720, 720, 2, 3},   {2, 720, 1440, 720, 2, 4},  {2, 360, 1440, 720, 2, 4},
    {5, 720, 720, 720, 2, 3},   {5, 720, 1440, 720, 2, 4},  {5, 720, 2880, 720, 2, 5},
    {5, 360, 1440, 720, 2, 4},  {4, 720, 720, 720, 2, 3},   {4, 720, 1440, 720, 2, 4},
    {4, 720, 2880, 720, 2, 5},  {23, 720, 720, 720, 2, 3},  {23, 720, 1440, 720, 2, 4},
    {18, 360, 1440, 720, 2, 4}, {18, 720, 1440, 720, 2, 4}, {18, 720, 2880, 720, 2, 5},
};
std::vector<ModeRow> PluginGColourRows() {
  std::vector<ModeRow> rows = kPluginGMonoRows;
  const std::vector<ModeRow> more = {
      // media source  printer    gate level  second mode flag
      {0, 720, 720, 720, 0, 4, true},   {0, 720, 720, 720, 1, 4},  {0, 360, 720, 720, 2, 4},
      {0, 120, 120, 120, 2, 2},         {1, 720, 720, 720, 0, 4, true}, {1, 360, 360, 360, 2, 0},
      {2, 720, 1440, 720, 0, 5, true},  {2, 360, 720, 720, 2, 5},  {5, 720, 720, 720, 0, 2, true},
      {5, 360, 720, 720, 2, 3},         {4, 360, 1440, 720, 2, 4}, {4, 360, 2880, 720, 2, 5},
      {23, 720, 720, 720, 0, 2, true},  {18, 360, 2880, 720, 2, 5},
  };
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

// plugin_g, in the layouts of the weave-engine revision: plugin_b's weaves, 120 x 120 with the weave off on
// the head's own pitch, and a 360 x 120 one-bit class that has printer-mode data but no print mode; its
// mechanism-sequence tables 10005 and 10006 are given in full.
const ModelModes kPluginG = {
    "plugin_g", "plugin_g",
    102,                   // feed-sequence type
    0x3801, 0x405, 0x404,  // mode flags 1, mode flags 2 of mono and of colour jobs
    24,                    // media columns of 10001
    {
        //  H    V   bits weave dot  media              mono {mode, ext}  colour    value  divisor
        {120, 120, 1, false, 2, {0}, {0, -1002, 63, -1}, {0, -1002, 63, -1}, 0, 0},
        {360, 120, 1, false, 2, {0}, {0, -1002, 63, -1}, {0, -1002, 63, -1}, 0, 0, false},
        {360, 360, 1, true, 19, {0, 1, 3}, {74, -1002, 63, -1}, {74, -1002, 63, -1}, 1, 0},
        {720, 360, 2, true, 19, {0, 1, 2}, {31, -1002, 63, -1}, {71, -1002, 63, -1}, 2, 0},
        {720, 720, 2, true, 16, {0, 1, 2, 4, 5, 23}, {74, -1002, 63, -1}, {74, -1002, 63, -1}, 3, 0},
        {1440, 720, 2, true, 16, {2, 4, 5, 18, 23}, {76, -1002, 63, -1}, {76, -1002, 63, -1}, 4, 0},
        {2880, 720, 2, true, 16, {4, 5, 18}, {76, -1002, 63, -1}, {76, -1002, 63, -1}, 5, 0},
    },
    {{0, 0}, {1, 2}, {2, 3}, {3, 1}, {4, 4}, {5, 5}, {18, 17}, {23, 16}},  // media -> paper type
    120,                                   // interval divisor: 1/120 inch nozzle pitch
    {5, -3, 141, 0, 0, 1},                 // threshold 0xFD, top offset 141/360 inch, no bottom offsets, item 4
    {10, 11, 1, 0, 1, 1, 1, 1, 0, 0, 0},   // extended raster header, 32-bit positions in printer dots
    {},
    kModeRows, kExtRows, kMovePatterns, kMaskPatterns, PluginGColourRows(), kPluginGMonoRows, true,
    {},
    {{10005, "sn_table_10005"}, {10006, "sn_table_10006"}},
};

// plugin_d's print-mode rows: plugin_g's grids but 2880 x 720 only on glossy and photo paper; photo paper
// at 720 x 720 too, where the tractor source prints a 1440 row.
const std::vector<ModeRow> kPluginDMonoRows = {
    // media source  printer    gate level
    {0, 120, 120, 120, 2, 0},   {0, 120, 120, 120, 2, 1},   {0, 360, 360, 360, 2, 0},
    {0, 360, 360, 360, 2, 1},   {0, 360, 720, 360, 2, 2},   {0, 360, 720, 720, 2, 3},
    {0, 720, 720, 720, 2, 3},   {1, 360, 360, 360, 2, 1},   {1, 360, 720, 360, 2, 2},
    {1, 360, 720, 720, 2, 3},   {1, 720, 720, 720, 2, 3},   {3, 360, 360, 360, 2, 1},
    {2, 360, 720, 360, 2, 2},   {2, 720, 720, 720, 2, 3},   {2, 720, 1440, 720, 2, 4},
    {5, 720, 720, 720, 2, 3},   {5, 720, 1440, 720, 2, 4},  {5, 720, 2880, 720, 2, 5},
    {4, 720, 720, 720, 2, 3},   {4, 720, 1440, 720, 2, 4},  {4, 360, 1440, 720, 2, 4},
    {23, 720, 720, 720, 2, 3},  {23, 720, 1440, 720, 2, 4}, {18, 720, 720, 720, 2, 3},
    {18, 720, 1440, 720, 2, 4}, {18, 720, 2880, 720, 2, 5}, {18, 360, 1440, 720, 2, 4},
};
std::vector<ModeRow> PluginDColourRows() {
  std::vector<ModeRow> rows = kPluginDMonoRows;
  const std::vector<ModeRow> more = {
      // media source  printer    gate level  second mode flag
      {0, 720, 720, 720, 0, 4, true},   {0, 720, 720, 720, 1, 4},  {0, 120, 120, 120, 2, 2},
      {1, 720, 720, 720, 0, 4, true},   {1, 360, 360, 360, 2, 0},  {2, 720, 1440, 720, 0, 5, true},
      {2, 360, 720, 720, 2, 5},         {5, 720, 720, 720, 0, 2, true}, {5, 360, 720, 720, 2, 3},
      {4, 360, 720, 720, 2, 3},         {23, 720, 720, 720, 0, 2, true}, {18, 360, 2880, 720, 2, 5},
  };
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

// plugin_d: plugin_g's weaves and head in the revision's layouts; its printer-mode data choose the
// mechanism sequences by its own decisions (feed-sequence type 19); the mono 720 x 720 row (row 5) carries
// the media, paper-path and paper-size commands and the short command forms.
const ModelModes kPluginD = {
    "plugin_d", "plugin_d",
    19,                    // feed-sequence type
    0x1805, 0x3D, 0x3C,    // mode flags 1, mode flags 2 of mono and of colour jobs
    24,                    // media columns of 10001
    {
        //  H    V   bits weave dot  media              mono {mode, ext}  colour    value  divisor
        {120, 120, 1, false, 2, {0}, {0, -1002, 63, -1}, {0, -1002, 63, -1}, 0, 0},
        {360, 360, 1, true, 19, {0, 1, 3}, {74, -1002, 63, -1}, {74, -1002, 63, -1}, 1, 0},
        {720, 360, 2, true, 19, {0, 1, 2}, {31, -1002, 63, -1}, {71, -1002, 63, -1}, 2, 0},
        {1440, 720, 2, true, 16, {2, 4, 5, 18, 23}, {76, -1002, 63, -1}, {76, -1002, 63, -1}, 4, 0},
        {2880, 720, 2, true, 16, {5, 18}, {76, -1002, 63, -1}, {76, -1002, 63, -1}, 5, 0},
        {720, 720, 2, true, 16, {0, 1, 2, 4, 5, 18, 23}, {74, -1002, 63, -1}, {74, -1002, 63, -1}, 3, 0, true,
         0x1305},
        {360, 120, 1, false, 2, {0}, {0, -1002, 63, -1}, {0, -1002, 63, -1}, 0, 0, false},
    },
    {{0, 0}, {1, 2}, {2, 3}, {3, 1}, {4, 4}, {5, 5}, {18, 17}, {23, 16}},  // media -> paper type
    120,                                   // interval divisor: 1/120 inch nozzle pitch
    {5, -3, 141, 0, 0, 1},                 // threshold 0xFD, top offset 141/360 inch, no bottom offsets, item 4
    {10, 11, 1, 0, 1, 1, 1, 1, 0, 0, 0},   // extended raster header, 32-bit positions in printer dots
    {},
    kModeRows, kExtRows, kMovePatterns, kMaskPatterns, PluginDColourRows(), kPluginDMonoRows, true,
};

// plugin_c's print-mode rows. Colour jobs at 720 x 720 on level 3 take the second weave with high speed
// off and the first with it on; mono jobs have one weave a class.
const std::vector<ModeRow> kPluginCColourRows = {
    // media source  printer    gate level
    {0, 120, 360, 120, 1, 0},       {0, 360, 360, 360, 2, 1},       {0, 360, 720, 720, 2, 2},
    {0, 720, 720, 720, 2, 2},       {0, 360, 720, 720, 0, 3, true}, {0, 720, 720, 720, 0, 3, true},
    {0, 360, 720, 720, 1, 3},       {0, 720, 720, 720, 1, 3},       {0, 360, 720, 720, 2, 4},
    {0, 720, 720, 720, 2, 4},       {1, 360, 360, 360, 2, 1},       {1, 360, 720, 720, 2, 2},
    {1, 720, 720, 720, 2, 2},       {1, 720, 720, 720, 0, 3, true}, {1, 720, 720, 720, 1, 3},
    {2, 360, 720, 720, 2, 2},       {2, 720, 720, 720, 2, 2},       {2, 720, 720, 720, 0, 3, true},
    {2, 720, 720, 720, 1, 3},       {2, 360, 1440, 720, 2, 4},      {2, 720, 1440, 720, 2, 4},
    {2, 720, 2880, 720, 2, 5},      {3, 360, 360, 360, 0, 1},       {4, 360, 720, 720, 0, 2},
    {4, 720, 720, 720, 0, 2},       {4, 720, 1440, 720, 0, 4},      {5, 360, 720, 720, 2, 2},
    {5, 720, 720, 720, 2, 2},       {5, 720, 720, 720, 0, 3, true}, {5, 720, 720, 720, 1, 3},
    {5, 720, 1440, 720, 2, 4},      {5, 720, 2880, 720, 2, 5},      {23, 360, 720, 720, 2, 2},
    {23, 720, 720, 720, 2, 2},      {23, 720, 720, 720, 0, 3, true}, {23, 720, 1440, 720, 2, 4},
    {18, 720, 720, 720, 0, 3, true}, {18, 360, 1440, 720, 2, 4},    {18, 720, 1440, 720, 2, 4},
    {18, 720, 2880, 720, 2, 5},
};
const std::vector<ModeRow> kPluginCMonoRows = {
    {0, 120, 360, 120, 1, 0},  {0, 360, 360, 360, 2, 1},   {0, 360, 720, 720, 2, 2},   {0, 720, 720, 720, 2, 2},
    {0, 360, 720, 720, 2, 3},  {0, 720, 720, 720, 2, 3},   {0, 360, 720, 720, 2, 4},   {0, 720, 720, 720, 2, 4},
    {1, 360, 360, 360, 2, 1},  {1, 360, 720, 720, 2, 2},   {1, 720, 720, 720, 2, 2},   {1, 720, 720, 720, 2, 3},
    {2, 360, 720, 720, 2, 2},  {2, 720, 720, 720, 2, 2},   {2, 720, 1440, 720, 2, 4},  {2, 720, 2880, 720, 2, 5},
    {3, 360, 360, 360, 0, 1},  {4, 720, 720, 720, 0, 2},   {4, 720, 1440, 720, 0, 4},  {5, 720, 720, 720, 2, 2},
    {5, 720, 1440, 720, 2, 4}, {5, 720, 2880, 720, 2, 5},  {23, 720, 720, 720, 2, 2},  {23, 720, 1440, 720, 2, 4},
    {18, 720, 720, 720, 2, 3}, {18, 360, 1440, 720, 2, 4}, {18, 720, 1440, 720, 2, 4}, {18, 720, 2880, 720, 2, 5},
};

const std::vector<std::pair<int16_t, int16_t>> kPluginCPaperOfMedia = {{0, 0}, {1, 2},  {2, 3},  {3, 1},
                                                                       {4, 4}, {5, 5},  {18, 17}, {23, 16}};

// plugin_c: its printer-mode classes are the print classes of its segmented engine, each printing the
// media whose paper type the class weaves, in the order that makes the 360 x 360 class the fifth row (its
// mono row sends one-byte units and two-byte page commands, and keeps the left offset in those units,
// which are printer dots only where both resolutions are equal); two more rows no print mode reaches fill
// the block of seven.
ModelModes PluginCModes() {
  const segmodes::SegModel& seg = *segmodes::FindSegModel("plugin_c");
  ModelModes m = {"plugin_c", "plugin_c", 21, 0x1805, 0x2D, 0x2C, 24, {}, kPluginCPaperOfMedia,
                  seg.intervalDivisor, seg.drvDep, seg.cmdSwitches, {}, {}, {}, {}, {},
                  kPluginCColourRows, kPluginCMonoRows, false, {24, 24}, {}, "plugin_c"};
  struct Order {
    int16_t hRes, vRes, dotSize;
  };
  const Order order[] = {{360, 120, 2}, {720, 720, 16}, {1440, 720, 16}, {2880, 720, 16}, {360, 360, 19}};
  for (const Order& o : order)
    for (const segmodes::SegClass& s : seg.classes) {
      if (s.hRes != o.hRes || s.vRes != o.vRes) continue;
      PrintClass c{s.hRes, s.vRes, s.bitsPerDot, s.weave, o.dotSize, {}, {s.mode}, {s.mode}};
      for (const auto& [media, paper] : kPluginCPaperOfMedia)
        if (std::count(s.papers.begin(), s.papers.end(), paper)) c.media.push_back(media);
      c.secondMode = s.secondMode != -1;
      if (s.hRes == s.vRes && s.vRes == 360) c.monoModeFlags1 = 0x1305;
      m.classes.push_back(c);
    }
  for (const Order& o : {Order{360, 720, 19}, Order{720, 360, 19}}) {
    PrintClass c{o.hRes, o.vRes, 2, true, o.dotSize, {}, {0}, {0}};
    c.printIndexed = false;
    m.classes.push_back(c);
  }
  return m;
}

const ModelModes* const kModels[] = {&kPluginH, &kPluginB, &kPluginG, &kPluginD};

}  // namespace

const std::vector<Row>& FamilyModeRows() { return kModeRows; }
const std::vector<Row>& FamilyMovePatterns() { return kMovePatterns; }
const std::vector<Row>& FamilyMaskPatterns() { return kMaskPatterns; }

const ModelModes* FindModel(const char* model) {
  for (const ModelModes* m : kModels)
    if (std::strcmp(m->model, model) == 0) return m;
  if (std::strcmp(model, "plugin_c") == 0) {
    static const ModelModes pluginC = PluginCModes();  // made after the segmented description it reads
    return &pluginC;
  }
  return FindDerivedModel(model);
}

}  // namespace modegen
