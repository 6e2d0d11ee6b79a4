// Where the fault-injection layer sites a block that an allocation helper asks for: at the helper's
// caller, so that the failure loops' site checks tell two callers of one helper apart.
#include <gtest/gtest.h>

#include <set>

#include "colour_internal.h"
#include "fault_hook.h"
#include "ht3_engine.h"
#include "ht_internal.h"
#include "service.h"
#include "tarn_buffer.h"
#include "zb_ops.h"

namespace {

// Callers of each helper, one block each. Every caller is a function of its own whose body differs from
// the other's (the size), so that no optimisation merges the two calls or the two functions.
template <unsigned long kBytes>
__attribute__((noinline)) void WorkMemory() {
  WORK_STRUCT slot{};
  if (get_work_mem(&slot, kBytes, 0) != HT_OK) return;
  MemUnlock(slot.handle);
  MemFree(slot.handle);
}
template <unsigned long kBytes>
__attribute__((noinline)) void StateBlock() {
  HT_INFO info{};
  LUT_STRUCT lut{};
  int next = 0;
  void* state = nullptr;
  void* block = nullptr;
  if (new_state_block(&info, &lut, 0, &next, &state, kBytes, &block) != HT_OK) return;
  MemUnlock(block);
  MemFree(block);
}
template <int kWidth>
__attribute__((noinline)) void ReplicationBuffer() {
  HT_INFO info{};
  info.hconv = 2;  // three dots a pixel: a buffer of the plane's width
  info.plane_width = kWidth;
  WORK_STRUCT slot{};
  int32_t factor = 0;
  if (set_repl_factor(&info, &factor, &slot) != HT_OK) return;
  MemUnlock(slot.handle);
  MemFree(slot.handle);
}
// A helper of helpers: the one-bit table directly, the two-bit one through set_mono_dither_tbl's code.
template <int kBitsPerDot>
__attribute__((noinline)) void MonoTable() {
  unsigned char mono[256];
  for (int i = 0; i < 256; ++i) mono[i] = static_cast<unsigned char>(255 - i);
  WORK_STRUCT slot{};
  if (set_mono_table(&slot, mono, kBitsPerDot) != HT_OK) return;
  MemUnlock(slot.handle);
  MemFree(slot.handle);
}
template <size_t kBytes>
__attribute__((noinline)) void ColourBlock() {
  void* handle = nullptr;
  uint8_t* data = nullptr;
  if (cmAllocLocked(kBytes, &handle, &data) != 0) return;
  MemUnlock(handle);
  MemFree(handle);
}
template <uint32_t kBytes>
__attribute__((noinline)) void WeaveBlock() {
  ZbFree(nullptr, ZbAlloc(nullptr, kBytes));
}
// The raster store's index records and pass block, each asked for by the store more than once.
template <uint32_t kRecords>
__attribute__((noinline)) void IndexRecords() {
  UNI_ZB_GLOBAL g{};
  if (GetBufferIndex(&g, kRecords)) ZbFree(&g, g.indexRecs);
}
template <uint32_t kRowBytes>
__attribute__((noinline)) void PassBlock() {
  UNI_ZB_GLOBAL g{};
  g.init.nozzleTotal = 8;
  ZbFree(&g, GetHeadBlock(&g, kRowBytes));
}
// plugin_i's error lines: one for a mono chain, five for a colour one.
template <int kLines>
__attribute__((noinline)) void ErrorLines() {
  plugin_i::HT3_STRUCT ht{};
  ht.ht_info.base.plane_width = 64;
  if (plugin_i::AllocLineBufs(&ht, kLines) != HT_OK) return;
  WORK_STRUCT& slot = ht.work_slots[plugin_i::HT3_SLOT_ERR_FIRST];
  MemUnlock(slot.handle);
  MemFree(slot.handle);
}
// A constructor that allocates for whoever creates the object: the object first, then its lines.
template <unsigned long kWidth>
__attribute__((noinline)) void LineBuffer() {
  try {
    delete new CTarnBuffer(1, 1, 0, kWidth, tagPOINT{360, 360}, tagPOINT{360, 360});
  } catch (...) {
  }
}

struct Helper {
  const char* name;
  void (*callers[2])();
  long request;  // the caller's request that goes through the helper, counting from 1
};
const Helper kHelpers[] = {
    {"get_work_mem", {WorkMemory<64>, WorkMemory<96>}, 1},
    {"new_state_block", {StateBlock<64>, StateBlock<96>}, 1},
    {"set_repl_factor", {ReplicationBuffer<16>, ReplicationBuffer<24>}, 1},
    {"set_mono_table", {MonoTable<1>, MonoTable<2>}, 1},
    {"cmAllocLocked", {ColourBlock<64>, ColourBlock<96>}, 1},
    {"ZbAlloc", {WeaveBlock<64>, WeaveBlock<96>}, 1},
    {"CTarnBuffer", {LineBuffer<64>, LineBuffer<96>}, 2},
    {"GetBufferIndex", {IndexRecords<4>, IndexRecords<6>}, 1},
    {"GetHeadBlock", {PassBlock<64>, PassBlock<96>}, 1},
    {"AllocLineBufs", {ErrorLines<1>, ErrorLines<5>}, 1},
};

TEST(AllocationSites, HelpersNameEachCaller) {
  PrtFaultScope scope;
  for (const Helper& h : kHelpers) {
    SCOPED_TRACE(h.name);
    // Each caller's refused request is sited in that caller's code, so the two sites differ.
    const void* refused[2];
    for (int i = 0; i < 2; ++i) {
      PrtFaultReset();
      PrtFaultFailAllocation(h.request, 0);
      h.callers[i]();
      refused[i] = PrtFaultRefusedSite();
      EXPECT_EQ(PrtFaultLiveBlocks(), 0);
      const auto* entry = reinterpret_cast<const char*>(h.callers[i]);
      const auto* site = static_cast<const char*>(refused[i]);
      EXPECT_TRUE(site > entry && site < entry + 4096) << "caller " << i << " sited outside its code";
    }
    EXPECT_NE(refused[0], refused[1]) << "both callers sited at one place";
    // A clean run records both sites, as the refusals name them.
    PrtFaultReset();
    PrtFaultRecordSites(1);
    h.callers[0]();
    h.callers[1]();
    const void* recorded[8] = {};
    const long n = PrtFaultSites(recorded, 8);
    ASSERT_EQ(n, 2 * h.request);
    const std::set<const void*> sites(recorded, recorded + n);
    EXPECT_TRUE(sites.count(refused[0]) && sites.count(refused[1]));
    EXPECT_EQ(PrtFaultLiveBlocks(), 0);
  }
}

}  // namespace
