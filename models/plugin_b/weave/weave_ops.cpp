// The revision's operations table: the framework engine's, with the steps this revision changes.
#include "weave_steps.h"

namespace plugin_b {

// Starts from a copy of the framework table, kZbOps, so every slot not reassigned below keeps the
// framework's step. The table is built once, by dynamic initialisation.
const ZB_OPS kWeaveOps = [] {
  ZB_OPS o = kZbOps;
  o.setCommonRec = SetCommonRec;
  o.analyzeInitRec = AnalyzeInitRec;
  o.analyzeDrvDepRes = AnalyzeDrvDepRes;
  o.getPrtIndex = GetPrtIndex;
  o.resetModeIndex = ResetModeIndex;
  o.setPrintModeIndex = SetPrintModeIndex;
  o.initRecord = InitRecord;
  o.getMaskTable = GetMaskTable;
  o.setInitAdd = SetInitAdd;
  o.headPosition = HeadPosition;
  o.resetFooter = ResetFooter;
  o.setExtFirstPass = SetExtFirstPass;
  o.getMask = GetMask;
  // Reads run through ReadPass with this revision's nozzle bits, plane count and pending flag.
  o.read = ReadBand;
  o.buffWrite = BuffWrite;
  o.checkRaster = CheckRaster;
  o.getDataSize = GetDataSize;
  o.deleteBlankForRaster = DeleteBlankForRaster;
  o.maskProcess = MaskProcessExt;
  o.calcLeftOffset = CalcLeftOffset;
  o.isDataExist = IsDataExist;
  o.clipLimit = ClipLimit;
  o.admitRaster = AdmitRaster;
  o.backUp = BackUp;
  o.extendState = ExtendState;
  o.releaseState = ReleaseState;
  return o;
}();

}  // namespace plugin_b
