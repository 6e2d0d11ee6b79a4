#include "output.h"

#include <climits>

#include "messages.h"
#include "tarn_buffer.h"

namespace {

// Paper type of each media type code; -1: the code names no paper this model weaves for. Codes past 31
// only in the models whose profiles map them.
constexpr int kPaperOfMedia[] = {0,  2,  3,  1,  4,  5,  7,  -1, 8,  3,  -1, 9,  -1, 15, 11, 3,
                                 12, 13, 17, -1, -1, -1, -1, 16, 18, 19, 20, 25, 23, 24, 0,  26,
                                 30, 40, 41, 27, 28, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 42,
                                 43, 44, 45, 48};
constexpr int kOptionCloseWithoutFlush = 0x800;

}  // namespace

CUZB::CUZB(const tagUZBINITSTRUCT* init, const ModelProfile* profile_) : profile(profile_) {
  if (!init || !init->buffer || !profile) throw kIllegalParameterException;
  buffer = init->buffer;
  weave = profile->weaveEngine ? profile->weaveEngine : &zb_framework_engine;
  moduleInit = *init;
  numPlane = buffer->GetNumPlane();
  host.sendContext = init->spooler;
  host.sendFunction = init->send;
  host.resourceBank = 3000;
  host.profile = profile;
  pageLength = GetPageLength(init->printAreaLength);
  prnDep.printableLimit = static_cast<int32_t>(GetPageLength(init->printAreaLength2));
  prnDep.resetSelector = static_cast<int16_t>(init->resetSelector);
  initRec.errorFlag = 0;
  initRec.prnDep = &prnDep;
  SetInputRaster(&input, buffer->GetBufPlaneWidthBytes());
  SetLeftOffset(&leftOffset, init->marginByHConv, buffer->GetSrcMarginX());
  SetOption(&option, init->weaveOff, init->weave, init->modeFlag, init->rightToLeft,
            buffer->GetBitPerPixel() > 1 ? 1 : 0, init->continuous,
            init->continuationBits ? init->continuationBits : 0x200);
  if (!SetColorType(&colorType, numPlane)) throw kIllegalParameterException;
  if (init->paperTypeGiven)
    paperType = init->mediaType;
  else if (!SetPaperType(&paperType, init->mediaType, profile->lastMediaCode ? profile->lastMediaCode : 31))
    throw kIllegalParameterException;
}

CUZB::~CUZB() {
  try {
    if (engine) EndUZB();
  } catch (...) {
  }
  // A flush that failed leaves the engine open; it is closed all the same, so nothing is kept.
  if (engine) {
    weave->end(engine);
    engine = nullptr;
  }
}

unsigned CUZB::GetPageLength(long n) const {
  if (n < 0) return 0;
  const unsigned long v = buffer->GetFDetailValue(static_cast<unsigned long>(n));
  return v > static_cast<unsigned long>(INT_MAX) ? static_cast<unsigned>(INT_MAX) : static_cast<unsigned>(v);
}

void CUZB::SetInputRaster(tagInputRaster* in, unsigned long bytes) {
  for (auto& p : in->plane) p = nullptr;
  in->leftOffset = 0;
  in->rasterBytes = static_cast<uint32_t>(bytes);
  in->raster = 0;
  in->count = 1;
}

void CUZB::SetLeftOffset(unsigned long* out, int byHConv, unsigned long margin) const {
  const unsigned long v = byHConv ? buffer->GetHConversionValue(margin, 0) : buffer->GetFDetailValue(margin);
  *out = v - v % 8;
}

void CUZB::SetOption(unsigned long* out, int weaveOff, int weave, int modeFlag, int rightToLeft, int twoBit,
                     int continuous, unsigned long continuationBits) {
  unsigned long o = 0x40;
  if (weaveOff == 1)
    o |= 0x20;
  else if (weave == 1)
    o |= 0x10;
  if (modeFlag == 1 && (o & 0x30)) o |= 0x01;
  if (rightToLeft == 1) o |= 0x04;
  if (twoBit) o |= 0x80;
  if (continuous == 1) o |= continuationBits;
  *out = o;
}

int CUZB::SetColorType(TAG_COLOR_DEF* out, int planes) {
  switch (planes) {
    case 1: *out = ZB_COLOR_MONO; return 1;
    case 3: *out = ZB_COLOR_CMY; return 1;
    case 4: *out = ZB_COLOR_CMYK; return 1;
    case 6: *out = ZB_COLOR_SIX; return 1;
    default: return 0;
  }
}

int CUZB::SetPaperType(TAG_PAPER_TYPE_DEF* out, int media, int lastMedia) {
  if (media < 0 || media > lastMedia || media >= static_cast<int>(sizeof kPaperOfMedia / sizeof kPaperOfMedia[0]))
    return 0;
  if (kPaperOfMedia[media] < 0) return 0;
  *out = kPaperOfMedia[media];
  return 1;
}

int CUZB::InitUZB(int flag) {
  if (engine) {
    // A page still open is closed first; its engine is not reused.
    weave->end(engine);
    engine = nullptr;
  }
  rasterCount = 0;
  input.raster = 0;
  const tagPOINT res = buffer->GetPrtRes();
  if (res.x <= 0 || res.y <= 0 || res.x > 0xFFFF || res.y > 0xFFFF) return 0;
  WEAVE_OPEN_REC rec{};
  rec.colorDef = colorType;
  rec.hRes = static_cast<uint16_t>(res.x);
  rec.vRes = static_cast<uint16_t>(res.y);
  rec.paperType = paperType;
  closeWithoutFlush = flag == 1;
  rec.option = static_cast<uint32_t>(option | (closeWithoutFlush ? kOptionCloseWithoutFlush : 0));
  rec.leftOffset = static_cast<uint32_t>(leftOffset);
  rec.rasterBytes = input.rasterBytes;
  rec.pageLength = static_cast<int32_t>(pageLength);
  rec.host = &host;
  rec.init = &initRec;
  rec.module = &moduleInit;
  if (moduleInit.traceOpen) moduleInit.traceOpen(&rec);
  return weave->open(&engine, &rec, profile);
}

int CUZB::RasterOut() {
  if (!engine || rasterCount >= static_cast<unsigned>(INT_MAX)) return 0;
  if (static_cast<long long>(rasterCount) >= weave->clipLimit(engine)) {
    // Past the page nothing prints: the raster is only numbered, as a blank one would be.
    ++rasterCount;
    return 1;
  }
  unsigned char* line = buffer->GetBuffer();
  input.plane[0] = line;
  for (int k = 1; k < numPlane && k < ZB_MAX_PLANES; ++k) input.plane[k] = input.plane[k - 1] + input.rasterBytes;
  for (int k = numPlane; k < ZB_MAX_PLANES; ++k) input.plane[k] = nullptr;
  input.raster = static_cast<int32_t>(rasterCount++);
  input.count = 1;
  return weave->write(engine, &input, 0, 1, 0);
}

int CUZB::EmptyRasterOut(unsigned long n) {
  if (!engine) return 0;
  if (n > static_cast<unsigned>(INT_MAX) - rasterCount) {
    // A band that cannot be numbered whole fails before its first raster: on continuous paper the page
    // would otherwise grow raster by raster up to its longest length first. Nothing after it prints.
    rasterCount = static_cast<unsigned>(INT_MAX);
    return 0;
  }
  for (auto& p : input.plane) p = nullptr;
  input.count = 1;
  for (unsigned long i = 0; i < n; ++i) {
    if (static_cast<long long>(rasterCount) >= weave->clipLimit(engine)) {
      // The engine drops this raster and every later one of the page: the rest are only numbered, so
      // a huge blank band past the page costs nothing.
      rasterCount += static_cast<unsigned>(n - i);
      return 1;
    }
    input.raster = static_cast<int32_t>(rasterCount++);
    if (!weave->write(engine, &input, 0, 1, 1)) return 0;
  }
  return 1;
}

int CUZB::EndUZB() {
  if (!engine) return 1;
  for (auto& p : input.plane) p = nullptr;
  input.raster = static_cast<int32_t>(pageLength);
  int flushed = 1;
  if (closeWithoutFlush) {
    // Opened to close without the flushing write.
  } else if (profile->closesEngineAfterFailedFlush) {
    try {
      flushed = weave->write(engine, &input, 1, 1, 1);
    } catch (...) {
      flushed = 0;  // a refused block fails the page here, after the engine is closed
    }
  } else if (!weave->write(engine, &input, 1, 1, 1)) {
    return 0;
  }
  // The engine's end frees its state whether or not it succeeds; it is never ended twice.
  const int ended = weave->end(engine);
  engine = nullptr;
  return flushed ? ended : 0;
}

int CUZB::GetParamInfo(tagUZB_PARAMINFO_STRUCT* info) {
  *info = tagUZB_PARAMINFO_STRUCT{};
  const int printMode = weave->getValue(engine, 3, &info->printMode, sizeof info->printMode);
  const int dotControl = weave->getValue(engine, 4, &info->dotControl, sizeof info->dotControl);
  return printMode && dotControl ? 1 : 0;
}

CZBOutput::CZBOutput(const tagUZBINITSTRUCT* init, const ModelProfile* profile) {
  uzb = new CUZB(init, profile);
}

CZBOutput::~CZBOutput() { delete uzb; }

int CZBOutput::RasterOut() { return uzb->RasterOut(); }
int CZBOutput::EmptyRasterOut(unsigned long n) { return uzb->EmptyRasterOut(n); }
bool CZBOutput::InitUZB() { return uzb->InitUZB() != 0; }
bool CZBOutput::EndUZB() { return uzb->EndUZB() != 0; }
