/*
 * Redraws a 40-character bar in place with a carriage return, but only when the per-mille value
 * changes; finish ends the line and resets so that the next job draws afresh.
 */
#include "progress.h"

namespace host {

void TerminalProgress::update(int page, int pages, int64_t linesDone, int64_t linesTotal) {
  if (linesTotal <= 0) return;
  // 1234 of 5000 lines gives 246, shown as 24.6% with 9 filled cells.
  const int perMille = static_cast<int>(linesDone * 1000 / linesTotal);
  if (perMille == shown_) return;
  shown_ = perMille;
  constexpr int kWidth = 40;
  char bar[kWidth + 1];
  const int filled = perMille * kWidth / 1000;
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  std::fprintf(terminal_, "\r[%s] %3d.%d%%  page %d/%d", bar, perMille / 10, perMille % 10, page + 1, pages);
  std::fflush(terminal_);
  drawn_ = true;
}

void TerminalProgress::finish() {
  if (drawn_) std::fputc('\n', terminal_);
  drawn_ = false;
  shown_ = -1;
}

}  // namespace host
