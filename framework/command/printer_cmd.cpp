/*
 * Builds the decisions a job's printer-command object acts on. The constructor copies the job
 * settings, turns the printer format into a plane count and the speed and extra flags into single
 * bits. It then finds the job's printer-mode row through GetZBResource, which chains the row
 * search, the six-word row read and the feed-sequence read. From the row's two flag words it
 * chooses how the mechanism-sequence values are filled and whether dry times are read. A zero
 * plane count or a missing mode row throws, so a constructed object always holds one row's data.
 * The remaining methods forward to free look-ups with the object's model profile.
 */
#include "printer_cmd.h"

#include "messages.h"

CPrinterCmd::CPrinterCmd(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler_, const ModelProfile* profile_)
    : spooler(spooler_), profile(profile_), job(*settings) {
  // Checked first: a format outside 0..3 gives 0 planes and rejects the job before any look-up.
  planeCount = GetNumPlane(job.prtFormat);
  if (planeCount == 0) throw kIllegalParameterException;

  // speedFlags bit 0 asks for weave, bit 1 goes to the mode look-up as is, bit 2 sets
  // bidirectional; e.g. speedFlags 5 gives weave 1, speedBit1 0, bidirectional 1.
  weaveRequested = job.speedFlags & 1;
  speedBit1 = (job.speedFlags >> 1) & 1;
  bidirectional = (job.speedFlags >> 2) & 1;
  // Bit i of exFlags becomes option[i] for i 0..13; higher bits are dropped.
  for (int i = 0; i < kOptionBits; ++i) option[i] = (job.exFlags >> i) & 1;

  unsigned short feedType = 0;
  // Fails when no mode row matches, or the row or the feed sequence cannot be read.
  if (!GetZBResource(&modeData, &feedType, job.prtRes, job.mediaType, job.prtFormat, weaveRequested, speedBit1,
                     job.bitsPerPixel))
    throw kLoadResourceException;
  // Read only after modeData is filled: mode flags 1 bit 11 selects the 32-bit page commands.
  extendedCmd = Mf1(11);
  // 1 only when weave was asked for and the row's weave word is 0; e.g. a request with row weave 2
  // gives 0.
  printerWeave = weaveRequested && modeData.weave == 0 ? 1 : 0;

  // Zero-initialised, so fields not set below reach the sequence look-ups as 0.
  tagPRTSNSETSTRUCT sn{};
  sn.feedSeqType = feedType;
  sn.modeFlags1 = static_cast<uint16_t>(modeData.modeFlags1);
  sn.mediaSize = job.mediaSize;
  sn.mediaType = job.mediaType;
  sn.prtResX = job.prtRes.x;
  sn.prtResY = job.prtRes.y;
  sn.bidirectional = bidirectional;
  sn.dotSize = static_cast<uint16_t>(modeData.dotSize);
  sn.weave = weaveRequested;
  sn.bin = job.bin;

  // Mode flags 2 bit 7 hands the whole array to the look-up; mode flags 1 bit 13 fills the first
  // three slots; otherwise slot 0 gets the main value and, with mode flags 1 bit 0 and mode flags
  // 2 bit 4, slot 1 the gap value. Slots not written stay -1.
  if (Mf2(7)) {
    GetSNParamLFP(profile, &sn, mechSeq);
  } else if (Mf1(13)) {
    GetSNParam(profile, &sn, &mechSeq[0], &mechSeq[1], &mechSeq[2]);
  } else {
    // A constructor cannot reach a derived class's decisions: a model's own come through its profile.
    void (*mainValue)(const tagPRTSNSETSTRUCT*, int*) = GetSNParam;
    void (*gapValue)(const tagPRTSNSETSTRUCT*, int*) = GetSNParam_Gap;
    if (profile->mechSeqMain) mainValue = profile->mechSeqMain;
    if (profile->mechSeqGap) gapValue = profile->mechSeqGap;
    mainValue(&sn, &mechSeq[0]);
    if (Mf1(0) && Mf2(4)) gapValue(&sn, &mechSeq[1]);
  }

  // Dry times are read only with mode flags 2 bit 8; otherwise both stay -1.
  if (Mf2(8)) GetM1MediaTable(MODE_DRY_TIMES, job.mediaType, kDryTimes, dryTime);
}

int CPrinterCmd::GetNumPlane(int colourType) {
  switch (colourType) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 3;
    case 3: return 6;
    default: return 0;
  }
}

int CPrinterCmd::GetZBResource(tagMODEDATASTRUCT* mode, unsigned short* feedType, tagPOINT resolution,
                               int mediaType, int prtFormat, int weave, int bit1, int bitsPerDot) const {
  const int row = FindModeRow(profile, resolution, mediaType, prtFormat, weave, bit1, bitsPerDot);
  // -1 means no matching row; returning 0 makes the constructor throw.
  if (row == -1) return 0;
  if (!GetModeDataValue(prtFormat, row, mode)) return 0;
  short type = 0;
  // *feedType is written only after a successful read.
  if (!GetFeedSeqData(&type)) return 0;
  *feedType = static_cast<unsigned short>(type);
  return 1;
}

int CPrinterCmd::GetModeDataIndexEx(tagPOINT res, int mediaType, int prtFormat, int weave, int bit1,
                                    int bitsPerDot) const {
  return ::GetModeDataIndexEx(profile, res, mediaType, prtFormat, weave, bit1, bitsPerDot);
}

int CPrinterCmd::GetResIndex(tagPOINT res) const { return ::GetResIndex(profile, res); }

int CPrinterCmd::GetModeDataIndex(int weave, int bit1, int mediaType, int pair) const {
  return ::GetModeDataIndex(profile, weave, bit1, mediaType, pair);
}

int CPrinterCmd::GetModeDataValue(int prtFormat, int row, tagMODEDATASTRUCT* out) const {
  int16_t words[6];
  // Zero words means the row is missing and is reported; a row of 1 to 5 words throws instead.
  const int n = ModeRowWords(profile, prtFormat, row, 6, words);
  if (n == 0) return 0;
  if (n < 6) throw kIllegalParameterException;
  // Words map in order: dot size, weave, flag words 1 and 2, top and bottom adjust.
  out->dotSize = words[0];
  out->weave = words[1];
  out->modeFlags1 = words[2];
  out->modeFlags2 = words[3];
  out->topAdjust = words[4];
  out->bottomAdjust = words[5];
  return 1;
}

int CPrinterCmd::GetFeedSeqData(short* out) const { return ::GetFeedSeqData(profile, out); }

void CPrinterCmd::GetM1MediaTable(int id, int mediaType, int capacity, int* destination) const {
  ::GetM1MediaTable(profile, id, mediaType, capacity, destination);
}
