#include "printer_cmd.h"

#include "messages.h"

namespace {
// Width of a wildcard mode-index entry: media type, x, y, weave, speed bit 1, bits per dot, 10002 row.
constexpr int64_t kIndexExStride = 7;

bool FieldMatches(int16_t field, int value) { return field == -1 || field == value; }
}  // namespace

CPrinterCmd::CPrinterCmd(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler_, const ModelProfile* profile_)
    : spooler(spooler_), profile(profile_), job(*settings) {
  planeCount = GetNumPlane(job.prtFormat);
  if (planeCount == 0) throw kIllegalParameterException;

  weaveRequested = job.speedFlags & 1;
  speedBit1 = (job.speedFlags >> 1) & 1;
  bidirectional = (job.speedFlags >> 2) & 1;
  for (int i = 0; i < kOptionBits; ++i) option[i] = (job.exFlags >> i) & 1;

  unsigned short feedType = 0;
  if (!GetZBResource(&modeData, &feedType, job.prtRes, job.mediaType, job.prtFormat, weaveRequested, speedBit1,
                     job.bitsPerPixel))
    throw kLoadResourceException;
  extendedCmd = Mf1(11);
  printerWeave = weaveRequested && modeData.weave == 0 ? 1 : 0;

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

  if (Mf2(7)) {
    GetSNParamLFP(profile, &sn, mechSeq);
  } else if (Mf1(13)) {
    GetSNParam(profile, &sn, &mechSeq[0], &mechSeq[1], &mechSeq[2]);
  } else {
    GetSNParam(&sn, &mechSeq[0]);
    if (Mf1(0) && Mf2(4)) GetSNParam_Gap(&sn, &mechSeq[1]);
  }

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
  int row = GetModeDataIndexEx(resolution, mediaType, prtFormat, weave, bit1, bitsPerDot);
  if (row == -1) {
    const int pair = GetResIndex(resolution);
    if (pair == -1) return 0;
    row = GetModeDataIndex(weave, bit1, mediaType, pair);
    if (row == -1) return 0;
  }
  if (!GetModeDataValue(prtFormat, row, mode)) return 0;
  short type = 0;
  if (!GetFeedSeqData(&type)) return 0;
  *feedType = static_cast<unsigned short>(type);
  return 1;
}

int CPrinterCmd::GetModeDataIndexEx(tagPOINT res, int mediaType, int prtFormat, int weave, int bit1,
                                    int bitsPerDot) const {
  const ModeTable t = GetModeTable(profile, prtFormat == 0 ? MODE_INDEX_EX_MONO : MODE_INDEX_EX_COLOUR);
  if (!t) return -1;
  const int64_t count = t.at(0);
  const int64_t stride = t.at(1);
  if (count < 0 || stride < kIndexExStride) throw kIllegalParameterException;
  t.Require(2 + count * stride);
  const int inputs[6] = {mediaType, res.x, res.y, weave, bit1, bitsPerDot};
  int result = -1;
  for (int64_t i = 0; i < count && result == -1; ++i) {
    const int64_t at = 2 + i * stride;
    bool match = true;
    for (int f = 0; f < 6 && match; ++f) match = FieldMatches(t.at(at + f), inputs[f]);
    if (match) result = t.at(at + 6);
  }
  return result;
}

int CPrinterCmd::GetResIndex(tagPOINT res) const {
  const ModeTable t = GetModeTable(profile, MODE_RESOLUTIONS);
  if (!t) return -1;
  const int64_t n = t.at(0);
  t.Require(1 + 2 * n);
  for (int64_t i = 0; i < n; ++i)
    if (t.at(1 + 2 * i) == res.x && t.at(2 + 2 * i) == res.y) return static_cast<int>(i);
  return -1;
}

int CPrinterCmd::GetModeDataIndex(int weave, int bit1, int mediaType, int pair) const {
  const ModeTable t = GetModeTable(profile, MODE_INDEX);
  if (!t) return -1;
  const int64_t blocks = t.at(0), rows = t.at(1), columns = t.at(2);
  t.Require(3 + blocks * rows * columns);
  const int64_t block = weave == 0 ? 0 : bit1 == 0 ? 1 : 2;
  // The cell is addressed by job values: each must lie inside its own dimension, not merely inside
  // the table.
  if (block >= blocks || pair < 0 || pair >= rows || mediaType < 0 || mediaType >= columns)
    throw kIllegalParameterException;
  return t.at(3 + (block * rows + pair) * columns + mediaType);
}

int CPrinterCmd::GetModeDataValue(int prtFormat, int row, tagMODEDATASTRUCT* out) const {
  const ModeTable t = GetModeTable(profile, MODE_ROWS);
  if (!t || row == 0) return 0;
  const int64_t blocks = t.at(0), rows = t.at(1), width = t.at(2);
  t.Require(3 + blocks * rows * width);
  const int64_t block = prtFormat != 0 ? 1 : 0;
  if (block >= blocks || row < 1 || row > rows || width < 6) throw kIllegalParameterException;
  const int64_t at = 3 + (block * rows + (row - 1)) * width;
  out->dotSize = t.at(at);
  out->weave = t.at(at + 1);
  out->modeFlags1 = t.at(at + 2);
  out->modeFlags2 = t.at(at + 3);
  out->topAdjust = t.at(at + 4);
  out->bottomAdjust = t.at(at + 5);
  return 1;
}

int CPrinterCmd::GetFeedSeqData(short* out) const {
  const ModeTable t = GetModeTable(profile, MODE_FEED_SEQ_TYPE);
  if (!t) return 0;
  *out = t.at(0);
  return 1;
}

void CPrinterCmd::GetM1MediaTable(int id, int mediaType, int capacity, int* destination) const {
  ::GetM1MediaTable(profile, id, mediaType, capacity, destination);
}
