// Helpers of the command-layer tests: hex byte strings, a capturing output callback and a model whose
// printer-mode data a test writes itself.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "profile.h"
#include "records.h"

namespace cmdtest {

// "1B 40" -> the two bytes; pieces are joined in order.
inline std::string Hex(std::initializer_list<const char*> pieces) {
  std::string out;
  for (const char* p : pieces) {
    while (*p) {
      if (*p == ' ') {
        ++p;
        continue;
      }
      unsigned v = 0;
      std::sscanf(p, "%2x", &v);
      out.push_back(static_cast<char>(v));
      p += 2;
    }
  }
  return out;
}
inline std::string Hex(const char* piece) { return Hex({piece}); }

inline std::string ToHex(const std::string& bytes) {
  std::string s;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    s += b;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

// Records every callback call; the call numbered failAt (0-based) and every later one return 0.
struct Capture {
  std::vector<std::string> calls;
  int failAt = -1;

  static int Callback(void* context, char* data, unsigned length) {
    auto* self = static_cast<Capture*>(context);
    if (self->failAt >= 0 && static_cast<int>(self->calls.size()) >= self->failAt) return 0;
    self->calls.emplace_back(data, length);
    return 1;
  }
  std::string All() const {
    std::string s;
    for (const std::string& c : calls) s += c;
    return s;
  }
};

// A model whose printer-mode tables the test writes.
class TestModel {
 public:
  void Set(int id, std::vector<int16_t> words) { tables[id] = std::move(words); }
  void Remove(int id) { tables.erase(id); }

  // One mode row for every job, through the wildcard index: dot size, weave, mode flags 1 and 2, top
  // and bottom adjust; the same row in the mono and the colour block.
  void SetModeRow(int16_t dot, int16_t weave, uint16_t mf1, uint16_t mf2, int16_t top, int16_t bottom,
                  int16_t feedType) {
    Set(10007, {1, 7, -1, -1, -1, -1, -1, -1, 1});
    Set(10008, {1, 7, -1, -1, -1, -1, -1, -1, 1});
    const auto f1 = static_cast<int16_t>(mf1), f2 = static_cast<int16_t>(mf2);
    Set(10002, {2, 1, 6, dot, weave, f1, f2, top, bottom, dot, weave, f1, f2, top, bottom});
    Set(10004, {feedType});
  }

  const ModelProfile* Profile(void (*localTime)(LIBPRT_LOCALTIME*) = nullptr) {
    entries.clear();
    for (const auto& t : tables)
      entries.push_back({t.first, t.second.data(), static_cast<uint32_t>(t.second.size() * sizeof(int16_t))});
    profile = ModelProfile{};
    profile.name = "test";
    profile.modeData = {entries.data(), static_cast<int>(entries.size())};
    profile.localTime = localTime;
    profile.remoteTimeStamp = remoteTimeStamp;
    profile.duplexWhateverOptionBit13 = duplexWhateverOptionBit13;
    return &profile;
  }

  // Behaviour switches of the profile.
  bool remoteTimeStamp = false;
  bool duplexWhateverOptionBit13 = false;

 private:
  std::map<int, std::vector<int16_t>> tables;
  std::vector<RESOURCE_ENTRY> entries;
  ModelProfile profile{};
};

// Commands of the job sequences as the tests write them.
namespace bytes {
inline constexpr const char* kReset = "1B 40";
inline constexpr const char* kSR = "1B 28 52 08 00 00 52 45 4D 4F 54 45 31";
inline constexpr const char* kER = "1B 00 00 00";
inline constexpr const char* kPM = "50 4D 02 00 00 00";
inline constexpr const char* kLD = "4C 44 00 00";
inline constexpr const char* kJE = "4A 45 01 00 00";
inline constexpr const char* kGfx = "1B 28 47 01 00 01";
inline constexpr const char* kUnit10 = "1B 28 55 01 00 0A";
inline constexpr const char* kUni1 = "1B 55 01";
inline constexpr const char* kZB0 = "1B 28 69 01 00 00";
inline constexpr const char* kBin31 = "1B 19 31";
inline constexpr const char* kLen = "1B 28 43 02 00 71 10";        // 4209
inline constexpr const char* kFmt = "1B 28 63 04 00 2A 00 2E 10";  // 42, 4142
inline constexpr const char* kFF = "0C";
inline constexpr const char* kLF = "0A";
inline constexpr const char* kPreamble = "00 00 00 1B 01 40 51 5A 52 20 31 32 38 34 2E 34 0A 40 51 5A 52 20 20 20 20 20 0A";
}  // namespace bytes

// A fixed local time: 2024-02-29 23:59:58.
inline void FixedTime(LIBPRT_LOCALTIME* t) { *t = LIBPRT_LOCALTIME{2024, 2, 4, 29, 23, 59, 58, 0}; }

// 360 dpi in and out, so that page values reach the printer unscaled.
inline tagPRTSTRUCT3 BaseJob() {
  tagPRTSTRUCT3 s{};
  s.version = 1;
  s.srcFormat = 1;
  s.prtFormat = 1;
  s.srcRes = {360, 360};
  s.prtRes = {360, 360};
  s.paperWidth = 2976;
  s.paperLength = 4209;
  s.printAreaWidth = 2800;
  s.printAreaLength = 4100;
  s.printAreaWidth2 = 2800;
  s.printAreaLength2 = 3000;
  s.topMargin = 42;
  s.mediaType = 0;
  s.mediaSize = 9;
  s.bin = 7;
  s.bitsPerPixel = 2;
  s.speedFlags = 1;
  return s;
}

// What a thrown constant message says; "" when nothing was thrown.
template <typename F>
std::string Thrown(F&& f) {
  try {
    f();
  } catch (const char* message) {
    return message;
  }
  return "";
}

}  // namespace cmdtest
