// Print-mode tables made from plugin_a's rows: rows replaced in place and rows inserted at their final
// positions, as a shared table's differences are told.
#include <gtest/gtest.h>

#include <vector>

#include "plugin_a.h"

namespace {

using plugin_a::EditRows;

// A row told apart by its first and last columns.
constexpr PRINT_MODE_ROW Row(int16_t media) { return {media, 360, 360, 360, 1, 2, 2, 2, media}; }

constexpr PRINT_MODE_ROW kBase[] = {Row(0), Row(1), Row(2), Row(3)};

template <std::size_t N>
std::vector<int> MediaOf(const std::array<PRINT_MODE_ROW, N>& rows) {
  std::vector<int> media;
  for (const PRINT_MODE_ROW& r : rows) {
    EXPECT_EQ(r.level, r.mediaType) << "rows move whole";
    media.push_back(r.mediaType);
  }
  return media;
}

TEST(PrintModeRows, ReplacedRowsKeepTheirPlaceAndAddedRowsStandWhereTold) {
  constexpr auto replaced = EditRows(kBase, {{1, Row(11)}, {3, Row(13)}}, {{2, Row(20)}});
  EXPECT_EQ(MediaOf(replaced), (std::vector<int>{0, 11, 20, 2, 13}));
  constexpr auto firstAndLast = EditRows(kBase, {{0, Row(10)}}, {{0, Row(20)}, {5, Row(21)}});
  EXPECT_EQ(MediaOf(firstAndLast), (std::vector<int>{20, 10, 1, 2, 3, 21}));
  constexpr auto adjacent = EditRows(kBase, {{2, Row(12)}}, {{2, Row(20)}, {3, Row(21)}});
  EXPECT_EQ(MediaOf(adjacent), (std::vector<int>{0, 1, 20, 21, 12, 3}));
}

}  // namespace
