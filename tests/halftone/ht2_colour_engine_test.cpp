// plugin_b's colour kernels on states its engine sets up from plugin_b's generated matrices and dot-size
// tables: which member the line dispatch reaches, flat patches against the dot-size table, bounded error,
// pixel pairs, and pages of the colour resolutions plugin_b prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernels/ht2_colour.h"
#include "plugin_b_halftone_tables.h"
#include "test_support.h"

using namespace httest;
namespace b = plugin_b;

namespace {

const uint8_t* Resource(int id) {
  static const std::vector<uint8_t> list = IdList({201, 202, 203, 204, 205, 206, -1}), grid = Grid32();
  if (id == 200) return list.data();
  if (id == 201) return grid.data();
  for (const RESOURCE_ENTRY& e : b::halftone_table_entries)
    if (e.id == id) return static_cast<const uint8_t*>(e.data);
  return nullptr;
}

// A handle of plugin_b's engine on the test colour table (CMY from the missing RGB, black from the
// missing grey) with plugin_b's halftone resources, the dot-size table named by the trailer.
struct Handle {
  Handle(int bits, int h, int v, int planeWidth, int kind = 1, int hconv = 0, int dotTable = 223) {
    HT_INFO info = TestInfo(1, bits, h, v, planeWidth);
    info.input_kind = kind;
    info.hconv = hconv;
    lut.lut.dot_gain[0] = bits == 2 ? 300 : 250;
    lut.lut.dot_gain[1] = 100;
    lut.SetTrailer(Kind1Trailer(static_cast<uint16_t>(dotTable)));
    int id = 0;
    EXPECT_EQ(b::HalftoneNew(&info, &lut.lut, 0, &id, &handle), 0);
    for (int step = 0; id >= 0 && step < 5; ++step) {
      const uint8_t* data = Resource(id);
      EXPECT_NE(data, nullptr) << id;
      EXPECT_EQ(b::HalftoneSetResource(handle, data, &id), 0) << id;
    }
    EXPECT_TRUE(b::ht2_ready(handle));
  }
  ~Handle() { b::HalftoneDelete(handle); }
  b::HT2_STRUCT& ht() const { return *static_cast<b::HT2_STRUCT*>(handle); }
  // Every grid entry the same four levels, so that an RGB patch is flat in every ink.
  void FlatTable(uint8_t l0, uint8_t l1, uint8_t l2, uint8_t l3) const {
    auto* t = static_cast<uint8_t*>(ht().work_slots[b::HT2_SLOT_TABLE].ptr);
    for (size_t i = 0; i < 32768; ++i) t[4 * i] = l0, t[4 * i + 1] = l1, t[4 * i + 2] = l2, t[4 * i + 3] = l3;
  }
  // The largest error on the plane (the margins collect what falls past the ends and are never read).
  int32_t MaxError() const {
    int32_t worst = 0;
    for (int s = 1; s <= 3; ++s) {
      const auto* e = static_cast<const int32_t*>(ht().work_slots[s].ptr) + b::HT2_ERROR_MARGIN;
      for (int i = 0; i < ht().ht_info.plane_width; ++i) worst = std::max(worst, std::abs(e[i]));
    }
    return worst;
  }
  TestLut lut;
  void* handle = nullptr;
};

// Output planes of one line, exactly as large as the plane width needs (no slack for a stray write).
struct Line {
  Line(unsigned width, int bits) : bytes(width * bits / 8), data(4 * bytes) {}
  int Code(int plane, unsigned x, int bits) const {
    const uint8_t byte = data[plane * bytes + x * bits / 8];
    return bits == 2 ? byte >> (6 - 2 * (x % 4)) & 3 : byte >> (7 - x % 8) & 1;
  }
  unsigned bytes;
  std::vector<uint8_t> data;
};

// A line of a photograph-like image: smooth ramps with noise, some white and black.
std::vector<uint8_t> PhotoLine(unsigned pixels, unsigned bpp, unsigned y) {
  std::vector<uint8_t> v(pixels * bpp);
  uint32_t r = 12345 + y * 7919;
  for (unsigned i = 0; i < pixels; ++i)
    for (unsigned k = 0; k < bpp; ++k) {
      r = r * 1103515245u + 12345u;
      int base = static_cast<int>((i * (k + 1) * 3 + y * 2) % 300) - 20;
      base += static_cast<int>((r >> 16) % 24) - 12;
      v[i * bpp + k] = static_cast<uint8_t>(std::clamp(base, 0, 255));
    }
  return v;
}

}  // namespace

// Each member through the line dispatch for the resolution, input kind and pixel pairing that select it:
// the same lines as the member called directly (after the sub-dispatch's clearing, which on these lines
// clears nothing).
TEST(Ht2ColourEngine, DispatchReachesEachMember) {
  using Kernel = int (*)(void*, const unsigned char*, unsigned char*, unsigned long, int, unsigned, unsigned,
                         unsigned, unsigned, int, const void*);
  const struct {
    const char* name;
    int bits, h, v, kind, hconv;
    Kernel member;
  } cases[] = {
      {"2-bit 720x720", 2, 720, 720, 1, 0, b::K32Ed1x1c_VD},
      {"2-bit 720x720 CMYK", 2, 720, 720, 4, 0, b::K32Ed1x1cCmyk_VD},
      {"2-bit 720x720 pairs", 2, 720, 720, 1, -1, b::K32Ed1x1c_VD},
      {"2-bit 720x360", 2, 720, 360, 1, 0, b::K32Ed2x1c_VD},
      {"2-bit 1440x720", 2, 1440, 720, 1, 0, b::K32Ed2x1c_VD},
      {"2-bit 1440x720 CMYK", 2, 1440, 720, 4, 0, b::K32Ed2x1cCmyk_VD},
      {"2-bit 360x720", 2, 360, 720, 1, 0, b::K32Ed1x2c_VD},
      {"2-bit 360x720 pixel doubling", 2, 360, 720, 1, 1, b::K32Ed1x2c_VD},
      {"2-bit 360x720 pairs", 2, 360, 720, 1, -1, b::K32Ed1x2cHalf_VD},
      {"2-bit 360x720 CMYK pairs", 2, 360, 720, 4, -1, b::K32Ed1x2cCmyk_VD},
      {"1-bit 360x360", 1, 360, 360, 1, 0, b::K32Ed1x1c},
      {"1-bit 180x180", 1, 180, 180, 1, 0, b::K32Ed1x1c},
      {"1-bit 360x360 pairs", 1, 360, 360, 1, -1, b::K32Ed1x1cEx},
      {"1-bit 360x360 CMYK", 1, 360, 360, 4, 0, b::K32Ed1x1cEx},
      {"1-bit 1440x720", 1, 1440, 720, 1, 0, b::K32Ed2x1c},
      {"1-bit 1440x720 pairs", 1, 1440, 720, 1, -1, b::K32Ed2x1cEx},
      {"1-bit 360x720", 1, 360, 720, 1, 0, b::K32Ed1x2c},
  };
  const unsigned width = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Handle viaDispatch(c.bits, c.h, c.v, 256, c.kind, c.hconv), direct(c.bits, c.h, c.v, 256, c.kind, c.hconv);
    const unsigned bpp = c.kind == 4 ? 4 : 3;
    for (unsigned y = 1; y <= 3; ++y) {
      const std::vector<uint8_t> src = PhotoLine(2 * width, bpp, y);
      Line a(256, c.bits), d(256, c.bits);
      ASSERT_EQ(b::Halftone(viaDispatch.handle, src.data(), a.data.data(), a.bytes, 0, width, 0, 1, y, 0, nullptr), 0);
      direct.ht().last_y = static_cast<int32_t>(y);  // as the sub-dispatch records it
      direct.ht().last_x_end = static_cast<int32_t>(width);
      ASSERT_EQ(c.member(direct.handle, src.data(), d.data.data(), d.bytes, 0, width, 0, 1, y, 0, nullptr), 0);
      EXPECT_EQ(a.data, d.data) << "line " << y;
    }
    for (int s = 1; s <= 3; ++s)
      EXPECT_EQ(std::memcmp(viaDispatch.ht().work_slots[s].ptr, direct.ht().work_slots[s].ptr,
                            (256 + 60) * sizeof(int32_t)),
                0);
  }
}

// Flat patches: the share of large, medium and small dots of each ink follows the dot-size triple of its
// level (plane 2 by the matrix alone, the others with the small dots by diffusion), and the error stays
// bounded.
TEST(Ht2ColourEngine, TwoBitFlatPatchesFollowTheDotSizeTable) {
  const struct {
    int h, v, kind, dotTable;
  } modes[] = {{720, 720, 1, 223}, {720, 720, 4, 224}, {1440, 720, 1, 230}, {720, 360, 4, 221}, {360, 720, 1, 223}};
  const uint8_t levels[] = {6, 40, 100, 160, 220, 255};
  const unsigned width = 512, lines = 128;
  for (const auto& m : modes) {
    for (uint8_t l : levels) {
      SCOPED_TRACE(::testing::Message() << m.h << "x" << m.v << " kind " << m.kind << " level " << int(l));
      Handle e(2, m.h, m.v, width, m.kind, 0, m.dotTable);
      e.FlatTable(l, l, l, l);
      std::vector<uint8_t> src(width * 4, l);
      if (m.kind != 4) std::fill(src.begin(), src.end(), 100);  // any non-white pixel: the table is flat
      long count[4][4] = {};
      for (unsigned y = 0; y < lines; ++y) {
        Line out(width, 2);
        ASSERT_EQ(b::Halftone(e.handle, src.data(), out.data.data(), out.bytes, 0, width, 0, 1, y, 0, nullptr), 0);
        for (int p = 0; p < 4; ++p)
          for (unsigned x = 0; x < width; ++x) ++count[p][out.Code(p, x, 2)];
        ASSERT_LT(e.MaxError(), 32 * 512) << "line " << y;
      }
      const auto* triple = static_cast<const uint8_t*>(e.ht().work_slots[b::HT2_SLOT_DOT_TRIPLES].ptr) + 3 * l;
      const double n = width * lines;
      for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(count[p][3] / n, triple[2] / 255.0, 0.01);
        EXPECT_NEAR(count[p][2] / n, triple[1] / 255.0, 0.01);
        EXPECT_NEAR(count[p][1] / n, triple[0] / 255.0, p == 2 ? 0.01 : 0.02);
      }
    }
  }
}

// One bit: each diffused ink prints level / gain of the dots, ink 2 the matrix share of its level scale.
TEST(Ht2ColourEngine, OneBitFlatPatchesFollowTheGain) {
  const struct {
    int h, v, kind;
  } modes[] = {{360, 360, 1}, {180, 180, 4}, {1440, 720, 1}, {360, 720, 1}};
  const uint8_t levels[] = {3, 30, 90, 160, 255};
  const unsigned width = 512, lines = 128;
  for (const auto& m : modes) {
    for (uint8_t l : levels) {
      SCOPED_TRACE(::testing::Message() << m.h << "x" << m.v << " kind " << m.kind << " level " << int(l));
      Handle e(1, m.h, m.v, width, m.kind);
      e.FlatTable(l, l, l, l);
      std::vector<uint8_t> src(width * 4, m.kind == 4 ? l : 100);
      long dots[4] = {};
      for (unsigned y = 0; y < lines; ++y) {
        Line out(width, 1);
        ASSERT_EQ(b::Halftone(e.handle, src.data(), out.data.data(), out.bytes, 0, width, 0, 1, y, 0, nullptr), 0);
        for (int p = 0; p < 4; ++p)
          for (unsigned x = 0; x < width; ++x) dots[p] += out.Code(p, x, 1);
        ASSERT_LT(e.MaxError(), 32 * 512) << "line " << y;
      }
      const auto* gain = static_cast<const int16_t*>(e.ht().work_slots[b::HT2_SLOT_GAIN].ptr);
      const auto* scale = static_cast<const uint16_t*>(e.ht().work_slots[b::HT2_SLOT_LEVEL_SCALE].ptr);
      const double n = width * lines;
      for (int p : {0, 1, 3}) EXPECT_NEAR(dots[p] / n, double(l) / gain[l], 0.02) << p;
      EXPECT_NEAR(dots[2] / n, double(scale[l]) / e.ht().mat_size, 0.01);
    }
  }
}

// Two source pixels a dot: a black bar over the first 3/4 of the source line prints over the first 3/4
// of the output line, black in plane 3, and nothing after it.
TEST(Ht2ColourEngine, PixelPairsKeepTheBarInPlace) {
  const struct {
    int bits, h, v, kind;
  } modes[] = {{2, 720, 720, 1}, {2, 1440, 720, 1}, {2, 360, 720, 1}, {2, 720, 720, 4}, {2, 360, 720, 4},
               {1, 360, 360, 1}, {1, 1440, 720, 1}, {1, 360, 720, 1}, {1, 360, 360, 4}};
  const unsigned width = 256;
  for (const auto& m : modes) {
    SCOPED_TRACE(::testing::Message() << m.bits << "-bit " << m.h << "x" << m.v << " kind " << m.kind);
    Handle e(m.bits, m.h, m.v, width, m.kind, -1);
    const unsigned bpp = m.kind == 4 ? 4 : 3;
    std::vector<uint8_t> src(2 * width * bpp, m.kind == 4 ? 0 : 255);
    for (unsigned i = 0; i < 2 * width * 3 / 4; ++i)
      for (unsigned k = 0; k < bpp; ++k) src[i * bpp + k] = m.kind == 4 ? (k == 3 ? 255 : 0) : 0;
    for (unsigned y = 0; y < 4; ++y) {
      Line out(width, m.bits);
      ASSERT_EQ(b::Halftone(e.handle, src.data(), out.data.data(), out.bytes, 0, width, 0, 1, y, 0, nullptr), 0);
      for (unsigned x = 0; x < width; ++x) {
        const int full = m.bits == 2 ? 3 : 1;
        ASSERT_EQ(out.Code(3, x, m.bits), x < width * 3 / 4 ? full : 0) << "line " << y << " x " << x;
        for (int p = 0; p < 3; ++p) ASSERT_EQ(out.Code(p, x, m.bits), 0) << "line " << y << " x " << x;
      }
    }
  }
}

// Pages of the colour resolutions plugin_b prints, through its engine with its matrices and dot-size
// tables: white prints nothing; full cyan, magenta and yellow fill their plane, black plane 3; each ink's
// ramp rises; the grey ramp's black never falls and its total ink rises.
TEST(Ht2ColourEngine, PagesOfTheColourModes) {
  const struct {
    int bits, h, v, dotTable;
  } modes[] = {{1, 180, 180, 0}, {1, 360, 360, 0}, {2, 720, 360, 220}, {2, 720, 720, 223}, {2, 1440, 720, 230}};
  const unsigned width = 512, lines = 64;
  for (const auto& m : modes) {
    SCOPED_TRACE(::testing::Message() << m.bits << "-bit " << m.h << "x" << m.v);
    // Ink per dot: 2 bits count the dot-size codes 1, 2, 3 as their amounts (1, 2, 4).
    auto ink = [&](const Line& out, int p, unsigned x) {
      static const int amount[4] = {0, 1, 2, 4};
      const int c = out.Code(p, x, m.bits);
      return m.bits == 2 ? amount[c] : c;
    };
    const int full = m.bits == 2 ? 4 : 1;
    auto page = [&](auto pixel, auto&& each) {
      Handle e(m.bits, m.h, m.v, width, 1, 0, m.dotTable ? m.dotTable : 220);
      std::vector<uint8_t> src(width * 3);
      for (unsigned y = 0; y < lines; ++y) {
        for (unsigned x = 0; x < width; ++x) pixel(x, &src[3 * x]);
        Line out(width, m.bits);
        ASSERT_EQ(b::Halftone(e.handle, src.data(), out.data.data(), out.bytes, 0, width, 0, 1, y, 0, nullptr), 0);
        for (unsigned x = 0; x < width; ++x) each(out, x);
      }
    };
    long white = 0;
    page([](unsigned, uint8_t* p) { p[0] = p[1] = p[2] = 255; },
         [&](const Line& out, unsigned x) {
           for (int p = 0; p < 4; ++p) white += ink(out, p, x);
         });
    EXPECT_EQ(white, 0);
    const uint8_t solids[4][3] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {0, 0, 0}};
    for (int s = 0; s < 4; ++s) {
      long own = 0, other = 0;
      page([&](unsigned, uint8_t* p) { std::memcpy(p, solids[s], 3); },
           [&](const Line& out, unsigned x) {
             for (int p = 0; p < 4; ++p) (p == s ? own : other) += ink(out, p, x);
           });
      EXPECT_EQ(own, long(full) * width * lines) << "solid " << s;
      EXPECT_EQ(other, 0) << "solid " << s;
    }
    // Ramps in 16 steps across the page: each ink's own, and grey.
    auto ramp = [&](int which, std::vector<long> (&perInk)[4]) {
      for (auto& v : perInk) v.assign(16, 0);
      page(
          [&](unsigned x, uint8_t* p) {
            const uint8_t v = static_cast<uint8_t>(255 - (x * 16 / width) * 17);
            p[0] = p[1] = p[2] = which == 3 ? v : 255;
            if (which < 3) p[which] = v;
          },
          [&](const Line& out, unsigned x) {
            for (int p = 0; p < 4; ++p) perInk[p][x * 16 / width] += ink(out, p, x);
          });
    };
    for (int which = 0; which < 4; ++which) {
      std::vector<long> perInk[4];
      ramp(which, perInk);
      const int own = which == 3 ? 3 : which;
      for (int step = 1; step < 16; ++step) {
        if (which < 3) {
          EXPECT_GT(perInk[own][step], perInk[own][step - 1]) << "ink " << own << " step " << step;
        } else {
          EXPECT_GE(perInk[3][step], perInk[3][step - 1]) << "grey black, step " << step;
          long before = 0, now = 0;
          for (int p = 0; p < 4; ++p) before += perInk[p][step - 1], now += perInk[p][step];
          EXPECT_GT(now, before) << "grey total, step " << step;
        }
      }
    }
  }
}
