#include "test_support.h"

#include <climits>
#include <cstring>
#include <utility>

#include "plugin_a.h"
#include "service.h"

namespace httest {
namespace {

KernelRecorder*& Current() {
  static KernelRecorder* current = nullptr;
  return current;
}

// Slot is a template parameter, so each table entry is a distinct function that knows its own
// index. The count of source pixels read follows hconv: with hconv 1 a width of 5 reads 3 pixels,
// with hconv -1 it reads 10.
template <int Slot>
int StandIn(void* h, const unsigned char* src, unsigned char* dst, unsigned long planeStride, int firstDot,
            unsigned width, unsigned x0, unsigned lines, unsigned y, int, const void*) {
  const auto* ht = static_cast<const HT_STRUCT*>(h);
  const unsigned bits = ht->ht_info.bits_per_dot == 2 ? 2 : 1;
  const unsigned unit = static_cast<unsigned>(input_type2unit_bites(ht->ht_info.input_kind));
  const int hconv = ht->ht_info.hconv;
  const unsigned pixels = hconv == 1 ? (width + 1) / 2 : hconv == -1 ? 2 * width : width;
  KernelCall call{Slot, h, src, dst, planeStride, firstDot, width, x0, lines, y, {}};
  // Every byte the kernel may read is copied: a read past the host's band shows here.
  call.pixels.assign(src, src + static_cast<size_t>(pixels) * unit);
  if (KernelRecorder* r = Current()) {
    r->calls.push_back(std::move(call));
    // failAt counts down on each recorded call. With failAt 3, the third call returns failCode
    // before writing any dots; later calls succeed because failAt stays at 0.
    if (r->failAt > 0 && --r->failAt == 0) return r->failCode;
  }
  // Bit offset of the first dot inside the first output byte, e.g. firstDot 3 with 2-bit dots
  // starts at bit 6.
  unsigned bit = static_cast<unsigned>(firstDot) * bits;
  unsigned char* out = dst;
  // Keeps the bits ahead of the first dot from the existing byte and clears the rest. At bit 6 the
  // mask is ~(0xFF >> 6), so the top six bits survive.
  unsigned char acc = bit ? static_cast<unsigned char>(*out & ~(0xFFu >> bit)) : 0;
  for (unsigned j = 0; j < width; ++j) {
    unsigned v;
    if (hconv == 1)
      v = src[(j / 2) * unit];
    else if (hconv == -1)
      v = src[2 * j * unit] < src[(2 * j + 1) * unit] ? src[2 * j * unit] : src[(2 * j + 1) * unit];
    else
      v = src[j * unit];
    // A pixel below 128 sets every bit of its dot, most significant first: a 1-bit dot at bit 0
    // gives 0x80, a 2-bit dot at bit 2 gives 0x30.
    if (v < 128) acc = static_cast<unsigned char>(acc | (((1u << bits) - 1) << (8 - bits - bit)));
    bit += bits;
    if (bit == 8) {
      *out++ = acc;
      acc = 0;
      bit = 0;
    }
  }
  // A partial last byte is written whole, so its bits after the last dot become zero.
  if (bit) *out = acc;
  return 0;
}

template <size_t... I>
HT_KERNEL_TABLE MakeTable(std::index_sequence<I...>) {
  return HT_KERNEL_TABLE{{&StandIn<static_cast<int>(I)>...}, false};
}

// Little-endian 16 bits; -1 becomes FF FF.
void PutI16(std::vector<uint8_t>& v, int value) {
  v.push_back(static_cast<uint8_t>(value & 0xFF));
  v.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

KernelRecorder::KernelRecorder() { Current() = this; }
KernelRecorder::~KernelRecorder() { Current() = nullptr; }

const HT_KERNEL_TABLE& RecordingKernels() {
  // Built once on first use and kept for the program's life, so a profile can hold its address.
  static const HT_KERNEL_TABLE table = MakeTable(std::make_index_sequence<HT_KERNEL_COUNT>());
  return table;
}

// Axis nodes are spread evenly over 0..255, e.g. 3 nodes give 0, 127, 255. This needs at least two
// nodes.
TestLut::TestLut(int nodes) {
  lut.ink_set = 1;
  lut.channels = 4;
  lut.dot_gain[0] = lut.dot_gain[1] = 100;
  for (int a = 0; a < 3; ++a) {
    lut.grid[a] = nodes;
    for (int i = 0; i < nodes; ++i) lut.nodes[a][i] = static_cast<uint8_t>(i * 255 / (nodes - 1));
  }
  lut.grid[3] = 1;
  for (int i = 0; i < 256; ++i) lut.mono[i] = static_cast<uint8_t>(255 - i);
  // Four bytes per grid point, with red varying slowest; 3 nodes give 108 bytes.
  const unsigned long bytes = static_cast<unsigned long>(nodes) * nodes * nodes * 4;
  lut.table_handle = MemAlloc(bytes, 0);
  lut.table = static_cast<uint8_t*>(MemLock(lut.table_handle));
  // Cyan, magenta and yellow follow the missing red, green and blue; black the missing grey.
  uint8_t* p = lut.table;
  for (int r = 0; r < nodes; ++r)
    for (int g = 0; g < nodes; ++g)
      for (int b = 0; b < nodes; ++b) {
        const int lr = lut.nodes[0][r], lg = lut.nodes[1][g], lb = lut.nodes[2][b];
        // Black is 255 minus the brightest channel. For r 255, g 127, b 0, black is 0 and the cell
        // is 0, 128, 255, 0; for grey 127 it is 0, 0, 0, 128.
        const int k = 255 - (lr > lg ? (lr > lb ? lr : lb) : (lg > lb ? lg : lb));
        *p++ = static_cast<uint8_t>(255 - lr - k);
        *p++ = static_cast<uint8_t>(255 - lg - k);
        *p++ = static_cast<uint8_t>(255 - lb - k);
        *p++ = static_cast<uint8_t>(k);
      }
  // Id 200 is the id-list resource in StandardResources, and the default trailer names dot table
  // 220.
  lut.ht_id = 200;
  SetTrailer(Kind1Trailer(220));
}

TestLut::~TestLut() {
  if (lut.table_handle) MemFree(lut.table_handle);
  if (lut.trailer_handle) MemFree(lut.trailer_handle);
}

// Releases any earlier trailer first. Empty bytes leave both the handle and the pointer null.
void TestLut::SetTrailer(const std::vector<uint8_t>& bytes) {
  if (lut.trailer_handle) MemFree(lut.trailer_handle);
  lut.trailer_handle = nullptr;
  lut.trailer = nullptr;
  if (bytes.empty()) return;
  lut.trailer_handle = MemAlloc(bytes.size(), 0);
  lut.trailer = static_cast<uint8_t*>(MemLock(lut.trailer_handle));
  std::memcpy(lut.trailer, bytes.data(), bytes.size());
}

HT_INFO TestInfo(int colour, int bitsPerDot, int h, int v, int planeWidth) {
  HT_INFO info{};
  info.method = 1;
  info.input_kind = colour ? 1 : 0;
  info.colour = colour;
  info.h_res = h;
  info.v_res = v;
  info.bits_per_dot = bitsPerDot;
  info.plane_width = planeWidth;
  return info;
}

std::vector<uint8_t> IdList(const std::vector<int16_t>& ids) {
  std::vector<uint8_t> v;
  for (int16_t id : ids) PutI16(v, id);
  return v;
}

// A 16-bit count followed by 32 node values, zero-padded to 64 bytes in all.
std::vector<uint8_t> Grid32() {
  static const uint8_t nodes[32] = {0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,
                                    98,  107, 116, 125, 134, 143, 152, 161, 170, 179, 188,
                                    197, 206, 215, 224, 233, 239, 244, 248, 252, 255};
  std::vector<uint8_t> v;
  PutI16(v, 32);
  v.insert(v.end(), nodes, nodes + 32);
  v.resize(64, 0);
  return v;
}

// A byte cannot hold 256, so a dimension of 256 is stored as 255. The values follow as 16-bit
// little-endian words, e.g. 8 x 8 gives 4 + 128 bytes.
std::vector<uint8_t> Matrix(int w, int h) {
  std::vector<uint8_t> v = {static_cast<uint8_t>(w == 256 ? 255 : w), static_cast<uint8_t>(h == 256 ? 255 : h), 2,
                            0x4E};
  for (int i = 0; i < w * h; ++i) PutI16(v, i);
  return v;
}

// 256 triples fill the first 768 bytes; the remaining bytes stay zero.
std::vector<uint8_t> DotTable(int level, uint8_t s, uint8_t m, uint8_t l) {
  std::vector<uint8_t> v(800, 0);
  for (int i = 0; i < 256; ++i) v[3 * i + 2] = static_cast<uint8_t>(i);
  if (level >= 0) {
    v[3 * level] = s;
    v[3 * level + 1] = m;
    v[3 * level + 2] = l;
  }
  return v;
}

std::vector<uint8_t> Kind1Trailer(uint16_t dotTable) {
  std::vector<uint8_t> v = {4, 0, 0, 0};
  PutI16(v, 1);
  PutI16(v, dotTable);
  return v;
}

std::vector<uint8_t> Kind3Trailer(int16_t colourId, int16_t colourAlt, int16_t monoId, int16_t monoAlt) {
  std::vector<uint8_t> v = {22, 0, 0, 0};
  PutI16(v, 3);
  PutI16(v, 0);
  v.insert(v.end(), {0xFB, 0x69, 0xF7, 0xDD, 0, 0, 0, 0});
  PutI16(v, colourId);
  PutI16(v, colourAlt);
  PutI16(v, monoId);
  PutI16(v, monoAlt);
  return v;
}

// The list resource ends with -1.
Resources StandardResources() {
  Resources r;
  r[200] = IdList({201, 202, 203, 204, 205, -1});
  r[201] = Grid32();
  r[202] = Matrix(8, 8);
  r[203] = Matrix(16, 4);
  r[204] = Matrix(32, 2);
  r[205] = Matrix(4, 16);
  for (int id : {210, 220, 221, 222, 225, 226, 227, 228, 230, 231, 232, 233, 234, 240}) r[id] = DotTable();
  return r;
}

// The loop stops when setResource writes a negative next id, returns non-zero, or asks for an id
// missing from resources (rc -1), or when maxSteps is reached. Each id is logged before the
// lookup, so a missing id is the last entry of asked.
ChainResult RunChainOn(SetResourceFn setResource, void* handle, int firstId, const Resources& resources,
                       int maxSteps) {
  ChainResult out;
  int id = firstId;
  for (int step = 0; step < maxSteps && id >= 0; ++step) {
    out.asked.push_back(id);
    const auto it = resources.find(id);
    if (it == resources.end()) {
      out.rc = -1;
      break;
    }
    out.rc = setResource(handle, it->second.data(), &id);
    if (out.rc != 0) break;
  }
  return out;
}

ChainResult RunChain(void* handle, int firstId, const Resources& resources) {
  return RunChainOn(HalftoneSetResource, handle, firstId, resources, INT_MAX);
}

// The trailer is set before HalftoneNew, which receives the table. The chain runs only when
// creation returns 0.
Engine::Engine(const HT_INFO& info, const Resources& resources, int trailerDotTable) {
  lut.SetTrailer(Kind1Trailer(static_cast<uint16_t>(trailerDotTable)));
  int id = 0;
  newRc = HalftoneNew(&info, &lut.lut, 0, &id, &handle);
  if (newRc == 0) chain = RunChain(handle, id, resources);
}

Engine::~Engine() { HalftoneDelete(handle); }

// Copies bytes_ from the buffer's line at call time, so each entry holds plane 0 as it stood for
// that raster. A failing call records nothing and returns 0.
int RecordingOutput::RasterOut() {
  if (Fails()) return 0;
  rasters.emplace_back(reinterpret_cast<const char*>(line_), bytes_);
  return 1;
}

// blanks counts all n lines, but empty entries are added only while rasters holds fewer than
// 100000, which bounds memory for large n.
int RecordingOutput::EmptyRasterOut(unsigned long n) {
  if (Fails()) return 0;
  blanks += n;
  for (unsigned long i = 0; i < n && rasters.size() < 100000; ++i) rasters.emplace_back();
  return 1;
}

// Dot i starts at bit firstBit + i * bitsPerDot, and reading stops at the end of the plane. The
// byte 0xB0 with 2-bit dots reads as "2300".
std::string Dots(const std::string& plane, int bitsPerDot, unsigned firstBit, unsigned count) {
  std::string out;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned bit = firstBit + i * static_cast<unsigned>(bitsPerDot);
    if (bit / 8 >= plane.size()) break;
    const unsigned byte = static_cast<unsigned char>(plane[bit / 8]);
    const unsigned v = (byte >> (8 - bitsPerDot - bit % 8)) & ((1u << bitsPerDot) - 1);
    out.push_back(static_cast<char>('0' + v));
  }
  return out;
}

ModelProfile RecordingProfile() {
  ModelProfile p = plugin_a::profile;
  p.kernelTable = &RecordingKernels();
  return p;
}

}  // namespace httest

namespace httest {

// output reads the buffer's own line memory, so buffer must be constructed first, as its
// declaration order ensures.
PageSetup::PageSetup(int planes, int bitsPerDot, tagPOINT srcRes, tagPOINT prtRes, unsigned width, unsigned margin,
                     int format)
    : buffer(planes, bitsPerDot, margin, width, srcRes, prtRes),
      output(buffer.GetBuffer(), buffer.GetBufPlaneWidthBytes()) {
  page.version = 1;
  page.halftone = 1;
  init.srcFormat = format;
  init.prtFormat = format;
  init.pageWidth = static_cast<int32_t>(width);
  init.pageLength = 1000;
  init.weave = 1;
  init.buffer = &buffer;
  init.page = &page;
  init.output = &output;
}

}  // namespace httest
