/*
 * Finds the colour inks that print a target Lab, by damped Gauss-Newton steps on the
 * Characterisation's lab(). limit() projects a demand into 0..1 and the total-ink limit. solve()
 * nudges each colour ink to form a Jacobian and solves a damped 3x3 normal system by Cramer's
 * rule. It keeps a step only if the projected result lowers the squared distance; a rejected step
 * raises the damping.
 */
#include "inversion.h"

#include <algorithm>
#include <cmath>

namespace printsim {
namespace {

// The squared CIE76 difference, so the thresholds are squares too: 2.5e-3 is 0.05 squared.
double Distance2(const colourmodel::Lab& a, const colourmodel::Lab& b) {
  const double dl = a.l - b.l, da = a.a - b.a, db = a.b - b.b;
  return dl * dl + da * da + db * db;
}

}  // namespace

Demand Inverter::limit(Demand d) const {
  for (double& v : d) v = std::clamp(v, 0.0, 1.0);
  const double colour = d[colourmodel::kCyan] + d[colourmodel::kMagenta] + d[colourmodel::kYellow];
  // For example, totalInk 2.4, black 0.8 and colour inks summing to 2.0 give room 1.6 and scale
  // 0.8 for each colour ink.
  const double room = std::max(0.0, totalInk_ - d[colourmodel::kBlack]);
  if (colour > room) {
    const double scale = colour > 0 ? room / colour : 0;
    for (int i = 0; i < 3; ++i) d[std::size_t(i)] *= scale;
  }
  return d;
}

Demand Inverter::solve(const colourmodel::Lab& target, const Demand& start, unsigned fixed) const {
  Demand d = limit(start);
  colourmodel::Lab at = printed_.lab(d);
  double err = Distance2(at, target);
  double damping = 1e-3;
  constexpr double kStep = 1e-3;
  // Nearer than a twentieth of a CIELAB unit is as near as a table's byte can print.
  for (int iteration = 0; iteration < 60 && err > 2.5e-3; ++iteration) {
    // Jacobian of L*, a*, b* by the three colour inks, by one-sided differences into the range.
    double j[3][3];
    for (int i = 0; i < 3; ++i) {
      Demand e = d;
      // At the top of the range the difference is taken backwards, so the nudged ink never exceeds
      // 1.
      const double h = e[std::size_t(i)] + kStep <= 1 ? kStep : -kStep;
      e[std::size_t(i)] += h;
      const colourmodel::Lab p = printed_.lab(e);
      j[0][i] = (p.l - at.l) / h, j[1][i] = (p.a - at.a) / h, j[2][i] = (p.b - at.b) / h;
    }
    const double r[3] = {target.l - at.l, target.a - at.a, target.b - at.b};
    // (J^T J + damping diag) step = J^T r, by Cramer's rule.
    double a[3][3], g[3];
    for (int p = 0; p < 3; ++p) {
      g[p] = 0;
      for (int k = 0; k < 3; ++k) g[p] += j[k][p] * r[k];
      for (int q = 0; q < 3; ++q) {
        a[p][q] = 0;
        for (int k = 0; k < 3; ++k) a[p][q] += j[k][p] * j[k][q];
      }
    }
    // A fixed ink takes no step: its row and column leave the system.
    for (int p = 0; p < 3; ++p)
      if (fixed >> p & 1) {
        // Zeroing the row and column and putting 1 on the diagonal, with g 0, forces that ink's
        // step to exactly 0 and keeps the determinant nonzero.
        for (int q = 0; q < 3; ++q) a[p][q] = a[q][p] = 0;
        a[p][p] = 1, g[p] = 0;
      }
    bool improved = false, stalled = false;
    for (int tries = 0; tries < 8 && !improved; ++tries) {
      double m[3][3];
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) m[p][q] = a[p][q] + (p == q ? damping * (a[p][p] + 1e-9) : 0);
      const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
      // A near-singular system counts as one of the eight tries.
      if (std::fabs(det) < 1e-30) {
        damping *= 10;
        continue;
      }
      double step[3];
      for (int c = 0; c < 3; ++c) {
        double mc[3][3];
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) mc[p][q] = q == c ? g[p] : m[p][q];
        step[c] = (mc[0][0] * (mc[1][1] * mc[2][2] - mc[1][2] * mc[2][1]) -
                   mc[0][1] * (mc[1][0] * mc[2][2] - mc[1][2] * mc[2][0]) +
                   mc[0][2] * (mc[1][0] * mc[2][1] - mc[1][1] * mc[2][0])) /
                  det;
      }
      Demand next = d;
      for (int i = 0; i < 3; ++i)
        if (!(fixed >> i & 1)) next[std::size_t(i)] += step[i];
      // Projection can shorten or bend the step, so the error is measured after limit().
      next = limit(next);
      const colourmodel::Lab p = printed_.lab(next);
      const double e = Distance2(p, target);
      if (e < err) {
        // A gain under 0.01% of the error is accepted but ends the iterations.
        stalled = err - e < 1e-4 * err;
        d = next, at = p, err = e;
        damping = std::max(1e-6, damping / 3);
        improved = true;
      } else {
        damping *= 10;
      }
    }
    // Stops when eight tries gave no gain; d holds the best demand reached.
    if (!improved || stalled) break;
  }
  return d;
}

}  // namespace printsim
