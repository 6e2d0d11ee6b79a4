/*
 * Wraps plugin_a's colour and mono print-mode rows as counted tables.
 */
#include "plugin_a.h"

namespace plugin_a {
const PRINT_MODE_TABLE colour_print_modes = TableOf(colour_rows);
const PRINT_MODE_TABLE mono_print_modes = TableOf(mono_rows);
}  // namespace plugin_a
