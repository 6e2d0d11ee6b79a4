// Print-mode generator: the printer-mode data (10001-10004, or 10002, 10004, 10007 and 10008) and the weave tables (1, 101, 102, 105,
// 1001, 1014, 1017, 1101, 1102) of a model, built from one description of the resolutions and dot depths
// it prints, the media it prints them on and the weave each uses. The dot-mask lookup tables (103, 104)
// come from the weave mask generator.
//
// What the output has (the generator refuses a description that breaks it; tests check it on the
// generated tables). Print-mode rows, where it writes them: each in a class that prints its media, within
// the pipeline's conversions (printer vertical resolution the source's or twice it, at most two source
// pixels a dot across, not twice the printer's resolution on both axes, no 120 dpi source), none
// shadowed by an earlier row with the same keywords. In the revision's layouts as well: print-mode values 0..5, no print-mode or
// extended index of 1000 or more, no nozzle spec or top offset of a row's own, five driver items,
// horizontal positions in printer dots, no one-bit mode with four passes:
// - printer-mode data: one resolution pair and one 10002 row per print class; every media of a class has
//   the class's row in the weave block(s) the class prints with, every other cell is 0; a row's top
//   adjust is the top offset, in rasters, of the weave that class prints with (so the page format and the
//   head's first pass agree);
// - one print-index row per media and class, mono and colour, each naming a print-mode row, an extended
//   row (or -1001, -1002) and a nozzle spec (or none) that the tables hold;
// - every print-mode and extended row they name is within the engine's limits: at most 200 nozzle rows
//   a band, interval x passes a raster at most 33, an interval of 1 to 8 rasters, at least two header
//   passes with the weave on, no feed of 0 (every move type is -1 to -4 or a pattern of positive feeds),
//   every pattern it names present and not empty, an overlap setting derived (-1) or fixed at 4 or 8, the pass masks of a fixed overlap setting present for
//   every phase that uses them, no follow nozzles with a fixed overlap setting, an extended row whose mask count is the print mode's;
// - nozzle specs of at most six planes whose skip and gap stay within the nozzle total;
// - in the steady middle phase the head's nozzles reach every raster at least as often as the row's
//   passes a raster; with a fixed overlap setting exactly that often, with pass masks that share no dot
//   and together print every dot (the scheduler makes the derived overlaps exact; tests check every row
//   through the engine and the printer-stream decoder).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace modegen {

// How a print-index row weaves one plane count of a class.
struct WeaveChoice {
  int16_t printMode = -1;    // row of resource 1; -1: the class does not print with this plane count
  int16_t extIndex = -1002;  // row of resource 105, or -1001 / -1002 (no extended weave)
  int16_t nozzleSpec = 63;   // id in resource 1017, 63: none
  int16_t topOffset = -1;    // rasters; -1: item 1 of resource 1001
};

// One printer resolution and dot depth at which the model prints.
struct PrintClass {
  int16_t hRes, vRes, bitsPerDot;
  bool weave;                  // printed with the software weave (the weave-requested blocks of 10001)
  int16_t dotSize;             // printer-mode data
  std::vector<int16_t> media;  // media type codes printed in this class
  WeaveChoice mono, colour;
  // The revision's layout: the print-mode value of the class's index rows (0..5).
  int16_t printModeValue = -1;
  // Interval divisor of this class in place of the model's (0: the model's).
  int16_t intervalDivisor = 0;
  bool printIndexed = true;    // false: printer-mode data only, no print-index rows (a class the model's
                               // print modes never reach)
  int16_t monoModeFlags1 = 0;  // mode flags 1 of the class's mono 10002 row in place of the model's (0: the model's)
  bool secondMode = false;     // colour jobs may ask for the class's second weave (speed bit 1)
};

struct Row {
  int index;
  std::vector<int16_t> words;
};

struct NozzleSpec {
  int16_t id, total;
  std::vector<std::pair<int16_t, int16_t>> planes;  // (skip, gap) per plane
};

// A print-mode row as the description gives it: the keywords that pick it (media type, source
// resolution, speed gate, level) and the class it prints in (printer resolution); the class gives the
// weave (speed addend), the dot depth and the halftone mask.
struct ModeRow {
  int16_t media, srcRes, hRes, vRes, speedGate, level;
  // The row also sets the second mode flag (speed addend 3: the weave-on block with speed bit 1 of
  // 10001); only on a class printed with the weave, and with high speed off.
  bool secondModeFlag = false;
};

struct ModelModes {
  const char* model;
  const char* nameSpace;
  // Printer-mode data.
  int16_t feedSequenceType;
  int16_t modeFlags1, modeFlags2Mono, modeFlags2Colour;
  int16_t mediaColumns;  // columns of 10001: media types 0 .. mediaColumns - 1
  std::vector<PrintClass> classes;
  // Weave tables.
  std::vector<std::pair<int16_t, int16_t>> paperOfMedia;  // media type -> paper type, as the output module maps it
  int16_t intervalDivisor;                                // interval = vertical resolution / divisor
  std::vector<int16_t> drvDep;                            // resource 1001 as stored
  std::vector<int16_t> cmdSwitches;                       // resource 1014 as stored
  std::vector<NozzleSpec> nozzleSpecs;
  std::vector<Row> modeRows;  // resource 1: N O F E, header move and mask, middle move and mask, footer
                              // move and mask, footer rule, overlap setting
  std::vector<Row> extRows;   // resource 105: N O F E, move, mask, start rule
  std::vector<Row> movePatterns, maskPatterns;  // index = pattern id, words = values
  // The print-mode rows of the colour and mono tables, when the generator writes them (empty: the model
  // keeps its own).
  std::vector<ModeRow> colourRows, monoRows;
  // The layouts of the weave-engine revision: index rows with a print-mode value and a continuous
  // selector in place of the nozzle spec and top offset, no nozzle specs (106 served in place of 1017),
  // five driver items, positions in printer dots, and the revision's sub-pass rule (one sub-pass for two
  // passes on paper type 1).
  bool revision = false;
  // Printer-mode index: empty, the index table 10001 over the resolution pairs 10003; else the wildcard
  // indexes 10007 and 10008 with this many entries (mono, colour): one a media of each class printed with
  // that plane count, then entries for any media at the classes' resolutions, in class order, to fill.
  std::vector<int16_t> wildcardEntries = {};
  // Printer-mode data the model gives in full beside the generated tables: resource id and the name of
  // the array its header declares.
  std::vector<std::pair<int16_t, const char*>> givenModeData = {};
  // The segmented engine's description whose weave tables and print-index rows the model takes (null: the
  // framework engine's, from the rows above); its classes are checked there.
  const char* segModel = nullptr;
};

// A table as the plug-in stores it: its resource id, a name for the array and its 16-bit words with
// the words that start each record or row (for writing one row a line).
struct Table {
  int id;
  std::string name;
  std::vector<int16_t> words;
  std::vector<size_t> lineStarts;
  bool given = false;  // defined by the model, not written: only its directory entry is
};

struct Output {
  // Print-mode rows of nine words (media type, source resolution, printer x and y resolution, speed
  // addend, halftone mask, bits per dot, speed gate, level); empty when the model keeps its own.
  std::vector<std::vector<int16_t>> colourRows, monoRows;
  std::vector<Table> modeData;  // 10001 .. 10004, or 10002, 10004, 10007, 10008
  std::vector<Table> weave;     // 1, 101, 102, 105, (106 in the revision's layout), 1001, 1014,
                                // (1017 in the framework's), 1101, 1102
};

// Keeps the first fault of a description in `error`; returns false, so that a check can return it.
struct Fault {
  std::string& error;
  bool operator()(const std::string& what) const;
};
// The row or record of a list with that index; null when none.
const Row* FindRow(const std::vector<Row>& rows, int index);
// A pattern table (move or mask patterns): record count, then id, value count and values per record.
Table PatternTable(int id, const char* name, const std::vector<Row>& records);

// Horizontal sub-passes of a print mode with `passes` passes a raster: the framework engine takes one for
// two passes at 360 dpi with one bit a dot, the revision one for two passes on paper type 1.
int SubPasses(bool revision, int passes, int vRes, int bits, int paperType);

// Builds the tables, or returns false with the first fault of the description in `error`.
bool Build(const ModelModes& model, Output& out, std::string& error);

const ModelModes* FindModel(const char* model);

// The family's print-mode rows (resource 1, twelve words) and the move and mask patterns they name.
const std::vector<Row>& FamilyModeRows();
const std::vector<Row>& FamilyMovePatterns();
const std::vector<Row>& FamilyMaskPatterns();
// The models whose descriptions are made from another's (shared_cmd_modes.cpp); null for any other.
const ModelModes* FindDerivedModel(const char* model);

}  // namespace modegen
