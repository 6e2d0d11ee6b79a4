// Small colour-table resources for the colour-module tests, in the loader's format.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "colour.h"
#include "colour_internal.h"

struct TestTable {
  uint8_t kind = '1';
  int ink_set = 1;
  int channels = 4;
  std::vector<uint8_t> nodes = {0, 128, 255};
  int nw = 0;  // four-axis tables: nodes of the fourth axis are `nodes` truncated or repeated to nw
  int16_t dbg0 = 100, dbg255 = 100;
  int16_t ink_limit = 255, total_limit = 400;
  int8_t shift[3] = {0, 0, 0};
  int8_t rgb_reduce[3] = {0, 0, 0};
  uint8_t cmy_reduce[3] = {0, 0, 0};
  int8_t saturation_boost = 0;
  std::vector<uint8_t> trailer = {4, 0, 0, 0, 1, 0, 220, 0};
  // Value of channel c at the node levels (r, g, b[, w]); by default channel c is 255 - input c.
  std::function<uint8_t(int c, int r, int g, int b, int w)> value;
  std::function<uint8_t(int i)> grey;  // black-only grey axis
  std::function<uint8_t(int i, int c)> diagonal;
  std::function<uint8_t(int v)> neutral;  // kind '3': the neutral table; the identity by default

  std::vector<uint8_t> build() const;
};

// A colour handle driven to the end of its colour chain on a given table, or the code that stopped it.
struct Chain {
  void* handle = nullptr;
  int32_t rc = 0;
  int32_t next = 0;
  ~Chain() { CmDelete(handle); }
  LUT_STRUCT* lut() const { return CmGetLut(handle); }
  CM_STRUCT* cm() const { return static_cast<CM_STRUCT*>(handle); }
};

CMM_INFO TestCmm();
HT_INFO TestHt(int colour = 1);
// Index text with one row per given table id, all matching TestCmm()/TestHt() on PHOTO and BASE rows.
const char* TestIndexText();
// Runs CmNew, the index text and the given table through the chain.
void RunChain(Chain& chain, const CMM_INFO& cmm, const HT_INFO& ht, const std::vector<uint8_t>& table,
              const char* index = TestIndexText(), const CM_VARIANT* variant = nullptr);
