/*
 * Builds weave tables in the layouts the segmented engine reads, opens the engine on them, and
 * steps a page pass by pass. SegTables keeps its index rows and segment blocks as fields and
 * writes each change into its numbered tables. Index rows go to 1101 and 1102, print-mode rows are
 * appended to table 1, and segment-mode blocks go to table 106. OpenSeg then hands those tables to
 * ZbInit2 through the test host. SchedulePage drives ZBSetNextHead2 on the opened state and
 * counts, per raster, how many passes land on it.
 */
#include "seg_fixture.h"

#include <gtest/gtest.h>

#include "seg_modes.h"

std::vector<int16_t> SegIndexRow::Words() const {
  // The order fixes each field's word position in a 13-word index row; code reading rows back
  // indexes by this order.
  return {paper, hRes, vRes, weave, nozzleType, mode, dotSize, bits, divisor, ext, printMode, continuous, mono};
}

SegTables::SegTables() {
  // Driver items: threshold, top offset, bottom offsets, mapping style, segment-mode top offset, top
  // skip, a kept value.
  Set(1001, {8, -3, 0, 0, 0, 1, 0, 0, 0});
  Remove(1017);
  // One default row each, so a fresh SegTables already holds index tables of count 1.
  mono.push_back(SegIndexRow{});
  colour.push_back(SegIndexRow{});
  SetIndexRows();
}

void SegTables::SetIndexRows() {
  for (int id : {1101, 1102}) {
    const std::vector<SegIndexRow>& rows = id == 1101 ? mono : colour;
    // Layout is a count word followed by 13 words per row, so one row gives a 14-word table.
    std::vector<int16_t> w = {static_cast<int16_t>(rows.size())};
    for (const SegIndexRow& r : rows) {
      const std::vector<int16_t> x = r.Words();
      w.insert(w.end(), x.begin(), x.end());
    }
    Set(id, w);
  }
}

// The first word of table 1 is its row width W. Missing words are padded with -1, and extra words
// are cut. The returned index is the number of rows already present: with W 14 and a table of 1 +
// 14 × 3 words, it returns 3.
int16_t SegTables::AddModeRow(std::vector<int16_t> words) {
  std::vector<int16_t> t = Copy(1);
  const int16_t W = t[0];
  words.resize(static_cast<size_t>(W), -1);
  const auto index = static_cast<int16_t>((t.size() - 1) / static_cast<size_t>(W));
  t.insert(t.end(), words.begin(), words.end());
  Set(1, t);
  return index;
}

void SegTables::AddSegmentBlock(int16_t index, const std::array<SegRow, 6>& rows) {
  // The block list ends in a single -1, which is dropped here and written again after the new
  // block. Each block is a 3-word header and six rows, each widened from 11 to 15 words with -1,
  // so the first block makes 3 + 90 + 1 = 94 words.
  if (!segmentBlocks.empty()) segmentBlocks.pop_back();
  segmentBlocks.insert(segmentBlocks.end(), {index, 6, 15});
  for (const SegRow& r : rows) {
    segmentBlocks.insert(segmentBlocks.end(), r.begin(), r.end());
    segmentBlocks.insert(segmentBlocks.end(), {-1, -1, -1, -1});
  }
  segmentBlocks.push_back(-1);
  Set(106, segmentBlocks);
}

plugin_c::UNI_ZB_GLOBAL* OpenSeg(const SegTables& t, const SegJob& job, TestHost* host) {
  host->host.profile = &t.profile;
  ZB_PRNDEP_REC dep{job.printable, -1};
  ZB_INIT_REC rec{0, &dep};
  plugin_c::UNI_ZB_GLOBAL* g = nullptr;
  // The printable-length record is passed only when printable is 0 or more. g stays null when
  // ZbInit2 refuses the set-up.
  plugin_c::ZbInit2(&g, job.colorDef, job.hRes, job.vRes, job.paper, job.option, job.leftOffset, job.rowBytes,
                    job.pageLength, &host->host, job.printable >= 0 ? &rec : nullptr);
  return g;
}

// Stops on the first failing ZBSetNextHead2, recording its error, or after maxPasses. With weaving
// on, nozzles from F up to F+N+O+split+extra land at top + i × interval. For example, top 10,
// interval 6, F 2, N 7, O 7 covers rasters 22 to 100. Without weaving, only nozzle 0 counts.
Schedule SchedulePage(plugin_c::UNI_ZB_GLOBAL* g, int32_t from, int32_t to, int32_t maxPasses) {
  Schedule s;
  const int32_t I = g->core.init.interval;
  std::vector<int32_t> hits(static_cast<size_t>(to > 0 ? to : 0), 0);
  std::vector<int32_t> need(hits.size(), 0);
  for (int32_t n = 0; n < maxPasses; ++n) {
    if (!ZBSetNextHead2(&g->core)) {
      s.endStatus = g->core.status.error;
      break;
    }
    const int32_t seg = g->core.status.phase;
    const int32_t top = g->core.head->top;
    if (!s.tops.empty() && top < s.tops.back()) s.headMovedUp = true;
    s.tops.push_back(top);
    s.segments.push_back(seg);
    const plugin_c::ZB_SEGMODE_REC& e = g->modes[seg];
    const int32_t first = g->core.init.zebrin == ZB_SEL_ON ? e.followNozzles : 0;
    const int32_t last = g->core.init.zebrin == ZB_SEL_ON
                             ? e.followNozzles + e.nozzleBlock + e.overlapNozzles + e.splitNozzles + e.extraNozzles
                             : 1;
    for (int32_t i = first; i < last; ++i) {
      // Computed in 64 bits so top plus nozzle times interval cannot overflow before the range
      // check.
      const int64_t r = int64_t{top} + int64_t{i} * I;
      if (r < 0 || r >= to || r >= g->segs[seg].limit) continue;
      ++hits[static_cast<size_t>(r)];
      need[static_cast<size_t>(r)] = std::max(need[static_cast<size_t>(r)], g->core.init.zebrin == ZB_SEL_ON ? e.olCount : 1);
    }
  }
  const int32_t ol = g->core.init.zebrin == ZB_SEL_ON ? g->modes[plugin_c::SEG_MIDDLE].olCount : 1;
  for (int32_t r = from; r < to && s.uncovered.size() < 8; ++r)
    if (hits[static_cast<size_t>(r)] < std::max(ol, need[static_cast<size_t>(r)])) s.uncovered.push_back(r);
  return s;
}

SegTables GeneratedSegTables(const char* model) {
  SegTables t;
  std::vector<modegen::Table> weave;
  std::string error;
  const segmodes::SegModel* m = segmodes::FindSegModel(model);
  EXPECT_NE(m, nullptr) << model;
  // Build is not called when the model is unknown; both failures are reported without stopping the
  // test.
  EXPECT_TRUE(m && segmodes::Build(*m, weave, error)) << error;
  for (const modegen::Table& w : weave) t.Set(w.id, w.words);
  return t;
}
