// The revision's entries of the engine's operations table, shared by its source files.
#pragma once
#include "weave_rev.h"

namespace plugin_b {

// Set-up and tables (weave_setup.cpp).
int ExtendState(UNI_ZB_GLOBAL* g);
void ReleaseState(UNI_ZB_GLOBAL* g);
int SetCommonRec(UNI_ZB_GLOBAL* g, INIT_REC* init, SETTING_REC* setting, TAG_COLOR_DEF colorDef, uint16_t hRes,
                 uint16_t vRes, TAG_PAPER_TYPE_DEF paperType, uint32_t option, uint32_t leftOffset,
                 uint32_t rasterBytes, int32_t pageLength, int* keepThreshold);
int AnalyzeInitRec(UNI_ZB_GLOBAL* g, const ZB_INIT_REC* zbInit, ZB_PRNDEP_REC* prnDep, INIT_REC* init,
                   SETTING_REC* setting);
int AnalyzeDrvDepRes(int32_t value, INIT_REC* init, SETTING_REC* setting, int item);
int GetPrtIndex(ZB_HOST_REC* host, int16_t* mode, int16_t* ext, INIT_REC* init, SETTING_REC* setting);
int ResetModeIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t* index, int16_t* selector, int which);
int SetPrintModeIndex(UNI_ZB_GLOBAL* g, ZB_HOST_REC* host, int16_t mode, int16_t ext, INIT_REC* init,
                      SETTING_REC* setting);
int InitRecord(UNI_ZB_GLOBAL* g, const INIT_REC* init, const SETTING_REC* setting, const CMD_SETTING_REC* cmd,
               ZB_HOST_REC* host);
int GetMaskTable(UNI_ZB_GLOBAL* g, int bitsPerDot);
int SetInitAdd(UNI_ZB_GLOBAL* g, int32_t interval);
void BackUp(UNI_ZB_GLOBAL* g, int save);
int32_t ClipLimit(const UNI_ZB_GLOBAL* g);
// Whether the write stores `raster`: past the page window only on roll paper, which grows the window by
// its step to take it.
int AdmitRaster(UNI_ZB_GLOBAL* g, int32_t raster);

// Scheduler (weave_sched.cpp).
int HeadPosition(UNI_ZB_GLOBAL* g, int32_t* top);
int ResetFooter(UNI_ZB_GLOBAL* g, int32_t remaining, int32_t T, int32_t m, int32_t* top);
int SetExtFirstPass(UNI_ZB_GLOBAL* g, int32_t T, int32_t* top);
int GetMask(UNI_ZB_GLOBAL* g, NOZZLE_REC* nozzle, int32_t phase, int32_t a, uint16_t* mask);
int CheckRaster(UNI_ZB_GLOBAL* g, int32_t raster);

// Store (weave_store.cpp).
int BuffWrite(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, const unsigned char* src, uint32_t offset, uint32_t len,
              int plane);
int32_t IsDataExist(UNI_ZB_GLOBAL* g, const RASTERIDX_REC* rec, int viaNozzle);

// Band emission (weave_band.cpp).
int ReadBand(UNI_ZB_GLOBAL* g);
uint32_t GetDataSize(UNI_ZB_GLOBAL* g, HEAD_REC* head, int plane, uint32_t* pos, uint32_t* len);
int DeleteBlankForRaster(UNI_ZB_GLOBAL* g, HEAD_REC* head, int i);
int MaskProcessExt(UNI_ZB_GLOBAL* g, HEAD_REC* head, NOZZLE_REC* nz, uint32_t* n, const unsigned char** row);
uint32_t CalcLeftOffset(UNI_ZB_GLOBAL* g, HEAD_REC* head, uint32_t pos);

}  // namespace plugin_b
