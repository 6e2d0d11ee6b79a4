// A model's description made of lists: its own and those it shares with another model.
#pragma once
#include <cstddef>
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

}  // namespace datagen
