// libFuzzer target over plugin_i's command-table interpreter: chains, value tables and row tables looked
// up for any key values, on the shipped tables or on copies with words overwritten, with one allocation
// refused now and then. Each table is served from a block of exactly its own length, so that a read past
// a table is the address sanitizer's finding. Every look-up gives a value (or a list) or throws "Load
// Resource Exception" ("Memory Allocation Exception" only when an allocation was refused), and leaves no
// block behind.
//
// Input, read front to back (a missing byte reads as 0):
//   u8  flags: bit 0 overwrite words of the tables; bit 1 refuse an allocation
//   u8  allocation to refuse (1..16)
//   19 key values, one u8 pick each (see KeyValue)
//   [overwrites: u8 count (1..8), then per word u8 table, u16 word, u16 value]
//   up to 8 look-ups: u8 kind (modulo 3: chain, value table, row table), u8 table pick (below 240 a
//   shipped id, else the next u16 taken as the id)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "cmd_tables.h"
#include "fault_hook.h"
#include "fuzz_reader.h"
#include "messages.h"
#include "param_resolver.h"

namespace {

using plugin_i::CMD_TABLE;
using plugin_i::CParamKeys;
using plugin_i::CParamList;
using plugin_i::CParamResolver;

using Reader = FuzzReader;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "command-table fuzz: %s\n", what);
  std::abort();
}

// The ids of the shipped tables.
const std::vector<int>& ShippedIds() {
  static const std::vector<int> ids = [] {
    std::vector<int> out;
    for (int id = 20000; id < 27000; ++id)
      if (plugin_i::FindCmdTable(id).words) out.push_back(id);
    return out;
  }();
  return ids;
}

// The tables the interpreter reads this run: one heap block of exactly its words each. The directory is
// a plain function, so they live in the target's own state.
std::map<int, std::unique_ptr<int16_t[]>>& Served() {
  static std::map<int, std::unique_ptr<int16_t[]>> tables;
  return tables;
}
std::map<int, int>& ServedCounts() {
  static std::map<int, int> counts;
  return counts;
}

CMD_TABLE Serve(int id) {
  const auto it = Served().find(id);
  if (it == Served().end()) return {nullptr, 0};
  return {it->second.get(), ServedCounts()[id]};
}

void LoadShipped() {
  Served().clear();
  ServedCounts().clear();
  for (int id : ShippedIds()) {
    const CMD_TABLE t = plugin_i::FindCmdTable(id);
    std::unique_ptr<int16_t[]> words(new int16_t[static_cast<size_t>(t.count)]);
    std::memcpy(words.get(), t.words, sizeof(int16_t) * static_cast<size_t>(t.count));
    Served()[id] = std::move(words);
    ServedCounts()[id] = t.count;
  }
}

// A key value: mostly small (a media, size or source code) or a resolution, else any 16-bit value.
int16_t KeyValue(Reader& in) {
  static const int16_t kResolutions[] = {90, 120, 180, 360, 720, 1440, 2880, 1542, 14400};
  const uint8_t pick = in.U8();
  if (pick < 128) return static_cast<int16_t>(pick % 64 - 1);
  if (pick < 192) return kResolutions[pick % (sizeof kResolutions / sizeof kResolutions[0])];
  return static_cast<int16_t>(in.U16());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t flags = in.U8();
  const int refuse = 1 + in.U8() % 16;
  static const int kKeys[] = {10, 1, 2, 3, 4, 5, 7, 8, 9, 6, 11, 0, 10002, 10100, 20000, 20001, 20002, 20003, 11000};
  CParamKeys keys;
  for (int k : kKeys) keys.SetValue(k, KeyValue(in));

  LoadShipped();
  const std::vector<int>& ids = ShippedIds();
  if (flags & 1) {
    const int words = 1 + in.U8() % 8;
    for (int i = 0; i < words; ++i) {
      const int id = ids[in.U8() % ids.size()];
      const uint16_t at = in.U16();
      const auto value = static_cast<int16_t>(in.U16());
      Served()[id][at % ServedCounts()[id]] = value;
    }
  }

  const CParamResolver resolver(Serve);
  PrtFaultReset();
  if (flags & 2) PrtFaultFailAllocation(refuse, 0);
  for (int op = 0; op < 8 && in.n; ++op) {
    const int kind = in.U8() % 3;
    const uint8_t pick = in.U8();
    const auto id = static_cast<int16_t>(pick < 240 ? ids[pick % ids.size()] : in.U16());
    const long before = PrtFaultAllocations();
    try {
      if (kind == 0) {
        CParamList* list = resolver.Resolve(id, &keys);
        if (!list) Fail("a chain resolved to no list");
        if (list->Count() < 0 || list->Count() > CParamResolver::kListCapacity) Fail("a list past its capacity");
        CParamResolver::Release(list);
      } else if (kind == 1) {
        resolver.LookupValue(id, &keys);
      } else {
        CParamResolver::Release(resolver.LookupRow(id, &keys));
      }
    } catch (const char* e) {
      const bool refused = (flags & 2) && before < refuse && PrtFaultAllocations() >= refuse;
      if (std::strcmp(e, kLoadResourceException) != 0 && !(refused && std::strcmp(e, kMemoryAllocationException) == 0))
        Fail(e);
    }
    if (PrtFaultLiveBlocks() != 0) Fail("a look-up left a block behind");
  }
  PrtFaultReset();
  return 0;
}
