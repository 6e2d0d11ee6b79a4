// Colour tables made by inverting the reference printer model: each printing family a table is made for
// (the dot-size table its trailer names, as the model ships it, printed at the grid and media that table
// is fitted to, or that the model's print family names for a table keeping its own dot shares or printed
// off its fit, with the model's threshold matrix for that grid) is characterised through the halftone
// engine that table is fitted with (the framework's, or the model's own), and every table node is solved
// for the colour it should print.
//
// Per node: sRGB to CIELAB D50 relative to the media white; a lightness knee that takes sRGB black to the
// darkest neutral the family prints under the ink limit and leaves the light and middle tones alone;
// gamut mapping that keeps colorimetric targets in the middle of the input cube and, towards its surface,
// moves them onto the printer's own primaries and secondaries (hue, lightness and chroma of the six
// corners taken to the family's solids), so that pure cyan prints full cyan; black by the table's rule
// (PHOTO late, BASE earlier, plain paper earlier still, as its ink limit needs); then the colour inks by
// inversion under the total-ink limit, each node started from its solved neighbour. Wherever an input is
// 255 its complementary ink and black stay off, so the primaries and secondaries print clean. The grey
// nodes are printed and measured (on plain paper at 360 x 360 through a model's own engine under a page
// tone, as the page prints them), and their aim corrected until they print neutral at their lightness;
// on plain paper at 360 x 360 what that correction sets them apart by is carried onto the nodes near
// the axis.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "aim.h"
#include "colour_model.h"

namespace printsim {
class Characterisation;
struct EngineSetup;
}
namespace htgen {
struct DotTableSpec;
class ShippedResources;
}

namespace colourgen {

class InvertedTables {
 public:
  // `model`: the model whose halftone description (matrices, dot-size tables) the plug-in prints with.
  explicit InvertedTables(const char* model);
  ~InvertedTables();
  InvertedTables(const InvertedTables&) = delete;
  InvertedTables& operator=(const InvertedTables&) = delete;

  // The nodes of a table, made once for every family, ink limit and table kind. Throws
  // std::runtime_error when the table's dot-size table is not fitted to a grid and media, or the engine
  // refuses the family.
  const NodeInks* nodes(const TableSpec& table);
  // Where the table aims its inputs (see aim.h); made with its nodes.
  AimFigures aim(const TableSpec& table);
  // The black-only grey axis of a PHOTO table (black to white, kNodes bytes), which grey pages print
  // through with black alone (see greyAxis in the .cpp); empty for the other tables and for plain
  // paper's table 10 through dot-size table 220, which keep their media's axis.
  std::vector<uint8_t> greyAxis(const TableSpec& table);
  // What the generator takes the pages of the table to print: its family as characterised.
  const printsim::Characterisation& characterisation(const TableSpec& table);

 private:
  std::pair<const NodeInks&, const AimFigures&> made(const TableSpec& table);
  const htgen::DotTableSpec& dots(int dotTable) const;
  // How the pages of colour table `table` that name the dot-size table print: the model's print family
  // for that table, else the dot-size table's fit, else the model's print family for the dot-size table.
  PrintFamily printing(int dotTable, int table) const;
  const printsim::Characterisation& family(const PrintFamily& print, bool altCurve);
  // The halftone engine's set-up for the pages of a family (mono kernels; colour ones set by the caller).
  printsim::EngineSetup engineSetup(const PrintFamily& print, bool altCurve) const;

  const char* model_;
  int pageGamma_ = 0;  // the model's page gamma, which its tables are aimed for
  std::unique_ptr<htgen::ShippedResources> shipped_;  // the model's matrices and dot-size tables as shipped
  // Keyed by dot-size table, dot curve and grid.
  std::map<std::tuple<int, bool, unsigned, unsigned>, std::unique_ptr<printsim::Characterisation>> families_;
  std::map<std::tuple<int, bool, unsigned, unsigned, int, bool, int>, NodeInks> tables_;
  std::map<std::tuple<int, bool, unsigned, unsigned, int, bool, int>, AimFigures> aims_;
  // Black alone's lightness at every level, by the mono pages' dot-size table, dot curve, grid, bits a dot,
  // matrix, engine and media (see greyAxis).
  std::map<std::tuple<int, bool, unsigned, unsigned, int, int, std::uintptr_t, int>, std::array<double, 256>> blackLight_;
};

}  // namespace colourgen
