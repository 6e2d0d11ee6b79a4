// The colour handle: creation, the resource chain that feeds it, and release.
#include <cstring>

#include "colour_internal.h"
#include "service.h"

namespace {

// A null handle is skipped, so the release paths below can pass optional handle fields without
// testing them first.
void freeBlock(void* handle) {
  if (!handle) return;
  MemUnlock(handle);
  MemFree(handle);
}

// Which rows of the index text the job is matched on, and the page's document type.
void settleDocType(CM_STRUCT* cm) {
  // With no halftone method chosen, the job falls back to the DB method and is treated as a GRAPH
  // page.
  if (cm->ht.method == CM_HT_NONE) {
    cm->ht.method = CM_HT_DB;
    cm->cmm.doc_type = CM_DOC_GRAPH;
  }
  // With the plain-paper-as-photo variant on, media 0 and a nonzero input kind, a PHOTO or GRAPH
  // page becomes PHOTO and its contrast drops by 10, clamped at -50. For example, -45 becomes -50,
  // while -60 is left as it is.
  if (cm->variant.plain_paper_as_photo && cm->cmm.media == 0 && cm->ht.input_kind != 0 &&
      (cm->cmm.doc_type == CM_DOC_PHOTO || cm->cmm.doc_type == CM_DOC_GRAPH)) {
    cm->cmm.doc_type = CM_DOC_PHOTO;
    // Lowered as far as the preview model's range allows, so that a valid host value stays valid.
    if (cm->cmm.contrast > -50) cm->cmm.contrast = cm->cmm.contrast - 10 < -50 ? -50 : cm->cmm.contrast - 10;
  }
  // GRAPH pages match the BASE rows of the index text, and every other type matches its own rows.
  int32_t row = cm->cmm.doc_type == CM_DOC_GRAPH ? CM_DOC_BASE : cm->cmm.doc_type;
  // Override 1 forces the BASE rows. Override 4 forces both the PHOTO rows and the PHOTO document
  // type. Otherwise, input kind 0 in the framework's text reads the PHOTO rows.
  if (cm->cmm.doc_override == 1) {
    row = CM_DOC_BASE;
  } else if (cm->cmm.doc_override == 4) {
    row = CM_DOC_PHOTO;
    cm->cmm.doc_type = CM_DOC_PHOTO;
  } else if (cm->ht.input_kind == 0 && !cm->variant.wide_index_text) {
    row = CM_DOC_PHOTO;  // the wide index text names the grey rows itself
  }
  // cmGetLutID compares each row's doc_index with this value. For wide text with input kind 0, it
  // replaces the value before matching.
  cm->row_doc_type = static_cast<int16_t>(row);
}

// Sets the bytes per source pixel and the offsets of red, green and blue inside it, which
// CmTranslateColors reads for every pixel.
void setPixelLayout(CM_STRUCT* cm, int bytes, int red, int green, int blue) {
  cm->pixel_bytes = static_cast<int16_t>(bytes);
  cm->red_at = static_cast<int16_t>(red);
  cm->green_at = static_cast<int16_t>(green);
  cm->blue_at = static_cast<int16_t>(blue);
}

// State 1: the index text chooses the colour table.
int32_t indexStep(CM_STRUCT* cm, const char* text, int32_t* next_id) {
  // cmGetLutID yields 0 when no row matches, including when cmSetIndex refuses the text, and -1
  // when its row block cannot be allocated or locked.
  const int32_t id = cmGetLutID(cm, text);
  if (id == 0) {
    *next_id = 0;
    return CM_ERR_RESOURCE;
  }
  if (id < 0) {
    *next_id = 0;
    return CM_ERR_ALLOC;
  }
  // The id is rounded down to its thousand: 2347 gives a base of 2000. The id itself is then
  // requested as the next resource.
  cm->resource_base = id / 1000 * 1000;
  *next_id = id;
  return CM_OK;
}

// State 2: load, adjust and finish the colour table, then open calibration.
int32_t tableStep(CM_STRUCT* cm, const uint8_t* table, int32_t* next_id) {
  *next_id = -1;
  // next_id is already -1, so an error returned from any step below leaves the chain marked as
  // ended.
  int32_t rc = cmSetLut(cm, table);
  if (rc != CM_OK) return rc;
  // This is the default layout, and it stays in effect for any input kind the switch below does
  // not name.
  setPixelLayout(cm, 4, 1, 2, 3);
  // Tables of kind 128 skip both the CMY and the RGB table edits.
  if (cm->table_kind != 128) {
    if (cm->variant.ink_pass_before_preview && cm->cmm.doc_type == CM_DOC_GRAPH) {
      rc = cmModify3DLutCMY(cm);
      if (rc != CM_OK) return rc;
    }
    rc = cmModify3DLutRGB(cm);
    if (rc != CM_OK) return rc;
  }
  // Inverse dot gain is applied to the whole table only for HT-IDs 300 to 399 with the DB method
  // and reserved1 at most 1.
  cmToneCurve(cm);
  if (cm->lut->ht_id >= 300 && cm->lut->ht_id <= 399 && cm->ht.reserved1 <= 1 && cm->ht.method == CM_HT_DB)
    cmDgcfuncInv(cm);
  // The mono table samples the grey ramp of the finished table, so it must come after every edit
  // above.
  cmSetMonoTable(cm);
  // Kind 1 is 3 bytes in R,G,B order. Kind 2 is 3 bytes in B,G,R order. Kind 3 is 4 bytes with
  // byte 0 skipped. Kind 7 is 4 bytes with R,G,B first.
  switch (cm->ht.input_kind) {
    case 1: setPixelLayout(cm, 3, 0, 1, 2); break;
    case 2: setPixelLayout(cm, 3, 2, 1, 0); break;
    case 3: setPixelLayout(cm, 4, 1, 2, 3); break;
    case 7: setPixelLayout(cm, 4, 0, 1, 2); break;
    default: break;
  }
  void* ic = nullptr;
  // IcNew sets next_id. A value of -1 means no calibration resource is wanted, so the object is
  // dropped and the chain ends here. Otherwise the object is kept for the calibration states that
  // follow.
  rc = IcNew(cm, &cm->cmm, &cm->ht, next_id, &ic);
  if (rc != CM_OK) return rc;
  if (*next_id == -1) {
    IcDelete(ic);
  } else {
    cm->calib = static_cast<IC_STRUCT*>(ic);
  }
  return CM_OK;
}

// States 3 and later: one calibration resource; at the chain's end the curves go into the table.
int32_t calibrationStep(CM_STRUCT* cm, const void* resource, int32_t* next_id) {
  // After the chain has ended or a calibration step has failed, calib is null, so later calls are
  // refused.
  if (!cm->calib) return CM_ERR_RESOURCE;  // the chain has already ended
  const int32_t rc = IcSetResource(cm->calib, resource, next_id);
  if (rc != CM_OK) {
    IcDelete(cm->calib);
    cm->calib = nullptr;
    return rc;
  }
  // At the end of the chain, the calibration curves are folded into the LUT before the calibration
  // object is released.
  if (*next_id == -1) {
    Ic2Lut(cm->calib, cm->lut);
    IcDelete(cm->calib);
    cm->calib = nullptr;
  }
  return CM_OK;
}

}  // namespace

extern "C" {

// It accepts every parameter set, so the check in CmNewVariant never fails here.
int32_t cmParamCheck(void) { return CM_OK; }

// This is a linear search over at most CM_TAG_LIST_CAPACITY entries, even when count claims more.
// The first matching tag wins, and an absent tag or a null list yields nullptr.
const void* cmGetTagPointer(int32_t tag, const CM_TAG_LIST* list) {
  if (!list) return nullptr;
  const int32_t count = list->count < CM_TAG_LIST_CAPACITY ? list->count : CM_TAG_LIST_CAPACITY;
  for (int32_t i = 0; i < count; ++i)
    if (list->entries[i].tag == tag) return list->entries[i].data;
  return nullptr;
}

// The fourth argument is ignored, and with no variant passed, the variant fields of the new block
// are not assigned.
int32_t CmNew(const CMM_INFO* cmm, const HT_INFO* ht, int32_t, int32_t* next_id, void** handle) {
  return CmNewVariant(cmm, ht, nullptr, next_id, handle);
}

int32_t CmNewVariant(const CMM_INFO* cmm, const HT_INFO* ht, const CM_VARIANT* variant, int32_t* next_id,
                     void** handle) {
  // next_id is cleared before validation, so a caller that passes it sees 0 after any early
  // failure.
  if (next_id) *next_id = 0;
  if (!cmm || !ht || !next_id || !handle) return CM_ERR_PARAM;
  if (cmParamCheck() != CM_OK) return CM_ERR_PARAM;

  // Two blocks are allocated and locked. Each failure releases whatever was already taken, and a
  // block whose lock failed is freed without being unlocked.
  void* cm_handle = MemAlloc(sizeof(CM_STRUCT), 0);
  if (!cm_handle) return CM_ERR_ALLOC;
  auto* cm = static_cast<CM_STRUCT*>(MemLock(cm_handle));
  if (!cm) {
    MemFree(cm_handle);
    return CM_ERR_LOCK;
  }
  void* lut_handle = MemAlloc(sizeof(LUT_STRUCT), 0);
  if (!lut_handle) {
    freeBlock(cm_handle);
    return CM_ERR_ALLOC;
  }
  auto* lut = static_cast<LUT_STRUCT*>(MemLock(lut_handle));
  if (!lut) {
    freeBlock(cm_handle);
    MemFree(lut_handle);
    return CM_ERR_LOCK;
  }
  // The memory handles are stored so that CmLock and CmDelete can still reach both blocks after
  // CmUnlock has cleared the pointers.
  cm->self_handle = cm_handle;
  cm->lut = lut;
  cm->lut_handle = lut_handle;
  lut->self_handle = lut_handle;
  if (variant) cm->variant = *variant;
  cm->cmm = *cmm;
  cm->ht = *ht;
  // This must run after the copies above, because it reads the variant, cmm and ht fields.
  settleDocType(cm);
  // State 1 makes the first CmSetResource call expect the index text. The caller receives the
  // locked pointer, not the memory handle.
  cm->state = 1;
  *handle = cm;
  return CM_OK;
}

int32_t CmSetResource(void* handle, const void* resource, int32_t* next_id) {
  if (!handle || !next_id) return CM_ERR_PARAM;
  auto* cm = static_cast<CM_STRUCT*>(handle);
  const int32_t state = cm->state;
  // The state advances before dispatch, even when the step then fails, so a failed step is never
  // retried.
  cm->state = state + 1;
  if (state == 0) {
    *next_id = 0;
    return CM_OK;
  }
  // A null resource is refused only after the state has already advanced.
  if (!resource) return CM_ERR_RESOURCE;
  if (state == 1) return indexStep(cm, static_cast<const char*>(resource), next_id);
  if (state == 2) return tableStep(cm, static_cast<const uint8_t*>(resource), next_id);
  // States 3 and above all go to calibration.
  return calibrationStep(cm, resource, next_id);
}

LUT_STRUCT* CmGetLut(void* handle) { return handle ? static_cast<CM_STRUCT*>(handle)->lut : nullptr; }

int32_t CmDelete(void* handle) {
  if (!handle) return CM_OK;
  auto* cm = static_cast<CM_STRUCT*>(handle);
  // A caller that abandons the chain before its end leaves the calibration object open.
  if (cm->calib) {
    IcDelete(cm->calib);
    cm->calib = nullptr;
  }
  void* lut_handle = cm->lut_handle;
  // CmUnlock may have dropped the pointer; the handle still reaches the block.
  auto* lut = static_cast<LUT_STRUCT*>(cm->lut ? cm->lut : (lut_handle ? MemLock(lut_handle) : nullptr));
  if (lut) {
    freeBlock(lut->table_handle);
    freeBlock(lut->trailer_handle);
  }
  // The child blocks are freed first and the CM block last, because its fields are read up to that
  // point.
  freeBlock(cm->grey_nodes_handle);
  freeBlock(lut_handle);
  freeBlock(cm->self_handle);
  return CM_OK;
}

// Restores the LUT and table pointers that CmUnlock cleared.
int32_t CmLock(void* handle) {
  if (!handle) return CM_ERR_LOCK;
  auto* cm = static_cast<CM_STRUCT*>(handle);
  auto* lut = static_cast<LUT_STRUCT*>(MemLock(cm->lut_handle));
  if (!lut) return CM_ERR_LOCK;
  cm->lut = lut;
  if (lut->table_handle) {
    auto* table = static_cast<uint8_t*>(MemLock(lut->table_handle));
    if (!table) return CM_ERR_LOCK;
    lut->table = table;
  }
  return CM_OK;
}

int32_t CmUnlock(void* handle) {
  if (!handle) return CM_ERR_UNLOCK;
  auto* cm = static_cast<CM_STRUCT*>(handle);
  // Both pointers must be present, so a second unlock in a row fails. The table is unlocked before
  // the LUT block that holds its handle.
  if (!cm->lut || !cm->lut->table) return CM_ERR_UNLOCK;
  if (MemUnlock(cm->lut->table_handle) != 0) return CM_ERR_UNLOCK;
  cm->lut->table = nullptr;
  if (MemUnlock(cm->lut_handle) != 0) return CM_ERR_UNLOCK;
  cm->lut = nullptr;
  return CM_OK;
}

int32_t CmWorkSize(void* handle) {
  if (!handle) return CM_ERR_LOCK;
  const LUT_STRUCT* lut = static_cast<CM_STRUCT*>(handle)->lut;
  if (!lut) return CM_ERR_LOCK;
  // Only the first three axes are counted. For example, 4 channels with 17 nodes gives 4·17·17·17
  // = 19652. The result is CM_ERR_LOCK while the handle is unlocked.
  return lut->channels * lut->grid[0] * lut->grid[1] * lut->grid[2];
}

}  // extern "C"
