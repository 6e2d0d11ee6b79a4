// Weave tables of the segmented engine (plugin_c's layouts): print-mode rows of 14 words, extended rows,
// segment-mode blocks (106), eight driver items, and print-index rows with nozzle type and mono
// selector, built from one description of the model's print classes.
//
// What the output has (the generator refuses a description that breaks it; tests check it on the
// generated tables, through the engine):
// - one mono and one colour print-index row per class and paper type; a class printed in a second mode
//   (init flag bit 0) has its colour rows found by nozzle type (4 and 5, or 8 and 9 in segment mode);
//   segment-mode classes are found only in segment mode (nozzle type -8), the others only outside it
//   (-4), except rows of the weave off (-1);
// - every row it names is within the engine's limits: passes a raster 1, 2, 4 or 8, interval x passes
//   at most 64, at most 1024 nozzles, sub-passes no more than passes and the same in every segment that
//   prints; eight passes only with eight sub-passes and two bits a dot; no four-pass one-bit row with
//   one or two sub-passes (their tables are the quirked ones);
// - the weave off has one nozzle and an interval of 1; every feed where the head must advance is
//   positive; an explicit overlap setting or sub-pass override only where O >= N; extended rows have no
//   move pattern and extended indexes are -1002 or a row; segment 5 never moves like an earlier segment;
//   a top skip only at 360 dpi and above;
// - in the middle every raster is reached by at least as many passes as the row's passes a raster
//   (tests schedule every row's page pass by pass).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mode_model.h"

namespace segmodes {

// One resolution and dot depth the model prints, and the weave it prints with.
struct SegClass {
  int16_t hRes, vRes, bitsPerDot;
  std::vector<int16_t> papers;  // paper types; -1 any
  int16_t mode;                 // print-mode row, or segment-mode block in segment mode
  int16_t secondMode = -1;      // row of the second mode (init flag bit 0 set), colour jobs; -1 none
  int16_t ext = -1002;          // extended row, or -1002
  bool weave = true;
  bool segmentMode = false;
  int16_t continuous = -1;      // continuous selector of its rows
  int16_t monoSelector = -1;
  int16_t printMode = 0;
  int16_t dotSize = -1;
  int16_t divisor = 0;          // interval divisor; 0: the model's with the weave on, else the resolution
};

// One segment-mode block: six rows of N, O, F, extra, split, overlap setting, move, mask id, mask-count
// override, pass count (-1 computed, -2 unbounded), rule.
struct SegBlock {
  int16_t index;
  std::array<std::array<int16_t, 11>, 6> rows;
};

struct SegModel {
  const char* model;
  int16_t intervalDivisor;           // interval = vertical resolution / divisor with the weave on
  std::vector<SegClass> classes;
  std::vector<modegen::Row> modeRows;  // N O F E, header move and mask, middle move and mask, footer move
                                       // and mask, footer rule, overlap setting, split, mask-count override
  std::vector<modegen::Row> extRows;   // N O F E, move, mask, start rule, mask-count override
  std::vector<SegBlock> blocks;
  std::vector<modegen::Row> movePatterns, maskPatterns;
  std::vector<int16_t> drvDep;       // resource 1001 as stored (eight items)
  std::vector<int16_t> cmdSwitches;  // resource 1014 as stored
};

// The weave tables 1, 101, 102, 105, 106, 1001, 1014, 1101 and 1102, or false with the first fault of
// the description in `error`.
bool Build(const SegModel& model, std::vector<modegen::Table>& weave, std::string& error);

// plugin_c's print classes, and a test set that adds what no class uses.
const SegModel* FindSegModel(const char* model);

}  // namespace segmodes
