// Streams of the models that read the clock themselves carry each job's own second in their remote time
// stamp ("TI"); comparisons of two runs' bytes mask it.
#pragma once
#include <string>

// The bytes with the date and time of every "TI" zeroed, also of one the bytes end inside.
inline std::string MaskTimeStamps(std::string b) {
  const std::string ti("TI\x08\x00\x00", 5);
  for (size_t at = b.find(ti); at != std::string::npos; at = b.find(ti, at + 5))
    for (size_t i = at + 5; i < at + 12 && i < b.size(); ++i) b[i] = '\0';
  return b;
}
