// libFuzzer target over the segmented weave engine, fed directly: a print-index row of the tables the
// modes generator writes for plugin_c (kind bit 3 clear) or for its test set (segment-mode blocks, mode
// select, continuous rows), a page and bands shaped by the input (weave_fuzz.h), on the tables as
// generated, with words overwritten, or made from the description with numbers changed (kind bit 7,
// weave_describe.h). The row decides roll paper, mode select and segment mode.
#include "seg_modes.h"
#include "seg_page.h"
#include "weave_describe.h"
#include "weave_fuzz.h"

namespace {

using namespace weavefuzz;

const SegTables& Tables(bool test) {
  static const SegTables plain = GeneratedSegTables("plugin_c");
  static const SegTables set = GeneratedSegTables("plugin_c_test");
  return test ? set : plain;
}

struct Row {
  int table;
  const int16_t* x;  // the index row's words in the static tables
};

// The rows of both index tables of a table set, pointing into copies of the tables kept in `words`.
std::vector<Row> RowsOf(const SegTables& t, std::vector<std::vector<int16_t>>& words) {
  std::vector<Row> out;
  words.reserve(2);
  for (int id : {1101, 1102}) {
    words.push_back(t.Copy(id));
    const std::vector<int16_t>& w = words.back();
    for (int r = 0; !w.empty() && r < w[0] && static_cast<size_t>(1 + 13 * (r + 1)) <= w.size(); ++r)
      out.push_back({id, &w[static_cast<size_t>(1 + 13 * r)]});
  }
  return out;
}

const std::vector<Row>& Rows(bool test) {
  static std::vector<std::vector<int16_t>> words[2];
  static const std::vector<Row> rows[2] = {RowsOf(Tables(false), words[0]), RowsOf(Tables(true), words[1])};
  return rows[test];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t kind = in.U8();
  const bool testSet = kind & 8;
  const uint8_t pick = in.U8();
  const bool described = Described(kind);
  SegTables t = Tables(testSet);
  t.Refresh();
  if (described && !DescribedTables(in, segmodes::FindSegModel(testSet ? "plugin_c_test" : "plugin_c"), t)) return 0;
  std::vector<std::vector<int16_t>> words;
  const std::vector<Row> ownRows = described ? RowsOf(t, words) : std::vector<Row>{};
  const std::vector<Row>& rows = described ? ownRows : Rows(testSet);
  if (rows.empty()) return 0;
  const Row& row = rows[pick % rows.size()];
  const int16_t* x = row.x;
  PageSpec s;
  s.colorDef = row.table == 1101 ? ZB_COLOR_MONO : ZB_COLOR_CMYK;
  s.hRes = static_cast<uint16_t>(x[1]);
  s.vRes = static_cast<uint16_t>(x[2]);
  s.paper = x[0] < 0 ? 0 : x[0];
  const int16_t type = x[4];
  s.option = ZB_OPT_DEFAULT_THRESHOLD | (x[3] ? uint32_t{ZB_OPT_WEAVE} : 0u) | (x[7] == 2 ? uint32_t{ZB_OPT_TWO_BITS} : 0u);
  if (type == 5 || type == 9) s.option |= ZB_OPT_MODE_SELECT;
  if (type == -8 || type == 8 || type == 9) s.option |= plugin_c::ZB_OPT_SEGMENT_MODE;
  const bool roll = x[11] == 1;
  if (roll) s.option |= ZB_OPT_CONTINUOUS;
  ShapePage(in, s, true, roll);
  // An extended weave prints its footer on the printable length below the page.
  if (x[9] >= 0 && s.printable <= s.pageLength) s.printable = s.pageLength + 200;
  const Rasters r = ShapeBands(in, s, kind & kBlank);

  const bool broken = (kind & kBroken) && !described;
  if (broken) Break(in, t, {1, 101, 102, 105, 1001, 1014, 1101, 1102, 106});
  TestHost th(nullptr);
  SegJob job;
  job.colorDef = s.colorDef;
  job.hRes = s.hRes;
  job.vRes = s.vRes;
  job.paper = s.paper;
  job.option = s.option;
  job.leftOffset = s.leftOffset;
  job.rowBytes = s.rowBytes;
  job.pageLength = s.pageLength;
  job.printable = s.printable;
  SegState* g = OpenSeg(t, job, &th);
  if (!g) return 0;
  const Printed p = PrintPage(g, th, s, r);
  const bool printed = p.failures.empty() || p.failures.front().find("failed with status") == std::string::npos;
  ExpectStatus(printed, g->core.status.error, Describe(s) + ": segmented (" + (p.failures.empty() ? "" : p.failures.front()) + ")");
  if (broken) {
    if (printed && (kind & kBlank)) ExpectNoDots(p.bytes, SegGeometry(g, s), (Describe(s) + ": segmented").c_str());
  } else if (printed) {
    ExpectExact(p.failures, (Describe(s) + ": segmented").c_str());
  }
  plugin_c::ZbEnd(g);
  return 0;
}
