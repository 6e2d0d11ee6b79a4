// plugin_i's weave through the engine's interface on plugin_a's weave tables, their print-mode rows
// widened to plugin_i's 13 words: pages of random rasters read back from the stream by the printer-stream
// decoder give exactly the planes written and every store slot freed; a second set that a split band
// cannot divide fails the set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "page_check.h"
#include "weave_sets.h"

namespace {

constexpr int kModeTable = 1;
constexpr int kCmdTable = 1014;

// plugin_a's tables with every print-mode row naming `second(row)` as its second set.
TestTables WidenedTables(int (*second)(int row)) {
  TestTables t;
  const std::vector<int16_t> old = t.Copy(kModeTable);
  const int W = old[0];
  const int rows = (static_cast<int>(old.size()) - 1) / W;
  std::vector<int16_t> w{13};
  for (int r = 0; r < rows; ++r) {
    w.insert(w.end(), old.begin() + 1 + W * r, old.begin() + 1 + W * r + 12);
    w.push_back(static_cast<int16_t>(second(r)));
  }
  t.Set(kModeTable, w);
  return t;
}

// The page of print-index row x of table `id` (1101 mono, 1102 colour).
PageSpec SpecOfRow(int id, const int16_t* x) {
  PageSpec s;
  s.pageLength = 420;
  s.colorDef = id == 1101 ? ZB_COLOR_MONO : ZB_COLOR_CMYK;
  s.paper = x[0];
  s.hRes = static_cast<uint16_t>(x[1]);
  s.vRes = static_cast<uint16_t>(x[2]);
  s.option = ZB_OPT_DEFAULT_THRESHOLD | (x[3] == 1 ? uint32_t{ZB_OPT_WEAVE} : 0u) |
             (x[7] == 2 ? uint32_t{ZB_OPT_TWO_BITS} : 0u);
  return s;
}

int NoSecond(int) { return -1; }
int Itself(int row) { return row; }

// Tops of the heads the engine prepared, for the tests that follow the head.
std::vector<int32_t>* g_tops = nullptr;

HEAD_REC* CurrentHeadWatched(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  HEAD_REC* h = plugin_i::kWeaveOps.currentHead(g, head);
  if (h && g_tops) g_tops->push_back(h->top);
  return h;
}

int ReadWatched(UNI_ZB_GLOBAL* g) {
  const int r = plugin_i::kWeaveOps.read(g);
  WatchPageEnd(g, r);
  return r;
}

const ZB_OPS& Watched() {
  static const ZB_OPS ops = [] {
    ZB_OPS o = plugin_i::kWeaveOps;
    o.read = ReadWatched;
    o.currentHead = CurrentHeadWatched;
    return o;
  }();
  return ops;
}

TEST(PluginIWeave, EveryIndexRowRoundTrips) {
  for (auto second : {NoSecond, Itself}) {
    TestTables tables = WidenedTables(second);
    for (int id : {1101, 1102}) {
      const std::vector<int16_t> rows = tables.Copy(id);
      for (int r = 0; r < rows[0]; ++r) {
        const int16_t* x = &rows[1 + 13 * r];
        const PageSpec s = SpecOfRow(id, x);
        std::ostringstream name;
        name << id << " row " << r << (second == Itself ? " with" : " without") << " a second set";
        TestHost th(&tables.profile);
        UNI_ZB_GLOBAL* g = Open(s, &th.host, &Watched());
        ASSERT_NE(nullptr, g) << name.str();
        const plugin_i::WeaveSets& w = *plugin_i::Sets(g);
        EXPECT_EQ(second == Itself, plugin_i::HasSecondSet(w)) << name.str();
        // Set 1 has a head of its own, of its own nozzles.
        if (plugin_i::HasSecondSet(w)) {
          ASSERT_NE(nullptr, w.head[1]) << name.str();
          EXPECT_NE(w.head[0], w.head[1]) << name.str();
          EXPECT_EQ(w.set[1].nozzleBlock + w.set[1].overlapNozzles + w.set[1].followNozzles, w.head[1]->count);
          // A set 1 of set 0's row starts its middle where set 0 does.
          EXPECT_EQ(g->middle.startRaster, w.middle[1].startRaster) << name.str();
        }
        // The store: one band of the set without a second set; with one, the look-ahead of three band
        // heights and the band itself, so that a pending switch never stalls the search for a record.
        const int32_t nozzles = g->init.nozzleTotal > 0 ? g->init.nozzleTotal : g->head->count;
        const uint32_t band = static_cast<uint32_t>(nozzles * g->init.interval);
        EXPECT_EQ(plugin_i::HasSecondSet(w) ? 4 * band : band, g->indexCount) << name.str();
        const Rasters rasters = RandomRasters(s, static_cast<uint32_t>(id + r));
        const prtdecode::Geometry geo = GeometryOf(g);
        ASSERT_TRUE(WritePage(g, s, rasters)) << name.str() << ": status " << g->status.error;
        const auto failures = CheckPage(th.capture.bytes, geo, s, rasters);
        EXPECT_TRUE(failures.empty()) << name.str() << ": " << failures.size() << " failures, first: "
                                      << (failures.empty() ? std::string() : failures.front());
        EXPECT_EQ(0, th.capture.heldAtPageEnd) << name.str();
        ZbEnd(g);
      }
    }
  }
}

// Block mode (driver item 4 = 1, one plane, no weave): pages with blank stretches print exactly, every
// band starting on a raster with data; without the item some band starts on a blank raster.
TEST(PluginIWeave, BlockModeStartsBandsOnData) {
  TestTables tables = WidenedTables(NoSecond);
  std::vector<int16_t> drv = tables.Copy(1001);
  while (drv[0] < 5) {
    drv.push_back(-1);
    ++drv[0];
  }
  const std::vector<int16_t> rows = tables.Copy(1101);
  int tried = 0;
  for (int16_t item : {0, 1}) {
    drv[1 + 4] = item;
    tables.Set(1001, drv);
    for (int r = 0; r < rows[0]; ++r) {
      const int16_t* x = &rows[1 + 13 * r];
      if (x[3] == 1) continue;  // woven
      const PageSpec s = SpecOfRow(1101, x);
      Rasters rasters = RandomRasters(s, static_cast<uint32_t>(r));
      std::vector<bool> data(rasters.size(), true);
      for (size_t i = 0; i < rasters.size(); ++i) {
        if ((i >= 3 && i < 70) || (i >= 101 && i < 190) || i % 7 == 0) {
          for (auto& plane : rasters[i]) std::fill(plane.begin(), plane.end(), 0);
          data[i] = false;
        }
      }
      const std::string name = "row " + std::to_string(r) + " item " + std::to_string(item);
      TestHost th(&tables.profile);
      std::vector<int32_t> tops;
      g_tops = &tops;
      UNI_ZB_GLOBAL* g = Open(s, &th.host, &Watched());
      ASSERT_NE(nullptr, g) << name;
      EXPECT_EQ(item, plugin_i::Sets(g)->blockMode) << name;
      const prtdecode::Geometry geo = GeometryOf(g);
      ASSERT_TRUE(WritePage(g, s, rasters)) << name << ": status " << g->status.error;
      g_tops = nullptr;
      const auto failures = CheckPage(th.capture.bytes, geo, s, rasters);
      EXPECT_TRUE(failures.empty()) << name << ": " << (failures.empty() ? std::string() : failures.front());
      EXPECT_EQ(0, th.capture.heldAtPageEnd) << name;
      bool onBlank = false;
      for (int32_t t : tops) onBlank = onBlank || t < 0 || t >= static_cast<int32_t>(data.size()) || !data[static_cast<size_t>(t)];
      EXPECT_EQ(item == 0, onBlank) << name;
      ZbEnd(g);
      ++tried;
    }
  }
  EXPECT_GT(tried, 0);
}

// Left margins of every dot of set 0's mask period (8 x bits per dot x maskCount) and one large margin
// land exactly on every print-index row: the caller's column 0 is read back at the margin asked for.
TEST(PluginIWeave, LeftMarginsLandExactly) {
  TestTables tables = WidenedTables(Itself);
  int carried = 0;
  for (int id : {1101, 1102}) {
    const std::vector<int16_t> rows = tables.Copy(id);
    for (int r = 0; r < rows[0]; ++r) {
      const int16_t* x = &rows[1 + 13 * r];
      PageSpec s = SpecOfRow(id, x);
      s.rowBytes = 8;
      TestHost probe(&tables.profile);
      UNI_ZB_GLOBAL* g = Open(s, &probe.host, &Watched());
      ASSERT_NE(nullptr, g) << id << " row " << r;
      const uint32_t period = 8u * static_cast<uint32_t>(g->init.bitsPerDot * g->zbData.maskCount);
      ZbEnd(g);
      std::vector<uint32_t> margins;
      for (uint32_t m = 0; m < period; ++m) margins.push_back(m);
      margins.push_back(1001);
      for (uint32_t left : margins) {
        s.leftOffset = left;
        const std::string name = std::to_string(id) + " row " + std::to_string(r) + " left " + std::to_string(left);
        TestHost th(&tables.profile);
        g = Open(s, &th.host, &Watched());
        ASSERT_NE(nullptr, g) << name;
        carried += plugin_i::Sets(g)->leftRemainder != 0;
        prtdecode::Geometry geo = GeometryOf(g);
        if (g->setting.trimLeft) geo.leftOffset = static_cast<long>(left);
        const Rasters rasters = RandomRasters(s, left);
        ASSERT_TRUE(WritePage(g, s, rasters)) << name << ": status " << g->status.error;
        const auto failures = CheckPage(th.capture.bytes, geo, s, rasters);
        EXPECT_TRUE(failures.empty()) << name << ": " << (failures.empty() ? std::string() : failures.front());
        EXPECT_EQ(0, th.capture.heldAtPageEnd) << name;
        ZbEnd(g);
      }
    }
  }
  EXPECT_GT(carried, 0);  // the rows carried odd dots somewhere
}

// A split band sends a third of set 1's rows (N + O + F + extra) a sub-band: a total that is not a
// multiple of 3 fails the set-up in split mode alone.
TEST(PluginIWeave, SplitBandsNeedSetOneRowsInThrees) {
  TestTables tables = WidenedTables(Itself);
  std::vector<int16_t> cmd = tables.Copy(kCmdTable);
  ASSERT_GT(cmd[0], 3);
  const std::vector<int16_t> modes = tables.Copy(kModeTable);
  PageSpec s;  // CMYK, 720 x 720, woven
  std::vector<int> refused;
  for (int16_t extra : {0, 1, 2}) {
    std::vector<int16_t> m = modes;
    for (size_t at = 1; at + 13 <= m.size(); at += 13) m[at + 3] = static_cast<int16_t>(m[at + 3] + extra);
    tables.Set(kModeTable, m);
    int rows = -1;
    for (int item3 : {0, 1, 2}) {
      cmd[1 + 3] = static_cast<int16_t>(item3);
      tables.Set(kCmdTable, cmd);
      TestHost th(&tables.profile);
      UNI_ZB_GLOBAL* g = Open(s, &th.host, &Watched());
      if (item3 == 0) {
        ASSERT_NE(nullptr, g) << "extra " << extra;
        const ZB_DATA_REC& d = plugin_i::Sets(g)->set[1];
        rows = d.nozzleBlock + d.overlapNozzles + d.followNozzles + d.extraNozzles;
      }
      EXPECT_EQ(item3 == 2 && rows % 3 != 0, g == nullptr) << "item 3 " << item3 << " rows " << rows;
      if (g) ZbEnd(g);
    }
    if (rows % 3 != 0) refused.push_back(extra);
  }
  EXPECT_EQ(2u, refused.size());  // two of three consecutive totals are not multiples of 3
}

}  // namespace
