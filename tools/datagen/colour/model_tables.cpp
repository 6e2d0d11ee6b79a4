// The colour tables of each model: one line per table, media behaviour first.
#include <cstring>

#include "colour_model.h"
#include "ht3_engine.h"
#include "spec_list.h"

namespace colourgen {
namespace {

//                          total  rich  gamma  grey   DbG0  DbG255
constexpr MediaInk kPlain = {1.50, 0.35, 1.20, 0.00, 420, 100};
constexpr MediaInk kFine = {2.00, 0.35, 1.15, 0.25, 300, 100};
constexpr MediaInk kSuper = {2.40, 0.35, 1.10, 0.40, 250, 100};
constexpr MediaInk kMatte = {2.60, 0.35, 1.10, 0.45, 250, 100};
constexpr MediaInk kGlossyPaper = {2.60, 0.35, 1.05, 0.55, 200, 100};
constexpr MediaInk kGlossyFilm = {2.80, 0.35, 1.05, 0.60, 180, 100};
constexpr MediaInk kTransparency = {2.20, 0.35, 1.10, 0.35, 200, 100};

constexpr uint8_t P = '1';  // PHOTO table
constexpr uint8_t B = '3';  // BASE table with diagonal and neutral blocks

constexpr Trailer dots(uint16_t id) { return Trailer{1, id, 0, 0, 0, 0}; }

// plugin_a: PHOTO tables 10..25 and 60, BASE tables 40..55; the dot-size table of two-bit printing
// follows media and resolution.
constexpr TableSpec kPluginA[] = {
    {10, P, kPlain, {0, 0, 0}, dots(220)},          // PLAIN 360x120, 360x360
    {11, P, kPlain, {0, 0, 0}, dots(222)},          // PLAIN 360x720
    {12, P, kPlain, {0, 0, 0}, dots(231)},          // PLAIN 720x720
    {14, P, kFine, {0, 0, 0}, dots(220)},           // FINE 360x360 (plugin_h: 360x720, through 222)
    {15, P, kSuper, {0, 0, 0}, dots(226)},          // SUPER 360x720
    {16, P, kSuper, {0, 0, 0}, dots(232)},          // SUPER 720x720
    {18, P, kMatte, {0, 0, 0}, dots(226)},          // MATTE_HW 360x720
    {19, P, kMatte, {0, 0, 0}, dots(232)},          // MATTE_HW 720x720
    {21, P, kGlossyPaper, {0, 0, 0}, dots(228)},    // G_PAPER 360x720
    {22, P, kGlossyPaper, {0, 0, 0}, dots(232)},    // G_PAPER 720x720
    {23, P, kGlossyFilm, {0, 0, 0}, dots(228)},     // G_FILM 360x720
    {24, P, kGlossyFilm, {0, 0, 0}, dots(232)},     // G_FILM 720x720
    {25, P, kTransparency, {0, 0, 0}, dots(222)},   // TRANS 360x360
    {40, B, kPlain, {-5, -11, -2}, dots(220)},
    {41, B, kPlain, {-5, -11, -2}, dots(222)},
    {42, B, kPlain, {-6, -12, -2}, dots(231)},
    {44, B, kFine, {-8, -15, -3}, dots(220)},
    {45, B, kSuper, {-10, -20, -4}, dots(226)},
    {46, B, kSuper, {-10, -22, -4}, dots(232)},
    {48, B, kMatte, {-12, -25, -5}, dots(226)},
    {49, B, kMatte, {-12, -26, -5}, dots(232)},
    {51, B, kGlossyPaper, {-20, -35, -4}, dots(228)},
    {52, B, kGlossyPaper, {-20, -36, -4}, dots(232)},
    {53, B, kGlossyFilm, {-25, -40, -6}, dots(228)},
    {54, B, kGlossyFilm, {-25, -40, -6}, dots(232)},
    {55, B, kTransparency, {0, -8, 4}, dots(222)},
    {60, P, kPlain, {0, 0, 0}, dots(220)},          // PLAIN 480x240, both document types
};

// plugin_h: plugin_a's tables, and PHOTO 26, 27 and BASE 56, 57 for glossy paper and film at 1440 x 720,
// whose kind-3 trailers name dot-size table 240 with the alternate dot curve for colour and for mono jobs.
constexpr Trailer kAltCurve1440 = {3, 0, 240, 1, 240, 1};
constexpr TableSpec kPluginHAdded[] = {
    {26, P, kGlossyPaper, {0, 0, 0}, kAltCurve1440},  // G_PAPER 1440x720
    {27, P, kGlossyFilm, {0, 0, 0}, kAltCurve1440},   // G_FILM 1440x720
    {56, B, kGlossyPaper, {-20, -36, -4}, kAltCurve1440},
    {57, B, kGlossyFilm, {-25, -40, -6}, kAltCurve1440},
};

// plugin_a's tables with fine paper's pair printing at 360 x 720, through the dot-size table fitted there
// (plugin_a's print at 360 x 360, through the one fitted at 360 x 360).
std::vector<TableSpec> PluginHTables() {
  std::vector<TableSpec> tables = datagen::SpecList(kPluginA, kPluginHAdded);
  for (TableSpec& t : tables)
    if (t.id == 14 || t.id == 44) t.trailer = dots(222);
  return tables;
}

// plugin_h's index text: every print mode of its print-mode tables, and the tables its id plan holds.
constexpr IndexRow kPluginHIndex[] = {
    {10, 40, "PLAIN", 360, 120, 1},    {60, 60, "PLAIN", 480, 240, 2},    {10, 40, "PLAIN", 360, 360, 2},
    {11, 41, "PLAIN", 360, 720, 2},    {12, 42, "PLAIN", 720, 720, 2},    {14, 44, "FINE", 360, 720, 2},
    {15, 45, "SUPER", 360, 720, 2},    {16, 46, "SUPER", 720, 720, 2},    {18, 48, "MATTE_HW", 360, 720, 2},
    {19, 49, "MATTE_HW", 720, 720, 2}, {21, 51, "G_PAPER", 360, 720, 2},  {22, 52, "G_PAPER", 720, 720, 2},
    {26, 56, "G_PAPER", 1440, 720, 2}, {23, 53, "G_FILM", 360, 720, 2},   {24, 54, "G_FILM", 720, 720, 2},
    {27, 57, "G_FILM", 1440, 720, 2},  {25, 55, "TRANS", 360, 360, 2},
};

// plugin_b: one-bit tables (180 x 180 and 360 x 360) carry the dot gain its one-bit band thresholds are
// keyed by (DbG0 250); two-bit tables 300 on plain and fine paper, 600 on coated media. The 2880 x 720
// tables ask for the alternate dot curve (kind-3 trailers with the flag set, colour and mono); the others
// name the dot-size table of their media and resolution.
constexpr MediaInk kPlainOneBit = {1.50, 0.35, 1.20, 0.00, 250, 100};
constexpr MediaInk kFineOneBit = {2.00, 0.35, 1.15, 0.25, 250, 100};
constexpr MediaInk kTransparencyOneBit = {2.20, 0.35, 1.10, 0.35, 250, 100};
constexpr MediaInk kPlainTwoBit = {1.50, 0.35, 1.20, 0.00, 300, 100};
constexpr MediaInk kFineTwoBit = {2.00, 0.35, 1.15, 0.25, 300, 100};
constexpr MediaInk kSuperTwoBit = {2.40, 0.35, 1.10, 0.40, 600, 100};
constexpr MediaInk kMatteTwoBit = {2.60, 0.35, 1.10, 0.45, 600, 100};
constexpr MediaInk kGlossyPaperTwoBit = {2.60, 0.35, 1.05, 0.55, 600, 100};
constexpr MediaInk kGlossyFilmTwoBit = {2.80, 0.35, 1.05, 0.60, 600, 100};
constexpr MediaInk kPhotoPaperTwoBit = {2.80, 0.35, 1.05, 0.60, 600, 100};
constexpr Trailer alt2880(int16_t colour, int16_t mono) { return Trailer{3, 0, colour, 1, mono, 1}; }

constexpr TableSpec kPluginB[] = {
    {10, P, kPlainOneBit, {0, 0, 0}, dots(210)},               // PLAIN 180x180, one bit
    {11, P, kPlainOneBit, {0, 0, 0}, dots(210)},               // PLAIN 360x360, one bit
    {12, P, kFineOneBit, {0, 0, 0}, dots(210)},                // FINE 360x360, one bit
    {13, P, kTransparencyOneBit, {0, 0, 0}, dots(210)},        // TRANS 360x360, one bit
    {14, P, kPlainTwoBit, {0, 0, 0}, dots(220)},               // PLAIN 720x360
    {16, P, kFineTwoBit, {0, 0, 0}, dots(221)},                // FINE 720x360
    {18, P, kPlainTwoBit, {0, 0, 0}, dots(223)},               // PLAIN 720x720
    {19, P, kSuperTwoBit, {0, 0, 0}, dots(222)},               // SUPER 720x720
    {21, P, kMatteTwoBit, {0, 0, 0}, dots(224)},               // MATTE_HW 720x720
    {22, P, kGlossyPaperTwoBit, {0, 0, 0}, dots(224)},         // G_PAPER 720x720
    {25, P, kSuperTwoBit, {0, 0, 0}, dots(230)},               // SUPER 1440x720
    {26, P, kGlossyFilmTwoBit, {0, 0, 0}, dots(231)},          // G_FILM 1440x720
    {28, P, kPhotoPaperTwoBit, {0, 0, 0}, dots(231)},          // RC_PAPER 1440x720
    {29, P, kGlossyPaperTwoBit, {0, 0, 0}, dots(231)},         // G_PAPER 1440x720
    {30, P, kGlossyPaperTwoBit, {0, 0, 0}, alt2880(252, 233)}, // G_PAPER 2880x720
    {31, P, kPhotoPaperTwoBit, {0, 0, 0}, alt2880(252, 233)},  // RC_PAPER 2880x720
    {50, B, kPlainOneBit, {-5, -11, -2}, dots(210)},
    {51, B, kPlainOneBit, {-5, -11, -2}, dots(210)},
    {52, B, kFineOneBit, {-8, -15, -3}, dots(210)},
    {53, B, kTransparencyOneBit, {0, -8, 4}, dots(210)},
    {54, B, kPlainTwoBit, {-5, -11, -2}, dots(220)},
    {56, B, kFineTwoBit, {-8, -15, -3}, dots(221)},
    {58, B, kPlainTwoBit, {-6, -12, -2}, dots(223)},
    {59, B, kSuperTwoBit, {-10, -22, -4}, dots(222)},
    {61, B, kMatteTwoBit, {-12, -26, -5}, dots(224)},
    {62, B, kGlossyPaperTwoBit, {-20, -36, -4}, dots(224)},
    {65, B, kSuperTwoBit, {-10, -22, -4}, dots(230)},
    {66, B, kGlossyFilmTwoBit, {-25, -40, -6}, dots(231)},
    {68, B, kPhotoPaperTwoBit, {-25, -40, -6}, dots(231)},
    {69, B, kGlossyPaperTwoBit, {-20, -36, -4}, dots(231)},
    {70, B, kGlossyPaperTwoBit, {-20, -36, -4}, alt2880(252, 233)},
    {71, B, kPhotoPaperTwoBit, {-25, -40, -6}, alt2880(252, 233)},
};

// plugin_b's index text: every print class and media of its print-mode tables.
constexpr IndexRow kPluginBIndex[] = {
    {10, 50, "PLAIN", 180, 180, 1},     {11, 51, "PLAIN", 360, 360, 1},    {12, 52, "FINE", 360, 360, 1},
    {13, 53, "TRANS", 360, 360, 1},     {14, 54, "PLAIN", 720, 360, 2},    {16, 56, "FINE", 720, 360, 2},
    {18, 58, "PLAIN", 720, 720, 2},     {19, 59, "SUPER", 720, 720, 2},    {21, 61, "MATTE_HW", 720, 720, 2},
    {22, 62, "G_PAPER", 720, 720, 2},   {25, 65, "SUPER", 1440, 720, 2},   {26, 66, "G_FILM", 1440, 720, 2},
    {28, 68, "RC_PAPER", 1440, 720, 2}, {29, 69, "G_PAPER", 1440, 720, 2}, {30, 70, "G_PAPER", 2880, 720, 2},
    {31, 71, "RC_PAPER", 2880, 720, 2},
};

// plugin_g: a PHOTO table and a BASE table (kind 2, diagonal block only) for every media of each print class
// (BASE id = PHOTO id + 30). One-bit tables carry the dot gain of one-bit band thresholds; the 360 x 120
// table serves a class no print mode of its own reaches. RC_PAPER at 1440 x 720 and the 2880 x 720 tables
// ask for the alternate dot curve, which its kernels and threshold curves do not take.
constexpr uint8_t D = '2';  // BASE table with a diagonal block
constexpr Trailer alt(int16_t colour, int16_t mono) { return Trailer{3, 0, colour, 1, mono, 1}; }

constexpr TableSpec kPluginG[] = {
    {10, P, kPlainOneBit, {0, 0, 0}, dots(210)},               // PLAIN 120x120, one bit
    {11, P, kPlainOneBit, {0, 0, 0}, dots(210)},               // PLAIN 360x120, one bit
    {12, P, kPlainOneBit, {0, 0, 0}, dots(210)},               // PLAIN 360x360, one bit
    {13, P, kFineOneBit, {0, 0, 0}, dots(210)},                // FINE 360x360, one bit
    {14, P, kTransparencyOneBit, {0, 0, 0}, dots(210)},        // TRANS 360x360, one bit
    {15, P, kPlainTwoBit, {0, 0, 0}, dots(211)},               // PLAIN 720x360
    {16, P, kFineTwoBit, {0, 0, 0}, dots(212)},                // FINE 720x360
    {17, P, kSuperTwoBit, {0, 0, 0}, dots(213)},               // SUPER 720x360
    {18, P, kPlainTwoBit, {0, 0, 0}, dots(215)},               // PLAIN 720x720
    {19, P, kFineTwoBit, {0, 0, 0}, dots(216)},                // FINE 720x720
    {20, P, kSuperTwoBit, {0, 0, 0}, dots(217)},               // SUPER 720x720
    {21, P, kGlossyFilmTwoBit, {0, 0, 0}, dots(220)},          // G_FILM 720x720
    {22, P, kGlossyPaperTwoBit, {0, 0, 0}, dots(218)},         // G_PAPER 720x720
    {23, P, kMatteTwoBit, {0, 0, 0}, dots(218)},               // MATTE_HW 720x720
    {24, P, kSuperTwoBit, {0, 0, 0}, dots(221)},               // SUPER 1440x720
    {25, P, kGlossyFilmTwoBit, {0, 0, 0}, dots(230)},          // G_FILM 1440x720
    {26, P, kGlossyPaperTwoBit, {0, 0, 0}, dots(230)},         // G_PAPER 1440x720
    {27, P, kPhotoPaperTwoBit, {0, 0, 0}, alt(231, 231)},      // RC_PAPER 1440x720
    {28, P, kMatteTwoBit, {0, 0, 0}, dots(230)},               // MATTE_HW 1440x720
    {29, P, kGlossyFilmTwoBit, {0, 0, 0}, alt(231, 231)},      // G_FILM 2880x720
    {30, P, kGlossyPaperTwoBit, {0, 0, 0}, alt(231, 231)},     // G_PAPER 2880x720
    {31, P, kPhotoPaperTwoBit, {0, 0, 0}, alt(231, 231)},      // RC_PAPER 2880x720
    {40, D, kPlainOneBit, {-5, -11, -2}, dots(210)},
    {41, D, kPlainOneBit, {-5, -11, -2}, dots(210)},
    {42, D, kPlainOneBit, {-5, -11, -2}, dots(210)},
    {43, D, kFineOneBit, {-8, -15, -3}, dots(210)},
    {44, D, kTransparencyOneBit, {0, -8, 4}, dots(210)},
    {45, D, kPlainTwoBit, {-5, -11, -2}, dots(211)},
    {46, D, kFineTwoBit, {-8, -15, -3}, dots(212)},
    {47, D, kSuperTwoBit, {-10, -20, -4}, dots(213)},
    {48, D, kPlainTwoBit, {-6, -12, -2}, dots(215)},
    {49, D, kFineTwoBit, {-8, -15, -3}, dots(216)},
    {50, D, kSuperTwoBit, {-10, -22, -4}, dots(217)},
    {51, D, kGlossyFilmTwoBit, {-25, -40, -6}, dots(220)},
    {52, D, kGlossyPaperTwoBit, {-20, -36, -4}, dots(218)},
    {53, D, kMatteTwoBit, {-12, -26, -5}, dots(218)},
    {54, D, kSuperTwoBit, {-10, -22, -4}, dots(221)},
    {55, D, kGlossyFilmTwoBit, {-25, -40, -6}, dots(230)},
    {56, D, kGlossyPaperTwoBit, {-20, -36, -4}, dots(230)},
    {57, D, kPhotoPaperTwoBit, {-25, -40, -6}, alt(231, 231)},
    {58, D, kMatteTwoBit, {-12, -26, -5}, dots(230)},
    {59, D, kGlossyFilmTwoBit, {-25, -40, -6}, alt(231, 231)},
    {60, D, kGlossyPaperTwoBit, {-20, -36, -4}, alt(231, 231)},
    {61, D, kPhotoPaperTwoBit, {-25, -40, -6}, alt(231, 231)},
};

constexpr IndexRow kPluginGIndex[] = {
    {10, 40, "PLAIN", 120, 120, 1},     {11, 41, "PLAIN", 360, 120, 1},     {12, 42, "PLAIN", 360, 360, 1},
    {13, 43, "FINE", 360, 360, 1},      {14, 44, "TRANS", 360, 360, 1},     {15, 45, "PLAIN", 720, 360, 2},
    {16, 46, "FINE", 720, 360, 2},      {17, 47, "SUPER", 720, 360, 2},     {18, 48, "PLAIN", 720, 720, 2},
    {19, 49, "FINE", 720, 720, 2},      {20, 50, "SUPER", 720, 720, 2},     {21, 51, "G_FILM", 720, 720, 2},
    {22, 52, "G_PAPER", 720, 720, 2},   {23, 53, "MATTE_HW", 720, 720, 2},  {24, 54, "SUPER", 1440, 720, 2},
    {25, 55, "G_FILM", 1440, 720, 2},   {26, 56, "G_PAPER", 1440, 720, 2},  {27, 57, "RC_PAPER", 1440, 720, 2},
    {28, 58, "MATTE_HW", 1440, 720, 2}, {29, 59, "G_FILM", 2880, 720, 2},   {30, 60, "G_PAPER", 2880, 720, 2},
    {31, 61, "RC_PAPER", 2880, 720, 2},
};

// plugin_d: a PHOTO and a BASE table (kind 2, BASE id = PHOTO id + 30) for every media of each print class;
// every table names a dot-size table of its own media and resolution.
constexpr TableSpec kPluginD[] = {
    {10, P, kPlainOneBit, {0, 0, 0}, dots(210)},           // PLAIN 120x120, one bit
    {11, P, kPlainOneBit, {0, 0, 0}, dots(210)},           // PLAIN 360x360, one bit
    {12, P, kFineOneBit, {0, 0, 0}, dots(210)},            // FINE 360x360, one bit
    {13, P, kTransparencyOneBit, {0, 0, 0}, dots(210)},    // TRANS 360x360, one bit
    {14, P, kPlainTwoBit, {0, 0, 0}, dots(211)},           // PLAIN 720x360
    {15, P, kFineTwoBit, {0, 0, 0}, dots(212)},            // FINE 720x360
    {16, P, kSuperTwoBit, {0, 0, 0}, dots(213)},           // SUPER 720x360
    {17, P, kPlainTwoBit, {0, 0, 0}, dots(215)},           // PLAIN 720x720
    {18, P, kFineTwoBit, {0, 0, 0}, dots(216)},            // FINE 720x720
    {19, P, kSuperTwoBit, {0, 0, 0}, dots(217)},           // SUPER 720x720
    {20, P, kGlossyFilmTwoBit, {0, 0, 0}, dots(220)},      // G_FILM 720x720
    {21, P, kGlossyPaperTwoBit, {0, 0, 0}, dots(218)},     // G_PAPER 720x720
    {22, P, kPhotoPaperTwoBit, {0, 0, 0}, dots(220)},      // RC_PAPER 720x720
    {23, P, kMatteTwoBit, {0, 0, 0}, dots(218)},           // MATTE_HW 720x720
    {24, P, kSuperTwoBit, {0, 0, 0}, dots(230)},           // SUPER 1440x720
    {25, P, kGlossyFilmTwoBit, {0, 0, 0}, dots(230)},      // G_FILM 1440x720
    {26, P, kGlossyPaperTwoBit, {0, 0, 0}, dots(230)},     // G_PAPER 1440x720
    {27, P, kPhotoPaperTwoBit, {0, 0, 0}, dots(230)},      // RC_PAPER 1440x720
    {28, P, kMatteTwoBit, {0, 0, 0}, dots(230)},           // MATTE_HW 1440x720
    {29, P, kGlossyPaperTwoBit, {0, 0, 0}, dots(230)},     // G_PAPER 2880x720
    {30, P, kPhotoPaperTwoBit, {0, 0, 0}, dots(230)},      // RC_PAPER 2880x720
    {40, D, kPlainOneBit, {-5, -11, -2}, dots(210)},
    {41, D, kPlainOneBit, {-5, -11, -2}, dots(210)},
    {42, D, kFineOneBit, {-8, -15, -3}, dots(210)},
    {43, D, kTransparencyOneBit, {0, -8, 4}, dots(210)},
    {44, D, kPlainTwoBit, {-5, -11, -2}, dots(211)},
    {45, D, kFineTwoBit, {-8, -15, -3}, dots(212)},
    {46, D, kSuperTwoBit, {-10, -20, -4}, dots(213)},
    {47, D, kPlainTwoBit, {-6, -12, -2}, dots(215)},
    {48, D, kFineTwoBit, {-8, -15, -3}, dots(216)},
    {49, D, kSuperTwoBit, {-10, -22, -4}, dots(217)},
    {50, D, kGlossyFilmTwoBit, {-25, -40, -6}, dots(220)},
    {51, D, kGlossyPaperTwoBit, {-20, -36, -4}, dots(218)},
    {52, D, kPhotoPaperTwoBit, {-25, -40, -6}, dots(220)},
    {53, D, kMatteTwoBit, {-12, -26, -5}, dots(218)},
    {54, D, kSuperTwoBit, {-10, -22, -4}, dots(230)},
    {55, D, kGlossyFilmTwoBit, {-25, -40, -6}, dots(230)},
    {56, D, kGlossyPaperTwoBit, {-20, -36, -4}, dots(230)},
    {57, D, kPhotoPaperTwoBit, {-25, -40, -6}, dots(230)},
    {58, D, kMatteTwoBit, {-12, -26, -5}, dots(230)},
    {59, D, kGlossyPaperTwoBit, {-20, -36, -4}, dots(230)},
    {60, D, kPhotoPaperTwoBit, {-25, -40, -6}, dots(230)},
};

constexpr IndexRow kPluginDIndex[] = {
    {10, 40, "PLAIN", 120, 120, 1},     {11, 41, "PLAIN", 360, 360, 1},     {12, 42, "FINE", 360, 360, 1},
    {13, 43, "TRANS", 360, 360, 1},     {14, 44, "PLAIN", 720, 360, 2},     {15, 45, "FINE", 720, 360, 2},
    {16, 46, "SUPER", 720, 360, 2},     {17, 47, "PLAIN", 720, 720, 2},     {18, 48, "FINE", 720, 720, 2},
    {19, 49, "SUPER", 720, 720, 2},     {20, 50, "G_FILM", 720, 720, 2},    {21, 51, "G_PAPER", 720, 720, 2},
    {22, 52, "RC_PAPER", 720, 720, 2},  {23, 53, "MATTE_HW", 720, 720, 2},  {24, 54, "SUPER", 1440, 720, 2},
    {25, 55, "G_FILM", 1440, 720, 2},   {26, 56, "G_PAPER", 1440, 720, 2},  {27, 57, "RC_PAPER", 1440, 720, 2},
    {28, 58, "MATTE_HW", 1440, 720, 2}, {29, 59, "G_PAPER", 2880, 720, 2},  {30, 60, "RC_PAPER", 2880, 720, 2},
};

// plugin_g's channel maps: each a permutation of the four inks.
const std::vector<uint8_t> kPluginGChannelMaps = {1, 0, 1, 2, 3, 0xFE, 2, 3, 0, 1, 2, 0xFE, 3, 2, 3, 0, 1, 0xFE, 0xFF};

// plugin_c: PHOTO tables 10..31 and BASE tables 40..61 of kind '2' (diagonal block, no neutral block),
// one pair for each media and print class of its print modes, and three pairs for the printer-mode rows
// no print mode reaches. Glossy paper and film at 1440 x 720 ask for the alternate dot curve, as plugin_h's.
constexpr MediaInk kPhotoPaper = {2.80, 0.35, 1.05, 0.60, 180, 100};

constexpr TableSpec kPluginC[] = {
    {10, P, kPlainOneBit, {0, 0, 0}, dots(210)},           // PLAIN 360x120, one bit
    {11, P, kPlain, {0, 0, 0}, dots(211)},                 // PLAIN 360x360
    {12, P, kPlain, {0, 0, 0}, dots(215)},                 // PLAIN 720x720
    {13, P, kFine, {0, 0, 0}, dots(212)},                  // FINE 360x360
    {14, P, kFine, {0, 0, 0}, dots(216)},                  // FINE 720x720
    {15, P, kSuper, {0, 0, 0}, dots(217)},                 // SUPER 720x720
    {16, P, kSuper, {0, 0, 0}, dots(220)},                 // SUPER 1440x720
    {17, P, kSuper, {0, 0, 0}, dots(241)},             // SUPER 2880x720
    {18, P, kTransparency, {0, 0, 0}, dots(213)},          // TRANS 360x360
    {19, P, kGlossyFilm, {0, 0, 0}, dots(218)},            // G_FILM 720x720
    {20, P, kGlossyFilm, {0, 0, 0}, kAltCurve1440},        // G_FILM 1440x720
    {21, P, kGlossyPaper, {0, 0, 0}, dots(218)},           // G_PAPER 720x720
    {22, P, kGlossyPaper, {0, 0, 0}, kAltCurve1440},       // G_PAPER 1440x720
    {23, P, kGlossyPaper, {0, 0, 0}, dots(241)},       // G_PAPER 2880x720
    {24, P, kMatte, {0, 0, 0}, dots(217)},                 // MATTE_HW 720x720
    {25, P, kMatte, {0, 0, 0}, dots(220)},                 // MATTE_HW 1440x720
    {26, P, kPhotoPaper, {0, 0, 0}, dots(218)},            // RC_PAPER 720x720
    {27, P, kPhotoPaper, {0, 0, 0}, dots(221)},            // RC_PAPER 1440x720
    {28, P, kPhotoPaper, {0, 0, 0}, dots(241)},        // RC_PAPER 2880x720
    {29, P, kPlain, {0, 0, 0}, dots(230)},                 // PLAIN 360x720
    {30, P, kPlain, {0, 0, 0}, dots(231)},                 // PLAIN 720x360
    {31, P, kFine, {0, 0, 0}, dots(230)},                  // FINE 360x720
    {40, D, kPlainOneBit, {-5, -11, -2}, dots(210)},
    {41, D, kPlain, {-5, -11, -2}, dots(211)},
    {42, D, kPlain, {-6, -12, -2}, dots(215)},
    {43, D, kFine, {-8, -15, -3}, dots(212)},
    {44, D, kFine, {-8, -15, -3}, dots(216)},
    {45, D, kSuper, {-10, -22, -4}, dots(217)},
    {46, D, kSuper, {-10, -22, -4}, dots(220)},
    {47, D, kSuper, {-10, -22, -4}, dots(241)},
    {48, D, kTransparency, {0, -8, 4}, dots(213)},
    {49, D, kGlossyFilm, {-25, -40, -6}, dots(218)},
    {50, D, kGlossyFilm, {-25, -40, -6}, kAltCurve1440},
    {51, D, kGlossyPaper, {-20, -36, -4}, dots(218)},
    {52, D, kGlossyPaper, {-20, -36, -4}, kAltCurve1440},
    {53, D, kGlossyPaper, {-20, -36, -4}, dots(241)},
    {54, D, kMatte, {-12, -26, -5}, dots(217)},
    {55, D, kMatte, {-12, -26, -5}, dots(220)},
    {56, D, kPhotoPaper, {-25, -40, -6}, dots(218)},
    {57, D, kPhotoPaper, {-25, -40, -6}, dots(221)},
    {58, D, kPhotoPaper, {-25, -40, -6}, dots(241)},
    {59, D, kPlain, {-5, -11, -2}, dots(230)},
    {60, D, kPlain, {-5, -11, -2}, dots(231)},
    {61, D, kFine, {-8, -15, -3}, dots(230)},
};

constexpr IndexRow kPluginCIndex[] = {
    {10, 40, "PLAIN", 360, 120, 1},     {11, 41, "PLAIN", 360, 360, 2},     {12, 42, "PLAIN", 720, 720, 2},
    {13, 43, "FINE", 360, 360, 2},      {14, 44, "FINE", 720, 720, 2},      {15, 45, "SUPER", 720, 720, 2},
    {16, 46, "SUPER", 1440, 720, 2},    {17, 47, "SUPER", 2880, 720, 2},    {18, 48, "TRANS", 360, 360, 2},
    {19, 49, "G_FILM", 720, 720, 2},    {20, 50, "G_FILM", 1440, 720, 2},   {21, 51, "G_PAPER", 720, 720, 2},
    {22, 52, "G_PAPER", 1440, 720, 2},  {23, 53, "G_PAPER", 2880, 720, 2},  {24, 54, "MATTE_HW", 720, 720, 2},
    {25, 55, "MATTE_HW", 1440, 720, 2}, {26, 56, "RC_PAPER", 720, 720, 2},  {27, 57, "RC_PAPER", 1440, 720, 2},
    {28, 58, "RC_PAPER", 2880, 720, 2}, {29, 59, "PLAIN", 360, 720, 2},     {30, 60, "PLAIN", 720, 360, 2},
    {31, 61, "FINE", 360, 720, 2},
};

// plugin_i: PHOTO tables 10-16, 18-21, 23-25, 27 and BASE tables (PHOTO id + 30) with a neutral table that
// bends below the identity, so that GRAPH pages re-map their neutral part. A table serves every print
// mode of its media class and dot grid; the PLAIN rows also BWIP's (both colour-module media 0). Each
// names the dot-size table of its grid and depth: the headerless tables at 360 and 720 dpi two bits a
// dot, the version-2 tables for code 18, one bit a dot, 1440 and 2880 dpi.
constexpr int kBendI = 16;
// Colour pages on its plain paper (colour-module media 0) but NONE print through the PHOTO table with the
// contrast lowered by 10; NONE pages, through the BASE table, are not adjusted.
constexpr int kPlainContrastI = -10;
// Its plain-paper BASE table at 1440 x 720: dot-size table 230's black covers the paper early, so in the
// shadows the black that takes over the grey component adds few dots while the colour ink it replaces
// loses many. A steeper dot-gain curve on the colour inks lets them give way more slowly there, so that
// a darker grey still prints more ink.
constexpr MediaInk kPlainBase1440I = {1.50, 0.35, 1.30, 0.00, 420, 100};
constexpr TableSpec kPluginI[] = {
    {10, P, kPlain, {0, 0, 0}, dots(210), 0, kPlainContrastI},  // PLAIN 360x180, 360x360
    {11, P, kPlain, {0, 0, 0}, dots(212), 0, kPlainContrastI},  // PLAIN 360x720, code 18
    {12, P, kPlain, {0, 0, 0}, dots(213), 0, kPlainContrastI},  // PLAIN 720x720, code 18 and one bit
    {13, P, kPlain, {0, 0, 0}, dots(230), 0, kPlainContrastI},  // PLAIN 1440x720
    {14, P, kSuper, {0, 0, 0}, dots(211)},         // SFINE 360x720
    {15, P, kSuper, {0, 0, 0}, dots(225)},         // SFINE 720x720
    {16, P, kSuper, {0, 0, 0}, dots(231)},         // SFINE 1440x720
    {18, P, kMatte, {0, 0, 0}, dots(211)},         // RZMATT, DBSMATT, ARCMATT 360x720
    {19, P, kMatte, {0, 0, 0}, dots(225)},         // matte 720x720
    {20, P, kMatte, {0, 0, 0}, dots(231)},         // matte 1440x720
    {21, P, kMatte, {0, 0, 0}, dots(232)},         // RZMATT, DBSMATT 2880x720
    {23, P, kGlossyPaper, {0, 0, 0}, dots(226)},   // PSGLOS, RZPHOTO 720x720
    {24, P, kGlossyPaper, {0, 0, 0}, dots(231)},   // PSGLOS, RZPHOTO 1440x720
    {25, P, kGlossyPaper, {0, 0, 0}, dots(236)},   // PSGLOS, RZPHOTO 2880x720
    {27, P, kTransparency, {0, 0, 0}, dots(211)},  // OHP 360x720
    {40, B, kPlain, {-5, -11, -2}, dots(210), kBendI},
    {41, B, kPlain, {-5, -11, -2}, dots(212), kBendI},
    {42, B, kPlain, {-6, -12, -2}, dots(213), kBendI},
    {43, B, kPlainBase1440I, {-6, -12, -2}, dots(230), kBendI},
    {44, B, kSuper, {-10, -20, -4}, dots(211), kBendI},
    {45, B, kSuper, {-10, -22, -4}, dots(225), kBendI},
    {46, B, kSuper, {-10, -22, -4}, dots(231), kBendI},
    {48, B, kMatte, {-12, -25, -5}, dots(211), kBendI},
    {49, B, kMatte, {-12, -26, -5}, dots(225), kBendI},
    {50, B, kMatte, {-12, -26, -5}, dots(231), kBendI},
    {51, B, kMatte, {-12, -26, -5}, dots(232), kBendI},
    {53, B, kGlossyPaper, {-20, -36, -4}, dots(226), kBendI},
    {54, B, kGlossyPaper, {-20, -36, -4}, dots(231), kBendI},
    {55, B, kGlossyPaper, {-20, -36, -4}, dots(236), kBendI},
    {57, B, kTransparency, {0, -8, 4}, dots(211), kBendI},
};

// plugin_i's media line past the 24: its two matte and photo media of colour-module codes 25 and 27 go by
// names longer than the framework's rows hold.
const char* const kPluginIMedia = "MATTE_DOUBLE_SIDED\tMATTE_ARCHIVE_HEAVYWEIGHT\tPHOTO_LUSTRE_FINISH\tPHOTO_SEMIGLOSS_HEAVYWEIGHT";

// Every combination its print modes reach: colour-module media (PLAIN 0, SUPER 2 for SFINE, TRANS 3 for OHP,
// RC_PAPER 18 for RZPHOTO, MATTE_HW 23 for RZMATT and DBSMATT, 25 for ARCMATT, 27 for PSGLOS), printer
// resolution and bits-per-dot code (18 on plain paper at 360x720 and 720x720 in colour, 1 in mono).
constexpr IndexRow kPluginIIndex[] = {
    {10, 40, "PLAIN", 360, 180, 2},
    {10, 40, "PLAIN", 360, 360, 2},
    {11, 41, "PLAIN", 360, 720, 18},
    {12, 42, "PLAIN", 720, 720, 18},
    {12, 42, "PLAIN", 720, 720, 1},
    {13, 43, "PLAIN", 1440, 720, 2},
    {13, 43, "PLAIN", 1440, 720, 1},
    {14, 44, "SUPER", 360, 720, 2},
    {15, 45, "SUPER", 720, 720, 2},
    {16, 46, "SUPER", 1440, 720, 2},
    {18, 48, "MATTE_HW", 360, 720, 2},
    {19, 49, "MATTE_HW", 720, 720, 2},
    {20, 50, "MATTE_HW", 1440, 720, 2},
    {21, 51, "MATTE_HW", 2880, 720, 2},
    {18, 48, "MATTE_ARCHIVE_HEAVYWEIGHT", 360, 720, 2},
    {19, 49, "MATTE_ARCHIVE_HEAVYWEIGHT", 720, 720, 2},
    {20, 50, "MATTE_ARCHIVE_HEAVYWEIGHT", 1440, 720, 2},
    {23, 53, "PHOTO_SEMIGLOSS_HEAVYWEIGHT", 720, 720, 2},
    {24, 54, "PHOTO_SEMIGLOSS_HEAVYWEIGHT", 1440, 720, 2},
    {25, 55, "PHOTO_SEMIGLOSS_HEAVYWEIGHT", 2880, 720, 2},
    {23, 53, "RC_PAPER", 720, 720, 2},
    {24, 54, "RC_PAPER", 1440, 720, 2},
    {25, 55, "RC_PAPER", 2880, 720, 2},
    {27, 57, "TRANS", 360, 720, 2},
};

}  // namespace

// The 23 media names past plugin_a's 24 in the texts of the models on plugin_c's command code.
const char* const kSharedCommandMedia =
    "SYNTHETIC_PAPER\tAD_SYNTHETIC_PAPER\tMC_LUST_PAPER\tPHOTO_SEMIGLOSS\tWX_CARD\tWX_PANEL\tHV_MATTE\tHV_GLOSS\t"
    "LT_CARD\tLT_BOARD\tRZ_SILK\tRZ_PEARL\tFX_FILM\tFX_CLEAR\tNV_PAPER\tNV_CARD\tBN_PLAIN\tBN_FINE\tCL_PHOTO\t"
    "CL_MATTE\tTX_CLOTH\tTX_IRON\tPD_LABEL";

// Tables made by inversion: the PHOTO and BASE tables of coated media and plain paper at 720 x 720,
// plugin_h's glossy tables at 1440 x 720, coated media (glossy paper and film, super fine and matte
// paper) and plain paper at 360 x 720, plain paper at 360 x 360 (10, 40, and 60 for 480 x 240, printed
// through the same dot-size table) and fine paper (14, 44): at 360 x 360 on plugin_a (and plugin_e and
// plugin_f, shared_cmd_tables.cpp) through plain paper's table there, at 360 x 720 on plugin_h through
// plain paper's 222 on the grid it is fitted to, characterised in plain paper's family and solved under
// fine paper's own limit.
const std::vector<int> kInvertedPluginA = {16, 19, 22, 24, 46, 49, 52, 54, 12, 42, 21, 23, 51, 53,
                                           11, 41, 10, 40, 60, 14, 44, 15, 45, 18, 48};
const std::vector<int> kInvertedPluginH = {16, 19, 22, 24, 46, 49, 52, 54, 26, 27, 56, 57, 12, 42, 21, 23, 51, 53,
                                           11, 41, 10, 40, 60, 14, 44, 15, 45, 18, 48};
// plugin_i: the glossy and matte PHOTO and BASE tables at 720 x 720. Its super fine tables keep the
// geometric separation for now: the BASE table inverted, its wedge leans yellow by just over 1.5 b* near
// input 176 (and a PHOTO table is inverted only beside its BASE table, which sets how much black PHOTO
// may take).
// Its plain-paper tables (360 x 360, 360 x 720, 720 x 720 and 1440 x 720) are inverted too. At 1440 x 720
// dot-size table 230's black covers the paper by about level 110, so there a full share of black is taken
// to that level rather than to 255 (see SolveOptions::saturatedBlack), or the dark nodes' black would fall
// by over a hundred levels between neighbours that print nearly alike.
const std::vector<int> kInvertedPluginI = {53, 49, 23, 19, 10, 11, 12, 40, 41, 42, 13, 43};
// plugin_i's plain-paper dot-size tables keep their dot shares; its own engine prints them. At 360 x 720
// and 720 x 720 colour pages print with code 18, black as two one-bit dots a position, and the patches
// are printed that way too. The 360 x 360 family serves 360 x 180 as well.
const std::vector<PrintFamily> kPluginIFamilies = {
    {210, 360, 360, colourmodel::Media::Uncoated, 202, &plugin_i::halftone_engine, 2},
    {212, 360, 720, colourmodel::Media::Uncoated, 205, &plugin_i::halftone_engine, 18},
    {213, 720, 720, colourmodel::Media::Uncoated, 202, &plugin_i::halftone_engine, 18},
    {230, 1440, 720, colourmodel::Media::Uncoated, 204, &plugin_i::halftone_engine, 2},
};

const ModelTables* FindModel(const char* model) {
  static const ModelTables models[] = {
      {"plugin_a", "plugin_a", datagen::SpecList(kPluginA), nullptr, nullptr, 0, nullptr, false, {}, kInvertedPluginA},
      {"plugin_h", "plugin_h", PluginHTables(), "M15", kPluginHIndex,
       static_cast<int>(sizeof kPluginHIndex / sizeof kPluginHIndex[0]), nullptr, false, {}, kInvertedPluginH},
      {"plugin_b", "plugin_b", datagen::SpecList(kPluginB), "M20", kPluginBIndex,
       static_cast<int>(sizeof kPluginBIndex / sizeof kPluginBIndex[0]), nullptr, true},
      {"plugin_g", "plugin_g", datagen::SpecList(kPluginG), "M18", kPluginGIndex,
       static_cast<int>(sizeof kPluginGIndex / sizeof kPluginGIndex[0]), nullptr, true, kPluginGChannelMaps},
      {"plugin_d", "plugin_d", datagen::SpecList(kPluginD), "M16", kPluginDIndex,
       static_cast<int>(sizeof kPluginDIndex / sizeof kPluginDIndex[0]), nullptr, false},
      {"plugin_c", "plugin_c", datagen::SpecList(kPluginC), "", kPluginCIndex,
       static_cast<int>(sizeof kPluginCIndex / sizeof kPluginCIndex[0]), kSharedCommandMedia, false},
      {"plugin_i", "plugin_i", datagen::SpecList(kPluginI), "R31", kPluginIIndex,
       static_cast<int>(sizeof kPluginIIndex / sizeof kPluginIIndex[0]), kPluginIMedia, false, {}, kInvertedPluginI, true, kPluginIFamilies, 180},
  };
  for (const ModelTables& m : models)
    if (std::strcmp(m.model, model) == 0) return &m;
  return FindDerivedModel(model);
}

// A model with baseBlackAlone (plugin_i) prints text and graphics (its BASE tables) in pure black with the
// black head alone, which lets its weave take black-only stretches on the second parameter set;
// photographs keep a rich black.
bool BlackCornerAlone(const ModelTables& model, const TableSpec& table) {
  return model.baseBlackAlone && table.kind != P;
}

}  // namespace colourgen
