// plugin_i's front end: the settings record its libprt_init hands to the job object, the print-mode
// look-up behind it, and the versioned record of the C-level entry points.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "exports.h"
#include "job_params.h"
#include "plugin_i.h"
#include "tarn.h"

namespace {
using plugin_i::JOB_ERR_MODE;
using plugin_i::JOB_ERR_NOJOB;

// What the job object would have been handed: the settings record, captured at the job entry.
struct Captured {
  // Counts the runs of capture_init; RunInit reports the job object as reached only when this is
  // exactly 1.
  int calls = 0;
  ::tagPRTSTRUCT3 settings{};
  // The options record handed alongside the settings, copied so RecordFieldsBesidesTheRow can
  // check the output callback and context.
  tagOPTION options{};
};
// Shared by every test in this file; RunInit resets it before each run, so a test reads only the
// settings of its latest run.
Captured captured;

// Takes the place of the job entry's initJob: it copies both records by value, since the caller's
// records may not outlive the call, and returns -10, which the tests expect prt_init to report as
// LIBPRT_FAILED.
int capture_init(void** job, const ::tagPRTSTRUCT3* s, const tagOPTION* o) {
  ++captured.calls;
  captured.settings = *s;
  captured.options = *o;
  *job = nullptr;
  return -10;  // as a set-up failure: the handle is handed out with no job
}

// Brace lists fill the fields in this order and leave the rest at their defaults, so {"MONO",
// "720", media, "PHOTO"} keeps weave "OFF", high speed "OFF" and size "A4".
struct Job {
  const char* format = "COLOR";
  const char* resolution = "360";
  const char* media = "PLAIN";
  const char* level = "STD";
  const char* weave = "OFF";
  const char* highSpeed = "OFF";
  const char* size = "A4";
};

// Runs libprt_init of plugin_i over `j` with the job object replaced by the capture; the export code,
// and whether the job object was reached.
int RunInit(const Job& j, bool* reached = nullptr) {
  // Copies the shipped entry table and profile so only the copies point at capture_init;
  // plugin_i::profile itself stays unchanged for other tests.
  JOB_ENTRY_TABLE entry = *plugin_i::profile.jobEntry;
  entry.initJob = capture_init;
  // The copied profile points at the local entry table, so it is valid only within this call.
  ModelProfile profile = plugin_i::profile;
  profile.jobEntry = &entry;
  // Cleared first so a run that never reaches the job object leaves calls at 0 and the settings
  // zeroed.
  captured = Captured{};
  // Besides the Job fields and bin "AUTO", the numbers come back in the record: the two 100s as
  // the top margin and, less its adjustment, the left margin, 2976 x 4209 as the paper and 2880 x
  // 4000 as the print area.
  LIBPRT_JOB_PARAM p{nullptr, j.size, j.format, j.resolution, j.highSpeed, "AUTO", j.media, j.level,
                     100,     100,    2976,     4209,         2880,        4000,   j.weave};
  LIBPRT_HANDLE* h = nullptr;
  const int code = prt_init(&profile, &h, &p);
  // Written before prt_end so that ending the handle cannot affect the count.
  if (reached) *reached = captured.calls == 1;
  // A handle can come back even when the job object fails, as capture_init does, so it is ended
  // whenever it is non-null.
  if (h) prt_end(&profile, h);
  return code;
}

// Each case names the print-mode row the keywords should pick and the resolution, bits per pixel
// and speed flags that row puts into the settings.
TEST(PluginIInit, SettingsOfTheMatchedRow) {
  struct Case {
    const char* name;
    Job job;
    int prtX, prtY, bits, speed;
  };
  // In these cases weave ON gives speed 1, SUPER gives 3 and high speed adds 4: draft with high
  // speed gives 4, and BWIP SFINE with both gives 1 + 4 = 5; the mono STD and PHOTO rows raise the
  // speed even with weave OFF.
  const Case cases[] = {
      {"colour plain std off: unwoven row", {"COLOR", "360", "PLAIN", "STD", "OFF"}, 360, 360, 2, 0},
      {"colour plain std on: woven row", {"COLOR", "360", "PLAIN", "STD", "ON"}, 360, 360, 2, 1},
      {"colour plain std super: woven row, both bits", {"COLOR", "360", "PLAIN", "STD", "SUPER"}, 360, 360, 2, 3},
      {"colour plain draft with high speed", {"COLOR", "180", "PLAIN", "DRAFT", "OFF", "ON"}, 360, 180, 2, 4},
      {"colour plain photo", {"COLOR", "720", "PLAIN", "PHOTO", "OFF"}, 1440, 720, 2, 1},
      {"colour psglos sphoto", {"COLOR", "720", "PSGLOS", "SPHOTO", "OFF"}, 2880, 720, 2, 1},
      {"mono plain std off: woven row first", {"MONO", "360", "PLAIN", "STD", "OFF"}, 360, 360, 2, 1},
      {"mono plain fine: one bit", {"MONO", "720", "PLAIN", "FINE", "OFF"}, 720, 720, 1, 1},
      {"mono bwip sfine", {"MONO", "720", "BWIP", "SFINE", "ON", "ON"}, 1440, 720, 1, 5},
      {"mono plain photo off", {"MONO", "720", "PLAIN", "PHOTO", "OFF"}, 1440, 720, 2, 3},
      {"mono plain photo on", {"MONO", "720", "PLAIN", "PHOTO", "ON"}, 1440, 720, 2, 3},
      {"mono plain photo super", {"MONO", "720", "PLAIN", "PHOTO", "SUPER"}, 1440, 720, 2, 3},
      {"mono bwip photo off, high speed", {"MONO", "720", "BWIP", "PHOTO", "OFF", "ON"}, 1440, 720, 2, 7},
      {"mono bwip photo super", {"MONO", "720", "BWIP", "PHOTO", "SUPER"}, 1440, 720, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool reached = false;
    // Only the mapping of capture_init's -10 is checked here; the row's values are read from the
    // capture below.
    EXPECT_EQ(RunInit(c.job, &reached), LIBPRT_FAILED);  // the job object's failure, mapped
    // ASSERT leaves the whole test, so no case reads the zeroed settings of a run that never
    // reached the job object.
    ASSERT_TRUE(reached);
    const ::tagPRTSTRUCT3& s = captured.settings;
    EXPECT_EQ(s.prtRes.x, c.prtX);
    EXPECT_EQ(s.prtRes.y, c.prtY);
    EXPECT_EQ(s.bitsPerPixel, c.bits);
    EXPECT_EQ(s.speedFlags, c.speed);
    EXPECT_EQ(s.exFlags, INT32_MIN);  // ex-bin AUTO, no media bits, no colour forcing
  }
}

// A mono job on these media prints with colour: the source stays mono (0) while the printer format
// turns to colour (1).
TEST(PluginIInit, ColourForcingRowsPrintAsColour) {
  for (const char* media : {"PSGLOS", "RZPHOTO"}) {
    SCOPED_TRACE(media);
    ASSERT_EQ(RunInit({"MONO", "720", media, "PHOTO"}), LIBPRT_FAILED);
    EXPECT_EQ(captured.settings.srcFormat, 0);
    EXPECT_EQ(captured.settings.prtFormat, 1);
    // The top bit that INT32_MIN alone carries in the other cases, plus 0x00040000.
    EXPECT_EQ(captured.settings.exFlags, static_cast<int32_t>(0x80040000u));
  }
  // OHP at 360 FINE also forces colour; only the flag is checked here, under its mask.
  ASSERT_EQ(RunInit({"MONO", "360", "OHP", "FINE"}), LIBPRT_FAILED);
  EXPECT_EQ(captured.settings.prtFormat, 1);
  EXPECT_EQ(captured.settings.exFlags & plugin_i::EX_COLOUR_FORCED, plugin_i::EX_COLOUR_FORCED);
  // The same media from a colour job: the colour table forces nothing.
  ASSERT_EQ(RunInit({"COLOR", "720", "PSGLOS", "PHOTO"}), LIBPRT_FAILED);
  EXPECT_EQ(captured.settings.exFlags, INT32_MIN);
}

// Job fields in order: colour, 720 dpi, media "SFINE", level "FINE", weave ON, high speed OFF,
// size "LT".
TEST(PluginIInit, RecordFieldsBesidesTheRow) {
  ASSERT_EQ(RunInit({"COLOR", "720", "SFINE", "FINE", "ON", "OFF", "LT"}), LIBPRT_FAILED);
  const ::tagPRTSTRUCT3& s = captured.settings;
  EXPECT_EQ(s.version, 1);
  EXPECT_EQ(s.srcFormat, 1);
  EXPECT_EQ(s.prtFormat, 1);
  EXPECT_EQ(s.srcRes.x, 720);
  EXPECT_EQ(s.srcRes.y, 720);
  EXPECT_EQ(s.mediaType, 260);
  // "LT" gives size 1 and the media keyword "SFINE" gives type 260.
  EXPECT_EQ(s.mediaSize, 1);
  EXPECT_EQ(s.bin, 7);
  EXPECT_EQ(s.paperWidth, 2976);
  EXPECT_EQ(s.paperLength, 4209);
  EXPECT_EQ(s.printAreaWidth, 2880);
  EXPECT_EQ(s.printAreaLength, 4000);
  // The second print area repeats the first.
  EXPECT_EQ(s.printAreaWidth2, 2880);
  EXPECT_EQ(s.printAreaLength2, 4000);
  EXPECT_EQ(s.leftMargin, 100 - 84);  // 42 at 360 dpi, scaled to 720
  EXPECT_EQ(s.topMargin, 100);        // above its minimum of 84
  EXPECT_EQ(s.copies, 0);
  EXPECT_EQ(s.reserved, 0);
  EXPECT_EQ(s.resetSelector, -1);
  // The output goes to the plugin's own stream writer with no context.
  EXPECT_EQ(captured.options.callback, &stream_write);
  EXPECT_EQ(captured.options.context, nullptr);
}

// Each case breaks one keyword or one pairing of keywords; all must be refused as
// LIBPRT_UNSUPPORTED before capture_init runs.
TEST(PluginIInit, RefusedBeforeTheJobObject) {
  struct Case {
    const char* name;
    Job job;
  };
  // Matching is exact and case-sensitive: "on" is refused where "ON" is taken, and an empty or
  // null weave or level is refused, not defaulted.
  const Case cases[] = {
      {"colour format", {"GREY"}},
      {"resolution", {"COLOR", "240"}},
      {"media type", {"COLOR", "360", "FINE"}},
      {"level", {"COLOR", "360", "PLAIN", "BEST"}},
      {"weave", {"COLOR", "360", "PLAIN", "STD", "on"}},
      {"empty weave", {"COLOR", "360", "PLAIN", "STD", ""}},
      {"null weave", {"COLOR", "360", "PLAIN", "STD", nullptr}},
      {"null level", {"COLOR", "360", "PLAIN", nullptr}},
      {"high speed", {"COLOR", "360", "PLAIN", "STD", "OFF", "FAST"}},
      {"media size", {"COLOR", "360", "PLAIN", "STD", "OFF", "OFF", "A3"}},
      {"draft without high speed", {"COLOR", "180", "PLAIN", "DRAFT", "OFF", "OFF"}},
      {"draft woven", {"COLOR", "180", "PLAIN", "DRAFT", "ON", "ON"}},
      {"ohp with high speed", {"COLOR", "360", "OHP", "FINE", "OFF", "ON"}},
      {"no 720 ohp", {"COLOR", "720", "OHP", "FINE"}},
      {"no 180 bwip", {"MONO", "180", "BWIP", "DRAFT", "OFF", "ON"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts true so the check below fails unless RunInit writes false.
    bool reached = true;
    EXPECT_EQ(RunInit(c.job, &reached), LIBPRT_UNSUPPORTED);
    EXPECT_FALSE(reached);
  }
}

// Reverses the level list, which ends at the entry with a null name; the first name with this
// value wins, and nullptr comes back when none matches.
const char* LevelName(int value) {
  for (const CONV_ENTRY* e = plugin_i::master_param_list[LIST_LEVEL]; e->name; ++e)
    if (e->value == value) return e->name;
  return nullptr;
}

// Every row of both tables is the first match for its own keys, except where an earlier row of the same
// (media, resolution, level) wins, and a weave request never lands on an unwoven row.
TEST(PluginIPrintModes, LookUpOverEveryRow) {
  // Both tables are checked the same way; the record's prtFormat (1 colour, 0 mono) selects which
  // one lookup_print_mode searches.
  for (const plugin_i::PRINT_MODE_TABLE_I* table : {&plugin_i::colour_print_modes, &plugin_i::mono_print_modes}) {
    const bool colour = table == &plugin_i::colour_print_modes;
    for (int i = 0; i < table->count; ++i) {
      const PRINT_MODE_ROW& r = table->rows[i].base;
      SCOPED_TRACE(std::string(colour ? "colour " : "mono ") + std::to_string(i));
      // lookup_print_mode takes the level keyword, so the row's numeric level is turned back into
      // its name.
      const char* level = LevelName(r.level);
      // High speed is bit value 4 and weave 0, 1 or 2 is ORed into the low bits, giving speed
      // flags 0 to 6.
      for (int high : {0, 4}) {
        for (int weave : {0, 1, 2}) {
          ::tagPRTSTRUCT3 s{};
          s.prtFormat = colour ? 1 : 0;
          s.mediaType = r.mediaType;
          s.srcRes = {r.srcRes, r.srcRes};
          s.speedFlags = high | weave;
          const plugin_i::PRINT_MODE_ROW_I* got = plugin_i::lookup_print_mode(level, s);
          // speedGate 2 takes either high-speed state, 1 only high speed and any other value only
          // without it; for example speedGate 0 with high 4 gives false == true, so the gate is
          // closed.
          const bool gateOpen = r.speedGate == 2 || (r.speedGate == 1) == (high != 0);
          // Any row that comes back must share the media and level asked for, and a weave request
          // must get a row that adds speed.
          if (got) {
            EXPECT_EQ(got->base.mediaType, r.mediaType);
            EXPECT_EQ(got->base.level, r.level);
            if (weave) {
              EXPECT_NE(got->base.speedAdd, 0);
            }
          }
          // The row must be found when its gate is open and it can serve the weave asked for; an
          // earlier row with the same keys may win, so only an index at or before i is required.
          if (gateOpen && (weave == 0 || r.speedAdd != 0)) {
            ASSERT_NE(got, nullptr);
            EXPECT_LE(got - table->rows, i) << "an earlier row of the same keys comes first";
          }
        }
      }
    }
  }
}

// A version-3 record with every field set, as raw bytes.
std::vector<unsigned char> RecordBytes(uint16_t version, const plugin_i::tagRAWDATASTRUCT* raw,
                                       const plugin_i::tagCUTSTRUCT* cut) {
  // Filled as a full extended record and copied to bytes so a test can cut it to the length its
  // version has.
  plugin_i::tagPRTSTRUCT3 r{};
  r.common.version = static_cast<int16_t>(version);
  // The 3 here comes back in UpgradeByVersion as the colour key of records without a version-3
  // part.
  r.common.prtFormat = 3;
  r.common.mediaType = 275;
  r.common.resetSelector = -1;
  r.raw = raw;
  // A value the upgrade can only copy from the input, never make up, so seeing 77 proves the
  // version-3 part was read.
  r.colourKey = 77;
  r.cut = cut;
  // The full extended size; UpgradeByVersion trims it to the version's length.
  std::vector<unsigned char> bytes(sizeof r);
  std::memcpy(bytes.data(), &r, sizeof r);
  return bytes;
}

// Version 0 is refused (0); 1 keeps only the 96-byte common part, 2 adds the raw block, and 3 or
// any higher version, 7 here, adds the colour key and cut.
TEST(PluginIRecord, UpgradeByVersion) {
  const unsigned char data[2] = {1, 2};
  const plugin_i::tagRAWDATASTRUCT raw{data, 2};
  const plugin_i::tagCUTSTRUCT cut{1, 2, 300, 400};
  struct Case {
    uint16_t version;
    int result;
    bool hasRaw, hasV3;
  };
  for (const Case c : {Case{0, 0, false, false}, Case{1, 1, false, false}, Case{2, 1, true, false},
                       Case{3, 1, true, true}, Case{7, 1, true, true}}) {
    SCOPED_TRACE(c.version);
    std::vector<unsigned char> bytes = RecordBytes(c.version, &raw, &cut);
    // A version-1 or -2 record ends where its version ends: nothing past it may be read.
    const size_t length = c.version == 1 ? 96 : c.version == 2 ? offsetof(plugin_i::tagPRTSTRUCT3, colourKey)
                                                               : bytes.size();
    // Copied into a buffer of exactly that length, so any read past the version's end leaves the
    // allocation.
    std::vector<unsigned char> exact(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    plugin_i::tagPRTSTRUCT3 out{};
    // Preset to a value no case expects, so a colour key left unwritten by the upgrade would show.
    out.colourKey = 12345;
    ASSERT_EQ(plugin_i::upgrade_print_record(exact.data(), &out), c.result);
    // A refused record leaves nothing to compare.
    if (!c.result) continue;
    // The common part, version field included, is copied byte for byte whatever the version.
    EXPECT_EQ(std::memcmp(&out.common, bytes.data(), 96), 0);
    EXPECT_EQ(out.raw, c.hasRaw ? &raw : nullptr);
    EXPECT_EQ(out.colourKey, c.hasV3 ? 77 : 3);  // else the printer colour type
    EXPECT_EQ(out.cut, c.hasV3 ? &cut : nullptr);
  }
}

// The common record is 96 bytes; the raw pointer, colour key and cut each take a pointer-sized
// slot after it.
TEST(PluginIRecord, Layout) {
  EXPECT_EQ(sizeof(::tagPRTSTRUCT3), 96u);
  EXPECT_EQ(offsetof(plugin_i::tagPRTSTRUCT3, raw), 96u);
  EXPECT_EQ(offsetof(plugin_i::tagPRTSTRUCT3, colourKey), 96u + sizeof(void*));
  EXPECT_EQ(offsetof(plugin_i::tagPRTSTRUCT3, cut), 96u + 2 * sizeof(void*));
  EXPECT_EQ(offsetof(::tagPRTSTRUCT3, exFlags), 76u);
  EXPECT_EQ(offsetof(::tagPRTSTRUCT3, mediaSize), 88u);
  EXPECT_EQ(offsetof(::tagPRTSTRUCT3, resetSelector), 92u);
  EXPECT_EQ(offsetof(plugin_i::tagCUTSTRUCT, firstLength), 4u);
  // Two 16-bit fields, kind and mode, then two 32-bit lengths, the first at offset 4.
  EXPECT_EQ(sizeof(plugin_i::tagCUTSTRUCT), 12u);
}

TEST(PluginIRecord, EntryPointsRefuseVersionZeroAndNoJob) {
  std::vector<unsigned char> v0 = RecordBytes(0, nullptr, nullptr);
  std::vector<unsigned char> v1 = RecordBytes(1, nullptr, nullptr);
  tagOPTION o{};
  plugin_i::CTarn* job = reinterpret_cast<plugin_i::CTarn*>(&o);  // never touched: refused first
  EXPECT_EQ(plugin_i::InitJob(&job, v0.data(), &o), JOB_ERR_MODE);
  EXPECT_EQ(job, nullptr);
  // A null record is refused the same way as version 0.
  EXPECT_EQ(plugin_i::InitJob(&job, nullptr, &o), JOB_ERR_MODE);
  // The record is checked before the job: version 0 gives JOB_ERR_MODE although job is null.
  EXPECT_EQ(plugin_i::ResetJob(&job, v0.data(), &o), JOB_ERR_MODE);
  // job is null after the refused InitJob, so a valid record still fails for want of a job.
  EXPECT_EQ(plugin_i::ResetJob(&job, v1.data(), &o), JOB_ERR_NOJOB);
  EXPECT_EQ(plugin_i::ResetJob(nullptr, v1.data(), &o), JOB_ERR_NOJOB);
  EXPECT_EQ(plugin_i::DestroyJob(nullptr), JOB_ERR_NOJOB);
  EXPECT_EQ(plugin_i::InitPage(nullptr, nullptr), JOB_ERR_NOJOB);
}
}  // namespace
