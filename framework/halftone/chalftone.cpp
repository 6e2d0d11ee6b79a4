/*
 * Sets up the halftone stage of one page and then drives it one line at a time. The constructor
 * reads the line buffer, the page record and either the job setup or resource 2001. From these it
 * fills htInfo and cmmInfo, the two parameter blocks that GetOLMHandle later passes to the colour
 * module and the halftone engine as it creates and feeds their handles. Each CallOLMHalftone
 * halftones one line, widening grey input first when a grey buffer exists, and passes rasterCount
 * as the line's y. RasterOut and EmptyRasterOut advance that count as lines reach the output
 * module, and DeleteOLMHandle releases the handles.
 */
#include "chalftone.h"

#include <climits>
#include <cstring>

#include "halftone.h"
#include "messages.h"

namespace {
// GetHTResource reads this resource id when the page has no job setup.
constexpr int kHalftoneHeaderId = 2001;
constexpr int kColourModeGraph = 2;
constexpr int kColourModeNone = 4;
}  // namespace

CHalftone::CHalftone(const tagHTINITSTRUCT* init, const ModelProfile* profile_) : profile(profile_) {
  // Each of these pointers is read below, so a null one throws before any state is set.
  if (!init || !init->buffer || !init->output || !init->page || !profile) throw kIllegalParameterException;
  // When the profile names no engine of its own, engine keeps its default, the framework's table.
  if (profile->halftoneEngine) engine = profile->halftoneEngine;
  const tagHTSTRUCT3& page = *init->page;
  buffer = init->buffer;
  output = init->output;
  lineBuf = buffer->GetBuffer();
  bitsPerPixel = buffer->GetBitPerPixel();
  prtFormat = init->prtFormat;
  pageWidth = init->pageWidth;
  pageLength = init->pageLength;
  rightToLeft = init->rightToLeft;
  bottomUp = init->bottomUp;
  srcPrintAreaX = static_cast<int32_t>(buffer->GetSrcPrintAreaX());
  hconv = buffer->GetHConversion();
  colorMode = page.colorMode;
  // The plane's first bit depends on print direction: right-to-left pages start at the buffer's
  // right offset.
  planeBitOffset = static_cast<int32_t>(rightToLeft ? buffer->GetBufPlaneRightOffset()
                                                    : buffer->GetBufPlaneLeftOffset());
  // A detail of 1 repeats each line twice vertically, and any detail other than 0 or 1 refuses the
  // page.
  switch (buffer->GetFDetail()) {
    case 0: vRepeat = 1; break;
    case 1: vRepeat = 2; break;
    default: throw kIllegalParameterException;
  }
  const tagPOINT prtRes = buffer->GetPrtRes();
  // A job setup supplies the input kind and alt bits directly and leaves subTypeSel at 0.
  // Otherwise the header comes from resource 2001, and a missing resource throws.
  if (init->setup)
    htRsc = {static_cast<int16_t>(init->setup->inputKind), 0, static_cast<int16_t>(init->setup->altEnable),
             static_cast<int16_t>(init->setup->altBits), 0};
  else if (!GetHTResource(&htRsc))
    throw kLoadResourceException;
  // Mono pages (prtFormat 0) take grey input and no plane stride, whatever the header says.
  if (prtFormat != 0) {
    input_kind = static_cast<uint16_t>(htRsc.inputKind);
    planeStride = static_cast<int32_t>(buffer->GetBufPlaneWidthBytes());
  } else {
    input_kind = 0;
    planeStride = 0;
  }
  lastStatus = 0;
  // rasterCount reaches the engine as the line's y. It starts at 0 with a job setup and at 1
  // otherwise, and ReInit resets it the same way.
  rasterCount = init->setup ? 0 : 1;

  htInfo.method = page.halftone;
  htInfo.reserved1 = 0;
  htInfo.input_kind = input_kind;
  htInfo.colour = prtFormat;
  htInfo.h_res = prtRes.x;
  htInfo.v_res = prtRes.y;
  htInfo.bits_per_dot = bitsPerPixel;
  htInfo.hconv = hconv;
  htInfo.reserved8 = 0;
  // Rounded up to a whole byte of dots: a plane width of 1001 becomes 1008.
  htInfo.plane_width = static_cast<int32_t>((buffer->GetPlaneWidth() + 7u) & ~7u);
  // alt_flag is only written when the header enables it. It is then 1 only when bit 0 of altBits
  // is set and hconv is -1; otherwise it keeps its zero.
  if (htRsc.altEnable == 1) htInfo.alt_flag = (htRsc.altBits & 1) != 0 && hconv == -1 ? 1 : 0;

  cmmInfo.mode = 0;
  cmmInfo.brightness = page.colorAdjust[0];
  cmmInfo.contrast = page.colorAdjust[1];
  cmmInfo.saturation = page.colorAdjust[2];
  cmmInfo.red_offset = page.colorAdjust[3];
  cmmInfo.green_offset = page.colorAdjust[4];
  cmmInfo.blue_offset = page.colorAdjust[5];
  // Job setups get their sub-type from SetUpFromJob instead, which runs after this line.
  cmmInfo.sub_type = init->setup ? 0 : GetSubType(htRsc.subTypeSel, prtRes, init->mediaType, init->weave,
                                                   init->modeFlag);
  cmmInfo.media = init->mediaType;
  cmmInfo.doc_override = page.reserved;
  cmmInfo.doc_type = 0;
  cmmInfo.grey_mode = 0;
  cmmInfo.reserved12 = 0;
  cmmInfo.reserved13 = 0;
  // Records gamma and calibration in this object, and tag_list points into tagBlock, a member of
  // this object, or is null.
  cmmInfo.tag_list = GetCmiMisc(page.calibration, page.gamma, page.reserved2);
  if (page.reserved != 0) throw kIllegalParameterException;
  // Runs after the page-derived fields are set, so the job's colour mode, bits code and sub-type
  // override them.
  if (init->setup) SetUpFromJob(*init->setup);
  try {
    converter = CreateCBMPFormat(init->srcFormat, input_kind, init->converterMode,
                                 init->setup ? init->setup->greyExpansion : 0);
  } catch (...) {
    // A constructor that throws runs no destructor: the expansion buffer goes here.
    if (expansion) Mem_Free(expansion);
    throw;
  }
}

// A value of -1 in colourMode or bitsCode keeps the value set from the page, and a sub-type of -1
// becomes 0. Only greyExpansion 1 allocates the grey buffer, sized for one widened pixel per
// printable column plus the white pixel that ExpandGrey appends.
void CHalftone::SetUpFromJob(const HT_PAGE_SETUP& setup) {
  if (setup.colourMode != -1) htInfo.colour = setup.colourMode;
  if (setup.bitsCode != -1) htInfo.bits_per_dot = setup.bitsCode;
  cmmInfo.sub_type = setup.subType != -1 ? setup.subType : 0;
  if (setup.greyExpansion != 1) return;
  switch (input_kind) {
    // RGB and BGR kinds widen grey to three bytes, and XRGB and RGBX to four; any other kind
    // refuses grey expansion.
    case 1: case 2: expansionUnit = 3; break;
    case 3: case 7: expansionUnit = 4; break;
    default: throw kIllegalParameterException;
  }
  // Computed in 64 bits so the product cannot wrap before the check. Example: a printable width of
  // 1000 with unit 4 needs 1001 × 4 = 4004 bytes.
  const unsigned long long bytes =
      (static_cast<unsigned long long>(static_cast<uint32_t>(srcPrintAreaX)) + 1) * static_cast<unsigned>(expansionUnit);
  if (bytes > INT_MAX) throw kMemoryAllocationException;
  expansion = static_cast<unsigned char*>(Mem_Alloc(static_cast<int>(bytes)));
  if (!expansion) throw kMemoryAllocationException;
  std::memset(expansion, 0, bytes);
}

// The converter and the grey buffer both belong to this object.
CHalftone::~CHalftone() {
  delete converter;
  if (expansion) Mem_Free(expansion);
}

// Always 0 here, so CHalftone's ReInit returns 0 and the caller builds a new object.
int CHalftone::CanReuse(const tagHTINITSTRUCT*) const { return 0; }

int CHalftone::ReInit(const tagHTINITSTRUCT* init) {
  if (CanReuse(init) != 1) return 0;
  rasterCount = init->setup ? 0 : 1;
  return 1;
}

// Example: with 2 bits per pixel and planeBitOffset 4, x = 11 gives b = 26, so the byte is lineBuf
// + 3 and the first dot is (26 % 8) / 2 = 1.
void CHalftone::GetOLMHalftoneParam(unsigned long x, unsigned char** byte, unsigned long* firstDot) const {
  const unsigned long bits = static_cast<unsigned long>(bitsPerPixel);
  const unsigned long b = x * bits + static_cast<unsigned long>(planeBitOffset);
  *byte = lineBuf + b / 8;
  *firstDot = (b % 8) / bits;
}

// Returns null, with gamma and calibration still recorded, when there is no calibration, the gamma
// is 0 and always is 0. Otherwise it builds a list in tagBlock ending in a zero tag: the gamma
// tag, then one difference table for each profile gamma table with a matching value, then the
// calibration.
const CM_TAG_LIST* CHalftone::GetCmiMisc(const void* calib, int gammaValue, int always) {
  gamma = gammaValue;
  calibration = calib;
  if (!calib && gammaValue == 0 && always == 0) return nullptr;
  tagBlock.count = 0;
  tagBlock.entries[0].tag = 0;
  auto append = [this](int32_t tag, const void* data) {
    tagBlock.entries[tagBlock.count] = {tag, data};
    ++tagBlock.count;
    tagBlock.entries[tagBlock.count] = {0, nullptr};
  };
  if (gammaValue != 0) {
    append(CM_TAG_GAMMA, &gamma);
    for (int i = 0; profile && i < profile->gammaTableCount; ++i) {
      const GAMMA_DIFF_TABLE& table = profile->gammaTables[i];
      if (table.gamma == gammaValue) append(CM_TAG_GAMMA_DIFFERENCE, table.difference);
    }
  }
  if (calib) {
    // A record whose fourth byte is 2 is the 10-byte form.
    const auto* bytes = static_cast<const unsigned char*>(calib);
    // The record is copied, so the list stays usable after the caller's buffer is gone.
    std::memcpy(calibCopy, bytes, bytes[3] == 2 ? 10 : 12);
    calibration = calibCopy;
    append(CM_TAG_CALIBRATION, calibration);
  }
  return &tagBlock;
}

// Returns 1 only at 1440×720 with weave 1, under one of two rules chosen by selector. Selector 1
// needs media 2, 4, 5 or 9 and modeFlag 1; selector 2 needs media 24, modeFlag 0 and two bits per
// pixel. Every other case returns 0.
int CHalftone::GetSubType(int selector, tagPOINT prtRes, int mediaType, int weave, int modeFlag) const {
  const bool res1440x720 = prtRes.x == 1440 && prtRes.y == 720;
  if (selector == 1 && res1440x720 && (mediaType == 2 || mediaType == 4 || mediaType == 5 || mediaType == 9) &&
      weave == 1 && modeFlag == 1)
    return 1;
  if (selector == 2 && res1440x720 && mediaType == 24 && weave == 1 && modeFlag == 0 && bitsPerPixel == 2)
    return 1;
  return 0;
}

// Graph and none pass through unchanged, and every other colour mode maps to 0.
int CHalftone::GetDocType(int mode) {
  if (mode == kColourModeGraph) return kColourModeGraph;
  if (mode == kColourModeNone) return kColourModeNone;
  return 0;
}

const void* CHalftone::GetOLMResource(int id) const { return Res_Open(profile, id); }

// The values are little-endian 16-bit. Example: an 8-byte resource holds at most (8 − 2) / 2 = 3
// values, so a stored count of 5 reads v[0] to v[2] and leaves the last two at 0.
int CHalftone::GetHTResource(tagHTRSCSTRUCT* out) const {
  const auto* p = static_cast<const unsigned char*>(GetOLMResource(kHalftoneHeaderId));
  if (!p) return 0;
  // The count says how many values follow; the resource's own size bounds what is read.
  const uint32_t size = profile->halftoneHeader.size;
  unsigned n = size >= 2 ? static_cast<unsigned>(p[0] | p[1] << 8) : 0;
  const unsigned stored = size >= 2 ? (size - 2) / 2 : 0;
  if (n > stored) n = stored;
  int16_t v[5] = {};
  for (unsigned i = 0; i < 5 && i < n; ++i)
    v[i] = static_cast<int16_t>(static_cast<uint16_t>(p[2 + 2 * i] | p[3 + 2 * i] << 8));
  *out = {v[0], v[1], v[2], v[3], v[4]};
  return 1;
}

CBMPFormat* CHalftone::CreateCBMPFormat(int srcFormat, int inputKind, int mode, int greyExpansion) {
  // The checks run in order, so the widened RGBX case matches before the plain grey and colour
  // cases. A pair that matches none of them gets the plain CBMPFormat.
  if (inputKind == 0 || greyExpansion == 1) mode = 0;
  if (inputKind == 7 && greyExpansion == 1 && srcFormat == 7) return new CRGBXto8BITGRAY(mode);
  if (inputKind == 0 && srcFormat == 7) return new CRGBXto8BITGRAY(mode);
  if (inputKind == 1 && srcFormat == 2) return new CBGRtoRGB(mode);
  if (inputKind == 3 && srcFormat == 7) return new CRGBXtoXRGB(mode);
  return new CBMPFormat(mode);
}

// The colour handle is created first and fed resources until next is -1. Its LUT then creates the
// halftone handle, which is fed until id goes negative. A missing resource or a nonzero status
// returns 0, and any nonzero status is kept in lastStatus.
int CHalftone::GetOLMHandle(void** htHandle, void** cmHandle, int mode) {
  // doc_type must be set before the trace hook and the colour module read cmmInfo.
  cmmInfo.doc_type = GetDocType(mode);
  if (profile->traceHandles) profile->traceHandles(&htInfo, &cmmInfo);
  int32_t next = 0;
  lastStatus = static_cast<int16_t>(CmNewVariant(&cmmInfo, &htInfo, profile->colourVariant, &next, cmHandle));
  if (lastStatus != 0) return 0;
  while (next != -1) {
    const void* resource = GetOLMResource(next);
    if (!resource) return 0;
    lastStatus = static_cast<int16_t>(CmSetResource(*cmHandle, resource, &next));
    if (lastStatus != 0) return 0;
  }
  int id = 0;
  lastStatus = static_cast<int16_t>(engine->create(&htInfo, CmGetLut(*cmHandle), 0, &id, htHandle));
  if (lastStatus != 0) return 0;
  // A kernel set is a choice within the framework's engine; a model's own engine brings its kernels.
  if (profile->kernelTable && engine == &ht_framework_engine) HalftoneSetKernels(*htHandle, profile->kernelTable);
  while (id >= 0) {
    const void* resource = GetOLMResource(id);
    if (!resource) return 0;
    lastStatus = static_cast<int16_t>(engine->setResource(*htHandle, static_cast<const unsigned char*>(resource), &id));
    if (lastStatus != 0) return 0;
  }
  return 1;
}

// If destroying the halftone handle fails, the colour handle is left undeleted and 0 is returned.
int CHalftone::DeleteOLMHandle(void* htHandle, void* cmHandle) {
  lastStatus = static_cast<int16_t>(engine->destroy(htHandle));
  if (lastStatus != 0) return 0;
  if (!cmHandle) return 1;
  lastStatus = static_cast<int16_t>(CmDelete(cmHandle));
  return lastStatus == 0 ? 1 : 0;
}

// Example: with a printable width of 4, pixels 10 and input kind 3, m is 4, so five pixels of 4
// bytes are written: 20 bytes, which is (4 + 1) × 4, the buffer's size.
bool CHalftone::ExpandGrey(const unsigned char* src, unsigned long pixels) {
  const unsigned long m = pixels < static_cast<unsigned long>(srcPrintAreaX) ? pixels : static_cast<unsigned long>(srcPrintAreaX);
  unsigned char* out = expansion;
  auto put = [&out](unsigned char a, unsigned char b, unsigned char c) { *out++ = a, *out++ = b, *out++ = c; };
  for (unsigned long i = 0; i <= m; ++i) {
    const unsigned char g = i < m ? src[i] : 0xFF;  // one white pixel after the line
    switch (input_kind) {
      case 1: case 2: put(g, g, g); break;
      case 3: *out++ = 0; put(g, g, g); break;
      case 7: put(g, g, g); *out++ = 0; break;
      default: return false;
    }
  }
  return true;
}

// With a grey buffer the source becomes its widened copy. Each call halftones one line at y =
// rasterCount.
int CHalftone::CallOLMHalftone(void* htHandle, const unsigned char* src, unsigned char* dst, unsigned long firstDot,
                               unsigned long width, unsigned long x0, unsigned long pixels) {
  if (expansion) {
    if (!ExpandGrey(src, pixels)) return 0;
    src = expansion;
  }
  lastStatus = static_cast<int16_t>(engine->halftone(htHandle, src, dst, static_cast<unsigned long>(planeStride),
                                             static_cast<int>(firstDot), static_cast<unsigned>(width),
                                             static_cast<unsigned>(x0), 1, static_cast<unsigned>(rasterCount), 0,
                                             nullptr));
  return lastStatus == 0 ? 1 : 0;
}

void CHalftone::InitOutBuffer() { buffer->ClearBuffer(); }

int CHalftone::RasterOut() {
  // The count is advanced through unsigned arithmetic so it wraps instead of overflowing a signed
  // int.
  rasterCount = static_cast<int32_t>(static_cast<uint32_t>(rasterCount) + 1u);
  return output->RasterOut();
}

int CHalftone::EmptyRasterOut(unsigned long n) {
  // Advanced by all n empty lines, so the next halftoned line gets the right y.
  rasterCount = static_cast<int32_t>(static_cast<uint32_t>(rasterCount) + static_cast<uint32_t>(n));
  return output->EmptyRasterOut(n);
}

int CHalftone::GetHConversion() const { return buffer->GetHConversion(); }

unsigned long CHalftone::GetHConversionValue(unsigned long x, int flag) const {
  return buffer->GetHConversionValue(x, flag);
}
