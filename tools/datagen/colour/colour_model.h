// Colour-table generator: builds colour-table resources (RGB in, C M Y K out on a 17-node grid) in the
// binary format the colour module loads.
//
// What every table it writes must have (tests/colour checks each generated table):
// - white prints no ink; black is a rich black: full black with some of each colour ink under it (the
//   BASE tables of a model that prints black text with one ink: full black alone);
// - the grey nodes (r = g = b) are neutral: equal cyan, magenta and yellow (in tables made by inversion,
//   neutral as printed);
// - the black-only grey axis falls from 255 at black to 0 at white; on plain paper it is the given axis
//   (but in PHOTO tables made by inversion other than plain paper's table 10, see InvertedTables::greyAxis);
// - clean primaries and secondaries: wherever an input is 255 its complementary ink and black are 0,
//   and the pure primaries print their ink in full;
// - every ink is smooth and monotone along every grid line of each axis: black, and each colour ink
//   along its own axis, never grow as the input lightens; a colour ink may grow as another input
//   lightens (less of the other ink leaves it room under the total-ink limit);
// - total ink C + M + Y + K of every node stays within the header's total-ink limit, which depends on
//   the media and is lowest on plain paper;
// - PHOTO tables bring black in gently (next to none in the light half of the grey axis); BASE tables put
//   more black on every grey node than the PHOTO table of the same media and resolution;
// - a kind-3 neutral table rises from 0 to 255: the identity, or a smooth bend below it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "colourmodel/model.h"

struct HT_ENGINE_TABLE;

namespace colourgen {

// How a media takes ink.
struct MediaInk {
  double total_ink;    // total-ink limit, 1.0 = one full ink
  double rich_black;   // each colour ink under full black, before the limit caps it
  double cmy_gamma;    // dot-gain compensation of the colour inks (1 = none)
  double grey_blend;   // black-only grey axis: 0 the plain-paper axis, 1 linear in the input
  int16_t dbg0;        // dot gain in percent at level 0 and 255 (1-bit halftoning)
  int16_t dbg255;
};

struct Trailer {
  int kind;            // 1 or 3
  uint16_t dot_table;  // kind 1
  int16_t colour_dot_table, colour_alt, mono_dot_table, mono_alt;  // kind 3
};

struct TableSpec {
  int id;
  uint8_t kind;        // '1' PHOTO, '3' BASE with diagonal and neutral blocks
  MediaInk ink;
  int8_t shift[3];     // ink shift percentages applied to GRAPH pages (BASE tables)
  Trailer trailer;
  // Kind '3': how far the neutral table bends below the identity at mid grey (levels); 0: the identity.
  int neutral_bend = 0;
  // The contrast change the colour module makes before the table on every page it serves (-50..0): a
  // table made by inversion aims each node at the colour of the input that change brought there.
  int contrast = 0;
};

// One combination of the LUT index text: the PHOTO and BASE tables of a media at a printer resolution
// and dot depth. The text lists every combination once per document type, PHOTO rows first.
struct IndexRow {
  int photo_id, base_id;
  const char* media;  // a name of the text's media line
  int h_res, v_res, out_bits;
};

// How pages print through a dot-size table that keeps its own dot shares (one not fitted to the printer
// model), or through one fitted to another grid than theirs: the dot grid, media, threshold matrix, engine
// and bits-per-dot code of those pages, so that a table made by inversion is characterised as they print.
struct PrintFamily {
  int dotTable;
  unsigned hRes, vRes;
  colourmodel::Media media;
  int matrixId;
  const HT_ENGINE_TABLE* engine;  // the model's own halftone engine (null: the framework's)
  int bitsPerDot;
  // The colour tables that print so (empty: every table naming the dot-size table, which is then one that
  // keeps its own dot shares). The others naming it print at its fit.
  std::vector<int> tables = {};
};

struct ModelTables {
  const char* model;
  const char* name_space;
  std::vector<TableSpec> tables;
  // The LUT index text, for models whose text is generated: its model line and rows (null: none).
  const char* index_model;
  const IndexRow* index;
  int index_count;
  // Names the text's media line holds after the 24 it always has (null: none), tab-separated.
  const char* more_media = nullptr;
  // Whether the model ships the calibration resources (900, its ink-curve sets, 980, 990).
  bool calibration = false;
  // Resource 980 when it is not the three-, four- and six-channel maps: records of a key, a channel per
  // calibrated channel and 0xFE, then 0xFF.
  std::vector<uint8_t> channel_maps = {};
  // The tables made by inverting the reference printer model as the framework's halftone engine prints
  // them (inverted_tables.h); the others by the geometric separation below.
  std::vector<int> inverted = {};
  // Whether its BASE tables print the black corner with black ink alone (see BlackCornerAlone).
  bool baseBlackAlone = false;
  // The printing of the dot-size tables its inverted tables name that are not fitted to the model.
  std::vector<PrintFamily> families = {};
  // The gamma its page record gives the colour module (0: none, the module's default). Its tables are
  // aimed for the page tone that gamma makes (see PageToneOf).
  int pageGamma = 0;
};

constexpr int kNodes = 17;
constexpr int kChannels = 4;
extern const uint8_t kGridNodes[kNodes];
// Black-only grey axis of plain paper, black to white.
extern const uint8_t kPlainGreyAxis[kNodes];

// The tone the colour module gives a page's grey levels before they reach a table: its preview model's
// tone table under the page gamma (0: the default) and a contrast change, as the module computes it, level
// by level.
using PageTone = std::array<double, 256>;
PageTone PageToneOf(int gamma, int contrast);
// Whether a tone leaves every level as it is.
bool IsIdentity(const PageTone& tone);
// The input level whose tone is `v` (linear between levels; 0 or 255 past the tone's ends): the input a
// table node at `v` stands for on the page.
double PageInputOf(const PageTone& tone, double v);

// C, M, Y, K of every node of the 17 x 17 x 17 grid, red slowest, blue fastest.
using NodeInks = std::vector<std::array<uint8_t, kChannels>>;

// The table's bytes; its nodes from `nodes` when given (a table made by inversion), else from the
// geometric separation. With `blackCornerAlone` the black corner (input 0, 0, 0) prints full black and no
// colour ink, in the table and its diagonal block. The geometric separation and the black-only grey axis
// are aimed for the page tone of `pageGamma` (the separation with the table's contrast change too, the
// grey axis, which grey pages reach, with the gamma alone). `greyAxis`, when given, is the black-only grey
// axis itself (kNodes bytes, black to white) in place of the media's.
std::vector<uint8_t> BuildColourTable(const TableSpec& table, const NodeInks* nodes = nullptr,
                                      bool blackCornerAlone = false, int pageGamma = 0,
                                      const std::vector<uint8_t>* greyAxis = nullptr);

// Whether a table of the model prints its black corner with black ink alone: the BASE tables of models
// that print black text and lines with one ink, so that a black-only stretch can print with the black
// head alone.
bool BlackCornerAlone(const ModelTables& model, const TableSpec& table);

// The LUT index text of a model (resource 0, without its closing NUL): every row names tables of the
// model, and its Ink_T, DbG0 and DbG255 columns repeat the named table's header. Empty when the model
// has no generated text or a row names a table the model does not have.
std::string BuildIndexText(const ModelTables& model);

// The calibration resources of a model with an index text: the second index text (900), whose rows
// name the ink-curve set of each print mode (900 + the PHOTO table's id, for both document types), the
// ink-curve sets (21 smooth rising curves from 0 to 255 each, curve 10 the identity), the channel maps
// (980) and the reference values (990). Empty when the model ships none.
struct CalibrationResource {
  int id;
  std::vector<uint8_t> bytes;
};
std::vector<CalibrationResource> BuildCalibration(const ModelTables& model);

// The tables of each model the generator knows.
const ModelTables* FindModel(const char* model);
// The media names the texts of the models on plugin_c's command code hold after plugin_a's 24: four longer
// than a name may be (no row names them), then names of their own to fill 47.
extern const char* const kSharedCommandMedia;
// The models whose tables are made from another's (shared_cmd_tables.cpp); null for any other.
const ModelTables* FindDerivedModel(const char* model);

}  // namespace colourgen
