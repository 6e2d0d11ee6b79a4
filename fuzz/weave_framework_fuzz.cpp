// libFuzzer target over the framework's weave engine, fed directly: a print-index row of plugin_a's or
// plugin_h's weave tables (kind bit 3 picks plugin_h), a page and bands shaped by the input (weave_fuzz.h),
// on the tables as generated, with words overwritten, or made from plugin_h's description with numbers
// changed (kind bit 7, weave_describe.h).
#include "weave_describe.h"
#include "weave_fuzz.h"

namespace {

using namespace weavefuzz;

struct Row {
  const ModelProfile* profile;
  const RESOURCE_ENTRY* entries;
  int count;
  TAG_COLOR_DEF colorDef;
  const int16_t* x;  // the index row's words
};

std::vector<Row> RowsOf(const ModelProfile& profile, const RESOURCE_ENTRY* entries, int count) {
  std::vector<Row> out;
  for (int id : {1101, 1102}) {
    const RESOURCE_ENTRY* e = FindResource(profile.weaveTables, id);
    if (!e) continue;
    const auto* w = static_cast<const int16_t*>(e->data);
    for (int r = 0; r < w[0]; ++r) {
      const int16_t* x = &w[1 + 13 * r];
      out.push_back({&profile, entries, count, id == 1101 ? ZB_COLOR_MONO : ZB_COLOR_CMYK, x});
      if (id == 1102 && r < 2) out.push_back({&profile, entries, count, ZB_COLOR_CMY, x});
    }
  }
  return out;
}

const std::vector<Row>& Rows(bool h) {
  static const std::vector<Row> a = RowsOf(plugin_a_test_profile(), plugin_a::weave_table_entries, plugin_a::kWeaveTableCount);
  static const std::vector<Row> hRows = RowsOf(plugin_h_test_profile(), plugin_h::weave_table_entries, plugin_h::kWeaveTableCount);
  return h ? hRows : a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t kind = in.U8();
  const uint8_t pick = in.U8();
  const bool described = Described(kind);
  // Described tables replace plugin_h's; the row is one of theirs.
  TestTables t = described || (kind & 8) ? TestTables(plugin_h::weave_table_entries, plugin_h::kWeaveTableCount)
                                          : TestTables();
  if (described && !DescribedTables(in, modegen::FindModel("plugin_h"), t)) return 0;
  const std::vector<Row> ownRows = described ? RowsOf(t.profile, nullptr, 0) : std::vector<Row>{};
  const std::vector<Row>& rows = described ? ownRows : Rows(kind & 8);
  if (rows.empty()) return 0;
  const Row& row = rows[pick % rows.size()];
  const int16_t* x = row.x;
  PageSpec s;
  s.colorDef = row.colorDef;
  s.hRes = static_cast<uint16_t>(x[1]);
  s.vRes = static_cast<uint16_t>(x[2]);
  s.paper = x[0];
  const bool woven = x[3] == 1;
  s.option = ZB_OPT_DEFAULT_THRESHOLD | (woven ? uint32_t{ZB_OPT_WEAVE} : 0u) | (x[7] == 2 ? uint32_t{ZB_OPT_TWO_BITS} : 0u);
  // No roll paper: the output module never gives this engine the option bits it reads as roll paper.
  ShapePage(in, s, true);
  const Rasters r = ShapeBands(in, s, kind & kBlank);

  const bool broken = (kind & kBroken) && !described;
  if (broken) Break(in, t, {1, 101, 102, 105, 1001, 1014, 1017, 1101, 1102});
  TestHost th(&t.profile);
  UNI_ZB_GLOBAL* g = Open(s, &th.host, &WatchedOps());
  if (!g) return 0;
  const prtdecode::Geometry geo = GeometryOf(g);
  int32_t failedAt = -1;
  const bool printed = WritePage(g, s, r, &failedAt);
  ExpectStatus(printed, g->status.error, Describe(s) + ": framework", failedAt);
  if (broken) {
    if (printed && (kind & kBlank)) ExpectNoDots(th.capture.bytes, geo, (Describe(s) + ": framework").c_str());
  } else if (printed) {
    ExpectExact(CheckPage(th.capture.bytes, geo, s, r), (Describe(s) + ": framework").c_str());
    // The generated tables free every slot on its raster's last pass. A described table may not: with an
    // extended start rule other than its row's own, the last lines the host writes into the extended
    // area print in full on passes none of which is their last, and their slots stay held. This engine
    // prints on sheets alone, and a sheet's end frees every slot once none holds an unprinted dot (the
    // page fails otherwise), so for those tables the exact page is the promise.
    if (!described && th.capture.heldAtPageEnd != 0)
      Fail(Describe(s) + ": framework: store slots held at the page's end");
  }
  ZbEnd(g);
  return 0;
}
