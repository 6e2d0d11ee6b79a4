// plugin_i's line dispatch: the kernel each combination reaches, the checks made before any kernel runs,
// and the call handed on unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "fault_hook.h"
#include "ht3_engine.h"
#include "test_support.h"

using namespace httest;
namespace pi = plugin_i;

namespace {

TEST(Ht3Dispatch, KernelByCodeColourLevelFormatAndResolution) {
  struct Case { int bits, colour, h, v; unsigned format; int kernel; } cases[] = {
      {18, 1, 360, 720, 0, pi::HT3_mcdr_12},
      {18, 1, 720, 720, 0, pi::HT3_mcdr_11},
      {18, 1, 2880, 720, 0, pi::HT3_mcdr_11},
      {18, 0, 720, 720, 1, 512},
      {2, 0, 720, 720, 1, pi::HT3_edmono_1byte_1x1},
      {2, 0, 360, 720, 1, pi::HT3_edmono_1byte_1x2},
      {2, 0, 720, 360, 1, pi::HT3_edmono_1byte_1x1},
      {2, 0, 1440, 360, 1, 512},
      {2, 0, 1440, 720, 2, pi::HT3_edmono_2byte_2x1},
      {2, 0, 2880, 720, 2, pi::HT3_edmono_2byte_4x1},
      {2, 0, 720, 720, 2, 512},
      {2, 0, 1440, 720, 0, 512},
      {2, 1, 1440, 720, 0, pi::HT3_edcolor_1440x720},
      {2, 1, 360, 180, 0, pi::HT3_edcolor_360},
      {2, 1, 360, 360, 0, pi::HT3_edcolor_360},
      {2, 1, 360, 720, 0, pi::HT3_edcolor_360x720},
      {2, 1, 2880, 720, 0, pi::HT3_edcolor_2880x720},
      {2, 1, 720, 720, 0, pi::HT3_edcolor_2bit},
      {1, 0, 720, 360, 2, pi::HT3_edmono_2byte_1bit_2x1},
      {1, 0, 720, 720, 2, pi::HT3_edmono_2byte_1bit},
      {1, 0, 2880, 720, 2, pi::HT3_edmono_2byte_1bit},
      {1, 0, 720, 720, 1, 512},
      {1, 0, 720, 720, 0, 512},
      {1, 1, 720, 720, 0, 512},
  };
  for (const Case& c : cases) {
    pi::HT3_STRUCT ht{};
    ht.ht_info.base = TestInfo(c.colour, c.bits, c.h, c.v);
    ht.level_format = c.format;
    EXPECT_EQ(pi::ht3_select_kernel(ht), c.kernel) << c.bits << " " << c.colour << " " << c.h << "x" << c.v << " f"
                                                   << c.format;
  }
}

// A recording stand-in for every dispatch slot: the calls it saw, and status 0.
struct Seen {
  int kernel;
  const unsigned char* src;
  unsigned char* dst;
  unsigned long stride;
  int firstDot;
  unsigned width, x0, lines, y;
  int reserved;
  const void* extra;
};
std::vector<Seen>& Calls() {
  static std::vector<Seen> calls;
  return calls;
}
template <int K>
int Record(void*, const unsigned char* src, unsigned char* dst, unsigned long stride, int firstDot, unsigned width,
           unsigned x0, unsigned lines, unsigned y, int reserved, const void* extra) {
  Calls().push_back({K, src, dst, stride, firstDot, width, x0, lines, y, reserved, extra});
  return 0;
}
const pi::HT3_KERNEL_TABLE kRecording = {{Record<0>, Record<1>, Record<2>, Record<3>, Record<4>, Record<5>,
                                          Record<6>, Record<7>, Record<8>, Record<9>, Record<10>, Record<11>,
                                          Record<12>}};

struct Chain {
  explicit Chain(const pi::HT_INFO3& info, bool toTheEnd = true) {
    Resources r;
    r[200] = IdList({201, 202, 203, 204, 205, -1});
    r[201] = Grid32();
    for (int id : {202, 203, 204, 205}) r[id] = Matrix(8, 8);
    r[210] = DotTable();
    lut.SetTrailer(Kind1Trailer(210));
    int id = 0;
    EXPECT_EQ(pi::HalftoneNew(&info, &lut.lut, 0, &id, &handle), 0);
    while (id >= 0 && rc == 0 && (toTheEnd || id == 200)) rc = pi::HalftoneSetResource(handle, r.at(id).data(), &id);
  }
  ~Chain() { pi::HalftoneDelete(handle); }
  int Line(const pi::HT3_KERNEL_TABLE& k, unsigned width, unsigned x0, int reserved = 0) {
    return pi::halftone_line(handle, k, src, dst, 99, 3, width, x0, 1, 7, reserved, &extra);
  }
  TestLut lut;
  void* handle = nullptr;
  int rc = 0;
  unsigned char src[128] = {}, dst[64] = {};
  int extra = 0;
};

TEST(Ht3Dispatch, ChecksBeforeTheKernelAndHandsTheCallOnUnchanged) {
  PrtFaultScope faults;
  {
    pi::HT_INFO3 info{};
    info.base = TestInfo(1, 2, 720, 720, 64);
    info.base.hconv = 1;  // pixels are not replicated here: the kernel reads the source as given
    Chain c(info);
    ASSERT_EQ(c.rc, 0);
    Calls().clear();
    EXPECT_EQ(c.Line(kRecording, 60, 5, 1), 518);  // past the plane, before the reserved word
    EXPECT_EQ(c.Line(kRecording, 1, 0xFFFFFFFFu), 518);  // the sum does not wrap
    EXPECT_EQ(c.Line(kRecording, 60, 4, 1), 522);
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(c.Line(kRecording, 60, 4), 0);  // reaching the plane width exactly
    ASSERT_EQ(Calls().size(), 1u);
    const Seen& s = Calls()[0];
    EXPECT_EQ(s.kernel, pi::HT3_edcolor_2bit);
    EXPECT_EQ(s.src, c.src);
    EXPECT_EQ(s.dst, c.dst);
    EXPECT_EQ(s.stride, 99ul);
    EXPECT_EQ(s.firstDot, 3);
    EXPECT_EQ(s.width, 60u);
    EXPECT_EQ(s.x0, 4u);
    EXPECT_EQ(s.lines, 1u);
    EXPECT_EQ(s.y, 7u);
    EXPECT_EQ(s.reserved, 0);
    EXPECT_EQ(s.extra, &c.extra);

    // The built-in set halftones the colour line.
    EXPECT_EQ(pi::Halftone(c.handle, c.src, c.dst, 16, 0, 8, 0, 1, 0, 0, nullptr), 0);
    // A mono two-bit chain on a triple table reaches its kernel in the built-in set.
    pi::HT_INFO3 mono2{};
    mono2.base = TestInfo(0, 2, 720, 720, 64);
    Chain m2(mono2);
    ASSERT_EQ(m2.rc, 0);
    EXPECT_EQ(pi::Halftone(m2.handle, m2.src, m2.dst, 99, 0, 8, 0, 1, 0, 0, nullptr), 0);

    // Code 18 on a mono chain, and a one-bit mono chain on a triple table: set-up passes, lines do not.
    pi::HT_INFO3 mono18{};
    mono18.base = TestInfo(0, 18, 720, 720, 64);
    Chain m18(mono18);
    ASSERT_EQ(m18.rc, 0);
    EXPECT_EQ(m18.Line(kRecording, 8, 0), 512);
    pi::HT_INFO3 mono1{};
    mono1.base = TestInfo(0, 1, 720, 720, 64);
    Chain m1(mono1);
    ASSERT_EQ(m1.rc, 0);
    EXPECT_EQ(m1.Line(kRecording, 8, 0), 512);

    // A chain that has not ended has no tables for a kernel.
    Chain half(info, false);
    EXPECT_EQ(half.Line(kRecording, 8, 0), 768);
    EXPECT_EQ(Calls().size(), 1u);
  }
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);
}

}  // namespace
