// colour_table_gen MODEL OUTPUT.cpp: writes the colour tables of MODEL as constant byte arrays
// (MODEL::colour_table_<id>), declared by the model's colour_tables.h.
#include <cstdio>

#include "colour_model.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MODEL OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  const colourgen::ModelTables* model = colourgen::FindModel(argv[1]);
  if (!model) {
    std::fprintf(stderr, "%s: no colour tables for model %s\n", argv[0], argv[1]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out, "// Colour tables of %s, written by colour_table_gen. Do not edit.\n", model->model);
  std::fprintf(out, "#include \"colour_tables.h\"\n\nnamespace %s {\n", model->name_space);
  for (int t = 0; t < model->count; ++t) {
    const colourgen::TableSpec& spec = model->specs[t];
    const std::vector<uint8_t> bytes = colourgen::BuildColourTable(spec);
    std::fprintf(out, "\nconst unsigned char colour_table_%d[%zu] = {", spec.id, bytes.size());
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
