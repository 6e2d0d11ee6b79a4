// plugin_i's weave tables (resources 1, 101, 102, 105, 1001, 1014, 1017, 1101, 1102) and the decoder
// geometry of its head, made together so that the two cannot drift apart.
#pragma once
#include <string>
#include <vector>

#include "mode_model.h"

namespace modegen {

// The weave tables, or false with the first fault in `error`.
bool BuildPluginI(std::vector<Table>& weave, std::string& error);
// The stream decoder's geometry file of plugin_i's head.
std::string PluginIGeometry();

}  // namespace modegen
