// A halftone state built by hand for kernel tests: small tables owned by the fixture, the slots pointing
// into them, error lines of plane_width + 64 entries.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ht_kernels.h"

// Builds a zeroed HT_STRUCT for kernel tests and points its work slots at vectors the object owns:
// the error lines, the dot-gain and threshold tables, the matrix, and either a mono level table or
// a colour grid with its pre-table. Each setter that replaces a vector calls setSlot again,
// because assigning or resizing a vector can move its storage and leave the slot pointing at freed
// memory. Error lines carry HT_ERROR_MARGIN entries on each side, so err(k, x) accepts x below
// zero. The object must outlive every kernel call made through ht().
class KernelState {
 public:
  // colour: 0 mono, 2 three inks, 4 four inks. Mono gets 4 error lines, colour 12.
  KernelState(int planeWidth, int colour, int bitsPerDot)
      : ht_(std::make_unique<HT_STRUCT>()), pw_(planeWidth) {
    HT_STRUCT& s = *ht_;
    // Every field not set below stays zero.
    std::memset(&s, 0, sizeof s);
    s.ht_info.method = 1;
    s.ht_info.input_kind = colour == 0 ? 0 : 1;
    s.ht_info.colour = colour;
    s.ht_info.h_res = 720;
    s.ht_info.v_res = 720;
    s.ht_info.bits_per_dot = bitsPerDot;
    s.ht_info.plane_width = planeWidth;
    s.line_buf_count = colour == 0 ? 4 : 12;
    s.repl_factor = 1;
    s.band_thr[0] = 32;
    s.band_thr[1] = 11;
    for (int k = 0; k < s.line_buf_count; ++k) {
      lines_[k].assign(static_cast<size_t>(planeWidth) + 2 * HT_ERROR_MARGIN, 0);
      setSlot(HT_SLOT_ERR_FIRST + k, lines_[k]);
    }
    gain_.assign(256, 255);
    thr_.assign(256, 128);
    setSlot(HT_SLOT_DOT_GAIN, gain_);
    setSlot(HT_SLOT_ED_THRESH, thr_);
    setMatrix(1, 1, {0});
    if (colour == 0) {
      // With two bits per dot, a leading entry of 1 comes first, so grey g sits at index g + 1:
      // grey 0 reads 255 at index 1.
      levels_.resize(bitsPerDot == 2 ? 257 : 256);
      if (bitsPerDot == 2) levels_[0] = 1;
      for (int g = 0; g < 256; ++g) levels_[static_cast<size_t>(g + (bitsPerDot == 2 ? 1 : 0))] =
          static_cast<int16_t>(255 - g);
      setSlot(HT_SLOT_TABLE, levels_);
    } else {
      // 32 nodes per axis and four ink bytes per node, laid out as setNode indexes them: ((r * 32
      // + g) * 32 + b) * 4.
      grid_.assign(32 * 32 * 32 * 4, 0);
      setSlot(HT_SLOT_TABLE, grid_);
      pre_.resize(256);
      // Input i maps to node i / 8 with weight 255, so 100 lands on node 12.
      for (int i = 0; i < 256; ++i) pre_[static_cast<size_t>(i)] = {static_cast<uint8_t>(i / 8), 255};
      setSlot(HT_SLOT_PRE_TABLE, pre_);
    }
  }

  HT_STRUCT* ht() { return ht_.get(); }
  HT_STRUCT& s() { return *ht_; }

  void setMatrix(int w, int h, std::vector<uint16_t> values) {
    matrix_ = std::move(values);
    // Pads with zeros or truncates, so the matrix holds exactly w * h values whatever was passed.
    matrix_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    ht_->mat_w = w;
    ht_->mat_h = h;
    ht_->mat_size = static_cast<uint16_t>(w * h);
    setSlot(HT_SLOT_MATRIX, matrix_);
  }
  // Mono two-bit level table: R rows of dither, then the 256 levels padded on both sides.
  void setDitheredLevels(int16_t rows, const std::vector<int16_t>& table) {
    levels_ = table;
    // The row count goes in front of the table, as in the constructor's two-bit layout.
    levels_.insert(levels_.begin(), rows);
    setSlot(HT_SLOT_TABLE, levels_);
  }
  std::vector<int16_t>& levels() { return levels_; }
  std::vector<int16_t>& gain() { return gain_; }
  std::vector<int16_t>& thr() { return thr_; }
  std::vector<PRE_TBL_TYPE>& pre() { return pre_; }
  void setNode(int r, int g, int b, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
    uint8_t* n = &grid_[((static_cast<size_t>(r) * 32 + static_cast<size_t>(g)) * 32 + static_cast<size_t>(b)) * 4];
    n[0] = c0;
    n[1] = c1;
    n[2] = c2;
    n[3] = c3;
  }
  void setRatio(int level, uint8_t small, uint8_t medium, uint8_t large) {
    ht_->dot_ratio[level][0] = small;
    ht_->dot_ratio[level][1] = medium;
    ht_->dot_ratio[level][2] = large;
  }
  // A replication buffer of exactly plane_width pixels of the given size.
  void setReplication(int factor, int bytesPerPixel) {
    ht_->repl_factor = factor;
    repl_.assign(static_cast<size_t>(pw_) * static_cast<size_t>(bytesPerPixel), 0xEE);
    setSlot(HT_SLOT_REPLICATION, repl_);
  }
  std::vector<uint8_t>& replication() { return repl_; }

  // Error line k (1..12), entry of dot x (x from -32 to plane_width + 31).
  int32_t& err(int k, int x) { return lines_[k - 1][static_cast<size_t>(x + HT_ERROR_MARGIN)]; }
  std::vector<int32_t>& rawLine(int k) { return lines_[k - 1]; }
  // Entries [from, to) of line k.
  std::vector<int32_t> errRange(int k, int from, int to) {
    std::vector<int32_t> r;
    for (int x = from; x < to; ++x) r.push_back(err(k, x));
    return r;
  }
  void fillLines(int32_t v) {
    for (auto& l : lines_) std::fill(l.begin(), l.end(), v);
  }
  std::vector<std::vector<int32_t>> allLines() const { return {std::begin(lines_), std::end(lines_)}; }

 private:
  template <class V>
  void setSlot(int n, V& v) {
    ht_->work_slots[n].ptr = v.data();
    // The size is in bytes, not elements.
    ht_->work_slots[n].size = static_cast<uint32_t>(v.size() * sizeof(v[0]));
    ht_->work_slots[n].handle = nullptr;
  }

  std::unique_ptr<HT_STRUCT> ht_;
  int pw_;
  // allLines returns all twelve, including the empty ones, so a mono digest also covers those.
  std::vector<int32_t> lines_[12];
  std::vector<uint16_t> matrix_;
  std::vector<int16_t> levels_, gain_, thr_;
  std::vector<uint8_t> grid_, repl_;
  std::vector<PRE_TBL_TYPE> pre_;
};
