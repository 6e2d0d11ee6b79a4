#include "inverted_tables.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "aim.h"
#include "black_shade.h"
#include "characterisation.h"
#include "clip.h"
#include "grey_pass.h"
#include "halftone_model.h"
#include "inversion.h"
#include "lut_format.h"
#include "node_black.h"
#include "patch_printer.h"
#include "relax.h"
#include "solve_state.h"

namespace colourgen {
namespace {

using printsim::Demand;
using colourmodel::Lab;

// Levels each ink is characterised at: the dot-size tables make level / 255 the paper area covered, which
// in Yule-Nielsen space is close to linear, so a few nodes carry the interpolation. Black's lists name the
// levels black is printed at, each a few levels clear of every colour ink's staggered node (see
// Characterisation).
const std::vector<uint8_t> kCharacterisationLevels = {0, 64, 128, 192, 255};
const std::vector<uint8_t> kCharacterisationBlack = {0, 73, 137, 201, 255};
// Black where the shade of a dark grey bends between 192 and full black, so that interpolation there
// misses the print: at 360 dpi across, whose large dots overlap the colour inks' most (by about 4 L*),
// and through a model's own engine (plugin_i's darkest grey nodes came out with almost no colour ink
// between neighbours carrying much). A few more black levels near the top carry it.
const std::vector<uint8_t> kCharacterisationBlackFine = {0, 73, 137, 201, 225, 245, 255};
// A dot-size table that keeps its own dot shares (not fitted to the model) covers the paper far from
// level / 255: on plain paper its dots cover most of it by a third of the way up, so black at level 87
// already prints L* 48 and level 171 L* 35. Interpolating that between the nodes above misses prints by
// 10 L* and more; these families are characterised at nodes dense where the coverage bends.
const std::vector<uint8_t> kCharacterisationUnfitted = {0, 32, 64, 96, 128, 176, 255};
const std::vector<uint8_t> kCharacterisationUnfittedBlack = {0, 25, 41, 57, 73, 105, 137, 185, 225, 255};
// Plain paper at 360 x 720: the dots cover the paper fully some levels below the top (about 236; its
// dot-size table keeps the ink past that in a band below the top, for fine paper at 360 x 360), and the
// dozen levels below that carry about 5 L* of cyan and magenta and 8 b* of yellow. Interpolated across
// from 192, that steep part is missed by up to 3 L* and 5 b*: the solver puts a primary's ink anywhere
// from about 236 up, expecting an even change, and the print steps where it crosses the knee (a
// hard-edged patch of full magenta in a hue sweep). Nodes close together at the top carry it. At
// 360 x 360 the coverage rises evenly to the top; the same nodes serve it.
const std::vector<uint8_t> kCharacterisationPlainTop = {0, 64, 128, 192, 224, 232, 240, 255};
// Black there (at 360 x 720) holds L* 41 up to level 227 and falls to 34 by 235, flat after: nodes across
// that bend (interpolated from 225 to 245 it was missed by up to 4 L* at 233), none where a colour ink's
// node prints.
const std::vector<uint8_t> kCharacterisationPlainTopBlack = {0, 73, 137, 201, 226, 228, 231, 233, 236, 245, 255};

// A dot-size table fitted at 360 x 720 printed at 360 x 360 (fine paper): half as many dots of the same
// size cover about half the paper up to level 160, and the rest over the levels above, most of it between
// 224 and 240 (cyan L* 76 at 224, 63 at 240). Nodes dense there carry it.
const std::vector<uint8_t> kCharacterisationOffGrid = {0, 96, 160, 192, 224, 232, 240, 255};

// Black in that family prints L* 57 at level 226, falls to 41 by 234 and to 34 by 244, and no further:
// nodes a few levels apart across that bend (interpolated from 217 to 233 it was missed by up to 6.7),
// none where a colour ink's node prints (the two would lie dot on dot).
const std::vector<uint8_t> kCharacterisationOffGridBlack = {0,   105, 169, 201, 217, 222, 226,
                                                             228, 231, 234, 237, 241, 245, 255};

// Whether a fitted dot-size table prints on the grid, paper and engine it is fitted to.
bool FittedAt(const htgen::DotFit& fit, const PrintFamily& print) {
  return fit.hRes == print.hRes && fit.vRes == print.vRes && fit.media == print.media && fit.engine == print.engine;
}

// A dot-size table fitted to the model but printed on another grid, paper or engine than its fit.
bool OffGrid(const htgen::DotFit& fit, const PrintFamily& print) { return fit.hRes != 0 && !FittedAt(fit, print); }

// sRGB (8 bits a channel) to CIELAB D50, relative to the media white: sRGB white is L* 100.
std::vector<Lab> SrgbToLab(const std::vector<std::array<double, 3>>& rgb) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM t = srgb && lab ? cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                                     INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE)
                                : nullptr;
  if (srgb) cmsCloseProfile(srgb);
  if (lab) cmsCloseProfile(lab);
  if (!t) throw std::runtime_error("LittleCMS cannot make the sRGB to CIELAB transform");
  std::vector<double> in, out(3 * rgb.size());
  for (const auto& v : rgb)
    for (double c : v) in.push_back(c / 255);
  cmsDoTransform(t, in.data(), out.data(), cmsUInt32Number(rgb.size()));
  cmsDeleteTransform(t);
  std::vector<Lab> labs;
  for (std::size_t i = 0; i < rgb.size(); ++i) labs.push_back({out[3 * i], out[3 * i + 1], out[3 * i + 2]});
  return labs;
}

// Below this limit the dark warm nodes are solved for their print (see kWarmShadowPasses, relax.cpp).
constexpr double kWarmShadowLimitBelow = 2.7;
// Under super fine paper's lower limit the dark reds (magenta and yellow near full) and greens (cyan and
// yellow) hold a third ink that rises back as black falls away along the lighter nodes, before either ink
// reaches kRegulFull's start: the near-full ramp there also rises with the lesser of yellow and the larger
// of cyan and magenta, from this share (at 720 dpi across; at 360 from the second, see kRegulBlackFromTight).
// Purples and blues (cyan and magenta) keep to their aims: read on any two inks it pulled the purple 0.1
// further off.
constexpr double kRegulYellowPairFrom[2] = {0.6, 0.5};
// Under that limit the colour inks reach a dark warm colour's chroma only under about 0.7 of black or
// none (dark skin: 0.69-0.75, and 0.62-0.69 a node lighter); the shadow's black, at a near-grey's share up
// to chroma kColourfulChroma, gave its nodes 0.77-0.80 and the relaxation made up their chroma with cyan
// from their neighbours. They give it up from a lower chroma.
constexpr double kTightColourfulChroma = 40;
// Plain paper's limit alone (1.5; fine paper's is 2.0): held so, fine paper's 360 x 360 tables printed the
// chart's worst patch further off (plugin_e on aim 20.56 -> 21.00, plugin_a's checker 30.03 -> 30.22),
// though their on-aim means fell by 1. plugin_h's at 360 x 720 printed the chart closer held (on aim mean
// 4.57 -> 3.73, max 15.6 -> 14.0), but the hue sweep showed a step above the magentas and a notch in the
// reds where held nodes met relaxed ones; relaxed alone it is smooth.
constexpr double kPlainHoldBelow = 1.75;
// Plain paper at 360 dpi across through the framework's engine, on a dot-size table fitted to the model:
// the dots cover the paper some levels below full ink, and the shadow black prints dark and warm.
bool PlainAt360Across(const htgen::DotFit& fit) {
  return fit.hRes == 360 && fit.media == colourmodel::Media::Uncoated && !fit.engine;
}

uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Every node solved for its aim under its black, each started from its solved neighbour; the inks its face
// keeps off stay off.
// With `nearestLanding` (plain paper's PHOTO tables) a light node off the grey axis whose solve misses its
// aim is solved from its other solved neighbours as well, and keeps the nearest landing. Started from the
// one neighbour alone the solver carries that neighbour's mix along its line into aims it no longer suits:
// on plugin_i's 1440 x 720 table the light greens' yellow-heavy mixes ran on into the bluish greens
// ((108,201,165) landed at cyan 118, yellow 217, 24 off its aim, where its other neighbour's mix lands
// 10.5 off), such jumps cut the trust of every node around them, and relaxed toward them the bluish
// green's nodes took 4 to 6 levels more cyan and 7 to 10 more yellow (the chart's bluish green printed 6.0
// off its aim, now 4.9). Light: aims at least kPlainClipAbove[1] L* above the printer's cusp at their hue,
// those plain paper's clip leaves alone; the darker ones keep their line's mix, for the nearest landing of
// a dark cyan out of reach is a lighter, greener one (taken there too, the 1440 x 720 hue sweep showed a
// lighter teal notch below its cyan corner). At 360 dpi across the relaxation draws no node toward its own
// solution, but it starts from these landings and holds the out-of-reach ones at what they print, and no
// aim is clipped: there the nodes between the clip's bounds (kPlainClipAbove) are solved so too. Out of
// reach on plain paper at 360 across, much of a landing's ink prints nothing more ((68.5,183,88) lands 12.4
// off its aim from each of its three neighbours' mixes, at yellow 183 to 255), and the line's surplus ran
// on into the bluish green's nodes ((88,183,165) at cyan 131, yellow 238, 25 off its aim, where its other
// neighbours' mixes land 4.7 off): of the landings within kClipReached of the nearest these nodes keep
// the one with the least colour ink. The chart's bluish green prints 6.1 off its aim on plugin_i's
// 360 x 720 table (9.6 before either, 8.0 with the light nodes alone), 7.3 L* dark rather than 8.6.
void FirstSolve(SolveState& state, const Cusps& printer) {
  const printsim::Inverter& inverter = state.inverter;
  const std::vector<double>& black = state.black;
  const std::vector<Lab>& aimAt = state.aimAt;
  std::vector<Demand>& solved = state.solved;
  std::vector<unsigned>& fixedInks = state.fixedInks;
  for (int x = 0; x < kNodes; ++x)
    for (int y = 0; y < kNodes; ++y)
      for (int z = 0; z < kNodes; ++z) {
        const std::size_t at = index(x, y, z);
        const double c = 1 - state.input(x) / 255.0, m = 1 - state.input(y) / 255.0, ye = 1 - state.input(z) / 255.0;
        const unsigned fixed = state.fixedOf(x, y, z);
        // A start for this node from a neighbour's inks: its own black, the inks its face keeps off off.
        auto startFrom = [&](Demand start) {
          start[colourmodel::kBlack] = black[at];
          for (int i = 0; i < 3; ++i)
            if (fixed >> i & 1) start[std::size_t(i)] = 0;
          return start;
        };
        const Lab aim = aimAt[at];
        Demand d = fixed == 7 ? Demand{}
                              : inverter.solve(aim, startFrom(z > 0   ? solved[at - 1]
                                                              : y > 0 ? solved[at - kNodes]
                                                              : x > 0 ? solved[at - std::size_t(kNodes) * kNodes]
                                                                      : Demand{c, m, ye, 0}),
                                               fixed);
        if (state.options.nearestLanding && fixed != 7 && !(x == y && y == z)) {
          auto miss = [&](const Demand& e) {
            const Lab got = state.printed.lab(e);
            return std::hypot(got.l - aim.l, got.a - aim.a, got.b - aim.b);
          };
          const LCh v = toLCh(aim);
          const double above = v.l - AtCorners(printer, v.h, &LCh::l);
          // Between the clip's bounds, solved so where no aim is clipped (360 dpi across).
          const bool midLight = above < kPlainClipAbove[1];
          if (above >= kPlainClipAbove[state.options.trustSolutions ? 1 : 0] && miss(d) >= kClipReached) {
            // The neighbours solved before it, but the one it started from (the first of z, y, x there is).
            const std::size_t alongY = y > 0 && z > 0 ? at - kNodes : at;
            const std::size_t alongX = x > 0 && (y > 0 || z > 0) ? at - std::size_t(kNodes) * kNodes : at;
            std::array<std::pair<Demand, double>, 3> landings{{{d, miss(d)}}};
            std::size_t n = 1;
            for (const std::size_t from : {alongY, alongX}) {
              if (from == at) continue;
              const Demand e = inverter.solve(aim, startFrom(solved[from]), fixed);
              landings[n++] = {e, miss(e)};
            }
            auto colourInk = [](const Demand& e) { return e[0] + e[1] + e[2]; };
            std::size_t kept = 0;  // the first nearest landing
            for (std::size_t i = 1; i < n; ++i)
              if (landings[i].second < landings[kept].second) kept = i;
            if (midLight) {
              // Between the clip's bounds the first leanest of those within kClipReached of it.
              const double within = landings[kept].second + kClipReached;
              std::size_t leanest = n;
              for (std::size_t i = 0; i < n; ++i)
                if (landings[i].second < within && (leanest == n || colourInk(landings[i].first) < colourInk(landings[leanest].first)))
                  leanest = i;
              kept = leanest;
            }
            d = landings[kept].first;
          }
        }
        solved[at] = d;
        fixedInks[at] = fixed;
      }
}

// The cube's corners as inputs, red to magenta: the cusps and the solids follow their order.
const std::array<std::array<double, 3>, 6> kCorners = {
    {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}}};

// The aims of a solve, with each node's aimAt and the chart's figures.
Aims MakeAims(SolveState& state, double darkestL, AimFigures& aimFigures) {
  const printsim::Characterisation& printed = state.printed;
  const double totalInk = state.options.totalInk;
  const bool base = state.options.base, uncoated = state.options.uncoated;
  auto input = [&state](int node) { return state.input(node); };
  const LightnessKnee knee(darkestL);
  std::vector<std::array<double, 3>> rgb;
  for (int x = 0; x < kNodes; ++x)
    for (int y = 0; y < kNodes; ++y)
      for (int z = 0; z < kNodes; ++z) rgb.push_back({input(x), input(y), input(z)});
  rgb.insert(rgb.end(), kCorners.begin(), kCorners.end());
  std::vector<Lab> lab = SrgbToLab(rgb);
  for (Lab& v : lab) v.l = knee(v.l);
  const double s = std::min(1.0, totalInk / 2);
  const std::array<Demand, 6> solids = {
      {{0, s, s, 0}, {0, 0, 1, 0}, {s, 0, s, 0}, {1, 0, 0, 0}, {s, s, 0, 0}, {0, 1, 0, 0}}};
  Cusps source, printer;
  for (int i = 0; i < 6; ++i) {
    source[std::size_t(i)] = toLCh(lab[lab.size() - 6 + std::size_t(i)]);
    printer[std::size_t(i)] = toLCh(printed.lab(solids[std::size_t(i)]));
  }
  // The chroma knee holds coated PHOTO tables' blues within the printer's corner; BASE tables keep the
  // blend (with the knee their blues printed lighter through the BASE rule's black), and plain paper too
  // (see GamutMap), but for its PHOTO tables at 360 dpi across near the corners it holds least of (blue):
  // there no aim is clipped, and the blend aimed the checker's blue at chroma 54.7 where the inks print 32
  // (plugin_i 360 x 360 on aim max 6.76 -> 4.88, 360 x 720 7.34 -> 5.99).
  const bool plainAt360 = state.options.holdColours && !state.options.trustSolutions;
  const ChromaKnee chromaKnee = !uncoated && !base ? ChromaKnee::EveryHue
                                : plainAt360      ? ChromaKnee::ScantCorners
                                                  : ChromaKnee::None;
  const GamutMap map(source, printer, chromaKnee, darkestL);
  aimFigures = {darkestL, source, printer, chromaKnee};
  // Where each node is solved toward: in plain paper's PHOTO tables the dark mapped aims the inks do not
  // reach under the node's black are clipped toward their reach there (see ClippedAim, clip.h), and the
  // chart reads the shift with the figures.
  const std::size_t nodeCount = std::size_t(kNodes) * kNodes * kNodes;
  std::vector<Lab>& aimAt = state.aimAt;
  aimAt.resize(nodeCount);
  for (std::size_t at = 0; at < nodeCount; ++at) aimAt[at] = map(lab[at]);
  return {std::move(lab), printer, solids, map};
}

NodeInks Solve(const printsim::Characterisation& printed, const SolveOptions& options, AimFigures& aimFigures) {
  const bool base = options.base, uncoated = options.uncoated;
  const bool coverageBlack = options.coverageBlack, spreadGreyCorrection = options.spreadGreyCorrection;
  const bool relaxByShade = options.relaxByShade;
  const PageTone& tone = options.tone;
  SolveState state(printed, options);
  const printsim::Inverter& inverter = state.inverter;
  const BlackShade shadow(printed, inverter, base, uncoated, coverageBlack, options.saturatedBlack);
  const double darkestL = shadow.darkestL;
  const Aims aimed = MakeAims(state, darkestL, aimFigures);
  const Cusps& printer = aimed.printer;
  const std::array<Demand, 6>& solids = aimed.solids;

  NodeInks out(std::size_t(kNodes) * kNodes * kNodes);
  std::vector<Demand>& solved = state.solved;
  const int limit = state.limit;
  // Where the tone keeps full and empty channels off the table's ends (lowered contrast), a full channel
  // reaches the table between the last two nodes and an empty one between the first two: the nodes from
  // highFace up print as the cube's face (the input's complementary ink and black off), those up to
  // lowFace as its far side where the corners are set.
  int &lowFace = state.lowFace, &highFace = state.highFace;
  while (kGridNodes[lowFace] < tone[0]) ++lowFace;
  while (kGridNodes[highFace] > tone[255]) --highFace;

  const BlackInputs blacks = ChooseBlack(state, shadow, aimed);

  if (options.holdColours && options.trustSolutions) ClipDarkAims(state, printer, aimFigures);

  FirstSolve(state, printer);

  GreyPass(state, aimed, out);

  SettleBlack(state, blacks, out);

  // Through a table that keeps its own dot shares (and on plain paper at 360 dpi across) the paper is
  // covered some levels below full ink, and the solver stops where the colour stops changing: the cube's
  // corners are set to the solids the gamut map takes them to, so that the primaries print their ink in
  // full.
  if (coverageBlack || relaxByShade)
    for (int i = 0; i < 6; ++i) {
      const auto& rgbCorner = kCorners[std::size_t(i)];
      for (int x = 0; x < kNodes; ++x)
        for (int y = 0; y < kNodes; ++y)
          for (int z = 0; z < kNodes; ++z) {
            const int p[3] = {x, y, z};
            bool in = true;
            for (int ch = 0; ch < 3; ++ch) in = in && (rgbCorner[std::size_t(ch)] > 0 ? p[ch] >= highFace : p[ch] <= lowFace);
            if (in) solved[index(x, y, z)] = solids[std::size_t(i)];
          }
    }

  RelaxInputs relax;
  if (relaxByShade) SetInkShades(printed, relax.shade);
  HoldWarmShadows(state, aimed, shadow, blacks, relax);
  // On coated media and plain paper the relaxation is screened: each node is also drawn toward its own
  // solution, by a weight that is large where that solution can be trusted and fades smoothly to nothing
  // where it cannot. Pure diffusion pulls every mid-tone toward its neighbours, so colours printed greyer
  // and lighter than their aims; but keeping trusted solutions outright left hard-edged patches where
  // kept nodes met relaxed ones. A solution is trusted where the colour inks meet the aim alone: little black
  // under it (where black carries the shade many mixes print nearly alike), room under the ink limit,
  // its print close to the aim (outside the gamut the reached colour depends on the start), and its colour
  // inks close to their neighbours' mean (a solver that jumped to another mix beside the cube's surface
  // showed as a teal spot below cyan in a hue sweep).
  std::vector<Demand>& exact = relax.exact;
  std::vector<double>& trust = relax.trust;
  if (options.trustSolutions || options.regularise) {
    exact = solved;
    trust.assign(solved.size(), 0.0);
  }
  if (options.trustSolutions) TrustSolutions(state, blacks.colourful, relax);
  RegularisedAims(state, blacks, relax);
  Relax(state, relax);

  if (spreadGreyCorrection) SpreadGreyCorrection(state, out);

  for (std::size_t at = 0; at < out.size(); ++at) {
    const std::size_t x = at / (kNodes * kNodes), y = at / kNodes % kNodes, z = at % kNodes;
    if (x == y && y == z && x + 1 < kNodes) continue;
    out[at] = ToBytes(solved[at], limit);
  }
  return out;
}

}  // namespace

std::array<uint8_t, kChannels> ToBytes(const Demand& d, int limit) {
  std::array<uint8_t, kChannels> v;
  for (int i = 0; i < kChannels; ++i) v[std::size_t(i)] = toByte(d[std::size_t(i)]);
  while (v[0] + v[1] + v[2] + v[3] > limit) {
    uint8_t* most = &*std::max_element(v.begin(), v.begin() + 3);
    if (*most == 0) break;
    --*most;
  }
  for (int i = 1; i < kChannels; ++i)
    for (int again = 0; again < kChannels; ++again)
      for (int j = 0; j < i; ++j)
        if (v[std::size_t(i)] == v[std::size_t(j)] && v[std::size_t(i)] > 1 && v[std::size_t(i)] < 255) --v[std::size_t(i)];
  return v;
}

InvertedTables::InvertedTables(const char* model) : model_(model) {
  const ModelTables* m = FindModel(model);
  pageGamma_ = m ? m->pageGamma : 0;
  if (const htgen::ModelTables* ht = htgen::FindModel(model)) shipped_ = std::make_unique<htgen::ShippedResources>(*ht);
}

InvertedTables::~InvertedTables() = default;

const htgen::DotTableSpec& InvertedTables::dots(int dotTable) const {
  const htgen::ModelTables* ht = htgen::FindModel(model_);
  if (!ht) throw std::runtime_error(std::string("no halftone description of ") + model_);
  for (const htgen::DotTableSpec& d : ht->dotTables)
    if (d.id == dotTable) return d;
  throw std::runtime_error("no dot-size table " + std::to_string(dotTable));
}

PrintFamily InvertedTables::printing(int dotTable, int table) const {
  const ModelTables* m = FindModel(model_);
  if (m)
    for (const PrintFamily& f : m->families)
      if (f.dotTable == dotTable && std::find(f.tables.begin(), f.tables.end(), table) != f.tables.end()) return f;
  const htgen::DotFit& fit = dots(dotTable).fit;
  if (fit.hRes != 0) return {dotTable, fit.hRes, fit.vRes, fit.media, fit.matrixId, fit.engine, 2};
  if (m)
    for (const PrintFamily& f : m->families)
      if (f.dotTable == dotTable && f.tables.empty()) return f;
  throw std::runtime_error("dot-size table " + std::to_string(dotTable) + " is not fitted to a grid and media");
}

printsim::EngineSetup InvertedTables::engineSetup(const PrintFamily& print, bool altCurve) const {
  const std::vector<uint8_t>* matrix = shipped_ ? shipped_->matrix(print.matrixId) : nullptr;
  if (!matrix) throw std::runtime_error("no threshold matrix " + std::to_string(print.matrixId));
  printsim::EngineSetup setup;
  setup.hRes = print.hRes;
  setup.vRes = print.vRes;
  setup.altCurve = altCurve;
  setup.engine = print.engine;
  setup.bitsPerDot = print.bitsPerDot;
  setup.matrix = *matrix;
  // The table the plug-in ships, whose fit printed through its own grid's matrix: off that grid it is not
  // the table this family's matrix would fit.
  setup.dotTable = shipped_->dotSizeTable(dots(print.dotTable));
  return setup;
}

const printsim::Characterisation& InvertedTables::family(const PrintFamily& print, bool altCurve) {
  const int dotTable = print.dotTable;
  auto& slot = families_[{dotTable, altCurve, print.hRes, print.vRes}];
  if (slot) return *slot;
  printsim::EngineSetup setup = engineSetup(print, altCurve);
  setup.colour = true;
  const bool fitted = dots(dotTable).fit.hRes != 0;
  const bool offGrid = OffGrid(dots(dotTable).fit, print);
  const bool plainTop = PlainAt360Across(dots(dotTable).fit);
  slot = std::make_unique<printsim::Characterisation>(
      setup, print.media,
      !fitted    ? kCharacterisationUnfitted
      : offGrid  ? kCharacterisationOffGrid
      : plainTop ? kCharacterisationPlainTop
                 : kCharacterisationLevels,
      !fitted                           ? kCharacterisationUnfittedBlack
      : offGrid                           ? kCharacterisationOffGridBlack
      : plainTop && print.vRes == 720     ? kCharacterisationPlainTopBlack
      : print.hRes == 360 || print.engine ? kCharacterisationBlackFine
                                          : kCharacterisationBlack);
  return *slot;
}

const NodeInks* InvertedTables::nodes(const TableSpec& table) { return &made(table).first; }

AimFigures InvertedTables::aim(const TableSpec& table) { return made(table).second; }

const printsim::Characterisation& InvertedTables::characterisation(const TableSpec& table) {
  const bool alt = table.trailer.kind == 3;
  const int dotTable = alt ? table.trailer.colour_dot_table : table.trailer.dot_table;
  return family(printing(dotTable, table.id), alt && table.trailer.colour_alt != 0);
}

// Plain paper's table through dot-size table 220 whose grey axis is the given one (see greyAxis).
constexpr int kGivenGreyAxisDots = 220;
constexpr int kGivenGreyAxisTable = 10;
// The plain-paper table whose grey pages print on a grid of their own, 480 x 240, through its dot-size
// table and threshold matrix (see greyAxis).
constexpr int kGreyGrid480Table = 60;
constexpr int kGreyGrid480Dots = 220;
constexpr int kGreyGrid480Matrix = 203;

// Grey pages print through the grey axis with black alone, through the table's own dot-size table and the
// mono kernels. The media's axis, drawn toward linear, printed their middle tones far too light on glossy
// paper (grey 128 at L* 72 against its aim of 53.6). Each node takes the black whose print reaches the
// lightness the table aims its grey input at. Black alone prints no neutral as dark as the colour inks
// under it (L* 17.5 against 12.9 on glossy paper): the shadows' aims are lifted by that shortfall at sRGB
// black, the lift easing out quadratically over three times it, so that the axis keeps every step of the
// shadows apart. Lifted from the darkest black alone by the aim's own knee, which reaches three times
// that lightness, the wedge printed its steps 32 to 96 up to 4.6 L* lighter than their aims.
// Plain and fine paper take the measured axis too: the given axis printed plugin_i's plain wedge 6.1 L*
// darker than its aims at 360 x 360 and plugin_a's 11.8 lighter at 720 x 720. Plain paper's table 10
// through dot-size table 220 keeps the given axis: plugin_a's is a given, and the tables made from the same
// line of its list (plugin_h's, plugin_e's and plugin_f's) print grey pages both at 360 x 360 and at
// 360 x 120 one bit a dot, which no one axis serves: measured at 360 x 360 (wedge 12.05 L* light on the
// given axis -> 0.52) it printed the 360 x 120 wedge 14.9 L* dark (6.7 on the given axis), every input up
// to 112 full black; an axis aiming the mean of both grids' lightness left both off (8.2 and 6.8).
std::vector<uint8_t> InvertedTables::greyAxis(const TableSpec& table) {
  if (table.kind != lutfmt::kKindPhoto) return {};
  const bool alt = table.trailer.kind == 3;
  const int dotTable = alt ? table.trailer.mono_dot_table : table.trailer.dot_table;
  const PrintFamily print = printing(dotTable, table.id);
  if (print.media == colourmodel::Media::Uncoated && dotTable == kGivenGreyAxisDots && table.id == kGivenGreyAxisTable)
    return {};
  const AimFigures figures = aim(table);
  printsim::EngineSetup setup = engineSetup(print, alt && table.trailer.mono_alt != 0);
  // Where plugin_i's colour pages print code 18 its grey pages print one bit a dot.
  if (setup.bitsPerDot == 18) setup.bitsPerDot = 1;
  // Plain paper's table 60 through dot-size table 220 prints grey pages alone, at 480 x 240 through matrix
  // 203: measured on its family's grid (360 x 360) the axis printed plugin_h's 480 x 240 wedge 10.6 L*
  // darker than its aims on average (the given axis 2.0, measured where it prints 0.25).
  int matrixId = print.matrixId;
  if (print.media == colourmodel::Media::Uncoated && dotTable == kGreyGrid480Dots && table.id == kGreyGrid480Table) {
    setup.hRes = 480;
    setup.vRes = 240;
    matrixId = kGreyGrid480Matrix;
    const std::vector<uint8_t>* matrix = shipped_->matrix(matrixId);
    if (!matrix) throw std::runtime_error("no threshold matrix " + std::to_string(matrixId));
    setup.matrix = *matrix;
  }
  // Lightness of every black level, held from rising as black grows (the print's own grain); printed once
  // for the tables that share a family's mono pages.
  const auto key = std::make_tuple(dotTable, setup.altCurve, setup.hRes, setup.vRes, setup.bitsPerDot, matrixId,
                                   reinterpret_cast<std::uintptr_t>(print.engine), int(print.media));
  const auto [slot, fresh] = blackLight_.try_emplace(key);
  std::array<double, 256>& light = slot->second;
  if (fresh) {
    const printsim::PatchPrinter printer(setup);
    const colourmodel::Model model(print.media);
    for (int k = 0; k < 256; ++k) {
      const uint8_t levels[colourmodel::kInkCount] = {0, 0, 0, uint8_t(k)};
      light[std::size_t(k)] = model.lab(model.patch(printer.print(levels, 96, 64).page())).l;
      if (k > 0) light[std::size_t(k)] = std::min(light[std::size_t(k)], light[std::size_t(k - 1)]);
    }
  }
  const Aim aimOf(figures);
  const double shortfall = std::max(0.0, light[255] - figures.darkest), span = 3 * shortfall;
  auto lifted = [&](double l) {
    const double t = span > 0 ? std::clamp(1 - (l - figures.darkest) / span, 0.0, 1.0) : 0;
    return l + shortfall * t * t;
  };
  const PageTone tone = PageToneOf(pageGamma_, 0);
  std::vector<std::array<double, 3>> greys;
  for (int i = 0; i < kNodes; ++i) {
    const double u = PageInputOf(tone, kGridNodes[i]);
    greys.push_back({u, u, u});
  }
  const std::vector<Lab> labs = SrgbToLab(greys);
  std::vector<uint8_t> axis(kNodes);
  for (int i = 0; i < kNodes; ++i) {
    const double want = lifted(aimOf(labs[std::size_t(i)]).l);
    int k = 1;
    while (k < 255 && light[std::size_t(k)] > want) ++k;
    const double above = light[std::size_t(k - 1)], below = light[std::size_t(k)];
    const double level = above > below ? k - std::clamp((want - below) / (above - below), 0.0, 1.0) : k;
    axis[std::size_t(i)] = i == 0 ? 255 : i + 1 == kNodes ? 0 : uint8_t(std::lround(level));
    if (i > 0) axis[std::size_t(i)] = std::min<int>(axis[std::size_t(i)], axis[std::size_t(i - 1)] - 1);
  }
  return axis;
}

std::pair<const NodeInks&, const AimFigures&> InvertedTables::made(const TableSpec& table) {
  const bool alt = table.trailer.kind == 3;
  const int dotTable = alt ? table.trailer.colour_dot_table : table.trailer.dot_table;
  const bool altCurve = alt && table.trailer.colour_alt != 0;
  const bool base = table.kind != '1';
  const int limit = static_cast<int>(std::floor(table.ink.total_ink * 255 + 1e-9));
  const PrintFamily print = printing(dotTable, table.id);
  const auto key = std::make_tuple(dotTable, altCurve, print.hRes, print.vRes, limit, base, table.contrast);
  const auto found = tables_.find(key);
  if (found != tables_.end()) return {found->second, aims_.at(key)};
  const printsim::Characterisation& printed = family(print, altCurve);
  const htgen::DotFit& fit = dots(dotTable).fit;
  SolveOptions options;
  options.totalInk = table.ink.total_ink;
  options.base = base;
  options.uncoated = printed.model().media() == colourmodel::Media::Uncoated;
  options.tone = PageToneOf(pageGamma_, table.contrast);
  options.floorGreyBlack = print.hRes == 360;
  // Off the grid it is fitted to, a dot-size table covers the paper far from level / 255 as well.
  options.coverageBlack = !FittedAt(fit, print);
  // Plain paper at 360 dpi across, through the framework's engine: there the shadow black leaves the dark
  // grey nodes darker than their aim and warm (black ink alone prints dark and warm there), and only a
  // grey that gives black back prints neutral at its lightness.
  options.settleGreyBlack = PlainAt360Across(fit);
  options.spreadGreyCorrection = options.settleGreyBlack && print.vRes == 360;
  // Coated media through a model's own engine: there the darkest grey nodes but the corner took nearly
  // full black and little colour ink between neighbours carrying much (see Solve).
  options.evenShadowBlack = fit.engine && fit.media == colourmodel::Media::Coated;
  options.relaxByShade = options.settleGreyBlack;
  // Coated media; under super fine paper's lower limit the trust fades where two colour inks are near
  // full: its dark reds, trusted there, roughened (cyan rising where black falls away). Relaxed alone its
  // light and middle tones printed greyer and lighter than their aims (super fine on aim 3.0 -> 1.8).
  // Plain paper from 720 dpi across: at 360 the solutions of a coarse dot are rough, and trusted they
  // step steeply between neighbours.
  options.trustSolutions = !options.uncoated || print.hRes >= 720;
  options.fadeTwoFull = !options.uncoated && options.totalInk < 2.5;
  // PHOTO tables on coated media, super fine paper's among them (whose tables, relaxed alone, printed its
  // dark colours far off). BASE tables on coated media whose limit leaves room too, gated by the black a
  // node holds over their rule's and by its solution's miss (see Solve). Plain paper's PHOTO tables, their
  // colourful nodes whatever their black (see kPlainHoldChroma); fine paper's at 360 dpi across, where the
  // tables otherwise relax alone (from 720 across their screened step already holds the aims the step
  // could, and it printed their darkest colours further off).
  options.holdColours = options.uncoated && !base && options.totalInk < kPlainHoldBelow;
  options.regularise = options.uncoated ? !base && (!options.trustSolutions || options.holdColours) : !base || options.totalInk >= 2.5;
  options.capByLightestGrey = OffGrid(fit, print);
  // There one black level moves a mid grey by one or two L* (black's coverage is steep near level 228),
  // and with black held the colour inks may reach no bytes that print neutral at the node's lightness.
  options.greyBlackStep = OffGrid(fit, print);
  options.scanGreyBlack = OffGrid(fit, print);
  options.spreadGreyCyanOnly = OffGrid(fit, print);
  if (!options.uncoated && !base && !print.engine) {
    if (options.totalInk >= kRegulRoomyLimit && print.hRes >= 360)
      options.regulBlackFrom = print.hRes >= 720 ? kRegulBlackFromRoomy[0] : kRegulBlackFromRoomy[1];
    else if (print.hRes >= 360) {
      options.regulBlackFrom = kRegulBlackFromTight[print.hRes >= 720 ? 0 : 1];
      options.regulYellowPairFrom = kRegulYellowPairFrom[print.hRes >= 720 ? 0 : 1];
      options.colourfulChroma = kTightColourfulChroma;
    }
  }
  // Plain paper at 360 x 360 through the model's own engine under a page tone: the tone's resampling and
  // the engine's look-up move a light grey by up to a b* from its nodes' own print (a level of light ink
  // lost or gained), so the grey nodes are measured on the page.
  options.pagePathGrey = print.hRes == 360 && print.vRes == 360 && print.engine && options.uncoated && !IsIdentity(options.tone);
  options.saturatedBlack = print.hRes == 1440 && print.engine && print.media == colourmodel::Media::Uncoated;
  // The 1440 dpi plain family too, its black fade read against full black as elsewhere: read against the
  // level where its black saturates, it gave the same tables.
  options.trustColourful = options.uncoated && !base && options.trustSolutions;
  options.nearestLanding = options.holdColours;
  // PHOTO tables on coated media at 360 x 720 through the framework's engine (see kFilterSwitchCast). The
  // BASE tables' grey wedge strays less there (glossy paper's chart: cast 0.85), and their greys moved so
  // left the near-greys printing the chart a little further off (in gamut mean 4.59 -> 4.67).
  options.greysAcrossFilterSwitch = !options.uncoated && !base && !print.engine && print.vRes == 2 * print.hRes && FittedAt(fit, print);
  // Glossy, matte and super fine paper's PHOTO tables at 720 x 720 through the framework's engine: see
  // kWarmShadowPasses. Super fine paper's dark warm nodes, given only the nearest black that reaches their
  // aim in the model (kLiftFallTight), printed dark skin 5.8 off its aim (4.9 so). Film's higher limit,
  // which no chart row measures, is left as it was.
  options.printedWarmShadows = !options.uncoated && !base && !print.engine && print.hRes == 720 && print.vRes == 720 &&
                               options.totalInk < kWarmShadowLimitBelow;
  const NodeInks& nodes = tables_[key] = Solve(printed, options, aims_[key]);
  return {nodes, aims_[key]};
}

}  // namespace colourgen
