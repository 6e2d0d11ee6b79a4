// plugin_i's weave tables (resources 1, 101, 102, 105, 1001, 1014, 1017, 1101, 1102) and the decoder
// geometry of its head, made together so that the two cannot drift apart.
//
// The tables are made from a description (PluginIModes); the generator refuses a description whose
// weaves the engine cannot print, with the family's rules for each set a print-index row reaches (see
// mode_model.h) and the second set's own: a row that exists, a weave of the row's grid on its own, and
// rows in threes where split bands divide them.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mode_model.h"

namespace modegen {

// A grid and dot depth a print-mode table prints a media at, and whether with the weave.
struct PluginIClass {
  int16_t media, hRes, vRes, bits;
  bool woven;
};

struct PluginIModes {
  // Print-mode rows (resource 1), numbered from 0 in order: the family's twelve words and, thirteenth,
  // the row of the second set that prints black-only runs (-1: none). Rows 0 to 6 are the set-0 rows
  // the print-index rows name: no weave, mono two and four passes, colour 360, 360 x 720, two and four
  // passes.
  std::vector<Row> modeRows;
  std::vector<Row> extRows;  // resource 105; the print-index rows name no extended row
  std::vector<Row> movePatterns, maskPatterns;
  int16_t intervalDivisor;         // woven rows: interval = vertical resolution / divisor
  std::vector<int16_t> drvDep;       // resource 1001 as stored
  std::vector<int16_t> cmdSwitches;  // resource 1014 as stored
  std::vector<std::pair<int16_t, int16_t>> paperOfMedia;  // media code -> weave paper type
  // The classes of both print-mode tables: plain and inkjet paper, which they print apart, then the
  // media both print alike.
  std::vector<PluginIClass> colourPlain, monoPlain, coated;
  // Top offsets in 1/360 inch: colour pages, woven mono pages, unwoven mono pages.
  int16_t colourTop, wovenMonoTop, unwovenTop;
};

// The description plugin_i's tables are made from.
const PluginIModes& PluginIDescription();
// The weave tables, or false with the first fault in `error`.
bool BuildPluginI(const PluginIModes& description, std::vector<Table>& weave, std::string& error);
// The stream decoder's geometry file of plugin_i's head.
std::string PluginIGeometry();

}  // namespace modegen
