/*
 * Holds the paper sizes the host knows, each in micrometres, and turns a chosen size and a
 * resolution into the pixel geometry handed to a plug-in. Lookups walk the table up to its
 * null-keyword entry. computeGeometry rounds the sheet down and the fixed margins up, so the
 * printable area stays inside the sheet.
 */
#include "media.h"

namespace host {
namespace {
// mm(1050) is 105000 micrometres, the 105 mm width of A6.
constexpr int32_t mm(int tenths) { return tenths * 100; }        // tenths of a millimetre
// in(8500) is 8500 * 254 / 10 = 215900 micrometres; each entry's product is a multiple of 10, so
// the division loses nothing.
constexpr int32_t in(int thousandths) { return thousandths * 254 / 10; }  // thousandths of an inch

// Several keywords share one size (PHOTO, 4X6 and 4X6FULL) and stay separate entries, since
// plug-ins tell them apart by keyword. The final null keyword ends every loop over the table.
const MediaSize kSizes[] = {
    {"A6", mm(1050), mm(1480), "A6 105 x 148 mm"},
    {"A5", mm(1480), mm(2100), "A5 148 x 210 mm"},
    {"A4", mm(2100), mm(2970), "A4 210 x 297 mm"},
    {"B5", mm(1820), mm(2570), "B5 182 x 257 mm"},
    {"LGL", in(8500), in(14000), "Legal 8.5 x 14 in"},
    {"LT", in(8500), in(11000), "Letter 8.5 x 11 in"},
    {"PHOTO", in(4000), in(6000), "Photo 4 x 6 in"},
    {"EXE", in(7250), in(10500), "Executive 7.25 x 10.5 in"},
    {"HLT", in(5500), in(8500), "Half letter 5.5 x 8.5 in"},
    {"INDEX5", in(5000), in(8000), "Index card 5 x 8 in"},
    {"INDEX8", in(8000), in(10000), "Index card 8 x 10 in"},
    {"ENV10", in(4125), in(9500), "Envelope #10 4.125 x 9.5 in"},
    {"ENVDL", mm(1100), mm(2200), "Envelope DL 110 x 220 mm"},
    {"ENVC6", mm(1140), mm(1620), "Envelope C6 114 x 162 mm"},
    {"ENV5X8", in(5000), in(8000), "Envelope 5 x 8 in"},
    {"PANORAM", mm(2100), mm(5940), "Panorama 210 x 594 mm"},
    {"4X6", in(4000), in(6000), "Photo 4 x 6 in"},
    {"4X6FULL", in(4000), in(6000), "Photo 4 x 6 in (printed with the host's margins)"},
    {"L", mm(890), mm(1270), "Photo L 89 x 127 mm"},
    {"2L", mm(1270), mm(1780), "Photo 2L 127 x 178 mm"},
    {nullptr, 0, 0, nullptr},
};

// Media-size keywords some plug-ins take whose names fix no paper size.
const char* const kUnsized[] = {"NC", "LL", "WX100", "WX200"};

constexpr int64_t kUmPerInch = 25400;

// The product is taken in 64 bits, then truncated: A4's 210000 micrometres at 360 pixels per inch
// gives 2976.37, so 2976.
int32_t floorPixels(int32_t um, int resolution) {
  return static_cast<int32_t>(int64_t{um} * resolution / kUmPerInch);
}
// Adding kUmPerInch - 1 before dividing rounds up: 3000 micrometres at 360 is 42.52 pixels, so 43;
// 14000 is 198.43, so 199.
int32_t ceilPixels(int32_t um, int resolution) {
  return static_cast<int32_t>((int64_t{um} * resolution + kUmPerInch - 1) / kUmPerInch);
}
}  // namespace

const MediaSize* mediaSizes() { return kSizes; }

const MediaSize* findMediaSize(const std::string& keyword) {
  for (const MediaSize* m = kSizes; m->keyword; ++m)
    if (keyword == m->keyword) return m;
  return nullptr;
}

bool isUnsizedMediaSize(const std::string& keyword) {
  for (const char* k : kUnsized)
    if (keyword == k) return true;
  return false;
}

// A4 at 360 pixels per inch: the sheet is 2976 x 4209, the margins are 43 left and top, 43 right
// and 199 bottom, and the printable area is 2890 x 3967.
PageGeometry computeGeometry(const MediaSize& media, int resolution) {
  PageGeometry g;
  g.paperWidth = floorPixels(media.widthUm, resolution);
  g.paperLength = floorPixels(media.lengthUm, resolution);
  g.leftMargin = ceilPixels(kMarginLeftUm, resolution);
  g.topMargin = ceilPixels(kMarginTopUm, resolution);
  g.printAreaWidth = g.paperWidth - g.leftMargin - ceilPixels(kMarginRightUm, resolution);
  g.printAreaLength = g.paperLength - g.topMargin - ceilPixels(kMarginBottomUm, resolution);
  return g;
}

}  // namespace host
