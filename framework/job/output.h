// The output module: the seam between the halftone stage and the interleaved-printing engine.
#pragma once
#include "out_module.h"
#include "profile.h"
#include "records.h"
#include "service.h"
#include "zebrin.h"

class CTarnBuffer;

// Two values of the open weave engine: the dot-control value it sends with ESC ( e, then the print-mode
// value it sends with ESC ( i.
struct tagUZB_PARAMINFO_STRUCT {
  int16_t dotControl;
  int16_t printMode;
};

// The engine adapter: describes the line buffer to the weave engine and drives it page by page, through
// the profile's weave-engine table.
class CUZB : public PrtObject {
 public:
  CUZB(const tagUZBINITSTRUCT* init, const ModelProfile* profile);
  virtual ~CUZB();
  CUZB(const CUZB&) = delete;
  CUZB& operator=(const CUZB&) = delete;

  // Opens the engine for a page. With `flag` 1 the page closes without the flushing write.
  int InitUZB(int flag = 0);
  int EndUZB();
  // Reads the two values into `info` (zeroed first); 1 when both reads succeed.
  int GetParamInfo(tagUZB_PARAMINFO_STRUCT* info);
  int RasterOut();
  int EmptyRasterOut(unsigned long n);

  unsigned GetPageLength(long n) const;
  static void SetInputRaster(tagInputRaster* input, unsigned long bytes);
  void SetLeftOffset(unsigned long* out, int byHConv, unsigned long margin) const;
  static void SetOption(unsigned long* out, int weaveOff, int weave, int modeFlag, int rightToLeft, int twoBit,
                        int continuous, unsigned long continuationBits = 0x200);
  static int SetColorType(TAG_COLOR_DEF* out, int planes);
  // Paper type of a media type code up to `lastMedia` (31, or up to 51 in the models that map more).
  static int SetPaperType(TAG_PAPER_TYPE_DEF* out, int media, int lastMedia = 31);

  // What the engine is opened with (for tests). The state is the weave engine's own: the framework
  // engine's is a UNI_ZB_GLOBAL.
  unsigned long Option() const { return option; }
  unsigned long LeftOffset() const { return leftOffset; }
  TAG_COLOR_DEF ColorType() const { return colorType; }
  TAG_PAPER_TYPE_DEF PaperType() const { return paperType; }
  const tagInputRaster& Input() const { return input; }
  void* Engine() const { return engine; }

 private:
  CTarnBuffer* buffer;
  const WEAVE_ENGINE_TABLE* weave; // the profile's weave engine, or the framework's
  const ModelProfile* profile;
  void* engine = nullptr;          // its page state while a page is open
  tagUZBINITSTRUCT moduleInit{};   // the init record, handed on to the engine at each page
  unsigned rasterCount = 0;
  int numPlane;
  ZB_HOST_REC host{};
  ZB_PRNDEP_REC prnDep{};
  ZB_INIT_REC initRec{};
  unsigned pageLength = 0;
  tagInputRaster input{};
  unsigned long leftOffset = 0;
  unsigned long option = 0;
  int closeWithoutFlush = 0;
  TAG_COLOR_DEF colorType = ZB_COLOR_MONO;
  TAG_PAPER_TYPE_DEF paperType = 0;
};

class CZBOutput : public COutModule {
 public:
  CZBOutput(const tagUZBINITSTRUCT* init, const ModelProfile* profile);
  ~CZBOutput() override;
  CZBOutput(const CZBOutput&) = delete;
  CZBOutput& operator=(const CZBOutput&) = delete;
  int RasterOut() override;
  int EmptyRasterOut(unsigned long n) override;
  // Opens the engine for a page; false when it cannot.
  virtual bool InitUZB();
  // Flushes every pending raster and closes the engine; false on failure.
  virtual bool EndUZB();

  CUZB* Adapter() const { return uzb; }

 private:
  CUZB* uzb = nullptr;
};
