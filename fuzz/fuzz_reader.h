// The fuzz targets' reader of their input, front to back: a missing byte reads as 0.
#pragma once
#include <cstddef>
#include <cstdint>

struct FuzzReader {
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
