// Generates the dot-mask lookup tables of the weave engine: one resource for one bit per dot and one
// for two, each 26 tables of 256 entries (a byte of a raster row -> the dots one sub-pass keeps, moved
// to their packed place, bit 7 the leftmost dot).
//
// Properties of the output (checked by tests/weave):
// - word 0 is 26; the two-pass section starts at word 1 (4 tables), the four-pass section at 1025
//   (16 tables), the one-pass section at 5121 (6 tables), in placement order row by row;
// - two-pass table [p][h] gathers the sub-pass's four dots, in order, into the high (h 0) or low (h 1)
//   half of the output; four-pass table [p][q] puts the sub-pass's dots of input byte q of a group of
//   four at output bits 7-2q and 6-2q; one-pass tables keep their dots in place;
// - the one-pass table [4] of the one-bit resource gives 0x40 instead of 0x44 for 24 inputs, as the
//   printer family's shipped table does.
//
// Every deliverable carries the same two tables: one model generates them and the others name its tables.
//
// Usage: weave_masks_gen NAMESPACE MASKS.cpp MASKS.h (the definitions, and their declarations)
#include <cstdio>
#include <string>
#include <vector>

#include "source_file.h"

namespace {

using Table = std::vector<int>;

int Bit(int v, int b) { return (v >> b) & 1; }

// Moves the listed input bits, in order, to consecutive output bits starting at `base`.
int Gather(int v, const int* in, int n, int base) {
  int out = 0;
  for (int i = 0; i < n; ++i) out |= Bit(v, in[i]) << (base + i);
  return out;
}

std::vector<int> Build(bool twoBits) {
  std::vector<int> w;
  w.push_back(26);
  // Two passes.
  for (int p = 0; p < 2; ++p)
    for (int h = 0; h < 2; ++h)
      for (int v = 0; v < 256; ++v) {
        int in1[4] = {p, p + 2, p + 4, p + 6};
        int in2[4] = {2 * p, 2 * p + 1, 2 * p + 4, 2 * p + 5};
        w.push_back(Gather(v, twoBits ? in2 : in1, 4, h == 0 ? 4 : 0));
      }
  // Four passes.
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < 4; ++q)
      for (int v = 0; v < 256; ++v) {
        const int lo = twoBits ? 2 * p : p;
        const int hi = twoBits ? 2 * p + 1 : p + 4;
        w.push_back((Bit(v, lo) << (6 - 2 * q)) | (Bit(v, hi) << (7 - 2 * q)));
      }
  // One pass.
  const int keep1[6] = {0x55, 0xAA, 0x11, 0x22, 0x44, 0x88};
  const int keep2[6] = {0x33, 0xCC, 0x03, 0x0C, 0x30, 0xC0};
  for (int i = 0; i < 6; ++i)
    for (int v = 0; v < 256; ++v) {
      int out = v & (twoBits ? keep2[i] : keep1[i]);
      if (!twoBits && i == 4) {
        const int hi = v >> 4;
        const int lo = v & 15;
        const bool quirk = (lo >= 5 && lo <= 7) && (hi == 4 || hi == 5 || hi == 6 || hi == 7 || hi >= 12);
        if (quirk) out = 0x40;
      }
      w.push_back(out);
    }
  return w;
}

constexpr const char* kTool = "weave_masks_gen";

void Emit(datagen::SourceFile& f, const char* name, const std::vector<int>& w) {
  f.Print("\nconst int16_t %s[%zu] = {\n", name, w.size());
  for (size_t i = 0; i < w.size(); ++i) f.Print("%d,%s", w[i], (i % 16 == 15) ? "\n" : " ");
  f.Print("};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s NAMESPACE MASKS.cpp MASKS.h\n", argv[0]);
    return 2;
  }
  const char* ns = argv[1];
  const std::vector<int> oneBit = Build(false);
  const std::vector<int> twoBits = Build(true);
  const std::string what = "Weave dot-mask tables 103 (one bit per dot) and 104 (two bits)";

  datagen::SourceFile h(argv[3]);
  h.Begin(what, kTool, {"<cstdint>"}, ns, true);
  h.Print("extern const int16_t weave_mask_1bit[%zu];\nextern const int16_t weave_mask_2bit[%zu];\n", oneBit.size(),
          twoBits.size());
  h.End(ns);

  datagen::SourceFile f(argv[2]);
  f.Begin(what, kTool, {"\"" + datagen::BaseName(argv[3]) + "\""}, ns, false);
  Emit(f, "weave_mask_1bit", oneBit);
  Emit(f, "weave_mask_2bit", twoBits);
  f.End(ns);
  const bool header = h.Close();
  return f.Close() && header ? 0 : 1;
}
