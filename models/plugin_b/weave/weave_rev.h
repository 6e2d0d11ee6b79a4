// The weave-engine revision of plugin_b (run by plugin_d and plugin_g too): the framework engine with a
// raster store that keeps the part of the left margin that is not a whole sub-pass period as leading
// dots in every row, so that each band starts on a column of 8 x sub-passes; its own print-index,
// print-mode and mask-table readers (two mask blocks, one per nozzle-block record); a scheduler that
// advances the head at the start of the next pass and grows the page window on roll paper; one mask
// packer for 1, 2, 4 and 8 passes. A model gets it by naming kWeaveOps as its profile's weaveOps.
//
// The steps that other engines take over (the store, the pass reader, the head-data check, the band
// trim, the mask step and the left alignment) are functions of their own, handed the nozzle-flag bits
// and plane slots they test.
#pragma once
#include <cstdint>

#include "zb_ops.h"

namespace plugin_b {

extern const ZB_OPS kWeaveOps;

// Dot-mask tables of one nozzle-block record, [pass][sub-pass], 256 bytes each.
struct MaskBlock {
  int32_t override;                  // mask count in place of the derived one; -1: none
  unsigned char* storage;            // the tables' block, owned
  const unsigned char* table[4][4];
};

// The revision's part of the engine state (UNI_ZB_GLOBAL::extension).
struct RevState {
  MaskBlock main;           // tables of zbData
  MaskBlock ext;            // tables of extData (built only with an extended area)
  int32_t driverItem4;      // item 4 of the driver-dependent table; 1 when absent
  uint32_t leftRemainder;   // bits of the left margin carried at the start of every stored row
  int32_t extensionStep;    // rasters the page window grows by; 0 without a printable-length record
  int32_t rollPaper;        // option bit 3, 8 or 9: the page window may grow
  int32_t passPending;      // a pass was handled: the next read first advances the head
  // The page bounds that the window growth moves, beyond those the framework keeps, saved for a restart.
  int32_t backupPrintable;
  int32_t backupMiddleEnd;
  int32_t backupExtEnd;
  int32_t backupRemaining;
};

RevState* Rev(const UNI_ZB_GLOBAL* g);

// Option bit 9: roll paper; the page ends without a form feed.
enum : uint32_t { ZB_OPT_ROLL_PAPER = 1u << 9 };
// A plane row that does not fit its record.
enum { ZB_ERR_ROW_OVERFLOW = 12 };

// Nozzle-flag bits that the pass steps test.
struct NozzleBits {
  uint8_t idle;     // prints nothing; its raster need not be stored
  uint8_t mayMiss;  // the raster may be missing (the page is being flushed)
};
constexpr NozzleBits kNozzleBits{ZB_NZ_IDLE, ZB_NZ_MAY_MISS};

// --- Store

// Writes `len` source bytes into a row of `rowBytes` bytes after `offset` zero bytes and `remBits` zero
// dots' bits (shifted across byte boundaries), zeros elsewhere; mirrored, the row is that forward row
// reversed dot for dot. 0 (row untouched) when the data would reach past the row.
int StoreRow(unsigned char* row, uint32_t rowBytes, const unsigned char* src, uint32_t offset, uint32_t len,
             uint32_t remBits, int mirror, int bitsPerDot);
// Zero bytes before the first and after the last data bit of a row; an empty row counts as all blank.
void CountRowBlanks(const unsigned char* row, uint32_t n, int32_t* lead, int32_t* trail, int32_t* empty);
// Stores plane `plane` of a raster into its record (status 12 when it does not fit).
int SaveDataToMem(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, const unsigned char* src, uint32_t offset, uint32_t len,
                  int plane, uint32_t remBits);
// Whether any of the first `planeSlots` planes of a stored raster holds data.
int RasterHoldsData(const RASTERIDX_REC* rec, int planeSlots);

// --- Passes

// What a pass reader is handed: the nozzle-flag bits and plane slots it tests, where the engine keeps
// its "next read advances the head" flag, and how a printing band is sent.
struct PassSteps {
  NozzleBits bits;
  int planeSlots;
  int32_t* pending;
  int (*send)(UNI_ZB_GLOBAL* g, HEAD_REC* head);
};
// Emits or drops the current pass (advancing first when the previous one was handled): 1, or 0 with
// the status (9 at the end of a flushed page).
int ReadPass(UNI_ZB_GLOBAL* g, const PassSteps& steps);
// Links every nozzle to its stored raster: 0 when a nozzle that needs its raster finds none.
int CheckHeadData(UNI_ZB_GLOBAL* g, HEAD_REC* head, NozzleBits bits);
// Whether no printing nozzle of the pass has data in any plane slot (sets head->blank).
int BandIsBlank(UNI_ZB_GLOBAL* g, HEAD_REC* head, uint8_t idleBit, int planeSlots);
// The band a trim spans: the nozzles whose rows are looked at, the rows sent, the sub-passes.
struct BandShape {
  int32_t nozzles;
  int32_t rows;
  int32_t subPasses;
};
// Trims of plane `plane` of the band, its left edge moved left to a column of 8 x sub-passes; returns
// the raw plane size (rows x length).
uint32_t BandTrim(UNI_ZB_GLOBAL* g, HEAD_REC* head, int plane, uint8_t idleBit, int planeSlots,
                  const BandShape& shape, uint32_t* pos, uint32_t* len);
// Masks and packs a nozzle's row into the work row by the pass mask and the current phase's mask block.
int MaskStep(UNI_ZB_GLOBAL* g, HEAD_REC* head, NOZZLE_REC* nz, uint32_t* n, const unsigned char** row,
             uint8_t idleBit);

// --- Masks

// Keeps the dots of the pass that `mask` selects and packs them by the block's passes and sub-passes;
// *len becomes the packed length. 0 for a mask, count or depth it cannot pack.
int ZBBitMask(const unsigned char* src, unsigned char* dst, uint16_t mask, uint32_t* len, const ZB_DATA_REC& data,
              const MaskBlock& block, int bitsPerDot);
// How masked bytes are packed: `group` input bytes give one output byte through `ways` tables, applied
// to the bytes at first, first + stride, ... of the group.
struct RowPacking {
  uint32_t group;
  int ways;
  uint32_t first;
  uint32_t stride;
};
// Packs *len bytes of `src` into `dst` through tables T[0..ways-1]; *len becomes the packed length (a
// tail shorter than a group gives one more byte from the tables of the bytes it has).
void PackRow(const unsigned char* src, unsigned char* dst, uint32_t* len, const unsigned char* const* T,
             const RowPacking& k);
// Builds the tables of one mask block from mask resource `res` for the record's pass and mask counts.
int ReadMaskTable(UNI_ZB_GLOBAL* g, const ZbTable& res, const ZB_DATA_REC& data, MaskBlock* block);
// Where the tables of `passes` x `subPasses` come from in a mask resource (eight counted as four, one
// pass of one sub-pass as two passes): 0 when the resource has no such tables.
struct MaskShape {
  int32_t passes;
  int32_t subPasses;
  int32_t source;  // first word of the tables
  int32_t index;   // first word of the passes' index tables (fewer passes than sub-passes hold), else 0
  int32_t span;    // words of source tables read
  uint32_t Bytes() const { return static_cast<uint32_t>(passes * subPasses * 256); }
};
int MaskShapeOf(const ZbTable& res, int32_t olCount, int32_t maskCount, MaskShape* shape);
// Fills Bytes() of `storage` with the tables and points table[pass][sub-pass] at them.
void FillMaskTables(const ZbTable& res, const MaskShape& shape, unsigned char* storage,
                    const unsigned char* (*table)[4]);

// --- Mode indexes

// A print-mode or extended index of 1000 or more mapped through reset table `which`, the selector read
// by the driver's item 4 (1: as a bit field; else as a count).
int MapModeIndex(ZB_HOST_REC* host, int16_t* index, int16_t* selector, int which, int32_t driverItem4);

// --- Positions

// The left offset cut back to a multiple of `period` (in units scaled to the vertical resolution
// unless `scaled`), and the bits of the cut-off dots.
struct LeftAlign {
  uint32_t leftOffset;
  uint32_t addedBits;
};
LeftAlign CalcLeftAlign(uint32_t leftOffset, uint16_t hRes, uint16_t vRes, int32_t bitsPerDot, int32_t period,
                        int scaled);
// A byte count of a row as a position (dots, scaled to the vertical unit unless `scaled`), and back.
uint32_t CalcDotPosition(uint32_t bytes, const INIT_REC& init, int scaled);
uint32_t CalcByteOffset(uint32_t units, const INIT_REC& init, int scaled);

}  // namespace plugin_b
