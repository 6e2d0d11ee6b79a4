/*
 * Derives the job's printer parameters from a settings record. The constructor unpacks the speed
 * and ex bits, presets the derived fields to -1 (flag words 0xFFFF, SN bytes 0xFF), then resolves
 * the chains in a fixed order, because later chains are keyed by earlier results. For each chain
 * ApplyTable fills a key record, resolves it and lets StoreTableValues copy the outputs into
 * param; the SN data outputs are packed as bytes into one or two records.
 */
#include "printer_param.h"

#include <cstring>
#include <initializer_list>

#include "diagnostics.h"
#include "messages.h"

namespace plugin_i {
namespace {

// Chains, in the order the constructor resolves them.
enum : int16_t {
  CHAIN_MEDIA = 20000,
  CHAIN_RESOLUTION = 20050,
  CHAIN_MODE_COLOUR = 20500,
  CHAIN_MODE_MONO = 20520,
  CHAIN_JOB = 21000,
  CHAIN_PAPER_CLASS = 25000,
  CHAIN_SN_GROUP = 25020,
  CHAIN_SN_ROW = 25040,
  CHAIN_SN_DATA = 26000,
};

// Key ids of the tables' key record.
enum : int {
  KEY_PASS = 0,
  KEY_MEDIA = 1,
  KEY_PAPER_SIZE = 2,
  KEY_RES_X = 3,
  KEY_RES_Y = 4,
  KEY_SOURCE = 5,
  KEY_BITS = 6,
  KEY_WEAVE = 7,
  KEY_SUPER = 8,
  KEY_HIGH = 9,
  KEY_COLOUR = 10,
  KEY_COLOUR_KEY = 11,
};

struct ListReleaser {
  CParamList* list;
  ~ListReleaser() { CParamResolver::Release(list); }
};

// Appends a pair to a list ended by selector -1; more than the list holds refuses the tables.
void append_pair(tagSELECTPAIR* list, int16_t selector, int16_t value) {
  // Fills the first entry whose selector is -1, so the list must be preset to -1 as the
  // constructor does; a 17th pair throws.
  for (int i = 0; i < kSelectPairs; ++i) {
    if (list[i].selector != -1) continue;
    list[i] = {selector, value};
    return;
  }
  throw kLoadResourceException;
}

// Writes one byte of an SN record; outside it the tables are broken.
void put(uint8_t* record, int size, int at, int value) {
  // at is checked against the record's own size, not the whole block, so a record cannot spill
  // into the next.
  if (at < 0 || at >= size) throw kLoadResourceException;
  record[at] = static_cast<uint8_t>(value);
}

}  // namespace

// Colour type 1 gives 4 planes, 4 gives 7; a type not listed gives 0, which the constructor
// refuses.
int CPrinterParam::PlaneCount(int colourType) {
  switch (colourType) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 3;
    case 3: return 6;
    case 4: return 7;
    default: return 0;
  }
}

CPrinterParam::CPrinterParam(const tagPRTSTRUCT3* rec, CmdTableDirectory tables) : resolver(tables) {
  if (!rec) throw kIllegalParameterException;
  record = *rec;
  std::memset(&param, 0, sizeof param);
  const ::tagPRTSTRUCT3& s = record.common;
  param.planes = PlaneCount(s.prtFormat);
  if (param.planes == 0) throw kIllegalParameterException;
  // Speed bits: 0 weave, 1 super weave, 2 high speed; they also become keys 7, 8 and 9 of every
  // chain.
  param.weaveRequested = s.speedFlags & 1;
  param.superWeave = (s.speedFlags >> 1) & 1;
  param.highSpeed = (s.speedFlags >> 2) & 1;
  const auto ex = static_cast<uint32_t>(s.exFlags);
  // Only ex bits 0 to 18 and 31 are kept; bit 31 clear refuses the record.
  for (int b = 0; b < 19; ++b) param.ex[b] = (ex >> b) & 1;
  param.ex31 = (ex >> 31) & 1;
  if (!param.ex31) throw kIllegalParameterException;

  // Fields that later chains use as keys, such as dotSize and snPass, reach the tables as -1 until
  // a chain sets them.
  param.cmMediaCode = param.weavePaperType = -1;
  param.paperThickness = param.printerMediaCode = param.dotSize = param.printerWeave = -1;
  param.modeFlags1 = param.modeFlags2 = 0xFFFF;
  param.continuationWord = -1;
  param.topAdjust = param.bottomAdjust = param.altTopAdjust = param.altBottomAdjust = -1;
  for (int16_t& v : param.pageParam) v = -1;
  param.monoMode = -1;
  for (int16_t& v : param.halftoneParam) v = -1;
  param.snDataMode = param.snPass = param.mediaClass = param.resolutionCode = -1;
  param.paperClass = param.snGroup = param.snRow = param.paperFlag = -1;
  param.snDataLength = -1;
  param.leftOffsetMode = param.printerWeaveSwitch = -1;
  std::memset(param.snData, 0xFF, sizeof param.snData);
  for (int i = 0; i < kSelectPairs; ++i) param.snSelections[i] = param.dryTimes[i] = {-1, -1};
  param.scaledOffset = 0;
  param.gapFeed = -1;

  // The order matters: the job chain is keyed by the dot size from the mode chain, and the SN
  // chains by the media class, resolution code, paper class, group and row found before them.
  if (!ApplyTable(CHAIN_MEDIA)) throw kLoadResourceException;
  // Colour type 0, the one-plane type, takes the mono mode chain; every other type takes the
  // colour one.
  if (!ApplyTable(s.prtFormat != 0 ? CHAIN_MODE_COLOUR : CHAIN_MODE_MONO)) throw kLoadResourceException;
  param.leftOffsetMode = (param.modeFlags1 >> 11) & 1;
  // 1 when weave was asked for but the matched mode's printer weave is 0.
  param.printerWeaveSwitch = param.weaveRequested && param.printerWeave == 0 ? 1 : 0;
  if (!ApplyTable(CHAIN_JOB)) throw kLoadResourceException;
  // Bit 14 of the second flag word switches on the SN part; snDataMode and snDataLength come from
  // the job chain.
  if (param.modeFlags2 & 0x4000) {
    if (!ApplyTable(CHAIN_RESOLUTION)) throw kLoadResourceException;
    if (param.snDataMode >= 0 && param.snDataMode <= 3) {
      // The block holds at most 100 bytes; a record needs room for its data.
      if (param.snDataLength < 2 || param.snDataLength > kSNDataMax) throw kLoadResourceException;
      for (int16_t id : {CHAIN_PAPER_CLASS, CHAIN_SN_GROUP, CHAIN_SN_ROW})
        if (!ApplyTable(id)) throw kLoadResourceException;
      // Mode 0 resolves the data chain twice, for passes 0 and 1, each filling its half of the
      // block; modes 1 to 3 resolve it once.
      for (int pass = 0; pass < (param.snDataMode == 0 ? 2 : 1); ++pass) {
        if (param.snDataMode == 0) param.snPass = pass;
        if (!ApplyTable(CHAIN_SN_DATA)) throw kLoadResourceException;
      }
    } else {
      // No SN data for this mode: the single "SN" command and the selector list are both switched off.
      param.modeFlags2 = static_cast<uint16_t>(param.modeFlags2 & ~0x4000);
      param.modeFlags1 = static_cast<uint16_t>(param.modeFlags1 & ~1);
    }
  }
  TraceDerivedRecord(&param);
}

int CPrinterParam::ApplyTable(int16_t id) {
  CParamKeys keys;
  if (!SetTableKeys(&keys, id)) return 0;
  ListReleaser list{resolver.Resolve(id, &keys)};
  if (!list.list) return 0;
  return StoreTableValues(list.list, id) ? 1 : 0;
}

int CPrinterParam::SetTableKeys(CParamKeys* keys, int16_t id) const {
  switch (id) {
    case CHAIN_MEDIA: case CHAIN_RESOLUTION: case CHAIN_MODE_COLOUR: case CHAIN_MODE_MONO: case CHAIN_JOB:
    case CHAIN_PAPER_CLASS: case CHAIN_SN_GROUP: case CHAIN_SN_ROW: case CHAIN_SN_DATA:
      break;
    default:
      return 0;
  }
  const ::tagPRTSTRUCT3& s = record.common;
  keys->Clear();
  keys->SetValue(KEY_COLOUR, s.prtFormat);
  keys->SetValue(KEY_MEDIA, s.mediaType);
  keys->SetValue(KEY_PAPER_SIZE, s.mediaSize);
  keys->SetValue(KEY_RES_X, s.prtRes.x);
  keys->SetValue(KEY_RES_Y, s.prtRes.y);
  keys->SetValue(KEY_SOURCE, s.bin);
  keys->SetValue(KEY_BITS, s.bitsPerPixel);
  keys->SetValue(KEY_COLOUR_KEY, record.colourKey);
  keys->SetValue(KEY_WEAVE, param.weaveRequested);
  keys->SetValue(KEY_SUPER, param.superWeave);
  keys->SetValue(KEY_HIGH, param.highSpeed);
  if (id == CHAIN_JOB) keys->SetValue(11000, param.dotSize);
  // The SN chains also see the pass and earlier results, with -1 where not yet resolved, e.g.
  // snGroup while the group chain itself runs.
  if (id == CHAIN_SN_GROUP || id == CHAIN_SN_ROW || id == CHAIN_SN_DATA) {
    keys->SetValue(KEY_PASS, param.snPass);
    keys->SetValue(10002, param.mediaClass);
    keys->SetValue(10100, param.resolutionCode);
    keys->SetValue(20000, param.paperClass);
    keys->SetValue(20001, param.snGroup);
    keys->SetValue(20002, param.snRow);
    keys->SetValue(20003, param.paperFlag);
  }
  return 1;
}

int CPrinterParam::StoreTableValues(const CParamList* list, int16_t id) {
  switch (id) {
    case CHAIN_MEDIA:
      param.cmMediaCode = list->Find(10000);
      param.weavePaperType = list->Find(10001);
      // Both codes are required; class, thickness and printer media code may stay -1.
      if (param.cmMediaCode == -1 || param.weavePaperType == -1) return 0;
      param.mediaClass = list->Find(10002);
      param.paperThickness = list->Find(10003);
      param.printerMediaCode = list->Find(10004);
      return 1;
    case CHAIN_RESOLUTION:
      param.resolutionCode = list->Find(10100);
      return param.resolutionCode != -1;
    case CHAIN_MODE_COLOUR:
    case CHAIN_MODE_MONO:
      return StoreModeWords(list);
    case CHAIN_JOB:
      return StoreJobWords(list);
    case CHAIN_PAPER_CLASS:
      param.paperClass = list->Find(20000);
      param.paperFlag = list->Find(20003);
      return param.paperClass != -1 && param.paperFlag != -1;
    case CHAIN_SN_GROUP:
      param.snGroup = list->Find(20001);
      return param.snGroup != -1;
    case CHAIN_SN_ROW:
      param.snRow = list->Find(20002);
      return param.snRow != -1;
    case CHAIN_SN_DATA:
      return StoreSNData(list);
    default:
      return 0;
  }
}

int CPrinterParam::StoreModeWords(const CParamList* list) {
  const int16_t f1High = list->Find(11002), f1Low = list->Find(11003);
  // A missing output reads -1; the packed word alone could not tell it from 0xFF.
  if (f1High == -1 || f1Low == -1) return 0;
  param.dotSize = list->Find(11000);
  param.printerWeave = list->Find(11001);
  // High byte then low: 0x08 and 0x01 give 0x0801, whose bit 11 sets leftOffsetMode.
  param.modeFlags1 = static_cast<uint16_t>(f1High * 256 + f1Low);
  param.modeFlags2 = static_cast<uint16_t>(list->Find(11004) * 256 + list->Find(11005));
  // Bytes 1, 2 and 3 give 65536 + 512 + 3 = 66051.
  param.continuationWord = list->Find(11007) * 65536 + list->Find(11008) * 256 + list->Find(11009);
  param.topAdjust = list->Find(11010);
  param.bottomAdjust = list->Find(11011);
  // A packed 0xFFFF, from two bytes of 255, is refused like the preset it equals.
  if (param.dotSize == -1 || param.printerWeave == -1 || param.topAdjust == -1 || param.bottomAdjust == -1 ||
      param.modeFlags1 == 0xFFFF)
    return 0;
  param.altTopAdjust = list->Find(11012);
  param.altBottomAdjust = list->Find(11013);
  for (int i = 0; i < 3; ++i) param.pageParam[i] = list->Find(static_cast<int16_t>(11014 + i));
  const int16_t mono = list->Find(11017);
  // 11017 when it is given and not negative; otherwise 1 if bit 0 of the second flag word is set,
  // else -1.
  param.monoMode = mono >= 0 ? mono : (param.modeFlags2 & 1) ? 1 : -1;
  return 1;
}

int CPrinterParam::StoreJobWords(const CParamList* list) {
  const int16_t a = list->Find(12000), b = list->Find(12001), c = list->Find(12002), d = list->Find(12003);
  if (a == -1 || b == -1 || c == -1 || d == -1) return 0;
  param.halftoneParam[0] = a;
  param.halftoneParam[1] = b;
  param.halftoneParam[2] = static_cast<int16_t>(c * 256 + d);
  const int n = list->Count();
  for (int i = 0; i < n; ++i) {
    const int16_t key = list->GetKey(i), value = list->GetValue(i);
    switch (key) {
      case 12100:
        // Scaled by prtRes.y / 360 in 64 bits, e.g. 36 at a y resolution of 720 gives 72; 0
        // without ex bit 16 or for a negative value.
        param.scaledOffset = param.ex[EXB_ALT_ADJUST] && value >= 0 ? static_cast<int32_t>(int64_t{value} * record.common.prtRes.y / 360) : 0;
        break;
      case 12101: param.gapFeed = value; break;
      case 12200:
      case 12500: {
        // A selector is followed by its value.
        if (i + 1 >= n || list->GetKey(i + 1) != key + 1) return 0;
        append_pair(key == 12200 ? param.dryTimes : param.snSelections, value, list->GetValue(i + 1));
        ++i;
        break;
      }
      case 12300: case 12301: case 12302:
        // Keys 12300 to 12302 become SN selectors 0 to 2.
        append_pair(param.snSelections, static_cast<int16_t>(key - 12300), value);
        break;
      case 12600: param.snDataMode = value; break;
      case 12601: param.snDataLength = value; break;
      default: break;
    }
  }
  return 1;
}

int CPrinterParam::StoreSNData(const CParamList* list) {
  const int length = param.snDataLength;
  uint8_t* block = param.snData;
  const int printableFlag = param.ex[EXB_PRINT_AREA2] ? 1 : 0;
  if (param.snDataMode == 0) {
    // Mode 0 makes two records without checksum: a length of 40 gives 20-byte records at 0 and 20.
    const int size = length / 2;
    const int start = size * param.snPass;
    if (!PackSNData(list, block, start - 1, size)) return 0;
    // Bytes 6 and 8 are written after packing, so they override table values there; a record of 8
    // bytes or fewer throws.
    put(block + start, size, 6, DuplexCode(param));
    put(block + start, size, 8, printableFlag);
    return 1;
  }
  const int size = length - 2;  // the checksum closes the record
  if (!PackSNData(list, block, -1, size)) return 0;
  put(block, size, 6, DuplexCode(param));
  put(block, size, 8, param.ex[EXB_ALT_ADJUST] ? 3 : printableFlag);
  // The byte sum, kept to 16 bits, follows the record low byte first: length 10 gives 8 data bytes
  // and the checksum at 8 and 9.
  unsigned sum = 0;
  for (int i = 0; i < size; ++i) sum += block[i];
  block[size] = static_cast<uint8_t>(sum);
  block[size + 1] = static_cast<uint8_t>(sum >> 8);
  return 1;
}

int CPrinterParam::PackSNData(const CParamList* list, uint8_t* block, int position, int size) {
  // The record starts at position + 1, so -1 means the block's start.
  uint8_t* rec = block + position + 1;
  for (int i = 0; i < list->Count(); ++i) {
    const int key = list->GetKey(i);
    const int value = list->GetValue(i);
    // -1 is the unset mark, so any output of -1 refuses the data.
    if (value == -1) return 0;
    // Keys 21000 to 21049 write 16-bit words low byte first at even offsets: 21003 fills bytes 6
    // and 7.
    if (key >= 21000 && key <= 21049) {
      const int k = key - 21000;
      put(rec, size, 2 * k, value);
      put(rec, size, 2 * k + 1, value >> 8);
    } else if (key >= 22000 && key <= 22099) {
      put(rec, size, key - 22000, value);
    } else if (key >= 23001 && key <= 23025) {
      const int k = key - 23000;
      put(rec, size, 2 * k - 1, value);
      put(rec, size, 2 * k, value >> 8);
    } else {
      return 0;
    }
  }
  return 1;
}

}  // namespace plugin_i
