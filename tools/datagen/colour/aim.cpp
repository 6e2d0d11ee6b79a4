#include "aim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace colourgen {
namespace {
constexpr double kPi = 3.14159265358979323846;
// The chroma knee (GamutMap): wholly in force where the printer's corner holds at most kKneeFull of the sRGB
// corner's chroma, not at all from kKneeUntil (where the blend rises steadily to the corner); colorimetric up
// to kKneeShare of the printer's corner.
constexpr double kKneeFull = 0.6, kKneeUntil = 0.7, kKneeShare = 0.6;
// Near the corners alone (ChromaKnee::ScantCorners): in force toward a corner whose printer's chroma is at most
// kScantFull of sRGB's, not at all toward one from kScantUntil. The blend is colorimetric up to half of the
// sRGB corner's chroma, so it aims past a printer's corner holding less than that: 1.5 times past it at a
// third, twice at plain paper's blue (a quarter; plugin_i's green, 0.43, takes 0.38 of it).
// Taken halfway (kScantWeight): in full it aimed the checker's blue at chroma 35.5 where the inks print 31.6,
// and the solve landed it greyer (28.8) and the purplish blue 1.4 L* lighter (plugin_i plain 360 x 360,
// against sRGB 12.68 -> 13.20 and 6.62 -> 7.99); halfway the prints hold within 0.4 of their sRGB figures
// and the aims come halfway to them (on aim 6.76 -> 4.34 and 6.47 -> 4.88).
constexpr double kScantFull = 1.0 / 3, kScantUntil = 0.5, kScantWeight = 0.5;

double smooth(double u) {
  u = std::clamp(u, 0.0, 1.0);
  return u * u * (3 - 2 * u);
}
}  // namespace

using colourmodel::Lab;

LCh toLCh(const Lab& v) {
  double h = std::atan2(v.b, v.a) * 180 / kPi;
  if (h < 0) h += 360;
  return {v.l, std::hypot(v.a, v.b), h};
}

Lab toLab(const LCh& v) { return {v.l, v.c * std::cos(v.h * kPi / 180), v.c * std::sin(v.h * kPi / 180)}; }

double forward(double a, double b) { return std::fmod(b - a + 720, 360); }

double shortest(double a, double b) {
  const double d = forward(a, b);
  return d > 180 ? d - 360 : d;
}

LightnessKnee::LightnessKnee(double darkest) : dark_(darkest), knee_(std::min(100.0, 3 * darkest)) {
  const double slope = std::min(2.0, knee_ / (knee_ - dark_));
  a_ = 2 - slope, b_ = slope - 1;
}

double LightnessKnee::operator()(double l) const {
  if (l >= knee_) return l;
  const double t = std::max(0.0, l) / knee_;
  return dark_ + (knee_ - dark_) * (a_ * t + b_ * t * t);
}

Lab GamutMap::operator()(const Lab& colorimetric) const {
  const LCh v = toLCh(colorimetric);
  if (v.c < 1e-6) return colorimetric;
  const HueSector s = SectorOf(src_, v.h);
  const int i = s.i;
  const double t = s.t;
  const LCh& s0 = src_[std::size_t(i)];
  const LCh& s1 = src_[std::size_t((i + 1) % 6)];
  const LCh& p0 = dst_[std::size_t(i)];
  const LCh& p1 = dst_[std::size_t((i + 1) % 6)];
  const double sl = s0.l + t * (s1.l - s0.l), sc = s0.c + t * (s1.c - s0.c);
  const double pl = p0.l + t * (p1.l - p0.l), pc = p0.c + t * (p1.c - p0.c);
  const double ph = std::fmod(p0.h + t * forward(p0.h, p1.h), 360);
  // Relative chroma: 0 on the grey axis, 1 at the sRGB corner of this hue. The affine map of the
  // hue plane that keeps the grey axis and takes the sRGB corner to the printer's.
  const double beta = v.c / sc;
  const LCh mapped = {v.l + beta * (pl - sl), beta * pc, ph};
  const double u = std::clamp((beta - 0.5) / 0.5, 0.0, 1.0);
  const double w = u * u * (3 - 2 * u);
  // Where the printer's corner holds well under the sRGB corner's chroma (coated paper's blue), the blend
  // above aims the middle chromas beyond the printer's corner (up to 1.4 times it at 0.65 of the sRGB
  // corner's chroma) and falls back to it toward the corner: with the knee, chroma is colorimetric up to a
  // share of the printer's corner and rises steadily, flattening, to the corner itself. The generator
  // takes it for coated PHOTO tables. Plain paper's corners hold a fifth to a half of sRGB's, and there the
  // knee greyed the hues between two corners (azure, the blues beside magenta): between its corners sRGB's
  // own edge lies far inside the straight line from one to the other (about half of it at azure), so the
  // most saturated azure stood at 0.65 of that line and was aimed well under what the inks print, and an
  // aim at the inks' reach but at sRGB's lightness lies outside what they print there. Plain paper's PHOTO
  // tables at 360 dpi across take it near the corners alone (see kneeWeight).
  const double r = pc / sc;
  const double blended = v.c + w * (mapped.c - v.c);
  double chroma = blended;
  double l = v.l + w * (mapped.l - v.l);
  const double lambda = kneeWeight(i, t, r, l, pl);
  if (lambda > 0) {
    const double b0 = kKneeShare * r;
    double knee = v.c;
    if (beta > b0) {
      const double x = std::min(1.0, (beta - b0) / (1 - b0)), k = (1 - b0) / (r - b0);
      knee = sc * (b0 + (r - b0) * (1 - std::pow(1 - x, k)));
    }
    chroma = blended + lambda * (knee - blended);
    // Near the corners the lightness goes toward the corner's by the share of the chroma the knee takes: at
    // the blend's lightness a lower chroma drew the prints lighter (the purplish blue 2.4 L*, the light tints
    // of blue paler), where the inks print the most chroma near the corner's lightness.
    if (knee_ == ChromaKnee::ScantCorners && blended > 0) l += (blended - chroma) / blended * (pl - l);
  }
  return toLab({l, chroma, std::fmod(v.h + w * shortest(v.h, mapped.h) + 360, 360)});
}

// Near the corners alone the knee fades with hue to none midway between two corners, so that the hues
// between them keep the blend's aims: over the whole of plain paper's hues it greyed azure and the blues
// beside magenta, where sRGB's own edge lies far inside the straight line between its corners' chromas that
// the knee is measured against (about half of it at azure). It fades with lightness too, to none at the
// darkest neutral: below the corner the inks' chroma closes toward that neutral, and lower aims there
// printed the first half of the black-to-blue ramp grey.
double GamutMap::kneeWeight(int i, double t, double r, double l, double pl) const {
  if (knee_ == ChromaKnee::EveryHue) return r < kKneeUntil ? smooth((kKneeUntil - r) / (kKneeUntil - kKneeFull)) : 0.0;
  if (knee_ != ChromaKnee::ScantCorners) return 0;
  auto corner = [this](int k) {
    const std::size_t at = std::size_t(k % 6);
    return smooth((kScantUntil - dst_[at].c / src_[at].c) / (kScantUntil - kScantFull));
  };
  const double light = pl > darkest_ ? smooth((l - darkest_) / (pl - darkest_)) : 1.0;
  return kScantWeight * light * (corner(i) * smooth(1 - 2 * t) + corner(i + 1) * smooth(2 * t - 1));
}

Aim::Aim(const AimFigures& f)
    : knee_(f.darkest), map_(f.source, f.printer, f.chromaKnee, f.darkest), levels_(f.clipLevels) {
  if (f.clipShifts.empty()) return;
  const std::size_t n = levels_.size();
  shifts_.assign(n * n * n, Lab{0, 0, 0});
  for (const ClipShift& c : f.clipShifts) shifts_.at(std::size_t(c.node)) = c.shift;
}

Lab Aim::operator()(const Lab& colorimetric, const std::array<double, 3>& rgb) const {
  Lab aim = (*this)(colorimetric);
  if (shifts_.empty()) return aim;
  const std::size_t n = levels_.size();
  // Per channel the cell's lower node and the way across it.
  std::size_t lo[3];
  double t[3];
  for (int c = 0; c < 3; ++c) {
    std::size_t i = 0;
    while (i + 2 < n && levels_[i + 1] <= rgb[std::size_t(c)]) ++i;
    lo[c] = i;
    const double span = levels_[i + 1] - levels_[i];
    t[c] = span > 0 ? std::clamp((rgb[std::size_t(c)] - levels_[i]) / span, 0.0, 1.0) : 0.0;
  }
  // The tetrahedron of the cell the fractions' order picks (ties to red, then green, then blue): from the
  // lower node up one channel at a time, largest fraction first.
  int order[3] = {0, 1, 2};
  std::stable_sort(order, order + 3, [&t](int p, int q) { return t[p] > t[q]; });
  std::size_t node[3] = {lo[0], lo[1], lo[2]};
  auto add = [&](double w) {
    const Lab& s = shifts_[(node[0] * n + node[1]) * n + node[2]];
    aim.l += w * s.l, aim.a += w * s.a, aim.b += w * s.b;
  };
  add(1 - t[order[0]]);
  for (int k = 0; k < 3; ++k) {
    ++node[order[k]];
    add(t[order[k]] - (k < 2 ? t[order[k + 1]] : 0.0));
  }
  return aim;
}

HueSector SectorOf(const Cusps& corners, double h) {
  for (int i = 0; i < 6; ++i) {
    const double span = forward(corners[std::size_t(i)].h, corners[std::size_t((i + 1) % 6)].h);
    const double at = forward(corners[std::size_t(i)].h, h);
    if (at <= span) return {i, at / span};
  }
  return {0, 0};
}

std::string AimLine(int table, const AimFigures& f) {
  std::string line = std::to_string(table);
  char number[40];
  auto put = [&](double v) {
    std::snprintf(number, sizeof number, " %.17g", v);
    line += number;
  };
  put(f.darkest);
  for (const Cusps* c : {&f.source, &f.printer})
    for (const LCh& v : *c) put(v.l), put(v.c), put(v.h);
  line += " " + std::to_string(int(f.chromaKnee));
  // A table that clips its aims goes on with its node levels and its clipped nodes.
  if (!f.clipLevels.empty()) {
    line += " " + std::to_string(f.clipLevels.size());
    for (double v : f.clipLevels) put(v);
    line += " " + std::to_string(f.clipShifts.size());
    for (const ClipShift& c : f.clipShifts) {
      line += " " + std::to_string(c.node);
      put(c.shift.l), put(c.shift.a), put(c.shift.b);
    }
  }
  return line;
}

bool ParseAimLine(const std::string& line, int& table, AimFigures& f) {
  std::istringstream in(line);
  in >> table >> f.darkest;
  for (Cusps* c : {&f.source, &f.printer})
    for (LCh& v : *c) in >> v.l >> v.c >> v.h;
  int knee = -1;
  in >> knee;
  if (!in || knee < 0 || knee > int(ChromaKnee::ScantCorners)) return false;
  f.chromaKnee = ChromaKnee(knee);
  f.clipLevels.clear(), f.clipShifts.clear();
  std::size_t levels = 0, shifts = 0;
  if (in >> levels) {
    f.clipLevels.resize(levels);
    for (double& v : f.clipLevels) in >> v;
    in >> shifts;
    for (std::size_t i = 0; in && i < shifts; ++i) {
      ClipShift c{};
      in >> c.node >> c.shift.l >> c.shift.a >> c.shift.b;
      if (c.node < 0 || std::size_t(c.node) >= levels * levels * levels) return false;
      f.clipShifts.push_back(c);
    }
    if (!in || levels < 2) return false;
  } else {
    in.clear();
  }
  std::string rest;
  return !(in >> rest);
}

}  // namespace colourgen
