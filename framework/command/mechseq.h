// Mechanism-sequence selection: which "SN" values the start of document sends, from the feed-sequence
// type, media size, media type, printer resolution and a few job flags. Pure functions of their input
// and of read-only tables; -1 means that nothing is sent for that slot.
#pragma once
#include <cstdint>

#include "profile.h"
#include "records.h"

// Input of the selection, built by the printer-command constructor.
struct tagPRTSNSETSTRUCT {
  uint16_t feedSeqType;
  uint16_t modeFlags1;
  int32_t mediaSize;
  int32_t mediaType;
  int32_t prtResX;
  int32_t prtResY;
  int32_t bidirectional;
  uint16_t dotSize;
  int32_t weave;
  int32_t bin;
};

// One value by the decision table of the feed-sequence type.
void GetSNParam(const tagPRTSNSETSTRUCT* in, int* value);
// The gap-sequence value.
void GetSNParam_Gap(const tagPRTSNSETSTRUCT* in, int* value);
// Three values: two from the model's tables 10005 and 10006, one from the feed speed.
void GetSNParam(const ModelProfile* profile, const tagPRTSNSETSTRUCT* in, int* value0, int* value1, int* value2);
// Six values from the media table 10009 (10010 for paper source 4).
void GetSNParamLFP(const ModelProfile* profile, const tagPRTSNSETSTRUCT* in, int* values);

// Value of a mechanism-sequence table (10005, 10006) for a media size and type. Throws "Load Resource
// Exception" when the table is missing, "Illegal Parameter Exception" for a key-list selector other
// than -1, 0, 1, 2 or a table shorter than its keys say.
int GetSNRscTable(const ModelProfile* profile, int id, int mediaSize, int mediaType);

int GetFeedSpeed(uint16_t feedSeqType, tagPOINT resolution, uint16_t dotSize, int weave);
