// plugin_a's print-mode rows, and how the tables of a deliverable that shares them are made: its rows are
// plugin_a's with a few replaced and a few added.
#pragma once
#include <array>
#include <cstddef>

#include "profile.h"

namespace plugin_a {

// Columns: media type, source resolution, printer x and y resolution, speed addend, halftone mask, bits
// per dot, speed gate, level. The FINE rows (media 1) print at 360x360, the resolution the printer-mode
// data, index text and weave tables carry for that media.
inline constexpr PRINT_MODE_ROW colour_rows[] = {
    {0, 120, 360, 120, 0, 2, 1, 1, 0},
    {0, 360, 360, 360, 1, 2, 2, 2, 1},
    {0, 360, 360, 720, 1, 2, 2, 2, 2},
    {0, 720, 360, 720, 1, 2, 2, 2, 2},
    {0, 360, 720, 720, 1, 2, 2, 2, 4},
    {0, 720, 720, 720, 1, 2, 2, 2, 4},
    {1, 360, 360, 360, 1, 2, 2, 0, 1},
    {2, 360, 360, 720, 1, 2, 2, 2, 1},
    {2, 720, 360, 720, 1, 2, 2, 2, 1},
    {2, 360, 720, 720, 1, 2, 2, 2, 2},
    {2, 720, 720, 720, 1, 2, 2, 2, 2},
    {23, 360, 360, 720, 1, 2, 2, 2, 1},
    {23, 720, 360, 720, 1, 2, 2, 2, 1},
    {23, 360, 720, 720, 1, 2, 2, 2, 2},
    {23, 720, 720, 720, 1, 2, 2, 2, 2},
    {5, 360, 360, 720, 1, 2, 2, 2, 1},
    {5, 720, 360, 720, 1, 2, 2, 2, 1},
    {5, 360, 720, 720, 1, 2, 2, 2, 2},
    {5, 720, 720, 720, 1, 2, 2, 2, 2},
    {4, 360, 720, 720, 1, 2, 2, 0, 2},
    {4, 720, 720, 720, 1, 2, 2, 0, 2},
    {3, 360, 360, 360, 1, 2, 2, 0, 1},
};

inline constexpr PRINT_MODE_ROW mono_rows[] = {
    {0, 120, 360, 120, 0, 2, 1, 1, 0},
    {0, 240, 480, 240, 1, 2, 2, 2, 1},
    {0, 360, 360, 360, 1, 2, 2, 2, 1},
    {0, 360, 360, 720, 1, 2, 2, 2, 2},
    {0, 720, 360, 720, 1, 2, 2, 2, 2},
    {0, 360, 720, 720, 1, 2, 2, 2, 4},
    {0, 720, 720, 720, 1, 2, 2, 2, 4},
    {1, 360, 360, 360, 1, 2, 2, 2, 1},
    {2, 360, 360, 720, 1, 2, 2, 2, 1},
    {2, 720, 360, 720, 1, 2, 2, 2, 1},
    {2, 720, 720, 720, 1, 2, 2, 2, 2},
    {23, 360, 360, 720, 1, 2, 2, 2, 1},
    {23, 720, 360, 720, 1, 2, 2, 2, 1},
    {23, 720, 720, 720, 1, 2, 2, 2, 2},
    {5, 360, 360, 720, 1, 2, 2, 2, 1},
    {5, 720, 360, 720, 1, 2, 2, 2, 1},
    {5, 720, 720, 720, 1, 2, 2, 2, 2},
    {4, 720, 720, 720, 1, 2, 2, 0, 2},
    {3, 360, 360, 360, 1, 2, 2, 0, 1},
};

// The rows that print glossy paper and film (media 5 and 4) at 1440 x 720 at the PHOTO level from a
// 720-dpi source, which the M15 tables add to these.
inline constexpr PRINT_MODE_ROW glossy_paper_1440_row = {5, 720, 1440, 720, 1, 2, 2, 2, 4};
inline constexpr PRINT_MODE_ROW glossy_film_1440_row = {4, 720, 1440, 720, 1, 2, 2, 0, 4};

// A row of a table made from plugin_a's, and where it stands.
struct PlacedRow {
  std::size_t at;
  PRINT_MODE_ROW row;
};

// The rows of `base` with each of `replaced` in place of the row at its position, and each of `added`
// inserted so that it stands at its position in the result (positions in ascending order).
template <std::size_t N, std::size_t R, std::size_t A>
constexpr std::array<PRINT_MODE_ROW, N + A> EditRows(const PRINT_MODE_ROW (&base)[N], const PlacedRow (&replaced)[R],
                                                     const PlacedRow (&added)[A]) {
  std::array<PRINT_MODE_ROW, N + A> rows{};
  std::size_t from = 0, next = 0;
  for (std::size_t at = 0; at < N + A; ++at) {
    if (next < A && added[next].at == at) {
      rows[at] = added[next++].row;
      continue;
    }
    rows[at] = base[from];
    for (const PlacedRow& r : replaced)
      if (r.at == from) rows[at] = r.row;
    ++from;
  }
  return rows;
}

// The rows of `base` with each of `added` inserted at its position, none replaced.
template <std::size_t N, std::size_t A>
constexpr std::array<PRINT_MODE_ROW, N + A> AddRows(const PRINT_MODE_ROW (&base)[N], const PlacedRow (&added)[A]) {
  const PlacedRow none[] = {{N + A, {}}};  // a position no base row has
  return EditRows(base, none, added);
}

// The print-mode table of a row array.
template <std::size_t N>
constexpr PRINT_MODE_TABLE TableOf(const PRINT_MODE_ROW (&rows)[N]) {
  return {static_cast<int16_t>(N), rows};
}
template <std::size_t N>
constexpr PRINT_MODE_TABLE TableOf(const std::array<PRINT_MODE_ROW, N>& rows) {
  return {static_cast<int16_t>(N), rows.data()};
}

}  // namespace plugin_a
