// libFuzzer target over the weave revision, fed directly: a print-index row of its test tables (kind bit
// 3 clear) or of plugin_b's generated tables, a page and bands shaped by the input (weave_fuzz.h), on the
// tables as they are, with words overwritten, or made from plugin_b's description (plugin_g's with kind
// bit 3) with numbers changed (kind bit 7, weave_describe.h). Its counters of a band must be back at 0
// when a page ends.
#include <algorithm>

#include "plugin_b.h"
#include "rev_geometry.h"
#include "weave_describe.h"
#include "weave_fuzz.h"

namespace {

using namespace weavefuzz;

struct Row {
  bool generated;
  TAG_COLOR_DEF colorDef;
  RevIndexRow r;
};

const TestTables& PluginBTables() {
  static const TestTables t(plugin_b::weave_table_entries, plugin_b::kWeaveTableCount);
  return t;
}

// The print-index rows of generated tables.
std::vector<Row> IndexRowsOf(const TestTables& t) {
  std::vector<Row> out;
  for (int id : {1101, 1102}) {
    const std::vector<int16_t> w = t.Copy(id);
    for (int i = 0; !w.empty() && i < w[0] && 1 + 13 * static_cast<size_t>(i + 1) <= w.size(); ++i) {
      const int16_t* x = &w[1 + 13 * static_cast<size_t>(i)];
      out.push_back({true, id == 1101 ? ZB_COLOR_MONO : ZB_COLOR_CMYK,
                     RevIndexRow{x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11]}});
    }
  }
  return out;
}

const std::vector<Row>& Rows(bool generated) {
  static const std::vector<Row> test = [] {
    std::vector<Row> out;
    const RevTables& t = rev_test_tables();
    for (const RevIndexRow& r : t.mono) out.push_back({false, ZB_COLOR_MONO, r});
    for (size_t i = 0; i < t.colour.size(); ++i) {
      out.push_back({false, ZB_COLOR_CMYK, t.colour[i]});
      if (i < 2) out.push_back({false, ZB_COLOR_CMY, t.colour[i]});
    }
    return out;
  }();
  static const std::vector<Row> pluginB = IndexRowsOf(PluginBTables());
  return generated ? pluginB : test;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t kind = in.U8();
  const uint8_t pick = in.U8();
  const bool described = Described(kind);
  TestTables t = described || (kind & 8) ? PluginBTables() : static_cast<const TestTables&>(rev_test_tables());
  t.Refresh();
  if (described && !DescribedTables(in, modegen::FindModel(kind & 8 ? "plugin_g" : "plugin_b"), t)) return 0;
  const std::vector<Row> ownRows = described ? IndexRowsOf(t) : std::vector<Row>{};
  const std::vector<Row>& rows = described ? ownRows : Rows(kind & 8);
  if (rows.empty()) return 0;
  const Row& row = rows[pick % rows.size()];
  PageSpec s;
  s.colorDef = row.colorDef;
  s.hRes = static_cast<uint16_t>(row.r.hRes);
  s.vRes = static_cast<uint16_t>(row.r.vRes);
  s.paper = row.r.paper;
  s.option = ZB_OPT_DEFAULT_THRESHOLD | (row.r.weave == 1 ? uint32_t{ZB_OPT_WEAVE} : 0u) |
             (row.r.bits == 2 ? uint32_t{ZB_OPT_TWO_BITS} : 0u);
  // Roll paper as the output module gives it: the continuation bit and the page as the printable length,
  // the window growing by it to take the rasters written past the page.
  const bool roll = kind & kContinuous;
  if (roll) s.option |= plugin_b::ZB_OPT_ROLL_PAPER;
  ShapePage(in, s, true, roll, true);
  const Rasters r = ShapeBands(in, s, kind & kBlank);

  const bool broken = (kind & kBroken) && !described;
  if (broken) Break(in, t, {1, 101, 102, 105, 106, 1001, 1014, 1101, 1102});
  TestHost th(&t.profile);
  UNI_ZB_GLOBAL* g = OpenRev(s, &th.host, &WatchedRevOps());
  if (!g) return 0;
  const prtdecode::Geometry geo = RevGeometry(g, s);
  th.capture.heldAtPageEnd = th.capture.countedAtPageEnd = -1;
  int32_t failedAt = -1;
  const bool printed = WritePage(g, s, r, &failedAt);
  ExpectStatus(printed, g->status.error, Describe(s) + ": revision", failedAt);
  if (broken) {
    if (printed && (kind & kBlank)) ExpectNoDots(th.capture.bytes, geo, (Describe(s) + ": revision").c_str());
  } else if (printed) {
    // A roll page ends where the rasters written end.
    PageSpec whole = s;
    if (roll) {
      whole.pageLength = std::max<int32_t>(s.pageLength, static_cast<int32_t>(r.size()));
      whole.printable = -1;
    }
    ExpectExact(CheckPage(th.capture.bytes, geo, whole, r), (Describe(s) + ": revision").c_str());
    if (th.capture.heldAtPageEnd != 0) Fail(Describe(s) + ": revision: store slots held at the page's end");
    if (th.capture.countedAtPageEnd > 0) Fail(Describe(s) + ": revision: band counters not back at 0 at the page's end");
  }
  ZbEnd(g);
  return 0;
}
