// The interpreter of the command tables: a chain of link records names output keys and either a literal,
// a value table (cells indexed by key values) or a row table (the first row whose key cells match gives
// several outputs). Key values come from a CParamKeys record; results are (key, value) lists.
#pragma once
#include <cstdint>

#include "cmd_tables.h"
#include "service.h"

namespace plugin_i {

// The key record the tables index by: every slot -1 until set.
class CParamKeys : public PrtObject {
 public:
  CParamKeys() { Clear(); }
  virtual ~CParamKeys() = default;

  void Clear();
  // The slot's value as a signed 16-bit number; -1 for a key id without a slot.
  int16_t GetValue(int keyId) const;
  // Sets the slot of `keyId`; false for a key id without a slot.
  bool SetValue(int keyId, int32_t value);

 private:
  // colour type, media type, paper size, x and y resolution, paper source, weave, super weave, high
  // speed, bits per dot, colour key, pass index, results 10002, 10100, 20000, 20001, 20002, 20003, 11000
  int32_t slots[19];
};

// A list of (key, value) pairs of fixed capacity, with a cursor.
class CParamList : public PrtObject {
 public:
  explicit CParamList(int capacity);  // throws "Memory Allocation Exception"
  virtual ~CParamList();
  CParamList(const CParamList&) = delete;
  CParamList& operator=(const CParamList&) = delete;

  // Appends a pair; throws "Load Resource Exception" when the list is full.
  void Add(int16_t key, int16_t value);
  // Value of the first pair with `key`; -1 when none.
  int16_t Find(int16_t key) const;
  int Count() const { return count; }
  // Key and value of pair `index`; -1 outside the list.
  int16_t GetKey(int index) const;
  int16_t GetValue(int index) const;
  int16_t GetCurKey() const { return GetKey(cursor); }
  int16_t GetCurValue() const { return GetValue(cursor); }
  void ResetIndex() { cursor = 0; }
  // Moves the cursor on; true while it is at most the count (so also once past the last pair).
  bool Next() { return ++cursor <= count; }
  // True while the cursor is at a pair.
  bool HasNext() const { return cursor < count; }

 private:
  struct Pair {
    int16_t key;
    int16_t value;
  };
  Pair* pairs;
  int16_t capacity;
  int16_t count = 0;
  int16_t cursor = 0;
};

// Resolves chains and tables from a directory (the shipped tables by default). A missing table, a table
// shorter than its counts say, a dimension count other than 1 or 2, tables nested deeper than
// kMaxDepth, or a chain longer than a list holds throw "Load Resource Exception".
class CParamResolver {
 public:
  static constexpr int kListCapacity = 50;
  static constexpr int kMaxDepth = 8;

  explicit CParamResolver(CmdTableDirectory directory = FindCmdTable) : directory(directory) {}

  // The pairs of chain `id`, in order; the caller releases the list.
  CParamList* Resolve(int16_t id, const CParamKeys* keys) const;
  // The cell of value table `id` for the keys, or its default.
  int16_t LookupValue(int16_t id, const CParamKeys* keys) const;
  // The outputs of the first matching row of row table `id`; null when no row matches.
  CParamList* LookupRow(int16_t id, const CParamKeys* keys) const;
  static void Release(CParamList* list) { delete list; }

  // True when a table cell names a table: v >= 20001 or v <= -2.
  static bool IsTableId(int16_t v) { return static_cast<uint16_t>(v + 1) > 20001; }

 private:
  int16_t LookupValue(int16_t id, const CParamKeys* keys, int depth) const;
  CParamList* LookupRow(int16_t id, const CParamKeys* keys, int depth) const;

  CmdTableDirectory directory;
};

}  // namespace plugin_i
