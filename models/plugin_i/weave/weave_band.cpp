// Band reading and emission of plugin_i's weave: bands go out from the active set's head, the first
// plane of rasters past the switching point is held back, records are released as the switching allows,
// and set 1's bands may go out as three sub-bands of the black head.
#include "weave_sets.h"

namespace plugin_i {

namespace {

// Colour bytes of the three sub-bands of a split band.
constexpr uint8_t kSplitColour[3] = {0x06, 0x05, 0x00};
// Two-head colour bytes by printer plane.
constexpr uint8_t kPlaneColour[ZB_MAX_PLANES] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11};

// First planes of records that this band must not print, hidden from the band writer for the band and
// put back as they were after it.
struct HeldBack {
  RASTERIDX_REC* rec[ZB_MAX_ROWS];
  uint16_t printedMask[ZB_MAX_ROWS];
  int32_t count = 0;
};

void HoldBack(UNI_ZB_GLOBAL* g, HEAD_REC* head, HeldBack* held) {
  held->count = 0;
  const WeaveSets& w = *Sets(g);
  if (w.runStart[w.active] >= g->init.printableLength) return;  // no run start stored: nothing to hold
  for (int32_t i = 0; i < head->count && held->count < ZB_MAX_ROWS; ++i) {
    NOZZLE_REC& nz = head->nozzles[i];
    RASTERIDX_REC* rec = IsNozzleUsable(&nz) ? GetBuffIndexPtr(g, &nz, 0) : nullptr;
    if (!rec || rec->empty[0] || IsPlaneDataValid(g, &nz, rec, 0)) continue;
    held->rec[held->count] = rec;
    held->printedMask[held->count++] = rec->printedMask;
    rec->empty[0] = 1;
  }
}

void Restore(const HeldBack& held) {
  for (int32_t k = 0; k < held.count; ++k) {
    held.rec[k]->empty[0] = 0;
    held.rec[k]->printedMask = held.printedMask[k];
  }
}

int SendPlane(UNI_ZB_GLOBAL* g, HEAD_REC* head, int p, int split, bool* positioned) {
  const CMD_SETTING_REC& c = g->cmdSetting;
  uint32_t pos = 0;
  uint32_t len = 0;
  head->leftTrim = head->rightTrim = 0;
  ZBCheckCompMode(g, head, p, &pos, &len);
  if (len == 0 || head->blank) return 1;
  uint8_t v = 0;
  uint16_t R = 0;
  CalcRasterCmmanParam(g, &v, &R);
  const int32_t rows = R / split;
  for (int j = 0; j < split; ++j) {
    if (!c.marginInData || !*positioned) {
      if (!c.marginInData && !c.rasterCmdExt && !SendColorCommand(g, p)) return 0;
      if (!SetHPos(g, head, pos)) return 0;
      *positioned = true;
    }
    if (c.marginInData && !c.rasterCmdExt && !SendColorCommand(g, p)) return 0;
    if (c.rasterCmdExt) {
      const int q = ZbPhysicalPlane(g, p);
      if (q < 0 || q >= ZB_MAX_PLANES) {
        g->status.error = ZB_ERR_COMMAND;
        return 0;
      }
      const uint8_t colour = split == 3 ? kSplitColour[j] : kPlaneColour[q];
      if (!SendRasterHeader2(g, len, colour, static_cast<uint16_t>(rows))) return 0;
    } else if (!SendRasterCommand1Head(g, len, v, static_cast<uint8_t>(R & 0xFF))) {
      return 0;
    }
    for (int32_t r = j * rows; r < (j + 1) * rows; ++r)
      if (!SendRasterData(g, p, r, head, len)) return 0;
    if (!SendCRCommand(g)) return 0;
  }
  return 1;
}

}  // namespace

int IsNozzleUsable(const NOZZLE_REC* nz) { return nz && !(nz->flags & ZB_NZ_IDLE); }

int IsPlaneDataValid(UNI_ZB_GLOBAL* g, const NOZZLE_REC* nz, const RASTERIDX_REC* rec, int p) {
  if (!IsNozzleUsable(nz) || !rec || rec->empty[p]) return 0;
  const WeaveSets& w = *Sets(g);
  // A run start at the printable length is none: rasters past it on a longer page print as any other.
  const int32_t runStart = w.runStart[w.active];
  return p != 0 || runStart >= g->init.printableLength || rec->raster <= runStart;
}

int IsSkipSteady(const WeaveSets& w) {
  return !HasSecondSet(w) || (w.active == 0 && w.skipState == 0) || (w.active == 1 && w.skipState == 2);
}

void MarkDeletedNozzles(HEAD_REC* head) {
  for (int32_t i = 0; i < head->count; ++i) {
    NOZZLE_REC& nz = head->nozzles[i];
    if (!nz.rec) continue;
    if (nz.flags & ZB_NZ_LAST_PASS)
      nz.rec->empty[0] = 1;  // set 1 has finished its black; the record stays for the other planes
    else if (!(nz.flags & ZB_NZ_IDLE))
      nz.rec->printedMask |= head->mask;
  }
}

void DisposeHead(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  for (int32_t i = 0; i < head->count; ++i) {
    NOZZLE_REC& nz = head->nozzles[i];
    if (nz.flags & ZB_NZ_LAST_PASS) {
      if (nz.rec) {
        g->groupUsed[g->status.bandGroup] -= g->ops->isDataExist(g, nz.rec, 1);
        nz.rec->flags |= ZB_REC_FREE;
      }
      nz.rec = nullptr;
    } else if (nz.rec && !(nz.flags & ZB_NZ_IDLE)) {
      nz.rec->printedMask |= head->mask;
    }
  }
}

void ReleaseAfterBand(UNI_ZB_GLOBAL* g, const WeaveSets& w, HEAD_REC* head) {
  if (IsSkipSteady(w))
    DisposeHead(g, head);
  else if (w.active == 1 && w.skipState != 2)
    MarkDeletedNozzles(head);
  // Set 0 with a run ahead keeps every record: set 1 may start below this band's last rasters.
}

void FreeIndexBelow(UNI_ZB_GLOBAL* g, int32_t raster) {
  for (uint32_t i = 0; i < g->indexCount; ++i) {
    RASTERIDX_REC& r = g->indexRecs[i];
    if (!(r.flags & ZB_REC_FREE) && r.raster < raster) r.flags |= ZB_REC_FREE;
  }
}

int SendBand(UNI_ZB_GLOBAL* g, HEAD_REC* head) {
  const WeaveSets& w = *Sets(g);
  if (!SendPageStartCommands(g)) return 0;
  if (!SendVPosCommand(g, head)) return 0;
  // Set 1's black head goes out in thirds where the printer takes split bands.
  const int split = w.rasterHeader == 2 && g->init.planes > 1 && w.active == 1 ? 3 : 1;
  HeldBack held;
  HoldBack(g, head, &held);
  bool positioned = false;
  int ok = 1;
  for (int p = 0; ok && p < w.headPlanes[w.active]; ++p) ok = SendPlane(g, head, p, split, &positioned);
  Restore(held);
  return ok && SendACKCommand(g);
}

int ReadBand(UNI_ZB_GLOBAL* g) {
  g->status.error = 0;
  WeaveSets* w = Sets(g);
  HEAD_REC* head = ZBGetCurrentHead2(g, g->head);
  if (!head) return 0;
  if (doFormFeed(g)) {
    g->status.error = ZB_ERR_PAGE_END;
    return 0;
  }
  const int planes = w->headPlanes[w->active];
  if (!ZbCheckHeadPlanes(g, head, planes)) {
    g->status.error = ZB_ERR_HEAD_DATA;
    return 0;
  }
  bool valid = false;
  for (int32_t i = 0; i < head->count && !valid; ++i)
    for (int p = 0; p < planes && !valid; ++p)
      valid = IsPlaneDataValid(g, &head->nozzles[i], GetBuffIndexPtr(g, &head->nozzles[i], p), p) != 0;
  g->status.bandGroup = ZBGetBuffOffset(g, head->top);
  if (valid) {
    if (g->fileArea && !(g->init.nozzleTotal > 0 ? ReadFIleBuff2(g, head) : ReadFIleBuff(g, head))) return 0;
    if (!SendBand(g, head)) return 0;
  }
  ReleaseAfterBand(g, *w, head);
  if (!g->ops->nextHead(g)) return 0;
  if (!w->blockMode) FreeIndexBelow(g, g->head->top);
  return 1;
}

}  // namespace plugin_i
