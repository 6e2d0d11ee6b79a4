#include "colour.h"
#include "diagnostics.h"
#include "ht3_engine.h"
#include "luts.h"
#include "plugin_i.h"
#include "weave_sets.h"

namespace plugin_i {
namespace {
// Its colour matching: the plain-paper rule, the wide index text, the black channel by ink set with the
// grey nodes and neutral table kept aside, the ink pass of its own, and calibration that spares the
// last of many channels.
constexpr CM_VARIANT kColourVariant = {1, 1, 1, 1, 1};
}  // namespace

// Its print-mode tables have ten columns and are reached through its job entry; it halftones on its
// third-generation engine and weaves on two parameter sets, on its generated weave tables.
constexpr ModelProfile profile = [] {
  ModelProfile p{};
  p.name = "plugin_i";
  p.keywordLists = master_param_list;  // lists 5 and 6, read at page start, are numbered as the family's
  p.luts = {lut_entries, kLutEntryCount};
  p.keepsHighResOnTractorBin = true;   // no rule lowers 1440 to 720
  p.halftoneEngine = &halftone_engine;
  p.traceHandles = TraceHandles;
  p.jobEntry = &job_entry;
  p.colourVariant = &kColourVariant;
  p.weaveTables = {weave_table_entries, kWeaveTableCount};
  p.weaveOps = &kWeaveOps;
  p.closesEngineAfterFailedFlush = true;  // a failed flushing write fails the page, the engine closed
  p.pageGamma = 180;  // its colour tables are made for the page tone of this gamma
  return p;
}();
}  // namespace plugin_i
