// An HT2_STRUCT built by hand for plugin_b's kernels: small tables owned by the fixture, the slots pointing
// into them, error lines with plugin_b's margins; and the pieces the kernel tests share: filters written as
// the tables write them, a plain reference spread, and the expected packing of an output run.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ht2_engine.h"

namespace ht2test {

namespace b = plugin_b;

class Ht2State {
 public:
  // colour 0: mono; otherwise four inks. kind: input kind (0 grey, 1 RGB, 4 CMYK).
  Ht2State(int planeWidth, int colour, int bits, int kind = -1)
      : ht_(std::make_unique<b::HT2_STRUCT>()), pw_(planeWidth) {
    b::HT2_STRUCT& s = *ht_;
    std::memset(&s, 0, sizeof s);
    s.ht_info.method = 1;
    s.ht_info.input_kind = kind >= 0 ? kind : colour == 0 ? 0 : 1;
    s.ht_info.colour = colour;
    s.ht_info.h_res = 720;
    s.ht_info.v_res = 720;
    s.ht_info.bits_per_dot = bits;
    s.ht_info.plane_width = planeWidth;
    s.repl_factor = 1;
    s.line_buf_count = colour == 0 ? 1 : 4;
    for (int k = 0; k < 4; ++k) {
      lines_[k].assign(static_cast<size_t>(planeWidth) + 2 * b::HT2_ERROR_MARGIN, 0);
      Set(b::HT2_SLOT_ERR_FIRST + k, lines_[k]);
    }
    gain_.assign(256, 255);
    thr_.assign(256, 128);
    scale_.assign(256, 0);
    triples_.assign(768, 0);
    pre_.resize(256);
    for (int i = 0; i < 256; ++i) pre_[static_cast<size_t>(i)] = {static_cast<uint8_t>(i / 8), 255};
    Set(b::HT2_SLOT_GAIN, gain_);
    Set(b::HT2_SLOT_ED_THRESH, thr_);
    Set(b::HT2_SLOT_LEVEL_SCALE, scale_);
    Set(b::HT2_SLOT_DOT_TRIPLES, triples_);
    Set(b::HT2_SLOT_PRE_TABLE, pre_);
    SetMatrix(1, 1, {0});
    if (colour == 0) {
      // One bit: K(g) = 255 - g. Two bits: a dither table of span 1 over the same levels.
      table_.assign(bits == 2 ? 258 : 256, 0);
      if (bits == 2) {
        table_[0] = 1;
        for (int g = 0; g < 256; ++g) table_[static_cast<size_t>(g + 1)] = static_cast<int16_t>(255 - g);
      } else {
        for (int g = 0; g < 256; ++g) table_[static_cast<size_t>(g)] = static_cast<int16_t>(255 - g);
      }
      Set(b::HT2_SLOT_TABLE, table_);
    } else {
      grid_.assign(32 * 32 * 32, 0);
      Set(b::HT2_SLOT_TABLE, grid_);
    }
  }

  b::HT2_STRUCT* ht() { return ht_.get(); }
  b::HT2_STRUCT& s() { return *ht_; }
  int planeWidth() const { return pw_; }

  void SetMatrix(int w, int h, std::vector<uint16_t> values) {
    matrix_ = std::move(values);
    matrix_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    ht_->mat_w = w;
    ht_->mat_h = h;
    ht_->mat_size = w * h;
    Set(b::HT2_SLOT_MATRIX, matrix_);
  }
  uint16_t Cell(unsigned row, unsigned col) const {
    return matrix_[(row % static_cast<unsigned>(ht_->mat_h)) * static_cast<unsigned>(ht_->mat_w) +
                   (col & static_cast<unsigned>(ht_->mat_w - 1))];
  }
  // Mono two-bit dither table: entry 0 the span, then the levels.
  void SetDither(int16_t span, const std::vector<int16_t>& levels) {
    table_ = levels;
    table_.insert(table_.begin(), span);
    Set(b::HT2_SLOT_TABLE, table_);
  }
  std::vector<int16_t>& table() { return table_; }
  std::vector<int16_t>& gain() { return gain_; }
  std::vector<int16_t>& thr() { return thr_; }
  std::vector<uint16_t>& scale() { return scale_; }
  std::vector<PRE_TBL_TYPE>& pre() { return pre_; }
  std::vector<uint32_t>& grid() { return grid_; }
  void SetTriple(int level, int S, int M, int L) {
    triples_[static_cast<size_t>(3 * level)] = static_cast<uint8_t>(S);
    triples_[static_cast<size_t>(3 * level + 1)] = static_cast<uint8_t>(M);
    triples_[static_cast<size_t>(3 * level + 2)] = static_cast<uint8_t>(L);
  }
  const uint8_t* Triple(int level) const { return &triples_[static_cast<size_t>(3 * level)]; }
  // The per-level tables of step 4 of the set-up, from the triples and the scale.
  void DeriveDotTables() {
    for (int i = 0; i < 256; ++i) {
      const uint8_t* t = Triple(i);
      const uint32_t S = t[0], M = t[1], L = t[2];
      const uint32_t sL = scale_[L], sM = scale_[M], sS = scale_[S];
      ht_->mat_bounds[i] = sL | (sL + sM) << 16;
      ht_->dot_sums[i] = S | (S + M + L) << 16;
      ht_->mat_sum[i] = sL + sM + sS;
    }
  }

  // Error line k (1..4), entry of dot x (x from -30 to plane_width + 29).
  int32_t& Err(int k, int x) { return lines_[k - 1][static_cast<size_t>(x + b::HT2_ERROR_MARGIN)]; }
  std::vector<int32_t>& Line(int k) { return lines_[k - 1]; }

 private:
  template <class V>
  void Set(int n, V& v) {
    ht_->work_slots[n].ptr = v.data();
    ht_->work_slots[n].size = static_cast<uint32_t>(v.size() * sizeof(v[0]));
    ht_->work_slots[n].handle = nullptr;
  }

  std::unique_ptr<b::HT2_STRUCT> ht_;
  int pw_;
  std::vector<int32_t> lines_[4];
  std::vector<uint16_t> matrix_, scale_;
  std::vector<int16_t> table_, gain_, thr_;
  std::vector<uint32_t> grid_;
  std::vector<uint8_t> triples_;
  std::vector<PRE_TBL_TYPE> pre_;
};

// A filter as the tables write it: "+1:4 +2..+5:2 | -3:1 0:4 c:2", positions right (+k) on this line, left
// (-k) on the next, 0 below, c the carry to x + 1 of the next line; a weight h is e >> 1.
struct RefFilter {
  static constexpr int kHalf = 1000;
  std::vector<std::pair<int, int>> taps;  // position (never 0), weight
  int centre = 0, carry = 0;
  std::string text;

  explicit RefFilter(const std::string& t) : text(t) {
    std::istringstream in(t);
    std::string tok;
    while (in >> tok) {
      if (tok == "|") continue;
      const size_t colon = tok.find(':');
      const std::string pos = tok.substr(0, colon), w = tok.substr(colon + 1);
      const int weight = w == "h" ? kHalf : std::stoi(w);
      if (pos == "c") {
        carry = weight;
      } else if (pos == "0") {
        centre = weight;
      } else {
        const size_t dots = pos.find("..");
        const int from = std::stoi(pos.substr(0, dots));
        const int to = dots == std::string::npos ? from : std::stoi(pos.substr(dots + 2));
        for (int k = from; k <= to; ++k) taps.emplace_back(k, weight);
      }
    }
  }
  // Sum in 1/64 (a half weight counts 1 of the 64).
  int Sum64() const {
    auto w64 = [](int w) { return w == kHalf ? 1 : 2 * w; };
    int s = w64(centre) + w64(carry);
    for (auto& t : taps) s += w64(t.second);
    return s;
  }
  static int32_t Val(int w, int32_t e) { return w == kHalf ? (e >> 1) : w * e; }
  // Spreads e from dot x of a line (index of dot 0 given): the direct reading of the tables.
  void Apply(std::vector<int32_t>& line, int zero, int x, int32_t e, int32_t& c) const {
    line[static_cast<size_t>(zero + x)] = c + Val(centre, e);
    for (auto& t : taps) line[static_cast<size_t>(zero + x + t.first)] += Val(t.second, e);
    c = Val(carry, e);
  }
};

// The bytes a run leaves in a buffer that held `before`: dots from bit position firstDot on, codes of
// `bits` bits each, the bits before the first dot kept, the rest of the last byte zero, later bytes kept.
inline std::vector<uint8_t> Packed(std::vector<uint8_t> before, int firstDot, const std::vector<unsigned>& codes,
                                   int bits) {
  const int per = 8 / bits;
  size_t byte = 0;
  int pos = firstDot;
  unsigned acc = before[0] & ~(0xFFu >> (firstDot * bits)) & 0xFF;
  for (unsigned c : codes) {
    acc |= c << (8 - bits * (pos + 1));
    if (++pos == per) {
      before[byte++] = static_cast<uint8_t>(acc);
      acc = 0;
      pos = 0;
    }
  }
  if (pos != 0) before[byte] = static_cast<uint8_t>(acc);
  return before;
}

// The reset of an error line by the previous call's row positions, as the tables state it.
inline void RefReset(std::vector<int32_t>& line, int zero, uint32_t lastY, uint32_t lastEnd, uint32_t y,
                     uint32_t x0, uint32_t W) {
  auto clear = [&](uint32_t a, uint32_t z) {
    for (uint32_t x = a; x < z && x < W; ++x) line[zero + x] = 0;
  };
  const uint32_t E = lastEnd == W ? 0 : lastEnd;
  if (lastY + 1 < y) {
    clear(0, W);
  } else if (lastY + 1 == y && y % 16 == 15 && x0 != 0) {
    clear(0, x0);
  } else if (lastY == y && y % 16 == 15 && E < x0) {
    clear(E, x0);
  } else if (lastY + 1 == y && y % 16 == 0 && E != 0) {
    clear(E, W);
  }
}

}  // namespace ht2test
