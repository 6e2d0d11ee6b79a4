#include "patch_printer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "colour.h"
#include "halftone.h"
#include "profile.h"
#include "service.h"

namespace printsim {
namespace {

void PutI16(std::vector<uint8_t>& v, int value) {
  v.push_back(static_cast<uint8_t>(value & 0xFF));
  v.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Resource ids of the chain the engine is fed: an id list naming a grid and one matrix id for every kind
// of grid, all the set-up's matrix, and the dot-size table named by the trailer.
constexpr int kListId = 200, kGridId = 201, kDotTableId = 240;

// The grid every plug-in's resource directory gives the engine, which resamples a page's colour table onto
// it: a table printed through here must be resampled as the page's is, or its interpolated inks differ
// (up to about 0.4 L* on glossy paper under heavy black). Checked against plugin_a's own resources by the
// characterisation tests.
constexpr uint8_t kPageGrid[32] = {0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,  98,  107, 116, 125, 134,
                                   143, 152, 161, 170, 179, 188, 197, 206, 215, 224, 233, 239, 244, 248, 252, 255};

}  // namespace

// One engine handle over a colour table that passes the asked levels through. The colour kernels
// print nothing for a white pixel (255, 255, 255) whatever the table says, so the table's axes run from
// 0 (full ink) to 254 (none) and 255 repeats 254: a demand of no colour ink is 254, which still prints
// the black asked for. Cyan, magenta and yellow follow red, green and blue; black is the level asked for
// (one handle a black level); the mono table is the complement of grey.
constexpr int kNone = 254;

namespace {
// Whether a dot-size resource is a version-2 table of amount pairs (its header's version and format).
bool AmountPairs(const std::vector<uint8_t>& dotTable) {
  return dotTable.size() > 22 && (dotTable[8] | dotTable[9] << 8 | dotTable[10] << 16 | dotTable[11] << 24) == 2 &&
         dotTable[17] == 2;
}
// Whether a set-up's mono kernels read the grey nodes' black rather than the mono table.
bool ReadsGreyNodes(const EngineSetup& s) { return !s.colour && s.engine && AmountPairs(s.dotTable); }
}  // namespace

struct PatchPrinter::Engine {
  // Lines of up to `cols` dots. With `table` the engine prints through that colour table (`axis` its
  // nodes on each axis) instead.
  Engine(const EngineSetup& s, uint8_t black, long cols, const std::vector<uint8_t>* axis = nullptr,
         const std::vector<uint8_t>* table = nullptr)
      : api(s.engine ? *s.engine : ht_framework_engine) {
    static const std::vector<uint8_t> kAxis = {0, kNone, 255};
    // A model's mono kernels over a dot-size table of amount pairs read no mono table: each level is the
    // black of the grey nodes either side of the input, amounts drawn linearly between them. The level
    // asked for is a grey node of its own, at the input the patch prints (255 - black).
    const bool greyNodes = !table && ReadsGreyNodes(s);
    const uint8_t middle = black > 0 && black < 255 ? uint8_t(255 - black) : kNone;
    const std::vector<uint8_t> greyAxis = {0, middle, 255};
    const std::vector<uint8_t>& nodes = table ? *axis : greyNodes ? greyAxis : kAxis;
    const int n = int(nodes.size());
    lut.ink_set = 1;
    lut.channels = 4;
    lut.dot_gain[0] = s.dotGain0;
    lut.dot_gain[1] = s.dotGain255;
    for (int a = 0; a < 3; ++a) {
      lut.grid[a] = n;
      for (int i = 0; i < n; ++i) lut.nodes[a][i] = nodes[std::size_t(i)];
    }
    lut.grid[3] = 1;
    for (int i = 0; i < 256; ++i) lut.mono[i] = static_cast<uint8_t>(255 - i);
    // The table as a colour handle hands it over: in memory of the service layer.
    const std::size_t size = std::size_t(n) * std::size_t(n) * std::size_t(n) * 4;
    if (table && table->size() != size) throw std::invalid_argument("colour table size");
    lut.table_handle = MemAlloc(static_cast<unsigned long>(size), 0);
    lut.table = static_cast<uint8_t*>(lut.table_handle ? MemLock(lut.table_handle) : nullptr);
    if (!lut.table) throw std::runtime_error("no memory for the colour table");
    uint8_t* p = lut.table;
    if (table) {
      std::memcpy(p, table->data(), size);
    } else {
      for (int r = 0; r < 3; ++r)
        for (int g = 0; g < 3; ++g)
          for (int b = 0; b < 3; ++b) {
            *p++ = r == 0 ? 255 : 0;
            *p++ = g == 0 ? 255 : 0;
            *p++ = b == 0 ? 255 : 0;
            *p++ = !greyNodes ? black : r != g || g != b ? 0 : r == 0 ? 255 : r == 2 ? 0 : middle == kNone ? 1 : black;
          }
    }
    lut.ht_id = kListId;
    // Kind-3 trailer: the dot-size table for colour and mono, with the alternate curve or not.
    trailer = {22, 0, 0, 0};
    PutI16(trailer, 3);
    PutI16(trailer, 0);
    trailer.insert(trailer.end(), {0xFB, 0x69, 0xF7, 0xDD, 0, 0, 0, 0});
    for (int i = 0; i < 2; ++i) {
      PutI16(trailer, kDotTableId);
      PutI16(trailer, s.altCurve ? 1 : 0);
    }
    lut.trailer = trailer.data();

    std::map<int, std::vector<uint8_t>> rsc;
    for (int id : {kGridId, 202, 203, 204, 205, -1}) PutI16(rsc[kListId], id);
    // The 32 nodes of the engine's grid: a page's through a colour table; for the levels passed through,
    // a regular grid with a node at 254, so that no ink is asked for between it and white.
    PutI16(rsc[kGridId], 32);
    if (table) {
      rsc[kGridId].insert(rsc[kGridId].end(), kPageGrid, kPageGrid + 32);
    } else {
      for (int i = 0; i < 31; ++i) rsc[kGridId].push_back(static_cast<uint8_t>((i * kNone + 15) / 30));
      rsc[kGridId].push_back(255);
    }
    rsc[kGridId].resize(64, 0);
    for (int id : {202, 203, 204, 205}) rsc[id] = s.matrix;
    rsc[kDotTableId] = s.dotTable;

    HT_INFO info{};
    info.method = 1;
    info.input_kind = s.colour ? 1 : 0;
    info.colour = s.colour ? 1 : 0;
    info.h_res = int32_t(s.hRes);
    info.v_res = int32_t(s.vRes);
    info.bits_per_dot = s.bitsPerDot;
    // The kernels clear their error lines from the end of the last line to the plane's edge on every
    // line: a plane sized to the patch, with room for the error that spills past its right edge (cleared
    // as before), spares clearing the rest of a wide one.
    info.plane_width = int32_t(std::min(cols + kSpill, kMaxWidth));
    int id = 0;
    int rc = api.create(&info, &lut, 0, &id, &handle);
    while (rc == 0 && id >= 0) {
      const auto it = rsc.find(id);
      if (it == rsc.end()) {
        api.destroy(handle);
        MemFree(lut.table_handle);
        throw std::runtime_error("halftone engine asked for resource " + std::to_string(id));
      }
      rc = api.setResource(handle, it->second.data(), &id);
    }
    if (rc == 0) rc = api.lock(handle);
    if (rc != 0) {
      if (handle) api.destroy(handle);
      MemFree(lut.table_handle);
      throw std::runtime_error("halftone engine refused the set-up: " + std::to_string(rc));
    }
  }
  ~Engine() {
    api.destroy(handle);
    MemFree(lut.table_handle);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static constexpr long kMaxWidth = 4096, kSpill = 64;
  const HT_ENGINE_TABLE& api;
  LUT_STRUCT lut{};
  std::vector<uint8_t> trailer;
  void* handle = nullptr;
};

PatchPrinter::PatchPrinter(const EngineSetup& setup) : setup_(setup) { Engine probe(setup_, 0, 1); }

PatchPrinter::~PatchPrinter() = default;

PrintedPatch PatchPrinter::printThrough(const std::vector<uint8_t>& axis, const std::vector<uint8_t>& table,
                                        const uint8_t rgb[3], long cols, long rows, long settle) const {
  if (!setup_.colour) throw std::invalid_argument("a colour table needs the colour kernels");
  Engine engine(setup_, 0, cols, &axis, &table);
  return run(engine, rgb, cols, rows, settle);
}

PrintedPatch PatchPrinter::print(const uint8_t levels[colourmodel::kInkCount], long cols, long rows,
                                 long settle) const {
  // The engine's table carries black where its kernels read it: the colour kernels', and the mono kernels'
  // that read the grey nodes (handed 0 there, the patch printed amounts drawn between full black and level
  // 1: a third of the dots dot-size table 230 lays at level 37).
  const uint8_t black = setup_.colour || ReadsGreyNodes(setup_) ? levels[colourmodel::kBlack] : 0;
  std::unique_ptr<Engine> fresh;
  if (!setup_.keepEngine) {
    fresh = std::make_unique<Engine>(setup_, black, cols);
  } else if (!kept_ || keptBlack_ != black || keptCols_ < cols) {
    kept_.reset();
    kept_ = std::make_unique<Engine>(setup_, black, cols);
    keptBlack_ = black;
    keptCols_ = cols;
  }
  Engine& engine = fresh ? *fresh : *kept_;
  uint8_t source[3];
  if (setup_.colour) {
    for (int c = 0; c < 3; ++c) source[c] = static_cast<uint8_t>(std::lround(kNone - levels[c] * kNone / 255.0));
  } else {
    source[0] = static_cast<uint8_t>(255 - levels[colourmodel::kBlack]);
  }
  return run(engine, source, cols, rows, settle);
}

PrintedPatch PatchPrinter::run(Engine& engine, const uint8_t source[3], long cols, long rows, long settle) const {
  if (cols <= 0 || rows <= 0 || cols > Engine::kMaxWidth) throw std::invalid_argument("patch size");
  const int planes = setup_.colour ? 4 : 1;
  const long bytes = (cols + 3) / 4;
  const int perPixel = setup_.colour ? 3 : 1;
  std::vector<uint8_t> src(std::size_t(cols) * std::size_t(perPixel));
  for (long x = 0; x < cols; ++x)
    for (int c = 0; c < perPixel; ++c) src[std::size_t(perPixel * x + c)] = source[c];
  // The colour kernels' planes are cyan, magenta, yellow and black, the model's order.
  static const int kColourPlaneInk[4] = {colourmodel::kCyan, colourmodel::kMagenta, colourmodel::kYellow,
                                         colourmodel::kBlack};
  PrintedPatch out;
  for (int p = 0; p < planes; ++p)
    out.planes[setup_.colour ? kColourPlaneInk[p] : colourmodel::kBlack].assign(std::size_t(bytes * rows), 0);
  std::vector<uint8_t> line(std::size_t(bytes * planes));
  // One bit a dot, most significant first: the engine's line goes apart and is widened into `line`,
  // each dot the mode's largest, as the printer lays it.
  const bool oneBit = setup_.bitsPerDot == 1;
  std::vector<uint8_t> bits(oneBit ? line.size() : 0);
  std::vector<uint8_t>& engineLine = oneBit ? bits : line;
  for (long y = 0; y < settle + rows; ++y) {
    std::fill(engineLine.begin(), engineLine.end(), 0);
    const int rc = engine.api.halftone(engine.handle, src.data(), engineLine.data(), static_cast<unsigned long>(bytes),
                                       0, unsigned(cols), 0, 1, unsigned(y), 0, nullptr);
    if (rc != 0) throw std::runtime_error("halftone engine failed a line: " + std::to_string(rc));
    if (y < settle) continue;
    if (oneBit) {
      std::fill(line.begin(), line.end(), 0);
      for (long x = 0; x < cols; ++x)
        if (bits[std::size_t(x / 8)] >> (7 - x % 8) & 1) line[std::size_t(x / 4)] |= uint8_t(3u << (6 - 2 * (x % 4)));
    }
    for (int p = 0; p < planes; ++p) {
      std::vector<uint8_t>& plane = out.planes[setup_.colour ? kColourPlaneInk[p] : colourmodel::kBlack];
      std::memcpy(&plane[std::size_t((y - settle) * bytes)], &line[std::size_t(p * bytes)], std::size_t(bytes));
    }
  }
  out.hRes = setup_.hRes;
  out.vRes = setup_.vRes;
  out.width = cols;
  out.height = rows;
  return out;
}

colourmodel::DotPage PrintedPatch::page() const {
  colourmodel::DotPage p;
  p.hRes = hRes;
  p.vRes = vRes;
  p.width = width;
  p.height = height;
  for (int k = 0; k < colourmodel::kInkCount; ++k)
    if (!planes[k].empty()) p.ink[k] = {planes[k].data(), (width + 3) / 4};
  return p;
}

}  // namespace printsim
