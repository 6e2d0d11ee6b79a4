/*
 * Builds the plugin_c printer-command state and chooses the mechanism-sequence values its commands
 * send. The constructor reads the job's planes, speed and option bits, and loads the matching
 * printer-mode row, throwing when either is missing. It then fills mechSeq by one of three routes
 * chosen by mode-flag bits: the framework's LFP decision, the framework's three-value decision
 * with this code's feed speed in slot 2, or this code's own per-feed-type decision. FeedType20 and
 * FeedType21 map paper size, then media, to a sequence number. The size-offset and gap-feed
 * lookups read model tables the base framework does not know.
 */
#include "printer_cmd_c.h"

#include "mechseq.h"
#include "messages.h"
#include "mode_data.h"
#include "printer_cmd.h"

namespace plugin_c {
namespace {

// Paper size ids the decisions name.
enum : int32_t {
  LT = 1, LGL = 5, EXE = 7, A4 = 9, A5 = 11, B5 = 13, ENV10 = 20, ENVDL = 27, ENVC6 = 31, A6 = 260,
  HLT = 266, INDEX5 = 267, INDEX8 = 268, PHOTO = 269, PANORAM = 270, ENV5X8 = 271, WX100 = 278, WX200 = 279,
  FULL4X6 = 285,
};

// Plain paper at letter and A4 size: the weave-dependent sequence from 360 dpi up, else the simple one.
int PlainRule(const tagPRTSNSETSTRUCT& in) {
  // Example: 360 dpi with weave 0 and prtFormat 0 gives 1, while the same job with weave 1 gives
  // 6. Any resolution below 360 dpi gives 1.
  return in.prtResY >= 360 && (in.weave != 0 || in.prtFormat != 0) ? 6 : 1;
}

// Coated papers that take the thick-paper sequence 2 (the codes past RZMATT only in type 21).
bool ThickCoated(int32_t media, bool type21) {
  // Media codes 27, 36 and 51 count as thick only for feed type 21; type 20 passes false here.
  if (media == MEDIA_GPAPER || media == MEDIA_RZMATT) return true;
  return type21 && (media == 27 || media == 36 || media == 51);
}

// Sequence for feed type 21, chosen by paper size and then media. The photo media turns most cases
// to 7; for example, A6 gives 7 with MEDIA_RZPHOTO, 8 with MEDIA_GFILM and 3 otherwise. Unlisted
// sizes give 0.
int FeedType21(const tagPRTSNSETSTRUCT& in) {
  const int32_t media = in.mediaType;
  const bool photo = media == MEDIA_RZPHOTO;
  switch (in.mediaSize) {
    case LT: case A4:
      if (media == MEDIA_PLAIN) return PlainRule(in);
      return ThickCoated(media, true) ? 2 : photo ? 7 : 0;
    case LGL: case EXE: case A5: case B5: case HLT:
      return ThickCoated(media, true) ? 2 : photo ? 7 : 0;
    case ENV10: case ENVDL: case ENVC6: case ENV5X8:
      return 4;
    case A6: case FULL4X6: case 263:
      return media == MEDIA_GFILM ? 8 : photo ? 7 : 3;
    case INDEX5: case PHOTO: case WX100: case 264:
      return photo ? 7 : 3;
    case INDEX8: case PANORAM: case WX200:
      return photo ? 7 : 2;
    case 272: case 273:
      return 8;
    case 274: case 275: case 276: case 277:
      return 5;
    case 281:
      return media == MEDIA_PLAIN ? 3 : media == MEDIA_GFILM ? 8 : 7;
    case 284:
      return media == MEDIA_PLAIN ? 3 : 7;
    default:
      return 0;
  }
}

// Like the type 21 mapping without the photo branch. Sizes 272 and 273 give 7 instead of 8, and
// FULL4X6, 281 and 284 are unlisted here and give 0.
int FeedType20(const tagPRTSNSETSTRUCT& in) {
  const int32_t media = in.mediaType;
  switch (in.mediaSize) {
    case LT: case A4:
      if (media == MEDIA_PLAIN) return PlainRule(in);
      return ThickCoated(media, false) ? 2 : 0;
    case LGL: case EXE: case A5: case B5: case HLT:
      return ThickCoated(media, false) ? 2 : 0;
    case ENV10: case ENVDL: case ENVC6: case ENV5X8:
      return 4;
    case A6: case 263:
      return media == MEDIA_GFILM ? 8 : 3;
    case INDEX5: case PHOTO: case WX100: case 264:
      return 3;
    case INDEX8: case PANORAM: case WX200:
      return 2;
    case 272: case 273:
      return 7;
    case 274: case 275: case 276: case 277:
      return 5;
    default:
      return 0;
  }
}

// The framework's decision input, for the decisions this code shares with it (three values, media table).
::tagPRTSNSETSTRUCT FrameworkInput(const tagPRTSNSETSTRUCT& in) {
  ::tagPRTSNSETSTRUCT f{};
  // Every field is copied except prtFormat; feedSeqType, modeFlags1 and dotSize are narrowed to 16
  // bits unsigned.
  f.feedSeqType = static_cast<uint16_t>(in.feedSeqType);
  f.modeFlags1 = static_cast<uint16_t>(in.modeFlags1);
  f.mediaSize = in.mediaSize;
  f.mediaType = in.mediaType;
  f.prtResX = in.prtResX;
  f.prtResY = in.prtResY;
  f.bidirectional = in.bidirectional;
  f.dotSize = static_cast<uint16_t>(in.dotSize);
  f.weave = in.weave;
  f.bin = in.bin;
  return f;
}

}  // namespace

void GetSNParam(const tagPRTSNSETSTRUCT* in, int* value) {
  const uint16_t flags1 = static_cast<uint16_t>(in->modeFlags1);
  // Mode-flag bit 0 clear: bit 6 then decides. With 0x40 set, ENV10 gives 1, A6 gives 0 and letter
  // gives -1; with it clear the result is 0.
  if (!(flags1 & 1)) {
    // Without the mechanism-sequence commands only the envelope and small-card feeds are told apart.
    if (!(flags1 & 0x40)) {
      *value = 0;
      return;
    }
    switch (in->mediaSize) {
      case ENV10: case ENVDL: *value = 1; return;
      case A6: case 263: case 264: *value = 0; return;
      default: *value = -1; return;
    }
  }
  switch (in->feedSeqType) {
    case 21: *value = FeedType21(*in); return;
    case 20: *value = FeedType20(*in); return;
    default: *value = -1; return;  // no sequence this code knows: no command
  }
}

// Always -1, so slot 1 carries no gap command on this route.
void GetSNParam_Gap(const tagPRTSNSETSTRUCT*, int* value) { *value = -1; }

// Example: type 102 at 360 x 360, no weave, dot size 16 gives 2; at dot size 8 it gives 3. Type
// 102 at other resolutions gives 0 rather than the framework's value.
int GetFeedSpeed(uint16_t type, tagPOINT res, uint16_t dotSize, int weave) {
  if (type == 102) {
    if (res.x == 120) return 3;
    if (res.x == 360 && res.y == 360) return weave ? 1 : dotSize < 16 ? 3 : 2;
    return 0;
  }
  if (type == 100 && res.x == 180) return 3;
  return ::GetFeedSpeed(type, res, dotSize, weave);
}

// Only format 4 differs from the framework, giving seven planes.
int CPrinterCmd::GetNumPlane(int colourType) { return colourType == 4 ? 7 : ::CPrinterCmd::GetNumPlane(colourType); }

CPrinterCmd::CPrinterCmd(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler_, const ModelProfile* profile_)
    : spooler(spooler_), profile(profile_), job(*settings) {
  // Every slot starts at -1 so that slots no decision writes read as no command.
  for (int& v : mechSeq) v = -1;
  planeCount = GetNumPlane(job.prtFormat);
  if (planeCount == 0) throw kIllegalParameterException;

  weaveRequested = job.speedFlags & 1;
  speedBit1 = (job.speedFlags >> 1) & 1;
  bidirectional = (job.speedFlags >> 2) & 1;
  // Option bit i is bit i of exFlags, for bits 0 to 17.
  for (int i = 0; i < kOptionBits; ++i) option[i] = (static_cast<uint32_t>(job.exFlags) >> i) & 1;

  const int row = FindModeRow(profile, job.prtRes, job.mediaType, job.prtFormat, weaveRequested, speedBit1,
                              job.bitsPerPixel);
  int16_t words[8] = {};
  short feedType = 0;
  // A missing mode row, an unreadable row or no feed-sequence type all end construction with the
  // resource exception.
  if (row == -1 || ModeRowWords(profile, job.prtFormat, row, 8, words) == 0 || !GetFeedSeqData(profile, &feedType))
    throw kLoadResourceException;
  modeData = {words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7]};

  leftOffsetMode = Mf1(11);
  // The printer is told to weave only when weave is requested and the mode row's weave value is 0.
  printerWeave = weaveRequested && modeData.weave == 0 ? 1 : 0;
  // The size offset stays 0 unless option bit 16 is set.
  if (Opt(16)) GetSizeOffset(job.prtRes.y, job.mediaSize, &sizeOffset);
  GetExtParam(&gapFeed);

  tagPRTSNSETSTRUCT sn{};
  sn.feedSeqType = feedType;
  sn.modeFlags1 = modeData.modeFlags1;
  sn.mediaSize = job.mediaSize;
  sn.mediaType = job.mediaType;
  sn.prtResX = job.prtRes.x;
  sn.prtResY = job.prtRes.y;
  sn.bidirectional = bidirectional;
  sn.dotSize = modeData.dotSize;
  sn.weave = weaveRequested;
  sn.bin = job.bin;
  sn.prtFormat = job.prtFormat;

  if (Mf2(7)) {
    const ::tagPRTSNSETSTRUCT f = FrameworkInput(sn);
    ::GetSNParamLFP(profile, &f, mechSeq);
  } else if (Mf1(13)) {
    const ::tagPRTSNSETSTRUCT f = FrameworkInput(sn);
    ::GetSNParam(profile, &f, &mechSeq[0], &mechSeq[1], &mechSeq[2]);
    // The framework's third value is replaced by this code's feed speed, which handles types 100
    // and 102 itself.
    mechSeq[2] = plugin_c::GetFeedSpeed(f.feedSeqType, job.prtRes, f.dotSize, weaveRequested);
  } else {
    GetSNParam(&sn, &mechSeq[0]);
    // Slot 1 is written only when mode-flag bits 1/0 and 2/4 are both set; it then still holds -1.
    if (Mf1(0) && Mf2(4)) GetSNParam_Gap(&sn, &mechSeq[1]);
  }

  // Dry times stay -1 unless mode-flag 2 bit 8 asks for the media table.
  if (Mf2(8)) ::GetM1MediaTable(profile, MODE_DRY_TIMES, job.mediaType, kDryTimes, dryTime);
}

void CPrinterCmd::GetSizeOffset(int32_t resY, int32_t mediaSize, int32_t* out) const {
  *out = 0;
  // Table layout: a count n, then n pairs of paper size id and offset in 1/360 inch. Require
  // checks that all 1 + 2n values exist before the loop reads them.
  const ModeTable t = GetModeTable(profile, MODE_SIZE_OFFSETS);
  if (!t) return;
  const int64_t n = t.at(0);
  t.Require(1 + 2 * n);
  for (int64_t i = 0; i < n; ++i) {
    if (t.at(1 + 2 * i) == mediaSize) {
      *out = static_cast<int32_t>(int64_t{t.at(2 + 2 * i)} * resY / 360);
      return;
    }
  }
}

void CPrinterCmd::GetExtParam(int32_t* out) const {
  const ModeTable t = GetModeTable(profile, MODE_GAP_FEED);
  *out = t ? t.at(0) : -1;
}

}  // namespace plugin_c
