// Printer-command base of plugin_c and of the models that share its command code (plugin_e, plugin_f):
// the framework's decisions over a wider record, 18 option bits, an 8-value mode row, 16 mechanism-sequence
// slots, a paper-size offset and a gap-feed amount, and its own mechanism-sequence decisions for the feed
// types these models use.
#pragma once
#include <cstdint>

#include "job_command.h"
#include "profile.h"
#include "records.h"

class CTarnSpooler;

namespace plugin_c {

// The job's printer-mode row: a 10002 row's first eight values, missing ones 0.
struct tagMODEDATASTRUCT {
  int16_t dotSize;
  int16_t weave;  // 0: the printer weaves
  int16_t modeFlags1;
  int16_t modeFlags2;
  int16_t topAdjust;
  int16_t bottomAdjust;
  int16_t altTopAdjust;
  int16_t altBottomAdjust;
};

// Input of the mechanism-sequence decisions.
struct tagPRTSNSETSTRUCT {
  int16_t feedSeqType;
  int16_t modeFlags1;
  int32_t mediaSize;
  int32_t mediaType;
  int32_t prtResX;
  int32_t prtResY;
  int32_t bidirectional;
  int16_t dotSize;
  int32_t weave;
  int32_t bin;
  int32_t prtFormat;
};

// Media type codes and paper size ids that the decisions name.
enum : int32_t {
  MEDIA_PLAIN = 0,
  MEDIA_GFILM = 4,
  MEDIA_GPAPER = 5,
  MEDIA_RZPHOTO = 18,
  MEDIA_RZMATT = 23,
};

// Printer-mode resources of this command code beyond the framework's.
enum : int {
  MODE_SIZE_OFFSETS = 10012,  // count, then (paper size id, offset in 1/360 inch) pairs
  MODE_GAP_FEED = 10013,      // the gap-feed amount
};

// One mechanism-sequence value ("SN" 0) for feed-sequence types 20 and 21; -1 (no command) for others.
void GetSNParam(const tagPRTSNSETSTRUCT* in, int* value);
// The gap-sequence value: -1 for every feed type these models use.
void GetSNParam_Gap(const tagPRTSNSETSTRUCT* in, int* value);
// The feed-speed value of the three-value decision: the framework's, and type 102 (120 dpi: 3; 360 x 360:
// 1 with weave, else 3 below dot size 16 and 2 from 16 up; others 0) and type 100 at 180 dpi (3).
int GetFeedSpeed(uint16_t type, tagPOINT resolution, uint16_t dotSize, int weave);

class CPrinterCmd : public CJobCommand {
 public:
  static constexpr int kOptionBits = 18;
  static constexpr int kMechSeqSlots = 16;
  static constexpr int kDryTimes = 2;

  // Throws "Illegal Parameter Exception" (no planes) or "Load Resource Exception" (no mode row).
  CPrinterCmd(const tagPRTSTRUCT3* settings, CTarnSpooler* spooler, const ModelProfile* profile);
  ~CPrinterCmd() override = default;
  CPrinterCmd(const CPrinterCmd&) = delete;
  CPrinterCmd& operator=(const CPrinterCmd&) = delete;

  // Planes of a printer format: 0 -> 1, 1 -> 4, 2 -> 3, 3 -> 6, 4 -> 7, any other -> 0.
  static int GetNumPlane(int colourType);
  int GetNumPlane() const override { return planeCount; }
  int ModeWeave() const override { return modeData.weave; }
  uint16_t ModeFlags1() const override { return static_cast<uint16_t>(modeData.modeFlags1); }
  int GetOptionBit(int bit) const override { return bit >= 0 && bit < kOptionBits ? option[bit] : 0; }
  int ConverterMode() const override { return option[17]; }
  void SetAbort(int abort) override { abortFlag = abort; }

  // Paper-size offset of `mediaSize` (10012) in units of `resY`; 0 when the model lists none.
  void GetSizeOffset(int32_t resY, int32_t mediaSize, int32_t* out) const;
  // The gap-feed amount (10013); -1 when the model has none.
  void GetExtParam(int32_t* out) const;

  const tagMODEDATASTRUCT& GetModeData() const { return modeData; }
  int GetMechSeqValue(int i) const { return i >= 0 && i < kMechSeqSlots ? mechSeq[i] : -1; }
  int GetDryTime(int i) const { return i >= 0 && i < kDryTimes ? dryTime[i] : -1; }
  int32_t SizeOffset() const { return sizeOffset; }
  int32_t GapFeed() const { return gapFeed; }
  int PrinterWeave() const { return printerWeave; }
  int LeftOffsetMode() const { return leftOffsetMode; }
  const tagPRTSTRUCT3& Job() const { return job; }

 protected:
  bool Mf1(int bit) const { return (static_cast<uint16_t>(modeData.modeFlags1) >> bit) & 1; }
  bool Mf2(int bit) const { return (static_cast<uint16_t>(modeData.modeFlags2) >> bit) & 1; }
  bool Opt(int bit) const { return option[bit] != 0; }

  CTarnSpooler* spooler;
  const ModelProfile* profile;
  tagPRTSTRUCT3 job;
  int planeCount = 0;
  int weaveRequested = 0;
  int speedBit1 = 0;
  int bidirectional = 0;
  int option[kOptionBits] = {};
  tagMODEDATASTRUCT modeData{};
  int mechSeq[kMechSeqSlots];
  int dryTime[kDryTimes] = {-1, -1};
  int32_t sizeOffset = 0;
  int32_t gapFeed = -1;
  int leftOffsetMode = 0;
  int printerWeave = 0;
  int abortFlag = 0;
};

}  // namespace plugin_c
