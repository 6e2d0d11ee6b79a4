// Writes the seed corpus of the plug-in fuzz target: whole jobs in the input format that plugin_fuzz.cpp
// describes, one per file: every resolution family of plugin_a printing a page, rows of each later
// plug-in, two pages with an abort, calls out of order, odd bands, and jobs whose allocation or stream
// write is refused.
//   make_plugin_corpus DIR
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Input {
  std::vector<uint8_t> b;
  void U8(int v) { b.push_back(static_cast<uint8_t>(v)); }
  void U16(int v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void I32(int32_t v) {
    U16(static_cast<uint16_t>(v & 0xFFFF));
    U16(static_cast<uint16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF));
  }
  // Header and a job from a print-mode row: mono or colour table, row, media size A4 (index 2).
  Input(int flags, int refuseAlloc, int refuseWrite, bool mono, int row, int width, int length) {
    U8(flags);
    U16(refuseAlloc);
    U16(refuseWrite);
    U8(mono ? 1 : 0);
    U8(row);
    U8(2);
    I32(42);  // left margin
    I32(42);  // top margin
    I32(width + 40);
    I32(length + 80);
    U16(width + 8);  // sizes are read less 8
    U16(length + 8);
  }
  void PageInit(int colourModePick = 0) {
    U8(0);
    U8(colourModePick);
    U8(0);  // halftone ED
    U8(0);  // no adjustments
  }
  // A band: width and lines as the target reads them (less 2), shape, pixel kind and seed.
  void Out(int width, int lines, int shape = 0, int kind = 1, int seed = 77) {
    U8(1);
    U16(width + 2);
    U8(lines + 2);
    U8(shape);
    U8(kind);
    U8(seed);
  }
  void PageEnd(bool abort = false) {
    U8(5);
    U8(abort ? 1 : 0);
  }
  void End() { U8(6); }
};

void Page(Input& in, int width, int bands, int lines) {
  in.PageInit();
  for (int i = 0; i < bands; ++i) in.Out(width, lines, 0, i, 40 + 60 * i);
  in.PageEnd();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  std::vector<std::pair<std::string, Input>> seeds;
  // One page of three bands in each resolution family: colour rows 0-5, mono rows 0-6.
  for (int row = 0; row < 6; ++row) {
    Input in(0, 0, 0, false, row, 96, 200);
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("colour_row" + std::to_string(row), in);
  }
  for (int row = 0; row < 7; ++row) {
    Input in(0, 0, 0, true, row, 96, 200);
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("mono_row" + std::to_string(row), in);
  }
  // plugin_h (flag bit 1): its rows that plugin_a lacks or prints otherwise. Colour rows 6 (FINE paper,
  // 360 x 720), 19 and 22 (1440 x 720 on glossy paper and film), 2 (360 x 720 on plain paper); mono rows
  // 7 (FINE paper), 17 and 19 (1440 x 720), 1 (480 x 240).
  for (int row : {2, 6, 19, 22}) {
    Input in(2, 0, 0, false, row, 96, 200);
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("h_colour_row" + std::to_string(row), in);
  }
  for (int row : {1, 7, 17, 19}) {
    Input in(2, 0, 0, true, row, 96, 200);
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("h_mono_row" + std::to_string(row), in);
  }
  // plugin_b (flags 4): its one-bit mono rows (0: 180 x 180 without the weave; 1 and 2: 360 x 360 from
  // 180 and 360 dpi; 9: transparency, one sub-pass), and a colour row.
  for (int row : {0, 1, 2, 9}) {
    Input in(4, 0, 0, true, row, 96, 200);
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("b_mono_row" + std::to_string(row), in);
  }
  {
    Input in(4, 0, 0, false, 16, 96, 200);
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("b_colour_row16", in);
  }
  // plugin_g (flags 10), plugin_d (12) and plugin_c (14): colour and mono rows spread over their tables
  // (the target takes the row modulo the table's length).
  const std::pair<int, const char*> later[] = {{10, "g"}, {12, "d"}, {14, "c"}};
  for (const auto& [flags, name] : later) {
    for (int row : {0, 12, 24, 36}) {
      Input in(flags, 0, 0, false, row, 96, 200);
      Page(in, 96, 3, 16);
      in.End();
      seeds.emplace_back(std::string(name) + "_colour_row" + std::to_string(row), in);
    }
    for (int row : {0, 14}) {
      Input in(flags, 0, 0, true, row, 96, 200);
      Page(in, 96, 3, 16);
      in.End();
      seeds.emplace_back(std::string(name) + "_mono_row" + std::to_string(row), in);
    }
  }
  {
    Input in(4, 40, 0, true, 2, 96, 200);
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("b_refused_allocation", in);
  }
  {
    Input in(2, 120, 0, false, 19, 96, 200);
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("h_refused_allocation", in);
  }
  {
    Input in(2, 0, 3, true, 17, 96, 200);
    Page(in, 96, 3, 16);
    Page(in, 96, 1, 16);
    in.End();
    seeds.emplace_back("h_refused_write", in);
  }
  {
    Input in(0, 0, 0, false, 1, 128, 160);
    Page(in, 128, 2, 32);
    in.PageInit(1);  // GRAPH
    in.Out(128, 20);
    in.PageEnd(true);
    in.End();
    seeds.emplace_back("two_pages_abort", in);
  }
  {
    Input in(0, 0, 0, false, 2, 64, 120);
    in.Out(64, 4);  // before the page
    in.PageEnd();
    in.PageInit();
    in.PageInit();
    in.Out(64, 4);
    in.End();
    seeds.emplace_back("out_of_order", in);
  }
  {
    Input in(0, 0, 0, false, 4, 80, 120);
    in.PageInit();
    in.Out(0, 10, 0);         // no width
    in.Out(200, 8, 1 + 8 * 5);  // wider than the page, padded lines
    in.Out(80, 8, 3);         // lines upwards in memory
    in.Out(80, 8, 2);         // stride too short
    in.PageEnd();
    in.End();
    seeds.emplace_back("odd_bands", in);
  }
  {
    Input in(0, 150, 0, false, 2, 96, 200);
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("refused_allocation", in);
  }
  {
    Input in(1, 40, 0, true, 3, 96, 200);
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("refused_allocations_onward", in);
  }
  {
    Input in(0, 0, 4, false, 5, 96, 200);
    Page(in, 96, 3, 16);
    Page(in, 96, 1, 16);
    in.End();
    seeds.emplace_back("refused_write", in);
  }
  for (const auto& [name, in] : seeds) {
    const std::string path = std::string(argv[1]) + "/" + name + ".job";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(in.b.data(), 1, in.b.size(), f) != in.b.size() || std::fclose(f) != 0) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
