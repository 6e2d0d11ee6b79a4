#include "clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "relax.h"

namespace colourgen {
namespace {

using printsim::Demand;
using colourmodel::Lab;

// Plain paper's gamut map aims many colours outside what the inks print (plugin_i's chart blues at b* -50
// against about -29 printed), and a node solved toward such an aim lands wherever its black and its start
// leave it. Its PHOTO tables aim such a node instead at the nearest colour the inks print under the limit
// and the node's black, by plain CIELAB distance (weights on the squared L*, C* and H* differences: a hue
// held harder greyed the dark ramps where the inks let it drift, and lightness given up first darkened the
// purples up to a hard edge against the white).
constexpr double kClipLightness = 1, kClipChroma = 1, kClipHue = 1;

// The weighted differences of `got` from `aim` (L*, C*, H*), each scaled by its weight's root.
std::array<double, 3> ClipResidual(const Lab& got, const Lab& aim) {
  const double cg = std::hypot(got.a, got.b), ca = std::hypot(aim.a, aim.b);
  // H* = 2 sqrt(C1 C2) sin(dh / 2), by the cross and dot products.
  const double cross = got.a * aim.b - got.b * aim.a, dot = got.a * aim.a + got.b * aim.b;
  const double dh = std::atan2(cross, dot);
  const double hue = 2 * std::sqrt(cg * ca) * std::sin(dh / 2);
  return {std::sqrt(kClipLightness) * (got.l - aim.l), std::sqrt(kClipChroma) * (cg - ca), std::sqrt(kClipHue) * hue};
}

double ClipCost(const Lab& got, const Lab& aim) {
  const std::array<double, 3> r = ClipResidual(got, aim);
  return r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
}

// The demand whose print is nearest `aim` by ClipCost, from `d`: damped Gauss-Newton steps on the inks
// not fixed (bits of `fixed`, black's 8), an ink held at a bound its gradient presses against, each step
// clipped into the limit. With unit weights the cost is the squared CIELAB distance that
// printsim::Inverter::solve minimises, but steps on the L*, C*, H* residual go further near grey, where
// plugin_a's plain reach lies: taking the best of the solver's four starts alone left 246 of table 12's
// 4,563 clipped nodes more than 0.3 further from their aims (the worst by 12.3), and a longer solve holding
// its bounds too still left 129; its 720 x 720 row then missed its aims by 3.94 mean rather than 3.81.
Demand NearestByClip(const printsim::Characterisation& printed, const printsim::Inverter& inverter, const Lab& aim, Demand d,
                     unsigned fixed) {
  d = inverter.limit(d);
  Lab at = printed.lab(d);
  double cost = ClipCost(at, aim), damping = 1e-3;
  constexpr double kStep = 1e-3;
  for (int iteration = 0; iteration < 80; ++iteration) {
    const std::array<double, 3> r = ClipResidual(at, aim);
    double j[3][4];
    for (int i = 0; i < 4; ++i) {
      Demand e = d;
      const double h = e[std::size_t(i)] + kStep <= 1 ? kStep : -kStep;
      e[std::size_t(i)] += h;
      const std::array<double, 3> q = ClipResidual(printed.lab(e), aim);
      for (int k = 0; k < 3; ++k) j[k][i] = (q[std::size_t(k)] - r[std::size_t(k)]) / h;
    }
    double a[4][4], g[4];
    for (int p = 0; p < 4; ++p) {
      g[p] = 0;
      for (int k = 0; k < 3; ++k) g[p] -= j[k][p] * r[std::size_t(k)];
      for (int q = 0; q < 4; ++q) {
        a[p][q] = 0;
        for (int k = 0; k < 3; ++k) a[p][q] += j[k][p] * j[k][q];
      }
    }
    // A fixed ink, and one at a bound whose descent points past it, takes no step.
    for (int p = 0; p < 4; ++p)
      if ((fixed >> p & 1) || (d[std::size_t(p)] <= 0 && g[p] < 0) || (d[std::size_t(p)] >= 1 && g[p] > 0)) {
        for (int q = 0; q < 4; ++q) a[p][q] = a[q][p] = 0;
        a[p][p] = 1, g[p] = 0;
      }
    bool improved = false;
    for (int tries = 0; tries < 10 && !improved; ++tries) {
      // (J^T J + damping diag) step = -J^T r, by elimination.
      double m[4][5];
      for (int p = 0; p < 4; ++p) {
        for (int q = 0; q < 4; ++q) m[p][q] = a[p][q] + (p == q ? damping * (a[p][p] + 1e-6) : 0);
        m[p][4] = g[p];
      }
      for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int p = c + 1; p < 4; ++p)
          if (std::fabs(m[p][c]) > std::fabs(m[pivot][c])) pivot = p;
        for (int q = 0; q < 5; ++q) std::swap(m[c][q], m[pivot][q]);
        for (int p = c + 1; p < 4; ++p) {
          const double f = m[p][c] / m[c][c];
          for (int q = c; q < 5; ++q) m[p][q] -= f * m[c][q];
        }
      }
      double step[4];
      for (int c = 3; c >= 0; --c) {
        step[c] = m[c][4];
        for (int q = c + 1; q < 4; ++q) step[c] -= m[c][q] * step[q];
        step[c] /= m[c][c];
      }
      Demand next = d;
      for (int p = 0; p < 4; ++p) next[std::size_t(p)] += step[p];
      next = inverter.limit(next);
      const Lab got = printed.lab(next);
      const double c = ClipCost(got, aim);
      if (c < cost) {
        improved = true;
        const double gain = cost - c;
        d = next, at = got, cost = c, damping = std::max(1e-6, damping / 4);
        if (gain < 1e-6 * (1 + cost)) return d;
      } else {
        damping *= 8;
      }
    }
    if (!improved) break;
  }
  return d;
}

}  // namespace

// The aim a node is solved toward: its mapped aim where the inks reach it under the node's black (and
// with the inks its face keeps off, bits of `fixed`, off), else the nearest colour they print there (by
// ClipCost): the best of several starts, the colour inks solved from the middle and from each pair of
// them near full, each then searched by ClipCost.
Lab ClippedAim(const printsim::Characterisation& printed, const printsim::Inverter& inverter, const Lab& aim, double black,
               unsigned fixed) {
  auto from = [&](double c, double m, double y) {
    Demand d = {c, m, y, black};
    for (int i = 0; i < 3; ++i)
      if (fixed >> i & 1) d[std::size_t(i)] = 0;
    return inverter.solve(aim, d, fixed);
  };
  const Lab reached = printed.lab(from(0.3, 0.3, 0.3));
  if (std::hypot(reached.l - aim.l, reached.a - aim.a, reached.b - aim.b) < kClipReached) return aim;
  Lab best = reached;
  double bestCost = ClipCost(best, aim);
  for (const std::array<double, 3>& start : {std::array<double, 3>{0.3, 0.3, 0.3}, {0.9, 0.9, 0.1}, {0.1, 0.9, 0.9}, {0.9, 0.1, 0.9}}) {
    const Lab got = printed.lab(NearestByClip(printed, inverter, aim, from(start[0], start[1], start[2]), fixed | 8u));
    const double c = ClipCost(got, aim);
    if (c < bestCost) best = got, bestCost = c;
  }
  return std::hypot(best.l - aim.l, best.a - aim.a, best.b - aim.b) < kClipReached ? aim : best;
}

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

}  // namespace colourgen
