// The halftone stage of a page: its parameter blocks, the halftone header, the handle pairs, the raster
// counter and where dots land in the line buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "fault_hook.h"
#include "chalftone.h"
#include "messages.h"
#include "plugin_a.h"
#include "plugin_e.h"
#include "test_support.h"

using namespace httest;

namespace {

// A halftone stage whose protected parts the tests may read.
class Stage : public CHalftone {
 public:
  // Passes both pointers straight to CHalftone, whose constructor is what most tests below
  // exercise.
  Stage(const tagHTINITSTRUCT* init, const ModelProfile* profile) : CHalftone(init, profile) {}
  using CHalftone::planeBitOffset;
  using CHalftone::rasterCount;
  using CHalftone::vRepeat;
  using CHalftone::converter;
  using CHalftone::input_kind;
  using CHalftone::expansion;
};

// Returns the C string the constructor throws, or an empty string when construction succeeds; a
// throw of any other type reaches the test unhandled.
std::string Thrown(const tagHTINITSTRUCT* init, const ModelProfile* profile) {
  try {
    Stage s(init, profile);
  } catch (const char* message) {
    return message;
  }
  return "";
}

}  // namespace

TEST(CHalftone, ParameterBlocksOfColourAndMonoPages) {
  // Colour (1) and mono (0) pages, built the same way except for their planes and format.
  for (int format : {1, 0}) {
    SCOPED_TRACE(format);
    // At 720 dpi output from 360 dpi input, the 101 pixels and the margin of 3 double to the 202
    // dots and 6-dot margin of the comment below.
    PageSetup p(format ? 4 : 1, 2, {360, 360}, {720, 720}, 101, 3, format);
    // Distinct values in adjustment slots 0 and 5 and in the media type, so the checks below show
    // each one reaching its own CMM field.
    p.page.colorAdjust[0] = -5;
    p.page.colorAdjust[5] = 7;
    p.init.mediaType = 5;
    Stage s(&p.init, &plugin_a::profile);
    const HT_INFO& ht = s.HtInfo();
    EXPECT_EQ(ht.method, 1);
    EXPECT_EQ(ht.input_kind, format ? 1 : 0);
    EXPECT_EQ(ht.colour, format);
    EXPECT_EQ(ht.h_res, 720);
    EXPECT_EQ(ht.v_res, 720);
    EXPECT_EQ(ht.bits_per_dot, 2);
    EXPECT_EQ(ht.hconv, 1);
    // 202 printer dots after a margin of 6 dots (6 mod 8 = 6): 208, a multiple of 8.
    EXPECT_EQ(ht.plane_width, 208);
    // With 2 bits a dot, 208 dots take 208 × 2 / 8 = 52 bytes a plane for colour; the single mono
    // plane has no stride.
    EXPECT_EQ(s.PlaneStride(), format ? 52 : 0);
    EXPECT_EQ(s.vRepeat, 2);
    const CMM_INFO& cmm = s.CmmInfo();
    EXPECT_EQ(cmm.brightness, -5);
    EXPECT_EQ(cmm.blue_offset, 7);
    EXPECT_EQ(cmm.media, 5);
    EXPECT_EQ(cmm.sub_type, 0);
    EXPECT_EQ(cmm.tag_list, nullptr);
    // typeid of the dereferenced pointer gives the dynamic type, so this holds only when the stage
    // chose the plain CBMPFormat and not a derived converter.
    EXPECT_EQ(typeid(*s.converter), typeid(CBMPFormat));
  }
}

TEST(CHalftone, HalftoneHeaderResource) {
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    int inputKind, subTypeSel, altEnable, altBits;
  } cases[] = {
      {"shipped", {5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0, 0, 0},
      {"one value", {1, 0, 3, 0}, 3, 0, 0, 0},
      {"count beyond the resource", {9, 0, 2, 0, 1, 0}, 2, 1, 0, 0},
      {"all five", {5, 0, 7, 0, 2, 0, 1, 0, 1, 0, 9, 0, 8, 0}, 7, 2, 1, 1},
      {"too short for its count", {5}, 0, 0, 0, 0},
  };
  // Each case pairs header bytes with the four fields the stage is expected to read from them; the
  // truncated header leaves every field at 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModelProfile profile = plugin_a::profile;
    profile.halftoneHeader = {2001, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())};
    PageSetup p(4, 1, {360, 360}, {360, 360}, 80);
    Stage s(&p.init, &profile);
    EXPECT_EQ(s.HtRsc().inputKind, c.inputKind);
    EXPECT_EQ(s.HtRsc().subTypeSel, c.subTypeSel);
    EXPECT_EQ(s.HtRsc().altEnable, c.altEnable);
    EXPECT_EQ(s.HtRsc().altBits, c.altBits);
    // The stage's own input kind follows the header's value in every case.
    EXPECT_EQ(s.input_kind, c.inputKind);
  }
  // A header resource with no data makes the constructor throw rather than fall back to defaults.
  ModelProfile none = plugin_a::profile;
  none.halftoneHeader = {2001, nullptr, 0};
  PageSetup p(4, 1, {360, 360}, {360, 360}, 80);
  EXPECT_EQ(Thrown(&p.init, &none), "Load Resource Exception");
}

TEST(CHalftone, AlternateFlagOnlyForPixelPairs) {
  static const unsigned char header[] = {4, 0, 1, 0, 0, 0, 1, 0, 1, 0};
  ModelProfile profile = plugin_a::profile;
  profile.halftoneHeader = {2001, header, sizeof header};
  PageSetup pairs(4, 1, {720, 720}, {360, 720}, 80);
  // The same header yields alt_flag 1 only when the horizontal resolution halves from 720 to 360,
  // so two pixels meet one dot; at equal resolutions the flag stays 0.
  EXPECT_EQ(Stage(&pairs.init, &profile).HtInfo().alt_flag, 1);
  PageSetup single(4, 1, {360, 360}, {360, 360}, 80);
  EXPECT_EQ(Stage(&single.init, &profile).HtInfo().alt_flag, 0);
}

TEST(CHalftone, RefusedPages) {
  PageSetup p(4, 1, {360, 360}, {360, 360}, 80);
  // A nonzero reserved field, a missing line buffer and a missing init block each throw the same
  // message; each fault is undone before the next, so only one is present at a time.
  p.page.reserved = 1;
  EXPECT_EQ(Thrown(&p.init, &plugin_a::profile), "Illegal Parameter Exception");
  p.page.reserved = 0;
  p.init.buffer = nullptr;
  EXPECT_EQ(Thrown(&p.init, &plugin_a::profile), "Illegal Parameter Exception");
  EXPECT_EQ(Thrown(nullptr, &plugin_a::profile), "Illegal Parameter Exception");
}

TEST(CHalftone, TagList) {
  PageSetup p(4, 1, {360, 360}, {360, 360}, 80);
  Stage s(&p.init, &plugin_a::profile);
  // No record and a gamma of 0 give a null pointer, not an empty list.
  EXPECT_EQ(s.GetCmiMisc(nullptr, 0), nullptr);
  const CM_TAG_LIST* list = s.GetCmiMisc(nullptr, 180);
  ASSERT_NE(list, nullptr);
  // A gamma alone makes one entry holding the value, and the entry after the last carries tag 0,
  // which ends the list.
  EXPECT_EQ(list->count, 1);
  EXPECT_EQ(list->entries[0].tag, CM_TAG_GAMMA);
  EXPECT_EQ(*static_cast<const int32_t*>(list->entries[0].data), 180);
  EXPECT_EQ(list->entries[1].tag, 0);
  for (unsigned char form : {2, 1}) {
    unsigned char record[12] = {'C', 'W', ':', form, 1, 2, 3, 4, 5, 6, 0xFE, 0xFF};
    list = s.GetCmiMisc(record, 120);
    // A record adds a calibration entry after the gamma entry, so the terminator moves to
    // entries[2].
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(list->entries[1].tag, CM_TAG_CALIBRATION);
    EXPECT_EQ(list->entries[2].tag, 0);
    // The list holds a copy: 10 bytes of the short form, 12 of the long one.
    const auto* copy = static_cast<const unsigned char*>(list->entries[1].data);
    EXPECT_NE(copy, record);
    EXPECT_EQ(std::memcmp(copy, record, 10), 0);
    EXPECT_EQ(copy[10], form == 2 ? 0 : 0xFE);
    list = s.GetCmiMisc(nullptr, 0);
  }
  // A model with a table of the gamma's differences names it after the gamma.
  {
    Stage e(&p.init, &plugin_e::profile);
    list = e.GetCmiMisc(nullptr, 220);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(list->entries[1].tag, CM_TAG_GAMMA_DIFFERENCE);
    // The entry points at the profile's own table rather than at a copy, unlike the calibration
    // record above.
    EXPECT_EQ(list->entries[1].data, plugin_e::profile.gammaTables[1].difference);
    EXPECT_EQ(e.GetCmiMisc(nullptr, 200)->count, 1);  // no table for 200: computed
  }
  // The page record's last word asks for the list even when it is empty.
  list = s.GetCmiMisc(nullptr, 0, 1);
  ASSERT_NE(list, nullptr);
  // Even an empty list keeps its terminating tag 0 in entries[0].
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(list->entries[0].tag, 0);
}

TEST(CHalftone, SubTypeAndDocumentType) {
  PageSetup p(4, 2, {720, 720}, {1440, 720}, 80);
  Stage s(&p.init, &plugin_a::profile);
  const struct {
    int selector, h, v, media, weave, mode, result;
  } cases[] = {
      {1, 1440, 720, 4, 1, 1, 1}, {0, 1440, 720, 4, 1, 1, 0}, {1, 1440, 720, 3, 1, 1, 0}, {1, 1440, 720, 9, 1, 0, 0},
      {1, 720, 720, 2, 1, 1, 0},  {2, 1440, 720, 24, 1, 0, 1}, {2, 1440, 720, 24, 1, 1, 0}, {2, 1440, 720, 24, 0, 0, 0},
  };
  // Rows beside a row that gives 1 change one or two inputs, so each 0 shows a change that turns
  // the sub-type off; for selector 2 on media 24, either mode 1 or weave 0 gives 0.
  for (const auto& c : cases)
    EXPECT_EQ(s.GetSubType(c.selector, {c.h, c.v}, c.media, c.weave, c.mode), c.result)
        << c.selector << " " << c.media << " " << c.weave << c.mode;
  // The selector-2 inputs that give 1 on the two-bit page give 0 on a page of one bit a dot.
  PageSetup oneBit(4, 1, {720, 720}, {1440, 720}, 80);
  EXPECT_EQ(Stage(&oneBit.init, &plugin_a::profile).GetSubType(2, {1440, 720}, 24, 1, 0), 0);
  // Only 0, 2 and 4 map to themselves; 3 between them, a negative value and 10 beyond them all
  // give 0.
  const int modes[][2] = {{0, 0}, {2, 2}, {4, 4}, {10, 0}, {-1, 0}, {3, 0}};
  for (const auto& m : modes) EXPECT_EQ(CHalftone::GetDocType(m[0]), m[1]);
}

TEST(CHalftone, WhereDotsLand) {
  // Two bits a dot after a margin of 3 dots: dot 0 sits 6 bits in.
  PageSetup p(4, 2, {360, 360}, {360, 360}, 80, 3);
  Stage s(&p.init, &plugin_a::profile);
  EXPECT_EQ(s.planeBitOffset, 6);
  unsigned char* byte;
  unsigned long dot;
  // Dot 5 starts at bit 6 + 5 × 2 = 16, the first dot of byte 2; dot 0 starts at bit 6, dot 3 of
  // byte 0, with four two-bit dots a byte.
  s.GetOLMHalftoneParam(5, &byte, &dot);
  EXPECT_EQ(byte, p.buffer.GetBuffer() + 2);
  EXPECT_EQ(dot, 0u);
  s.GetOLMHalftoneParam(0, &byte, &dot);
  EXPECT_EQ(byte, p.buffer.GetBuffer());
  EXPECT_EQ(dot, 3u);
  // Right to left counts from the bits that close the line.
  p.init.rightToLeft = 1;
  Stage mirrored(&p.init, &plugin_a::profile);
  EXPECT_EQ(mirrored.planeBitOffset, static_cast<int>(p.buffer.GetBufPlaneRightOffset()));
}

TEST(CHalftone, Converters) {
  const struct {
    int input, src;
    const std::type_info& type;
  } cases[] = {{0, 7, typeid(CRGBXto8BITGRAY)}, {1, 2, typeid(CBGRtoRGB)}, {3, 7, typeid(CRGBXtoXRGB)},
               {1, 1, typeid(CBMPFormat)},      {0, 0, typeid(CBMPFormat)}, {1, 7, typeid(CBMPFormat)}};
  for (const auto& c : cases) {
    for (int mode : {0, 1}) {
      // The converter depends on the pair of input kind and source format, and the listed pairs
      // outside the three special ones get the plain CBMPFormat; the test deletes each object, so
      // the caller owns it.
      CBMPFormat* f = CHalftone::CreateCBMPFormat(c.src, c.input, mode);
      EXPECT_EQ(typeid(*f), c.type) << c.input << "/" << c.src;
      // Mono input never runs the colour pre-pass.
      EXPECT_EQ(f->Mode(), c.input == 0 ? 0 : mode) << c.input << "/" << c.src;
      delete f;
    }
  }
}

TEST(CHalftone, RasterNumbersCountEveryLineSent) {
  const ModelProfile profile = RecordingProfile();
  // A set-up resolved by the job counts from 0, the halftone header's from 1.
  const HT_PAGE_SETUP fromJob = {1, 0, 0, -1, -1, -1, 0};
  for (const HT_PAGE_SETUP* setup : {static_cast<const HT_PAGE_SETUP*>(nullptr), &fromJob}) {
    SCOPED_TRACE(setup ? "from the job" : "from the header");
    const unsigned first = setup ? 0 : 1;
    PageSetup p(4, 2, {360, 360}, {720, 720}, 64);
    p.init.setup = setup;
    Stage s(&p.init, &profile);
    void* ht = nullptr;
    void* cm = nullptr;
    // LastStatus goes into the failure message, so a refused set-up shows its code.
    ASSERT_EQ(s.GetOLMHandle(&ht, &cm, 0), 1) << s.LastStatus();
    KernelRecorder rec;
    unsigned char src[3 * 64] = {};
    unsigned char* dst;
    unsigned long dot;
    s.GetOLMHalftoneParam(0, &dst, &dot);
    // The first halftone call records the raster number the counter starts from.
    ASSERT_EQ(s.CallOLMHalftone(ht, src, dst, dot, 8, 0), 1);
    // Three sent lines and five empty ones advance the counter by 8, so the next call is recorded
    // at first + 8 and the output holds 8 rasters.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(s.RasterOut(), 1);
    ASSERT_EQ(s.EmptyRasterOut(5), 1);
    ASSERT_EQ(s.CallOLMHalftone(ht, src, dst, dot, 8, 0), 1);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].y, first);
    EXPECT_EQ(rec.calls[1].y, first + 8);
    EXPECT_EQ(rec.calls[1].lines, 1u);
    // 64 pixels at 360 become 128 dots at 720, and 128 × 2 bits / 8 = 32 bytes a plane.
    EXPECT_EQ(rec.calls[1].planeStride, 32u);
    EXPECT_EQ(p.output.rasters.size(), 8u);
    // A failing line reports its code.
    rec.failAt = 1;
    rec.failCode = 523;
    EXPECT_EQ(s.CallOLMHalftone(ht, src, dst, dot, 8, 0), 0);
    EXPECT_EQ(s.LastStatus(), 523);
    // A count of 129 is refused with the range code, which replaces the 523 left by the previous
    // call.
    EXPECT_EQ(s.CallOLMHalftone(ht, src, dst, dot, 129, 0), 0);
    EXPECT_EQ(s.LastStatus(), HT_ERR_RANGE);
    // Deleting the handles still succeeds after failed calls.
    EXPECT_EQ(s.DeleteOLMHandle(ht, cm), 1);
  }
}

TEST(CHalftone, FailedHandleSetUpsLeaveTheirHandlesToTheCaller) {
  PrtFaultScope faults;
  // plugin_a's directory with a dot-size table whose level 40 asks for more than full coverage.
  std::vector<RESOURCE_ENTRY> luts(plugin_a::profile.luts.entries,
                                   plugin_a::profile.luts.entries + plugin_a::profile.luts.count);
  std::vector<unsigned char> badDots = DotTable(40, 200, 56, 0);
  // Only entry 231 is swapped, so every other table still points at plugin_a's data.
  for (RESOURCE_ENTRY& e : luts)
    if (e.id == 231) e.data = badDots.data();
  const struct {
    const char* what;
    void (*edit)(ModelProfile&, tagHTSTRUCT3&);
    int status;
    bool halftoneHandle;
  } cases[] = {
      {"adjustment out of range", [](ModelProfile&, tagHTSTRUCT3& pg) { pg.colorAdjust[2] = 51; }, 513, false},
      {"document type without index rows", [](ModelProfile&, tagHTSTRUCT3& pg) { pg.halftone = 2; }, 768, false},
      {"no halftone id list",
       [](ModelProfile& pr, tagHTSTRUCT3&) { pr.luts.count = 28; },  // the colour tables alone
       0, true},
      {"bad dot-size table", nullptr, HT_ERR_DOT_SIZE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModelProfile profile = RecordingProfile();
    // Only the case without an edit takes the directory with the bad table; the others keep the
    // recording profile's tables.
    if (!c.edit) profile.luts = {luts.data(), static_cast<int>(luts.size())};
    PageSetup p(4, 2, {360, 360}, {720, 720}, 64);
    if (c.edit) c.edit(profile, p.page);
    Stage s(&p.init, &profile);
    // Blocks alive after construction are the baseline, so the final check counts only what the
    // handle set-up allocated and failed to give back.
    const long stageBlocks = PrtFaultLiveBlocks();
    void* ht = nullptr;
    void* cm = nullptr;
    EXPECT_EQ(s.GetOLMHandle(&ht, &cm, 0), 0);
    EXPECT_EQ(s.LastStatus(), c.status);
    // In every case here the colour handle is returned even though set-up fails, and the halftone
    // handle is returned only for the later failures; DeleteOLMHandle takes both, null or not, and
    // releases every block.
    EXPECT_NE(cm, nullptr);
    EXPECT_EQ(ht != nullptr, c.halftoneHandle);
    EXPECT_EQ(s.DeleteOLMHandle(ht, cm), 1);
    EXPECT_EQ(PrtFaultLiveBlocks(), stageBlocks);
  }
}

// A page whose halftone set-up the job resolved from its command tables.
TEST(CHalftone, SetUpFromTheJob) {
  struct Case {
    int format;
    HT_PAGE_SETUP setup;
    int colour, bits, inputKind, subType;
  } cases[] = {
      {1, {1, 0, 0, -1, -1, -1, 0}, 1, 2, 1, 0},   // the printer's colour type and the buffer's bits
      {1, {1, 0, 0, 1, 18, 3, 0}, 1, 18, 1, 3},    // code 18 and a sub-type from the tables
      {0, {1, 0, 0, -1, 1, -1, 0}, 0, 1, 0, 0},    // a mono printer takes no input kind
  };
  const ModelProfile profile = RecordingProfile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    PageSetup p(4, 2, {720, 720}, {720, 720}, 64, 0, c.format);
    p.init.setup = &c.setup;
    // A media type of 7 shows the page's media still reaching the CMM block when the set-up comes
    // from the job.
    p.init.mediaType = 7;
    Stage s(&p.init, &profile);
    EXPECT_EQ(s.HtInfo().colour, c.colour);
    EXPECT_EQ(s.HtInfo().bits_per_dot, c.bits);
    EXPECT_EQ(s.HtInfo().input_kind, c.inputKind);
    EXPECT_EQ(s.CmmInfo().sub_type, c.subType);
    EXPECT_EQ(s.CmmInfo().media, 7);
    // None of these set-ups leads the stage to allocate a buffer for widening grey input.
    EXPECT_EQ(s.expansion, nullptr);
  }

}

TEST(CHalftone, GreyWidenedToColourPixels) {
  PrtFaultScope faults;
  const ModelProfile profile = RecordingProfile();
  const unsigned char grey[6] = {1, 2, 3, 4, 5, 6};
  // Each kind widens a grey byte into its own pixel form: three copies for kind 1, a zero then
  // three copies for kind 3, three copies then a zero for kind 7; the pixel after the last widened
  // one holds 0xFF bytes, and the comparison stops there.
  struct Case {
    int kind;
    unsigned long pixels;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {1, 2, {1, 1, 1, 2, 2, 2, 0xFF, 0xFF, 0xFF}},
      {3, 2, {0, 1, 1, 1, 0, 2, 2, 2, 0, 0xFF, 0xFF, 0xFF}},
      {7, 1, {1, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0}},
      // A longer line stops at the printable width of 4 pixels.
      {1, 6, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 0xFF, 0xFF, 0xFF}},
  };
  const long before = PrtFaultLiveBlocks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const HT_PAGE_SETUP setup = {c.kind, 0, 0, -1, -1, -1, 1};
    // A page 4 pixels wide, the limit that the longer line is cut to.
    PageSetup p(4, 2, {720, 720}, {720, 720}, 4);
    p.init.srcFormat = 0;
    p.init.setup = &setup;
    Stage s(&p.init, &profile);
    ASSERT_NE(s.expansion, nullptr);
    unsigned char* dst;
    unsigned long dot;
    s.GetOLMHalftoneParam(0, &dst, &dot);
    // No halftone handle: the line fails after it was widened.
    EXPECT_EQ(s.CallOLMHalftone(nullptr, grey, dst, dot, 1, 0, c.pixels), 0);
    EXPECT_EQ(std::vector<unsigned char>(s.expansion, s.expansion + c.bytes.size()), c.bytes);
  }
  // Each iteration's stage and page set-up free all they allocated, so the live count returns to
  // its baseline.
  EXPECT_EQ(PrtFaultLiveBlocks(), before);
  // An input kind without a colour pixel form refuses the page.
  const HT_PAGE_SETUP odd = {5, 0, 0, -1, -1, -1, 1};
  PageSetup p(4, 2, {720, 720}, {720, 720}, 4);
  p.init.setup = &odd;
  EXPECT_EQ(Thrown(&p.init, &profile), kIllegalParameterException);
  EXPECT_EQ(PrtFaultLiveBlocks(), before + 1);  // the line buffer of p alone
}
