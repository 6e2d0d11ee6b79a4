// The SN data blocks of PLAIN A4 jobs, worked by hand from tables 26001, 26011, 26020-26053 and 26061:
// two 46-byte records (pass 0 and pass 1), the rest of the 100 bytes 0xFF.
#pragma once
#include <cstdint>
#include <vector>

namespace itest {

// One record: first word 11 (media class 0, paper class 0), words 21001 and 21002 0, duplex and printable
// flags 0, 22007 0, 22009 `byte9`, the eleven words of SN rows 0 to 5, then `tail` (bytes 22032..22045).
inline std::vector<uint8_t> SNRecord(int byte9, const std::vector<uint8_t>& pattern, uint8_t b44, uint8_t b45) {
  std::vector<uint8_t> r = {11, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(byte9)};
  for (int w : {838, 170, 1463, 1236, 1060, 1137, 2223, 150, 1232, 150, 381}) {
    r.push_back(static_cast<uint8_t>(w));
    r.push_back(static_cast<uint8_t>(w >> 8));
  }
  r.insert(r.end(), pattern.begin(), pattern.end());
  r.push_back(b44);
  r.push_back(b45);
  return r;
}

inline std::vector<uint8_t> SNBlock(std::vector<uint8_t> pass0, const std::vector<uint8_t>& pass1) {
  pass0.insert(pass0.end(), pass1.begin(), pass1.end());
  pass0.resize(100, 0xFF);
  return pass0;
}

inline const std::vector<uint8_t> kPatternB = {21, 20, 21, 21, 21, 21, 3, 50, 50, 50, 3, 3};
inline const std::vector<uint8_t> kPatternC = {17, 16, 17, 17, 17, 17, 0, 48, 48, 48, 0, 0};
// Pattern C with 1 in place of 0: SN row 3 on pass 0.
inline const std::vector<uint8_t> kPatternC1 = {17, 16, 17, 17, 17, 17, 1, 48, 48, 48, 1, 1};

// 360 x 180: SN row 2 (pattern C); 22009 is 2 on both passes.
inline std::vector<uint8_t> SNBlock360x180() {
  return SNBlock(SNRecord(2, kPatternC, 1, 1), SNRecord(2, kPatternC, 1, 1));
}
// 360 x 360: SN row 3; 22009 is 2 on pass 0 and 1 on pass 1.
inline std::vector<uint8_t> SNBlock360x360() {
  return SNBlock(SNRecord(2, kPatternC1, 0, 1), SNRecord(1, kPatternB, 0, 1));
}
// 720 x 720: SN row 4 (pattern B on both passes); 22009 is 1 and 0.
inline std::vector<uint8_t> SNBlock720x720() {
  return SNBlock(SNRecord(1, kPatternB, 0, 0), SNRecord(0, kPatternB, 0, 0));
}

}  // namespace itest
