/*
 * Supports the weave tests with table directories that can be edited, a host that records
 * everything sent, and helpers that open the engine and drive a page through it. TestTables copies
 * a model's resource entries and points the profile at that copy, so edits are visible only to
 * engines opened with that profile. Open and WritePage go through the engine's public calls, while
 * WatchedOps and UseMemoryFile replace entries of the operations table; the watcher writes its
 * count into the Capture found through the host's send context.
 */
#include "weave_fixture.h"

#include <cstring>

int CaptureSend(char* data, unsigned length, int endOfLine, void* context) {
  auto* c = static_cast<Capture*>(context);
  // Once the call count reaches refuseAfter, every further call fails without counting or storing
  // bytes.
  if (c->refuseAfter >= 0 && c->calls >= c->refuseAfter) return 0;
  ++c->calls;
  c->bytes.insert(c->bytes.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + length);
  if (endOfLine) ++c->lineEnds;
  return 1;
}

TestTables::TestTables() : TestTables(plugin_a::weave_table_entries, plugin_a::kWeaveTableCount) {}

// The entries are copied, so the model's own table stays untouched by Set and Remove.
TestTables::TestTables(const RESOURCE_ENTRY* from, int count) : entries(from, from + count) {
  profile.name = "weave-test";
  Refresh();
}

// Must run after any change to entries, because push_back and erase can move the vector's storage
// and leave the profile pointing at freed memory.
void TestTables::Refresh() {
  profile.weaveTables.entries = entries.data();
  profile.weaveTables.count = static_cast<int>(entries.size());
}

std::vector<int16_t> TestTables::Copy(int id) const { return TableWords(profile, id); }

std::vector<int16_t> TableWords(const ModelProfile& profile, int id) {
  const RESOURCE_ENTRY* e = FindResource(profile.weaveTables, id);
  if (!e) return {};
  const auto* w = static_cast<const int16_t*>(e->data);
  // Resource sizes are in bytes; a trailing odd byte is dropped by the division.
  return std::vector<int16_t>(w, w + e->size / 2);
}

// The words are kept in owned because the entry only points at their data. Growing owned moves the
// inner vectors, whose buffers stay where they are, so earlier entries keep valid pointers.
void TestTables::Set(int id, std::vector<int16_t> words) {
  owned.push_back(std::move(words));
  const auto& w = owned.back();
  const RESOURCE_ENTRY e{id, w.data(), static_cast<uint32_t>(w.size() * 2)};
  // Only the first entry with this id is replaced; an id that is absent is appended.
  for (auto& x : entries)
    if (x.id == id) {
      x = e;
      Refresh();
      return;
    }
  entries.push_back(e);
  Refresh();
}

void TestTables::Remove(int id) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].id == id) {
      entries.erase(entries.begin() + static_cast<long>(i));
      break;
    }
  Refresh();
}

const ModelProfile& plugin_a_test_profile() {
  static const TestTables tables;
  return tables.profile;
}

const ModelProfile& plugin_h_test_profile() {
  static const TestTables tables(plugin_h::weave_table_entries, plugin_h::kWeaveTableCount);
  return tables.profile;
}

TestHost::TestHost(const ModelProfile* profile) {
  host.sendContext = &capture;
  host.sendFunction = CaptureSend;
  host.resourceBank = 3000;
  host.profile = profile;
}

int PlanesOf(TAG_COLOR_DEF c) { return c == ZB_COLOR_MONO ? 1 : c == ZB_COLOR_CMY ? 3 : c == ZB_COLOR_SIX ? 6 : 4; }
int BitsOf(const PageSpec& s) { return (s.option & ZB_OPT_TWO_BITS) ? 2 : 1; }

Rasters RandomRasters(const PageSpec& s, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  const int planes = PlanesOf(s.colorDef);
  const int bits = BitsOf(s);
  const int n = s.rastersWritten >= 0 ? s.rastersWritten : s.pageLength;
  Rasters r(n, std::vector<std::vector<uint8_t>>(planes, std::vector<uint8_t>(s.rowBytes, 0)));
  for (int y = 0; y < n; ++y) {
    if (u(rng) < 0.08) continue;  // a blank raster now and then
    for (int p = 0; p < planes; ++p) {
      if (u(rng) < 0.15) continue;  // a blank plane
      // Dots in one stretch of the row, so that bands get trimmed at both ends.
      const uint32_t a = static_cast<uint32_t>(u(rng) * s.rowBytes);
      // b lies between a and rowBytes: with rowBytes 40 and a 10, b is 10 plus up to 30, so the
      // stretch may be empty or run to the row's end.
      const uint32_t b = a + static_cast<uint32_t>(u(rng) * (s.rowBytes - a + 1));
      for (uint32_t x = a; x < b && x < s.rowBytes; ++x) {
        uint8_t v = 0;
        for (int d = 0; d < 8 / bits; ++d)
          if (u(rng) < s.density) v = static_cast<uint8_t>(v | ((1 + rng() % ((1 << bits) - 1)) << (d * bits)));
        r[y][p][x] = v;
      }
    }
  }
  return r;
}

std::vector<uint8_t> RandomRuns(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> in(n);
  for (size_t i = 0; i < in.size();) {
    // About a quarter of the runs are 1 to 200 bytes long and the rest 1 to 4; about a third of
    // the runs are zero.
    const size_t run = 1 + rng() % (rng() % 4 == 0 ? 200 : 4);
    const uint8_t v = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng());
    for (size_t k = 0; k < run && i < in.size(); ++k) in[i++] = v;
  }
  return in;
}

void WatchPageEnd(UNI_ZB_GLOBAL* g, int readResult) {
  // Only a read that returned 0 with the page-end status counts; slots without ZB_REC_FREE are the
  // ones still held.
  if (readResult || g->status.error != ZB_ERR_PAGE_END) return;
  int held = 0;
  for (uint32_t i = 0; i < g->indexCount; ++i)
    if (!(g->indexRecs[i].flags & ZB_REC_FREE)) ++held;
  static_cast<Capture*>(g->host->sendContext)->heldAtPageEnd = held;
}

namespace {
int ReadWatched(UNI_ZB_GLOBAL* g) {
  const int r = kZbOps.read(g);
  WatchPageEnd(g, r);
  return r;
}
}  // namespace

const ZB_OPS& WatchedOps() {
  static const ZB_OPS ops = [] {
    ZB_OPS o = kZbOps;
    o.read = ReadWatched;
    return o;
  }();
  return ops;
}

namespace {
namespace file {
// Test-only backing of the raster file: the operations table has no context argument to carry it.
std::vector<uint8_t> data;
int Open() {
  data.clear();
  return 1;
}
int Close(void*) { return 0; }
int Write(void*, unsigned char* d, long off, long len, int) {
  // Both write and read grow the buffer to off+len, so reading a range never written yields zeros
  // instead of failing.
  if (data.size() < static_cast<size_t>(off + len)) data.resize(static_cast<size_t>(off + len));
  std::memcpy(data.data() + off, d, static_cast<size_t>(len));
  return 1;
}
int Read(void*, unsigned char* d, long off, long len, int) {
  if (data.size() < static_cast<size_t>(off + len)) data.resize(static_cast<size_t>(off + len));
  std::memcpy(d, data.data() + off, static_cast<size_t>(len));
  return 1;
}
// 40 blocks of 256 bytes, i.e. 10240 bytes of general pool.
unsigned long Limit() { return 40 * 256; }
}  // namespace file
}  // namespace

void UseMemoryFile(ZB_OPS* ops) {
  ops->fileOpen = file::Open;
  ops->fileClose = file::Close;
  ops->fileWrite = file::Write;
  ops->fileRead = file::Read;
  ops->getMaxMemory = file::Limit;
}

UNI_ZB_GLOBAL* Open(const PageSpec& s, ZB_HOST_REC* host, const ZB_OPS* ops) {
  UNI_ZB_GLOBAL* g = nullptr;
  // The printable-length record is passed only when printable is not negative; g stays null when
  // the engine refuses the set-up.
  ZB_PRNDEP_REC dep{s.printable, -1};
  ZB_INIT_REC rec{0, &dep};
  ZbInit2Ops(ops ? ops : &kZbOps, &g, s.colorDef, s.hRes, s.vRes, s.paper, s.option, s.leftOffset, s.rowBytes,
             s.pageLength, host, s.printable >= 0 ? &rec : nullptr);
  return g;
}

bool WritePage(UNI_ZB_GLOBAL* g, const PageSpec& s, const Rasters& rasters, int32_t* failedAt) {
  const int planes = PlanesOf(s.colorDef);
  for (size_t y = 0; y < rasters.size(); ++y) {
    tagInputRaster in{};
    in.rasterBytes = s.rowBytes;
    in.raster = static_cast<int32_t>(y);
    in.count = 1;
    bool blank = true;
    for (int p = 0; p < planes; ++p) {
      in.plane[p] = const_cast<uint8_t*>(rasters[y][p].data());
      for (uint8_t v : rasters[y][p]) blank = blank && v == 0;
    }
    // A raster whose planes are all zero is sent with null plane pointers and the blank flag set.
    if (blank)
      for (auto& p : in.plane) p = nullptr;
    if (!ZbWrite(g, &in, 0, 1, blank ? 1 : 0)) {
      if (failedAt) *failedAt = static_cast<int32_t>(y);
      return false;
    }
  }
  tagInputRaster end{};
  // The flush call names the page length as its raster and sets all three flags.
  end.raster = s.pageLength;
  if (ZbWrite(g, &end, 1, 1, 1)) return true;
  if (failedAt) *failedAt = -1;
  return false;
}
