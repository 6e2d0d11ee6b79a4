// A model's description made of lists: its own and those it shares with another model.
#pragma once
#include <cstddef>
#include <cstring>
#include <vector>

namespace datagen {

// The entries of each list in turn.
template <typename T, std::size_t... N>
std::vector<T> SpecList(const T (&... lists)[N]) {
  std::vector<T> all;
  all.reserve((N + ...));
  auto append = [&all](const auto& list) {
    for (const T& entry : list) all.push_back(entry);
  };
  (append(lists), ...);
  return all;
}

// The descriptions of the models on plugin_c's printer-command code that a generator makes from another
// model's (plugin_e, plugin_f), each made once by `make` from its name; null for any other model.
template <typename T>
const T* SharedCommandModel(const char* model, T (*make)(const char* name)) {
  static const T pluginE = make("plugin_e");
  static const T pluginF = make("plugin_f");
  if (std::strcmp(model, "plugin_e") == 0) return &pluginE;
  if (std::strcmp(model, "plugin_f") == 0) return &pluginF;
  return nullptr;
}

}  // namespace datagen
