// Fixture of the weave-revision tests: weave tables in the revision's layouts (13-word print-index rows
// without nozzle specs, five driver items, print-mode values 0..5), made by hand from plugin_h's
// generated tables, and the revision opened and watched through the engine's interface.
#pragma once
#include <string>
#include <vector>

#include "weave_fixture.h"
#include "weave_rev.h"

// One print-index row of the revision.
struct RevIndexRow {
  int16_t paper, hRes, vRes, weave, flag, mode, dotSize, bits, divisor, ext, printMode, continuous;
  std::vector<int16_t> Words() const;
};

// plugin_h's print-mode, pattern, extended and mask tables, with print-index rows in the revision's
// layout (plugin_h's own, and rows for the modes it leaves out: two and four passes at 1440 and 2880 dpi,
// one bit per dot, paper type 1), five driver items and no nozzle specs.
struct RevTables : TestTables {
  RevTables();
  std::vector<RevIndexRow> mono, colour;
  // Writes the index rows back after a change.
  void SetIndexRows();
};

const RevTables& rev_test_tables();
const ModelProfile& rev_test_profile();

// Opens the revision (null on a refused set-up).
UNI_ZB_GLOBAL* OpenRev(const PageSpec& s, ZB_HOST_REC* host, const ZB_OPS* ops = &plugin_b::kWeaveOps);

// The revision with its pass reader watched: when a flush ends, the store slots still held and the band
// counters not back at zero are counted into the page's Capture.
const ZB_OPS& WatchedRevOps();

// Dots of the left margin that the revision carries in its rows.
uint32_t RemainderDots(const UNI_ZB_GLOBAL* g);
