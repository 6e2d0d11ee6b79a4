// Grey ramps through plugin_b's halftone engine on plugin_b's own threshold matrices and dot-size tables
// (made by the halftone generator as the model's data is), one row per mono mode of the engine and the
// 2880x720 colour mode: white prints nothing, ink rises at every step of the ramp, black is solid (at
// 2880x720 large dots on half the cells, evenly).
#include <gtest/gtest.h>

#include <map>

#include "ht2_engine.h"
#include "kernels/ed_4x1c.h"
#include "plugin_b_halftone_tables.h"
#include "test_support.h"

using namespace httest;
namespace b = plugin_b;

namespace {

// A resource of plugin_b's chain by id: its generated matrices and dot-size tables, the test grid and
// id list.
const std::vector<uint8_t>& PluginBResource(int id) {
  static std::map<int, std::vector<uint8_t>> made;
  auto it = made.find(id);
  if (it != made.end()) return it->second;
  std::vector<uint8_t> bytes;
  if (id == 200) bytes = IdList({201, 202, 203, 204, 205, 206, -1});
  if (id == 201) bytes = Grid32();
  for (const RESOURCE_ENTRY& e : b::halftone_table_entries)
    if (e.id == id) bytes.assign(static_cast<const uint8_t*>(e.data), static_cast<const uint8_t*>(e.data) + e.size);
  return made[id] = bytes;
}

constexpr int kWidth = 512, kLines = 256, kSteps = 16, kStep = kWidth / kSteps;

struct Row {
  const char* what;
  int colour, bits, h, v, dotTable;
  bool alt;  // the 2880x720 alternate dot curve
};

// Ink of a dot code: small 1, medium 2, large 3 (one bit: 1).
int Ink(unsigned code) { return static_cast<int>(code); }

TEST(Ht2Ramp, EveryModeOnThePluginsData) {
  const Row rows[] = {
      {"mono 1 bit 360x360", 0, 1, 360, 360, 0, false},   {"mono 1 bit 1440x720", 0, 1, 1440, 720, 0, false},
      {"mono 1 bit 360x720", 0, 1, 360, 720, 0, false},   {"mono 720x360", 0, 2, 720, 360, 220, false},
      {"mono 720x720", 0, 2, 720, 720, 223, false},       {"mono 1440x720", 0, 2, 1440, 720, 230, false},
      {"mono 360x720", 0, 2, 360, 720, 223, false},       {"mono 2880x720", 0, 2, 2880, 720, 233, true},
      {"colour 2880x720", 1, 2, 2880, 720, 252, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HT_INFO info = TestInfo(r.colour, r.bits, r.h, r.v, kWidth);
    TestLut lut;
    lut.lut.dot_gain[0] = r.bits == 1 ? 250 : 600;
    lut.lut.dot_gain[1] = 100;
    lut.SetTrailer(r.alt ? Kind3Trailer(static_cast<int16_t>(r.dotTable), 1, static_cast<int16_t>(r.dotTable), 1)
                         : Kind1Trailer(static_cast<uint16_t>(r.dotTable)));
    void* handle = nullptr;
    int id = 0;
    ASSERT_EQ(b::HalftoneNew(&info, &lut.lut, 0, &id, &handle), 0);
    int rc = 0;
    while (id >= 0 && rc == 0) {
      const std::vector<uint8_t>& res = PluginBResource(id);
      ASSERT_FALSE(res.empty()) << "resource " << id;
      rc = b::HalftoneSetResource(handle, res.data(), &id);
    }
    ASSERT_EQ(rc, 0);
    auto& ht = *static_cast<b::HT2_STRUCT*>(handle);
    EXPECT_EQ(ht.alt_dot_curve, r.alt ? 1 : 0);

    // Source: 16 steps from white to black; grey, or RGB grey, one pixel a dot.
    const unsigned bytes = r.colour ? 3 : 1;
    std::vector<unsigned char> src(kWidth * bytes);
    for (int x = 0; x < kWidth; ++x)
      for (unsigned c = 0; c < bytes; ++c) src[x * bytes + c] = static_cast<unsigned char>(255 - x / kStep * 17);
    const unsigned planeBytes = kWidth * static_cast<unsigned>(r.bits) / 8;
    std::vector<unsigned char> dst(4 * planeBytes);
    long ink[kSteps] = {};
    long black[4][4] = {};  // large dots of the black step by 128 x 8 tile
    long otherPlanes = 0;
    const unsigned inkPlane = r.colour ? 3 : 0;
    for (unsigned y = 0; y < kLines; ++y) {
      std::fill(dst.begin(), dst.end(), 0);
      // The 2880x720 colour pair is called as its binding would: whole lines in order clear nothing.
      const int rc = r.colour ? b::K32Ed4x1c_VD(handle, src.data(), dst.data(), planeBytes, 0, kWidth, 0, 1, y, 0, nullptr)
                              : b::Halftone(handle, src.data(), dst.data(), planeBytes, 0, kWidth, 0, 1, y, 0, nullptr);
      ASSERT_EQ(rc, 0) << "line " << y;
      for (unsigned p = 0; p < 4; ++p) {
        for (int x = 0; x < kWidth; ++x) {
          const unsigned code = r.bits == 1 ? dst[p * planeBytes + x / 8] >> (7 - x % 8) & 1
                                            : dst[p * planeBytes + x / 4] >> (6 - 2 * (x % 4)) & 3;
          if (p != inkPlane) {
            otherPlanes += r.colour ? code : 0;
            continue;
          }
          ink[x / kStep] += Ink(code);
          if (x / kStep == kSteps - 1) black[y / 64][(x % kStep) / 8] += code == (r.bits == 1 ? 1u : 3u);
        }
        if (!r.colour) break;
      }
    }
    EXPECT_EQ(ink[0], 0) << "white prints nothing";
    for (int k = 1; k < kSteps; ++k) EXPECT_GT(ink[k], ink[k - 1]) << "step " << k;
    EXPECT_EQ(otherPlanes, 0) << "grey uses black ink alone";
    // Black: every dot large (one bit: every dot); at 2880x720 large dots on half the cells, evenly.
    for (auto& tiles : black)
      for (long n : tiles) {
        if (r.alt) {
          EXPECT_GT(n, 64 * 8 * 4 / 10);
          EXPECT_LT(n, 64 * 8 * 6 / 10);
        } else {
          EXPECT_EQ(n, 64 * 8);
        }
      }
    b::HalftoneDelete(handle);
  }
}

}  // namespace
