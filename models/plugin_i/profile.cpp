#include <array>

#include "colour.h"
#include "ht3_engine.h"
#include "halftone_resources.h"
#include "diagnostics.h"
#include "plugin_i.h"
#include "weave_sets.h"

namespace plugin_i {
namespace {
// Its resource directory: the halftone id list and grid, then the matrices and dot-size tables.
constexpr auto kLuts = [] {
  std::array<RESOURCE_ENTRY, std::size(halftone_list_entries) + std::size(halftone_table_entries)> all{};
  std::size_t at = 0;
  for (const RESOURCE_ENTRY& e : halftone_list_entries) all[at++] = e;
  for (const RESOURCE_ENTRY& e : halftone_table_entries) all[at++] = e;
  return all;
}();
// Its colour matching: the plain-paper rule, the wide index text, the black channel by ink set with the
// grey nodes and neutral table kept aside, the ink pass of its own, and calibration that spares the
// last of many channels.
constexpr CM_VARIANT kColourVariant = {1, 1, 1, 1, 1};
}  // namespace

// Its print-mode tables have ten columns and are reached through its job entry; it halftones on its
// third-generation engine. Its colour tables are not part of it yet.
constexpr ModelProfile profile = [] {
  ModelProfile p{};
  p.name = "plugin_i";
  p.keywordLists = master_param_list;  // lists 5 and 6, read at page start, are numbered as the family's
  p.luts = {kLuts.data(), static_cast<int>(kLuts.size())};
  p.keepsHighResOnTractorBin = true;   // no rule lowers 1440 to 720
  p.halftoneEngine = &halftone_engine;
  p.traceHandles = TraceHandles;
  p.jobEntry = &job_entry;
  p.colourVariant = &kColourVariant;
  p.weaveOps = &kWeaveOps;
  p.closesEngineAfterFailedFlush = true;  // a failed flushing write fails the page, the engine closed
  return p;
}();
}  // namespace plugin_i
