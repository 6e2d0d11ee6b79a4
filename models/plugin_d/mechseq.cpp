// plugin_d's mechanism-sequence decisions (feed-sequence type 19): the main value by paper and media, and
// the gap value; neither depends on resolution, speed, dot size or paper source.
#include <initializer_list>

#include "mechseq.h"
#include "plugin_d.h"

namespace plugin_d {
namespace {
// The media-size codes of the keyword lists; 263 and 264 appear below without names.
enum Size {
  LT = 1, LGL = 5, EXE = 7, A4 = 9, A5 = 11, B5 = 13, ENV10 = 20, ENVDL = 27, ENVC6 = 31,
  A6 = 260, HLT = 266, INDEX5 = 267, INDEX8 = 268, PHOTO = 269, PANORAM = 270, ENV5X8 = 271,
  WX100 = 278, WX200 = 279
};
enum Media { PLAIN = 0, GFILM = 4, GPAPER = 5, RZPHOTO = 18, RZMATT = 23 };
constexpr uint16_t kFeedType = 19;

bool OneOf(int v, std::initializer_list<int> set) {
  for (int x : set)
    if (x == v) return true;
  return false;
}
// GPAPER, RZPHOTO and RZMATT only; GFILM and PLAIN are not glossy.
bool Glossy(int media) { return OneOf(media, {GPAPER, RZPHOTO, RZMATT}); }
}  // namespace

void GetSNParam(const tagPRTSNSETSTRUCT* in, int* value) {
  const int size = in->mediaSize, media = in->mediaType;
  // With mode bit 0 clear the feed type is not read: bit 6 clear gives 0, else ENV10 or ENVDL
  // gives 1, A6, 263 or 264 gives 0, any other size -1.
  if ((in->modeFlags1 & 1) == 0) {
    if ((in->modeFlags1 & 0x40) == 0)
      *value = 0;
    else if (OneOf(size, {ENV10, ENVDL}))
      *value = 1;
    else if (OneOf(size, {A6, 263, 264}))
      *value = 0;
    else
      *value = -1;
    return;
  }
  // No other feed-sequence type has decisions of this model.
  if (in->feedSeqType != kFeedType) {
    *value = -1;
    return;
  }
  // Plain LT or A4 gives 6 when weaved or prtResY is above 360 (A4 at 720: 6), else 1; glossy
  // media give 2, others 0.
  if (OneOf(size, {LT, A4}))
    *value = media == PLAIN ? (in->weave || in->prtResY > 360 ? 6 : 1) : Glossy(media) ? 2 : 0;
  else if (OneOf(size, {LGL, EXE, A5, B5, HLT}))
    *value = Glossy(media) ? 2 : 0;
  else if (OneOf(size, {ENV10, ENVDL, ENVC6, ENV5X8}))
    *value = 4;
  else if (size == A6)
    *value = media == GFILM ? 8 : 3;
  else if (OneOf(size, {INDEX5, INDEX8}))
    *value = 3;
  else if (OneOf(size, {PHOTO, PANORAM, WX100, WX200}))
    *value = 2;
  else
    *value = 0;
}

// Unlike the main value, the gap value ignores the mode bits and reads only the feed type, size
// and media.
void GetSNParam_Gap(const tagPRTSNSETSTRUCT* in, int* value) {
  const int size = in->mediaSize;
  if (in->feedSeqType != kFeedType)
    *value = -1;
  else if (OneOf(size, {ENV10, ENVDL, ENVC6, ENV5X8}))
    *value = 2;
  else if (OneOf(size, {A6, INDEX5, INDEX8, WX100, WX200}))
    *value = 1;
  else
    *value = Glossy(in->mediaType) ? 1 : 0;
}
}  // namespace plugin_d
