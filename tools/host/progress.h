// A one-line progress bar for a terminal.
#pragma once
#include <cstdio>

#include "driver.h"

namespace host {

class TerminalProgress : public ProgressSink {
 public:
  explicit TerminalProgress(FILE* terminal) : terminal_(terminal) {}
  void update(int page, int pages, int64_t linesDone, int64_t linesTotal) override;
  void finish() override;

 private:
  FILE* terminal_;
  int shown_ = -1;  // per mille last drawn
  bool drawn_ = false;
};

}  // namespace host
