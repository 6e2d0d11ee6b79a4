// Fixture of the segmented engine's tests: weave tables in plugin_c's layouts (13-word print-index rows
// with nozzle type and mono selector, 14-word print-mode rows, eight driver items, segment-mode
// blocks) over plugin_a's patterns, extended rows and mask tables, and a page scheduled pass by pass.
#pragma once
#include <array>
#include <vector>

#include "seg_weave.h"
#include "weave_fixture.h"

struct SegIndexRow {
  int16_t paper = -1, hRes = 720, vRes = 720, weave = 1, nozzleType = -1, mode = 0, dotSize = -1, bits = 0,
          divisor = 120, ext = -1, printMode = 0, continuous = -1, mono = -1;
  std::vector<int16_t> Words() const;
};

// One row of a segment-mode block: N, O, F, extra, split, overlap setting, move, mask id, mask-count
// override, pass count, rule (words 11-14 unread).
using SegRow = std::array<int16_t, 11>;

struct SegTables : TestTables {
  SegTables();
  std::vector<SegIndexRow> mono, colour;
  // Writes the index rows back after a change.
  void SetIndexRows();
  // Adds a print-mode row of 14 words at the end of table 1; returns its index.
  int16_t AddModeRow(std::vector<int16_t> words);
  // Adds a segment-mode block for print-mode index `index`.
  void AddSegmentBlock(int16_t index, const std::array<SegRow, 6>& rows);
  std::vector<int16_t> segmentBlocks;
};

// The tables the modes generator writes for `model` ("plugin_c" or its test set "plugin_c_test") over
// plugin_a's dot-mask tables.
SegTables GeneratedSegTables(const char* model);

using SegState = plugin_c::UNI_ZB_GLOBAL;

struct SegJob {
  int32_t colorDef = 1;
  uint16_t hRes = 720, vRes = 720;
  int32_t paper = 0;
  uint32_t option = ZB_OPT_WEAVE | ZB_OPT_TWO_BITS;
  uint32_t leftOffset = 0;
  uint32_t rowBytes = 40;
  int32_t pageLength = 400;
  int32_t printable = -1;  // -1: no printable-length record
};

// Opens the engine on the tables (null on a refused set-up).
plugin_c::UNI_ZB_GLOBAL* OpenSeg(const SegTables& t, const SegJob& job, TestHost* host);

// A page scheduled pass by pass: the head top and segment of every pass and how the driver ended.
struct Schedule {
  std::vector<int32_t> tops;
  std::vector<int32_t> segments;
  int32_t endStatus = -1;
  // Rasters of [from, to) printed by fewer than their segment's passes per raster; the first few.
  std::vector<int32_t> uncovered;
  bool headMovedUp = false;
};
Schedule SchedulePage(plugin_c::UNI_ZB_GLOBAL* g, int32_t from, int32_t to, int32_t maxPasses = 200000);
