#include "weave_fixture.h"

#include <sstream>

int CaptureSend(char* data, unsigned length, int endOfLine, void* context) {
  auto* c = static_cast<Capture*>(context);
  if (c->refuseAfter >= 0 && c->calls >= c->refuseAfter) return 0;
  ++c->calls;
  c->bytes.insert(c->bytes.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + length);
  if (endOfLine) ++c->lineEnds;
  return 1;
}

TestTables::TestTables() {
  for (int i = 0; i < plugin_a::kWeaveTableCount; ++i) entries.push_back(plugin_a::weave_table_entries[i]);
  profile.name = "weave-test";
  Refresh();
}

void TestTables::Refresh() {
  profile.weaveTables.entries = entries.data();
  profile.weaveTables.count = static_cast<int>(entries.size());
}

std::vector<int16_t> TestTables::Copy(int id) const {
  for (const auto& e : entries)
    if (e.id == id) {
      const auto* w = static_cast<const int16_t*>(e.data);
      return std::vector<int16_t>(w, w + e.size / 2);
    }
  return {};
}

void TestTables::Set(int id, std::vector<int16_t> words) {
  owned.push_back(std::move(words));
  const auto& w = owned.back();
  const RESOURCE_ENTRY e{id, w.data(), static_cast<uint32_t>(w.size() * 2)};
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

UNI_ZB_GLOBAL* Open(const PageSpec& s, ZB_HOST_REC* host, const ZB_OPS* ops) {
  UNI_ZB_GLOBAL* g = nullptr;
  ZB_PRNDEP_REC dep{s.printable, -1};
  ZB_INIT_REC rec{0, &dep};
  ZbInit2Ops(ops ? ops : &kZbOps, &g, s.colorDef, s.hRes, s.vRes, s.paper, s.option, s.leftOffset, s.rowBytes,
             s.pageLength, host, s.printable >= 0 ? &rec : nullptr);
  return g;
}

bool WritePage(UNI_ZB_GLOBAL* g, const PageSpec& s, const Rasters& rasters) {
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
    if (blank)
      for (auto& p : in.plane) p = nullptr;
    if (!ZbWrite(g, &in, 0, 1, blank ? 1 : 0)) return false;
  }
  tagInputRaster end{};
  end.raster = s.pageLength;
  return ZbWrite(g, &end, 1, 1, 1) != 0;
}

namespace {
// Colour byte of the caller's plane q.
int ColourOfCallerPlane(TAG_COLOR_DEF c, int q) {
  if (c == ZB_COLOR_MONO) return 0x00;
  static const int kCaller[6] = {0x02, 0x01, 0x04, 0x00, 0x12, 0x11};  // cyan, magenta, yellow, black, lc, lm
  return kCaller[q];
}
int PhysicalOfColour(int colour) {
  switch (colour) {
    case 0x00: return 0;
    case 0x02: return 1;
    case 0x01: return 2;
    case 0x04: return 3;
    case 0x12: return 4;
    default: return 5;
  }
}
}  // namespace

DecodeGeometry GeometryOf(const PageSpec& s, const UNI_ZB_GLOBAL* g) {
  DecodeGeometry geo;
  geo.hRes = s.hRes;
  geo.vRes = s.vRes;
  geo.topOffset = g->init.topOffset;
  geo.leftOffset = g->setting.trimLeft ? g->init.leftOffset : 0;
  geo.bitsPerDot = BitsOf(s);
  geo.widthDots = static_cast<int>(s.rowBytes * 8 / geo.bitsPerDot);
  geo.rasters = g->init.printableLength > s.pageLength ? g->init.printableLength : s.pageLength;
  for (int colour : {0x00, 0x02, 0x01, 0x04, 0x12, 0x11}) {
    const int q = PhysicalOfColour(colour);
    geo.nozzleOffset[colour] = g->init.planeSkip[q] + g->init.planeGap[q];
  }
  return geo;
}

std::vector<std::string> ComparePage(const PageSpec& s, const Rasters& rasters, const DecodedPage& page) {
  std::vector<std::string> out = page.errors;
  const int planes = PlanesOf(s.colorDef);
  const int bits = BitsOf(s);
  const int perByte = 8 / bits;
  for (int q = 0; q < planes && out.size() < 20; ++q) {
    const int colour = ColourOfCallerPlane(s.colorDef, q);
    auto it = page.planes.find(colour);
    for (size_t y = 0; y < rasters.size() && out.size() < 20; ++y) {
      for (uint32_t x = 0; x < s.rowBytes * perByte && out.size() < 20; ++x) {
        const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
        const int want = (rasters[y][q][x / perByte] >> shift) & ((1 << bits) - 1);
        const int got = it == page.planes.end() || static_cast<int>(y) >= static_cast<int>(it->second.size())
                            ? 0
                            : it->second[y][x];
        if (want != got) {
          std::ostringstream o;
          o << "plane " << q << " raster " << y << " dot " << x << ": want " << want << " got " << got;
          out.push_back(o.str());
        }
      }
    }
  }
  return out;
}
