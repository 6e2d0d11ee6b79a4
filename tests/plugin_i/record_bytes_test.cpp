// plugin_i's versioned settings record written byte by byte, little-endian, at the offsets a host builds
// it at (in the 32-bit build the documented 108-byte layout; a 64-bit host's pointers take eight bytes
// and their alignment), and read back field by field after the upgrade, for each version.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "print_record.h"

namespace {

// Offsets of the fields after the common part: the raw block, the colour key and the cut record.
struct Tail {
  size_t raw, colourKey, cut, size;
};
constexpr Tail kTail = sizeof(void*) == 4 ? Tail{96, 100, 104, 108} : Tail{96, 104, 112, 120};

void Put(std::vector<unsigned char>& b, size_t at, uint64_t v, size_t width) {
  for (size_t i = 0; i < width; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

TEST(PluginIRecordBytes, EveryFieldIsReadAtItsOffset) {
  const unsigned char block[3] = {0x1B, 0x40, 0x00};
  const plugin_i::tagRAWDATASTRUCT raw{block, 3};
  const plugin_i::tagCUTSTRUCT cut{1, 3, 1200, -5};
  for (uint16_t version : {1, 2, 3, 7}) {
    SCOPED_TRACE(version);
    const size_t length = version == 1 ? 96 : version == 2 ? kTail.colourKey : kTail.size;
    std::vector<unsigned char> b(length, 0xA5);  // filler where a field has none
    Put(b, 0, version, 2);
    // Every int32 field of the common part a value of its own, high bytes set, so that a field read one
    // byte off or at the wrong width shows.
    for (size_t at = 4; at <= 88; at += 4) Put(b, at, 0x81020300u + at, 4);
    Put(b, 92, 0xFFFE, 2);  // printable-length selector -2
    if (version >= 2) Put(b, kTail.raw, reinterpret_cast<uintptr_t>(&raw), sizeof(void*));
    if (version >= 3) {
      Put(b, kTail.colourKey, 0x7F000011u, 4);
      Put(b, kTail.cut, reinterpret_cast<uintptr_t>(&cut), sizeof(void*));
    }
    plugin_i::tagPRTSTRUCT3 r{};
    ASSERT_EQ(plugin_i::upgrade_print_record(b.data(), &r), 1);
    const ::tagPRTSTRUCT3& c = r.common;
    EXPECT_EQ(c.version, static_cast<int16_t>(version));
    const int32_t fields[] = {c.srcFormat,       c.prtFormat,       c.srcRes.x,     c.srcRes.y,     c.prtRes.x,
                              c.prtRes.y,        c.paperWidth,      c.paperLength,  c.printAreaWidth,
                              c.printAreaLength, c.printAreaWidth2, c.printAreaLength2, c.leftMargin,
                              c.topMargin,       c.mediaType,       c.bitsPerPixel, c.copies,       c.speedFlags,
                              c.exFlags,         c.reserved,        c.bin,          c.mediaSize};
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
      EXPECT_EQ(static_cast<uint32_t>(fields[i]), 0x81020300u + 4 + 4 * i) << "field at " << 4 + 4 * i;
    EXPECT_EQ(c.resetSelector, -2);
    EXPECT_EQ(r.raw, version >= 2 ? &raw : nullptr);
    // Before version 3 the colour key is the printer colour type.
    EXPECT_EQ(static_cast<uint32_t>(r.colourKey), version >= 3 ? 0x7F000011u : 0x81020300u + 8);
    EXPECT_EQ(r.cut, version >= 3 ? &cut : nullptr);
    if (version >= 3) {
      EXPECT_EQ(r.cut->firstLength, 1200);
      EXPECT_EQ(r.cut->secondLength, -5);
    }
  }
}

}  // namespace
