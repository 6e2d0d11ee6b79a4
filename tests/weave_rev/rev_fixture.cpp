/*
 * Builds the revision's test tables: it copies the generated print-index tables 1101 and 1102 row
 * by row, appends rows for added modes, then writes both tables back in the 13-word layout. It
 * also wraps the engine's pass reader so that a flush ending at the page's end counts held store
 * slots and nonzero band counters into the host's Capture.
 */
#include "rev_fixture.h"

std::vector<int16_t> RevIndexRow::Words() const {
  // Twelve fields and a trailing zero make the 13 words per row that the readers step by.
  return {paper, hRes, vRes, weave, flag, mode, dotSize, bits, divisor, ext, printMode, continuous, 0};
}

RevTables::RevTables() : TestTables(plugin_h::weave_table_entries, plugin_h::kWeaveTableCount) {
  for (int id : {1101, 1102}) {
    const std::vector<int16_t> w = Copy(id);
    // Word 0 holds the row count; rows start at word 1, 13 words apiece.
    for (int r = 0; r < w[0]; ++r) {
      const int16_t* x = &w[1 + 13 * r];
      // Print-mode value 1 (the rows carry -1, which this revision refuses); any continuous flag.
      const RevIndexRow row{x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], 1, -1};
      (id == 1101 ? mono : colour).push_back(row);
    }
  }
  // Modes plugin_h does not print: two passes at 1440 and 2880 dpi, four passes at 2880, one bit per
  // dot with two and four passes, two passes on paper type 1 (one sub-pass).
  const RevIndexRow added[] = {
      {0, 1440, 720, 1, -1, 74, -1, 2, 120, -1002, 2, -1}, {0, 2880, 720, 1, -1, 74, -1, 2, 120, -1002, 3, -1},
      {4, 2880, 720, 1, -1, 76, -1, 2, 120, -1002, 4, -1}, {3, 720, 720, 1, -1, 74, -1, 1, 120, -1002, 0, -1},
      {4, 1440, 720, 1, -1, 76, -1, 1, 120, -1002, 5, -1}, {1, 720, 720, 1, -1, 74, -1, 2, 120, -1002, 1, -1},
  };
  for (const RevIndexRow& r : added) {
    mono.push_back(r);
    colour.push_back(r);
  }
  Set(1001, {5, -3, 141, 0, 0, 1});
  Remove(1017);
  // Runs last so that 1101 and 1102 include the added rows.
  SetIndexRows();
}

void RevTables::SetIndexRows() {
  for (int id : {1101, 1102}) {
    const std::vector<RevIndexRow>& rows = id == 1101 ? mono : colour;
    std::vector<int16_t> w = {static_cast<int16_t>(rows.size())};
    for (const RevIndexRow& r : rows) {
      const std::vector<int16_t> x = r.Words();
      w.insert(w.end(), x.begin(), x.end());
    }
    Set(id, w);
  }
}

const RevTables& rev_test_tables() {
  // Built once, on the first call, and shared by every test after it.
  static const RevTables tables;
  return tables;
}

const ModelProfile& rev_test_profile() { return rev_test_tables().profile; }

UNI_ZB_GLOBAL* OpenRev(const PageSpec& s, ZB_HOST_REC* host, const ZB_OPS* ops) { return Open(s, host, ops); }

namespace {
int ReadWatched(UNI_ZB_GLOBAL* g) {
  const int r = plugin_b::kWeaveOps.read(g);
  // Counts only when the read fails with page end; any other result passes through untouched.
  if (!r && g->status.error == ZB_ERR_PAGE_END) {
    auto* c = static_cast<Capture*>(g->host->sendContext);
    c->heldAtPageEnd = 0;
    for (uint32_t i = 0; i < g->indexCount; ++i)
      if (!(g->indexRecs[i].flags & ZB_REC_FREE)) ++c->heldAtPageEnd;
    c->countedAtPageEnd = 0;
    for (int32_t k : g->groupUsed)
      if (k != 0) ++c->countedAtPageEnd;
  }
  return r;
}
}  // namespace

const ZB_OPS& WatchedRevOps() {
  static const ZB_OPS ops = [] {
    // Copies the engine's operations and swaps only read, so every other operation stays the
    // engine's.
    ZB_OPS o = plugin_b::kWeaveOps;
    o.read = ReadWatched;
    return o;
  }();
  return ops;
}

uint32_t RemainderDots(const UNI_ZB_GLOBAL* g) {
  // For example, a remainder of 6 at 2 bits a dot gives 3 dots.
  return plugin_b::Rev(g)->leftRemainder / static_cast<uint32_t>(g->init.bitsPerDot);
}
