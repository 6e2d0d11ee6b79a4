// Short pages through the dlopen'd plug-ins, read back with the printer-stream decoder. A woven page
// longer than the weave's header passes reach but shorter than its header and footer together ends with
// the head's first middle pass already at or past the page's last raster; its footer must still be laid
// below that pass (or, when the passes so far have printed the page, the page must end there). Every
// mono mode of the models prints a black page at lengths at the edges of those windows and inside them:
// each raster of the page inked, none twice, nothing outside it, all bands and both ends answering 0.
// plugin_i's mono rows print with each weave keyword that selects them, read back in its head's geometry;
// its unwoven rows that no keyword selects print through its C-level job entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host_calls.h"
#include "plugin.h"
#include "plugin_a.h"
#include "plugin_b.h"
#include "plugin_c.h"
#include "plugin_d.h"
#include "plugin_e.h"
#include "plugin_f.h"
#include "plugin_g.h"
#include "plugin_h.h"
#include "plugin_i.h"
#include "print_record.h"
#include "prtdecode/decode.h"

namespace {

struct Model {
  const char* plugin;
  const ModelProfile* profile;
  // Its own ten-column print-mode table, read by its job front end with the weave request (null: the
  // profile's).
  const plugin_i::PRINT_MODE_TABLE_I* tenColumns = nullptr;
};

const Model kModels[] = {
    {"plugin_a", &plugin_a::profile}, {"plugin_h", &plugin_h::profile},
    {"plugin_e", &plugin_e::profile}, {"plugin_f", &plugin_f::profile},
    {"plugin_b", &plugin_b::profile}, {"plugin_g", &plugin_g::profile},
    {"plugin_d", &plugin_d::profile}, {"plugin_c", &plugin_c::profile},
    {"plugin_i", &plugin_i::profile, &plugin_i::mono_print_modes},
};

struct MonoRow {
  const Model* model;
  int row;
  const char* weave = "OFF";  // the weave request
  bool cLevel = false;        // printed through plugin_i's C-level job entry points
};

const PRINT_MODE_ROW& ModeOf(const MonoRow& c) {
  const Model& m = *c.model;
  return m.tenColumns ? m.tenColumns->rows[c.row].base : m.profile->monoModes->rows[c.row];
}

const char* Keyword(const ModelProfile& p, int list, int value) {
  for (const CONV_ENTRY* e = p.keywordLists[list]; e && e->name; ++e)
    if (e->value == value) return e->name;
  return "?";
}

// The host's mono job in the row's mode, `lines` source lines of `width` pixels.
LIBPRT_JOB_PARAM JobOf(const MonoRow& c, FILE* stream, const std::string& resolution, int32_t width, int32_t lines) {
  const ModelProfile& p = *c.model->profile;
  const PRINT_MODE_ROW& m = ModeOf(c);
  LIBPRT_JOB_PARAM job = DefaultJob(stream);
  job.colorFormat = "MONO";
  job.resolution = resolution.c_str();
  job.mediaType = Keyword(p, LIST_MEDIA_TYPE, m.mediaType);
  job.level = Keyword(p, LIST_LEVEL, m.level);
  job.highSpeed = m.speedGate == 1 ? "ON" : "OFF";
  job.weave = c.weave;
  job.printAreaWidth = width;
  job.printAreaLength = lines;
  return job;
}

// Every mono row; a ten-column table's rows once for each weave keyword whose job selects them, or once
// through the C-level entry points when none does.
std::vector<MonoRow> AllMonoRows() {
  std::vector<MonoRow> out;
  for (const Model& m : kModels) {
    if (!m.tenColumns) {
      for (int r = 0; r < m.profile->monoModes->count; ++r) out.push_back({&m, r});
      continue;
    }
    for (int r = 0; r < m.tenColumns->count; ++r) {
      const size_t before = out.size();
      for (const CONV_ENTRY* e = m.profile->keywordLists[plugin_i::LIST_WEAVE]; e->name; ++e) {
        const MonoRow c{&m, r, e->name};
        const std::string resolution = std::to_string(ModeOf(c).srcRes);
        const LIBPRT_JOB_PARAM job = JobOf(c, nullptr, resolution, 64, 64);
        ::tagPRTSTRUCT3 settings{};
        const PRINT_MODE_ROW* selected = nullptr;
        if (plugin_i::resolve_job(m.profile, &job, &settings, &selected) == LIBPRT_OK && selected == &ModeOf(c))
          out.push_back(c);
      }
      if (out.size() == before) out.push_back({&m, r, "OFF", true});
    }
  }
  return out;
}

std::string Name(const MonoRow& c) {
  const ModelProfile& p = *c.model->profile;
  const PRINT_MODE_ROW& m = ModeOf(c);
  std::ostringstream o;
  o << c.model->plugin << "_row" << c.row << "_" << Keyword(p, LIST_MEDIA_TYPE, m.mediaType) << "_" << m.srcRes
    << "_" << Keyword(p, LIST_LEVEL, m.level) << "_" << m.prtResX << "x" << m.prtResY;
  if (c.cLevel)
    o << "_C_entry_points";
  else if (c.model->tenColumns)
    o << "_weave_" << c.weave;
  return o.str();
}

// plugin_i's head geometry, written with its weave tables; the other models' streams decode without one.
const prtdecode::Geometry& GeometryOf(const Model& m) {
  static const prtdecode::Geometry none;
  static const prtdecode::Geometry pluginI = [] {
    prtdecode::Geometry g;
    std::ifstream in(PLUGIN_I_GEOMETRY);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !prtdecode::parseGeometry(text.str(), g, error)) g.grids.clear();
    return g;
  }();
  return m.tenColumns ? pluginI : none;
}

// plugin_i's C-level job entry points: the job opens with the settings record that the keywords resolve
// to, its mode fields replaced by `row`'s.
Calls CEntryPointsOf(const plugin_i::PRINT_MODE_ROW_I& row) {
  return PluginICEntryPoints([&row](const LIBPRT_JOB_PARAM& p, plugin_i::tagPRTSTRUCT3& record) {
    ::tagPRTSTRUCT3 s{};
    const PRINT_MODE_ROW* selected = nullptr;
    if (plugin_i::resolve_job(&plugin_i::profile, &p, &s, &selected) != LIBPRT_OK) return false;
    s.speedFlags &= SPEED_HIGH;
    plugin_i::apply_mode_row(row, &s);
    return plugin_i::upgrade_print_record(&s, &record) == 1;
  });
}

class ShortMonoPages : public ::testing::TestWithParam<MonoRow> {};

TEST_P(ShortMonoPages, PrintEveryRasterOnce) {
  const MonoRow c = GetParam();
  const PRINT_MODE_ROW& m = ModeOf(c);
  const prtdecode::Geometry& geometry = GeometryOf(*c.model);
  if (c.model->tenColumns) {
    ASSERT_FALSE(geometry.grids.empty()) << "no head geometry in " << PLUGIN_I_GEOMETRY;
  }
  Plugin plugin(c.model->plugin);
  ASSERT_TRUE(plugin.ok()) << plugin.error();
  const Calls host = c.cLevel ? CEntryPointsOf(c.model->tenColumns->rows[c.row]) : Calls(plugin.entryPoints());
  ASSERT_TRUE(host.init) << "no C-level entry points";
  constexpr int kWidth = 64;
  // Printer rasters: each woven mono grid's window (480 x 240: 49-141, 360 x 360: 50-189, 360 x 720:
  // 53-333) at its edges and inside, where the footer's search finds no room below the head or opens
  // above it; other grids a few short pages. A page of whole source lines holds at least that many.
  // plugin_i's weaves (fourteen nozzles at an interval of 1/120 inch) run their middle passes to the
  // page's end; their header passes end between one and two band heights down, so lengths about one,
  // two and three band heights end the page in the header, at its end and in the middle.
  struct Window {
    int x, y;
    std::vector<long> lengths;
  };
  const Window windows[] = {{480, 240, {48, 49, 50, 59, 60, 96, 97, 140, 141, 142}},
                            {360, 360, {49, 50, 53, 59, 60, 96, 97, 188, 189, 190}},
                            {360, 720, {52, 53, 54, 77, 78, 100, 328, 329, 333, 334}}};
  std::vector<long> lengths = {49, 120, 190, 334};
  if (c.model->tenColumns) {
    const long band = 14L * std::max(1, m.prtResY / 120);
    lengths = {1, band - 1, band, band + 1, 2 * band - 1, 2 * band, 2 * band + 1, 3 * band, 3 * band + 1};
  } else {
    for (const Window& w : windows)
      if (w.x == m.prtResX && w.y == m.prtResY) lengths = w.lengths;
  }
  for (const long wanted : lengths) {
    const long lines = (wanted * m.srcRes + m.prtResY - 1) / m.prtResY;
    if (lines * m.prtResY % m.srcRes != 0) continue;
    const long rasters = lines * m.prtResY / m.srcRes;
    SCOPED_TRACE(rasters);
    Memory out;
    const std::string resolution = std::to_string(m.srcRes);
    const LIBPRT_JOB_PARAM job = JobOf(c, out.f, resolution, kWidth, static_cast<int32_t>(lines));
    LIBPRT_HANDLE* h = nullptr;
    ASSERT_EQ(host.init(&h, &job), 0);
    const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
    ASSERT_EQ(host.page_init(h, &page), 0);
    std::vector<unsigned char> black(3 * kWidth * static_cast<size_t>(lines), 0);
    const LIBPRT_BAND band{kWidth, 3 * kWidth, static_cast<int32_t>(lines), black.data()};
    EXPECT_EQ(host.out(h, &band), 0);
    EXPECT_EQ(host.page_end(h, 0), 0);
    EXPECT_EQ(host.end(h), 0);

    const std::string bytes = out.Bytes();
    const prtdecode::Result r =
        prtdecode::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), geometry);
    ASSERT_TRUE(r.ok()) << r.errors.front().message;
    ASSERT_EQ(r.pages.size(), 1u);
    const prtdecode::Page& pg = r.pages[0];
    // Every ink: a colour-forcing row prints the black page with colour inks too.
    for (int i = 0; i < prtdecode::kInkCount; ++i) {
      EXPECT_EQ(pg.ink[i].overprinted, 0u) << prtdecode::inkName(i);
      EXPECT_EQ(pg.ink[i].outside, 0u) << prtdecode::inkName(i);
    }
    // One run of inked rasters, exactly as long as the page.
    const prtdecode::Plane& k = pg.planes[prtdecode::kBlack];
    long first = -1, last = -1, blankInside = 0;
    for (long y = 0; y < k.height; ++y) {
      bool any = false;
      for (long x = 0; x < k.width && !any; ++x) any = k.at(x, y) != 0;
      if (any) {
        if (first < 0) first = y;
        last = y;
      }
    }
    for (long y = first; first >= 0 && y <= last; ++y) {
      bool any = false;
      for (long x = 0; x < k.width && !any; ++x) any = k.at(x, y) != 0;
      if (!any) ++blankInside;
    }
    ASSERT_GE(first, 0) << "nothing printed";
    EXPECT_EQ(last - first + 1, rasters);
    EXPECT_EQ(blankInside, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, ShortMonoPages, ::testing::ValuesIn(AllMonoRows()),
                         [](const ::testing::TestParamInfo<MonoRow>& i) { return Name(i.param); });

}  // namespace
