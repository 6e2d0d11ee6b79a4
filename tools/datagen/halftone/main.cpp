// halftone_table_gen MODEL OUTPUT.cpp: writes the threshold matrices and dot-size tables of MODEL as
// constant byte arrays (MODEL::threshold_matrix_<id>, MODEL::dot_size_table_<id>), declared by the
// model's halftone_tables.h.
#include <cstdio>
#include <vector>

#include "halftone_model.h"

namespace {

void WriteArray(std::FILE* out, const char* name, int id, const std::vector<uint8_t>& bytes) {
  std::fprintf(out, "\nconst unsigned char %s_%d[%zu] = {", name, id, bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) std::fprintf(out, "%s0x%02x,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
  std::fprintf(out, "\n};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MODEL OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  const htgen::ModelTables* model = htgen::FindModel(argv[1]);
  if (!model) {
    std::fprintf(stderr, "%s: no halftone resources for model %s\n", argv[0], argv[1]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out, "// Halftone resources of %s, written by halftone_table_gen. Do not edit.\n", model->model);
  std::fprintf(out, "#include \"halftone_tables.h\"\n\nnamespace %s {\n", model->name_space);
  for (int i = 0; i < model->matrixCount; ++i)
    WriteArray(out, "threshold_matrix", model->matrices[i].id, htgen::BuildMatrix(model->matrices[i]));
  for (int i = 0; i < model->dotTableCount; ++i)
    WriteArray(out, "dot_size_table", model->dotTables[i].id, htgen::BuildDotSizeTable(model->dotTables[i]));
  std::fprintf(out, "\n}  // namespace %s\n", model->name_space);
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
