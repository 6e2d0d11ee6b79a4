#include "plugin_i.h"
#include "weave_sets.h"

namespace plugin_i {
// Its print-mode tables have ten columns and are reached through its job entry; its colour tables,
// halftone resources and weave tables are not part of it yet.
constexpr ModelProfile profile = [] {
  ModelProfile p{};
  p.name = "plugin_i";
  p.keywordLists = master_param_list;  // lists 5 and 6, read at page start, are numbered as the family's
  p.keepsHighResOnTractorBin = true;   // no rule lowers 1440 to 720
  p.jobEntry = &job_entry;
  p.weaveOps = &kWeaveOps;
  p.closesEngineAfterFailedFlush = true;  // a failed flushing write fails the page, the engine closed
  return p;
}();
}  // namespace plugin_i
