/*
 * Builds colour tables as byte images in the loader's layout, and supplies the CMM settings,
 * halftone settings and index text needed to load such a table into a colour handle.
 * TestTable::build fills a fixed header from the struct's fields, then appends the node axes, the
 * grid values and the grey axis, plus diagonal and neutral sections for kinds '2' and '3'. It then
 * records where the trailer starts and appends it. RunChain creates the handle, feeds it the index
 * and then the table, and stops at the first nonzero return code, which it leaves in chain.rc.
 */
#include "test_tables.h"

#include "lut_format.h"

namespace {
// Writes the low 16 bits of v high byte first; for example, 400 gives 0x01, 0x90.
void putBE(std::vector<uint8_t>& out, size_t at, int v) {
  out[at] = static_cast<uint8_t>((v >> 8) & 0xFF);
  out[at + 1] = static_cast<uint8_t>(v & 0xFF);
}
// Writes v low byte first.
void putLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

std::vector<uint8_t> TestTable::build() const {
  const bool four = kind == lutfmt::kKindFourAxis;
  const int n = static_cast<int>(nodes.size());
  const int w = four ? nw : 1;
  // The header is zero-filled, with one extra byte for four-axis tables so their grid has room for
  // the fourth axis's count; every later section is appended.
  std::vector<uint8_t> out(lutfmt::kNodesAt + (four ? 1 : 0), 0);
  out[lutfmt::kKindAt] = kind;
  out[lutfmt::kInkSetAt] = static_cast<uint8_t>(ink_set);
  for (int i = 0; i < 3; ++i) {
    out[lutfmt::kCmyReduceAt + i] = cmy_reduce[i];
    out[lutfmt::kShiftAt + i] = static_cast<uint8_t>(shift[i]);
    out[lutfmt::kRgbReduceAt + i] = static_cast<uint8_t>(rgb_reduce[i]);
  }
  out[lutfmt::kSaturationBoostAt] = static_cast<uint8_t>(saturation_boost);
  putBE(out, lutfmt::kDotGainAt, dbg0);
  putBE(out, lutfmt::kDotGainAt + 2, dbg255);
  putBE(out, lutfmt::kInkLimitAt, ink_limit);
  putBE(out, lutfmt::kInkLimitAt + 2, total_limit);
  // All three colour axes share one node list, so the count is written three times.
  out[lutfmt::kGridAt] = out[lutfmt::kGridAt + 1] = out[lutfmt::kGridAt + 2] = static_cast<uint8_t>(n);
  if (four) {
    out[lutfmt::kGridAt + 3] = static_cast<uint8_t>(nw);
    out[lutfmt::kGridAt + 4] = static_cast<uint8_t>(channels);
  } else {
    out[lutfmt::kGridAt + 3] = static_cast<uint8_t>(channels);
  }
  for (int axis = 0; axis < 3; ++axis) out.insert(out.end(), nodes.begin(), nodes.end());
  std::vector<uint8_t> wnodes;
  if (four) {
    // Spaces the fourth-axis nodes evenly over 0..255 and forces the last one to 255; for nw = 3
    // this gives 0, 127, 255.
    for (int i = 0; i < nw; ++i) wnodes.push_back(static_cast<uint8_t>(i == nw - 1 ? 255 : i * 255 / (nw - 1)));
    out.insert(out.end(), wnodes.begin(), wnodes.end());
  }
  // Without a value callback, channels 0 to 2 are 255 minus r, g, b and any later channel is 255
  // minus the smallest input; (0, 128, 255) gives 255, 127, 0, 255.
  auto val = [&](int c, int r, int g, int b, int ww) -> uint8_t {
    if (value) return value(c, r, g, b, ww);
    const int in[3] = {r, g, b};
    return c < 3 ? static_cast<uint8_t>(255 - in[c]) : static_cast<uint8_t>(255 - (r < g ? (r < b ? r : b) : (g < b ? g : b)));
  };
  // Grid values run with z, then the fourth axis, then the channel varying fastest.
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y)
      for (int z = 0; z < n; ++z)
        for (int ww = 0; ww < w; ++ww)
          for (int c = 0; c < channels; ++c) out.push_back(val(c, nodes[x], nodes[y], nodes[z], four ? wnodes[ww] : 0));
  for (int i = 0; i < n; ++i) out.push_back(grey ? grey(i) : static_cast<uint8_t>(255 - nodes[i]));
  if (kind == '2' || kind == '3')
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) out.push_back(diagonal ? diagonal(i, c) : 0);
  if (kind == '3')
    for (int i = 0; i < 256; ++i) out.push_back(neutral ? neutral(i) : static_cast<uint8_t>(i));
  // The trailer offset is the size of everything before the trailer, so it must be taken before
  // the trailer is appended.
  putLE32(out, lutfmt::kTrailerOffsetAt, static_cast<uint32_t>(out.size()));
  putLE32(out, lutfmt::kTrailerLengthAt, static_cast<uint32_t>(trailer.size()));
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

CMM_INFO TestCmm() {
  CMM_INFO cmm{};
  cmm.media = 0;
  cmm.doc_type = CM_DOC_PHOTO;
  return cmm;
}

HT_INFO TestHt(int colour) {
  HT_INFO ht{};
  ht.method = CM_HT_ED;
  ht.input_kind = colour ? 1 : 0;
  ht.colour = colour;
  ht.h_res = 360;
  ht.v_res = 360;
  ht.bits_per_dot = 2;
  ht.plane_width = 64;
  return ht;
}

const char* TestIndexText() {
  return "TEST\r\n\r\n//300\t\t\r\n"
         "CMM-ID\tHT-ID\tHalftone\tmedia\tH-RES\tV-RES\tDocType\tsubType\tOUT_BIT\r\n"
         "10\t200\tED\tPLAIN\t360\t360\tPHOTO\t0\t2\r\n"
         "40\t200\tED\tPLAIN\t360\t360\tBASE\t0\t2\r\n"
         "//0\t1\t2\t3\t4\t5\t6\t7\t8\r\n"
         "NO-HT\tED\tDA\tDB\r\n"
         "PLAIN\tFINE\r\n"
         "PHOTO\tR-COLORI\tGRAPH\tA-COLORI\tBASE\r\n"
         "//\r\n";
}

void RunChain(Chain& chain, const CMM_INFO& cmm, const HT_INFO& ht, const std::vector<uint8_t>& table,
              const char* index, const CM_VARIANT* variant) {
  chain.rc = CmNewVariant(&cmm, &ht, variant, &chain.next, &chain.handle);
  if (chain.rc != 0) return;
  chain.rc = CmSetResource(chain.handle, index, &chain.next);
  if (chain.rc != 0) return;
  chain.rc = CmSetResource(chain.handle, table.data(), &chain.next);
}
