// The filters of plugin_i's kernels written out plainly from their tables, for the tests' models of the
// kernels: tap spans read in a loop, nothing shared with the kernels' own description.
#pragma once
#include <string>
#include <vector>

namespace ht3ref {

struct Span { int from, to, w; };
struct RefFilter1 { std::vector<Span> taps; int centre, carry; };  // level filter, weights in 32nds

// switched: the form that odd matrix values take in the mono kernel.
inline RefFilter1 ref1x1(char which, bool jOdd) {
  switch (which) {
    case 'G': return {{{1, 1, 8}, {2, 2, 4}, {-2, -2, 4}, {-1, -1, 4}}, 8, 4};
    case 'Z': return {{{1, 1, 8}, {2, 2, 4}, {-2, -2, 4}, {-1, -1, 8}}, 8, 0};
    case '6': {
      RefFilter1 f{{{1, 2, 4}, {3, 4, 2}, {-4, -2, 2}, {-1, -1, 4}}, jOdd ? 6 : 4, 4};
      if (!jOdd) f.taps.push_back({5, 5, 2});
      return f;
    }
    case '4': return {{{1, 3, 3}, {4, 7, 1}, {-7, -6, 1}, {-5, -2, 2}, {-1, -1, 3}}, 3, 3};
    default: return {{{1, 4, 2}, {5, 9, 1}, {jOdd ? 11 : 10, jOdd ? 11 : 10, 1}, {-10, -5, 1}, {-4, -1, 2}}, 2, 2};
  }
}
inline RefFilter1 ref1x2(char which) {
  switch (which) {
    case 'G': return {{{1, 2, 4}, {-2, -1, 4}}, 12, 4};
    case 'N': return {{{1, 1, 4}, {2, 2, 2}, {-2, -2, 2}, {-1, -1, 4}}, 16, 4};
    case 'Z': return {{{1, 1, 8}, {-1, -1, 8}}, 16, 0};
    case '8': return {{{1, 4, 2}, {-4, -2, 2}, {-1, -1, 4}}, 8, 6};
    default: return {{{1, 4, 2}, {5, 11, 1}, {-9, -5, 1}, {-4, -1, 2}}, 2, 2};
  }
}

struct RefFilter2 { int n, c, e1; std::vector<Span> taps; };
inline RefFilter2 ref2(const std::string& name) {
  if (name == "N1") return {3, 3, 0, {{2, 2, 1}, {-2, -1, 1}, {0, 0, 2}}};
  if (name == "N2") return {4, 3, 1, {{2, 2, 2}, {3, 4, 1}, {-4, -3, 1}, {-2, 0, 2}}};
  if (name == "D1") return {3, 2, 1, {{2, 2, 1}, {-2, -1, 1}, {0, 0, 2}}};
  if (name == "D2") return {5, 3, 3, {{2, 3, 3}, {4, 4, 2}, {5, 5, 3}, {6, 8, 1}, {-7, -4, 1}, {-3, 0, 2}}};
  if (name == "D3") return {6, 4, 3, {{2, 6, 3}, {7, 13, 2}, {14, 14, 1}, {-12, -10, 1}, {-9, -4, 2}, {-3, 0, 3}}};
  if (name == "M1") return {5, 2, 0, {{2, 5, 2}, {6, 10, 1}, {-10, -6, 1}, {-5, 0, 2}}};
  if (name == "M3") return {5, 2, 0, {{2, 3, 2}, {4, 14, 1}, {-14, 0, 1}}};
  if (name == "M4") return {6, 2, 0, {{2, 6, 2}, {7, 26, 1}, {-26, -5, 1}, {-4, 0, 2}}};
  if (name == "P1") return {4, 8, 0, {{2, 3, 1}, {-4, -1, 1}, {0, 0, 2}}};
  if (name == "P2") return {3, 2, 0, {{2, 2, 2}, {-2, -1, 1}, {0, 0, 2}}};
  if (name == "P3") return {4, 4, 0, {{2, 2, 4}, {3, 3, 2}, {4, 4, 1}, {-4, 0, 1}}};
  return {4, 2, 0, {{2, 3, 2}, {4, 4, 1}, {-4, -3, 1}, {-2, -1, 2}, {0, 0, 3}}};  // P4
}

// The level filter of an outcome (2 large or medium dot, 1 small dot, 0 none) at error-diffused amount s.
inline char pickLevel(bool family1x1, int outcome, int s) {
  if (outcome == 2) return 'G';
  if (family1x1) {
    if (s > 15) return 'G';
    if (outcome == 0) return 'Z';
    return s >= 4 ? '6' : s >= 2 ? '4' : '2';
  }
  if (s > 111) return 'G';
  if (s > 8) return 'N';
  if (outcome == 0) return 'Z';
  return s > 2 ? '8' : '2';
}

// The amount filter of a one-bit (or medium) dot or of no dot at amount b, with the limits of the H = 2V
// family (narrow: those of the other ratios).
inline std::string pickAmount(bool narrow, bool dot, unsigned b) {
  if (!dot) return b > (narrow ? 0x500u : 0xC00u) ? "N1" : "N2";
  return b > (narrow ? 0xA00u : 0x1800u) ? "D1" : b > (narrow ? 0x100u : 0x300u) ? "D2" : "D3";
}

}  // namespace ht3ref
