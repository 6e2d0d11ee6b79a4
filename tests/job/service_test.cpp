#include <gtest/gtest.h>

#include "service.h"

TEST(ServiceLayer, AllocatorsHandOutZeroedBlocks) {
  EXPECT_EQ(Mem_Alloc(0), nullptr);
  EXPECT_EQ(ZB_MemAlloc(0), nullptr);
  auto* p = static_cast<unsigned char*>(Mem_Alloc(16));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  Mem_Free(p);
}
