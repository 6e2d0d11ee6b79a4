// Where a colour table made by inversion aims an sRGB colour in a printing family: the colour's CIELAB
// (D50, relative to the media white), its lightness taken through the family's shadow knee, then mapped
// into the family's gamut toward its own primaries and secondaries. The generator aims every node so; the
// chart test scores prints against the same aim, from the figures the generator writes for each table
// (characterising a family costs seconds to minutes, the aim itself nothing).
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "colourmodel/model.h"

namespace colourgen {

struct LCh {
  double l, c, h;  // h in degrees, 0..360
};

LCh toLCh(const colourmodel::Lab& v);
colourmodel::Lab toLab(const LCh& v);

// The way from hue a forward (counter-clockwise) to hue b, 0..360.
double forward(double a, double b);
// The shorter signed way from hue a to hue b.
double shortest(double a, double b);

// Lightness from sRGB black (L* 0) to the printer's darkest neutral: a quadratic below the knee point
// that meets the identity there with the same slope, so that only the shadows are compressed.
class LightnessKnee {
 public:
  explicit LightnessKnee(double darkest);
  double operator()(double l) const;

 private:
  double dark_, knee_, a_ = 1, b_ = 0;
};

// The six corners of a colour cube in hue order: red, yellow, green, cyan, blue, magenta.
using Cusps = std::array<LCh, 6>;

// The pair of adjacent corners a hue lies between (the first's index), and how far from the first.
struct HueSector {
  int i;
  double t;
};
HueSector SectorOf(const Cusps& corners, double h);

// Where the chroma knee of GamutMap is in force (its number in the aims line): nowhere; at every hue whose
// printer's chroma is well under sRGB's (coated PHOTO tables); only near the corners whose printer's chroma
// is a small share of sRGB's, fading with hue to none midway to the next corner (plain paper's PHOTO tables
// at 360 dpi across).
enum class ChromaKnee { None = 0, EveryHue = 1, ScantCorners = 2 };

// Targets in the printer's gamut: colorimetric in the middle of the input cube, the six corners of the
// sRGB cube taken to the printer's own, and between them a blend that grows with the input's chroma
// relative to the sRGB corners at its hue. With the chroma knee, where the printer's corner holds well
// under the sRGB corner's chroma, chroma rises steadily to the printer's corner instead.
class GamutMap {
 public:
  // `darkest`: the family's darkest neutral, toward which the knee near the corners fades.
  GamutMap(const Cusps& source, const Cusps& printer, ChromaKnee chromaKnee = ChromaKnee::None, double darkest = 0)
      : src_(source), dst_(printer), knee_(chromaKnee), darkest_(darkest) {}
  colourmodel::Lab operator()(const colourmodel::Lab& colorimetric) const;

 private:
  // How far the knee is in force at a hue between corner i and the next, t of the way, for an aim of
  // lightness l where the printer's corners interpolate to lightness pl.
  double kneeWeight(int i, double t, double r, double l, double pl) const;

  Cusps src_, dst_;
  ChromaKnee knee_;
  double darkest_;
};

// What a table's aim rests on: the family's darkest neutral under the table's limit (the knee's foot),
// the sRGB cube's corners after the knee and the family's solids for them.
// Plain paper's PHOTO tables clip their dark aims the inks cannot reach toward the nearest colour they print
// (see the generator's ClippedAim): the input levels of the table's nodes along each channel, and each clipped
// node's index (red slowest, blue fastest) with its shift from the mapped aim. Both are empty elsewhere.
struct ClipShift {
  int node;
  colourmodel::Lab shift;
};
struct AimFigures {
  double darkest = 0;
  Cusps source{}, printer{};
  ChromaKnee chromaKnee = ChromaKnee::None;
  std::vector<double> clipLevels{};
  std::vector<ClipShift> clipShifts{};
};

// The aim of a colorimetric colour (CIELAB D50 relative to the media white, not yet through the knee).
class Aim {
 public:
  explicit Aim(const AimFigures& f);
  colourmodel::Lab operator()(colourmodel::Lab colorimetric) const {
    colorimetric.l = knee_(colorimetric.l);
    return map_(colorimetric);
  }
  // The aim of sRGB input `rgb` (0..255 each) whose colorimetric colour is given: on a table that clips
  // its aims, the clip's shifts interpolated between the nodes around the input, as the table is
  // (tetrahedrally, so that a grey input reads the grey nodes alone).
  colourmodel::Lab operator()(const colourmodel::Lab& colorimetric, const std::array<double, 3>& rgb) const;

 private:
  LightnessKnee knee_;
  GamutMap map_;
  std::vector<double> levels_;
  std::vector<colourmodel::Lab> shifts_;  // every node's, when any is clipped
};

// One line of text per table (its id, then the figures, exactly) and back; false on a malformed line.
std::string AimLine(int table, const AimFigures& f);
bool ParseAimLine(const std::string& line, int& table, AimFigures& f);

}  // namespace colourgen
