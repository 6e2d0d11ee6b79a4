#include "colour_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "colour.h"
#include "lut_format.h"

namespace colourgen {

const uint8_t kGridNodes[kNodes] = {0, 8, 20, 33, 47, 62, 77, 93, 110, 127, 144, 162, 180, 198, 217, 235, 255};
const uint8_t kPlainGreyAxis[kNodes] = {255, 234, 200, 174, 156, 140, 125, 113, 99, 89, 79, 69, 58, 46, 33, 19, 0};

namespace {

// Ink amounts as fractions of a full ink.
struct Inks {
  double c, m, y, k;
};

// The separation. Demands c, m, y (0 white .. 1 full) come from the complements of the input. The
// colour inks are a trilinear blend of the cube's corners: white none, a primary its ink in full, a
// secondary its two inks each at what the total-ink limit allows, black full black with a little of
// each colour ink. Trilinear blends are linear along every grid line, so every ink is monotone along
// each axis, and the total ink of any point is at most that of the corners. BASE tables then move a
// share of the grey component (the smallest demand) into black: one part black for three parts of
// colour ink, so the total does not grow. Finally each ink takes a curve that lies below the
// identity (dot-gain compensation; PHOTO black comes in late), which keeps the order and the limit.
class Separation {
 public:
  Separation(const MediaInk& ink, bool base) : ink_(ink) {
    secondary_ = std::min(1.0, ink.total_ink / 2);
    rich_ = std::min(ink.rich_black, 0.9 * (ink.total_ink - 1) / 3);
    gcr_ = base ? 0.5 : 0.0;
    black_at_black_ = rich_ + gcr_ / 3;  // before the grey component moves into black
    black_gamma_ = base ? 1.0 : 2.0;
  }

  Inks operator()(double c, double m, double y) const {
    const double g = std::min({c, m, y});
    const double moved = gcr_ * g;
    Inks out;
    out.c = curve(colour(c, m, y) - moved / 3, ink_.cmy_gamma);
    out.m = curve(colour(m, c, y) - moved / 3, ink_.cmy_gamma);
    out.y = curve(colour(y, c, m) - moved / 3, ink_.cmy_gamma);
    out.k = curve((1 - gcr_) * c * m * y + moved, black_gamma_);
    return out;
  }

 private:
  // Ink of demand a with the two other demands b and d.
  double colour(double a, double b, double d) const {
    return a * ((1 - b) * (1 - d) + (b * (1 - d) + (1 - b) * d) * secondary_ + b * d * black_at_black_);
  }
  static double curve(double v, double gamma) { return std::pow(std::clamp(v, 0.0, 1.0), gamma); }

  MediaInk ink_;
  double secondary_;
  double rich_;
  double gcr_;
  double black_at_black_;
  double black_gamma_;
};

// Down, so that no node's total passes the limit by rounding; the corners stay exact.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::clamp(std::floor(v * 255 + 1e-9), 0.0, 255.0)); }

void putU32LE(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void putI16LE(std::vector<uint8_t>& out, size_t at, int v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void putI16BE(std::vector<uint8_t>& out, size_t at, int v) {
  out[at] = static_cast<uint8_t>((v >> 8) & 0xFF);
  out[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

std::vector<uint8_t> buildTrailer(const Trailer& t) {
  if (t.kind == 3) {
    std::vector<uint8_t> out(lutfmt::kTrailerKind3Size, 0);
    putU32LE(out, 0, lutfmt::kTrailerKind3Size - 2);  // the engine reads to byte 23 of a 22-byte block
    putI16LE(out, lutfmt::kTrailerKindAt, 3);
    std::memcpy(&out[lutfmt::kTrailerTagAt], lutfmt::kKind3Tag, sizeof lutfmt::kKind3Tag);
    putI16LE(out, lutfmt::kTrailerColourDotTableAt, t.colour_dot_table);
    putI16LE(out, lutfmt::kTrailerColourAltAt, t.colour_alt);
    putI16LE(out, lutfmt::kTrailerMonoDotTableAt, t.mono_dot_table);
    putI16LE(out, lutfmt::kTrailerMonoAltAt, t.mono_alt);
    return out;
  }
  std::vector<uint8_t> out(lutfmt::kTrailerKind1Size, 0);
  putU32LE(out, 0, lutfmt::kTrailerKind1Size - 4);
  putI16LE(out, lutfmt::kTrailerKindAt, 1);
  putI16LE(out, lutfmt::kTrailerDotTableAt, t.dot_table);
  return out;
}

// The black-only grey axis at an input level, linear between the grid nodes.
double greyAxisAt(const MediaInk& ink, double level) {
  auto node = [&ink](int i) { return ink.grey_blend * (255 - kGridNodes[i]) + (1 - ink.grey_blend) * kPlainGreyAxis[i]; };
  int i = 0;
  while (i + 2 < kNodes && kGridNodes[i + 1] <= level) ++i;
  const double f = std::clamp((level - kGridNodes[i]) / (kGridNodes[i + 1] - kGridNodes[i]), 0.0, 1.0);
  return node(i) + f * (node(i + 1) - node(i));
}

}  // namespace

PageTone PageToneOf(int gamma, int contrast) {
  CMM_INFO cmm{};
  cmm.contrast = contrast;
  CM_TAG_LIST tags{};
  const int32_t g = gamma;
  if (gamma != 0) {
    tags.count = 1;
    tags.entries[0] = {CM_TAG_GAMMA, &g};
    cmm.tag_list = &tags;
  }
  const int32_t level = 0;
  void* model = nullptr;
  const int32_t rc = PreviewNew(&cmm, &level, 1, &model);
  if (rc != CM_OK)
    throw std::runtime_error("the colour module refuses gamma " + std::to_string(gamma) + " with contrast " +
                             std::to_string(contrast) + " (" + std::to_string(rc) + ")");
  uint8_t ramp[3 * 256];
  for (int i = 0; i < 256; ++i) ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<uint8_t>(i);
  const int32_t translated = PreviewTranslateColors(model, 256, ramp, ramp, 0, nullptr);
  PreviewDelete(model);
  if (translated != CM_OK) throw std::runtime_error("the colour module's preview model fails a grey ramp");
  PageTone tone;
  for (int i = 0; i < 256; ++i) tone[std::size_t(i)] = ramp[3 * i];
  return tone;
}

bool IsIdentity(const PageTone& tone) {
  for (int i = 0; i < 256; ++i)
    if (tone[std::size_t(i)] != i) return false;
  return true;
}

double PageInputOf(const PageTone& tone, double v) {
  if (v <= tone[0]) return 0;
  if (v >= tone[255]) return 255;
  // The first level the tone reaches v from below; where it stays at v for several levels, the middle of
  // them.
  int i = 0;
  while (i < 254 && tone[std::size_t(i + 1)] < v) ++i;
  const double a = tone[std::size_t(i)], b = tone[std::size_t(i + 1)];
  const double low = i + (b > a ? (v - a) / (b - a) : 1);
  int j = i + 1;
  while (j < 255 && tone[std::size_t(j + 1)] == v) ++j;
  return j > i + 1 ? (low + j) / 2 : low;
}

std::vector<uint8_t> BuildColourTable(const TableSpec& table, const NodeInks* nodes, bool blackCornerAlone,
                                      int pageGamma, const std::vector<uint8_t>* greyAxis) {
  const bool base = table.kind != lutfmt::kKindPhoto;
  const uint32_t body = lutfmt::BodySize(kNodes, kChannels, table.kind);
  const std::vector<uint8_t> trailer = buildTrailer(table.trailer);
  std::vector<uint8_t> out(body + trailer.size(), 0);

  char label[lutfmt::kLabelSize + 1];
  std::snprintf(label, sizeof label, "%-15s", base ? "CLUT BASE" : "CLUT PHOTO");
  std::memcpy(&out[0], label, lutfmt::kLabelSize);
  out[lutfmt::kKindAt] = table.kind;
  putU32LE(out, lutfmt::kTrailerOffsetAt, body);
  putU32LE(out, lutfmt::kTrailerLengthAt, static_cast<uint32_t>(trailer.size()));
  out[lutfmt::kInkSetAt] = 1;
  for (int i = 0; i < 3; ++i) out[lutfmt::kShiftAt + i] = static_cast<uint8_t>(table.shift[i]);
  out[lutfmt::kSaturationBoostAt] = 20;
  putI16BE(out, lutfmt::kDotGainAt, table.ink.dbg0);
  putI16BE(out, lutfmt::kDotGainAt + 2, table.ink.dbg255);
  putI16BE(out, lutfmt::kInkLimitAt, 255);
  putI16BE(out, lutfmt::kInkLimitAt + 2, static_cast<int>(std::floor(table.ink.total_ink * 255 + 1e-9)));
  out[lutfmt::kGridAt] = out[lutfmt::kGridAt + 1] = out[lutfmt::kGridAt + 2] = kNodes;
  out[lutfmt::kGridAt + 3] = kChannels;
  size_t at = lutfmt::kNodesAt;
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < kNodes; ++i) out[at++] = kGridNodes[i];

  const Separation separate(table.ink, base);
  // Each node separates the page input that the colour module's tone brings to it.
  const PageTone tone = PageToneOf(pageGamma, table.contrast), greyTone = PageToneOf(pageGamma, 0);
  double input[kNodes];
  for (int i = 0; i < kNodes; ++i) input[i] = PageInputOf(tone, kGridNodes[i]);
  const size_t table_at = at;
  for (int x = 0; x < kNodes; ++x)
    for (int y = 0; y < kNodes; ++y)
      for (int z = 0; z < kNodes; ++z) {
        if (nodes) {
          const auto& v = (*nodes)[(std::size_t(x) * kNodes + std::size_t(y)) * kNodes + std::size_t(z)];
          for (uint8_t ink : v) out[at++] = ink;
          continue;
        }
        const Inks v = separate(1 - input[x] / 255.0, 1 - input[y] / 255.0, 1 - input[z] / 255.0);
        out[at++] = toByte(v.c);
        out[at++] = toByte(v.m);
        out[at++] = toByte(v.y);
        out[at++] = toByte(v.k);
      }
  // Node (0, 0, 0) comes first; the diagonal block below copies it.
  if (blackCornerAlone)
    for (int c = 0; c < kChannels; ++c) out[table_at + c] = c == kChannels - 1 ? 255 : 0;

  // Black-only grey axis: the plain-paper axis, drawn towards linear on media that gain less, at the grey
  // input each node stands for.
  for (int i = 0; i < kNodes; ++i)
    out[at++] = greyAxis ? (*greyAxis)[std::size_t(i)]
                         : static_cast<uint8_t>(std::lround(greyAxisAt(table.ink, PageInputOf(greyTone, kGridNodes[i]))));
  if (base) {
    // Diagonal block: the composite grey of the table's own grey nodes.
    const size_t grey_step = static_cast<size_t>(kChannels) * (kNodes * kNodes + kNodes + 1);
    for (int i = 0; i < kNodes; ++i)
      for (int c = 0; c < kChannels; ++c) out[at++] = out[table_at + i * grey_step + c];
  }
  // Neutral table: level - bend x sin(pi level / 255). Its slope stays above 1 - pi bend / 255, so it rises
  // for every bend below 81 and keeps 0 and 255 in place.
  if (table.kind == lutfmt::kKindBaseNeutral)
    for (int i = 0; i < lutfmt::kNeutralTableSize; ++i)
      out[at++] = static_cast<uint8_t>(std::lround(i - table.neutral_bend * std::sin(std::acos(-1.0) * i / 255.0)));
  std::copy(trailer.begin(), trailer.end(), out.begin() + at);
  return out;
}

}  // namespace colourgen

namespace colourgen {
namespace {

const TableSpec* findSpec(const ModelTables& model, int id) {
  for (const TableSpec& table : model.tables)
    if (table.id == id) return &table;
  return nullptr;
}

// An index text over the model's rows; with `curveBase` each row names the ink-curve set of its PHOTO
// table (its id plus the base) for both document types.
std::string indexText(const ModelTables& model, int curveBase) {
  if (!model.index_model || !model.index) return {};
  std::string text = std::string(model.index_model) + "\tVer.1.00\r\n\r\n//300";
  text += std::string(23, '\t') + "\r\n";
  text +=
      "CMM-ID\tHT-ID\tHalftone\tmedia\tH-RES\tV-RES\tDocType\tsubType\tOUT_BIT\tBIT_DAT\tInk_C\tInk_M\tInk_Y\tInk_K\t"
      "Ink_R\tInk_G\tInk_B\tInk_T\tDbG0\tDbG255\tGRID\tMicro\tzb_type\tZB_Mode\r\n";
  for (const char* doc : {"PHOTO", "BASE"}) {
    const bool base = doc[0] == 'B';
    for (int i = 0; i < model.index_count; ++i) {
      const IndexRow& r = model.index[i];
      const int tableId = base && !curveBase ? r.base_id : r.photo_id;
      const TableSpec* table = findSpec(model, tableId);
      if (!table) return {};
      const int id = tableId + curveBase;
      char row[256];
      // Only the first nine columns are read; the ink columns describe the table for a reader.
      std::snprintf(row, sizeof row, "%d\t200\tED\t%s\t%d\t%d\t%s\t0\t%d\t320\t100\t100\t70\t100\t150\t150\t150\t%d\t%d\t%d\t17\tsize19\t36\t0\r\n",
                    id, r.media, r.h_res, r.v_res, doc, r.out_bits,
                    static_cast<int>(std::lround(table->ink.total_ink * 100)), table->ink.dbg0, table->ink.dbg255);
      text += row;
    }
  }
  text += "//0";
  for (int i = 1; i < 24; ++i) text += "\t" + std::to_string(i);
  text +=
      "\r\n"
      "NO-HT\tED\tDA\tDB\r\n"
      "PLAIN\tFINE\tSUPER\tTRANS\tG_FILM\tG_PAPER\tBACK_P\tPOSTCARD\tCANVAS\tSUPER_A3\tTRACE\tULTRA_FINE\tGP_THICK\tGP2\t"
      "IRON_PRINT\tSF_POSTCARD\tMAT_PAPER\tSEMI_GLOSSY\tRC_PAPER\tDP_MAT_COM\tDP_MAT_PUB\tPROOF_PAPER\tART_MAT\tMATTE_HW";
  if (model.more_media) text += std::string("\t") + model.more_media;
  text +=
      "\r\n"
      "PHOTO\tR-COLORI\tGRAPH\tA-COLORI\tBASE\r\n"
      "// rendering intents, grid nodes\r\n"
      "PERCEPTUAL\tSATURATION\r\n"
      "17\t17\t17\r\n";
  return text;
}

}  // namespace

std::string BuildIndexText(const ModelTables& model) { return indexText(model, 0); }

std::vector<CalibrationResource> BuildCalibration(const ModelTables& model) {
  if (!model.calibration) return {};
  std::vector<CalibrationResource> out;
  const std::string text = indexText(model, 900);
  if (text.empty()) return {};
  out.push_back({900, std::vector<uint8_t>(text.begin(), text.end())});
  out.back().bytes.push_back(0);
  // Curve k raises the input to the power 2^((10 - k) s): less ink below curve 10, more above it; each
  // set spreads its curves a little wider than the one before.
  for (int i = 0; i < model.index_count; ++i) {
    const int set = model.index[i].photo_id + 900;
    std::vector<uint8_t> curves;
    const double step = 0.05 + 0.002 * i;
    for (int k = 0; k < 21; ++k) {
      const double exponent = std::pow(2.0, (10 - k) * step);
      for (int v = 0; v < 256; ++v)
        curves.push_back(static_cast<uint8_t>(std::lround(255 * std::pow(v / 255.0, exponent))));
    }
    out.push_back({set, curves});
  }
  // Channel maps by key: three, four and six calibrated channels.
  if (!model.channel_maps.empty())
    out.push_back({980, model.channel_maps});
  else
    out.push_back({980, {1, 0, 1, 2, 0xFE, 2, 3, 0, 1, 2, 0xFE, 3, 5, 0, 2, 4, 1, 3, 0xFE, 0xFF}});
  out.push_back({990, {50, 50, 50, 50}});
  return out;
}

}  // namespace colourgen
