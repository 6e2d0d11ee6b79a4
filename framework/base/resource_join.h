// One resource directory from several constant lists of entries (generated ones and a model's own), joined
// at compile time in the order given.
#pragma once
#include <array>
#include <cstddef>

#include "profile.h"

template <std::size_t... N>
constexpr std::array<RESOURCE_ENTRY, (N + ...)> JoinResources(const RESOURCE_ENTRY (&... parts)[N]) {
  std::array<RESOURCE_ENTRY, (N + ...)> all{};
  std::size_t at = 0;
  auto append = [&all, &at](const auto& part) {
    for (const RESOURCE_ENTRY& entry : part) all[at++] = entry;
  };
  (append(parts), ...);
  return all;
}
