// The halftone resources of each model: its threshold matrices and dot-size tables.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "halftone_model.h"
#include "ht3_engine.h"
#include "spec_list.h"

namespace htgen {
namespace {

// plugin_a: 202 for H = V, 203 for H > V, 204 for 1440 x 720 and H >= 4V, 205 for V = 2H.
constexpr MatrixSpec kPluginAMatrices[] = {
    {202, 128, 128, {0x02, 0x4E}, 0x2020u},
    {203, 128, 128, {0x02, 0x4E}, 0x2030u},
    {204, 256, 128, {0x02, 0x02}, 0x2040u},
    {205, 128, 128, {0x02, 0x4E}, 0x2050u},
};

// Finer resolutions and coated media keep small dots over more of the way and bring large dots in
// later. The tables the colour tables name are fitted to the printer model at the grid and media they
// print (the first named where several share one); the others keep their handovers spread evenly.
using colourmodel::Media;
constexpr DotFit kPlain360 = {360, 360, Media::Uncoated, false, 202};
// Transparency at 360 x 360 prints 222 too: there half as many of its dots still cover paper past the
// point where they cover it at 360 x 720, and the band keeps that ink rising evenly; at 360 x 720 the
// band's levels print alike. (Fine paper at 360 x 360 prints 220, fitted there.)
constexpr DotFit kPlain360x720 = {360, 720, Media::Uncoated, false, 205, nullptr, true};
constexpr DotFit kCoated360x720 = {360, 720, Media::Coated, false, 205};
constexpr DotFit kPlain720 = {720, 720, Media::Uncoated, false, 202};
constexpr DotFit kCoated720 = {720, 720, Media::Coated, false, 202};
constexpr DotFit kCoated1440Alt = {1440, 720, Media::Coated, true, 204};

//                               any full  medium from  medium full  large from
constexpr DotTableSpec kPluginADotTables[] = {
    {210, 0.55, 0.25, 0.85, 0.50},
    {220, 0.50, 0.22, 0.80, 0.46, kPlain360},       // plain and fine paper, 360 x 360
    {221, 0.52, 0.24, 0.82, 0.48},
    {222, 0.56, 0.26, 0.86, 0.52, kPlain360x720},   // plain paper 360 x 720, transparency 360 x 360
    {225, 0.58, 0.28, 0.86, 0.54},
    {226, 0.60, 0.30, 0.88, 0.56, kCoated360x720},  // super fine and matte paper, 360 x 720
    {227, 0.62, 0.32, 0.88, 0.58},
    {228, 0.64, 0.34, 0.90, 0.60, kCoated360x720},  // glossy paper and film, 360 x 720
    {230, 0.62, 0.34, 0.88, 0.58},
    {231, 0.64, 0.36, 0.90, 0.60, kPlain720},       // plain paper, 720 x 720
    {232, 0.68, 0.40, 0.92, 0.64, kCoated720},      // coated media, 720 x 720
    {233, 0.70, 0.42, 0.92, 0.66},
    {234, 0.72, 0.44, 0.94, 0.68},
};

// plugin_h: plugin_a's matrix sizes with seeds of its own, plugin_a's dot-size tables, and 240 for glossy
// paper and film at 1440 x 720 (printed with the alternate dot curve).
constexpr uint32_t kPluginHSeedOffset = 0x2800u;

//                                   any full  medium from  medium full  large from
constexpr DotTableSpec kPluginHAddedDotTables[] = {
    {240, 0.72, 0.44, 0.92, 0.66, kCoated1440Alt},  // glossy paper and film, 1440 x 720 (alternate dot curve)
};

// plugin_b: 202 for H = V, 203 for H = 2V, 204 for 1440 x 720, 205 for V = 2H, 206 for 2880 x 720 and
// H >= 4V; its engine reads a width code of 239 as 512.
constexpr MatrixSpec kPluginBMatrices[] = {
    {202, 128, 128, {0x02, 0x4E}, 0x3020u},
    {203, 128, 128, {0x02, 0x4E}, 0x3030u},
    {204, 256, 128, {0x02, 0x02}, 0x3040u},
    {205, 128, 128, {0x02, 0x4E}, 0x3050u},
    {206, 512, 128, {0x02, 0x02}, 0x3060u},
};

//                                   any full  medium from  medium full  large from
constexpr DotTableSpec kPluginBDotTables[] = {
    {210, 0.55, 0.25, 0.85, 0.50},  // named by the one-bit tables, which do not read it
    {220, 0.50, 0.22, 0.80, 0.46},  // plain paper, 720 x 360
    {221, 0.54, 0.25, 0.84, 0.50},  // fine paper, 720 x 360
    {222, 0.58, 0.28, 0.86, 0.54},  // super fine paper, 720 x 720
    {223, 0.62, 0.32, 0.88, 0.58},  // plain paper, 720 x 720
    {224, 0.66, 0.36, 0.90, 0.62},  // matte and glossy paper, 720 x 720
    {230, 0.66, 0.38, 0.90, 0.62},  // super fine paper, 1440 x 720
    {231, 0.70, 0.42, 0.92, 0.66},  // glossy film, glossy and photo paper, 1440 x 720
    {233, 0.70, 0.42, 0.92, 0.66},  // mono jobs at 2880 x 720 (alternate dot curve)
    {252, 0.72, 0.44, 0.94, 0.68},  // colour jobs at 2880 x 720 (alternate dot curve)
};

// plugin_g: plugin_b's matrix sizes with seeds of its own (202 to 206; the framework's engine reads 202 to
// 205), and dot-size tables by media and resolution.
constexpr uint32_t kPluginGSeedOffset = 0x1800u;

//                                   any full  medium from  medium full  large from
constexpr DotTableSpec kPluginGDotTables[] = {
    {210, 0.55, 0.25, 0.85, 0.50},  // named by the one-bit tables, which do not read it
    {211, 0.50, 0.22, 0.80, 0.46},  // plain paper, 720 x 360
    {212, 0.52, 0.24, 0.82, 0.48},  // fine paper, 720 x 360
    {213, 0.56, 0.26, 0.86, 0.52},  // super fine paper, 720 x 360
    {215, 0.62, 0.32, 0.88, 0.58},  // plain paper, 720 x 720
    {216, 0.63, 0.33, 0.88, 0.58},  // fine paper, 720 x 720
    {217, 0.64, 0.34, 0.89, 0.60},  // super fine paper, 720 x 720
    {218, 0.66, 0.36, 0.90, 0.62},  // glossy and matte paper, 720 x 720
    {220, 0.68, 0.38, 0.90, 0.64},  // glossy film, 720 x 720
    {221, 0.66, 0.38, 0.90, 0.62},  // super fine paper, 1440 x 720
    {230, 0.70, 0.42, 0.92, 0.66},  // coated media, 1440 x 720
    {231, 0.72, 0.44, 0.94, 0.68},  // coated media, 2880 x 720
};

// plugin_d: plugin_b's matrix sizes with seeds of its own, and plugin_g's dot-size tables but 221 and 231:
// 230 serves every media at 1440 x 720 and 2880 x 720.
constexpr uint32_t kPluginDSeedOffset = 0x1C00u;

std::vector<DotTableSpec> Without(std::vector<DotTableSpec> tables, std::initializer_list<int> ids) {
  tables.erase(std::remove_if(tables.begin(), tables.end(),
                              [&ids](const DotTableSpec& t) { return std::find(ids.begin(), ids.end(), t.id) != ids.end(); }),
               tables.end());
  return tables;
}

// plugin_c: plugin_b's matrix sizes with seeds of its own; its dot-size tables by grid and media: one bit
// at 360 x 120 (210), 360 x 360 on plain and fine paper and transparencies (211-213), 720 x 720 on plain,
// fine, coated and glossy media (215-218), 1440 x 720 on coated and photo paper (220, 221), the rows no
// print mode reaches (230, 231), glossy media at 1440 x 720 with the alternate dot curve (240, fitted as
// plugin_h's), and 2880 x 720 (241; 242 named by no table).
constexpr uint32_t kPluginCSeedOffset = 0x2000u;

//                                   any full  medium from  medium full  large from
constexpr DotTableSpec kPluginCDotTables[] = {
    {210, 0.55, 0.25, 0.85, 0.50}, {211, 0.50, 0.22, 0.80, 0.46}, {212, 0.54, 0.25, 0.84, 0.50},
    {213, 0.56, 0.26, 0.86, 0.52}, {215, 0.62, 0.32, 0.88, 0.58}, {216, 0.64, 0.34, 0.88, 0.60},
    {217, 0.66, 0.36, 0.90, 0.62}, {218, 0.68, 0.40, 0.92, 0.64}, {220, 0.70, 0.42, 0.92, 0.64},
    {221, 0.70, 0.42, 0.92, 0.66}, {230, 0.56, 0.26, 0.86, 0.52}, {231, 0.62, 0.32, 0.88, 0.58},
    {240, 0.72, 0.44, 0.92, 0.66, kCoated1440Alt}, {241, 0.72, 0.44, 0.94, 0.68}, {242, 0.70, 0.42, 0.92, 0.66},
};

// The matrices of `matrices`, their seeds moved by `offset`: other matrices of the same sizes.
std::vector<MatrixSpec> Reseeded(const std::vector<MatrixSpec>& matrices, uint32_t offset) {
  std::vector<MatrixSpec> out = matrices;
  for (MatrixSpec& m : out) m.seed += offset;
  return out;
}

// plugin_i: 202 for H = V, 203 for H = 2V and V < H, 204 for 1440 x 720 and H >= 4V, 205 for V = 2H; 206
// is listed and never chosen. Each resource carries 28 zero bytes behind its values.
constexpr int kPluginIMatrixTrailer = 28;
constexpr MatrixSpec kPluginIMatrices[] = {
    {202, 128, 128, {0x02, 0x4E}, 0x4020u, kPluginIMatrixTrailer},
    {203, 128, 128, {0x02, 0x4E}, 0x4030u, kPluginIMatrixTrailer},
    {204, 256, 128, {0x02, 0x02}, 0x4040u, kPluginIMatrixTrailer},
    {205, 128, 128, {0x02, 0x4E}, 0x4050u, kPluginIMatrixTrailer},
    {206, 256, 256, {0x02, 0x02}, 0x4060u, kPluginIMatrixTrailer},
};

// Coated media at 720 x 720 as plugin_i's own engine and kernels print them.
constexpr DotFit kCoated720I = {720, 720, Media::Coated, false, 202, &plugin_i::halftone_engine};

// plugin_i's dot-size tables: triples alone for the two-bit grids up to 720 x 720, the versioned form
// with amount pairs where its kernels read them (one bit a dot, plain paper at 360 x 720 and 720 x 720,
// 1440 x 720 and 2880 x 720). Its colour kernels at 360 x 360 and 360 x 720 (210, 211) print small and
// large dots only; 211's large dots come late, so that black's ink still rises steeply over the top
// levels, where the coated media's colour inks give way to full black. 230 (plain paper, 1440 x 720)
// brings its large dots in early: its black puts a dot at every position well below the top, and only the
// large share then adds the ink that the receding colour inks of the dark greys leave. The one-bit tables
// (212, 213) diffuse the level itself: their black places no dot by the matrix and reads a level without
// a first amount as white.
//                                   any full  medium from  medium full  large from
constexpr DotTableSpec kPluginIDotTables[] = {
    {210, 0.50, 0.22, 0.80, 0.24, {}, false, true},  {211, 0.70, 0.25, 0.84, 0.45, {}, false, true},
    {212, 0.56, 0.26, 0.86, 0.52, {}, true, false, true}, {213, 0.62, 0.32, 0.88, 0.58, {}, true, false, true},
    {225, 0.58, 0.28, 0.86, 0.54, kCoated720I}, {226, 0.64, 0.34, 0.90, 0.60, kCoated720I},
    {230, 0.66, 0.38, 0.90, 0.40, {}, true}, {231, 0.70, 0.42, 0.92, 0.66, {}, true},
    {232, 0.72, 0.44, 0.94, 0.68, {}, true}, {236, 0.70, 0.42, 0.92, 0.66, {}, true},
};

}  // namespace

const ModelTables* FindModel(const char* model) {
  static const ModelTables models[] = {
      {"plugin_a", "plugin_a", datagen::SpecList(kPluginAMatrices), datagen::SpecList(kPluginADotTables)},
      {"plugin_h", "plugin_h", Reseeded(datagen::SpecList(kPluginAMatrices), kPluginHSeedOffset),
       datagen::SpecList(kPluginADotTables, kPluginHAddedDotTables)},
      {"plugin_b", "plugin_b", datagen::SpecList(kPluginBMatrices), datagen::SpecList(kPluginBDotTables)},
      {"plugin_g", "plugin_g", Reseeded(datagen::SpecList(kPluginBMatrices), kPluginGSeedOffset),
       datagen::SpecList(kPluginGDotTables)},
      {"plugin_d", "plugin_d", Reseeded(datagen::SpecList(kPluginBMatrices), kPluginDSeedOffset),
       Without(datagen::SpecList(kPluginGDotTables), {221, 231})},
      {"plugin_c", "plugin_c", Reseeded(datagen::SpecList(kPluginBMatrices), kPluginCSeedOffset),
       datagen::SpecList(kPluginCDotTables)},
      {"plugin_i", "plugin_i", datagen::SpecList(kPluginIMatrices), datagen::SpecList(kPluginIDotTables)},
  };
  for (const ModelTables& m : models)
    if (std::strcmp(m.model, model) == 0) return &m;
  return FindDerivedModel(model);
}

}  // namespace htgen
