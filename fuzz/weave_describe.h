// Weave tables made in the target's process from a model's description (tools/datagen/modes) with some of
// its numbers changed by the input. The generator refuses a description that breaks its rules; tables it
// accepts are held to what it promises of them: every dot written prints exactly once.
//
// Input, after the kind and row bytes: u8 count (1..4 changes), then per change u8 field, u16 which,
// u16 value (see Mutate). The framework engine's and the revision's descriptions (modegen), the
// segmented engine's (segmodes) and plugin_i's (its parameter sets) are changed alike.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_reader.h"
#include "mode_model.h"
#include "plugin_i_modes.h"
#include "seg_modes.h"
#include "weave_fuzz.h"

namespace weavefuzz {

// Whether an input of kind `kind` asks for described tables. Only runs that set LIBPRT_FUZZ_DESCRIBED
// take them (CI's fuzz stage does); without it bit 7 is read as any other kind bit, so that a corpus
// can still be run against the committed tables alone.
inline bool Described(uint8_t kind) {
  static const bool on = std::getenv("LIBPRT_FUZZ_DESCRIBED") != nullptr;
  return on && (kind & kDescribed) != 0;
}

// A word changed by a value of the input: odd values set it to a small number (-16..495), even ones add
// a signed step (-128..127), so both fresh values and neighbours of the description's own are tried.
inline void Nudge(int16_t& word, uint16_t value) {
  if (value & 1)
    word = static_cast<int16_t>(static_cast<int>((value >> 1) & 0x1FF) - 16);
  else
    word = static_cast<int16_t>(word + static_cast<int8_t>(value >> 8));
}

// A word of one of `rows`, among the words `words` of a row (those past a row's length are skipped).
inline void NudgeRow(std::vector<modegen::Row>& rows, std::initializer_list<size_t> words, uint16_t which,
                     uint16_t value) {
  if (rows.empty()) return;
  modegen::Row& r = rows[which % rows.size()];
  const size_t word = *(words.begin() + (which >> 8) % words.size());
  if (word < r.words.size()) Nudge(r.words[word], value);
}

// A description's own numbers beyond those all descriptions share: the framework's nozzle specs and its
// classes' top offsets; the segmented engine's segment-mode blocks and its classes' interval divisors.
inline void NudgeOwn(modegen::ModelModes& m, uint16_t which, uint16_t value) {
  if (which & 1) {
    if (m.classes.empty()) return;
    modegen::PrintClass& c = m.classes[(which >> 1) % m.classes.size()];
    Nudge((which >> 8) & 1 ? c.colour.topOffset : c.mono.topOffset, value);
    return;
  }
  if (m.nozzleSpecs.empty()) return;
  modegen::NozzleSpec& n = m.nozzleSpecs[(which >> 1) % m.nozzleSpecs.size()];
  const size_t k = (which >> 8) % (2 * n.planes.size() + 1);
  if (k == 0)
    Nudge(n.total, value);
  else
    Nudge(k % 2 ? n.planes[(k - 1) / 2].first : n.planes[(k - 1) / 2].second, value);
}

inline void NudgeOwn(segmodes::SegModel& m, uint16_t which, uint16_t value) {
  if (which & 1) {
    if (m.classes.empty()) return;
    Nudge(m.classes[(which >> 1) % m.classes.size()].divisor, value);
    return;
  }
  if (m.blocks.empty()) return;
  segmodes::SegBlock& b = m.blocks[(which >> 1) % m.blocks.size()];
  auto& row = b.rows[(which >> 8) % b.rows.size()];
  Nudge(row[(which >> 11) % row.size()], value);
}

// plugin_i's own numbers: the second set a print-mode row names (none or any row), and the top offsets
// of its pages.
inline void NudgeOwn(modegen::PluginIModes& m, uint16_t which, uint16_t value) {
  if (which & 1) {
    int16_t* tops[] = {&m.colourTop, &m.wovenMonoTop, &m.unwovenTop};
    Nudge(*tops[(which >> 1) % 3], value);
    return;
  }
  if (m.modeRows.empty()) return;
  std::vector<int16_t>& w = m.modeRows[(which >> 1) % m.modeRows.size()].words;
  if (w.size() > 12) w[12] = static_cast<int16_t>(static_cast<int>(value % (m.modeRows.size() + 1)) - 1);
}

// Changes up to four numbers of the description: the nozzle blocks, move types, mask choices, footer
// rule and overlap setting of its print-mode rows, the nozzle blocks, move, mask and start rule of its
// extended rows, move patterns, mask patterns, its interval divisor or driver items, or its own
// (NudgeOwn).
template <typename Model>
void Mutate(FuzzReader& in, Model& m) {
  const int changes = 1 + in.U8() % 4;
  for (int i = 0; i < changes; ++i) {
    const uint8_t field = in.U8();
    const uint16_t which = in.U16();
    const uint16_t value = in.U16();
    switch (field % 8) {
      case 0:
      case 1: NudgeRow(m.modeRows, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, which, value); break;
      case 2: NudgeRow(m.extRows, {0, 1, 2, 3, 4, 5, 6}, which, value); break;
      case 3: NudgeRow(m.movePatterns, {0, 1, 2, 3, 4, 5, 6, 7}, which, value); break;
      case 4:
        if (!m.maskPatterns.empty()) {
          std::vector<int16_t>& masks = m.maskPatterns[which % m.maskPatterns.size()].words;
          if (!masks.empty()) Nudge(masks[(which >> 8) % masks.size()], value);
        }
        break;
      case 5:
        if (which % 2 == 0 || m.drvDep.empty())
          Nudge(m.intervalDivisor, value);
        else
          Nudge(m.drvDep[(which >> 1) % m.drvDep.size()], value);
        break;
      default: NudgeOwn(m, which, value); break;
    }
  }
}

inline bool BuildWeave(const modegen::ModelModes& m, std::vector<modegen::Table>& weave, std::string& error) {
  modegen::Output out;
  if (!modegen::Build(m, out, error)) return false;
  weave = std::move(out.weave);
  return true;
}

inline bool BuildWeave(const segmodes::SegModel& m, std::vector<modegen::Table>& weave, std::string& error) {
  return segmodes::Build(m, weave, error);
}

inline bool BuildWeave(const modegen::PluginIModes& m, std::vector<modegen::Table>& weave, std::string& error) {
  return modegen::BuildPluginI(m, weave, error);
}

// The weave tables of `base` with the input's changes, into `t`; false when the generator refuses them.
template <typename Model, typename Tables>
bool DescribedTables(FuzzReader& in, const Model* base, Tables& t) {
  if (!base) return false;
  Model m = *base;
  Mutate(in, m);
  std::vector<modegen::Table> weave;
  std::string error;
  if (!BuildWeave(m, weave, error)) return false;
  for (const modegen::Table& table : weave) t.Set(table.id, table.words);
  t.Refresh();
  return true;
}

}  // namespace weavefuzz
