// mode_table_gen MODEL MODE_DATA.cpp WEAVE_TABLES.cpp: writes the printer-mode data of MODEL
// (MODEL::mode_data_resources) and its weave tables (MODEL::weave_table_entries, with the dot-mask
// tables MODEL::weave_mask_1bit and weave_mask_2bit of the weave mask generator), both declared by the
// model's MODEL.h.
#include <cstdio>
#include <string>

#include "mode_model.h"

namespace {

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

void WriteTable(std::FILE* out, const modegen::Table& t) {
  std::fprintf(out, "\n// %d: %s.\nconst int16_t %s[] = {", t.id, Describe(t.id), t.name.c_str());
  size_t line = 0;
  for (size_t i = 0; i < t.words.size(); ++i) {
    if (line < t.lineStarts.size() && t.lineStarts[line] == i) {
      std::fprintf(out, "\n   ");
      ++line;
    }
    std::fprintf(out, " %d,", t.words[i]);
  }
  std::fprintf(out, "\n};\n");
}

bool WriteFile(const char* path, const modegen::ModelModes& m, const char* what,
               const std::vector<modegen::Table>& tables, const char* directory, const char* count, bool masks) {
  std::FILE* out = std::fopen(path, "w");
  if (!out) {
    std::perror(path);
    return false;
  }
  std::fprintf(
      out, "// %s of %s, written by mode_table_gen. Do not edit.\n#include \"%s.h\"\n\nnamespace %s {\nnamespace {\n",
      what, m.model, m.model, m.nameSpace);
  for (const modegen::Table& t : tables) WriteTable(out, t);
  std::fprintf(out, "\n}  // namespace\n\nconst RESOURCE_ENTRY %s[%s] = {\n", directory, count);
  for (const modegen::Table& t : tables) {
    std::fprintf(out, "    {%d, %s, sizeof %s},\n", t.id, t.name.c_str(), t.name.c_str());
    if (masks && t.id == 102) {
      std::fprintf(out, "    {103, weave_mask_1bit, sizeof weave_mask_1bit},\n");
      std::fprintf(out, "    {104, weave_mask_2bit, sizeof weave_mask_2bit},\n");
    }
  }
  std::fprintf(out, "};\n\n}  // namespace %s\n", m.nameSpace);
  if (std::fclose(out) != 0) {
    std::perror(path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s MODEL MODE_DATA.cpp WEAVE_TABLES.cpp\n", argv[0]);
    return 2;
  }
  const modegen::ModelModes* model = modegen::FindModel(argv[1]);
  if (!model) {
    std::fprintf(stderr, "%s: no print modes for model %s\n", argv[0], argv[1]);
    return 2;
  }
  modegen::Output tables;
  std::string error;
  if (!modegen::Build(*model, tables, error)) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
    return 1;
  }
  return WriteFile(argv[2], *model, "Printer-mode data", tables.modeData, "mode_data_resources",
                   "kModeDataResourceCount", false) &&
                 WriteFile(argv[3], *model, "Weave tables", tables.weave, "weave_table_entries", "kWeaveTableCount",
                           true)
             ? 0
             : 1;
}
