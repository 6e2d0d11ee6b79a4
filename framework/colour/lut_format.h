// Byte layout of a colour-table resource, shared by the loader, the table generator and the halftone
// engine (which reads the trailer). Header values are big-endian, trailer values little-endian.
#pragma once
#include <cstdint>

namespace lutfmt {

constexpr int kLabelSize = 15;
constexpr int kKindAt = 15;            // '1' PHOTO, '2' BASE + diagonal, '3' BASE + diagonal + neutral, 128
constexpr int kTrailerOffsetAt = 16;   // uint32 LE
constexpr int kTrailerLengthAt = 20;   // uint32 LE, 0 = no trailer
constexpr int kInkSetAt = 24;
constexpr int kCmyReduceAt = 32;       // 4 unsigned bytes, the fourth carried only
constexpr int kShiftAt = 36;           // 3 signed bytes
constexpr int kSaturationBoostAt = 39; // signed byte
constexpr int kRgbReduceAt = 42;       // 3 signed bytes
constexpr int kDotGainAt = 48;         // 5 int16 BE: DbG0, DbG255, three reserved
constexpr int kInkLimitAt = 64;        // 4 int16 BE: per-ink, total, two reserved
constexpr int kGridAt = 72;            // nx, ny, nz, then channels (or nw, channels for four axes)
constexpr int kNodesAt = 76;           // node lists (77 for four axes)

constexpr uint8_t kKindPhoto = '1';
constexpr uint8_t kKindBaseDiagonal = '2';
constexpr uint8_t kKindBaseNeutral = '3';
constexpr uint8_t kKindFourAxis = 128;

constexpr int kNeutralTableSize = 256;

// Trailer for the halftone engine.
constexpr int kTrailerKind1Size = 8;    // length field 4
constexpr int kTrailerKind3Size = 24;   // length field 22
constexpr int kTrailerKindAt = 4;       // int16
constexpr int kTrailerDotTableAt = 6;   // kind 1: uint16
constexpr int kTrailerTagAt = 8;        // kind 3: the tag below
constexpr int kTrailerColourDotTableAt = 16;
constexpr int kTrailerColourAltAt = 18;
constexpr int kTrailerMonoDotTableAt = 20;
constexpr int kTrailerMonoAltAt = 22;
constexpr uint8_t kKind3Tag[4] = {0xFB, 0x69, 0xF7, 0xDD};

// Bytes of a three-axis resource with n nodes per axis, before its trailer.
constexpr uint32_t BodySize(int n, int channels, uint8_t kind) {
  return static_cast<uint32_t>(kNodesAt + 3 * n + channels * n * n * n + n +
                               (kind == kKindBaseDiagonal || kind == kKindBaseNeutral ? n * channels : 0) +
                               (kind == kKindBaseNeutral ? kNeutralTableSize : 0));
}

}  // namespace lutfmt
