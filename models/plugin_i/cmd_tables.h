// plugin_i's command tables: its printer parameters as data, reached by id and read by the interpreter
// (param_resolver.h). Every word is a signed 16-bit value.
#pragma once
#include <cstdint>

namespace plugin_i {

// One table: its words and their count; words null when there is no table of the id.
struct CMD_TABLE {
  const int16_t* words;
  int count;
};

// The directory of the shipped tables.
CMD_TABLE FindCmdTable(int id);

// The words of table `id`, or null; the bank is not read.
const int16_t* GetCmdTable(int id, int bank);

// A directory the interpreter reads its tables from.
using CmdTableDirectory = CMD_TABLE (*)(int id);

}  // namespace plugin_i
