// plugin_i's weave through the engine's interface on plugin_a's weave tables, their print-mode rows
// widened to plugin_i's 13 words: pages of random rasters read back from the stream by the printer-stream
// decoder give exactly the planes written and every store slot freed; a second set that a split band
// cannot divide fails the set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "page_check.h"
#include "cmd_tables.h"
#include "plugin_i.h"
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
             (x[3] == 2 ? uint32_t{ZB_OPT_WEAVE_SECOND} : 0u) | (x[7] == 2 ? uint32_t{ZB_OPT_TWO_BITS} : 0u);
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

// Bands that set 1 printed, counted when a test gives the capture to watch.
struct SetOneWatch {
  const Capture* capture = nullptr;
  int bands = 0;
};
SetOneWatch* g_setOne = nullptr;

int ReadWatched(UNI_ZB_GLOBAL* g) {
  const bool setOne = plugin_i::Sets(g)->active == 1;
  const size_t sent = g_setOne ? g_setOne->capture->bytes.size() : 0;
  const int r = plugin_i::kWeaveOps.read(g);
  if (g_setOne && setOne && g_setOne->capture->bytes.size() > sent) ++g_setOne->bands;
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
// land exactly: the caller's column 0 is read back at the margin asked for. On plugin_a's widened tables
// every print-index row; on plugin_i's own one row of each grid, dot depth and weave selection (rows
// differing in paper alone align alike), its 1440 and 2880 dpi grids with their wider mask periods among
// them. Returns how many pages carried a remainder in the stored rows.
int LandLeftMargins(const TestTables& tables, bool onePerGrid) {
  int carried = 0;
  std::set<std::vector<int16_t>> grids;
  for (int id : {1101, 1102}) {
    const std::vector<int16_t> rows = tables.Copy(id);
    for (int r = 0; r < rows[0]; ++r) {
      const int16_t* x = &rows[1 + 13 * r];
      if (onePerGrid && !grids.insert({static_cast<int16_t>(id), x[1], x[2], x[3], x[7]}).second) continue;
      PageSpec s = SpecOfRow(id, x);
      s.rowBytes = 8;
      TestHost probe(&tables.profile);
      UNI_ZB_GLOBAL* g = Open(s, &probe.host, &Watched());
      EXPECT_NE(nullptr, g) << id << " row " << r;
      if (!g) continue;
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
        EXPECT_NE(nullptr, g) << name;
        if (!g) continue;
        carried += plugin_i::Sets(g)->leftRemainder != 0;
        prtdecode::Geometry geo = GeometryOf(g);
        if (g->setting.trimLeft) geo.leftOffset = static_cast<long>(left);
        const Rasters rasters = RandomRasters(s, left);
        EXPECT_TRUE(WritePage(g, s, rasters)) << name << ": status " << g->status.error;
        const auto failures = CheckPage(th.capture.bytes, geo, s, rasters);
        EXPECT_TRUE(failures.empty()) << name << ": " << (failures.empty() ? std::string() : failures.front());
        EXPECT_EQ(0, th.capture.heldAtPageEnd) << name;
        ZbEnd(g);
      }
    }
  }
  return carried;
}

TEST(PluginIWeave, LeftMarginsLandExactly) {
  EXPECT_GT(LandLeftMargins(WidenedTables(Itself), false), 0);  // the rows carried odd dots somewhere
}

// Random colour rasters with the further planes of some stretches cleared: `kinds` gives, run by run, 'k'
// for black only or 'c' for colour, each run `run` rasters long.
// The caller gives four-colour planes as C, M, Y, K and six-colour ones with K fourth too.
Rasters RunPage(const PageSpec& s, const std::string& kinds, int run, uint32_t seed) {
  const size_t black = s.colorDef == ZB_COLOR_CMYK || s.colorDef == ZB_COLOR_SIX ? 3 : 0;
  Rasters r = RandomRasters(s, seed);
  for (size_t i = 0; i < r.size(); ++i) {
    const size_t k = i / static_cast<size_t>(run);
    if (k >= kinds.size() || kinds[k] != 'k') continue;
    for (size_t p = 0; p < r[i].size(); ++p)
      if (p != black) std::fill(r[i][p].begin(), r[i][p].end(), 0);
  }
  return r;
}

// Pages alternating black-only and colour runs, all black, all colour and ending inside a black run,
// with a second set and command item 3 of 0 and 1 (one-head and two-head raster headers): the stream
// decodes to exactly the planes written, every record freed.
TEST(PluginIWeave, RunPagesRoundTrip) {
  TestTables tables = WidenedTables(Itself);
  std::vector<int16_t> cmd = tables.Copy(kCmdTable);
  const std::vector<int16_t> rows = tables.Copy(1102);
  const char* pages[] = {"ckckckckck", "kkkkkkkkkk", "cccccccccc", "cckkkkkkkk"};
  for (int16_t item3 : {0, 1}) {
    cmd[1 + 3] = item3;
    tables.Set(kCmdTable, cmd);
    for (int r = 0; r < rows[0]; ++r) {
      const PageSpec s = SpecOfRow(1102, &rows[1 + 13 * r]);
      for (const char* kinds : pages) {
        const std::string name = "row " + std::to_string(r) + " item 3 " + std::to_string(item3) + " " + kinds;
        TestHost th(&tables.profile);
        UNI_ZB_GLOBAL* g = Open(s, &th.host, &Watched());
        ASSERT_NE(nullptr, g) << name;
        const prtdecode::Geometry geo = GeometryOf(g);
        const Rasters rasters = RunPage(s, kinds, s.pageLength / 10 + 1, static_cast<uint32_t>(r));
        ASSERT_TRUE(WritePage(g, s, rasters)) << name << ": status " << g->status.error;
        const auto failures = CheckPage(th.capture.bytes, geo, s, rasters);
        EXPECT_TRUE(failures.empty()) << name << ": " << failures.size() << " failures, first: "
                                      << (failures.empty() ? std::string() : failures.front());
        EXPECT_EQ(0, th.capture.heldAtPageEnd) << name;
        ZbEnd(g);
      }
    }
  }
}

// The two-head raster headers of a band (ESC i): colour byte and row count of each.
std::vector<std::pair<int, int>> RasterHeaders(const std::vector<uint8_t>& b) {
  std::vector<std::pair<int, int>> out;
  for (size_t i = 0; i + 9 <= b.size(); ++i)
    if (b[i] == 0x1B && b[i + 1] == 0x69) out.emplace_back(b[i + 2], b[i + 7] | (b[i + 8] << 8));
  return out;
}

// One band of solid rasters from set 1's head with command item 3 = 2: a four-plane job sends the black
// head as three sub-bands of a third of set 1's rows, colour bytes 06, 05, 00, and no other plane; a
// one-plane job sends one band.
TEST(PluginIWeave, SplitBandsOfSetOne) {
  TestTables tables = WidenedTables(Itself);
  std::vector<int16_t> cmd = tables.Copy(kCmdTable);
  cmd[1 + 3] = 2;
  tables.Set(kCmdTable, cmd);
  // Extra rows bring every row's N + O + F + extra to a multiple of 3.
  std::vector<int16_t> modes = tables.Copy(kModeTable);
  for (size_t at = 1; at + 13 <= modes.size(); at += 13)
    modes[at + 3] = static_cast<int16_t>(modes[at + 3] + (3 - (modes[at] + modes[at + 1] + modes[at + 2] + modes[at + 3]) % 3) % 3);
  tables.Set(kModeTable, modes);
  int split = 0;
  for (TAG_COLOR_DEF colour : {ZB_COLOR_CMYK, ZB_COLOR_MONO}) {
    PageSpec s;
    s.colorDef = colour;
    TestHost th(&tables.profile);
    UNI_ZB_GLOBAL* g = Open(s, &th.host, &Watched());
    ASSERT_NE(nullptr, g);
    plugin_i::WeaveSets* w = plugin_i::Sets(g);
    std::vector<uint8_t> row(s.rowBytes, 0xFF);
    tagInputRaster in{};
    for (int p = 0; p < g->init.planes; ++p) in.plane[p] = row.data();
    in.rasterBytes = s.rowBytes;
    in.count = 1;
    for (int32_t r = 0; r < 40; ++r) {
      in.raster = r;
      ASSERT_TRUE(ZbWrite(g, &in, 0, 1, 0));
    }
    th.capture.bytes.clear();
    plugin_i::ActivateSet(g, w, 1);
    g->status.passCounter = g->header.passCount - 1;  // the next pass is set 1's first middle pass
    g->status.phase = ZB_PHASE_HEADER;
    g->setting.endOfPage = 1;  // the rasters written are all the page has
    HEAD_REC* head = nullptr;
    for (int k = 0; k < 8 && (!head || head->blank || th.capture.bytes.empty()); ++k) {
      ASSERT_EQ(1, g->ops->nextHead(g));
      head = g->head;
      ASSERT_NE(nullptr, plugin_i::CurrentHead(g, head));
      ASSERT_EQ(1, ZbCheckHeadPlanes(g, head, 1));
      ASSERT_EQ(1, plugin_i::SendBand(g, head)) << g->status.error;
    }
    const ZB_DATA_REC& d = w->set[1];
    const int rows = d.nozzleBlock + d.overlapNozzles + d.followNozzles + d.extraNozzles;
    const auto headers = RasterHeaders(th.capture.bytes);
    if (colour == ZB_COLOR_MONO) {
      EXPECT_EQ((std::vector<std::pair<int, int>>{{0x00, rows}}), headers);
    } else {
      EXPECT_EQ((std::vector<std::pair<int, int>>{{0x06, rows / 3}, {0x05, rows / 3}, {0x00, rows / 3}}), headers);
      ++split;
    }
    // The header refuses (status 7) a width of 0 or above 65535 (data bytes / maskCount), or no rows.
    const uint32_t P = static_cast<uint32_t>(ZbMaskCount(g));
    const struct {
      uint32_t len;
      uint16_t rows;
      int ok;
    } limits[] = {{0, 5, 0}, {P * 65535, 5, 1}, {P * 65536, 5, 0}, {P, 0, 0}};
    for (const auto& c : limits) {
      g->status.error = 0;
      EXPECT_EQ(c.ok, SendRasterHeader2(g, c.len, 0x06, c.rows)) << c.len << " " << c.rows;
      EXPECT_EQ(c.ok ? 0 : int{ZB_ERR_COMMAND}, g->status.error) << c.len << " " << c.rows;
    }
    ZbEnd(g);
  }
  EXPECT_EQ(1, split);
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

TEST(PluginIWeave, GeneratedTablesLandLeftMargins) {
  const TestTables tables(plugin_i::weave_table_entries, plugin_i::kWeaveTableCount);
  EXPECT_GT(LandLeftMargins(tables, true), 0);
}

// The rows of command table `id`, each as its key values followed by its output values, and the output
// ids.
struct CmdRows {
  int keys = 0;
  std::vector<int> outIds;
  std::vector<std::vector<int16_t>> rows;
  explicit CmdRows(int id) {
    const plugin_i::CMD_TABLE t = plugin_i::FindCmdTable(id);
    if (!t.words) return;
    const int r = t.words[2], v = t.words[4];
    keys = t.words[3];
    outIds.assign(t.words + 5 + keys, t.words + 5 + keys + v);
    for (int i = 0; i < r; ++i) {
      const int16_t* row = t.words + 5 + keys + v + i * (keys + v);
      rows.emplace_back(row, row + keys + v);
    }
  }
  // Output `out` of row i.
  int16_t Out(size_t i, int out) const {
    const auto at = std::find(outIds.begin(), outIds.end(), out);
    return at == outIds.end() ? int16_t{-1} : rows[i][static_cast<size_t>(keys + (at - outIds.begin()))];
  }
};

// The values of output 10001 (the weave paper type) over the rows of command table 20001.
std::set<int16_t> WeavePaperTypes() {
  const CmdRows t(20001);
  std::set<int16_t> out;
  for (size_t r = 0; r < t.rows.size(); ++r) out.insert(t.Out(r, 10001));
  return out;
}

// Every row of the mode-word tables (20501 colour, 20521 mono; keys media, grid, weave, bits) finds the
// print-index row of its paper type (20001's output 10001 for the media), grid, weave selection and
// bits in the generated tables, and the two give one top offset (the mode words' output 11010): the
// weave places the page where the printer's top adjust says it starts.
TEST(PluginIWeave, GeneratedTopOffsetsAreTheModeWordsTopAdjust) {
  const TestTables tables(plugin_i::weave_table_entries, plugin_i::kWeaveTableCount);
  const CmdRows media(20001);
  ASSERT_FALSE(media.rows.empty());
  int matched = 0;
  std::vector<std::string> unreached;
  for (const auto& [cmd, index] : {std::pair<int, int>{20501, 1102}, {20521, 1101}}) {
    const CmdRows modes(cmd);
    ASSERT_EQ(6, modes.keys) << cmd;
    const std::vector<int16_t> rows = tables.Copy(index);
    for (size_t i = 0; i < modes.rows.size(); ++i) {
      const std::vector<int16_t>& k = modes.rows[i];  // media, h, v, weave, -, bits
      int16_t paper = -1;
      for (size_t m = 0; m < media.rows.size(); ++m)
        if (media.rows[m][0] == k[0]) paper = media.Out(m, 10001);
      const std::string name = std::to_string(cmd) + " row " + std::to_string(i);
      ASSERT_NE(-1, paper) << name;
      const int16_t* found = nullptr;
      bool reached = false;  // a print-mode row prints the media at this grid and depth
      for (int r = 0; r < rows[0] && !found; ++r) {
        const int16_t* x = &rows[1 + 13 * r];
        if (x[0] != paper || x[1] != k[1] || x[2] != k[2] || x[7] != k[5]) continue;
        reached = true;
        if (x[3] == k[3]) found = x;
      }
      if (!reached) {
        unreached.push_back(name);
        continue;
      }
      ASSERT_NE(nullptr, found) << name;
      EXPECT_EQ(modes.Out(i, 11010), found[12]) << name;
      ++matched;
    }
  }
  EXPECT_EQ(68, matched);
  // The rows no print-mode row reaches: super fine and archival matte paper at 2880 x 720.
  EXPECT_EQ((std::vector<std::string>{"20501 row 16", "20501 row 28", "20521 row 16", "20521 row 28"}), unreached);
}

// plugin_i's own tables, with each raster-header form of command item 3: every print-index row, with
// mode select 0 and 1, opens with the top offset its row gives (an inch on colour pages, 42/360 inch on
// woven mono pages, none on unwoven mono pages) and a first head position the top offset reaches, a
// second set on every woven colour row (whose rows a split band divides in three) and none elsewhere,
// an interval of 1 to 8; and a page of random rasters reads back exactly. The one-head raster header
// (item 3 = 0) gives a pass's dot pitch in whole 1/3600 inch: where the grid's (with the pass's mask
// period) is no whole number of them, the page fails at its first band with status 7 instead of
// printing at another pitch.
TEST(PluginIWeave, GeneratedTablesPrintEveryIndexRow) {
  int refusedPitch = 0;
  for (int16_t header : {0, 1, 2}) {
    TestTables tables(plugin_i::weave_table_entries, plugin_i::kWeaveTableCount);
    std::vector<int16_t> cmd = tables.Copy(kCmdTable);
    ASSERT_GE(cmd[0], 4);
    cmd[1 + 3] = header;
    tables.Set(kCmdTable, cmd);
    std::set<int16_t> papers;
    for (int id : {1101, 1102}) {
      const std::vector<int16_t> rows = tables.Copy(id);
      ASSERT_GT(rows[0], 0);
      for (int r = 0; r < rows[0]; ++r) {
        const int16_t* x = &rows[1 + 13 * r];
        papers.insert(x[0]);
        for (bool select : {false, true}) {
          PageSpec s = SpecOfRow(id, x);
          if (select) s.option |= ZB_OPT_MODE_SELECT;
          const std::string name = std::to_string(id) + " row " + std::to_string(r) + " header " +
                                   std::to_string(header) + (select ? " select 1" : " select 0");
          TestHost th(&tables.profile);
          std::vector<int32_t> tops;
          g_tops = &tops;
          UNI_ZB_GLOBAL* g = Open(s, &th.host, &Watched());
          ASSERT_NE(nullptr, g) << name;
          const plugin_i::WeaveSets& w = *plugin_i::Sets(g);
          const bool colour = id == 1102, woven = x[3] == 1;
          EXPECT_EQ(colour && woven, plugin_i::HasSecondSet(w)) << name;
          if (plugin_i::HasSecondSet(w)) {
            const ZB_DATA_REC& d = w.set[1];
            EXPECT_EQ(0, (d.nozzleBlock + d.overlapNozzles + d.followNozzles + d.extraNozzles) % 3) << name;
          }
          const int32_t top = colour ? s.vRes : woven ? 42 * s.vRes / 360 : 0;
          EXPECT_EQ(top, g->init.topOffset) << name;
          EXPECT_GE(g->init.interval, 1) << name;
          EXPECT_LE(g->init.interval, 8) << name;
          const Rasters rasters = RandomRasters(s, static_cast<uint32_t>(id + r));
          const prtdecode::Geometry geo = GeometryOf(g);
          if (header == 0 && 3600 * w.set[0].maskCount % s.hRes != 0) {
            EXPECT_FALSE(WritePage(g, s, rasters)) << name;
            g_tops = nullptr;
            EXPECT_EQ(int{ZB_ERR_COMMAND}, g->status.error) << name;
            ++refusedPitch;
            ZbEnd(g);
            continue;
          }
          ASSERT_TRUE(WritePage(g, s, rasters)) << name << ": status " << g->status.error;
          g_tops = nullptr;
          ASSERT_FALSE(tops.empty()) << name;
          EXPECT_GE(*std::min_element(tops.begin(), tops.end()) + g->init.topOffset, 0) << name;
          const auto failures = CheckPage(th.capture.bytes, geo, s, rasters);
          EXPECT_TRUE(failures.empty()) << name << ": " << failures.size() << " failures, first: "
                                        << (failures.empty() ? std::string() : failures.front());
          EXPECT_EQ(0, th.capture.heldAtPageEnd) << name;
          ZbEnd(g);
        }
      }
    }
    // The paper types are exactly the weave paper types (output 10001) of command table 20001's rows.
    EXPECT_EQ(WeavePaperTypes(), papers);
    EXPECT_EQ((std::set<int16_t>{0, 46, 3, 16, 47, 19, 25, 17, 1}), papers);
  }
  EXPECT_GT(refusedPitch, 0);
}

// plugin_i's own tables, a woven colour row of every weave (each has a second set) with each raster-header form:
// pages of runs of four set-0 band heights, black-only ('k') or colour ('c'), decode to exactly the
// planes written with every record freed, in the smallest store the engine allows. Set 1 prints bands
// on every page with a black-only run and none on the all-colour page, and with item 3 = 2 its bands go
// out split (colour byte 06 first), so an engine that never switches fails as one that drops dots does.
TEST(PluginIWeave, GeneratedTablesSwitchOverBlackRuns) {
  const struct {
    const char* kinds;
    bool switches;
  } pages[] = {{"ckckck", true}, {"kkkkkk", true}, {"cccccc", false}, {"cckkkk", true}, {"kccccc", true}};
  int rowsTried = 0;
  for (int16_t header : {0, 1, 2}) {
    TestTables tables(plugin_i::weave_table_entries, plugin_i::kWeaveTableCount);
    std::vector<int16_t> cmd = tables.Copy(kCmdTable);
    cmd[1 + 3] = header;
    tables.Set(kCmdTable, cmd);
    const std::vector<int16_t> rows = tables.Copy(1102);
    // Rows differing in paper alone print one weave: one row of each grid, depth and print mode.
    std::set<std::vector<int16_t>> weaves;
    for (int r = 0; r < rows[0]; ++r) {
      const int16_t* x = &rows[1 + 13 * r];
      if (x[3] != 1) continue;
      if (!weaves.insert({x[1], x[2], x[5], x[7], x[8]}).second) continue;
      PageSpec s = SpecOfRow(1102, x);
      s.rowBytes = 8;
      int32_t run = 0;
      {
        TestHost probe(&tables.profile);
        UNI_ZB_GLOBAL* g = Open(s, &probe.host, &Watched());
        ASSERT_NE(nullptr, g) << "row " << r;
        ASSERT_EQ(plugin_i::kSwitchWholePasses, plugin_i::Sets(g)->switching) << "row " << r;
        run = 4 * plugin_i::BandHeight(g, *plugin_i::Sets(g), 0);
        ZbEnd(g);
      }
      s.pageLength = 6 * run;
      ++rowsTried;
      for (const auto& page : pages) {
        const std::string name = "row " + std::to_string(r) + " header " + std::to_string(header) + " " + page.kinds;
        TestHost th(&tables.profile);
        SetOneWatch watch{&th.capture};
        g_setOne = &watch;
        UNI_ZB_GLOBAL* g = Open(s, &th.host, &Watched());
        ASSERT_NE(nullptr, g) << name;
        const prtdecode::Geometry geo = GeometryOf(g);
        const Rasters rasters = RunPage(s, page.kinds, run, static_cast<uint32_t>(r));
        const bool written = WritePage(g, s, rasters);
        g_setOne = nullptr;
        ASSERT_TRUE(written) << name << ": status " << g->status.error;
        const auto failures = CheckPage(th.capture.bytes, geo, s, rasters);
        EXPECT_TRUE(failures.empty()) << name << ": " << failures.size() << " failures, first: "
                                      << (failures.empty() ? std::string() : failures.front());
        EXPECT_EQ(0, th.capture.heldAtPageEnd) << name;
        EXPECT_EQ(page.switches, watch.bands > 0) << name << ": " << watch.bands << " set-1 bands";
        if (header == 2) {
          int splits = 0;
          for (const auto& h : RasterHeaders(th.capture.bytes)) splits += h.first == 0x06;
          EXPECT_GE(splits, watch.bands) << name;
        }
        ZbEnd(g);
      }
    }
  }
  EXPECT_GT(rowsTried, 0);
}

// Set 1's middle start is searched on set 1's nozzles and feeds over the rasters set 0's header leaves:
// a set 1 that cannot reach them (here one with no nozzle block) fails the set-up with status 10, while
// set 0's own row as set 1 opens.
namespace {
int setUpStatus = -1;
int SetInitAddWatched(UNI_ZB_GLOBAL* g, int32_t interval) {
  const int ok = plugin_i::kWeaveOps.setInitAdd(g, interval);
  setUpStatus = g->status.error;
  return ok;
}
}  // namespace

TEST(PluginIWeave, SetOneWithoutAMiddleStartFailsWithStatus10) {
  ZB_OPS ops = plugin_i::kWeaveOps;
  ops.setInitAdd = SetInitAddWatched;
  TestTables tables = WidenedTables(NoSecond);
  const PageSpec s;  // CMYK 720 x 720, woven
  int mode = -1;
  {
    TestHost th(&tables.profile);
    UNI_ZB_GLOBAL* g = Open(s, &th.host, &ops);
    ASSERT_NE(nullptr, g);
    mode = g->zbData.modeIndex;
    ZbEnd(g);
  }
  const std::vector<int16_t> modes = tables.Copy(kModeTable);
  const int16_t appended = static_cast<int16_t>((modes.size() - 1) / 13);
  for (int16_t nozzleBlock : {modes[1 + 13 * mode], int16_t{0}}) {
    // Set 0's row names a copy of itself, with the nozzle block given, as its second set.
    std::vector<int16_t> m = modes;
    std::vector<int16_t> row(m.begin() + 1 + 13 * mode, m.begin() + 1 + 13 * (mode + 1));
    row[0] = nozzleBlock;
    m.insert(m.end(), row.begin(), row.end());
    m[1 + 13 * mode + 12] = appended;
    tables.Set(kModeTable, m);
    TestHost th(&tables.profile);
    setUpStatus = -1;
    UNI_ZB_GLOBAL* g = Open(s, &th.host, &ops);
    EXPECT_EQ(nozzleBlock != 0, g != nullptr) << "nozzle block " << nozzleBlock;
    EXPECT_EQ(nozzleBlock != 0 ? 0 : int{ZB_ERR_PASS}, setUpStatus) << "nozzle block " << nozzleBlock;
    if (g) {
      EXPECT_TRUE(plugin_i::HasSecondSet(*plugin_i::Sets(g)));
      ZbEnd(g);
    }
  }
}
