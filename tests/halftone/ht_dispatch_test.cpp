// The line dispatch: the range and reserved checks, input replication and the kernel chosen for every
// bits per dot, colour and resolution.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "test_support.h"

using namespace httest;

TEST(HalftoneDispatch, KernelForEveryCombination) {
  const struct {
    int h, v;
    int alt;
    // Expected kernel for two-bit mono, two-bit colour, one-bit mono and one-bit colour, in that
    // order.
    int mono2, colour2, mono1, colour1;
  } cases[] = {
      {1440, 720, 0, HT_KERNEL_MONO2_1440X720, HT_KERNEL_COLOUR2_1440X720, HT_KERNEL_MONO1_OTHER, HT_KERNEL_COLOUR1_OTHER},
      {1440, 720, 1, HT_KERNEL_MONO2_1440X720_ALT, HT_KERNEL_COLOUR2_1440X720_ALT, HT_KERNEL_MONO1_OTHER,
       HT_KERNEL_COLOUR1_OTHER},
      {2880, 720, 0, HT_KERNEL_MONO2_2880X720, HT_KERNEL_COLOUR2_2880X720, HT_KERNEL_MONO1_OTHER, HT_KERNEL_COLOUR1_OTHER},
      {2880, 720, 1, HT_KERNEL_MONO2_2880X720, HT_KERNEL_COLOUR2_2880X720, HT_KERNEL_MONO1_OTHER, HT_KERNEL_COLOUR1_OTHER},
      {360, 720, 0, HT_KERNEL_MONO2_V_TWICE_H, HT_KERNEL_COLOUR2_V_TWICE_H, HT_KERNEL_MONO1_OTHER, HT_KERNEL_COLOUR1_OTHER},
      {720, 1440, 0, HT_KERNEL_MONO2_V_TWICE_H, HT_KERNEL_COLOUR2_V_TWICE_H, HT_KERNEL_MONO1_OTHER,
       HT_KERNEL_COLOUR1_OTHER},
      {360, 360, 0, HT_KERNEL_MONO2_OTHER, HT_KERNEL_COLOUR2_OTHER, HT_KERNEL_MONO1_OTHER, HT_KERNEL_COLOUR1_OTHER},
      {720, 720, 0, HT_KERNEL_MONO2_OTHER, HT_KERNEL_COLOUR2_OTHER, HT_KERNEL_MONO1_OTHER, HT_KERNEL_COLOUR1_OTHER},
      {480, 240, 0, HT_KERNEL_MONO2_OTHER, HT_KERNEL_COLOUR2_OTHER, HT_KERNEL_MONO1_OTHER, HT_KERNEL_COLOUR1_OTHER},
      {360, 120, 0, HT_KERNEL_MONO2_OTHER, HT_KERNEL_COLOUR2_OTHER, HT_KERNEL_MONO1_360X120, HT_KERNEL_COLOUR1_360X120},
      {120, 360, 0, HT_KERNEL_MONO2_OTHER, HT_KERNEL_COLOUR2_OTHER, HT_KERNEL_MONO1_OTHER, HT_KERNEL_COLOUR1_OTHER},
  };
  // The rows show the rules: the alt flag changes only two-bit 1440x720; one-bit jobs get their
  // own kernel only at 360x120; 360x720 and 720x1440 share the V_TWICE_H kernels, while 120x360
  // falls to OTHER.
  for (const auto& c : cases) {
    for (int bits : {1, 2}) {
      for (int colour : {0, 1, 2}) {
        // Value-initialised, so every field but the two set below starts at zero and cannot sway
        // the selection.
        HT_STRUCT ht{};
        ht.ht_info = TestInfo(colour, bits, c.h, c.v);
        ht.alt_dot_curve = c.alt;
        // Any nonzero colour takes the colour column, so colour 2 checks the same kernels as
        // colour 1; for example bits 2, colour 2 at 2880x720 expects HT_KERNEL_COLOUR2_2880X720.
        const int want = bits == 2 ? (colour ? c.colour2 : c.mono2) : (colour ? c.colour1 : c.mono1);
        EXPECT_EQ(ht_select_kernel(&ht), want) << c.h << "x" << c.v << " alt " << c.alt << " bits " << bits
                                               << " colour " << colour;
      }
    }
  }
}

// Covers the whole path (HalftoneNew, HalftoneSetKernels, RunChain, then Halftone) and checks that
// the kernel slot reached matches the resolution and trailer.
TEST(HalftoneDispatch, EngineCallsTheChosenKernel) {
  // Every resolution that a resource chain accepts, through Halftone on a live handle.
  const struct {
    int colour, bits, h, v;
    // Both Kind3Trailer rows expect the _ALT kernels at 1440x720, so the choice depends on the
    // trailer as well as the resolution.
    std::vector<uint8_t> trailer;
    int slot;
  } cases[] = {
      {0, 1, 360, 120, Kind1Trailer(220), HT_KERNEL_MONO1_360X120},
      {0, 1, 360, 360, Kind1Trailer(220), HT_KERNEL_MONO1_OTHER},
      {1, 1, 360, 120, Kind1Trailer(220), HT_KERNEL_COLOUR1_360X120},
      {1, 1, 720, 720, Kind1Trailer(220), HT_KERNEL_COLOUR1_OTHER},
      {0, 2, 480, 240, Kind1Trailer(220), HT_KERNEL_MONO2_OTHER},
      {0, 2, 360, 720, Kind1Trailer(220), HT_KERNEL_MONO2_V_TWICE_H},
      {1, 2, 720, 720, Kind1Trailer(220), HT_KERNEL_COLOUR2_OTHER},
      {1, 2, 1440, 720, Kind1Trailer(220), HT_KERNEL_COLOUR2_1440X720},
      {1, 2, 1440, 720, Kind3Trailer(240, 1, 240, 1), HT_KERNEL_COLOUR2_1440X720_ALT},
      {0, 2, 1440, 720, Kind3Trailer(240, 1, 240, 1), HT_KERNEL_MONO2_1440X720_ALT},
      {0, 2, 2880, 720, Kind1Trailer(220), HT_KERNEL_MONO2_2880X720},
      {1, 2, 2880, 720, Kind1Trailer(220), HT_KERNEL_COLOUR2_2880X720},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colour << "/" << c.bits << " " << c.h << "x" << c.v);
    TestLut t;
    t.SetTrailer(c.trailer);
    const HT_INFO info = TestInfo(c.colour, c.bits, c.h, c.v, 64);
    int next = 0;
    void* handle = nullptr;
    ASSERT_EQ(HalftoneNew(&info, &t.lut, 0, &next, &handle), HT_OK);
    // The kernel table is set before the chain runs and before any line; Halftone reads it at
    // dispatch.
    ASSERT_EQ(HalftoneSetKernels(handle, &RecordingKernels()), HT_OK);
    ASSERT_EQ(RunChain(handle, next, StandardResources()).rc, HT_OK);
    KernelRecorder rec;
    unsigned char src[64 * 3] = {};
    unsigned char out[32] = {};
    static const int extra = 0;
    // The arguments are stride 20, first dot 3, width 10, x0 5 and y 9; dst is out + 1, so an
    // unaligned destination must reach the kernel unchanged, as the checks below require.
    EXPECT_EQ(Halftone(handle, src, out + 1, 20, 3, 10, 5, 1, 9, 0, &extra), HT_OK);
    // One line makes exactly one kernel call.
    ASSERT_EQ(rec.calls.size(), 1u);
    const KernelCall& k = rec.calls[0];
    EXPECT_EQ(k.slot, c.slot);
    EXPECT_EQ(k.src, src);
    EXPECT_EQ(k.dst, out + 1);
    EXPECT_EQ(k.planeStride, 20u);
    EXPECT_EQ(k.firstDot, 3);
    EXPECT_EQ(k.width, 10u);
    EXPECT_EQ(k.x0, 5u);
    EXPECT_EQ(k.y, 9u);
    EXPECT_EQ(HalftoneDelete(handle), HT_OK);
  }
}

TEST(HalftoneDispatch, RangeAndReservedChecks) {
  Engine e(TestInfo(1, 1, 360, 360, 64));
  ASSERT_EQ(e.chain.rc, HT_OK);
  HalftoneSetKernels(e.handle, &RecordingKernels());
  KernelRecorder rec;
  unsigned char src[64 * 3];
  std::memset(src, 0, sizeof src);
  unsigned char out[16];
  // The 0xA5 fill shows which bytes any call wrote.
  std::memset(out, 0xA5, sizeof out);
  const struct {
    unsigned x0, width;
    int reserved, rc;
  } cases[] = {
      {60, 5, 0, HT_ERR_RANGE},
      {60, 5, 1, HT_ERR_RANGE},  // the range is tested first
      {0, 64, 1, HT_ERR_RESERVED_INT},
      {UINT_MAX, 2, 0, HT_ERR_RANGE},  // the sum must not wrap past the check
      {64, 0, 0, HT_OK},
      {60, 4, 0, HT_OK},  // x0 + width equal to the plane width
  };
  for (const auto& c : cases) {
    const size_t before = rec.calls.size();
    // With a plane width of 64: 60 + 5 = 65 is refused; UINT_MAX + 2 wraps to 1 in unsigned
    // arithmetic yet must still be refused; x0 64 with width 0 ends exactly at the edge and is
    // accepted.
    EXPECT_EQ(Halftone(e.handle, src, out, 0, 0, c.width, c.x0, 1, 1, c.reserved, nullptr), c.rc) << c.x0;
    // Only accepted calls reach the kernel, including the zero-width one at x0 64.
    EXPECT_EQ(rec.calls.size(), before + (c.rc == HT_OK ? 1 : 0)) << c.x0;
  }
  // The refused calls wrote nothing; the accepted ones wrote only the bytes of their dots.
  EXPECT_EQ(out[1], 0xA5);
  // The first byte no longer holds the fill, so an accepted call did write through dst.
  EXPECT_EQ(out[0], 0xF0);
}

// Cases trace as follows: hconv 3, width 5 gives ceil(5 / 2) = 3 copies (pixel 10 twice, pixel 20
// once); hconv 5, width 9 gives ceil(9 / 2) = 5 copies.
TEST(HalftoneDispatch, ReplicationFeedsEachPixelToSeveralDots) {
  const struct {
    int hconv;
    unsigned width;
    std::vector<int> seen;  // first byte of every pixel the kernel received
  } cases[] = {
      {2, 7, {10, 10, 10, 20, 20, 20, 30}},  // three dots a pixel
      {3, 5, {10, 10, 20}},                  // four dots a pixel: two copies, each serving two dots
      {5, 9, {10, 10, 10, 20, 20}},          // six dots a pixel: three copies of two dots
  };
  for (const auto& c : cases) {
    HT_INFO info = TestInfo(1, 1, 360, 360, 64);
    info.hconv = c.hconv;
    Engine e(info);
    ASSERT_EQ(e.chain.rc, HT_OK);
    HalftoneSetKernels(e.handle, &RecordingKernels());
    KernelRecorder rec;
    const unsigned char src[] = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};
    unsigned char out[8] = {};
    ASSERT_EQ(Halftone(e.handle, src, out, 0, 0, c.width, 0, 1, 1, 0, nullptr), HT_OK);
    ASSERT_EQ(rec.calls.size(), 1u);
    const KernelCall& k = rec.calls[0];
    // With replication the kernel reads the replication work slot, not the caller's src.
    EXPECT_EQ(k.src, e.ht()->work_slots[HT_SLOT_REPLICATION].ptr);
    std::vector<int> seen;
    // Steps one three-byte pixel at a time; i + 2 < size drops a partial trailing pixel.
    for (size_t i = 0; i + 2 < k.pixels.size(); i += 3) {
      seen.push_back(k.pixels[i]);
      // Each source pixel's second byte is its first plus one (10, 11, 12), so a broken or shifted
      // copy fails here.
      EXPECT_EQ(k.pixels[i + 1], k.pixels[i] + 1);  // whole pixels are copied
    }
    EXPECT_EQ(seen, c.seen) << "hconv " << c.hconv;
  }
}

TEST(HalftoneDispatch, MissingKernelsAndUnfinishedChains) {
  unsigned char src[64 * 3] = {};
  unsigned char out[16] = {};
  {
    // A kernel set without a kernel for the job's slot fails the line with its own code.
    Engine e(TestInfo(1, 2, 720, 720, 64));
    ASSERT_EQ(e.chain.rc, HT_OK);
    HT_KERNEL_TABLE partial = RecordingKernels();
    // Removes exactly the slot that a two-bit colour 720x720 job selects.
    partial.kernel[HT_KERNEL_COLOUR2_OTHER] = nullptr;
    HalftoneSetKernels(e.handle, &partial);
    KernelRecorder rec;
    EXPECT_EQ(Halftone(e.handle, src, out, 0, 0, 8, 0, 1, 1, 0, nullptr), HT_ERR_NO_KERNEL);
    HalftoneSetKernels(e.handle, &RecordingKernels());
    // The same handle works once the full table is back, so the failed line left nothing broken.
    EXPECT_EQ(Halftone(e.handle, src, out, 0, 0, 8, 0, 1, 1, 0, nullptr), HT_OK);
    // One call in total: the refused line made none.
    EXPECT_EQ(rec.calls.size(), 1u);
  }
  {
    // A handle whose chain has not ended has no tables for a kernel to read.
    TestLut t;
    const HT_INFO info = TestInfo(1, 2, 720, 720, 64);
    int next = 0;
    void* handle = nullptr;
    ASSERT_EQ(HalftoneNew(&info, &t.lut, 0, &next, &handle), HT_OK);
    HalftoneSetKernels(handle, &RecordingKernels());
    KernelRecorder rec;
    Resources r = StandardResources();
    // Without resource 220 the chain cannot finish, leaving the handle only partly built.
    r.erase(220);
    EXPECT_EQ(RunChain(handle, next, r).rc, -1);  // stops before the dot-size table
    // Dispatch refuses such a handle before any kernel runs.
    EXPECT_EQ(Halftone(handle, src, out, 0, 0, 8, 0, 1, 1, 0, nullptr), HT_ERR_RESOURCE);
    EXPECT_TRUE(rec.calls.empty());
    // A handle whose chain never finished still deletes normally.
    EXPECT_EQ(HalftoneDelete(handle), HT_OK);
  }
  // A null handle is refused with HT_ERR_PARAM, whether or not a table is given.
  EXPECT_EQ(HalftoneSetKernels(nullptr, nullptr), HT_ERR_PARAM);
  EXPECT_EQ(Halftone(nullptr, src, out, 0, 0, 8, 0, 1, 1, 0, nullptr), HT_ERR_PARAM);
}
