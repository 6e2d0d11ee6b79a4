// colour_table_gen MODEL OUTPUT.cpp [INDEX.h]: writes the colour tables of MODEL as constant byte arrays
// (MODEL::colour_table_<id>), declared by the model's colour_tables.h, and, when INDEX.h is given, the
// model's LUT index text as MODEL::lut_index_text.
#include <cstdio>
#include <string>

#include "colour_model.h"

namespace {

// The text as a C string literal, one text line per source line.
bool WriteIndexHeader(const char* path, const colourgen::ModelTables& model, const std::string& text) {
  std::FILE* out = std::fopen(path, "w");
  if (!out) {
    std::perror(path);
    return false;
  }
  std::fprintf(out,
               "// LUT index text (resource 0) of %s, written by colour_table_gen. Do not edit.\n"
               "#pragma once\n\nnamespace %s {\n\ninline constexpr char lut_index_text[] =",
               model.model, model.name_space);
  std::string line;
  for (char c : text) {
    switch (c) {
      case '\t': line += "\\t"; break;
      case '\r': line += "\\r"; break;
      case '\n': line += "\\n"; break;
      case '"': line += "\\\""; break;
      case '\\': line += "\\\\"; break;
      default: line += c;
    }
    if (c == '\n') {
      std::fprintf(out, "\n    \"%s\"", line.c_str());
      line.clear();
    }
  }
  if (!line.empty()) std::fprintf(out, "\n    \"%s\"", line.c_str());
  std::fprintf(out, ";\n\n}  // namespace %s\n", model.name_space);
  if (std::fclose(out) != 0) {
    std::perror(path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s MODEL OUTPUT.cpp [INDEX.h]\n", argv[0]);
    return 2;
  }
  const colourgen::ModelTables* model = colourgen::FindModel(argv[1]);
  if (!model) {
    std::fprintf(stderr, "%s: no colour tables for model %s\n", argv[0], argv[1]);
    return 2;
  }
  if (argc == 4) {
    const std::string text = colourgen::BuildIndexText(*model);
    if (text.empty()) {
      std::fprintf(stderr, "%s: model %s has no index text, or a row names a table it lacks\n", argv[0], argv[1]);
      return 1;
    }
    if (!WriteIndexHeader(argv[3], *model, text)) return 1;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out, "// Colour tables of %s, written by colour_table_gen. Do not edit.\n", model->model);
  std::fprintf(out, "#include \"colour_tables.h\"\n\nnamespace %s {\n", model->name_space);
  for (int t = 0; t < model->count; ++t) {
    const colourgen::TableSpec& table = model->tables[t];
    const std::vector<uint8_t> bytes = colourgen::BuildColourTable(table);
    std::fprintf(out, "\nconst unsigned char colour_table_%d[%zu] = {", table.id, bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
      std::fprintf(out, "%s0x%02x,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
    std::fprintf(out, "\n};\n");
  }
  std::fprintf(out, "\n}  // namespace %s\n", model->name_space);
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
