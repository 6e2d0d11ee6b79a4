// Shared fixture of the weave tests: a model's weave tables (plugin_a's unless named) behind a test
// profile, a capturing send function, and a page driver that writes random rasters through the engine's
// own interface.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "plugin_a.h"
#include "plugin_h.h"
#include "zb_ops.h"

// Bytes the engine sent, and where each carriage return closed a block.
struct Capture {
  std::vector<uint8_t> bytes;
  int lineEnds = 0;
  int refuseAfter = -1;  // the send function fails from this call on (-1: never)
  int calls = 0;
  int heldAtPageEnd = -1;  // store slots still held when the last flush ended (-1: none ended)
  int countedAtPageEnd = -1;  // band counters not back at 0 then (-1: not watched)
};

int CaptureSend(char* data, unsigned length, int endOfLine, void* context);

// A weave-table directory that starts as a model's (plugin_a's by default) and can have tables replaced.
struct TestTables {
  std::vector<RESOURCE_ENTRY> entries;
  std::vector<std::vector<int16_t>> owned;
  ModelProfile profile{};
  TestTables();
  TestTables(const RESOURCE_ENTRY* from, int count);
  // Replaces (or adds) table `id` with `words`.
  void Set(int id, std::vector<int16_t> words);
  void Remove(int id);
  std::vector<int16_t> Copy(int id) const;
  void Refresh();
};

// Profiles that carry a model's weave tables and nothing else.
const ModelProfile& plugin_a_test_profile();
const ModelProfile& plugin_h_test_profile();

// The words of weave table `id` of a profile (empty when it has none).
std::vector<int16_t> TableWords(const ModelProfile& profile, int id);

struct TestHost {
  Capture capture;
  ZB_HOST_REC host{};
  explicit TestHost(const ModelProfile* profile);
};

// One job's geometry as the engine sees it.
struct PageSpec {
  TAG_COLOR_DEF colorDef = ZB_COLOR_CMYK;
  uint16_t hRes = 720;
  uint16_t vRes = 720;
  TAG_PAPER_TYPE_DEF paper = 0;
  uint32_t option = ZB_OPT_WEAVE | ZB_OPT_DEFAULT_THRESHOLD | ZB_OPT_TWO_BITS;
  uint32_t leftOffset = 0;
  uint32_t rowBytes = 40;
  int32_t pageLength = 300;
  int32_t printable = -1;  // -1: no printable-length record
  int rastersWritten = -1; // -1: the page length
  double density = 0.3;
};

int PlanesOf(TAG_COLOR_DEF c);
int BitsOf(const PageSpec& s);

// The caller's planes of every raster: [raster][plane][byte].
using Rasters = std::vector<std::vector<std::vector<uint8_t>>>;
Rasters RandomRasters(const PageSpec& s, uint32_t seed);

// A row of runs of random lengths of a few values, so that every record kind of the run-length coding
// appears when it is coded.
std::vector<uint8_t> RandomRuns(std::mt19937& rng, size_t n);

// The engine's operations with its pass reader watched: when a flush ends (status 9) the store slots
// still held are counted into the page's Capture, before the engine frees them all for the next page.
// The host's send context must be a Capture.
const ZB_OPS& WatchedOps();
// The count above for an engine's own pass reader: call it with what the reader returned.
void WatchPageEnd(UNI_ZB_GLOBAL* g, int readResult);
// An engine's own operations with its pass reader watched as above.
template <const ZB_OPS& Engine>
const ZB_OPS& WatchedOpsOf() {
  static const ZB_OPS ops = [] {
    ZB_OPS o = Engine;
    o.read = [](UNI_ZB_GLOBAL* g) {
      const int r = Engine.read(g);
      WatchPageEnd(g, r);
      return r;
    };
    return o;
  }();
  return ops;
}

// A raster file kept in memory for a file-backed store, and a general pool of 40 blocks of 256 bytes,
// so that a store larger than that keeps records in the file.
void UseMemoryFile(ZB_OPS* ops);

// Opens the engine for the page (null on a refused set-up).
UNI_ZB_GLOBAL* Open(const PageSpec& s, ZB_HOST_REC* host, const ZB_OPS* ops = nullptr);

// Writes the rasters one by one (blank ones as blank) and flushes; false on the first failure, whose
// raster goes to `failedAt` when given (-1: the flush).
bool WritePage(UNI_ZB_GLOBAL* g, const PageSpec& s, const Rasters& rasters, int32_t* failedAt = nullptr);
