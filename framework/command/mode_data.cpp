#include "mode_data.h"

#include "messages.h"
#include "service.h"

int16_t ModeTable::at(int64_t i) const {
  if (!data || i < 0 || static_cast<uint64_t>(i) >= words) throw kIllegalParameterException;
  return data[i];
}

void ModeTable::Require(int64_t n) const {
  if (n < 0 || static_cast<uint64_t>(n) > words) throw kIllegalParameterException;
}

ModeTable GetModeTable(const ModelProfile* profile, int id) {
  ModeTable t;
  if (!profile) return t;
  const RESOURCE_ENTRY* e = FindResource(profile->modeData, id);
  if (!e || !e->data) return t;
  t.data = Res_Get(profile, id, kModeDataBank);
  t.words = t.data ? e->size / sizeof(int16_t) : 0;
  return t;
}

void GetM1MediaTable(const ModelProfile* profile, int id, int mediaType, int capacity, int* destination) {
  const ModeTable t = GetModeTable(profile, id);
  if (!t) throw kLoadResourceException;
  const int64_t k = t.at(0);
  if (k < 0 || k > capacity) throw kIllegalParameterException;
  const int64_t keysAt = 1 + k;
  const int64_t n = t.at(keysAt);
  if (n < 0) throw kIllegalParameterException;
  int64_t key = 0;
  while (key < n && t.at(keysAt + 1 + key) != mediaType) ++key;
  if (key == n) throw kLoadResourceException;
  const int64_t rowAt = keysAt + 1 + n + key * k;
  for (int64_t j = 0; j < k; ++j) {
    const int64_t slot = t.at(1 + j);
    if (slot < 0 || slot >= capacity) throw kIllegalParameterException;
    destination[slot] = t.at(rowAt + j);
  }
}
