// The weave engine alone: rasters per second for an A4 page (8.27 x 11.69 inch) of halftoned CMYK
// rasters through ZbInit2, ZbWrite and the flush, with a send function that only counts bytes; the
// framework engine, plugin_b's and plugin_i's revisions of it on the same print mode, and plugin_c's
// segmented engine.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "plugin_a.h"
#include "plugin_i_mode_tables.h"
#include "seg_modes.h"
#include "seg_weave.h"
#include "weave_rev.h"
#include "weave_sets.h"
#include "zebrin.h"

namespace {

int CountBytes(char*, unsigned length, int, void* context) {
  *static_cast<uint64_t*>(context) += length;
  return 1;
}

// Four planes of 64 rasters of random halftoned rows, repeated down the page.
std::vector<std::vector<uint8_t>> PagePlanes(uint32_t rowBytes) {
  std::vector<std::vector<uint8_t>> planes(4, std::vector<uint8_t>(static_cast<size_t>(rowBytes) * 64));
  std::mt19937 rng(1);
  for (auto& p : planes)
    for (auto& b : p) b = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : 0);
  return planes;
}

// Writes the A4 page raster by raster through `write` and flushes; false on a failure. With `blackRuns`
// every other run of 400 rasters has black only (the caller's planes are C, M, Y, K).
template <typename Write>
bool WriteA4(const std::vector<std::vector<uint8_t>>& planes, uint32_t rowBytes, int rasters, Write write,
             bool blackRuns = false) {
  tagInputRaster in{};
  in.rasterBytes = rowBytes;
  in.count = 1;
  std::vector<uint8_t> blank(rowBytes, 0);
  for (int y = 0; y < rasters; ++y) {
    for (int p = 0; p < 4; ++p)
      in.plane[p] = const_cast<uint8_t*>(planes[static_cast<size_t>(p)].data()) + static_cast<size_t>(y % 64) * rowBytes;
    if (blackRuns && (y / 400) % 2 == 1)
      for (int p = 0; p < 3; ++p) in.plane[p] = blank.data();
    in.raster = y;
    if (!write(&in, 0)) return false;
  }
  tagInputRaster end{};
  end.raster = rasters;
  return write(&end, 1) != 0;
}

// Resolutions the engine takes for a 720 x 720 page; plugin_a's tables carry 720 x 720 as their finest.
// The 1440 and 2880 x 720 cases run the same rows two and four times as wide (the engine's work per
// raster grows with the row), on a table set that lets the row select the 720 x 720 print mode (two
// passes, two sub-passes); the revision reads it from a print-index row of its own layout.
enum class Engine { kFramework, kRevision, kPluginI, kPluginIOwn };

// Passes that plugin_i's revision printed with its second set, for the benchmark to show that its
// black-only runs switched.
int64_t setOnePasses = 0;
int ReadCountingSetOne(UNI_ZB_GLOBAL* g) {
  setOnePasses += plugin_i::Sets(g)->active == 1;
  return plugin_i::kWeaveOps.read(g);
}
const ZB_OPS& PluginIOpsCounting() {
  static const ZB_OPS ops = [] {
    ZB_OPS o = plugin_i::kWeaveOps;
    o.read = ReadCountingSetOne;
    return o;
  }();
  return ops;
}

void PrintA4(benchmark::State& state, uint16_t hRes, Engine engine, bool blackRuns = false) {
  const bool revision = engine == Engine::kRevision;
  const uint16_t vRes = 720;
  const int width = static_cast<int>(8.27 * hRes);
  const uint32_t rowBytes = static_cast<uint32_t>(width * 2 / 8);  // two bits per dot
  const int rasters = static_cast<int>(11.69 * vRes);
  const std::vector<std::vector<uint8_t>> planes = PagePlanes(rowBytes);

  // plugin_a's tables, with the 720 x 720 colour row also answering for 1440 x 720.
  std::vector<RESOURCE_ENTRY> entries(plugin_a::weave_table_entries,
                                      plugin_a::weave_table_entries + plugin_a::kWeaveTableCount);
  std::vector<int16_t> index;
  std::vector<int16_t> modes;
  const int16_t h = static_cast<int16_t>(hRes);
  const std::vector<int16_t> revIndex = {1, 0, h, 720, 1, -1, 74, -1, 2, 120, -1002, 1, -1, 0};
  const std::vector<int16_t> revDriver = {5, -3, 141, 0, 0, 1};
  for (auto& e : entries) {
    if (e.id == 1102 && revision) {
      e.data = revIndex.data();
      e.size = static_cast<uint32_t>(revIndex.size() * 2);
    } else if (e.id == 1102) {
      const auto* w = static_cast<const int16_t*>(e.data);
      index.assign(w, w + e.size / 2);
      index[1 + 13 * 3 + 1] = static_cast<int16_t>(hRes);
      e.data = index.data();
    } else if (e.id == 1001 && revision) {
      e.data = revDriver.data();
      e.size = static_cast<uint32_t>(revDriver.size() * 2);
    } else if (e.id == 1 && engine == Engine::kPluginI) {
      // Rows of 13 words, each naming itself as its second set.
      const auto* w = static_cast<const int16_t*>(e.data);
      const int W = w[0];
      const int rows = static_cast<int>(e.size / 2 - 1) / W;
      modes.assign(1, 13);
      for (int r = 0; r < rows; ++r) {
        modes.insert(modes.end(), w + 1 + W * r, w + 1 + W * r + 12);
        modes.push_back(static_cast<int16_t>(r));
      }
      e.data = modes.data();
      e.size = static_cast<uint32_t>(modes.size() * 2);
    }
  }
  // plugin_i's own tables: its two-pass colour weave, split bands of its second set.
  if (engine == Engine::kPluginIOwn)
    entries.assign(plugin_i::weave_table_entries, plugin_i::weave_table_entries + plugin_i::kWeaveTableCount);
  ModelProfile profile{};
  profile.weaveTables = {entries.data(), static_cast<int>(entries.size())};
  uint64_t sent = 0;
  ZB_HOST_REC host{};
  host.sendContext = &sent;
  host.sendFunction = CountBytes;
  host.profile = &profile;
  setOnePasses = 0;

  for (auto _ : state) {
    UNI_ZB_GLOBAL* g = nullptr;
    const ZB_OPS* ops = revision                      ? &plugin_b::kWeaveOps
                        : engine == Engine::kPluginI ? &plugin_i::kWeaveOps
                        : engine == Engine::kPluginIOwn ? &PluginIOpsCounting()
                                                        : nullptr;
    if (!ZbInit2Ops(ops, &g, ZB_COLOR_CMYK, hRes, vRes, 0,
                    ZB_OPT_WEAVE | ZB_OPT_DEFAULT_THRESHOLD | ZB_OPT_TWO_BITS, 0, rowBytes, rasters, &host, nullptr)) {
      state.SkipWithError("set-up refused");
      return;
    }
    if (!WriteA4(
            planes, rowBytes, rasters, [g](tagInputRaster* in, int flush) { return ZbWrite(g, in, flush, 1, flush); },
            blackRuns))
      state.SkipWithError("page failed");
    ZbEnd(g);
  }
  state.SetItemsProcessed(state.iterations() * rasters);
  state.counters["bytes_per_page"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
  if (engine == Engine::kPluginIOwn)
    state.counters["set1_passes_per_page"] =
        static_cast<double>(setOnePasses) / static_cast<double>(state.iterations());
}

// plugin_c's segmented engine on its own generated weave tables (plugin_a's dot-mask tables): four
// passes of four sub-passes at 1440 x 720 and eight at 2880 x 720, two bits a dot.
void PrintA4Segmented(benchmark::State& state, uint16_t hRes, int32_t paper) {
  const uint16_t vRes = 720;
  const int width = static_cast<int>(8.27 * hRes);
  const uint32_t rowBytes = static_cast<uint32_t>(width * 2 / 8);
  const int rasters = static_cast<int>(11.69 * vRes);
  const std::vector<std::vector<uint8_t>> planes = PagePlanes(rowBytes);
  std::vector<modegen::Table> weave;
  std::string error;
  if (!segmodes::Build(*segmodes::FindSegModel("plugin_c"), weave, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<RESOURCE_ENTRY> entries;
  for (const modegen::Table& t : weave)
    entries.push_back(RESOURCE_ENTRY{t.id, t.words.data(), static_cast<uint32_t>(t.words.size() * 2)});
  for (int i = 0; i < plugin_a::kWeaveTableCount; ++i) {
    const RESOURCE_ENTRY& e = plugin_a::weave_table_entries[i];
    if (e.id == 103 || e.id == 104) entries.push_back(e);
  }
  ModelProfile profile{};
  profile.weaveTables = {entries.data(), static_cast<int>(entries.size())};
  uint64_t sent = 0;
  ZB_HOST_REC host{};
  host.sendContext = &sent;
  host.sendFunction = CountBytes;
  host.profile = &profile;
  for (auto _ : state) {
    plugin_c::UNI_ZB_GLOBAL* g = nullptr;
    if (!plugin_c::ZbInit2(&g, ZB_COLOR_CMYK, hRes, vRes, paper, ZB_OPT_WEAVE | ZB_OPT_DEFAULT_THRESHOLD | ZB_OPT_TWO_BITS,
                           0, rowBytes, rasters, &host, nullptr)) {
      state.SkipWithError("set-up refused");
      return;
    }
    if (!WriteA4(planes, rowBytes, rasters,
                 [g](tagInputRaster* in, int flush) { return plugin_c::ZbWrite(g, in, flush, 1, flush); }))
      state.SkipWithError("page failed");
    plugin_c::ZbEnd(g);
  }
  state.SetItemsProcessed(state.iterations() * rasters);
  state.counters["bytes_per_page"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
}

void BM_A4_720x720(benchmark::State& state) { PrintA4(state, 720, Engine::kFramework); }
void BM_A4_720x720_Runs(benchmark::State& state) { PrintA4(state, 720, Engine::kFramework, true); }
// plugin_i's revision with a second parameter set, on the same page and on pages of alternating
// black-only and colour runs.
void BM_A4_720x720_PluginI(benchmark::State& state) { PrintA4(state, 720, Engine::kPluginI); }
void BM_A4_720x720_PluginI_Runs(benchmark::State& state) { PrintA4(state, 720, Engine::kPluginI, true); }
// The same on plugin_i's own tables, as its plug-in prints: the runs' passes go to the second set.
void BM_A4_720x720_PluginIOwn(benchmark::State& state) { PrintA4(state, 720, Engine::kPluginIOwn); }
void BM_A4_720x720_PluginIOwn_Runs(benchmark::State& state) { PrintA4(state, 720, Engine::kPluginIOwn, true); }
void BM_A4_1440x720_Segmented4(benchmark::State& state) { PrintA4Segmented(state, 1440, 2); }
void BM_A4_2880x720_Segmented8(benchmark::State& state) { PrintA4Segmented(state, 2880, 3); }
void BM_A4_1440x720(benchmark::State& state) { PrintA4(state, 1440, Engine::kFramework); }
void BM_A4_1440x720_Revision(benchmark::State& state) { PrintA4(state, 1440, Engine::kRevision); }
void BM_A4_2880x720_Revision(benchmark::State& state) { PrintA4(state, 2880, Engine::kRevision); }

}  // namespace

BENCHMARK(BM_A4_720x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4_720x720_Runs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4_720x720_PluginI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4_720x720_PluginI_Runs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4_720x720_PluginIOwn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4_720x720_PluginIOwn_Runs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4_1440x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4_1440x720_Revision)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4_2880x720_Revision)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4_1440x720_Segmented4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4_2880x720_Segmented8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
