// libFuzzer target over plugin_i's weave on two parameter sets, fed directly: a print-index row of its
// generated weave tables, a page and bands shaped by the input (weave_fuzz.h), on the tables as
// generated, with words overwritten, or made from plugin_i's description with numbers changed (kind bit
// 7, weave_describe.h). Kind bits 4-5 give the raster-header form (command item 3: 0, 1 or 2), bit 6
// mode select.
#include "plugin_i.h"
#include "weave_describe.h"
#include "weave_fuzz.h"
#include "weave_sets.h"

namespace {

using namespace weavefuzz;

const TestTables& Tables() {
  static const TestTables t(plugin_i::weave_table_entries, plugin_i::kWeaveTableCount);
  return t;
}

struct Row {
  int table;
  std::vector<int16_t> x;  // the index row's words
};

std::vector<Row> RowsOf(const TestTables& t) {
  std::vector<Row> out;
  for (int id : {1101, 1102}) {
    const std::vector<int16_t> w = t.Copy(id);
    for (size_t r = 0; !w.empty() && r < static_cast<size_t>(w[0]) && 1 + 13 * (r + 1) <= w.size(); ++r)
      out.push_back({id, std::vector<int16_t>(w.begin() + static_cast<long>(1 + 13 * r),
                                              w.begin() + static_cast<long>(1 + 13 * (r + 1)))});
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t kind = in.U8();
  const uint8_t pick = in.U8();
  const bool described = Described(kind);
  TestTables t = Tables();
  if (described && !DescribedTables(in, &modegen::PluginIDescription(), t)) return 0;
  static const std::vector<Row> shipped = RowsOf(Tables());
  const std::vector<Row> own = described ? RowsOf(t) : std::vector<Row>{};
  const std::vector<Row>& rows = described ? own : shipped;
  if (rows.empty()) return 0;
  const Row& row = rows[pick % rows.size()];
  const int16_t* x = row.x.data();
  PageSpec s;
  s.colorDef = row.table == 1101 ? ZB_COLOR_MONO : ZB_COLOR_CMYK;
  s.paper = x[0];
  s.hRes = static_cast<uint16_t>(x[1]);
  s.vRes = static_cast<uint16_t>(x[2]);
  s.option = ZB_OPT_DEFAULT_THRESHOLD | (x[3] == 1 ? uint32_t{ZB_OPT_WEAVE} : 0u) |
             (x[3] == 2 ? uint32_t{ZB_OPT_WEAVE_SECOND} : 0u) | (x[7] == 2 ? uint32_t{ZB_OPT_TWO_BITS} : 0u);
  if (kind & 64) s.option |= ZB_OPT_MODE_SELECT;
  ShapePage(in, s, false);
  const Rasters r = ShapeBands(in, s, kind & kBlank);

  // The one-head raster header gives the horizontal unit in 1/3600 inch, which no grid finer than 720
  // dpi across fits (the decoder refuses it): those grids take the two-head forms.
  std::vector<int16_t> cmd = t.Copy(1014);
  int16_t header = static_cast<int16_t>((kind >> 4) % 3);
  if (header == 0 && s.hRes > 720) header = 1;
  cmd[1 + 3] = header;
  t.Set(1014, cmd);
  const bool broken = (kind & kBroken) && !described;
  if (broken) Break(in, t, {1, 101, 102, 105, 1001, 1014, 1017, 1101, 1102});
  TestHost th(&t.profile);
  UNI_ZB_GLOBAL* g = Open(s, &th.host, &WatchedOpsOf<plugin_i::kWeaveOps>());
  if (!g) return 0;
  prtdecode::Geometry geo = GeometryOf(g);
  if (g->setting.trimLeft) geo.leftOffset = static_cast<long>(s.leftOffset);
  int32_t failedAt = -1;
  const bool printed = WritePage(g, s, r, &failedAt);
  ExpectStatus(printed, g->status.error, Describe(s) + ": parameter sets", failedAt);
  if (broken) {
    if (printed && (kind & kBlank)) ExpectNoDots(th.capture.bytes, geo, (Describe(s) + ": parameter sets").c_str());
  } else if (printed) {
    ExpectExact(CheckPage(th.capture.bytes, geo, s, r), (Describe(s) + ": parameter sets").c_str());
    if (th.capture.heldAtPageEnd != 0) Fail(Describe(s) + ": parameter sets: store slots held at the page's end");
  }
  ZbEnd(g);
  return 0;
}
