// libFuzzer target over the plug-ins' exports: the fuzzer's bytes pick a plug-in and make a whole job (keywords, sizes, page
// records, band shapes and pixels, attribute planes, calls in any order), and may refuse one allocation or one write of
// the host's stream. Besides the sanitizers' findings it checks the contract of the exports:
//   - every export answers 0 to 4;
//   - once the stream refused a write, nothing more is written and no export reports success;
//   - a refused allocation is reported (1 or 4), or the job prints exactly what it prints without it;
//   - libprt_end leaves no block of the job behind.
// plugin_i's jobs may instead go through its C-level job entry points, with a settings record of any
// version (exactly as long as its version), raw and cut records: every call answers one of its statuses
// and DestroyJob leaves no block behind.
// Every model's objects and the framework are linked in with the fault-injection service layer; each
// model's exports are the framework's entry points bound to its profile, as its deliverable binds them.
// The environment variable LIBPRT_FUZZ_MODEL (a plug-in's name) pins the model, so that each plug-in can
// be fuzzed in a process of its own.
//
// Input, read front to back (a missing byte reads as 0):
//   u8  flags: bit 0 every allocation from the refused one on fails too; bits 1-4 the model, modulo the
//       number of models: plugin_a, plugin_h, plugin_b, plugin_e, plugin_f, plugin_g, plugin_d, plugin_c,
//       plugin_i; bit 5 (plugin_i) the job through the C-level entry points (see RunEntryPoints)
//   u16 allocation to refuse, modulo 1024 (0 none)     u16 write to refuse, modulo 256 (0 none)
//   u8  job pick: below 0x80 a print-mode row (bit 0: mono table; then u8 row, u8 media size),
//       else one u8 keyword choice for each of the eight keywords (see Keyword)
//   u8  the weave keyword, for the models that read one (plugin_i): after a row, below 0x80 the one
//       the row's weave column asks for (its bit 0 asks "ON" of a row that may weave), else a keyword
//   i32 left margin, i32 top margin, i32 paper width, i32 paper length (taken whole)
//   u16 printable width, u16 printable length (see Size)
//   then up to kMaxCalls calls, one u8 each (see the switch in Run) with their arguments.
#include <sys/types.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "exports.h"
#include "fault_hook.h"
#include "fuzz_reader.h"
#include "libprt.h"
#include "plugin_a.h"
#include "plugin_b.h"
#include "plugin_c.h"
#include "plugin_d.h"
#include "plugin_e.h"
#include "plugin_f.h"
#include "plugin_g.h"
#include "plugin_h.h"
#include "plugin_i.h"
#include "../models/plugin_i/tarn.h"
#include "../tests/e2e/time_stamps.h"

// The host's clock, which the plug-ins import.
extern "C" void GetLocalTime(LIBPRT_LOCALTIME* t) { *t = LIBPRT_LOCALTIME{2026, 12, 1, 14, 9, 30, 0, 0}; }

namespace {

// Bounds that keep one input well under a second: the work of a job grows with the page.
constexpr int kMaxWidth = 256;    // printable width, source pixels
constexpr int kMaxLength = 512;   // printable length, source lines
constexpr int kMaxBandWidth = 300;
constexpr int kMaxBandLines = 64;
constexpr int kMaxLines = 192;    // band lines of the whole job
constexpr int kMaxPages = 4;     // page set-ups of the whole job: each builds its colour tables
constexpr int kMaxCalls = 24;

// What the target needs of a model: its print-mode rows (the first nine columns of ten-column rows),
// profile (with its keyword lists), whether it reads a weave keyword and takes attribute bands.
struct Model {
  const char* name;
  std::vector<PRINT_MODE_ROW> colour;
  std::vector<PRINT_MODE_ROW> mono;
  const ModelProfile& profile;
  bool weave = false;
  bool attributes = false;
};
std::vector<PRINT_MODE_ROW> Rows(const PRINT_MODE_TABLE& t) { return {t.rows, t.rows + t.count}; }
std::vector<PRINT_MODE_ROW> Rows(const plugin_i::PRINT_MODE_TABLE_I& t) {
  std::vector<PRINT_MODE_ROW> rows;
  for (int i = 0; i < t.count; ++i) rows.push_back(t.rows[i].base);
  return rows;
}
const std::vector<Model>& Models() {
  static const std::vector<Model> models = {
      {"plugin_a", Rows(plugin_a::colour_print_modes), Rows(plugin_a::mono_print_modes), plugin_a::profile},
      {"plugin_h", Rows(plugin_h::colour_print_modes), Rows(plugin_h::mono_print_modes), plugin_h::profile},
      {"plugin_b", Rows(plugin_b::colour_print_modes), Rows(plugin_b::mono_print_modes), plugin_b::profile},
      {"plugin_e", Rows(plugin_e::colour_print_modes), Rows(plugin_e::mono_print_modes), plugin_e::profile},
      {"plugin_f", Rows(plugin_f::colour_print_modes), Rows(plugin_f::mono_print_modes), plugin_f::profile},
      {"plugin_g", Rows(plugin_g::colour_print_modes), Rows(plugin_g::mono_print_modes), plugin_g::profile},
      {"plugin_d", Rows(plugin_d::colour_print_modes), Rows(plugin_d::mono_print_modes), plugin_d::profile},
      {"plugin_c", Rows(plugin_c::colour_print_modes), Rows(plugin_c::mono_print_modes), plugin_c::profile, false,
       true},
      {"plugin_i", Rows(plugin_i::colour_print_modes), Rows(plugin_i::mono_print_modes), plugin_i::profile, true,
       true},
  };
  return models;
}

// The model LIBPRT_FUZZ_MODEL names, or -1 (an unknown name is a mistake of the caller: stop).
int PinnedModel() {
  static const int pinned = [] {
    const char* name = std::getenv("LIBPRT_FUZZ_MODEL");
    if (!name || !*name) return -1;
    for (size_t i = 0; i < Models().size(); ++i)
      if (std::strcmp(Models()[i].name, name) == 0) return static_cast<int>(i);
    std::fprintf(stderr, "LIBPRT_FUZZ_MODEL: no plug-in %s\n", name);
    std::abort();
  }();
  return pinned;
}

using Reader = FuzzReader;

// A keyword of list `list`: mostly one of the list's own, sometimes null, sometimes bytes of the input.
const char* Keyword(const Model& m, Reader& in, int list, std::deque<std::string>& store) {
  const uint8_t pick = in.U8();
  if (pick < 200) {
    const CONV_ENTRY* e = m.profile.keywordLists[list];
    int count = 0;
    while (e[count].name) ++count;
    return e[pick % count].name;
  }
  if (pick < 210) return nullptr;
  std::string word;
  for (int i = 0; i < pick - 210; ++i) word.push_back(static_cast<char>(in.U8()));
  store.push_back(word);
  return store.back().c_str();
}

const char* KeywordOf(const Model& m, int list, int value) {
  for (const CONV_ENTRY* e = m.profile.keywordLists[list]; e->name; ++e)
    if (e->value == value) return e->name;
  return nullptr;
}

// A size: the extremes at the top of the range, else a small value, a few of them negative.
int Size(uint16_t v, int limit) {
  static const int extremes[] = {INT_MIN, -1, 0, INT_MAX};
  if (v >= 0xFFFC) return extremes[v - 0xFFFC];
  return static_cast<int>(v % (limit + 9)) - 8;
}

struct Sink {
  std::string bytes;
  long writes = 0;
  long failAt = 0;
  bool failed = false;
  long writesAfterFailure = 0;
  char buffer[1 << 16];
};

ssize_t SinkWrite(void* cookie, const char* data, size_t n) {
  Sink* s = static_cast<Sink*>(cookie);
  if (s->failed) {
    ++s->writesAfterFailure;
    return -1;
  }
  if (++s->writes == s->failAt) {
    s->failed = true;
    return -1;
  }
  s->bytes.append(data, n);
  return static_cast<ssize_t>(n);
}

struct Outcome {
  long allocAt = 0;  // the allocation refused, 0 none
  std::vector<int> codes;  // the exports' codes, or the C-level entry points' statuses
  bool failedBeforeCall = false;   // the stream had refused a write before some export returned 0
};

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "contract broken: %s\n", what);
  __builtin_trap();
}

void FillPixels(std::vector<unsigned char>& px, uint8_t kind, uint8_t seed) {
  uint32_t x = 0x9E3779B9u ^ seed;
  for (size_t i = 0; i < px.size(); ++i) {
    switch (kind % 4) {
      case 0: px[i] = seed; break;                                        // flat
      case 1: px[i] = static_cast<unsigned char>(i * (seed | 1) / 7); break;  // ramps
      case 2: px[i] = (i / 3) % 2 ? 255 : 0; break;                       // fine lines of dots
      default:
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;                           // noise
        px[i] = static_cast<unsigned char>(x);
    }
  }
}

// plugin_i's job through its C-level entry points. Input after the header:
//   u8 row pick (bit 0 mono, then u8 row) and u8 weave column use, as libprt_init would resolve them
//   u8 record version pick (see Version), u8 ex-word change, i32 source y resolution change
//   u8 raw block: 0 none, 1 null data, 2 no bytes, else that many bytes less 3 from the input
//   u8 cut record: bit 0 present; then i16 kind, u16 mode, i32 first and i32 second length
//   then calls, one u8 each (see the switch) with their arguments.
// Every call answers a status of the job object; DestroyJob frees every block.
uint16_t Version(uint8_t v) {
  static const uint16_t common[] = {0, 1, 2, 3, 7, 3, 3, 3};
  return v < 0xF0 ? common[v % 8] : static_cast<uint16_t>(v << 8 | v);
}

void CheckStatus(int r) {
  if (r != 0 && r != -1 && r != -2 && r != -4 && r != -5 && r != -10 && r != -15) Fault("a job status outside its set");
}

// The record of `s` exactly as long as its version.
std::vector<unsigned char> RecordOf(const plugin_i::tagPRTSTRUCT3& s) {
  const uint16_t v = static_cast<uint16_t>(s.common.version);
  const size_t length = v == 0 ? sizeof s.common.version
                        : v == 1 ? sizeof s.common
                        : v == 2 ? offsetof(plugin_i::tagPRTSTRUCT3, colourKey)
                                 : sizeof s;
  std::vector<unsigned char> b(length);
  std::memcpy(b.data(), &s, length);
  return b;
}

int SinkCallback(void* context, char* data, unsigned length) {
  Sink* s = static_cast<Sink*>(context);
  return SinkWrite(s, data, length) == static_cast<ssize_t>(length) ? 1 : 0;
}

void RunEntryPoints(Reader& in, Sink& sink, Outcome& o) {
  const Model& m = Models().back();
  const uint8_t pick = in.U8();
  const std::vector<PRINT_MODE_ROW>& t = pick & 1 ? m.mono : m.colour;
  const PRINT_MODE_ROW& row = t[in.U8() % t.size()];
  std::deque<std::string> words;
  words.push_back(std::to_string(row.srcRes));
  const char* levels[] = {"DRAFT", "STD", "FINE", "SFINE", "PHOTO", "SPHOTO"};
  const uint8_t weave = in.U8();
  LIBPRT_JOB_PARAM job{nullptr, "A4", pick & 1 ? "MONO" : "COLOR", words.back().c_str(),
                       row.speedGate == 1 ? "ON" : "OFF", "AUTO", KeywordOf(m, LIST_MEDIA_TYPE, row.mediaType),
                       levels[row.level % 6], 42, 42, 400, 600, 160, 240,
                       row.speedAdd == 2 ? "SUPER" : row.speedAdd == 1 && (weave & 1) ? "ON" : "OFF"};
  plugin_i::tagPRTSTRUCT3 settings{};
  const PRINT_MODE_ROW* matched = nullptr;
  if (plugin_i::resolve_job(&plugin_i::profile, &job, &settings.common, &matched) != 0) return;
  settings.common.version = static_cast<int16_t>(Version(in.U8()));
  const uint8_t ex = in.U8();
  if (ex >= 0x80) settings.common.exFlags ^= static_cast<int32_t>(1u << (ex % 32));
  const int32_t srcY = in.I32();
  if (srcY & 1) settings.common.srcRes.y = srcY >> 1;
  settings.colourKey = settings.common.prtFormat;
  std::vector<uint8_t> rawBytes;
  plugin_i::tagRAWDATASTRUCT raw{nullptr, 0};
  const uint8_t rawPick = in.U8();
  if (rawPick > 0) {
    for (int i = 3; i < rawPick && !in.Empty(); ++i) rawBytes.push_back(in.U8());
    raw = {rawPick == 1 ? nullptr : rawBytes.data(), rawPick == 1 ? 5u : static_cast<uint32_t>(rawBytes.size())};
    settings.raw = &raw;
  }
  plugin_i::tagCUTSTRUCT cut{};
  if (in.U8() & 1) {
    cut.kind = static_cast<int16_t>(in.U16());
    cut.mode = in.U16();
    cut.firstLength = in.I32();
    cut.secondLength = in.I32();
    settings.cut = &cut;
  }
  tagOPTION options{{0, 0, 0, 0}, SinkCallback, &sink};
  const std::vector<unsigned char> record = RecordOf(settings);
  plugin_i::CTarn* j = nullptr;
  int r = plugin_i::InitJob(&j, record.data(), &options);
  CheckStatus(r);
  o.codes.push_back(r);
  if ((r == 0) != (j != nullptr)) Fault("InitJob's job and status disagree");
  std::vector<unsigned char> px;
  int lineBudget = kMaxLines, pages = 0;
  for (int call = 0; j && call < kMaxCalls && !in.Empty(); ++call) {
    switch (in.U8() % 8) {
      case 0: {
        if (++pages > kMaxPages) break;
        tagHTSTRUCT3 page{};
        page.version = 1;
        static const int32_t modes[] = {0, 2, 4, 10, 11, -1, 0, 2};
        const uint8_t mode = in.U8();
        page.colorMode = mode < 0xF8 ? modes[mode % 8] : static_cast<int8_t>(in.U8());
        page.halftone = 1;
        r = plugin_i::InitPage(j, in.U8() == 0xFF ? nullptr : &page);
        break;
      }
      case 4:
        r = plugin_i::TerminatePage(j);
        break;
      case 5: {
        const tagTPINFOSTRUCT info{1, in.U8() & 1};
        r = plugin_i::TerminatePageEx(j, in.U8() == 0xFF ? nullptr : &info);
        break;
      }
      case 6: {
        plugin_i::tagPRTSTRUCT3 again = settings;
        again.common.version = static_cast<int16_t>(Version(in.U8()));
        const std::vector<unsigned char> next = RecordOf(again);
        r = plugin_i::ResetJob(&j, next.data(), &options);
        break;
      }
      case 7:
        r = plugin_i::DestroyJob(j);
        j = nullptr;
        break;
      default: {
        const int width = static_cast<int>(in.U16() % (kMaxBandWidth + 3)) - 2;
        int lines = static_cast<int>(in.U8() % (kMaxBandLines + 3)) - 2;
        if (lines > lineBudget) lines = lineBudget;
        if (lines > 0) lineBudget -= lines;
        const uint8_t shape = in.U8();
        const int bpp = settings.common.srcFormat ? 3 : 1;
        const long long line = width > 0 ? static_cast<long long>(width) * bpp : 0;
        const long long stride = shape % 4 == 1 ? line - 1 : line;
        const long long rows = lines > 0 ? lines : 0;
        px.assign(static_cast<size_t>(rows > 0 && line > 0 ? line * rows : 1), 0);
        FillPixels(px, shape / 4, in.U8());
        const tagRECT rect{0, 0, width, lines};
        tagBANDBMP bmp{static_cast<int32_t>(stride), shape % 4 == 2 ? nullptr : px.data()};
        r = plugin_i::BandOut(j, shape % 4 == 3 ? nullptr : &rect, &bmp, nullptr, &rect, nullptr);
        break;
      }
    }
    CheckStatus(r);
    o.codes.push_back(r);
  }
  if (j) CheckStatus(plugin_i::DestroyJob(j));
  if (PrtFaultLiveBlocks() != 0) Fault("blocks of the job outlived DestroyJob");
}

// Runs the job that the input describes into the sink.
Outcome Run(const uint8_t* data, size_t size, Sink& sink, bool refuse) {
  Outcome o;
  Reader in{data, size};
  const uint8_t flags = in.U8();
  const int pinned = PinnedModel();
  const Model& m = Models()[pinned >= 0 ? static_cast<size_t>(pinned) : ((flags >> 1) & 15) % Models().size()];
  // A job makes a few hundred allocations and writes: most indexes land inside it.
  const long allocAt = in.U16() % 1024;
  sink.failAt = in.U16() % 256;
  o.allocAt = allocAt;
  PrtFaultReset();
  if (refuse) PrtFaultFailAllocation(allocAt, flags & 1);
  if (m.weave && (flags & 32)) {
    RunEntryPoints(in, sink, o);
    return o;
  }

  std::deque<std::string> words;  // keeps every keyword in place while the job runs
  LIBPRT_JOB_PARAM job{};
  const uint8_t pick = in.U8();
  if (pick < 0x80) {
    const bool mono = pick & 1;
    const std::vector<PRINT_MODE_ROW>& t = mono ? m.mono : m.colour;
    const PRINT_MODE_ROW& row = t[in.U8() % t.size()];
    words.push_back(std::to_string(row.srcRes));
    job.colorFormat = mono ? "MONO" : "COLOR";
    job.resolution = words.back().c_str();
    job.mediaType = KeywordOf(m, LIST_MEDIA_TYPE, row.mediaType);
    job.level = KeywordOf(m, LIST_LEVEL, row.level);
    job.highSpeed = row.speedGate == 1 ? "ON" : "OFF";
    job.mediaSize = Keyword(m, in, LIST_MEDIA_SIZE, words);
    job.bin = "AUTO";
    if (m.weave) {
      const uint8_t w = in.U8();
      static const char* const asked[] = {"OFF", "ON", "SUPER"};
      job.weave = w >= 0x80                     ? Keyword(m, in, plugin_i::LIST_WEAVE, words)
                  : row.speedAdd == 1 && (w & 1) ? "ON"
                                                 : asked[row.speedAdd == 2 ? 2 : 0];
    }
  } else {
    job.mediaSize = Keyword(m, in, LIST_MEDIA_SIZE, words);
    job.colorFormat = Keyword(m, in, LIST_SRC_FORMAT, words);
    job.resolution = Keyword(m, in, LIST_RESOLUTION, words);
    job.highSpeed = Keyword(m, in, LIST_HIGH_SPEED, words);
    job.bin = Keyword(m, in, LIST_BIN, words);
    job.mediaType = Keyword(m, in, LIST_MEDIA_TYPE, words);
    job.level = Keyword(m, in, LIST_LEVEL, words);
    if (m.weave) job.weave = Keyword(m, in, plugin_i::LIST_WEAVE, words);
  }
  job.leftMargin = in.I32();
  job.topMargin = in.I32();
  job.paperWidth = in.I32();
  job.paperLength = in.I32();
  job.printAreaWidth = Size(in.U16(), kMaxWidth);
  job.printAreaLength = Size(in.U16(), kMaxLength);
  const int bpp = job.colorFormat && std::strcmp(job.colorFormat, "MONO") == 0 ? 1 : 3;

  cookie_io_functions_t io{nullptr, SinkWrite, nullptr, nullptr};
  FILE* stream = fopencookie(&sink, "w", io);
  if (!stream) return o;
  setvbuf(stream, sink.buffer, _IOFBF, sizeof sink.buffer);
  job.stream = stream;

  auto record = [&](int code) {
    if (code < 0 || code > 4) Fault("an export answered outside 0 to 4");
    if (code == 0 && sink.failed) o.failedBeforeCall = true;
    o.codes.push_back(code);
  };

  LIBPRT_HANDLE* h = nullptr;
  record(prt_init(&m.profile, &h, &job));
  std::vector<unsigned char> px;
  int lineBudget = kMaxLines;
  int pages = 0;
  for (int call = 0; h && call < kMaxCalls && !in.Empty(); ++call) {
    const int what = in.U8() % 8;
    switch (what) {
      case 0: {
        if (++pages > kMaxPages) break;
        const char* colorMode = Keyword(m, in, LIST_COLOR_MODE, words);
        const uint8_t ht = in.U8();
        const char* halftone = ht < 240 ? "ED" : Keyword(m, in, LIST_HALFTONE, words);
        LIBPRT_PAGE_PARAM page{colorMode, halftone, {0, 0, 0, 0, 0, 0}};
        if (in.U8() >= 160)
          for (int& a : page.colorAdjust) a = static_cast<int8_t>(in.U8());
        record(prt_page_init(&m.profile, h, &page));
        break;
      }
      case 5:
        record(prt_page_end(&m.profile, h, in.U8() & 1));
        break;
      case 6:
        record(prt_end(&m.profile, h));
        h = nullptr;
        break;
      default: {
        const uint16_t w = in.U16();
        const int width = w >= 0xFFFE ? (w == 0xFFFF ? INT_MAX : INT_MIN) : static_cast<int>(w % (kMaxBandWidth + 3)) - 2;
        int lines = static_cast<int>(in.U8() % (kMaxBandLines + 3)) - 2;
        if (lines > lineBudget) lines = lineBudget;
        if (lines > 0) lineBudget -= lines;
        const uint8_t shape = in.U8();
        const uint8_t kind = in.U8();
        const uint8_t seed = in.U8();
        // The host's memory holds exactly the lines the band declares, so the sanitizers see any read
        // outside them.
        const long long line = width > 0 && width < kMaxBandWidth + 1 ? static_cast<long long>(width) * bpp : 0;
        long long stride = line;
        switch (shape % 8) {
          case 1: stride = line + shape / 8; break;  // padded lines
          case 2: stride = line - 1; break;          // too short
          case 3: stride = -line; break;             // lines upwards in memory
          case 4: stride = 0; break;
          default: break;
        }
        const bool null = shape % 8 == 5;
        const long long rows = lines > 0 ? lines : 0;
        const long long step = stride < 0 ? -stride : stride;
        const long long bytes = rows > 0 ? step * (rows - 1) + (line > step ? line : step) : 0;
        px.assign(static_cast<size_t>(bytes > 0 ? bytes : 1), 0);
        FillPixels(px, kind, seed);
        unsigned char* first = px.data() + (stride < 0 && rows > 0 ? step * (rows - 1) : 0);
        const LIBPRT_BAND band{width, static_cast<int32_t>(stride), lines, null ? nullptr : first};
        if (what != 7 || !m.attributes) {
          record(prt_out(&m.profile, h, &band));
          break;
        }
        // The band with an attribute plane, one byte a pixel, held exactly as its stride declares it.
        const uint8_t plane = in.U8();
        const long long across = width > 0 && width < kMaxBandWidth + 1 ? width : 0;
        long long aStride = across;
        switch (plane % 8) {
          case 1: aStride = 0; break;               // one attribute for the band
          case 2: aStride = across - 1; break;      // too short
          case 3: aStride = -across; break;         // lines upwards
          case 4: aStride = across + plane / 8; break;
          default: break;
        }
        const long long aStep = aStride < 0 ? -aStride : aStride;
        const long long aBytes = rows > 0 ? aStep * (rows - 1) + (across > aStep ? across : aStep) : 0;
        std::vector<unsigned char> at(static_cast<size_t>(aBytes > 0 ? aBytes : 1));
        for (size_t i = 0; i < at.size(); ++i) at[i] = static_cast<unsigned char>((i / (1 + plane / 32) + seed) % 5);
        unsigned char* firstAt = at.data() + (aStride < 0 && rows > 0 ? aStep * (rows - 1) : 0);
        const LIBPRT_ATTR_BITMAP bitmap{static_cast<int32_t>(aStride), plane % 8 == 5 ? nullptr : firstAt};
        const LIBPRT_ATTR_BAND attributed{band.width, band.stride, band.lines, band.pixels,
                                          plane % 8 == 6 ? nullptr : &bitmap};
        record(prt_out_at(&m.profile, h, plane % 8 == 7 ? nullptr : &attributed));
        break;
      }
    }
  }
  if (h) record(prt_end(&m.profile, h));
  const long writesAfter = sink.writesAfterFailure;  // fclose may try the held block once more
  std::fclose(stream);
  sink.writesAfterFailure = writesAfter;
  if (PrtFaultLiveBlocks() != 0) Fault("blocks of the job outlived libprt_end");
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sink sink;
  const Outcome o = Run(data, size, sink, true);
  if (sink.failed) {
    if (sink.writesAfterFailure != 0) Fault("the stream was written after it refused a write");
    if (o.failedBeforeCall) Fault("success reported after the stream refused a write");
  }
  // A refused allocation that no export reported must have changed nothing.
  bool reported = false;
  for (int c : o.codes) reported = reported || c == 1 || c == 4 || c == -4 || c == -10 || c == -15;
  if (o.allocAt != 0 && !sink.failed && !reported && PrtFaultAllocations() >= o.allocAt) {
    Sink clean;
    Run(data, size, clean, false);
    if (!clean.failed && MaskTimeStamps(clean.bytes) != MaskTimeStamps(sink.bytes))
      Fault("a refused allocation changed the stream unreported");
  }
  PrtFaultReset();
  return 0;
}
