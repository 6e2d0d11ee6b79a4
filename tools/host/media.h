// Paper sizes the host knows for the media-size keywords, and the page geometry it hands a plug-in.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// One media-size keyword with its paper size, portrait, in micrometres (exact for inch and mm sizes).
struct MediaSize {
  const char* keyword;
  int32_t widthUm;
  int32_t lengthUm;
  const char* description;
};

// Unprintable border the host keeps on every sheet.
constexpr int32_t kMarginLeftUm = 3000;
constexpr int32_t kMarginRightUm = 3000;
constexpr int32_t kMarginTopUm = 3000;
constexpr int32_t kMarginBottomUm = 14000;

// Every known size, ended by an entry with a null keyword.
const MediaSize* mediaSizes();
// The size of a keyword (exact, case-sensitive, as the plug-ins compare), or null.
const MediaSize* findMediaSize(const std::string& keyword);

// A media-size keyword a plug-in may take whose paper size the host does not know (its name fixes none).
bool isUnsizedMediaSize(const std::string& keyword);

// Sizes and margins in source pixels, as the job record carries them.
struct PageGeometry {
  int32_t paperWidth = 0;
  int32_t paperLength = 0;
  int32_t leftMargin = 0;
  int32_t topMargin = 0;
  int32_t printAreaWidth = 0;
  int32_t printAreaLength = 0;
};

// Paper sizes are rounded down and margins up, so the printable area never reaches past the sheet.
// Resolution in pixels per inch, 1 or more.
PageGeometry computeGeometry(const MediaSize& media, int resolution);

}  // namespace host
