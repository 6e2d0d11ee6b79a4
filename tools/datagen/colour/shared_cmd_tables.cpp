// plugin_e and plugin_f: plugin_h's colour tables and index text, with FINE paper at 360 x 360, two more
// pairs of tables (super fine and matte paper at 1440 x 720, which no print mode of theirs reaches), and a
// media line of 47 names: the 24 every text has, four longer than a name may be (no row names them), and
// names of their own to fill.
#include <cstring>
#include <vector>

#include "colour_model.h"
#include "spec_list.h"

namespace colourgen {
namespace {

constexpr MediaInk kSuper1440 = {2.40, 0.35, 1.10, 0.40, 250, 100};
constexpr MediaInk kMatte1440 = {2.60, 0.35, 1.10, 0.45, 250, 100};
constexpr Trailer kDots232 = {1, 232, 0, 0, 0, 0};

constexpr TableSpec kAdded[] = {
    {28, '1', kSuper1440, {0, 0, 0}, kDots232},  // SUPER 1440x720
    {29, '1', kMatte1440, {0, 0, 0}, kDots232},  // MATTE_HW 1440x720
    {58, '3', kSuper1440, {-10, -22, -4}, kDots232},
    {59, '3', kMatte1440, {-12, -26, -5}, kDots232},
};

ModelTables Derived(const char* name) {
  ModelTables m = *FindModel("plugin_h");
  m.model = name;
  m.name_space = name;
  m.tables.insert(m.tables.end(), std::begin(kAdded), std::end(kAdded));
  // Fine paper prints at 360 x 360 here, as on plugin_a: its tables name plugin_a's dot-size table (and
  // are inverted as they print there).
  for (TableSpec& t : m.tables)
    if (t.id == 14 || t.id == 44)
      for (const TableSpec& a : FindModel("plugin_a")->tables)
        if (a.id == t.id) t.trailer = a.trailer;
  static std::vector<IndexRow> rows;  // the same rows for both models
  if (rows.empty()) {
    rows.assign(m.index, m.index + m.index_count);
    for (IndexRow& r : rows)
      if (std::strcmp(r.media, "FINE") == 0) r.v_res = 360;
    rows.push_back({28, 58, "SUPER", 1440, 720, 2});
    rows.push_back({29, 59, "MATTE_HW", 1440, 720, 2});
  }
  m.index = rows.data();
  m.index_count = static_cast<int>(rows.size());
  m.more_media = kSharedCommandMedia;
  return m;
}

}  // namespace

const ModelTables* FindDerivedModel(const char* model) { return datagen::SharedCommandModel(model, Derived); }

}  // namespace colourgen
