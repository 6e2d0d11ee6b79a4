// Colour matching: the colour handle and its flat C interface, the parameter records the halftone side
// builds (CMM_INFO, HT_INFO), the colour table record it receives (LUT_STRUCT), table translation and
// re-gridding, the preview colour model, ink corrections and calibration.
#pragma once
#include <cstdint>

extern "C" {

// Result codes, shared in numbering with the halftone engine.
enum {
  CM_OK = 0,
  CM_ERR_TRANSLATE = 1,   // a translation inside the table rebuild failed
  CM_ERR_ALLOC = 257,
  CM_ERR_LOCK = 258,
  CM_ERR_UNLOCK = 259,
  CM_ERR_FREE = 260,
  CM_ERR_PARAM = 512,     // parameter check refused the records
  CM_ERR_ADJUST = 513,    // preview mode not 0 or an adjustment outside -50..50
  CM_ERR_ENHANCE = 514,   // enhancement level outside 0..3 or gamma outside 100..300
  CM_ERR_LAYOUT = 515,    // pixel layout other than 1, 2, 3 or 7
  CM_ERR_RESOURCE = 768,  // bad resource or sequence; no index row matches the job
};

// Tags of the CMM_INFO tag list.
enum {
  CM_TAG_GAMMA = 1,          // int32 gamma in percent; CM_DEFAULT_GAMMA without
  CM_TAG_GAMMA_DIFFERENCE = 2,  // int16[256]: the gamma's difference from CM_DEFAULT_GAMMA at each level
  CM_TAG_RGB_CURVES = 256,   // three 256-byte curves R, G, B
  CM_TAG_TONE_CURVE = 257,   // TONE_CURVE_CMYK_TAG
  CM_TAG_CALIBRATION = 512,  // calibration block "CW:" key values FE FF
};

// Document types of CMM_INFO.doc_type and of the index rows.
enum { CM_DOC_PHOTO = 0, CM_DOC_GRAPH = 2, CM_DOC_NONE = 4, CM_DOC_BASE = 4 };
// Halftone methods: positions in the index text's halftone-name line.
enum { CM_HT_NONE = 0, CM_HT_ED = 1, CM_HT_DA = 2, CM_HT_DB = 3 };

// The gamma of the preview model's tone tables when the tag list names none.
enum { CM_DEFAULT_GAMMA = 150 };

typedef struct CM_TAG_ENTRY {
  int32_t tag;
  const void* data;
} CM_TAG_ENTRY;

// A count followed by that many entries; the first entry with a tag wins.
enum { CM_TAG_LIST_CAPACITY = 8 };
typedef struct CM_TAG_LIST {
  int32_t count;
  CM_TAG_ENTRY entries[CM_TAG_LIST_CAPACITY];
} CM_TAG_LIST;

typedef struct CMM_INFO {
  int32_t mode;  // must be 0
  int32_t brightness;
  int32_t contrast;
  int32_t saturation;
  int32_t red_offset;
  int32_t green_offset;
  int32_t blue_offset;
  int32_t sub_type;
  int32_t media;
  int32_t doc_override;  // 0 none, 1 BASE rows and keep grey, 4 PHOTO rows and PHOTO page
  int32_t doc_type;      // 0 PHOTO, 2 GRAPH, 4 NONE
  int32_t grey_mode;     // 50: grey axis black-only also in colour jobs
  int32_t reserved12;
  int32_t reserved13;
  const CM_TAG_LIST* tag_list;
} CMM_INFO;

typedef struct HT_INFO {
  int32_t method;  // 0 NO-HT, 1 ED, 2 DA, 3 DB
  int32_t reserved1;
  int32_t input_kind;  // 0 grey, 1 RGB, 2 BGR, 3 XRGB, 7 RGBX
  int32_t colour;      // 0 mono
  int32_t h_res;
  int32_t v_res;
  int32_t bits_per_dot;
  int32_t hconv;
  int32_t reserved8;
  int32_t plane_width;
  int32_t alt_flag;
} HT_INFO;

enum { CM_MAX_NODES = 36 };

// The colour table as the colour handle hands it to the halftone engine.
typedef struct LUT_STRUCT {
  int32_t ink_set;    // 1 CMYK, 3 six inks (light cyan and magenta); 0 accepted
  int32_t channels;   // output bytes per node
  int32_t keep_grey;  // 0: grey nodes were made black-only at load
  int32_t ink_limit[4];  // per-ink limit, total-ink limit, two reserved (255 = 100 %)
  int32_t dot_gain[5];   // DbG0, DbG255 in percent, three reserved
  int32_t grid[4];       // node counts of the red, green, blue and fourth axis (1 when three axes)
  uint8_t nodes[4][CM_MAX_NODES];
  uint8_t mono[256];     // grey-to-black table
  uint8_t* table;        // node (x, y, z) at ((x*ny + y)*nz + z)*channels
  void* table_handle;
  int32_t cmm_id;
  int32_t ht_id;         // first resource of the halftone chain
  uint8_t* trailer;      // copy of the colour table's trailer for the halftone engine
  void* trailer_handle;
  void* self_handle;
} LUT_STRUCT;

// Four 256-byte curves: cyan, magenta, yellow, black.
typedef struct TONE_CURVE_CMYK_TAG {
  uint8_t curve[4][256];
} TONE_CURVE_CMYK_TAG;

// Lookup record of the resampling: per input level its cell and its 7-bit weight in that cell.
typedef struct GRID_STRUCT {
  int32_t cell[256];
  int32_t weight[256];
  int32_t node_count;
  int32_t channels;
  const uint8_t* source;
} GRID_STRUCT;

// Where a model's colour matching departs from the framework's; zero in every field is the framework's
// behaviour. A handle keeps a copy.
typedef struct CM_VARIANT {
  // Colour input on plain paper (media 0) is matched as PHOTO with its contrast lowered by 10 (never
  // below -50): GRAPH pages there get no ink corrections.
  int32_t plain_paper_as_photo;
  // The index text holds media names of up to 49 characters; its version is read after "//" whenever
  // the next character is above '2'; the line after the document-type names may name the document type
  // of grey input; a text past the parser's room is a bad resource, not a shortened one.
  int32_t wide_index_text;
  // The table's black channel is 5 for ink set 4 (six channels at least), else the last; the grey axis
  // is black-only in every other channel, ink sets 3 and 4 and four-axis tables get their black through
  // the inverse dot gain, and a BASE table's grey nodes and neutral table are kept aside for GRAPH pages.
  int32_t black_channel_by_ink_set;
  // GRAPH ink corrections run as a pass of their own before the preview pass, after re-mapping every
  // node's neutral part through the table's neutral table; a kept grey node is restored after them.
  int32_t ink_pass_before_preview;
  // Calibration curves leave the last channel of a table of more than seven channels as it is.
  int32_t calibration_spares_last_channel;
} CM_VARIANT;

// Colour handle life cycle and resource chain.
// CmNew is CmNewVariant with the framework's behaviour (a null variant).
int32_t CmNewVariant(const CMM_INFO* cmm, const HT_INFO* ht, const CM_VARIANT* variant, int32_t* next_id,
                     void** handle);
int32_t CmNew(const CMM_INFO* cmm, const HT_INFO* ht, int32_t reserved, int32_t* next_id, void** handle);
int32_t CmSetResource(void* handle, const void* resource, int32_t* next_id);
LUT_STRUCT* CmGetLut(void* handle);
int32_t CmDelete(void* handle);
int32_t CmLock(void* handle);
int32_t CmUnlock(void* handle);
int32_t CmWorkSize(void* handle);
int32_t cmParamCheck(void);
const void* cmGetTagPointer(int32_t tag, const CM_TAG_LIST* list);

// Translation through a colour table.
int32_t CmTranslateColors(void* handle, int32_t count, const uint8_t* src, uint8_t* dst, int32_t reserved1,
                          void* reserved2);
int32_t cmTranslateColor(const LUT_STRUCT* lut, int32_t red, int32_t green, int32_t blue, uint8_t* out);
int32_t cmTranslateColor4D(const LUT_STRUCT* lut, int32_t red, int32_t green, int32_t blue, int32_t fourth,
                           uint8_t* out);
int32_t CmResizeLut(LUT_STRUCT* lut, int32_t n, const int32_t* nodes);

// Regular-grid rebuild for the halftone kernels.
int32_t lut_rebuild(const LUT_STRUCT* source, LUT_STRUCT* destination);
void Interp3D_init(const uint8_t* nodes, int32_t node_count, int32_t channels, GRID_STRUCT* grid,
                   const uint8_t* table);
void Interp3D(int32_t red, int32_t green, int32_t blue, const GRID_STRUCT* grid, uint32_t* out);

// Preview colour model (user adjustments).
int32_t PreviewNew(const CMM_INFO* cmm, const int32_t* enhance_level, int32_t layout, void** model);
int32_t PreviewTranslateColors(void* model, int32_t count, const uint8_t* src, uint8_t* dst, int32_t reserved1,
                               void* reserved2);
int32_t PreviewTranslateColor(int32_t red, int32_t green, int32_t blue, int32_t* red_out, int32_t* green_out,
                              int32_t* blue_out, void* model);
int32_t PreviewDelete(void* model);

// Ink corrections on a C, M, Y triple.
void CcCMYReduce(int32_t* c, int32_t* m, int32_t* y, int32_t pc, int32_t pm, int32_t py);
void CcRGBReduce(int32_t* c, int32_t* m, int32_t* y, int32_t pc, int32_t pm, int32_t py);
void CcShift(int32_t* c, int32_t* m, int32_t* y, int32_t sc, int32_t sm, int32_t sy);
void CcMatrix(int32_t* c, int32_t* m, int32_t* y, const int16_t matrix[3][3]);
// Moves the neutral part of C, M, Y through a neutral table: the common amount min(C, M, Y) of each
// non-zero value is re-mapped as neutral[value]; a grey (g, g, g) becomes neutral[g] three times.
void CcTableAdjust(int32_t* c, int32_t* m, int32_t* y, const uint8_t neutral[256]);

// Calibration.
int32_t IcNew(void* colour_handle, const CMM_INFO* cmm, const HT_INFO* ht, int32_t* next_id, void** ic);
int32_t IcSetResource(void* ic, const void* data, int32_t* next_id);
int32_t Ic2Lut(void* ic, LUT_STRUCT* lut);
int32_t IcDelete(void* ic);
long LogInt(long n);
long IPower(long a, long x);

}  // extern "C"
