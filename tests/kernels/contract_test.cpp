// The kernel contract: result codes and their order, refused calls, error-line reset policies, output
// packing at the edges of a run, input replication and the modulation tables.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel_state.h"

namespace {

struct KernelCase {
  const char* name;
  HalftoneKernel fn;
  int colour;      // 0 mono, 4 colour
  int bits;        // bits per dot
  int lines;       // error lines the kernel keeps
};

const KernelCase kMono[] = {
    {"KHalftoneMono1x1", KHalftoneMono1x1, 0, 1, 1},
    {"KHalftoneMono3x1", KHalftoneMono3x1, 0, 1, 1},
    {"KHalftoneMono1x1_VD", KHalftoneMono1x1_VD, 0, 2, 3},
    {"KHalftoneMono2x1_VD", KHalftoneMono2x1_VD, 0, 2, 3},
    {"KHalftoneMono2x1_VD2", KHalftoneMono2x1_VD2, 0, 2, 3},
    {"KHalftoneMono4x1_VD", KHalftoneMono4x1_VD, 0, 2, 3},
    {"KHalftoneMono1x2_VD", KHalftoneMono1x2_VD, 0, 2, 3},
};
const KernelCase kColour[] = {
    {"K32Ht1x1c", K32Ht1x1c, 4, 1, 4},          {"K32Ht3x1c", K32Ht3x1c, 4, 1, 4},
    {"K32Ht1x1c_VD", K32Ht1x1c_VD, 4, 2, 12},    {"K32Ht2x1c_VD", K32Ht2x1c_VD, 4, 2, 12},
    {"K32Ht2x1c_VD2", K32Ht2x1c_VD2, 4, 2, 12},  {"K32Ht4x1c_VD", K32Ht4x1c_VD, 4, 2, 12},
    {"K32Ht1x2c_VD", K32Ht1x2c_VD, 4, 2, 12},
};

std::vector<KernelCase> allKernels() {
  std::vector<KernelCase> v(std::begin(kMono), std::end(kMono));
  v.insert(v.end(), std::begin(kColour), std::end(kColour));
  return v;
}

constexpr int kWidth = 32;  // plane width of the contract cases
const std::vector<uint8_t> kDarkRgb(3 * kWidth, 40);
const std::vector<uint8_t> kDarkGrey(2 * kWidth, 40);

// A call of a kernel on a prepared state; returns the status.
int call(const KernelCase& k, KernelState& st, std::vector<uint8_t>& dst, int firstDot, unsigned width, unsigned x0,
         unsigned y, int reserved = 0, const void* extra = nullptr) {
  const uint8_t* src = k.colour ? kDarkRgb.data() : kDarkGrey.data();
  return k.fn(st.ht(), src, dst.data(), 8, firstDot, width, x0, 1, y, reserved, extra);
}

TEST(KernelContract, MonoStatusOrderAndRefusedCallsChangeNothing) {
  static const int marker = 0;
  struct Row {
    unsigned x0, width;
    int reserved;
    const void* extra;
    int status;
  };
  const Row rows[] = {
      {30, 3, 1, &marker, HT_ERR_RESERVED_PTR},  // extra before everything
      {30, 3, 1, nullptr, HT_ERR_RANGE},         // range before reserved
      {0xFFFFFFF0u, 0x20, 0, nullptr, HT_ERR_RANGE},  // a sum that wraps is still out of range
      {0, 4, 1, nullptr, HT_ERR_RESERVED_INT},
      {28, 4, 0, nullptr, HT_OK},  // ending exactly at the plane width
  };
  for (const KernelCase& k : kMono) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(k.name) + " x0 " + std::to_string(r.x0));
      KernelState st(kWidth, 0, k.bits);
      st.fillLines(7);
      st.s().last_y = 5;
      st.s().last_x_end = 3;
      const auto linesBefore = st.allLines();
      std::vector<uint8_t> dst(8, 0xA5);
      EXPECT_EQ(call(k, st, dst, 0, r.width, r.x0, 6, r.reserved, r.extra), r.status);
      if (r.status != HT_OK) {
        EXPECT_EQ(st.s().last_y, 5);
        EXPECT_EQ(st.s().last_x_end, 3);
        EXPECT_EQ(st.allLines(), linesBefore);
        EXPECT_EQ(dst, std::vector<uint8_t>(8, 0xA5));
      } else {
        EXPECT_EQ(st.s().last_y, 6);
        EXPECT_EQ(st.s().last_x_end, 32);
      }
    }
  }
}

TEST(KernelContract, OneBitColourRefusesMatrixWiderThan256) {
  for (const KernelCase& k : {kColour[0], kColour[1]}) {
    SCOPED_TRACE(k.name);
    for (const auto& [w, status] : {std::pair{512, HT_ERR_RESOURCE}, std::pair{256, HT_OK}}) {
      KernelState st(kWidth, 4, 1);
      st.setMatrix(w, 1, std::vector<uint16_t>(static_cast<size_t>(w), 0));
      st.fillLines(7);
      const auto linesBefore = st.allLines();
      std::vector<uint8_t> dst(32, 0xA5);
      EXPECT_EQ(call(k, st, dst, 0, 8, 0, 1), status);
      if (status != HT_OK) {
        EXPECT_EQ(st.s().last_y, 0);
        EXPECT_EQ(st.allLines(), linesBefore);
        EXPECT_EQ(dst, std::vector<uint8_t>(32, 0xA5));
      }
    }
  }
}

TEST(KernelContract, TwoBitColourKernelsMakeNoTests) {
  static const int marker = 0;
  for (int i = 2; i < 7; ++i) {
    SCOPED_TRACE(kColour[i].name);
    KernelState st(kWidth, 4, 2);
    std::vector<uint8_t> dst(32, 0);
    EXPECT_EQ(call(kColour[i], st, dst, 0, 4, 0, 1, 1, &marker), HT_OK);
  }
}

// A run of width 0 still records the call and resets the error lines; it writes only a partial first byte.
TEST(KernelContract, EmptyRunResetsAndRecords) {
  for (const KernelCase& k : allKernels()) {
    SCOPED_TRACE(k.name);
    for (int firstDot : {0, 1}) {
      KernelState st(kWidth, k.colour, k.bits);
      st.fillLines(7);
      st.s().last_y = 1;
      st.s().last_x_end = 9;
      std::vector<uint8_t> dst(32, 0xFF);
      ASSERT_EQ(call(k, st, dst, firstDot, 0, 12, 5), HT_OK);
      EXPECT_EQ(st.s().last_y, 5);
      EXPECT_EQ(st.s().last_x_end, 12);
      // A jump of lines clears every line in full under both policies; the margins stay.
      for (int line = 1; line <= st.s().line_buf_count; ++line) {
        const int32_t inside = line <= k.lines ? 0 : 7;  // lines the kernel does not keep stay as they were
        EXPECT_EQ(st.errRange(line, 0, kWidth), std::vector<int32_t>(kWidth, inside)) << "line " << line;
        EXPECT_EQ(st.err(line, -1), 7);
        EXPECT_EQ(st.err(line, kWidth), 7);
      }
      // firstDot 1 keeps the bits of the dot before it and clears the rest of the byte, in every plane.
      const uint8_t first = firstDot == 0 ? 0xFF : k.bits == 1 ? 0x80 : 0xC0;
      for (int plane = 0; plane < (k.colour ? 4 : 1); ++plane) {
        EXPECT_EQ(dst[static_cast<size_t>(plane) * 8], first) << "plane " << plane;
        EXPECT_EQ(dst[static_cast<size_t>(plane) * 8 + 1], 0xFF) << "plane " << plane;
      }
    }
  }
}

// The bits before firstDot survive; the bits after the last dot of the last byte become 0; the byte after
// it is not touched. White input prints nothing, so only the kept bits remain.
TEST(KernelContract, PartialBytesAtBothEndsOfARun) {
  const std::vector<uint8_t> white(6 * kWidth, 255);
  for (const KernelCase& k : allKernels()) {
    SCOPED_TRACE(k.name);
    KernelState st(kWidth, k.colour, k.bits);
    std::vector<uint8_t> dst(32, 0xFF);
    // One bit: dots 3, 4 of the byte. Two bits: dots 1..5, i.e. the last three pairs of byte 0 and two of byte 1.
    const int firstDot = k.bits == 1 ? 3 : 1;
    const unsigned width = k.bits == 1 ? 2 : 5;
    ASSERT_EQ(k.fn(st.ht(), white.data(), dst.data(), 8, firstDot, width, 3, 1, 1, 0, nullptr), HT_OK);
    for (int plane = 0; plane < (k.colour ? 4 : 1); ++plane) {
      const size_t at = static_cast<size_t>(plane) * 8;
      if (k.bits == 1) {
        EXPECT_EQ(dst[at], 0xE0) << "plane " << plane;
        EXPECT_EQ(dst[at + 1], 0xFF) << "plane " << plane;
      } else {
        EXPECT_EQ(dst[at], 0xC0) << "plane " << plane;
        EXPECT_EQ(dst[at + 1], 0x00) << "plane " << plane;
        EXPECT_EQ(dst[at + 2], 0xFF) << "plane " << plane;
      }
    }
  }
}

// A three-ink job never writes the fourth plane, also where the ink is black.
TEST(KernelContract, ThreeInkJobsLeaveTheFourthPlaneAlone) {
  const std::vector<uint8_t> black(6 * kWidth, 0);
  for (const KernelCase& k : kColour) {
    SCOPED_TRACE(k.name);
    for (int colour : {2, 4}) {
      KernelState st(kWidth, colour, k.bits);
      for (int r = 0; r < 2; ++r)
        for (int g = 0; g < 2; ++g)
          for (int b = 0; b < 2; ++b) st.setNode(r, g, b, 255, 255, 255, 255);
      for (int lvl = 0; lvl < 256; ++lvl) st.setRatio(lvl, 0, 0, 255);
      st.thr().assign(256, 0);
      std::vector<uint8_t> dst(40, 0x11);
      ASSERT_EQ(k.fn(st.ht(), black.data(), dst.data(), 8, 0, 16, 0, 1, 1, 0, nullptr), HT_OK);
      const std::vector<uint8_t> plane3(dst.begin() + 24, dst.begin() + 32);
      if (colour == 2) {
        EXPECT_EQ(plane3, std::vector<uint8_t>(8, 0x11));
      } else {
        EXPECT_NE(plane3, std::vector<uint8_t>(8, 0x11));
      }
      EXPECT_EQ(dst[0], 0xFF);  // plane 0 prints black in both
      EXPECT_EQ(dst[32], 0x11);  // nothing past the planes
    }
  }
}

struct ClearRow {
  const char* what;
  int lastY, y;
  unsigned lastEnd, x0;
  std::vector<std::pair<int, int>> cleared;  // [from, to) ranges
};

void checkCleared(const ClearRow& r, const std::vector<int32_t>& raw) {
  SCOPED_TRACE(r.what);
  for (int x = -HT_ERROR_MARGIN; x < kWidth + HT_ERROR_MARGIN; ++x) {
    bool inRange = false;
    for (const auto& [from, to] : r.cleared) inRange = inRange || (x >= from && x < to);
    EXPECT_EQ(raw[static_cast<size_t>(x + HT_ERROR_MARGIN)], inRange ? 0 : 9) << "entry " << x;
  }
}

TEST(KernelContract, EveryLineResetPolicy) {
  const ClearRow rows[] = {
      {"same line, run continues right after", 3, 3, 10, 11, {}},
      {"same line, gap of four", 3, 3, 10, 15, {{11, 15}}},
      {"same line, run before the previous end", 3, 3, 10, 4, {}},
      {"next line", 3, 4, 10, 4, {{0, 4}, {10, kWidth}}},
      {"next line after a run to the end", 3, 4, kWidth, 6, {{0, 6}}},
      {"jump of two lines", 3, 5, 10, 4, {{0, kWidth}}},
      {"line below the previous", 3, 2, 10, 4, {{0, kWidth}}},
      {"first call of a fresh state", 0, 1, 0, 6, {{0, kWidth}}},
  };
  for (const ClearRow& r : rows) {
    std::vector<int32_t> raw(kWidth + 2 * HT_ERROR_MARGIN, 9);
    clear_err_line(r.lastY, r.y, r.lastEnd, r.x0, kWidth, raw.data() + HT_ERROR_MARGIN);
    checkCleared(r, raw);
  }
}

TEST(KernelContract, SixteenLineResetPolicy) {
  const ClearRow rows[] = {
      {"17 after 16 clears nothing", 16, 17, 10, 4, {}},
      {"line 4 after 3 clears nothing", 3, 4, 10, 4, {}},
      {"31 after 30 from x0 10", 30, 31, 20, 10, {{0, 10}}},
      {"31 after 30 from x0 0", 30, 31, 20, 0, {}},
      {"32 after 31 clears from the previous end", 31, 32, 20, 4, {{20, kWidth}}},
      {"32 after 31 with the previous run at the end", 31, 32, kWidth, 4, {}},
      {"15 again, gap after the previous end", 15, 15, 6, 12, {{6, 12}}},
      {"15 again after a run to the end counts from 0", 15, 15, kWidth, 5, {{0, 5}}},
      {"14 again clears nothing", 14, 14, 6, 12, {}},
      {"a jump of two lines clears all", 10, 12, 6, 12, {{0, kWidth}}},
      {"a line below the previous clears nothing", 10, 7, 6, 12, {}},
  };
  for (const ClearRow& r : rows) {
    std::vector<int32_t> raw(kWidth + 2 * HT_ERROR_MARGIN, 9);
    clear_err_line16(r.lastY, static_cast<unsigned>(r.y), r.lastEnd, r.x0, kWidth, raw.data() + HT_ERROR_MARGIN);
    checkCleared(r, raw);
  }
}

TEST(KernelContract, Replication) {
  struct Row {
    const char* what;
    int inputKind, hconv, factor;
    unsigned count;
    std::vector<uint8_t> src;
    std::vector<uint8_t> expected;  // the start of the buffer
  };
  const Row rows[] = {
      {"grey, factor 3", 0, 0, 3, 5, {1, 2}, {1, 1, 1, 2, 2, 0xEE}},
      {"grey, two dots a pixel, odd width", 0, 1, 2, 5, {1, 2}, {1, 1, 2, 0xEE}},
      {"rgb, factor 2", 1, 0, 2, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 1, 2, 3, 4, 5, 6, 0xEE}},
      {"four-byte pixels", 4, 0, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 0xEE}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    KernelState st(kWidth, r.inputKind == 0 ? 0 : 4, 1);
    st.s().ht_info.input_kind = r.inputKind;
    st.s().ht_info.hconv = r.hconv;
    st.setReplication(r.factor, r.inputKind == 4 ? 4 : r.inputKind == 0 ? 1 : 3);
    // The source holds exactly the pixels the run needs: a read past it is caught by the sanitizer build.
    auto src = std::make_unique<uint8_t[]>(r.src.size());
    std::copy(r.src.begin(), r.src.end(), src.get());
    EXPECT_EQ(replicate_input_pixels(&st.ht()->ht_info, st.ht()->repl_factor, &st.ht()->work_slots[HT_SLOT_REPLICATION], src.get(), r.count), 1);
    EXPECT_EQ(std::vector<uint8_t>(st.replication().begin(),
                                   st.replication().begin() + static_cast<long>(r.expected.size())),
              r.expected);
  }
}

TEST(KernelContract, ReplicationStopsAtTheEndOfItsBuffer) {
  KernelState st(8, 0, 1);
  st.setReplication(2, 1);
  const std::vector<uint8_t> src(16, 3);
  replicate_input_pixels(&st.ht()->ht_info, st.ht()->repl_factor, &st.ht()->work_slots[HT_SLOT_REPLICATION], src.data(), 30);  // more than the buffer's 8 pixels
  EXPECT_EQ(st.replication(), std::vector<uint8_t>(8, 3));
  // RGB with the end inside a pixel's copies: 8 pixels hold the first two thrice and the third twice.
  KernelState rgb(8, 4, 1);
  rgb.s().ht_info.input_kind = 1;
  rgb.setReplication(3, 3);
  std::vector<uint8_t> px(90);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i + 1);
  replicate_input_pixels(&rgb.ht()->ht_info, rgb.ht()->repl_factor, &rgb.ht()->work_slots[HT_SLOT_REPLICATION], px.data(), 30);
  std::vector<uint8_t> want;
  for (int p : {0, 0, 0, 1, 1, 1, 2, 2})
    for (int c = 0; c < 3; ++c) want.push_back(static_cast<uint8_t>(3 * p + c + 1));
  EXPECT_EQ(rgb.replication(), want);
}

TEST(KernelContract, ModulationTables) {
  const std::pair<int, int> full[] = {{0, 24},    {6, 24},     {8, 20},     {128, 20},
                                      {130, -20}, {246, -20},  {248, -24},  {254, -24}};
  for (const auto& [m, k] : full) {
    EXPECT_EQ(ed_mod_tbl[static_cast<size_t>(m)], k) << m;
    EXPECT_EQ(ed_mod_tbl_l2x1[static_cast<size_t>(m)], k / 2) << m;
  }
  // The index is the matrix value's low byte with bit 0 cleared.
  EXPECT_EQ(ed_mod_tbl[0x0181 & 0xFE], 20);
  EXPECT_EQ(ed_mod_tbl[0x0083 & 0xFE], -20);
}

}  // namespace
