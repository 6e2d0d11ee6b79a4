// The job's printer parameters, derived once from the settings record by resolving the command tables:
// plane count, media codes, dot size, the two mode-flag words that switch the job's commands, top and
// bottom adjustments, mechanism-sequence ("SN") selections and data block, dry times.
#pragma once
#include <cstdint>

#include "param_resolver.h"
#include "print_record.h"
#include "service.h"

namespace plugin_i {

// A (selector, value) entry of the SN selections and of the dry times; selector -1 ends a list.
struct tagSELECTPAIR {
  int16_t selector;
  int16_t value;
};

inline constexpr int kSelectPairs = 16;
inline constexpr int kSNDataMax = 100;

struct tagPRTPARAMSTRUCT {
  int32_t planes;
  int32_t weaveRequested;  // speed bit 0
  int32_t superWeave;      // speed bit 1
  int32_t highSpeed;       // speed bit 2
  int32_t ex[19];          // ex-word bits 0..18
  int32_t ex31;
  int32_t leftOffsetMode;  // bit 11 of mode flags 1
  int32_t printerWeaveSwitch;
  int32_t cmMediaCode;     // 10000
  int32_t weavePaperType;  // 10001
  int16_t paperThickness;  // 10003
  int16_t printerMediaCode;  // 10004
  int16_t dotSize;         // 11000
  int16_t printerWeave;    // 11001
  uint16_t modeFlags1;     // 11002 x 256 + 11003
  uint16_t modeFlags2;     // 11004 x 256 + 11005
  int32_t continuationWord;  // 11007..11009
  int16_t topAdjust, bottomAdjust;
  int16_t altTopAdjust, altBottomAdjust;
  int16_t pageParam[3];    // 11014..11016
  int16_t monoMode;
  int16_t halftoneParam[3];  // 12000, 12001, 12002 x 256 + 12003
  int32_t snDataMode;      // 12600
  int32_t snPass;
  int32_t mediaClass;      // 10002
  int32_t resolutionCode;  // 10100
  int32_t paperClass;      // 20000
  int32_t snGroup;         // 20001
  int32_t snRow;           // 20002
  int32_t paperFlag;       // 20003
  int16_t snDataLength;    // 12601
  uint8_t snData[kSNDataMax];
  tagSELECTPAIR snSelections[kSelectPairs];
  tagSELECTPAIR dryTimes[kSelectPairs];
  int32_t scaledOffset;    // 12100 in printer rasters
  int32_t gapFeed;         // 12101
};

// Ex-word bits that the job's parameters read.
enum : int {
  EXB_CONTINUOUS = 0,
  EXB_HEADERS = 1,
  EXB_COPIES = 2,
  EXB_PAPER_CHECK = 3,
  EXB_PRINT_AREA2 = 4,
  EXB_AUTO_CUT = 5,
  EXB_CUT_LINE = 6,
  EXB_RIGHT_TO_LEFT = 7,
  EXB_BOTTOM_UP = 8,
  EXB_LINE_FEED = 9,
  EXB_TRIM = 10,
  EXB_CUT_VARIANT = 11,
  EXB_DUPLEX = 12,
  EXB_DUPLEX2 = 13,
  EXB_DUPLEX_RESET = 15,
  EXB_ALT_ADJUST = 16,
  EXB_PAGE_FLAG = 17,
  EXB_GREY_EXPANSION = 18,
};

// 0 without duplex, 1 with ex bit 12, 2 with ex bits 12 and 13 (bit 13 alone is no duplex).
inline int DuplexCode(const tagPRTPARAMSTRUCT& p) { return p.ex[EXB_DUPLEX] ? (p.ex[EXB_DUPLEX2] ? 2 : 1) : 0; }

class CPrinterParam : public PrtObject {
 public:
  // Throws "Illegal Parameter Exception" (no planes for the colour type, ex bit 31 clear) or "Load
  // Resource Exception" (a chain failed, the tables are broken, or the SN data would not fit).
  explicit CPrinterParam(const tagPRTSTRUCT3* record, CmdTableDirectory tables = FindCmdTable);
  virtual ~CPrinterParam() = default;
  CPrinterParam(const CPrinterParam&) = delete;
  CPrinterParam& operator=(const CPrinterParam&) = delete;

  const tagPRTSTRUCT3& Record() const { return record; }
  const tagPRTPARAMSTRUCT& Param() const { return param; }

  // 1 stored, 0 failed.
  int ApplyTable(int16_t id);
  int SetTableKeys(CParamKeys* keys, int16_t id) const;
  int StoreTableValues(const CParamList* list, int16_t id);
  // Writes the SN keys of `list` at block[position + 1 + offset], inside the `size` bytes of the record
  // that starts at position + 1; 0 for a value of -1 or another key. A write outside the record throws.
  static int PackSNData(const CParamList* list, uint8_t* block, int position, int size);

  // Planes of a printer colour type; 0 for none.
  static int PlaneCount(int colourType);

 private:
  int StoreModeWords(const CParamList* list);
  int StoreJobWords(const CParamList* list);
  int StoreSNData(const CParamList* list);

  tagPRTSTRUCT3 record;
  tagPRTPARAMSTRUCT param;
  CParamResolver resolver;
};

}  // namespace plugin_i
