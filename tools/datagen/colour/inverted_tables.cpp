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
#include "patch_printer.h"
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

// 0 up to `from`, 1 from `to`, rising smoothly between (a smoothstep): blends between a table's rules
// leave no edge where one takes over.
double Rise(double v, double from, double to) {
  const double t = std::clamp((v - from) / (to - from), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// What the printer's corners hold at hue `h` (`of`: their lightness or chroma), between the two corners it
// lies between.
double AtCorners(const Cusps& corners, double h, double LCh::*of) {
  const HueSector s = SectorOf(corners, h);
  return corners[std::size_t(s.i)].*of + s.t * (corners[std::size_t(s.i + 1) % corners.size()].*of - corners[std::size_t(s.i)].*of);
}
double CornerChroma(const Cusps& corners, double h) { return AtCorners(corners, h, &LCh::c); }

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

// Black by the table's rule, from the grey component of the input (the least of the three complements):
// nothing up to a start, then rising to full black at sRGB black. PHOTO tables start late, so that light
// and middle tones print with colour inks alone; BASE tables earlier. Plain paper takes so little ink
// that its darker tones need black sooner.
double BlackRule(double grey, bool base, bool uncoated) {
  const double start = base ? (uncoated ? 0.20 : 0.25) : (uncoated ? 0.40 : 0.55);
  const double power = base ? 1.1 : 1.5;
  const double t = std::clamp((grey - start) / (1 - start), 0.0, 1.0);
  return std::pow(t, power);
}

// The same for a colour the colour inks print deeper than their darkest neutral (purples, blues) in the
// tables whose solutions the relaxation trusts: a node with little black keeps its own solution there, while
// under the near-grey share of the shadow's black (0.3 to 0.7 of full) the colour inks cannot reach a dark
// purple's or blue's chroma and the node prints greyer and lighter. They take over by the time the colour
// inks reach a full L* deeper than the neutral. Browns and greens reach no deeper and keep the grey's range:
// given less, they fall to the black their lighter grey nodes hold, under which the colour inks print them
// lighter than their aims.
constexpr double kDeepGreyChroma = 4, kDeepColourfulChroma = 24, kDeepFull = 1;
// Black never grows as an input lightens, but where the colour inks print a colour deeper than their
// darkest neutral it may fall a little below its lighter neighbours' on a grid line: held to the black of
// the near-grey nodes lighter along its lines, a dark purple or blue printed greyer and lighter than its
// aim (glossy 720 x 720: purple's nodes held 0.52 of full black where their aim is reached up to 0.40).
// By how many levels: a table line's black may rise by 12 in all, and the shipped bytes add a level or
// two (at 11 a dark teal line rose by 13). From what depth (L* below the neutral, see deeperAt): the grey
// axis reaches none, browns and greens under 0.9, and their aims the colour inks reach only under little
// black or much. Under a tighter ink limit (super fine paper) only cool colours fall, by how far their aim's
// b* lies below 0 (there the relaxation drew dark skin off its aim), and from some L* above the paper's
// darkest: the first nodes of the black-to-blue ramp, falling at once, printed a lighter step beside black.
// Held there, purple's nodes reach their aims under black up to 0.4 of full but held 0.64; they fall 11
// levels (at 12 a line's black rose by 13).
// At 360 dpi across, under the roomier limits, too: there purples and blues keep the grey's share of the
// shadow's black, and their nodes are held as well by a near-grey lighter on their lines (glossy 360 x 720:
// purple's main node solves its aim under 0.38 of full black and was raised to 0.58).
constexpr double kBlackFall = 10.0 / 255, kBlackFallDeep[2] = {1.5, 3}, kBlackFallLimit = 2.5;
constexpr double kBlackFallTight = 11.0 / 255, kBlackFallTightCool[2] = {0, 10}, kBlackFallTightAbove[2] = {3, 9};
// Under the roomier limits a cool node beside the axis whose colour inks reach deeper than a neutral (the
// near-grey (93,110,110) of purple's lines among them) is held below its lightest input's grey node and
// falls that far below its lighter neighbours: at 720 x 720 the colour inks under black between 0.3 and 0.7
// print no neutral darker than L* 40-43, so the grey axis keeps 0.5 of black at grey 110 and purple
// inherited it (0.46; it reaches its aim under 0.40). Glossy and matte paper's 720 x 720 tables (see
// kWarmShadowPasses) let it fall a level further than the rest: purple's main node 111 -> 110 and the
// relaxation around it give the chart's purple 2.85 -> 2.67 off its 1440 x 720 print, foliage 1.99 -> 1.70.
// At 9 levels plugin_a's glossy table stepped steeply 61 times against the 55 its smoothness check allows
// (at 10, 62): from 106 down purple's node stands a steep black step below (93,62,93), which holds 182
// under grey 93. At 360 dpi across as well: there purple's main node (93,62,110) asks
// 0.39 of full black and reaches its aim up to 0.39; held by its near-greys at grey 110's 0.51 it took
// 0.47, and their fall lets it down to 0.44. There the fall comes in with the black of the near-grey's grey
// node (shares of full): in the shadow, not in the middle tones, where it lowered the dark cyans' black by
// 11 levels below grey 144's 0.11 and the chart's cyan printed a b* bluer.
constexpr double kCoolNearGreyFall = 7.0 / 255, kCoolNearGreyFallPrinted = 8.0 / 255, kCoolNearGreyFallShadow[2] = {0.15, 0.35};
// Under super fine paper's limit the cool near-greys fall too, as far as they are capped (see
// kNearGreyCapTightCool), but only those of the grey nodes from input 93 to 162: purple's near-grey
// (93,110,110), held at grey 110's 159, held its main node at 148 (a line's black may rise by 12), where
// its aim is reached up to 102. Falling 10 levels, the chart's purple prints 4.93 -> 4.69 off its colour
// (on aim 5.16 -> 4.93). At 11 levels 4.49 (on aim 4.75), but super fine's table on plugin_e, f and h
// stepped steeply 56 times against the 55 allowed. Falling below every grey node it stepped steeply 14
// times more (68 on plugin_a), in the colour inks of the dark near-greys below grey 93.
constexpr double kCoolNearGreyFallTight = 10.0 / 255;
constexpr int kCoolNearGreyTightNodes[2] = {7, 11};
// Under the same limits a warm node's shadow black can fall where its colour inks reach no colour of its
// aim's (glossy 720 x 720: dark skin's cell (127, 77-93, 62-77) under 0.58 of black missed its aims by
// 1-2.5, reached under 0.62; (110,93,77) under 0.65 by 2.6, reached under 0.71): such a node takes the
// least more black, up to kLiftMost, under which they do (kLiftMiss, CIELAB units). Not beside the axis,
// where the chart's near-greys moved with it, nor in the light tones.
// Under super fine paper's limit the colour inks reach a dark warm aim only within a narrow band of black,
// and the shadow ramp set dark skin's nodes just past it (0.77 where its aim is reached under 0.73-0.75,
// 0.68 against 0.64-0.67): there a node takes the nearest black either way, falling at most kLiftFallTight
// (where no black down to kWarmShadowFall less lets its bytes, solved for their print, reach it).
// Off its aim by as little as that, the relaxation weighed its neighbours up to six times over its own
// solution and drew their cyan in (on aim 6.8 -> 6.2).
constexpr double kLiftMost = 25.0 / 255, kLiftMiss = 0.5, kLiftFrom = 0.3, kLiftFallTight = 12.0 / 255;
// Under super fine paper's limit the near-greys' cap (see below) holds the cool ones alone, by how far their
// aim's b* lies below 0: capped, the warm near-greys beside dark skin moved its nodes' neighbours and drew it
// off its aim (6.8 -> 7.2). The near-greys beside purple's nodes lie within 2 to 5 b* below the axis.
constexpr double kNearGreyCapTightCool[2] = {0, 2};
// Glossy paper's limit at 720 x 720: each step of black there pushes colour ink out under the limit, so the
// colour inks reach a dark warm aim only within a narrow band of black (dark skin's cell: 0.71-0.76), at
// the limit, where the model misses the print by 1-2 L* (the print lighter, less chroma; a colour ink's
// top interpolated between 192 and full). Each such node is solved for the colour its bytes print
// (kWarmShadowPasses prints, its aim moved by what each missed), and the regularised step holds it:
// lambda eased by kWarmShadowHold, and the step kept on the limit rather than scaled back under it
// (scaling every colour ink down took the magenta and yellow the node's chroma rests on, while the
// neighbours' mean, under less black, drew cyan in: dark skin's nodes printed 1.4-6.5 off their aims,
// the chart's patch 3.4, now 1.7). Which nodes, by weights rising and falling smoothly: their black, a warm hue (a*
// and b* above 0) and chroma from a near-grey's to a brown's (dark reds and greens keep their tables:
// held, their complementary ink fell by 40-60 levels, a darker red band in a hue sweep).
constexpr int kWarmShadowPasses = 6;
constexpr double kWarmShadowLimitBelow = 2.7;
constexpr double kWarmShadowBlack[4] = {0.3, 0.4, 0.85, 0.95}, kWarmShadowHue = 4, kWarmShadowChroma[4] = {5, 10, 28, 40};
constexpr double kWarmShadowHold = 0.9;
// Nor a node whose solution for its print runs its least colour ink out (the dark reds and browns under
// black 0.76-0.84 lose all their cyan): held, it stood up to 60 levels of cyan below the lighter nodes of
// its line. A weight rising over this least ink.
constexpr double kWarmShadowLeastInk[2] = {10.0 / 255, 40.0 / 255};
// There a warm node that misses its aim under the shadow ramp's black takes the least black, up to
// kWarmShadowFall less, under which its bytes solved for their print land within kWarmShadowPrintMiss of
// it (dark skin's (110,77,62): 194, where its colour inks meet the aim with no cyan at all while its
// neighbours under 181-183 hold 83-94; it now takes 184, and cyan along its red line no longer dips).
constexpr double kWarmShadowFall = 16.0 / 255, kWarmShadowPrintMiss = 1.25;
// The passes that spread the hold over neighbouring nodes.
constexpr int kWarmShadowSpread = 2;
// The same tables hold a dark cool node whose black its lighter neighbours raised above what it asked for,
// half as far (lambda eased by kWarmShadowHold * kCoolShadowHold). Purple's main node (93,62,110) asks
// almost no black but holds 111 under its near-grey (93,110,110) at 121 (a line's black may rise by 12);
// its colour inks reach its aim up to 100, where yellow runs out, and under 111 miss it by 1.5 in the
// model, the print 1 L* lighter still, well under the ink limit (600 of 663). Magenta near full raised
// lambda twelvefold and the step drew its neighbours' yellow in (0 -> 55: printed b* -18.8 against
// -22.7, the chart's purple 3.5 off its 1440 x 720 print, which holds 68 and prints its aim). Held half
// way it keeps 40 (b* -19.9; the chart's purple 2.85 off); held fully, 2 (-20.5; 2.4 off), but the
// tables then stepped steeply 80-84 times against the 55 allowed. By weights: a cool aim the colour inks
// reach deeper than a neutral, the black it was raised by (levels) and its own black: from 0.45 of full
// its exact solution's yellow falls to nothing beside neighbours holding 100 or more ((93,62,93) at 0.65).
constexpr double kCoolShadowHold = 0.5, kCoolShadowHue[2] = {2, 6}, kCoolShadowAbove[2] = {4.0 / 255, 12.0 / 255};
constexpr double kCoolShadowBlack[2] = {0.45, 0.55};

// How often the nodes are relaxed toward their neighbours.
constexpr int kRelaxPasses = 24;
// How strongly a trusted node holds to its own solution against its neighbours' mean (coated media, and
// plain paper from 720 dpi across), and where that trust fades: the node's black (a share of full), its
// solution's miss of the aim (CIELAB units), the room left under the ink limit and how far its colour inks
// stand from their neighbours' mean (shares of one ink in full). PHOTO tables trust deeper into the black
// than BASE tables: their dark colours (dark skin, foliage) print their aims under up to about 0.7 of full
// black once their own solutions are let through, while BASE tables carry black earlier by design and,
// trusted as deep, their 720 x 720 and 1440 x 720 families part further on those colours.
constexpr double kTrust = 6;
constexpr double kTrustPhotoBlack[2] = {0.05, 0.5}, kTrustBaseBlack[2] = {0.05, 0.3};
constexpr double kTrustMiss[2] = {0.5, 2.0}, kTrustApart[2] = {0.02, 0.06};
constexpr double kTrustRoom = 0.3;
// Under super fine paper's lower limit: the second largest colour ink of a solution over which its trust
// fades. Dark reds and greens, two inks near full, hold a third ink (cyan under red) that rises as black
// falls away along the lighter nodes; trusted, it rose there by up to twice a relaxed table's step.
constexpr double kTrustTwoFull[2] = {0.7, 0.9};
// The share of its least trusted neighbour's shortfall a node takes (coated media, plain paper), and the
// passes that then spread the trust over neighbouring nodes. Plain paper takes the whole: with half, the
// trusted dark cyans below the cyan corner showed as a soft teal tongue below cyan in a hue sweep.
constexpr double kTrustErode = 0.5, kTrustErodePlain = 1;
constexpr int kTrustSpread = 2;
// Plain paper's PHOTO tables from 720 dpi across: a colourful node is trusted whatever its miss and room.
// Its aim lies outside the thin gamut, its solution sits at the ink limit (black by never-grows-lighter
// takes much of it), and relaxed alone its colour inks drifted toward the near-grey neighbours: red,
// green and purple printed greyer than the inks at their black allow. How colourful is the black's own
// chroma ramp, and a chroma well beyond the printer's corners at the hue (dark blues, which only black
// takes to their lightness) counts as grey from 0.9 of the corner's chroma (from 1.2, the dark cyans held
// below cyan showed as a darker blue cloud in a hue sweep). The trust fades under heavy black, where held
// nodes showed as darker blue and mauve clouds at the foot of a hue sweep. It fades over the darker aims
// too (L* 62 down to 48): held there, the dark magentas ran as an outlined crimson lobe into the sweep's
// dark band, where a relaxed table fades evenly into grey.
// The colourful trust is weighed lighter than a solution's (kColourfulTrust against kTrust) and smoothed on
// its own before it joins the rest: a node holds t / (1 + t) of its solution, 0.86 at kTrust's 6 until
// its trust has all but gone, so the held colours stood as a plateau with an edge where it ended (a
// crimson lobe under magenta, a darker green oval on plugin_i's plain paper) however smooth the field.
// At 2 they hold 0.67, and each node first takes its least trusted neighbour's trust and then kColourfulSmooth
// passes of the mean of itself and its neighbours' mean.
constexpr double kColourfulBeyondCorner[2] = {0.9, 1.3}, kColourfulBlack[2] = {0.45, 0.8}, kColourfulLightness[2] = {48, 62};
constexpr double kColourfulTrust = 2;
constexpr int kColourfulSmooth = 6;
// The regularised relaxation (see Solve): lambda, the smoothness term's weight against the print's miss of
// its aim (CIELAB units squared against shares of one ink squared), and how many times over it rises (the
// third figure) between the two ends of each ramp: the node's black, its solution's miss of the aim and
// the node's largest colour ink.
// Plain paper's lambda is five times over: its aims lie further outside the gamut and its tables roughen
// sooner. Then the finite difference of the Jacobian and the most a colour ink moves in one pass.
constexpr double kRegulLambda = 200, kRegulPlainLambda = 1000;
// The black ramp, kRegulBlack, is in solve_state.h (SolveOptions' default starts it).
constexpr double kRegulMiss[3] = {1, 4, 10};
// Under super fine paper's limit the miss up to which a purple node held above the black it asked for reads
// its miss under that black from kRegulMiss's top (see missUnderAsked). Its lighter neighbours in green
// miss by 1.3-4.8 under the black they are held to: read under theirs wherever the ramp rises, they dropped
// their yellow (51 -> 12, 59 -> 3) while the next nodes in green kept 93-103, and the table took 5 steps
// steeper than the smoothness check allows (for purple on aim 4.95 against 5.11).
constexpr double kAskedMissTight = 6;
// PHOTO tables on coated media printed by the framework's engine start the heavy-black ramp later than
// kRegulBlack's: under a limit of at least kRegulRoomyLimit from kRegulBlackFromRoomy (at 720 dpi across and
// finer, at 360), under a lower one (super fine paper's 2.4) from kRegulBlackFromTight at 720 and finer.
// From 0.6 the dark skin's nodes, at the limit under black 0.58-0.76, took cyan from their heavier-black
// neighbours (0.20 -> 0.37) and printed 5.9 off their aim on glossy paper at 720 x 720 (4.0 from 0.8; on
// super fine paper 8.3, 7.9 from 0.65). Later still, the tables' own inks roughened past the smoothness
// check: at 360 dpi across from 0.8 (table 21); under 2.4 from 0.7 as well, until its near-full ramp also
// read yellow beside cyan or magenta (kRegulYellowPairFrom). Through plugin_i's engine its dark skin lands
// within 3 already and its blue, out of reach, its neighbours pulled 0.1 further off.
constexpr double kRegulRoomyLimit = 2.5;
constexpr double kRegulBlackFromRoomy[2] = {0.8, 0.7}, kRegulBlackFromTight = 0.8;
constexpr double kRegulFull[3] = {0.85, 1.0, 30};
// Under super fine paper's lower limit the dark reds (magenta and yellow near full) and greens (cyan and
// yellow) hold a third ink that rises back as black falls away along the lighter nodes, before either ink
// reaches kRegulFull's start: the near-full ramp there also rises with the lesser of yellow and the larger
// of cyan and magenta, from this share. Purples and blues (cyan and magenta) keep to their aims: read on
// any two inks it pulled the purple 0.1 further off.
constexpr double kRegulYellowPairFrom = 0.6;
// Dark browns (dark skin) spared it: their aims need magenta and yellow near 0.8 beside no cyan under
// 0.68-0.75 of black, and the ramp raised lambda nine- to fifteenfold, so that the step drew in their
// neighbours' cyan (0 -> 33-35) and dark skin's nodes printed up to 3.5 L* light and 6-7 a* and b* short
// (the chart's patch 4.95 off). Spared, cyan stays at 22-23 and the patch lands 3.6 off (purple, its
// nodes' neighbours moved, 5.05 -> 5.16 on aim). Which nodes: a warm aim of less chroma
// than a dark red's, under black from 0.6 (from lighter black the line's lighter nodes, holding 55-64
// cyan, stood more than 48 levels above a spared node's) to 0.76 (the dark reds and browns under
// 0.76-0.84, whose cyan runs out).
constexpr double kRegulYellowPairBrownChroma[2] = {28, 36}, kRegulYellowPairBrownBlack[4] = {0.6, 0.7, 0.76, 0.84};
// Under that limit the colour inks reach a dark warm colour's chroma only under about 0.7 of black or
// none (dark skin: 0.69-0.75, and 0.62-0.69 a node lighter); the shadow's black, at a near-grey's share up
// to chroma kColourfulChroma, gave its nodes 0.77-0.80 and the relaxation made up their chroma with cyan
// from their neighbours. They give it up from a lower chroma.
constexpr double kTightColourfulChroma = 40;
// BASE tables' near-full ramp starts lower: along the cyan input under deep reds their rule's black falls
// away over a few nodes and cyan, held to the aim from 0.85, rose back by up to 32 levels toward red.
constexpr double kRegulBaseFullFrom = 0.7;
// The miss of a BASE node's solution (CIELAB units) over which the node keeps to the screened step (see
// Solve): the dark blues under the shadow's black miss by 20 to 55. A narrower ramp (from 4 or 8) split
// more neighbours between the two steps and roughened the deep reds' own inks.
constexpr double kRegulBaseMiss[2] = {16, 40};
constexpr double kRegulStep = 0.01, kRegulMostStep = 0.1;
// The black (of the node's own solution; in BASE tables what it holds over their rule's) over which the
// regularised step takes over from the screened one.
constexpr double kRegulFrom[2] = {0.2, 0.45};
// Plain paper's PHOTO tables: the regularised step holds every colourful node, whatever its black,
// and a node whose aim lies beyond the inks' reach is held to what its own solution prints (the nearest
// colour the solver found) rather than to the aim. Relaxed toward their neighbours alone (at 720 dpi across
// too: the trust fades beside every out-of-reach neighbour, and most of the purples and blues are), the
// purple nodes took 25-47 levels of yellow from the nodes toward grey and red where their solutions hold
// none, and printed b* -5 to -12 against aims of -16 to -27 (plugin_i's chart purple 9.7 off its aim at
// 720 x 720, 13.3 at 360 x 720; the solutions of its nodes meet their aims under the black they hold, or
// come within 4-5 where out of reach; held, 4.5 and 2.7 off). Which nodes, by the aim's chroma and
// lightness: the near-greys keep the screened step, and so do the light tones, where held nodes printed the
// chart's white patch at b* 7.7 (up to L* 95) and a light cyan wedge with a hard edge into the cyan corner
// in a hue sweep (up to L* 85; from 75 the sweep's light half prints as before). Held from 75 to 85 as
// well, plugin_i's 360 x 720 table printed bluish green 7.8 off its aim, now 9.6 (13.8 relaxed).
// Held fully and at the plain lambda, the nodes out of reach followed their solutions' clipping from node
// to node: the tables stepped steeply up to 77 times (plugin_e's plain 720 x 720; plugin_i's 360 x 360 60)
// against the 55 the smoothness check allows. They are held half as far, all under three times the
// lambda (plugin_i's purple then 5.0 off at 720 x 720, its rows on aim 2.3, 2.8, 2.3 and 2.6).
constexpr double kPlainHoldChroma[2] = {4, 10}, kPlainHoldLightness[2] = {60, 75};
constexpr double kPlainHoldOutOfReach = 0.5, kPlainHoldLambda = 3;
// Plain paper's limit alone (1.5; fine paper's is 2.0): held so, fine paper's 360 x 360 tables printed the
// chart's worst patch further off (plugin_e on aim 20.56 -> 21.00, plugin_a's checker 30.03 -> 30.22),
// though their on-aim means fell by 1.
constexpr double kPlainHoldBelow = 1.75;
// Plain paper at 360 dpi across through the framework's engine, on a dot-size table fitted to the model:
// the dots cover the paper some levels below full ink, and the shadow black prints dark and warm.
bool PlainAt360Across(const htgen::DotFit& fit) {
  return fit.hRes == 360 && fit.media == colourmodel::Media::Uncoated && !fit.engine;
}

uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// What the relaxation reads beside the grid: each colour ink's printed scale (with relaxByShade), the
// colour the model must show for each node, how far the regularised step holds it, the nodes' own
// solutions and the trust in them, and the aims the regularised step holds with their misses.
struct RelaxInputs {
  std::array<std::array<double, 256>, 3> shade{};
  std::vector<Lab> modelAim;
  std::vector<double> warmHold;
  std::vector<Demand> exact;
  std::vector<double> trust;
  std::vector<Lab> aims;
  std::vector<double> missed, outOfReach;
};

// With `relaxByShade` the top of each colour ink's range is relaxed in how far the ink alone takes the
// print from the paper rather than in levels: where an ink's print stops changing some levels below
// full (plain paper at 360 dpi across), an average of levels lifts the nodes next to a full primary
// into that flat top, so that they all print the solid and the node beyond takes the whole step.
// Below the top the scale is the level itself, so the rest of the table relaxes as before.
void SetInkShades(const printsim::Characterisation& printed, std::array<std::array<double, 256>, 3>& shade) {
  constexpr int kShadeFrom = 224;
  const Lab paper = printed.lab(Demand{});
  for (int ink = 0; ink < colourmodel::kBlack; ++ink) {
    auto& s = shade[std::size_t(ink)];
    for (int v = 0; v < 256; ++v) {
      Demand d{};
      d[std::size_t(ink)] = v / 255.0;
      const Lab got = printed.lab(d);
      s[std::size_t(v)] = std::max(v ? s[std::size_t(v - 1)] : 0.0, std::hypot(got.l - paper.l, got.a - paper.a, got.b - paper.b));
    }
    const double from = s[kShadeFrom], span = s[255] - from;
    // An ink that prints nothing new above the top's start keeps the level scale there.
    for (int v = 0; v < 256; ++v)
      s[std::size_t(v)] = v <= kShadeFrom || span <= 0
                              ? v / 255.0
                              : (kShadeFrom + (255.0 - kShadeFrom) * (s[std::size_t(v)] - from) / span) / 255;
  }
}

// Each node's trust in its own solution (see Solve: the relaxation is screened).
void TrustSolutions(const SolveState& state, const std::vector<double>& colourful, RelaxInputs& relax) {
  const SolveOptions& options = state.options;
  const printsim::Characterisation& printed = state.printed;
  const double totalInk = options.totalInk;
  const std::vector<Demand>& exact = relax.exact;
  const std::vector<Lab>& modelAim = relax.modelAim;
  std::vector<double>& trust = relax.trust;
  auto fade = [](double v, double from, double to) { return 1 - Rise(v, from, to); };
  std::vector<double> colourfulTrust(options.trustColourful ? state.solved.size() : 0);
  for (int x = 0; x < kNodes; ++x)
    for (int y = 0; y < kNodes; ++y)
      for (int z = 0; z < kNodes; ++z) {
        const std::size_t at = index(x, y, z);
        const Demand& e = exact[at];
        const Lab got = printed.lab(e), aim = modelAim[at];
        const double miss = std::hypot(got.l - aim.l, got.a - aim.a, got.b - aim.b);
        const double room = totalInk - (e[0] + e[1] + e[2] + e[3]);
        // How far the solution stands apart from its neighbours' (the most of any colour ink): where the
        // solver jumped between mixes, or a node beside the cube's fixed corners aims elsewhere.
        Demand mean{};
        int n = 0;
        forNeighbours(x, y, z, [&](std::size_t q) {
          for (int i = 0; i < colourmodel::kBlack; ++i) mean[std::size_t(i)] += exact[q][std::size_t(i)];
          ++n;
        });
        double apart = 0;
        for (int i = 0; i < colourmodel::kBlack; ++i) apart = std::max(apart, std::fabs(e[std::size_t(i)] - mean[std::size_t(i)] / n));
        const double* trustBlack = options.base ? kTrustBaseBlack : kTrustPhotoBlack;
        // The second largest colour ink: two near full make a dark red, green or blue.
        double inks[3] = {e[0], e[1], e[2]};
        std::sort(inks, inks + 3);
        const double twoFull = options.fadeTwoFull ? fade(inks[1], kTrustTwoFull[0], kTrustTwoFull[1]) : 1.0;
        trust[at] = kTrust * twoFull * fade(e[colourmodel::kBlack], trustBlack[0], trustBlack[1]) *
                    fade(miss, kTrustMiss[0], kTrustMiss[1]) * (1 - fade(room, 0, kTrustRoom)) *
                    fade(apart, kTrustApart[0], kTrustApart[1]);
        if (options.trustColourful)
          colourfulTrust[at] = kColourfulTrust * colourful[at] * fade(e[colourmodel::kBlack], kColourfulBlack[0], kColourfulBlack[1]) *
                               Rise(aim.l, kColourfulLightness[0], kColourfulLightness[1]) * fade(apart, kTrustApart[0], kTrustApart[1]);
      }
  // A field over the nodes spread: first each node gives up `erode` of what it holds above its least
  // neighbour, then `passes` times takes the mean of itself and its neighbours' mean.
  auto spread = [&](std::vector<double>& field, int passes, double erode) {
    std::vector<double> next(field.size());
    for (int pass = 0; pass <= passes; ++pass) {
      for (int x = 0; x < kNodes; ++x)
        for (int y = 0; y < kNodes; ++y)
          for (int z = 0; z < kNodes; ++z) {
            const std::size_t at = index(x, y, z);
            double least = field[at], sum = 0;
            int n = 0;
            forNeighbours(x, y, z, [&](std::size_t q) {
              least = std::min(least, field[q]);
              sum += field[q];
              ++n;
            });
            next[at] = pass > 0 ? (field[at] + sum / n) / 2 : field[at] + erode * (least - field[at]);
          }
      field.swap(next);
    }
  };
  if (options.trustColourful) {
    spread(colourfulTrust, kColourfulSmooth, 1);
    for (std::size_t at = 0; at < trust.size(); ++at) trust[at] = std::max(trust[at], colourfulTrust[at]);
  }
  // Each node gives up part of what it holds above its least trusted neighbour, and the trust is then
  // spread: it changes gently from node to node, so that held and relaxed nodes blend without an edge.
  spread(trust, kTrustSpread, options.uncoated ? kTrustErodePlain : kTrustErode);
}

// Every node solved for its aim under its black, each started from its solved neighbour; the inks its face
// keeps off stay off.
// With `nearestLanding` (plain paper's PHOTO tables from 720 dpi across) a light node off the grey axis
// whose solve misses its aim is solved from its other solved neighbours as well, and keeps the nearest
// landing. Started from the one neighbour alone the solver carries that neighbour's mix along its line
// into aims it no longer suits: on plugin_i's 1440 x 720 table the light greens' yellow-heavy mixes ran
// on into the bluish greens ((108,201,165) landed at cyan 118, yellow 217, 24 off its aim, where its
// other neighbour's mix lands 10.5 off), such jumps cut the trust of every node around them, and relaxed
// toward them the bluish green's nodes took 4 to 6 levels more cyan and 7 to 10 more yellow (the chart's
// bluish green printed 6.0 off its aim, now 4.9). Light: aims at least kPlainClipAbove[1] L* above the
// printer's cusp at their hue, those plain paper's clip leaves alone; the darker ones keep their line's
// mix, for the nearest landing of a dark cyan out of reach is a lighter, greener one (taken there too,
// the 1440 x 720 hue sweep showed a lighter teal notch below its cyan corner).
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
        Demand start = z > 0 ? solved[at - 1]
                       : y > 0 ? solved[at - kNodes]
                       : x > 0 ? solved[at - std::size_t(kNodes) * kNodes]
                               : Demand{c, m, ye, 0};
        start[colourmodel::kBlack] = black[at];
        for (int i = 0; i < 3; ++i)
          if (fixed >> i & 1) start[std::size_t(i)] = 0;
        Demand d = fixed == 7 ? Demand{} : inverter.solve(aimAt[at], start, fixed);
        const Lab aim = aimAt[at];
        auto miss = [&](const Demand& e) {
          const Lab got = state.printed.lab(e);
          return std::hypot(got.l - aim.l, got.a - aim.a, got.b - aim.b);
        };
        const LCh v = toLCh(aim);
        if (state.options.nearestLanding && fixed != 7 && !(x == y && y == z) &&
            v.l - AtCorners(printer, v.h, &LCh::l) >= kPlainClipAbove[1] && miss(d) >= kClipReached) {
          double least = miss(d);
          // The neighbours solved before it, but the one it started from (the first of z, y, x there is).
          const std::size_t alongY = y > 0 && z > 0 ? at - kNodes : at;
          const std::size_t alongX = x > 0 && (y > 0 || z > 0) ? at - std::size_t(kNodes) * kNodes : at;
          for (const std::size_t from : {alongY, alongX}) {
            if (from == at) continue;
            Demand other = solved[from];
            other[colourmodel::kBlack] = black[at];
            for (int i = 0; i < 3; ++i)
              if (fixed >> i & 1) other[std::size_t(i)] = 0;
            const Demand e = inverter.solve(aim, other, fixed);
            const double m = miss(e);
            if (m < least) d = e, least = m;
          }
        }
        solved[at] = d;
        fixedInks[at] = fixed;
      }
}

// Plain paper's PHOTO tables: the dark mapped aims the inks do not reach under the node's black are
// clipped toward their reach there (see ClippedAim, clip.h), and the chart reads the shift with the figures.
void ClipDarkAims(SolveState& state, const Cusps& printer, AimFigures& aimFigures) {
  const printsim::Characterisation& printed = state.printed;
  const printsim::Inverter& inverter = state.inverter;
  const std::vector<double>& black = state.black;
  std::vector<Lab>& aimAt = state.aimAt;
  for (int x = 0; x < kNodes; ++x) aimFigures.clipLevels.push_back(state.input(x));
  for (int x = 0; x < kNodes; ++x)
    for (int y = 0; y < kNodes; ++y)
      for (int z = 0; z < kNodes; ++z) {
        const unsigned fixed = state.fixedOf(x, y, z);
        if ((x == y && y == z) || fixed == 7) continue;  // the grey pass aims the grey nodes
        const std::size_t at = index(x, y, z);
        const Lab aim = aimAt[at];
        const LCh v = toLCh(aim);
        double w = (1 - Rise(v.l - AtCorners(printer, v.h, &LCh::l), kPlainClipAbove[0], kPlainClipAbove[1])) *
                         Rise(v.c, kPlainHoldChroma[0], kPlainHoldChroma[1]);
        if (w <= 0) continue;
        const Lab reach = ClippedAim(printed, inverter, aim, black[at], fixed);
        w *= Rise(std::hypot(reach.a, reach.b) / v.c, kPlainClipKeeps[0], kPlainClipKeeps[1]);
        const Lab clipped = {aim.l + w * (reach.l - aim.l), aim.a + w * (reach.a - aim.a), aim.b + w * (reach.b - aim.b)};
        if (clipped.l == aim.l && clipped.a == aim.a && clipped.b == aim.b) continue;
        aimFigures.clipShifts.push_back({int(at), {clipped.l - aim.l, clipped.a - aim.a, clipped.b - aim.b}});
        aimAt[at] = clipped;
      }
}

// Where the inks cannot print the target, the nearest colour the solver reaches depends on where it
// started, and where black carries most of the shade many mixes print nearly alike: neighbouring
// nodes can land far apart. The colour inks of every node but the grey axis are relaxed toward the
// mean of their neighbours, the grey nodes, the cube's corners (the printer's own primaries and
// secondaries) and the clean faces holding them in place.
void Relax(SolveState& state, const RelaxInputs& in) {
  const SolveOptions& options = state.options;
  const printsim::Characterisation& printed = state.printed;
  const printsim::Inverter& inverter = state.inverter;
  const double totalInk = options.totalInk;
  const bool base = options.base, relaxByShade = options.relaxByShade;
  const int lowFace = state.lowFace, highFace = state.highFace;
  std::vector<Demand>& solved = state.solved;
  const std::vector<unsigned>& fixedInks = state.fixedInks;
  const std::vector<double>& ruleOf = state.ruleOf;
  const std::array<std::array<double, 256>, 3>& shade = in.shade;
  const std::vector<Lab>& modelAim = in.modelAim;
  const std::vector<double>& warmHold = in.warmHold;
  const std::vector<Demand>& exact = in.exact;
  const std::vector<double>& trust = in.trust;
  const std::vector<Lab>& aims = in.aims;
  const std::vector<double>& missed = in.missed, &outOfReach = in.outOfReach;
  auto toShade = [&shade](int ink, double level) {
    const double at = std::clamp(level, 0.0, 1.0) * 255;
    const int k = std::min(254, int(at));
    const auto& s = shade[std::size_t(ink)];
    return s[std::size_t(k)] + (at - k) * (s[std::size_t(k + 1)] - s[std::size_t(k)]);
  };
  auto fromShade = [&shade](int ink, double want) {  // the least level that prints that shade
    const auto& s = shade[std::size_t(ink)];
    if (want <= 0) return 0.0;
    const int k = int(std::lower_bound(s.begin(), s.end(), want) - s.begin());
    if (k == 0) return 0.0;
    if (k > 255) return 1.0;
    const double a = s[std::size_t(k - 1)], b = s[std::size_t(k)];
    return (k - 1 + (b > a ? (want - a) / (b - a) : 1)) / 255;
  };
  // How far a node is a dark brown the yellow-pair ramp spares (see kRegulYellowPairBrown).
  auto brownShadow = [](const Demand& d, const Lab& aim) {
    const double k = d[colourmodel::kBlack];
    return Rise(k, kRegulYellowPairBrownBlack[0], kRegulYellowPairBrownBlack[1]) * (1 - Rise(k, kRegulYellowPairBrownBlack[2], kRegulYellowPairBrownBlack[3])) *
           Rise(aim.a, 0, kWarmShadowHue) * Rise(aim.b, 0, kWarmShadowHue) *
           (1 - Rise(std::hypot(aim.a, aim.b), kRegulYellowPairBrownChroma[0], kRegulYellowPairBrownChroma[1]));
  };
  // The regularised relaxation (PHOTO tables on coated media, BASE tables on coated media whose limit
  // leaves room, and plain and fine paper at 360 dpi across): each pass takes one damped Gauss-Newton step
  // on a node's colour inks (black held) toward the least of
  //   |print - aim|^2 + lambda |inks - neighbours' mean|^2,
  // linearised at the node. Where the colour inks move the print the node holds its aim; where black
  // carries the shade they barely move it, the smoothness term rules and the node follows its neighbours.
  // The trust fades by black and cut dark colours (dark skin, purple, blue) off from their aims; this step
  // takes over from the screened one as the node's own solution carries black. In the light tones the
  // screened step stays: held there, aims along the gamut's surface printed a hard-edged cyan ridge in a
  // hue sweep. Lambda rises where holding the aim roughens the table: under heavy black (the darkest
  // near-greys, whose neighbours' aims lie chroma apart over inks that barely move them; a hundred times
  // over left an edge where the colours meet the dark band), where the solution misses its aim (outside
  // the gamut the aim's pull never ends and the node runs to the ink's end) and where a colour ink is near
  // full (dark reds and greens, whose two saturated inks leave the third to rise where black falls away).
  // `hold`: how far the node is held (see kWarmShadowHold).
  auto regularised = [&](Demand d, const Lab& aim, double miss, unsigned fixed, const Demand& sum, int n, double hold) {
    const double lambda = (options.holdColours ? kPlainHoldLambda : 1.0) * (1 - kWarmShadowHold * hold) * (options.uncoated ? kRegulPlainLambda : kRegulLambda) * (1 + kRegulBlack[2] * Rise(d[colourmodel::kBlack], options.regulBlackFrom, kRegulBlack[1])) *
                          (1 + kRegulMiss[2] * Rise(miss, kRegulMiss[0], kRegulMiss[1])) *
                          (1 + kRegulFull[2] * std::max(Rise(std::max({d[0], d[1], d[2]}), base ? kRegulBaseFullFrom : kRegulFull[0], kRegulFull[1]),
                                                        options.regulYellowPairFrom > 0
                                                            ? Rise(std::min(d[2], std::max(d[0], d[1])), options.regulYellowPairFrom, kRegulFull[1]) * (1 - brownShadow(d, aim))
                                                            : 0.0));
    const Lab got = printed.lab(d);
    const double r[3] = {aim.l - got.l, aim.a - got.a, aim.b - got.b};
    double jac[3][3] = {};  // jac[k][i]: CIELAB component k per unit of colour ink i
    for (int i = 0; i < 3; ++i) {
      if (fixed >> i & 1) continue;
      const double h = d[std::size_t(i)] + kRegulStep <= 1 ? kRegulStep : -kRegulStep;
      Demand e = d;
      e[std::size_t(i)] += h;
      const Lab g = printed.lab(e);
      jac[0][i] = (g.l - got.l) / h, jac[1][i] = (g.a - got.a) / h, jac[2][i] = (g.b - got.b) / h;
    }
    double a[3][4] = {};
    for (int i = 0; i < 3; ++i) {
      if (fixed >> i & 1) {
        a[i][i] = 1;
        continue;
      }
      for (int j = 0; j < 3; ++j)
        if (!(fixed >> j & 1)) a[i][j] = jac[0][i] * jac[0][j] + jac[1][i] * jac[1][j] + jac[2][i] * jac[2][j];
      a[i][i] += lambda;
      a[i][3] = jac[0][i] * r[0] + jac[1][i] * r[1] + jac[2][i] * r[2] + lambda * (sum[std::size_t(i)] / n - d[std::size_t(i)]);
    }
    // Gaussian elimination; the system is symmetric and positive definite.
    auto solve3 = [](double m[3][4]) {
      for (int c = 0; c < 3; ++c)
        for (int r2 = c + 1; r2 < 3; ++r2) {
          const double f = m[r2][c] / m[c][c];
          for (int k = c; k < 4; ++k) m[r2][k] -= f * m[c][k];
        }
      std::array<double, 3> x{};
      for (int c = 2; c >= 0; --c) {
        double v = m[c][3];
        for (int k = c + 1; k < 3; ++k) v -= m[c][k] * x[std::size_t(k)];
        x[std::size_t(c)] = v / m[c][c];
      }
      return x;
    };
    double ones[3][4];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) ones[i][j] = a[i][j];
      ones[i][3] = fixed >> i & 1 ? 0.0 : 1.0;
    }
    std::array<double, 3> step = solve3(a);
    // A held node's step past the limit is taken on it: the least of the same sum whose colour inks add up
    // to the room left (a Lagrange multiplier on their total), as far as the node is held.
    const double room = totalInk - (d[0] + d[1] + d[2] + d[3]);
    if (hold > 0 && step[0] + step[1] + step[2] > room) {
      const std::array<double, 3> w = solve3(ones);
      const double mu = (step[0] + step[1] + step[2] - room) / (w[0] + w[1] + w[2]);
      for (int i = 0; i < 3; ++i) step[std::size_t(i)] -= hold * mu * w[std::size_t(i)];
    }
    for (int i = 0; i < 3; ++i) d[std::size_t(i)] += std::clamp(step[std::size_t(i)], -kRegulMostStep, kRegulMostStep);
    return inverter.limit(d);
  };
  for (int pass = 0; pass < kRelaxPasses; ++pass)
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const std::size_t at = (std::size_t(x) * kNodes + std::size_t(y)) * kNodes + std::size_t(z);
          auto corner = [&](int v) { return v <= lowFace || v >= highFace; };
          if ((x == y && y == z) || (corner(x) && corner(y) && corner(z))) continue;
          Demand mean{}, inkMean{};
          int n = 0;
          forNeighbours(x, y, z, [&](std::size_t q) {
            const Demand& o = solved[q];
            for (int i = 0; i < colourmodel::kInkCount; ++i) {
              mean[std::size_t(i)] += relaxByShade && i != colourmodel::kBlack ? toShade(i, o[std::size_t(i)]) : o[std::size_t(i)];
              inkMean[std::size_t(i)] += o[std::size_t(i)];
            }
            ++n;
          });
          Demand& d = solved[at];
          auto relaxed = [&](int i) {
            return relaxByShade ? fromShade(i, (toShade(i, d[std::size_t(i)]) + mean[std::size_t(i)] / n) / 2)
                   : trust.empty()
                       ? (d[std::size_t(i)] + mean[std::size_t(i)] / n) / 2
                       : (d[std::size_t(i)] + (trust[at] * exact[at][std::size_t(i)] + mean[std::size_t(i)] / n) / (1 + trust[at])) / 2;
          };
          if (options.regularise) {
            const Demand held = regularised(d, aims[at], missed[at], fixedInks[at], inkMean, n, warmHold[at]);
            // BASE tables carry black early by their rule: gated by their own black, the step took over from
            // black to deep red, where cyan rose back by up to 36 levels as the rule's black fell away, and
            // beside the dark grey nodes, whose yellow then dipped below their neighbours'. Only the black
            // above the rule (dark colours raised toward the shadow's black) hands the node over there.
            const double k = exact[at][colourmodel::kBlack] - (base ? ruleOf[at] : 0.0);
            // Plain paper's PHOTO tables hold their colourful nodes, the aims out of reach moved to
            // their solutions' print (see kPlainHoldChroma): held to such an aim itself, the pull never ends,
            // and it drew dark blues and magentas into the dark band as edged patches. BASE tables hand
            // over only nodes whose solutions come within reach of their aims: the dark blues, under the
            // shadow's black and at the ink limit, were drawn to their aims' lightness wherever black left
            // the colour inks room, and the black-to-blue ramp swung through a darker violet band.
            // Fine paper at 360 dpi across holds only nodes whose solutions meet their aims.
            const double off = options.uncoated ? Rise(missed[at], kRegulMiss[0], kRegulMiss[1])
                               : base           ? Rise(missed[at], kRegulBaseMiss[0], kRegulBaseMiss[1])
                                                : 0.0;
            const double g = options.holdColours ? Rise(std::hypot(modelAim[at].a, modelAim[at].b), kPlainHoldChroma[0], kPlainHoldChroma[1]) *
                                                       (1 - Rise(modelAim[at].l, kPlainHoldLightness[0], kPlainHoldLightness[1])) *
                                                       (1 - kPlainHoldOutOfReach * outOfReach[at])
                                                 : Rise(k, kRegulFrom[0], kRegulFrom[1]) * (1 - off);
            Demand next = d;
            for (int i = 0; i < colourmodel::kBlack; ++i)
              if (!(fixedInks[at] >> i & 1)) next[std::size_t(i)] = g * held[std::size_t(i)] + (1 - g) * relaxed(i);
            d = inverter.limit(next);
            continue;
          }
          for (int i = 0; i < colourmodel::kInkCount; ++i)
            if (!(fixedInks[at] >> i & 1) && i != colourmodel::kBlack) d[std::size_t(i)] = relaxed(i);
          d = inverter.limit(d);
        }
}

// The grey nodes are printed and corrected onto the axis, their neighbours only solved and relaxed: in
// the shadows the two part ways (on plain paper at 360 x 360 a dark grey node neutralises its warm black
// with about 50 levels more cyan than its neighbours hold, a step of over 50 along the cyan input, and
// the nodes beside it print warmer than the grey). What sets each grey node apart from its relaxed
// neighbours is carried onto the nodes within four grid steps of the axis, fading with the distance and
// taken between the grey nodes at the node's mean input, so the correction blends into the table.
void SpreadGreyCorrection(SolveState& state, const NodeInks& out) {
  const SolveOptions& options = state.options;
  const printsim::Inverter& inverter = state.inverter;
  std::vector<Demand>& solved = state.solved;
  const std::vector<unsigned>& fixedInks = state.fixedInks;
  std::vector<Demand> apart(kNodes);
  for (int g = 0; g + 1 < kNodes; ++g) {
    Demand mean{};
    int n = 0;
    forNeighbours(g, g, g, [&](std::size_t q) {
      for (int ink = 0; ink < colourmodel::kBlack; ++ink) mean[std::size_t(ink)] += solved[q][std::size_t(ink)];
      ++n;
    });
    for (int ink = 0; ink < colourmodel::kBlack; ++ink)
      apart[std::size_t(g)][std::size_t(ink)] = out[index(g, g, g)][std::size_t(ink)] / 255.0 - mean[std::size_t(ink)] / n;
  }
  // Off its dot-size table's grid the grey nodes' magenta and yellow step with the black level each
  // takes (see the grey pass: one node neutral under almost none, its neighbours under about 50), a
  // step the colours beside the axis do not take: carried onto them it drew a fifth of a dark
  // purple's magenta away. There only cyan, which neutralises the warm black, is carried.
  if (options.spreadGreyCyanOnly)
    for (Demand& v : apart) v[colourmodel::kMagenta] = v[colourmodel::kYellow] = 0;
  constexpr double kReach = 5;  // grid steps from the axis where the correction has faded out
  for (int x = 0; x < kNodes; ++x)
    for (int y = 0; y < kNodes; ++y)
      for (int z = 0; z < kNodes; ++z) {
        const int spread = std::max({x, y, z}) - std::min({x, y, z});
        if (spread == 0 || spread >= kReach) continue;
        const std::size_t at = index(x, y, z);
        const double w = 1 - spread / kReach, mean = (x + y + z) / 3.0;
        const int g = std::min(int(mean), kNodes - 2);
        const double f = mean - g;
        Demand& d = solved[at];
        for (int ink = 0; ink < colourmodel::kBlack; ++ink)
          if (!(fixedInks[at] >> ink & 1))
            d[std::size_t(ink)] += w * ((1 - f) * apart[std::size_t(g)][std::size_t(ink)] + f * apart[std::size_t(g + 1)][std::size_t(ink)]);
        d = inverter.limit(d);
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
  // (see GamutMap).
  const GamutMap map(source, printer, !uncoated && !base);
  aimFigures = {darkestL, source, printer, !uncoated && !base};
  // Where each node is solved toward: in plain paper's PHOTO tables the dark mapped aims the inks do not
  // reach under the node's black are clipped toward their reach there (see ClippedAim, clip.h), and the
  // chart reads the shift with the figures.
  const std::size_t nodeCount = std::size_t(kNodes) * kNodes * kNodes;
  std::vector<Lab>& aimAt = state.aimAt;
  aimAt.resize(nodeCount);
  for (std::size_t at = 0; at < nodeCount; ++at) aimAt[at] = map(lab[at]);
  return {std::move(lab), printer, solids, map};
}

// Each node raised to the most black any lighter node on its grid lines holds, less its fall: against
// every lighter node of the line, not only the next, so that falls do not add up along a line.
void neverGrowsLighter(const SolveState& state, std::vector<double>& k, const std::vector<double>& falls) {
  for (int x = kNodes - 1; x >= 0; --x)
    for (int y = kNodes - 1; y >= 0; --y)
      for (int z = kNodes - 1; z >= 0; --z) {
        if (state.fixedOf(x, y, z)) continue;
        double& v = k[index(x, y, z)];
        const double f = falls[index(x, y, z)];
        for (int i = x + 1; i < kNodes; ++i) v = std::max(v, k[index(i, y, z)] - f);
        for (int i = y + 1; i < kNodes; ++i) v = std::max(v, k[index(x, i, z)] - f);
        for (int i = z + 1; i < kNodes; ++i) v = std::max(v, k[index(x, y, i)] - f);
      }
}

// What each node's black leaves for the stages after it: whether the purples and blues give way from a
// lower chroma (deepColours) and the near-greys are held to their grey node (capNearGreys); how colourful
// each node is, the black it asked for itself, how far below the lighter nodes on its lines its black
// may fall, how far it is held to its grey node, and its black before that hold.
struct BlackInputs {
  bool deepColours = false, capNearGreys = false;
  std::vector<double> colourful, asked, fall, capped, uncapped;
};

// Black first, for every node: the table's rule, raised in the shadows to what the node's lightness
// needs. Strong colours reach deeper with colour inks alone (blue darker than any neutral they make),
// so the shadow's black gives way to them by how far the input is from grey and by the chroma of its
// target (a dark purple or brown is near grey by its inputs' ratios, yet black at a neutral's share
// would print it nearly grey); a grey input takes the whole of it, or its shade lies beyond the colour
// inks and the solver leaves the axis. Then black is made never to grow as the input lightens by
// raising each node to the most any lighter node asks.
BlackInputs ChooseBlack(SolveState& state, const BlackShade& shadow, const Aims& aimed) {
  const SolveOptions& options = state.options;
  const printsim::Characterisation& printed = state.printed;
  const printsim::Inverter& inverter = state.inverter;
  const double totalInk = options.totalInk;
  const bool base = options.base, uncoated = options.uncoated, floorGreyBlack = options.floorGreyBlack;
  const double darkestL = shadow.darkestL;
  const std::vector<Lab>& lab = aimed.lab;
  const Cusps& printer = aimed.printer;
  const GamutMap& map = aimed.map;
  auto input = [&state](int node) { return state.input(node); };
  auto fixedOf = [&state](int x, int y, int z) { return state.fixedOf(x, y, z); };
  auto printOf = [&state](const Demand& d) { return state.printOf(d); };
  // Purples and blues give way from a lower chroma in PHOTO tables on coated media whose solutions the
  // relaxation trusts, from 720 dpi across: at 360 the grey pass raises the shadow grey nodes far, and the
  // off-axis nodes that take the whole shadow black are what keeps black from stepping by 90 levels
  // between two grey nodes' lines.
  const bool deepColours = !base && !uncoated && !floorGreyBlack && options.trustSolutions;
  std::vector<double>& black = state.black;
  black.resize(state.solved.size());
  std::vector<double> colourful(state.solved.size());
  std::vector<double>& ruleOf = state.ruleOf;
  for (int x = 0; x < kNodes; ++x)
    for (int y = 0; y < kNodes; ++y)
      for (int z = 0; z < kNodes; ++z) {
        if (fixedOf(x, y, z)) continue;
        const std::size_t at = index(x, y, z);
        const double c = 1 - input(x) / 255.0, m = 1 - input(y) / 255.0, ye = 1 - input(z) / 255.0;
        const double most = std::max({c, m, ye});
        const Lab aim = map(lab[at]);
        const double deep = deepColours ? std::clamp(shadow.deeperAt(aim) / kDeepFull, 0.0, 1.0) : 0.0;
        const double greyChroma = kGreyChroma + deep * (kDeepGreyChroma - kGreyChroma);
        const double colourfulChroma = options.colourfulChroma + deep * (kDeepColourfulChroma - options.colourfulChroma);
        const double u = std::min(std::clamp((std::min({c, m, ye}) / most - 0.35) / 0.4, 0.0, 1.0),
                                  std::clamp((colourfulChroma - std::hypot(aim.a, aim.b)) / (colourfulChroma - greyChroma), 0.0, 1.0));
        ruleOf[at] = shadow.ruleBlack(BlackRule(std::min({c, m, ye}), base, uncoated));
        if (options.trustColourful)
          colourful[at] = 1 - std::max(Rise(u, 0, 1), Rise(std::hypot(aim.a, aim.b) / CornerChroma(printer, toLCh(aim).h),
                                                          kColourfulBeyondCorner[0], kColourfulBeyondCorner[1]));
        black[at] = std::max(ruleOf[at], Rise(u, 0, 1) * shadow.shadowBlack(aim.l + shadow.deeperAt(aim)));
      }
  // The black each node asked for itself, before its lighter neighbours held it higher (see missUnderAsked).
  const std::vector<double> asked = black;
  // How far below the black of the nodes lighter along its grid lines each node's may fall (see kBlackFall).
  // The same tables hold their near-greys' black to their grey node (below).
  const bool capNearGreys = !base && !uncoated && options.trustSolutions && (!floorGreyBlack || totalInk >= kBlackFallLimit);
  std::vector<double> fall(state.solved.size());
  if (capNearGreys)
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          if (x == y && y == z) continue;
          const Lab aim = map(lab[index(x, y, z)]);
          double share = Rise(shadow.deeperAt(aim), kBlackFallDeep[0], kBlackFallDeep[1]);
          if (totalInk < kBlackFallLimit)
            share *= Rise(-aim.b, kBlackFallTightCool[0], kBlackFallTightCool[1]) *
                     Rise(aim.l - darkestL, kBlackFallTightAbove[0], kBlackFallTightAbove[1]);
          fall[index(x, y, z)] = (totalInk < kBlackFallLimit ? kBlackFallTight : kBlackFall) * share;
        }
  // Where the colour inks reach deeper than a neutral, a node's own black is held to its lightest input's
  // grey node: beside the axis the shadow ramp asked more of a near-grey than that grey node holds (glossy
  // 720 x 720: (93,110,110) 132 against 125), and the purples darker along its lines inherited it. Under
  // the roomier limits a cool one is held below it and falls as far (see kCoolNearGreyFall); warm ones keep
  // it, or dark skin's nodes drop into the black where their aim is out of reach. By how much of the way
  // each node is held (see kNearGreyCapTightCool). At 360 dpi across, where purples and blues keep the
  // grey's share of the shadow's black, the same holds the bluish near-greys and dark cyan-blues whose
  // black the purples and blues inherit (glossy 360 x 720: (77,110,144) asked 0.35 of full black, grey 144
  // holds 0.11). There the cool nodes the colour inks reach no deeper are held too: the dark cyans lighter
  // along a blue's lines then held its black ((47,127,144) 0.19). The black they asked for is kept, for the
  // grey pass may raise the shadow grey nodes too far for the cap (see below). The cool ones fall there too.
  std::vector<double> capped(state.solved.size()), uncapped = black;
  if (capNearGreys)
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const std::size_t at = index(x, y, z);
          const int g = std::max({x, y, z});
          const Lab aim = map(lab[at]);
          if (g + 1 < kNodes && std::min({x, y, z}) < g && !fixedOf(x, y, z) && (shadow.deeperAt(aim) > 0 || (floorGreyBlack && aim.b < 0))) {
            const bool roomy = totalInk >= kBlackFallLimit, cool = roomy && (deepColours || floorGreyBlack) && aim.b < 0;
            capped[at] = roomy ? 1 : Rise(-aim.b, kNearGreyCapTightCool[0], kNearGreyCapTightCool[1]);
            if (cool)
              fall[at] = std::max(fall[at], (options.printedWarmShadows ? kCoolNearGreyFallPrinted : kCoolNearGreyFall) * (deepColours ? 1.0 : Rise(black[index(g, g, g)], kCoolNearGreyFallShadow[0], kCoolNearGreyFallShadow[1])));
            const bool coolTight = !roomy && deepColours && aim.b < 0 && g >= kCoolNearGreyTightNodes[0] && g <= kCoolNearGreyTightNodes[1];
            if (coolTight) fall[at] = std::max(fall[at], kCoolNearGreyFallTight * capped[at]);
            const double held = std::max(ruleOf[at], std::min(black[at], black[index(g, g, g)] - (cool || coolTight ? fall[at] : 0.0)));
            black[at] = capped[at] >= 1 ? held : black[at] + capped[at] * (held - black[at]);
          }
        }
  neverGrowsLighter(state, black, fall);
  if (floorGreyBlack) neverGrowsLighter(state, uncapped, fall);
  // A warm node whose black leaves its aim out of the colour inks' reach takes a little more (kLiftMost), or
  // under the tight limit the nearest black that reaches it (kLiftFallTight). Black never growing lighter
  // may raise it again.
  if (deepColours) {
    const double mostFall = totalInk < kBlackFallLimit ? kLiftFallTight : 0.0;
    bool lifted = false;
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const std::size_t at = index(x, y, z);
          if (fixedOf(x, y, z) || std::max({x, y, z}) - std::min({x, y, z}) < 2 || black[at] < kLiftFrom || black[at] >= 0.95) continue;
          const Lab aim = map(lab[at]);
          if (aim.b < 0) continue;
          const Demand from = {1 - input(x) / 255.0, 1 - input(y) / 255.0, 1 - input(z) / 255.0, 0};
          auto reaches = [&](double k) {
            Demand start = from;
            start[colourmodel::kBlack] = k;
            const Lab got = printed.lab(inverter.solve(aim, start));
            return std::hypot(got.l - aim.l, got.a - aim.a, got.b - aim.b) < kLiftMiss;
          };
          if (reaches(black[at])) continue;
          // Whether the node's bytes, solved for what they print under black k, reach its aim in print.
          auto printReaches = [&](double k) {
            Demand start = from;
            start[colourmodel::kBlack] = k;
            Demand d = inverter.solve(aim, start);
            Lab want = aim, got{};
            for (int pass = 0; pass < 2; ++pass) {
              got = printOf(d);
              want = {want.l - (got.l - aim.l), want.a - (got.a - aim.a), want.b - (got.b - aim.b)};
              d = inverter.solve(want, d);
            }
            got = printOf(d);
            return std::hypot(got.l - aim.l, got.a - aim.a, got.b - aim.b) < kWarmShadowPrintMiss;
          };
          if (options.printedWarmShadows) {
            double least = black[at];
            for (int step = 1; step / 128.0 <= kWarmShadowFall + 1e-9 && black[at] - step / 128.0 >= ruleOf[at] && printReaches(black[at] - step / 128.0); ++step)
              least = black[at] - step / 128.0;
            if (least < black[at]) {
              black[at] = least;
              lifted = true;
              continue;
            }
          }
          double higher = black[at];
          for (int step = 1; (higher += 1.0 / 128) <= black[at] + kLiftMost + 1e-9; ++step) {
            const double lower = black[at] - step / 128.0;
            const double k = step / 128.0 <= mostFall + 1e-9 && lower >= ruleOf[at] && reaches(lower) ? lower : reaches(higher) ? higher : -1;
            if (k >= 0) {
              black[at] = k;
              lifted = true;
              break;
            }
          }
        }
    if (lifted) neverGrowsLighter(state, black, fall);
  }
  // Black text and lines still print at full black.
  if (options.saturatedBlack) black[index(0, 0, 0)] = 1;
  return {deepColours, capNearGreys, std::move(colourful), asked, std::move(fall), std::move(capped), std::move(uncapped)};
}

// A grey node that needed more black than its rule gave (the colour inks could not reach its shade)
// leaves its darker neighbours with less black than it. Where the grey pass raises black by much (at
// 360 dpi across, by up to 39 levels), black is made again never to grow as the input lightens and the
// nodes raised have their colour inks solved anew over it. At 720 and 1440 dpi the rises it leaves
// stay within 12 levels, and those tables keep their nodes as they were, but for the PHOTO tables whose
// purples and blues take less of the shadow's black: there a shadow grey node the pass raised (by about
// 16 levels) stands above its near-grey darker neighbours, which are raised with it.
void SettleBlack(SolveState& state, const BlackInputs& blacks, const NodeInks& out) {
  const SolveOptions& options = state.options;
  const printsim::Inverter& inverter = state.inverter;
  const double totalInk = options.totalInk;
  const bool floorGreyBlack = options.floorGreyBlack, settleGreyBlack = options.settleGreyBlack;
  const bool deepColours = blacks.deepColours, capNearGreys = blacks.capNearGreys;
  const std::vector<double>& fall = blacks.fall, &capped = blacks.capped, &uncapped = blacks.uncapped;
  const std::vector<double>& black = state.black;
  const std::vector<Lab>& aimAt = state.aimAt;
  const std::vector<unsigned>& fixedInks = state.fixedInks;
  std::vector<Demand>& solved = state.solved;
  std::vector<double> raised = black;
  for (int i = 0; i + 1 < kNodes; ++i) {
    const std::size_t at = index(i, i, i);
    raised[at] = std::max(raised[at], out[at][colourmodel::kBlack] / 255.0);
  }
  // Where grey nodes gave black back, no node holds more black than the grey node of its grey component
  // (the least of its inputs): the grey axis's black falls as it lightens, so black still never grows
  // as any input lightens, and the nodes lowered have their colour inks solved anew.
  if (settleGreyBlack)
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const int g = std::min({x, y, z});
          if (g + 1 < kNodes) raised[index(x, y, z)] = std::min(raised[index(x, y, z)], out[index(g, g, g)][colourmodel::kBlack] / 255.0);
        }
  // Where the colour inks alone print no neutral darker than the light tones (a dot-size table printed on
  // a coarser grid than its fit, under a limit counted in levels), the shadow black reaches the light grey
  // nodes and most of it is given back in the grey pass; the nodes darker along the lines keep what the
  // grey node first asked for, a step of about 90 levels to the next lighter node. They hold no more than
  // the grey node of their lightest input: black still never grows as an input lightens.
  if (options.capByLightestGrey)
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const int g = std::max({x, y, z});
          if (g + 1 < kNodes && std::min({x, y, z}) < g)
            raised[index(x, y, z)] = std::min(raised[index(x, y, z)], out[index(g, g, g)][colourmodel::kBlack] / 255.0);
        }
  // At 360 dpi across the grey pass may raise a shadow grey node by far more than a fall (glossy 360 x 720
  // under the 2.8 limit by 40 levels): the darker nodes on its lines are raised with it, and those beside
  // them that the cap held to their lighter grey node then stand a steep step below. There the nodes
  // take back the black they asked for.
  if (capNearGreys && floorGreyBlack) {
    double rose = 0;
    for (int i = 0; i + 1 < kNodes; ++i) rose = std::max(rose, out[index(i, i, i)][colourmodel::kBlack] / 255.0 - black[index(i, i, i)]);
    if (rose > kBlackFall)
      for (std::size_t at = 0; at < raised.size(); ++at) raised[at] = std::max(raised[at], uncapped[at]);
  }
  // Under super fine paper's limit the grey pass raises a shadow grey node (input 110: by 8 levels), and the
  // capped near-greys beside it, raised with it, held purple's nodes 8 levels above their fall. They keep
  // the black the grey node first asked for: below the raised node by the pass's rise, at most a fall's.
  std::vector<double> fallPastGreys = fall;
  if (deepColours && totalInk < kBlackFallLimit)
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const std::size_t at = index(x, y, z), grey = index(std::max({x, y, z}), std::max({x, y, z}), std::max({x, y, z}));
          if (capped[at] > 0)
            fallPastGreys[at] = std::max(fall[at], capped[at] * std::min(raised[grey] - black[grey], kBlackFallTight));
        }
  if (floorGreyBlack || deepColours) neverGrowsLighter(state, raised, fallPastGreys);
  for (int x = 0; x < kNodes; ++x)
    for (int y = 0; y < kNodes; ++y)
      for (int z = 0; z < kNodes; ++z) {
        const std::size_t at = index(x, y, z);
        if ((x == y && y == z) || raised[at] == black[at]) continue;
        solved[at][colourmodel::kBlack] = raised[at];
        solved[at] = inverter.solve(aimAt[at], solved[at], fixedInks[at]);
      }
}

// What the model must show for a node to print its aim: the aim itself, but for the dark warm nodes
// solved for their print (by their weight; see kWarmShadowPasses), and how far the relaxation holds each.
void HoldWarmShadows(SolveState& state, const Aims& aimed, const BlackShade& shadow, const BlackInputs& blacks,
                     RelaxInputs& relax) {
  const SolveOptions& options = state.options;
  const printsim::Characterisation& printed = state.printed;
  const printsim::Inverter& inverter = state.inverter;
  const double totalInk = options.totalInk;
  const std::vector<Lab>& lab = aimed.lab;
  const GamutMap& map = aimed.map;
  const std::vector<double>& asked = blacks.asked;
  std::vector<Demand>& solved = state.solved;
  const std::vector<unsigned>& fixedInks = state.fixedInks;
  auto printOf = [&state](const Demand& d) { return state.printOf(d); };
  std::vector<Lab>& modelAim = relax.modelAim;
  modelAim.resize(solved.size());
  for (std::size_t at = 0; at < solved.size(); ++at) modelAim[at] = map(lab[at]);
  std::vector<double>& warmHold = relax.warmHold;
  warmHold.resize(solved.size());
  if (options.printedWarmShadows) {
    for (int x = 0; x < kNodes; ++x)
      for (int y = 0; y < kNodes; ++y)
        for (int z = 0; z < kNodes; ++z) {
          const std::size_t at = index(x, y, z);
          const double k = solved[at][colourmodel::kBlack];
          const Lab target = modelAim[at];
          const double chroma = std::hypot(target.a, target.b);
          double w = Rise(k, kWarmShadowBlack[0], kWarmShadowBlack[1]) * (1 - Rise(k, kWarmShadowBlack[2], kWarmShadowBlack[3])) *
                     Rise(target.a, 0, kWarmShadowHue) * Rise(target.b, 0, kWarmShadowHue) *
                     Rise(chroma, kWarmShadowChroma[0], kWarmShadowChroma[1]) * (1 - Rise(chroma, kWarmShadowChroma[2], kWarmShadowChroma[3]));
          if (fixedInks[at] || w <= 0) continue;
          Lab aim = target;
          Demand d = solved[at], best = d;
          Lab shift{};  // the model's colour less the print's, for the best bytes
          double bestErr = 1e9;
          for (int pass = 0; pass < kWarmShadowPasses; ++pass) {
            const Lab got = printOf(d), model = printed.lab(d);
            const double err = std::hypot(got.l - target.l, got.a - target.a, got.b - target.b);
            if (err < bestErr) best = d, bestErr = err, shift = {model.l - got.l, model.a - got.a, model.b - got.b};
            if (err < 0.25) break;
            aim = {aim.l - (got.l - target.l), aim.a - (got.a - target.a), aim.b - (got.b - target.b)};
            d = inverter.solve(aim, d, fixedInks[at]);
          }
          w *= Rise(std::min({best[0], best[1], best[2]}), kWarmShadowLeastInk[0], kWarmShadowLeastInk[1]);
          if (w <= 0) continue;
          modelAim[at] = {target.l + w * shift.l, target.a + w * shift.a, target.b + w * shift.b};
          solved[at] = w < 1 ? inverter.solve(modelAim[at], solved[at], fixedInks[at]) : best;
          warmHold[at] = w;
        }
    // Dark cool nodes held above the black they asked for (see kCoolShadowHold), under the roomier limits.
    for (std::size_t at = 0; totalInk >= kRegulRoomyLimit && at < solved.size(); ++at) {
      const Lab target = modelAim[at];
      const double k = solved[at][colourmodel::kBlack];
      const double w = kCoolShadowHold * (1 - Rise(k, kCoolShadowBlack[0], kCoolShadowBlack[1])) *
                       Rise(-target.b, kCoolShadowHue[0], kCoolShadowHue[1]) *
                       Rise(k - asked[at], kCoolShadowAbove[0], kCoolShadowAbove[1]) *
                       Rise(shadow.deeperAt(target), kBlackFallDeep[0], kBlackFallDeep[1]);
      if (!fixedInks[at]) warmHold[at] = std::max(warmHold[at], w);
    }
    std::vector<double> next(warmHold.size());
    for (int pass = 0; pass < kWarmShadowSpread; ++pass) {
      for (int x = 0; x < kNodes; ++x)
        for (int y = 0; y < kNodes; ++y)
          for (int z = 0; z < kNodes; ++z) {
            double sum = 0;
            int n = 0;
            forNeighbours(x, y, z, [&](std::size_t q) {
              sum += warmHold[q];
              ++n;
            });
            next[index(x, y, z)] = (warmHold[index(x, y, z)] + sum / n) / 2;
          }
      warmHold.swap(next);
    }
  }
}

// The aims the regularised step holds each node to and how far its solution misses them (see Relax).
void RegularisedAims(const SolveState& state, const BlackInputs& blacks, RelaxInputs& relax) {
  const SolveOptions& options = state.options;
  const printsim::Characterisation& printed = state.printed;
  const printsim::Inverter& inverter = state.inverter;
  const double totalInk = options.totalInk;
  const bool deepColours = blacks.deepColours;
  const std::vector<double>& asked = blacks.asked, &fall = blacks.fall;
  const std::vector<Demand>& solved = state.solved;
  const std::vector<unsigned>& fixedInks = state.fixedInks;
  const std::vector<Lab>& modelAim = relax.modelAim;
  // In PHOTO tables on coated media at 360 dpi across a dark purple misses its aim because the black of its
  // near-grey neighbours holds it above its own (purple's main node, (93,62,110): 2.1 off under 0.44 of full
  // black, on its aim under the 0.39 it asked for), not because the aim lies outside the inks' reach. Read
  // as out of reach, its lambda rose fourfold and the relaxation drew in its neighbours' yellow (0 -> 47;
  // printed b* -15 against -22). There a node's miss is the lesser of its solution's and that of a solution
  // under the black it asked for. The same holds glossy and matte paper's 720 x 720 PHOTO tables, where
  // purple's main node reaches its aim under the black it asked for and misses it by 1.5 under 111, the
  // black of its near-grey neighbours (see kCoolShadowHold).
  // Under super fine paper's limit the same holds purple's nodes (held 0.58-0.75 of full black, 6-14 off;
  // within 0-2 under the little they asked for; printed b* -11 against -22), as far as they may fall (see
  // kBlackFallTight) and over a miss from the top of kRegulMiss's ramp (see kAskedMissTight).
  const bool roomyPrinted = options.printedWarmShadows && totalInk >= kRegulRoomyLimit;
  const bool tightAsked = deepColours && totalInk < kBlackFallLimit;
  const bool missUnderAsked = (options.floorGreyBlack || roomyPrinted || tightAsked) && !options.base && !options.uncoated;
  auto askedShare = [&](std::size_t at, double miss) {
    return tightAsked ? fall[at] / kBlackFallTight * Rise(miss, kRegulMiss[1], kAskedMissTight) : 1.0;
  };
  std::vector<Lab>& aims = relax.aims;
  std::vector<double>& missed = relax.missed, &outOfReach = relax.outOfReach;
  if (options.regularise)
    for (std::size_t at = 0; at < solved.size(); ++at) {
      const Lab aim = modelAim[at], got = printed.lab(solved[at]);
      aims.push_back(aim);
      double miss = std::hypot(got.l - aim.l, got.a - aim.a, got.b - aim.b);
      if (missUnderAsked && miss > kRegulMiss[0] && asked[at] < solved[at][colourmodel::kBlack]) {
        Demand own = solved[at];
        own[colourmodel::kBlack] = asked[at];
        const Lab reached = printed.lab(inverter.solve(aim, own, fixedInks[at]));
        miss -= askedShare(at, miss) * std::max(0.0, miss - std::hypot(reached.l - aim.l, reached.a - aim.a, reached.b - aim.b));
      }
      if (options.holdColours) {
        const double w = Rise(miss, kRegulMiss[0], kRegulMiss[1]);
        aims.back() = {aim.l + w * (got.l - aim.l), aim.a + w * (got.a - aim.a), aim.b + w * (got.b - aim.b)};
        outOfReach.push_back(w);
        miss = 0;
      }
      missed.push_back(miss);
    }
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
    else if (print.hRes >= 720) {
      options.regulBlackFrom = kRegulBlackFromTight;
      options.regulYellowPairFrom = kRegulYellowPairFrom;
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
  options.nearestLanding = options.holdColours && options.trustSolutions;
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
