// Print-mode tables: plugin_a's, with the FINE rows (media 1) at 360 x 720, and glossy paper and film
// (media 5 and 4) printing at 1440 x 720 at the PHOTO level from a 720-dpi source.
#include "plugin_h.h"

namespace plugin_h {
namespace {
using plugin_a::EditRows;
using plugin_a::TableOf;

using plugin_a::glossy_film_1440_row;
using plugin_a::glossy_paper_1440_row;

constexpr PRINT_MODE_ROW kFine = {1, 360, 360, 720, 1, 2, 2, 2, 1};

constexpr auto colour_rows =
    EditRows(plugin_a::colour_rows, {{6, kFine}}, {{19, glossy_paper_1440_row}, {22, glossy_film_1440_row}});
constexpr auto mono_rows =
    EditRows(plugin_a::mono_rows, {{7, kFine}}, {{17, glossy_paper_1440_row}, {19, glossy_film_1440_row}});
}  // namespace

const PRINT_MODE_TABLE colour_print_modes = TableOf(colour_rows);
const PRINT_MODE_TABLE mono_print_modes = TableOf(mono_rows);
}  // namespace plugin_h
