// The halftone stage of a page: gathers the line-buffer facts and the model's halftone header, builds
// the colour and halftone parameter blocks, creates and feeds the colour and halftone handles, and
// halftones one raster line per call into the line buffer for the output module.
#pragma once
#include <cstdint>

#include "bmp_format.h"
#include "colour.h"
#include "halftone.h"
#include "out_module.h"
#include "profile.h"
#include "records.h"
#include "service.h"
#include "tarn_buffer.h"

// The halftone header, resource 2001.
struct tagHTRSCSTRUCT {
  int16_t inputKind;   // input kind of colour jobs
  int16_t subTypeSel;  // selects the colour sub-type rule
  int16_t altEnable;   // 1: compute alt_flag
  int16_t altBits;     // bit 0: alt_flag may be set
  int16_t spare;
};

class CHalftone : public PrtObject {
 public:
  // Throws one of the constant messages when the page cannot be set up.
  CHalftone(const tagHTINITSTRUCT* init, const ModelProfile* profile);
  virtual ~CHalftone();
  CHalftone(const CHalftone&) = delete;
  CHalftone& operator=(const CHalftone&) = delete;

  // Whether this object may serve the page `init` describes as it is; no halftone stage is reused yet.
  int CanReuse(const tagHTINITSTRUCT* init) const;
  // Takes the object over for the page `init` describes: 1 when reused (raster lines counted anew), 0
  // when the caller must build a new one.
  virtual int ReInit(const tagHTINITSTRUCT* init);

  // Where output dot x lands: its byte in the line buffer and its position in that byte.
  void GetOLMHalftoneParam(unsigned long x, unsigned char** byte, unsigned long* firstDot) const;
  // The colour module's tag list for a gamma value and a calibration record; null when both are empty.
  // With `always` set the list is returned, possibly empty, even when both are.
  const CM_TAG_LIST* GetCmiMisc(const void* calibration, int gamma, int always = 0);
  int GetSubType(int selector, tagPOINT prtRes, int mediaType, int weave, int modeFlag) const;
  static int GetDocType(int colorMode);
  const void* GetOLMResource(int id) const;
  // Reads resource 2001; 1 when found, 0 when absent.
  int GetHTResource(tagHTRSCSTRUCT* out) const;
  // The converter of a source format; `mode` reaches it only for colour input (input kind not 0) that
  // is not widened from grey.
  static CBMPFormat* CreateCBMPFormat(int srcFormat, int inputKind, int mode = 0, int greyExpansion = 0);
  // Creates and feeds a colour handle and a halftone handle; 1 on success. On failure the handles made
  // so far are left in the arguments for the caller to delete.
  int GetOLMHandle(void** htHandle, void** cmHandle, int colorMode);
  // Deletes a pair (the halftone handle first); either may be null. 1 on success.
  int DeleteOLMHandle(void* htHandle, void* cmHandle);
  // With grey expansion the first `pixels` grey bytes of src (never more than the printable width) are
  // widened to colour pixels, followed by one white pixel, before they are halftoned.
  int CallOLMHalftone(void* htHandle, const unsigned char* src, unsigned char* dst, unsigned long firstDot,
                      unsigned long width, unsigned long x0, unsigned long pixels = 0);
  void InitOutBuffer();
  int RasterOut();
  int EmptyRasterOut(unsigned long n);
  int GetHConversion() const;
  unsigned long GetHConversionValue(unsigned long x, int flag) const;

  int LastStatus() const { return lastStatus; }
  const HT_INFO& HtInfo() const { return htInfo; }
  const CMM_INFO& CmmInfo() const { return cmmInfo; }
  const tagHTRSCSTRUCT& HtRsc() const { return htRsc; }
  int PlaneStride() const { return planeStride; }

 protected:
  // Only for stand-ins that replace the whole band pipeline (a page with no halftone stage).
  CHalftone() = default;

  const ModelProfile* profile = nullptr;
  const HT_ENGINE_TABLE* engine = &ht_framework_engine; // the profile's halftone engine, or the framework's
  CTarnBuffer* buffer = nullptr;
  COutModule* output = nullptr;
  tagHTRSCSTRUCT htRsc{};
  unsigned char* lineBuf = nullptr;
  int32_t bitsPerPixel = 1;
  int32_t planeBitOffset = 0;
  int16_t lastStatus = 0;
  int32_t rasterCount = 1;
  int32_t planeStride = 0;
  int32_t gamma = 0;
  const void* calibration = nullptr;
  unsigned char calibCopy[12] = {};
  CM_TAG_LIST tagBlock{};
  HT_INFO htInfo{};
  CMM_INFO cmmInfo{};
  int32_t prtFormat = 0;
  int32_t pageWidth = 0;
  int32_t pageLength = 0;
  int32_t rightToLeft = 0;
  int32_t bottomUp = 0;
  int32_t srcPrintAreaX = 0;
  int32_t colorMode = 0;
  int32_t hconv = 0;
  CBMPFormat* converter = nullptr;
  int32_t vRepeat = 1;
  int32_t input_kind = 0;
  unsigned char* expansion = nullptr;  // grey expansion buffer, or null
  int32_t expansionUnit = 0;           // bytes of one widened pixel

 private:
  void SetUpFromHeader(const tagHTINITSTRUCT* init, tagPOINT prtRes);
  void SetUpFromJob(const HT_PAGE_SETUP& setup);
  bool ExpandGrey(const unsigned char* src, unsigned long pixels);
};
