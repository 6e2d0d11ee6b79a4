/*
 * Resolve walks a chain of three-word links, adding each literal or value-table result under the
 * link's key, or, for key 0, splicing in the outputs of the first matching row of a row table.
 * Value and row tables pick their cells by the slots of a CParamKeys record, and a cell that is
 * itself a table id is looked up again one level deeper. Every table read goes through Words, so a
 * missing table or a count that overruns its table throws Load Resource Exception.
 */
#include "param_resolver.h"

#include "messages.h"

namespace plugin_i {

void CParamKeys::Clear() {
  for (int32_t& s : slots) s = -1;
}

namespace {
// Slot of a key id of the tables; -1 for none.
int slot_of(int keyId) {
  // Key ids are not slot numbers: colour type (key 10) sits in slot 0 and the pass index (key 0)
  // in slot 11.
  switch (keyId) {
    case 10: return 0;   // printer colour type
    case 1: return 1;    // media type
    case 2: return 2;    // paper size id
    case 3: return 3;    // printer x resolution
    case 4: return 4;    // printer y resolution
    case 5: return 5;    // paper source
    case 7: return 6;    // weave bit
    case 8: return 7;    // super-weave bit
    case 9: return 8;    // high-speed bit
    case 6: return 9;    // bits per dot
    case 11: return 10;  // colour key
    case 0: return 11;   // pass index of the SN chain
    case 10002: return 12;
    case 10100: return 13;
    case 20000: return 14;
    case 20001: return 15;
    case 20002: return 16;
    case 20003: return 17;
    case 11000: return 18;
    default: return -1;
  }
}

[[noreturn]] void fail() { throw kLoadResourceException; }

// Bounds-checked reading of one table.
class Words {
 public:
  // An absent table or one without words fails here, so operator[] only checks each index against
  // the table's own count.
  Words(CmdTableDirectory directory, int16_t id) : table(directory(id)) {
    if (!table.words || table.count <= 0) fail();
  }
  int16_t operator[](int i) const {
    if (i < 0 || i >= table.count) fail();
    return table.words[i];
  }

 private:
  CMD_TABLE table;
};
}  // namespace

int16_t CParamKeys::GetValue(int keyId) const {
  const int s = slot_of(keyId);
  // Slots hold int32 but read back as int16; an unset slot and an unknown key id both read -1.
  return s < 0 ? -1 : static_cast<int16_t>(slots[s]);
}

bool CParamKeys::SetValue(int keyId, int32_t value) {
  const int s = slot_of(keyId);
  if (s < 0) return false;
  slots[s] = value;
  return true;
}

// Its pairs are asked for on behalf of whoever creates the list.
PRT_ALLOC_HELPER CParamList::CParamList(int cap) : pairs(nullptr), capacity(static_cast<int16_t>(cap)) {
  if (cap <= 0 || cap > INT16_MAX) throw kMemoryAllocationException;
  pairs = static_cast<Pair*>(Mem_AllocFor(static_cast<int>(cap * sizeof(Pair)), PRT_HELPER_CALLER));
  if (!pairs) throw kMemoryAllocationException;
}

CParamList::~CParamList() { Mem_Free(pairs); }

void CParamList::Add(int16_t key, int16_t value) {
  if (count >= capacity) fail();
  pairs[count++] = {key, value};
}

int16_t CParamList::Find(int16_t key) const {
  for (int i = 0; i < count; ++i)
    if (pairs[i].key == key) return pairs[i].value;
  return -1;
}

int16_t CParamList::GetKey(int index) const { return index >= 0 && index < count ? pairs[index].key : -1; }
int16_t CParamList::GetValue(int index) const { return index >= 0 && index < count ? pairs[index].value : -1; }

CParamList* CParamResolver::Resolve(int16_t id, const CParamKeys* keys) const {
  CParamList* list = new CParamList(kListCapacity);
  try {
    // Every link counts, so a cycle of links that add nothing ends too.
    int links = 0;
    for (int16_t next = id; next != -1;) {
      if (++links > kListCapacity) fail();
      const Words link(directory, next);
      // A link is three words: output key, value, and the next link's id, where -1 ends the chain.
      const int16_t key = link[0], value = link[1];
      next = link[2];
      if (key != 0) {
        // A value such as 5 is added as it stands; one IsTableId accepts, such as 20001 or -2, is
        // looked up first, starting at depth 1.
        list->Add(key, IsTableId(value) ? LookupValue(value, keys, 1) : value);
        continue;
      }
      if (!IsTableId(value)) fail();
      CParamList* row = LookupRow(value, keys, 1);
      for (int i = 0; row && i < row->Count(); ++i) {
        try {
          // row belongs to this loop, so it is deleted before a full list's exception is passed
          // on.
          list->Add(row->GetKey(i), row->GetValue(i));
        } catch (...) {
          delete row;
          throw;
        }
      }
      delete row;
    }
  } catch (...) {
    delete list;
    throw;
  }
  return list;
}

int16_t CParamResolver::LookupValue(int16_t id, const CParamKeys* keys) const { return LookupValue(id, keys, 0); }

CParamList* CParamResolver::LookupRow(int16_t id, const CParamKeys* keys) const { return LookupRow(id, keys, 0); }

int16_t CParamResolver::LookupValue(int16_t id, const CParamKeys* keys, int depth) const {
  // Each nested table adds a level; beyond kMaxDepth the look-up throws, which also ends tables
  // that name each other.
  if (depth > kMaxDepth) fail();
  const Words t(directory, id);
  // Layout: fallback, dimension count, then per dimension a key id, a count n and n key values,
  // then the cells.
  const int16_t fallback = t[0];
  const int16_t dims = t[1];
  if (dims != 1 && dims != 2) fail();
  int at = 2;
  int index[2] = {0, 0};
  int size[2] = {0, 0};
  bool found = true;
  for (int d = 0; d < dims; ++d) {
    const int16_t keyId = t[at];
    const int16_t n = t[at + 1];
    if (n < 0) fail();
    const int16_t v = keys->GetValue(keyId);
    int i = 0;
    while (i < n && t[at + 2 + i] != v) ++i;
    if (i == n) found = false;  // also when n is 0
    index[d] = i;
    size[d] = n;
    at += 2 + n;
  }
  if (!found) return fallback;
  // With sizes 3 and 2 and matches at index 1 in both, the cell is at + 1*3 + 1 = at + 4; with one
  // dimension index[1] stays 0.
  const int16_t cell = t[at + index[1] * size[0] + index[0]];
  return IsTableId(cell) ? LookupValue(cell, keys, depth + 1) : cell;
}

CParamList* CParamResolver::LookupRow(int16_t id, const CParamKeys* keys, int depth) const {
  if (depth > kMaxDepth) fail();
  const Words t(directory, id);
  const int16_t rows = t[2], nKeys = t[3], nValues = t[4];
  if (rows < 0 || nKeys < 0 || nValues < 0) fail();
  // From word 2: rows, nKeys, nValues, the key ids, the output keys, then rows of key cells and
  // output cells; with 2 keys and 1 output, row r starts at 8 + 3r.
  const int keyIds = 5, outIds = keyIds + nKeys, cells = outIds + nValues;
  const int width = nKeys + nValues;
  for (int r = 0; r < rows; ++r) {
    const int row = cells + r * width;
    bool match = true;
    for (int k = 0; k < nKeys && match; ++k) {
      const int16_t cell = t[row + k];
      // A key cell of -1 matches any key value; the first row whose key cells all match wins.
      match = cell == -1 || cell == keys->GetValue(t[keyIds + k]);
    }
    if (!match) continue;
    if (nValues == 0) return nullptr;  // nothing to give: as no row
    CParamList* list = new CParamList(nValues);
    try {
      for (int j = 0; j < nValues; ++j) {
        const int16_t v = t[row + nKeys + j];
        list->Add(t[outIds + j], IsTableId(v) ? LookupValue(v, keys, depth + 1) : v);
      }
    } catch (...) {
      delete list;
      throw;
    }
    return list;
  }
  return nullptr;
}

}  // namespace plugin_i
