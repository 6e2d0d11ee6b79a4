// Shared pieces of the halftone tests: stand-in kernels that record their calls and threshold the
// source into plane 0, colour tables for the engine, resource chains, and a recording output module.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "halftone.h"
#include "ht_internal.h"
#include "output.h"
#include "profile.h"

namespace httest {

// One kernel call as a stand-in kernel saw it.
struct KernelCall {
  int slot;
  const void* ht;
  const unsigned char* src;
  unsigned char* dst;
  unsigned long planeStride;
  int firstDot;
  unsigned width, x0, lines, y;
  std::vector<unsigned char> pixels;  // the source bytes the kernel read
};

// Collects the calls of the stand-in kernels while it lives. Kernels have no context argument, so the
// recorder in scope is the test program's own state.
class KernelRecorder {
 public:
  KernelRecorder();
  ~KernelRecorder();
  KernelRecorder(const KernelRecorder&) = delete;
  KernelRecorder& operator=(const KernelRecorder&) = delete;
  std::vector<KernelCall> calls;
  int failAt = 0;  // the n-th call (from 1) returns failCode
  int failCode = 0;
};

// Stand-in kernels, one per dispatch slot: each records the call, and writes one dot for every source
// pixel whose first byte is below 128 into plane 0 (bits per dot and the first dot as the contract
// says; with hconv -1 a dot reads a pixel pair and takes the darker first byte).
const HT_KERNEL_TABLE& RecordingKernels();

// A colour table record as the colour module hands it on, with table and trailer memory from the
// handle allocator; released by the destructor.
struct TestLut {
  explicit TestLut(int nodes = 3);
  ~TestLut();
  TestLut(const TestLut&) = delete;
  TestLut& operator=(const TestLut&) = delete;
  void SetTrailer(const std::vector<uint8_t>& bytes);
  LUT_STRUCT lut{};
};

HT_INFO TestInfo(int colour, int bitsPerDot, int h, int v, int planeWidth = 64);

std::vector<uint8_t> IdList(const std::vector<int16_t>& ids);
std::vector<uint8_t> Grid32();
// A w x h matrix resource whose values run 0, 1, 2, ... row by row.
std::vector<uint8_t> Matrix(int w, int h);
// A dot-size table whose levels are (0, 0, level), or with the given triple at one level.
std::vector<uint8_t> DotTable(int level = -1, uint8_t s = 0, uint8_t m = 0, uint8_t l = 0);
std::vector<uint8_t> Kind1Trailer(uint16_t dotTable);
std::vector<uint8_t> Kind3Trailer(int16_t colourId, int16_t colourAlt, int16_t monoId, int16_t monoAlt);

// Resources by id for an engine chain.
using Resources = std::map<int, std::vector<uint8_t>>;
// The ids 200 (list 201, 202, 203, 204, 205), 201, 202..205 and 210..234 with small matrices.
Resources StandardResources();

struct ChainResult {
  int rc = 0;
  std::vector<int> asked;  // every id the chain asked for, in order
};
// Feeds the handle until the chain ends or fails.
ChainResult RunChain(void* handle, int firstId, const Resources& resources);
// The same through another engine's resource entry, for at most maxSteps resources.
using SetResourceFn = int (*)(void* handle, const unsigned char* data, int* nextId);
ChainResult RunChainOn(SetResourceFn setResource, void* handle, int firstId, const Resources& resources,
                       int maxSteps);

// A halftone handle created on a test colour table and fed to the end of its chain.
struct Engine {
  Engine(const HT_INFO& info, const Resources& resources = StandardResources(), int trailerDotTable = 220);
  ~Engine();
  HT_STRUCT* ht() const { return static_cast<HT_STRUCT*>(handle); }
  TestLut lut;
  void* handle = nullptr;
  int newRc = 0;
  ChainResult chain;
};

// The output module's side of a page: plane 0 of every raster handed on ("" for a blank one).
class RecordingOutput : public COutModule {
 public:
  RecordingOutput(const unsigned char* line, unsigned planeBytes) : line_(line), bytes_(planeBytes) {}
  int RasterOut() override;
  int EmptyRasterOut(unsigned long n) override;
  std::vector<std::string> rasters;
  unsigned long blanks = 0;
  int failAt = 0;  // the n-th call (from 1) fails

 private:
  bool Fails() { return failAt > 0 && --failAt == 0; }
  const unsigned char* line_;
  unsigned bytes_;
};

// Plane 0 bits as text, one character per dot: '1' dot, '0' none (two-bit dots as "0".."3").
std::string Dots(const std::string& plane, int bitsPerDot, unsigned firstBit, unsigned count);

// plugin_a's profile with the stand-in kernels.
ModelProfile RecordingProfile();

}  // namespace httest

#include "records.h"
#include "tarn_buffer.h"

namespace httest {

// What CTarn::InitPage hands an intent object: the job's line buffer, a recording output module and
// the page record.
struct PageSetup {
  PageSetup(int planes, int bitsPerDot, tagPOINT srcRes, tagPOINT prtRes, unsigned width, unsigned margin = 0,
            int format = 1);
  CTarnBuffer buffer;
  RecordingOutput output;
  tagHTSTRUCT3 page{};
  tagHTINITSTRUCT init{};
};

}  // namespace httest
