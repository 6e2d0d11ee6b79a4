// Stand-ins for plugin_i's page tests: a weave engine that prints nothing in place of its own, which it
// has not yet, and the page record of a colour mode.
#pragma once
#include <cstdlib>

#include "job_support.h"

namespace itest {

// ---- A weave engine that keeps its pages open and prints nothing; open fails when asked to.
struct Weave {
  int opens = 0, ends = 0, alive = 0;
  bool refuse = false;
};
inline Weave weave;
inline int Open(void** state, const WEAVE_OPEN_REC*, const ModelProfile*) {
  if (weave.refuse) return *state = nullptr, 0;
  ++weave.opens;
  ++weave.alive;
  *state = std::malloc(1);
  return 1;
}
inline int Write(void*, tagInputRaster*, int, int, int) { return 1; }
inline int End(void* state) {
  ++weave.ends;
  --weave.alive;
  std::free(state);
  return 1;
}
inline int32_t Clip(const void*) { return INT32_MAX; }
inline int Value(void*, int, void*, int) { return 1; }
inline constexpr WEAVE_ENGINE_TABLE kWeave = {Open, Write, End, Clip, Value};

// plugin_i's profile on the stand-in weave engine.
inline ModelProfile StandInProfile() {
  ModelProfile p = plugin_i::profile;
  p.weaveEngine = &kWeave;
  return p;
}

inline tagHTSTRUCT3 Page(int colourMode, int orientation) {
  tagHTSTRUCT3 page{};
  page.version = 1;
  page.colorMode = colourMode;
  page.orientation = orientation;
  page.halftone = 1;
  page.gamma = 180;
  return page;
}

}  // namespace itest
