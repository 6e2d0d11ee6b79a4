/*
 * Appends captioned lines to error.txt for developer diagnostic builds.
 */
#include "diagnostics.h"

#include <cstdio>

namespace plugin_i {

int _MessageBox(const char* caption, char* text) {
  std::FILE* f = std::fopen("error.txt", "a");
  if (!f) return 0;
  const int n = std::fprintf(f, "%s\t>>>\t%s\n", caption ? caption : "", text ? text : "");
  std::fclose(f);
  // A failed write is reported as 0, like a failed open.
  return n < 0 ? 0 : n;
}

}  // namespace plugin_i
