// mode_table_gen plugin_i WEAVE_TABLES.cpp TABLES.h HEAD.geom: plugin_i's weave tables alone (its
// printer-mode data are its command tables), their directory and the stream decoder's geometry of its head.
// mode_table_gen MODEL MODE_DATA.cpp WEAVE_TABLES.cpp TABLES.h: writes the printer-mode data of MODEL
// (MODEL::mode_data_resources, and its print-mode tables where the description gives them) and its weave tables (MODEL::weave_table_entries, with the dot-mask tables
// weave_mask_1bit and weave_mask_2bit that the model's MODEL.h names), and into TABLES.h the declarations
// of both directories and their counts, which MODEL.h includes.
#include <cstdio>
#include <cstring>
#include <string>

#include "mode_model.h"
#include "plugin_i_modes.h"
#include "source_file.h"

namespace {

constexpr const char* kTool = "mode_table_gen";

// Gives the one-line description printed in the comment above each table's array. An id not listed
// gets an empty string, so its comment reads, for example, "// 7: ." with no text.
const char* Describe(int id) {
  switch (id) {
    case 10001:
      return "mode-data index: blocks (weave off, on, on with speed bit 1), resolution pairs, media types";
    case 10002:
      return "mode-data rows, mono block then colour: dot size, weave, mode flags 1 and 2, top and bottom adjust";
    case 10003:
      return "printer resolution pairs (x, y)";
    case 10004:
      return "feed-sequence type";
    case 10007:
      return "mode-data index of mono jobs: media type, x, y, weave, speed bit 1, bits per dot, 10002 row (-1: any)";
    case 10008:
      return "mode-data index of colour jobs: media type, x, y, weave, speed bit 1, bits per dot, 10002 row (-1: any)";
    case 1:
      return "print-mode rows: N O F E, header, middle and footer move and mask, footer rule, overlap setting";
    case 101:
      return "move patterns: id, count, feeds in rasters";
    case 102:
      return "mask patterns: id, count, dot masks";
    case 105:
      return "extended-mode rows: N O F E, move, mask, start rule";
    case 1001:
      return "driver-dependent values: compression threshold, top and bottom offsets in 1/360 inch";
    case 1014:
      return "command switches";
    case 1017:
      return "nozzle specs: id, plane count, nozzle total, (skip, gap) per plane";
    case 1101:
      return "print-index rows for one plane";
    case 1102:
      return "print-index rows for three and four planes";
    default:
      return "";
  }
}

// Writes one table as an int16_t array named t.name. A table marked given gets no array here, yet
// WriteSource still lists it in the directory under t.name. A line break comes before each word
// whose index is in lineStarts. `line` only moves on a match, so the starts must ascend. Example:
// lineStarts {0, 3} and six words give two rows of three.
void WriteTable(datagen::SourceFile& out, const modegen::Table& t) {
  if (t.given) return;
  out.Print("\n// %d: %s.\nconst int16_t %s[] = {", t.id, Describe(t.id), t.name.c_str());
  size_t line = 0;
  for (size_t i = 0; i < t.words.size(); ++i) {
    if (line < t.lineStarts.size() && t.lineStarts[line] == i) {
      out.Print("\n   ");
      ++line;
    }
    out.Print(" %d,", t.words[i]);
  }
  out.Print("\n};\n");
}

// A resource directory of the model: its tables, and with `masks` the dot-mask tables (103, 104) after
// the mask patterns. The model's header names the mask tables.
struct Directory {
  const char* what;
  const char* name;
  const char* count;
  const std::vector<modegen::Table>* tables;
  bool masks;
  // The entry count of the directory: its tables, plus 103 and 104 when masks is set, matching the
  // two entries WriteSource and WriteHeader add after table 102.
  int size() const { return static_cast<int>(tables->size()) + (masks ? 2 : 0); }
};

// A print-mode table: its rows, then the table.
void WriteModeRows(datagen::SourceFile& out, const char* name, const std::vector<std::vector<int16_t>>& rows) {
  // Writes `<name>_rows` with one brace-enclosed, comma-separated initializer per row, each row as
  // long as its vector.
  out.Print("\nconst PRINT_MODE_ROW %s_rows[] = {", name);
  for (const std::vector<int16_t>& r : rows) {
    out.Print("\n    {");
    for (size_t i = 0; i < r.size(); ++i) out.Print("%s%d", i ? ", " : "", r[i]);
    out.Print("},");
  }
  out.Print("\n};\n");
}

// Arrays and mode rows go inside an unnamed namespace. The PRINT_MODE_TABLE objects and the
// directory go after it, outside it, so the directory and the two print-mode tables are the names
// other files can reach. Print-mode data appear only when printModes is given and has colour rows;
// the mono rows then follow even if empty.
bool WriteSource(const char* path, const modegen::ModelModes& m, const Directory& d,
                 const modegen::Output* printModes = nullptr) {
  datagen::SourceFile out(path);
  out.Begin(std::string(d.what) + " of " + m.model, kTool, {"\"" + std::string(m.model) + ".h\""}, m.nameSpace,
            false);
  out.Print("namespace {\n");
  // The same test guards the PRINT_MODE_TABLE objects below and, in main, the extern declarations
  // WriteHeader writes, so definitions and declarations always agree.
  if (printModes && !printModes->colourRows.empty()) {
    out.Print("\n// Print-mode rows: media type, source resolution, printer x and y resolution, speed addend, halftone"
              "\n// mask, bits per dot, speed gate, level.");
    WriteModeRows(out, "colour_print_mode", printModes->colourRows);
    WriteModeRows(out, "mono_print_mode", printModes->monoRows);
  }
  for (const modegen::Table& t : *d.tables) WriteTable(out, t);
  out.Print("\n}  // namespace\n\n");
  if (printModes && !printModes->colourRows.empty()) {
    out.Print("const PRINT_MODE_TABLE colour_print_modes = {%zu, colour_print_mode_rows};\n",
              printModes->colourRows.size());
    out.Print("const PRINT_MODE_TABLE mono_print_modes = {%zu, mono_print_mode_rows};\n\n", printModes->monoRows.size());
  }
  // The bound is the name of the count constant, not a number; WriteHeader defines that constant
  // as d.size().
  out.Print("const RESOURCE_ENTRY %s[%s] = {\n", d.name, d.count);
  for (const modegen::Table& t : *d.tables) {
    out.Print("    {%d, %s, sizeof %s},\n", t.id, t.name.c_str(), t.name.c_str());
    // The dot-mask entries go directly after the mask patterns (102), the same place WriteHeader's
    // list puts them.
    if (d.masks && t.id == 102) {
      out.Print("    {103, weave_mask_1bit, sizeof weave_mask_1bit},\n");
      out.Print("    {104, weave_mask_2bit, sizeof weave_mask_2bit},\n");
    }
  }
  out.Print("};\n");
  out.End(m.nameSpace);
  return out.Close();
}

// The declarations of both directories and their counts, and of the print-mode tables when written.
bool WriteHeader(const char* path, const modegen::ModelModes& m, const Directory* dirs, int dirCount,
                 bool printModes) {
  datagen::SourceFile out(path);
  // Two directories mean printer-mode data and weave tables; one means weave tables alone, as for
  // plugin_i.
  out.Begin(std::string(dirCount == 2 ? "Printer-mode data and weave tables of " : "Weave tables of ") + m.model,
            kTool, {"\"profile.h\""}, m.nameSpace, true);
  if (printModes)
    out.Print("\n// Print-mode tables.\nextern const PRINT_MODE_TABLE colour_print_modes;\n"
              "extern const PRINT_MODE_TABLE mono_print_modes;\n");
  for (const Directory* d = dirs; d != dirs + dirCount; ++d) {
    out.Print("\n// %s:", d->what);
    // Lists the ids in directory order, with 103 and 104 after 102, the same entries WriteSource
    // emits.
    for (const modegen::Table& t : *d->tables) out.Print(" %d%s", t.id, d->masks && t.id == 102 ? " 103 104" : "");
    out.Print(".\ninline constexpr int %s = %d;\nextern const RESOURCE_ENTRY %s[%s];\n", d->count, d->size(), d->name,
              d->count);
  }
  out.End(m.nameSpace);
  return out.Close();
}

// plugin_i: its weave tables, their directory and its head's geometry.
int WritePluginI(int argc, char** argv) {
  // plugin_i takes three paths, so argc is 5: program, model and WEAVE_TABLES.cpp, TABLES.h,
  // HEAD.geom.
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s plugin_i WEAVE_TABLES.cpp TABLES.h HEAD.geom\n", argv[0]);
    return 2;
  }
  modegen::Output tables;
  std::string error;
  // Only the weave tables are built, so the header and source describe one directory and no print
  // modes.
  if (!modegen::BuildPluginI(modegen::PluginIDescription(), tables.weave, error)) {
    std::fprintf(stderr, "%s: plugin_i: %s\n", argv[0], error.c_str());
    return 1;
  }
  // WriteHeader and WriteSource read only model and nameSpace from it, so the rest stays
  // value-initialised.
  modegen::ModelModes m{};
  m.model = m.nameSpace = "plugin_i";
  const Directory dir = {"Weave tables (ZB_GetResource)", "weave_table_entries", "kWeaveTableCount", &tables.weave,
                         true};
  datagen::SourceFile geom(argv[4]);
  geom.Print("%s", modegen::PluginIGeometry().c_str());
  // The header is written first. The source and the geometry file's Close run only while every
  // earlier step succeeded, because of the short-circuit.
  const bool header = WriteHeader(argv[3], m, &dir, 1, false);
  return header && WriteSource(argv[2], m, dir) && geom.Close() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // plugin_i is dispatched before DescriptionOf because its argument list, ending with HEAD.geom,
  // differs from the other models'.
  if (argc > 1 && std::strcmp(argv[1], "plugin_i") == 0) return WritePluginI(argc, argv);
  const modegen::ModelModes* model = datagen::DescriptionOf(
      argc, argv, 3, 0, "MODE_DATA.cpp WEAVE_TABLES.cpp TABLES.h", modegen::FindModel, "print modes");
  // A null description exits with status 2, the same as a usage error in WritePluginI.
  if (!model) return 2;
  modegen::Output tables;
  std::string error;
  if (!modegen::Build(*model, tables, error)) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
    return 1;
  }
  const Directory dirs[2] = {
      {"Printer-mode data (Res_Get)", "mode_data_resources", "kModeDataResourceCount", &tables.modeData, false},
      {"Weave tables (ZB_GetResource)", "weave_table_entries", "kWeaveTableCount", &tables.weave, true},
  };
  // The flag uses the same colourRows test as WriteSource, so the header declares the print-mode
  // tables exactly when MODE_DATA.cpp defines them.
  const bool header = WriteHeader(argv[4], *model, dirs, 2, !tables.colourRows.empty());
  const bool modeData = WriteSource(argv[2], *model, dirs[0], &tables);
  // The header and mode-data source are both attempted before the test. The weave source is
  // written only when both succeeded.
  return header && modeData && WriteSource(argv[3], *model, dirs[1]) ? 0 : 1;
}
