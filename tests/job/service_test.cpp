/*
 * Checks the service layer the halftone and weave engines call. The allocators hand out zeroed
 * blocks and return null for a zero or negative size. A memory handle is the block address itself,
 * so locking returns it unchanged. The weave engine's file and system-pool calls are stubs with
 * fixed results. Output goes through a host record's callback. Resources are looked up by id in
 * the profile's directories.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service.h"

TEST(ServiceLayer, AllocatorsHandOutZeroedBlocks) {
  EXPECT_EQ(Mem_Alloc(0), nullptr);
  EXPECT_EQ(Mem_Alloc(-8), nullptr);
  EXPECT_EQ(ZB_MemAlloc(0), nullptr);
  EXPECT_EQ(MemAlloc(0, 0), nullptr);
  // Mem_Free releases blocks from all three allocators here.
  for (void* p : {Mem_Alloc(16), MemAlloc(16, 0), ZB_MemAlloc(16)}) {
    ASSERT_NE(p, nullptr);
    const auto* b = static_cast<const unsigned char*>(p);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b[i], 0);
    Mem_Free(p);
  }
}

TEST(ServiceLayer, HandleIsTheBlockAddress) {
  void* h = MemAlloc(32, 0);
  EXPECT_EQ(MemLock(h), h);
  EXPECT_EQ(MemUnlock(h), 0);
  EXPECT_EQ(MemLock(h), h);
  EXPECT_EQ(MemFree(h), 0);
  // ZB_MemFree reports 1 where MemFree reports 0.
  EXPECT_EQ(ZB_MemFree(static_cast<unsigned char*>(ZB_MemAlloc(8))), 1);
}

TEST(ServiceLayer, WeaveEngineHasNoFileAndNoSecondPool) {
  EXPECT_EQ(ZB_MemAllocSys(100), nullptr);
  EXPECT_EQ(ZB_FileOpen(), 0);
  unsigned char b[4] = {};
  EXPECT_EQ(ZB_FileWrite(nullptr, b, 0, 4, 0), 0);
  EXPECT_EQ(ZB_FileRead(nullptr, b, 0, 4, 0), 0);
  EXPECT_EQ(ZB_GetMaxMemory(), 0xFFFFFFFFul);
  EXPECT_EQ(ZB_GetMaxMemorySys(), 0ul);
}

namespace {
struct Sent {
  std::string bytes;
  int endOfLine;
};
// Stands in for the host's output callback: it appends each call's bytes and end-of-line flag to
// the vector passed as context and reports success.
int Capture(char* data, unsigned length, int endOfLine, void* context) {
  static_cast<std::vector<Sent>*>(context)->push_back({std::string(data, length), endOfLine});
  return 1;
}
}  // namespace

TEST(ServiceLayer, OutputGateSwallowsFormFeedAndClosesLineOnCarriageReturn) {
  std::vector<Sent> sent;
  ZB_HOST_REC host{0, &sent, Capture, 3000, nullptr};
  char cmd[] = "\x1b(v";
  // Command code 2 returns 0 and sends nothing; code 11 returns 1 but also sends nothing. Codes 5
  // and 12 each reach the callback once, and only the code 12 call closes the line.
  EXPECT_EQ(ZB_UniKOVR(&host, 2, cmd, 3, 0, nullptr), 0);
  EXPECT_EQ(ZB_UniKOVR(&host, 11, cmd, 1, 0, nullptr), 1);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(ZB_UniKOVR(&host, 5, cmd, 3, 0, nullptr), 1);
  EXPECT_EQ(ZB_UniKOVR(&host, 12, cmd, 1, 0, nullptr), 1);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bytes, "\x1b(v");
  EXPECT_EQ(sent[0].endOfLine, 0);
  EXPECT_EQ(sent[1].endOfLine, 1);
}

TEST(ServiceLayer, ResourceDirectoriesServeOnlyTheirIds) {
  static const unsigned char header[] = {5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  static const unsigned char lut[] = {1, 2, 3};
  static const int16_t mode[] = {16};
  static const int16_t weave[] = {7};
  static const RESOURCE_ENTRY luts[] = {{202, lut, sizeof lut}};
  static const RESOURCE_ENTRY modes[] = {{10004, mode, sizeof mode}};
  static const RESOURCE_ENTRY weaves[] = {{101, weave, sizeof weave}};
  ModelProfile p{};
  p.luts = {luts, 1};
  p.modeData = {modes, 1};
  p.weaveTables = {weaves, 1};
  p.halftoneHeader = {2001, header, sizeof header};

  // Res_Open serves the halftone header's id as well as the colour-table ids, while GetLut serves
  // only the colour tables. Ids in no directory give null.
  EXPECT_EQ(Res_Open(&p, 2001), header);  // not a colour-table id, still served
  EXPECT_EQ(GetLut(&p, 2001), nullptr);
  EXPECT_EQ(Res_Open(&p, 202), lut);
  EXPECT_EQ(Res_Open(&p, 203), nullptr);
  EXPECT_EQ(Res_Get(&p, 10004, 0), mode);
  EXPECT_EQ(Res_Get(&p, 10001, 0), nullptr);
  // ZB_GetResource finds the weave tables through the profile pointer in the host record's last
  // field.
  ZB_HOST_REC host{0, nullptr, nullptr, 3000, &p};
  EXPECT_EQ(ZB_GetResource(101, &host), weave);
  EXPECT_EQ(ZB_GetResource(106, &host), nullptr);
}
