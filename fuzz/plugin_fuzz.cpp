// libFuzzer target over the plug-ins' exports: the fuzzer's bytes pick a plug-in and make a whole job (keywords, sizes, page
// records, band shapes and pixels, calls in any order), and may refuse one allocation or one write of
// the host's stream. Besides the sanitizers' findings it checks the contract of the exports:
//   - every export answers 0 to 4;
//   - once the stream refused a write, nothing more is written and no export reports success;
//   - a refused allocation is reported (1 or 4), or the job prints exactly what it prints without it;
//   - libprt_end leaves no block of the job behind.
// Every model's objects and the framework are linked in with the fault-injection service layer; each
// model's exports are the framework's entry points bound to its profile, as its deliverable binds them.
//
// Input, read front to back (a missing byte reads as 0):
//   u8  flags: bit 0 every allocation from the refused one on fails too; bits 1-3 the model, modulo the
//       number of models: plugin_a, plugin_h, plugin_b, plugin_e, plugin_f, plugin_g, plugin_d, plugin_c
//   u16 allocation to refuse, modulo 1024 (0 none)     u16 write to refuse, modulo 256 (0 none)
//   u8  job pick: below 0x80 a print-mode row (bit 0: mono table; then u8 row, u8 media size),
//       else one u8 keyword choice for each of the eight keywords (see Keyword)
//   i32 left margin, i32 top margin, i32 paper width, i32 paper length (taken whole)
//   u16 printable width, u16 printable length (see Size)
//   then up to kMaxCalls calls, one u8 each (see the switch in Run) with their arguments.
#include <sys/types.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "exports.h"
#include "fault_hook.h"
#include "libprt.h"
#include "plugin_a.h"
#include "plugin_b.h"
#include "plugin_c.h"
#include "plugin_d.h"
#include "plugin_e.h"
#include "plugin_f.h"
#include "plugin_g.h"
#include "plugin_h.h"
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

// What the target needs of a model: its print-mode tables and profile (with its keyword lists).
struct Model {
  const PRINT_MODE_TABLE& colour;
  const PRINT_MODE_TABLE& mono;
  const ModelProfile& profile;
};
const Model kModels[] = {
    {plugin_a::colour_print_modes, plugin_a::mono_print_modes, plugin_a::profile},
    {plugin_h::colour_print_modes, plugin_h::mono_print_modes, plugin_h::profile},
    {plugin_b::colour_print_modes, plugin_b::mono_print_modes, plugin_b::profile},
    {plugin_e::colour_print_modes, plugin_e::mono_print_modes, plugin_e::profile},
    {plugin_f::colour_print_modes, plugin_f::mono_print_modes, plugin_f::profile},
    {plugin_g::colour_print_modes, plugin_g::mono_print_modes, plugin_g::profile},
    {plugin_d::colour_print_modes, plugin_d::mono_print_modes, plugin_d::profile},
    {plugin_c::colour_print_modes, plugin_c::mono_print_modes, plugin_c::profile},
};

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t U8() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
  int32_t I32() {
    uint32_t v = U16();
    v |= static_cast<uint32_t>(U16()) << 16;
    return static_cast<int32_t>(v);
  }
  bool Empty() const { return n == 0; }
};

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
  std::vector<int> codes;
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

// Runs the job that the input describes into the sink.
Outcome Run(const uint8_t* data, size_t size, Sink& sink, bool refuse) {
  Outcome o;
  Reader in{data, size};
  const uint8_t flags = in.U8();
  const Model& m = kModels[((flags >> 1) & 7) % (sizeof kModels / sizeof kModels[0])];
  // A job makes a few hundred allocations and writes: most indexes land inside it.
  const long allocAt = in.U16() % 1024;
  sink.failAt = in.U16() % 256;
  o.allocAt = allocAt;
  PrtFaultReset();
  if (refuse) PrtFaultFailAllocation(allocAt, flags & 1);

  std::deque<std::string> words;  // keeps every keyword in place while the job runs
  LIBPRT_JOB_PARAM job{};
  const uint8_t pick = in.U8();
  if (pick < 0x80) {
    const bool mono = pick & 1;
    const PRINT_MODE_TABLE& t = mono ? m.mono : m.colour;
    const PRINT_MODE_ROW& row = t.rows[in.U8() % t.count];
    words.push_back(std::to_string(row.srcRes));
    job.colorFormat = mono ? "MONO" : "COLOR";
    job.resolution = words.back().c_str();
    job.mediaType = KeywordOf(m, LIST_MEDIA_TYPE, row.mediaType);
    job.level = KeywordOf(m, LIST_LEVEL, row.level);
    job.highSpeed = row.speedGate == 1 ? "ON" : "OFF";
    job.mediaSize = Keyword(m, in, LIST_MEDIA_SIZE, words);
    job.bin = "AUTO";
  } else {
    job.mediaSize = Keyword(m, in, LIST_MEDIA_SIZE, words);
    job.colorFormat = Keyword(m, in, LIST_SRC_FORMAT, words);
    job.resolution = Keyword(m, in, LIST_RESOLUTION, words);
    job.highSpeed = Keyword(m, in, LIST_HIGH_SPEED, words);
    job.bin = Keyword(m, in, LIST_BIN, words);
    job.mediaType = Keyword(m, in, LIST_MEDIA_TYPE, words);
    job.level = Keyword(m, in, LIST_LEVEL, words);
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
    switch (in.U8() % 8) {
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
        record(prt_page_end(h, in.U8() & 1));
        break;
      case 6:
        record(prt_end(h));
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
        record(prt_out(h, &band));
        break;
      }
    }
  }
  if (h) record(prt_end(h));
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
  for (int c : o.codes) reported = reported || c == 1 || c == 4;
  if (o.allocAt != 0 && !sink.failed && !reported && PrtFaultAllocations() >= o.allocAt) {
    Sink clean;
    Run(data, size, clean, false);
    if (!clean.failed && MaskTimeStamps(clean.bytes) != MaskTimeStamps(sink.bytes))
      Fault("a refused allocation changed the stream unreported");
  }
  PrtFaultReset();
  return 0;
}
