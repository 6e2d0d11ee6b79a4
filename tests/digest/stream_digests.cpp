// Prints a digest of the printer stream of every print-mode row of every built plug-in, in PHOTO,
// GRAPH and NONE: one line a job (remote time stamps masked). A change that must not change output is checked by comparing this
// table before and after it (scripts/stream-digests.sh).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../e2e/plugin.h"
#include "../e2e/time_stamps.h"
#include "plugin_a.h"
#include "plugin_b.h"
#include "plugin_c.h"
#include "plugin_d.h"
#include "plugin_e.h"
#include "plugin_f.h"
#include "plugin_g.h"
#include "plugin_h.h"
#include "plugin_i.h"

namespace {

struct Model {
  const char* plugin;
  const ModelProfile* profile;
  // Print-mode tables of ten columns (plugin_i): their rows, and the weave keyword each row's weave
  // column asks for; null: the profile's tables, printed with the default weave keyword.
  const plugin_i::PRINT_MODE_TABLE_I* colourRows = nullptr;
  const plugin_i::PRINT_MODE_TABLE_I* monoRows = nullptr;
};
// A row that fails prints FAILED with the failure.
const Model kModels[] = {{"plugin_a", &plugin_a::profile},
                         {"plugin_h", &plugin_h::profile},
                         {"plugin_b", &plugin_b::profile},
                         {"plugin_e", &plugin_e::profile},
                         {"plugin_f", &plugin_f::profile},
                         {"plugin_g", &plugin_g::profile},
                         {"plugin_d", &plugin_d::profile},
                         {"plugin_c", &plugin_c::profile},
                         {"plugin_i", &plugin_i::profile, &plugin_i::colour_print_modes, &plugin_i::mono_print_modes}};

// The rows a model prints, in table order.
std::vector<PRINT_MODE_ROW> RowsOf(const Model& model, bool colour) {
  std::vector<PRINT_MODE_ROW> rows;
  if (const plugin_i::PRINT_MODE_TABLE_I* ten = colour ? model.colourRows : model.monoRows) {
    for (int r = 0; r < ten->count; ++r) rows.push_back(ten->rows[r].base);
  } else {
    const PRINT_MODE_TABLE& t = colour ? *model.profile->colourModes : *model.profile->monoModes;
    rows.assign(t.rows, t.rows + t.count);
  }
  return rows;
}

const char* Keyword(const ModelProfile& p, int list, int value) {
  for (const CONV_ENTRY* e = p.keywordLists[list]; e && e->name; ++e)
    if (e->value == value) return e->name;
  return "?";
}

uint64_t Fnv64(const std::vector<uint8_t>& b) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t c : b) h = (h ^ c) * 1099511628211ull;
  return h;
}

// A page of ramps in every channel, a black bar and white: about 1.1 x 0.7 inches whatever the mode.
unsigned char Pixel(long x, long y, int channel, long w, long h) {
  if (y < h / 16) return 0;
  if (y < h / 8) return 255;
  switch (channel) {
    case 0: return static_cast<unsigned char>(255 * x / w);
    case 1: return static_cast<unsigned char>(255 * y / h);
    default: return static_cast<unsigned char>(255 * ((x + y) % w) / w);
  }
}

std::string Print(Plugin& plugin, const Model& model, bool colour, const PRINT_MODE_ROW& m,
                  const char* colourMode, std::vector<uint8_t>& bytes) {
  const ModelProfile& prof = *model.profile;
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  LIBPRT_JOB_PARAM job = DefaultJob(stream);
  const std::string res = std::to_string(m.srcRes);
  job.colorFormat = colour ? "COLOR" : "MONO";
  job.resolution = res.c_str();
  job.mediaType = Keyword(prof, LIST_MEDIA_TYPE, m.mediaType);
  job.level = Keyword(prof, LIST_LEVEL, m.level);
  job.highSpeed = m.speedGate == 1 ? "ON" : "OFF";
  static const char* const kWeaves[] = {"OFF", "ON", "SUPER"};
  if (model.colourRows && m.speedAdd >= 0 && m.speedAdd <= 2) job.weave = kWeaves[m.speedAdd];
  const long w = 800L * m.srcRes / m.prtResX, h = 500L * m.srcRes / m.prtResY;
  job.leftMargin = 50 * m.srcRes / 360;
  job.topMargin = 30 * m.srcRes / 360;
  job.printAreaWidth = static_cast<int32_t>(w);
  job.printAreaLength = static_cast<int32_t>(h);
  std::string failure;
  LIBPRT_HANDLE* hd = nullptr;
  int rc = plugin.init(&hd, &job);
  if (rc) failure = "init " + std::to_string(rc);
  const int bpp = colour ? 3 : 1;
  const LIBPRT_PAGE_PARAM page{colourMode, "ED", {0, 0, 0, 0, 0, 0}};
  if (failure.empty() && (rc = plugin.page_init(hd, &page))) failure = "page_init " + std::to_string(rc);
  std::vector<unsigned char> band;
  for (long y0 = 0; failure.empty() && y0 < h; y0 += 41) {
    const long lines = std::min(41L, h - y0);
    band.resize(static_cast<size_t>(w * bpp * lines));
    for (long l = 0; l < lines; ++l)
      for (long x = 0; x < w; ++x)
        for (int k = 0; k < bpp; ++k) band[static_cast<size_t>((l * w + x) * bpp + k)] = Pixel(x, y0 + l, k, w, h);
    const LIBPRT_BAND b{static_cast<int32_t>(w), static_cast<int32_t>(w * bpp), static_cast<int32_t>(lines), band.data()};
    if ((rc = plugin.out(hd, &b))) failure = "out " + std::to_string(rc);
  }
  if (failure.empty() && (rc = plugin.page_end(hd, 0))) failure = "page_end " + std::to_string(rc);
  if (hd && (rc = plugin.end(hd)) && failure.empty()) failure = "end " + std::to_string(rc);
  std::fclose(stream);
  // The remote time stamp of the models that read the clock is masked: the digest is of what they print.
  const std::string masked = MaskTimeStamps(std::string(buffer, size));
  bytes.assign(masked.begin(), masked.end());
  std::free(buffer);
  return failure;
}

}  // namespace

int main() {
  for (const Model& model : kModels) {
    Plugin plugin(model.plugin);
    if (!plugin.ok()) {
      std::fprintf(stderr, "%s: %s\n", model.plugin, plugin.error().c_str());
      return 1;
    }
    const ModelProfile& prof = *model.profile;
    for (bool colour : {true, false}) {
      const std::vector<PRINT_MODE_ROW> rows = RowsOf(model, colour);
      for (size_t r = 0; r < rows.size(); ++r)
        for (const char* cm : {"PHOTO", "GRAPH", "NONE"}) {
          const PRINT_MODE_ROW& m = rows[r];
          std::vector<uint8_t> bytes;
          const std::string failure = Print(plugin, model, colour, m, cm, bytes);
          std::printf("%s %s row%02d %s %d %s %dx%d %s %016llx %zu%s%s\n", model.plugin, colour ? "colour" : "mono", static_cast<int>(r),
                      Keyword(prof, LIST_MEDIA_TYPE, m.mediaType), m.srcRes, Keyword(prof, LIST_LEVEL, m.level),
                      m.prtResX, m.prtResY, cm, static_cast<unsigned long long>(Fnv64(bytes)), bytes.size(),
                      failure.empty() ? "" : " FAILED ", failure.c_str());
        }
    }
  }
  return 0;
}
