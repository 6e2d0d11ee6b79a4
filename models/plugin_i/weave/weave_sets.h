// plugin_i's weave revision: the framework engine with up to two nozzle-block parameter sets for the
// middle weave. Set 0 comes from the job's print-mode row, set 1 from the row that set 0's row names in
// its word 12; the engine prints runs of rasters that hold data only in the first plane with set 1 and
// returns to set 0 before the next raster with data in a further plane. The active set sits in the
// records the framework's steps read (zbData, middle), so those steps need no change.
#pragma once
#include <cstdint>

#include "zb_ops.h"

namespace plugin_i {

// Word of a print-mode row naming the print-mode row of the second set (-1: none).
enum { kModeRowSecondSet = 12 };
// Footer-table mode of plugin_i's own footer reset.
enum { kFooterModeShort = 91 };

// How the head advance switches sets. The jumping machine moves the head to a run's first raster and
// back, which leaves rasters of an interleaved weave's other groups to no pass; whole-pass switching
// keeps the weave's own head positions and lets set 1 take a stretch of passes only when no raster those
// passes reach holds further-plane data, so every raster is printed by the passes it would be without
// the switching. The set-up chooses whole passes where the two sets print one weave, and no switching
// otherwise; nothing chooses the jumping machine.
enum { kSwitchOff = 0, kSwitchJumps = 1, kSwitchWholePasses = 2 };

// The revision's own part of the engine state.
struct WeaveSets {
  ZB_DATA_REC set[2];        // set 1's modeIndex is -1 when the row names no second set
  ZBTPROC_REC middle[2];     // the middle record of each set
  HEAD_REC* head[2];         // the head of each set (set 1's null without a second set)
  int32_t headPlanes[2];     // planes each head prints: set 0 every plane of the job, set 1 the first
  int32_t switching;         // kSwitchOff, kSwitchJumps or kSwitchWholePasses
  int32_t active;            // the set whose records are in zbData and middle
  int32_t skipState;         // 0..4, see SkipStateToSet
  int32_t runStart[2];       // stored run start of each set; the printable length when none
  int32_t prevTop;           // head top of the previous pass
  int32_t blockMode;         // one-plane job without weave: the head goes from block start to block start
  int32_t blockStart[ZB_MAX_GROUPS];  // per interleave group, the first raster still to print
  uint32_t leftRemainder;    // bits of the left margin carried at the start of every stored row
  int32_t rasterHeader;      // command item 3: 0 one-head header, 1 two-head, 2 two-head with split bands
};

inline bool HasSecondSet(const WeaveSets& w) { return w.set[1].modeIndex != -1; }

// The engine with plugin_i's steps; its state's extension is a WeaveSets.
extern const ZB_OPS kWeaveOps;
WeaveSets* Sets(const UNI_ZB_GLOBAL* g);

// --- Parameter sets

// Applies print-mode row `index` to set s (and to the header and footer records, whichever s is);
// *second gets the row's word 12. 0 when the table has no such row or the row gives no pass.
int SetPrintModeSet(UNI_ZB_GLOBAL* g, WeaveSets* w, ZB_HOST_REC* host, int16_t index, const INIT_REC* init,
                    const SETTING_REC* setting, int s, int16_t* second);
// Both sets from the job's print-mode index, then the extended index as the framework takes it; set 0
// ends up active.
int SetPrintModeSets(UNI_ZB_GLOBAL* g, WeaveSets* w, ZB_HOST_REC* host, int16_t mode, int16_t ext,
                     INIT_REC* init, SETTING_REC* setting);
// Makes set s the one the engine's steps read.
void ActivateSet(UNI_ZB_GLOBAL* g, WeaveSets* w, int s);
// Set 1's head (N + O + F of set 1); set 0's is the framework's. 0 when it cannot be allocated.
int AddSetOneHead(UNI_ZB_GLOBAL* g, WeaveSets* w);

// --- Heads

// The active set's head prepared for the current pass (the first pass placed first); null on failure.
HEAD_REC* CurrentHead(UNI_ZB_GLOBAL* g, HEAD_REC* head);
// The next pass: the set the switching chooses, its head placed where the driver and the switching put
// it; both heads share the top. 0 when the position cannot be taken.
int NextHead(UNI_ZB_GLOBAL* g);
// Block mode: the first block start above the previous head top and within the printable length; 0
// when no group has one.
int NextBlock(const UNI_ZB_GLOBAL* g, const WeaveSets& w, int32_t* top);
// Block mode, after the write stores a raster with `planes` planes of data.
void BlockStored(UNI_ZB_GLOBAL* g, RASTERIDX_REC* rec, int32_t planes);
// Page start: set 0 active, the switching at rest, both heads and the previous top on `top`.
void ResetPage(UNI_ZB_GLOBAL* g, WeaveSets* w, int32_t top);

// The dot mask of a nozzle at pass index a of phase `phase`, from the active set.
int GetMask(UNI_ZB_GLOBAL* g, NOZZLE_REC* nozzle, int32_t phase, int32_t a, uint16_t* mask);
// The footer reset with the active set's mode, adding the short-footer mode 91; a negative count of
// remaining rasters fails.
int ResetFooter(UNI_ZB_GLOBAL* g, int32_t remaining, int32_t T, int32_t m, int32_t* top);

// --- Blank-run switching

// Whether the two sets print the same weave (nozzles, overlap, masks, middle moves and start), so that
// set 1 can stand in for set 0 pass for pass.
int SameWeave(const WeaveSets& w);
// Whole-pass switching, at a skip point of the middle phase before the head is placed: whether set 1
// may print the passes up to the next skip point. Every raster those passes reach must have been
// written and hold no further-plane data, and none of them may end the middle phase.
int SetOneTakesStretch(UNI_ZB_GLOBAL* g, WeaveSets* w);

// The set a switching state prints with.
int SkipStateToSet(int32_t state);
// Whether the head advance may switch sets: a second set exists and the pass is on a multiple of the
// interval.
int IsSkipPoint(const UNI_ZB_GLOBAL* g, const WeaveSets& w);
// Whether any plane from `first` to `planes` - 1 of a stored raster holds data.
int IsPlaneDataFrom(int first, int planes, const RASTERIDX_REC* rec);
// Rasters a band of set s covers (the extended set in the extended phase).
int32_t BandHeight(const UNI_ZB_GLOBAL* g, const WeaveSets& w, int s);
// Looks through the stored rasters b .. b + C - 1. Mode 0: the raster before the first run of n stored
// rasters without further-plane data (rasters not stored neither break nor extend a run; a run that
// only the window's last raster completes does not count; n < 1 gives b - 1). Mode 1: the raster
// before the first stored raster with further-plane data. b + C when nothing is found.
int32_t ScanBlank(UNI_ZB_GLOBAL* g, int mode, int32_t b, int32_t C, int32_t n);

// --- Bands

// Whether the nozzle exists and prints.
int IsNozzleUsable(const NOZZLE_REC* nz);
// Whether plane p of the record prints in this band: a usable nozzle, data in the plane and, for the
// first plane, a raster not past the active set's stored run start.
int IsPlaneDataValid(UNI_ZB_GLOBAL* g, const NOZZLE_REC* nz, const RASTERIDX_REC* rec, int p);
// Whether no switch is pending: no set 1, set 0 in state 0 or set 1 in state 2.
int IsSkipSteady(const WeaveSets& w);
// Release while set 1 is leaving: a raster on its last pass loses its first plane, the others record
// the pass's mask.
void MarkDeletedNozzles(HEAD_REC* head);
// Release after a band: rasters on their last pass are freed, the others record the pass's mask.
void DisposeHead(UNI_ZB_GLOBAL* g, HEAD_REC* head);
// The release after a band as the switching allows: steady, DisposeHead; set 1 leaving,
// MarkDeletedNozzles; set 0 with a run ahead, nothing.
void ReleaseAfterBand(UNI_ZB_GLOBAL* g, const WeaveSets& w, HEAD_REC* head);
// Frees every stored record of a raster below `raster`.
void FreeIndexBelow(UNI_ZB_GLOBAL* g, int32_t raster);
// One band from the active set's head; 0 on a refused command (status 7 for a refused header).
int SendBand(UNI_ZB_GLOBAL* g, HEAD_REC* head);
// The engine's pass reader: prepare, check, send, release, advance.
int ReadBand(UNI_ZB_GLOBAL* g);

}  // namespace plugin_i

namespace plugin_i {

// The feed of set s's middle move at pass index i; 0 when the move gives none.
int SetFeed(UNI_ZB_GLOBAL* g, WeaveSets* w, int s, int32_t i, int32_t* feed);
// Where set s would put the head for the next pass: the previous head top (on the first pass, the
// position the head driver gives for it) plus set s's middle feed at the current pass index.
int NextHeadPos(UNI_ZB_GLOBAL* g, WeaveSets* w, int s, int32_t* pos);
// The state that the look-ahead of set s from raster a gives (it stores the run start it finds).
int32_t SkipChooseState(UNI_ZB_GLOBAL* g, WeaveSets* w, int s, int32_t a);
// The set for the next pass, taken at every head advance before the head is placed.
int SkipDecide(UNI_ZB_GLOBAL* g, WeaveSets* w, int s);
// Moves the placed head at a skip point as the state asks: 1, or 0 when leaving set 1 fails.
int SkipDrive(UNI_ZB_GLOBAL* g, WeaveSets* w, int32_t* head);
int SkipEnter(UNI_ZB_GLOBAL* g, WeaveSets* w, int32_t* head);
int SkipLeave(UNI_ZB_GLOBAL* g, WeaveSets* w, int32_t* head);
void SkipRestart(UNI_ZB_GLOBAL* g, WeaveSets* w, int32_t head);

}  // namespace plugin_i
