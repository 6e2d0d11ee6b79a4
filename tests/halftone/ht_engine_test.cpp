// The halftone handle: creation checks, deletion, the work-memory slots and allocation failures.
#include <gtest/gtest.h>

#include "fault_hook.h"
#include "test_support.h"

using namespace httest;

namespace {

int New(const HT_INFO* info, const LUT_STRUCT* lut, int reserved, int* next, void** handle) {
  return HalftoneNew(info, lut, reserved, next, handle);
}

}  // namespace

TEST(HalftoneHandle, CreationChecksComeBeforeAnything) {
  PrtFaultScope faults;
  TestLut t;
  const HT_INFO info = TestInfo(1, 1, 360, 360);
  int next = 7;
  void* handle = nullptr;
  const int before = PrtFaultAllocations();
  EXPECT_EQ(New(nullptr, &t.lut, 1, &next, &handle), HT_ERR_RESERVED);  // the reserved word is tested first
  EXPECT_EQ(New(nullptr, &t.lut, 0, &next, &handle), HT_ERR_PARAM);
  EXPECT_EQ(New(&info, nullptr, 0, &next, &handle), HT_ERR_LUT);
  EXPECT_EQ(next, 7);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(PrtFaultAllocations(), before);
  ASSERT_EQ(New(&info, &t.lut, 0, &next, &handle), HT_OK);
  EXPECT_EQ(next, 200);  // the colour table's halftone set
  EXPECT_EQ(HalftoneWorkSize(handle), 0u);
  EXPECT_EQ(HalftoneDelete(handle), HT_OK);
}

TEST(HalftoneHandle, InputKindMustFitTheColourFlag) {
  TestLut t;
  PrtFaultScope faults;
  const struct {
    int kind, colour, rc;
  } cases[] = {{0, 0, HT_OK},        {1, 1, HT_OK},        {2, 4, HT_OK},        {0, 1, HT_ERR_PARAM},
               {1, 0, HT_ERR_PARAM}, {3, 1, HT_ERR_PARAM}, {7, 1, HT_ERR_PARAM}};
  for (const auto& c : cases) {
    HT_INFO info = TestInfo(c.colour, 1, 360, 360);
    info.input_kind = c.kind;
    int next = 0;
    void* handle = nullptr;
    EXPECT_EQ(New(&info, &t.lut, 0, &next, &handle), c.rc) << c.kind << "/" << c.colour;
    // A refused pairing still hands out the state, which deletes like any other.
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(HalftoneDelete(handle), HT_OK);
  }
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);
}

TEST(HalftoneHandle, CreationWithoutMemory) {
  PrtFaultScope faults;
  TestLut t;
  const HT_INFO info = TestInfo(1, 1, 360, 360);
  int next = 0;
  void* handle = nullptr;
  const int before = PrtFaultLiveBlocks();
  PrtFaultFailNextAllocation(1);
  EXPECT_EQ(New(&info, &t.lut, 0, &next, &handle), HT_ERR_ALLOC);
  EXPECT_EQ(next, 200);  // named before the allocation
  EXPECT_EQ(handle, nullptr);
  PrtFaultFailNextLock(1);
  EXPECT_EQ(New(&info, &t.lut, 0, &next, &handle), HT_ERR_LOCK);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(PrtFaultLiveBlocks(), before);
}

TEST(HalftoneHandle, WorkSizeCountsOwnerSlots) {
  const int planeWidth = 64;
  Engine e(TestInfo(1, 1, 360, 360, planeWidth));
  ASSERT_EQ(e.chain.rc, HT_OK);
  // Regridded table, twelve error lines in one block, the 8 x 8 matrix with its level scale, the gain block.
  const unsigned long lines = 12ul * (planeWidth + 64) * 4;
  EXPECT_EQ(HalftoneWorkSize(e.handle), 32768ul * 4 + lines + (128 + 512) + 1536);
}

TEST(HalftoneHandle, ErrorLinesShareOneBlockWhileTheyFit) {
  const struct {
    int colour, planeWidth;
    bool shared;
  } cases[] = {{1, 64, true}, {1, 1301, true}, {1, 1302, false}, {0, 4031, true}, {0, 4032, false}};
  for (const auto& c : cases) {
    Engine e(TestInfo(c.colour, 1, 360, 360, c.planeWidth));
    ASSERT_EQ(e.chain.rc, HT_OK);
    HT_STRUCT* ht = e.ht();
    const int count = c.colour ? 12 : 4;
    EXPECT_EQ(ht->line_buf_count, count);
    const unsigned long line = (static_cast<unsigned long>(c.planeWidth) + 64) * 4;
    auto* base = static_cast<unsigned char*>(ht->work_slots[1].ptr);
    for (int i = 1; i <= 12; ++i) {
      const WORK_STRUCT& s = ht->work_slots[i];
      SCOPED_TRACE(testing::Message() << "colour " << c.colour << " width " << c.planeWidth << " slot " << i);
      if (i > count) {
        EXPECT_EQ(s.ptr, nullptr);
        EXPECT_EQ(s.handle, nullptr);
      } else if (c.shared && i > 1) {
        EXPECT_EQ(s.ptr, base + (i - 1) * line);
        EXPECT_EQ(s.handle, nullptr);
        EXPECT_EQ(s.size, line);
      } else {
        EXPECT_NE(s.handle, nullptr);
        EXPECT_EQ(s.size, c.shared ? line * count : line);
      }
    }
  }
}

TEST(HalftoneHandle, UnlockAndLockKeepEveryAddress) {
  Engine e(TestInfo(1, 2, 720, 720));
  ASSERT_EQ(e.chain.rc, HT_OK);
  HT_STRUCT* ht = e.ht();
  void* before[HT_WORK_SLOTS];
  for (int i = 0; i < HT_WORK_SLOTS; ++i) before[i] = ht->work_slots[i].ptr;
  ASSERT_EQ(HalftoneUnlock(e.handle), HT_OK);
  for (const WORK_STRUCT& s : ht->work_slots)
    if (s.handle) {
      EXPECT_EQ(s.ptr, nullptr);
    }
  EXPECT_EQ(ht->work_slots[HT_SLOT_ED_THRESH].ptr, before[HT_SLOT_ED_THRESH]);  // sub-blocks keep theirs
  EXPECT_EQ(HalftoneUnlock(e.handle), HT_OK);  // nothing left to unlock
  ASSERT_EQ(HalftoneLock(e.handle), HT_OK);
  for (int i = 0; i < HT_WORK_SLOTS; ++i) EXPECT_EQ(ht->work_slots[i].ptr, before[i]) << i;
}

TEST(HalftoneHandle, FailedReleases) {
  PrtFaultScope faults;
  {
    Engine e(TestInfo(1, 1, 360, 360));
    ASSERT_EQ(e.chain.rc, HT_OK);
    PrtFaultFailNextUnlock(1);
    EXPECT_EQ(HalftoneDelete(e.handle), HT_ERR_UNLOCK);  // nothing is freed: the state stays deletable
    EXPECT_GT(PrtFaultLiveBlocks(), 2);
    EXPECT_EQ(HalftoneLock(e.handle), HT_OK);
  }  // the engine's destructor deletes it for good
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);
  {
    Engine e(TestInfo(1, 1, 360, 360));
    PrtFaultFailNextFree(1);
    EXPECT_EQ(HalftoneDelete(e.handle), HT_ERR_FREE);
    // A failing free does not stop the others; only the state itself is kept.
    EXPECT_EQ(PrtFaultLiveBlocks(), 2 + 1);  // the colour table's two blocks and the state
  }
  EXPECT_EQ(PrtFaultLiveBlocks(), 0);
}

TEST(HalftoneHandle, AllocationFailuresLeaveNothingBehind) {
  // Every allocation and every lock of a two-bit colour chain with replication, refused in turn: the
  // chain stops with the allocation or lock code and the handle still deletes without a leak.
  PrtFaultScope faults;
  HT_INFO info = TestInfo(1, 2, 720, 720);
  info.hconv = 2;
  auto run = [&info](int failAlloc, int failLock) {
    TestLut t;
    PrtFaultFailNextAllocation(failAlloc);
    PrtFaultFailNextLock(failLock);
    const int before = PrtFaultAllocations();
    int next = 0;
    void* handle = nullptr;
    int rc = HalftoneNew(&info, &t.lut, 0, &next, &handle);
    if (rc == HT_OK) rc = RunChain(handle, next, StandardResources()).rc;
    EXPECT_EQ(HalftoneDelete(handle), HT_OK);
    return std::make_pair(rc, PrtFaultAllocations() - before);
  };
  const int allocations = run(0, 0).second;
  EXPECT_EQ(allocations, 7);  // state, replication, error lines, table, matrix, gain block, dot sizes
  for (int n = 1; n <= allocations; ++n) {
    EXPECT_EQ(run(n, 0).first, HT_ERR_ALLOC) << "allocation " << n;
    EXPECT_EQ(PrtFaultLiveBlocks(), 0) << "allocation " << n;
    EXPECT_EQ(run(0, n).first, HT_ERR_LOCK) << "lock " << n;
    EXPECT_EQ(PrtFaultLiveBlocks(), 0) << "lock " << n;
  }
}
