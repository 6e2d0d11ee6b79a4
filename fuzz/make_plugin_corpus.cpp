// Writes the seed corpus of the plug-in fuzz target: whole jobs in the input format that plugin_fuzz.cpp
// describes, one per file: every resolution family of plugin_a printing a page, rows of each later
// plug-in, two pages with an abort, calls out of order, odd bands, and jobs whose allocation or stream
// write is refused; bands with attribute planes; plugin_i's jobs with each weave keyword and through
// its C-level entry points.
//   make_plugin_corpus DIR
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Input {
  std::vector<uint8_t> b;
  Input() = default;
  void U8(int v) { b.push_back(static_cast<uint8_t>(v)); }
  void U16(int v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void I32(int32_t v) {
    U16(static_cast<uint16_t>(v & 0xFFFF));
    U16(static_cast<uint16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF));
  }
  // Header and a job from a print-mode row: mono or colour table, row, media size A4 (index 2), and for
  // the models that read a weave keyword its pick (below 0x80 from the row, bit 0 asking "ON").
  Input(int flags, int refuseAlloc, int refuseWrite, bool mono, int row, int width, int length,
        std::vector<uint8_t> weave = {}) {
    U8(flags);
    U16(refuseAlloc);
    U16(refuseWrite);
    U8(mono ? 1 : 0);
    U8(row);
    U8(2);
    for (uint8_t w : weave) U8(w);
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
  // A band with an attribute plane (call 7 of a model that takes them): plane shape 0 one attribute a
  // pixel, 1 one for the band, 2 a stride too short, 6 no plane record.
  void OutAt(int width, int lines, int plane, int kind = 3, int seed = 20) {
    U8(7);
    U16(width + 2);
    U8(lines + 2);
    U8(0);
    U8(kind);
    U8(seed);
    U8(plane);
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
  // Bands with attribute planes on AUTO pages (colour mode pick 2) of plugin_c (flags 14) and plugin_i.
  for (const auto& [flags, name] : {std::pair<int, const char*>{14, "c"}, {16, "i"}}) {
    Input in(flags, 0, 0, false, 1, 96, 200, flags == 16 ? std::vector<uint8_t>{0} : std::vector<uint8_t>{});
    in.PageInit(2);
    in.OutAt(96, 16, 0);
    in.OutAt(96, 8, 1);
    in.OutAt(96, 8, 2);
    in.OutAt(96, 8, 6);
    in.PageEnd();
    in.End();
    seeds.emplace_back(std::string(name) + "_attribute_bands", in);
  }
  // plugin_i (flags 16): colour and mono rows spread over its tables, weave asked of the rows that may
  // weave; a weave keyword of the list (pick 0x80 + index: OFF, ON, SUPER) on the default row.
  for (int row : {0, 2, 3, 7, 8, 27, 47}) {
    Input in(16, 0, 0, false, row, 96, 200, {1});
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("i_colour_row" + std::to_string(row), in);
  }
  for (int row : {0, 3, 7, 8, 39, 47}) {
    Input in(16, 0, 0, true, row, 96, 200, {1});
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("i_mono_row" + std::to_string(row), in);
  }
  for (int weave : {0, 1, 2}) {
    Input in(16, 0, 0, false, 1, 96, 200, {0x80, static_cast<uint8_t>(weave)});
    Page(in, 96, 2, 16);
    in.End();
    seeds.emplace_back("i_weave_keyword" + std::to_string(weave), in);
  }
  {
    Input in(16, 200, 0, false, 7, 96, 200, {0});
    Page(in, 96, 3, 16);
    in.End();
    seeds.emplace_back("i_refused_allocation", in);
  }
  {
    Input in(16, 0, 5, true, 3, 96, 200, {1});
    Page(in, 96, 3, 16);
    Page(in, 96, 1, 16);
    in.End();
    seeds.emplace_back("i_refused_write", in);
  }
  // plugin_i through its C-level entry points (flags 48): record versions 0, 1, 2, 3 and 7 (picks 0-4),
  // a raw block of four bytes, a cut record on continuous paper, a page, a reset and the end.
  for (int version = 0; version < 5; ++version) {
    Input in;
    in.U8(48);
    in.U16(0);
    in.U16(0);
    in.U8(0);        // colour table
    in.U8(1);        // 360 x 360
    in.U8(0);        // weave column as the row has it
    in.U8(version);  // record version pick
    in.U8(version == 4 ? 0x80 | 5 : 0);  // version 7: the ex word's automatic cut turned on
    in.I32(0);       // source resolution as resolved
    in.U8(7);        // raw block of four bytes
    for (int i = 0; i < 4; ++i) in.U8('r' + i);
    in.U8(1);        // a cut record
    in.U16(1);
    in.U16(version + 1);
    in.I32(300);
    in.I32(-5);
    in.U8(0);        // page
    in.U8(0);
    in.U8(0);
    for (int band = 0; band < 2; ++band) {
      in.U8(1);
      in.U16(96 + 2);
      in.U8(16 + 2);
      in.U8(4 * band);
      in.U8(90);
    }
    in.U8(5);        // page end with its record
    in.U8(0);
    in.U8(0);
    in.U8(6);        // reset with a version-3 record
    in.U8(3);
    in.U8(0);        // page, left open
    in.U8(0);
    in.U8(0);
    in.U8(7);        // the end
    const int versions[] = {0, 1, 2, 3, 7};
    seeds.emplace_back("i_entry_points_version" + std::to_string(versions[version]), in);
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
